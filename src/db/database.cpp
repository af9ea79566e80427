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

QString head(const QString &sql) { return sql.simplified().left(80); }
} // namespace

Database Database::open(const AppSettings &s, const QString &connectionName)
{
    if (s.isMysql())
        return openMysql(s.host, s.port, s.name, s.user, s.password, connectionName);
    if (s.driver != QLatin1String("sqlite"))
        throw DbError(QStringLiteral("Pemacu pangkalan data tidak dikenali: %1").arg(s.driver));
    return openSqlite(s.path, connectionName);
}

Database Database::openSqlite(const QString &path, const QString &connectionName)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    // A writer waits for another desk's transaction instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    return finishOpen(db, Backend::Sqlite, connectionName);
}

Database Database::openMysql(const QString &host, int port, const QString &name, const QString &user,
                             const QString &password, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(name);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
    return finishOpen(db, Backend::Mysql, connectionName);
}

Database Database::finishOpen(QSqlDatabase db, Backend backend, const QString &connectionName)
{
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(QStringLiteral("Tidak dapat berhubung dengan pangkalan data"), error);
    }
    Database d(backend, connectionName);
    d.setUpSession();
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
                  : QStringList{QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA foreign_keys=OFF"),
                                // Freed space is overwritten, so no deleted text (an old password)
                                // stays readable in the file.
                                QStringLiteral("PRAGMA secure_delete=ON")};
    for (const QString &sql : statements) {
        QSqlQuery q(db());
        if (!q.exec(sql))
            throw DbError(sql, q.lastError());
    }
    if (isMysql()) {
        QSqlQuery q(db());
        if (q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next())
            setServerId(m_name, q.value(0).toLongLong());
    }
}

void Database::close()
{
    if (m_name.isEmpty())
        return;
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
    QSqlDatabase d = db();
    if (!d.isValid())
        throw DbError(QStringLiteral("Sambungan pangkalan data telah ditutup"), DbError::Kind::ConnectionLost);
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

bool Database::mayReconnect() const { return !m_name.isEmpty() && !TransactionGuard::isOpen(*this); }

void Database::openIfClosed() const
{
    // A reconnect that failed earlier leaves the connection closed until the server answers.
    if (mayReconnect() && db().isValid() && !db().isOpen())
        reconnect();
}

QSqlQuery Database::prepare(const QString &sql) const
{
    openIfClosed();
    QSqlQuery q(db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (q.prepare(sql))
        return q;
    DbError error(head(sql), q.lastError());
    // Preparing runs nothing, so after a reconnect the statement may simply be prepared again.
    if (!error.isConnectionLost() || !mayReconnect())
        throw error;
    Log::write(QStringLiteral("Sambungan terputus; dibuka semula: ") + error.message());
    reconnect();
    QSqlQuery again(db());
    again.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!again.prepare(sql))
        throw DbError(head(sql), again.lastError());
    return again;
}

QSqlQuery Database::exec(const QString &sql, std::initializer_list<QVariant> values) const
{
    if (values.size() == 0) {
        // Nothing to bind: run the text as it is (session settings cannot always be prepared).
        // Such texts are reads, session settings and the start of a transaction, so outside a
        // transaction one that met a dropped connection runs again on the new one.
        openIfClosed();
        QSqlQuery q(db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (q.exec(sql))
            return q;
        DbError error(head(sql), q.lastError());
        if (!error.isConnectionLost() || !mayReconnect())
            throw error;
        Log::write(QStringLiteral("Sambungan terputus; dibuka semula: ") + error.message());
        reconnect();
        QSqlQuery again(db());
        again.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!again.exec(sql))
            throw DbError(head(sql), again.lastError());
        return again;
    }
    QSqlQuery q = prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    execPrepared(q, sql);
    return q;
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

int Database::settleTimeoutMs() { return settleMs; }
void Database::setSettleTimeoutMs(int ms) { settleMs = ms; }

// A session whose client is gone may still be running its commit (a network cut is seen late
// by the server): end it and wait until it has gone, so its transaction is final.
void Database::endOldSession(qint64 serverId) const
{
    const QString listed =
        QStringLiteral("select count(*) from information_schema.PROCESSLIST where ID = ?");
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
            throw DbError(QStringLiteral("Sesi lama pangkalan data masih berjalan"), DbError::Kind::OutcomeUnknown);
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
                Log::write(QStringLiteral("Keputusan commit yang terputus tidak dapat dipastikan: ") + e.message());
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
