/*
 * Drives the user-maintenance page by keystrokes, focus changes and clicks on both backends, then
 * checks its fields, buttons, messages and the `user` table. Each test builds a Desk, whose
 * constructor seeds the table, shows the page and puts focus in the IC field. Its helpers type an
 * IC number and Tab out of the field, which is when the page looks the number up; they also pick a
 * post through the popup list, which is what enables "Simpan", and fill in a whole new user.
 * Messages land in a RecordingMessageService, whose scripted answers reply to confirm questions.
 * The last two tests reach the page through MainWindow and then log in through LoginWindow.
 */
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "core/passwordhash.h"
#include "support/loggedinwindow.h"
#include "support/pagedesk.h"
#include "ui/appcontext.h"
#include "ui/popupcombobox.h"
#include "ui/failure.h"
#include "users/userpage.h"
#include "users/userstore.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>
#include <memory>

namespace {
const QString OwnIc = QStringLiteral("70010110500"); // the user logged in at this desk
// The number is 11 characters long and the field takes 12, so a trailing blank still fits.
const QString OtherIc = QStringLiteral("76081210512"); // room for a blank typed after it
// Twelve characters, which fills the IC field completely. The "blanks around the IC" row of
// saveWritesTheUser uses 10 digits and two blanks, which also comes to 12.
const QString NewIc = QStringLiteral("820304105566");
const QString OwnUser = QStringLiteral("User sendiri..");
const QString IcTaken = QStringLiteral("No kad pengenalan user ini telah ada...anda boleh padam user ini.");

// The three buttons whose enabled state the empty page is checked for. This is not their order on
// screen.
const char *const buttons[] = {"btusersimpan", "btpadamuser", "btuserbatal"};

// One desk: a database with the first user, the logged-in user and one other user, and the
// users page shown and active so that focus moves for real.
struct Desk : PageDesk<UserPage> {
    // The default is the initial password the settings give a new user. startsEmpty and one save
    // row pass another value to show that the page takes it from the settings.
    explicit Desk(const QString &backend, const QString &initialPassword = QStringLiteral("73950264"))
        : PageDesk(backend)
    {
        context.settings.initialPassword = initialPassword;
        // The session marks OwnIc as the user logged in at this desk, which the page compares
        // typed numbers against.
        context.session.userIc = OwnIc;
        context.session.userLevel = QStringLiteral("1");
        const QString sql =
            QStringLiteral("insert into `user` (ic, password, nama, jawatan, level) values (?,?,?,?,?)");
        t.db().exec(sql, {OwnIc, QStringLiteral("-"), QStringLiteral("AMINAH"),
                          QStringLiteral("SETIAUSAHA"), QStringLiteral("1")});
        t.db().exec(sql, {OtherIc, QStringLiteral("-"), QStringLiteral("ABU BAKAR"),
                          QStringLiteral("BENDAHARI"), QStringLiteral("2")});
        // Focus is put in the IC field so that the first Tab leaves it and sets off the look-up,
        // as it does for a clerk.
        showPage();
        w("e_icuser")->setFocus();
    }

    // Types the IC number and moves on into the name field with Tab, as the clerk does.
    void enterIc(const QString &ic) const
    {
        retype("e_icuser", ic);
        // Leaving the IC field with Tab is what makes the page look the number up.
        QTest::keyClick(w("e_icuser"), Qt::Key_Tab);
        QCoreApplication::processEvents(); // what the handler left for the event loop
    }

    // Opens the post list, picks an item (-1: none) and closes it.
    void choosePost(int index)
    {
        // The popup is opened and closed around the choice because the page reacts to the list
        // closing. Setting the index alone would not enable "Simpan".
        auto *combo = w<PopupComboBox>("c_jawatanuser");
        combo->showPopup();
        combo->setCurrentIndex(index);
        combo->hidePopup();
        QCoreApplication::processEvents(); // the close is told once the choice is taken
        // The offscreen platform does not give the window back its activation after a popup,
        // as a desktop does; without it focus changes would not reach the handlers.
        if (QApplication::activeWindow() != page)
            activate();
    }

