/*
 * Seeds a TestDatabase through the stores with one household, its heir and a second user. It then
 * runs one named save from the saves() table and reads the newest jejak row: its action, table,
 * key, member IC, posting seqno, and the JSON before and after. The same saves are replayed with a
 * trigger that refuses every jejak insert, to show that the whole save is undone. A window case
 * logs in and pays a fee through the fee page. After each save, AuditTrail::verify must report no
 * broken line and no posting without its line.
 */
#include "cashbook/cashbook.h"
#include "core/datetext.h"
#include "db/audittrail.h"
#include "deaths/deathstore.h"
#include "members/headliststore.h"
#include "members/registerstore.h"
#include "support/loggedinwindow.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "ui/popupcombobox.h"
#include "users/userstore.h"

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTest>
#include <functional>

// Every save of the stores behind the pages leaves exactly its line in the audit trail, with the
// values before and after, in the save's own transaction.
class TestTrailSaves : public QObject {
    Q_OBJECT
private slots:
    // Global data: each test function runs once for every backend row.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void everySaveLeavesItsLine_data();
    void everySaveLeavesItsLine();
    void aSaveWhoseLineFailsLeavesNothing_data();
    void aSaveWhoseLineFailsLeavesNothing();
    void aFailedSaveLeavesNoLine();
    void theLoginAndAPaymentAtTheDesk();
};

