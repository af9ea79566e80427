/*
 * Runs Startup::formCreate in-process through a Start helper, which builds the application context
 * on a TestDatabase and records messages. Each case then checks the return code, the messages
 * shown, the session's year and month, whether the named connection stays registered, and what the
 * books hold afterwards. Helpers insert households and read back statuses, the params year and
 * counts. Two tests run a separate process: one kills the real executable during its first start,
 * and the other re-runs this test binary in a child mode that main picks through
 * KHAIRAT_START_CHILD. Cases that name a file are skipped on mysql.
 */
#include "app/internetprobe.h"
#include "app/startup.h"
#include "core/passwordhash.h"
#include "db/schema.h"
#include "support/recordingmessageservice.h"
#include "support/smalldisk.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"

#include "core/log.h"
#include "ui/failure.h"

#include "support/closedport.h"
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

#include <QTcpServer>
#include <QTest>

// Start-up before any window: the probe, the working year and month, the connection with its
// schema, and the yearly roll-over; every failure shown and ending with a non-zero exit code.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Each row of this global data repeats every test function, once per backend row.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void rollOver_data();
    void rollOver();
    void emptyDatabaseGetsSchemaAndFirstUser();
    void failedProbeEndsBeforeConnecting();
    void probeReachingListenerGoesOn();
    void databaseFailureEnds_data();
    void databaseFailureEnds();
    void setUpCutShortIsCompleted();
    void firstStartKilledAtRandomMoments();
    void onlyOurBooksAreOpened_data();
    void onlyOurBooksAreOpened();
    void readOnlyBooksAreNamed_data();
    void readOnlyBooksAreNamed();
    void fullDiskIsNamed();
};

namespace {
const QString aktif = QStringLiteral("AKTIF");
const QString tidak = QStringLiteral("TIDAK AKTIF");
// A null variant of string type, so the insert binds SQL NULL rather than an empty string.
const QVariant nullText = QVariant(QMetaType::fromType<QString>());

// One akaun row: its fee year as stored, the status inserted, and the status expected after a 2025
// start rolls the year over.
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
    // Copies the test database's settings and points the context's messages at this Start's own
    // recorder.
    explicit Start(const TestDatabase &t)
    {
        context.settings = t.settings();
        context.messages = &messages;
    }
    // Closing here ends every case without an open connection, also when a failed QCOMPARE returns
    // early.
    ~Start() { context.db.close(); }
    int run() { return Startup(context).formCreate(); }

    // Declared before context, so it is built first and destroyed last; context.messages holds its
    // address, so a copied Start would still point at the original's recorder.
    RecordingMessageService messages;
    AppContext context;
};

// Inserts one akaun row per households entry in list order, with iclink IC0, IC1 and so on, so
// statuses(), ordered by id, can be compared entry by entry with the list.
void addHouseholds(const Database &db)
{
    for (qsizetype i = 0; i < households.size(); ++i)
        db.exec(QStringLiteral("insert into akaun (iclink, tahunyuran, statuskeahlianid) values (?,?,?)"),
                {QStringLiteral("IC%1").arg(i), households[i].tahunyuran, households[i].before});
}

// Statuses of every akaun row in id order; a NULL status reads as an empty string.
QStringList statuses(const Database &db)
{
    QStringList list;
    QSqlQuery q = db.exec(QStringLiteral("select statuskeahlianid from akaun order by id"));
    while (q.next())
        list << q.value(0).toString();
    return list;
}

// The tahun of the first params row, or a null string when params has no row.
QString paramsYear(const Database &db)
{
    QSqlQuery q = db.exec(QStringLiteral("select tahun from params"));
    return q.next() ? q.value(0).toString() : QString();
}
} // namespace

