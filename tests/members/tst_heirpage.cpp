/*
 * Drives the heir-entry page of the main window through QtTest the way a clerk does: choose a
 * household head, type the heir's IC, name and relationship, then save or cancel. Desk builds the
 * window over a database holding two registered households and one heir, at a fixed clock, and
 * opens the page with its head list filled. Choosing a head enables the heir fields, and leaving
 * the IC field with Tab runs the duplicate and death-register checks. Closing the relationship
 * list computes the age and enables the save. A successful save or Batal returns the page to the
 * choosing state that verifyChoosingState checks, while failed saves must keep every input.
 */
#include "ui/appcontext.h"
#include "ui/failure.h"
#include "app/mainwindow.h"
#include "ui/popupcombobox.h"
#include "core/datetext.h"
#include "members/headliststore.h"
#include "members/heirpage.h"
#include "members/registerstore.h"
#include "registertestdata.h"
#include "support/pagedesk.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <memory>

using namespace registertest;

namespace {
// IC numbers shared by the tests: the two household heads Desk registers, the heir Desk adds to
// household 57, and one not yet in any table.
const QString AliIc = QStringLiteral("850101-10-5011");    // household 57
const QString ZainabIc = QStringLiteral("700202-10-5100"); // household 1234
const QString KnownHeirIc = QStringLiteral("100303-10-5044");
const QString NewHeirIc = QStringLiteral("150505-10-5022");

// The main window with two households registered, the heir page opened with its head list
// filled, and the window active so focus moves for real.
struct Desk : PageDesk<> {
    // The fixed clock makes computed ages and the stored creation date predictable across runs.
    explicit Desk(const QString &backend) : PageDesk(backend, QDateTime({2024, 6, 3}, {10, 0}))
    {
        context.session = clerkIn(2024, 6);
        context.session.userLevel = QStringLiteral("1");
        const RegisterStore store(t.db());
        RegisterStore::NewHousehold h;
        h.ic = AliIc;
        h.nama = QStringLiteral("ALI BIN ABU");
        // setCounters at 56 makes the first registration take household 57. Setting akaunid_last
        // to 1233 before the second makes it take 1234, the numbers the head list and save tests
        // expect.
        setCounters(t.db(), 56, 56, 0);
        // ok starts from the first result and each later step is chained with &&, so a failed
        // registration or window showing leaves it false for the tests' QVERIFY(d.ok).
        ok = store.registerHousehold(h, context.session).committed;
        h.ic = ZainabIc;
        h.nama = QStringLiteral("ZAINAB BINTI OMAR");
        t.db().exec(QStringLiteral("update params set akaunid_last = ?"), {1233});
        ok = ok && store.registerHousehold(h, context.session).committed;
        store.addHeir({KnownHeirIc, QStringLiteral("57"), QStringLiteral("AMIN"), QStringLiteral("14"),
                       QStringLiteral("ANAK"), AliIc});

        // The window is built after the rows exist, so its head list holds both households.
        window = std::make_unique<MainWindow>(context);
        ok = ok && PageDeskTools::showActive(window.get(), {1000, 700});
        window->get_ahli(QStringLiteral("1"));
        window->pages()->setCurrentIndex(MainWindow::tc_waris);
        page = window->pages()->widget(MainWindow::tc_waris);
    }

    // Searches by the IcRole data rather than the visible text and returns -1 when the IC is
    // absent. It is static so it also serves another page's combo box.
    static int entryOf(const QComboBox *combo, const QString &ic)
    {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemData(i, HeadListStore::IcRole).toString() == ic)
                return i;
        return -1;
    }

    void chooseHead(const QString &ic) const
    {
        auto *combo = w<QComboBox>("cb_ketua");
        // An IC not in the list gives index -1, which clears the selection instead of choosing a
        // head.
        combo->setCurrentIndex(entryOf(combo, ic));
    }

    void enterHeirIc(const QString &ic) const
    {
        type("ic_waris", ic);
        // Tab leaves ic_waris, and that is when the page checks the number for duplicates and the
        // death register; typing without it skips those checks, which failedSaveKeepsInputs relies
        // on.
        QTest::keyClick(w("ic_waris"), Qt::Key_Tab);
    }

