/*
 * Drives the login window inside a freshly built main window on each database backend. It types
 * into the fields and presses buttons as a clerk would, then reads back the messages, the enabled
 * menu entries, the session and the user rows left in the database. Desk ties a main window to a
 * test database and a recording message service. OtherDesk opens another window on a given
 * connection, standing for a restarted program or a second desk. The pacing tests move a fixed
 * clock and read the stored failure count and wait through pacingOf and storedWait.
 */
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "core/datetext.h"
#include "core/log.h"
#include "core/passwordhash.h"
#include "support/loggedinwindow.h"
#include "support/pagedesk.h"
#include "support/recordingmessageservice.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"
#include "users/userstore.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

// The login window: every message and the state it leaves, the forced change at first login,
// the change from the menu, the caption, lastlogin, the entries a level gets, and passwords
// that never stay readable in the database.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    // Each test below runs once for every backend row added here.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    // Unknown IC numbers have no user row to hold their failure count, so that count is cleared
    // before each test. Otherwise five misses in one test would pace the next.
    void init() { UserStore::forgetUnknownFailures(); }
    void windowAsDesigned();
    void loginMessages_data();
    void loginMessages();
    void forcedChangeThenLoginWithNewPassword_data();
    void forcedChangeThenLoginWithNewPassword();
    void refusedNewPassword_data();
    void refusedNewPassword();
    void changeFromMenu();
    void entriesByLevel_data();
    void entriesByLevel();
    void captionSessionAndLastlogin();
    void legacyPasswordUpgradedAtFirstLogin_data();
    void legacyPasswordUpgradedAtFirstLogin();
    void databaseErrorKeepsWindowUsable();
    void exits();
    void exitsEndTheEventLoop_data();
    void exitsEndTheEventLoop();
    void fixtureLogsInAtLevel();
    void waitAfterFiveWrongPasswords();
    void waitKeptAcrossProgramsAndDesks();
    void unknownIcPacedInThisRun();
    void waitGrowsToFifteenMinutes();
    void failedLoginsLoggedMasked();
    void longestPassword();
    void changeFromMenuAsksCurrentPassword_data();
    void changeFromMenuAsksCurrentPassword();
};

namespace {
// A login with this password opens the forced change page, whether the row holds it hashed or in
// clear.
const QString initial = QStringLiteral("73950264");
// A fixed moment for the tests that check the caption and the lastlogin text.
const QDateTime loginMoment(QDate(2025, 3, 4), QTime(9, 15, 30));

// The ten entries the design leaves disabled and the login enables by level.
const QStringList gatedEntries = {"MenuItem3",  "MenuItem21", "MenuItem9",  "MenuItem23", "MenuItem32",
                                  "MenuItem17", "MenuItem24", "MenuItem27", "MenuItem30", "Rectangle39"};

// A main window with its login window on a fresh database; users are added per test.
struct Desk : PageDesk<> {
    explicit Desk(const QString &backend) : PageDesk(backend)
    {
        // Settings go on the context before the window is built. FormShow then puts the modal
        // login on screen before any user exists.
        context.settings = t.settings();
        window = std::make_unique<MainWindow>(context);
        // The login window belongs to the main window, so this pointer must be fetched again
        // whenever the main window is replaced.
        login = window->loginWindow();
        window->FormShow();
    }