// The clock stands at 2 January 2025, so any stored year other than 2025, earlier or later, is
// expected to roll over.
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
    // Every params row gets the year of the previous start.
    t.db().exec(QStringLiteral("update params set tahun = ?"), {lastYear});
    addHouseholds(t.db());

    // Worked from the table: with a roll-over, 2024, 2023, NULL, empty, abc and 999 turn TIDAK
    // AKTIF, while 2025, 2026, 10000 and " 2025" stay AKTIF, and rows inserted as TIDAK AKTIF stay
    // so.
    QStringList expected;
    for (const Household &h : households)
        expected << (rollsOver ? h.afterRollOver : h.before);

    // A second start (another desk, or a roll-over cut short) changes nothing more.
    for (int run = 0; run < 2; ++run) {
        // On the second pass the params year is already 2025, so it runs as a same-year start and
        // must leave everything exactly as the first pass did.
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
    // The books start without tables here, and the start must create them.
    TestDatabase t(KHAIRAT_BACKEND(), false);
    Start start(t);
    QCOMPARE(start.run(), int(Startup::Ok));
    // The new books take the clock's year, 2027, and the first user is the settings' firstIc at
    // level "1", with a stored password that PasswordHash::verify accepts for the initial
    // password.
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
    // The same households and last year as a roll-over case, so a start that got past the probe
    // would have changed them.
    TestDatabase t(KHAIRAT_BACKEND());
    t.db().exec(QStringLiteral("update params set tahun = ?"), {QStringLiteral("2024")});
    addHouseholds(t.db());

    Start start(t);
    start.context.settings.probeEnabled = true;
    start.context.settings.probeHost = QStringLiteral("127.0.0.1");
    start.context.settings.probePort = closedPort();
    // The case stops unless closedPort gave a non-zero port, since port 0 would not test a refused
    // connection.
    QVERIFY(start.context.settings.probePort != 0);

    const int rc = start.run();
    QVERIFY(rc != 0);
    QCOMPARE(rc, int(Startup::NoInternet));
    // Exactly one message, the probe's own failure text.
    QCOMPARE(start.messages.texts(), QStringList{CheckInternet::failureMessage()});
    QCOMPARE(start.messages.last(),
             QStringLiteral("RALAT! Tidak dapat ekses ke server, sila hubungi Admin.."));
    // Nothing was connected: no connection under Startup's name, session year and month still 0,
    // params year still 2024, and only the two rows inserted as TIDAK AKTIF.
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
    // Port 0 lets the system pick a free port; the listening socket completes the TCP handshake
    // from its backlog, so the probe can connect without the server ever accepting.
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
    // Each row breaks one step of connecting or reading the books; every row must end with
    // NoDatabase and a single error message.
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
        // Both the server port and the file path are made unusable, so the row fails on either
        // backend; the file's folder lies under /proc, where it cannot be created.
        start.context.settings.port = closedPort();
        start.context.settings.path = QStringLiteral("/proc/no-such-folder/khairat.sqlite");
    } else if (fault == QLatin1String("no params")) {
        // Beside postings a missing totals row is a fault, never made up afresh.
        t.db().exec(QStringLiteral("insert into transaksi (seqno, tarikh, kod, bakiawal, masuk, bakiakhir) "
                                   "values ('000001', '2025-01-02', 'DRMA', '0', '5', '5')"));
        t.db().exec(QStringLiteral("delete from params"));
    } else {
        // A driver name the start is expected to refuse.
        start.context.settings.driver = QStringLiteral("oracle");
    }

    const int rc = start.run();
    QCOMPARE(rc, int(Startup::NoDatabase));
    QCOMPARE(start.messages.messages().size(), 1);
    QCOMPARE(start.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QVERIFY(!start.messages.last().isEmpty());
    if (fault == QLatin1String("no params"))
        QVERIFY2(start.messages.last().contains(QLatin1String("Jadual params tiada rekod")),
                 qPrintable(start.messages.last()));
    // After the failure no connection stays registered under Startup's name.
    QVERIFY(!QSqlDatabase::contains(Startup::connectionName()));
}

