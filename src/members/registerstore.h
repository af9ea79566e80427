#pragma once

#include "core/session.h"
#include "db/database.h"

#include <QString>
#include <optional>

// Registration of new households with their head, and of heirs: the SQL of those two pages on
// ahli and akaun. The entry fee of a new household goes through the cash book.
class RegisterStore {
public:
    struct Person {
        QString nama;
        QString pertalianid;
    };

    struct NewHousehold {
        QString ic;
        QString nama;
        QString umur;
        QString notelefon;
        QString alamatrumah;
        QString bandar;
        QString negeriid;
        QString poskod;
        QString catat;
        bool bank = false;
    };

    struct Saved {
        bool committed = false;
        QString error; // the cause when not committed
        // Kind::Duplicate when the IC number was registered meanwhile (by another desk)
        DbError::Kind kind = DbError::Kind::Other;
        qint64 akaunid = 0;
        QString noahli;
        QString seqno;
    };

    struct Heir {
        QString ic;
        QString akaunid;
        QString nama;
        QString umur;
        QString pertalianid;
        QString icketua;
    };

    static constexpr int EntryFeeRinggit = 60;

    explicit RegisterStore(const Database &db) : m_db(db) {}

    // The person registered under this IC number, head or heir of any household.
    std::optional<Person> findPerson(const QString &ic) const;
    bool isRegistered(const QString &ic) const;

    // The head's person row, the household row and the entry fee, in one transaction with the
    // counters. Never throws for a database failure: the result tells.
    Saved registerHousehold(const NewHousehold &household, const Session &session) const;

    // One heir row in its own transaction; throws DbError with the cause (Kind::Duplicate when
    // the IC number is registered already).
    void addHeir(const Heir &heir) const;

    // A household registered from October on is paid up for the next year.
    static int feeYear(const Session &session);
    static QString memberDigits(qint64 number); // "0000000" pattern
    static QString memberNumber(qint64 number) { return QStringLiteral("K") + memberDigits(number); }

    // Fee payments. The household of a head as the fee page shows it; none when the head has
    // no household row.
    struct FeeHousehold {
        QString noahli;
        QString alamatrumah;
        QString statuskeahlianid;
        QString notelefon;
        QString lastyuran;
    };
    std::optional<FeeHousehold> feeHousehold(const QString &iclink) const;
    // Marks the head's household paid up to the year and active. Runs on the posting's
    // connection inside its transaction; throws DbError, also when the household is gone, so
    // that no fee is booked for a household that was not updated.
    static void markFeePaid(const Database &db, const QString &iclink, const QString &lastyuran,
                            const QString &tahunyuran);

private:
    static std::optional<Person> findPersonOn(const Database &db, const QString &ic);
    static qint64 nextHouseholdId(const Database &db, qint64 akaunidLast);

    Database m_db;
};
