#pragma once

#include "core/appsettings.h"
#include "db/database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A fresh database for one test case: a temporary SQLite file, or a new database on the test
// MariaDB server named by KHAIRAT_TEST_MYSQL_HOST/PORT/USER/PASSWORD (started by `make test`).
// Without that server the MariaDB cases fail: they are never skipped.
class TestDatabase {
public:
    explicit TestDatabase(const QString &backend, bool createSchema = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const Database &db() const { return m_db; }
    QString backend() const { return m_backend; }
    bool isMysql() const { return m_backend == QLatin1String("mysql"); }
    // Another connection to the same database, for tests of several desks.
    Database openAnother(const QString &connectionName) const;
    // Automatic commit is on and no guarded transaction is open (SQLite commits each statement
    // whenever no transaction is open).
    bool autoCommitOn() const;
    // Settings that point the program at this database.
    AppSettings settings() const;

    // Adds the data-driven "backend" column with a "sqlite" and a "mysql" row; call it from
    // initTestCase_data() so that every test function runs on both backends.
    static void addBackendRows();

private:
    QString m_backend;
    QString m_name;
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_dir;
    Database m_db;
};

// For tests: the global "backend" row of the running test function.
#define KHAIRAT_BACKEND() []() { QFETCH_GLOBAL(QString, backend); return backend; }()
