/*
 * Drives the notes list page through a Desk harness, once for each backend row that
 * TestDatabase::addBackendRows adds. Each test opens the page, fills the grid with Button7,
 * chooses a row by mouse or keyboard, and then checks what Button6 does to the catat column of
 * akaun. The helpers read the grid back as text, click buttons by object name and read one
 * household's note straight from the database. Every test builds its own Desk, so no state passes
 * between tests. Within a test, Button6 is enabled only once a row has been chosen.
 */
#include "maintenancedesk.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

using namespace maintenancetest;
using registertest::row;

namespace {
// The page shows this text when a listing finds nothing. It is compared with the recorded
// messages, so it must match to the character.
const QString NoRecords = QStringLiteral("Tiada rekod untuk dipamerkan...");

// Reads the grid as one string per row, with the first four columns joined by '|' (IC|member
// number|name|note). Any further columns are not read.
QStringList shown(const Desk &d)
{
    auto *grid = d.w<QTableWidget>("StringGrid2");
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << Desk::cell(grid, r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

void press(const Desk &d, const char *button)
{
    // Uses a real left-button click, so the button's clicked handler runs as it does for a user.
    QTest::mouseClick(d.w<QPushButton>(button), Qt::LeftButton);
}

// Returns the raw QVariant rather than a string, so that a test can tell an empty note from a NULL
// one.
QVariant noteOf(const Desk &d, qint64 id)
{
    return row(d.db(), "select catat from akaun where id = ?", {id})["catat"];
}
} // namespace

class TestNotesPage : public QObject {
    Q_OBJECT
private slots:
    // Makes every test below run once per backend.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void pageAsOpened();
    void listsHouseholdsWithNote();
    void clearsNoteOfRowClicked();
    void lastNoteCleared();
    void failedClearingTells();
    void keluarEmptiesList();
    void recordGoneMeanwhile();
};

void TestNotesPage::pageAsOpened()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    // MenuItem9 is the menu entry for this page. tc_ct is the object name the page stack must then
    // show.
    d.open("MenuItem9");
    QCOMPARE(d.page->objectName(), QStringLiteral("tc_ct"));
    QCOMPARE(d.w<QLabel>("tc_ct_heading")->text(), QStringLiteral("SENARAI AHLI YG ADA CATITAN"));
    auto *grid = d.w<QTableWidget>("StringGrid2");
    QCOMPARE(grid->rowCount(), 0);
    QStringList headers;
    for (int c = 0; c < grid->columnCount(); ++c)
        headers << grid->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, QStringList({"NO KP", "NO AHLI", "NAMA", "CATATAN"}));
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(d.w<QPushButton>("Button8")->text(), QStringLiteral("Keluar"));
    QCOMPARE(d.w<QPushButton>("Button6")->text(), QStringLiteral("Padam Catatan"));
    QCOMPARE(d.w<QPushButton>("Button7")->text(), QStringLiteral("Pamer Rekod"));
    // Button6 stays disabled until a row is chosen.
    QVERIFY(!d.enabled("Button6"));
    QVERIFY(d.enabled("Button7"));
    QVERIFY(d.enabled("Button8"));
}

void TestNotesPage::listsHouseholdsWithNote()
{
    Desk d(KHAIRAT_BACKEND());
    // A note that is NULL is no note either; household 59's head has no person row.
    addPerson(d.db(), QStringLiteral("650606-10-5077"), 60, QStringLiteral("HAMID BIN DAUD"),
              QStringLiteral("KETUA"), QStringLiteral("650606-10-5077"));
    addHousehold(d.db(), 60, QStringLiteral("650606-10-5077"), QVariant());
    addPerson(d.db(), QStringLiteral("660707-10-5088"), 61, QStringLiteral("RAHMAH BINTI SAID"),
              QStringLiteral("KETUA"), QStringLiteral("660707-10-5088"));
    addHousehold(d.db(), 61, QStringLiteral("660707-10-5088"), QStringLiteral("PINDAH KE IPOH"));
    // This test enters through Rectangle13 instead of the menu and lists with Return on the
    // focused button, so both of those ways in must work too.
    d.open("Rectangle13");
    d.w<QPushButton>("Button7")->setFocus();
    QTest::keyClick(d.w<QPushButton>("Button7"), Qt::Key_Return);
    QVERIFY(d.messages.texts().isEmpty());
    // Household 60's NULL note and household 59's missing head both keep them out of the list, so
    // only 57 and 61 appear, in this order.
    QCOMPARE(shown(d), QStringList({AliIc + "|K0000057|ALI BIN ABU|BELUM BAYAR 2023",
                                    "660707-10-5088|K0000061|RAHMAH BINTI SAID|PINDAH KE IPOH"}));
    // Listing on its own chooses no row.
    QVERIFY(!d.enabled("Button6"));
}

