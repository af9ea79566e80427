/*
 * Records messages and answers each confirmation at once, from the scripted queue or Yes.
 */
#include "recordingmessageservice.h"

void RecordingMessageService::confirm(const QString &text, std::function<void(bool)> onAnswer)
{
    m_messages.append({Kind::Confirm, text});
    // The callback runs before confirm returns, and each scripted answer is used once.
    onAnswer(m_answers.isEmpty() ? true : m_answers.dequeue());
}

void RecordingMessageService::scriptAnswers(const QList<bool> &answers)
{
    for (bool a : answers)
        m_answers.enqueue(a);
}

QStringList RecordingMessageService::texts() const
{
    QStringList list;
    for (const Message &m : m_messages)
        list << m.text;
    return list;
}