    // `stored` goes into the row as it is: a hash, or clear text of an older installation.
    void addUser(const QString &ic, const QString &stored, const QString &nama, const QString &level)
    {
        // Inserting directly skips the program's own user code, so a row can hold clear text, an
        // empty password or any level text.
        t.db().exec(QStringLiteral("insert into `user` (ic, password, nama, level) values (?,?,?,?)"),
                    {ic, stored, nama, level});
    }
    QLineEdit *edit(const char *name) const
    {
        return login->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    QPushButton *button(const char *name) const
    {
        return login->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    QAction *action(const QString &name) const { return window->findChild<QAction *>(name); }
    int page() const
    {
        // Index 0 is the login page and index 1 the password change page, as these tests use them.
        return login->findChild<QStackedWidget *>(QStringLiteral("TabControl1"))->currentIndex();
    }

    void typeLogin(const QString &ic, const QString &password)
    {
        edit("Edit1")->setText(ic);
        edit("Edit2")->setText(password);
        // click() emits clicked at once, so whatever the handler writes is in the table and the
        // message list when this returns.
        button("Button1")->click();
    }
    void typeNewPassword(const QString &first, const QString &second)
    {
        edit("Edit3")->setText(first);
        edit("Edit4")->setText(second);
        button("Button3")->click();
    }
    QString stored(const QString &ic) const
    {
        QSqlQuery q = t.db().exec(QStringLiteral("select password from `user` where ic = ?"), {ic});
        // Returns an empty string when no row has that IC, so a missing user reads the same as an
        // empty password.
        return q.next() ? q.value(0).toString() : QString();
    }
    QVariant lastlogin(const QString &ic) const
    {
        QSqlQuery q = t.db().exec(QStringLiteral("select lastlogin from `user` where ic = ?"), {ic});
        // Returns a null QVariant when no row has that IC. Callers detect an unset column by
        // isNull() or an empty toString().
        return q.next() ? q.value(0) : QVariant();
    }
    // No row keeps a password in clear, and none of the typed ones can be read in the table.
    bool noClearPasswords(const QStringList &typed) const
    {
        QSqlQuery q = t.db().exec(QStringLiteral("select password from `user`"));
        while (q.next()) {
            const QString p = q.value(0).toString();
            if (!PasswordHash::isHash(p))
                return false;
            for (const QString &s : typed)
                if (!s.isEmpty() && p.contains(s))
                    return false;
        }
        return true;
    }

    // Set by the constructor, and reassigned when a test replaces the main window.
    LoginWindow *login = nullptr;
};
} // namespace

void TestLogin::windowAsDesigned()
{
    Desk d(KHAIRAT_BACKEND());
    QCOMPARE(d.login->objectName(), QStringLiteral("TFlogin"));
    QCOMPARE(d.login->windowTitle(), QStringLiteral("Login"));
    QCOMPARE(d.login->size(), QSize(464, 288));
    // With no close button and a modal window, the clerk stays here until a login succeeds or
    // KELUAR is pressed.
    QVERIFY(!(d.login->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(d.login->isModal());
    QVERIFY(d.login->isVisible());
    QCOMPARE(d.page(), 0);

    QCOMPARE(d.edit("Edit1")->maxLength(), 12);
    QCOMPARE(d.edit("Edit2")->maxLength(), 64);
    QCOMPARE(d.edit("Edit2")->echoMode(), QLineEdit::Password);
    QCOMPARE(d.edit("Edit3")->maxLength(), 64);
    QCOMPARE(d.edit("Edit4")->maxLength(), 64);
    QCOMPARE(d.edit("Edit3")->echoMode(), QLineEdit::Password);
    QCOMPARE(d.edit("Edit4")->echoMode(), QLineEdit::Password);
    QCOMPARE(d.button("Button1")->text(), QStringLiteral("LOGIN"));
    QCOMPARE(d.button("Button2")->text(), QStringLiteral("KELUAR"));
    QCOMPARE(d.button("Button3")->text(), QStringLiteral("SIMPAN"));
    QCOMPARE(d.button("Button4")->text(), QStringLiteral("BATAL"));
    QVERIFY(!d.button("Button4")->isEnabled());
    QCOMPARE(d.login->focusWidget(), d.edit("Edit1"));

    // Typed letters become capitals; the IC keeps its maximum length.
    d.edit("Edit1")->clear();
    // Fourteen keys are typed: lower case turns to capitals and the last two are dropped at the
    // 12-character limit, leaving ABC123456789.
    QTest::keyClicks(d.edit("Edit1"), QStringLiteral("abc12345678999"));
    QCOMPARE(d.edit("Edit1")->text(), QStringLiteral("ABC123456789"));

    // Escape (or the window manager's close) does not get past the login.
    QTest::keyClick(d.login, Qt::Key_Escape);
    d.login->close();
    QVERIFY(d.login->isVisible());
    // The session level stays empty, so getting past the window unlocked nothing.
    QVERIFY(d.context.session.userLevel.isEmpty());
}

void TestLogin::loginMessages_data()
{
    QTest::addColumn<QString>("stored"); // "hash:" + password, or the clear text as stored
    QTest::addColumn<QString>("ic");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus");

    const QString noIc = QStringLiteral("Tiada no kp ini dalam pengguna sistem.");
    const QString wrong = QStringLiteral("Salah katalaluan!...");
    const QString first = QStringLiteral("Login kali pertama, sila tukar katalaluan");
    // Blanks around a known IC are not trimmed away, so " 8001011012" matches no row.
    QTest::newRow("unknown IC") << "hash:Rahsia1"
                                << "880101105555"
                                << "Rahsia1" << noIc << 0 << "Edit1";
    QTest::newRow("trailing blank in IC") << "hash:Rahsia1"
                                          << "8001011012 "
                                          << "Rahsia1" << noIc << 0 << "Edit1";
    QTest::newRow("leading blank in IC") << "hash:Rahsia1"
                                         << " 8001011012"
                                         << "Rahsia1" << noIc << 0 << "Edit1";
    QTest::newRow("wrong password") << "hash:Rahsia1"
                                    << "8001011012"
                                    << "Rahsia2" << wrong << 0 << "Edit2";
    // Passwords are compared case-sensitively, for hashed and clear rows alike.
    QTest::newRow("password in other case") << "hash:Rahsia1"
                                            << "8001011012"
                                            << "RAHSIA1" << wrong << 0 << "Edit2";
    QTest::newRow("empty password") << "hash:Rahsia1"
                                    << "8001011012"
                                    << "" << wrong << 0 << "Edit2";
    QTest::newRow("clear password in other case") << "Rahsia1"
                                                  << "8001011012"
                                                  << "rahsia1" << wrong << 0 << "Edit2";
    // An empty stored password does not let an empty typed password in.
    QTest::newRow("no password stored") << ""
                                        << "8001011012"
                                        << "" << wrong << 0 << "Edit2";
    // The initial password leads to page 1, with focus on the first new-password field.
    QTest::newRow("initial password")
        << "hash:" + initial << "8001011012" << initial << first << 1 << "Edit3";
    // A password that differs from the initial one in its last digit is simply wrong.
    QTest::newRow("other than the initial one") << "hash:" + initial << "8001011012"
                                                << "73950265" << wrong << 0 << "Edit2";
    QTest::newRow("initial password kept in clear")
        << initial << "8001011012" << initial << first << 1 << "Edit3";
    // Success rows expect no message, and their focus column is never read.
    QTest::newRow("right password") << "hash:Rahsia1"
                                    << "8001011012"
                                    << "Rahsia1"
                                    << "" << 0 << "";
    QTest::newRow("right password kept in clear") << "Rahsia1"
                                                  << "8001011012"
                                                  << "Rahsia1"
                                                  << "" << 0 << "";
}

void TestLogin::loginMessages()
{
    QFETCH(QString, stored);
    QFETCH(QString, ic);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(int, page);
    QFETCH(QString, focus);
    // Ten characters: a blank typed before or after still fits the field's twelve.

    Desk d(KHAIRAT_BACKEND());
    const QString value =
        stored.startsWith(QLatin1String("hash:")) ? PasswordHash::hash(stored.mid(5)) : stored;
    d.addUser(QStringLiteral("8001011012"), value, QStringLiteral("ABU BIN AHMAD"), QStringLiteral("1"));
    d.typeLogin(ic, password);

    if (page == 1 || message.isEmpty())
        QVERIFY(d.noClearPasswords({password})); // a matched clear-text password is rewritten
    if (message.isEmpty()) {
        QVERIFY(d.messages.messages().isEmpty());
        QVERIFY(!d.login->isVisible());
        // On success the window closes and the session holds the IC as typed.
        QCOMPARE(d.context.session.userIc, ic);
        return;
    }
    QCOMPARE(d.messages.texts(), QStringList{message});
    QCOMPARE(d.page(), page);
    QVERIFY(d.login->isVisible());
    QCOMPARE(d.login->focusWidget(), d.edit(focus.toLatin1().constData()));
    // Enter presses the shown page's first button.
    QCOMPARE(d.button("Button1")->isDefault(), page == 0);
    QCOMPARE(d.button("Button3")->isDefault(), page == 1);
    if (page == 0)
        QCOMPARE(d.edit(focus.toLatin1().constData())->selectedText(),
                 d.edit(focus.toLatin1().constData())->text());
    else
        QVERIFY(!d.button("Button4")->isEnabled());
    // Nobody is logged in and the login was not recorded.
    QVERIFY(d.context.session.userLogin.isEmpty());
    QVERIFY(d.context.session.userLevel.isEmpty());
    QVERIFY(d.context.session.userIc.isEmpty());
    // lastlogin is written only on a successful login, so a failure leaves it empty.
    QVERIFY(d.lastlogin(QStringLiteral("8001011012")).toString().isEmpty());
    // The caption stays the start-up title until someone logs in.
    QCOMPARE(d.window->windowTitle(), QStringLiteral("Data Khairat Bukit Tambirah Selangor Versi 1.0.0"));
    for (const QString &entry : gatedEntries)
        QVERIFY2(!d.action(entry)->isEnabled(), qPrintable(entry));
}

void TestLogin::forcedChangeThenLoginWithNewPassword_data()
{
    QTest::addColumn<QString>("newPassword");
    // Choosing the initial password again is accepted, but it leads back to the forced change at
    // the next login.
    QTest::addColumn<bool>("forcedAgain");
    QTest::newRow("new password") << "Baru9" << false;
    QTest::newRow("the initial one again") << initial << true;
}

void TestLogin::forcedChangeThenLoginWithNewPassword()
{
    QFETCH(QString, newPassword);
    QFETCH(bool, forcedAgain);
    Desk d(KHAIRAT_BACKEND());
    const QString ic = QStringLiteral("800101101234");
    d.addUser(ic, PasswordHash::hash(initial), QStringLiteral("ABU BIN AHMAD"), QStringLiteral("1"));
    d.addUser(QStringLiteral("OTHER"), PasswordHash::hash(initial), QStringLiteral("ALI"),
              QStringLiteral("2"));
    // The other user's hash is kept to prove the change updates only the row of the IC that logged
    // in.
    const QString otherBefore = d.stored(QStringLiteral("OTHER"));

    d.typeLogin(ic, initial);
    QCOMPARE(d.page(), 1);
    // The forced change asks no current password: it was typed a moment ago.
    QVERIFY(!d.login->findChild<QLabel *>(QStringLiteral("Label6"))->isVisibleTo(d.login));
    QVERIFY(!d.login->findChild<QWidget *>(QStringLiteral("TabItem2"))->isAncestorOf(d.edit("Edit2")));
    d.messages.clear();
    d.typeNewPassword(newPassword, newPassword);
    QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("Katalaluan telah ditukar.Sila LOGIN semula.")});
    // After saving, the window returns to page 0 with every field empty, and the new password must
    // be typed again to get in.
    QCOMPARE(d.page(), 0);
    QVERIFY(d.login->isVisible());
    QVERIFY(d.edit("Edit1")->text().isEmpty());
    QVERIFY(d.edit("Edit2")->text().isEmpty());
    QVERIFY(d.edit("Edit3")->text().isEmpty()); // nothing of it left on the window
    QVERIFY(d.edit("Edit4")->text().isEmpty());
    QVERIFY(d.context.session.userLevel.isEmpty());
    QVERIFY(PasswordHash::verify(d.stored(ic), newPassword));
    QCOMPARE(d.stored(QStringLiteral("OTHER")), otherBefore);
    // Both the new and the initial password are checked, so neither may appear in any stored row.
    QVERIFY(d.noClearPasswords({newPassword, initial}));

    // The old password no longer opens.
    if (!forcedAgain) {
        d.messages.clear();
        d.typeLogin(ic, initial);
        QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("Salah katalaluan!...")});
    }
    d.messages.clear();
    d.typeLogin(ic, newPassword);
    // The password is still the initial one, so logging in brings up the change page again instead
    // of a session.
    if (forcedAgain) {
        QCOMPARE(d.messages.texts(),
                 QStringList{QStringLiteral("Login kali pertama, sila tukar katalaluan")});
        QCOMPARE(d.page(), 1);
        return;
    }
    QVERIFY(d.messages.messages().isEmpty());
    QVERIFY(!d.login->isVisible());
    QCOMPARE(d.context.session.userLogin, QStringLiteral("ABU BIN AHMAD"));
}

