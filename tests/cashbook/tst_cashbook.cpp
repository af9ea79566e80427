/*
 * Tests that a cash-book posting writes exactly one ledger row and updates the running totals in
 * params in the same step, against every database backend row that TestDatabase adds. Each test
 * builds a fresh TestDatabase, optionally seeds params through setTotals, builds a Posting with
 * receipt() or payment(), and calls CashBook::post with a clerk() Session. Rollback is checked on
 * failure and on a blank login, as are the order of the caller hooks and whether the books stay
 * whole when two threads post on separate connections at once.
 */
#include "cashbook/cashbook.h"
#include "core/datetext.h"
#include "db/transactionguard.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QSqlRecord>
#include <QTest>
#include <QThread>

namespace {
// Session for a logged-in clerk in November 2024; the ledger rows' bulan and tahun come from these
// fields, not from the posting date.
Session clerk()
{
    Session s;
    s.tahunsemasa = 2024;
    s.bulan = 11;
    s.userLogin = QStringLiteral("SITI BENDAHARI");
    return s;
}

// Overwrites the running balance, the receipt and payment totals and the last sequence number in
// params, so each case starts from known totals.
void setTotals(const Database &db, const QString &baki, const QString &masuk, const QString &keluar, qint64 seq)
{
    db.exec(QStringLiteral("update params set bakisemasa = ?, jumlahmasuk = ?, jumlahkeluar = ?, last_seqno = ?"),
            {baki, masuk, keluar, seq});
}

// A receipt dated 5 November 2024 with the amount parsed from text; tests override kod for
// fee-like heads.
CashBook::Posting receipt(const QString &amount, const QString &kod = QStringLiteral("DRMA"))
{
    CashBook::Posting p;
    p.direction = CashBook::Direction::Receipt;
    p.kod = kod;
    p.keterangan = QStringLiteral("SUMBANGAN");
    p.amount = Money::parse(amount);
    p.tarikh = QDate(2024, 11, 5);
    return p;
}

// Built from receipt() so the date and amount parsing match, then switched to a payment with its
// own kod and description.
CashBook::Posting payment(const QString &amount)
{
    CashBook::Posting p = receipt(amount, QStringLiteral("UPAH"));
    p.direction = CashBook::Direction::Payment;
    p.keterangan = QStringLiteral("BIL ELEKTRIK");
    return p;
}

int rows(const Database &db)
{
    QSqlQuery q = db.exec(QStringLiteral("select count(*) from transaksi"));
    q.next();
    return q.value(0).toInt();
}
} // namespace

class TestCashBook : public QObject {
    Q_OBJECT
private slots:
    // Backend rows added here make QtTest run every test once per row.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void postsLedgerRowAndTotals_data();
    void postsLedgerRowAndTotals();
    void feeReceiptMarksHeadAndBank_data();
    void feeReceiptMarksHeadAndBank();
    void failingCallerStatementLeavesNothing();
    void nobodyLoggedInPostsNothing();
    void callerStatementsRunInOrderWithCounters();
    void twoDesksPostingAtOnceKeepTheBooksWhole();
};

// Expected results for the values seeded by setTotals (masuk 100, keluar 20). For "first posting":
// 0 + 50 gives bakiakhir 50 and masuk 150, and sequence 0 + 1 is padded to "000001". For "seven
// digits": 999999 + 1 outgrows the six-digit padding and becomes "1000000". The payment takes 100
// − 250.75 = −150.75, so the balance may go negative, and keluar becomes 20 + 250.75 = 270.75.
void TestCashBook::postsLedgerRowAndTotals_data()
{
    QTest::addColumn<bool>("isReceipt");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("baki");
    QTest::addColumn<qint64>("lastSeqno");
    QTest::addColumn<QString>("seqno");
    QTest::addColumn<QString>("bakiakhir");
    QTest::addColumn<QString>("masuk");
    QTest::addColumn<QString>("keluar");
    QTest::newRow("first posting") << true << "50" << "0" << qint64(0) << "000001" << "50" << "150" << "20";
    QTest::newRow("seven digits") << true << "12.50" << "100" << qint64(999999) << "1000000" << "112.5" << "112.5"
                                  << "20";
    QTest::newRow("payment beyond the balance") << false << "250.75" << "100" << qint64(41) << "000042" << "-150.75"
                                                << "100" << "270.75";
}

