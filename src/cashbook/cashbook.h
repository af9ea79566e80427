#pragma once

#include "core/money.h"
#include "core/session.h"
#include "db/audittrail.h"
#include "db/database.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <functional>
#include <optional>

// The one posting routine of the cash book: a ledger row in transaksi with the balance before
// and after, and the running totals in params, in one transaction. The totals row is read
// inside that transaction and locked for it, so postings from several desks queue.
class CashBook {
public:
    enum class Direction { Receipt, Payment };

    enum class Flow { Receipt, Payment, Both };
    struct Code {
        QString kod;
        QString meaning;
        Flow flow; // "LAIN" serves both directions
    };
    static const QList<Code> &codes();

    // The params row as read under the lock.
    struct Totals {
        Money bakisemasa;
        Money jumlahmasuk;
        Money jumlahkeluar;
        qint64 lastSeqno = 0;
        qint64 akaunidLast = 0;
        qint64 noahliLast = 0;
    };

    using Statements = std::function<void(const Database &, const Totals &)>;
    using Columns = QList<QPair<QString, QVariant>>;

    struct Posting {
        Direction direction = Direction::Receipt;
        QString kod;
        QString keterangan;
        Money amount;
        QString amountText; // written instead of the amount's money text when set ("60.00")
        QDate tarikh;
        std::optional<QString> ahli; // the two fee receipts only: the head's name
        std::optional<QString> bank; // the two fee receipts only: "B" or the empty text
        Statements before;           // the caller's statements before the ledger row
        Statements between;          // ... between the ledger row and the totals update
        // Further columns of the totals update, computed from the locked totals (the new
        // household's counters). Column names are the caller's fixed names, never user input.
        std::function<Columns(const Totals &)> extraTotals;
        // The household the sum belongs to (registration, fees), written into transaksi.akaunid.
        // `before` may still set it: read only once the caller's first statements have run.
        std::optional<qint64> akaunid;
        // The save's line in the audit trail, asked for after the caller's statements; the ledger
        // row's seqno is filled in. Without it the posting writes its own line with the ledger
        // row's values (TERIMA WANG or KELUAR WANG, or the action of a fee or payout code).
        std::function<TrailLine()> trail;
    };

    struct Result {
        bool committed = false;
        QString error; // the cause when not committed (technical: pages show it through Failure)
        DbError::Kind kind = DbError::Kind::Other; // ... and its kind
        QString seqno;
        Money balanceAfter;
    };

    explicit CashBook(const Database &db) : m_db(db) {}

    // Posts with the user and working month and year of the session; "masa" is the clock's now.
    // Never throws for a database failure: the result says committed or failed, and the
    // connection is back in automatic commit either way. When the connection goes during the
    // commit, the ledger row with the sequence number, description, amount, user and moment
    // written is looked for after reconnecting, and the result tells what is in the database.
    Result post(const Posting &posting, const Session &session) const;

    // Asked before a payment that would take the balance below zero.
    static QString negativeBalanceQuestion()
    {
        return QStringLiteral("Baki tunai akan menjadi negatif. Teruskan?");
    }

    static QString seqnoText(qint64 seqno); // "000000" pattern, more digits past 999999
    // The trail's action for a posting of this code and direction that names none.
    static QString trailAction(const QString &kod, Direction direction);

    Totals readTotals() const; // unlocked, for display
    // For a write that allocates numbers but posts nothing (an import of the register): the
    // totals read and locked inside the caller's transaction, and counter columns written back.
    static Totals lockedTotals(const Database &db);
    static void setCounters(const Database &db, const Columns &counters);

    // The four figures of the financial position, as they stand.
    struct Position {
        Money bakiawaltahun;
        Money jumlahmasuk;
        Money jumlahkeluar;
        Money bakisemasa;
    };
    Position readPosition() const;

private:
    Database m_db;
};
