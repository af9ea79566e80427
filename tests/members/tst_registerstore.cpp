/*
 * Tests RegisterStore's lookups by IC, household registration and heir addition, once per backend
 * row on a fresh TestDatabase. A registration writes one ahli, one akaun and one transaksi row and
 * advances the counters and money totals in params. The tests fix the time with TestClock and seed
 * params with setCounters and setMoney, so every id, date and amount is known in advance.
 * registerHousehold reports failure through Saved.committed and Saved.error, while addHeir throws
 * DbError. After a failure, the tests check that nothing was written.
 */
#include "core/datetext.h"
#include "core/money.h"
#include "members/registerstore.h"
#include "registertestdata.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace registertest;

namespace {
// Builds a household with fixed contact and address fields, so each test varies only the IC and
// name, or overrides the fields it checks.
RegisterStore::NewHousehold household(const QString &ic, const QString &nama)
{
    RegisterStore::NewHousehold h;
    h.ic = ic;
    h.nama = nama;
    h.umur = QStringLiteral("39");
    h.notelefon = QStringLiteral("0123456789");
    h.alamatrumah = QStringLiteral("LOT 12 KG BUKIT TAMBIRAH");
    h.bandar = QStringLiteral("KAJANG");
    h.negeriid = QStringLiteral("SELANGOR");
    h.poskod = QStringLiteral("43000");
    h.catat = QStringLiteral("Bayar tunai");
    return h;
}

// Reads the params row holding the counters and money totals; tests compare it whole to prove a
// failed save changed none of it.
QVariantMap params(const Database &db)
{
    return row(db, QStringLiteral("select * from params"));
}
} // namespace

class TestRegisterStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void findsPersonsByIc_data();
    void findsPersonsByIc();
    void newHouseholdWritesThreeRowsAndCounters_data();
    void newHouseholdWritesThreeRowsAndCounters();
    void textsAreStoredIntact();
    void failedLedgerInsertLeavesNothingAndIdsStayEqual();
    void householdIdSkipsNumbersAlreadyTaken_data();
    void householdIdSkipsNumbersAlreadyTaken();
    void registeredIcIsRefusedBySave();
    void heirJoinsChosenHousehold();
    void duplicateHeirIsRefused();
};

void TestRegisterStore::findsPersonsByIc_data()
{
    QTest::addColumn<QString>("ic");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("nama");
    QTest::addColumn<QString>("pertalianid");
    QTest::newRow("head") << "850101-10-5011" << true << "ALI BIN ABU"
                          << "KETUA";
    QTest::newRow("heir") << "150505-10-5022" << true << "SITI BINTI ALI"
                          << "ANAK";
    QTest::newRow("not registered") << "850101-10-5099" << false << ""
                                    << "";
    QTest::newRow("empty") << "" << false << ""
                           << "";
}

void TestRegisterStore::findsPersonsByIc()
{
    QFETCH(QString, ic);
    QFETCH(bool, found);
    QFETCH(QString, nama);
    QFETCH(QString, pertalianid);
    TestDatabase t(KHAIRAT_BACKEND());
    // Both persons are inserted directly, bypassing registerHousehold, so the lookups are tested
    // on their own.
    const QString sql =
        QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) "
                       "values (?,?,?,?,?)");
    t.db().exec(sql, {"850101-10-5011", 1, "ALI BIN ABU", "KETUA", "850101-10-5011"});
    t.db().exec(sql, {"150505-10-5022", 1, "SITI BINTI ALI", "ANAK", "850101-10-5011"});

    const RegisterStore store(t.db());
    const std::optional<RegisterStore::Person> person = store.findPerson(ic);
    // findPerson and isRegistered must agree on every row, including the empty IC, which finds
    // nobody.
    QCOMPARE(person.has_value(), found);
    QCOMPARE(store.isRegistered(ic), found);
    if (person) {
        QCOMPARE(person->nama, nama);
        QCOMPARE(person->pertalianid, pertalianid);
    }
}

