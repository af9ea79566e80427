#include "core/money.h"
#include "members/headliststore.h"
#include "members/newhouseholdpage.h"
#include "members/registerstore.h"
#include "members/registertestdata.h"
#include "support/cuttingproxy.h"
#include "support/recordingmessageservice.h"
#include "support/restartableserver.h"
#include "ui/appcontext.h"
#include "ui/failure.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

using namespace registertest;

// The program against a MariaDB server that goes away under it: restarted, killed, idle
// time-out. Saves after the server is back work without reopening anything; a save cut off
// by a crash is told truthfully.
class TestServerRestart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void saveAfterServerComesBack_data();
    void saveAfterServerComesBack();
    void saveAfterIdleTimeout();
    void crashDuringStreamLeavesWholeRegistrationsToldTruly();
    void lostCommitIsSettledTruly_data();
    void lostCommitIsSettledTruly();
    void pageTellsLostConnectionPlainly();

private:
    std::unique_ptr<RestartableServer> m_server;
};

namespace {
RegisterStore::NewHousehold household(const QString &ic, const QString &nama)
{
    RegisterStore::NewHousehold h;
    h.ic = ic;
    h.nama = nama;
    h.umur = QStringLiteral("39");
    h.alamatrumah = QStringLiteral("LOT 12 KG BUKIT TAMBIRAH");
    h.negeriid = QStringLiteral("SELANGOR");
    return h;
}

QString icOf(int i) { return QStringLiteral("8501%1-10-%2").arg(i % 100, 2, 10, QChar(u'0')).arg(i, 4, 10, QChar(u'0')); }
} // namespace

void TestServerRestart::initTestCase()
{
    m_server = std::make_unique<RestartableServer>();
    // Settling a lost commit waits for the server the test brings back.
    Database::setSettleTimeoutMs(60000);
}

void TestServerRestart::cleanupTestCase() { m_server.reset(); }

void TestServerRestart::saveAfterServerComesBack_data()
{
    QTest::addColumn<bool>("crash");
    QTest::addColumn<bool>("keptReadFirst");
    QTest::newRow("clean restart") << false << false;
    QTest::newRow("crash and start") << true << false;
    // The statements the first save kept prepared belong to the old session.
    QTest::newRow("clean restart, kept read first") << false << true;
    QTest::newRow("crash and start, kept read first") << true << true;
}

void TestServerRestart::saveAfterServerComesBack()
{
    QFETCH(bool, crash);
    QFETCH(bool, keptReadFirst);
    const QString name = m_server->createDatabase();
    Database db = m_server->open(name, QStringLiteral("desk"));
    const RegisterStore store(db);
    QVERIFY(store.registerHousehold(household(icOf(1), QStringLiteral("ALI")), clerkIn(2024, 3)).committed);
    QVERIFY(store.feeHousehold(icOf(1)).has_value());

    if (crash)
        m_server->kill();
    else
        m_server->stop();
    m_server->start();

    // A read and a save on the same connection object, as the pages would run them next.
    if (keptReadFirst)
        QVERIFY(store.feeHousehold(icOf(1)).has_value());
    QCOMPARE(HeadListStore(db).heads().size(), 1);
    const RegisterStore::Saved saved =
        store.registerHousehold(household(icOf(2), QStringLiteral("ABU")), clerkIn(2024, 3));
    QVERIFY2(saved.committed, qPrintable(saved.error));
    QCOMPARE(count(db, QStringLiteral("akaun")), 2);
    QVERIFY(store.feeHousehold(icOf(2)).has_value());
    db.close();
}

void TestServerRestart::saveAfterIdleTimeout()
{
    const QString name = m_server->createDatabase();
    m_server->admin(QStringLiteral("SET GLOBAL wait_timeout = 2"));
    Database db = m_server->open(name, QStringLiteral("idle_desk"));
    m_server->admin(QStringLiteral("SET GLOBAL wait_timeout = 28800"));
    QTest::qWait(3000); // the server drops the idle session

    const RegisterStore::Saved saved =
        RegisterStore(db).registerHousehold(household(icOf(3), QStringLiteral("ALI")), clerkIn(2024, 3));
    QVERIFY2(saved.committed, qPrintable(saved.error));
    QCOMPARE(count(db, QStringLiteral("ahli")), 1);
    db.close();
}

