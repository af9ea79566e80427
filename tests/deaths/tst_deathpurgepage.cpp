/*
 * Tests the page that purges the death records of one past year, once for each backend row added
 * by TestDatabase::addBackendRows. Most tests build a Desk: the page alone, with the clock at 10
 * June 2025, a clerk session, four deaths and four ledger payouts. The tests drive the page by key
 * presses and clicks. Confirmation answers are scripted before a click, and every message is
 * recorded, so a test checks both what the clerk is told and what stays in kematian and transaksi.
 * Two tests open a whole logged-in main window instead, to check menu and toolbar navigation and
 * where keyboard focus lands.
 */
#include "deaths/deathpurgepage.h"
#include "members/registertestdata.h"
#include "support/loggedinwindow.h"
#include "support/pagedesk.h"
#include "ui/appcontext.h"
#include "ui/failure.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace registertest;

namespace {
// Deaths of three working years, each with its payout in the ledger; "now" is in 2025.
void addDeaths(const Database &db)
{
    // The ten placeholders are bound in order from each value list below, so every list must keep
    // this column order.
    const QString death = QStringLiteral("insert into kematian (icmati, akaunid, nama, lotkubor, perkuburan, "
                                         "tahunmati, tarikhmati, generasi, bulan, jum_khairat) "
                                         "values (?,?,?,?,?,?,?,?,?,?)");
    db.exec(death, {"500101-10-5001", 3, "AHMAD", "A1", "KG BARU", "2022", "3/4/2022", 1, "3", "500.00"});
    // The apostrophe reaches the grid unchanged in deaths2022, so listing a year must cope with a
    // quote in a name.
    db.exec(death,
            {"520202-10-5002", 4, "MAT O'NEIL", "A2", "KG BARU", "2022", "9/1/2022", 1, "9", "050.00"});
    db.exec(death, {"530303-10-5003", 5, "SALMAH", "A3", "KG BARU", "2023", "1/5/2023", 2, "1", "500.00"});
    db.exec(death, {"540404-10-5004", 6, "KASSIM", "A4", "KG BARU", "2025", "2/2/2025", 1, "2", "500.00"});
    const QString ledger =
        QStringLiteral("insert into transaksi (seqno, tarikh, kod, keterangan, bakiawal, keluar, "
                       "bakiakhir, usr, masa, bulan, tahun) values (?,?,?,?,?,?,?,?,?,?,?)");
    // Four payout rows that differ only in seqno: i = 1 gives "000001". The purge tests expect all
    // four to survive.
    for (int i = 1; i <= 4; ++i)
        db.exec(ledger, {QStringLiteral("00000%1").arg(i), "2022-03-04", "SKRT", "SUMBANGAN KHAIRAT KEMATIAN",
                         "1000", "50", "950", "ALI", "3/4/2022 10:00:00", "3", "2022"});
}

// Returns the IC numbers of the deaths whose tahunmati equals the given text. The year is compared
// as a string, as it is stored.
QStringList deathsOf(const Database &db, const QString &year)
{
    QSqlQuery q = db.exec(QStringLiteral("select icmati from kematian where tahunmati = ?"), {year});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

struct Desk : PageDesk<DeathPurgePage> {
    // The fixed clock makes 2025 the current year, which the page refuses to purge. Data and
    // session are set up before showPage, so the page sees them when it first appears.
    explicit Desk(const QString &backend) : PageDesk(backend, QDateTime({2025, 6, 10}, {10, 0}))
    {
        addDeaths(t.db());
        context.session = clerkIn(2025, 6);
        showPage();
    }

    QTableWidget *grid() const { return w<QTableWidget>("sgrid3"); }
    bool purgeEnabled() const { return enabled("bt_del_old"); }

    // Types the year and presses "Cari Data" with the keyboard.
    void list(const QString &year) const
    {
        // Tab moves focus off the year field before Return reaches the button, as when a clerk
        // uses the keyboard.
        retype("Edit3", year);
        QTest::keyClick(w("Edit3"), Qt::Key_Tab);
        QTest::keyClick(w<QPushButton>("bt_del_mati"), Qt::Key_Return);
    }

    void purge(bool yes)
    {
        // The answer is queued before the click because the confirmation is asked during the click
        // itself.
        messages.scriptAnswers({yes});
        click("bt_del_old");
    }

    // Flattens the grid into one "cell|cell|cell" string per row, with an empty string for a
    // missing item, so whole listings compare against deaths2022.
    QStringList gridRows() const
    {
        QStringList rows;
        for (int r = 0; r < grid()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid()->columnCount(); ++c)
                cells << (grid()->item(r, c) ? grid()->item(r, c)->text() : QString());
            rows << cells.join(u'|');
        }
        return rows;
    }
};

// Expected listing for 2022: IC, name and death date of the two deaths inserted for that year.
const QStringList deaths2022 = {"500101-10-5001|AHMAD|3/4/2022", "520202-10-5002|MAT O'NEIL|9/1/2022"};
} // namespace

