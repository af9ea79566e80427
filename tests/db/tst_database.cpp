/*
 * Tests the database layer on each backend: schema creation and in-place upgrade by
 * Schema::ensure, bound text and Money values written and read back, TransactionGuard rollback,
 * nesting and commit, unique keys, the Kind a DbError carries and the cause Failure::text shows
 * for it, and statements run through execKept. Each test builds its own TestDatabase from
 * KHAIRAT_BACKEND(), so no rows pass from one test to the next. Tests that need a second
 * connection open it with openAnother and close it before returning. Statements go through
 * Database::exec with ? placeholders and a list of values, and failures come back as thrown
 * DbError.
 */
#include "core/money.h"
#include "core/passwordhash.h"
#include "db/schema.h"
#include "db/transactionguard.h"
#include "support/testdatabase.h"
#include "ui/failure.h"

#include <QSqlRecord>
#include <QTest>
#include <optional>

// Qt Test runs every private slot once per global data row, and each slot ending in _data fills
// the rows of the slot with the same name before that slot runs.
class TestDatabaseLayer : public QObject {
    Q_OBJECT
private slots:
    // The global rows from addBackendRows make every test below repeat once per row.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void newDatabaseHasTablesTotalsAndFirstUser();
    void boundTextRoundTrips_data();
    void boundTextRoundTrips();
    void moneyIsExact_data();
    void moneyIsExact();
    void guardRollsBackAndRestoresAutoCommit();
    void guardCommitIsSeenByAnotherDesk();
    void uniqueKeysRefuseSecondRegistration();
    void failuresHaveTheirKind_data();
    void failuresHaveTheirKind();
    void existingDatabaseIsUpgradedInPlace();
    void keptReadLeavesNoOldView();
    void keptStatementsNestAndRebind();
    void keptStatementsSurviveRollbackAndReopen();
};

namespace {
// Reads the first column of the first row as an integer, as a count(*) gives. It returns -1 when
// there is no row, a value no count can take, so a missing result fails the QCOMPARE instead of
// passing as zero.
int count(const Database &db, const QString &sql)
{
    QSqlQuery q = db.exec(sql);
    return q.next() ? q.value(0).toInt() : -1;
}
} // namespace

// A new database must have all six tables, a single params row with zero totals and counters, and
// one first user whose password is kept only as a hash.
void TestDatabaseLayer::newDatabaseHasTablesTotalsAndFirstUser()
{
    TestDatabase t(KHAIRAT_BACKEND());
    // QVERIFY2 names the missing table in the failure message.
    for (const char *table : {"user", "akaun", "ahli", "kematian", "transaksi", "params"})
        QVERIFY2(Schema::tableExists(t.db(), QString::fromLatin1(table)), table);

    QSqlQuery p = t.db().exec(QStringLiteral("select * from params"));
    QVERIFY(p.next());
    // tahun must be the current year, compared as text.
    QCOMPARE(p.value("tahun").toString(), QString::number(QDate::currentDate().year()));
    QCOMPARE(Money::fromDb(p.value("bakisemasa")), Money());
    QCOMPARE(p.value("last_seqno").toInt(), 0);
    QCOMPARE(p.value("akaunid_last").toInt(), 0);
    // There must be exactly one params row.
    QVERIFY(!p.next());

    QSqlQuery u = t.db().exec(QStringLiteral("select ic, password, level, jawatan from user"));
    QVERIFY(u.next());
    QCOMPARE(u.value(0).toString(), QStringLiteral("ADMIN"));
    QCOMPARE(u.value(2).toString(), QStringLiteral("1"));
    QCOMPARE(u.value(3).toString(), QStringLiteral("SETIAUSAHA"));
    const QString stored = u.value(1).toString();
    // The clear password must not appear in the stored value. verify must accept it and refuse a
    // password one digit off, so a hash that accepts any input fails too.
    QVERIFY(!stored.contains(QLatin1String("73950264")));
    QVERIFY(PasswordHash::verify(stored, QStringLiteral("73950264")));
    QVERIFY(!PasswordHash::verify(stored, QStringLiteral("73950265")));

    // A second start changes nothing.
    QVERIFY(Schema::ensure(t.db(), {2030, QStringLiteral("OTHER"), QStringLiteral("x")}).isEmpty());
    // The year, IC and password passed to this second ensure are not used: it gives no warnings,
    // and user and params each still hold one row.
    QCOMPARE(count(t.db(), QStringLiteral("select count(*) from user")), 1);
    QCOMPARE(count(t.db(), QStringLiteral("select count(*) from params")), 1);
}

