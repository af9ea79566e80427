/*
 * Drives the heir-deletion page through QtTest, typing and clicking as a clerk would, then checks
 * labels, button states, focus, recorded messages and table rows. Each test builds its own Desk,
 * opens the page and searches an IC number with findIc before any deletion. The delete button is
 * disabled on opening and is enabled once a search finds an heir who is not a household head.
 * Answers to confirmations are scripted into the recorded messages before the click that asks for
 * them.
 */
#include "maintenancedesk.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace maintenancetest;

namespace {
// Exact message texts the page must show; tests compare them for equality, so any change of
// wording on the page breaks them.
const QString NotFound = QStringLiteral("Waris ini Tidak Ditemui dalam Data..semak ic..");
const QString IsHead = QStringLiteral("Penama ini adalah ketua rumah...TIDAK BOLEH PADAM PENAMA INI..");
const QString Deleted = QStringLiteral("Rokod Waris Telah Dipadamkan...");

// Texts of the three result labels in the order Label31, Label37, Label38. The search data shows
// they hold name, relationship and the head's IC, and all three are empty when nothing is shown.
QStringList labels(const Desk &d)
{
    return {d.w<QLabel>("Label31")->text(), d.w<QLabel>("Label37")->text(), d.w<QLabel>("Label38")->text()};
}

// Types into the IC field and searches with "Cari", as the clerk does.
void findIc(Desk &d, const QString &typed)
{
    QLineEdit *field = d.w("e_ic_del");
    field->setFocus();
    // Select-all then Backspace clears what an earlier search left, so the typed text replaces it
    // instead of being appended and cut short by the 14-character limit.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, typed);
    QTest::mouseClick(d.w<QPushButton>("Button1"), Qt::LeftButton);
}

// Checks that the whole IC text is selected and the field has focus, so the clerk's next
// keystrokes replace the number. With an empty field both sides of the first comparison are empty.
void verifyFieldSelected(const Desk &d)
{
    QCOMPARE(d.w("e_ic_del")->selectedText(), d.w("e_ic_del")->text());
    QCOMPARE(d.page->focusWidget(), d.w("e_ic_del"));
}
} // namespace

class TestHeirDeletionPage : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs every test function once for each global row added here, so each scenario is
    // checked against each backend.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void pageAsOpened();
    void sevenCharactersOfferCari();
    void search_data();
    void search();
    void answer_data();
    void answer();
    void editAfterSearchDisablesPadam();
    void headMadeElsewhereIsKept_data();
    void headMadeElsewhereIsKept();
    void failedDeletionKeepsPage();
    void batalKeepsIcSelected();
};

void TestHeirDeletionPage::pageAsOpened()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.open("Rectangle14");
    QCOMPARE(d.page->objectName(), QStringLiteral("tc_padam"));
    QCOMPARE(d.w<QLabel>("tc_padam_heading")->text(), QStringLiteral("PADAM REKOD WARIS"));
    QCOMPARE(d.w<QLabel>("l_perhatian")->text(),
             QStringLiteral("PERHATIAN!      Semak betul2 sebelum padam nama waris ini.. Jika sudah padam..data "
                            "tidak dapat diambil kembali..."));
    QCOMPARE(d.w("e_ic_del")->maxLength(), 14);
    QCOMPARE(d.w<QPushButton>("Button1")->text(), QStringLiteral("Cari"));
    QCOMPARE(d.w<QPushButton>("bt_w_batal")->text(), QStringLiteral("BATAL"));
    QCOMPARE(d.w<QPushButton>("bt_waris_padam")->text(), QStringLiteral("PADAM"));
    for (const char *name : {"Button1", "bt_w_batal", "bt_waris_padam"})
        QVERIFY2(!d.enabled(name), name);
    QCOMPARE(labels(d), QStringList({"", "", ""}));

    // The tab order with every control enabled.
    for (const char *name : {"Button1", "bt_w_batal", "bt_waris_padam"})
        d.w<QWidget>(name)->setEnabled(true);
    // Disabled widgets take no tab focus, so the buttons are enabled first. Starting at
    // bt_w_batal, four Tab presses record five names, and only the first four are compared.
    d.w<QWidget>("bt_w_batal")->setFocus();
    QStringList order{d.page->focusWidget()->objectName()};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(d.page->focusWidget(), Qt::Key_Tab);
        order << d.page->focusWidget()->objectName();
    }
    QCOMPARE(order.mid(0, 4), QStringList({"bt_w_batal", "bt_waris_padam", "e_ic_del", "Button1"}));
}

