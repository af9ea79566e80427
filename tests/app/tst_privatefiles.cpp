/*
 * Checks the POSIX permission bits of files the program writes. Each test starts with umask 022,
 * so any 0600 file or 0700 folder must be the program's own doing. writeFile creates files with a
 * chosen mode in the way an older installation might have left them. nobody() supplies another
 * user's uid for the foreign-file cases, which run only as root. The tests cover the writers
 * called in-process, the executable run from the command line, the narrowing done at start, and a
 * settings file that holds the database password.
 */
#include "app/startup.h"
#include "core/log.h"
#include "core/privatefiles.h"
#include "db/backup.h"
#include "db/schema.h"
#include "reports/pdfexport.h"
#include "reports/registerworkbook.h"
#include "reports/reporttemplates.h"
#include "support/recordingmessageservice.h"
#include "ui/appcontext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Every file the program writes is its user's alone, whatever mask the desk's session has: the
// books with their -wal and -shm, the log, backups, PDFs and the workbook; books and logs of an
// older installation are narrowed at start, and a settings file that exposes the database
// password is narrowed or named.
class TestPrivateFiles : public QObject {
    Q_OBJECT
private slots:
    // Under umask 022, new files come out 0644 and folders 0755 unless the program narrows them.
    void init() { ::umask(022); }
    void cleanup()
    {
        // Unsets the log file a test pointed into its temporary folder.
        Log::setFile(QString());
        ::umask(022);
    }
    void programMakesPrivateFiles();
    void commandLineMakesPrivateFiles();
    void olderFilesNarrowedAtStart();
    void settingsFileWithPassword_data();
    void settingsFileWithPassword();
};

namespace {
int modeOf(const QString &path)
{
    // Returns -1 when stat fails, which never matches an expected mode. Masking with 07777 drops
    // the file type, so a regular file of mode 0100600 gives 0600.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// On failure, prints the path and the actual mode in octal, for example "…/khairat.log: 644".
#define QCOMPARE_MODE(path, mode)                                                                            \
    QVERIFY2(modeOf(path) == (mode), qPrintable(QStringLiteral("%1: %2").arg(path).arg(modeOf(path), 0, 8)))

void writeFile(const QString &path, int mode)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // chmod after writing sets exactly the given mode, whatever the umask.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
}

uid_t nobody()
{
    const passwd *p = ::getpwnam("nobody");
    // Falls back to uid 65534 when no "nobody" entry exists.
    return p ? p->pw_uid : uid_t(65534);
}
} // namespace

void TestPrivateFiles::programMakesPrivateFiles()
{
    QTemporaryDir dir;
    // Called before any file is made, so every file the test makes afterwards is covered.
    PrivateFiles::restrictNewFiles(); // what main() does first

    // The data folder does not exist yet, so its 0700 mode must come from the program creating it.
    const QString books = dir.filePath(QStringLiteral("data/khairat.sqlite"));
    Database db = Database::openSqlite(books, QStringLiteral("private"));
    Schema::ensure(db, {2025, QStringLiteral("ADMIN"), QStringLiteral("73950264")});
    db.exec(QStringLiteral("insert into ahli (nokadpengenalan, nama) values (?, ?)"),
            {QStringLiteral("700101-10-5021"), QStringLiteral("ALI BIN ABU")});

    Log::setFile(dir.filePath(QStringLiteral("log/khairat.log")));
    Log::write(QStringLiteral("baris"));

    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
    const QString backup = dir.filePath(QStringLiteral("out/sandaran.sqlite"));
    Backup::write(db, backup);
    const QString pdf = dir.filePath(QStringLiteral("out/Senarai.pdf"));
    QVERIFY(PdfExport::write(ReportTemplates::allHeads(), ReportData(), pdf).written);
    const QString workbook = dir.filePath(QStringLiteral("out/khairat.xlsx"));
    RegisterWorkbook::save(db, workbook);

    // The -wal and -shm files are checked while the database is still open; it is closed only
    // afterwards.
    for (const QString &file : {books, books + QStringLiteral("-wal"), books + QStringLiteral("-shm"),
                                Log::file(), backup, pdf, workbook})
        QCOMPARE_MODE(file, 0600);
    for (const char *folder : {"data", "log", "out"})
        QCOMPARE_MODE(dir.filePath(QLatin1String(folder)), 0700);
    db.close();
}

// The program itself, started by a session whose mask lets everyone read.
void TestPrivateFiles::commandLineMakesPrivateFiles()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("khairat.ini"));
    const QString books = dir.filePath(QStringLiteral("data/khairat.sqlite"));
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("database/path"), books);
    }
    const QString backups = dir.filePath(QStringLiteral("sandaran"));
    QVERIFY(QDir().mkpath(backups));

    QProcess p;
    p.start(QStringLiteral(KHAIRAT_EXECUTABLE),
            {QStringLiteral("--config"), ini, QStringLiteral("--backup"), backups});
    // Waits at most 60 seconds; a nonzero exit shows the program's standard error.
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

    QCOMPARE_MODE(dir.filePath(QStringLiteral("data")), 0700);
    QCOMPARE_MODE(books, 0600);
    const QStringList written = QDir(backups).entryList(QDir::Files);
    // The backup run must write exactly one file into the backup folder, and that file must be
    // private.
    QCOMPARE(written.size(), 1);
    QCOMPARE_MODE(QDir(backups).filePath(written.first()), 0600);
}