void TestLogin::refusedNewPassword_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    // The comparison is exact, so a case difference and one empty side get the same mismatch
    // message. Only both fields empty gets a message of its own.
    const QString differ = QStringLiteral("Katalaluan tidak sama");
    QTest::newRow("different") << "Baru9"
                               << "Baru8" << differ;
    QTest::newRow("different case") << "Baru9"
                                    << "baru9" << differ;
    QTest::newRow("repetition empty") << "Baru9"
                                      << "" << differ;
    QTest::newRow("first empty") << ""
                                 << "Baru9" << differ;
    QTest::newRow("both empty") << ""
                                << ""
                                << "Sila ini katalaluan baru.";
}

void TestLogin::refusedNewPassword()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    Desk d(KHAIRAT_BACKEND());
    const QString ic = QStringLiteral("800101101234");
    d.addUser(ic, PasswordHash::hash(initial), QStringLiteral("ABU BIN AHMAD"), QStringLiteral("1"));
    d.typeLogin(ic, initial);
    const QString before = d.stored(ic);
    d.messages.clear();

    d.typeNewPassword(first, second);
    QCOMPARE(d.messages.texts(), QStringList{message});
    QCOMPARE(d.page(), 1);
    QVERIFY(d.login->isVisible());
    // A refused change keeps both typed values and the IC in their fields, and the stored hash is
    // untouched.
    QCOMPARE(d.edit("Edit3")->text(), first);
    QCOMPARE(d.edit("Edit4")->text(), second);
    QCOMPARE(d.edit("Edit1")->text(), ic);
    QCOMPARE(d.stored(ic), before);
}

