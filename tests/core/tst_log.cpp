/*
 * Checks the two ways member data is kept out of the log. IcNumber::masked hides the middle of one
 * IC number. Log::withoutMemberData finds IC numbers and server-quoted values inside free text and
 * masks or replaces them. The last test goes through Log::write to a real file and reads it back,
 * so the masking is shown on the written path as well as on the helper.
 */
#include "core/icnumber.h"
#include "core/log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The log keeps no member data: IC numbers masked, values the server quotes left out.
class TestLog : public QObject {
    Q_OBJECT
private slots:
    void masked_data();
    void masked();
    void withoutMemberData_data();
    void withoutMemberData();
    void writtenMasked();
};

void TestLog::masked_data()
{
    QTest::addColumn<QString>("ic");
    QTest::addColumn<QString>("expected");
    // The dashes do not count: the fourteen-character form and the twelve-digit form below both
    // come out as two kept characters, eight stars and two kept characters.
    QTest::newRow("person") << "700101-10-5021"
                            << "70********21";
    QTest::newRow("user") << "800101101234"
                          << "80********34";
    // A five-character user keeps two characters at each end and stars the one between, while the
    // four-character row below expects all four starred.
    QTest::newRow("short user") << "ADMIN"
                                << "AD*IN";
    QTest::newRow("four characters") << "UJI1"
                                     << "****";
    QTest::newRow("empty") << ""
                           << "";
}

void TestLog::masked()
{
    QFETCH(QString, ic);
    QFETCH(QString, expected);
    QCOMPARE(IcNumber::masked(ic), expected);
}

void TestLog::withoutMemberData_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("program's cause") << "Tiada rekod isi rumah bagi No KP 700101-10-5021."
                                     << "Tiada rekod isi rumah bagi No KP 70********21.";
    QTest::newRow("two in a text") << "850101-10-5011 bukan lagi ahli isi rumah 700101-10-5000"
                                   << "85********11 bukan lagi ahli isi rumah 70********00";
    // Letters in place of digits still match the IC shape and are masked the same way.
    QTest::newRow("typed with letters") << "No KP AB0101-1X-502Z"
                                        << "No KP AB********2Z";
    QTest::newRow("twelve digits") << "No KP 800101101234 tiada"
                                   << "No KP 80********34 tiada";
    // The quoted value in a duplicate-key message is replaced whole by three stars rather than
    // masked, while the key name after it stays.
    QTest::newRow("duplicate entry") << "INSERT INTO ahli Duplicate entry '850101-10-5011' for key "
                                        "'ux_ahli_nokadpengenalan' QMYSQL: Unable to execute query"
                                     << "INSERT INTO ahli Duplicate entry '***' for key "
                                        "'ux_ahli_nokadpengenalan' QMYSQL: Unable to execute query";
    QTest::newRow("incorrect value")
        << "Incorrect string value: '\\xF0\\x9F\\x98\\x80 AL...' for column "
           "`db`.`ahli`.`nama` at row 1"
        << "Incorrect string value: '***' for column `db`.`ahli`.`nama` at row 1";
    // Dates, times, sequence numbers, file names and statements stay readable.
    QTest::newRow("left alone") << "2025-03-04T10:00:30 seqno 000123 khairat-backup-20250304-100030.sqlite "
                                   "update akaun set lastyuran = ? where iclink = ?"
                                << "2025-03-04T10:00:30 seqno 000123 khairat-backup-20250304-100030.sqlite "
                                   "update akaun set lastyuran = ? where iclink = ?";
    // A digit run longer than twelve is not taken for an IC number and stays as it is.
    QTest::newRow("thirteen digits") << "1234567890123"
                                     << "1234567890123";
}

void TestLog::withoutMemberData()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Log::withoutMemberData(text), expected);
}

void TestLog::writtenMasked()
{
    QTemporaryDir dir;
    Log::setFile(dir.filePath(QStringLiteral("khairat.log")));
    Log::write(QStringLiteral("Tiada rekod isi rumah bagi No KP 700101-10-5021."));
    // The log is pointed away from the temporary file before that file is read back and before dir
    // removes the directory at the end of scope.
    Log::setFile(QString());
    QFile f(dir.filePath(QStringLiteral("khairat.log")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray line = f.readAll();
    QVERIFY(line.contains("No KP 70********21."));
    // No unmasked start of the number may appear anywhere in the file, so the raw text was not
    // written beside the masked one.
    QVERIFY(!line.contains("700101"));
}

QTEST_MAIN(TestLog)
#include "tst_log.moc"