// Texts that would break a statement built by joining strings, the empty text, and characters
// outside Latin-1.
void TestDatabaseLayer::boundTextRoundTrips_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("apostrophe and backslash") << QStringLiteral("O'NEIL \\ X");
    QTest::newRow("backslash before quote") << QStringLiteral("A\\' OR 1=1 -- ");
    // Built from an empty literal, so it is an empty QString and not a null one; the test checks
    // that it reads back non-null.
    QTest::newRow("empty") << QString(QLatin1String(""));
    QTest::newRow("non-latin") << QStringLiteral("ŽOFIA 李");
}

void TestDatabaseLayer::boundTextRoundTrips()
{
    QFETCH(QString, name);
    TestDatabase t(KHAIRAT_BACKEND());
    // The values are bound, not written into the statement text, so quotes and backslashes must
    // reach the column unchanged.
    t.db().exec(QStringLiteral("insert into ahli (nokadpengenalan, nama, pertalianid) values (?,?,?)"),
                {QStringLiteral("800101-10-1234"), name, QStringLiteral("KETUA")});
    // Matching on the bound name also checks the comparison in the where clause, and the count
    // below shows that only the one insert took place.
    QSqlQuery q = t.db().exec(QStringLiteral("select nama from ahli where nama = ?"), {name});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), name);
    QVERIFY(!q.value(0).isNull()); // the empty text stays the empty text
    QCOMPARE(count(t.db(), QStringLiteral("select count(*) from ahli")), 1);
}

// Decimal texts that binary floating point cannot hold exactly: a tenth, a negative with four
// decimals, and the row named largest.
void TestDatabaseLayer::moneyIsExact_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("largest") << QStringLiteral("922337203685477.5807");
    QTest::newRow("negative four decimals") << QStringLiteral("-0.0001");
    QTest::newRow("tenths") << QStringLiteral("0.1");
}

void TestDatabaseLayer::moneyIsExact()
{
    QFETCH(QString, text);
    TestDatabase t(KHAIRAT_BACKEND());
    // fromDb parses the text and toDb gives the value bound in the update. The value read back
    // must compare equal to m, so storage on either backend loses no digit.
    const Money m = Money::fromDb(text);
    t.db().exec(QStringLiteral("update params set bakisemasa = ?"), {m.toDb()});
    QSqlQuery q = t.db().exec(QStringLiteral("select bakisemasa from params"));
    QVERIFY(q.next());
    QCOMPARE(Money::fromDb(q.value(0)), m);
}

// Three ways out of a TransactionGuard: a statement that throws, leaving scope without commit, and
// an inner guard's rollback. After each, transaksi must be empty and automatic commit on again.
void TestDatabaseLayer::guardRollsBackAndRestoresAutoCommit()
{
    TestDatabase t(KHAIRAT_BACKEND());
    try {
        TransactionGuard guard(t.db());
        // The guard opens a transaction when it is built, and isOpen reports it.
        QVERIFY(TransactionGuard::isOpen(t.db()));
        t.db().exec(QStringLiteral("insert into transaksi (seqno, kod) values (?,?)"),
                    {QStringLiteral("000001"), QStringLiteral("LAIN")});
        // The missing table makes exec throw DbError before commit is reached, so the guard is
        // destroyed during stack unwinding.
        t.db().exec(QStringLiteral("insert into no_such_table (x) values (?)"), {1});
        guard.commit();
        // Reached only if exec did not throw.
        QFAIL("the failing statement did not throw");
    } catch (const DbError &e) {
        QVERIFY(!e.message().isEmpty());
    }
    QVERIFY(!TransactionGuard::isOpen(t.db()));
    QCOMPARE(count(t.db(), QStringLiteral("select count(*) from transaksi")), 0);
    // Plain statements after the guard must again commit on their own.
    QVERIFY(t.autoCommitOn());

    // Left without commit: rolled back, automatic commit on again.
    {
        TransactionGuard guard(t.db());
        t.db().exec(QStringLiteral("insert into transaksi (seqno) values (?)"), {QStringLiteral("000001")});
    }
    QCOMPARE(count(t.db(), QStringLiteral("select count(*) from transaksi")), 0);
    QVERIFY(t.autoCommitOn());

    // An inner guard's rollback dooms the outer transaction.
    {
        TransactionGuard outer(t.db());
        t.db().exec(QStringLiteral("insert into transaksi (seqno) values (?)"), {QStringLiteral("000002")});
        {
            TransactionGuard inner(t.db());
            // A guard made while another is open is not the outer one.
            QVERIFY(!inner.isOuter());
            // The inner rollback dooms the whole transaction. The outer commit throws instead of
            // keeping row 000002, and the count below shows that row was not kept.
            inner.rollback();
        }
        QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
    }
    QCOMPARE(count(t.db(), QStringLiteral("select count(*) from transaksi")), 0);
    QVERIFY(t.autoCommitOn());
}

