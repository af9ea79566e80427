/*
 * Tests the audit trail kept in the jejak table. AuditTrail::append writes each line with the
 * previous line's hash in hashsebelum and its own hash over its fields. batch hashes an import's
 * lines ahead on the chain's end. verify walks the rows in id order and reports how many lines it
 * saw and the first id where the chain breaks, with zero meaning no break. Each test opens its own
 * TestDatabase, runs once per backend row, and drives the trail through append, hand-written SQL,
 * transactions, two threads, IntegrityCheck and Backup.
 */
#include "db/audittrail.h"
#include "db/backup.h"
#include "db/integritycheck.h"
#include "db/schema.h"
#include "db/transactionguard.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// The trail's chain: what append writes, and how the check finds a line changed by hand.
class TestAuditTrail : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs every test in the class once for each row added here.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void linesChainInOrder();
    void manyLinesAtOnceChainOnFromSingleOnes();
    void aBatchHashedOnAnOldEndIsHashedAgain();
    void valuesAreJsonThatReadsBack_data();
    void valuesAreJsonThatReadsBack();
    void theHashCoversTheFieldsAsStored();
    void handEditsBreakTheChainAtTheirLine_data();
    void handEditsBreakTheChainAtTheirLine();
    void aRolledBackSaveLeavesNoLine();
    void secretsAreNeverWritten();
    void ledgerRowsWithoutALineAreCountedNotBroken();
    void twoDesksKeepOneChain();
    void theIntegrityCheckNamesTheLine();
    void backupAndRestoreCarryTheTrail();
    void restoringAnOlderBackupKeepsTheTrail();
};

namespace {
// Lines differ by n in kunci and in their telephone values, so rows can be told apart by kunci
// when read back.
TrailLine line(int n)
{
    TrailLine l;
    l.tindakan = QStringLiteral("UBAH AHLI");
    l.jadual = QStringLiteral("akaun");
    l.kunci = QString::number(n);
    l.icahli = QStringLiteral("700101-10-5000");
    l.sebelum = {{QStringLiteral("notelefon"), QStringLiteral("012-%1").arg(n)}};
    l.selepas = {{QStringLiteral("notelefon"), QStringLiteral("013-%1").arg(n)}};
    l.icpengguna = QStringLiteral("800101105001");
    return l;
}

void appendLines(const Database &db, int n)
{
    // Appends one line at a time from 1, so the rows get kunci 1 to n in id order.
    for (int i = 1; i <= n; ++i)
        AuditTrail::append(db, line(i));
}
} // namespace

void TestAuditTrail::linesChainInOrder()
{
    TestDatabase t(KHAIRAT_BACKEND());
    // TestClock fixes the time the lines are stamped with, so masa can be compared exactly.
    TestClock clock(2025, 3, 4, 9, 30);
    AuditTrail::setUser(t.db(), QStringLiteral("900202105002"));
    TrailLine own = line(1);
    own.icpengguna.clear(); // the connection's user
    AuditTrail::append(t.db(), own);
    AuditTrail::append(t.db(), line(2));

    QSqlQuery q =
        t.db().exec(QStringLiteral("SELECT id, masa, icpengguna, meja, tindakan, jadual, kunci, icahli, "
                                   "sebelum, selepas, hashsebelum, hash FROM jejak ORDER BY id"));
    QVERIFY(q.next());
    // Column 1 is masa, written from the clock as year-month-day and hour:minute:second.
    QCOMPARE(q.value(1).toString(), QStringLiteral("2025-03-04 09:30:00"));
    // The cleared icpengguna was filled from setUser, while the second line keeps its own.
    QCOMPARE(q.value(2).toString(), QStringLiteral("900202105002"));
    QVERIFY(!q.value(3).toString().isEmpty());
    QCOMPARE(q.value(4).toString(), QStringLiteral("UBAH AHLI"));
    QCOMPARE(q.value(8).toString(), QStringLiteral(R"({"notelefon":"012-1"})"));
    QCOMPARE(q.value(9).toString(), QStringLiteral(R"({"notelefon":"013-1"})"));
    // The first line links to the fixed firstHash rather than to an empty value.
    QCOMPARE(q.value(10).toString(), AuditTrail::firstHash());
    const QString firstHash = q.value(11).toString();
    // 64 characters is a SHA-256 digest in hex.
    QCOMPARE(firstHash.size(), 64);
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toString(), QStringLiteral("800101105001"));
    QCOMPARE(q.value(10).toString(), firstHash);
    QVERIFY(q.value(11).toString() != firstHash);
    QVERIFY(!q.next());

    const AuditTrail::Verdict v = AuditTrail::verify(t.db());
    QCOMPARE(v.lines, qint64(2));
    QCOMPARE(v.brokenAt, qint64(0));
}

