#pragma once

#include "core/money.h"
#include "reports/reportdata.h"
#include "reports/reporttemplate.h"

#include <QDate>
#include <QList>
#include <QStringList>

class ReportStore;
struct AppSettings;

// The households whose fees are behind the working year, with what each owes at the yearly fee,
// and the reminder letters to their heads.
struct ArrearsList {
    struct Filter {
        QString status;   // empty: every status
        int minYears = 1; // at least this many years owed
        QString town;     // empty: every town
    };

    struct Row {
        QString noahli, nama, alamatrumah, bandar, poskod, notelefon, status;
        QString tahunyuran; // the last year paid, as stored (empty: never paid)
        int firstOwed = 0;  // the first year owed ...
        int yearsOwed = 0;  // ... and how many, up to the working year
        Money owed;
    };

    int year = 0;
    Money fee;
    Filter filter;
    QList<Row> rows; // most years owed first, then by member number
    Money total;

    // Throws DbError.
    static ArrearsList build(const ReportStore &store, int workingYear, Money fee, const Filter &filter);
    // The years owed of a household, or nothing (0 years) when it is paid up. A fee year that is
    // no year counts as never paid: owed from the year of registration.
    static Row owing(const QString &tahunyuran, const QString &tarikhdaftar, int workingYear);
    // "2025", "2024 dan 2025", "2023, 2024 dan 2025", "2015 hingga 2025".
    static QString yearsText(int first, int count);
    static QString amountText(Money m); // "1,234.50"

    // The columns of the window's grid and of the workbook, and their values row by row.
    static const QStringList &headings();
    QStringList cells(int row) const;

    ReportData reportData(const AppSettings &settings) const;
    static const ReportTemplate &layout();

    // One letter per row given (indexes into rows), dated `date`.
    ReportData letters(const AppSettings &settings, const QDate &date, const QList<int> &which) const;
    static const ReportTemplate &letterLayout();
    static constexpr int LetterLines = 16;
    // Text broken between words into lines of at most width characters.
    static QStringList wrap(const QString &text, int width);
};
