#include "schema.h"

#include "audittrail.h"
#include "core/passwordhash.h"
#include "transactionguard.h"

#include <QSqlRecord>
#include <algorithm>
#include <functional>
#include <optional>

namespace {

struct Types {
    QString id, integer, money;
    QString text(int width) const { return mysql ? QStringLiteral("VARCHAR(%1)").arg(width) : "TEXT"; }
    bool mysql = false;
};

Types typesFor(const Database &db)
{
    Types t;
    t.mysql = db.isMysql();
    if (t.mysql) {
        t.id = QStringLiteral("INT NOT NULL AUTO_INCREMENT PRIMARY KEY");
        t.integer = QStringLiteral("INT");
        t.money = QStringLiteral("DECIMAL(19,4)");
    } else {
        t.id = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        t.integer = QStringLiteral("INTEGER");
        t.money = QStringLiteral("TEXT");
    }
    return t;
}

struct Table {
    QString name;
    QString columns;
};

QList<Table> tables(const Types &t)
{
    const QString T20 = t.text(20), T40 = t.text(40), T60 = t.text(60), T10 = t.text(10);
    return {
        {"user", QStringLiteral("ic %1 NOT NULL, password %2, nama %3, jawatan %4, level %5, notel %6, "
                                "email %3, lastlogin %7")
                     .arg(T20, t.text(255), T60, t.text(30), t.text(2), T20, T40)},
        {"akaun", QStringLiteral("id %1, iclink %2, noahli %3, notelefon %4, alamatrumah %5, bandar %4, "
                                 "negeriid %2, poskod %3, lastyuran %4, tahunyuran %3, statuskeahlianid %2, "
                                 "tarikhdaftar %3, catat %5")
                      .arg(t.id, T20, T10, T40, T60)},
        {"ahli", QStringLiteral("id %1, nokadpengenalan %2 NOT NULL, akaunid %3, nama %4, umur %5, "
                                "pertalianid %2, date_created %6, generasi %3 NULL, icketua %2, "
                                "trkpindahmilik %6")
                     .arg(t.id, T20, t.integer, T60, T10, T40)},
        // jum_khairat keeps the payout as written ("050.00"), which a DECIMAL column would not.
        {"kematian", QStringLiteral("icmati %1, akaunid %2, nama %3, lotkubor %4, perkuburan %5, "
                                    "tahunmati %4, tarikhmati %5, generasi %2, bulan %4, jum_khairat %1")
                         .arg(T20, t.integer, T60, T10, T40)},
        {"transaksi", QStringLiteral("seqno %1, tarikh %1, kod %1, keterangan %2, bakiawal %3 NULL, "
                                     "masuk %3 NULL, keluar %3 NULL, bakiakhir %3 NULL, usr %4, masa %5, "
                                     "bulan %1, tahun %1, ahli %4, bank %1")
                          .arg(T10, t.text(100), t.money, T60, T40)},
        {"params", QStringLiteral("tahun %1, jumlahmasuk %2, jumlahkeluar %2, bakisemasa %2, "
                                  "bakiawaltahun %2, last_seqno %3, akaunid_last %3, noahlilast %1")
                       .arg(T10, t.money, t.integer)},
    };
}

struct Index {
    QString name, table, column;
    bool unique = false;
    bool sqliteOnly = false;
};

const QList<Index> &indexes()
{
    static const QList<Index> list = {
        {"ux_ahli_nokadpengenalan", "ahli", "nokadpengenalan", true},
        {"ux_user_ic", "user", "ic", true},
        {"ix_ahli_icketua", "ahli", "icketua"},
        {"ix_ahli_akaunid", "ahli", "akaunid"},
        {"ix_ahli_nama", "ahli", "nama"},
        // SQLite's LIKE ignores case, so only an index in that collation serves a name prefix.
        {"ix_ahli_nama_nocase", "ahli", "nama COLLATE NOCASE", false, true},
        {"ix_akaun_iclink", "akaun", "iclink"},
        {"ix_kematian_icmati", "kematian", "icmati"},
        {"ix_kematian_tahunmati", "kematian", "tahunmati"},
        {"ix_transaksi_tarikh", "transaksi", "tarikh"},
        // A household's history reads its fee rows by household id.
        {"ix_transaksi_akaunid", "transaksi", "akaunid"},
        // The head lists read the heads in name order without a scan of every person.
        {"ix_ahli_pertalianid_nama", "ahli", "pertalianid, nama"},
        // ... and on SQLite the head search by name prefix, which that index cannot serve there.
        {"ix_ahli_pertalianid_nama_nocase", "ahli", "pertalianid, nama COLLATE NOCASE", false, true},
        // The trail window's filters, each newest first (the key is part of every index).
        {"ix_jejak_masa", "jejak", "masa"},
        {"ix_jejak_icpengguna", "jejak", "icpengguna"},
        {"ix_jejak_tindakan", "jejak", "tindakan"},
        {"ix_jejak_icahli", "jejak", "icahli"},
    };
    return list;
}

bool indexExists(const Database &db, const Index &index)
{
    if (db.isMysql()) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS "
                                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
                                             "AND INDEX_NAME = ?"),
                              {index.table, index.name});
        return q.next() && q.value(0).toInt() > 0;
    }
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?"), {index.name});
    return q.next() && q.value(0).toInt() > 0;
}

