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

    // A prefix none of the drawn names has: it finds the heads of the first ProbeHouseholds
    // households and their first heirs, the same persons at every size.
    static constexpr const char *ProbePrefix = "ZUL";
    static constexpr int ProbeHouseholds = 10;

    explicit Seeder(const Database &db) : m_db(db) {}
    // Adds households after those already there until the register holds `households`
    // households, or, with `persons` above 0, that many persons (the last household's heirs cut
    // to fit). Household h is the same whichever call adds it. Returns what the register holds.
    Counts grow(int households, int persons = 0) const;

    // The IC number of the head of household number i (0-based), as seeded.
    static QString headIc(int household);

private:
    // One multi-row insert per chunk, values bound in order.
    void insertRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows) const;

    Database m_db;
};
