#include "database.h"

#include "core/appsettings.h"
#include "core/log.h"
#include "transactionguard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>

namespace {
// The server's id of each connection's current session, to end a session whose commit was lost.
QMutex idMutex;
QHash<QString, qint64> serverIds;
int settleMs = 30000;

void setServerId(const QString &name, qint64 id)
{
    QMutexLocker lock(&idMutex);
    serverIds.insert(name, id);
}

qint64 serverIdOf(const QString &name)
{
    QMutexLocker lock(&idMutex);
    return serverIds.value(name);
}

QString head(const QString &sql)
{
    return sql.simplified().left(80);
}

// Statements kept prepared per connection for execKept(). A connection's pool goes when it is
// closed or opened again: its statements belong to the old session. The generation tells a
// statement handed out before that from one of the new pool.
struct Pool {
    quint64 generation = 0;
    QMultiHash<QString, QSqlQuery> idle;
};
QMutex poolMutex;
QHash<QString, Pool> pools;
quint64 lastGeneration = 0;
constexpr int IdlePerText = 2;

void dropPool(const QString &name)
{
    Pool gone;
    {
        QMutexLocker lock(&poolMutex);
        gone = pools.take(name);
    }
    // The statements end here, outside the lock, before their connection closes.
}

// An idle statement for the text, if one is kept; the generation of the connection's pool.
std::optional<QSqlQuery> takeKept(const QString &name, const QString &sql, quint64 &generation)
{
    QMutexLocker lock(&poolMutex);
    auto pool = pools.find(name);
    if (pool == pools.end()) {
        pool = pools.insert(name, Pool());
        pool->generation = ++lastGeneration;
    }
    generation = pool->generation;
    if (!pool->idle.contains(sql))
        return std::nullopt;
    return pool->idle.take(sql);
}

void giveBack(const QString &name, const QString &sql, quint64 generation, QSqlQuery &&q)
{
    QMutexLocker lock(&poolMutex);
    auto pool = pools.find(name);
    if (pool != pools.end() && pool->generation == generation && pool->idle.count(sql) < IdlePerText) {
        pool->idle.insert(sql, std::move(q));
        return;
    }
    lock.unlock();
    QSqlQuery spare(std::move(q)); // not kept: it ends here, outside the lock
}
} // namespace

QString Database::notOurBooksMessage(const QString &path)
{
    return QStringLiteral("Fail ini bukan pangkalan data khairat: %1").arg(QDir::toNativeSeparators(path));
}

QString Database::readOnlyMessage(const QString &path)
{
    return QStringLiteral("Pangkalan data hanya boleh dibaca: %1").arg(QDir::toNativeSeparators(path));
}

namespace {
QSqlDatabase addSqlite(const QString &path, const QString &connectionName)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    // A writer waits for another desk's transaction instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    return db;
}

// SQLite writes beside its file (the write-ahead log and its index), so the folder must take
// new files as well. Asked of the system for this user, as SQLite will find it.
bool writable(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}
} // namespace

void Database::configureLibrary()
{
    // Refused (SQLITE_MISUSE) once SQLite is in use; it then goes on counting, which is only slower.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

Database Database::open(const AppSettings &s, const QString &connectionName)
{
    if (s.isMysql())
        return openMysql(s.host, s.port, s.name, s.user, s.password, connectionName,
                         {s.sslCa, s.sslCert, s.sslKey});
    if (s.driver != QLatin1String("sqlite"))
        throw DbError(QStringLiteral("Pemacu pangkalan data tidak dikenali: %1").arg(s.driver));
    const QFileInfo file(s.path);
    const QString folder = file.absolutePath();
    if ((file.exists() && !writable(s.path)) || (QFileInfo::exists(folder) && !writable(folder)))
        throw DbRefusal(readOnlyMessage(s.path));
    // An empty file is new books; any other must be ours before anything is written to it.
    const bool existing = file.exists() && file.size() > 0;
    return finishOpen(addSqlite(s.path, connectionName), Backend::Sqlite, connectionName,
                      existing ? s.path : QString());
}

Database Database::openSqlite(const QString &path, const QString &connectionName)
{
    return finishOpen(addSqlite(path, connectionName), Backend::Sqlite, connectionName);
}

Database Database::openSqliteReadOnly(const QString &path, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?mode=ro&immutable=1"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(QStringLiteral("Fail tidak dapat dibuka"), error);
    }
    dropPool(connectionName);
    return Database(Backend::Sqlite, connectionName);
}

