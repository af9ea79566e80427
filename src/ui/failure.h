#pragma once

#include <QString>

class MessageService;

// How a page shows a database failure: its own message, and a short cause in Malay on a second
// line. The cause handed in may be the technical text of a DbError (or a driver's text): it is
// never shown, only its kind (lost connection, a record another desk holds, a record that
// exists already); the detail goes to the log file. A cause the program worded itself is shown
// as it is.
namespace Failure {
QString text(const QString &pageMessage, const QString &cause);
void show(MessageService *messages, const QString &pageMessage, const QString &cause);

// The plain causes, as shown.
QString connectionLost();
QString recordLocked();
QString recordExists();
QString outcomeUnknown();
QString diskFull();
QString recordGone(); // shown alone, without the page's failure message
QString databaseError();
} // namespace Failure
