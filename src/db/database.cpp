#include "database.h"

#include "core/appsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>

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
    Database d = finishOpen(db, Backend::Sqlite, connectionName);
    d.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    d.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    return d;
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
    Database d = finishOpen(db, Backend::Mysql, connectionName);
    d.exec(QStringLiteral("SET NAMES utf8mb4"));
    // A posting that cannot get the totals row within a few seconds fails instead of hanging.
    d.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 5"));
    return d;
}

Database Database::finishOpen(QSqlDatabase db, Backend backend, const QString &connectionName)
{
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(QStringLiteral("Tidak dapat berhubung dengan pangkalan data"), error);
    }
    return Database(backend, connectionName);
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

QSqlQuery Database::prepare(const QString &sql) const
{
    QSqlQuery q(db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql))
        throw DbError(sql.simplified().left(80), q.lastError());
    return q;
}

QSqlQuery Database::exec(const QString &sql, std::initializer_list<QVariant> values) const
{
    if (values.size() == 0) {
        // Nothing to bind: run the text as it is (session settings cannot always be prepared).
        QSqlQuery q(db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(sql))
            throw DbError(sql.simplified().left(80), q.lastError());
        return q;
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
        throw DbError((what.isEmpty() ? query.lastQuery() : what).simplified().left(80), query.lastError());
}

QString Database::intCast(const QString &column) const
{
    return isMysql() ? QStringLiteral("CAST(%1 AS SIGNED)").arg(column)
                     : QStringLiteral("CAST(%1 AS INTEGER)").arg(column);
}