    // Picks a relationship in the open list with the keyboard, as the clerk does.
    void chooseRelationship(int index) const
    {
        auto *combo = w<PopupComboBox>("cb_hubungan");
        // The popup must be open so Return on its view closes it, since closing the list computes
        // the age. processEvents handles events posted by the closing popup before the caller
        // reads u_waris.
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        view->setCurrentIndex(combo->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // Set by the constructor; false when a registration or showing the window failed.
    bool ok = false;
};

// The state after opening, after a save and after Batal. The head list and u_waris are enabled,
// the other heir fields and both buttons are disabled, no head or relationship is chosen, and the
// three text fields are empty.
void verifyChoosingState(const Desk &d)
{
    QVERIFY(d.enabled("cb_ketua"));
    QCOMPARE(d.w<QComboBox>("cb_ketua")->currentIndex(), -1);
    for (const char *name : {"ic_waris", "nama_waris", "cb_hubungan", "bt_waris_cl", "bt_sav_waris"})
        QVERIFY2(!d.enabled(name), name);
    QVERIFY(d.enabled("u_waris"));
    QCOMPARE(d.w<PopupComboBox>("cb_hubungan")->currentIndex(), -1);
    for (const char *name : {"ic_waris", "nama_waris", "u_waris"})
        QVERIFY2(d.w(name)->text().isEmpty(), name);
}
} // namespace

class TestHeirPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void startsInChoosingState();
    void heirJoinsHouseholdChosenHere_data();
    void heirJoinsHouseholdChosenHere();
    void relationshipSetsAge_data();
    void relationshipSetsAge();
    void duplicateHeirIc_data();
    void duplicateHeirIc();
    void personInDeathRegister_data();
    void personInDeathRegister();
    void headGoneBeforeSave_data();
    void headGoneBeforeSave();
    void keepsStateAcrossPageChanges();
    void failedSaveKeepsInputs();
    void relationshipByKeyboard_data();
    void relationshipByKeyboard();
    void pageChangeKeepsTypedAge();
    void nameRequiredAtSave();
    void openedPageTakesTheKeyboard();
};

void TestHeirPage::startsInChoosingState()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    QCOMPARE(d.page->objectName(), QStringLiteral("tc_waris"));
    QCOMPARE(d.w<QLabel>("tc_waris_heading")->text(), QStringLiteral("KEMASUKKAN  WARIS AHLI"));
    verifyChoosingState(d);
    QCOMPARE(d.w("ic_waris")->maxLength(), 14);
    QCOMPARE(d.w("nama_waris")->maxLength(), 40);
    QCOMPARE(d.w("u_waris")->maxLength(), 3);
    QCOMPARE(d.w<QPushButton>("bt_sav_waris")->text(), QStringLiteral("Simpan"));
    QCOMPARE(d.w<QPushButton>("bt_waris_cl")->text(), QStringLiteral("Batal"));

    auto *heads = d.w<QComboBox>("cb_ketua");
    // Entries read "IC / NAME | household", with household 57 and 1234 shown as plain numbers.
    QCOMPARE(heads->count(), 2);
    QCOMPARE(heads->itemText(0), QStringLiteral("850101-10-5011 / ALI BIN ABU | 57"));
    QCOMPARE(heads->itemText(1), QStringLiteral("700202-10-5100 / ZAINAB BINTI OMAR | 1234"));
    auto *relationships = d.w<PopupComboBox>("cb_hubungan");
    QStringList items;
    for (int i = 0; i < relationships->count(); ++i)
        items << relationships->itemText(i);
    // Other tests choose relationships by these positions: 0 ISTERI, 1 ANAK, 4 NENEK, 5 SUAMI, 6
    // LAIN-LAIN.
    QCOMPARE(items, QStringList({"ISTERI", "ANAK", "IBUBAPA", "ADIKBERADIK", "NENEK", "SUAMI", "LAIN-LAIN"}));

    // Every heir control is enabled first. The walk then follows nextInFocusChain from cb_ketua,
    // skips widgets whose focus policy lacks Qt::TabFocus, and records seven names.
    for (const char *name : {"ic_waris", "nama_waris", "cb_hubungan", "bt_waris_cl", "bt_sav_waris"})
        d.w<QWidget>(name)->setEnabled(true);
    QStringList order;
    QWidget *at = d.w<QWidget>("cb_ketua");
    for (int i = 0; i < 7; ++i, at = at->nextInFocusChain()) {
        while (!(at->focusPolicy() & Qt::TabFocus))
            at = at->nextInFocusChain();
        order << at->objectName();
    }
    QCOMPARE(order, QStringList({"cb_ketua", "ic_waris", "nama_waris", "cb_hubungan", "u_waris",
                                 "bt_sav_waris", "bt_waris_cl"}));
}

