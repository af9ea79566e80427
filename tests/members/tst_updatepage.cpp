/*
 * Qt Test cases for the member and heir maintenance page tc_ubh_ahli. Choosing a head in cb_ubah
 * loads the household's contact fields and its heirs into sgrid. Clicking a row loads that heir's
 * IC, name and relationship into Edit9, Edit1 and ComboBox1, and each edit is copied into the grid
 * cell at once. bt_ubahahli saves the household and all heirs together, or nothing on failure.
 * Desk supplies the window, database, recorded messages, transaction state and grid helpers;
 * verifyEmptyState defines the page with no household chosen, and chooseHead and typeInto drive
 * the widgets.
 */
#include "maintenancedesk.h"
#include "ui/failure.h"
#include "ui/popupcombobox.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace maintenancetest;
using registertest::row;

namespace {
// The household contact editors, which verifyEmptyState checks together.
const char *const contactFields[] = {"ubah_tel", "ubah_almt", "ubah_bandar", "ubah_poskod", "Edit12"};

// The page with no household: the head list is enabled but has no selection, every field and the
// grid are empty, and the relationship list and both buttons are disabled. It is checked after
// opening, after a save and after a discard.
void verifyEmptyState(const Desk &d)
{
    QCOMPARE(d.w<QComboBox>("cb_ubah")->currentIndex(), -1);
    QVERIFY(d.enabled("cb_ubah"));
    QVERIFY(d.w<QLabel>("ubah_nama")->text().isEmpty());
    QCOMPARE(d.w<QTableWidget>("sgrid")->rowCount(), 0);
    for (const char *name : contactFields)
        QVERIFY2(d.w(name)->text().isEmpty(), name);
    QVERIFY(d.w("Edit1")->text().isEmpty());
    QVERIFY(d.w("Edit9")->text().isEmpty());
    QCOMPARE(d.w<PopupComboBox>("ComboBox1")->currentIndex(), -1);
    QVERIFY(!d.enabled("ComboBox1"));
    QVERIFY(!d.enabled("batalubah"));
    QVERIFY(!d.enabled("bt_ubahahli"));
}

// Opens the page from the menu and chooses a head in its list.
void chooseHead(Desk &d, const QString &ic)
{
    d.open("MenuItem18");
    auto *heads = d.w<QComboBox>("cb_ubah");
    // Selects the head by index, as found by entryOf, instead of through a popup.
    heads->setCurrentIndex(Desk::entryOf(heads, ic));
}

// Types key by key, so per-key behaviour such as upper-casing and copying into the grid runs.
// Empty text just leaves the field cleared.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}
} // namespace

class TestUpdatePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void pageAsOpened();
    void fields_data();
    void fields();
    void chooseHousehold_data();
    void chooseHousehold();
    void saveThreeHeirs();
    void saveWithoutHeirs();
    void editorsWaitForARowClick();
    void keyboardThroughGridAndEditors();
    void discardsTypedChanges_data();
    void discardsTypedChanges();
    void failedSaveLeavesEveryRow_data();
    void failedSaveLeavesEveryRow();
    void fullWidthValuesSurviveASave();
    void recordGoneMeanwhile_data();
    void recordGoneMeanwhile();
    void failingReadIsToldPlainly();
};