void TestLogin::changeFromMenu()
{
    Desk d(KHAIRAT_BACKEND());
    const QString ic = QStringLiteral("800101101234");
    d.addUser(ic, PasswordHash::hash(QStringLiteral("Lama1")), QStringLiteral("ABU BIN AHMAD"),
              QStringLiteral("1"));
    d.addUser(QStringLiteral("OTHER"), PasswordHash::hash(QStringLiteral("Lain1")), QStringLiteral("ALI"),
              QStringLiteral("2"));
    d.typeLogin(ic, QStringLiteral("Lama1"));
    QVERIFY(!d.login->isVisible());
    // tukarpassword() is false after an ordinary login and true once MenuItem31 opens the change
    // page.
    QVERIFY(!d.login->tukarpassword());

    d.action(QStringLiteral("MenuItem31"))->trigger();
    QVERIFY(d.login->isVisible());
    QVERIFY(d.login->isModal());
    QCOMPARE(d.page(), 1);
    QVERIFY(d.login->tukarpassword());
    // BATAL is enabled for the change from the menu, while the forced change keeps it disabled.
    QVERIFY(d.button("Button4")->isEnabled());

    d.edit("Edit2")->setText(QStringLiteral("Lama1")); // the current password
    d.typeNewPassword(QStringLiteral("Baru9"), QStringLiteral("Baru9"));
    // The change from the menu keeps the user logged in, and its message differs in wording and
    // case from the forced change's.
    QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("Katalaluan Telah ditukar.")});
    QVERIFY(!d.login->isVisible());
    QVERIFY(PasswordHash::verify(d.stored(ic), QStringLiteral("Baru9")));
    QVERIFY(PasswordHash::verify(d.stored(QStringLiteral("OTHER")), QStringLiteral("Lain1")));
    QCOMPARE(d.context.session.userIc, ic); // still logged in

    // A second time nothing of the password just set can be read there; BATAL saves nothing.
    d.action(QStringLiteral("MenuItem31"))->trigger();
    for (const char *name : {"Edit2", "Edit3", "Edit4"}) {
        QVERIFY2(d.edit(name)->text().isEmpty(), name);
        QCOMPARE(d.edit(name)->echoMode(), QLineEdit::Password);
    }
    d.edit("Edit2")->setText(QStringLiteral("Baru9"));
    d.edit("Edit3")->setText(QStringLiteral("Batal1"));
    d.edit("Edit4")->setText(QStringLiteral("Batal1"));
    // BATAL closes the window without saving: the stored hash still verifies Baru9, and no message
    // is added.
    d.button("Button4")->click();
    QVERIFY(!d.login->isVisible());
    QVERIFY(PasswordHash::verify(d.stored(ic), QStringLiteral("Baru9")));
    QCOMPARE(d.messages.texts().size(), 1);
    QVERIFY(d.noClearPasswords({QStringLiteral("Baru9"), QStringLiteral("Lama1"), QStringLiteral("Lain1")}));
}

void TestLogin::entriesByLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("0") << "0" << QStringList{};
    // Levels 1 and 2 each enable a different subset, and level 3 enables all ten.
    QTest::newRow("1") << "1" << QStringList{"MenuItem3",  "MenuItem21", "MenuItem9",  "MenuItem23",
                                             "MenuItem32", "MenuItem17", "Rectangle39"};
    QTest::newRow("2") << "2"
                       << QStringList{"MenuItem17", "MenuItem24", "MenuItem27", "MenuItem30", "Rectangle39"};
    QTest::newRow("3") << "3" << gatedEntries;
    QTest::newRow("unknown level") << "9" << QStringList{};
    // The level text is compared exactly, so "1 " with a trailing blank enables nothing, like an
    // unknown level.
    QTest::newRow("level with a blank") << "1 " << QStringList{};
}

void TestLogin::entriesByLevel()
{
    QFETCH(QString, level);
    QFETCH(QStringList, enabled);
    Desk d(KHAIRAT_BACKEND());
    // Every other entry keeps the state it has before the login.
    QHash<QString, bool> before;
    for (QAction *a : d.window->findChildren<QAction *>())
        before.insert(a->objectName(), a->isEnabled());

    d.addUser(QStringLiteral("U1"), PasswordHash::hash(QStringLiteral("Rahsia1")), QStringLiteral("ABU"),
              level);
    d.typeLogin(QStringLiteral("U1"), QStringLiteral("Rahsia1"));
    QVERIFY(!d.login->isVisible());
    // The session holds the level exactly as the row does, trailing blank included.
    QCOMPARE(d.context.session.userLevel, level);

    for (QAction *a : d.window->findChildren<QAction *>()) {
        const QString name = a->objectName();
        if (gatedEntries.contains(name))
            QVERIFY2(a->isEnabled() == enabled.contains(name), qPrintable(name));
        else
            QVERIFY2(a->isEnabled() == before.value(name), qPrintable(name));
    }
}