    // Types in lower case on purpose: the fields turn input into upper case, which is why
    // saveWritesTheUser expects the name and the e-mail address in capitals.
    void fillNewUser(const QString &ic, int post)
    {
        enterIc(ic);
        QTest::keyClicks(w("e_namauser"), QStringLiteral("siti o'hara"));
        QTest::keyClick(w("e_namauser"), Qt::Key_Tab);
        choosePost(post);
        QTest::keyClick(w<QWidget>("c_jawatanuser"), Qt::Key_Tab);
        QTest::keyClicks(w("e_email"), QStringLiteral("siti@contoh.my"));
        QTest::keyClick(w("e_email"), Qt::Key_Tab);
        QTest::keyClicks(w("e_tel"), QStringLiteral("0123456789"));
    }
};

// Every user row as "ic|nama|jawatan|level|notel|email", by IC number.
QStringList userRows(const Database &db)
{
    // Ordering by IC makes the before and after lists compare equal on both backends whenever
    // nothing has changed.
    QSqlQuery q = db.exec(QStringLiteral("select ic, nama, jawatan, level, notel, email from `user` order by ic"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    return rows;
}

QString storedPassword(const Database &db, const QString &ic)
{
    QSqlQuery q = db.exec(QStringLiteral("select password from `user` where ic = ?"), {ic});
    // Gives an empty string when no row has that IC.
    return q.next() ? q.value(0).toString() : QString();
}

// Makes every insert into, or every deletion from, the user table fail as a broken table would.
void refuse(const Database &db, const QString &what)
{
    // what is "insert" or "delete". It names both the trigger and its event, so each kind gets its
    // own trigger, and the statement fails with the message "user <what> refused". MariaDB raises
    // the error with SIGNAL, SQLite with RAISE(ABORT).
    if (db.isMysql())
        db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON `user` FOR EACH ROW "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'user %1 refused'")
                    .arg(what));
    else
        db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON `user` BEGIN "
                               "SELECT RAISE(ABORT, 'user %1 refused'); END")
                    .arg(what));
}

// The state after the page opens, after a save, after Batal and after a confirmed deletion: text
// fields empty, no post chosen, all three buttons off, not in the own-user state, and focus back
// in the IC field.
void verifyEmpty(const Desk &d)
{
    for (const char *name : {"e_icuser", "e_namauser", "e_email", "e_tel"})
        QVERIFY2(d.w(name)->text().isEmpty(), name);
    QCOMPARE(d.w<PopupComboBox>("c_jawatanuser")->currentIndex(), -1);
    for (const char *name : buttons)
        QVERIFY2(!d.enabled(name), name);
    QVERIFY(!d.page->sendiri());
    QCOMPARE(d.page->focusWidget(), d.w("e_icuser"));
}
} // namespace

class TestUserPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void startsEmpty();
    void batalComesWithTheSixthCharacter_data();
    void batalComesWithTheSixthCharacter();
    void saveWritesTheUser_data();
    void saveWritesTheUser();
    void missingFields_data();
    void missingFields();
    void ownIc_data();
    void ownIc();
    void existingIc_data();
    void existingIc();
    void icTakenAfterTheLookUp();
    void deletion_data();
    void deletion();
    void ownRowIsNeverDeleted();
    void deletesOnlyTheUserLookedUp();
    void numberWithHyphensIsTheSameUser();
    void failuresKeepThePage_data();
    void failuresKeepThePage();
    void cancelEmptiesThePage();
    void throughTheMainWindow();
    void openedPageTakesTheTyping();
};