namespace {
// ICs of the seeded head and heir, and of the clerk used as session and trail user; Password and
// Initial are SITI's password and the initial password passed to the stores.
const QString Head = QStringLiteral("700101-10-5001");
const QString Heir = QStringLiteral("150505-10-5022");
const QString Clerk = QStringLiteral("800101105001");
const QString Password = QStringLiteral("Rahsia!99");
const QString Initial = QStringLiteral("khairat123");

// A level-"1" session in March 2025, matching the year of the clock the tests set.
Session clerk()
{
    Session s;
    s.tahunsemasa = 2025;
    s.bulan = 3;
    s.userLogin = QStringLiteral("AMINAH");
    s.userLevel = QStringLiteral("1");
    s.userIc = Clerk;
    return s;
}

// One household with its head and an heir, a note, and a user: written through the stores.
void seed(const Database &db)
{
    // The clerk is set as trail user on this connection before any save.
    AuditTrail::setUser(db, Clerk);
    RegisterStore store(db);
    RegisterStore::NewHousehold h;
    h.ic = Head;
    h.nama = QStringLiteral("ALI BIN ABU");
    h.umur = QStringLiteral("55");
    h.notelefon = QStringLiteral("012-3456789");
    h.alamatrumah = QStringLiteral("LOT 1 KAMPUNG TAMBIRAH");
    h.bandar = QStringLiteral("KAJANG");
    h.negeriid = QStringLiteral("SELANGOR");
    h.poskod = QStringLiteral("43000");
    h.catat = QStringLiteral("ALAMAT LAMA");
    // The household becomes akaun 1, which the heir row, the saves and the expected keys all refer
    // to.
    const RegisterStore::Saved saved = store.registerHousehold(h, clerk());
    if (!saved.committed)
        throw std::runtime_error(saved.error.toStdString());
    store.addHeir({Heir, QString::number(saved.akaunid), QStringLiteral("NUR"), QStringLiteral("10"),
                   QStringLiteral("ANAK"), Head});
    if (UserStore(db).add({QStringLiteral("900202105002"), QStringLiteral("SITI"),
                           QStringLiteral("BENDAHARI"), QStringLiteral("013"),
                           QStringLiteral("siti@contoh.my")},
                          Initial) != UserStore::AddResult::Added)
        throw std::runtime_error("user not added");
    // SITI is added with Initial and then given Password, so the login in saves() uses Password.
    UserStore(db).setPassword(QStringLiteral("900202105002"), Password);
}

qint64 lineCount(const Database &db)
{
    // Number of trail lines, or -1 when the count returns no row.
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM jejak"));
    return q.next() ? q.value(0).toLongLong() : -1;
}

QVariantMap json(const QString &text)
{
    // Parses a trail column as a JSON object; text that is not an object gives an empty map, and
    // every expected key then fails its comparison.
    return QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap();
}

using Save = std::function<void(const Database &)>;

// Builds a death registration from what DeathStore::find returns for ic, with a fixed plot,
// cemetery and a payout of 50; throws when the IC is not found.
DeathStore::Registration deathOf(const Database &db, const QString &ic, const QString &newHead)
{
    const std::optional<DeathStore::Found> found = DeathStore(db).find(ic);
    if (!found)
        throw std::runtime_error("not found");
    DeathStore::Registration r;
    r.deceased = found->person;
    r.newHead = newHead;
    r.lotkubor = QStringLiteral("A12");
    r.perkuburan = QStringLiteral("TANAH PERKUBURAN TAMBIRAH");
    r.payout = Money::fromWhole(50);
    return r;
}

// Posts 20 dated 4 March 2025 in the given direction through CashBook, and turns a refused posting
// into a DbError so callers see the failure as an exception.
void post(const Database &db, CashBook::Direction direction, const QString &kod)
{
    CashBook::Posting p;
    p.direction = direction;
    p.kod = kod;
    p.keterangan = QStringLiteral("DERMA SURAU");
    p.amount = Money::fromWhole(20);
    p.tarikh = QDate(2025, 3, 4);
    const CashBook::Result r = CashBook(db).post(p, clerk());
    if (!r.committed)
        throw DbError(r.error);
}

QMap<QString, Save> &saves()
{
    // Each entry performs one save on the seeded books and throws when it is refused; the map is
    // built once and shared by both data-driven tests, whose rows use its keys.
    static QMap<QString, Save> all = {
        {"new household",
         [](const Database &db) {
             RegisterStore::NewHousehold h;
             h.ic = QStringLiteral("650505-10-5055");
             h.nama = QStringLiteral("AHMAD");
             h.umur = QStringLiteral("60");
             h.alamatrumah = QStringLiteral("LOT 9");
             const RegisterStore::Saved s = RegisterStore(db).registerHousehold(h, clerk());
             if (!s.committed)
                 throw DbError(s.error);
         }},
        {"heir",
         [](const Database &db) {
             // The new heir joins akaun 1 under the seeded head.
             RegisterStore(db).addHeir({QStringLiteral("180808-10-5088"), QStringLiteral("1"),
                                        QStringLiteral("ADAM"), QStringLiteral("7"), QStringLiteral("CUCU"),
                                        Head});
         }},
        {"update",
         [](const Database &db) {
             RegisterStore store(db);
             // The first heir is the seeded NUR, as the expected before value ahli.2.nama shows;
             // only her name and the head's phone change.
             QList<RegisterStore::HeirRow> heirs = store.heirsOf(Head);
             heirs[0].nama = QStringLiteral("NUR AINI");
             store.updateHousehold(Head,
                                   {QStringLiteral("019-8765432"), QStringLiteral("LOT 1 KAMPUNG TAMBIRAH"),
                                    QStringLiteral("KAJANG"), QStringLiteral("43000"),
                                    QStringLiteral("ALAMAT LAMA")},
                                   heirs);
         }},
        {"status",
         [](const Database &db) {
             // Sets the fee date, year 2023 and TIDAK AKTIF on the head's account.
             RegisterStore(db).setFeeStatus(
                 Head, {QStringLiteral("01/01/2023"), QStringLiteral("2023"), QStringLiteral("TIDAK AKTIF")});
         }},
        {"heir deletion", [](const Database &db) { RegisterStore(db).deleteHeir(Heir); }},
        {"note", [](const Database &db) { RegisterStore(db).clearNote(Head); }},
        {"change of head",
         [](const Database &db) { RegisterStore(db).changeHead(QStringLiteral("1"), Head, Heir); }},
        {"death of an heir",
         [](const Database &db) {
             // An heir's death names no new head.
             const DeathStore::Result r = DeathStore(db).registerDeath(deathOf(db, Heir, QString()), clerk());
             if (!r.committed)
                 throw DbError(r.error);
         }},
        {"death of a head",
         [](const Database &db) {
             // The head's death makes the heir the new head.
             const DeathStore::Result r = DeathStore(db).registerDeath(deathOf(db, Head, Heir), clerk());
             if (!r.committed)
                 throw DbError(r.error);
         }},
        {"death purge",
         [](const Database &db) {
             // The purge needs a 2024 death to remove; this row goes straight into the table,
             // outside the stores, so only purgeYear writes a trail line.
             db.exec(
                 QStringLiteral("INSERT INTO kematian (icmati, nama, tahunmati) VALUES ('400101-10-5000', "
                                "'HAJI ALI', '2024')"));
             DeathStore(db).purgeYear(QStringLiteral("2024"));
         }},
        {"other income",
         [](const Database &db) { post(db, CashBook::Direction::Receipt, QStringLiteral("DRMA")); }},
        {"expenditure",
         [](const Database &db) { post(db, CashBook::Direction::Payment, QStringLiteral("UPAH")); }},
        {"fee",
         [](const Database &db) {
             // As the fee page posts it.
             CashBook::Posting p;
             // As on the fee page: between runs inside the posting and marks the fee paid, keeping
             // the trail line that markFeePaid returns, and trail hands that line back, so the
             // expected line is on akaun 1 and carries the posting's seqno.
             p.kod = QStringLiteral("YRNT");
             p.keterangan = QStringLiteral("YURAN KHAIRAT TAHUNAN (SAMB)");
             p.amount = Money::fromWhole(50);
             p.tarikh = QDate(2025, 3, 4);
             p.ahli = QStringLiteral("ALI BIN ABU");
             TrailLine line;
             // Both callbacks refer to line by reference, so they have to run within this post
             // call.
             p.between = [&](const Database &on, const CashBook::Totals &) {
                 line = RegisterStore::markFeePaid(on, Head, QStringLiteral("04/03/2025"),
                                                   QStringLiteral("2026"));
             };
             p.trail = [&] { return line; };
             const CashBook::Result r = CashBook(db).post(p, clerk());
             if (!r.committed)
                 throw DbError(r.error);
         }},
        {"user added",
         [](const Database &db) {
             // ZAINAL is added with no phone or email and with the initial password.
             UserStore(db).add({QStringLiteral("910303105003"), QStringLiteral("ZAINAL"),
                                QStringLiteral("AJK"), QString(), QString()},
                               Initial);
         }},
        {"user deleted", [](const Database &db) { UserStore(db).remove(QStringLiteral("900202105002")); }},
        {"password changed",
         [](const Database &db) {
             UserStore(db).setPassword(QStringLiteral("900202105002"), QStringLiteral("Baru#2025"));
         }},
        {"login",
         [](const Database &db) {
             UserStore users(db);
             // The login must succeed with SITI's password before recordLogin stamps 4 March 2025
             // at 10:00.
             if (users.checkLogin(QStringLiteral("900202105002"), Password, Initial).result !=
                 UserStore::LoginResult::Success)
                 throw std::runtime_error("login refused");
             users.recordLogin(QStringLiteral("900202105002"), QStringLiteral("04/03/2025 10:00:00"));
         }},
        {"failed login",
         [](const Database &db) {
             // A wrong password; its result is ignored, since only the line it leaves is checked.
             UserStore(db).checkLogin(QStringLiteral("900202105002"), QStringLiteral("salah"), Initial);
         }},
    };
    return all;
}
} // namespace