// An import's lines go at once, numbered and hashed on the desk; the single lines before and
// after them are chained on the server on MariaDB. All must make one chain.
void TestAuditTrail::manyLinesAtOnceChainOnFromSingleOnes()
{
    TestDatabase t(KHAIRAT_BACKEND());
    AuditTrail::append(t.db(), line(1));
    QList<TrailLine> many;
    for (int i = 2; i <= 251; ++i) // more than one statement's worth
        many << line(i);
    // many[7] is kunci 9. Its quotes, backslash and non-ASCII letter must survive being written
    // among many rows at once, and must still hash the same when verify reads them back.
    many[7].sebelum.insert(QStringLiteral("nama"), QStringLiteral("ÄLI 'BIN' \\ \"ABU\""));
    AuditTrail::append(t.db(), many);
    AuditTrail::append(t.db(), line(252));

    const AuditTrail::Verdict v = AuditTrail::verify(t.db());
    // 252 lines: one single line, 250 in the batch, then one more single line.
    QCOMPARE(v.lines, qint64(252));
    QCOMPARE(v.brokenAt, qint64(0));
    QSqlQuery q = t.db().exec(QStringLiteral("SELECT kunci FROM jejak ORDER BY id"));
    // kunci 1 to 252 in id order shows the batch landed between the single lines.
    for (int i = 1; i <= 252; ++i) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString::number(i));
    }
}

// An import's lines are hashed ahead on the chain's end; should another line come first, they
// are hashed again on the end they follow.
void TestAuditTrail::aBatchHashedOnAnOldEndIsHashedAgain()
{
    TestDatabase t(KHAIRAT_BACKEND());
    appendLines(t.db(), 2);
    const AuditTrail::Batch early = AuditTrail::batch({line(3), line(4)}, AuditTrail::chainEnd(t.db()));
    QCOMPARE(early.hashes.size(), 2);
    AuditTrail::append(t.db(), line(5));
    AuditTrail::append(t.db(), early);

    const AuditTrail::Batch onTheEnd = AuditTrail::batch({line(6)}, AuditTrail::chainEnd(t.db()));
    AuditTrail::append(t.db(), onTheEnd);
    const AuditTrail::Verdict v = AuditTrail::verify(t.db());
    QCOMPARE(v.lines, qint64(6));
    QCOMPARE(v.brokenAt, qint64(0));
    QSqlQuery q = t.db().exec(QStringLiteral("SELECT kunci, hash FROM jejak ORDER BY id"));
    QStringList order;
    QString lastHash;
    while (q.next()) {
        order << q.value(0).toString();
        lastHash = q.value(1).toString();
    }
    QCOMPARE(order, (QStringList{"1", "2", "5", "3", "4", "6"}));
    // onTheEnd was hashed on the real end, and its hash is stored just as batch computed it.
    QCOMPARE(lastHash, onTheEnd.hashes.first());
}

void TestAuditTrail::valuesAreJsonThatReadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("LOT 5, KAMPUNG BARU");
    QTest::newRow("quotes and backslashes") << QStringLiteral(R"(ALI "ABU" \ C:\x\)");
    QTest::newRow("line breaks and tabs") << QStringLiteral("JALAN 1\r\nTAMAN\tINDAH");
    // Control characters must come out as JSON escapes, or the text would not parse.
    QTest::newRow("other control characters") << QString(QChar(0x01)) + QChar(0x1f) + QChar(0x08);
    QTest::newRow("beyond ASCII") << QStringLiteral("NAMA ÄÖ — 名字 \U0001F600");
    QTest::newRow("empty") << QString(QLatin1String(""));
}