void TestNotesPage::clearsNoteOfRowClicked()
{
    Desk d(KHAIRAT_BACKEND());
    addPerson(d.db(), QStringLiteral("660707-10-5088"), 61, QStringLiteral("RAHMAH BINTI SAID"),
              QStringLiteral("KETUA"), QStringLiteral("660707-10-5088"));
    addHousehold(d.db(), 61, QStringLiteral("660707-10-5088"), QStringLiteral("PINDAH KE IPOH"));
    d.open("MenuItem9");
    press(d, "Button7");
    auto *grid = d.w<QTableWidget>("StringGrid2");
    // Row 1 is household 61. A click in the note column still chooses the whole row, because the
    // grid selects rows.
    Desk::clickCell(grid, 1, 3);
    QVERIFY(d.enabled("Button6"));
    // Another page's head list chooses another household meanwhile; it must not matter here.
    d.open("MenuItem18");
    d.w<QComboBox>("cb_ubah")->setCurrentIndex(Desk::entryOf(d.w<QComboBox>("cb_ubah"), AliIc));
    d.open("MenuItem9");
    QCOMPARE(shown(d).size(), 2); // a page change keeps the list

    // "Tidak" keeps the note and the choice.
    d.messages.scriptAnswers({false});
    press(d, "Button6");
    QCOMPARE(d.messages.texts(), QStringList{"Padam catatan ini?"});
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Confirm);
    QCOMPARE(noteOf(d, 61).toString(), QStringLiteral("PINDAH KE IPOH"));
    QVERIFY(d.enabled("Button6"));

    // With no answers scripted, the confirmation counts as accepted, as the clear that follows
    // shows.
    d.messages.clear();
    press(d, "Button6");
    QCOMPARE(d.messages.texts(),
             QStringList({"Padam catatan ini?", "Rekod catatan waris ini telah dipadam.."}));
    QCOMPARE(d.window->statusBar()->currentMessage(), QStringLiteral("Catatan 660707-10-5088 dipadam."));
    // The cleared note is an empty string and not NULL, as the next check confirms.
    QCOMPARE(noteOf(d, 61).toString(), QString());
    QVERIFY(!noteOf(d, 61).isNull());
    QCOMPARE(noteOf(d, 57).toString(), QStringLiteral("BELUM BAYAR 2023"));
    QCOMPARE(noteOf(d, 59).toString(), QStringLiteral("KETUA TIADA REKOD"));
    // Auto-commit must be back on after the clear.
    QVERIFY(d.t.autoCommitOn());
    QVERIFY(!d.enabled("Button6"));
    QCOMPARE(shown(d).size(), 2); // not refreshed until "Pamer Rekod"

    // Once the list is refreshed, household 61 drops out, because an empty note counts as no note.
    press(d, "Button7");
    QCOMPARE(shown(d), QStringList({AliIc + "|K0000057|ALI BIN ABU|BELUM BAYAR 2023"}));
}

void TestNotesPage::lastNoteCleared()
{
    Desk d(KHAIRAT_BACKEND());
    d.open("MenuItem9");
    press(d, "Button7");
    QCOMPARE(shown(d).size(), 1);
    auto *grid = d.w<QTableWidget>("StringGrid2");
    // The keyboard chooses a row as a click does.
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(d.enabled("Button6"));
    press(d, "Button6");
    QCOMPARE(noteOf(d, 57).toString(), QString());
    d.messages.clear();
    // With no note left, listing reports NoRecords, leaves the grid empty and keeps no row chosen.
    press(d, "Button7");
    QCOMPARE(d.messages.texts(), QStringList{NoRecords});
    QCOMPARE(shown(d), QStringList());
    QVERIFY(!d.enabled("Button6"));
}

void TestNotesPage::failedClearingTells()
{
    Desk d(KHAIRAT_BACKEND());
    // Makes the database refuse UPDATE on akaun, so the clear fails after the confirmation.
    refuse(d.db(), "UPDATE", "akaun");
    d.open("MenuItem9");
    press(d, "Button7");
    Desk::clickCell(d.w<QTableWidget>("StringGrid2"), 0, 0);
    press(d, "Button6");
    // Two messages are expected: the confirmation, then the error.
    QCOMPARE(d.messages.messages().size(), 2);
    QCOMPARE(d.messages.messages().last().kind, RecordingMessageService::Kind::Error);
    const QStringList lines = d.messages.last().split(u'\n');
    QCOMPARE(lines.first(), QStringLiteral("RALAT!..Gagal padam catatan waris ini..Sila hubungi Admin."));
    // The error is its fixed first line plus exactly one more line.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(noteOf(d, 57).toString(), QStringLiteral("BELUM BAYAR 2023"));
    QVERIFY(d.t.autoCommitOn());
    // A failed clear still drops the row choice.
    QVERIFY(!d.enabled("Button6"));
}

void TestNotesPage::keluarEmptiesList()
{
    Desk d(KHAIRAT_BACKEND());
    d.open("MenuItem9");
    press(d, "Button7");
    Desk::clickCell(d.w<QTableWidget>("StringGrid2"), 0, 0);
    // Keluar goes back to tc_mula. When the page is reopened, the list and the row choice are gone
    // and no message is shown.
    press(d, "Button8");
    QCOMPARE(d.window->pages()->currentIndex(), int(MainWindow::tc_mula));
    d.open("MenuItem9");
    QCOMPARE(shown(d), QStringList());
    QVERIFY(!d.enabled("Button6"));
    QVERIFY(d.messages.texts().isEmpty());
}

void TestNotesPage::recordGoneMeanwhile()
{
    Desk d(KHAIRAT_BACKEND());
    d.open("MenuItem9");
    press(d, "Button7");
    Desk::clickCell(d.w<QTableWidget>("StringGrid2"), 0, 0);
    // Deletes the chosen household behind the page after it was listed, as another desk would.
    d.db().exec(QStringLiteral("delete from akaun where id = 57"));
    const QStringList before = rowsOf(d.db(), "akaun");
    press(d, "Button6");

    QCOMPARE(d.messages.texts(),
             QStringList({"Padam catatan ini?", "Rekod ini telah diubah atau dipadam di meja lain."}));
    QCOMPARE(d.messages.messages().last().kind, RecordingMessageService::Kind::Error);
    // Nothing in akaun changes, and the outcome is reported as an error rather than a success.
    QCOMPARE(rowsOf(d.db(), "akaun"), before);
    QVERIFY(d.t.autoCommitOn());
}

QTEST_MAIN(TestNotesPage)
#include "tst_notespage.moc"
