/*
 * Looks people up by IC number in ahli and kematian, and writes new households and heirs into ahli
 * and akaun. A new household goes in through a cash book posting. Its before hook checks for a
 * duplicate, takes the next household id and member number from the locked totals, and inserts the
 * head and household rows. Its trail hook reads the stored household row back, and extraTotals
 * writes the taken numbers to the counters. Heirs are added under their own TransactionGuard. The
 * insert statements and value lists are shared by the one-off writers and by Inserts.
 */
#include "registerstore.h"

#include "cashbook/cashbook.h"
#include "core/clock.h"
#include "core/datetext.h"
#include "core/icnumber.h"
#include "db/audittrail.h"
#include "db/transactionguard.h"

#include <algorithm>

namespace {
// A null QString is bound as NULL; an empty field is stored as the empty text.
QString text(const QString &s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

// One person, one number: "700101105001" typed where "700101-10-5001" is kept is the same
// person. The number stays stored as it was typed.
QString sameIc(const QString &column)
{
    // The column appears twice, so each use binds two values in this order: the number as typed,
    // then its bare form.
    return QStringLiteral("(%1 = ? or replace(replace(%1, '-', ''), ' ', '') = ?)").arg(column);
}

qint64 maxOf(const Database &db, const QString &sql)
{
    QSqlQuery q = db.exec(sql);
    // No row, or a NULL max on an empty table, gives 0, so the first household of an empty
    // database gets id 1.
    return q.next() ? q.value(0).toLongLong() : 0;
}
} // namespace

std::optional<RegisterStore::Person> RegisterStore::findPersonOn(const Database &db, const QString &ic)
{
    // Only the first matching row is read when several forms of one number are stored.
    QSqlQuery q =
        db.exec(QStringLiteral("select nama, pertalianid from ahli where ") + sameIc("nokadpengenalan"),
                {text(ic), IcNumber::bare(ic)});
    if (!q.next())
        return std::nullopt;
    return Person{q.value(0).toString(), q.value(1).toString()};
}

std::optional<RegisterStore::Person> RegisterStore::findPerson(const QString &ic) const
{
    return findPersonOn(m_db, ic);
}

bool RegisterStore::isRegistered(const QString &ic) const
{
    return findPersonOn(m_db, ic).has_value();
}

bool RegisterStore::isInDeathRegister(const QString &ic) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("select count(*) from kematian where ") + sameIc("icmati"),
                            {text(ic), IcNumber::bare(ic)});
    // True when the number is found in either form.
    return q.next() && q.value(0).toLongLong() > 0;
}

int RegisterStore::feeYear(const Session &session)
{
    // In month 9 the fee year is tahunsemasa; in months 10 to 12 it is tahunsemasa + 1.
    return session.bulan >= 10 ? session.tahunsemasa + 1 : session.tahunsemasa;
}

QString RegisterStore::memberDigits(qint64 number)
{
    // Zero-padded to seven digits: 42 becomes "0000042". A number of more than seven digits is not
    // cut and comes out longer.
    return QStringLiteral("%1").arg(number, 7, 10, QChar(u'0'));
}

// The household id is written into akaun.id and every ahli.akaunid of the household, so both
// must agree. The counter alone may lag behind in a database kept before: take the next number
// that neither table has used yet.
qint64 RegisterStore::nextHouseholdId(const Database &db, qint64 akaunidLast)
{
    const qint64 akaunMax = maxOf(db, QStringLiteral("select max(id) from akaun"));
    const qint64 ahliMax =
        maxOf(db, QStringLiteral("select max(%1) from ahli").arg(db.intCast(QStringLiteral("akaunid"))));
    // With counter 100, akaun maximum 105 and ahli maximum 103, the next id is 106.
    return std::max({akaunidLast, akaunMax, ahliMax}) + 1;
}

const QStringList &RegisterStore::states()
{
    static const QStringList list = {
        QStringLiteral("KELANTAN"), QStringLiteral("TERENGGANU"),    QStringLiteral("PAHANG"),
        QStringLiteral("JOHOR"),    QStringLiteral("MELAKA"),        QStringLiteral("N.SEMBILAN"),
        QStringLiteral("SELANGOR"), QStringLiteral("W.PERSEKUTUAN"), QStringLiteral("PERAK"),
        QStringLiteral("P.PINANG"), QStringLiteral("KEDAH"),         QStringLiteral("PERLIS"),
        QStringLiteral("SARAWAK"),  QStringLiteral("LABUAN"),        QStringLiteral("SABAH")};
    return list;
}

const QStringList &RegisterStore::relationships()
{
    static const QStringList list = {QStringLiteral("ISTERI"),   QStringLiteral("ANAK"),
                                     QStringLiteral("IBUBAPA"),  QStringLiteral("ADIKBERADIK"),
                                     QStringLiteral("NENEK"),    QStringLiteral("SUAMI"),
                                     QStringLiteral("LAIN-LAIN")};
    return list;
}

