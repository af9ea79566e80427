#include "backup.h"

#include "core/clock.h"
#include "core/money.h"
#include "schema.h"
#include "transactionguard.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlRecord>

namespace {
const QString metaTable = QStringLiteral("khairat_backup");

QString newConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("backup-file-%1").arg(counter.fetchAndAddRelaxed(1));
}

// A backup file's own connection, closed however the work ends.
struct FileConnection {
    explicit FileConnection(const QString &file) : db(Database::openSqlite(file, newConnectionName()))
    {
        // One self-contained file: no write-ahead log beside it.
        db.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    ~FileConnection() { db.close(); }
    Database db;
};

QStringList columnsOf(const Database &db, const QString &table)
{
    const QSqlRecord record = db.db().record(table);
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    return columns;
}

QString quoted(const QStringList &columns)
{
    QStringList q;
    for (const QString &c : columns)
        q << QLatin1Char('`') + c + QLatin1Char('`');
    return q.join(QLatin1Char(','));
}

// Copies every row of one table; the column names are the program's own schema's.
qint64 copyTable(const Database &from, const Database &to, const QString &table, const QStringList &columns,
                 qint64 done, qint64 total, const Backup::Progress &progress)
{
    QSqlQuery read(from.db());
    read.setForwardOnly(true);
    read.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QString select = QStringLiteral("SELECT %1 FROM `%2`").arg(quoted(columns), table);
    if (!read.exec(select))
        throw DbError(select, read.lastError());
    QSqlQuery write = to.prepare(QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3)")
                                     .arg(table, quoted(columns), QStringList(columns.size(), "?").join(u',')));
    const int n = int(columns.size());
    while (read.next()) {
        for (int i = 0; i < n; ++i)
            write.bindValue(i, read.value(i));
        Database::execPrepared(write, QStringLiteral("INSERT INTO %1").arg(table));
        if (progress && (++done % 500 == 0 || done == total))
            progress(done, total);
    }
    return done;
}

qint64 totalRows(const Backup::Summary &s)
{
    qint64 total = 0;
    for (qint64 n : s.rows)
        total += n;
    return total;
}

// Ends a read transaction on the source however the backup ends.
struct ReadSnapshot {
    explicit ReadSnapshot(const Database &db) : db(db)
    {
        db.exec(db.isMysql() ? QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY")
                             : QStringLiteral("BEGIN"));
    }
    ~ReadSnapshot()
    {
        try {
            db.exec(QStringLiteral("COMMIT"));
        } catch (...) {
        }
    }
    Database db;
};
} // namespace

const QStringList &Backup::tables()
{
    static const QStringList list = {QStringLiteral("user"),     QStringLiteral("akaun"),
                                     QStringLiteral("ahli"),     QStringLiteral("kematian"),
                                     QStringLiteral("transaksi"), QStringLiteral("params")};
    return list;
}

QString Backup::fileName(const QDateTime &moment)
{
    return QStringLiteral("khairat-backup-%1.sqlite").arg(moment.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

Backup::Summary Backup::summarize(const Database &db)
{
    Summary s;
    for (const QString &table : tables()) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table));
        s.rows.insert(table, q.next() ? q.value(0).toLongLong() : 0);
    }
    QSqlQuery last = db.exec(QStringLiteral("SELECT bakiakhir FROM transaksi ORDER BY %1 DESC LIMIT 1")
                                 .arg(db.intCast(QStringLiteral("seqno"))));
    if (last.next())
        s.lastBalance = Money::fromDb(last.value(0)).toDb();
    return s;
}

Backup::Summary Backup::inspect(const QString &file)
{
    if (!QFile::exists(file))
        throw DbError(QStringLiteral("Fail sandaran tidak dijumpai: %1").arg(file));
    FileConnection f(file);
    if (!Schema::tableExists(f.db, metaTable))
        throw DbError(QStringLiteral("Fail ini bukan sandaran data khairat: %1").arg(file));
    Summary s = summarize(f.db);
    QSqlQuery q = f.db.exec(QStringLiteral("SELECT nilai FROM khairat_backup WHERE kunci = ?"), {"diambil"});
    if (q.next())
        s.taken = QDateTime::fromString(q.value(0).toString(), Qt::ISODate);
    return s;
}

Backup::Summary Backup::write(const Database &source, const QString &file, const Progress &progress)
{
    if (QFile::exists(file))
        throw DbError(QStringLiteral("Fail sandaran sudah ada: %1").arg(file));
    Summary read;
    try {
        FileConnection f(file);
        Schema::ensure(f.db, Schema::Options{}); // the tables, with no user
        f.db.exec(QStringLiteral("DELETE FROM params"));
        f.db.exec(QStringLiteral("CREATE TABLE khairat_backup (kunci TEXT, nilai TEXT)"));

        ReadSnapshot snapshot(source);
        read = summarize(source); // inside the snapshot: the counts of what is copied
        const qint64 total = totalRows(read);
        qint64 done = 0;
        f.db.exec(QStringLiteral("BEGIN"));
        for (const QString &table : tables())
            done = copyTable(source, f.db, table, columnsOf(f.db, table), done, total, progress);
        read.taken = Clock::now();
        f.db.exec(QStringLiteral("INSERT INTO khairat_backup (kunci, nilai) VALUES (?,?)"),
                  {"diambil", read.taken.toString(Qt::ISODate)});
        f.db.exec(QStringLiteral("INSERT INTO khairat_backup (kunci, nilai) VALUES (?,?)"),
                  {"sumber", source.isMysql() ? "mysql" : "sqlite"});
        f.db.exec(QStringLiteral("COMMIT"));

        const Summary written = summarize(f.db);
        if (!(written == read))
            throw DbError(QStringLiteral("Semakan fail sandaran gagal: bilangan rekod atau baki akhir tidak sama."));
    } catch (...) {
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-journal"));
        throw;
    }
    return read;
}

Backup::Summary Backup::restore(const Database &target, const QString &file, const Progress &progress)
{
    const Summary expected = inspect(file);
    FileConnection f(file);
    const qint64 total = totalRows(expected);
    qint64 done = 0;
    TransactionGuard guard(target);
    // DELETE, not TRUNCATE: it stays inside the transaction on both backends.
    for (const QString &table : tables())
        target.exec(QStringLiteral("DELETE FROM `%1`").arg(table));
    for (const QString &table : tables())
        done = copyTable(f.db, target, table, columnsOf(f.db, table), done, total, progress);
    const Summary restored = summarize(target);
    if (!(restored == expected))
        throw DbError(QStringLiteral("Semakan pemulihan gagal: bilangan rekod atau baki akhir tidak sama."));
    guard.commit();
    return expected;
}
