#pragma once

#include "ui/messageservice.h"

#include <QList>
#include <QQueue>
#include <QString>

// Records every message instead of showing it, and answers confirmations from a script
// (Yes when the script is empty).
class RecordingMessageService : public MessageService {
public:
    enum class Kind { Information, Error, Confirm };
    struct Message {
        Kind kind;
        QString text;
    };

    void information(const QString &text) override { m_messages.append({Kind::Information, text}); }
    void error(const QString &text) override { m_messages.append({Kind::Error, text}); }
    void confirm(const QString &text, std::function<void(bool)> onAnswer) override;

    void scriptAnswers(const QList<bool> &answers);
    const QList<Message> &messages() const { return m_messages; }
    QStringList texts() const;
    QString last() const { return m_messages.isEmpty() ? QString() : m_messages.last().text; }
    void clear() { m_messages.clear(); }

private:
    QList<Message> m_messages;
    QQueue<bool> m_answers;
};
