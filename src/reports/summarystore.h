#pragma once

#include "core/money.h"
#include "db/database.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <array>

// The figures of the society at a glance: every figure is counted or summed by the database in
// one grouped statement per chart, so the time does not grow with the rows read back.
class SummaryStore {
public:
    explicit SummaryStore(const Database &db) : m_db(db) {}

    // Households of one status, and how many of them have paid their fees for the working year
    // (their last fee year is that year or later).
    struct StatusCount {
        QString status;
        int households = 0;
        int paid = 0;
    };
    // "AKTIF" then "TIDAK AKTIF", both always present; other texts in the column are not counted.
    QList<StatusCount> statuses(int workingYear) const;

    // New households (by registration date) and deaths (by year of registration) in one year.
    struct YearCount {
        int year = 0;
        int households = 0;
        int deaths = 0;
    };
    static constexpr int Years = 10;
    // The ten years ending with lastYear, oldest first, every year present.
    QList<YearCount> perYear(int lastYear) const;

    // Receipts and payments per month of one year by their posting date, and what carries the
    // cash balance: the ledger's current balance and what was posted with a later date.
    struct YearFlows {
        int year = 0;
        std::array<Money, 12> received{};
        std::array<Money, 12> paid{};
        Money receivedAfter, paidAfter; // dated after the year
        Money balance;                  // the ledger's current balance (params.bakisemasa)
        // The cash at the end of each month: the current balance less what came in (plus what
        // went out) on later dates.
        std::array<Money, 12> monthEndBalances() const;
    };
    YearFlows months(int year) const;

    // The statements as they run, with their values, for a bare measurement of the same work.
    struct Statement {
        QString sql;
        QVariantList values;
    };
    Statement statusStatement(int workingYear) const;
    Statement perYearStatement(int lastYear) const;
    Statement monthsStatement(int year) const;

private:
    QSqlQuery run(const Statement &s) const;
    // A money column as the database sums it exactly, and the sum read back.
    QString moneySum(const QString &column) const;
    QString money(const QString &column) const;
    Money moneyValue(const QVariant &v) const;

    Database m_db;
};
