#pragma once

#include "db/database.h"

#include <QString>

// The households' membership status as the yearly roll-over sees it, with the year of the last
// start kept in params.
class MembershipStore {
public:
    static QString inactive() { return QStringLiteral("TIDAK AKTIF"); }

    explicit MembershipStore(const Database &db) : m_db(db) {}

    // params.tahun as stored. Throws DbError when params cannot be read or has no row.
    QString paramsYear() const;

    // The yearly roll-over `updatestatus`: every household whose fee year is before `year`, or
    // empty, becomes "TIDAK AKTIF"; then params.tahun is set to `year`. Years are compared as
    // numbers. Safe to run twice; if only the first statement ran, the next start runs both again.
    void updatestatus(int year) const;

private:
    Database m_db;
};