void TestTrailSaves::everySaveLeavesItsLine_data()
{
    // Per save: the expected action, table, key, member IC (empty when none), whether it posted to
    // transaksi, and keys that the JSON before and after must hold with these values.
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("tindakan");
    QTest::addColumn<QString>("jadual");
    QTest::addColumn<QString>("kunci");
    QTest::addColumn<QString>("icahli");
    QTest::addColumn<bool>("posted");
    QTest::addColumn<QVariantMap>("sebelum"); // these values at least
    QTest::addColumn<QVariantMap>("selepas");
    using M = QVariantMap;
    // The seed made akaun 1, so the new household is key 2 with noahli K0000002, active for the
    // clock's year 2025.
    QTest::newRow("new household") << "new household"
                                   << "DAFTAR AHLI"
                                   << "akaun"
                                   << "2"
                                   << "650505-10-5055" << true << M{}
                                   << M{{"noahli", "K0000002"},
                                        {"nama", "AHMAD"},
                                        {"alamatrumah", "LOT 9"},
                                        {"statuskeahlianid", "AKTIF"},
                                        {"tahunyuran", "2025"}};
    QTest::newRow("heir") << "heir"
                          << "DAFTAR WARIS"
                          << "ahli"
                          << "180808-10-5088"
                          << "180808-10-5088" << false << M{}
                          << M{{"nama", "ADAM"},
                               {"pertalianid", "CUCU"},
                               {"icketua", Head},
                               {"akaunid", "1"}};
    QTest::newRow("update") << "update"
                            << "UBAH AHLI"
                            << "akaun"
                            << "1" << Head << false << M{{"notelefon", "012-3456789"}, {"ahli.2.nama", "NUR"}}
                            << M{{"notelefon", "019-8765432"},
                                 {"ahli.2.nama", "NUR AINI"},
                                 {"ahli.2.nokadpengenalan", Heir}};
    QTest::newRow("status") << "status"
                            << "UBAH STATUS"
                            << "akaun"
                            << "1" << Head << false
                            << M{{"statuskeahlianid", "AKTIF"}, {"tahunyuran", "2025"}}
                            << M{{"statuskeahlianid", "TIDAK AKTIF"},
                                 {"tahunyuran", "2023"},
                                 {"lastyuran", "01/01/2023"}};
    QTest::newRow("heir deletion") << "heir deletion"
                                   << "PADAM WARIS"
                                   << "ahli" << Heir << Heir << false
                                   << M{{"nama", "NUR"}, {"pertalianid", "ANAK"}, {"icketua", Head}} << M{};
    QTest::newRow("note") << "note"
                          << "PADAM CATATAN"
                          << "akaun"
                          << "1" << Head << false << M{{"catat", "ALAMAT LAMA"}} << M{{"catat", ""}};
    QTest::newRow("change of head") << "change of head"
                                    << "TUKAR KETUA"
                                    << "akaun"
                                    << "1" << Heir << false
                                    << M{{"iclink", Head}, {"ketua.nama", "ALI BIN ABU"}}
                                    << M{{"iclink", Heir}, {"ketua.nama", "NUR"}};
    QTest::newRow("death of an heir")
        << "death of an heir"
        << "DAFTAR KEMATIAN"
        << "kematian" << Heir << Heir << true << M{{"nama", "NUR"}, {"pertalianid", "ANAK"}}
        << M{{"icmati", Heir}, {"lotkubor", "A12"}, {"jum_khairat", "050.00"}};
    QTest::newRow("death of a head") << "death of a head"
                                     << "DAFTAR KEMATIAN"
                                     << "kematian" << Head << Head << true
                                     << M{{"nama", "ALI BIN ABU"}, {"pertalianid", "KETUA"}}
                                     << M{{"icmati", Head}, {"ketuabaru", Heir}};
    QTest::newRow("death purge") << "death purge"
                                 << "PADAM KEMATIAN"
                                 << "kematian"
                                 << "2024"
                                 << "" << false
                                 << M{{"bilangan", "1"}, {"kematian", "400101-10-5000 HAJI ALI"}} << M{};
    // A receipt of 20 on an opening balance of 60 closes at 80; the new posting is seqno 000002.
    QTest::newRow("other income")
        << "other income"
        << "TERIMA WANG"
        << "transaksi"
        << "000002"
        << "" << true << M{} << M{{"kod", "DRMA"}, {"masuk", "20"}, {"bakiawal", "60"}, {"bakiakhir", "80"}};
    // The same 20 paid out of 60 leaves 40.
    QTest::newRow("expenditure") << "expenditure"
                                 << "KELUAR WANG"
                                 << "transaksi"
                                 << "000002"
                                 << "" << true << M{}
                                 << M{{"kod", "UPAH"}, {"keluar", "20"}, {"bakiakhir", "40"}};
    // The fee moves the head's paid year from 2025 to 2026 with the payment date, and it posts, so
    // its line carries the posting's seqno.
    QTest::newRow("fee") << "fee"
                         << "BAYAR YURAN"
                         << "akaun"
                         << "1" << Head << true << M{{"tahunyuran", "2025"}, {"statuskeahlianid", "AKTIF"}}
                         << M{{"tahunyuran", "2026"}, {"lastyuran", "04/03/2025"}};
    QTest::newRow("user added") << "user added"
                                << "TAMBAH PENGGUNA"
                                << "user"
                                << "910303105003"
                                << "" << false << M{}
                                << M{{"nama", "ZAINAL"}, {"jawatan", "AJK"}, {"level", "3"}};
    QTest::newRow("user deleted") << "user deleted"
                                  << "PADAM PENGGUNA"
                                  << "user"
                                  << "900202105002"
                                  << "" << false << M{{"nama", "SITI"}, {"jawatan", "BENDAHARI"}} << M{};
    // No before or after value is required; the line must exist, and the scan for secrets below
    // keeps the password out of it.
    QTest::newRow("password changed") << "password changed"
                                      << "TUKAR KATALALUAN"
                                      << "user"
                                      << "900202105002"
                                      << "" << false << M{} << M{};
    QTest::newRow("login") << "login"
                           << "LOG MASUK"
                           << "user"
                           << "900202105002"
                           << "" << false << M{} << M{{"lastlogin", "04/03/2025 10:00:00"}};
    // One wrong password shows as gagallogin 1 in the after values.
    QTest::newRow("failed login") << "failed login"
                                  << "LOG MASUK GAGAL"
                                  << "user"
                                  << "900202105002"
                                  << "" << false << M{} << M{{"gagallogin", "1"}};
}