class TestDeathPurgePage : public QObject {
    Q_OBJECT
private slots:
    // Makes every test below run once for each backend row.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void startsWithPurgeDisabled();
    void listing_data();
    void listing();
    void purge_data();
    void purge();
    void yearChangedAfterListing();
    void failedPurgeKeepsRows();
    void purgedMeanwhileIsNoSuccess();
    void opensFromMenuAndToolBar();
    void keysStayOnTheShownPage();
    void clerkPurgesWithTheKeyboard();
};

void TestDeathPurgePage::startsWithPurgeDisabled()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    QCOMPARE(d.page->objectName(), QStringLiteral("tc_note"));
    QCOMPARE(d.w<QLabel>("tc_note_heading")->text(), QStringLiteral("PEMBERSIHAN DATA LAMA"));
    QCOMPARE(d.w<QLabel>("lb_Edit3_caption")->text(), QStringLiteral("TAHUN KEMATIAN"));
    QCOMPARE(d.w<QPushButton>("bt_del_mati")->text(), QStringLiteral("Cari Data"));
    QCOMPARE(d.w<QPushButton>("bt_del_old")->text(), QStringLiteral("Padam"));
    QVERIFY(!d.purgeEnabled());
    // The field takes at most four characters, and the next lines show that typed letters come out
    // in upper case.
    QCOMPARE(d.w("Edit3")->maxLength(), 4);
    QCOMPARE(d.grid()->rowCount(), 0);
    QStringList headers;
    for (int c = 0; c < d.grid()->columnCount(); ++c)
        headers << d.grid()->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, QStringList({"NO KP", "NAMA", "TRK  MATI"}));
    // The grid's edit triggers are not switched off, so this checks only that they differ from
    // NoEditTriggers.
    QVERIFY(d.grid()->editTriggers() != QAbstractItemView::NoEditTriggers);
    QTest::keyClicks(d.w("Edit3"), QStringLiteral("ab"));
    QCOMPARE(d.w("Edit3")->text(), QStringLiteral("AB"));

    QStringList order;
    QWidget *at = d.w("Edit3");
    // Padam is enabled by hand before the focus chain is walked.
    d.w<QPushButton>("bt_del_old")->setEnabled(true);
    // Walks the focus chain from the year field and skips widgets without Tab focus, so the four
    // names give the Tab order a clerk meets.
    for (int i = 0; i < 4; ++i, at = at->nextInFocusChain()) {
        while (!(at->focusPolicy() & Qt::TabFocus))
            at = at->nextInFocusChain();
        order << at->objectName();
    }
    QCOMPARE(order, QStringList({"Edit3", "bt_del_mati", "sgrid3", "bt_del_old"}));
}

void TestDeathPurgePage::listing_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("year with deaths") << "2022"
                                      << "" << deaths2022;
    // 2025 is the clock's year, so it is refused before any search, although KASSIM died in it.
    QTest::newRow("current year, although it has deaths")
        << "2025"
        << "Tidak boleh padam data tahun semasa." << QStringList();
    QTest::newRow("year without deaths") << "2024"
                                         << "Tiada Rekod Untuk Dibersihkan.." << QStringList();
    // "202" matches no tahunmati, so it is reported as a year without records rather than
    // rejected.
    QTest::newRow("year of three digits") << "202"
                                          << "Tiada Rekod Untuk Dibersihkan.." << QStringList();
}