namespace {
// Its eight placeholders are filled in order by headValues.
const QString headInsert = QStringLiteral(
    "insert into ahli (nokadpengenalan, akaunid, nama, umur, pertalianid, date_created, generasi, "
    "icketua) values (?,?,?,?,?,?,?,?)");
// Its thirteen placeholders are filled in column order by householdValues.
const QString householdInsert =
    QStringLiteral("insert into akaun (id, iclink, noahli, notelefon, alamatrumah, bandar, negeriid, poskod, "
                   "lastyuran, tahunyuran, statuskeahlianid, tarikhdaftar, catat) "
                   "values (?,?,?,?,?,?,?,?,?,?,?,?,?)");
// Unlike the head's row, it has no generasi column.
const QString heirInsert =
    QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, umur, pertalianid, "
                   "date_created, icketua) values (?,?,?,?,?,?,?)");

QList<QVariant> headValues(const RegisterStore::NewHousehold &h, const RegisterStore::HouseholdRow &row)
{
    // The head's own IC fills both nokadpengenalan and icketua, and generasi is "0".
    return {text(h.ic),
            row.akaunid,
            text(h.nama),
            text(h.umur),
            QStringLiteral("KETUA"),
            text(row.dateCreated),
            QStringLiteral("0"),
            text(h.ic)};
}

QList<QVariant> householdValues(const RegisterStore::NewHousehold &h, const RegisterStore::HouseholdRow &row)
{
    return {row.akaunid,         text(h.ic),           text(row.noahli),           text(h.notelefon),
            text(h.alamatrumah), text(h.bandar),       text(h.negeriid),           text(h.poskod),
            text(row.lastyuran), text(row.tahunyuran), text(row.statuskeahlianid), text(row.tarikhdaftar),
            text(h.catat)};
}

QList<QVariant> heirValues(const RegisterStore::Heir &heir, const QString &dateCreated)
{
    bool isNumber = false;
    // " 512 " binds as the integer 512; text that does not parse, such as "A12", binds as its
    // trimmed text.
    const qint64 akaunid = heir.akaunid.trimmed().toLongLong(&isNumber);
    return {text(heir.ic),
            isNumber ? QVariant(akaunid) : QVariant(text(heir.akaunid.trimmed())),
            text(heir.nama),
            text(heir.umur),
            text(heir.pertalianid),
            text(dateCreated),
            text(heir.icketua.trimmed())};
}

void runPrepared(QSqlQuery &q, const QString &sql, const QList<QVariant> &values)
{
    // Values bind by position, 0 upward, so they must follow the order of the statement's
    // placeholders.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    Database::execPrepared(q, sql);
}
} // namespace

void RegisterStore::insertHousehold(const Database &db, const NewHousehold &h, const HouseholdRow &row)
{
    // Head row first, then household row, both on the caller's transaction: if the second throws,
    // the first stays until the caller rolls back.
    db.execKept(headInsert, headValues(h, row));
    db.execKept(householdInsert, householdValues(h, row));
}

void RegisterStore::insertHeir(const Database &db, const Heir &heir, const QString &dateCreated)
{
    db.execKept(heirInsert, heirValues(heir, dateCreated));
}

// Each statement is prepared once. The value lists are bound again on each call.
RegisterStore::Inserts::Inserts(const Database &db)
    : m_head(db.prepare(headInsert)), m_household(db.prepare(householdInsert)), m_heir(db.prepare(heirInsert))
{
}

void RegisterStore::Inserts::household(const NewHousehold &h, const HouseholdRow &row)
{
    runPrepared(m_head, headInsert, headValues(h, row));
    runPrepared(m_household, householdInsert, householdValues(h, row));
}

void RegisterStore::Inserts::heir(const Heir &heir, const QString &dateCreated)
{
    runPrepared(m_heir, heirInsert, heirValues(heir, dateCreated));
}