Database Database::openMysql(const QString &host, int port, const QString &name, const QString &user,
                             const QString &password, const QString &connectionName, const Tls &tls)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(name);
    db.setUserName(user);
    db.setPassword(password);
    QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10")};
    for (const auto &[option, file] :
         {std::pair{"SSL_CA", tls.ca}, {"SSL_CERT", tls.cert}, {"SSL_KEY", tls.key}})
        if (!file.isEmpty())
            options << QLatin1String(option) + QLatin1Char('=') + file;
    db.setConnectOptions(options.join(u';'));
    return finishOpen(db, Backend::Mysql, connectionName);
}

Database Database::finishOpen(QSqlDatabase db, Backend backend, const QString &connectionName,
                              const QString &checkOurs)
{
    const auto fail = [&](const auto &error) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw error;
    };
    if (!db.open())
        fail(DbError(QStringLiteral("Tidak dapat berhubung dengan pangkalan data"), db.lastError()));
    if (!checkOurs.isEmpty()) {
        // Read before the session's first write: a file of another program (or no database at
        // all) is left as it is. A database with no table yet is new books.
        static const QStringList ours = {QStringLiteral("user"),      QStringLiteral("akaun"),
                                         QStringLiteral("ahli"),      QStringLiteral("kematian"),
                                         QStringLiteral("transaksi"), QStringLiteral("params")};
        QStringList tables;
        {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                       "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
                Log::write(QStringLiteral("Fail pangkalan data ditolak: ") + q.lastError().text());
                q = QSqlQuery();
                fail(DbRefusal(notOurBooksMessage(checkOurs)));
            }
            while (q.next())
                tables << q.value(0).toString();
        }
        const bool anyOfOurs =
            std::any_of(tables.cbegin(), tables.cend(), [](const QString &t) { return ours.contains(t); });
        if (!tables.isEmpty() && !anyOfOurs)
            fail(DbRefusal(notOurBooksMessage(checkOurs)));
    }
    // Statements of an earlier connection under the same name belong to it.
    dropPool(connectionName);
    Database d(backend, connectionName);
    try {
        d.setUpSession();
    } catch (...) {
        d.close(); // a session refused here (not encrypted) leaves no connection behind
        throw;
    }
    return d;
}

// What every session needs, at the first open and after each reconnect.
void Database::setUpSession() const
{
    const QStringList statements =
        isMysql() ? QStringList{QStringLiteral("SET NAMES utf8mb4"),
                                // A posting that cannot get the totals row within a few seconds
                                // fails instead of hanging.
                                QStringLiteral("SET SESSION innodb_lock_wait_timeout = 5")}
                  : QStringList{QStringLiteral("PRAGMA journal_mode=WAL"),
                                QStringLiteral("PRAGMA foreign_keys=OFF"),
                                // Freed space is overwritten, so no deleted text (an old password)
                                // stays readable in the file.
                                QStringLiteral("PRAGMA secure_delete=ON")};
    for (const QString &sql : statements) {
        QSqlQuery q(db());
        if (!q.exec(sql))
            throw DbError(sql, q.lastError());
    }
    if (isMysql()) {
        requireEncryption();
        QSqlQuery q(db());
        if (q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next())
            setServerId(m_name, q.value(0).toLongLong());
    }
}

QString Database::notEncryptedMessage()
{
    return QStringLiteral("Sambungan ke pelayan pangkalan data tidak disulitkan (TLS), walaupun tetapan "
                          "database/ssl_ca meminta sambungan yang disulitkan. Program tidak diteruskan.");
}

// A client library may fall back to a plain session; with an authority set that is refused.
void Database::requireEncryption() const
{
    if (!db().connectOptions().split(u';').filter(QStringLiteral("SSL_CA=")).isEmpty()) {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SHOW STATUS LIKE 'Ssl_cipher'")))
            throw DbError(QStringLiteral("SHOW STATUS LIKE 'Ssl_cipher'"), q.lastError());
        if (!q.next() || q.value(1).toString().isEmpty()) {
            q.finish();
            throw DbError(notEncryptedMessage());
        }
    }
}