void TestHeirPage::heirJoinsHouseholdChosenHere_data()
{
    QTest::addColumn<QString>("headIc");
    QTest::addColumn<QString>("otherIc");
    QTest::addColumn<qint64>("akaunid");
    // The two rows swap which head is chosen here and which is set on the other page, covering a
    // two-digit and a four-digit household number.
    QTest::newRow("household 57") << AliIc << ZainabIc << qint64(57);
    QTest::newRow("four-digit household") << ZainabIc << AliIc << qint64(1234);
}

void TestHeirPage::heirJoinsHouseholdChosenHere()
{
    QFETCH(QString, headIc);
    QFETCH(QString, otherIc);
    QFETCH(qint64, akaunid);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    // Snapshot of the head's row, so the save can be shown to leave the head untouched.
    const QVariantMap headBefore =
        row(d.t.db(), QStringLiteral("select * from ahli where nokadpengenalan = ?"), {headIc});

    d.chooseHead(headIc);
    // Choosing a head locks the head list and enables the heir fields and Batal, while Simpan
    // waits for a relationship.
    QVERIFY(!d.enabled("cb_ketua"));
    for (const char *name : {"ic_waris", "nama_waris", "cb_hubungan", "bt_waris_cl"})
        QVERIFY2(d.enabled(name), name);
    QVERIFY(!d.enabled("bt_sav_waris"));
    d.enterHeirIc(NewHeirIc);
    QVERIFY(d.messages.texts().isEmpty());
    // The name is typed in lower case with an apostrophe; the stored row must hold it upper-cased
    // with the apostrophe intact.
    QTest::keyClicks(d.w("nama_waris"), QStringLiteral("nur d'nia"));
    d.chooseRelationship(1); // ANAK
    // ANAK with an IC whose two-digit year is 15 gives 9 against the fixed clock.
    QCOMPARE(d.w("u_waris")->text(), QStringLiteral("9"));
    QVERIFY(d.enabled("bt_sav_waris"));

    // Another page's head list chooses another head meanwhile; it must not reach this save.
    d.window->get_ahli(QStringLiteral("5"));
    // cbox_ketua on tc_tukar is set to the other head; the saved row must still carry this page's
    // head and household.
    auto *otherList = d.window->pages()->widget(MainWindow::tc_tukar)->findChild<QComboBox *>("cbox_ketua");
    QVERIFY(otherList);
    otherList->setCurrentIndex(Desk::entryOf(otherList, otherIc));

    QTest::mouseClick(d.w<QPushButton>("bt_sav_waris"), Qt::LeftButton);
    QCOMPARE(d.messages.texts(), QStringList{"Rekod Waris Berjaya Disimpan.."});
    const QVariantMap heir =
        row(d.t.db(), QStringLiteral("select * from ahli where nokadpengenalan = ?"), {NewHeirIc});
    QCOMPARE(heir["akaunid"].toLongLong(), akaunid);
    QCOMPARE(heir["icketua"].toString(), headIc);
    QCOMPARE(heir["nama"].toString(), QStringLiteral("NUR D'NIA"));
    QCOMPARE(heir["umur"].toString(), QStringLiteral("9"));
    QCOMPARE(heir["pertalianid"].toString(), QStringLiteral("ANAK"));
    // date_created must equal DateText::shortDate of the fixed clock's day, and generasi stays
    // null.
    QCOMPARE(heir["date_created"].toString(), DateText::shortDate(QDate(2024, 6, 3)));
    QVERIFY(heir["generasi"].isNull());
    QCOMPARE(row(d.t.db(), QStringLiteral("select * from ahli where nokadpengenalan = ?"), {headIc}),
             headBefore);

    // Back to choosing, ready for the next heir at once.
    verifyChoosingState(d);
    // Choosing the same head again right after the save works, showing the list was reset and
    // enabled again.
    d.chooseHead(headIc);
    QVERIFY(d.enabled("ic_waris"));
}

