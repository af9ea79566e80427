#pragma once

#include "database.h"

#include <QStringList>

// Creates the six tables on an empty database and upgrades a society's existing one in place
// (never dropping or rewriting a row). Money columns: DECIMAL(19,4) on MariaDB; exact decimal
// text on SQLite (its numeric affinity would go through floating point).
class Schema {
public:
    struct Options {
        int year = 0;              // params.tahun of a new database
        QString firstIc;           // the first user of a new database
        QString initialPassword;   // ... and his password, stored hashed
    };

    // Returns the warnings a clerk should see once (for example a unique key that existing
    // duplicates prevent). Throws DbError when a statement fails.
    static QStringList ensure(const Database &db, const Options &options);

    static bool tableExists(const Database &db, const QString &table);
};