void TestUserPage::startsEmpty()
{
    Desk d(KHAIRAT_BACKEND(), QStringLiteral("Mula#2025"));
    QVERIFY(d.active);
    QCOMPARE(d.page->objectName(), QStringLiteral("tc_adduser"));
    QCOMPARE(d.w<QLabel>("tc_adduser_heading")->text(), QStringLiteral("SELENGGARA PENGGUNAAN SISTEM"));
    verifyEmpty(d);

    const QList<std::pair<const char *, int>> lengths = {
        {"e_icuser", 12}, {"e_namauser", 40}, {"e_email", 40}, {"e_tel", 12}};
    for (const auto &[name, length] : lengths) {
        QCOMPARE(d.w(name)->maxLength(), length);
        QTest::keyClicks(d.w(name), QStringLiteral("ab@c.my"));
        QCOMPARE(d.w(name)->text(), QStringLiteral("AB@C.MY"));
        d.w(name)->clear();
    }

    auto *posts = d.w<PopupComboBox>("c_jawatanuser");
    QStringList items;
    for (int i = 0; i < posts->count(); ++i)
        items << posts->itemText(i);
    // The order matters: saveWritesTheUser picks posts by these indices, from 0 for NAZIR to 6 for
    // AJK.
    QCOMPARE(items, QStringList({"NAZIR", "TIMB NAZIRI", "SETIAUSAHA", "PENOLONG SETIAUSAHA", "BENDAHARI",
                                 "PENOLONG BENDAHARI", "AJK"}));

    // The initial password shown is the one the settings give every new user.
    QCOMPARE(d.w<QLabel>("Label78")->text(), QStringLiteral("Mula#2025"));
    QVERIFY(d.w<QLabel>("Label78")->font().bold());

    // Buttons left to right, and the tab order with every button enabled.
    QStringList captions;
    QList<int> xs;
    for (const char *name : {"btuserbatal", "btpadamuser", "btusersimpan"}) {
        captions << d.w<QPushButton>(name)->text();
        // Positions are mapped into the page's coordinates so that buttons with different parents
        // can be compared.
        xs << d.w<QPushButton>(name)->mapTo(d.page, QPoint()).x();
    }
    QCOMPARE(captions, QStringList({"Batal", "PADAM USER", "Simpan"}));
    QVERIFY(xs[0] < xs[1] && xs[1] < xs[2]);
    // Every button is enabled first, so the tab order is checked with all of them taking part.
    for (const char *name : buttons)
        d.w<QWidget>(name)->setEnabled(true);
    QStringList order;
    QWidget *at = d.w("e_icuser");
    // Walks the focus chain from the IC field and skips widgets that take no Tab focus, such as
    // labels, until 8 names are collected.
    for (int i = 0; i < 8; ++i, at = at->nextInFocusChain()) {
        while (!(at->focusPolicy() & Qt::TabFocus))
            at = at->nextInFocusChain();
        order << at->objectName();
    }
    QCOMPARE(order, QStringList({"e_icuser", "e_namauser", "c_jawatanuser", "e_email", "e_tel", "btusersimpan",
                                 "btpadamuser", "btuserbatal"}));
}

// The threshold is six characters: five leave Batal off, six turn it on.
void TestUserPage::batalComesWithTheSixthCharacter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("five") << "82030" << false;
    QTest::newRow("six") << "820304" << true;
}

// The Backspace leaves five characters again, yet Batal keeps its state, so enabling it only goes
// one way until the page is emptied. The other two buttons do not react to typing the IC number.
void TestUserPage::batalComesWithTheSixthCharacter()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    QTest::keyClicks(d.w("e_icuser"), typed);
    QCOMPARE(d.enabled("btuserbatal"), enabled);
    // Shortening the number again does not take it back.
    QTest::keyClick(d.w("e_icuser"), Qt::Key_Backspace);
    QCOMPARE(d.enabled("btuserbatal"), enabled);
    QVERIFY(!d.enabled("btusersimpan"));
    QVERIFY(!d.enabled("btpadamuser"));
}

// The post index decides the level stored: indices 0 and 1 give "0", 2 and 3 give "1", 4 and 5
// give "2", and 6 gives "3".
void TestUserPage::saveWritesTheUser_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("post");
    QTest::addColumn<QString>("jawatan");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("initial");
    const QString initial = QStringLiteral("73950264");
    QTest::newRow("NAZIR") << NewIc << 0 << "NAZIR" << "0" << initial;
    QTest::newRow("TIMB NAZIRI") << NewIc << 1 << "TIMB NAZIRI" << "0" << initial;
    QTest::newRow("SETIAUSAHA") << NewIc << 2 << "SETIAUSAHA" << "1" << initial;
    QTest::newRow("PENOLONG SETIAUSAHA") << NewIc << 3 << "PENOLONG SETIAUSAHA" << "1" << initial;
    QTest::newRow("BENDAHARI") << NewIc << 4 << "BENDAHARI" << "2" << initial;
    QTest::newRow("PENOLONG BENDAHARI") << NewIc << 5 << "PENOLONG BENDAHARI" << "2" << initial;
    QTest::newRow("AJK") << NewIc << 6 << "AJK" << "3" << initial;
    QTest::newRow("blanks around the IC") << " 8203041055 " << 6 << "AJK" << "3" << initial;
    QTest::newRow("initial password from the settings") << NewIc << 2 << "SETIAUSAHA" << "1" << "Mula#2025";
}