// Six digits leave Button1 disabled, the hyphen as seventh character enables it, and Backspace
// back to six disables it again, so the threshold sits at seven characters.
void TestHeirDeletionPage::sevenCharactersOfferCari()
{
    Desk d(KHAIRAT_BACKEND());
    d.open("MenuItem21");
    QLineEdit *field = d.w("e_ic_del");
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("100303"));
    QVERIFY(!d.enabled("Button1"));
    QTest::keyClick(field, Qt::Key_Minus);
    QVERIFY(d.enabled("Button1"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(!d.enabled("Button1"));
}

void TestHeirDeletionPage::search_data()
{
    // typed is entered verbatim. message is the single expected notice, or empty for none. shown
    // holds the three label texts, and padam says whether both bt_waris_padam and bt_w_batal end
    // enabled.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("padam");
    QTest::newRow("heir") << AminIc << "" << QStringList({"AMIN BIN ALI", "ANAK", AliIc}) << true;
    // An IC number kept without hyphens leaves room for blanks in the 14-character field.
    QTest::newRow("blanks around") << QStringLiteral(" 120101105077 ") << ""
                                   << QStringList({"NUR BINTI ALI", "ANAK", AliIc}) << true;
    QTest::newRow("head") << ZainabIc << IsHead << QStringList({"", "", ""}) << false;
    // An IC absent from ahli yields NotFound with all labels cleared and both buttons disabled.
    QTest::newRow("not registered") << QStringLiteral("990909-10-9999") << NotFound << QStringList({"", "", ""})
                                    << false;
}

void TestHeirDeletionPage::search()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, shown);
    QFETCH(bool, padam);
    Desk d(KHAIRAT_BACKEND());
    // The person with the unhyphenated IC is added before the page opens, so the blanks-around row
    // can find it. The field must still hold the typed text with its blanks, so the page trims for
    // the lookup without rewriting the field.
    addPerson(d.db(), QStringLiteral("120101105077"), 57, QStringLiteral("NUR BINTI ALI"), QStringLiteral("ANAK"),
              AliIc);
    d.open("MenuItem21");
    findIc(d, typed);
    QCOMPARE(d.w("e_ic_del")->text(), typed);
    // An empty message column means no message at all, not one empty message.
    QCOMPARE(d.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(labels(d), shown);
    QCOMPARE(d.enabled("bt_waris_padam"), padam);
    QCOMPARE(d.enabled("bt_w_batal"), padam);
    if (!padam)
        verifyFieldSelected(d);

    // A search that finds nothing after one that found an heir leaves "BATAL" as it was.
    if (padam) {
        findIc(d, QStringLiteral("990909-10-9999"));
        QCOMPARE(labels(d), QStringList({"", "", ""}));
        QVERIFY(!d.enabled("bt_waris_padam"));
        QVERIFY(d.enabled("bt_w_batal"));
        verifyFieldSelected(d);
    }
}