void TestRegisterStore::newHouseholdWritesThreeRowsAndCounters_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("bank");
    QTest::addColumn<QString>("tahunyuran");
    QTest::addColumn<QString>("bankFlag");
    // The fee year follows the month: January and September 2024 give "2024", while October and
    // December 2024 give "2025". bank selects the flag "B", and cash selects the empty text.
    QTest::newRow("september, cash") << 9 << false << "2024"
                                     << "";
    QTest::newRow("october, bank") << 10 << true << "2025"
                                   << "B";
    QTest::newRow("december, cash") << 12 << false << "2025"
                                    << "";
    QTest::newRow("january, bank") << 1 << true << "2024"
                                   << "B";
}

void TestRegisterStore::newHouseholdWritesThreeRowsAndCounters()
{
    QFETCH(int, month);
    QFETCH(bool, bank);
    QFETCH(QString, tahunyuran);
    QFETCH(QString, bankFlag);
    // The clock is fixed at 09:30 on the 15th of the row's month in 2024, which fixes every stored
    // date and the masa timestamp.
    const TestClock clock(2024, month, 15, 9, 30);
    const Session session = clerkIn(2024, month);
    TestDatabase t(KHAIRAT_BACKEND());
    const Database &db = t.db();
    // With the counters at 56, 56 and 1203, the save takes akaunid 57, member number K0000057 and
    // the six-digit seqno 001204. The opening balance is 1000.5.
    setCounters(db, 56, 56, 1203);
    setMoney(db, QStringLiteral("1000.5"), QStringLiteral("5000"));

    RegisterStore::NewHousehold h =
        household(QStringLiteral("850101-10-5011"), QStringLiteral("ALI BIN ABU"));
    h.bank = bank;
    const RegisterStore::Saved saved = RegisterStore(db).registerHousehold(h, session);
    QVERIFY2(saved.committed, qPrintable(saved.error));
    QCOMPARE(saved.akaunid, 57);
    QCOMPARE(saved.noahli, QStringLiteral("K0000057"));
    QCOMPARE(saved.seqno, QStringLiteral("001204"));

    // Two date formats are in use: shortDate for date_created and lastyuran, and ISO for
    // tarikhdaftar and the ledger's tarikh.
    const QDate today(2024, month, 15);
    const QString shortToday = DateText::shortDate(today);

    QCOMPARE(count(db, "ahli"), 1);
    const QVariantMap head = row(db, QStringLiteral("select * from ahli"));
    QCOMPARE(head["nokadpengenalan"].toString(), QStringLiteral("850101-10-5011"));
    QCOMPARE(head["akaunid"].toLongLong(), 57);
    QCOMPARE(head["nama"].toString(), QStringLiteral("ALI BIN ABU"));
    QCOMPARE(head["umur"].toString(), QStringLiteral("39"));
    QCOMPARE(head["pertalianid"].toString(), QStringLiteral("KETUA"));
    QCOMPARE(head["date_created"].toString(), shortToday);
    // The head gets generasi "0" and no trkpindahmilik; an heir added later gets NULL for both.
    QCOMPARE(head["generasi"].toString(), QStringLiteral("0"));
    QCOMPARE(head["icketua"].toString(), QStringLiteral("850101-10-5011"));
    QVERIFY(head["trkpindahmilik"].isNull());

    QCOMPARE(count(db, "akaun"), 1);
    const QVariantMap akaun = row(db, QStringLiteral("select * from akaun"));
    QCOMPARE(akaun["id"].toLongLong(), 57); // the id its persons carry
    QCOMPARE(akaun["iclink"].toString(), QStringLiteral("850101-10-5011"));
    QCOMPARE(akaun["noahli"].toString(), QStringLiteral("K0000057"));
    QCOMPARE(akaun["notelefon"].toString(), QStringLiteral("0123456789"));
    QCOMPARE(akaun["alamatrumah"].toString(), QStringLiteral("LOT 12 KG BUKIT TAMBIRAH"));
    QCOMPARE(akaun["bandar"].toString(), QStringLiteral("KAJANG"));
    QCOMPARE(akaun["negeriid"].toString(), QStringLiteral("SELANGOR"));
    QCOMPARE(akaun["poskod"].toString(), QStringLiteral("43000"));
    QCOMPARE(akaun["lastyuran"].toString(), shortToday);
    QCOMPARE(akaun["tahunyuran"].toString(), tahunyuran);
    QCOMPARE(akaun["statuskeahlianid"].toString(), QStringLiteral("AKTIF"));
    QCOMPARE(akaun["tarikhdaftar"].toString(), DateText::iso(today));
    QCOMPARE(akaun["catat"].toString(), QStringLiteral("Bayar tunai"));

    QCOMPARE(count(db, "transaksi"), 1);
    const QVariantMap ledger = row(db, QStringLiteral("select * from transaksi"));
    QCOMPARE(ledger["seqno"].toString(), QStringLiteral("001204"));
    QCOMPARE(ledger["tarikh"].toString(), DateText::iso(today));
    // The ledger line records the new member's fee: masuk 60 on bakiawal 1000.5 gives bakiakhir
    // 1060.5, with keluar left NULL.
    QCOMPARE(ledger["kod"].toString(), QStringLiteral("YRNB"));
    QCOMPARE(ledger["keterangan"].toString(), QStringLiteral("YURAN AHLI BARU."));
    QCOMPARE(Money::fromDb(ledger["bakiawal"]).toDb(), QStringLiteral("1000.5"));
    QCOMPARE(Money::fromDb(ledger["masuk"]).toDb(), QStringLiteral("60"));
    // Only SQLite's stored text is compared; on MySQL the amount is checked just by value through
    // Money.
    if (!db.isMysql())
        QCOMPARE(ledger["masuk"].toString(), QStringLiteral("60.00")); // the fee's literal text
    QVERIFY(ledger["keluar"].isNull());
    QCOMPARE(Money::fromDb(ledger["bakiakhir"]).toDb(), QStringLiteral("1060.5"));
    QCOMPARE(ledger["usr"].toString(), QStringLiteral("AMINAH SETIAUSAHA"));
    QCOMPARE(ledger["masa"].toString(), DateText::shortDateTime(QDateTime(today, QTime(9, 30))));
    QCOMPARE(ledger["bulan"].toString(), QString::number(month));
    QCOMPARE(ledger["tahun"].toString(), QStringLiteral("2024"));
    QCOMPARE(ledger["ahli"].toString(), QStringLiteral("ALI BIN ABU"));
    // A cash save stores the empty text as the bank flag, never NULL.
    QCOMPARE(ledger["bank"].toString(), bankFlag);
    QVERIFY(!ledger["bank"].isNull());

    const QVariantMap p = params(db);
    // akaunid_last becomes 57 and last_seqno 1204; noahlilast holds the seven digits without the
    // K. jumlahmasuk grows by the fee, 5000 + 60 = 5060, and bakisemasa equals the ledger's
    // bakiakhir.
    QCOMPARE(p["akaunid_last"].toLongLong(), 57);
    QCOMPARE(p["noahlilast"].toString(), QStringLiteral("0000057"));
    QCOMPARE(p["last_seqno"].toLongLong(), 1204);
    QCOMPARE(Money::fromDb(p["jumlahmasuk"]).toDb(), QStringLiteral("5060"));
    QCOMPARE(Money::fromDb(p["bakisemasa"]).toDb(), QStringLiteral("1060.5"));
    QCOMPARE(Money::fromDb(p["jumlahkeluar"]).toDb(), QStringLiteral("250"));
}