// A society's database may keep passwords in a column too narrow for a hash.
void widenPasswordColumn(const Database &db)
{
    if (!db.isMysql())
        return; // SQLite does not enforce widths
    QSqlQuery q = db.exec(QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                                         "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'user' "
                                         "AND COLUMN_NAME = 'password'"));
    if (!q.next())
        return;
    const QVariant width = q.value(0);
    if (width.isNull() || width.toLongLong() < 255)
        db.exec(QStringLiteral("ALTER TABLE `user` MODIFY password VARCHAR(255)"));
}

bool columnExists(const Database &db, const QString &table, const QString &column)
{
    QSqlQuery q =
        db.isMysql()
            ? db.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                     "DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?"),
                      {table, column})
            : db.exec(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ?"),
                      {table, column});
    return q.next() && q.value(0).toInt() > 0;
}

// A start killed a moment ago may leave its statement still running on the server, which then
// makes the table, column or index just after this start looked: what is there counts as made.
void define(const Database &db, const QString &sql, const std::function<bool()> &made)
{
    try {
        db.exec(sql);
    } catch (const DbError &) {
        if (!made())
            throw;
    }
}

// The login's wrong passwords in a row and the moment until which the IC number waits. Nullable,
// so an older program on the same database inserts and reads users as before.
void addLoginPacingColumns(const Database &db, const Types &t)
{
    const QList<std::pair<QString, QString>> columns{{QStringLiteral("gagallogin"), t.integer},
                                                     {QStringLiteral("tunggusehingga"), t.text(30)}};
    for (const auto &[name, type] : columns) {
        const auto made = [&db, name = name] { return columnExists(db, QStringLiteral("user"), name); };
        if (!made())
            define(db, QStringLiteral("ALTER TABLE `user` ADD COLUMN %1 %2 NULL").arg(name, type), made);
    }
}

// The household a ledger row belongs to, for the postings that have one (registration, fees).
// Nullable: an older program on the same database leaves it empty, as are the rows before it.
void addLedgerHouseholdColumn(const Database &db, const Types &t)
{
    const auto made = [&db] {
        return columnExists(db, QStringLiteral("transaksi"), QStringLiteral("akaunid"));
    };
    if (!made())
        define(db, QStringLiteral("ALTER TABLE transaksi ADD COLUMN akaunid %1 NULL").arg(t.integer), made);
}

// Every password an older installation kept in clear becomes a hash at once, not only at its
// user's next login. Rows are matched by IC number and the exact old text (a society's table
// may hold one IC number twice). Returns whether any was rewritten.
bool hashClearPasswords(const Database &db)
{
    QList<QPair<QVariant, QString>> clear;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT ic, password FROM `user`"));
        while (q.next()) {
            const QString password = q.value(1).toString();
            if (!password.isEmpty() && !PasswordHash::isHash(password))
                clear << qMakePair(q.value(0), password);
        }
    }
    if (clear.isEmpty())
        return false;
    const QString update =
        db.isMysql() ? QStringLiteral("UPDATE `user` SET password = ? WHERE ic <=> ? AND BINARY password = ?")
                     : QStringLiteral("UPDATE `user` SET password = ? WHERE ic IS ? AND password = ?");
    TransactionGuard guard(db);
    for (const auto &row : clear)
        db.exec(update, {PasswordHash::hash(row.second), row.first, row.second});
    guard.commit();
    return true;
}

// The audit trail and the one row that keeps its chain's end (the lock its lines are added under).
// New tables beside the six, so an older program on the same database works as before.
void addTrailTables(const Database &db, const Types &t, const QString &suffix)
{
    const QString T20 = t.text(20), T64 = t.text(64);
    const QString values = QStringLiteral("TEXT"); // before and after values of any length
    const QList<std::pair<QString, QString>> trail{
        {QStringLiteral("jejak"),
         QStringLiteral(
             "id %1, masa %2, icpengguna %2, meja %3, tindakan %4, jadual %2, kunci %5, icahli %2, "
             "seqno %2, sebelum %6, selepas %6, hashsebelum %7, hash %7")
             .arg(t.id, T20, t.text(100), t.text(30), t.text(40), values, T64)},
        {QStringLiteral("jejak_akhir"),
         QStringLiteral(
             "kunci %1 NOT NULL PRIMARY KEY, last_id %1, last_hash %2, seqnomula %1, hashsebelum %2")
             .arg(t.integer, T64)},
    };
    for (const auto &[name, columns] : trail) {
        const auto made = [&db, name = name] { return Schema::tableExists(db, name); };
        if (!made())
            define(db, QStringLiteral("CREATE TABLE `%1` (%2)%3").arg(name, columns, suffix), made);
    }
    // The end row keeps the hash before the last line too, for the line the server writes from it.
    const auto hasColumn = [&db] {
        return columnExists(db, QStringLiteral("jejak_akhir"), QStringLiteral("hashsebelum"));
    };
    if (!hasColumn())
        define(db, QStringLiteral("ALTER TABLE jejak_akhir ADD COLUMN hashsebelum %1 NULL").arg(T64),
               hasColumn);
}

