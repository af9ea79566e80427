#include "datetext.h"

#include <QRegularExpression>

QString DateText::iso(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString DateText::shortDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Many short formats keep two year digits and so lose the century.
    // Compiled once: a ledger posting formats dates and times over and over.
    static const QRegularExpression years(QStringLiteral("y+"));
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(years, QStringLiteral("yyyy"));
    return format;
}

QString DateText::shortDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, shortDateFormat(locale));
}

QString DateText::longTime(const QTime &time, const QLocale &locale)
{
    // The time zone name of Qt's long format is not part of a desk clock reading.
    QString format = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*t+"));
    format.remove(zone);
    return locale.toString(time, format.trimmed());
}

QString DateText::shortDateTime(const QDateTime &moment, const QLocale &locale)
{
    return shortDate(moment.date(), locale) + u' ' + longTime(moment.time(), locale);
}