void TestTrailSaves::everySaveLeavesItsLine()
{
    QFETCH(QString, save);
    QFETCH(QString, tindakan);
    QFETCH(QString, jadual);
    QFETCH(QString, kunci);
    QFETCH(QString, icahli);
    QFETCH(bool, posted);
    QFETCH(QVariantMap, sebelum);
    QFETCH(QVariantMap, selepas);
    TestClock clock(2025, 3, 4);
    TestDatabase t(KHAIRAT_BACKEND());
    seed(t.db());
    const qint64 before = lineCount(t.db());

    // An unknown save name gives an empty std::function, and calling that throws
    // std::bad_function_call.
    saves().value(save)(t.db());

    // Exactly one line more than after the seed.
    QCOMPARE(lineCount(t.db()), before + 1);
    QSqlQuery q =
        t.db().exec(QStringLiteral("SELECT tindakan, jadual, kunci, icahli, seqno, sebelum, selepas, "
                                   "icpengguna, meja FROM jejak ORDER BY id DESC LIMIT 1"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), tindakan);
    QCOMPARE(q.value(1).toString(), jadual);
    QCOMPARE(q.value(2).toString(), kunci);
    QCOMPARE(q.value(3).toString(), icahli);
    // Posting saves must name the newest transaksi seqno; other saves leave seqno empty.
    if (posted) {
        // The line names the ledger row the same save posted.
        QSqlQuery last = t.db().exec(QStringLiteral("SELECT MAX(seqno) FROM transaksi"));
        QVERIFY(last.next());
        QCOMPARE(q.value(4).toString(), last.value(0).toString());
    } else {
        QVERIFY(q.value(4).toString().isEmpty());
    }
    const QVariantMap was = json(q.value(5).toString()), is = json(q.value(6).toString());
    // Only the listed keys are compared, so extra keys in the JSON are allowed; a missing key
    // reads as an empty string and fails.
    for (auto it = sebelum.cbegin(); it != sebelum.cend(); ++it)
        QCOMPARE(was.value(it.key()).toString(), it.value().toString());
    for (auto it = selepas.cbegin(); it != selepas.cend(); ++it)
        QCOMPARE(is.value(it.key()).toString(), it.value().toString());
    QVERIFY(!q.value(7).toString().isEmpty());
    QVERIFY(!q.value(8).toString().isEmpty());

    // No password nor hash in any line, whatever the save.
    QSqlQuery all = t.db().exec(QStringLiteral("SELECT sebelum, selepas FROM jejak"));
    // Every jejak line, the seed's included, is scanned for the plain passwords, an argon2 hash
    // prefix and the word password.
    while (all.next()) {
        const QString text = all.value(0).toString() + all.value(1).toString();
        for (const QString &secret :
             {Password, Initial, QStringLiteral("Baru#2025"), QStringLiteral("$argon2")})
            QVERIFY2(!text.contains(secret), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("password")), qPrintable(text));
    }
    // The trail as a whole must verify: brokenAt 0 means no broken line, and every posting seqno
    // must have its line.
    const AuditTrail::Verdict v = AuditTrail::verify(t.db());
    QVERIFY2(v.brokenAt == 0, qPrintable(v.why));
    QVERIFY(v.untrailedSeqnos.isEmpty());
}

