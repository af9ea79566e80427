/*
 * Creates the database a bench run measures and removes it at the end. For MySQL the server comes
 * from environment variables, and a database named after the process id is dropped and recreated
 * through a separate admin connection. For SQLite the file lives in a temporary directory the
 * object owns, which goes with it. Both then open the program's own connection and lay down the
 * schema. The destructor closes that connection before dropping the MySQL database, and swallows
 * any error there.
 */
#include "benchdatabase.h"

#include "core/clock.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QSqlError>
#include <stdexcept>

namespace {
QString serverVar(const char *name, const QString &fallback = QString())
{
    const QString v = qEnvironmentVariable(name);
    // An empty variable counts as unset, so the fallback applies to it as well.
    return v.isEmpty() ? fallback : v;
}
} // namespace

bool BenchDatabase::serverConfigured() { return !qEnvironmentVariableIsEmpty("KHAIRAT_TEST_MYSQL_PORT"); }

BenchDatabase::BenchDatabase(const QString &backend)
{
    m_settings.driver = backend;
    m_settings.probeEnabled = false;
    if (m_settings.isMysql()) {
        if (!serverConfigured())
            throw std::runtime_error("KHAIRAT_TEST_MYSQL_PORT is not set: run the bench through `make bench`");
        m_settings.host = serverVar("KHAIRAT_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
        m_settings.port = serverVar("KHAIRAT_TEST_MYSQL_PORT").toInt();
        m_settings.user = serverVar("KHAIRAT_TEST_MYSQL_USER", QStringLiteral("root"));
        m_settings.password = serverVar("KHAIRAT_TEST_MYSQL_PASSWORD");
        // The process id in the name keeps concurrent runs on one server from sharing a database.
        m_settings.name = QStringLiteral("khairat_bench_%1").arg(QCoreApplication::applicationPid());
        // Dropping first means a database of the same name left by an earlier process does not
        // carry its rows into this run.
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_settings.name));
        adminExec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                      .arg(m_settings.name));
    } else {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings.path = m_dir->filePath(QStringLiteral("khairat.sqlite"));
    }
    m_db = Database::open(m_settings, QStringLiteral("bench_") + backend);
    Schema::ensure(m_db, {Clock::today().year(), m_settings.firstIc, m_settings.initialPassword});
}

BenchDatabase::~BenchDatabase()
{
    // The program's connection closes before the drop, so the database is no longer held open by
    // this object.
    m_db.close();
    if (m_settings.isMysql()) {
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_settings.name));
        } catch (...) {
        }
    }
}

// Database names here are the bench's own, never outside input.
void BenchDatabase::adminExec(const QString &sql) const
{
    // The admin connection names no database and works at server level. The inner block destroys
    // the query and connection handles before removeDatabase, which Qt expects so the connection
    // is not still in use.
    const QString name = QStringLiteral("bench_admin");
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        admin.setHostName(m_settings.host);
        admin.setPort(m_settings.port);
        admin.setUserName(m_settings.user);
        admin.setPassword(m_settings.password);
        if (!admin.open())
            throw std::runtime_error(("cannot reach the MariaDB server: " + admin.lastError().text()).toStdString());
        QSqlQuery q(admin);
        if (!q.exec(sql))
            throw std::runtime_error((sql + ": " + q.lastError().text()).toStdString());
    }
    QSqlDatabase::removeDatabase(name);
}
