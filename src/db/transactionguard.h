#pragma once

#include "database.h"

#include <functional>

// Scoped transaction: a transaction begun unless one is already open on the connection, rolled
// back unless commit() succeeded.
// On SQLite the transaction takes the write lock at its start (BEGIN IMMEDIATE), so writers
// from several desks queue instead of failing half-way.
class TransactionGuard {
public:
    explicit TransactionGuard(const Database &db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // Throws DbError when the commit fails; the transaction is then rolled back. When the
    // connection goes during the commit, its outcome is on the server: isSaved (a look for the
    // rows the transaction wrote) is asked after reconnecting, and commit() returns when they
    // are there and throws a lost-connection DbError when not (Kind::OutcomeUnknown when it
    // cannot be found out, or when no isSaved was given).
    void commit(const std::function<bool()> &isSaved = {});
    void rollback();
    bool isOuter() const { return m_outer; }

    // True while a guard holds a transaction open on this connection.
    static bool isOpen(const Database &db);

private:
    void finish();

    Database m_db;
    bool m_outer = false;
    bool m_done = false;
};

// A read of several statements that sees the books at one moment, whatever other desks write
// meanwhile; ended (never writing) however the read ends.
class ReadSnapshot {
public:
    explicit ReadSnapshot(const Database &db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    Database m_db;
};
