#include "transactionguard.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlError>

namespace {
// Connections that have a guarded transaction open; only the outermost guard ends it.
// Each connection lives on one thread, but tests post from several threads at once.
QMutex depthMutex;
QHash<QString, int> depthByConnection;
QSet<QString> doomed; // an inner guard rolled back: the outer one may not commit

void markDoomed(const QString &name)
{
    QMutexLocker lock(&depthMutex);
    doomed.insert(name);
}

bool takeDoomed(const QString &name)
{
    QMutexLocker lock(&depthMutex);
    return doomed.remove(name);
}

int depthOf(const QString &name)
{
    QMutexLocker lock(&depthMutex);
    return depthByConnection.value(name);
}

void setDepth(const QString &name, int depth)
{
    QMutexLocker lock(&depthMutex);
    if (depth > 0)
        depthByConnection.insert(name, depth);
    else
        depthByConnection.remove(name);
}
} // namespace

TransactionGuard::TransactionGuard(const Database &db) : m_db(db)
{
    const int depth = depthOf(m_db.connectionName());
    if (depth > 0) {
        setDepth(m_db.connectionName(), depth + 1);
        return;
    }
    // START TRANSACTION holds off automatic commit until COMMIT or ROLLBACK: the session's
    // own setting is never changed, so no round trip goes to switching it off and on.
    if (m_db.isMysql())
        m_db.exec(QStringLiteral("START TRANSACTION"));
    else
        m_db.execKept(QStringLiteral("BEGIN IMMEDIATE")); // kept prepared: postings come one after another
    setDepth(m_db.connectionName(), 1);
    m_outer = true;
}

TransactionGuard::~TransactionGuard()
{
    if (!m_done) {
        try {
            rollback();
        } catch (...) {
            // Nothing more can be done from a destructor; the connection's state was restored.
        }
    }
}

bool TransactionGuard::isOpen(const Database &db) { return depthOf(db.connectionName()) > 0; }

void TransactionGuard::commit(const std::function<bool()> &isSaved)
{
    if (m_done)
        return;
    if (!m_outer) {
        m_done = true;
        setDepth(m_db.connectionName(), depthOf(m_db.connectionName()) - 1);
        return;
    }
    if (takeDoomed(m_db.connectionName())) {
        rollback();
        throw DbError(QStringLiteral("Transaksi dibatalkan oleh langkah dalamannya"));
    }
    try {
        if (m_db.isMysql())
            m_db.exec(QStringLiteral("COMMIT"));
        else
            m_db.execKept(QStringLiteral("COMMIT"));
    } catch (const DbError &e) {
        if (!e.isConnectionLost()) {
            rollback();
            throw;
        }
        // Nothing more can be said on the dead link; the new session starts in automatic commit.
        m_done = true;
        setDepth(m_db.connectionName(), 0);
        takeDoomed(m_db.connectionName());
        if (!isSaved)
            throw DbError(QStringLiteral("Sambungan terputus semasa commit: ") + e.message(),
                          DbError::Kind::OutcomeUnknown);
        if (m_db.settleLostCommit(isSaved))
            return;
        throw DbError(QStringLiteral("Sambungan terputus semasa commit; tiada yang disimpan: ") + e.message(),
                      DbError::Kind::ConnectionLost);
    }
    finish();
}

void TransactionGuard::rollback()
{
    if (m_done)
        return;
    if (!m_outer) {
        // An inner failure dooms the whole transaction; the outer guard rolls it back.
        markDoomed(m_db.connectionName());
        m_done = true;
        setDepth(m_db.connectionName(), depthOf(m_db.connectionName()) - 1);
        return;
    }
    QSqlQuery q(m_db.db());
    q.exec(QStringLiteral("ROLLBACK"));
    finish();
}

void TransactionGuard::finish()
{
    m_done = true;
    setDepth(m_db.connectionName(), 0);
    takeDoomed(m_db.connectionName());
}

ReadSnapshot::ReadSnapshot(const Database &db) : m_db(db)
{
    m_db.exec(m_db.isMysql() ? QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY")
                             : QStringLiteral("BEGIN"));
}

ReadSnapshot::~ReadSnapshot()
{
    try {
        m_db.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // A read ends with its session; nothing was written to keep.
    }
}
