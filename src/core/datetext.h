#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// The three stored date forms: ISO, the program locale's short date (two-digit day and month,
// four-digit year) and the short date followed by the long time (24 hours). The program's
// locale is the default QLocale, set once at start.
class DateText {
public:
    static QString iso(const QDate &date);
    static QString shortDateFormat(const QLocale &locale = QLocale());
    static QString shortDate(const QDate &date, const QLocale &locale = QLocale());
    static QString longTime(const QTime &time, const QLocale &locale = QLocale());
    static QString shortDateTime(const QDateTime &moment, const QLocale &locale = QLocale());
    // A stored date as the clerk reads it: the ISO form becomes the short date; the other
    // stored forms are shown as they were written.
    static QString shown(const QString &stored, const QLocale &locale = QLocale());
};