void TestTrailSaves::aSaveWhoseLineFailsLeavesNothing_data()
{
    QTest::addColumn<QString>("save");
    // One row per saves() key, so any save added to the map is covered here as well.
    for (const QString &name : saves().keys())
        QTest::newRow(qPrintable(name)) << name;
}

// The line is written in the save's transaction: when it cannot be, nothing of the save stays.
void TestTrailSaves::aSaveWhoseLineFailsLeavesNothing()
{
    QFETCH(QString, save);
    TestClock clock(2025, 3, 4);
    TestDatabase t(KHAIRAT_BACKEND());
    seed(t.db());
    // Every row of the seven tables as table:cell|cell text; comparing the snapshots before and
    // after shows whether anything of the save stayed.
    const auto dump = [&] {
        QStringList rows;
        for (const char *table : {"user", "akaun", "ahli", "kematian", "transaksi", "params", "jejak"}) {
            QSqlQuery q = t.db().exec(QStringLiteral("SELECT * FROM `%1`").arg(table));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                rows << table + QLatin1Char(':') + cells.join(u'|');
            }
        }
        return rows;
    };
    // Run through saves(), the purge would insert this row itself and keep it after the failure;
    // inserting it before the snapshot puts it in the baseline, and purgeYear is called directly
    // below.
    if (save == QLatin1String("death purge")) // its own row first, as the save's set-up
        t.db().exec(QStringLiteral("INSERT INTO kematian (icmati, nama, tahunmati) VALUES ('400101-10-5000', "
                                   "'HAJI ALI', '2024')"));
    const QStringList before = dump();
    // The trigger makes every jejak insert fail, with SIGNAL on MySQL and RAISE(ABORT) on SQLite.
    if (t.isMysql())
        t.db().exec(QStringLiteral("CREATE TRIGGER refuse_jejak BEFORE INSERT ON jejak FOR EACH ROW "
                                   "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'insert refused'"));
    else
        t.db().exec(QStringLiteral("CREATE TRIGGER refuse_jejak BEFORE INSERT ON jejak BEGIN "
                                   "SELECT RAISE(ABORT, 'insert refused'); END"));
    bool failed = false;
    try {
        if (save == QLatin1String("death purge"))
            DeathStore(t.db()).purgeYear(QStringLiteral("2024"));
        else
            saves().value(save)(t.db());
    } catch (const std::exception &) {
        failed = true;
    }
    QVERIFY(failed);
    t.db().exec(QStringLiteral("DROP TRIGGER refuse_jejak"));
    QCOMPARE(dump(), before);
    // Auto-commit must be back on, so the failed save left no transaction open.
    QVERIFY(t.autoCommitOn());
}

