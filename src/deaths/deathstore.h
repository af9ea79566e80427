#pragma once

#include "core/money.h"
#include "core/session.h"
#include "db/database.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// The death registry: the only code speaking SQL to kematian. A registration also removes the
// deceased from ahli and, for a head, hands the household to the new head; those statements run
// here so that they share the payout's posting transaction.
class DeathStore {
public:
    // A person as the search found him.
    struct Person {
        QString ic; // trimmed
        QVariant akaunid;
        QString nama;
        QString pertalianid;
        QString icketua;
        QString generasi; // empty when NULL
        bool isHead() const { return pertalianid == QLatin1String("KETUA"); }
    };

    struct Household {
        QString alamatrumah;
        QString bandar;
        QString noahli;
        QString notelefon;
        QString statuskeahlianid;
    };

    // A person who may take over the household of a deceased head.
    struct Successor {
        QString ic;
        QString nama;
        QString pertalianid;
        QString entry() const; // "NAME | RELATIONSHIP / IC"
    };

    struct Found {
        Person person;
        Household household;         // empty when the head has no household row
        QString headName;            // an heir's head
        QList<Successor> successors; // a head's household, without him
    };

    struct Registration {
        Person deceased; // as the search found him
        QString newHead; // the successor's IC number, for a head
        QString lotkubor;
        QString perkuburan;
        Money payout;
    };

    struct Result {
        bool committed = false;
        QString error; // the cause when not committed
        QString seqno;
        int generasi = 0;
    };

    struct Death {
        QString icmati;
        QString nama;
        QString tarikhmati;
    };

    explicit DeathStore(const Database &db) : m_db(db) {}

    // The person with this IC number (blanks around it ignored), his household and, for an
    // heir his head's name, for a head the other persons of the household. Throws DbError.
    std::optional<Found> find(const QString &ic) const;

    // The death row, the changes to the household and the payout posted as "SKRT", all in the
    // posting's one transaction. Inside it the deceased must still be as found and the new head
    // still of the household. Never throws for a database failure: the result tells.
    Result registerDeath(const Registration &registration, const Session &session) const;

    // The deaths registered in a working year, in the order stored. Throws DbError.
    QList<Death> deathsOfYear(const QString &tahunmati) const;
    // Deletes the deaths of one year in one transaction; the ledger keeps the payouts.
    // Throws DbError, leaving every row.
    void purgeYear(const QString &tahunmati) const;

    // The payout as kematian keeps it: "#000.00", '.' as decimal point.
    static QString payoutText(Money payout);
    // The successor's generation: 1 after an empty one, else one more. Nothing for a text that
    // is no integer.
    static std::optional<int> nextGeneration(const QString &generasi);

private:
    Database m_db;
};