void TestDeathPurgePage::listing()
{
    QFETCH(QString, year);
    QFETCH(QString, message);
    QFETCH(QStringList, rows);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.list(year);
    // An empty expected message means nothing may be shown at all.
    QCOMPARE(d.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(d.gridRows(), rows);
    // Padam is enabled exactly when the listing put rows in the grid.
    QCOMPARE(d.purgeEnabled(), !rows.isEmpty());

    // Only the refused and empty cases go on to check that an earlier listing survives.
    if (message.isEmpty())
        return;
    // After a listing that found rows, a refused or empty one leaves the grid and "Padam" as they were.
    d.list(QStringLiteral("2022"));
    QVERIFY(d.purgeEnabled());
    d.messages.clear();
    // Listing the same year twice keeps Padam enabled.
    QTest::keyClick(d.w<QPushButton>("bt_del_mati"), Qt::Key_Return); // the same year again: fine
    QVERIFY(d.purgeEnabled());
    // The rows are removed behind the page's back, so the next search finds nothing while the grid
    // still holds the old listing.
    d.t.db().exec(QStringLiteral("delete from kematian where tahunmati = '2022'"));
    QTest::keyClick(d.w<QPushButton>("bt_del_mati"), Qt::Key_Return);
    QCOMPARE(d.messages.texts(), QStringList{"Tiada Rekod Untuk Dibersihkan.."});
    QCOMPARE(d.gridRows(), deaths2022);
}

void TestDeathPurgePage::purge_data()
{
    QTest::addColumn<bool>("yes");
    // Moving the clock back to 1 January 2022 makes the listed year 2022 the current one by the
    // time the clerk answers. The page then refuses the purge even after "yes".
    QTest::addColumn<QDateTime>("answeredAt"); // the calendar may turn while the question is open
    QTest::addColumn<QString>("message");
    QTest::newRow("yes") << true << QDateTime(QDate(2025, 6, 10), QTime(10, 0))
                         << "Rokod Data Kematian 2022 Telah Dipadamkan...";
    QTest::newRow("no") << false << QDateTime(QDate(2025, 6, 10), QTime(10, 0)) << "";
    QTest::newRow("yes, but the listed year has become the current one")
        << true << QDateTime(QDate(2022, 1, 1), QTime(0, 0)) << "Tidak boleh padam data tahun semasa.";
}

void TestDeathPurgePage::purge()
{
    QFETCH(bool, yes);
    QFETCH(QDateTime, answeredAt);
    QFETCH(QString, message);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.list(QStringLiteral("2022"));
    // The clock is changed after the listing and before the question, so only a check made at
    // purge time can notice it.
    d.clock.set(answeredAt);
    d.messages.clear();
    d.purge(yes);

    // The confirmation always comes first, and any later message is compared on its own.
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Confirm);
    QCOMPARE(d.messages.messages().first().text, QStringLiteral("Padam data ahli yang mati tahun ini?"));
    QCOMPARE(d.messages.texts().mid(1), message.isEmpty() ? QStringList() : QStringList{message});
    // Only the success message starts with "Rokod". The "no" answer and the refusal both leave the
    // two 2022 deaths in the table and in the grid.
    const bool purged = message.startsWith(QLatin1String("Rokod"));
    QCOMPARE(deathsOf(d.t.db(), QStringLiteral("2022")).size(), purged ? 0 : 2);
    QCOMPARE(d.gridRows(), purged ? QStringList() : deaths2022);
    QCOMPARE(d.purgeEnabled(), !purged);
    // Other years and the payouts in the ledger stay.
    QCOMPARE(deathsOf(d.t.db(), QStringLiteral("2023")).size(), 1);
    QCOMPARE(deathsOf(d.t.db(), QStringLiteral("2025")).size(), 1);
    QCOMPARE(count(d.t.db(), "transaksi"), 4);
    // Whatever the outcome, the connection is left in auto-commit mode.
    QVERIFY(d.t.autoCommitOn());
}

