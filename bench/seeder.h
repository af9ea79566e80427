#pragma once

#include "db/database.h"

#include <QStringList>

// Fills a freshly created schema with a register of the chosen size: households whose heads
// have 0 to 5 heirs, a few years of fee receipts per household in the ledger, names varied
// so that a three-letter prefix finds about one person in a thousand.
class Seeder {
public:
    struct Counts {
        int households = 0;
        int persons = 0;
        int ledgerRows = 0;
    };

    explicit Seeder(const Database &db) : m_db(db) {}
    Counts seed(int households) const;

    // The IC number of the head of household number i (0-based), as seeded.
    static QString headIc(int household);

private:
    // One multi-row insert per chunk, values bound in order.
    void insertRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows) const;

    Database m_db;
};
