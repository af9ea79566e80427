#include "backup.h"

#include "audittrail.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/money.h"
#include "schema.h"
#include "transactionguard.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace {
const QString metaTable = QStringLiteral("khairat_backup");

QString newConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("backup-file-%1").arg(counter.fetchAndAddRelaxed(1));
}

// A backup file's own connection, closed however the work ends: a new file written in one
// self-contained piece (no write-ahead log beside it), or a finished one read as it lies.
struct FileConnection {
    enum Mode { Write, Read };
    FileConnection(const QString &file, Mode mode)
        : db(mode == Write ? Database::openSqlite(file, newConnectionName())
                           : Database::openSqliteReadOnly(file, newConnectionName()))
    {
        if (mode == Write)
            db.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    ~FileConnection() { db.close(); }
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;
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

// Every row of one table, front to back, numbers exact; the column names are the program's own
// schema's.
QSqlQuery readTable(const Database &from, const QString &table, const QStringList &columns)
{
    QSqlQuery read(from.db());
    read.setForwardOnly(true);
    read.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QString select = QStringLiteral("SELECT %1 FROM `%2`").arg(quoted(columns), table);
    if (!read.exec(select))
        throw DbError(select, read.lastError());
    return read;
}

// Copies every row of one table.
qint64 copyTable(const Database &from, const Database &to, const QString &table, const QStringList &columns,
                 qint64 done, qint64 total, const Backup::Progress &progress)
{
    QSqlQuery read = readTable(from, table, columns);
    const int n = int(columns.size());
    // Into MariaDB the rows go a hundred to a statement: a round trip for each row made the
    // restore of a large register take half a minute.
    const int perStatement = to.isMysql() ? 100 : 1;
    const QString row = QStringLiteral("(%1)").arg(QStringList(n, QStringLiteral("?")).join(u','));
    const auto insertOf = [&](int rows) {
        return to.prepare(QStringLiteral("INSERT INTO `%1` (%2) VALUES %3")
                              .arg(table, quoted(columns), QStringList(rows, row).join(u',')));
    };
    QSqlQuery write = insertOf(perStatement);
    QList<QVariant> pending;
    const auto flush = [&](QSqlQuery &q) {
        for (int i = 0; i < pending.size(); ++i)
            q.bindValue(i, pending.at(i));
        Database::execPrepared(q, QStringLiteral("INSERT INTO %1").arg(table));
        pending.clear();
    };
    while (read.next()) {
        for (int i = 0; i < n; ++i)
            pending << read.value(i);
        if (pending.size() == qsizetype(perStatement) * n)
            flush(write);
        if (progress && (++done % 500 == 0 || done == total))
            progress(done, total);
    }
    if (!pending.isEmpty()) {
        QSqlQuery rest = insertOf(int(pending.size() / n));
        flush(rest);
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

// The marker's keys: the moment, the source, rows per table, the last balance, and last of all
// the mark that the file is complete, all written in the transaction that copies the rows.
const QString takenKey = QStringLiteral("diambil");
const QString completeKey = QStringLiteral("lengkap");
const QString balanceKey = QStringLiteral("baki_akhir");
QString rowsKey(const QString &table)
{
    return QStringLiteral("baris_") + table;
}

qint64 rowCount(const Database &db, const QString &table)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table));
    return q.next() ? q.value(0).toLongLong() : 0;
}

bool carriesTrail(const Database &db)
{
    for (const QString &table : AuditTrail::tables())
        if (!Schema::tableExists(db, table))
            return false;
    return true;
}

QMap<QString, QString> marker(const Database &f)
{
    QMap<QString, QString> values;
    QSqlQuery q = f.exec(QStringLiteral("SELECT kunci, nilai FROM khairat_backup"));
    while (q.next())
        values.insert(q.value(0).toString(), q.value(1).toString());
    return values;
}

// How deep the file's own structure is checked. A file taken for a restore, or looked at, gets
// the whole check; the backup just written, whose indexes SQLite built from its rows a moment
// ago, the quick one: every page and row read, without each index compared with its table
// again, which took the backup as long as copying the register.
enum class Depth { Whole, Quick };

// Reads a backup file through a connection that cannot write; any fault of the file (not a
// database, damaged, cut short, not complete, counts that differ from its mark) is a refusal.
Backup::Summary checkComplete(const Database &f, const QString &file, Depth depth = Depth::Whole)
{
    try {
        QSqlQuery check = f.exec(depth == Depth::Whole ? QStringLiteral("PRAGMA integrity_check")
                                                       : QStringLiteral("PRAGMA quick_check"));
        if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
            throw DbError(QStringLiteral("integrity_check: %1").arg(check.value(0).toString()));
        check.finish();
        if (!Schema::tableExists(f, metaTable))
            throw DbError(QStringLiteral("tiada jadual penanda"));
        const QMap<QString, QString> mark = marker(f);
        if (mark.value(completeKey) != QLatin1String("1"))
            throw DbError(QStringLiteral("tiada tanda lengkap"));
        Backup::Summary s = Backup::summarize(f);
        for (const QString &table : Backup::tables()) {
            bool number = false;
            const qint64 rows = mark.value(rowsKey(table)).toLongLong(&number);
            if (!number || rows != s.rows.value(table))
                throw DbError(QStringLiteral("bilangan baris %1 tidak sama dengan penanda").arg(table));
        }
        if (mark.value(balanceKey) != s.lastBalance)
            throw DbError(QStringLiteral("baki akhir tidak sama dengan penanda"));
        // The audit trail is counted in backups that carry it (an older program's carry none).
        for (const QString &table : AuditTrail::tables()) {
            if (!mark.contains(rowsKey(table)))
                continue;
            if (!Schema::tableExists(f, table) ||
                mark.value(rowsKey(table)) != QString::number(rowCount(f, table)))
                throw DbError(QStringLiteral("bilangan baris %1 tidak sama dengan penanda").arg(table));
        }
        s.taken = QDateTime::fromString(mark.value(takenKey), Qt::ISODate);
        return s;
    } catch (const DbRefusal &) {
        throw;
    } catch (const std::exception &e) {
        Log::write(
            QStringLiteral("Fail sandaran ditolak: %1: %2").arg(file, QString::fromStdString(e.what())));
        throw DbRefusal(Backup::incompleteMessage());
    }
}

// What no restore may bring back, even when told to: books that never open, or that nobody
// could manage without the published first password.
void checkRestorable(const Database &f)
{
    QSqlQuery params = f.exec(QStringLiteral("SELECT COUNT(*) FROM params"));
    if (!params.next() || params.value(0).toLongLong() < 1)
        throw DbRefusal(Backup::noParamsMessage());
    QSqlQuery users = f.exec(QStringLiteral("SELECT COUNT(*) FROM `user` WHERE TRIM(level) = '1'"));
    if (!users.next() || users.value(0).toLongLong() < 1)
        throw DbRefusal(Backup::noLevelOneUserMessage());
}

Backup::Examination examineOpen(const Database &f, const QString &file)
{
    Backup::Examination e;
    e.summary = checkComplete(f, file);
    checkRestorable(f);
    e.problems = IntegrityCheck::run(f);
    return e;
}

QString partName(const QString &file)
{
    static QAtomicInt counter;
    const QFileInfo info(file);
    return info.dir().filePath(QStringLiteral(".%1.%2-%3.part")
                                   .arg(info.fileName())
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(counter.fetchAndAddRelaxed(1)));
}

void removePart(const QString &part)
{
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-journal"));
}

// Gives the finished file its name only if no file has it: false when one has.
bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw DbError(QStringLiteral("Fail sandaran tidak dapat dinamakan: %1")
                          .arg(QString::fromLocal8Bit(strerror(errno))));
    // A file system without that kind of rename (a memory stick): a hard link, else a check.
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return true;
    }
    if (errno == EEXIST || QFileInfo::exists(to))
        return false;
    if (::rename(f.constData(), t.constData()) != 0)
        throw DbError(QStringLiteral("Fail sandaran tidak dapat dinamakan: %1")
                          .arg(QString::fromLocal8Bit(strerror(errno))));
    return true;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The file's own schema for a backup: its tables emptied of what Schema::ensure puts in, and