// After the save the table must hold 4 rows (the 3 seeded rows plus the new user), the IC must be
// stored without the blanks around it, and the password must be a hash that matches the initial
// password from the settings. The page then returns to its empty state.
void TestUserPage::saveWritesTheUser()
{
    QFETCH(QString, typed);
    QFETCH(int, post);
    QFETCH(QString, jawatan);
    QFETCH(QString, level);
    QFETCH(QString, initial);
    Desk d(KHAIRAT_BACKEND(), initial);
    QVERIFY(d.active);
    d.fillNewUser(typed, post);
    QVERIFY(!d.enabled("btpadamuser"));
    QVERIFY(d.enabled("btusersimpan"));
    // From the last field to "Simpan" with Tab, and Enter presses it.
    QTest::keyClick(d.w("e_tel"), Qt::Key_Tab);
    QCOMPARE(d.page->focusWidget(), d.w<QWidget>("btusersimpan"));
    QTest::keyClick(d.page->focusWidget(), Qt::Key_Return);

    QVERIFY2(d.messages.texts().isEmpty(), qPrintable(d.messages.texts().join(u'\n')));
    const QString ic = typed.trimmed();
    QVERIFY(userRows(d.t.db()).contains(
        QStringLiteral("%1|SITI O'HARA|%2|%3|0123456789|SITI@CONTOH.MY").arg(ic, jawatan, level)));
    QCOMPARE(userRows(d.t.db()).size(), 4);
    const QString password = storedPassword(d.t.db(), ic);
    QVERIFY(PasswordHash::isHash(password));
    QVERIFY(PasswordHash::verify(password, initial));
    verifyEmpty(d);
}

// An empty IC, an IC of blanks or an empty name give the same message. The "neither, nor a post"
// row shows that this message wins over the missing post, which has its own message only when the
// rest is filled in.
void TestUserPage::missingFields_data()
{
    QTest::addColumn<QString>("ic");
    QTest::addColumn<QString>("nama");
    QTest::addColumn<int>("post");
    QTest::addColumn<QString>("message");
    const QString fill = QStringLiteral("Penuhkan maklumat user.");
    QTest::newRow("no IC number") << "" << "SITI" << 2 << fill;
    QTest::newRow("IC number of blanks") << "   " << "SITI" << 2 << fill;
    QTest::newRow("no name") << NewIc << "" << 2 << fill;
    QTest::newRow("neither, nor a post") << "" << "" << -1 << fill;
    QTest::newRow("no post") << NewIc << "SITI" << -1 << "Sila pilih jawatan.";
}

// A refused save writes nothing (the table keeps its 3 rows), leaves every field as typed,
// including an IC of blanks, and keeps "Simpan" on for another try.
void TestUserPage::missingFields()
{
    QFETCH(QString, ic);
    QFETCH(QString, nama);
    QFETCH(int, post);
    QFETCH(QString, message);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.enterIc(ic);
    QTest::keyClicks(d.w("e_namauser"), nama);
    d.choosePost(post); // closing the list enables "Simpan", whatever was picked
    QVERIFY(d.enabled("btusersimpan"));
    d.click("btusersimpan");

    QCOMPARE(d.messages.texts(), QStringList{message});
    QCOMPARE(userRows(d.t.db()).size(), 3);
    QCOMPARE(d.w("e_icuser")->text(), ic);
    QCOMPARE(d.w("e_namauser")->text(), nama);
    QCOMPARE(d.w<PopupComboBox>("c_jawatanuser")->currentIndex(), post);
    QVERIFY(d.enabled("btusersimpan"));
}

// Rows for one's own number typed plainly, with a trailing blank that the comparison must ignore,
// and after a look-up of another user that had turned "PADAM USER" on.
void TestUserPage::ownIc_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("otherLookedUpFirst");
    QTest::newRow("as logged in") << OwnIc << false;
    QTest::newRow("with a blank after it") << OwnIc + QLatin1Char(' ') << false;
    QTest::newRow("after another user was found") << OwnIc << true;
}

