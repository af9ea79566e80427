#include "datetext.h"

#include <QRegularExpression>
#include <optional>

QString DateText::iso(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {
// A piece of a short date format that is written here: dd, MM, yyyy, or a mark between them.
struct DatePiece {
    char16_t field; // u'd', u'M', u'y', or 0 for a mark
    QString mark;
};

// A locale's short date: its format, and the format's pieces when it is made of dd, MM and
// yyyy only, between marks that are neither letters nor quotes, in a locale writing the digits
// 0 to 9; empty otherwise (QLocale writes those dates).
struct ShortDate {
    QLocale locale;
    QString format;
    QList<DatePiece> pieces;
};

QList<DatePiece> piecesOf(const QString &format)
{
    QList<DatePiece> pieces;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        const QStringView field = QStringView(format).sliced(i, run);
        if (field == u"dd" || field == u"MM" || field == u"yyyy")
            pieces.append({c.unicode(), QString()});
        else if (c.isLetter() || c == u'\'')
            return {};
        else
            pieces.append({0, field.toString()});
        i += run;
    }
    return pieces;
}

// Asked for again and again with the same locale (each date of a grid, each posting): the last
// locale's is kept, so that the format is worked out once per locale.
const ShortDate &shortDateOf(const QLocale &locale)
{
    thread_local std::optional<ShortDate> last;
    if (last && last->locale == locale)
        return *last;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Many short formats keep two year digits and so lose the century, and some drop the
    // leading zero of the day or month: dates in a column must line up.
    static const QRegularExpression years(QStringLiteral("y+"));
    static const QRegularExpression day(QStringLiteral("(?<!d)d(?!d)"));
    static const QRegularExpression month(QStringLiteral("(?<!M)M(?!M)"));
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(years, QStringLiteral("yyyy"));
    format.replace(day, QStringLiteral("dd"));
    format.replace(month, QStringLiteral("MM"));
    QList<DatePiece> pieces;
    if (locale.zeroDigit() == QLatin1String("0"))
        pieces = piecesOf(format);
    last = ShortDate{locale, format, pieces};
    return *last;
}
} // namespace

QString DateText::shortDateFormat(const QLocale &locale)
{
    return shortDateOf(locale).format;
}

QString DateText::shortDate(const QDate &date, const QLocale &locale)
{
    const ShortDate &shortDate = shortDateOf(locale);
    if (shortDate.pieces.isEmpty() || !date.isValid() || date.year() < 1000 || date.year() > 9999)
        return locale.toString(date, shortDate.format);
    QString text;
    text.reserve(10);
    const auto twoDigits = [&text](int n) {
        text += QChar(u'0' + n / 10);
        text += QChar(u'0' + n % 10);
    };
    for (const DatePiece &p : shortDate.pieces) {
        if (p.field == u'd') {
            twoDigits(date.day());
        } else if (p.field == u'M') {
            twoDigits(date.month());
        } else if (p.field == u'y') {
            twoDigits(date.year() / 100);
            twoDigits(date.year() % 100);
        } else {
            text += p.mark;
        }
    }
    return text;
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