// The before and after values are read back as JSON by whoever audits them.
void TestAuditTrail::valuesAreJsonThatReadsBack()
{
    QFETCH(QString, value);
    const QVariantMap values = {{QStringLiteral("b"), value},
                                {QStringLiteral("a \"key\""), QStringLiteral("1")},
                                {QStringLiteral("kosong"), QVariant()},
                                {QStringLiteral("katalaluan"), QStringLiteral("rahsia")}};
    const QString text = AuditTrail::valuesText(values);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject o = doc.object();
    // katalaluan is left out, and the null value stays as a JSON null instead of being dropped.
    // QJsonObject lists keys sorted, so this checks which keys are present.
    QCOMPARE(o.keys(), (QStringList{QStringLiteral("a \"key\""), QStringLiteral("b"), QStringLiteral("kosong")}));
    QCOMPARE(o.value(QStringLiteral("b")).toString(), value);
    QVERIFY(o.value(QStringLiteral("kosong")).isNull());
    QVERIFY(!text.contains(QLatin1String("rahsia")));
    // An empty map writes no text at all, not "{}".
    QCOMPARE(AuditTrail::valuesText({}), QString());
}

// Lines already written keep verifying only while a line's bytes are hashed as they were: each
// field's length in UTF-8 bytes, ":", the bytes, "|", the previous hash last.
void TestAuditTrail::theHashCoversTheFieldsAsStored()
{
    AuditTrail::Stored s;
    s.masa = QStringLiteral("2025-03-04 09:30:00");
    s.icpengguna = QStringLiteral("800101105001");
    s.meja = QStringLiteral("MEJA-1");
    s.tindakan = QStringLiteral("UBAH AHLI");
    s.jadual = QStringLiteral("ahli");
    s.kunci = QStringLiteral("700101-10-5000");
    s.selepas = QStringLiteral("{\"nama\":\"ÄLI — 名\"}");
    const QString previous(64, u'a');
    // Unset fields still take their place as "0:|", and each value is prefixed by its length, so
    // no value can shift into a neighbouring field without changing the bytes; "MEJA-1" becomes
    // "6:MEJA-1|".
    const QByteArray bytes = "19:2025-03-04 09:30:00|12:800101105001|6:MEJA-1|9:UBAH AHLI|4:ahli|"
                             "14:700101-10-5000|0:|0:|0:|" +
                             QByteArray::number(s.selepas.toUtf8().size()) + ':' + s.selepas.toUtf8() + '|' +
                             "64:" + previous.toLatin1() + '|';
    QVERIFY(s.selepas.toUtf8().size() > s.selepas.size()); // the length counts bytes, not characters
    QCOMPARE(AuditTrail::hashOf(s, previous),
             QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

void TestAuditTrail::handEditsBreakTheChainAtTheirLine_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<qint64>("brokenAt");
    // Five lines, ids 1 to 5.
    QTest::newRow("value changed")
        << QStringList{"UPDATE jejak SET selepas = '{\"notelefon\":\"019\"}' WHERE id = 3"} << qint64(3);
    QTest::newRow("user changed") << QStringList{"UPDATE jejak SET icpengguna = '111111111111' WHERE id = 2"}
                                  << qint64(2);
    QTest::newRow("line removed") << QStringList{"DELETE FROM jejak WHERE id = 3"} << qint64(4);
    QTest::newRow("first line removed") << QStringList{"DELETE FROM jejak WHERE id = 1"} << qint64(2);
    // No remaining row links wrongly, yet verify reports id 5, so it knows where the chain should
    // end from more than the rows left.
    QTest::newRow("last line removed") << QStringList{"DELETE FROM jejak WHERE id = 5"} << qint64(5);
    // A copy of line 4 slipped in after it, with its own hash and link: line 5 no longer follows.
    QTest::newRow("line inserted")
        << QStringList{"UPDATE jejak SET id = id + 10 WHERE id = 5",
                       "INSERT INTO jejak (id, masa, icpengguna, meja, tindakan, jadual, kunci, icahli, "
                       "seqno, "
                       "sebelum, selepas, hashsebelum, hash) SELECT 6, masa, icpengguna, meja, tindakan, "
                       "jadual, "
                       "kunci, icahli, seqno, sebelum, selepas, hash, hash FROM jejak WHERE id = 4"}
        << qint64(6);
    QTest::newRow("line added at the end")
        << QStringList{"INSERT INTO jejak (id, masa, icpengguna, tindakan, hashsebelum, hash) SELECT 9, "
                       "masa, "
                       "icpengguna, 'PADAM WARIS', hash, hash FROM jejak WHERE id = 5"}
        << qint64(9);
}

void TestAuditTrail::handEditsBreakTheChainAtTheirLine()
{
    QFETCH(QStringList, edits);
    QFETCH(qint64, brokenAt);
    TestDatabase t(KHAIRAT_BACKEND());
    appendLines(t.db(), 5);
    for (const QString &sql : edits)
        t.db().exec(sql);
    const AuditTrail::Verdict v = AuditTrail::verify(t.db());
    QCOMPARE(v.brokenAt, brokenAt);
    // Every break comes with a reason in why.
    QVERIFY(!v.why.isEmpty());
}

void TestAuditTrail::aRolledBackSaveLeavesNoLine()
{
    TestDatabase t(KHAIRAT_BACKEND());
    appendLines(t.db(), 1);
    {
        TransactionGuard guard(t.db());
        AuditTrail::append(t.db(), line(2));
        guard.rollback();
    }
    QSqlQuery n = t.db().exec(QStringLiteral("SELECT COUNT(*) FROM jejak"));
    QVERIFY(n.next());
    QCOMPARE(n.value(0).toInt(), 1);
    // The chain goes on from the line that stayed.
    AuditTrail::append(t.db(), line(3));
    const AuditTrail::Verdict v = AuditTrail::verify(t.db());
    QCOMPARE(v.lines, qint64(2));
    QCOMPARE(v.brokenAt, qint64(0));
}

void TestAuditTrail::secretsAreNeverWritten()
{
    TestDatabase t(KHAIRAT_BACKEND());
    TrailLine l = line(1);
    l.sebelum = {{QStringLiteral("password"), QStringLiteral("$argon2id$v=19$old")}};
    l.selepas = {{QStringLiteral("password"), QStringLiteral("Rahsia123")},
                 {QStringLiteral("katalaluan"), QStringLiteral("Rahsia123")},
                 {QStringLiteral("nama"), QStringLiteral("SITI")}};
    AuditTrail::append(t.db(), l);
    QSqlQuery q = t.db().exec(QStringLiteral("SELECT sebelum, selepas FROM jejak"));
    QVERIFY(q.next());
    // sebelum held only the password, so nothing is left of it: either NULL or an empty string.
    QVERIFY(q.value(0).isNull() || q.value(0).toString().isEmpty());
    // Both secret keys are dropped from selepas, and nama stays.
    QCOMPARE(q.value(1).toString(), QStringLiteral(R"({"nama":"SITI"})"));
}

void TestAuditTrail::ledgerRowsWithoutALineAreCountedNotBroken()
{
    // Books of an older program: two postings before the trail began.
    TestDatabase t(KHAIRAT_BACKEND(), false);
    Schema::ensure(t.db(), {2025, QStringLiteral("800101105001"), QStringLiteral("x")});
    const QString ledger =
        QStringLiteral("INSERT INTO transaksi (seqno, kod, masuk) VALUES (?, 'DRMA', '5')");
    // Dropping jejak and jejak_akhir leaves books with postings but no trail. The second ensure
    // brings the trail tables back, since append works afterwards.
    t.db().exec(QStringLiteral("DROP TABLE jejak"));
    t.db().exec(QStringLiteral("DROP TABLE jejak_akhir"));
    t.db().exec(ledger, {QStringLiteral("000001")});
    t.db().exec(ledger, {QStringLiteral("000002")});
    Schema::ensure(t.db(), {2025, QStringLiteral("800101105001"), QStringLiteral("x")});

    // Then a posting with its line, and one from a desk still on the older program.
    t.db().exec(ledger, {QStringLiteral("000003")});
    TrailLine l = line(1);
    // The line carries seqno 000003, which ties posting 000003 to its line.
    l.seqno = QStringLiteral("000003");
    AuditTrail::append(t.db(), l);
    t.db().exec(ledger, {QStringLiteral("000004")});

    const AuditTrail::Verdict v = AuditTrail::verify(t.db());
    QCOMPARE(v.brokenAt, qint64(0));
    // Only 000004 is listed. 000001 and 000002 came before the trail began, and a posting without
    // its line does not break the chain.
    QCOMPARE(v.untrailedSeqnos, QStringList{QStringLiteral("000004")});
}

namespace {
// One desk as a thread. It runs m_lines rounds on its own connection, counts the lines it writes
// in written, and collects DbError messages in failures instead of stopping.
class Desk : public QThread {
public:
    Desk(const TestDatabase &t, int index, int lines) : m_t(t), m_index(index), m_lines(lines) {}
    QStringList failures;
    int written = 0; // lines

protected:
    void run() override
    {
        // Each thread opens its own connection under a distinct name, because a Qt SQL connection
        // is used only from the thread that opened it.
        Database db = m_t.openAnother(QStringLiteral("trail_desk_%1").arg(m_index));
        // The three ways a save adds its lines, in turn: a line after its own update, a line
        // with the totals' update, and an import's lines at once.
        for (int i = 0; i < m_lines; ++i) {
            try {
                TransactionGuard guard(db);
                TrailLine l = line(i);
                // kunci carries the desk index, so lines from the two desks stay distinct.
                l.kunci = QStringLiteral("%1-%2").arg(m_index).arg(i);
                if (i % 3 == 0) {
                    db.exec(QStringLiteral("UPDATE params SET noahlilast = ?"), {QString::number(i)});
                    AuditTrail::append(db, l);
                } else if (i % 3 == 1) {
                    // As a posting does: the totals locked first.
                    db.exec(db.isMysql() ? QStringLiteral("SELECT last_seqno FROM params FOR UPDATE")
                                         : QStringLiteral("SELECT last_seqno FROM params"));
                    AuditTrail::append(db, l, QStringLiteral("params"),
                                       {{QStringLiteral("noahlilast"), QString::number(i)}});
                } else {
                    TrailLine next = l;
                    next.kunci += QStringLiteral("b");
                    AuditTrail::append(db, QList<TrailLine>{l, next});
                    // The batch adds two lines, so written counts one extra here and one more
                    // below.
                    ++written;
                }
                ++written;
                guard.commit();
            } catch (const DbError &e) {
                failures << e.message();
            }
        }
        // The connection is closed in the same thread that used it.
        db.close();
    }

private:
    const TestDatabase &m_t;
    int m_index;
    int m_lines;
};
} // namespace

void TestAuditTrail::twoDesksKeepOneChain()
{
    TestDatabase t(KHAIRAT_BACKEND());
    // In 200 rounds, i % 3 == 2 happens 66 times, so each desk writes 266 lines and the chain
    // should hold 532.
    const int perDesk = 200;
    Desk a(t, 1, perDesk), b(t, 2, perDesk);
    a.start();
    b.start();
    // Each desk gets up to 300000 ms to finish.
    QVERIFY(a.wait(300000));
    QVERIFY(b.wait(300000));
    QVERIFY2(a.failures.isEmpty(), qPrintable(a.failures.join(u'\n')));
    QVERIFY2(b.failures.isEmpty(), qPrintable(b.failures.join(u'\n')));
    const AuditTrail::Verdict v = AuditTrail::verify(t.db());
    QCOMPARE(v.lines, qint64(a.written + b.written));
    // More than 200 shows that the batch rounds ran and added their extra lines.
    QVERIFY(a.written > perDesk);
    // Both desks appending at once must still leave one unbroken chain; why is printed if not.
    QVERIFY2(v.brokenAt == 0, qPrintable(v.why));
}

void TestAuditTrail::theIntegrityCheckNamesTheLine()
{
    TestDatabase t(KHAIRAT_BACKEND());
    appendLines(t.db(), 4);
    // With four good lines and nothing else, the check reports no problem.
    QCOMPARE(IntegrityCheck::report(IntegrityCheck::run(t.db())), QStringLiteral("Tiada masalah ditemui."));

    // A posting of a desk on an older program: reported, and the chain still whole.
    t.db().exec(
        QStringLiteral("INSERT INTO transaksi (seqno, tarikh, kod, keterangan, bakiawal, masuk, bakiakhir) "
                       "VALUES ('000001', '2025-03-04', 'DRMA', 'DERMA', '0', '5', '5')"));
    // The totals are brought in line with the posting, so the only problem left is that the
    // posting has no trail line.
    t.db().exec(QStringLiteral("UPDATE params SET jumlahmasuk = '5', bakisemasa = '5', last_seqno = 1"));
    QList<IntegrityCheck::Problem> problems = IntegrityCheck::run(t.db());
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems[0].what, IntegrityCheck::untrailedPostings());
    QCOMPARE(problems[0].rows, QStringList{QStringLiteral("seqno 000001")});

    t.db().exec(QStringLiteral("UPDATE jejak SET tindakan = 'PADAM WARIS' WHERE id = 3"));
    problems = IntegrityCheck::run(t.db());
    QCOMPARE(problems.size(), 2);
    const auto broken =
        std::find_if(problems.cbegin(), problems.cend(), [](const IntegrityCheck::Problem &p) {
            return p.what == IntegrityCheck::brokenTrail();
        });
    QVERIFY(broken != problems.cend());
    QCOMPARE(broken->rows, QStringList{QStringLiteral("baris 3: isi baris telah diubah")});
}