// A stream of registrations while the server is killed and started again a few times. Whatever
// each registration was told is what the database holds, and the books agree with themselves.
void TestServerRestart::crashDuringStreamLeavesWholeRegistrationsToldTruly()
{
    const QString name = m_server->createDatabase();
    Database db = m_server->open(name, QStringLiteral("stream_desk"));
    const RegisterStore store(db);

    constexpr int crashes = 3;
    std::atomic<int> attempts{0};
    std::atomic<bool> crashing{true}, streaming{true};
    std::thread crasher([&] {
        for (int c = 0; c < crashes; ++c) {
            const int from = attempts.load() + 15;
            while (attempts.load() < from && streaming)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Somewhere inside a registration, at a different point each time.
            std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(20000)));
            m_server->kill();
            m_server->start();
        }
        crashing = false;
    });

    QSet<QString> toldSaved, toldFailed, unknown;
    int afterLastCrash = 0;
    for (int i = 0; i < 100000 && (attempts.load() < 100 || crashing || afterLastCrash < 10); ++i) {
        const QString nama = QStringLiteral("KETUA %1").arg(i, 4, 10, QChar(u'0'));
        const RegisterStore::Saved saved = store.registerHousehold(household(icOf(100 + i), nama), clerkIn(2024, 3));
        if (saved.committed)
            toldSaved << nama;
        else if (saved.kind == DbError::Kind::OutcomeUnknown)
            unknown << nama;
        else
            toldFailed << nama;
        if (!crashing && saved.committed)
            ++afterLastCrash;
        ++attempts;
    }
    streaming = false;
    crasher.join();
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringList(unknown.values()).join(u',')));
    QVERIFY(attempts.load() >= 100);

    // What the database holds, one household per ledger row and the reverse.
    QSet<QString> heads;
    QSqlQuery h = db.exec(QStringLiteral("select ahli.nama, ahli.akaunid, akaun.id from ahli "
                                         "inner join akaun on ahli.nokadpengenalan = akaun.iclink "
                                         "where ahli.pertalianid = 'KETUA'"));
    while (h.next()) {
        heads << h.value(0).toString();
        QCOMPARE(h.value(1).toLongLong(), h.value(2).toLongLong());
    }
    QCOMPARE(count(db, QStringLiteral("ahli")), heads.size());
    QCOMPARE(count(db, QStringLiteral("akaun")), heads.size());

    QSet<QString> ledger;
    Money balance, received;
    qint64 lastSeqno = 0;
    QSqlQuery t = db.exec(QStringLiteral("select seqno, ahli, bakiawal, masuk, bakiakhir from transaksi order by seqno"));
    while (t.next()) {
        ledger << t.value(1).toString();
        QCOMPARE(t.value(0).toString().toLongLong(), lastSeqno + 1); // no gap, no repeat
        lastSeqno = t.value(0).toString().toLongLong();
        QCOMPARE(Money::fromDb(t.value(2)), balance); // the balance chain is unbroken
        balance = balance + Money::fromDb(t.value(3));
        received = received + Money::fromDb(t.value(3));
        QCOMPARE(Money::fromDb(t.value(4)), balance);
    }
    QCOMPARE(ledger, heads);
    const QVariantMap p = row(db, QStringLiteral("select * from params"));
    QCOMPARE(Money::fromDb(p["bakisemasa"]), balance);
    QCOMPARE(Money::fromDb(p["jumlahmasuk"]), received);
    QCOMPARE(p["last_seqno"].toLongLong(), lastSeqno);

    // Told saved: there; told failed: not there.
    QCOMPARE(heads, toldSaved);
    QVERIFY(!toldFailed.isEmpty()); // the crashes did cut registrations off
    db.close();
}