void TestPrivateFiles::olderFilesNarrowedAtStart()
{
    QTemporaryDir dir;
    const QString books = dir.filePath(QStringLiteral("khairat.sqlite"));
    {
        Database db = Database::openSqlite(books, QStringLiteral("older"));
        Schema::ensure(db, {2025, QStringLiteral("ADMIN"), QStringLiteral("73950264")});
        db.close();
    }
    // Widened after close, so start must narrow a file it did not create.
    QVERIFY(::chmod(QFile::encodeName(books).constData(), 0644) == 0);
    const QString log = dir.filePath(QStringLiteral("khairat.log"));
    writeFile(log, 0644);
    writeFile(log + QStringLiteral(".1"), 0644);

    Log::setFile(log);
    RecordingMessageService messages;
    AppContext context;
    context.messages = &messages;
    context.settings.path = books;
    // Start is expected to narrow the database, the log and the rotated log ".1".
    QCOMPARE(Startup(context).formCreate(), int(Startup::Ok));
    context.db.close();
    for (const QString &file : {books, log, log + QStringLiteral(".1")})
        QCOMPARE_MODE(file, 0600);

    // The books' companions as an older installation left them; another user's file is left alone.
    const QString other = dir.filePath(QStringLiteral("lama.sqlite"));
    const QStringList companions = {other, other + QStringLiteral("-wal"), other + QStringLiteral("-shm"),
                                    other + QStringLiteral("-journal")};
    for (const QString &file : companions)
        writeFile(file, 0664);
    // Narrowing a database path is expected to cover the file itself and its -wal, -shm and
    // -journal companions.
    PrivateFiles::narrowBooks(other);
    for (const QString &file : companions)
        QCOMPARE_MODE(file, 0600);
    if (::geteuid() == 0) { // only root can give a file to another user
        const QString foreign = dir.filePath(QStringLiteral("lain.sqlite"));
        writeFile(foreign, 0644);
        QVERIFY(::chown(QFile::encodeName(foreign).constData(), nobody(), gid_t(-1)) == 0);
        PrivateFiles::narrowBooks(foreign);
        // A file owned by another user keeps its mode.
        QCOMPARE_MODE(foreign, 0644);
    }
    // Narrowing shows the user no message.
    QVERIFY(messages.messages().isEmpty());
}

void TestPrivateFiles::settingsFileWithPassword_data()
{
    QTest::addColumn<bool>("password");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ownedByNobody");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<bool>("warned");
    // A file holding the password and owned by the user is narrowed to 0600. Without a password
    // the mode is left as it is. Another user's file keeps its mode and brings one warning.
    QTest::newRow("password, readable by all") << true << 0644 << false << 0600 << false;
    QTest::newRow("password, readable by the group") << true << 0640 << false << 0600 << false;
    QTest::newRow("password, private") << true << 0600 << false << 0600 << false;
    QTest::newRow("no password") << false << 0644 << false << 0644 << false;
    QTest::newRow("password, another user's file") << true << 0644 << true << 0644 << true;
}

void TestPrivateFiles::settingsFileWithPassword()
{
    QFETCH(bool, password);
    QFETCH(int, mode);
    QFETCH(bool, ownedByNobody);
    QFETCH(int, modeAfter);
    QFETCH(bool, warned);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("khairat.ini"));
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("database/path"), dir.filePath(QStringLiteral("khairat.sqlite")));
        if (password)
            s.setValue(QStringLiteral("database/password"), QStringLiteral("rahsia"));
    }
    QVERIFY(::chmod(QFile::encodeName(ini).constData(), mode_t(mode)) == 0);
    // Skips before chown, which only root may call for another user.
    if (ownedByNobody && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    if (ownedByNobody)
        QVERIFY(::chown(QFile::encodeName(ini).constData(), nobody(), gid_t(-1)) == 0);

    RecordingMessageService messages;
    AppContext context;
    context.messages = &messages;
    context.settings = AppSettings::load(ini);
    QCOMPARE(Startup(context).formCreate(), int(Startup::Ok));
    context.db.close();

    QCOMPARE_MODE(ini, modeAfter);
    QCOMPARE(messages.messages().size(), warned ? 1 : 0);
    if (warned) {
        // The warning names the settings file but never shows the password itself.
        QVERIFY(messages.last().contains(ini));
        QVERIFY(!messages.last().contains(QStringLiteral("rahsia")));
    }
}

QTEST_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
