/*
 * Turns a database failure into the message a page shows. plainCause maps the kind that
 * DbError::read finds in the cause to one of the fixed Malay texts, and text joins it under the
 * page's message. show writes the page message and the raw cause to the log, then hands the joined
 * text to the message service. A cause of no known kind is replaced by the generic database
 * message when read as technical; otherwise it is shown as it is, trimmed.
 */
#include "failure.h"

#include "core/log.h"
#include "db/dberror.h"
#include "messageservice.h"

QString Failure::connectionLost()
{
    return QStringLiteral("Sambungan ke pangkalan data terputus. Sila cuba lagi.");
}

QString Failure::recordLocked()
{
    return QStringLiteral("Rekod sedang digunakan oleh meja lain. Sila cuba sebentar lagi.");
}

QString Failure::recordExists()
{
    return QStringLiteral("Rekod ini telah ada dalam pangkalan data.");
}

QString Failure::outcomeUnknown()
{
    return QStringLiteral("Sambungan terputus semasa menyimpan; tidak dapat dipastikan sama ada rekod telah "
                          "disimpan. Sila semak rekod sebelum cuba lagi.");
}

QString Failure::diskFull()
{
    return QStringLiteral("Ruang cakera penuh.");
}

QString Failure::recordGone()
{
    return QStringLiteral("Rekod ini telah diubah atau dipadam di meja lain.");
}

QString Failure::databaseError()
{
    return QStringLiteral("Ralat pangkalan data (butiran dalam fail log khairat.log).");
}

namespace {
QString plainCause(const QString &cause)
{
    const DbError::Reading r = DbError::read(cause);
    switch (r.kind) {
    case DbError::Kind::ConnectionLost:
        return Failure::connectionLost();
    case DbError::Kind::LockTimeout:
        return Failure::recordLocked();
    case DbError::Kind::Duplicate:
        return Failure::recordExists();
    case DbError::Kind::OutcomeUnknown:
        return Failure::outcomeUnknown();
    case DbError::Kind::DiskFull:
        return Failure::diskFull();
    case DbError::Kind::RecordGone:
        return Failure::recordGone();
    case DbError::Kind::Other:
        break;
    }
    // Technical text points the clerk to the log; the program's own wording is kept.
    return r.technical ? Failure::databaseError() : cause.trimmed();
}
} // namespace

QString Failure::text(const QString &pageMessage, const QString &cause)
{
    // A blank cause is not read at all and leaves only the page's message.
    const QString plain = cause.trimmed().isEmpty() ? QString() : plainCause(cause);
    // Nothing failed that an administrator must see to: the clerk looks the record up again.
    if (!plain.isEmpty() && DbError::read(cause).kind == DbError::Kind::RecordGone)
        return plain;
    if (plain.isEmpty())
        return pageMessage;
    if (pageMessage.isEmpty())
        return plain;
    // Example: a page message with a cause read as LockTimeout gives two lines, the page message
    // above recordLocked().
    return pageMessage + QLatin1Char('\n') + plain;
}

void Failure::show(MessageService *messages, const QString &pageMessage, const QString &cause)
{
    // The untranslated cause reaches only the log, never the box.
    Log::write(QStringLiteral("Ditunjukkan: \"%1\"; sebab: %2").arg(pageMessage, cause));
    messages->error(text(pageMessage, cause));
}
