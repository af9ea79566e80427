#pragma once

#include <QString>
#include <functional>

// Every message box goes through this service so that tests can record them and answer the
// confirmations.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void information(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    // Non-blocking yes/no question; the callback runs with the answer.
    virtual void confirm(const QString &text, std::function<void(bool yes)> onAnswer) = 0;
};