// A save refused for its own reason writes no line either.
void TestTrailSaves::aFailedSaveLeavesNoLine()
{
    TestClock clock(2025, 3, 4);
    TestDatabase t(KHAIRAT_BACKEND());
    seed(t.db());
    const qint64 before = lineCount(t.db());
    // Adding an heir who is already registered is refused with a DbError.
    QVERIFY_THROWS_EXCEPTION(
        DbError, RegisterStore(t.db()).addHeir({Heir, QStringLiteral("1"), QStringLiteral("NUR"),
                                                QStringLiteral("10"), QStringLiteral("ANAK"), Head}));
    // Deleting an unknown heir throws; changing the head to an unknown IC returns false instead of
    // throwing.
    QVERIFY_THROWS_EXCEPTION(DbError, RegisterStore(t.db()).deleteHeir(QStringLiteral("111111-11-1111")));
    QVERIFY(!RegisterStore(t.db()).changeHead(QStringLiteral("1"), Head, QStringLiteral("111111-11-1111")));
    // None of the three refusals added a line.
    QCOMPARE(lineCount(t.db()), before);
}

// Through the real login window and the fee page: the login's line, then the payment's, both
// of the logged-in user.
void TestTrailSaves::theLoginAndAPaymentAtTheDesk()
{
    TestClock clock(2025, 3, 4);
    // Logs in at level "2" through the login window; the LOG MASUK line checked at the end comes
    // from this login.
    LoggedInWindow desk(KHAIRAT_BACKEND(), QStringLiteral("2"));
    // The seed runs before the fee page is opened, so the page's head list includes Head.
    seed(desk.db());
    MainWindow &window = desk.window();
    // MenuItem17 opens the fee page as the current widget of the TC stack.
    window.findChild<QAction *>(QStringLiteral("MenuItem17"))->trigger();
    QWidget *page = window.findChild<QStackedWidget *>(QStringLiteral("TC"))->currentWidget();
    // Changes a combo's selection while its popup is open, closes the popup, and processes events
    // so the page reacts before the next step.
    const auto pick = [page](const char *name, int index) {
        auto *box = page->findChild<PopupComboBox *>(QString::fromLatin1(name));
        QVERIFY(box);
        box->showPopup();
        box->setCurrentIndex(index);
        box->hidePopup();
        QCoreApplication::processEvents();
    };
    auto *heads = page->findChild<PopupComboBox *>(QStringLiteral("c_icketua"));
    int head = -1;
    // The head is found by the IC stored under HeadListStore::IcRole, not by its row position.
    for (int i = 0; i < heads->count(); ++i)
        if (heads->itemData(i, HeadListStore::IcRole).toString() == Head)
            head = i;
    QVERIFY(head >= 0);
    pick("c_icketua", head);
    // The first fee type and year 2026 are chosen before saving.
    pick("c_jenisyuran", 0);
    page->findChild<QLineEdit *>(QStringLiteral("e_tahunyuran"))->setText(QStringLiteral("2026"));
    page->findChild<QPushButton *>(QStringLiteral("bt_saveyuran"))->click();
    QCOMPARE(desk.messages().last(), QStringLiteral("Rekod yuran berjaya dikemaskini"));

    QSqlQuery q = desk.db().exec(QStringLiteral(
        "SELECT tindakan, icpengguna, kunci, seqno, sebelum, selepas FROM jejak ORDER BY id DESC LIMIT 1"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("BAYAR YURAN"));
    // The payment's line is by the level-2 user who logged in, not by the seed's clerk.
    QCOMPARE(q.value(1).toString(), LoggedInWindow::userIc(QStringLiteral("2")));
    QCOMPARE(q.value(2).toString(), QStringLiteral("1"));
    // The payment is posting 000002, and the head's fee year goes from 2025 to 2026.
    QCOMPARE(q.value(3).toString(), QStringLiteral("000002"));
    QCOMPARE(json(q.value(4).toString()).value(QStringLiteral("tahunyuran")).toString(),
             QStringLiteral("2025"));
    QCOMPARE(json(q.value(5).toString()).value(QStringLiteral("tahunyuran")).toString(),
             QStringLiteral("2026"));
    // The first LOG MASUK line is the window's login, by the same user.
    QSqlQuery login = desk.db().exec(
        QStringLiteral("SELECT icpengguna FROM jejak WHERE tindakan = 'LOG MASUK' ORDER BY id"));
    QVERIFY(login.next());
    QCOMPARE(login.value(0).toString(), LoggedInWindow::userIc(QStringLiteral("2")));
}

QTEST_MAIN(TestTrailSaves)
#include "tst_trailsaves.moc"
