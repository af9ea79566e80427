/*
 * Checks that sessions to the MySQL test server meet the TLS demands of its accounts. initTestCase
 * reads the certificate directory from the environment and creates two accounts on the test
 * database: one needs any encrypted session and one also needs a client certificate.
 * cleanupTestCase drops both accounts. Each test builds its settings from the test database's own
 * settings, using settings() and tls(), and opens a connection through Database::open or Startup.
 * It then reads Ssl_cipher through cipherOf to tell an encrypted session from a plain one. A
 * refused open arrives as a DbError, and the tests also check that no named Qt connection is left
 * behind.
 */
#include "app/startup.h"
#include "core/appsettings.h"
#include "db/database.h"
#include "support/recordingmessageservice.h"
#include "support/restartableserver.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// Encrypted sessions with the test server, which `make test` starts with a certificate signed by
// a private authority of its own: an account that requires TLS works with that authority, is
// refused with another one, and is refused without one.
class TestTls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void accountRequiringTls_data();
    void accountRequiringTls();
    void startupRefusesPlainly();
    void reconnectStaysEncrypted();
    void serverWithoutTlsRefused();

private:
    // Starts from the test database's settings so host, port and database name stay those of the
    // test server, then replaces only the account, the shared password and the TLS file paths;
    // empty cert and key mean no desk certificate is offered.
    AppSettings settings(const QString &user, const QString &ca, const QString &cert = {},
                         const QString &key = {}) const;
    // Joins a file name onto the directory named by the environment variable read in initTestCase.
    QString tls(const char *file) const { return QDir(m_tls).filePath(QLatin1String(file)); }
    // Runs on the test database's own connection, which is allowed to create and drop users and
    // kill sessions; the returned query is discarded.
    void admin(const QString &sql);

    // Stays null until initTestCase is past its environment check; cleanupTestCase tests it for
    // that reason.
    std::unique_ptr<TestDatabase> m_database;
    QString m_tls;
};

namespace {
// One password for both accounts; startupRefusesPlainly checks that it never reaches the clerk's
// message.
const QString Password = QStringLiteral("Tls-rahsia1");

QString cipherOf(const Database &db)
{
    // SHOW STATUS gives name and value columns; column 1 holds the cipher, which is empty on a
    // plain session, and no row at all also yields an empty string.
    QSqlQuery q = db.exec(QStringLiteral("SHOW STATUS LIKE 'Ssl_cipher'"));
    return q.next() ? q.value(1).toString() : QString();
}
} // namespace

void TestTls::admin(const QString &sql)
{
    m_database->db().exec(sql);
}

void TestTls::initTestCase()
{
    // The directory must hold ca.pem, other-ca.pem, client.pem and client-key.pem, all used below.
    m_tls = qEnvironmentVariable("KHAIRAT_TEST_MYSQL_TLS");
    QVERIFY2(!m_tls.isEmpty() && QFile::exists(tls("ca.pem")),
             "KHAIRAT_TEST_MYSQL_TLS names no authority: run the tests through `make test`");
    m_database = std::make_unique<TestDatabase>(QStringLiteral("mysql"));
    const QString name = m_database->settings().name;
    // Dropping before creating lets a run that was stopped halfway start again from fresh
    // accounts; the grant covers only the test database named by the settings.
    for (const auto &[user, require] : {std::pair{"khairat_tls", "SSL"}, {"khairat_x509", "X509"}}) {
        admin(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(QLatin1String(user)));
        admin(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2' REQUIRE %3")
                  .arg(QLatin1String(user), Password, QLatin1String(require)));
        admin(QStringLiteral("GRANT ALL ON %1.* TO '%2'@'%'").arg(name, QLatin1String(user)));
    }
}

void TestTls::cleanupTestCase()
{
    // Nothing was created if initTestCase stopped before the test database existed.
    if (!m_database)
        return;
    for (const char *user : {"khairat_tls", "khairat_x509"})
        admin(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(QLatin1String(user)));
    // Released only after the drops, which need its connection.
    m_database.reset();
}

AppSettings TestTls::settings(const QString &user, const QString &ca, const QString &cert,
                              const QString &key) const
{
    AppSettings s = m_database->settings();
    s.user = user;
    s.password = Password;
    s.sslCa = ca;
    s.sslCert = cert;
    s.sslKey = key;
    return s;
}

// Each row gives the account, the authority file (empty for none), whether the desk's certificate
// pair is passed, and whether the open must succeed.
void TestTls::accountRequiringTls_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("ca");
    QTest::addColumn<bool>("withDeskCertificate");
    QTest::addColumn<bool>("opens");
    QTest::newRow("REQUIRE SSL, the server's authority") << "khairat_tls"
                                                         << "ca.pem" << false << true;
    QTest::newRow("REQUIRE SSL, another authority") << "khairat_tls"
                                                    << "other-ca.pem" << false << false;
    QTest::newRow("REQUIRE SSL, no authority") << "khairat_tls"
                                               << "" << false << false;
    QTest::newRow("REQUIRE X509, the desk's certificate") << "khairat_x509"
                                                          << "ca.pem" << true << true;
    QTest::newRow("REQUIRE X509, no certificate") << "khairat_x509"
                                                  << "ca.pem" << false << false;
}