RegisterStore::Saved RegisterStore::registerHousehold(const NewHousehold &h, const Session &session) const
{
    // Today is read once, so the ledger date, tarikhdaftar, lastyuran and date_created all agree.
    const QDate today = Clock::today();
    const QString shortToday = DateText::shortDate(today);
    // Filled by the before hook and read afterwards by the trail, by extraTotals and by the
    // result. The lambdas capture them by reference.
    qint64 akaunid = 0;
    QString noahliDigits;

    CashBook::Posting p;
    p.direction = CashBook::Direction::Receipt;
    p.kod = QStringLiteral("YRNB");
    p.keterangan = QStringLiteral("YURAN AHLI BARU.");
    p.amount = Money::fromWhole(EntryFeeRinggit);
    // This text must change together with EntryFeeRinggit.
    p.amountText = QStringLiteral("60.00");
    p.tarikh = today;
    p.ahli = text(h.nama);
    p.bank = h.bank ? QStringLiteral("B") : QString(QLatin1String(""));
    // Runs under the cash book's lock on the totals row, so the numbers taken here are ours.
    p.before = [&](const Database &db, const CashBook::Totals &totals) {
        // The duplicate check runs under the totals lock, so two desks registering the same number
        // cannot both pass it.
        if (findPersonOn(db, h.ic))
            throw DbError(QStringLiteral("No Kad Pengenalan %1 telah didaftarkan").arg(h.ic),
                          DbError::Kind::Duplicate);
        akaunid = nextHouseholdId(db, totals.akaunidLast);
        p.akaunid = akaunid; // the entry fee's ledger row names its household
        // noahlilast 1234 gives "0001235", stored as "K0001235".
        noahliDigits = memberDigits(totals.noahliLast + 1);
        // Fields in HouseholdRow order: id, member number, lastyuran, tahunyuran, status,
        // tarikhdaftar in ISO form, then date_created.
        insertHousehold(db, h,
                        {akaunid, QStringLiteral("K") + noahliDigits, shortToday,
                         QString::number(feeYear(session)), QStringLiteral("AKTIF"), DateText::iso(today),
                         shortToday});
    };
    p.trail = [&] {
        TrailLine line;
        line.tindakan = QStringLiteral("DAFTAR AHLI");
        line.jadual = QStringLiteral("akaun");
        line.kunci = QString::number(akaunid);
        line.icahli = text(h.ic);
        // The household row is read back after the insert, so the trail holds the values as
        // stored. nama and umur live in ahli and are added from the input.
        line.selepas = AuditTrail::rowValues(
            m_db,
            QStringLiteral(
                "select noahli, iclink, notelefon, alamatrumah, bandar, negeriid, poskod, lastyuran, "
                "tahunyuran, statuskeahlianid, tarikhdaftar, catat from akaun where id = ?"),
            {akaunid});
        line.selepas.insert(QStringLiteral("nama"), text(h.nama));
        line.selepas.insert(QStringLiteral("umur"), text(h.umur));
        return line;
    };
    p.extraTotals = [&](const CashBook::Totals &) {
        // Both counters are set to the numbers this registration took, so the next registration
        // starts from them.
        return CashBook::Columns{{QStringLiteral("akaunid_last"), QString::number(akaunid)},
                                 {QStringLiteral("noahlilast"), noahliDigits}};
    };

    // A failure comes back in Result rather than as an exception, and is copied into Saved.
    const CashBook::Result r = CashBook(m_db).post(p, session);
    Saved saved;
    saved.committed = r.committed;
    saved.error = r.error;
    saved.kind = r.kind;
    // Without a commit, akaunid stays 0 and noahli and seqno stay empty, even if the hook had
    // already taken numbers.
    if (r.committed) {
        saved.akaunid = akaunid;
        saved.noahli = QStringLiteral("K") + noahliDigits;
        saved.seqno = r.seqno;
    }
    return saved;
}

void RegisterStore::addHeir(const Heir &heir) const
{
    // A throw before commit leaves the guard to roll the transaction back.
    TransactionGuard guard(m_db);
    // The head may have died or handed the household on at another desk since he was chosen.
    if (!m_db.exec(QStringLiteral("select id from akaun where iclink = ?"), {text(heir.icketua.trimmed())})
             .next())
        throw DbError(headGone());
    // The key only refuses the same text; the same number typed in another form is caught here.
    if (findPersonOn(m_db, heir.ic))
        throw DbError(QStringLiteral("No Kad Pengenalan %1 telah didaftarkan").arg(heir.ic),
                      DbError::Kind::Duplicate);
    // The row is written only after both checks pass. Its date_created uses the short date form.
    insertHeir(m_db, heir, DateText::shortDate(Clock::today()));
    TrailLine line;
    line.tindakan = QStringLiteral("DAFTAR WARIS");
    line.jadual = QStringLiteral("ahli");
    line.kunci = text(heir.ic);
    line.icahli = text(heir.ic);
    // The trail records the heir row as stored, found by the number as typed.
    line.selepas =
        AuditTrail::rowValues(m_db,
                              QStringLiteral("select nokadpengenalan, akaunid, nama, umur, pertalianid, "
                                             "date_created, icketua from ahli where nokadpengenalan = ?"),
                              {text(heir.ic)});
    AuditTrail::append(m_db, line);
    // The check given to commit looks for the inserted row by IC, name and head.
    guard.commit([&] {
        QSqlQuery found = m_db.exec(
            QStringLiteral("select count(*) from ahli where nokadpengenalan = ? and nama = ? and icketua = ?"),
            {text(heir.ic), text(heir.nama), text(heir.icketua.trimmed())});
        return found.next() && found.value(0).toLongLong() > 0;
    });
}
