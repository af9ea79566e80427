/*
 * Gives each test a database of its own, either SQLite in a temporary folder or a freshly created
 * MariaDB database on the suite's server. The server's address comes from the KHAIRAT_TEST_MYSQL_*
 * variables. The constructor creates the database, opens the main connection and by default lays
 * down the schema. The destructor closes the connection and drops the MariaDB database.
 */
#include "testdatabase.h"

#include "core/clock.h"
#include "db/schema.h"
#include "db/transactionguard.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <stdexcept>

namespace {
QAtomicInt counter;

// An unset or empty variable gives the fallback, so with no KHAIRAT_TEST_MYSQL_USER the user is
// root. The port has no fallback, and toInt of an empty string yields 0.
QString serverVar(const char *name, const QString &fallback = QString())
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

void requireServer()
{
    if (qEnvironmentVariableIsEmpty("KHAIRAT_TEST_MYSQL_PORT"))
        throw std::runtime_error("KHAIRAT_TEST_MYSQL_PORT is not set: run the tests through `make test`, "
                                 "which starts the MariaDB test server");
}

QString uniqueName()
{
    // The process id and an atomic counter keep names apart across processes and fixtures; for
    // example, process 4121 on its third call gives t4121_2.
    return QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddOrdered(1));
}

// Runs one statement on the server without choosing a database.
void adminExec(const QString &sql)
{
    const QString name = QStringLiteral("admin_") + uniqueName();
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        admin.setHostName(serverVar("KHAIRAT_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1")));
        admin.setPort(serverVar("KHAIRAT_TEST_MYSQL_PORT").toInt());
        admin.setUserName(serverVar("KHAIRAT_TEST_MYSQL_USER", QStringLiteral("root")));
        admin.setPassword(serverVar("KHAIRAT_TEST_MYSQL_PASSWORD"));
        if (!admin.open())
            throw std::runtime_error(("cannot reach the MariaDB test server: " + admin.lastError().text())
                                         .toStdString());
        QSqlQuery q(admin);
        if (!q.exec(sql))
            throw std::runtime_error((sql + ": " + q.lastError().text()).toStdString());
    }
    // The connection and query leave scope first, because removeDatabase needs them gone.
    QSqlDatabase::removeDatabase(name);
}
} // namespace

void TestDatabase::addBackendRows()
{
    QTest::addColumn<QString>("backend");
    // Each data-driven test then runs once per backend, reading the row's backend column.
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("mysql") << QStringLiteral("mysql");
}

TestDatabase::TestDatabase(const QString &backend, bool createSchema) : m_backend(backend)
{
    m_name = QStringLiteral("khairat_") + uniqueName();
    if (isMysql()) {
        requireServer();
        adminExec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(m_name));
    } else {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath(QStringLiteral("khairat.sqlite"));
    }
    m_db = openAnother(m_name);
    if (createSchema)
        Schema::ensure(m_db, {Clock::today().year(), QStringLiteral("ADMIN"), QStringLiteral("73950264")});
}

TestDatabase::~TestDatabase()
{
    m_db.close();
    if (isMysql()) {
        // Errors are swallowed because a destructor that throws would terminate the test run.
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name));
        } catch (...) {
        }
    }
}

Database TestDatabase::openAnother(const QString &connectionName) const
{
    if (isMysql())
        return Database::openMysql(serverVar("KHAIRAT_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1")),
                                   serverVar("KHAIRAT_TEST_MYSQL_PORT").toInt(), m_name,
                                   serverVar("KHAIRAT_TEST_MYSQL_USER", QStringLiteral("root")),
                                   serverVar("KHAIRAT_TEST_MYSQL_PASSWORD"), connectionName);
    return Database::openSqlite(m_path, connectionName);
}

AppSettings TestDatabase::settings() const
{
    AppSettings s;
    s.driver = m_backend;
    // path stays empty for MySQL, while the server fields are filled even for SQLite; driver tells
    // the application which ones apply.
    s.path = m_path;
    s.host = serverVar("KHAIRAT_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    s.port = serverVar("KHAIRAT_TEST_MYSQL_PORT").toInt();
    s.name = m_name;
    s.user = serverVar("KHAIRAT_TEST_MYSQL_USER", QStringLiteral("root"));
    s.password = serverVar("KHAIRAT_TEST_MYSQL_PASSWORD");
    s.probeEnabled = false;
    return s;
}

bool TestDatabase::autoCommitOn() const
{
    // An open TransactionGuard counts as autocommit off without asking the server; otherwise
    // SQLite always reports on.
    if (TransactionGuard::isOpen(m_db))
        return false;
    if (!isMysql())
        return true;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT @@autocommit"));
    // No row, or a value other than 1, means autocommit is off.
    return q.next() && q.value(0).toInt() == 1;
}