namespace {
qint64 count(const Database &db, const QString &sql)
{
    QSqlQuery q = db.exec(sql);
    // Returns -1 when the query gives no row.
    return q.next() ? q.value(0).toLongLong() : -1;
}
} // namespace

void TestAuditTrail::backupAndRestoreCarryTheTrail()
{
    TestDatabase source(KHAIRAT_BACKEND());
    // The backup file will hold these three lines.
    appendLines(source.db(), 3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("khairat-backup-20250304-100000.sqlite"));
    Backup::write(source.db(), file);

    TestDatabase target(KHAIRAT_BACKEND());
    AuditTrail::setUser(target.db(), QStringLiteral("900202105002"));
    appendLines(target.db(), 5); // the trail of the books being replaced
    Backup::restore(target.db(), file);

    // The backup's three lines, then the restore's own, on one chain.
    QSqlQuery q = target.db().exec(QStringLiteral("SELECT id, tindakan, kunci FROM jejak ORDER BY id"));
    QStringList lines;
    while (q.next())
        lines << q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
    // The target's five lines are gone. The backup's three come back, followed by one PULIH DATA
    // line whose kunci is the file name.
    QCOMPARE(lines, (QStringList{"UBAH AHLI 1", "UBAH AHLI 2", "UBAH AHLI 3",
                                 "PULIH DATA khairat-backup-20250304-100000.sqlite"}));
    QSqlQuery last = target.db().exec(
        QStringLiteral("SELECT icpengguna, sebelum, selepas FROM jejak ORDER BY id DESC LIMIT 1"));
    QVERIFY(last.next());
    // The restore line is written as the user set on the target connection.
    QCOMPARE(last.value(0).toString(), QStringLiteral("900202105002"));
    QVERIFY2(
        last.value(2).toString().contains(QLatin1String(R"("fail":"khairat-backup-20250304-100000.sqlite")")),
        qPrintable(last.value(2).toString()));
    const AuditTrail::Verdict v = AuditTrail::verify(target.db());
    QVERIFY2(v.brokenAt == 0, qPrintable(v.why));
    // Four lines in one unbroken chain means the restore's line was hashed on the end of the
    // restored trail.
    QCOMPARE(v.lines, qint64(4));
}