// without indexes, which are built again once the rows are in (one sorted build each costs a
// fraction of keeping them up to date row by row). Gives the index statements by table.
QMap<QString, QStringList> prepareFile(const Database &f)
{
    Schema::ensure(f, Schema::Options{}); // the tables, with no user
    f.exec(QStringLiteral("DELETE FROM params"));
    f.exec(QStringLiteral("DELETE FROM jejak_akhir"));
    f.exec(QStringLiteral("CREATE TABLE khairat_backup (kunci TEXT, nilai TEXT)"));
    QStringList indexNames;
    QMap<QString, QStringList> indexSql;
    {
        QSqlQuery q = f.exec(QStringLiteral(
            "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
        while (q.next()) {
            indexNames << q.value(0).toString();
            indexSql[q.value(1).toString()] << q.value(2).toString();
        }
    }
    for (const QString &name : std::as_const(indexNames))
        f.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name)); // names of the file's own schema
    return indexSql;
}

// What the copy read, and how the marker says it.
struct Copied {
    Backup::Summary read;
    QMap<QString, qint64> trailRows;
    QString source; // "mysql" or "sqlite"
};

// The marker's rows, written into `into` (a table name, qualified when the file is attached).
void writeMarker(const Database &db, const QString &into, const Copied &c)
{
    const QString insert = QStringLiteral("INSERT INTO %1 (kunci, nilai) VALUES (?,?)").arg(into);
    db.exec(insert, {takenKey, c.read.taken.toString(Qt::ISODate)});
    db.exec(insert, {"sumber", c.source});
    for (const QString &table : Backup::tables())
        db.exec(insert, {rowsKey(table), QString::number(c.read.rows.value(table))});
    for (auto it = c.trailRows.cbegin(); it != c.trailRows.cend(); ++it)
        db.exec(insert, {rowsKey(it.key()), QString::number(it.value())});
    db.exec(insert, {balanceKey, c.read.lastBalance});
    db.exec(insert, {completeKey, QStringLiteral("1")});
}

