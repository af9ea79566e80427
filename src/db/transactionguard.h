#pragma once

#include "database.h"

// Scoped transaction: automatic commit off, a transaction begun unless one is already open on
// the connection, rolled back unless commit() succeeded, automatic commit back on afterwards.
// On SQLite the transaction takes the write lock at its start (BEGIN IMMEDIATE), so writers
// from several desks queue instead of failing half-way.
class TransactionGuard {
public:
    explicit TransactionGuard(const Database &db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // Throws DbError when the commit fails; the transaction is then rolled back.
    void commit();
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