void TestRegisterStore::textsAreStoredIntact()
{
    const TestClock clock(2024, 3, 1);
    TestDatabase t(KHAIRAT_BACKEND());
    // The apostrophes in the name and address check that texts reach ahli, akaun and the ledger's
    // ahli column unaltered.
    RegisterStore::NewHousehold h = household(QStringLiteral("850101-10-5011"), QStringLiteral("MAT O'NEIL"));
    h.alamatrumah = QStringLiteral("NO 5 JALAN D'MELOR");
    h.notelefon = QString(); // left empty
    h.catat = QString();
    QVERIFY(RegisterStore(t.db()).registerHousehold(h, clerkIn(2024, 3)).committed);

    const QVariantMap head =
        row(t.db(), QStringLiteral("select nama from ahli where nama = ?"), {"MAT O'NEIL"});
    QCOMPARE(head["nama"].toString(), QStringLiteral("MAT O'NEIL"));
    const QVariantMap akaun = row(t.db(), QStringLiteral("select alamatrumah, notelefon, catat from akaun"));
    QCOMPARE(akaun["alamatrumah"].toString(), QStringLiteral("NO 5 JALAN D'MELOR"));
    // Empty fields are the empty text, not NULL.
    QVERIFY(!akaun["notelefon"].isNull());
    QCOMPARE(akaun["notelefon"].toString(), QString());
    QVERIFY(!akaun["catat"].isNull());
    QCOMPARE(row(t.db(), QStringLiteral("select ahli from transaksi"))["ahli"].toString(),
             QStringLiteral("MAT O'NEIL"));
}