namespace {
// First column of the first row as a number, or -1 when the query yields no row, so an empty
// result is not mistaken for a count of 0.
qint64 count(const Database &db, const QString &sql)
{
    QSqlQuery q = db.exec(sql);
    return q.next() ? q.value(0).toLongLong() : -1;
}

// The start's own settings file, for the program run as another process.
QString writeIni(const QString &folder, const AppSettings &s)
{
    // The file is khairat.ini in folder; an empty string is returned when it cannot be opened for
    // writing.
    const QString file = QDir(folder).filePath(QStringLiteral("khairat.ini"));
    QFile ini(file);
    if (!ini.open(QIODevice::WriteOnly))
        return QString();
    QTextStream text(&ini);
    // Only the [database] keys are written, with the probe turned off; no password goes into the
    // file.
    text << "[database]\ndriver=" << s.driver << "\npath=" << s.path << "\nhost=" << s.host
         << "\nport=" << s.port << "\nname=" << s.name << "\nuser=" << s.user << "\n[probe]\nenabled=false\n";
    return file;
}

QByteArray checksum(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    // SHA-256 of the whole content as hex, or empty when the file cannot be read; equal sums
    // before and after show the file was not changed.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// Books that a start may go on with: the totals row, and a level-"1" user to log in with.
bool startable(const Database &db)
{
    // Exactly one params row and at least one user at level "1".
    return count(db, QStringLiteral("select count(*) from params")) == 1 &&
           count(db, QStringLiteral("select count(*) from `user` where level = '1'")) >= 1;
}
} // namespace

// Tables without the totals row and without postings: a first start cut short on a server,
// whose table creation cannot be undone. The next start finishes the set-up.
void TestStartup::setUpCutShortIsCompleted()
{
    TestClock clock(2025, 1, 2);
    TestDatabase t(KHAIRAT_BACKEND());
    // With no postings present, deleting params and every user stands for the cut-short set-up; in
    // databaseFailureEnds the same gap beside one posting is a fault.
    t.db().exec(QStringLiteral("delete from params"));
    t.db().exec(QStringLiteral("delete from `user`"));
    Start start(t);
    QCOMPARE(start.run(), int(Startup::Ok));
    QVERIFY(start.messages.messages().isEmpty());
    QVERIFY(startable(t.db()));
    // The rebuilt params row takes the clock's year.
    QCOMPARE(paramsYear(t.db()), QStringLiteral("2025"));
}

// The program killed at random moments of its first start; the start after each works.
void TestStartup::firstStartKilledAtRandomMoments()
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // offscreen lets the program open windows with no display, and HOME and the XDG folders keep
    // its files in a temporary folder.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path()); // the child's log stays out of the way
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    // The server password reaches the child through its environment, because writeIni leaves it
    // out of the settings file.
    env.insert("KHAIRAT_DB_PASSWORD", qEnvironmentVariable("KHAIRAT_TEST_MYSQL_PASSWORD"));

    // How long a whole first start takes here: up to the first user in the books.
    qint64 whole = 0;
    {
        TestDatabase t(KHAIRAT_BACKEND(), false);
        QTemporaryDir dir;
        QProcess program;
        program.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        program.start(QStringLiteral(KHAIRAT_EXECUTABLE), {"--config", writeIni(dir.path(), t.settings())});
        QVERIFY(program.waitForStarted());
        // Polls for up to 60 seconds until the user table exists and holds one row; the time up to
        // that point is taken as a whole first start.
        QTRY_VERIFY_WITH_TIMEOUT(Schema::tableExists(t.db(), "user") &&
                                     count(t.db(), QStringLiteral("select count(*) from `user`")) == 1,
                                 60000);
        whole = timer.elapsed();
        // Once the first user is seen the program is killed, so it does no further work on these
        // books.
        program.kill();
        program.waitForFinished();
    }
    // A fixed seed gives the same sequence of kill moments on every run of the test.
    QRandomGenerator random(30);
    const int runs = 32;
    for (int run = 0; run < runs; ++run) {
        TestDatabase t(KHAIRAT_BACKEND(), false);
        QTemporaryDir dir;
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(KHAIRAT_EXECUTABLE), {"--config", writeIni(dir.path(), t.settings())});
        QVERIFY(program.waitForStarted());
        // Sleeps a random time from 0 up to a quarter beyond the measured whole, so some kills
        // land after the first user is written. With whole = 800 ms the bound is 1001 and the
        // sleep is 0 to 1000 ms; the +1 keeps the bound above 0 when whole is 0.
        QTest::qSleep(int(random.bounded(whole + whole / 4 + 1)));
        program.kill();
        QVERIFY(program.waitForFinished());

        // A fresh in-process start on the same books must finish the interrupted set-up; a failing
        // run reports its number and its last message.
        Start again(t);
        const int rc = again.run();
        QVERIFY2(rc == Startup::Ok,
                 qPrintable(QStringLiteral("run %1: %2").arg(run).arg(again.messages.last())));
        QVERIFY(startable(t.db()));
    }
}

void TestStartup::onlyOurBooksAreOpened_data()
{
    // Files holding something else are refused; a file with no content, or a database with no
    // tables, is taken as new books and set up.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("refused");
    QTest::newRow("another program's SQLite file") << "foreign" << true;
    QTest::newRow("not a database") << "text" << true;
    QTest::newRow("0-byte file") << "empty" << false;
    QTest::newRow("SQLite file without tables") << "no tables" << false;
}