// In the own-user state the page shows one message, selects the whole IC so that typing replaces
// it, gives focus back to the IC field and turns off "PADAM USER".
void TestUserPage::ownIc()
{
    QFETCH(QString, typed);
    QFETCH(bool, otherLookedUpFirst);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    if (otherLookedUpFirst) {
        d.enterIc(OtherIc);
        QVERIFY(d.enabled("btpadamuser"));
        d.messages.clear();
    }
    const QStringList before = userRows(d.t.db());
    d.enterIc(typed);

    QCOMPARE(d.messages.texts(), QStringList{OwnUser});
    QVERIFY(d.page->sendiri());
    // The selected text includes the trailing blank, so the whole field is selected and not only
    // the trimmed number.
    QCOMPARE(d.w("e_icuser")->selectedText(), typed);
    QCOMPARE(d.page->focusWidget(), d.w("e_icuser"));
    QVERIFY(!d.enabled("btpadamuser"));

    // "Simpan" stays unusable: closing the post list keeps it disabled, and it does nothing.
    QTest::keyClicks(d.w("e_namauser"), QStringLiteral("DIRI SENDIRI"));
    d.messages.clear();
    d.choosePost(2);
    QVERIFY(!d.enabled("btusersimpan"));
    // Calls the handler directly, past the disabled button, to show that the handler itself
    // refuses: it shows no message and changes no row.
    d.page->btusersimpanClick();
    QVERIFY(d.messages.texts().isEmpty());
    QCOMPARE(userRows(d.t.db()), before);

    // Another IC number leaves the state.
    d.enterIc(NewIc);
    QVERIFY(!d.page->sendiri());
    d.choosePost(2);
    QVERIFY(d.enabled("btusersimpan"));
}

// A stored post that is not in the list leaves the combo box at -1, with nothing chosen.
void TestUserPage::existingIc_data()
{
    QTest::addColumn<QString>("jawatan");
    QTest::addColumn<int>("index");
    QTest::newRow("post in the list") << "BENDAHARI" << 4;
    QTest::newRow("post not in the list") << "BENDAHARI KEHORMAT" << -1;
}

void TestUserPage::existingIc()
{
    QFETCH(QString, jawatan);
    QFETCH(int, index);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    // The post is changed before the look-up so that the page shows the value under test.
    d.t.db().exec(QStringLiteral("update `user` set jawatan = ? where ic = ?"), {jawatan, OtherIc});
    const QStringList before = userRows(d.t.db());
    d.enterIc(OtherIc + QLatin1Char(' '));

    QCOMPARE(d.messages.texts(), QStringList{IcTaken});
    QVERIFY(d.enabled("btpadamuser"));
    QVERIFY(d.enabled("btuserbatal"));
    QVERIFY(!d.enabled("btusersimpan"));
    QCOMPARE(d.w("e_namauser")->text(), QStringLiteral("ABU BAKAR"));
    QCOMPARE(d.w<PopupComboBox>("c_jawatanuser")->currentIndex(), index);

    // Closing the post list again enables "Simpan"; the unique key refuses the second row.
    d.choosePost(6);
    QVERIFY(d.enabled("btusersimpan"));
    d.messages.clear();
    d.click("btusersimpan");
    QCOMPARE(d.messages.texts(), QStringList{IcTaken});
    QCOMPARE(userRows(d.t.db()), before);
    QVERIFY(d.enabled("btpadamuser"));
    QVERIFY(!d.enabled("btusersimpan"));
}

// The look-up of NewIc found nothing. Another connection then adds that number and closes before
// "Simpan" is pressed. The save must report IcTaken, and the other desk's password still matches,
// so its row was not overwritten.
void TestUserPage::icTakenAfterTheLookUp()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.fillNewUser(NewIc, 6);
    QVERIFY(d.messages.texts().isEmpty());
    // Another desk adds the same user meanwhile.
    Database other = d.t.openAnother(QStringLiteral("other_desk"));
    other.exec(QStringLiteral("insert into `user` (ic, password, nama, jawatan, level) values (?,?,?,?,?)"),
               {NewIc, PasswordHash::hash(QStringLiteral("lain")), QStringLiteral("MAT DESK LAIN"),
                QStringLiteral("NAZIR"), QStringLiteral("0")});
    other.close();
    const QStringList before = userRows(d.t.db());
    d.click("btusersimpan");

    QCOMPARE(d.messages.texts(), QStringList{IcTaken});
    QCOMPARE(userRows(d.t.db()), before);
    QVERIFY(PasswordHash::verify(storedPassword(d.t.db(), NewIc), QStringLiteral("lain")));
    // The page shows the user who holds the number, ready to be deleted.
    QCOMPARE(d.w("e_namauser")->text(), QStringLiteral("MAT DESK LAIN"));
    QCOMPARE(d.w<PopupComboBox>("c_jawatanuser")->currentText(), QStringLiteral("NAZIR"));
    QVERIFY(d.enabled("btpadamuser"));
    QVERIFY(!d.enabled("btusersimpan"));
}

