#pragma once

#include <QComboBox>

// A combo box that tells when its list closes ("closing its list" events of the pages).
class PopupComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    // The list hides before the combo box takes the item chosen in it (Enter or a click), so
    // the signal waits for the event loop: its handlers then see the new selection.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        QMetaObject::invokeMethod(
            this, [this] { emit popupClosed(); }, Qt::QueuedConnection);
    }

signals:
    void popupClosed();
};
