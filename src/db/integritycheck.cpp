#include "integritycheck.h"

#include "audittrail.h"
#include "core/clock.h"
#include "core/icnumber.h"
#include "core/log.h"
#include "core/money.h"
#include "schema.h"
#include "transactionguard.h"

#include <QAtomicInt>
#include <array>
#include <atomic>
#include <functional>
#include <future>

namespace {
QString money(Money m) { return m.format(QStringLiteral("#,###,#00.00"), QLocale::c()); }

class Collector {
public:
    void add(const QString &what, const QString &row)
    {
        for (IntegrityCheck::Problem &p : m_problems) {
            if (p.what == what) {
                p.rows << row;
                return;
            }
        }
        m_problems.append({what, {row}});
    }
    QList<IntegrityCheck::Problem> problems() const { return m_problems; }

private:
    QList<IntegrityCheck::Problem> m_problems;
};

void checkLedger(const Database &db, Collector &out)
{
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT seqno, bakiawal, masuk, keluar, bakiakhir, kod FROM transaksi "
                               "ORDER BY %1, seqno")
                    .arg(db.intCast(QStringLiteral("seqno"))));
    bool first = true;
    qint64 previousNumber = 0;
    QString previousSeqno;
    Money previousBalance;
    Money received, paid;
    qint64 rows = 0;
    while (q.next()) {
        ++rows;
        const QString seqno = q.value(0).toString();
        bool numeric = false;
        const qint64 number = seqno.trimmed().toLongLong(&numeric);
        if (!numeric)
            out.add(QStringLiteral("No siri (seqno) tidak sah"), seqno);
        Money bakiawal, masuk, keluar, bakiakhir;
        try {
            bakiawal = Money::fromDb(q.value(1));
            masuk = Money::fromDb(q.value(2));
            keluar = Money::fromDb(q.value(3));
            bakiakhir = Money::fromDb(q.value(4));
        } catch (const MoneyError &) {
            out.add(QStringLiteral("Nilai wang tidak sah dalam lejar"), QStringLiteral("seqno %1").arg(seqno));
            first = false;
            previousSeqno = seqno;
            continue;
        }
        received += masuk;
        paid += keluar;
        // Every posting (fees, other income, expenditure, payouts) moves a sum above zero.
        const Money amount = q.value(2).isNull() ? keluar : masuk;
        if (amount <= Money())
            out.add(QStringLiteral("Jumlah sifar atau negatif dalam lejar"),
                    QStringLiteral("seqno %1 (%2): %3").arg(seqno, q.value(5).toString(), money(amount)));
        if (bakiakhir < Money())
            out.add(QStringLiteral("Baki tunai negatif"),
                    QStringLiteral("seqno %1: %2").arg(seqno, money(bakiakhir)));
        if (!first && numeric) {
            if (number == previousNumber)
                out.add(QStringLiteral("No siri (seqno) berulang"), QStringLiteral("seqno %1").arg(seqno));
            else if (number > previousNumber + 1)
                out.add(QStringLiteral("No siri (seqno) tertinggal"),
                        QStringLiteral("selepas %1 terus ke %2").arg(previousSeqno, seqno));
        }
        if (!first && bakiawal != previousBalance)
            out.add(QStringLiteral("Rantaian baki terputus (baki awal tidak sama dengan baki akhir sebelumnya)"),
                    QStringLiteral("seqno %1: baki awal %2, baki akhir seqno %3 ialah %4")
                        .arg(seqno, money(bakiawal), previousSeqno, money(previousBalance)));
        if (bakiawal + masuk - keluar != bakiakhir)
            out.add(QStringLiteral("Baki akhir tidak sama dengan baki awal + masuk - keluar"),
                    QStringLiteral("seqno %1: %2 + %3 - %4 bukan %5")
                        .arg(seqno, money(bakiawal), money(masuk), money(keluar), money(bakiakhir)));
        first = false;
        if (numeric)
            previousNumber = number;
        previousSeqno = seqno;
        previousBalance = bakiakhir;
    }

    QSqlQuery p = db.exec(QStringLiteral("SELECT jumlahmasuk, jumlahkeluar, bakisemasa, last_seqno FROM params"));
    int paramsRows = 0;
    while (p.next()) {
        if (++paramsRows > 1)
            continue;
        const QString what = QStringLiteral("Jumlah dalam params tidak sama dengan lejar");
        try {
            const Money jumlahmasuk = Money::fromDb(p.value(0));
            const Money jumlahkeluar = Money::fromDb(p.value(1));
            const Money bakisemasa = Money::fromDb(p.value(2));
            if (jumlahmasuk != received)
                out.add(what, QStringLiteral("jumlahmasuk %1, jumlah masuk lejar %2").arg(money(jumlahmasuk), money(received)));
            if (jumlahkeluar != paid)
                out.add(what, QStringLiteral("jumlahkeluar %1, jumlah keluar lejar %2").arg(money(jumlahkeluar), money(paid)));
            if (rows > 0 && bakisemasa != previousBalance)
                out.add(what, QStringLiteral("bakisemasa %1, baki akhir lejar %2").arg(money(bakisemasa), money(previousBalance)));
            if (bakisemasa < Money())
                out.add(QStringLiteral("Baki tunai negatif"),
                        QStringLiteral("params bakisemasa %1").arg(money(bakisemasa)));
        } catch (const MoneyError &) {
            out.add(QStringLiteral("Nilai wang tidak sah dalam params"), QStringLiteral("params"));
        }
        if (rows > 0 && p.value(3).toLongLong() != previousNumber)
            out.add(what, QStringLiteral("last_seqno %1, seqno terakhir lejar %2").arg(p.value(3).toString(), previousSeqno));
    }
    if (paramsRows != 1)
        out.add(QStringLiteral("Jadual params mesti ada satu baris"), QStringLiteral("%1 baris").arg(paramsRows));
}

