#pragma once

#include "core/session.h"
#include "db/audittrail.h"
#include "db/database.h"

#include <QList>
#include <QString>
#include <QStringList>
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

    // What the registration pages offer and take: the items of their state and relationship
    // lists, and the longest text each field holds.
    static const QStringList &states();
    static const QStringList &relationships(); // of an heir; a head is "KETUA"
    struct Lengths {
        int ic = 14;
        int nama = 40;
        int notelefon = 11;
        int alamatrumah = 60;
        int bandar = 40;
        int poskod = 5;
        int catat = 50;
        int shortestAddress = 5; // an address must be longer than this
    };
    static Lengths lengths() { return {}; }

    // The household row of a new household beyond what the clerk types.
    struct HouseholdRow {
        qint64 akaunid = 0;
        QString noahli;
        QString lastyuran;
        QString tahunyuran;
        QString statuskeahlianid;
        QString tarikhdaftar;
        QString dateCreated; // of the head's person row
    };
    // The head's person row and the household row, as a registration writes them; on the
    // caller's transaction. Throws DbError.
    static void insertHousehold(const Database &db, const NewHousehold &household, const HouseholdRow &row);
    // The heir's person row as heir registration writes it; on the caller's transaction.
    static void insertHeir(const Database &db, const Heir &heir, const QString &dateCreated);
    // The same rows for the thousands of households of an import, each statement prepared once
    // for them all. Throws DbError.
    class Inserts {
    public:
        explicit Inserts(const Database &db);
        void household(const NewHousehold &household, const HouseholdRow &row);
        void heir(const Heir &heir, const QString &dateCreated);

    private:
        QSqlQuery m_head, m_household, m_heir;
    };

    explicit RegisterStore(const Database &db) : m_db(db) {}

    // The person registered under this IC number, head or heir of any household.
    std::optional<Person> findPerson(const QString &ic) const;
    bool isRegistered(const QString &ic) const;
    // Whether the number stands in the death register (kematian.icmati), in either form.
    bool isInDeathRegister(const QString &ic) const;

    // The head's person row, the household row and the entry fee, in one transaction with the
    // counters. Never throws for a database failure: the result tells.
    Saved registerHousehold(const NewHousehold &household, const Session &session) const;

    // One heir row in its own transaction; throws DbError with the cause (Kind::Duplicate when
    // the IC number is registered already, headGone() when the head heads no household now).
    void addHeir(const Heir &heir) const;
    static QString headGone()
    {
        return QStringLiteral("Ketua yang dipilih tidak lagi mengetuai isi rumah dalam rekod.");
    }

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
        QString tahunyuran;
    };
    std::optional<FeeHousehold> feeHousehold(const QString &iclink) const;
    // Marks the head's household paid up to the year and active. Runs on the posting's
    // connection inside its transaction; throws DbError, also when the household is gone, so
    // that no fee is booked for a household that was not updated. Returns the payment's line
    // for the audit trail, with the household's fee columns before and after.
    static TrailLine markFeePaid(const Database &db, const QString &iclink, const QString &lastyuran,
                                 const QString &tahunyuran);
    // The same in two steps, for a posting that names the household on its ledger row: the
    // household's id and fee columns read first (throws DbError when it is gone), then marked.
    struct FeeRow {
        qint64 id = 0;
        QVariantMap before; // the fee columns
    };
    static FeeRow feeRowOf(const Database &db, const QString &iclink);
    static TrailLine markFeePaid(const Database &db, const FeeRow &row, const QString &iclink,
                                 const QString &lastyuran, const QString &tahunyuran);

    // Household and person update: the contact data of a household and its heirs.
    struct Contact {
        QString notelefon;
        QString alamatrumah;
        QString bandar;
        QString poskod;
        QString catat;
    };

    struct HeirRow {
        qint64 id = 0; // ahli.id, the row's own key
        QString ic;
        QString nama;
        QString pertalianid;
    };

    // The household whose head has this IC number; nothing when there is no akaun row.
    std::optional<Contact> contactOf(const QString &iclink) const;
    // Every person of the household but its head, in the order the database keeps them.
    QList<HeirRow> heirsOf(const QString &icketua) const;
    // Every heir row (by id, in the order given), then the household row, in one transaction;
    // throws DbError with the cause, and nothing of the save remains.
    void updateHousehold(const QString &iclink, const Contact &contact, const QList<HeirRow> &heirs) const;

    // Heir deletion.
    struct Found {
        QString ic;
        QString nama;
        QString pertalianid;
        QString icketua;
    };
    static bool isHead(const QString &pertalianid) { return pertalianid == QLatin1String("KETUA"); }
    std::optional<Found> findForDeletion(const QString &ic) const;
    // Deletes the person with this IC number unless a head, in its own transaction; the number
    // of rows deleted. Throws DbError, of Kind::RecordGone when the person is gone or has become
    // a head meanwhile.
    int deleteHeir(const QString &ic) const;

    // Membership status correction.
    struct FeeStatus {
        QString lastyuran;
        QString tahunyuran;
        QString statuskeahlianid;
    };
    std::optional<FeeStatus> feeStatusOf(const QString &iclink) const;
    // Writes the three columns of the household in one transaction; throws DbError
    // (Kind::RecordGone when the household is gone; so do the other writes of a chosen record).
    void setFeeStatus(const QString &iclink, const FeeStatus &status) const;

    // Household notes: households with a note, joined to their head's person row.
    struct Note {
        QString iclink;
        QString noahli;
        QString nama;
        QString catat;
    };
    QList<Note> notes() const;
    // Empties the household's note in one transaction; throws DbError.
    void clearNote(const QString &iclink) const;
    // Change of household head and the two name searches.
    struct Relative {
        QString ic;
        QString nama;
        QString pertalianid;
    };

    struct NameMatch {
        QString ic;
        QString nama;
        QString alamatrumah;
        QString noahli;
        QString statuskeahlianid;
        QString tarikhdaftar;
        QString icketua; // the head of the person's household
    };

    // The persons of the head's household other than its head (ahli.icketua is the head's IC).
    QList<Relative> relativesOfHead(const QString &icKetua) const;
    // Every other person of the household, its head included, but not the given person.
    QList<Relative> relativesOfHeir(const QString &icKetua, const QString &heirIc) const;
    // Heads with a household row whose name begins with the letters; a "%" or "_" among them
    // is a wildcard. Rows in the database's order.
    QList<NameMatch> findHeadsByPrefix(const QString &letters) const;
    // Persons other than heads, with their household row, whose name begins with the letters;
    // ordered by name.
    QList<NameMatch> findHeirsByPrefix(const QString &letters) const;
    // Their statements, binding the name pattern and "KETUA": for checking that an index serves them.
    static QString headSearchSql(const Database &db);
    static QString heirSearchSql(const Database &db);

    // Hands household akaunid from its head formerIc to the heir newIc and removes the former
    // head, in one transaction. Returns false, writing nothing, when newIc is no longer an
    // heir of that household under that head. Throws DbError with the cause on a failure.
    bool changeHead(const QString &akaunid, const QString &formerIc, const QString &newIc) const;

private:
    static std::optional<Person> findPersonOn(const Database &db, const QString &ic);
    static qint64 nextHouseholdId(const Database &db, qint64 akaunidLast);

    Database m_db;
};