void TestUpdatePage::pageAsOpened()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    // Rectangle15 leads to the same page as MenuItem18, which the other tests use.
    d.open("Rectangle15");
    QCOMPARE(d.page->objectName(), QStringLiteral("tc_ubh_ahli"));
    QCOMPARE(d.w<QLabel>("tc_ubh_ahli_heading")->text(), QStringLiteral("SELENGGARA DATA AHLI DAN WARIS"));
    verifyEmptyState(d);
    QCOMPARE(d.w<QPushButton>("batalubah")->text(), QStringLiteral("BATAL"));
    QCOMPARE(d.w<QPushButton>("bt_ubahahli")->text(), QStringLiteral("Simpan Perubahan Ahli"));
    QCOMPARE(d.w("Edit1")->toolTip(), QStringLiteral("Ubah nama di sini."));

    auto *heads = d.w<QComboBox>("cb_ubah");
    QCOMPARE(heads->count(), 2);
    QCOMPARE(heads->itemText(0), QStringLiteral("850101-10-5011 / ALI BIN ABU"));

    auto *grid = d.w<QTableWidget>("sgrid");
    // The fourth column is hidden. chooseHousehold shows that it holds each heir's ahli id.
    QCOMPARE(grid->columnCount(), 4);
    QStringList headers;
    for (int c = 0; c < 3; ++c)
        headers << grid->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, QStringList({"NO KP WARIS", "NAMA", "PERTALIAN"}));
    QCOMPARE(grid->columnWidth(0), 170);
    QCOMPARE(grid->columnWidth(1), 471);
    QCOMPARE(grid->columnWidth(2), 157);
    QVERIFY(grid->isColumnHidden(3));
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);

    auto *relationships = d.w<PopupComboBox>("ComboBox1");
    QStringList items;
    for (int i = 0; i < relationships->count(); ++i)
        items << relationships->itemText(i);
    // Eight relationship items. Tests below use index 0 (ANAK), 4 (ISTERI), 5 (NENEK) and 7
    // (LAIN2).
    QCOMPARE(items, QStringList({"ANAK", "BAPA", "SAUDARA", "IBU", "ISTERI", "NENEK", "MERTUA", "LAIN2"}));
}

// For each editor, the expected maxLength and whether typing is upper-cased. Edit9 keeps
// QLineEdit's default 32767 and keeps case.
void TestUpdatePage::fields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("upper");
    QTest::newRow("ubah_tel") << "ubah_tel" << 40 << true;
    QTest::newRow("ubah_almt") << "ubah_almt" << 60 << true;
    QTest::newRow("ubah_bandar") << "ubah_bandar" << 40 << true;
    QTest::newRow("ubah_poskod") << "ubah_poskod" << 6 << true;
    QTest::newRow("Edit12") << "Edit12" << 50 << true;
    QTest::newRow("Edit1") << "Edit1" << 40 << true;
    QTest::newRow("Edit9") << "Edit9" << 32767 << false;
}

void TestUpdatePage::fields()
{
    QFETCH(QString, name);
    QFETCH(int, maxLength);
    QFETCH(bool, upper);
    Desk d(KHAIRAT_BACKEND());
    d.open("MenuItem18");
    auto *edit = d.w(name.toLatin1().constData());
    // The editors are enabled even before any household is chosen.
    QVERIFY(edit->isEnabled());
    QCOMPARE(edit->maxLength(), maxLength);
    typeInto(edit, QStringLiteral("ab1"));
    QCOMPARE(edit->text(), upper ? QStringLiteral("AB1") : QStringLiteral("ab1"));
}

void TestUpdatePage::chooseHousehold_data()
{
    QTest::addColumn<QString>("headIc");
    QTest::addColumn<QString>("nama");
    QTest::addColumn<QStringList>("grid"); // IC, name, relationship of each row
    QTest::addColumn<QString>("alamat");
    QTest::addColumn<QString>("catat");
    // Rows are flattened as IC, name, relationship for each heir. ZAKI's IBUBAPA is not one of the
    // eight list items.
    QTest::newRow("three heirs") << AliIc << " ALI BIN ABU"
                                 << QStringList({AminIc, "AMIN BIN ALI", "ANAK", SitiIc, "SITI BINTI HASAN", "ISTERI",
                                                 ZakiIc, "ZAKI BIN HASAN", "IBUBAPA"})
                                 << "LOT 57 KG BUKIT" << "BELUM BAYAR 2023";
    // The name is cut after 30 characters, its leading blank included.
    QTest::newRow("no heirs, long name") << ZainabIc << " ZAINAB BINTI OMAR BIN ABDULLA" << QStringList()
                                         << "LOT 58 KG BUKIT" << "";
}