void TestServerRestart::lostCommitIsSettledTruly_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("saved");
    QTest::newRow("cut after the server committed") << int(CuttingProxy::Cut::AfterCommit) << true;
    QTest::newRow("cut before the commit reached it") << int(CuttingProxy::Cut::BeforeCommit) << false;
}

// The connection goes exactly at the commit: the registration is told saved when the server
// made it, failed when it did not, and the desk goes on working.
void TestServerRestart::lostCommitIsSettledTruly()
{
    QFETCH(int, cut);
    QFETCH(bool, saved);
    const QString name = m_server->createDatabase();
    CuttingProxy proxy(m_server->port());
    Database db = Database::openMysql(QStringLiteral("127.0.0.1"), proxy.port(), name, QStringLiteral("root"),
                                      QString(), QStringLiteral("proxied_desk"));
    const RegisterStore store(db);
    QVERIFY(store.registerHousehold(household(icOf(11), QStringLiteral("ALI")), clerkIn(2024, 3)).committed);

    proxy.arm(CuttingProxy::Cut(cut));
    const RegisterStore::Saved r = store.registerHousehold(household(icOf(12), QStringLiteral("ABU")), clerkIn(2024, 3));
    QVERIFY(!proxy.armed()); // the cut came at the commit
    QCOMPARE(r.committed, saved);
    if (!saved)
        QCOMPARE(int(r.kind), int(DbError::Kind::ConnectionLost));

    Database direct = m_server->open(name, QStringLiteral("direct_look"));
    const int households = saved ? 2 : 1;
    QCOMPARE(count(direct, QStringLiteral("akaun")), households);
    QCOMPARE(count(direct, QStringLiteral("ahli")), households);
    QCOMPARE(count(direct, QStringLiteral("transaksi")), households);
    QCOMPARE(row(direct, QStringLiteral("select last_seqno from params"))["last_seqno"].toInt(), households);
    direct.close();

    QVERIFY(store.registerHousehold(household(icOf(13), QStringLiteral("AHMAD")), clerkIn(2024, 3)).committed);
    QCOMPARE(count(db, QStringLiteral("akaun")), households + 1);
    db.close();
}

// The page's own message, and the cause in plain words, never the driver's or SQL text.
void TestServerRestart::pageTellsLostConnectionPlainly()
{
    const QString name = m_server->createDatabase();
    RecordingMessageService messages;
    AppContext context;
    context.db = m_server->open(name, QStringLiteral("page_desk"));
    context.messages = &messages;
    context.session = clerkIn(2024, 3);
    NewHouseholdPage page(context);
    page.resize(900, 600);
    page.show();
    QApplication::setActiveWindow(&page);
    QVERIFY(QTest::qWaitForWindowActive(&page));
    auto *ic = page.findChild<QLineEdit *>(QStringLiteral("e_ic"));
    auto *alamat = page.findChild<QLineEdit *>(QStringLiteral("e_alamat"));
    auto *save = page.findChild<QPushButton *>(QStringLiteral("bt_saveahli"));
    QVERIFY(ic && alamat && save);
    ic->setFocus();
    QTest::keyClicks(ic, icOf(7));
    QTest::keyClick(ic, Qt::Key_Tab); // entering the name checks the IC number
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ali"));
    alamat->setFocus();
    QTest::keyClicks(alamat, QStringLiteral("lot 12 kg bukit"));
    QVERIFY(save->isEnabled());
    messages.clear();

    m_server->stop();
    save->click();
    QCOMPARE(messages.messages().size(), 1);
    QCOMPARE(messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QCOMPARE(messages.last(), QStringLiteral("RALAT!..Gagal simpan rekod ahli baru..Sila hubungi Admin.\n"
                                             "Sambungan ke pangkalan data terputus. Sila cuba lagi."));
    QCOMPARE(ic->text(), icOf(7)); // the inputs stay for another try

    m_server->start();
    messages.clear();
    save->click();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Rekod Ahli Baru Selamat Di Simpan...")});
    context.db.close();
}

QTEST_MAIN(TestServerRestart)
#include "tst_serverrestart.moc"
