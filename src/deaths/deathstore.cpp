/*
 * Keeps the kematian table and the household changes that go with a death. find reads a person
 * from ahli with his household's akaun row and, for a head, the others who could take over.
 * registerDeath turns a search result into one cash-book posting whose before hook re-reads the
 * deceased under lock, rejects him if he changed since the search, writes the death row, moves the
 * household's generation or headship and deletes him from ahli. deathsOfYear lists a year's deaths
 * and purgeYear deletes them inside a TransactionGuard with an audit line.
 */
#include "deathstore.h"

#include "cashbook/cashbook.h"
#include "core/clock.h"
#include "core/datetext.h"
#include "db/audittrail.h"
#include "db/transactionguard.h"

namespace {
// A null QString is bound as NULL; an empty field is stored as the empty text.
QString text(const QString &s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

// Turns a NULL column into the empty text, so the fields of Found and Death never carry a null
// QString.
QString textOf(const QVariant &v)
{
    return v.isNull() ? QString(QLatin1String("")) : v.toString();
}

// Rows read inside the posting are locked on MariaDB, so another desk's registration of the
// same person waits and then sees him gone. SQLite's write lock already covers the whole file.
QString locked(const Database &db, const QString &select)
{
    return db.isMysql() ? select + QStringLiteral(" FOR UPDATE") : select;
}
} // namespace

QString DeathStore::Successor::entry() const
{
    return nama + QStringLiteral(" | ") + pertalianid + QStringLiteral(" / ") + ic;
}

QString DeathStore::payoutText(Money payout)
{
    return payout.format(QStringLiteral("#000.00"), QLocale::c());
}

// Surrounding blanks are ignored: "" gives 1, " 3 " gives 4, and "3a" gives nothing, which
// registerDeath turns into an error.
std::optional<int> DeathStore::nextGeneration(const QString &generasi)
{
    const QString g = generasi.trimmed();
    if (g.isEmpty())
        return 1;
    bool ok = false;
    const int n = g.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n + 1;
}

std::optional<DeathStore::Found> DeathStore::find(const QString &ic) const
{
    // The IC is trimmed before binding, so " 123 " finds the row stored as "123".
    QSqlQuery q =
        m_db.exec(QStringLiteral("select nokadpengenalan, akaunid, nama, pertalianid, icketua, generasi "
                                 "from ahli where nokadpengenalan = ?"),
                  {text(ic.trimmed())});
    if (!q.next())
        return std::nullopt;
    Found found;
    Person &p = found.person;
    p.ic = q.value(0).toString();
    p.akaunid = q.value(1);
    p.nama = textOf(q.value(2));
    p.pertalianid = textOf(q.value(3));
    p.icketua = textOf(q.value(4));
    p.generasi = textOf(q.value(5));
    // Releases the first result set before the next statement runs on the same connection.
    q.finish();

    // The household is the akaun row whose iclink is the person's head; without such a row
    // Household stays all empty.
    QSqlQuery h = m_db.exec(QStringLiteral("select alamatrumah, bandar, noahli, notelefon, statuskeahlianid "
                                           "from akaun where iclink = ?"),
                            {p.icketua.trimmed()});
    if (h.next())
        found.household = {textOf(h.value(0)), textOf(h.value(1)), textOf(h.value(2)), textOf(h.value(3)),
                           textOf(h.value(4))};
    h.finish();

    // An heir gets only his head's name and no successors; a head gets the list instead of a head
    // name.
    if (!p.isHead()) {
        QSqlQuery head = m_db.exec(QStringLiteral("select nama from ahli where nokadpengenalan = ?"),
                                   {p.icketua.trimmed()});
        if (head.next())
            found.headName = textOf(head.value(0));
        return found;
    }
    // Everyone sharing the head's icketua except the head himself, in id order, which is the order
    // the successor list keeps.
    QSqlQuery s = m_db.exec(QStringLiteral("select nokadpengenalan, pertalianid, nama, icketua from ahli "
                                           "where icketua = ? and nokadpengenalan <> ? order by id"),
                            {p.icketua, p.ic});
    while (s.next()) {
        const QString successor = s.value(0).toString();
        if (successor == textOf(s.value(3)))
            continue; // a head of his own: never a successor
        found.successors.append({successor, textOf(s.value(2)), textOf(s.value(1))});
    }
    return found;
}

DeathStore::Result DeathStore::registerDeath(const Registration &r, const Session &session) const
{
    Result result;
    const Person &dead = r.deceased;
    // Both checks run before any database work, so a missing person or a head without another IC
    // as new head never opens a transaction.
    if (dead.ic.trimmed().isEmpty()) {
        result.error = QStringLiteral("Tiada ahli dipilih.");
        return result;
    }
    const QString newHead = r.newHead.trimmed();
    if (dead.isHead() && (newHead.isEmpty() || newHead == dead.ic.trimmed())) {
        result.error = QStringLiteral("Ketua rumah baru belum dipilih.");
        return result;
    }

    const QDate today = Clock::today();
    const QString shortToday = DateText::shortDate(today);
    // Set inside the before hook through the reference capture and reported only when the posting
    // committed.
    int generasi = 0;

    CashBook::Posting p;
    p.direction = CashBook::Direction::Payment;
    p.kod = QStringLiteral("SKRT");
    p.keterangan = QStringLiteral("SUMBANGAN KHAIRAT KEMATIAN");
    p.amount = r.payout;
    p.tarikh = today;
    TrailLine line;
    line.tindakan = QStringLiteral("DAFTAR KEMATIAN");
    line.jadual = QStringLiteral("kematian");
    line.kunci = dead.ic.trimmed();
    line.icahli = dead.ic.trimmed();
    // Runs inside the posting's transaction, before the ledger row.
    p.before = [&](const Database &db, const CashBook::Totals &) {
        const QString ic = dead.ic.trimmed();
        // The row as it stood before any change, taken first so the trail keeps it even though the
        // row is deleted further down.
        line.sebelum =
            AuditTrail::rowValues(db,
                                  QStringLiteral("select nokadpengenalan, akaunid, nama, pertalianid, "
                                                 "icketua, generasi from ahli where nokadpengenalan = ?"),
                                  {ic});
        QSqlQuery q =
            db.exec(locked(db, QStringLiteral("select akaunid, pertalianid, icketua, generasi from ahli "
                                              "where nokadpengenalan = ?")),
                    {ic});
        if (!q.next())
            throw DbError(QStringLiteral("Ahli dengan No KP %1 tiada lagi dalam rekod.").arg(ic));
        // The locked row must match the search on household, role and head; a change by another
        // desk in between aborts with a request to search again rather than act on stale data.
        const bool sameHousehold = q.value(0).toString() == dead.akaunid.toString();
        const bool sameRole = (textOf(q.value(1)) == QLatin1String("KETUA")) == dead.isHead();
        const bool sameHead = textOf(q.value(2)) == dead.icketua;
        const QString storedGenerasi = textOf(q.value(3));
        q.finish();
        if (!sameHousehold || !sameRole || !sameHead)
            throw DbError(QStringLiteral("Rekod %1 telah berubah sejak carian; sila cari semula.").arg(ic));
        const std::optional<int> next = nextGeneration(storedGenerasi);
        if (!next)
            throw DbError(QStringLiteral("Generasi '%1' bukan nombor bulat.").arg(storedGenerasi));
        // The generation written is one above the deceased's stored one: stored "2" gives 3 for
        // the death row and for the head or new head.
        generasi = *next;

        // For a head the chosen successor must, under lock, still be in the same household with
        // the same head.
        if (dead.isHead()) {
            QSqlQuery s = db.exec(
                locked(db, QStringLiteral("select akaunid, icketua from ahli where nokadpengenalan = ?")),
                {newHead});
            if (!s.next() || s.value(0).toString() != dead.akaunid.toString() ||
                textOf(s.value(1)) != dead.icketua)
                throw DbError(QStringLiteral("%1 bukan lagi ahli isi rumah ini.").arg(newHead));
        }

        db.exec(
            QStringLiteral("insert into kematian (icmati, akaunid, nama, lotkubor, perkuburan, tahunmati, "
                           "tarikhmati, generasi, bulan, jum_khairat) values (?,?,?,?,?,?,?,?,?,?)"),
            {ic, dead.akaunid, text(dead.nama), text(r.lotkubor), text(r.perkuburan),
             QString::number(session.tahunsemasa), shortToday, generasi, QString::number(session.bulan),
             payoutText(r.payout)});
        // An heir's death only advances his head's generation; a head's death makes the successor
        // KETUA with the new generation and transfer date, points every member of the household
        // and the akaun row at him.
        if (!dead.isHead()) {
            db.exec(QStringLiteral("update ahli set generasi = ? where nokadpengenalan = ?"),
                    {generasi, dead.icketua});
        } else {
            db.exec(QStringLiteral(
                        "update ahli set pertalianid = ?, icketua = ?, generasi = ?, trkpindahmilik = ? "
                        "where nokadpengenalan = ?"),
                    {QStringLiteral("KETUA"), newHead, generasi, shortToday, newHead});
            db.exec(QStringLiteral("update ahli set icketua = ? where akaunid = ?"), {newHead, dead.akaunid});
            db.exec(QStringLiteral("update akaun set iclink = ? where id = ?"), {newHead, dead.akaunid});
        }
        // Removed last; the bulk icketua update above also touches this row, but it is gone before
        // commit.
        db.exec(QStringLiteral("delete from ahli where nokadpengenalan = ?"), {ic});
        // The trail's after-values mirror the inserted death row, with the new head added for a
        // head.
        line.selepas = {{QStringLiteral("icmati"), ic},
                        {QStringLiteral("akaunid"), dead.akaunid},
                        {QStringLiteral("nama"), text(dead.nama)},
                        {QStringLiteral("lotkubor"), text(r.lotkubor)},
                        {QStringLiteral("perkuburan"), text(r.perkuburan)},
                        {QStringLiteral("tahunmati"), QString::number(session.tahunsemasa)},
                        {QStringLiteral("tarikhmati"), shortToday},
                        {QStringLiteral("generasi"), generasi},
                        {QStringLiteral("jum_khairat"), payoutText(r.payout)}};
        if (dead.isHead())
            line.selepas.insert(QStringLiteral("ketuabaru"), newHead);
    };
    p.trail = [&] { return line; };

    // Any error from the hooks or the ledger comes back in posted.error; seqno and generasi are
    // copied only on commit.
    const CashBook::Result posted = CashBook(m_db).post(p, session);
    result.committed = posted.committed;
    result.error = posted.error;
    if (posted.committed) {
        result.seqno = posted.seqno;
        result.generasi = generasi;
    }
    return result;
}

QList<DeathStore::Death> DeathStore::deathsOfYear(const QString &tahunmati) const
{
    QSqlQuery q =
        m_db.exec(QStringLiteral("select icmati, nama, tarikhmati from kematian where tahunmati = ?"),
                  {text(tahunmati.trimmed())});
    QList<Death> deaths;
    while (q.next())
        deaths.append({textOf(q.value(0)), textOf(q.value(1)), textOf(q.value(2))});
    return deaths;
}

void DeathStore::purgeYear(const QString &tahunmati) const
{
    // Every statement below shares this guard; a throw before commit leaves the year's rows in
    // place.
    TransactionGuard guard(m_db);
    TrailLine line;
    line.tindakan = QStringLiteral("PADAM KEMATIAN");
    line.jadual = QStringLiteral("kematian");
    // The trail is keyed by the trimmed year, and the before-values record the count and each
    // death as "IC NAME" joined by "; ", e.g. two rows give bilangan 2 and "A X; B Y".
    line.kunci = text(tahunmati.trimmed());
    {
        QSqlQuery dead = m_db.exec(QStringLiteral("select icmati, nama from kematian where tahunmati = ?"),
                                   {text(tahunmati.trimmed())});
        QStringList deaths;
        while (dead.next())
            deaths << QStringLiteral("%1 %2").arg(textOf(dead.value(0)), textOf(dead.value(1)));
        line.sebelum = {{QStringLiteral("tahunmati"), tahunmati.trimmed()},
                        {QStringLiteral("bilangan"), deaths.size()},
                        {QStringLiteral("kematian"), deaths.join(QStringLiteral("; "))}};
    }
    // The block above closed the listing query before this delete runs.
    QSqlQuery q =
        m_db.exec(QStringLiteral("delete from kematian where tahunmati = ?"), {text(tahunmati.trimmed())});
    // Another desk purged the year since it was listed.
    if (q.numRowsAffected() == 0)
        throw DbError(QStringLiteral("Tiada baris kematian tahun %1 lagi").arg(tahunmati.trimmed()),
                      DbError::Kind::RecordGone);
    // The audit line is written only after at least one row was deleted, and in the same
    // transaction as the delete.
    AuditTrail::append(m_db, line);
    guard.commit();
}