// What the register's parts find, a list per kind of fault; each part fills only its own lists,
// so parts may run at once on two threads.
struct RegisterFindings {
    QStringList orphans, headless, twoHeads, otherHeads, heirsOfNoHead, badIcs, aheads;

    void addTo(Collector &out) const
    {
        const auto add = [&out](const QString &what, const QStringList &rows) {
            for (const QString &row : rows)
                out.add(what, row);
        };
        add(QStringLiteral("Ahli tanpa isi rumah (akaunid tiada dalam akaun)"), orphans);
        add(QStringLiteral("Isi rumah tanpa ketua (iclink bukan KETUA isi rumah itu)"), headless);
        add(QStringLiteral("Isi rumah dengan lebih daripada seorang KETUA"), twoHeads);
        add(QStringLiteral("IC ketua ahli tidak sama dengan ketua isi rumahnya"), otherHeads);
        add(QStringLiteral("Waris yang ketuanya tidak mengetuai isi rumah"), heirsOfNoHead);
        add(QStringLiteral("No KP tidak dalam bentuk yang diterima"), badIcs);
        add(QStringLiteral("Yuran dibayar lebih daripada lima tahun ke hadapan"), aheads);
    }
};

// Lists the rows a query finds, each as describe() words it; the query finds none in sound books.
void listRows(const Database &db, QStringList &rows, const QString &sql,
              const std::function<QString(const QSqlQuery &)> &describe)
{
    QSqlQuery q = db.exec(sql);
    while (q.next())
        rows << describe(q);
}