void TestRegisterStore::failedLedgerInsertLeavesNothingAndIdsStayEqual()
{
    const TestClock clock(2024, 3, 1);
    TestDatabase t(KHAIRAT_BACKEND());
    const Database &db = t.db();
    setCounters(db, 56, 56, 1203);
    setMoney(db, QStringLiteral("1000.5"), QStringLiteral("5000"));
    const QVariantMap before = params(db);
    const RegisterStore store(db);

    // Makes any insert into transaksi fail, so the save fails with the trigger's message in
    // Saved.error.
    refuseInserts(db, QStringLiteral("transaksi"));
    const RegisterStore::Saved failed = store.registerHousehold(
        household(QStringLiteral("850101-10-5011"), QStringLiteral("ALI")), clerkIn(2024, 3));
    QVERIFY(!failed.committed);
    QVERIFY(failed.error.contains(QLatin1String("insert refused")));
    // No table and no counter keeps anything from the failed save, so all of its writes were
    // rolled back together.
    QCOMPARE(count(db, "ahli"), 0);
    QCOMPARE(count(db, "akaun"), 0);
    QCOMPARE(count(db, "transaksi"), 0);
    QCOMPARE(params(db), before);

    // The numbers the failed save took are given out again, to both tables alike (an
    // auto-numbered akaun.id would have moved on past the rolled-back row).
    acceptInserts(db, QStringLiteral("transaksi"));
    const RegisterStore::Saved saved = store.registerHousehold(
        household(QStringLiteral("850101-10-5011"), QStringLiteral("ALI")), clerkIn(2024, 3));
    QVERIFY2(saved.committed, qPrintable(saved.error));
    QCOMPARE(saved.akaunid, 57);
    QCOMPARE(row(db, QStringLiteral("select id from akaun"))["id"].toLongLong(), 57);
    QCOMPARE(row(db, QStringLiteral("select akaunid from ahli"))["akaunid"].toLongLong(), 57);
    QCOMPARE(row(db, QStringLiteral("select seqno from transaksi"))["seqno"].toString(),
             QStringLiteral("001204"));

    // A further save takes 58 in both tables, so the two ids stay in step after a rollback too.
    const RegisterStore::Saved next = store.registerHousehold(
        household(QStringLiteral("860202-10-5022"), QStringLiteral("ABU")), clerkIn(2024, 3));
    QVERIFY2(next.committed, qPrintable(next.error));
    QCOMPARE(row(db, QStringLiteral("select id from akaun where iclink = ?"), {"860202-10-5022"})["id"]
                 .toLongLong(),
             58);
    QCOMPARE(row(db, QStringLiteral("select akaunid from ahli where nokadpengenalan = ?"),
                 {"860202-10-5022"})["akaunid"]
                 .toLongLong(),
             58);
}