// Inside the source's snapshot: the counts of what is about to be copied.
Copied countSource(const Database &source)
{
    Copied c;
    c.source = source.isMysql() ? QStringLiteral("mysql") : QStringLiteral("sqlite");
    c.read = Backup::summarize(source);
    if (carriesTrail(source))
        for (const QString &table : AuditTrail::tables())
            c.trailRows.insert(table, rowCount(source, table));
    return c;
}

qint64 totalOf(const Copied &c)
{
    qint64 total = totalRows(c.read);
    for (qint64 n : c.trailRows)
        total += n;
    return total;
}

// Rows on their way from the server to the file, a batch at a time: the books are read on the
// caller's thread while a second thread writes the file, so that the two take the time of the
// slower rather than of both. Bounded, so that a large register does not gather in memory.
class RowQueue {
public:
    struct Batch {
        QString table;
        QList<QVariant> values; // row after row
    };
    // False once the writer has given up.
    bool push(Batch batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || m_batches.size() < MaxBatches; });
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        m_changed.notify_all();
        return true;
    }
    // Nothing more once the reader has ended (`ended`) or stopped.
    std::optional<Batch> pop()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || m_ended || !m_batches.empty(); });
        if (m_stopped || m_batches.empty())
            return std::nullopt;
        Batch b = std::move(m_batches.front());
        m_batches.pop_front();
        m_changed.notify_all();
        return b;
    }
    void end(Copied copied)
    {
        std::lock_guard lock(m_mutex);
        m_copied = std::move(copied);
        m_ended = true;
        m_changed.notify_all();
    }
    void stop(bool byWriter = false)
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_writerFailed = m_writerFailed || byWriter;
        m_changed.notify_all();
    }
    bool writerFailed()
    {
        std::lock_guard lock(m_mutex);
        return m_writerFailed;
    }
    // What the reader counted, once every batch is taken; none when it stopped.
    std::optional<Copied> copied()
    {
        std::lock_guard lock(m_mutex);
        return m_ended && !m_stopped ? std::optional<Copied>(m_copied) : std::nullopt;
    }

private:
    static constexpr size_t MaxBatches = 8;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_batches;
    Copied m_copied;
    bool m_ended = false;
    bool m_stopped = false;
    bool m_writerFailed = false;
};

