#pragma once

#include "database.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// The whole database in one SQLite file, and back: a backup is taken in one read transaction,
// so it is one consistent moment of the books; a restore replaces every row in one
// transaction, so it happens whole or not at all. Either backend on either side, which is also
// how a society moves from the embedded file to a server.
class Backup {
public:
    struct Summary {
        QDateTime taken;              // when the backup was taken (from the file)
        QMap<QString, qint64> rows;   // rows per table
        QString lastBalance;          // bakiakhir of the ledger's last row, as money text ("" if none)
        bool operator==(const Summary &o) const { return rows == o.rows && lastBalance == o.lastBalance; }
    };

    using Progress = std::function<void(qint64 done, qint64 total)>;

    // The six tables, in the order they are copied.
    static const QStringList &tables();
    // "khairat-backup-YYYYMMDD-HHMMSS.sqlite"
    static QString fileName(const QDateTime &moment);

    // Row counts and last balance of a database as it stands.
    static Summary summarize(const Database &db);
    // The same, read from a backup file, with the moment it was taken. Throws DbError when the
    // file is not a backup of this program.
    static Summary inspect(const QString &file);

    // Writes `source` into the new file `file` (never over an existing one) and checks the
    // file against what was read. Throws DbError; a failed backup leaves no file behind.
    static Summary write(const Database &source, const QString &file, const Progress &progress = {});

    // Replaces every row of the six tables of `target` with the file's, in one transaction.
    // Throws DbError; nothing is changed then.
    static Summary restore(const Database &target, const QString &file, const Progress &progress = {});
};
