#include "ui/appcontext.h"
#include "app/internetprobe.h"
#include "app/startup.h"
#include "core/passwordhash.h"
#include "db/schema.h"
#include "support/recordingmessageservice.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QSqlDatabase>
#include "support/closedport.h"

#include <QTcpServer>
#include <QTest>

// Start-up before any window: the probe, the working year and month, the connection with its
// schema, and the yearly roll-over; every failure shown and ending with a non-zero exit code.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void rollOver_data();
    void rollOver();
    void emptyDatabaseGetsSchemaAndFirstUser();
    void failedProbeEndsBeforeConnecting();
    void probeReachingListenerGoesOn();
    void databaseFailureEnds_data();
    void databaseFailureEnds();
};

namespace {
const QString aktif = QStringLiteral("AKTIF");
const QString tidak = QStringLiteral("TIDAK AKTIF");
const QVariant nullText = QVariant(QMetaType::fromType<QString>());

struct Household {
    QVariant tahunyuran;
    QString before;
    QString afterRollOver; // in 2025
};

// Years are compared as numbers: "999" and "10000" would go the other way as text.
const QList<Household> households = {
    {QStringLiteral("2024"), aktif, tidak},
    {QStringLiteral("2023"), aktif, tidak},
    {nullText, aktif, tidak},
    {QStringLiteral(""), aktif, tidak},
    {QStringLiteral("abc"), aktif, tidak},
    {QStringLiteral("999"), aktif, tidak},
    {QStringLiteral("2025"), aktif, aktif},
    {QStringLiteral("2026"), aktif, aktif},
    {QStringLiteral("10000"), aktif, aktif},
    {QStringLiteral(" 2025"), aktif, aktif},
    {QStringLiteral("2025"), tidak, tidak},
    {QStringLiteral("2020"), tidak, tidak},
};


// The context main() builds, pointed at the test database; disconnects at the end.
struct Start {
    explicit Start(const TestDatabase &t)
    {
        context.settings = t.settings();
        context.messages = &messages;
    }
    ~Start() { context.db.close(); }
    int run() { return Startup(context).formCreate(); }

    RecordingMessageService messages;
    AppContext context;
};

void addHouseholds(const Database &db)
{
    for (qsizetype i = 0; i < households.size(); ++i)
        db.exec(QStringLiteral("insert into akaun (iclink, tahunyuran, statuskeahlianid) values (?,?,?)"),
                {QStringLiteral("IC%1").arg(i), households[i].tahunyuran, households[i].before});
}

QStringList statuses(const Database &db)
{
    QStringList list;
    QSqlQuery q = db.exec(QStringLiteral("select statuskeahlianid from akaun order by id"));
    while (q.next())
        list << q.value(0).toString();
    return list;
}

QString paramsYear(const Database &db)
{
    QSqlQuery q = db.exec(QStringLiteral("select tahun from params"));
    return q.next() ? q.value(0).toString() : QString();
}
} // namespace

void TestStartup::rollOver_data()
{
    QTest::addColumn<QString>("lastYear");
    QTest::addColumn<bool>("rollsOver");
    QTest::newRow("first start in a new year") << "2024" << true;
    QTest::newRow("same year") << "2025" << false;
    QTest::newRow("clock set back") << "2026" << true;
}

void TestStartup::rollOver()
{
    QFETCH(QString, lastYear);
    QFETCH(bool, rollsOver);
    TestClock clock(2025, 1, 2);
    TestDatabase t(KHAIRAT_BACKEND());
    t.db().exec(QStringLiteral("update params set tahun = ?"), {lastYear});
    addHouseholds(t.db());

    QStringList expected;
    for (const Household &h : households)
        expected << (rollsOver ? h.afterRollOver : h.before);

    // A second start (another desk, or a roll-over cut short) changes nothing more.
    for (int run = 0; run < 2; ++run) {
        Start start(t);
        QCOMPARE(start.run(), int(Startup::Ok));
        QVERIFY(start.messages.messages().isEmpty());
        QCOMPARE(start.context.session.tahunsemasa, 2025);
        QCOMPARE(start.context.session.bulan, 1);
        QVERIFY(start.context.db.db().isOpen());
        QCOMPARE(start.context.db.connectionName(), QStringLiteral("FDcon"));
        QCOMPARE(statuses(t.db()), expected);
        QCOMPARE(paramsYear(t.db()), rollsOver ? QStringLiteral("2025") : lastYear);
    }
}

