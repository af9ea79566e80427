/*
 * Tests the user store against each backend the test database offers: exact IC look-up, login
 * outcomes and the rewriting of clear-text passwords as hashes, the level each post maps to,
 * adding and removing users, and two connections adding the same IC at once. Every test opens its
 * own TestDatabase, which already holds an ADMIN user that the row helper below leaves out. The
 * store keeps a count of failures on unknown IC numbers across calls, so init clears it before
 * each case.
 */
#include "core/passwordhash.h"
#include "db/transactionguard.h"
#include "support/testdatabase.h"
#include "users/userstore.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

// The user table as the login sees it: exact look-up whatever the server's collation, and
// passwords written only as hashes.
class TestUserStore : public QObject {
    Q_OBJECT
private slots:
    // Qt runs every test function once for each row added here, so each case runs on every backend
    // row that addBackendRows supplies.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    // Unknown IC numbers are paced within the run; each case starts without earlier failures.
    void init() { UserStore::forgetUnknownFailures(); }
    void lookUpIsExact_data();
    void lookUpIsExact();
    void checkLogin_data();
    void checkLogin();
    void legacyRewriteLeavesChangedRowAlone();
    void levelOfPost_data();
    void levelOfPost();
    void addWritesTheRow_data();
    void addWritesTheRow();
    void addRefusesATakenIc();
    void twoDesksAddingTheSameIc();
    void lookUpAndRemoveDropBlanks();
};

// find compares the stored IC as it is: a change of case, a blank at either end or a shorter
// prefix all miss.
void TestUserStore::lookUpIsExact_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::newRow("as stored") << "AB12" << true;
    QTest::newRow("lower case") << "ab12" << false;
    QTest::newRow("trailing blank") << "AB12 " << false;
    QTest::newRow("leading blank") << " AB12" << false;
    QTest::newRow("prefix") << "AB1" << false;
}

void TestUserStore::lookUpIsExact()
{
    QFETCH(QString, typed);
    QFETCH(bool, found);
    TestDatabase t(KHAIRAT_BACKEND());
    // The password is irrelevant here, so it is the hash of an arbitrary word; the level is stored
    // as text.
    t.db().exec(QStringLiteral("insert into `user` (ic, password, nama, level) values (?,?,?,?)"),
                {QStringLiteral("AB12"), PasswordHash::hash(QStringLiteral("x")), QStringLiteral("ABU"),
                 QStringLiteral("1")});
    const std::optional<UserStore::User> user = UserStore(t.db()).find(typed);
    QCOMPARE(user.has_value(), found);
    // nama and level are read only when a row is expected, since user is empty otherwise.
    if (found) {
        QCOMPARE(user->nama, QStringLiteral("ABU"));
        QCOMPARE(user->level, QStringLiteral("1"));
    }
}

// Columns: the stored password, whether it is stored as a hash, what is typed, the expected
// LoginResult, and whether the stored value is a hash after the login. In the clear-right row,
// clear "Rahsia1" matches what is typed, so the result is Success and the row is rewritten as its
// hash; in the wrong-case row it stays clear.
void TestUserStore::checkLogin_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hashed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("hashedAfter");
    using R = UserStore::LoginResult;
    QTest::newRow("hash, right") << "Rahsia1" << true << "Rahsia1" << int(R::Success) << true;
    QTest::newRow("hash, wrong") << "Rahsia1" << true << "rahsia1" << int(R::WrongPassword) << true;
    // 73950264 is also passed to checkLogin as the initial password, so a match gives FirstLogin
    // rather than Success, whether the row holds it hashed or clear.
    QTest::newRow("hash of initial") << "73950264" << true << "73950264" << int(R::FirstLogin) << true;
    QTest::newRow("clear, right") << "Rahsia1" << false << "Rahsia1" << int(R::Success) << true;
    QTest::newRow("clear, wrong case") << "Rahsia1" << false << "RAHSIA1" << int(R::WrongPassword) << false;
    QTest::newRow("clear initial") << "73950264" << false << "73950264" << int(R::FirstLogin) << true;
    // An empty stored password and an empty typed one still give WrongPassword and leave the row
    // unhashed.
    QTest::newRow("nothing stored") << "" << false << "" << int(R::WrongPassword) << false;
}

