#pragma once

#include "dberror.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <initializer_list>

struct AppSettings;

// One open connection, SQLite or MariaDB/MySQL. Stores run every statement through it,
// always with placeholders and bound values.
class Database {
public:
    enum class Backend { Sqlite, Mysql };

    // Opens a connection under its own name; throws DbError with the cause when it fails.
    static Database open(const AppSettings &settings, const QString &connectionName);
    static Database openSqlite(const QString &path, const QString &connectionName);
    static Database openMysql(const QString &host, int port, const QString &name, const QString &user,
                              const QString &password, const QString &connectionName);

    Database() = default;
    Backend backend() const { return m_backend; }
    bool isMysql() const { return m_backend == Backend::Mysql; }
    QString connectionName() const { return m_name; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    void close();

    // A prepared query with money read as exact text.
    QSqlQuery prepare(const QString &sql) const;
    // Prepare, bind in order, execute; throws DbError on failure.
    QSqlQuery exec(const QString &sql, std::initializer_list<QVariant> values = {}) const;
    static void execPrepared(QSqlQuery &query, const QString &what = QString());

    // SQL text that reads a text column as an integer on this backend.
    QString intCast(const QString &column) const;

private:
    Database(Backend backend, QString name) : m_backend(backend), m_name(std::move(name)) {}
    static Database finishOpen(QSqlDatabase db, Backend backend, const QString &connectionName);

    Backend m_backend = Backend::Sqlite;
    QString m_name;
};
