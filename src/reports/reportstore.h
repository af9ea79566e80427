#pragma once

#include "db/database.h"

// The SQL of the reports and the spreadsheet export: read-only queries on every table.
class ReportStore {
public:
    explicit ReportStore(const Database &db) : m_db(db) {}

private:
    Database m_db;
};