void TestUserStore::checkLogin()
{
    QFETCH(QString, stored);
    QFETCH(bool, hashed);
    QFETCH(QString, typed);
    QFETCH(int, result);
    QFETCH(bool, hashedAfter);
    TestDatabase t(KHAIRAT_BACKEND());
    t.db().exec(QStringLiteral("insert into `user` (ic, password, nama, level) values (?,?,?,?)"),
                {QStringLiteral("AB12"), hashed ? PasswordHash::hash(stored) : stored, QStringLiteral("ABU"),
                 QStringLiteral("2")});
    const UserStore store(t.db());
    const UserStore::Login login =
        store.checkLogin(QStringLiteral("AB12"), typed, QStringLiteral("73950264"));
    QCOMPARE(int(login.result), result);
    // The level is checked in every row, wrong password included, so checkLogin returns the user's
    // row whenever the IC exists.
    QCOMPARE(login.user.level, QStringLiteral("2"));

    // The row is read again to see whether checkLogin rewrote the stored password.
    const QString after = store.find(QStringLiteral("AB12"))->password;
    QCOMPARE(PasswordHash::isHash(after), hashedAfter);
    // The hash must be of the stored password, not of what was typed, so a wrong try never
    // replaces it.
    if (hashedAfter && !stored.isEmpty())
        QVERIFY(PasswordHash::verify(after, stored));
    // Any IC without a row gives UnknownIc, whatever was typed.
    QCOMPARE(int(store.checkLogin(QStringLiteral("NONE"), typed, QStringLiteral("73950264")).result),
             int(UserStore::LoginResult::UnknownIc));
}

// A row with the clear password "lama" is changed before the legacy rewrite runs; the rewrite must
// then leave it as it is, so it only replaces a row that still holds the clear text it was given.
void TestUserStore::legacyRewriteLeavesChangedRowAlone()
{
    TestDatabase t(KHAIRAT_BACKEND());
    t.db().exec(QStringLiteral("insert into `user` (ic, password) values (?,?)"),
                {QStringLiteral("AB12"), QStringLiteral("lama")});
    const UserStore store(t.db());
    store.setPassword(QStringLiteral("AB12"), QStringLiteral("baru")); // another desk, meanwhile
    const QString changed = store.find(QStringLiteral("AB12"))->password;
    store.upgradeLegacyPassword(QStringLiteral("AB12"), QStringLiteral("lama"));
    QCOMPARE(store.find(QStringLiteral("AB12"))->password, changed);
    QVERIFY(PasswordHash::verify(changed, QStringLiteral("baru")));
}

// Posts map to levels "0" to "3"; an empty post or one not written exactly, such as lower case,
// gives an empty level.
void TestUserStore::levelOfPost_data()
{
    QTest::addColumn<QString>("jawatan");
    QTest::addColumn<QString>("level");
    QTest::newRow("NAZIR") << "NAZIR"
                           << "0";
    QTest::newRow("TIMB NAZIRI") << "TIMB NAZIRI"
                                 << "0";
    QTest::newRow("SETIAUSAHA") << "SETIAUSAHA"
                                << "1";
    QTest::newRow("PENOLONG SETIAUSAHA") << "PENOLONG SETIAUSAHA"
                                         << "1";
    QTest::newRow("BENDAHARI") << "BENDAHARI"
                               << "2";
    QTest::newRow("PENOLONG BENDAHARI") << "PENOLONG BENDAHARI"
                                        << "2";
    QTest::newRow("AJK") << "AJK"
                         << "3";
    QTest::newRow("no post") << ""
                             << "";
    QTest::newRow("not a post") << "nazir"
                                << "";
}

void TestUserStore::levelOfPost()
{
    QFETCH(QString, jawatan);
    QFETCH(QString, level);
    QCOMPARE(UserStore::levelOf(jawatan), level);
}