void TestRegisterStore::householdIdSkipsNumbersAlreadyTaken_data()
{
    QTest::addColumn<QString>("taken");
    QTest::addColumn<qint64>("expected");
    // The counter is at 56 but 60 is in use, so the save takes 61, one past the highest id in use,
    // rather than 57. With nothing taken, the counter's 57 stands.
    QTest::newRow("household row past the counter") << "akaun" << qint64(61);
    QTest::newRow("persons past the counter") << "ahli" << qint64(61);
    QTest::newRow("counter ahead of both") << "" << qint64(57);
}

void TestRegisterStore::householdIdSkipsNumbersAlreadyTaken()
{
    QFETCH(QString, taken);
    QFETCH(qint64, expected);
    const TestClock clock(2024, 3, 1);
    TestDatabase t(KHAIRAT_BACKEND());
    const Database &db = t.db();
    // A database kept before: the counter says 56, but number 60 is in use already.
    setCounters(db, 56, 56, 10);
    // The ahli case has no akaun row at 60, so it shows that persons' akaunid values are checked
    // as well as akaun ids.
    if (taken == QLatin1String("akaun"))
        db.exec(QStringLiteral("insert into akaun (id, iclink, noahli) values (?,?,?)"),
                {60, "700101-10-5000", "K0000040"});
    else if (taken == QLatin1String("ahli"))
        db.exec(
            QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid) values (?,?,?,?)"),
            {"700101-10-5000", "60", "LAMA", "ANAK"});

    const RegisterStore::Saved saved = RegisterStore(db).registerHousehold(
        household(QStringLiteral("850101-10-5011"), QStringLiteral("ALI")), clerkIn(2024, 3));
    QVERIFY2(saved.committed, qPrintable(saved.error));
    QCOMPARE(saved.akaunid, expected);
    QCOMPARE(row(db, QStringLiteral("select id from akaun where iclink = ?"), {"850101-10-5011"})["id"]
                 .toLongLong(),
             expected);
    QCOMPARE(row(db, QStringLiteral("select akaunid from ahli where nokadpengenalan = ?"),
                 {"850101-10-5011"})["akaunid"]
                 .toLongLong(),
             expected);
    // The counter records the id actually taken, 61 in the first two rows.
    QCOMPARE(params(db)["akaunid_last"].toLongLong(), expected);
    QCOMPARE(saved.noahli, QStringLiteral("K0000057")); // member numbers are not affected
}

void TestRegisterStore::registeredIcIsRefusedBySave()
{
    const TestClock clock(2024, 3, 1);
    TestDatabase t(KHAIRAT_BACKEND());
    const Database &db = t.db();
    const RegisterStore store(db);
    // The first save commits normally; its params row is the baseline for the refused one.
    QVERIFY(store
                .registerHousehold(household(QStringLiteral("850101-10-5011"), QStringLiteral("ALI")),
                                   clerkIn(2024, 3))
                .committed);
    const QVariantMap before = params(db);

    // The same IC with another name is refused. The error names the IC, and the counts and params
    // stay as they were after the first save.
    const RegisterStore::Saved again = store.registerHousehold(
        household(QStringLiteral("850101-10-5011"), QStringLiteral("ALI 2")), clerkIn(2024, 3));
    QVERIFY(!again.committed);
    QVERIFY(again.error.contains(QLatin1String("850101-10-5011")));
    QCOMPARE(count(db, "ahli"), 1);
    QCOMPARE(count(db, "akaun"), 1);
    QCOMPARE(count(db, "transaksi"), 1);
    QCOMPARE(params(db), before);
}