// The persons, read once in household order, with what each needs from its household worked out
// by the server as flags (with its own comparisons: MariaDB's ignore case and trailing blanks, as
// the pages' reads do).
void checkPersons(const Database &db, RegisterFindings &found)
{
    enum Flag { Orphan = 1, Head = 2, OtherHead = 4 };
    const QString otherHead = QStringLiteral(
        "k.id IS NOT NULL AND (a.icketua IS NULL OR k.iclink IS NULL OR a.icketua <> k.iclink)");
    QSqlQuery persons = db.exec(
        QStringLiteral(
            "SELECT a.nokadpengenalan, a.pertalianid, a.akaunid, CASE WHEN k.id IS NULL THEN 1 ELSE 0 END "
            "+ CASE WHEN a.pertalianid = 'KETUA' THEN 2 ELSE 0 END + CASE WHEN %1 THEN 4 ELSE 0 END, "
            "CASE WHEN %1 THEN a.icketua END, CASE WHEN %1 THEN k.iclink END "
            "FROM ahli a LEFT JOIN akaun k ON k.id = a.akaunid ORDER BY a.akaunid, a.nokadpengenalan")
            .arg(otherHead));
    // Heads are counted per household as the rows of one akaunid (NULL being one) come together.
    QVariant household;
    bool firstPerson = true;
    int heads = 0;
    const auto closeHousehold = [&] {
        if (heads > 1)
            found.twoHeads << QStringLiteral("akaun %1 (%2 ketua)").arg(household.toString()).arg(heads);
    };
    while (persons.next()) {
        const QString ic = persons.value(0).toString();
        const QString relation = persons.value(1).toString();
        const QVariant akaunid = persons.value(2);
        const int flags = persons.value(3).toInt();
        if (firstPerson || akaunid.isNull() != household.isNull() || akaunid != household) {
            if (!firstPerson)
                closeHousehold();
            household = akaunid;
            heads = 0;
            firstPerson = false;
        }
        if (flags & Orphan)
            found.orphans << QStringLiteral("%1 (akaunid %2)").arg(ic, akaunid.toString());
        if (flags & Head)
            ++heads;
        if (flags & OtherHead)
            found.otherHeads << QStringLiteral("%1: icketua %2, iclink %3")
                                    .arg(ic, persons.value(4).toString(), persons.value(5).toString());
        // The forms the registration pages take: a head's number of 14 characters, and every
        // person's beginning with the two digits of the birth year.
        if (!IcNumber::isAcceptedPerson(ic, relation == QLatin1String("KETUA")))
            found.badIcs << QStringLiteral("%1 (%2)").arg(ic, relation);
    }
    if (!firstPerson)
        closeHousehold();
}

// The two faults that need a search of their own are asked of the server, which finds none
// faster than a flag on every row is read.
void checkHeadless(const Database &db, RegisterFindings &found)
{
    listRows(
        db, found.headless,
        QStringLiteral("SELECT k.id, k.iclink FROM akaun k LEFT JOIN ahli a ON a.nokadpengenalan = k.iclink "
                       "AND a.akaunid = k.id AND a.pertalianid = 'KETUA' WHERE a.id IS NULL ORDER BY k.id"),
        [](const QSqlQuery &q) {
            return QStringLiteral("akaun %1 (iclink %2)").arg(q.value(0).toString(), q.value(1).toString());
        });
}

void checkHeirsOfNoHead(const Database &db, RegisterFindings &found)
{
    listRows(db, found.heirsOfNoHead,
             QStringLiteral(
                 "SELECT a.nokadpengenalan, a.icketua FROM ahli a LEFT JOIN akaun k ON k.iclink = a.icketua "
                 "WHERE (a.pertalianid IS NULL OR a.pertalianid <> 'KETUA') AND k.id IS NULL "
                 "ORDER BY a.icketua, a.nokadpengenalan"),
             [](const QSqlQuery &q) {
                 return QStringLiteral("%1 (icketua %2)").arg(q.value(0).toString(), q.value(1).toString());
             });
}