namespace {
// The name carries an apostrophe so that it must survive quoting; the default post maps to level
// "2".
UserStore::NewUser newUser(const QString &ic, const QString &jawatan = QStringLiteral("PENOLONG BENDAHARI"))
{
    return {ic, QStringLiteral("SITI O'HARA"), jawatan, QStringLiteral("0123456789"),
            QStringLiteral("SITI@CONTOH.MY")};
}

struct UserRow {
    QString ic, password, nama, jawatan, level, notel, email;
};

// Ordered by IC so that first() names the same row on every backend; the ADMIN row is left out so
// counts see only the rows a test added.
QList<UserRow> userRows(const Database &db)
{
    QSqlQuery q =
        db.exec(QStringLiteral("select ic, password, nama, jawatan, level, notel, email from `user` "
                               "where ic <> 'ADMIN' order by ic"));
    QList<UserRow> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                     q.value(6).toString()});
    return rows;
}
} // namespace

void TestUserStore::addWritesTheRow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("initial");
    // The blank-padded IC must be stored trimmed, and an initial password other than 73950264 must
    // be hashed as well.
    QTest::newRow("as typed") << "820304105566"
                              << "73950264";
    QTest::newRow("blanks around") << " 820304105566  "
                                   << "73950264";
    QTest::newRow("another initial password") << "820304105566"
                                              << "Mula#2025";
}

void TestUserStore::addWritesTheRow()
{
    QFETCH(QString, typed);
    QFETCH(QString, initial);
    TestDatabase t(KHAIRAT_BACKEND());
    const UserStore store(t.db());
    QCOMPARE(int(store.add(newUser(typed), initial)), int(UserStore::AddResult::Added));
    // add must leave the connection back in autocommit, with no transaction of its own left open.
    QVERIFY(t.autoCommitOn());

    const QList<UserRow> rows = userRows(t.db());
    QCOMPARE(rows.size(), 1);
    const UserRow &r = rows.first();
    QCOMPARE(r.ic, QStringLiteral("820304105566"));
    QVERIFY(PasswordHash::isHash(r.password));
    QVERIFY(PasswordHash::verify(r.password, initial));
    QCOMPARE(r.nama, QStringLiteral("SITI O'HARA"));
    QCOMPARE(r.jawatan, QStringLiteral("PENOLONG BENDAHARI"));
    // The level is not passed in but derived from the post.
    QCOMPARE(r.level, QStringLiteral("2"));
    QCOMPARE(r.notel, QStringLiteral("0123456789"));
    QCOMPARE(r.email, QStringLiteral("SITI@CONTOH.MY"));
    // The new user's first login is a forced change of password.
    QCOMPARE(int(store.checkLogin(QStringLiteral("820304105566"), initial, initial).result),
             int(UserStore::LoginResult::FirstLogin));
}

// After one add, the same IC, and the same IC with a trailing blank that trimming removes, are
// both refused. The first row keeps its password hash and its level "2", not the "3" that AJK
// would give.
void TestUserStore::addRefusesATakenIc()
{
    TestDatabase t(KHAIRAT_BACKEND());
    const UserStore store(t.db());
    QCOMPARE(int(store.add(newUser(QStringLiteral("AB12")), QStringLiteral("73950264"))),
             int(UserStore::AddResult::Added));
    const QList<UserRow> before = userRows(t.db());
    for (const QString &again : {QStringLiteral("AB12"), QStringLiteral("AB12 ")}) {
        QCOMPARE(int(store.add(newUser(again, QStringLiteral("AJK")), QStringLiteral("x"))),
                 int(UserStore::AddResult::IcTaken));
        QVERIFY(t.autoCommitOn());
    }
    const QList<UserRow> after = userRows(t.db());
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.first().password, before.first().password);
    QCOMPARE(after.first().level, QStringLiteral("2"));
}