void TestHeirPage::relationshipSetsAge_data()
{
    // ic is entered with Tab unless it is empty. relationship is the list position, umur the
    // expected age text (empty for none), and simpan whether the save button ends enabled.
    QTest::addColumn<QString>("ic");
    QTest::addColumn<int>("relationship");
    QTest::addColumn<QString>("umur");
    QTest::addColumn<bool>("simpan");
    // From the IC number alone, whatever the relationship.
    QTest::newRow("ANAK, 15") << "150505-10-5022" << 1 << "9" << true;
    QTest::newRow("ISTERI, 15") << "150505-10-5022" << 0 << "9" << true;
    QTest::newRow("LAIN-LAIN, 10") << "100505-10-5022" << 6 << "14" << true;
    // A two-digit year after the clock's year is read in the 1900s, so 30 gives 94. A year of 24
    // gives 0 and 40 gives 84.
    QTest::newRow("ANAK, 30 is not yet born: 1930") << "300505-10-5022" << 1 << "94" << true;
    QTest::newRow("ANAK, 24 born this year") << "240505-10-5022" << 1 << "0" << true;
    QTest::newRow("NENEK, 40") << "400505-10-5022" << 4 << "84" << true;
    QTest::newRow("no IC yet") << "" << 1 << "" << false;
    QTest::newRow("year not digits") << "1X0505-10-5022" << 1 << "" << false;
}

void TestHeirPage::relationshipSetsAge()
{
    QFETCH(QString, ic);
    QFETCH(int, relationship);
    QFETCH(QString, umur);
    QFETCH(bool, simpan);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    d.chooseHead(AliIc);
    if (!ic.isEmpty())
        d.enterHeirIc(ic);
    d.chooseRelationship(relationship);
    QCOMPARE(d.w("u_waris")->text(), umur);
    QCOMPARE(d.enabled("bt_sav_waris"), simpan);
    // badYear marks an IC that was given but produced no age. Exactly one Error message is then
    // expected, quoting the bad digits "1X".
    const bool badYear = !ic.isEmpty() && umur.isEmpty();
    QCOMPARE(d.messages.messages().size(), badYear ? 1 : 0);
    if (badYear) {
        QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
        QVERIFY(d.messages.last().contains(QLatin1String("1X")));
    }
    if (ic.isEmpty()) {
        // Closing the list again once the number is there enables the save.
        d.enterHeirIc(NewHeirIc);
        d.chooseRelationship(relationship);
        QCOMPARE(d.w("u_waris")->text(), QStringLiteral("9"));
        QVERIFY(d.enabled("bt_sav_waris"));
    }
}

void TestHeirPage::duplicateHeirIc_data()
{
    QTest::addColumn<QString>("ic");
    QTest::newRow("a head") << ZainabIc;
    // The rows cover a head, an heir of another household, and the same kind of numbers typed
    // without hyphens or with blanks, so the check ignores hyphens and blanks when comparing.
    QTest::newRow("an heir of another household") << KnownHeirIc;
    QTest::newRow("a head typed without hyphens") << "850101105011";
    QTest::newRow("an heir typed with blanks") << "100303 10 5044";
}