// A file named in the settings that is not our books is left untouched and the start ends.
void TestStartup::onlyOurBooksAreOpened()
{
    QFETCH(QString, file);
    QFETCH(bool, refused);
    if (KHAIRAT_BACKEND() == QLatin1String("mysql"))
        QSKIP("a file named in the settings: the embedded books only");
    QTemporaryDir dir;
    const QString path = dir.filePath("lain.sqlite");
    if (file == QLatin1String("text") || file == QLatin1String("empty")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (file == QLatin1String("text"))
            f.write("Senarai belanja dapur\nberas 10kg\n");
    } else {
        QProcess p;
        // The sqlite3 command-line program writes the file: either a notes table with one row, or
        // only a user_version, which leaves a database with no tables.
        p.start("sqlite3", {path, file == QLatin1String("foreign")
                                      ? "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); "
                                        "INSERT INTO notes (body) VALUES ('jangan ubah');"
                                      : "PRAGMA user_version = 7;"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
    }
    const QByteArray before = checksum(path);
    // The sqlite TestDatabase only supplies settings; its path is then replaced by the prepared
    // file.
    TestDatabase t(QStringLiteral("sqlite"), false);
    Start start(t);
    start.context.settings.path = path;
    const int rc = start.run();
    if (!refused) {
        QCOMPARE(rc, int(Startup::Ok));
        QVERIFY(startable(start.context.db));
        return;
    }
    QCOMPARE(rc, int(Startup::NoDatabase));
    QCOMPARE(start.messages.texts(),
             QStringList{QStringLiteral("Fail ini bukan pangkalan data khairat: ") + path});
    QCOMPARE(start.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QCOMPARE(checksum(path), before);
    // Hidden entries are listed too, so a journal or other side file left beside the refused file
    // would fail the case.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"lain.sqlite"});
}

void TestStartup::readOnlyBooksAreNamed_data()
{
    // false gives a read-only books file in a writable folder; true gives a writable file in a
    // folder that cannot be written.
    QTest::addColumn<bool>("folderReadOnly");
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only folder") << true;
}

// Run as a user who may not write the books (root may write any file): the test program
// itself, in its child mode below, under that user.
void TestStartup::readOnlyBooksAreNamed()
{
    QFETCH(bool, folderReadOnly);
    if (KHAIRAT_BACKEND() == QLatin1String("mysql"))
        QSKIP("a file named in the settings: the embedded books only");
    QTemporaryDir dir;
    // In Qt's permission flags 0x7755 gives the owner rwx and group and others r-x, so another
    // user can enter the temporary folder.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
    const QString folder = dir.filePath("buku");
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath("khairat.sqlite");
    {
        // An in-process start first creates proper books at path.
        TestDatabase t(QStringLiteral("sqlite"));
        Start start(t);
        start.context.settings.path = path;
        QCOMPARE(start.run(), int(Startup::Ok));
    }
    // The write-ahead side files are removed, so the child meets the main file alone.
    for (const char *beside : {"-wal", "-shm"})
        QFile::remove(path + beside);
    // 0x4444 is read for everyone and 0x6666 is read and write; the folder gets 0x7777, all
    // rights, or 0x5555, read and enter only.
    QVERIFY(QFile::setPermissions(path, folderReadOnly ? QFileDevice::Permissions(0x6666)
                                                       : QFileDevice::Permissions(0x4444)));
    QVERIFY(QFile::setPermissions(folder, folderReadOnly ? QFileDevice::Permissions(0x5555)
                                                         : QFileDevice::Permissions(0x7777)));
    AppSettings settings;
    settings.driver = QStringLiteral("sqlite");
    settings.path = path;
    const QString ini = writeIni(dir.path(), settings);
    // The settings file is made read-only for everyone as well.
    QVERIFY(QFile::setPermissions(ini, QFileDevice::Permissions(0x4444)));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // main sees this variable and runs startChild on the named settings file instead of the tests.
    env.insert("KHAIRAT_START_CHILD", ini);
    env.insert("HOME", dir.path());
    child.setProcessEnvironment(env);
    const QString self = QCoreApplication::applicationFilePath();
    // As root, setpriv re-runs this binary under uid and gid 65534 with no supplementary groups.
    if (::geteuid() == 0)
        child.start(QStringLiteral("setpriv"),
                    {"--reuid=65534", "--regid=65534", "--clear-groups", "--", self});
    else
        child.start(self);
    QVERIFY(child.waitForFinished(60000));
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    // Under root an exit code of 127 skips the case instead of failing it.
    if (::geteuid() == 0 && child.exitCode() == 127)
        QSKIP("cannot run as another user here");
    QCOMPARE(child.exitCode(), int(Startup::NoDatabase));
    // The child's only output line is the start's last message, which must name the read-only
    // path.
    QCOMPARE(said.trimmed(), QStringLiteral("Pangkalan data hanya boleh dibaca: ") + path);
}

// The books on a small disk that fills up: the clerk is told so, nothing half-written stays,
// and saving works again once there is room.
void TestStartup::fullDiskIsNamed()
{
    if (KHAIRAT_BACKEND() == QLatin1String("mysql"))
        QSKIP("the server's disk is not the test's to fill; its codes are read in tst_failure");
    // A 1m small disk; when it cannot be mounted here, the case is skipped with the reason
    // SmallDisk gives.
    const SmallDisk dir(QStringLiteral("1m"));
    if (!dir.isMounted())
        QSKIP(qPrintable(dir.why()));

    TestClock clock(2025, 1, 2);
    TestDatabase t(QStringLiteral("sqlite"), false);
    Start start(t);
    start.context.settings.path = dir.filePath("khairat.sqlite");
    QCOMPARE(start.run(), int(Startup::Ok));
    const Database &db = start.context.db;
    // The log also goes to the small disk, so logging the failure meets the same full disk;
    // logging to it is switched off again before the disk is freed.
    Log::setFile(dir.filePath("khairat.log"));

    // Fill the disk to the last byte.
    QFile filler(dir.filePath("isi"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // Writes 4096-byte blocks until a write or a flush falls short, which leaves the disk full.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    const QString page = QStringLiteral("Ralat!.. simpan rekod gagal.");
    QString shown;
    int committed = 0;
    // Up to 200 inserts of 400-character rows until one fails; each success is counted, so the
    // later total can show that the failed insert left no row.
    for (int i = 0; i < 200 && shown.isEmpty(); ++i) {
        try {
            db.exec(QStringLiteral("insert into transaksi (seqno, keterangan) values (?, ?)"),
                    {QString::number(i), QString(400, u'x')});
            ++committed;
        } catch (const DbError &e) {
            // The failure must be classed as a full disk, and Failure::text appends its message to
            // the page text, giving the page line plus "Ruang cakera penuh.".
            QCOMPARE(e.kind(), DbError::Kind::DiskFull);
            shown = Failure::text(page, e.message());
        }
    }
    QCOMPARE(shown, page + QStringLiteral("\nRuang cakera penuh."));
    Log::setFile(QString());

    // Room again: the failed save left nothing, the next one is kept.
    QVERIFY(QFile::remove(dir.filePath("isi")));
    db.exec(QStringLiteral("insert into transaksi (seqno, keterangan) values ('akhir', 'SELEPAS')"));
    // Worked: with committed = n, the table must hold n + 1 rows, the n saved before the failure
    // plus akhir.
    QCOMPARE(count(db, QStringLiteral("select count(*) from transaksi")), qint64(committed + 1));
    // integrity_check must at least return a row.
    QCOMPARE(db.exec(QStringLiteral("pragma integrity_check")).next(), true);
    start.context.db.close();
}

// The child of readOnlyBooksAreNamed: one start on the settings file named, its message on
// standard output, its code as the exit code.
static int startChild(int argc, char *argv[])
{
    // A QApplication is built here because main hands over to this function before creating its
    // own.
    QApplication app(argc, argv);
    RecordingMessageService messages;
    AppContext context;
    context.settings = AppSettings::load(qEnvironmentVariable("KHAIRAT_START_CHILD"));
    context.messages = &messages;
    const int rc = Startup(context).formCreate();
    // The last recorded message goes to standard output, where readOnlyBooksAreNamed reads it.
    std::printf("%s\n", qPrintable(messages.last()));
    context.db.close();
    return rc;
}

int main(int argc, char *argv[])
{
    // The child mode is checked before any test object exists, so the child runs one start and
    // exits with its code.
    if (qEnvironmentVariableIsSet("KHAIRAT_START_CHILD"))
        return startChild(argc, argv);
    QApplication app(argc, argv);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