void TestLogin::captionSessionAndLastlogin()
{
    TestClock clock(loginMoment);
    Desk d(KHAIRAT_BACKEND());
    d.addUser(QStringLiteral("800101101234"), PasswordHash::hash(QStringLiteral("Rahsia1")),
              QStringLiteral("ABU BIN AHMAD"), QStringLiteral("2"));
    d.addUser(QStringLiteral("OTHER"), PasswordHash::hash(QStringLiteral("Lain1")), QStringLiteral("ALI"),
              QStringLiteral("1"));
    QCOMPARE(d.window->windowTitle(), QStringLiteral("Data Khairat Bukit Tambirah Selangor Versi 1.0.0"));

    d.typeLogin(QStringLiteral("800101101234"), QStringLiteral("Rahsia1"));
    const QString moment = DateText::shortDateTime(loginMoment);
    // The caption joins the user's name, two blanks and the short date-time of the login; with the
    // fixed clock that is 04/03/2025 09:15:30.
    QCOMPARE(d.window->windowTitle(), QStringLiteral("Khairat Tambirah: Login--> ABU BIN AHMAD  ") + moment);
    // lastlogin is stored as that same display text, not as an ISO timestamp, and only for the
    // user who logged in.
    QCOMPARE(d.lastlogin(QStringLiteral("800101101234")).toString(), moment);
    QVERIFY(d.lastlogin(QStringLiteral("OTHER")).isNull());
    QCOMPARE(d.context.session.userLogin, QStringLiteral("ABU BIN AHMAD"));
    QCOMPARE(d.context.session.userLevel, QStringLiteral("2"));
    QCOMPARE(d.context.session.userIc, QStringLiteral("800101101234"));
}

void TestLogin::legacyPasswordUpgradedAtFirstLogin_data()
{
    QTest::addColumn<QString>("clear");
    QTest::newRow("letters and digits") << "Lama123";
    // Checks that quotes in a clear-text password break neither its match nor its rewrite to a
    // hash.
    QTest::newRow("with a quote") << "a'b\"c";
}

void TestLogin::legacyPasswordUpgradedAtFirstLogin()
{
    QFETCH(QString, clear);
    const QString ic = QStringLiteral("800101101234");
    Desk d(KHAIRAT_BACKEND());
    d.addUser(ic, clear, QStringLiteral("ABU BIN AHMAD"), QStringLiteral("1"));

    // A wrong password leaves the row as it was.
    d.typeLogin(ic, clear.toUpper());
    QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("Salah katalaluan!...")});
    QCOMPARE(d.stored(ic), clear);

    d.messages.clear();
    d.typeLogin(ic, clear);
    QVERIFY(d.messages.messages().isEmpty());
    QVERIFY(!d.login->isVisible());
    QVERIFY(PasswordHash::isHash(d.stored(ic)));
    QVERIFY(d.noClearPasswords({clear}));

    // A later run logs in against the hash.
    d.window.reset();
    d.window = std::make_unique<MainWindow>(d.context);
    d.login = d.window->loginWindow();
    d.context.session = Session();
    d.typeLogin(ic, clear);
    QVERIFY(d.messages.messages().isEmpty());
    QCOMPARE(d.context.session.userIc, ic);
}

void TestLogin::databaseErrorKeepsWindowUsable()
{
    Desk d(KHAIRAT_BACKEND());
    d.addUser(QStringLiteral("U1"), PasswordHash::hash(QStringLiteral("Rahsia1")), QStringLiteral("ABU"),
              QStringLiteral("1"));
    // Dropping the table makes every user query fail, standing for a database error.
    d.t.db().exec(QStringLiteral("drop table `user`"));

    d.typeLogin(QStringLiteral("U1"), QStringLiteral("Rahsia1"));
    // Exactly one error message is raised, and the window stays on page 0 with LOGIN enabled so
    // the clerk can try again.
    QCOMPARE(d.messages.messages().size(), 1);
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QVERIFY(!d.messages.last().isEmpty());
    QVERIFY(d.login->isVisible());
    QCOMPARE(d.page(), 0);
    QVERIFY(d.context.session.userLevel.isEmpty());
    QVERIFY(d.button("Button1")->isEnabled());
}

void TestLogin::exits()
{
    Desk d(KHAIRAT_BACKEND());
    // The signal is counted instead of ending the program, so all three exits can be tried on one
    // window.
    QSignalSpy ended(d.window.get(), &MainWindow::terminateRequested);
    d.button("Button2")->click(); // KELUAR
    QCOMPARE(ended.count(), 1);
    QVERIFY(d.context.session.userLevel.isEmpty());

    d.action(QStringLiteral("MenuItem4"))->trigger(); // Keluar
    QCOMPARE(ended.count(), 2);
    d.action(QStringLiteral("Rectangle31"))->trigger(); // the exit button
    QCOMPARE(ended.count(), 3);
}

// Every way out ends the program as main() runs it, whatever windows are open.
void TestLogin::exitsEndTheEventLoop_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("KELUAR on the login, by Enter") << "Button2";
    QTest::newRow("Keluar in the menu") << "MenuItem4";
    QTest::newRow("the exit button") << "Rectangle31";
}

void TestLogin::exitsEndTheEventLoop()
{
    QFETCH(QString, way);
    TestDatabase t(KHAIRAT_BACKEND());
    RecordingMessageService messages;
    AppContext context;
    context.db = t.db();
    context.settings = t.settings();
    context.messages = &messages;
    int rc = -1;
    {
        MainWindow window(context);
        window.show();
        // FormShow is queued so that it runs once the event loop has started, as at program start.
        QTimer::singleShot(0, &window, &MainWindow::FormShow);
        // After 300 ms the chosen exit is used. KELUAR is given focus and pressed with Return, so
        // activation by keyboard is covered too.
        QTimer::singleShot(300, &window, [&window, way] {
            LoginWindow *login = window.loginWindow();
            if (way == QLatin1String("Button2")) {
                auto *keluar = login->findChild<QPushButton *>(way);
                keluar->setFocus(Qt::TabFocusReason);
                QTest::keyClick(keluar, Qt::Key_Return);
            } else {
                window.findChild<QAction *>(way)->trigger();
            }
        });
        // Should the loop survive the exit, this ends it with a code the test refuses.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        // exec() returns once the exit path quits the loop. Code 0 passes, while the guard's 99 or
        // any other code fails the comparison below.
        rc = QCoreApplication::exec();
    }
    QCOMPARE(rc, 0);
    QVERIFY(context.session.userLogin.isEmpty());
}