void TestRegisterStore::heirJoinsChosenHousehold()
{
    const TestClock clock(2024, 6, 3);
    TestDatabase t(KHAIRAT_BACKEND());
    const Database &db = t.db();
    setCounters(db, 1232, 1233, 10);
    const RegisterStore store(db);
    QVERIFY(store
                .registerHousehold(household(QStringLiteral("850101-10-5011"), QStringLiteral("ALI")),
                                   clerkIn(2024, 6))
                .committed);
    const QVariantMap headBefore = row(db, QStringLiteral("select * from ahli"));

    RegisterStore::Heir heir;
    heir.ic = QStringLiteral("150505-10-5022");
    // akaunid arrives with a leading space and icketua with a trailing one; addHeir stores the
    // number 1234 and the trimmed IC.
    heir.akaunid = QStringLiteral(" 1234");
    heir.nama = QStringLiteral("NUR D'NIA");
    heir.umur = QStringLiteral("9");
    heir.pertalianid = QStringLiteral("ANAK");
    heir.icketua = QStringLiteral("850101-10-5011 "); // as taken from a list entry
    // addHeir returns nothing; a failure would come as a DbError, as duplicateHeirIsRefused shows.
    store.addHeir(heir);

    const QVariantMap saved =
        row(db, QStringLiteral("select * from ahli where nokadpengenalan = ?"), {heir.ic});
    QCOMPARE(saved["akaunid"].toLongLong(), 1234);
    QCOMPARE(saved["nama"].toString(), QStringLiteral("NUR D'NIA"));
    QCOMPARE(saved["umur"].toString(), QStringLiteral("9"));
    QCOMPARE(saved["pertalianid"].toString(), QStringLiteral("ANAK"));
    QCOMPARE(saved["date_created"].toString(), DateText::shortDate(QDate(2024, 6, 3)));
    QCOMPARE(saved["icketua"].toString(), QStringLiteral("850101-10-5011"));
    // The head is stored with generasi "0", but an heir is stored with generasi NULL.
    QVERIFY(saved["generasi"].isNull());
    QVERIFY(saved["trkpindahmilik"].isNull());
    // The head's row is unchanged and no akaun row is added, so adding an heir writes only the new
    // person.
    QCOMPARE(row(db, QStringLiteral("select * from ahli where nokadpengenalan = ?"), {"850101-10-5011"}),
             headBefore);
    QCOMPARE(count(db, "akaun"), 1);
}

void TestRegisterStore::duplicateHeirIsRefused()
{
    TestDatabase t(KHAIRAT_BACKEND());
    const Database &db = t.db();
    RegisterStore::Heir heir;
    heir.ic = QStringLiteral("150505-10-5022");
    heir.akaunid = QStringLiteral("1");
    heir.nama = QStringLiteral("NUR");
    heir.pertalianid = QStringLiteral("ANAK");
    heir.icketua = QStringLiteral("850101-10-5011");
    // An akaun row with id 1 is put in first, matching heir.akaunid and icketua.
    db.exec(QStringLiteral("insert into akaun (id, iclink) values (?,?)"), {1, heir.icketua});
    const RegisterStore store(db);
    store.addHeir(heir);
    heir.nama = QStringLiteral("NUR LAIN");
    // A second addHeir with the same IC throws DbError and leaves the first row, named "NUR", as
    // it was.
    QVERIFY_THROWS_EXCEPTION(DbError, store.addHeir(heir));
    QCOMPARE(count(db, "ahli"), 1);
    QCOMPARE(row(db, QStringLiteral("select nama from ahli"))["nama"].toString(), QStringLiteral("NUR"));
}

QTEST_GUILESS_MAIN(TestRegisterStore)
#include "tst_registerstore.moc"
