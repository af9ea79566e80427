#pragma once

#include "database.h"
#include "integritycheck.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// The whole database in one SQLite file, and back: a backup is taken in one read transaction,
// so it is one consistent moment of the books; a restore replaces every row in one
// transaction, so it happens whole or not at all. Either backend on either side, which is also
// how a society moves from the embedded file to a server.
//
// A backup is written under a hidden name beside its final one and given that name only once
// it is written, closed and checked; its marker table says it is complete, with its rows per
// table and the ledger's last balance. A restore reads the file without ever writing to it and
// takes only a complete, sound backup.
class Backup {
public:
    struct Summary {
        QDateTime taken;            // when the backup was taken (from the file)
        QMap<QString, qint64> rows; // rows per table
        QString lastBalance;        // bakiakhir of the ledger's last row, as money text ("" if none)
        bool operator==(const Summary &o) const { return rows == o.rows && lastBalance == o.lastBalance; }
    };

    // What a restore would bring back, and what is wrong with it.
    struct Examination {
        Summary summary;
        QList<IntegrityCheck::Problem> problems; // the integrity check's findings in the backup
    };

    struct Written {
        QString file;
        Summary summary;
    };

    using Progress = std::function<void(qint64 done, qint64 total)>;

    // The six tables, in the order they are copied.
    static const QStringList &tables();
    // "khairat-backup-YYYYMMDD-HHMMSS.sqlite"
    static QString fileName(const QDateTime &moment);

    // The refusals of a restore (thrown as DbRefusal), in the clerk's words.
    static QString incompleteMessage();
    static QString noParamsMessage();
    static QString noLevelOneUserMessage();
    static QString findingsMessage();

    // Row counts and last balance of a database as it stands.
    static Summary summarize(const Database &db);
    // The same, read from a complete backup file, with the moment it was taken. Throws
    // DbRefusal (incompleteMessage) for a file that is not a complete, sound backup.
    static Summary inspect(const QString &file);
    // inspect(), then the integrity check of the backup. Throws DbRefusal also for a backup
    // that no restore may bring back (no totals row, no level-"1" user).
    static Examination examine(const QString &file);

    // Writes `source` into the new file `file` (never over an existing one) and checks it.
    // Throws DbError; a failed backup leaves no file behind.
    static Summary write(const Database &source, const QString &file, const Progress &progress = {});
    // The same into a folder, under fileName() of now, made unique with "-2", "-3", ... when a
    // backup of the same second is there.
    static Written writeInto(const Database &source, const QString &folder, const Progress &progress = {});

    // Replaces every row of the six tables of `target` with the backup's, in one transaction,
    // after examine(); a backup with integrity findings only when acceptFindings. Throws
    // DbError (DbRefusal for a refused backup); nothing is changed then. The file is never
    // written to.
    static Summary restore(const Database &target, const QString &file, bool acceptFindings = false,
                           const Progress &progress = {});
};
