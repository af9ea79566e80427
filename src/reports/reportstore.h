#pragma once

#include "db/database.h"
#include "reports/reportdata.h"

#include <QDate>

// The SQL of the reports and the spreadsheet export: read-only queries on every table.
class ReportStore {
public:
    explicit ReportStore(const Database &db) : m_db(db) {}

    // Every household head with the household's data (the all-heads report).
    ReportData allHeads() const;
    // The heads of the households of one membership status, by name.
    ReportData headsWithStatus(const QString &status) const;
    // Households with exactly one person, the head alone, by member number.
    ReportData headsWithoutHeirs() const;
    // The deaths of one year, or of all years when the year is empty, by month.
    ReportData deaths(const QString &year) const;
    // Ledger receipts or payments dated within the range, both ends included, in posting order.
    ReportData receipts(const QDate &from, const QDate &to) const;
    ReportData payments(const QDate &from, const QDate &to) const;

private:
    ReportData read(const QString &sql, std::initializer_list<QVariant> values = {}) const;

    Database m_db;
};
