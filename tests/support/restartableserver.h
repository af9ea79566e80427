#pragma once

#include "db/database.h"

#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

// A MariaDB server of a test's own, which the test stops, kills and starts again: its own data
// folder and the port of the suite's server + 100, started by scripts/mariadb-test-server.sh
// as scripts/test.sh starts the suite's. start() and kill() may be called from another thread
// while the test's thread works against the server.
class RestartableServer {
public:
    RestartableServer();
    ~RestartableServer();
    RestartableServer(const RestartableServer &) = delete;
    RestartableServer &operator=(const RestartableServer &) = delete;

    int port() const { return m_port; }
    void start(); // throws std::runtime_error when the server does not answer
    void stop();  // as a clean shutdown
    void kill();  // as a crash: SIGKILL
    bool running() const { return m_pid > 0; }

    // A fresh database with the program's schema, and a connection of the program to it.
    QString createDatabase();
    Database open(const QString &database, const QString &connectionName) const;
    // A statement as the server's administrator (SET GLOBAL ...).
    void admin(const QString &sql) const;

private:
    void run(const QStringList &arguments) const;

    QTemporaryDir m_dir;
    QString m_data;
    int m_port = 0;
    pid_t m_pid = 0;
    int m_databases = 0;
};
