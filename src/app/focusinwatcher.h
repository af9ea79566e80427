#pragma once

#include <QEvent>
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
        if (event->type() == QEvent::FocusIn)
            m_onFocusIn();
        return false;
    }

private:
    std::function<void()> m_onFocusIn;
};