void TestHeirDeletionPage::answer_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestHeirDeletionPage::answer()
{
    QFETCH(bool, yes);
    Desk d(KHAIRAT_BACKEND());
    // Snapshots are taken before the page opens. people is not const because the Yes branch
    // removes the deleted heir from it.
    QStringList people = rowsOf(d.db(), "ahli");
    const QStringList households = rowsOf(d.db(), "akaun");
    const QStringList ledger = rowsOf(d.db(), "transaksi");
    d.open("MenuItem21");
    findIc(d, SitiIc);
    // The scripted answer is used by the confirmation that Return on the focused bt_waris_padam
    // raises.
    d.messages.scriptAnswers({yes});
    d.w<QPushButton>("bt_waris_padam")->setFocus();
    QTest::keyClick(d.w<QPushButton>("bt_waris_padam"), Qt::Key_Return);
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Confirm);
    QCOMPARE(d.messages.messages().first().text, QStringLiteral("Padam data ahli ini?"));

    // On No nothing changes: only the confirmation was shown, rows, labels and IC stay, and all
    // three buttons remain enabled for another try.
    if (!yes) {
        QCOMPARE(d.messages.texts().size(), 1);
        QCOMPARE(rowsOf(d.db(), "ahli"), people);
        QCOMPARE(labels(d), QStringList({"SITI BINTI HASAN", "ISTERI", AliIc}));
        QCOMPARE(d.w("e_ic_del")->text(), SitiIc);
        for (const char *name : {"Button1", "bt_w_batal", "bt_waris_padam"})
            QVERIFY2(d.enabled(name), name);
        return;
    }
    QCOMPARE(d.messages.last(), Deleted);
    // The test expects the deleted heir at index 2 of the snapshot. The akaun and transaksi rows
    // must be untouched, so the single ahli row is the only change.
    people.removeAt(2);
    QCOMPARE(rowsOf(d.db(), "ahli"), people);
    QCOMPARE(rowsOf(d.db(), "akaun"), households);
    QCOMPARE(rowsOf(d.db(), "transaksi"), ledger);
    QVERIFY(d.t.autoCommitOn());
    // Success resets the page to its opening state, except that focus sits in the emptied IC
    // field.
    QVERIFY(d.w("e_ic_del")->text().isEmpty());
    QCOMPARE(labels(d), QStringList({"", "", ""}));
    for (const char *name : {"Button1", "bt_w_batal", "bt_waris_padam"})
        QVERIFY2(!d.enabled(name), name);
    QCOMPARE(d.page->focusWidget(), d.w("e_ic_del"));

    // Clearing the recorded messages first means the repeat search for the same IC must produce
    // exactly NotFound, showing the row is gone from the page's own lookup.
    d.messages.clear();
    findIc(d, SitiIc);
    QCOMPARE(d.messages.texts(), QStringList{NotFound});
}