// The writing side, on its own thread with its own connection to the file: every row in one
// transaction with the marker, then the indexes. When the reader stops, nothing is committed.
void writeFromQueue(const QString &part, const QHash<QString, QStringList> &columns,
                    QMap<QString, QStringList> indexSql, RowQueue &queue)
{
    FileConnection f(part, FileConnection::Write);
    f.db.exec(QStringLiteral("BEGIN"));
    QHash<QString, QSqlQuery> inserts;
    // A table's indexes are built once its rows are in, while the reader reads the next table.
    QString current;
    const auto indexTable = [&](const QString &table) {
        for (const QString &sql : indexSql.take(table))
            f.db.exec(sql);
    };
    while (std::optional<RowQueue::Batch> b = queue.pop()) {
        if (b->table != current) {
            indexTable(current);
            current = b->table;
        }
        const QStringList list = columns.value(b->table);
        auto it = inserts.find(b->table);
        if (it == inserts.end())
            it = inserts.insert(
                b->table, f.db.prepare(QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3)")
                                           .arg(b->table, quoted(list),
                                                QStringList(list.size(), QStringLiteral("?")).join(u','))));
        QSqlQuery &q = *it;
        const qsizetype n = list.size();
        for (qsizetype row = 0; row + n <= b->values.size(); row += n) {
            for (qsizetype i = 0; i < n; ++i)
                q.bindValue(int(i), b->values.at(row + i));
            Database::execPrepared(q, QStringLiteral("INSERT INTO %1").arg(b->table));
        }
    }
    inserts.clear();
    const std::optional<Copied> copied = queue.copied();
    if (!copied)
        return; // the reader failed and tells why; closing the file rolls its transaction back
    writeMarker(f.db, metaTable, *copied);
    for (const QString &table : indexSql.keys()) // the last table's, and those of tables without rows
        indexTable(table);
    f.db.exec(QStringLiteral("COMMIT"));
}

// From a server: the rows read here in one snapshot and written into the file by a second thread.
Copied copyFromServer(const Database &source, const QString &part, const QHash<QString, QStringList> &columns,
                      const QMap<QString, QStringList> &indexSql, const Backup::Progress &progress)
{
    RowQueue queue;
    std::future<void> writer = std::async(std::launch::async, [&] {
        try {
            writeFromQueue(part, columns, indexSql, queue);
        } catch (...) {
            queue.stop(true);
            throw;
        }
    });
    Copied c;
    try {
        ReadSnapshot snapshot(source);
        c = countSource(source);
        const qint64 total = totalOf(c);
        qint64 done = 0;
        constexpr qsizetype RowsPerBatch = 1000;
        for (const QString &table : Backup::tables() + c.trailRows.keys()) {
            const QStringList list = columns.value(table);
            QSqlQuery read = readTable(source, table, list);
            const int n = int(list.size());
            RowQueue::Batch batch{table, {}};
            const auto send = [&] {
                if (!queue.push(std::move(batch)))
                    throw DbError(
                        QStringLiteral("Fail sandaran tidak dapat ditulis")); // the writer's error is told
                batch = {table, {}};
                batch.values.reserve(RowsPerBatch * n);
            };
            batch.values.reserve(RowsPerBatch * n);
            while (read.next()) {
                for (int i = 0; i < n; ++i)
                    batch.values << read.value(i);
                if (batch.values.size() == RowsPerBatch * n)
                    send();
                if (progress && (++done % 500 == 0 || done == total))
                    progress(done, total);
            }
            if (!batch.values.isEmpty())
                send();
        }
        c.read.taken = Clock::now();
        queue.end(c);
    } catch (...) {
        queue.stop();
        writer.wait();
        // When the writer gave up, its own error says why the reader could not go on.
        if (queue.writerFailed())
            writer.get();
        throw;
    }
    writer.get();
    return c;
}

// The new file attached to the books' own connection under this name, detached however the copy
// ends: SQLite copies the rows from file to file itself, none of them passing through this program.
const QString attachedName = QStringLiteral("khairat_sandaran");

struct Attached {
    Attached(const Database &db, const QString &file) : db(db)
    {
        db.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(attachedName), {file});
        try {
            // One self-contained file, as the file's own connection writes it.
            db.exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(attachedName));
        } catch (...) {
            detach();
            throw;
        }
    }
    ~Attached() { detach(); }
    void detach()
    {
        try {
            db.exec(QStringLiteral("DETACH DATABASE %1").arg(attachedName));
        } catch (const DbError &e) {
            Log::write(QStringLiteral("Fail sandaran tidak dapat dilepaskan: ") + e.message());
        }
    }
    Attached(const Attached &) = delete;
    Attached &operator=(const Attached &) = delete;
    Database db;
};