// A commit through the guard and a plain statement after it must both be visible to a second
// connection on the same database.
void TestDatabaseLayer::guardCommitIsSeenByAnotherDesk()
{
    TestDatabase t(KHAIRAT_BACKEND());
    Database other = t.openAnother(QStringLiteral("other_desk"));
    {
        TransactionGuard guard(t.db());
        t.db().exec(QStringLiteral("insert into transaksi (seqno) values (?)"), {QStringLiteral("000001")});
        guard.commit();
    }
    // A plain statement after the guard is committed at once.
    t.db().exec(QStringLiteral("insert into transaksi (seqno) values (?)"), {QStringLiteral("000002")});
    // Counting through the other connection shows both rows were committed, not just held in this
    // connection's open transaction.
    QCOMPARE(count(other, QStringLiteral("select count(*) from transaksi")), 2);
    other.close();
}

// nokadpengenalan in ahli and ic in user each refuse a second row with the same value. The user
// insert clashes with the ADMIN user the schema created.
void TestDatabaseLayer::uniqueKeysRefuseSecondRegistration()
{
    TestDatabase t(KHAIRAT_BACKEND());
    const QString sql = QStringLiteral("insert into ahli (nokadpengenalan, nama) values (?,?)");
    t.db().exec(sql, {QStringLiteral("800101-10-1234"), QStringLiteral("A")});
    QVERIFY_THROWS_EXCEPTION(DbError, t.db().exec(sql, {QStringLiteral("800101-10-1234"), QStringLiteral("B")}));
    QVERIFY_THROWS_EXCEPTION(DbError, t.db().exec(QStringLiteral("insert into user (ic) values (?)"),
                                                  {QStringLiteral("ADMIN")}));
}

// Each row gives the fault to provoke, the DbError::Kind expected, and the cause Failure should
// append. The kind is carried as int, so the column needs no metatype for the enum.
void TestDatabaseLayer::failuresHaveTheirKind_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shownCause");
    QTest::newRow("person registered twice") << "person" << int(DbError::Kind::Duplicate) << Failure::recordExists();
    QTest::newRow("user added twice") << "user" << int(DbError::Kind::Duplicate) << Failure::recordExists();
    QTest::newRow("totals held by another desk") << "lock" << int(DbError::Kind::LockTimeout)
                                                 << Failure::recordLocked();
    QTest::newRow("any other fault") << "other" << int(DbError::Kind::Other) << Failure::databaseError();
}

