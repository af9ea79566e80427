#include "failure.h"

#include "messageservice.h"

QString Failure::text(const QString &pageMessage, const QString &cause)
{
    return cause.isEmpty() ? pageMessage : pageMessage + QLatin1Char('\n') + cause;
}

void Failure::show(MessageService *messages, const QString &pageMessage, const QString &cause)
{
    messages->error(text(pageMessage, cause));
}