void TestHeirPage::duplicateHeirIc()
{
    QFETCH(QString, ic);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    d.chooseHead(ZainabIc);
    d.enterHeirIc(ic);
    QCOMPARE(d.messages.texts(), QStringList{"Rekod Waris Ini Telah Ada..."});
    // A duplicate clears ic_waris, disables Batal and puts focus back in the field. The next valid
    // number adds no message and enables Batal again.
    QVERIFY(d.w("ic_waris")->text().isEmpty());
    QVERIFY(!d.enabled("bt_waris_cl"));
    QCOMPARE(d.page->focusWidget(), d.w("ic_waris"));

    d.enterHeirIc(NewHeirIc);
    QCOMPARE(d.messages.texts().size(), 1);
    QVERIFY(d.enabled("bt_waris_cl"));
}

void TestHeirPage::personInDeathRegister_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Tidak") << false;
    QTest::newRow("Ya") << true;
}

void TestHeirPage::personInDeathRegister()
{
    QFETCH(bool, yes);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    // The death-register row stores the new heir's IC without hyphens, so the lookup must match it
    // against the hyphenated number typed.
    d.t.db().exec(QStringLiteral("insert into kematian (icmati, akaunid, nama, tahunmati) values (?,?,?,?)"),
                  {QStringLiteral("150505105022"), 9, QStringLiteral("MAT"), QStringLiteral("2020")});
    d.chooseHead(AliIc);
    // The scripted answer goes to the confirmation raised when enterHeirIc leaves the field. No
    // empties the field; Yes keeps it, and the save then succeeds.
    d.messages.scriptAnswers({yes});
    d.enterHeirIc(NewHeirIc);

    QCOMPARE(d.messages.texts(), QStringList{"No KP ini tercatat dalam rekod kematian. Teruskan?"});
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Confirm);
    QCOMPARE(d.w("ic_waris")->text(), yes ? NewHeirIc : QString());
    QVERIFY(d.enabled("bt_waris_cl")); // enabled with the head's choice
    if (!yes)
        return;
    QTest::keyClicks(d.w("nama_waris"), QStringLiteral("mat"));
    d.chooseRelationship(1);
    QTest::mouseClick(d.w<QPushButton>("bt_sav_waris"), Qt::LeftButton);
    QCOMPARE(d.messages.last(), QStringLiteral("Rekod Waris Berjaya Disimpan.."));
}

void TestHeirPage::headGoneBeforeSave_data()
{
    QTest::addColumn<QString>("change");
    // Both rows act on akaun from a second connection once the inputs are complete: one moves the
    // household's iclink to KnownHeirIc, the other deletes the household.
    QTest::newRow("head died: household handed on")
        << "update akaun set iclink = '100303-10-5044' where iclink = '850101-10-5011'";
    QTest::newRow("household removed") << "delete from akaun where iclink = '850101-10-5011'";
}

// The page keeps its head across page changes; a save after another desk changed the household
// would store an heir under a head who heads nothing.
void TestHeirPage::headGoneBeforeSave()
{
    QFETCH(QString, change);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    d.chooseHead(AliIc);
    d.enterHeirIc(NewHeirIc);
    QTest::keyClicks(d.w("nama_waris"), QStringLiteral("siti"));
    d.chooseRelationship(0);
    d.t.openAnother(QStringLiteral("other_desk")).exec(change);
    // The ahli count is taken after the change, so an unchanged count means the save inserted
    // nothing.
    const int before = count(d.t.db(), QStringLiteral("ahli"));
    QTest::mouseClick(d.w<QPushButton>("bt_sav_waris"), Qt::LeftButton);

    QCOMPARE(d.messages.messages().size(), 1);
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    // The error is the page's text, a newline and RegisterStore::headGone(), in one Error message
    // with no success message after it.
    QCOMPARE(d.messages.last(), QStringLiteral("RALAT!..Gagal simpan data waris..Sila hubungi ADMIN.\n") +
                                    RegisterStore::headGone());
    QCOMPARE(count(d.t.db(), QStringLiteral("ahli")), before);
    QVERIFY(d.t.autoCommitOn());
    // The typed name stays, upper-cased as the field shows it, so the clerk can save again once
    // the household is sorted out.
    QCOMPARE(d.w("nama_waris")->text(), QStringLiteral("SITI"));
}