// From SQLite books: the file attached to the books' connection, every table copied by one
// statement in one transaction, which reads the books as one snapshot and writes the file.
Copied copyFromFile(const Database &source, const QString &part, const QHash<QString, QStringList> &columns,
                    const Backup::Progress &progress)
{
    Attached attached(source, part);
    source.exec(QStringLiteral("BEGIN"));
    try {
        Copied c = countSource(source);
        const qint64 total = totalOf(c);
        qint64 done = 0;
        for (const QString &table : Backup::tables() + c.trailRows.keys()) {
            QSqlQuery q = source.exec(QStringLiteral("INSERT INTO %1.`%2` (%3) SELECT %3 FROM main.`%2`")
                                          .arg(attachedName, table, quoted(columns.value(table))));
            done += q.numRowsAffected();
            if (progress)
                progress(done, total);
        }
        c.read.taken = Clock::now();
        writeMarker(source, attachedName + QLatin1Char('.') + metaTable, c);
        source.exec(QStringLiteral("COMMIT"));
        return c;
    } catch (...) {
        try {
            source.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // A failed COMMIT may have ended the transaction already.
        }
        throw;
    }
}

// Writes the whole backup into `part` and checks it there. Throws; the part is removed then.
Backup::Summary writePart(const Database &source, const QString &part, const Backup::Progress &progress)
{
    Backup::Summary read;
    try {
        QMap<QString, QStringList> indexSql;
        QHash<QString, QStringList> columns;
        {
            FileConnection f(part, FileConnection::Write);
            indexSql = prepareFile(f.db);
            for (const QString &table : Backup::tables() + AuditTrail::tables())
                columns.insert(table, columnsOf(f.db, table));
        }
        if (source.isMysql()) {
            read = copyFromServer(source, part, columns, indexSql, progress).read;
        } else {
            read = copyFromFile(source, part, columns, progress).read;
            FileConnection f(part, FileConnection::Write);
            f.db.exec(QStringLiteral("BEGIN"));
            for (const QStringList &statements : std::as_const(indexSql))
                for (const QString &sql : statements)
                    f.db.exec(sql);
            f.db.exec(QStringLiteral("COMMIT"));
        }
        // Read back as a restore will read it, closed and reopened.
        FileConnection check(part, FileConnection::Read);
        const Backup::Summary written = checkComplete(check.db, part, Depth::Quick);
        if (!(written == read))
            throw DbError(
                QStringLiteral("Semakan fail sandaran gagal: bilangan rekod atau baki akhir tidak sama."));
    } catch (...) {
        removePart(part);
        throw;
    }
    return read;
}
} // namespace

const QStringList &Backup::tables()
{
    static const QStringList list = {QStringLiteral("user"),      QStringLiteral("akaun"),
                                     QStringLiteral("ahli"),      QStringLiteral("kematian"),
                                     QStringLiteral("transaksi"), QStringLiteral("params")};
    return list;
}