void TestUserPage::deletion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// The answer to the confirm question is queued before the click. Yes leaves 2 rows without OtherIc
// and an empty page. No leaves 3 rows and the page as it was, trailing blank included.
void TestUserPage::deletion()
{
    QFETCH(bool, yes);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.messages.scriptAnswers({yes});
    d.enterIc(OtherIc + QLatin1Char(' '));
    d.click("btpadamuser");

    QCOMPARE(d.messages.texts(), QStringList({IcTaken, QStringLiteral("Padam user ini?")}));
    QCOMPARE(d.messages.messages().last().kind, RecordingMessageService::Kind::Confirm);
    const QStringList rows = userRows(d.t.db());
    QCOMPARE(rows.size(), yes ? 2 : 3);
    // Counts the rows that begin with OtherIc, since each row starts with its IC.
    QCOMPARE(rows.filter(QRegularExpression(QLatin1Char('^') + OtherIc)).size(), yes ? 0 : 1);
    if (yes) {
        verifyEmpty(d);
    } else {
        QCOMPARE(d.w("e_icuser")->text(), OtherIc + QLatin1Char(' '));
        QCOMPARE(d.w("e_namauser")->text(), QStringLiteral("ABU BAKAR"));
        QVERIFY(d.enabled("btpadamuser"));
        QVERIFY(d.enabled("btuserbatal"));
    }
}

// Typing one's own number over a looked-up one turns "PADAM USER" off at once, before any Tab. A
// click then asks nothing and deletes nothing.
void TestUserPage::ownRowIsNeverDeleted()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.enterIc(OtherIc);
    QVERIFY(d.enabled("btpadamuser"));
    // The number is changed to one's own after the look-up, without entering the name again.
    d.w("e_icuser")->setFocus();
    d.w("e_icuser")->selectAll();
    QTest::keyClicks(d.w("e_icuser"), OwnIc);
    QVERIFY(!d.enabled("btpadamuser"));
    d.messages.clear();
    d.click("btpadamuser");

    QVERIFY(d.messages.texts().isEmpty());
    QCOMPARE(userRows(d.t.db()).size(), 3);
    // Looked up, one's own number is refused as ever.
    QTest::keyClick(d.w("e_icuser"), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(d.messages.texts(), QStringList{OwnUser});
    QVERIFY(!d.enabled("btpadamuser"));
}

// After looking up X, the clerk types Y over the number: X's name and post are on show, so
// nothing may be deleted until Y is looked up in turn.
void TestUserPage::deletesOnlyTheUserLookedUp()
{
    // Seeds a user Y (NewIc) next to X (OtherIc), which makes 4 rows. Typing Y over X disables the
    // button and a click deletes nothing. Only after Y's look-up does a confirmed deletion remove
    // Y, leaving 3 rows with X still there.
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.t.db().exec(
        QStringLiteral("insert into `user` (ic, password, nama, jawatan, level) values (?,?,?,?,?)"),
        {NewIc, QStringLiteral("-"), QStringLiteral("CHE YAH"), QStringLiteral("AJK"), QStringLiteral("3")});
    d.enterIc(OtherIc);
    QVERIFY(d.enabled("btpadamuser"));
    d.w("e_icuser")->setFocus();
    d.w("e_icuser")->selectAll();
    QTest::keyClicks(d.w("e_icuser"), NewIc);
    QVERIFY(!d.enabled("btpadamuser"));
    d.click("btpadamuser");
    QCOMPARE(userRows(d.t.db()).size(), 4);

    // Looked up, Y is the one deleted.
    d.messages.clear();
    QTest::keyClick(d.w("e_icuser"), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(d.w("e_namauser")->text(), QStringLiteral("CHE YAH"));
    QVERIFY(d.enabled("btpadamuser"));
    d.messages.scriptAnswers({true});
    d.click("btpadamuser");
    const QStringList rows = userRows(d.t.db());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.filter(QRegularExpression(QLatin1Char('^') + NewIc)).size(), 0);
    QCOMPARE(rows.filter(QRegularExpression(QLatin1Char('^') + OtherIc)).size(), 1);
}

