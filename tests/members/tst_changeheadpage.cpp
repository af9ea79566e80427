/*
 * Exercises the change-of-head page, once for each backend row. The cases are its entry state,
 * handing a household to an heir (first declined at the confirmation, then accepted), a head with
 * no heirs, switching households, BATAL and reopening, and a change the database refuses. Desk
 * fills the searchtest register, logs in and opens the page from its Rectangle42 action. It
 * records in ok whether the window is active on tc_tukar, and every test checks ok first. The
 * tests read database effects through snapshot and registertest::row. Equal snapshots before and
 * after an action show that the action wrote nothing.
 */
#include "app/mainwindow.h"
#include "members/headliststore.h"
#include "registertestdata.h"
#include "searchtestdata.h"
#include "support/pagedesk.h"
#include "ui/popupcombobox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QStatusBar>

using namespace searchtest;

namespace {
// The page's exact texts; the tests compare them in full.
const QString Done = QStringLiteral("Pertukaaran berjaya dikemaskini..");
const QString Failed = QStringLiteral("Ralat...pertukaran gagal..");

// The shown, active main window of a level "1" clerk on the small register, with the page
// opened from its tool-bar button.
struct Desk : PageDesk<> {
    explicit Desk(const QString &backend) : PageDesk(backend)
    {
        fill(db());
        logIn(QStringLiteral("1"));
        open("Rectangle42");
        // If the action opened some other page or the window never became active, ok stays false
        // and each test stops at its first QVERIFY.
        ok = active && page->objectName() == QLatin1String("tc_tukar");
    }

    QTableWidget *grid() const { return w<QTableWidget>("StringGrid1"); }

    // Opens the head list and picks the household's head with the keyboard, as the clerk does.
    void chooseHousehold(const QString &headIc)
    {
        // Entries are found by the IC item data, not by display text. If two entries carried the
        // same IC, the last one would be taken.
        auto *combo = w<PopupComboBox>("cbox_ketua");
        int index = -1;
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemData(i, HeadListStore::IcRole).toString() == headIc)
                index = i;
        // QVERIFY returns from this helper only; the failure is recorded, but the calling test
        // carries on.
        QVERIFY(index >= 0);
        PageDeskTools::pick(combo, index);
        // The offscreen platform leaves the closed list as the active window; a desktop does not.
        QApplication::setActiveWindow(page->window());
    }

    // Column 0 holds the IC and is compared exactly. This assumes every row has an item there; -1
    // means the IC is not listed.
    int rowOf(const QString &ic) const
    {
        for (int r = 0; r < grid()->rowCount(); ++r)
            if (grid()->item(r, 0)->text() == ic)
                return r;
        return -1;
    }

    void clickHeir(const QString &ic) const
    {
        const int row = rowOf(ic);
        QVERIFY(row >= 0);
        // The click goes to the name column. Because the grid selects whole rows, this selects the
        // heir's row.
        const QRect cell = grid()->visualItemRect(grid()->item(row, 1));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }

    QStringList gridIcs() const
    {
        QStringList out;
        for (int r = 0; r < grid()->rowCount(); ++r)
            out << grid()->item(r, 0)->text();
        // Sorted so that comparisons do not depend on the order the page lists heirs in.
        out.sort();
        return out;
    }

    // "TUKAR" pressed with Enter, as the page's buttons take it.
    void pressTukar() const { key("bttukar", Qt::Key_Return); }

    bool ok = false;
};

void verifyEntryState(const Desk &d)
{
    // This is the state the page returns to after opening, a completed change and BATAL: an empty
    // grid, both buttons disabled and no head chosen.
    QCOMPARE(d.grid()->rowCount(), 0);
    QVERIFY(!d.enabled("btbatal"));
    QVERIFY(!d.enabled("bttukar"));
    QCOMPARE(d.w<PopupComboBox>("cbox_ketua")->currentIndex(), -1);
}
} // namespace

class TestChangeHeadPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void startsInEntryState();
    void changeWithTwoHeirs();
    void headAloneEnablesNothing();
    void anotherHouseholdForgetsClickedHeir();
    void batalAndReopeningForgetEverything();
    void refusedChangeWritesNothingAndKeepsChoice_data();
    void refusedChangeWritesNothingAndKeepsChoice();
};