void TestCashBook::postsLedgerRowAndTotals()
{
    QFETCH(bool, isReceipt);
    QFETCH(QString, amount);
    QFETCH(QString, baki);
    QFETCH(qint64, lastSeqno);
    QFETCH(QString, seqno);
    QFETCH(QString, bakiakhir);
    QFETCH(QString, masuk);
    QFETCH(QString, keluar);
    TestDatabase t(KHAIRAT_BACKEND());
    TestClock clock(QDateTime(QDate(2024, 11, 20), QTime(9, 30, 15)));
    setTotals(t.db(), baki, isReceipt ? QStringLiteral("100") : QStringLiteral("100"), QStringLiteral("20"),
              lastSeqno);
    const CashBook::Posting p = isReceipt ? receipt(amount) : payment(amount);
    const CashBook::Result r = CashBook(t.db()).post(p, clerk());
    QVERIFY2(r.committed, qPrintable(r.error));
    QCOMPARE(r.seqno, seqno);
    // post must hand the connection back in autocommit mode after committing.
    QVERIFY(t.autoCommitOn());

    QSqlQuery q = t.db().exec(QStringLiteral("select * from transaksi"));
    QVERIFY(q.next());
    QCOMPARE(q.value("seqno").toString(), seqno);
    QCOMPARE(q.value("tarikh").toString(), QStringLiteral("2024-11-05"));
    QCOMPARE(q.value("kod").toString(), p.kod);
    QCOMPARE(q.value("keterangan").toString(), p.keterangan);
    // Expected money strings are compared with toDb text, so the data rows must be written in that
    // format (for example "112.5").
    QCOMPARE(Money::fromDb(q.value("bakiawal")).toDb(), Money::parse(baki).toDb());
    QCOMPARE(Money::fromDb(q.value(isReceipt ? "masuk" : "keluar")), p.amount);
    // Only one of masuk and keluar is filled; the other must be NULL, not zero.
    QVERIFY(q.value(isReceipt ? "keluar" : "masuk").isNull());
    QCOMPARE(Money::fromDb(q.value("bakiakhir")).toDb(), bakiakhir);
    QCOMPARE(q.value("usr").toString(), QStringLiteral("SITI BENDAHARI"));
    // masa is the time from TestClock, unlike tarikh, which is the date from the posting.
    QCOMPARE(q.value("masa").toString(), DateText::shortDateTime(QDateTime(QDate(2024, 11, 20), QTime(9, 30, 15))));
    QCOMPARE(q.value("bulan").toString(), QStringLiteral("11"));
    QCOMPARE(q.value("tahun").toString(), QStringLiteral("2024"));
    // Plain postings leave ahli and bank NULL.
    QVERIFY(q.value("ahli").isNull());
    QVERIFY(q.value("bank").isNull());
    QVERIFY(!q.next());

    QSqlQuery params = t.db().exec(QStringLiteral("select * from params"));
    QVERIFY(params.next());
    QCOMPARE(Money::fromDb(params.value("bakisemasa")).toDb(), bakiakhir);
    QCOMPARE(Money::fromDb(params.value("jumlahmasuk")).toDb(), masuk);
    QCOMPARE(Money::fromDb(params.value("jumlahkeluar")).toDb(), keluar);
    // The sequence counter moves by exactly one for each committed posting.
    QCOMPARE(params.value("last_seqno").toLongLong(), lastSeqno + 1);
}

// The bank value "B" must be stored as written. The empty row checks that an empty, non-null bank
// string is stored as an empty value rather than NULL. An empty amountText means the amount is
// written from the Money value ("60"), and a literal one ("60.00") is written as given.
void TestCashBook::feeReceiptMarksHeadAndBank_data()
{
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("amountText");
    QTest::newRow("through the bank, literal amount") << "B"
                                                      << "60.00";
    QTest::newRow("over the counter") << ""
                                      << "";
}

