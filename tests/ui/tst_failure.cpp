/*
 * Checks the text a clerk sees when something fails and where the technical detail goes.
 * Failure::text and Failure::show put the page's message on the first line and, after a newline,
 * one of Failure's plain phrases chosen from the raw cause, or the cause itself when the program
 * worded it. The log tests point Log at a file in a temporary directory with Log::setFile, write
 * through it, and point it away again with an empty name at the end, so no later test writes into
 * a directory that has been removed. The last test swaps file descriptor 2 to catch what Log
 * writes to the error stream.
 */
#include "core/log.h"
#include "db/dberror.h"
#include "support/recordingmessageservice.h"
#include "ui/failure.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// A failure as a clerk reads it: the page's message, then a short plain cause; the technical
// text only in the log file.
class TestFailure : public QObject {
    Q_OBJECT
private slots:
    void causeIsPlain_data();
    void causeIsPlain();
    void detailGoesToTheLogOnly();
    void logIsRotatedAtItsLimit();
    void logThatCannotBeWrittenGoesToTheErrorStream();
};

// Each row pairs a raw cause with the whole expected text. The expected text is the page message,
// a newline and the plain phrase, except in the row without a cause, where the page message stands
// alone with no newline.
void TestFailure::causeIsPlain_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("shown");
    const QString page = QStringLiteral("RALAT!..Gagal simpan rekod ahli baru..Sila hubungi Admin.");
    // Builds the two-line form once, so each row only names the Failure helper for its kind of
    // cause.
    const auto with = [&](const QString &plain) { return page + QLatin1Char('\n') + plain; };
    // An empty cause adds nothing: no newline and no second line.
    QTest::newRow("no cause") << QString() << page;
    // Driver texts that reach a page untagged.
    QTest::newRow("server gone") << "MySQL server has gone away QMYSQL: Unable to prepare statement"
                                 << with(Failure::connectionLost());
    QTest::newRow("lost during query")
        << "Lost connection to server during query QMYSQL: Unable to execute query"
        << with(Failure::connectionLost());
    QTest::newRow("lock wait")
        << "Lock wait timeout exceeded; try restarting transaction QMYSQL: Unable to execute"
        << with(Failure::recordLocked());
    QTest::newRow("sqlite busy") << "database is locked Unable to fetch row" << with(Failure::recordLocked());
    QTest::newRow("duplicate entry") << "Duplicate entry '850101-10-5011' for key 'ux_ahli_nokadpengenalan'"
                                     << with(Failure::recordExists());
    QTest::newRow("sqlite unique") << "UNIQUE constraint failed: ahli.nokadpengenalan Unable to fetch row"
                                   << with(Failure::recordExists());
    QTest::newRow("sqlite disk full")
        << "database or disk is full Unable to fetch row" << with(Failure::diskFull());
    // The cause is taken from DbError::message() rather than written out, so the row checks the
    // text DbError really makes from a server error that carries a native code.
    QTest::newRow("server disk full")
        << DbError(QStringLiteral("insert into transaksi"),
                   QSqlError(QStringLiteral("Disk full (/var/lib/mysql/ib); waiting "
                                            "for someone to free some space..."),
                             QString(), QSqlError::StatementError, QStringLiteral("1021")))
               .message()
        << with(Failure::diskFull());
    QTest::newRow("server table full")
        << DbError(QStringLiteral("insert into transaksi"),
                   QSqlError(QStringLiteral("The table 'transaksi' is full"), QString(),
                             QSqlError::StatementError, QStringLiteral("1114")))
               .message()
        << with(Failure::diskFull());
    QTest::newRow("server write error 28")
        << DbError(
               QStringLiteral("commit"),
               QSqlError(QStringLiteral("Error writing file './ib_logfile0' (Errcode: 28 \"No space left on "
                                        "device\")"),
                         QString(), QSqlError::StatementError, QStringLiteral("3")))
               .message()
        << with(Failure::diskFull());
    // Tagged texts of DbError.
    QTest::newRow("tagged lost") << DbError(QStringLiteral("x"), DbError::Kind::ConnectionLost).message()
                                 << with(Failure::connectionLost());
    // An OutcomeUnknown error whose text already holds a ConnectionLost message must still read as
    // outcomeUnknown: the outer kind decides, not the inner text.
    QTest::newRow("outcome unknown wraps lost")
        << DbError(DbError(QStringLiteral("COMMIT: gone"), DbError::Kind::ConnectionLost).message(),
                   DbError::Kind::OutcomeUnknown)
               .message()
        << with(Failure::outcomeUnknown());
    // A technical text that matches none of the known kinds falls back to the general
    // databaseError phrase.
    QTest::newRow("technical of no kind")
        << "insert into transaksi: insert refused Unable to execute statement"
        << with(Failure::databaseError());
    // A cause the program worded itself is shown as it is.
    QTest::newRow("own words") << "Jadual params tiada rekod"
                               << with(QStringLiteral("Jadual params tiada rekod"));
}

