/*
 * Checks the start-up connectivity probe. A probe against a local listening socket succeeds, and
 * each unreachable target in the data table makes run() return false within a 2000 ms timeout.
 * Settings loaded from a missing file must give the probe's defaults.
 */
#include "app/internetprobe.h"
#include "core/appsettings.h"

#include "support/closedport.h"

#include <QTcpServer>
#include <QTest>

// The start-up probe opens a TCP connection and closes it at once; nothing else.
class TestInternetProbe : public QObject {
    Q_OBJECT
private slots:
    void reachesListener();
    void failsWithoutListener_data();
    void failsWithoutListener();
    void defaultsProbeAPublicWebHost();
};

namespace {
} // namespace

void TestInternetProbe::reachesListener()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, which serverPort() reads back, so runs never
    // collide.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QVERIFY(CheckInternet(QStringLiteral("127.0.0.1"), server.serverPort(), 2000).run());
}

void TestInternetProbe::failsWithoutListener_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("closed local port") << "127.0.0.1" << int(closedPort());
    QTest::newRow("no host") << "" << 80;
    // 70000 is above 65535, the largest TCP port.
    QTest::newRow("port out of range") << "127.0.0.1" << 70000;
    // The .invalid top-level domain is reserved and never resolves, so this row needs no network.
    QTest::newRow("unresolvable name") << "no-such-host.invalid" << 80;
}

void TestInternetProbe::failsWithoutListener()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QVERIFY(port != 0);
    QVERIFY(!CheckInternet(host, port, 2000).run());
}

void TestInternetProbe::defaultsProbeAPublicWebHost()
{
    const AppSettings s = AppSettings::load(QStringLiteral("/nonexistent/khairat.ini"));
    QVERIFY(!s.probeHost.isEmpty());
    QCOMPARE(s.probePort, 80);
    QCOMPARE(s.probeTimeoutMs, 2000);
    QVERIFY(!s.probeEnabled); // the embedded database needs no server
}

QTEST_MAIN(TestInternetProbe)
#include "tst_internetprobe.moc"