// Each fault met on a real database has its kind, and a page shows it as its own message and
// a plain cause: never the statement or the driver's text.
void TestDatabaseLayer::failuresHaveTheirKind()
{
    QFETCH(QString, fault);
    QFETCH(int, kind);
    QFETCH(QString, shownCause);
    TestDatabase t(KHAIRAT_BACKEND());
    const Database &db = t.db();
    Database other = t.openAnother(QStringLiteral("other_desk"));
    // held keeps the other connection's transaction open through the try block. It is reset only
    // after the catch, so db's write has to wait on it.
    std::optional<TransactionGuard> held;
    try {
        if (fault == QLatin1String("person")) {
            const QString sql = QStringLiteral("insert into ahli (nokadpengenalan, nama) values (?,?)");
            db.exec(sql, {QStringLiteral("800101-10-1234"), QStringLiteral("A")});
            db.exec(sql, {QStringLiteral("800101-10-1234"), QStringLiteral("B")});
        } else if (fault == QLatin1String("user")) {
            db.exec(QStringLiteral("insert into user (ic) values (?)"), {QStringLiteral("ADMIN")});
        } else if (fault == QLatin1String("lock")) {
            // The other connection begins a transaction and reads the params row. On MySQL, for
            // update locks that row; on the other backend the read inside the open transaction is
            // what the write must wait on.
            held.emplace(other);
            other.exec(QStringLiteral("select last_seqno from params") +
                       (db.isMysql() ? QStringLiteral(" for update") : QString()));
            // Short waits make the lock fail quickly: innodb_lock_wait_timeout is one second on
            // MySQL, and busy_timeout is in milliseconds.
            db.exec(db.isMysql() ? QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")
                                 : QStringLiteral("PRAGMA busy_timeout = 100"));
            TransactionGuard mine(db);
            // Either the update or the commit throws once the wait runs out. Both land in the same
            // catch, and mine's destructor runs on the way out.
            db.exec(QStringLiteral("update params set last_seqno = ?"), {1});
            mine.commit();
        } else {
            // Any other fault, here a missing table, must come out as Kind::Other.
            db.exec(QStringLiteral("insert into no_such_table (x) values (?)"), {1});
        }
        QFAIL("the fault did not throw");
    } catch (const DbError &e) {
        QCOMPARE(int(e.kind()), kind);
        // The result must equal the heading, a newline and the row's cause exactly, so it depends
        // only on how e.message() maps to a cause.
        QCOMPARE(Failure::text(QStringLiteral("RALAT!..Gagal simpan."), e.message()),
                 QStringLiteral("RALAT!..Gagal simpan.\n") + shownCause);
    }
    // The other connection's transaction ends before that connection is closed.
    held.reset();
    other.close();
}

