/*
 * Qt Test cases for the member status correction page opened from MenuItem32. Choosing a head in
 * cb_status fills the name, last fee date, fee year and status, and bt_ubah_st writes the
 * lastyuran, tahunyuran and statuskeahlianid columns of that household's akaun row. Desk from
 * maintenancetest supplies the logged-in window, the database, the recorded messages and the
 * transaction state. chooseHead, typeYear and feeColumns pick a head, type the year and read the
 * written row back. "Today" in the expectations is the fixed date these tests pass to
 * DateText::shortDate.
 */
#include "core/datetext.h"
#include "maintenancedesk.h"
#include "ui/popupcombobox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace maintenancetest;
using registertest::row;

namespace {
// The single message expected whenever a write is attempted without a chosen household, year and
// status. It is compared whole.
const QString Refused = QStringLiteral("Isikan data TAHUN YURAN dan STATUS AHLI...");

// Picks the head through Desk::choose, as a clerk would, at the index entryOf finds for that IC.
void chooseHead(Desk &d, const QString &ic)
{
    auto *heads = d.w<PopupComboBox>("cb_status");
    Desk::choose(heads, Desk::entryOf(heads, ic));
}

// Clears Edit8 with selectAll and Backspace, then types year key by key. An empty year leaves the
// field empty, which refusals relies on.
void typeYear(Desk &d, const QString &year)
{
    QLineEdit *edit = d.w("Edit8");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, year);
}

// Reads back, as strings, the three columns the page writes for household id.
QStringList feeColumns(const Desk &d, qint64 id)
{
    const QVariantMap r = row(d.db(), "select lastyuran, tahunyuran, statuskeahlianid from akaun where id = ?", {id});
    return {r["lastyuran"].toString(), r["tahunyuran"].toString(), r["statuskeahlianid"].toString()};
}
} // namespace

class TestStatusPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void pageAsOpened();
    void chooseHousehold_data();
    void chooseHousehold();
    void statusListEnablesWrite();
    void writesThreeColumns();
    void refusals_data();
    void refusals();
    void failedWriteKeepsInputs();
    void recordGoneMeanwhile();
};

void TestStatusPage::pageAsOpened()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.open("MenuItem32");
    QCOMPARE(d.page->objectName(), QStringLiteral("tc_ubahstatus"));
    QCOMPARE(d.w<QLabel>("tc_ubahstatus_heading")->text(),
             QStringLiteral("UBAH STATUS AHLI (TIDAK TERLIBAT TRANSAKSI- HANYA UNTUK PEMBETULAN(BACKDOOR))"));
    QCOMPARE(d.w("Edit8")->maxLength(), 4);
    QCOMPARE(d.w<QPushButton>("Button9")->text(), QStringLiteral("KELUAR"));
    QCOMPARE(d.w<QPushButton>("bt_ubah_st")->text(), QStringLiteral("KEMASKINI STATUS"));
    // The write button starts disabled, and both lists start with no current item (-1).
    QVERIFY(!d.enabled("bt_ubah_st"));
    auto *status = d.w<PopupComboBox>("ComboBox2");
    QCOMPARE(status->count(), 2);
    QCOMPARE(status->itemText(0), QStringLiteral("AKTIF"));
    QCOMPARE(status->itemText(1), QStringLiteral("TIDAK AKTIF"));
    QCOMPARE(status->currentIndex(), -1);
    auto *heads = d.w<PopupComboBox>("cb_status");
    QCOMPARE(heads->count(), 2);
    QCOMPARE(heads->currentIndex(), -1);
    // Head entries read as the IC, a slash, then the name.
    QCOMPARE(heads->itemText(0), AliIc + QStringLiteral(" / ALI BIN ABU"));
}

// Each row stores a last fee date and a status on household 57, then gives the date label and
// status index expected. An empty date shows today instead, and a status that is neither list item
// leaves no selection.
void TestStatusPage::chooseHousehold_data()
{
    QTest::addColumn<QString>("lastyuran");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("shownDate");
    QTest::addColumn<int>("statusIndex");
    QTest::newRow("active") << "05/01/2023" << "AKTIF" << "05/01/2023" << 0;
    QTest::newRow("inactive") << "05/01/2023" << "TIDAK AKTIF" << "05/01/2023" << 1;
    QTest::newRow("no last fee date, no status") << "" << "" << "" << -1;
    QTest::newRow("status of neither item") << "05/01/2023" << "BEKU" << "05/01/2023" << -1;
}