void Database::close()
{
    if (m_name.isEmpty())
        return;
    dropPool(m_name);
    {
        QSqlDatabase d = db();
        if (d.isValid())
            d.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
}

void Database::reconnect() const
{
    dropPool(m_name);
    QSqlDatabase d = db();
    if (!d.isValid())
        throw DbError(QStringLiteral("Sambungan pangkalan data telah ditutup"),
                      DbError::Kind::ConnectionLost);
    d.close();
    if (!d.open()) {
        const QString cause = d.lastError().text();
        Log::write(QStringLiteral("Sambungan semula gagal: ") + cause);
        throw DbError(QStringLiteral("Tidak dapat berhubung semula dengan pangkalan data: ") + cause,
                      DbError::Kind::ConnectionLost);
    }
    try {
        setUpSession();
    } catch (const DbError &e) {
        Log::write(QStringLiteral("Sambungan semula gagal: ") + e.message());
        throw DbError(e.message(), DbError::Kind::ConnectionLost);
    }
    Log::write(QStringLiteral("Sambungan ke pangkalan data dibuka semula."));
}

bool Database::mayReconnect() const
{
    return !m_name.isEmpty() && !TransactionGuard::isOpen(*this);
}

void Database::openIfClosed() const
{
    // A reconnect that failed earlier leaves the connection closed until the server answers.
    if (mayReconnect() && db().isValid() && !db().isOpen())
        reconnect();
}

template <typename Attempt> auto Database::againAfterReconnect(Attempt attempt) const -> decltype(attempt())
{
    try {
        return attempt();
    } catch (const DbError &e) {
        if (!e.isConnectionLost() || !mayReconnect())
            throw;
        Log::write(QStringLiteral("Sambungan terputus; dibuka semula: ") + e.message());
        reconnect();
        return attempt();
    }
}

QSqlQuery Database::prepare(const QString &sql) const
{
    openIfClosed();
    // Preparing runs nothing, so after a reconnect the statement may simply be prepared again.
    return againAfterReconnect([&] {
        QSqlQuery q(db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError(head(sql), q.lastError());
        return q;
    });
}

QSqlQuery Database::exec(const QString &sql, std::initializer_list<QVariant> values) const
{
    if (values.size() == 0) {
        // Nothing to bind: run the text as it is (session settings cannot always be prepared).
        // Such texts are reads, session settings and the start of a transaction, so outside a
        // transaction one that met a dropped connection runs again on the new one.
        openIfClosed();
        return againAfterReconnect([&] {
            QSqlQuery q(db());
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            q.setForwardOnly(true);
            if (!q.exec(sql))
                throw DbError(head(sql), q.lastError());
            return q;
        });
    }
    QSqlQuery q = prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    execPrepared(q, sql);
    return q;
}

Database::Kept::Kept(QSqlQuery query, QString connection, QString sql, quint64 generation)
    : m_query(std::move(query)), m_connection(std::move(connection)), m_sql(std::move(sql)),
      m_generation(generation)
{
}

Database::Kept::Kept(Kept &&other) noexcept
    : m_query(std::move(other.m_query)), m_connection(std::move(other.m_connection)),
      m_sql(std::move(other.m_sql)), m_generation(std::exchange(other.m_generation, 0)),
      m_live(std::exchange(other.m_live, false))
{
}

Database::Kept::~Kept()
{
    if (!m_live)
        return; // moved away
    // Ends the result even of a read taken one row at a time: an open read on SQLite would pin
    // the connection to an old view of the database.
    if (m_query.isActive())
        m_query.finish();
    if (m_generation != 0)
        giveBack(m_connection, m_sql, m_generation, std::move(m_query));
}

Database::Kept Database::execKept(const QString &sql, const QList<QVariant> &values) const
{
    // Read without copying the text: a posting or an import runs thousands of these.
    const auto isWrite = [](QStringView text) {
        text = text.trimmed();
        for (const QLatin1String verb : {QLatin1String("insert"), QLatin1String("update"), QLatin1String("delete"),
                                         QLatin1String("replace")}) {
            if (text.startsWith(verb, Qt::CaseInsensitive) &&
                (text.size() == verb.size() || text.at(verb.size()).isSpace()))
                return true;
        }
        return false;
    };
    if (!TransactionGuard::isOpen(*this) && isWrite(sql)) {
        // A write on its own is prepared afresh, so that a dropped connection shows at the
        // prepare, before anything could have run, and is opened again there.
        QSqlQuery q = prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        execPrepared(q, sql);
        return Kept(std::move(q), QString(), QString(), 0);
    }
    const auto run = [&] {
        quint64 generation = 0;
        std::optional<QSqlQuery> kept = takeKept(m_name, sql, generation);
        Kept handle(kept ? std::move(*kept) : prepare(sql), m_name, sql, generation);
        for (int i = 0; i < values.size(); ++i)
            handle.m_query.bindValue(i, values[i]);
        if (!handle.m_query.exec()) {
            handle.m_generation = 0; // a statement that failed is not used again
            throw DbError(head(sql), handle.m_query.lastError());
        }
        return handle;
    };
    // A read (or the start of a transaction) outside a transaction that met a connection the
    // server dropped runs again on a new one, as exec() does. Inside a transaction the loss fails
    // the statement; the next transaction opens the connection again first.
    return againAfterReconnect(run);
}

void Database::execPrepared(QSqlQuery &query, const QString &what)
{
    if (!query.exec())
        throw DbError(head(what.isEmpty() ? query.lastQuery() : what), query.lastError());
}

QString Database::intCast(const QString &column) const
{
    return isMysql() ? QStringLiteral("CAST(%1 AS SIGNED)").arg(column)
                     : QStringLiteral("CAST(%1 AS INTEGER)").arg(column);
}

int Database::settleTimeoutMs()
{
    return settleMs;
}
void Database::setSettleTimeoutMs(int ms)
{
    settleMs = ms;
}

// A session whose client is gone may still be running its commit (a network cut is seen late
// by the server): end it and wait until it has gone, so its transaction is final.
void Database::endOldSession(qint64 serverId) const
{
    const QString listed = QStringLiteral("select count(*) from information_schema.PROCESSLIST where ID = ?");
    QDeadlineTimer deadline(settleMs);
    bool killed = false;
    for (;;) {
        QSqlQuery q = exec(listed, {serverId});
        if (!q.next() || q.value(0).toLongLong() == 0)
            return;
        if (!killed) {
            QSqlQuery kill(db());
            // The id is the server's own number, read back from it: no outside text.
            kill.exec(QStringLiteral("KILL CONNECTION %1").arg(serverId));
            killed = true;
        }
        if (deadline.hasExpired())
            throw DbError(QStringLiteral("Sesi lama pangkalan data masih berjalan"),
                          DbError::Kind::OutcomeUnknown);
        QThread::msleep(50);
    }
}

bool Database::settleLostCommit(const std::function<bool()> &isSaved) const
{
    const qint64 oldSession = isMysql() ? serverIdOf(m_name) : 0;
    QDeadlineTimer deadline(settleMs);
    for (;;) {
        try {
            reconnect();
            if (oldSession > 0)
                endOldSession(oldSession);
            const bool saved = isSaved();
            Log::write(saved ? QStringLiteral("Commit yang terputus didapati telah disimpan.")
                             : QStringLiteral("Commit yang terputus didapati tidak disimpan."));
            return saved;
        } catch (const DbError &e) {
            if (!e.isConnectionLost() || deadline.hasExpired()) {
                Log::write(QStringLiteral("Keputusan commit yang terputus tidak dapat dipastikan: ") +
                           e.message());
                throw DbError(QStringLiteral("Keputusan simpanan tidak dapat dipastikan: ") + e.message(),
                              DbError::Kind::OutcomeUnknown);
            }
        }
        QThread::msleep(250);
    }
}

Database Database::openCopy(const QString &connectionName) const
{
    Database d = finishOpen(QSqlDatabase::cloneDatabase(m_name, connectionName), m_backend, connectionName);
    if (d.isMysql()) {
        try {
            // The session settings of openMysql; a clone carries only the connection's own.
            d.exec(QStringLiteral("SET NAMES utf8mb4"));
            d.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 5"));
        } catch (...) {
            d.close();
            throw;
        }
    }
    return d;
}