namespace {
// The second desk: adds the user on its own connection while the first desk holds the same IC
// number in an open transaction.
class AddingDesk : public QThread {
public:
    // Holds a reference, so the TestDatabase must outlive the thread; result stays -1 until add
    // returns, and error holds a DbError message if add threw. The main thread reads both only
    // after wait().
    explicit AddingDesk(const TestDatabase &t) : m_t(t) {}
    int result = -1;
    QString error;

protected:
    void run() override
    {
        // The thread opens its own named connection instead of sharing the first desk's, because a
        // Qt SQL connection is used only in the thread that created it.
        Database db = m_t.openAnother(QStringLiteral("second_desk"));
        try {
            result = int(UserStore(db).add(newUser(QStringLiteral("AB12"), QStringLiteral("AJK")),
                                           QStringLiteral("73950264")));
        } catch (const DbError &e) {
            error = e.message();
        }
        db.close();
    }

private:
    const TestDatabase &m_t;
};

// Whether another connection's insert into the user table is under way (MariaDB: waiting for
// the first desk's lock), so that the first desk's commit comes while it waits.
bool someoneWaits(const Database &db)
{
    // Excludes its own connection by CONNECTION_ID(), and is true only when a row comes back with
    // a count above zero.
    QSqlQuery q = db.exec(QStringLiteral("select count(*) from information_schema.PROCESSLIST "
                                         "where ID <> CONNECTION_ID() and INFO like 'insert into `user`%'"));
    return q.next() && q.value(0).toInt() > 0;
}
} // namespace

// The first desk inserts AB12 inside an open transaction. The second desk then adds the same IC on
// another connection, and the first commits only once the second is seen waiting. The second must
// answer IcTaken without a database error, and the only row left is the first desk's.
void TestUserStore::twoDesksAddingTheSameIc()
{
    TestDatabase t(KHAIRAT_BACKEND());
    const Database first = t.db();
    {
        TransactionGuard transaction(first);
        first.exec(
            QStringLiteral("insert into `user` (ic, password, nama, jawatan, level) values (?,?,?,?,?)"),
            {QStringLiteral("AB12"), PasswordHash::hash(QStringLiteral("73950264")),
             QStringLiteral("DESK PERTAMA"), QStringLiteral("SETIAUSAHA"), QStringLiteral("1")});
        AddingDesk second(t);
        second.start();
        // MariaDB: its look-up cannot see the uncommitted row, so its insert waits on the key.
        // SQLite: it waits to begin its transaction, and its look-up then sees the row.
        bool waited = !t.isMysql();
        // Polls up to 600 times at 50 ms, about 30 seconds, for the second desk's blocked insert.
        for (int i = 0; i < 600 && !waited; ++i) {
            waited = someoneWaits(first);
            if (!waited)
                QThread::msleep(50);
        }
        // The commit releases the key the second desk's insert is waiting on.
        transaction.commit();
        QVERIFY(second.wait(30000));
        QVERIFY2(second.error.isEmpty(), qPrintable(second.error));
        QCOMPARE(second.result, int(UserStore::AddResult::IcTaken));
        // waited is checked only after the thread has been joined, so a poll that timed out still
        // lets the second desk finish first.
        QVERIFY(waited);
    }
    // Read after the guard's block has closed and the second desk has been joined.
    const QList<UserRow> rows = userRows(t.db());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().nama, QStringLiteral("DESK PERTAMA"));
}

void TestUserStore::lookUpAndRemoveDropBlanks()
{
    TestDatabase t(KHAIRAT_BACKEND());
    const UserStore store(t.db());
    // The AB12 row uses the post AJK so that lookUp's jawatan can be told apart from AB123's
    // default post.
    store.add(newUser(QStringLiteral("AB12"), QStringLiteral("AJK")), QStringLiteral("73950264"));
    store.add(newUser(QStringLiteral("AB123")), QStringLiteral("73950264"));

    // lookUp trims the IC it is given; "AB1" finds nothing, so a shorter prefix of AB12 or AB123
    // is not a match.
    const std::optional<UserStore::Account> found = store.lookUp(QStringLiteral(" AB12 "));
    QVERIFY(found);
    QCOMPARE(found->ic, QStringLiteral("AB12"));
    QCOMPARE(found->nama, QStringLiteral("SITI O'HARA"));
    QCOMPARE(found->jawatan, QStringLiteral("AJK"));
    QVERIFY(!store.lookUp(QStringLiteral("AB1")));

    // remove trims too, and deletes only the exact IC, leaving AB123 and the ADMIN row in place.
    store.remove(QStringLiteral("AB12 "));
    QVERIFY(!store.lookUp(QStringLiteral("AB12")));
    QCOMPARE(userRows(t.db()).size(), 1);
    QCOMPARE(userRows(t.db()).first().ic, QStringLiteral("AB123"));
    QVERIFY(store.find(QStringLiteral("ADMIN"))); // the first user stays
}

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestUserStore)
#include "tst_userstore.moc"
