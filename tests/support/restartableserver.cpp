/*
 * Runs a private MariaDB server that a test can stop, crash and restart. The constructor installs
 * a data folder through the helper script and starts the server. start forks a child that execs
 * the script's run command, then blocks in the script's wait command. stop and kill signal that
 * child and reap it, leaving m_pid at zero so running() is false.
 */
#include "restartableserver.h"

#include "core/clock.h"
#include "db/schema.h"

#include <QAtomicInt>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QString script = QStringLiteral(KHAIRAT_SOURCE_DIR "/scripts/mariadb-test-server.sh");
// Numbers the admin connection names so that calls from different threads get distinct Qt
// connection names.
QAtomicInt adminConnections;
} // namespace

RestartableServer::RestartableServer()
{
    const QString suitePort = qEnvironmentVariable("KHAIRAT_TEST_MYSQL_PORT");
    if (suitePort.isEmpty())
        throw std::runtime_error("KHAIRAT_TEST_MYSQL_PORT is not set: run the tests through `make test`");
    // For example, a suite port of 3307 gives 3407, a port apart from the suite's server.
    m_port = suitePort.toInt() + 100;
    m_data = m_dir.filePath(QStringLiteral("mariadb"));
    run({QStringLiteral("install"), m_data});
    start();
}

RestartableServer::~RestartableServer()
{
    if (running())
        stop();
}

void RestartableServer::run(const QStringList &arguments) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{script} + arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("test server: " + arguments.join(u' ') + ": " + p.readAll()).toStdString());
}

void RestartableServer::start()
{
    const QByteArray bash = "/bin/bash", path = script.toLocal8Bit(), data = m_data.toLocal8Bit(),
                     port = QByteArray::number(m_port);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The child replaces itself with bash running the script, and the argument list ends with
        // a null pointer as execl requires.
        execl(bash.constData(), bash.constData(), path.constData(), "run", data.constData(), port.constData(),
              static_cast<char *>(nullptr));
        // This is reached only when execl fails; _exit leaves without running the atexit handlers
        // copied from the parent.
        _exit(127);
    }
    m_pid = pid;
    run({QStringLiteral("wait"), m_data, QString::number(pid)});
}

void RestartableServer::stop()
{
    if (!running())
        return;
    ::kill(m_pid, SIGTERM);
    // The child is reaped before m_pid is cleared, so no zombie is left behind.
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
}

void RestartableServer::kill()
{
    if (!running())
        return;
    ::kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
}

void RestartableServer::admin(const QString &sql) const
{
    const QString name = QStringLiteral("restartable_admin_%1").arg(adminConnections.fetchAndAddOrdered(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(m_port);
        db.setUserName(QStringLiteral("root"));
        if (!db.open())
            throw std::runtime_error(("test server: " + db.lastError().text()).toStdString());
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw std::runtime_error((sql + ": " + q.lastError().text()).toStdString());
    }
    QSqlDatabase::removeDatabase(name);
}

QString RestartableServer::createDatabase()
{
    const QString name = QStringLiteral("khairat_r%1").arg(++m_databases);
    admin(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name));
    // A connection of its own for the schema step, closed once the schema is in place.
    Database db = open(name, name + QStringLiteral("_schema"));
    Schema::ensure(db, {Clock::today().year(), QStringLiteral("ADMIN"), QStringLiteral("73950264")});
    db.close();
    return name;
}

Database RestartableServer::open(const QString &database, const QString &connectionName) const
{
    return Database::openMysql(QStringLiteral("127.0.0.1"), m_port, database, QStringLiteral("root"), QString(),
                               connectionName);
}
