/*
 * Runs IntegrityCheck over a small seeded set of books. In one test, direct SQL first damages the
 * books in ways the pages would refuse; in the other, a second connection keeps posting while the
 * check runs. seed writes one household with two persons, two ledger rows and params totals that
 * agree with them. Each row of findsWhatPagesRefuse names its damage and the problem text and row
 * text that run must return. A TestClock is held during each test, and every test repeats over the
 * backend rows.
 */
#include "core/money.h"
#include "db/integritycheck.h"
#include "support/otherdesk.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QTest>

// What the integrity check finds in books the pages would never have written.
class TestIntegrityCheck : public QObject {
    Q_OBJECT
private slots:
    // The global backend rows make each test below run once per backend.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void findsWhatPagesRefuse_data();
    void findsWhatPagesRefuse();
    void checkWhileAnotherDeskPosts();
};

namespace {
// The head's IC is used as akaun.iclink and as icketua for both persons.
const QString HeadIc = QStringLiteral("700101-10-5000");

// One household with its head and a child, its entry fee of 60 and a payout of 50: balance 10.
void seed(const Database &db)
{
    // id is set to 1 so persons can point to the household through akaunid.
    db.exec(QStringLiteral("INSERT INTO akaun (id, iclink, noahli, lastyuran, tahunyuran, statuskeahlianid) "
                           "VALUES (?,?,?,?,?,?)"),
            {1, HeadIc, QStringLiteral("K0000001"), QStringLiteral("05/01/2024"), QStringLiteral("2024"),
             QStringLiteral("AKTIF")});
    const QString person = QStringLiteral(
        "INSERT INTO ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) VALUES (?,?,?,?,?)");
    db.exec(person, {HeadIc, 1, QStringLiteral("ALI"), QStringLiteral("KETUA"), HeadIc});
    db.exec(person,
            {QStringLiteral("150505105022"), 1, QStringLiteral("NUR"), QStringLiteral("ANAK"), HeadIc});
    const QString ledger =
        QStringLiteral("INSERT INTO transaksi (seqno, tarikh, kod, keterangan, bakiawal, masuk, "
                       "keluar, bakiakhir, usr, masa, bulan, tahun) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    // A null value of string type, bound for the amount a posting leaves empty: keluar on the fee
    // and masuk on the payout.
    const QVariant none(QMetaType::fromType<QString>());
    db.exec(ledger, {QStringLiteral("000001"), QStringLiteral("2024-01-05"), QStringLiteral("YRNB"),
                     QStringLiteral("YURAN AHLI BARU."), QStringLiteral("0"), QStringLiteral("60"), none,
                     QStringLiteral("60"), QStringLiteral("ADMIN"), QStringLiteral("05/01/2024 10:00:00"),
                     QStringLiteral("1"), QStringLiteral("2024")});
    db.exec(ledger, {QStringLiteral("000002"), QStringLiteral("2024-02-01"), QStringLiteral("SKRT"),
                     QStringLiteral("SUMBANGAN KHAIRAT KEMATIAN"), QStringLiteral("60"), none,
                     QStringLiteral("50"), QStringLiteral("10"), QStringLiteral("ADMIN"),
                     QStringLiteral("01/02/2024 09:00:00"), QStringLiteral("2"), QStringLiteral("2024")});
    // The totals agree with the ledger: 60 in, 50 out, balance 60 - 50 = 10, last_seqno 2 for the
    // two postings.
    db.exec(
        QStringLiteral("UPDATE params SET jumlahmasuk = ?, jumlahkeluar = ?, bakisemasa = ?, last_seqno = ?, "
                       "akaunid_last = ?, noahlilast = ?"),
        {QStringLiteral("60"), QStringLiteral("50"), QStringLiteral("10"), 2, 1, QStringLiteral("0000001")});
    // Books kept before the audit trail began: their postings have no lines.
    db.exec(QStringLiteral("UPDATE jejak_akhir SET seqnomula = 2"));
}
} // namespace

// Each row holds the damage statements, part of the problem text and part of its row text. An
// empty fault means the report must be the all-clear text.
void TestIntegrityCheck::findsWhatPagesRefuse_data()
{
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("row");
    QTest::newRow("clean") << QStringList() << ""
                           << "";
    // The later balances and totals are rewritten too, so they still agree with the changed
    // amount.
    QTest::newRow("negative fee")
        << QStringList{"UPDATE transaksi SET masuk = '-50', bakiakhir = '-50' WHERE seqno = '000001'",
                       "UPDATE transaksi SET bakiawal = '-50', bakiakhir = '-100' WHERE seqno = '000002'",
                       "UPDATE params SET jumlahmasuk = '-50', bakisemasa = '-100'"}
        << "Jumlah sifar atau negatif"
        << "seqno 000001 (YRNB): -50.00";
    QTest::newRow("zero payout")
        << QStringList{"UPDATE transaksi SET keluar = '0', bakiakhir = '60' WHERE seqno = '000002'",
                       "UPDATE params SET jumlahkeluar = '0', bakisemasa = '60'"}
        << "Jumlah sifar atau negatif"
        << "seqno 000002 (SKRT): 00.00";
    QTest::newRow("negative balance in the ledger")
        << QStringList{"UPDATE transaksi SET keluar = '2804.8', bakiakhir = '-2744.8' WHERE seqno = '000002'",
                       "UPDATE params SET jumlahkeluar = '2804.8', bakisemasa = '-2744.8'"}
        << "Baki tunai negatif"
        << "seqno 000002: -2,744.80";
    // The same damage as the row before. This row looks for the params finding instead of the
    // ledger one.
    QTest::newRow("negative balance in params")
        << QStringList{"UPDATE transaksi SET keluar = '2804.8', bakiakhir = '-2744.8' WHERE seqno = '000002'",
                       "UPDATE params SET jumlahkeluar = '2804.8', bakisemasa = '-2744.8'"}
        << "Baki tunai negatif"
        << "params bakisemasa -2,744.80";
    QTest::newRow("letters for the birth year")
        << QStringList{"UPDATE ahli SET nokadpengenalan = 'AB0312-10-5123' WHERE nama = 'NUR'"}
        << "No KP tidak dalam bentuk"
        << "AB0312-10-5123 (ANAK)";
    // The head's IC is changed in every place it is linked, so the links still meet and the
    // number's form is what the check finds.
    QTest::newRow("head number too short")
        << QStringList{"UPDATE ahli SET nokadpengenalan = '7001011050', icketua = '7001011050' WHERE nama = "
                       "'ALI'",
                       "UPDATE ahli SET icketua = '7001011050' WHERE nama = 'NUR'",
                       "UPDATE akaun SET iclink = '7001011050'"}
        << "No KP tidak dalam bentuk"
        << "7001011050 (KETUA)";
    // NUR's icketua now names an IC that heads no household.
    QTest::newRow("heir whose head heads nothing")
        << QStringList{"UPDATE ahli SET icketua = '800101-10-5000', akaunid = 1 WHERE nama = 'NUR'"}
        << "Waris yang ketuanya tidak mengetuai isi rumah"
        << "150505105022 (icketua 800101-10-5000)";
    QTest::newRow("paid six years ahead")
        << QStringList{"UPDATE akaun SET tahunyuran = '2030'"} << "lebih daripada lima tahun"
        << "akaun 1 (iclink 700101-10-5000): tahun 2030";
    // Together with the row before, this puts the limit at five years past the TestClock's year:
    // 2029 passes and 2030 is found.
    QTest::newRow("paid five years ahead is no fault")
        << QStringList{"UPDATE akaun SET tahunyuran = '2029'"} << ""
        << "";
}

void TestIntegrityCheck::findsWhatPagesRefuse()
{
    QFETCH(QStringList, damage);
    QFETCH(QString, fault);
    QFETCH(QString, row);
    TestClock clock(2024, 6, 3, 10, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    seed(t.db());
    // Damage is written straight through exec, with no page's checks in the way.
    for (const QString &sql : damage)
        t.db().exec(sql);
    const QList<IntegrityCheck::Problem> problems = IntegrityCheck::run(t.db());
    const QString report = IntegrityCheck::report(problems);
    if (fault.isEmpty()) {
        QCOMPARE(report, QStringLiteral("Tiada masalah ditemui."));
        return;
    }
    bool found = false;
    // A match needs one problem whose what holds the fault text and whose rows hold the row text.
    // The whole report is printed when none matches.
    for (const IntegrityCheck::Problem &p : problems)
        if (p.what.contains(fault) && p.rows.contains(row))
            found = true;
    QVERIFY2(found, qPrintable(report));
}

// Another desk posting while the check reads: the ledger with its totals, and the trail with the
// ledger's numbers, are each read at one moment, so sound books show nothing however the two meet.
void TestIntegrityCheck::checkWhileAnotherDeskPosts()
{
    TestClock clock(2024, 6, 3, 10, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    seed(t.db());
    // The desk posts on its own connection in the background once started.
    OtherDesk desk(t, 150);
    desk.start();
    QString firstFinding;
    int checks = 0;
    // Checks repeat until one finds something or the desk is finished. At least one check runs
    // even if the desk ends first.
    while (firstFinding.isEmpty() && (checks == 0 || !desk.isFinished())) {
        const QString report = IntegrityCheck::report(IntegrityCheck::run(t.db()));
        if (report != QStringLiteral("Tiada masalah ditemui."))
            firstFinding = report;
        ++checks;
    }
    QVERIFY(desk.wait(120000));
    QVERIFY2(firstFinding.isEmpty(),
             qPrintable(QStringLiteral("check %1: %2").arg(checks).arg(firstFinding)));
    // The desk must have posted, and the books must still check clean after it stops.
    QVERIFY(desk.posted > 0);
    QCOMPARE(IntegrityCheck::report(IntegrityCheck::run(t.db())), QStringLiteral("Tiada masalah ditemui."));
    qInfo("%d checks while %d postings were made", checks, desk.posted);
}

// The moc include is needed because this .cpp declares a class with Q_OBJECT.
QTEST_MAIN(TestIntegrityCheck)
#include "tst_integritycheck.moc"
