#include "integritycheck.h"

#include "audittrail.h"
#include "core/clock.h"
#include "core/icnumber.h"
#include "core/money.h"
#include "schema.h"

#include <functional>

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

// Each persons' or households' query lists the offending rows in its two or three columns.
void listRows(const Database &db, Collector &out, const QString &what, const QString &sql,
              const std::function<QString(const QSqlQuery &)> &describe)
{
    QSqlQuery q = db.exec(sql);
    while (q.next())
        out.add(what, describe(q));
}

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

void checkRegister(const Database &db, Collector &out)
{
    listRows(db, out, QStringLiteral("Ahli tanpa isi rumah (akaunid tiada dalam akaun)"),
             QStringLiteral("SELECT a.nokadpengenalan, a.akaunid FROM ahli a LEFT JOIN akaun k ON k.id = a.akaunid "
                            "WHERE k.id IS NULL ORDER BY a.akaunid, a.nokadpengenalan"),
             [](const QSqlQuery &q) {
                 return QStringLiteral("%1 (akaunid %2)").arg(q.value(0).toString(), q.value(1).toString());
             });
    listRows(db, out, QStringLiteral("Isi rumah tanpa ketua (iclink bukan KETUA isi rumah itu)"),
             QStringLiteral("SELECT k.id, k.iclink FROM akaun k LEFT JOIN ahli a ON a.nokadpengenalan = k.iclink "
                            "AND a.akaunid = k.id AND a.pertalianid = 'KETUA' WHERE a.id IS NULL ORDER BY k.id"),
             [](const QSqlQuery &q) {
                 return QStringLiteral("akaun %1 (iclink %2)").arg(q.value(0).toString(), q.value(1).toString());
             });
    listRows(db, out, QStringLiteral("Isi rumah dengan lebih daripada seorang KETUA"),
             QStringLiteral("SELECT akaunid, COUNT(*) FROM ahli WHERE pertalianid = 'KETUA' GROUP BY akaunid "
                            "HAVING COUNT(*) > 1 ORDER BY akaunid"),
             [](const QSqlQuery &q) {
                 return QStringLiteral("akaun %1 (%2 ketua)").arg(q.value(0).toString(), q.value(1).toString());
             });
    listRows(db, out, QStringLiteral("IC ketua ahli tidak sama dengan ketua isi rumahnya"),
             QStringLiteral("SELECT a.nokadpengenalan, a.icketua, k.iclink FROM ahli a JOIN akaun k ON k.id = a.akaunid "
                            "WHERE a.icketua IS NULL OR k.iclink IS NULL OR a.icketua <> k.iclink "
                            "ORDER BY a.akaunid, a.nokadpengenalan"),
             [](const QSqlQuery &q) {
                 return QStringLiteral("%1: icketua %2, iclink %3")
                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
             });
    listRows(db, out, QStringLiteral("Waris yang ketuanya tidak mengetuai isi rumah"),
             QStringLiteral(
                 "SELECT a.nokadpengenalan, a.icketua FROM ahli a LEFT JOIN akaun k ON k.iclink = a.icketua "
                 "WHERE (a.pertalianid IS NULL OR a.pertalianid <> 'KETUA') AND k.id IS NULL "
                 "ORDER BY a.icketua, a.nokadpengenalan"),
             [](const QSqlQuery &q) {
                 return QStringLiteral("%1 (icketua %2)").arg(q.value(0).toString(), q.value(1).toString());
             });

    // The forms the registration pages take: a head's number of 14 characters, and every
    // person's beginning with the two digits of the birth year.
    QSqlQuery persons = db.exec(
        QStringLiteral("SELECT nokadpengenalan, pertalianid FROM ahli ORDER BY akaunid, nokadpengenalan"));
    while (persons.next()) {
        const QString ic = persons.value(0).toString();
        const bool head = persons.value(1).toString() == QLatin1String("KETUA");
        if (!IcNumber::isAcceptedPerson(ic, head))
            out.add(QStringLiteral("No KP tidak dalam bentuk yang diterima"),
                    QStringLiteral("%1 (%2)").arg(ic, persons.value(1).toString()));
    }

    const int aheadFrom = Clock::today().year() + 5;
    QSqlQuery households = db.exec(QStringLiteral("SELECT id, iclink, tahunyuran FROM akaun ORDER BY id"));
    while (households.next()) {
        bool isYear = false;
        const int year = households.value(2).toString().trimmed().toInt(&isYear);
        if (isYear && year > aheadFrom)
            out.add(QStringLiteral("Yuran dibayar lebih daripada lima tahun ke hadapan"),
                    QStringLiteral("akaun %1 (iclink %2): tahun %3")
                        .arg(households.value(0).toString(), households.value(1).toString(),
                             households.value(2).toString()));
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
    Collector out;
    checkLedger(db, out);
    checkRegister(db, out);
    checkTrail(db, out);
    return out.problems();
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
