#pragma once

#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <functional>

// Runs a handler each time a widget receives the focus ("on entering" events of the pages).
class FocusInWatcher : public QObject {
public:
    FocusInWatcher(QObject *watched, std::function<void()> onFocusIn)
        : QObject(watched), m_onFocusIn(std::move(onFocusIn))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Focus coming back with the window (after a message box) or from a popup is no
        // entering: the handler's own message would otherwise bring it back again and again.
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_onFocusIn();
        }
        return false;
    }

private:
    std::function<void()> m_onFocusIn;
};
