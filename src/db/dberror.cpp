#include "dberror.h"

#include <QRegularExpression>

namespace {
struct Tag {
    DbError::Kind kind;
    const char *text;
};
// "[db:error]" marks driver detail of no particular kind.
constexpr Tag tags[] = {
    {DbError::Kind::ConnectionLost, "[db:lost]"},
    {DbError::Kind::LockTimeout, "[db:lock]"},
    {DbError::Kind::Duplicate, "[db:duplicate]"},
    {DbError::Kind::OutcomeUnknown, "[db:unknown]"},
    {DbError::Kind::DiskFull, "[db:full]"},
    {DbError::Kind::RecordGone, "[db:gone]"},
    {DbError::Kind::Other, "[db:error]"},
};

QString tagOf(DbError::Kind kind)
{
    for (const Tag &t : tags)
        if (t.kind == kind)
            return QLatin1String(t.text);
    return QString();
}

// The driver's wording, for texts that reach a page without a tag.
struct Wording {
    DbError::Kind kind;
    const char *pattern;
};
constexpr Wording wordings[] = {
    {DbError::Kind::ConnectionLost, "gone away|lost connection|can't connect|connection was killed|"
                                    "server shutdown|disconnected by the server|database not open"},
    {DbError::Kind::LockTimeout,
     "lock wait timeout|deadlock found|database is locked|database table is locked"},
    {DbError::Kind::Duplicate, "duplicate entry|unique constraint failed|primary key constraint failed"},
    {DbError::Kind::DiskFull,
     "database or disk is full|no space left on device|disk full|errcode: 28|error 28"},
};

// SQL or driver names: a text holding these is technical detail, never a cause for the clerk.
const QRegularExpression &technicalText()
{
    static const QRegularExpression re(
        QStringLiteral("\\b(select|insert|update|delete|from|where|values|pragma|commit|rollback|"
                       "qmysql|qsqlite|mysql|mariadb|sqlite|sql|statement|driver|server)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}
} // namespace

QString DbError::tagged(const QString &message, Kind kind, bool technical)
{
    if (kind == Kind::Other && !technical)
        return message;
    return message + QLatin1Char(' ') + tagOf(kind);
}

DbError::DbError(const QString &message, Kind kind)
    : std::runtime_error(tagged(message, kind, false).toStdString()), m_kind(kind)
{
}

DbError::DbError(const QString &what, const QSqlError &error)
    : std::runtime_error(
          tagged(what + QStringLiteral(": ") +
                     (error.text().trimmed().isEmpty() ? QStringLiteral("ralat tidak diketahui")
                                                       : error.text()) +
                     (error.nativeErrorCode().isEmpty()
                          ? QString()
                          : QStringLiteral(" (%1)").arg(error.nativeErrorCode())),
                 classify(error), true)
              .toStdString()),
      m_kind(classify(error))
{
}

DbError::Kind DbError::classify(const QSqlError &error)
{
    const QString text = error.text();
    // SQLite's codes are small numbers that MariaDB's also use: its wording decides.
    if (text.contains(QLatin1String("UNIQUE constraint failed")) ||
        text.contains(QLatin1String("PRIMARY KEY constraint failed")))
        return Kind::Duplicate;
    if (text.contains(QLatin1String("database or disk is full")) ||
        text.contains(QLatin1String("No space left on device")))
        return Kind::DiskFull;
    if (text.contains(QLatin1String("database is locked")) ||
        text.contains(QLatin1String("database table is locked")))
        return Kind::LockTimeout;
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber);
    if (!isNumber)
        return Kind::Other;
    switch (code) {
    case 2026: // TLS error: a session the server ended reads as one; a refused certificate does not
        return text.contains(QLatin1String("certificate"), Qt::CaseInsensitive) ? Kind::Other
                                                                                : Kind::ConnectionLost;
    case 1053: // server shutdown in progress
    case 1927: // connection killed
    case 2002: // cannot connect (socket)
    case 2003: // cannot connect (TCP)
    case 2006: // server has gone away
    case 2013: // lost connection during query
    case 2055: // lost connection (extended)
    case 4031: // disconnected for inactivity
        return Kind::ConnectionLost;
    case 1205: // lock wait time-out
    case 1213: // deadlock: the other desk's transaction holds the rows
        return Kind::LockTimeout;
    case 1021: // disk full, the server waits for space
    case 1114: // the table is full
        return Kind::DiskFull;
    case 1030: // error from the storage engine: 28 is ENOSPC
    case 3:    // error writing a file
        return text.contains(QLatin1String("Errcode: 28"), Qt::CaseInsensitive) ||
                       text.contains(QLatin1String("error 28"), Qt::CaseInsensitive)
                   ? Kind::DiskFull
                   : Kind::Other;
    case 1062: // duplicate entry
    case 1022: // duplicate key
    case 1586: // duplicate entry with key name
        return Kind::Duplicate;
    default:
        return Kind::Other;
    }
}

DbError::Reading DbError::read(const QString &cause)
{
    // A cause that wraps another keeps the inner tag too: the last tag is the outer, final word.
    qsizetype at = -1;
    Reading tagged;
    for (const Tag &t : tags) {
        const qsizetype i = cause.lastIndexOf(QLatin1String(t.text));
        if (i > at) {
            at = i;
            tagged = {t.kind, true};
        }
    }
    if (at >= 0)
        return tagged;
    for (const Wording &w : wordings) {
        const QRegularExpression re(QLatin1String(w.pattern), QRegularExpression::CaseInsensitiveOption);
        if (re.match(cause).hasMatch())
            return {w.kind, true};
    }
    return {Kind::Other, technicalText().match(cause).hasMatch()};
}