// Builds the tables of an earlier database by hand, lets Schema::ensure upgrade them, and checks
// that rows, amounts and passwords survive.
void TestDatabaseLayer::existingDatabaseIsUpgradedInPlace()
{
    // With false the tables are not made for it, so the CREATE TABLE statements below do not
    // clash.
    TestDatabase t(KHAIRAT_BACKEND(), false);
    const Database &db = t.db();
    const bool my = db.isMysql();
    struct {
        bool my;
        // Gives the column type for each backend: VARCHAR of the given width on MySQL, TEXT
        // otherwise, so one statement text serves both.
        QString arg(int width) const { return my ? QStringLiteral("VARCHAR(%1)").arg(width) : "TEXT"; }
    } v{my};
    // The shape a society's database has: plain-text passwords in a narrow column, no keys.
    db.exec(QStringLiteral("CREATE TABLE user (ic %1, password %2, nama %3, jawatan %3, level %4, notel %1, "
                           "email %3, lastlogin %3)")
                .arg(v.arg(12), v.arg(8), v.arg(40), v.arg(1)));
    // In akaun and ahli, id is the only key; every other column is plain text.
    db.exec(QStringLiteral("CREATE TABLE akaun (id %1, iclink %2, noahli %2, notelefon %2, alamatrumah %2, "
                           "bandar %2, negeriid %2, poskod %2, lastyuran %2, tahunyuran %2, statuskeahlianid %2, "
                           "tarikhdaftar %2, catat %2)")
                .arg(my ? QStringLiteral("INT AUTO_INCREMENT PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY"),
                     v.arg(60)));
    db.exec(QStringLiteral("CREATE TABLE ahli (id %1, nokadpengenalan %2, akaunid %2, nama %2, umur %2, "
                           "pertalianid %2, date_created %2, generasi %2, icketua %2, trkpindahmilik %2)")
                .arg(my ? QStringLiteral("INT AUTO_INCREMENT PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY"),
                     v.arg(40)));
    // Amounts are DECIMAL(15,2) on MySQL and NUMERIC otherwise, and the counters are text.
    db.exec(QStringLiteral("CREATE TABLE params (tahun %1, jumlahmasuk %2, jumlahkeluar %2, bakisemasa %2, "
                           "bakiawaltahun %2, last_seqno %1, akaunid_last %1, noahlilast %1)")
                .arg(v.arg(10), my ? QStringLiteral("DECIMAL(15,2)") : QStringLiteral("NUMERIC")));
    db.exec(QStringLiteral("insert into params values ('2024', 1250.5, 0, 1250.5, 0, '17', '5', '0000005')"));
    db.exec(QStringLiteral("insert into user (ic, password, nama, level) values ('800101101234', 'rahsia1', 'ALI', '1')"));
    // This second user repeats the first IC, which a unique key on ic would refuse. The upgrade
    // must keep both rows and warn instead of failing.
    db.exec(QStringLiteral("insert into user (ic, password, nama, level) values ('800101101234', 'rahsia2', 'ALI', '1')"));
    db.exec(QStringLiteral("insert into ahli (nokadpengenalan, nama, pertalianid) values ('800101-10-1234', 'ALI', 'KETUA')"));

    // The year, IC and password here would make a first user. None may be added because user
    // already has rows, and tahun stays 2024.
    const QStringList warnings = Schema::ensure(db, {2025, QStringLiteral("ADMIN"), QStringLiteral("73950264")});
    QCOMPARE(warnings.size(), 1); // the duplicate user IC, said once
    QVERIFY(warnings.first().contains(QLatin1String("user")));

    // Every row is still there, its clear password now a hash of it; no first user added
    // beside the society's users.
    QCOMPARE(count(db, QStringLiteral("select count(*) from user")), 2);
    // Neither clear password remains in the stored text.
    QCOMPARE(count(db, QStringLiteral("select count(*) from user where password in ('rahsia1', 'rahsia2')")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from params")), 1);
    QSqlQuery p = db.exec(QStringLiteral("select tahun, bakisemasa from params"));
    QVERIFY(p.next());
    QCOMPARE(p.value(0).toString(), QStringLiteral("2024"));
    // The stored 1250.5 must come back through Money as the same text, so the column change keeps
    // the amount.
    QCOMPARE(Money::fromDb(p.value(1)).toDb(), QStringLiteral("1250.5"));
    // The tables it lacked exist now, and the password column takes a hash.
    QVERIFY(Schema::tableExists(db, QStringLiteral("kematian")));
    QVERIFY(Schema::tableExists(db, QStringLiteral("transaksi")));
    QSqlQuery u = db.exec(QStringLiteral("select password from user where nama = 'ALI'"));
    QStringList matched;
    while (u.next())
        for (const QString &clear : {QStringLiteral("rahsia1"), QStringLiteral("rahsia2")})
            if (PasswordHash::verify(u.value(0).toString(), clear))
                matched << clear;
    // Two matches in all, one for each clear password, so each row got the hash of its own
    // password.
    QCOMPARE(matched.size(), 2);
    QVERIFY(matched.contains(QStringLiteral("rahsia1")) && matched.contains(QStringLiteral("rahsia2")));
    // The person key could be added: a second registration of the same IC is refused.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             db.exec(QStringLiteral("insert into ahli (nokadpengenalan) values ('800101-10-1234')")));
}

QTEST_GUILESS_MAIN(TestDatabaseLayer)
#include "tst_database.moc"

// A read kept prepared and left after its first row must not hold the connection to the view of
// the database it started in: another desk's later change is seen by the next read.
void TestDatabaseLayer::keptReadLeavesNoOldView()
{
    TestDatabase t(KHAIRAT_BACKEND());
    Database other = t.openAnother(QStringLiteral("other_desk"));
    // Reads through plain exec. -1 marks a missing row, which no expected amount equals.
    const auto balance = [&t] {
        QSqlQuery q = t.db().exec(QStringLiteral("select bakisemasa from params"));
        return q.next() ? Money::fromDb(q.value(0)) : Money::parse(QStringLiteral("-1"));
    };
    // Two rounds with different amounts, so the second read cannot pass by showing the amount the
    // first round wrote.
    for (const QString &amount : {QStringLiteral("25.50"), QStringLiteral("30.00")}) {
        {
            // Only the first row is read before the Kept handle leaves scope at the closing brace.
            Database::Kept q = t.db().execKept(QStringLiteral("select bakisemasa from params where 1 = ?"), {1});
            QVERIFY(q->next());
        }
        other.exec(QStringLiteral("update params set bakisemasa = ?"), {amount});
        QCOMPARE(balance(), Money::parse(amount));
    }
    other.close();
}

// The same text run again while its first run is still being read gets a statement of its own;
// each run reads with its own values.
void TestDatabaseLayer::keptStatementsNestAndRebind()
{
    TestDatabase t(KHAIRAT_BACKEND());
    // akaunid is i % 2, so NAMA 1 and NAMA 3 get 1 and NAMA 2 gets 0.
    for (int i = 1; i <= 3; ++i)
        t.db().exec(QStringLiteral("insert into ahli (nokadpengenalan, nama, akaunid) values (?,?,?)"),
                    {QStringLiteral("80010%1").arg(i), QStringLiteral("NAMA %1").arg(i), i % 2});
    const QString byHousehold = QStringLiteral("select nama from ahli where akaunid = ? order by nama");
    TransactionGuard guard(t.db());
    QStringList outer, inner;
    {
        Database::Kept odd = t.db().execKept(byHousehold, {1});
        while (odd->next()) {
            outer << odd->value(0).toString();
            // Run again for each outer row while odd is still being read. The two odd rows give
            // two inner runs, each yielding NAMA 2, as the expected list shows.
            Database::Kept even = t.db().execKept(byHousehold, {0});
            while (even->next())
                inner << even->value(0).toString();
        }
    }
    QCOMPARE(outer, QStringList({QStringLiteral("NAMA 1"), QStringLiteral("NAMA 3")}));
    QCOMPARE(inner, QStringList({QStringLiteral("NAMA 2"), QStringLiteral("NAMA 2")}));
    // Run again with other values: no row of an earlier run comes back.
    for (int household : {0, 1, 7}) {
        Database::Kept q = t.db().execKept(byHousehold, {household});
        int rows = 0;
        while (q->next())
            ++rows;
        // Household 1 has two persons, 0 has one and 7 none, so rows left from an earlier run
        // would show as extras.
        QCOMPARE(rows, household == 7 ? 0 : household == 1 ? 2 : 1);
    }
    guard.commit();
}

// Kept writes go on working after a transaction that failed and after the connection was
// opened again.
void TestDatabaseLayer::keptStatementsSurviveRollbackAndReopen()
{
    TestDatabase t(KHAIRAT_BACKEND());
    const QString insert = QStringLiteral("insert into transaksi (seqno, kod) values (?,?)");
    try {
        TransactionGuard guard(t.db());
        t.db().execKept(insert, {QStringLiteral("000001"), QStringLiteral("LAIN")});
        // The kept statement throws inside the guard, and the rollback takes the first kept insert
        // with it.
        t.db().execKept(QStringLiteral("insert into no_such_table (x) values (?)"), {1});
        QFAIL("the failing statement did not throw");
    } catch (const DbError &) {
    }
    QCOMPARE(count(t.db(), QStringLiteral("select count(*) from transaksi")), 0);
    QVERIFY(t.autoCommitOn());
    {
        TransactionGuard guard(t.db());
        t.db().execKept(insert, {QStringLiteral("000002"), QStringLiteral("LAIN")});
        guard.commit();
    }
    // The kept insert must go on working on the connection opened again here.
    t.db().reconnect();
    {
        TransactionGuard guard(t.db());
        t.db().execKept(insert, {QStringLiteral("000003"), QStringLiteral("LAIN")});
        guard.commit();
    }
    // On its own a write runs at once, as exec() does.
    t.db().execKept(insert, {QStringLiteral("000004"), QStringLiteral("LAIN")});
    // 000002 to 000004 remain; 000001 went with the rollback.
    QCOMPARE(count(t.db(), QStringLiteral("select count(*) from transaksi")), 3);
    QVERIFY(t.autoCommitOn());
}