void TestCashBook::feeReceiptMarksHeadAndBank()
{
    QFETCH(QString, bank);
    QFETCH(QString, amountText);
    TestDatabase t(KHAIRAT_BACKEND());
    CashBook::Posting p = receipt(QStringLiteral("60"), QStringLiteral("YRNB"));
    // A quote and a backslash in the member name must reach the table unchanged.
    p.ahli = QStringLiteral("O'NEIL \\ BIN ALI");
    p.bank = bank;
    p.amountText = amountText;
    const CashBook::Result r = CashBook(t.db()).post(p, clerk());
    QVERIFY2(r.committed, qPrintable(r.error));
    QSqlQuery q = t.db().exec(QStringLiteral("select ahli, bank, masuk from transaksi"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("O'NEIL \\ BIN ALI"));
    QVERIFY(!q.value(1).isNull());
    QCOMPARE(q.value(1).toString(), bank);
    QCOMPARE(Money::fromDb(q.value(2)), Money::fromWhole(60));
    if (!t.isMysql()) // SQLite keeps the text as written
        QCOMPARE(q.value(2).toString(), amountText.isEmpty() ? QStringLiteral("60") : amountText);
}

// The between hook fails after the ledger row would have been written. The whole posting must then
// roll back: no row, last_seqno still 7, balance still 500, autocommit back on.
void TestCashBook::failingCallerStatementLeavesNothing()
{
    TestDatabase t(KHAIRAT_BACKEND());
    setTotals(t.db(), QStringLiteral("500"), QStringLiteral("500"), QStringLiteral("0"), 7);
    CashBook::Posting p = receipt(QStringLiteral("30"));
    p.between = [](const Database &db, const CashBook::Totals &) {
        db.exec(QStringLiteral("update no_such_table set x = ?"), {1});
    };
    const CashBook::Result failed = CashBook(t.db()).post(p, clerk());
    QVERIFY(!failed.committed);
    QVERIFY(!failed.error.isEmpty());
    QCOMPARE(rows(t.db()), 0);
    QVERIFY(t.autoCommitOn());
    const CashBook::Totals after = CashBook(t.db()).readTotals();
    QCOMPARE(after.lastSeqno, qint64(7));
    QCOMPARE(after.bakisemasa, Money::fromWhole(500));

    // The next posting takes the same number; a plain statement afterwards commits at once.
    const CashBook::Result next = CashBook(t.db()).post(receipt(QStringLiteral("30")), clerk());
    QVERIFY2(next.committed, qPrintable(next.error));
    QCOMPARE(next.seqno, QStringLiteral("000008"));
    t.db().exec(QStringLiteral("update params set tahun = ?"), {QStringLiteral("2030")});
    // A second connection sees the plain update at once; this could not happen if post had left a
    // transaction open on the first connection.
    Database other = t.openAnother(QStringLiteral("other_desk"));
    QSqlQuery q = other.exec(QStringLiteral("select tahun from params"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("2030"));
    other.close();
}

// A login of only spaces counts as nobody. Nothing may run, not even the before hook, and no
// sequence number is taken.
void TestCashBook::nobodyLoggedInPostsNothing()
{
    TestClock clock(2024, 11, 5, 9, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    setTotals(t.db(), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("0"), 7);
    bool ran = false;
    CashBook::Posting p = receipt(QStringLiteral("60"));
    p.before = [&ran](const Database &, const CashBook::Totals &) { ran = true; };
    Session nobody = clerk();
    nobody.userLogin = QStringLiteral("  ");
    const CashBook::Result r = CashBook(t.db()).post(p, nobody);
    QVERIFY(!r.committed);
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!ran);
    QCOMPARE(rows(t.db()), 0);
    QCOMPARE(CashBook(t.db()).readTotals().lastSeqno, 7);
}

// Seeds akaunid_last at 56, noahlilast at "0000056" and last_seqno at 1203. The before hook sees
// no ledger row yet and gets the totals (56, 56). The between hook sees the inserted row.
// extraTotals returns further params columns computed from the same totals: 57 and "0000057",
// padded to seven digits. The posting takes seqno "001204".
void TestCashBook::callerStatementsRunInOrderWithCounters()
{
    TestDatabase t(KHAIRAT_BACKEND());
    t.db().exec(QStringLiteral("update params set akaunid_last = ?, noahlilast = ?, last_seqno = ?"),
                {56, QStringLiteral("0000056"), 1203});
    QStringList order;
    CashBook::Posting p = receipt(QStringLiteral("60"), QStringLiteral("YRNB"));
    p.before = [&](const Database &db, const CashBook::Totals &totals) {
        // The ledger row is not there yet.
        QSqlQuery q = db.exec(QStringLiteral("select count(*) from transaksi"));
        q.next();
        order << QStringLiteral("before:%1:%2:%3").arg(q.value(0).toInt()).arg(totals.akaunidLast).arg(totals.noahliLast);
    };
    p.between = [&](const Database &db, const CashBook::Totals &) {
        QSqlQuery q = db.exec(QStringLiteral("select count(*) from transaksi"));
        q.next();
        order << QStringLiteral("between:%1").arg(q.value(0).toInt());
    };
    p.extraTotals = [](const CashBook::Totals &totals) {
        return CashBook::Columns{{QStringLiteral("akaunid_last"), totals.akaunidLast + 1},
                                 {QStringLiteral("noahlilast"), QStringLiteral("%1").arg(totals.noahliLast + 1, 7, 10, QChar(u'0'))}};
    };
    const CashBook::Result r = CashBook(t.db()).post(p, clerk());
    QVERIFY2(r.committed, qPrintable(r.error));
    QCOMPARE(order, (QStringList{QStringLiteral("before:0:56:56"), QStringLiteral("between:1")}));
    QCOMPARE(r.seqno, QStringLiteral("001204"));
    QSqlQuery q = t.db().exec(QStringLiteral("select akaunid_last, noahlilast, last_seqno from params"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 57);
    QCOMPARE(q.value(1).toString(), QStringLiteral("0000057"));
    QCOMPARE(q.value(2).toInt(), 1204);
}

namespace {
// One desk posting in its own thread on its own connection.
class Desk : public QThread {
public:
    // Keeps a reference to the TestDatabase, which must outlive the thread; the test waits for
    // both desks before it returns.
    Desk(const TestDatabase &t, int index, int postings) : m_t(t), m_index(index), m_postings(postings) {}
    QStringList failures;

protected:
    void run() override
    {
        // Each desk opens its own named connection, because a connection is used only from the
        // thread that opened it.
        Database db = m_t.openAnother(QStringLiteral("desk_%1").arg(m_index));
        {
            // The CashBook sits in an inner scope so it is destroyed before its connection is
            // closed.
            CashBook book(db);
            Session s = clerk();
            s.userLogin = QStringLiteral("DESK %1").arg(m_index);
            for (int i = 0; i < m_postings; ++i) {
                // Amounts with cents, so lost updates show in the totals.
                const QString amount = QStringLiteral("%1.%2").arg(1 + (i % 97)).arg(m_index * 10 + i % 10, 2, 10, QChar(u'0'));
                // Every third posting (i % 3 == 2) is a payment, so the balance also goes down and
                // may go negative.
                const CashBook::Result r = book.post(i % 3 == 2 ? payment(amount) : receipt(amount), s);
                if (!r.committed)
                    failures << r.error;
            }
        }
        db.close();
    }

private:
    const TestDatabase &m_t;
    int m_index;
    int m_postings;
};
} // namespace

void TestCashBook::twoDesksPostingAtOnceKeepTheBooksWhole()
{
    TestDatabase t(KHAIRAT_BACKEND());
    const int perDesk = 200;
    Desk a(t, 1, perDesk), b(t, 2, perDesk);
    a.start();
    b.start();
    // Each desk gets up to five minutes (300000 ms) to finish its 200 postings.
    QVERIFY(a.wait(300000));
    QVERIFY(b.wait(300000));
    QVERIFY2(a.failures.isEmpty(), qPrintable(a.failures.join(u'\n')));
    QVERIFY2(b.failures.isEmpty(), qPrintable(b.failures.join(u'\n')));

    QSqlQuery q = t.db().exec(QStringLiteral("select seqno, bakiawal, masuk, keluar, bakiakhir from transaksi"));
    QMap<int, QList<Money>> bySeq;
    Money sumIn, sumOut;
    while (q.next()) {
        // Sequence text such as "000001" is read as an integer key, so the map orders the rows by
        // sequence number.
        const int seq = q.value(0).toString().toInt();
        QVERIFY2(!bySeq.contains(seq), qPrintable(QStringLiteral("seqno %1 used twice").arg(seq)));
        const Money in = Money::fromDb(q.value(2)), out = Money::fromDb(q.value(3));
        bySeq.insert(seq, {Money::fromDb(q.value(1)), Money::fromDb(q.value(4))});
        sumIn += in;
        sumOut += out;
    }
    // With no duplicates, 400 distinct keys running from 1 to 400 mean the numbering has no gaps.
    QCOMPARE(bySeq.size(), 2 * perDesk);
    QCOMPARE(bySeq.firstKey(), 1);
    QCOMPARE(bySeq.lastKey(), 2 * perDesk); // no gap
    // Starts from a default Money; the first row's opening balance must equal it, and each later
    // row's opening balance must equal the closing balance of the row before it.
    Money previous;
    for (auto it = bySeq.cbegin(); it != bySeq.cend(); ++it) {
        QCOMPARE(it.value().at(0), previous);
        previous = it.value().at(1);
    }
    // The params totals must equal the sums over the ledger rows, and the final balance must equal
    // both the last closing balance and receipts minus payments, so no concurrent update was lost.
    const CashBook::Totals totals = CashBook(t.db()).readTotals();
    QCOMPARE(totals.lastSeqno, qint64(2 * perDesk));
    QCOMPARE(totals.jumlahmasuk, sumIn);
    QCOMPARE(totals.jumlahkeluar, sumOut);
    QCOMPARE(totals.bakisemasa, previous);
    QCOMPARE(totals.bakisemasa, sumIn - sumOut);
}

QTEST_GUILESS_MAIN(TestCashBook)
#include "tst_cashbook.moc"