void checkFeesAhead(const Database &db, int aheadFrom, RegisterFindings &found)
{
    QSqlQuery households = db.exec(QStringLiteral("SELECT id, iclink, tahunyuran FROM akaun ORDER BY id"));
    while (households.next()) {
        const QString paid = households.value(2).toString();
        bool isYear = false;
        const int year = QStringView(paid).trimmed().toInt(&isYear);
        if (isYear && year > aheadFrom)
            found.aheads << QStringLiteral("akaun %1 (iclink %2): tahun %3")
                                .arg(households.value(0).toString(), households.value(1).toString(), paid);
    }
}

// Books of an older program have no trail to check.
void checkTrail(const Database &db, Collector &out)
{
    for (const QString &table : AuditTrail::tables())
        if (!Schema::tableExists(db, table))
            return;
    const AuditTrail::Verdict v = AuditTrail::verify(db);
    if (v.brokenAt != 0)
        out.add(IntegrityCheck::brokenTrail(), QStringLiteral("baris %1: %2").arg(v.brokenAt).arg(v.why));
    for (const QString &seqno : v.untrailedSeqnos)
        out.add(IntegrityCheck::untrailedPostings(), QStringLiteral("seqno %1").arg(seqno));
}
} // namespace

QList<IntegrityCheck::Problem> IntegrityCheck::run(const Database &db)
{
    const int aheadFrom = Clock::today().year() + 5;
    Collector ledger, trail;
    RegisterFindings household;
    // Parts that share no statement: two connections, on two threads, take them in this order,
    // each the next one left as it finishes its own. Each connection reads in one snapshot, so a
    // part of several statements (the ledger with its totals, the trail with the ledger's
    // numbers) never takes a posting from another desk meanwhile for a fault.
    const std::array<std::function<void(const Database &)>, 6> parts = {
        [&](const Database &d) { checkLedger(d, ledger); },
        [&](const Database &d) { checkPersons(d, household); },
        [&](const Database &d) { checkHeirsOfNoHead(d, household); },
        [&](const Database &d) { checkHeadless(d, household); },
        [&](const Database &d) { checkFeesAhead(d, aheadFrom, household); },
        [&](const Database &d) { checkTrail(d, trail); },
    };
    std::atomic<std::size_t> next = 0;
    const auto work = [&](const Database &d) {
        ReadSnapshot snapshot(d);
        for (std::size_t i = next++; i < parts.size(); i = next++)
            parts[i](d);
    };

    static QAtomicInt connections;
    const QString name = QStringLiteral("khairat_semak_%1").arg(connections.fetchAndAddRelaxed(1));
    std::future<void> helper = std::async(std::launch::async, [&, name] {
        Database own;
        try {
            own = db.openCopy(name);
        } catch (const DbError &e) {
            // This connection does all the parts then.
            Log::write(QStringLiteral("Semakan integriti pada satu sambungan sahaja: ") + e.message());
            return;
        }
        try {
            work(own);
        } catch (...) {
            own.close();
            throw;
        }
        own.close();
    });
    try {
        work(db);
    } catch (...) {
        next = parts.size(); // the helper takes no further part; its future waits for the one it has
        throw;
    }
    helper.get();

    // The kinds of fault in the order the clerk has always read them: ledger, register, trail.
    household.addTo(ledger);
    for (const Problem &p : trail.problems())
        for (const QString &row : p.rows)
            ledger.add(p.what, row);
    return ledger.problems();
}

QString IntegrityCheck::report(const QList<Problem> &problems)
{
    if (problems.isEmpty())
        return QStringLiteral("Tiada masalah ditemui.");
    QStringList lines;
    for (const Problem &p : problems) {
        lines << QStringLiteral("%1 (%2):").arg(p.what).arg(p.rows.size());
        for (int i = 0; i < p.rows.size() && i < RowsShown; ++i)
            lines << QStringLiteral("  - ") + p.rows[i];
        if (p.rows.size() > RowsShown)
            lines << QStringLiteral("  ... dan %1 lagi").arg(p.rows.size() - RowsShown);
    }
    return lines.join(QLatin1Char('\n'));
}