void TestStatusPage::chooseHousehold()
{
    QFETCH(QString, lastyuran);
    QFETCH(QString, status);
    QFETCH(QString, shownDate);
    QFETCH(int, statusIndex);
    Desk d(KHAIRAT_BACKEND());
    // Household 57 is the one chooseHead selects for AliIc.
    d.db().exec(QStringLiteral("update akaun set lastyuran = ?, statuskeahlianid = ? where id = 57"),
                {lastyuran, status});
    d.open("MenuItem32");
    chooseHead(d, AliIc);
    QCOMPARE(d.w<QLabel>("Label44")->text(), QStringLiteral(" ALI BIN ABU"));
    // An empty shownDate means the label shows today's date.
    QCOMPARE(d.w<QLabel>("Label8")->text(), shownDate.isEmpty() ? DateText::shortDate(QDate(2024, 6, 3)) : shownDate);
    // Every row leaves tahunyuran as seeded, so the year field is expected to show 2023 each time.
    QCOMPARE(d.w("Edit8")->text(), QStringLiteral("2023"));
    QCOMPARE(d.w<PopupComboBox>("ComboBox2")->currentIndex(), statusIndex);
    // The write is enabled even when the stored status matched no list item.
    QVERIFY(d.enabled("bt_ubah_st"));
    QVERIFY(d.messages.texts().isEmpty());
}

void TestStatusPage::statusListEnablesWrite()
{
    Desk d(KHAIRAT_BACKEND());
    d.open("MenuItem32");
    chooseHead(d, ZainabIc); // no status stored
    QCOMPARE(d.w<QLabel>("Label44")->text(), QStringLiteral(" ZAINAB BINTI OMAR BIN ABDULLA"));
    QVERIFY(d.enabled("bt_ubah_st"));
    // Closing the list without a choice disables the write; choosing enables it.
    auto *status = d.w<PopupComboBox>("ComboBox2");
    status->setFocus();
    status->showPopup();
    // Escape closes the popup without a choice. processEvents delivers the close to the page
    // before the button is checked.
    QTest::keyClick(status->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(!d.enabled("bt_ubah_st"));
    Desk::choose(status, 1);
    QVERIFY(d.enabled("bt_ubah_st"));
}

void TestStatusPage::writesThreeColumns()
{
    Desk d(KHAIRAT_BACKEND());
    // A snapshot of all akaun rows, used to prove that the other households' rows stay unchanged.
    const QStringList before = rowsOf(d.db(), "akaun");
    d.open("MenuItem32");
    chooseHead(d, AliIc);
    typeYear(d, QStringLiteral("2025"));
    Desk::choose(d.w<PopupComboBox>("ComboBox2"), 1);
    d.w<QPushButton>("bt_ubah_st")->setFocus();
    // Return on the focused button writes, just as a click does.
    QTest::keyClick(d.w<QPushButton>("bt_ubah_st"), Qt::Key_Return);

    QCOMPARE(d.messages.texts(), QStringList{"Status Ahli Telah DiKemaskini.."});
    const QString today = DateText::shortDate(QDate(2024, 6, 3));
    // lastyuran becomes today, tahunyuran becomes the typed 2025, and the status becomes TIDAK
    // AKTIF, the list's index 1.
    QCOMPARE(feeColumns(d, 57), QStringList({today, "2025", "TIDAK AKTIF"}));
    QStringList after = rowsOf(d.db(), "akaun");
    // Entries 1 and 2 of the snapshot must be identical, so only household 57's row was written.
    QCOMPARE(after.at(1), before.at(1));
    QCOMPARE(after.at(2), before.at(2));
    // The correction books nothing in transaksi, and autocommit is on again afterwards.
    QCOMPARE(rowsOf(d.db(), "transaksi"), QStringList());
    QVERIFY(d.t.autoCommitOn());

    // After a write the page clears the head, year and status and disables the button. The name
    // and date labels keep the last household.
    QVERIFY(!d.enabled("bt_ubah_st"));
    QCOMPARE(d.w<PopupComboBox>("ComboBox2")->currentIndex(), -1);
    QCOMPARE(d.w<PopupComboBox>("cb_status")->currentIndex(), -1);
    QVERIFY(d.w("Edit8")->text().isEmpty());
    QCOMPARE(d.w<QLabel>("Label8")->text(), today);
    QCOMPARE(d.w<QLabel>("Label44")->text(), QStringLiteral(" ALI BIN ABU"));
}

// Each row is a different way to reach the write button without a complete household, year and
// status.
void TestStatusPage::refusals_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("empty fee year") << "year";
    QTest::newRow("no status") << "status";
    QTest::newRow("after KELUAR") << "keluar";
    QTest::newRow("after a write") << "write";
    QTest::newRow("head chosen on another page") << "other page";
}