void TestLogin::fixtureLogsInAtLevel()
{
    TestClock clock(loginMoment);
    LoggedInWindow desk(KHAIRAT_BACKEND(), QStringLiteral("2"));
    QCOMPARE(desk.context().session.userLevel, QStringLiteral("2"));
    QCOMPARE(desk.context().session.userLogin, LoggedInWindow::userName(QStringLiteral("2")));
    // The fixed clock of 4 March 2025 gives the session year 2025 and month 3.
    QCOMPARE(desk.context().session.tahunsemasa, 2025);
    QCOMPARE(desk.context().session.bulan, 3);
    QVERIFY(desk.window().findChild<QAction *>(QStringLiteral("MenuItem24"))->isEnabled());
    QVERIFY(!desk.window().loginWindow()->isVisible());
    QVERIFY(desk.messages().messages().isEmpty());
}

namespace {
const QString waitPrefix = QStringLiteral("Terlalu banyak cubaan log masuk. Cuba semula selepas ");
const QString wrongPassword = QStringLiteral("Salah katalaluan!...");

struct Pacing {
    // Both columns are read as QVariants, so a cleared count or wait shows as null rather than as
    // zero or empty text.
    QVariant failures;
    QVariant waitUntil;
};

Pacing pacingOf(const Database &db, const QString &ic)
{
    QSqlQuery q = db.exec(QStringLiteral("select gagallogin, tunggusehingga from `user` where ic = ?"), {ic});
    // Returns a default Pacing, with both values null, when the IC has no row.
    return q.next() ? Pacing{q.value(0), q.value(1)} : Pacing{};
}

QDateTime storedWait(const Database &db, const QString &ic)
{
    // The wait is stored as ISO text; a null or empty value parses to an invalid QDateTime, which
    // callers treat as no wait.
    return QDateTime::fromString(pacingOf(db, ic).waitUntil.toString(), Qt::ISODate);
}

// A login window of its own on the given connection: another run of the program, or another desk.
struct OtherDesk {
    OtherDesk(const Database &db, const AppSettings &settings)
    {
        context.db = db;
        context.settings = settings;
        context.messages = &messages;
        window = std::make_unique<MainWindow>(context);
        window->FormShow();
    }
    void typeLogin(const QString &ic, const QString &password)
    {
        LoginWindow *login = window->loginWindow();
        login->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(ic);
        login->findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(password);
        login->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    }
    RecordingMessageService messages;
    AppContext context;
    // Declared after messages and context, so it is destroyed first and never outlives the objects
    // its context points to.
    std::unique_ptr<MainWindow> window;
};
} // namespace

void TestLogin::waitAfterFiveWrongPasswords()
{
    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(10, 0, 0)));
    Desk d(KHAIRAT_BACKEND());
    const QString ic = QStringLiteral("800101101234");
    d.addUser(ic, PasswordHash::hash(QStringLiteral("Betul1")), QStringLiteral("ABU"), QStringLiteral("1"));

    for (int i = 1; i <= 5; ++i) {
        d.messages.clear();
        d.typeLogin(ic, QStringLiteral("Salah%1").arg(i));
        QCOMPARE(d.messages.texts(), QStringList{wrongPassword});
        QCOMPARE(pacingOf(d.t.db(), ic).failures.toInt(), i);
    }
    // Five failures at 10:00:00 set a 30-second wait, stored as 10:00:30.
    QCOMPARE(storedWait(d.t.db(), ic), QDateTime(QDate(2025, 3, 4), QTime(10, 0, 30)));

    // During the wait no password is checked: the right one is refused, a wrong one not counted.
    clock.set(QDateTime(QDate(2025, 3, 4), QTime(10, 0, 20)));
    for (const QString &password : {QStringLiteral("Betul1"), QStringLiteral("Salah9")}) {
        d.messages.clear();
        d.typeLogin(ic, password);
        // The message names the wait's end to the next whole minute: 10:00:30 shows as 10:01, and
        // later 10:01:30 shows as 10:02.
        QCOMPARE(d.messages.texts(), QStringList{waitPrefix + QStringLiteral("10:01.")});
        QVERIFY(d.login->isVisible());
        QVERIFY(d.context.session.userLevel.isEmpty());
        // Focus goes back to the password field for the next try.
        QCOMPARE(d.login->focusWidget(), d.edit("Edit2"));
        QCOMPARE(pacingOf(d.t.db(), ic).failures.toInt(), 5);
        QCOMPARE(storedWait(d.t.db(), ic), QDateTime(QDate(2025, 3, 4), QTime(10, 0, 30)));
    }

    // Once it is over, another wrong password doubles the wait.
    clock.set(QDateTime(QDate(2025, 3, 4), QTime(10, 0, 30)));
    d.messages.clear();
    d.typeLogin(ic, QStringLiteral("Salah6"));
    QCOMPARE(d.messages.texts(), QStringList{wrongPassword});
    QCOMPARE(storedWait(d.t.db(), ic), QDateTime(QDate(2025, 3, 4), QTime(10, 1, 30)));
    clock.set(QDateTime(QDate(2025, 3, 4), QTime(10, 1, 0)));
    d.messages.clear();
    d.typeLogin(ic, QStringLiteral("Betul1"));
    QCOMPARE(d.messages.texts(), QStringList{waitPrefix + QStringLiteral("10:02.")});

    // The right password after the wait logs in and clears the count.
    clock.set(QDateTime(QDate(2025, 3, 4), QTime(10, 1, 30)));
    d.messages.clear();
    d.typeLogin(ic, QStringLiteral("Betul1"));
    QVERIFY(d.messages.messages().isEmpty());
    QCOMPARE(d.context.session.userIc, ic);
    // A successful login sets both pacing columns back to null.
    QVERIFY(pacingOf(d.t.db(), ic).failures.isNull());
    QVERIFY(pacingOf(d.t.db(), ic).waitUntil.isNull());
}