// A backup of an older program carries no trail: the trail here goes on, with the restore's line.
void TestAuditTrail::restoringAnOlderBackupKeepsTheTrail()
{
    TestDatabase source(KHAIRAT_BACKEND());
    source.db().exec(
        QStringLiteral("INSERT INTO transaksi (seqno, tarikh, kod, keterangan, bakiawal, masuk, bakiakhir) "
                       "VALUES ('000001', '2024-03-04', 'DRMA', 'DERMA', '0', '5', '5')"));
    source.db().exec(QStringLiteral("UPDATE params SET jumlahmasuk = '5', bakisemasa = '5', last_seqno = 1"));
    source.db().exec(QStringLiteral("UPDATE jejak_akhir SET seqnomula = 1"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("khairat-backup-20240304-100000.sqlite"));
    Backup::write(source.db(), file);
    {
        // As an older program writes it: no trail tables, no count of their rows.
        Database f = Database::openSqlite(file, QStringLiteral("older_backup"));
        f.exec(QStringLiteral("DROP TABLE jejak"));
        f.exec(QStringLiteral("DROP TABLE jejak_akhir"));
        f.exec(QStringLiteral("DELETE FROM khairat_backup WHERE kunci LIKE 'baris_jejak%'"));
        f.close();
    }
    TestDatabase target(KHAIRAT_BACKEND());
    // The target has two lines of its own before the restore.
    appendLines(target.db(), 2);
    Backup::restore(target.db(), file);
    // 3 = the target's two lines kept plus the restore's own line, since the file brought no trail
    // to replace them.
    QCOMPARE(count(target.db(), QStringLiteral("SELECT COUNT(*) FROM jejak")), qint64(3));
    QCOMPARE(count(target.db(), QStringLiteral("SELECT COUNT(*) FROM jejak WHERE tindakan = 'PULIH DATA'")),
             qint64(1));
    QVERIFY(IntegrityCheck::run(target.db()).isEmpty()); // the restored posting was written before the trail
}

// Creates a QCoreApplication without GUI for the SQL connections and the desk threads.
QTEST_GUILESS_MAIN(TestAuditTrail)
#include "tst_audittrail.moc"