void TestDeathPurgePage::yearChangedAfterListing()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.list(QStringLiteral("2022"));
    QVERIFY(d.purgeEnabled());
    // The clerk changes the year to the current one after the listing.
    d.w("Edit3")->setFocus();
    // Backspace turns "2022" into "202", and that edit alone disables Padam.
    QTest::keyClick(d.w("Edit3"), Qt::Key_Backspace);
    QVERIFY(!d.purgeEnabled());
    // The field now reads "2025", the current year.
    QTest::keyClicks(d.w("Edit3"), QStringLiteral("5"));
    QVERIFY(!d.purgeEnabled());
    d.messages.clear();
    // Calling the slot directly bypasses the disabled button. With no valid listing for the shown
    // year it asks nothing and deletes nothing.
    QVERIFY(QMetaObject::invokeMethod(d.page, "bt_del_oldClick"));
    QVERIFY(d.messages.texts().isEmpty());
    QCOMPARE(count(d.t.db(), "kematian"), 4);

    // Typing the listed year back is no listing either; listing it again is.
    QTest::keyClick(d.w("Edit3"), Qt::Key_Backspace);
    QTest::keyClicks(d.w("Edit3"), QStringLiteral("2"));
    // The field reads "2022" again, yet Padam stays disabled until a new search.
    QVERIFY(!d.purgeEnabled());
    d.list(QStringLiteral("2023"));
    d.purge(true);
    QCOMPARE(d.messages.last(), QStringLiteral("Rokod Data Kematian 2023 Telah Dipadamkan..."));
    QCOMPARE(deathsOf(d.t.db(), QStringLiteral("2023")).size(), 0);
    // Only the year listed last was purged; 2022 and 2025 keep their deaths.
    QCOMPARE(deathsOf(d.t.db(), QStringLiteral("2022")).size(), 2);
    QCOMPARE(deathsOf(d.t.db(), QStringLiteral("2025")).size(), 1);
}

void TestDeathPurgePage::failedPurgeKeepsRows()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.list(QStringLiteral("2022"));
    const Database &db = d.t.db();
    // The trigger syntax differs by backend, but both triggers abort every delete on kematian, so
    // the purge fails inside the database.
    if (db.isMysql())
        db.exec(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON kematian FOR EACH ROW "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'delete refused'"));
    else
        db.exec(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON kematian BEGIN "
                               "SELECT RAISE(ABORT, 'delete refused'); END"));
    d.messages.clear();
    d.purge(true);

    // The two messages are the confirmation and one error.
    QCOMPARE(d.messages.messages().size(), 2);
    QCOMPARE(d.messages.messages().last().kind, RecordingMessageService::Kind::Error);
    // The cause in plain words; the driver's text goes to the log.
    QCOMPARE(d.messages.last().section(u'\n', 1), Failure::databaseError());
    QCOMPARE(count(db, "kematian"), 4);
    QCOMPARE(d.gridRows(), deaths2022);
    // After the failure the grid and Padam stay as they were, so the clerk can try again.
    QVERIFY(d.purgeEnabled());
    QVERIFY(d.t.autoCommitOn());

    // With the trigger gone the same listing purges at once: 4 - 2 = 2 deaths remain, those of
    // 2023 and 2025.
    db.exec(QStringLiteral("DROP TRIGGER refuse_delete"));
    d.purge(true);
    QCOMPARE(d.messages.last(), QStringLiteral("Rokod Data Kematian 2022 Telah Dipadamkan..."));
    QCOMPARE(count(db, "kematian"), 2);
}

// Another desk purged the year after it was listed here: the clerk is not told of a purge that
// deleted nothing.
void TestDeathPurgePage::purgedMeanwhileIsNoSuccess()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.list(QStringLiteral("2022"));
    // Simulates another desk purging 2022 between the listing and the answer.
    d.t.db().exec(QStringLiteral("delete from kematian where tahunmati = '2022'"));
    d.messages.clear();
    d.purge(true);

    QCOMPARE(d.messages.texts(), QStringList({"Padam data ahli yang mati tahun ini?",
                                              "Rekod ini telah diubah atau dipadam di meja lain."}));
    QCOMPARE(d.messages.messages().last().kind, RecordingMessageService::Kind::Error);
    // The delete found no 2022 rows, so only the 2023 and 2025 deaths remain, and the clerk gets
    // an error rather than the success message.
    QCOMPARE(count(d.t.db(), "kematian"), 2);
    QVERIFY(d.t.autoCommitOn());
}