void TestUpdatePage::chooseHousehold()
{
    QFETCH(QString, headIc);
    QFETCH(QString, nama);
    QFETCH(QStringList, grid);
    QFETCH(QString, alamat);
    QFETCH(QString, catat);
    Desk d(KHAIRAT_BACKEND());
    chooseHead(d, headIc);
    // The name label shows the head's name with a leading blank.
    QCOMPARE(d.w<QLabel>("ubah_nama")->text(), nama);
    QCOMPARE(d.w("ubah_tel")->text(), QStringLiteral("0123456789"));
    QCOMPARE(d.w("ubah_almt")->text(), alamat);
    QCOMPARE(d.w("ubah_bandar")->text(), QStringLiteral("KAJANG"));
    QCOMPARE(d.w("ubah_poskod")->text(), QStringLiteral("43000"));
    QCOMPARE(d.w("Edit12")->text(), catat);
    auto *sgrid = d.w<QTableWidget>("sgrid");
    QStringList shown;
    for (int r = 0; r < sgrid->rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            shown << Desk::cell(sgrid, r, c);
    QCOMPARE(shown, grid);
    // The hidden column must match each heir's ahli id, looked up by the IC shown in that row.
    for (int r = 0; r < sgrid->rowCount(); ++r)
        QCOMPARE(Desk::cell(sgrid, r, 3),
                 row(d.db(), "select id from ahli where nokadpengenalan = ?", {Desk::cell(sgrid, r, 0)})["id"]
                     .toString());
    // The relationship list is enabled only when there are heirs. Both buttons are enabled either
    // way, and focus goes to the grid.
    QCOMPARE(d.enabled("ComboBox1"), !grid.isEmpty());
    QVERIFY(d.enabled("batalubah"));
    QVERIFY(d.enabled("bt_ubahahli"));
    QCOMPARE(d.page->focusWidget(), sgrid);
}

void TestUpdatePage::saveThreeHeirs()
{
    Desk d(KHAIRAT_BACKEND());
    // The head's ahli row and the other household's akaun row must both survive the save
    // unchanged.
    const QString headBefore = rowsOf(d.db(), "ahli").first();
    const QString otherHousehold = rowsOf(d.db(), "akaun").at(1);
    chooseHead(d, AliIc);
    auto *grid = d.w<QTableWidget>("sgrid");

    // First row: the name, typed letter by letter into the cell.
    Desk::clickCell(grid, 0, 1);
    QCOMPARE(d.w("Edit1")->text(), QStringLiteral("AMIN BIN ALI"));
    QCOMPARE(d.w("Edit9")->text(), AminIc);
    QCOMPARE(d.w<PopupComboBox>("ComboBox1")->currentText(), QStringLiteral("ANAK"));
    typeInto(d.w("Edit1"), QStringLiteral("amin d'lee"));
    // Each key reaches the cell as it is typed, upper-cased, including the quote.
    QCOMPARE(Desk::cell(grid, 0, 1), QStringLiteral("AMIN D'LEE"));
    // Second row: "ANAK", the list's first item, like any other.
    Desk::clickCell(grid, 1, 0);
    QCOMPARE(d.w<PopupComboBox>("ComboBox1")->currentText(), QStringLiteral("ISTERI"));
    Desk::choose(d.w<PopupComboBox>("ComboBox1"), 0);
    QCOMPARE(Desk::cell(grid, 1, 2), QStringLiteral("ANAK"));
    // Third row: a relationship the list lacks shows no selection and is kept; the IC changes.
    Desk::clickCell(grid, 2, 2);
    QCOMPARE(d.w<PopupComboBox>("ComboBox1")->currentIndex(), -1);
    typeInto(d.w("Edit9"), QStringLiteral("500505-10-5067"));
    QCOMPARE(Desk::cell(grid, 2, 0), QStringLiteral("500505-10-5067"));
    // The first row's edit persists after moving on to other rows.
    QCOMPARE(Desk::cell(grid, 0, 1), QStringLiteral("AMIN D'LEE"));
    // The household's contact data.
    typeInto(d.w("ubah_tel"), QStringLiteral("03-8888 1234"));
    typeInto(d.w("ubah_almt"), QStringLiteral("no 5 jalan baru"));
    // Emptying the note is part of the save.
    typeInto(d.w("Edit12"), QString());

    QTest::mouseClick(d.w<QPushButton>("bt_ubahahli"), Qt::LeftButton);
    QCOMPARE(d.messages.texts(), QStringList{"Rekod Berjaya Dikemaskini"});
    QVERIFY(d.t.autoCommitOn());

    const auto person = [&d](const QString &ic) {
        const QVariantMap r = row(d.db(), "select nama, pertalianid, akaunid, icketua from ahli where nokadpengenalan = ?", {ic});
        return QStringList({r["nama"].toString(), r["pertalianid"].toString(), r["akaunid"].toString(),
                            r["icketua"].toString()});
    };
    // AMIN gets his new name and SITI now has ANAK. ZAKI moves to the new IC and keeps IBUBAPA.
    // All three stay in household 57 under AliIc.
    QCOMPARE(person(AminIc), QStringList({"AMIN D'LEE", "ANAK", "57", AliIc}));
    QCOMPARE(person(SitiIc), QStringList({"SITI BINTI HASAN", "ANAK", "57", AliIc}));
    QCOMPARE(person("500505-10-5067"), QStringList({"ZAKI BIN HASAN", "IBUBAPA", "57", AliIc}));
    // No row is left under ZAKI's old IC, so the IC was changed rather than a row copied.
    QVERIFY(row(d.db(), "select id from ahli where nokadpengenalan = ?", {ZakiIc}).isEmpty());
    QCOMPARE(rowsOf(d.db(), "ahli").first(), headBefore);
    const QVariantMap household = row(d.db(), "select * from akaun where id = 57");
    QCOMPARE(household["notelefon"].toString(), QStringLiteral("03-8888 1234"));
    // The address is stored upper-cased. The city and postcode were not touched and keep their
    // values.
    QCOMPARE(household["alamatrumah"].toString(), QStringLiteral("NO 5 JALAN BARU"));
    QCOMPARE(household["bandar"].toString(), QStringLiteral("KAJANG"));
    QCOMPARE(household["poskod"].toString(), QStringLiteral("43000"));
    // An emptied note is stored as an empty string, not as NULL.
    QVERIFY(!household["catat"].isNull());
    QCOMPARE(household["catat"].toString(), QString());
    QCOMPARE(rowsOf(d.db(), "akaun").at(1), otherHousehold);
    // A successful save returns the page to its empty state.
    verifyEmptyState(d);
}

void TestUpdatePage::saveWithoutHeirs()
{
    Desk d(KHAIRAT_BACKEND());
    const QStringList people = rowsOf(d.db(), "ahli");
    chooseHead(d, ZainabIc);
    // The b is upper-cased, and 43000B still fits the limit of 6.
    typeInto(d.w("ubah_poskod"), QStringLiteral("43000b"));
    QTest::mouseClick(d.w<QPushButton>("bt_ubahahli"), Qt::LeftButton);
    QCOMPARE(d.messages.texts(), QStringList{"Rekod Berjaya Dikemaskini"});
    QCOMPARE(row(d.db(), "select poskod from akaun where id = 58")["poskod"].toString(), QStringLiteral("43000B"));
    // Only household 58 changes, and no ahli row is written.
    QCOMPARE(row(d.db(), "select poskod from akaun where id = 57")["poskod"].toString(), QStringLiteral("43000"));
    QCOMPARE(rowsOf(d.db(), "ahli"), people);
    verifyEmptyState(d);
}

void TestUpdatePage::editorsWaitForARowClick()
{
    Desk d(KHAIRAT_BACKEND());
    const QStringList people = rowsOf(d.db(), "ahli");
    chooseHead(d, AliIc);
    auto *grid = d.w<QTableWidget>("sgrid");
    grid->setCurrentCell(1, 0); // selected with the keyboard, never clicked
    typeInto(d.w("Edit1"), QStringLiteral("NAMA LAIN"));
    typeInto(d.w("Edit9"), QStringLiteral("000000-00-0000"));
    Desk::choose(d.w<PopupComboBox>("ComboBox1"), 7);
    for (int r = 0; r < 3; ++r)
        QVERIFY(Desk::cell(grid, r, 1) != QLatin1String("NAMA LAIN") && Desk::cell(grid, r, 2) != QLatin1String("LAIN2"));
    QTest::mouseClick(d.w<QPushButton>("bt_ubahahli"), Qt::LeftButton);
    QCOMPARE(rowsOf(d.db(), "ahli"), people);

    // Choosing another head forgets the row clicked in the household before.
    chooseHead(d, AliIc);
    Desk::clickCell(grid, 2, 1);
    // Switching to Zainab and back to Ali reloads the grid. The name typed afterwards then reaches
    // no row, so the earlier click on row 2 is forgotten.
    d.w<QComboBox>("cb_ubah")->setCurrentIndex(Desk::entryOf(d.w<QComboBox>("cb_ubah"), ZainabIc));
    d.w<QComboBox>("cb_ubah")->setCurrentIndex(Desk::entryOf(d.w<QComboBox>("cb_ubah"), AliIc));
    typeInto(d.w("Edit1"), QStringLiteral("NAMA LAIN"));
    QCOMPARE(Desk::cell(grid, 2, 1), QStringLiteral("ZAKI BIN HASAN"));
}

void TestUpdatePage::keyboardThroughGridAndEditors()
{
    Desk d(KHAIRAT_BACKEND());
    chooseHead(d, AliIc);
    auto *grid = d.w<QTableWidget>("sgrid");
    QCOMPARE(QApplication::focusWidget(), grid);
    // Down to the second row, Enter picks it; Tab leaves the grid for the editors.
    grid->setCurrentCell(0, 0);
    QTest::keyClick(grid, Qt::Key_Down);
    // Return picks row 1, which loads SITI's IC into Edit9.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(d.w("Edit9")->text(), SitiIc);
    // The Tab order runs grid, Edit9, Edit1, ComboBox1; two more Tabs then reach the save button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.w("Edit9"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.w("Edit1"));
    // Tab focus selects Edit1's whole text, so the typed letters replace the name.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("siti aisyah"));
    QCOMPARE(Desk::cell(grid, 1, 1), QStringLiteral("SITI AISYAH"));
    // An arrow key on the closed relationship list chooses as its list would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.w<PopupComboBox>("ComboBox1"));
    // Down moves from ISTERI (index 4) to NENEK (index 5), and the grid cell follows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(Desk::cell(grid, 1, 2), QStringLiteral("NENEK"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.w<QPushButton>("bt_ubahahli"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(d.messages.texts(), QStringList{"Rekod Berjaya Dikemaskini"});
    QCOMPARE(row(d.db(), "select nama, pertalianid from ahli where nokadpengenalan = ?", {SitiIc})["nama"].toString(),
             QStringLiteral("SITI AISYAH"));
    QCOMPARE(row(d.db(), "select pertalianid from ahli where nokadpengenalan = ?", {SitiIc})["pertalianid"].toString(),
             QStringLiteral("NENEK"));
}

void TestUpdatePage::discardsTypedChanges_data()
{
    QTest::addColumn<bool>("byPageChange");
    QTest::newRow("BATAL") << false;
    QTest::newRow("page change") << true;
}

void TestUpdatePage::discardsTypedChanges()
{
    QFETCH(bool, byPageChange);
    Desk d(KHAIRAT_BACKEND());
    const QStringList people = rowsOf(d.db(), "ahli");
    const QStringList households = rowsOf(d.db(), "akaun");
    chooseHead(d, AliIc);
    auto *grid = d.w<QTableWidget>("sgrid");
    Desk::clickCell(grid, 0, 1);
    d.w("Edit1")->setFocus();
    // end(false) puts the cursor at the end without selecting, so the keys append. AMIN BIN ALI
    // plus x and y gives AMIN BIN ALIXY, and the cell matches after every key.
    d.w("Edit1")->end(false);
    for (const char *letter : {"x", "y"}) {
        QTest::keyClicks(d.w("Edit1"), QString::fromLatin1(letter));
        QCOMPARE(Desk::cell(grid, 0, 1), d.w("Edit1")->text());
    }
    QCOMPARE(Desk::cell(grid, 0, 1), QStringLiteral("AMIN BIN ALIXY"));
    typeInto(d.w("ubah_bandar"), QStringLiteral("BANGI"));

    // Both a page change and BATAL must drop the grid and contact edits with no save and no
    // message. Reloading the head then shows the stored values.
    if (byPageChange) {
        d.open("Rectangle27");
        d.open("MenuItem18");
    } else {
        d.w<QPushButton>("batalubah")->setFocus();
        QTest::keyClick(d.w<QPushButton>("batalubah"), Qt::Key_Return);
    }
    verifyEmptyState(d);
    QVERIFY(d.messages.texts().isEmpty());
    QCOMPARE(rowsOf(d.db(), "ahli"), people);
    QCOMPARE(rowsOf(d.db(), "akaun"), households);
    chooseHead(d, AliIc);
    QCOMPARE(Desk::cell(grid, 0, 1), QStringLiteral("AMIN BIN ALI"));
    QCOMPARE(d.w("ubah_bandar")->text(), QStringLiteral("KAJANG"));
}

// Three causes of failure: an IC already registered (Zainab's), an akaun UPDATE refused for a
// fresh IC, and a blank name.
void TestUpdatePage::failedSaveLeavesEveryRow_data()
{
    QTest::addColumn<QString>("newIc");
    QTest::addColumn<bool>("refuseHousehold");
    QTest::newRow("heir IC already registered") << ZainabIc << false;
    QTest::newRow("household row refused") << QStringLiteral("100303-10-5045") << true;
    QTest::newRow("an heir's name emptied") << QString() << false;
}

void TestUpdatePage::failedSaveLeavesEveryRow()
{
    QFETCH(QString, newIc);
    QFETCH(bool, refuseHousehold);
    Desk d(KHAIRAT_BACKEND());
    if (refuseHousehold)
        refuse(d.db(), "UPDATE", "akaun");
    const QStringList people = rowsOf(d.db(), "ahli");
    const QStringList households = rowsOf(d.db(), "akaun");
    chooseHead(d, AliIc);
    auto *grid = d.w<QTableWidget>("sgrid");
    Desk::clickCell(grid, 1, 1);
    typeInto(d.w("Edit1"), QStringLiteral("SITI AISYAH"));
    Desk::clickCell(grid, 2, 1);
    if (newIc.isEmpty())
        typeInto(d.w("Edit1"), QStringLiteral(" "));
    else
        typeInto(d.w("Edit9"), newIc);
    typeInto(d.w("ubah_tel"), QStringLiteral("999"));

    QTest::mouseClick(d.w<QPushButton>("bt_ubahahli"), Qt::LeftButton);
    QCOMPARE(d.messages.messages().size(), 1);
    // The blank name is refused with the name message before anything is written, and the typed
    // edits stay.
    if (newIc.isEmpty()) {
        QCOMPARE(d.messages.texts(), QStringList{"Sila masukkan NAMA."});
        QCOMPARE(rowsOf(d.db(), "ahli"), people);
        QCOMPARE(rowsOf(d.db(), "akaun"), households);
        QCOMPARE(Desk::cell(grid, 1, 1), QStringLiteral("SITI AISYAH"));
        QVERIFY(d.enabled("bt_ubahahli"));
        return;
    }
    // The other two causes report an error whose second line gives the cause. ahli is unchanged
    // even when only akaun was refused, so the save is all or nothing.
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    const QStringList lines = d.messages.last().split(u'\n');
    QCOMPARE(lines.first(), QStringLiteral("RALAT..Gagal Ubah Data.. Sila hubungi Admin.."));
    QCOMPARE(lines.size(), 2); // the cause
    QVERIFY(d.t.autoCommitOn());
    QCOMPARE(rowsOf(d.db(), "ahli"), people);
    QCOMPARE(rowsOf(d.db(), "akaun"), households);
    // The page keeps what was typed, for another try.
    QCOMPARE(Desk::cell(grid, 1, 1), QStringLiteral("SITI AISYAH"));
    QCOMPARE(Desk::cell(grid, 2, 0), newIc);
    QCOMPARE(d.w("ubah_tel")->text(), QStringLiteral("999"));
    QVERIFY(d.enabled("bt_ubahahli"));
    QVERIFY(d.enabled("batalubah"));
}

// A household registered with every field at the new-household page's maximum, and a note in
// small letters, keeps every column when only an heir's relationship is changed.
void TestUpdatePage::fullWidthValuesSurviveASave()
{
    Desk d(KHAIRAT_BACKEND());
    // The numbers in the comments here are string lengths at each field's limit.
    const QString tel = QStringLiteral("01234567890"); // 11
    const QString alamat =
        QStringLiteral("LOT 123 JALAN BUKIT TAMBIRAH 12 KAMPUNG BARU HULU LANGAT SEL"); // 60
    const QString bandar = QStringLiteral("BANDAR BARU BANGI SEKSYEN SEMBILAN BELAS");  // 40
    const QString poskod = QStringLiteral("43650");                                     // 5
    const QString catat =
        QStringLiteral("Bayar tunai di pejabat; resit kedua hilang pada 2023 ya"); // cut to 50
    // Checks that the fixture really fills the 60 and 40 limits.
    QCOMPARE(alamat.size(), 60);
    QCOMPARE(bandar.size(), 40);
    d.db().exec(
        QStringLiteral("update akaun set notelefon = ?, alamatrumah = ?, bandar = ?, poskod = ?, catat = ? "
                       "where id = 57"),
        {tel, alamat, bandar, poskod, catat.left(50)});
    const QString longName =
        QStringLiteral("NUR AISYAH BINTI MUHAMMAD HAFIZ BIN ABDUL"); // 41: one more than fits
    // The heir name is stored cut to 40, Edit1's maxLength.
    d.db().exec(QStringLiteral("update ahli set nama = ? where nokadpengenalan = ?"),
                {longName.left(40), SitiIc});
    const QStringList before = rowsOf(d.db(), "akaun");

    chooseHead(d, AliIc);
    auto *grid = d.w<QTableWidget>("sgrid");
    // The only edit is row 1's relationship, set to ANAK.
    Desk::clickCell(grid, 1, 2);
    Desk::choose(d.w<PopupComboBox>("ComboBox1"), 0);
    QTest::mouseClick(d.w<QPushButton>("bt_ubahahli"), Qt::LeftButton);
    QCOMPARE(d.messages.texts(), QStringList{"Rekod Berjaya Dikemaskini"});

    // The akaun row must be identical, so loading into limited editors and saving back loses no
    // character.
    QCOMPARE(rowsOf(d.db(), "akaun"), before);
    const QVariantMap h = row(d.db(), "select * from akaun where id = 57");
    QCOMPARE(h["notelefon"].toString(), tel);
    QCOMPARE(h["alamatrumah"].toString(), alamat);
    QCOMPARE(h["bandar"].toString(), bandar);
    QCOMPARE(h["poskod"].toString(), poskod);
    QCOMPARE(h["catat"].toString(), catat.left(50));
    const QVariantMap siti =
        row(d.db(), "select nama, pertalianid from ahli where nokadpengenalan = ?", {SitiIc});
    QCOMPARE(siti["nama"].toString(), longName.left(40));
    QCOMPARE(siti["pertalianid"].toString(), QStringLiteral("ANAK"));
}

void TestUpdatePage::recordGoneMeanwhile_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("household removed") << "delete from akaun where id = 57";
    // Setting iclink to another IC hands the household on to someone else.
    QTest::newRow("head handed on") << "update akaun set iclink = '100303-10-5044' where id = 57";
    QTest::newRow("an heir removed") << "delete from ahli where nokadpengenalan = '880404-10-5055'";
}