void TestStartup::emptyDatabaseGetsSchemaAndFirstUser()
{
    TestClock clock(2027, 6, 30);
    TestDatabase t(KHAIRAT_BACKEND(), false);
    Start start(t);
    QCOMPARE(start.run(), int(Startup::Ok));
    QCOMPARE(paramsYear(t.db()), QStringLiteral("2027"));
    QSqlQuery u = t.db().exec(QStringLiteral("select ic, password, level from `user`"));
    QVERIFY(u.next());
    QCOMPARE(u.value(0).toString(), start.context.settings.firstIc);
    QVERIFY(PasswordHash::verify(u.value(1).toString(), start.context.settings.initialPassword));
    QCOMPARE(u.value(2).toString(), QStringLiteral("1"));
}

void TestStartup::failedProbeEndsBeforeConnecting()
{
    TestClock clock(2025, 1, 2);
    TestDatabase t(KHAIRAT_BACKEND());
    t.db().exec(QStringLiteral("update params set tahun = ?"), {QStringLiteral("2024")});
    addHouseholds(t.db());

    Start start(t);
    start.context.settings.probeEnabled = true;
    start.context.settings.probeHost = QStringLiteral("127.0.0.1");
    start.context.settings.probePort = closedPort();
    QVERIFY(start.context.settings.probePort != 0);

    const int rc = start.run();
    QVERIFY(rc != 0);
    QCOMPARE(rc, int(Startup::NoInternet));
    QCOMPARE(start.messages.texts(), QStringList{CheckInternet::failureMessage()});
    QCOMPARE(start.messages.last(),
             QStringLiteral("RALAT! Tidak dapat ekses ke server, sila hubungi Admin.."));
    QVERIFY(!QSqlDatabase::contains(Startup::connectionName()));
    QCOMPARE(start.context.session.tahunsemasa, 0);
    QCOMPARE(start.context.session.bulan, 0);
    QCOMPARE(paramsYear(t.db()), QStringLiteral("2024"));
    QCOMPARE(statuses(t.db()).count(tidak), 2); // as inserted
}

void TestStartup::probeReachingListenerGoesOn()
{
    TestDatabase t(KHAIRAT_BACKEND());
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    Start start(t);
    start.context.settings.probeEnabled = true;
    start.context.settings.probeHost = QStringLiteral("127.0.0.1");
    start.context.settings.probePort = server.serverPort();
    QCOMPARE(start.run(), int(Startup::Ok));
    QVERIFY(start.messages.messages().isEmpty());
    QVERIFY(start.context.db.db().isOpen());
}

void TestStartup::databaseFailureEnds_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("database unreachable") << "unreachable";
    QTest::newRow("params has no row") << "no params";
    QTest::newRow("unknown driver") << "driver";
}

void TestStartup::databaseFailureEnds()
{
    QFETCH(QString, fault);
    TestDatabase t(KHAIRAT_BACKEND());
    Start start(t);
    if (fault == QLatin1String("unreachable")) {
        start.context.settings.port = closedPort();
        start.context.settings.path = QStringLiteral("/proc/no-such-folder/khairat.sqlite");
    } else if (fault == QLatin1String("no params")) {
        t.db().exec(QStringLiteral("delete from params"));
    } else {
        start.context.settings.driver = QStringLiteral("oracle");
    }

    const int rc = start.run();
    QCOMPARE(rc, int(Startup::NoDatabase));
    QCOMPARE(start.messages.messages().size(), 1);
    QCOMPARE(start.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QVERIFY(!start.messages.last().isEmpty());
    QVERIFY(!QSqlDatabase::contains(Startup::connectionName()));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