// One person, one number: a user an older book keeps with hyphens is found by the number typed
// without them, shown, and deleted as stored; the store adds him no second time.
void TestUserPage::numberWithHyphensIsTheSameUser()
{
    // The stored number with its hyphens taken out is 82030410556, the number typed. The store
    // refuses the unhyphenated twin with IcTaken, and the page's look-up finds and deletes the
    // stored row, which leaves 3 rows.
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    const QString stored = QStringLiteral("820304-10-556");
    d.t.db().exec(
        QStringLiteral("insert into `user` (ic, password, nama, jawatan, level) values (?,?,?,?,?)"),
        {stored, QStringLiteral("-"), QStringLiteral("CHE YAH"), QStringLiteral("AJK"), QStringLiteral("3")});
    const QStringList before = userRows(d.t.db());
    UserStore::NewUser twin;
    twin.ic = QStringLiteral("82030410556");
    twin.nama = QStringLiteral("CHE YAH LAGI");
    twin.jawatan = QStringLiteral("AJK");
    QCOMPARE(UserStore(d.t.db()).add(twin, QStringLiteral("73950264")), UserStore::AddResult::IcTaken);
    QCOMPARE(userRows(d.t.db()), before);

    d.enterIc(QStringLiteral("82030410556"));
    QCOMPARE(d.messages.texts(), QStringList{IcTaken});
    QCOMPARE(d.w("e_namauser")->text(), QStringLiteral("CHE YAH"));
    d.messages.scriptAnswers({true});
    d.click("btpadamuser");
    QCOMPARE(userRows(d.t.db()).filter(QStringLiteral("CHE YAH")).size(), 0);
    QCOMPARE(userRows(d.t.db()).size(), 3);
}

// Each row makes one kind of statement fail through a trigger and gives the page message expected
// for it.
void TestUserPage::failuresKeepThePage_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("message");
    QTest::newRow("insert") << "insert" << "RALAT!..Gagal simpan user baru..Sila hubungi Admin.";
    QTest::newRow("delete") << "delete" << "RALAT!..Gagal padam user..Sila hubungi Admin.";
}

// The trigger's text matches none of Failure's kinds, so the second line is the general
// databaseError phrase. autoCommitOn checks that the failure left no transaction open. The typed
// fields and the button that failed stay as they were.
void TestUserPage::failuresKeepThePage()
{
    QFETCH(QString, refused);
    QFETCH(QString, message);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    refuse(d.t.db(), refused);
    const QStringList before = userRows(d.t.db());
    const bool inserting = refused == QLatin1String("insert");
    if (inserting)
        d.fillNewUser(NewIc, 2);
    else
        d.enterIc(OtherIc);
    d.messages.clear();
    d.click(inserting ? "btusersimpan" : "btpadamuser");

    const RecordingMessageService::Message shown = d.messages.messages().last();
    QCOMPARE(shown.kind, RecordingMessageService::Kind::Error);
    QCOMPARE(shown.text.section(u'\n', 0, 0), message);
    // The cause in plain words; the driver's text goes to the log.
    QCOMPARE(shown.text.section(u'\n', 1), Failure::databaseError());
    QCOMPARE(userRows(d.t.db()), before);
    QVERIFY(d.t.autoCommitOn());
    // The page stays as it was, for another try.
    QCOMPARE(d.w("e_icuser")->text(), inserting ? NewIc : OtherIc);
    QCOMPARE(d.w("e_namauser")->text(), inserting ? QStringLiteral("SITI O'HARA") : QStringLiteral("ABU BAKAR"));
    QVERIFY(d.enabled(inserting ? "btusersimpan" : "btpadamuser"));
    QVERIFY(d.enabled("btuserbatal"));
}

// With a user looked up, a post chosen and the other fields filled in, all three buttons are on.
// Batal empties the page without a message, from the own-user state as well, and deletes nothing,
// so 3 rows remain.
void TestUserPage::cancelEmptiesThePage()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.enterIc(OtherIc);
    d.choosePost(6);
    QTest::keyClicks(d.w("e_email"), QStringLiteral("abu@contoh.my"));
    QTest::keyClicks(d.w("e_tel"), QStringLiteral("0199"));
    for (const char *name : buttons)
        QVERIFY2(d.enabled(name), name);
    d.messages.clear();
    d.click("btuserbatal");
    verifyEmpty(d);
    QVERIFY(d.messages.texts().isEmpty());

    // From the own-user state too.
    d.enterIc(OwnIc);
    QVERIFY(d.page->sendiri());
    d.click("btuserbatal");
    verifyEmpty(d);
    QCOMPARE(userRows(d.t.db()).size(), 3);
}