void TestHeirPage::keepsStateAcrossPageChanges()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    d.chooseHead(ZainabIc);
    d.enterHeirIc(NewHeirIc);
    QTest::keyClicks(d.w("nama_waris"), QStringLiteral("omar"));
    d.chooseRelationship(5); // SUAMI

    // The other pages are visited and reset; this one keeps everything.
    for (int index : {int(MainWindow::tc_ahlibaru), int(MainWindow::tc_mula), int(MainWindow::tc_waris)})
        d.window->pages()->setCurrentIndex(index);
    // Back on tc_waris, every input, the chosen relationship and the button states are as they
    // were, with the head list still locked.
    QCOMPARE(d.w("ic_waris")->text(), NewHeirIc);
    QCOMPARE(d.w("nama_waris")->text(), QStringLiteral("OMAR"));
    QCOMPARE(d.w("u_waris")->text(), QStringLiteral("9"));
    QCOMPARE(d.w<PopupComboBox>("cb_hubungan")->currentText(), QStringLiteral("SUAMI"));
    QVERIFY(!d.enabled("cb_ketua"));
    QVERIFY(d.enabled("bt_sav_waris"));
    QVERIFY(d.enabled("bt_waris_cl"));

    QTest::mouseClick(d.w<QPushButton>("bt_sav_waris"), Qt::LeftButton);
    // The saved heir joins household 1234 because ZainabIc was chosen before the page changes.
    QCOMPARE(row(d.t.db(), QStringLiteral("select akaunid, pertalianid from ahli where nokadpengenalan = ?"),
                 {NewHeirIc})["akaunid"]
                 .toLongLong(),
             1234);

    // "Batal" returns to choosing without writing.
    d.chooseHead(AliIc);
    // Batal after only a head and an IC returns to choosing with four ahli rows: the three from
    // Desk plus the heir saved above.
    d.enterHeirIc(QStringLiteral("160606-10-5066"));
    QTest::mouseClick(d.w<QPushButton>("bt_waris_cl"), Qt::LeftButton);
    verifyChoosingState(d);
    QCOMPARE(count(d.t.db(), "ahli"), 4);
}

void TestHeirPage::failedSaveKeepsInputs()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    d.chooseHead(AliIc);
    // A number typed without passing through the name field is not checked before the save;
    // the table refuses the row.
    refuseInserts(d.t.db(), QStringLiteral("ahli"));
    QTest::keyClicks(d.w("ic_waris"), NewHeirIc);
    QTest::keyClicks(d.w("nama_waris"), QStringLiteral("amin lain"));
    d.chooseRelationship(1);
    QTest::mouseClick(d.w<QPushButton>("bt_sav_waris"), Qt::LeftButton);

    // The page's message, and a plain cause in place of the driver's text.
    QCOMPARE(d.messages.texts(),
             QStringList{"RALAT!..Gagal simpan data waris..Sila hubungi ADMIN.\n" + Failure::databaseError()});
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    // The count stays at Desk's three rows, and the IC, the upper-cased name and an enabled Simpan
    // remain for another try.
    QCOMPARE(count(d.t.db(), "ahli"), 3);
    QCOMPARE(d.w("ic_waris")->text(), NewHeirIc);
    QCOMPARE(d.w("nama_waris")->text(), QStringLiteral("AMIN LAIN"));
    QVERIFY(d.enabled("bt_sav_waris"));
}

// The relationship chosen with the keyboard on the closed list computes the age as closing the
// list does.
void TestHeirPage::relationshipByKeyboard_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("pertalian");
    QTest::addColumn<QString>("umur");
    // From no current item, one Down selects position 0 and two select position 1. The letter A
    // selects ANAK, the first entry starting with A, ahead of ADIKBERADIK.
    QTest::newRow("Down once") << QList<int>{Qt::Key_Down} << "ISTERI"
                               << "9";
    QTest::newRow("Down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << "ANAK"
                                << "9";
    QTest::newRow("a typed letter") << QList<int>{Qt::Key_A} << "ANAK"
                                    << "9";
}