void TestHeirDeletionPage::editAfterSearchDisablesPadam()
{
    Desk d(KHAIRAT_BACKEND());
    const QStringList people = rowsOf(d.db(), "ahli");
    d.open("MenuItem21");
    findIc(d, AminIc);
    QVERIFY(d.enabled("bt_waris_padam"));
    // The field now names the head: "PADAM" waits for a search of it.
    QLineEdit *field = d.w("e_ic_del");
    field->setFocus();
    field->selectAll();
    // With all text selected, keyClicks replaces the found IC with the head's IC. Any edit after a
    // search disables bt_waris_padam while Button1 stays available.
    QTest::keyClicks(field, AliIc);
    QVERIFY(!d.enabled("bt_waris_padam"));
    QVERIFY(d.enabled("Button1"));
    d.messages.scriptAnswers({true});
    // Clicking the disabled button does nothing: no confirmation is recorded despite the scripted
    // yes, and no row goes.
    QTest::mouseClick(d.w<QPushButton>("bt_waris_padam"), Qt::LeftButton);
    QVERIFY(d.messages.texts().isEmpty());
    QCOMPARE(rowsOf(d.db(), "ahli"), people);

    // A fresh search for the head then gives IsHead, the rule that blocks deleting a household
    // head.
    QTest::mouseClick(d.w<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(d.messages.texts(), QStringList{IsHead});
}

void TestHeirDeletionPage::headMadeElsewhereIsKept_data()
{
    QTest::addColumn<QString>("change");
    // Both rows alter the row with the searched IC from a second connection: one sets its
    // relationship to KETUA, the other deletes it.
    QTest::newRow("made the head")
        << "update ahli set pertalianid = 'KETUA' where nokadpengenalan = '100303-10-5044'";
    QTest::newRow("removed") << "delete from ahli where nokadpengenalan = '100303-10-5044'";
}

// Another desk hands the household to this heir, or removes him, after the search: nothing is
// deleted and the clerk is told, instead of a success.
void TestHeirDeletionPage::headMadeElsewhereIsKept()
{
    QFETCH(QString, change);
    Desk d(KHAIRAT_BACKEND());
    d.open("MenuItem21");
    findIc(d, AminIc);
    // The change runs on a second connection after the search, so the page still holds the old
    // result when the delete is confirmed.
    const Database other = d.t.openAnother(QStringLiteral("other_desk"));
    other.exec(change);
    // The snapshot is taken after the outside change, so the comparison shows the page's delete
    // changed nothing further.
    const QStringList people = rowsOf(d.db(), "ahli");
    d.messages.scriptAnswers({true});
    QTest::mouseClick(d.w<QPushButton>("bt_waris_padam"), Qt::LeftButton);
    QCOMPARE(d.messages.last(), QStringLiteral("Rekod ini telah diubah atau dipadam di meja lain."));
    QCOMPARE(d.messages.messages().last().kind, RecordingMessageService::Kind::Error);
    QCOMPARE(rowsOf(d.db(), "ahli"), people);
    // After the refusal bt_waris_padam is disabled, so the stale result cannot be confirmed again.
    QVERIFY(!d.enabled("bt_waris_padam"));
    QVERIFY(d.t.autoCommitOn());
}

void TestHeirDeletionPage::failedDeletionKeepsPage()
{
    Desk d(KHAIRAT_BACKEND());
    // The refusal is set up before the snapshot and before the page opens, so the delete fails in
    // the database only after the clerk confirms.
    refuse(d.db(), "DELETE", "ahli");
    const QStringList people = rowsOf(d.db(), "ahli");
    d.open("MenuItem21");
    findIc(d, ZakiIc);
    d.messages.scriptAnswers({true});
    QTest::mouseClick(d.w<QPushButton>("bt_waris_padam"), Qt::LeftButton);
    QCOMPARE(d.messages.messages().last().kind, RecordingMessageService::Kind::Error);
    // The error holds exactly two lines: the page's own text first, then a second line for the
    // cause.
    const QStringList lines = d.messages.last().split(u'\n');
    QCOMPARE(lines.first(), QStringLiteral("Ralat..Gagal padam waris ini..SIla hubungi Admin."));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(rowsOf(d.db(), "ahli"), people);
    QVERIFY(d.t.autoCommitOn());
    // A failed delete leaves the search result in place with bt_waris_padam still enabled, so the
    // clerk can try again.
    QCOMPARE(d.w("e_ic_del")->text(), ZakiIc);
    QCOMPARE(labels(d), QStringList({"ZAKI BIN HASAN", "IBUBAPA", AliIc}));
    QVERIFY(d.enabled("bt_waris_padam"));
}

void TestHeirDeletionPage::batalKeepsIcSelected()
{
    Desk d(KHAIRAT_BACKEND());
    d.open("MenuItem21");
    findIc(d, AminIc);
    // bt_w_batal clears the labels and disables itself and bt_waris_padam. It keeps the IC
    // selected and focused, with Button1 enabled for a repeat search.
    d.w<QPushButton>("bt_w_batal")->setFocus();
    QTest::keyClick(d.w<QPushButton>("bt_w_batal"), Qt::Key_Return);
    QCOMPARE(labels(d), QStringList({"", "", ""}));
    QCOMPARE(d.w("e_ic_del")->text(), AminIc);
    verifyFieldSelected(d);
    QVERIFY(!d.enabled("bt_w_batal"));
    QVERIFY(!d.enabled("bt_waris_padam"));
    QVERIFY(d.enabled("Button1"));
    // Typing replaces the kept number.
    QTest::keyClicks(d.w("e_ic_del"), ZakiIc);
    QCOMPARE(d.w("e_ic_del")->text(), ZakiIc);
}

QTEST_MAIN(TestHeirDeletionPage)
#include "tst_heirdeletionpage.moc"