void TestChangeHeadPage::startsInEntryState()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    QCOMPARE(d.w<QLabel>("tc_tukar_heading")->text(), QStringLiteral("PERTUKARAN KETUA AHLI (TANPA MATI)"));
    QCOMPARE(d.w<QLabel>("lb_ketua")->text(), QStringLiteral("IC/NAMA KETUA"));
    QCOMPARE(d.w<QLabel>("lb_pengganti")->text(), QStringLiteral("Pilih Nama Penganti ketua baru"));
    QCOMPARE(d.w<QPushButton>("btbatal")->text(), QStringLiteral("BATAL"));
    QCOMPARE(d.w<QPushButton>("bttukar")->text(), QStringLiteral("TUKAR"));
    verifyEntryState(d);
    QStringList headers;
    for (int c = 0; c < d.grid()->columnCount(); ++c)
        headers << d.grid()->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, QStringList({"NO KP", "NAMA", "PERTALIAN"}));
    QCOMPARE(d.grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(d.grid()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    // The long entries, ordered by name, with the household id as item data.
    auto *combo = d.w<PopupComboBox>("cbox_ketua");
    // There are four entries, one for each KETUA row in fill. That includes ALIM BIN KASIM, whose
    // household 60 has no akaun row. Each item reads as "IC / NAME | akaun id".
    QCOMPARE(combo->count(), 4);
    QCOMPARE(combo->itemText(0), QStringLiteral("850101-10-5011 / ALIAS BIN OMAR | 57"));
    QCOMPARE(combo->itemData(0, HeadListStore::AkaunIdRole).toString(), QStringLiteral("57"));

    // Enabled by hand, because no household has been chosen yet.
    for (const char *name : {"btbatal", "bttukar"})
        d.w<QWidget>(name)->setEnabled(true);
    QStringList order;
    QWidget *at = d.w<QWidget>("cbox_ketua");
    // Walks the focus chain from the combo and skips widgets without Tab focus, such as labels.
    // The loop's increment moves past each recorded widget so the next one can be found.
    for (int i = 0; i < 4; ++i, at = at->nextInFocusChain()) {
        while (!(at->focusPolicy() & Qt::TabFocus))
            at = at->nextInFocusChain();
        order << at->objectName();
    }
    QCOMPARE(order, QStringList({"cbox_ketua", "StringGrid1", "bttukar", "btbatal"}));
}

void TestChangeHeadPage::changeWithTwoHeirs()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    const Database &db = d.db();
    d.chooseHousehold(AliasIc);
    // Only the heirs are listed, never the head. This also means the TUKAR button stays disabled
    // until a row is clicked.
    QCOMPARE(d.gridIcs(), QStringList({AliIc, SitiIc}));
    QCOMPARE(d.grid()->item(d.rowOf(SitiIc), 1)->text(), QStringLiteral("SITI BINTI AHMAD"));
    QCOMPARE(d.grid()->item(d.rowOf(SitiIc), 2)->text(), QStringLiteral("ISTERI"));
    QVERIFY(d.enabled("btbatal"));
    QVERIFY(!d.enabled("bttukar"));
    QVERIFY(d.messages.messages().isEmpty());

    d.clickHeir(SitiIc);
    QVERIFY(d.enabled("bttukar"));
    // Taken after the heir is chosen, so the comparison covers only what the declined confirmation
    // might write.
    const QStringList before = snapshot(db);
    // "Tidak" hands nothing over and keeps the choice.
    d.messages.scriptAnswers({false});
    d.pressTukar();
    QCOMPARE(d.messages.texts(), QStringList{"Tukar ketua rumah kepada SITI BINTI AHMAD?"});
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Confirm);
    QCOMPARE(snapshot(db), before);
    QVERIFY(d.enabled("bttukar"));

    // After clear(), the scripted "no" has been used up, and the two expected messages show that
    // this confirmation goes through.
    d.messages.clear();
    d.pressTukar();
    QCOMPARE(d.messages.texts(), QStringList({"Tukar ketua rumah kepada SITI BINTI AHMAD?", Done}));
    QCOMPARE(d.window->statusBar()->currentMessage(),
             QStringLiteral("Ketua rumah kini SITI BINTI AHMAD."));
    verifyEntryState(d);
    QVERIFY(d.w<QWidget>("cbox_ketua")->hasFocus());
    QCOMPARE(registertest::row(db, QStringLiteral("select iclink from akaun where id = 57"))
                 .value("iclink")
                 .toString(),
             SitiIc);
    // The heir becomes KETUA, and the former head's ahli row is removed rather than kept under
    // another pertalian.
    QCOMPARE(registertest::row(db, QStringLiteral("select pertalianid from ahli where nokadpengenalan = ?"),
                               {SitiIc})
                 .value("pertalianid")
                 .toString(),
             QStringLiteral("KETUA"));
    QVERIFY(registertest::row(db, QStringLiteral("select * from ahli where nokadpengenalan = ?"), {AliasIc})
                .isEmpty());
    // The list keeps the former head until the page is opened again; choosing him shows nobody.
    d.chooseHousehold(AliasIc);
    QCOMPARE(d.grid()->rowCount(), 0);
}

void TestChangeHeadPage::headAloneEnablesNothing()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    d.chooseHousehold(OaliIc);
    QCOMPARE(d.grid()->rowCount(), 0);
    QVERIFY(!d.enabled("btbatal"));
    QVERIFY(!d.enabled("bttukar"));
    QCOMPARE(d.w<PopupComboBox>("cbox_ketua")->currentText(),
             QStringLiteral("650606-10-5066 / O'ALI BIN SAMAD | 59"));
    QVERIFY(d.messages.messages().isEmpty());
}