// Another desk changes the household after it was shown: nothing is written and the clerk is
// told, instead of a success.
void TestUpdatePage::recordGoneMeanwhile()
{
    QFETCH(QString, change);
    Desk d(KHAIRAT_BACKEND());
    chooseHead(d, AliIc);
    typeInto(d.w("ubah_tel"), QStringLiteral("999"));
    // The change runs after loading and before the save. The snapshots taken after it show only
    // what the save itself does.
    d.db().exec(change);
    const QStringList people = rowsOf(d.db(), "ahli");
    const QStringList households = rowsOf(d.db(), "akaun");
    QTest::mouseClick(d.w<QPushButton>("bt_ubahahli"), Qt::LeftButton);

    QCOMPARE(d.messages.texts(), QStringList{"Rekod ini telah diubah atau dipadam di meja lain."});
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QCOMPARE(rowsOf(d.db(), "ahli"), people);
    QCOMPARE(rowsOf(d.db(), "akaun"), households);
    QVERIFY(d.t.autoCommitOn());
}

void TestUpdatePage::failingReadIsToldPlainly()
{
    Desk d(KHAIRAT_BACKEND());
    d.open("MenuItem18");
    // Renaming akaun makes the read for the chosen head fail. It is renamed back right after, so
    // the following checks and later work see the table again.
    d.db().exec(QStringLiteral("alter table akaun rename to akaun_lama"));
    auto *heads = d.w<QComboBox>("cb_ubah");
    heads->setCurrentIndex(Desk::entryOf(heads, AliIc));
    d.db().exec(QStringLiteral("alter table akaun_lama rename to akaun"));

    QCOMPARE(d.messages.messages().size(), 1);
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    // The message is the fixed line, a newline, then Failure::databaseError().
    QCOMPARE(d.messages.last(),
             QStringLiteral("Ralat!.. rekod ahli tidak dapat dibaca.\n") + Failure::databaseError());
}

QTEST_MAIN(TestUpdatePage)
#include "tst_updatepage.moc"
