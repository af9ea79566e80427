#include "datetext.h"

#include <QRegularExpression>

QString DateText::iso(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DateText::shortDateFormat(const QLocale &locale)
{
    const QString given = locale.dateFormat(QLocale::ShortFormat);
    // Asked for again and again with the same locale (each date of a grid, each posting): the
    // last format worked out is kept, so that the three replacements run once per locale.
    thread_local QString lastGiven, lastFormat;
    if (!lastGiven.isNull() && given == lastGiven)
        return lastFormat;
    QString format = given;
    // Many short formats keep two year digits and so lose the century, and some drop the
    // leading zero of the day or month: dates in a column must line up.
    // Compiled once: a ledger posting formats dates and times over and over.
    static const QRegularExpression years(QStringLiteral("y+"));
    static const QRegularExpression day(QStringLiteral("(?<!d)d(?!d)"));
    static const QRegularExpression month(QStringLiteral("(?<!M)M(?!M)"));
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(years, QStringLiteral("yyyy"));
    format.replace(day, QStringLiteral("dd"));
    format.replace(month, QStringLiteral("MM"));
    lastGiven = given;
    lastFormat = format;
    return format;
}

QString DateText::shortDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, shortDateFormat(locale));
}

QString DateText::longTime(const QTime &time, const QLocale &locale)
{
    // A desk clock reading: hours of the whole day with two digits, no time zone name and no
    // morning or afternoon mark.
    QString format = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zoneAndMark(QStringLiteral("\\s*(t+|[Aa][Pp]?)"));
    static const QRegularExpression hours(QStringLiteral("[Hh]+"));
    format.remove(zoneAndMark);
    format.replace(hours, QStringLiteral("HH"));
    return locale.toString(time, format.trimmed());
}

QString DateText::shown(const QString &stored, const QLocale &locale)
{
    if (stored.size() != 10 || stored.at(4) != u'-' || stored.at(7) != u'-')
        return stored;
    const QDate date = QDate::fromString(stored, Qt::ISODate);
    return date.isValid() ? shortDate(date, locale) : stored;
}

QString DateText::shortDateTime(const QDateTime &moment, const QLocale &locale)
{
    return shortDate(moment.date(), locale) + u' ' + longTime(moment.time(), locale);
}