void TestChangeHeadPage::anotherHouseholdForgetsClickedHeir()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    const Database &db = d.db();
    d.chooseHousehold(AliasIc);
    d.clickHeir(SitiIc);
    QVERIFY(d.enabled("bttukar"));
    // Everything except household 58, so household 57 and the rest. Comparing it after the change
    // in 58 shows that the heir clicked earlier in 57 was not acted on.
    const QStringList household57 = snapshot(db, 58);

    d.chooseHousehold(MohdIc);
    QCOMPARE(d.gridIcs(), QStringList{AliyaIc});
    QVERIFY(!d.enabled("bttukar"));
    // Choosing another household clears the grid selection, so TUKAR cannot act on a row from the
    // old list.
    QVERIFY(d.grid()->selectedItems().isEmpty());
    d.clickHeir(AliyaIc);
    d.pressTukar();

    QCOMPARE(d.messages.texts(), QStringList({"Tukar ketua rumah kepada ALIYA BINTI MOHD?", Done}));
    QCOMPARE(registertest::row(db, QStringLiteral("select iclink from akaun where id = 58"))
                 .value("iclink")
                 .toString(),
             AliyaIc);
    QCOMPARE(snapshot(db, 58), household57);
}

void TestChangeHeadPage::batalAndReopeningForgetEverything()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    const QStringList before = snapshot(d.db());
    d.chooseHousehold(AliasIc);
    d.clickHeir(AliIc);
    // Focus is set first because the page's buttons take Enter only when they have focus.
    d.w<QWidget>("btbatal")->setFocus();
    QTest::keyClick(d.w<QWidget>("btbatal"), Qt::Key_Return);
    verifyEntryState(d);
    QVERIFY(d.w<QWidget>("cbox_ketua")->hasFocus());
    // A page change leaves the page as it is.
    d.chooseHousehold(AliasIc);
    d.clickHeir(AliIc);
    // Rectangle27 shows another page, and setCurrentWidget goes back without triggering
    // Rectangle42. So the chosen household and clicked heir are still there.
    d.window->findChild<QAction *>(QStringLiteral("Rectangle27"))->trigger();
    d.window->pages()->setCurrentWidget(d.page);
    QCOMPARE(d.grid()->rowCount(), 2);
    QVERIFY(d.enabled("bttukar"));
    // Opening it again refills the head list and so forgets the household chosen before.
    d.window->findChild<QAction *>(QStringLiteral("Rectangle42"))->trigger();
    QCOMPARE(d.w<PopupComboBox>("cbox_ketua")->count(), 4);
    verifyEntryState(d);
    QCOMPARE(snapshot(d.db()), before);
    QVERIFY(d.messages.messages().isEmpty());
}

void TestChangeHeadPage::refusedChangeWritesNothingAndKeepsChoice_data()
{
    QTest::addColumn<QString>("otherDesk");
    QTest::addColumn<bool>("withCause");
    // Another desk moves the chosen heir into household 58 after she was clicked. The page must
    // refuse the change with the bare failure text, since no statement fails.
    QTest::newRow("heir moved away at another desk")
        << QStringLiteral("update ahli set akaunid = 58, icketua = '%1' where nokadpengenalan = '%2'")
               .arg(MohdIc, SitiIc)
        << false;
    // Here the trigger below makes the delete of the former head's ahli row fail. The error then
    // carries a cause after a newline.
    QTest::newRow("statement fails") << QString() << true;
}

void TestChangeHeadPage::refusedChangeWritesNothingAndKeepsChoice()
{
    QFETCH(QString, otherDesk);
    QFETCH(bool, withCause);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    const Database &db = d.db();
    d.chooseHousehold(AliasIc);
    d.clickHeir(SitiIc);
    if (otherDesk.isEmpty()) {
        if (db.isMysql())
            db.exec(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON ahli FOR EACH ROW "
                                   "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'delete refused'"));
        else
            db.exec(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON ahli BEGIN "
                                   "SELECT RAISE(ABORT, 'delete refused'); END"));
    } else {
        db.exec(otherDesk);
    }
    // Taken after the other desk's update or the trigger, so the comparison covers only what TUKAR
    // itself wrote.
    const QStringList before = snapshot(db);
    d.pressTukar();

    // The two messages are the confirmation and the error, with no success message in between.
    QCOMPARE(d.messages.messages().size(), 2);
    const QString shown = d.messages.last();
    QVERIFY(d.messages.messages().last().kind == RecordingMessageService::Kind::Error);
    if (withCause)
        QVERIFY2(shown.startsWith(Failed + QLatin1Char('\n')), qPrintable(shown));
    else
        QCOMPARE(shown, Failed);
    QCOMPARE(snapshot(db), before);
    QVERIFY(d.t.autoCommitOn());
    // The choice survives the failure: both rows are still listed and both buttons stay enabled,
    // so the clerk can try again or cancel.
    QCOMPARE(d.grid()->rowCount(), 2);
    QVERIFY(d.enabled("btbatal"));
    QVERIFY(d.enabled("bttukar"));
    QCOMPARE(d.w<PopupComboBox>("cbox_ketua")->currentText(),
             QStringLiteral("850101-10-5011 / ALIAS BIN OMAR | 57"));
}

QTEST_MAIN(TestChangeHeadPage)
#include "tst_changeheadpage.moc"
