#pragma once

#include "dberror.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>

struct AppSettings;

// One open connection, SQLite or MariaDB/MySQL. Stores run every statement through it,
// always with placeholders and bound values.
//
// A connection the server dropped (restart, idle time-out) is opened again before the next
// statement that runs outside a transaction, and that statement runs; no caller sees it. Inside
// a transaction the lost connection fails the statement (the server rolls the transaction back)
// and the next statement outside one reconnects.
class Database {
public:
    enum class Backend { Sqlite, Mysql };

    // TLS to the server: the authority that signed its certificate, and the desk's own
    // certificate and key for an account that asks for one. With an authority the session
    // must be encrypted, or opening it fails.
    struct Tls {
        QString ca;
        QString cert;
        QString key;
    };

    // Before the process opens its first connection: SQLite keeps no count of the memory it
    // uses (nothing here reads it), so connections working on two threads at once do not queue
    // on the one lock that guards the count.
    static void configureLibrary();

    // Opens a connection under its own name; throws DbError with the cause when it fails.
    // The SQLite books of the settings are refused (DbRefusal) when they cannot be written or
    // are another program's file, before anything is written to them.
    static Database open(const AppSettings &settings, const QString &connectionName);
    static Database openSqlite(const QString &path, const QString &connectionName);
    // A file opened for reading only, as it lies: SQLite writes nothing to it or beside it
    // (no journal, no write-ahead log, no shared memory), so its bytes never change.
    static Database openSqliteReadOnly(const QString &path, const QString &connectionName);
    // The two refusals of open(), worded for the clerk.
    static QString notOurBooksMessage(const QString &path);
    static QString readOnlyMessage(const QString &path);
    static Database openMysql(const QString &host, int port, const QString &name, const QString &user,
                              const QString &password, const QString &connectionName, const Tls &tls = {});
    // The plain cause when a session that must be encrypted is not.
    static QString notEncryptedMessage();

    // Another connection to the same database with the same settings, for work on another
    // thread: call it on the thread that will use the connection, and close it there.
    Database openCopy(const QString &connectionName) const;

    Database() = default;
    Backend backend() const { return m_backend; }
    bool isMysql() const { return m_backend == Backend::Mysql; }
    QString connectionName() const { return m_name; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    void close();

    // A prepared query with money read as exact text, read forward only (the driver keeps no row
    // behind the current one). Throws DbError when it cannot be prepared.
    QSqlQuery prepare(const QString &sql) const;
    // Prepare, bind in order, execute; throws DbError on failure.
    QSqlQuery exec(const QString &sql, std::initializer_list<QVariant> values = {}) const;
    static void execPrepared(QSqlQuery &query, const QString &what = QString());

    // A statement run by execKept(). Its prepared statement goes back to the connection when the
    // handle goes, ready for the next run of the same text; its result ends with the handle, so
    // no read is left open on the connection.
    class Kept {
    public:
        Kept(Kept &&other) noexcept;
        Kept(const Kept &) = delete;
        Kept &operator=(const Kept &) = delete;
        Kept &operator=(Kept &&) = delete;
        ~Kept();
        QSqlQuery &query() { return m_query; }
        QSqlQuery *operator->() { return &m_query; }

    private:
        friend class Database;
        Kept(QSqlQuery query, QString connection, QString sql, quint64 generation);
        QSqlQuery m_query;
        QString m_connection;
        QString m_sql;
        quint64 m_generation = 0; // 0: prepared for this run only
        bool m_live = true;
    };

    // As exec(), for the statements run over and over (a posting, the reads before it): the
    // statement prepared for an earlier run of the same text is used again, with no parse and no
    // round trip to prepare. Writes outside a transaction are exec() as it stands.
    Kept execKept(const QString &sql, const QList<QVariant> &values = {}) const;

    // SQL text that reads a text column as an integer on this backend.
    QString intCast(const QString &column) const;

    // Opens the connection again with the same settings and session set-up; throws DbError
    // (connection lost) when the server cannot be reached.
    void reconnect() const;

    // After the connection was lost during a commit: reconnects, makes sure the server has
    // ended the old session (so its transaction is final either way), then asks isSaved()
    // whether the save is in the database. Keeps trying while the server is unreachable, up
    // to settleTimeoutMs(); then throws DbError with Kind::OutcomeUnknown.
    bool settleLostCommit(const std::function<bool()> &isSaved) const;
    static int settleTimeoutMs();
    static void setSettleTimeoutMs(int ms);

private:
    Database(Backend backend, QString name) : m_backend(backend), m_name(std::move(name)) {}
    static Database finishOpen(QSqlDatabase db, Backend backend, const QString &connectionName,
                               const QString &checkOurs = QString());
    void setUpSession() const;
    void requireEncryption() const;
    void openIfClosed() const;
    bool mayReconnect() const;
    // Runs attempt(); when it fails on a connection the server dropped, outside a transaction,
    // opens the connection again and runs it once more.
    template <typename Attempt> auto againAfterReconnect(Attempt attempt) const -> decltype(attempt());
    void endOldSession(qint64 serverId) const;

    Backend m_backend = Backend::Sqlite;
    QString m_name;
};