void TestStatusPage::refusals()
{
    QFETCH(QString, how);
    Desk d(KHAIRAT_BACKEND());
    d.open("MenuItem32");
    if (how == QLatin1String("year") || how == QLatin1String("status")) {
        chooseHead(d, AliIc);
        if (how == QLatin1String("year"))
            typeYear(d, QString());
        else
            d.w<PopupComboBox>("ComboBox2")->setCurrentIndex(-1);
    } else if (how == QLatin1String("keluar")) {
        chooseHead(d, AliIc);
        // KELUAR returns to the start page tc_mula and leaves the write button as it was.
        // Reopening the page clears the head, the year and the status.
        QTest::mouseClick(d.w<QPushButton>("Button9"), Qt::LeftButton);
        QCOMPARE(d.window->pages()->currentIndex(), int(MainWindow::tc_mula));
        QVERIFY(d.enabled("bt_ubah_st")); // "KELUAR" leaves it as it was
        d.open("MenuItem32");
        QCOMPARE(d.w<PopupComboBox>("cb_status")->currentIndex(), -1);
        QVERIFY(d.w("Edit8")->text().isEmpty());
        QCOMPARE(d.w<PopupComboBox>("ComboBox2")->currentIndex(), -1);
    } else if (how == QLatin1String("write")) {
        chooseHead(d, AliIc);
        // A successful write makes the page drop its household. The success message is cleared so
        // that only the refusal is counted below.
        QTest::mouseClick(d.w<QPushButton>("bt_ubah_st"), Qt::LeftButton);
        d.messages.clear();
    } else {
        // The update page chooses a head; this page has none chosen.
        d.open("MenuItem18");
        auto *heads = d.w<QComboBox>("cb_ubah");
        heads->setCurrentIndex(Desk::entryOf(heads, ZainabIc));
        d.open("MenuItem32");
    }
    const QStringList before = rowsOf(d.db(), "akaun");
    if (how != QLatin1String("year") && how != QLatin1String("status")) {
        // Year and status filled in, the button enabled by the status list: still no household.
        typeYear(d, QStringLiteral("2030"));
        Desk::choose(d.w<PopupComboBox>("ComboBox2"), 0);
    }
    // Forcing the button on lets the click reach the page's own check, which must give Refused and
    // leave akaun untouched.
    d.w<QPushButton>("bt_ubah_st")->setEnabled(true);
    QTest::mouseClick(d.w<QPushButton>("bt_ubah_st"), Qt::LeftButton);
    QCOMPARE(d.messages.texts(), QStringList{Refused});
    QCOMPARE(rowsOf(d.db(), "akaun"), before);
}

void TestStatusPage::failedWriteKeepsInputs()
{
    Desk d(KHAIRAT_BACKEND());
    // Makes every UPDATE on akaun fail, through a trigger that is dropped again further down.
    refuse(d.db(), "UPDATE", "akaun");
    const QStringList before = rowsOf(d.db(), "akaun");
    d.open("MenuItem32");
    chooseHead(d, AliIc);
    typeYear(d, QStringLiteral("2024"));
    // The write sends year 2024 and the status loaded for the household, AKTIF.
    QTest::mouseClick(d.w<QPushButton>("bt_ubah_st"), Qt::LeftButton);
    QCOMPARE(d.messages.messages().size(), 1);
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    // The error has two lines: the fixed text, then one more line.
    const QStringList lines = d.messages.last().split(u'\n');
    QCOMPARE(lines.first(), QStringLiteral("RALAT!..Gagal kemaskini status..Hubungi Admin."));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(rowsOf(d.db(), "akaun"), before);
    QVERIFY(d.t.autoCommitOn());
    // After the failure the typed year, the chosen status and the enabled button are all still
    // there for a second try.
    QCOMPARE(d.w("Edit8")->text(), QStringLiteral("2024"));
    QCOMPARE(d.w<PopupComboBox>("ComboBox2")->currentText(), QStringLiteral("AKTIF"));
    QVERIFY(d.enabled("bt_ubah_st"));

    // Once the cause is dealt with, the same inputs go to the same household.
    d.db().exec(QStringLiteral("DROP TRIGGER refuse_update_akaun"));
    QTest::mouseClick(d.w<QPushButton>("bt_ubah_st"), Qt::LeftButton);
    // The retry writes today, 2024 and AKTIF to the same household 57.
    QCOMPARE(feeColumns(d, 57), QStringList({DateText::shortDate(QDate(2024, 6, 3)), "2024", "AKTIF"}));
}

// The household is handed on at another desk after it was chosen here: nothing is written and
// no success is told.
void TestStatusPage::recordGoneMeanwhile()
{
    Desk d(KHAIRAT_BACKEND());
    d.open("MenuItem32");
    chooseHead(d, AliIc);
    typeYear(d, QStringLiteral("2025"));
    // Household 57 is handed to another IC after it was chosen here. before is taken after this
    // change, so it reflects only what the click does.
    d.db().exec(QStringLiteral("update akaun set iclink = ? where id = 57"), {AminIc});
    const QStringList before = rowsOf(d.db(), "akaun");
    QTest::mouseClick(d.w<QPushButton>("bt_ubah_st"), Qt::LeftButton);

    QCOMPARE(d.messages.texts(), QStringList{"Rekod ini telah diubah atau dipadam di meja lain."});
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QCOMPARE(rowsOf(d.db(), "akaun"), before);
    QVERIFY(d.t.autoCommitOn());
}

QTEST_MAIN(TestStatusPage)
#include "tst_statuspage.moc"