void TestLogin::waitKeptAcrossProgramsAndDesks()
{
    // Ten seconds before midnight: the 30-second wait ends at 00:00:20 the next day, and the
    // message shows 00:01.
    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(23, 59, 50)));
    Desk d(KHAIRAT_BACKEND());
    const QString ic = QStringLiteral("800101101234");
    d.addUser(ic, PasswordHash::hash(QStringLiteral("Betul1")), QStringLiteral("ABU"), QStringLiteral("1"));
    d.addUser(QStringLiteral("OTHER"), PasswordHash::hash(QStringLiteral("Lain1")), QStringLiteral("ALI"),
              QStringLiteral("2"));
    for (int i = 0; i < 5; ++i)
        d.typeLogin(ic, QStringLiteral("Salah"));
    const QString expected = waitPrefix + QStringLiteral("00:01.");

    // The program started again on the same books, and another desk on its own connection.
    d.window.reset();
    OtherDesk again(d.t.db(), d.t.settings());
    again.typeLogin(ic, QStringLiteral("Betul1"));
    QCOMPARE(again.messages.texts(), QStringList{expected});
    Database second = d.t.openAnother(QStringLiteral("second_desk"));
    {
        OtherDesk desk(second, d.t.settings());
        desk.typeLogin(ic, QStringLiteral("Betul1"));
        QCOMPARE(desk.messages.texts(), QStringList{expected});
        // Another user is not held up.
        desk.typeLogin(QStringLiteral("OTHER"), QStringLiteral("Lain1"));
        // The one message is the refusal for the held user; OTHER's login added none.
        QCOMPARE(desk.messages.texts().size(), 1);
        QCOMPARE(desk.context.session.userIc, QStringLiteral("OTHER"));
    }
    // The desk's window went away with its block before its connection is closed.
    second.close();
    clock.set(QDateTime(QDate(2025, 3, 5), QTime(0, 0, 20)));
    // At 00:00:20 the wait has just ended, so the right password logs in.
    again.typeLogin(ic, QStringLiteral("Betul1"));
    QCOMPARE(again.context.session.userIc, ic);
}

void TestLogin::unknownIcPacedInThisRun()
{
    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(10, 0, 0)));
    Desk d(KHAIRAT_BACKEND());
    const QString noIc = QStringLiteral("Tiada no kp ini dalam pengguna sistem.");
    for (int i = 0; i < 5; ++i)
        d.typeLogin(QStringLiteral("999999999999"), QStringLiteral("Apa%1").arg(i));
    // Five misses on an unknown IC give five no-user messages, and the sixth try is refused with a
    // wait, as for a known user.
    QCOMPARE(d.messages.texts(), QStringList(5, noIc));
    d.messages.clear();
    d.typeLogin(QStringLiteral("999999999999"), QStringLiteral("Apa"));
    QCOMPARE(d.messages.texts(), QStringList{waitPrefix + QStringLiteral("10:01.")});
    // Another unknown IC number has its own count.
    d.messages.clear();
    d.typeLogin(QStringLiteral("999999999998"), QStringLiteral("Apa"));
    // The count is kept per IC number, so a different unknown IC is not held.
    QCOMPARE(d.messages.texts(), QStringList{noIc});
    // At 10:00:31 the first wait is over. The next miss counts as the sixth and sets a 60-second
    // wait, so the try after it is refused until 10:01:31, shown as 10:02.
    clock.set(QDateTime(QDate(2025, 3, 4), QTime(10, 0, 31)));
    d.messages.clear();
    d.typeLogin(QStringLiteral("999999999999"), QStringLiteral("Apa"));
    QCOMPARE(d.messages.texts(), QStringList{noIc});
    d.messages.clear();
    d.typeLogin(QStringLiteral("999999999999"), QStringLiteral("Apa"));
    QCOMPARE(d.messages.texts(), QStringList{waitPrefix + QStringLiteral("10:02.")}); // 60 s now
}

void TestLogin::waitGrowsToFifteenMinutes()
{
    // waitSeconds(n) is 0 below five failures and 30 at five, then doubles with each further
    // failure up to a cap of 900. At ten failures 30×2⁵ = 960 would exceed the cap.
    QCOMPARE(UserStore::waitSeconds(0), 0);
    QCOMPARE(UserStore::waitSeconds(4), 0);
    QCOMPARE(UserStore::waitSeconds(5), 30);
    QCOMPARE(UserStore::waitSeconds(6), 60);
    QCOMPARE(UserStore::waitSeconds(9), 480);
    QCOMPARE(UserStore::waitSeconds(10), 900);
    QCOMPARE(UserStore::waitSeconds(11), 900);
    QCOMPARE(UserStore::waitSeconds(1000), 900);

    // Through the window: each failure once the wait is over.
    QDateTime now(QDate(2025, 3, 4), QTime(10, 0, 0));
    TestClock clock(now);
    Desk d(KHAIRAT_BACKEND());
    const QString ic = QStringLiteral("U1");
    d.addUser(ic, PasswordHash::hash(QStringLiteral("Betul1")), QStringLiteral("ABU"), QStringLiteral("1"));
    // One expected wait per failure, matching waitSeconds for failures 1 to 11.
    const QList<int> waits = {0, 0, 0, 0, 30, 60, 120, 240, 480, 900, 900};
    for (int wait : waits) {
        d.typeLogin(ic, QStringLiteral("Salah"));
        const QDateTime until = storedWait(d.t.db(), ic);
        // An invalid stored wait counts as 0 seconds, as for the first four failures.
        QCOMPARE(until.isValid() ? now.secsTo(until) : 0, qint64(wait));
        if (until.isValid())
            now = until;
        // The clock moves to the end of each wait, so the next try is checked and counted instead
        // of refused.
        clock.set(now);
    }
}