void TestFailure::causeIsPlain()
{
    QFETCH(QString, cause);
    QFETCH(QString, shown);
    // section(u'\n', 0, 0) keeps the text before the first newline, which is the page message. In
    // the "no cause" row there is no newline, so the page is all of shown.
    const QString page = shown.section(u'\n', 0, 0);
    QCOMPARE(Failure::text(page, cause), shown);
    // Without a page message the cause stands alone.
    if (!cause.isEmpty())
        QCOMPARE(Failure::text(QString(), cause), shown.section(u'\n', 1));
}

// The cause holds an SQL statement, a code in brackets and a tag. The clerk's message must hold
// only the page text and connectionLost, while the log file must hold the statement and the code
// as well.
void TestFailure::detailGoesToTheLogOnly()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("khairat.log"));
    Log::setFile(file);
    RecordingMessageService messages;
    const QString cause =
        QStringLiteral("select nama from ahli where nokadpengenalan = ?: Lost connection to "
                       "server during query (2013) [db:lost]");
    Failure::show(&messages, QStringLiteral("RALAT!..Gagal simpan data waris..Sila hubungi ADMIN."), cause);
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("RALAT!..Gagal simpan data waris..Sila hubungi ADMIN.\n") +
                         Failure::connectionLost()});
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(f.readAll());
    QVERIFY(logged.contains(QLatin1String("Gagal simpan data waris")));
    QVERIFY(logged.contains(QLatin1String("select nama from ahli")));
    QVERIFY(logged.contains(QLatin1String("(2013)")));
    // Points Log away from the file before the temporary directory is removed at the end of the
    // scope.
    Log::setFile(QString());
}

// Each line is "baris N " plus 40 x's, roughly 50 bytes, so 40 lines come to about 2000 bytes
// against a limit of 1000, which forces at least one rotation. The checks allow one older file
// (".1") and no ".2", both files within the limit, and the newest line in the current file.
void TestFailure::logIsRotatedAtItsLimit()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("khairat.log"));
    Log::setFile(file, 1000);
    for (int i = 0; i < 40; ++i)
        Log::write(QStringLiteral("baris %1 ").arg(i) + QString(40, u'x'));
    QVERIFY(QFileInfo(file).size() <= 1000);
    QVERIFY(QFileInfo(file + QStringLiteral(".1")).size() <= 1000);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".2")));
    QFile last(file);
    QVERIFY(last.open(QIODevice::ReadOnly));
    QVERIFY(last.readAll().contains("baris 39 "));
    Log::setFile(QString());
}

// A log on a full disk (here: a place no file can be made) loses no line: it goes to the error
// stream instead.
void TestFailure::logThatCannotBeWrittenGoesToTheErrorStream()
{
    QTemporaryDir dir;
    const QString captured = dir.filePath(QStringLiteral("stderr.txt"));
    // Flushes stderr first so output already buffered goes to the real error stream and not into
    // the capture file.
    std::fflush(stderr);
    // Keeps a copy of the original descriptor 2 so it can be put back after the capture.
    const int saved = ::dup(2);
    const int into = ::open(QFile::encodeName(captured).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(saved >= 0 && into >= 0);
    ::dup2(into, 2);
    ::close(into);
    // No file can be made under this path, so every write to the log fails and Log has to fall
    // back to the error stream.
    Log::setFile(QStringLiteral("/proc/tiada/khairat.log"));
    Log::write(QStringLiteral("Ralat: database or disk is full"));
    Log::setFile(QString());
    // Flushes again before restoring descriptor 2, so anything Log left in the stdio buffer lands
    // in the capture file.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    QFile f(captured);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("Ralat: database or disk is full"));
}

// No widget is made here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFailure)
#include "tst_failure.moc"