void TestDeathPurgePage::opensFromMenuAndToolBar()
{
    TestClock clock(2025, 6, 10);
    // A full main window with its own database. The clock above fixes the current year for it.
    LoggedInWindow desk(KHAIRAT_BACKEND(), QStringLiteral("3"));
    addDeaths(desk.db());
    MainWindow &window = desk.window();
    // The menu action opens the purge page.
    window.findChild<QAction *>(QStringLiteral("MenuItem23"))->trigger();
    QWidget *page = window.pages()->currentWidget();
    QCOMPARE(page->objectName(), QStringLiteral("tc_note"));
    page->findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(QStringLiteral("2022"));
    page->findChild<QPushButton *>(QStringLiteral("bt_del_mati"))->click();
    QCOMPARE(page->findChild<QTableWidget *>(QStringLiteral("sgrid3"))->rowCount(), 2);

    // A change of page does not reset this page.
    window.findChild<QAction *>(QStringLiteral("Rectangle27"))->trigger();
    window.findChild<QAction *>(QStringLiteral("Rectangle21"))->trigger();
    QCOMPARE(window.pages()->currentWidget(), page);
    QCOMPARE(page->findChild<QTableWidget *>(QStringLiteral("sgrid3"))->rowCount(), 2);
    QVERIFY(page->findChild<QPushButton *>(QStringLiteral("bt_del_old"))->isEnabled());
}

void TestDeathPurgePage::keysStayOnTheShownPage()
{
    TestClock clock(2025, 6, 10);
    LoggedInWindow desk(KHAIRAT_BACKEND(), QStringLiteral("1"));
    addDeaths(desk.db());
    MainWindow &window = desk.window();
    // The window has to be shown and active for QApplication::focusWidget to report real focus.
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The death page first: its reset, run again on leaving it, puts the focus in its IC field.
    window.findChild<QAction *>(QStringLiteral("Rectangle12"))->trigger();
    QWidget *deathPage = window.pages()->currentWidget();
    // Opening the death page puts the focus in its IC field. The three digits typed there later
    // show whether keys leak between pages.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Edit5"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123"));

    // On the purge page the clerk types the year straight away.
    window.findChild<QAction *>(QStringLiteral("Rectangle21"))->trigger();
    QWidget *page = window.pages()->currentWidget();
    QCOMPARE(page->objectName(), QStringLiteral("tc_note"));
    QWidget *focus = QApplication::focusWidget();
    // The focus must be a visible widget inside the purge page, so typing straight away goes to
    // the year.
    QVERIFY(focus && focus->isVisible() && page->isAncestorOf(focus));
    QTest::keyClicks(focus, QStringLiteral("2022"));
    QTest::keyClick(focus, Qt::Key_Tab);
    // After Tab the focus is on Cari Data, so Return runs the search.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("Edit3"))->text(), QStringLiteral("2022"));
    QCOMPARE(page->findChild<QTableWidget *>(QStringLiteral("sgrid3"))->rowCount(), 2);
    // Neither the hidden death page nor the household page took any of the keys.
    QCOMPARE(deathPage->findChild<QLineEdit *>(QStringLiteral("Edit5"))->text(), QStringLiteral("123"));
    QWidget *household = window.pages()->widget(MainWindow::tc_ahlibaru);
    QVERIFY(household->findChild<QLineEdit *>(QStringLiteral("e_ic"))->text().isEmpty());

    // A page without a field to take the keys leaves none with a hidden page.
    window.findChild<QAction *>(QStringLiteral("Rectangle27"))->trigger();
    // Whatever holds the focus after this switch must be visible, or nothing holds it.
    QVERIFY(!QApplication::focusWidget() || QApplication::focusWidget()->isVisible());
}

void TestDeathPurgePage::clerkPurgesWithTheKeyboard()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.list(QStringLiteral("2023"));
    // After a keyboard search the focus stays on Cari Data.
    QCOMPARE(d.page->focusWidget(), d.w<QPushButton>("bt_del_mati"));
    // Tab passes through the grid, not from cell to cell.
    QTest::keyClick(d.page->focusWidget(), Qt::Key_Tab);
    QCOMPARE(d.page->focusWidget(), d.grid());
    // One Tab leaves the grid whatever the current cell is.
    QTest::keyClick(d.grid(), Qt::Key_Tab);
    QCOMPARE(d.page->focusWidget(), d.w<QPushButton>("bt_del_old"));
    d.messages.scriptAnswers({true});
    // Return on the focused Padam asks the scripted question and purges 2023.
    QTest::keyClick(d.page->focusWidget(), Qt::Key_Return);
    QCOMPARE(d.messages.last(), QStringLiteral("Rokod Data Kematian 2023 Telah Dipadamkan..."));
    QCOMPARE(deathsOf(d.t.db(), QStringLiteral("2023")).size(), 0);
}

// Creates the application object and runs every slot once per backend row.
QTEST_MAIN(TestDeathPurgePage)
#include "tst_deathpurgepage.moc"