void TestTls::accountRequiringTls()
{
    QFETCH(QString, user);
    QFETCH(QString, ca);
    QFETCH(bool, withDeskCertificate);
    QFETCH(bool, opens);
    // An empty authority becomes an empty path, so no authority is set at all rather than a path
    // to a file that is not there.
    const AppSettings s = settings(user, ca.isEmpty() ? QString() : tls(ca.toLatin1().constData()),
                                   withDeskCertificate ? tls("client.pem") : QString(),
                                   withDeskCertificate ? tls("client-key.pem") : QString());
    try {
        Database db = Database::open(s, QStringLiteral("tls"));
        QVERIFY2(opens, "the server let a session in that it should have refused");
        QVERIFY(!cipherOf(db).isEmpty());
        // params holds exactly one row; reading it proves the session can use the granted
        // database, not only log in.
        QSqlQuery q = db.exec(QStringLiteral("select count(*) from params"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        q.finish();
        db.close();
    } catch (const DbError &e) {
        QVERIFY2(!opens, e.what());
        // A refusal is final: not a dropped connection to be opened again and again.
        QVERIFY2(!e.isConnectionLost(), e.what());
    }
    // After success or refusal alike, no connection named "tls" may stay registered, so the next
    // row can open under the same name.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("tls")));
}

// Without the authority, the program stops at start with its plain message; with it, it goes on.
void TestTls::startupRefusesPlainly()
{
    // First without the authority, where startup must refuse, then with it, where startup must go
    // on encrypted.
    for (const bool withCa : {false, true}) {
        RecordingMessageService messages;
        AppContext context;
        context.messages = &messages;
        context.settings = settings(QStringLiteral("khairat_tls"), withCa ? tls("ca.pem") : QString());
        const int rc = Startup(context).formCreate();
        if (withCa) {
            QCOMPARE(rc, int(Startup::Ok));
            QVERIFY(messages.messages().isEmpty());
            QVERIFY(!cipherOf(context.db).isEmpty());
            context.db.close();
            continue;
        }
        QCOMPARE(rc, int(Startup::NoDatabase));
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(messages.last().startsWith(QStringLiteral("Pangkalan data tidak dapat dibuka.\n")));
        // The refusal must leak neither the account name nor the password.
        QVERIFY(!messages.last().contains(QStringLiteral("khairat_tls")));
        QVERIFY(!messages.last().contains(Password));
    }
}

// A session the server ended is opened again with the same authority, and encrypted again.
void TestTls::reconnectStaysEncrypted()
{
    Database db =
        Database::open(settings(QStringLiteral("khairat_tls"), tls("ca.pem")), QStringLiteral("tls"));
    // The server's id for this session, to kill it from the admin connection and then see a
    // different id.
    QSqlQuery id = db.exec(QStringLiteral("SELECT CONNECTION_ID()"));
    QVERIFY(id.next());
    const qint64 first = id.value(0).toLongLong();
    id.finish();
    admin(QStringLiteral("KILL %1").arg(first));
    // The same Database object runs this after its session was killed, so it must have connected
    // again by itself; a new id proves it is a new session.
    QSqlQuery again = db.exec(QStringLiteral("SELECT CONNECTION_ID()"));
    QVERIFY(again.next());
    QVERIFY(again.value(0).toLongLong() != first);
    again.finish();
    QVERIFY(!cipherOf(db).isEmpty());
    db.close();
}

// With an authority set, a server that offers no TLS is never used in the clear.
void TestTls::serverWithoutTlsRefused()
{
    // The variable is set only while RestartableServer is built, so that one server starts without
    // TLS, and it is cleared at once.
    qputenv("KHAIRAT_TEST_MYSQL_NO_TLS", "1");
    RestartableServer server;
    qunsetenv("KHAIRAT_TEST_MYSQL_NO_TLS");
    // Default settings with only driver, port, database and the root account, plus the authority.
    AppSettings s;
    s.driver = QStringLiteral("mysql");
    s.port = server.port();
    s.name = server.createDatabase();
    s.user = QStringLiteral("root");
    s.sslCa = tls("ca.pem");
    try {
        Database db = Database::open(s, QStringLiteral("plain"));
        db.close();
        QFAIL("a session without TLS was used");
    } catch (const DbError &e) {
        // The client library falls back to a plain session here: the program's own check refuses it.
        QVERIFY2(e.message().contains(Database::notEncryptedMessage()), e.what());
    }
    // The refused open must not leave "plain" registered, since the open below reuses the name.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("plain")));
    // Without an authority the same server opens in the clear, so the refusal above came from the
    // authority being set.
    s.sslCa.clear();
    Database db = Database::open(s, QStringLiteral("plain"));
    QVERIFY(cipherOf(db).isEmpty());
    db.close();
}

QTEST_MAIN(TestTls)
#include "tst_tls.moc"