// Through the menu of a logged-in secretary: the page keeps what it held over a change of page,
// and the user it adds must change his password at his first login.
void TestUserPage::throughTheMainWindow()
{
    // MenuItem3 opens the users page and Rectangle27 goes to tc_mula. The fields keep their text
    // over the change of page. Post 6 is chosen through the popup so that "Simpan" is enabled, and
    // an empty IC field with no message afterwards shows that the save went through.
    LoggedInWindow desk(KHAIRAT_BACKEND(), QStringLiteral("1"));
    MainWindow &window = desk.window();
    window.findChild<QAction *>(QStringLiteral("MenuItem3"))->trigger();
    QCOMPARE(window.pages()->currentIndex(), int(MainWindow::tc_adduser));
    auto *page = window.pages()->currentWidget();
    QCOMPARE(page->objectName(), QStringLiteral("tc_adduser"));
    auto *ic = page->findChild<QLineEdit *>(QStringLiteral("e_icuser"));
    auto *nama = page->findChild<QLineEdit *>(QStringLiteral("e_namauser"));
    ic->setText(NewIc);
    nama->setText(QStringLiteral("SITI"));

    window.findChild<QAction *>(QStringLiteral("Rectangle27"))->trigger();
    QCOMPARE(window.pages()->currentIndex(), int(MainWindow::tc_mula));
    window.findChild<QAction *>(QStringLiteral("MenuItem3"))->trigger();
    QCOMPARE(window.pages()->currentIndex(), int(MainWindow::tc_adduser));
    QCOMPARE(ic->text(), NewIc);
    QCOMPARE(nama->text(), QStringLiteral("SITI"));

    auto *posts = page->findChild<PopupComboBox *>(QStringLiteral("c_jawatanuser"));
    posts->showPopup();
    posts->setCurrentIndex(6);
    posts->hidePopup();
    QCoreApplication::processEvents();
    page->findChild<QPushButton *>(QStringLiteral("btusersimpan"))->click();
    QVERIFY(desk.messages().texts().isEmpty());
    QVERIFY(ic->text().isEmpty());

    LoginWindow login(desk.context(), window);
    login.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(NewIc);
    // Logs in with the new user's IC and the initial password from the settings. The login must
    // stop at the password page.
    login.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(desk.context().settings.initialPassword);
    login.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    QCOMPARE(desk.messages().last(), QStringLiteral("Login kali pertama, sila tukar katalaluan"));
    QCOMPARE(login.findChild<QStackedWidget *>(QStringLiteral("TabControl1"))->currentIndex(),
             int(LoginWindow::PasswordPage));
    // The session still belongs to the logged-in secretary: a first login that stops at the
    // password page does not take over the session.
    QCOMPARE(desk.context().session.userIc, LoggedInWindow::userIc(QStringLiteral("1")));
}

// Opened from the menu of the shown window, the page takes what is typed in its IC field, also
// after the other pages' page-change resets have moved the focus into their hidden fields.
void TestUserPage::openedPageTakesTheTyping()
{
    LoggedInWindow desk(KHAIRAT_BACKEND(), QStringLiteral("1"));
    MainWindow &window = desk.window();
    // The window is shown and made active so that focus really moves, which the focus checks need.
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *ic = window.pages()->widget(MainWindow::tc_adduser)->findChild<QLineEdit *>(QStringLiteral("e_icuser"));
    // Opens the page twice, types a part each time and leaves to tc_mula in between. End puts the
    // cursor after the earlier text, so "8203" and then "04" must add up to "820304".
    for (const char *keys : {"8203", "04"}) {
        window.findChild<QAction *>(QStringLiteral("MenuItem3"))->trigger();
        QCoreApplication::processEvents();
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), QStringLiteral("e_icuser"));
        // Coming back, the page still holds what was typed.
        QTest::keyClick(focused, Qt::Key_End);
        QTest::keyClicks(focused, QString::fromLatin1(keys));
        window.findChild<QAction *>(QStringLiteral("Rectangle27"))->trigger();
        QCoreApplication::processEvents();
    }
    QCOMPARE(ic->text(), QStringLiteral("820304"));
}

// Needs a full QApplication, since the tests build and show widgets.
QTEST_MAIN(TestUserPage)
#include "tst_userpage.moc"
