#pragma once

#include "core/appsettings.h"
#include "db/database.h"

#include <QTemporaryDir>
#include <memory>

// The database a bench run measures: a new SQLite file, or a new database on the MariaDB
// server named by KHAIRAT_TEST_MYSQL_HOST/PORT/USER/PASSWORD (the throwaway server that
// `make bench` and `make test` start). Created with the program's schema, dropped at the end.
class BenchDatabase {
public:
    explicit BenchDatabase(const QString &backend);
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase &) = delete;
    BenchDatabase &operator=(const BenchDatabase &) = delete;

    const Database &db() const { return m_db; }
    // Settings that point the program at this database.
    const AppSettings &settings() const { return m_settings; }

    static bool serverConfigured();

private:
    void adminExec(const QString &sql) const;

    AppSettings m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    Database m_db;
};
