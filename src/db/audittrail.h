#pragma once

#include "database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One line of the audit trail as a save hands it over.
struct TrailLine {
    QString tindakan;    // the action, one of AuditTrail::actions() ("BAYAR YURAN")
    QString jadual;      // the table the save changed
    QString kunci;       // the key of the changed row in that table
    QString icahli;      // the IC number of the member the change is about, if any
    QString seqno;       // the ledger row the same save posted, if any
    QVariantMap sebelum; // the values before the change (empty for a new row)
    QVariantMap selepas; // the values after it (empty for a deletion)
    QString icpengguna;  // the user; empty: the user logged in on the connection
};

// The trail of every change in `jejak`: each line written in the transaction of its save, and
// chained to the line before by a SHA-256 hash, so that a line changed, removed or inserted by
// hand breaks the chain. The chain's end is kept in `jejak_akhir`, whose one row is locked while
// a line is added, so lines from several desks are chained one after another.
class AuditTrail {
public:
    // A line's content as stored (the values as JSON text).
    struct Stored {
        QString masa, icpengguna, meja, tindakan, jadual, kunci, icahli, seqno, sebelum, selepas;
    };

    // The actions, as the lines name them.
    static const QStringList &actions();
    // Logins are lines too.
    static QString login() { return QStringLiteral("LOG MASUK"); }
    static QString failedLogin() { return QStringLiteral("LOG MASUK GAGAL"); }
    static QString lockOut() { return QStringLiteral("LOG MASUK DIKUNCI"); }

    // Adds the line at the end of the chain, inside the transaction open on the connection
    // (or in its own when none is): call it as the save's last statement, after the save's own
    // rows, so that the chain's lock is held only for the moment of the commit. Values whose
    // name speaks of a password or hash are never written. Throws DbError.
    static void append(const Database &db, const TrailLine &line);
    // The same, with the columns of a one-row table (the ledger's totals) set as well: on
    // MariaDB in the statement that moves the chain's end, a round trip less for a posting.
    // The transaction must hold that row's lock already (a posting reads its totals FOR
    // UPDATE), so that the chain's lock is still the last one taken.
    static void append(const Database &db, const TrailLine &line, const QString &table,
                       const QList<QPair<QString, QVariant>> &set);
    // Many lines of one save (an import) at once, chained in their order.
    static void append(const Database &db, const QList<TrailLine> &lines);
    // The same in two steps, so that an import can have its thousands of lines made ready on
    // another thread while it writes its rows. batch() needs no connection (each line must name
    // its user). Given the chain's end as the lines will follow it (chainEnd(), read in the
    // transaction that appends them, on a backend whose transaction already holds the writing
    // lock), it hashes them too. append() numbers and writes them, hashing them again should the
    // chain's end have moved since.
    struct Batch {
        QList<Stored> lines;
        QString chainEnd;   // the end they were hashed on; empty: not hashed
        QStringList hashes; // each line's hash, when hashed
    };
    static QString chainEnd(const Database &db);
    static Batch batch(QList<TrailLine> lines, const QString &chainEnd = QString());
    static void append(const Database &db, const Batch &batch);

    // The user whose lines the connection writes when a line names none (set by the login).
    static void setUser(const Database &db, const QString &ic);
    static QString userOf(const Database &db);

    // The trail as the window shows it: a page of lines, newest first.
    struct Filter {
        QDate from, to;     // moments on these days and between (invalid: open)
        QString icpengguna; // exactly, when given
        QString tindakan;
        QString icahli;
    };
    struct Line {
        qint64 id = 0;
        Stored values;
        QString hash;
    };
    // Up to `limit` lines that match, newest first, older than the line `beforeId` (0: from
    // the newest). Throws DbError.
    static QList<Line> lines(const Database &db, const Filter &filter, qint64 beforeId, int limit);

    // The first row the statement reads, by column name (empty when none): a row's values
    // before or after a save, read inside its transaction.
    static QVariantMap rowValues(const Database &db, const QString &sql, const QList<QVariant> &values = {});

    // The two tables, for backup and restore (empty of course in an older books' file).
    static const QStringList &tables();
    static QString firstHash(); // the hash before the first line

    // The hash of a line's content chained to the hash before it (hex, lower case).
    static QString hashOf(const Stored &line, const QString &previousHash);
    static QString valuesText(const QVariantMap &values); // "" for none

    // The chain checked from its first line: the first line where it breaks (0: none) and why,
    // and the ledger rows posted since the trail began that have no line (an older program's).
    struct Verdict {
        qint64 lines = 0;
        qint64 brokenAt = 0;
        QString why;
        QStringList untrailedSeqnos;
    };
    static Verdict verify(const Database &db);
};
