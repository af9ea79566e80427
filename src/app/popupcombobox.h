#pragma once

#include <QComboBox>

// A combo box that tells when its list closes ("closing its list" events of the pages).
class PopupComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void hidePopup() override
    {
        QComboBox::hidePopup();
        emit popupClosed();
    }

signals:
    void popupClosed();
};
