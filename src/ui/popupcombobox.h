#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

// A combo box that tells when the clerk has made a choice with its list ("closing its list"
// events of the pages): a list the clerk opened has closed, or an item was chosen with the
// keyboard while the list was closed. Programmatic changes (setCurrentIndex, clear, disabling,
// hiding the page) never tell, so a page's own resets cannot run its handlers.
class PopupComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        m_opened = true;
        QComboBox::showPopup();
    }

    // The list hides before the combo box takes the item chosen in it (Enter or a click), so
    // the signal waits for the event loop: its handlers then see the new selection.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (!m_opened)
            return;
        m_opened = false;
        QMetaObject::invokeMethod(
            this, [this] { emit popupClosed(); }, Qt::QueuedConnection);
    }

signals:
    void popupClosed();

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int before = currentIndex();
        QComboBox::keyPressEvent(event);
        // Arrow keys or a typed letter on the closed list choose as closing the list would.
        if (!m_opened && currentIndex() != before && isEnabled())
            emit popupClosed();
    }

    void hideEvent(QHideEvent *event) override
    {
        // A page change hides the list: that is no choice of the clerk's.
        m_opened = false;
        QComboBox::hideEvent(event);
    }

private:
    bool m_opened = false;
};