QString Backup::fileName(const QDateTime &moment)
{
    return QStringLiteral("khairat-backup-%1.sqlite").arg(moment.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString Backup::incompleteMessage()
{
    return QStringLiteral("Fail sandaran tidak lengkap atau rosak. Data tidak diganti.");
}

QString Backup::noParamsMessage()
{
    return QStringLiteral("Fail sandaran tiada rekod params. Data tidak diganti.");
}

QString Backup::noLevelOneUserMessage()
{
    return QStringLiteral("Fail sandaran tiada pengguna tahap 1. Data tidak diganti.");
}

QString Backup::findingsMessage()
{
    return QStringLiteral("Fail sandaran mempunyai masalah integriti. Data tidak diganti.");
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

namespace {
std::unique_ptr<FileConnection> openBackup(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable()) {
        Log::write(QStringLiteral("Fail sandaran tidak dapat dibaca: %1").arg(file));
        throw DbRefusal(Backup::incompleteMessage());
    }
    try {
        return std::make_unique<FileConnection>(file, FileConnection::Read);
    } catch (const DbError &e) {
        Log::write(QStringLiteral("Fail sandaran ditolak: %1: %2").arg(file, e.message()));
        throw DbRefusal(Backup::incompleteMessage());
    }
}
} // namespace

Backup::Summary Backup::inspect(const QString &file)
{
    const auto f = openBackup(file);
    return checkComplete(f->db, file);
}

Backup::Examination Backup::examine(const QString &file)
{
    const auto f = openBackup(file);
    return examineOpen(f->db, file);
}

Backup::Summary Backup::write(const Database &source, const QString &file, const Progress &progress)
{
    if (QFileInfo::exists(file))
        throw DbError(QStringLiteral("Fail sandaran sudah ada: %1").arg(file));
    const QString part = partName(file);
    const Summary s = writePart(source, part, progress);
    try {
        if (!renameNoReplace(part, file))
            throw DbError(QStringLiteral("Fail sandaran sudah ada: %1").arg(file));
    } catch (...) {
        removePart(part);
        throw;
    }
    syncFolder(QFileInfo(file).absolutePath());
    return s;
}

Backup::Written Backup::writeInto(const Database &source, const QString &folder, const Progress &progress)
{
    const QString name = fileName(Clock::now());
    Written w;
    w.file = QDir(folder).filePath(name);
    const QString part = partName(w.file);
    w.summary = writePart(source, part, progress);
    try {
        // Two backups of one second each get a name of their own.
        for (int n = 2; !renameNoReplace(part, w.file); ++n)
            w.file = QDir(folder).filePath(
                QString(name).replace(QStringLiteral(".sqlite"), QStringLiteral("-%1.sqlite").arg(n)));
    } catch (...) {
        removePart(part);
        throw;
    }
    syncFolder(folder);
    return w;
}

Backup::Summary Backup::restore(const Database &target, const QString &file, bool acceptFindings,
                                const Progress &progress)
{
    const auto f = openBackup(file);
    const Examination e = examineOpen(f->db, file);
    if (!e.problems.isEmpty() && !acceptFindings)
        throw DbRefusal(findingsMessage() + QLatin1Char('\n') + IntegrityCheck::report(e.problems));
    // The trail comes back with the books it belongs to. A backup of an older program carries
    // none: the trail kept here goes on, and the restored ledger counts as written before it.
    const bool trail = carriesTrail(f->db);
    QMap<QString, qint64> trailRows;
    if (trail)
        for (const QString &table : AuditTrail::tables())
            trailRows.insert(table, rowCount(f->db, table));
    qint64 total = totalRows(e.summary);
    for (qint64 n : trailRows)
        total += n;
    qint64 done = 0;
    TransactionGuard guard(target);
    const Summary replaced = summarize(target);
    // DELETE, not TRUNCATE: it stays inside the transaction on both backends.
    for (const QString &table : tables())
        target.exec(QStringLiteral("DELETE FROM `%1`").arg(table));
    for (auto it = trailRows.cbegin(); it != trailRows.cend(); ++it)
        target.exec(QStringLiteral("DELETE FROM `%1`").arg(it.key()));
    for (const QString &table : tables())
        done = copyTable(f->db, target, table, columnsOf(f->db, table), done, total, progress);
    for (auto it = trailRows.cbegin(); it != trailRows.cend(); ++it)
        done = copyTable(f->db, target, it.key(), columnsOf(f->db, it.key()), done, total, progress);
    const Summary restored = summarize(target);
    if (!(restored == e.summary))
        throw DbError(QStringLiteral("Semakan pemulihan gagal: bilangan rekod atau baki akhir tidak sama."));
    for (auto it = trailRows.cbegin(); it != trailRows.cend(); ++it)
        if (rowCount(target, it.key()) != it.value())
            throw DbError(
                QStringLiteral("Semakan pemulihan gagal: bilangan baris %1 tidak sama.").arg(it.key()));
    if (!trail) {
        QSqlQuery last = target.exec(
            QStringLiteral("SELECT MAX(%1) FROM transaksi").arg(target.intCast(QStringLiteral("seqno"))));
        const qint64 seqno = last.next() ? last.value(0).toLongLong() : 0;
        last.finish();
        target.exec(QStringLiteral("UPDATE jejak_akhir SET seqnomula = ? WHERE kunci = 1"), {seqno});
    }

    TrailLine line;
    line.tindakan = QStringLiteral("PULIH DATA");
    line.kunci = QFileInfo(file).fileName();
    const auto values = [](const Summary &s) {
        QVariantMap v;
        for (auto it = s.rows.cbegin(); it != s.rows.cend(); ++it)
            v.insert(rowsKey(it.key()), it.value());
        v.insert(balanceKey, s.lastBalance);
        return v;
    };
    line.sebelum = values(replaced);
    line.selepas = values(restored);
    line.selepas.insert(QStringLiteral("fail"), QFileInfo(file).fileName());
    line.selepas.insert(takenKey, e.summary.taken.toString(Qt::ISODate));
    AuditTrail::append(target, line);
    guard.commit();
    return e.summary;
}