qint64 count(const Database &db, const QString &table)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table));
    const qint64 n = q.next() ? q.value(0).toLongLong() : 0;
    q.finish(); // VACUUM refuses to run beside an open statement
    return n;
}

} // namespace

bool Schema::tableExists(const Database &db, const QString &table)
{
    if (db.isMysql()) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                              {table});
        return q.next() && q.value(0).toInt() > 0;
    }
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    return q.next() && q.value(0).toInt() > 0;
}

QStringList Schema::ensure(const Database &db, const Options &options)
{
    QStringList warnings;
    const Types types = typesFor(db);
    const QString suffix =
        db.isMysql() ? QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4") : QString();
    const QList<Table> all = tables(types);

    // New books are made whole or not at all: on SQLite the tables, their indexes, the totals
    // row and the first user are one transaction, so a start killed half-way leaves nothing.
    // MariaDB commits each CREATE TABLE by itself; there the next start completes the set-up.
    const bool fresh =
        std::none_of(all.cbegin(), all.cend(), [&](const Table &t) { return tableExists(db, t.name); });
    std::optional<TransactionGuard> creation;
    if (fresh && !db.isMysql())
        creation.emplace(db);

    for (const Table &table : all) {
        if (tableExists(db, table.name))
            continue;
        define(db, QStringLiteral("CREATE TABLE `%1` (%2)%3").arg(table.name, table.columns, suffix),
               [&] { return tableExists(db, table.name); });
    }

    widenPasswordColumn(db);
    addLoginPacingColumns(db, types);
    addLedgerHouseholdColumn(db, types);
    const bool rewrotePasswords = hashClearPasswords(db);
    addTrailTables(db, types, suffix);

    for (const Index &index : indexes()) {
        if ((index.sqliteOnly && db.isMysql()) || indexExists(db, index))
            continue;
        const QString sql = QStringLiteral("CREATE %1INDEX %2 ON `%3` (%4)")
                                .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), index.name,
                                     index.table, index.column);
        try {
            define(db, sql, [&] { return indexExists(db, index); });
        } catch (const DbError &) {
            if (!index.unique)
                throw;
            warnings << QStringLiteral("Jadual %1 mempunyai nilai %2 yang berulang; kunci unik tidak dapat "
                                       "ditambah. Sila betulkan rekod yang berulang.")
                            .arg(index.table, index.column);
        }
    }

    {
        TransactionGuard setUp(db);
        // A totals row is made only for books with an empty ledger (new books, or a set-up cut
        // short): beside postings the missing row is a fault for the clerk, not to be papered over.
        if (count(db, QStringLiteral("params")) == 0 && count(db, QStringLiteral("transaksi")) == 0) {
            db.exec(QStringLiteral(
                        "INSERT INTO params (tahun, jumlahmasuk, jumlahkeluar, bakisemasa, "
                        "bakiawaltahun, last_seqno, akaunid_last, noahlilast) VALUES (?,?,?,?,?,?,?,?)"),
                    {QString::number(options.year), QStringLiteral("0"), QStringLiteral("0"),
                     QStringLiteral("0"), QStringLiteral("0"), 0, 0, QStringLiteral("0000000")});
        }
        if (!options.firstIc.isEmpty() && count(db, QStringLiteral("user")) == 0) {
            db.exec(
                QStringLiteral("INSERT INTO `user` (ic, password, nama, jawatan, level) VALUES (?,?,?,?,?)"),
                {options.firstIc, PasswordHash::hash(options.initialPassword), options.firstIc,
                 QStringLiteral("SETIAUSAHA"), QStringLiteral("1")});
        }
        // The trail begins now: ledger rows up to here were written before it.
        if (count(db, QStringLiteral("jejak_akhir")) == 0) {
            QSqlQuery last =
                db.exec(QStringLiteral("SELECT MAX(%1) FROM transaksi").arg(db.intCast("seqno")));
            const qint64 seqno = last.next() ? last.value(0).toLongLong() : 0;
            last.finish();
            try {
                db.exec(
                    QStringLiteral(
                        "INSERT INTO jejak_akhir (kunci, last_id, last_hash, seqnomula) VALUES (1, 0, ?, ?)"),
                    {AuditTrail::firstHash(), seqno});
            } catch (const DbError &) {
                if (count(db, QStringLiteral("jejak_akhir")) == 0)
                    throw; // not another desk's start that made it a moment ago
            }
        }
        setUp.commit();
    }
    if (creation)
        creation->commit();

    if (rewrotePasswords && !db.isMysql()) {
        // Once, after the rewrite: the file is rebuilt without the pages that held the old
        // texts, and the write-ahead log that held them is emptied.
        db.exec(QStringLiteral("VACUUM"));
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    return warnings;
}