void TestHeirPage::relationshipByKeyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, pertalian);
    QFETCH(QString, umur);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    d.chooseHead(AliIc);
    d.enterHeirIc(NewHeirIc);
    QTest::keyClicks(d.w("nama_waris"), QStringLiteral("nur"));
    // Tab from nama_waris must land on the closed cb_hubungan, so the keys reach the combo box
    // without opening its list.
    QTest::keyClick(d.w("nama_waris"), Qt::Key_Tab);
    auto *combo = d.w<PopupComboBox>("cb_hubungan");
    QCOMPARE(d.page->focusWidget(), combo);
    for (int key : keys)
        QTest::keyClick(combo, Qt::Key(key));
    QCOMPARE(combo->currentText(), pertalian);
    QCOMPARE(d.w("u_waris")->text(), umur);
    QVERIFY(d.enabled("bt_sav_waris"));

    // Return on the focused Simpan saves, and the stored pertalianid must match the choice made by
    // keyboard.
    d.w<QPushButton>("bt_sav_waris")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d.w<QPushButton>("bt_sav_waris"), Qt::Key_Return);
    QCOMPARE(d.messages.texts(), QStringList{"Rekod Waris Berjaya Disimpan.."});
    QCOMPARE(row(d.t.db(), QStringLiteral("select pertalianid from ahli where nokadpengenalan = ?"),
                 {NewHeirIc})["pertalianid"]
                 .toString(),
             pertalian);
}

// Hiding the page closes no list the clerk opened: an age typed over the computed one stays.
void TestHeirPage::pageChangeKeepsTypedAge()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    d.chooseHead(AliIc);
    d.enterHeirIc(NewHeirIc);
    d.chooseRelationship(1);
    QCOMPARE(d.w("u_waris")->text(), QStringLiteral("9"));
    // setText puts 10 over the computed 9 without closing any list. The short waits let pending
    // events run after each page switch before the age is read.
    d.w("u_waris")->setText(QStringLiteral("10"));
    d.window->pages()->setCurrentIndex(MainWindow::tc_mula);
    QTest::qWait(20);
    d.window->pages()->setCurrentIndex(MainWindow::tc_waris);
    QTest::qWait(20);
    QCOMPARE(d.w("u_waris")->text(), QStringLiteral("10"));
}

void TestHeirPage::nameRequiredAtSave()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    d.chooseHead(AliIc);
    d.enterHeirIc(NewHeirIc);
    d.chooseRelationship(1);
    QVERIFY(d.enabled("bt_sav_waris"));
    // Simpan is enabled without a name, so the name is checked at the save. The save shows a
    // message, writes no row (the count stays three), keeps the IC and moves focus to nama_waris.
    QTest::mouseClick(d.w<QPushButton>("bt_sav_waris"), Qt::LeftButton);
    QCOMPARE(d.messages.texts(), QStringList{"Sila masukkan NAMA."});
    QCOMPARE(count(d.t.db(), "ahli"), 3);
    QCOMPARE(d.w("ic_waris")->text(), NewHeirIc);
    QCOMPARE(d.page->focusWidget(), d.w("nama_waris"));
}

// Opened from the tool bar, the page takes the keys at once: the arrow chooses a head and the
// IC number follows.
void TestHeirPage::openedPageTakesTheKeyboard()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    // Starting from tc_mula makes the Rectangle17 action switch pages. Focus must then be in
    // cb_ketua, and Down there picks a head and moves focus to ic_waris, where the typed text
    // lands.
    d.window->pages()->setCurrentIndex(MainWindow::tc_mula);
    d.window->findChild<QAction *>(QStringLiteral("Rectangle17"))->trigger();
    QCOMPARE(d.window->pages()->currentIndex(), int(MainWindow::tc_waris));
    QCOMPARE(QApplication::focusWidget(), d.w<QComboBox>("cb_ketua"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), d.w("ic_waris"));
    QTest::keyClicks(QApplication::focusWidget(), NewHeirIc);
    QCOMPARE(d.w("ic_waris")->text(), NewHeirIc);
}

QTEST_MAIN(TestHeirPage)
#include "tst_heirpage.moc"