void TestLogin::failedLoginsLoggedMasked()
{
    QTemporaryDir dir;
    // The log goes to a file in a temporary folder, and that file is released with an empty name
    // before it is read.
    Log::setFile(dir.filePath(QStringLiteral("khairat.log")));
    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(10, 0, 0)));
    Desk d(KHAIRAT_BACKEND());
    d.addUser(QStringLiteral("800101101234"), PasswordHash::hash(QStringLiteral("Betul1")),
              QStringLiteral("ABU BIN AHMAD"), QStringLiteral("1"));
    for (int i = 0; i < 6; ++i)
        d.typeLogin(QStringLiteral("800101101234"), QStringLiteral("Rahsia%1x").arg(i));
    d.typeLogin(QStringLiteral("770202105678"), QStringLiteral("Tiada7x"));
    d.typeLogin(QStringLiteral("800101101234"), QStringLiteral("Betul1"));
    Log::setFile(QString());

    QFile f(dir.filePath(QStringLiteral("khairat.log")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    // An IC shows in the log as its first two and last two characters, with eight asterisks
    // between them.
    QCOMPARE(log.count(QStringLiteral("80********34")), 7); // five wrong, one refused, the wait logged
    QVERIFY(log.contains(QStringLiteral("77********78")));
    // None of the clear IC numbers, the typed passwords, the right password or the user's name may
    // appear anywhere in the log.
    for (const QString &secret :
         {QStringLiteral("800101101234"), QStringLiteral("770202105678"), QStringLiteral("Rahsia"),
          QStringLiteral("Tiada7x"), QStringLiteral("Betul1"), QStringLiteral("ABU BIN AHMAD")})
        QVERIFY2(!log.contains(secret), qPrintable(secret));
}

void TestLogin::longestPassword()
{
    Desk d(KHAIRAT_BACKEND());
    const QString ic = QStringLiteral("800101101234");
    d.addUser(ic, PasswordHash::hash(initial), QStringLiteral("ABU"), QStringLiteral("1"));
    d.typeLogin(ic, initial);
    QCOMPARE(d.page(), 1);
    // "Aa1!" sixteen times is exactly 64 characters, the fields' limit, so the three extra letters
    // typed after it must be cut off.
    const QString longest = QStringLiteral("Aa1!").repeated(16);
    for (const char *name : {"Edit3", "Edit4"}) {
        d.edit(name)->clear();
        QTest::keyClicks(d.edit(name), longest + QStringLiteral("XYZ")); // the field stops at 64
    }
    QCOMPARE(d.edit("Edit3")->text(), longest);
    d.messages.clear();
    d.button("Button3")->click();
    QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("Katalaluan telah ditukar.Sila LOGIN semula.")});
    QVERIFY(PasswordHash::verify(d.stored(ic), longest));

    d.messages.clear();
    // The change emptied Edit1, so the IC is typed again before logging in with the longest
    // password.
    d.edit("Edit1")->setText(ic);
    QTest::keyClicks(d.edit("Edit2"), longest + QStringLiteral("XYZ"));
    QCOMPARE(d.edit("Edit2")->text(), longest);
    d.button("Button1")->click();
    QVERIFY(d.messages.messages().isEmpty());
    QCOMPARE(d.context.session.userIc, ic);
}

void TestLogin::changeFromMenuAsksCurrentPassword_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("changed");
    QTest::newRow("right") << "Lama1" << true;
    QTest::newRow("wrong") << "Lama2" << false;
    QTest::newRow("other case") << "LAMA1" << false;
    QTest::newRow("empty") << "" << false;
    // Another user's right password is wrong here, because the current password is checked against
    // the logged-in user's row.
    QTest::newRow("another user's") << "Lain1" << false;
}

void TestLogin::changeFromMenuAsksCurrentPassword()
{
    QFETCH(QString, current);
    QFETCH(bool, changed);
    Desk d(KHAIRAT_BACKEND());
    const QString ic = QStringLiteral("800101101234");
    d.addUser(ic, PasswordHash::hash(QStringLiteral("Lama1")), QStringLiteral("ABU"), QStringLiteral("1"));
    d.addUser(QStringLiteral("OTHER"), PasswordHash::hash(QStringLiteral("Lain1")), QStringLiteral("ALI"),
              QStringLiteral("2"));
    d.typeLogin(ic, QStringLiteral("Lama1"));
    QVERIFY(!d.login->isVisible());
    const QString before = d.stored(ic);

    d.action(QStringLiteral("MenuItem31"))->trigger();
    QCOMPARE(d.page(), 1);
    // The password field stands on the change page, under its own label, empty and masked.
    QWidget *page = d.login->findChild<QStackedWidget *>(QStringLiteral("TabControl1"))->currentWidget();
    // On a change from the menu, the current password field sits on the change page itself, unlike
    // the forced change.
    QVERIFY(page->isAncestorOf(d.edit("Edit2")));
    QVERIFY(d.edit("Edit2")->isVisibleTo(d.login));
    QVERIFY(d.edit("Edit2")->text().isEmpty());
    QCOMPARE(d.edit("Edit2")->echoMode(), QLineEdit::Password);
    QVERIFY(d.login->findChild<QLabel *>(QStringLiteral("Label6"))->isVisibleTo(d.login));
    QCOMPARE(d.login->focusWidget(), d.edit("Edit2"));

    d.edit("Edit2")->setText(current);
    d.typeNewPassword(QStringLiteral("Baru9"), QStringLiteral("Baru9"));
    if (changed) {
        QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("Katalaluan Telah ditukar.")});
        QVERIFY(!d.login->isVisible());
        QVERIFY(PasswordHash::verify(d.stored(ic), QStringLiteral("Baru9")));
        return;
    }
    QCOMPARE(d.messages.texts(), QStringList{wrongPassword});
    QVERIFY(d.login->isVisible());
    QCOMPARE(d.page(), 1);
    // A wrong current password gets the wrong-password message. The window stays on page 1 with
    // focus back on the current password, and the typed new password stays in place.
    QCOMPARE(d.login->focusWidget(), d.edit("Edit2"));
    QCOMPARE(d.stored(ic), before);
    QCOMPARE(d.stored(QStringLiteral("OTHER")) != before, true);
    QCOMPARE(d.edit("Edit3")->text(), QStringLiteral("Baru9"));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
