#include "app/startup.h"
#include "core/passwordhash.h"
#include "support/recordingmessageservice.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"
#include "users/userstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

// An older installation's database kept passwords in clear. After the first start of this
// program none is left in clear, not even in the SQLite file's free space, and every user
// still logs in with the password he knows.
class TestPasswordUpgrade : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void clearPasswordsBecomeHashesAtFirstStart();
};

namespace {
struct OldUser {
    QString ic;
    QString password;
};

const QList<OldUser> oldUsers = {
    {QStringLiteral("800101101234"), QStringLiteral("rahsia1")},
    {QStringLiteral("800202102345"), QStringLiteral("73950264")}, // never changed his initial one
    {QStringLiteral("800303103456"), QStringLiteral("Ab'c D9")},
};
// The same IC number a second time, as an old table without a key allows, differing in case only.
const OldUser twin = {QStringLiteral("800303103456"), QStringLiteral("AB'C D9")};
const QString initialPassword = QStringLiteral("73950264");

QByteArray fileBytes(const QString &path)
{
    QByteArray all;
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")}) {
        QFile f(path + suffix);
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}
} // namespace

void TestPasswordUpgrade::clearPasswordsBecomeHashesAtFirstStart()
{
    TestDatabase t(KHAIRAT_BACKEND(), false);
    const Database &db = t.db();
    const auto text = [&](int width) {
        return db.isMysql() ? QStringLiteral("VARCHAR(%1)").arg(width) : QStringLiteral("TEXT");
    };
    // The old shape: no key, a password column too narrow for a hash.
    db.exec(QStringLiteral("CREATE TABLE user (ic %1, password %2, nama %3, jawatan %3, level %4, notel %1, "
                           "email %3, lastlogin %3)")
                .arg(text(12), text(8), text(40), text(1)));
    for (const OldUser &u : oldUsers + QList<OldUser>{twin})
        db.exec(QStringLiteral("insert into user (ic, password, nama, level) values (?,?,?,?)"),
                {u.ic, u.password, QStringLiteral("PENGGUNA"), QStringLiteral("1")});
    // A user with no password at all lets nobody in, before and after.
    db.exec(QStringLiteral("insert into user (ic, password, nama, level) values (?,?,?,?)"),
            {QStringLiteral("800404104567"), QStringLiteral(""), QStringLiteral("KOSONG"), QStringLiteral("1")});

    {
        RecordingMessageService messages;
        AppContext context;
        context.settings = t.settings();
        context.messages = &messages;
        QCOMPARE(Startup(context).formCreate(), int(Startup::Ok));
        context.db.close();
    }

    QSqlQuery q = db.exec(QStringLiteral("select ic, password from user"));
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QString stored = q.value(1).toString();
        if (q.value(0).toString() == QLatin1String("800404104567"))
            QCOMPARE(stored, QString());
        else
            QVERIFY2(PasswordHash::isHash(stored), qPrintable(q.value(0).toString()));
    }
    QCOMPARE(rows, oldUsers.size() + 2);
    // Each twin row got the hash of its own password.
    QSqlQuery twins = db.exec(QStringLiteral("select password from user where ic = ?"), {twin.ic});
    QStringList verified;
    while (twins.next())
        for (const QString &p : {oldUsers.last().password, twin.password})
            if (PasswordHash::verify(twins.value(0).toString(), p))
                verified << p;
    verified.sort();
    QCOMPARE(verified, (QStringList{twin.password, oldUsers.last().password}));

    if (!db.isMysql()) {
        const QByteArray bytes = fileBytes(t.settings().path);
        QVERIFY(!bytes.isEmpty());
        for (const OldUser &u : oldUsers + QList<OldUser>{twin})
            QVERIFY2(!bytes.contains(u.password.toUtf8()), qPrintable(u.password));
    }

    // Each logs in with his own password; the initial one still has to be changed first.
    const UserStore users(db);
    for (const OldUser &u : oldUsers) {
        const UserStore::Login login = users.checkLogin(u.ic, u.password, initialPassword);
        const auto expected = u.password == initialPassword ? UserStore::LoginResult::FirstLogin
                                                            : UserStore::LoginResult::Success;
        QCOMPARE(login.result, expected);
    }
    QCOMPARE(users.checkLogin(QStringLiteral("800101101234"), QStringLiteral("RAHSIA1"), initialPassword).result,
             UserStore::LoginResult::WrongPassword);
    QCOMPARE(users.checkLogin(QStringLiteral("800404104567"), QString(), initialPassword).result,
             UserStore::LoginResult::WrongPassword);
}

QTEST_MAIN(TestPasswordUpgrade)
#include "tst_passwordupgrade.moc"
