#pragma once

#include <QString>

class MessageService;

// How a page shows a database failure: its own message, and the cause on a second line.
namespace Failure {
QString text(const QString &pageMessage, const QString &cause);
void show(MessageService *messages, const QString &pageMessage, const QString &cause);
} // namespace Failure
