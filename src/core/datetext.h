#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// The three stored date forms: ISO, the workstation's short date (always with a four-digit
// year) and the short date followed by the long time.
class DateText {
public:
    static QString iso(const QDate &date);
    static QString shortDateFormat(const QLocale &locale = QLocale());
    static QString shortDate(const QDate &date, const QLocale &locale = QLocale());
    static QString longTime(const QTime &time, const QLocale &locale = QLocale());
    static QString shortDateTime(const QDateTime &moment, const QLocale &locale = QLocale());
};
