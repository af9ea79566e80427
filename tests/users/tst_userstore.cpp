#include "core/passwordhash.h"
#include "support/testdatabase.h"
#include "users/userstore.h"

#include <QTest>

// The user table as the login sees it: exact look-up whatever the server's collation, and
// passwords written only as hashes.
class TestUserStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void lookUpIsExact_data();
    void lookUpIsExact();
    void checkLogin_data();
    void checkLogin();
    void legacyRewriteLeavesChangedRowAlone();
};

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
    t.db().exec(QStringLiteral("insert into `user` (ic, password, nama, level) values (?,?,?,?)"),
                {QStringLiteral("AB12"), PasswordHash::hash(QStringLiteral("x")), QStringLiteral("ABU"),
                 QStringLiteral("1")});
    const std::optional<UserStore::User> user = UserStore(t.db()).find(typed);
    QCOMPARE(user.has_value(), found);
    if (found) {
        QCOMPARE(user->nama, QStringLiteral("ABU"));
        QCOMPARE(user->level, QStringLiteral("1"));
    }
}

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
    QTest::newRow("hash of initial") << "73950264" << true << "73950264" << int(R::FirstLogin) << true;
    QTest::newRow("clear, right") << "Rahsia1" << false << "Rahsia1" << int(R::Success) << true;
    QTest::newRow("clear, wrong case") << "Rahsia1" << false << "RAHSIA1" << int(R::WrongPassword) << false;
    QTest::newRow("clear initial") << "73950264" << false << "73950264" << int(R::FirstLogin) << true;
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
    QCOMPARE(login.user.level, QStringLiteral("2"));

    const QString after = store.find(QStringLiteral("AB12"))->password;
    QCOMPARE(PasswordHash::isHash(after), hashedAfter);
    if (hashedAfter && !stored.isEmpty())
        QVERIFY(PasswordHash::verify(after, stored));
    QCOMPARE(int(store.checkLogin(QStringLiteral("NONE"), typed, QStringLiteral("73950264")).result),
             int(UserStore::LoginResult::UnknownIc));
}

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

QTEST_MAIN(TestUserStore)
#include "tst_userstore.moc"
