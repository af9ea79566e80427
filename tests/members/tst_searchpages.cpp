/*
 * Qt Test cases drive the member search page and the heir search page of the main window, acting
 * as a logged-in clerk: they type into the three-letter field, press CARI and click or arrow
 * through the result grids. Desk builds on PageDesk to seed the database, log in, and offer search
 * and clickRow. The free helpers column, rowCells and headers read a QTableWidget's texts back as
 * QStringLists for comparison. Data-driven tests run once per page, with that page's widget names
 * in each data row. Every test builds its own Desk, so no widget or database state carries over
 * between tests.
 */
#include "app/mainwindow.h"
#include "core/datetext.h"
#include "searchtestdata.h"
#include "support/pagedesk.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

using namespace searchtest;

namespace {
// The two no-match messages that noMatchEmptiesBothGrids expects from the member page and from the
// heir page. They are compared whole, so the trailing dots count.
const QString NoHead = QStringLiteral("Tiada Nama Ketua Rumah ini..");
const QString NoHeir = QStringLiteral("Tiada Nama Waris ini..");

// The shown, active main window of a level "3" clerk on the small register.
struct Desk : PageDesk<> {
    // fill seeds the register before logIn runs, so the window opened by the login already sees
    // the seeded rows. ok keeps whether the window became active, and every test asserts it before
    // relying on focus or key events.
    explicit Desk(const QString &backend) : PageDesk(backend)
    {
        fill(db());
        logIn(QStringLiteral("3"));
        ok = active;
    }

    // Types the letters into the focused field and presses "CARI" with Enter.
    void search(const char *edit, const char *button, const QString &letters) const
    {
        auto *field = w<QLineEdit>(edit);
        field->setFocus();
        // selectAll followed by one Backspace clears whatever an earlier search left, so repeated
        // searches on one page each start from an empty field.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, letters);
        // Tab is used instead of a direct click, so this also checks that the button follows the
        // field and is enabled. A disabled button takes no focus, so the QVERIFY fails with fewer
        // than three letters. A failed QVERIFY only returns from search, but the failure is still
        // recorded for the running test.
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(w<QWidget>(button)->hasFocus());
        QTest::keyClick(w<QWidget>(button), Qt::Key_Return);
    }

    // Mouse events for a table go to its viewport, so the click lands at the centre of the row's
    // column-1 cell inside the viewport. The row must exist, because item returns null for a
    // missing cell.
    void clickRow(const char *grid, int row) const
    {
        auto *g = w<QTableWidget>(grid);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(row, 1)).center());
    }

    // Set only by the constructor, from the window's active state.
    bool ok = false;
};

// Reads column c top to bottom. With sort set the list is sorted, so a comparison holds whatever
// row order the grid uses. Every cell must hold an item.
QStringList column(const QTableWidget *g, int c, bool sort = false)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->item(r, c)->text();
    if (sort)
        out.sort();
    return out;
}

// Reads every cell of row r, left to right, in header order.
QStringList rowCells(const QTableWidget *g, int r)
{
    QStringList out;
    for (int c = 0; c < g->columnCount(); ++c)
        out << g->item(r, c)->text();
    return out;
}

// Reads the header text of each column. Each column must have a horizontal header item.
QStringList headers(const QTableWidget *g)
{
    QStringList out;
    for (int c = 0; c < g->columnCount(); ++c)
        out << g->horizontalHeaderItem(c)->text();
    return out;
}
} // namespace

class TestSearchPages : public QObject {
    Q_OBJECT
private slots:
    // Global data from TestDatabase::addBackendRows, which Qt Test combines with each test's own
    // data rows.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void pagesStartEmpty_data();
    void pagesStartEmpty();
    void threeLettersEnableCari_data();
    void threeLettersEnableCari();
    void memberSearchListsHeadsAndTheirHeirs();
    void heirSearchListsHeirsAndTheirHouseholds();
    void noMatchEmptiesBothGrids_data();
    void noMatchEmptiesBothGrids();
    void pageChangeEmptiesMemberSearchOnly();
};

// Each row names the menu button that shows the page and the page's object name. It also gives the
// static texts and the widget names, in the orders the column comments give.
void TestSearchPages::pagesStartEmpty_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QStringList>("texts"); // heading, field label, upper label, lower label
    QTest::addColumn<QStringList>("names"); // field, button, upper grid, lower grid, lower label
    QTest::addColumn<QStringList>("upperHeaders");
    // The six upper-grid headers shared by both pages. Note the trailing blank in "STATUS ", which
    // is compared exactly.
    const QStringList six{"NO KP", "NAMA", "ALAMAT RUMAH", "NO AHLI", "STATUS ", "Trk Daftar"};
    QTest::newRow("member search") << "Rectangle19"
                                   << "tc_cari"
                                   << QStringList{"CARI AHLI BERDASARKAN 3 ABJAD MULA NAMA",
                                                  " NAMA AHLI (3 Abjad mula)",
                                                  "Klik di atas row untuk maklumat terperinci",
                                                  "Maklumat Semua Ahli Keluarga Ahli"}
                                   << QStringList{"Edit2", "Button2", "strgrd1", "strgrd2", "lb_keluarga"}
                                   << six;
    // The heir grid has a seventh upper column with a blank header.
    QTest::newRow("heir search") << "Rectangle37"
                                 << "tc_cariwaris"
                                 << QStringList{"CARI WARIS BERDASARKAN 3 ABJAD MULA NAMA",
                                                " NAMA WARIS (3 Abjad mula)",
                                                "Klik di atas row untuk maklumat terperinci",
                                                "Maklumat Semua Ahli Keluarga Ahli"}
                                 << QStringList{"e_3abjad", "bt_carisemua", "grid_nama", "grid_waris",
                                                "Label104"}
                                 << six + QStringList{""};
}

void TestSearchPages::pagesStartEmpty()
{
    QFETCH(QString, button);
    QFETCH(QString, pageName);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, names);
    QFETCH(QStringList, upperHeaders);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    // The value open returns is compared by object name, which proves the button leads to the
    // expected stacked page.
    QCOMPARE(d.open(qPrintable(button))->objectName(), pageName);
    QCOMPARE(d.w<QLabel>(qPrintable(pageName + "_heading"))->text(), texts[0]);
    // Collecting every label under the page finds each expected text wherever it sits, and
    // QVERIFY2 prints any text that is missing.
    QStringList labels;
    for (QLabel *l : d.page->findChildren<QLabel *>())
        labels << l->text();
    for (const QString &text : texts)
        QVERIFY2(labels.contains(text), qPrintable(text));
    QCOMPARE(d.w<QLabel>(qPrintable(names[4]))->text(), texts[3]);
    auto *field = d.w<QLineEdit>(qPrintable(names[0]));
    // The limit of 3 matches the three-letter search. A fourth key is ignored, as
    // threeLettersEnableCari shows.
    QCOMPARE(field->maxLength(), 3);
    QVERIFY(field->text().isEmpty());
    auto *cari = d.w<QPushButton>(qPrintable(names[1]));
    QCOMPARE(cari->text(), QStringLiteral("CARI"));
    QVERIFY(!cari->isEnabled());
    auto *upper = d.w<QTableWidget>(qPrintable(names[2]));
    auto *lower = d.w<QTableWidget>(qPrintable(names[3]));
    QCOMPARE(headers(upper), upperHeaders);
    QCOMPARE(headers(lower), QStringList({"NO KP", "NAMA", "PERTALIAN"}));
    for (QTableWidget *g : {upper, lower}) {
        QCOMPARE(g->rowCount(), 0);
        QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
    // Only the heir page's upper grid has seven columns, and the test expects its last one to be 1
    // pixel wide.
    if (upper->columnCount() == 7)
        QCOMPARE(upper->columnWidth(6), 1);
    // Tab goes field, button, upper grid, lower grid.
    cari->setEnabled(true);
    QStringList order;
    QWidget *at = field;
    // Walks the focus chain from the field and skips widgets without Qt::TabFocus, such as labels.
    // It records the next four tab stops, which must equal names[0] to names[3]: field, button,
    // upper grid, lower grid.
    for (int i = 0; i < 4; ++i, at = at->nextInFocusChain()) {
        while (!(at->focusPolicy() & Qt::TabFocus))
            at = at->nextInFocusChain();
        order << at->objectName();
    }
    QCOMPARE(order, names.mid(0, 4));
}

void TestSearchPages::threeLettersEnableCari_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("cari");
    QTest::newRow("member search") << "Rectangle19"
                                   << "Edit2"
                                   << "Button2";
    QTest::newRow("heir search") << "Rectangle37"
                                 << "e_3abjad"
                                 << "bt_carisemua";
}

void TestSearchPages::threeLettersEnableCari()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, cari);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    d.open(qPrintable(button));
    auto *edit = d.w<QLineEdit>(qPrintable(field));
    QWidget *search = d.w<QWidget>(qPrintable(cari));
    edit->setFocus();
    // Two letters leave CARI disabled. The third letter enables it.
    QTest::keyClicks(edit, QStringLiteral("al"));
    QVERIFY(!search->isEnabled());
    QTest::keyClick(edit, Qt::Key_I);
    QVERIFY(search->isEnabled());
    // Lower-case keys were sent, yet the field holds upper case.
    QCOMPARE(edit->text(), QStringLiteral("ALI"));
    QTest::keyClick(edit, Qt::Key_S); // a fourth letter is not taken
    QCOMPARE(edit->text(), QStringLiteral("ALI"));
    // Dropping back to two letters disables CARI again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(!search->isEnabled());
    QTest::keyClick(edit, Qt::Key_Return); // nothing to search yet
    QVERIFY(d.messages.messages().isEmpty());
}

void TestSearchPages::memberSearchListsHeadsAndTheirHeirs()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    d.open("Rectangle19");
    auto *heads = d.w<QTableWidget>("strgrd1");
    auto *family = d.w<QTableWidget>("strgrd2");

    // The lower-case input is upper-cased by the field, so this searches for names beginning with
    // ALI.
    d.search("Edit2", "Button2", QStringLiteral("ali"));
    QVERIFY(d.messages.messages().isEmpty());
    QCOMPARE(heads->rowCount(), 1); // not MOHD ALI, not the head without a household
    // The six cells follow the headers. The registration date goes through DateText::shortDate, so
    // the expectation follows that format.
    QCOMPARE(rowCells(heads, 0), QStringList({AliasIc, "ALIAS BIN OMAR", "LOT 1 KG BUKIT TAMBIRAH",
                                              "K0000057", "AKTIF", DateText::shortDate(QDate(2024, 3, 1))}));
    // The first row is selected right after the search, so the lower grid already lists that
    // head's household.
    QCOMPARE(heads->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(heads->selectionModel()->selectedRows().first().row(), 0);
    QCOMPARE(column(family, 0, true), QStringList({AliIc, SitiIc})); // the head is not listed
    QCOMPARE(column(family, 2, true), QStringList({"ANAK", "ISTERI"}));

    // A wildcard typed by the clerk; a click shows that row's household.
    d.search("Edit2", "Button2", QStringLiteral("%AL"));
    QCOMPARE(column(heads, 1, true),
             QStringList({"ALIAS BIN OMAR", "MOHD ALI BIN HASSAN", "O'ALI BIN SAMAD"}));
    // Rows are located by IC rather than by position, which keeps the clicks correct whatever
    // order the grid shows.
    d.clickRow("strgrd1", int(column(heads, 0).indexOf(MohdIc)));
    QCOMPARE(column(family, 1), QStringList{"ALIYA BINTI MOHD"});
    // A head whose household has no other members leaves the lower grid empty after the click.
    d.clickRow("strgrd1", int(column(heads, 0).indexOf(OaliIc)));
    QCOMPARE(family->rowCount(), 0);
    // A quote is a letter like any other.
    d.search("Edit2", "Button2", QStringLiteral("O'A"));
    // Only the one name beginning with O'A is listed, and no message is raised.
    QCOMPARE(column(heads, 1), QStringList{"O'ALI BIN SAMAD"});
    QVERIFY(d.messages.messages().isEmpty());
}

void TestSearchPages::heirSearchListsHeirsAndTheirHouseholds()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    d.open("Rectangle37");
    auto *heirs = d.w<QTableWidget>("grid_nama");
    auto *family = d.w<QTableWidget>("grid_waris");
    auto *label = d.w<QLabel>("Label104");

    d.search("e_3abjad", "bt_carisemua", QStringLiteral("ALI"));
    QVERIFY(d.messages.messages().isEmpty());
    // Sorted by name; the heir of a head without a household is not found.
    QCOMPARE(column(heirs, 1), QStringList({"ALI BIN ALIAS", "ALIYA BINTI MOHD"}));
    // Heir rows carry a seventh cell, the IC of the head they belong to. ALIYA's row ends with
    // MohdIc.
    QCOMPARE(rowCells(heirs, 1),
             QStringList({AliyaIc, "ALIYA BINTI MOHD", "LOT 2 JALAN MASJID", "K0000058", "TIDAK AKTIF",
                          DateText::shortDate(QDate(2024, 3, 1)), MohdIc}));
    // The first heir is selected after the search, and the label names that heir.
    QCOMPARE(heirs->selectionModel()->selectedRows().first().row(), 0);
    QCOMPARE(label->text(), QStringLiteral("Berikut Semua Ahli Keluarga Waris ALI BIN ALIAS"));
    QCOMPARE(column(family, 0, true), QStringList({AliasIc, SitiIc})); // the head, not the heir

    // Clicking row 1 switches the label and lower grid to ALIYA's household. Its only listed
    // member is the head MOHD, with relationship KETUA.
    d.clickRow("grid_nama", 1);
    QCOMPARE(label->text(), QStringLiteral("Berikut Semua Ahli Keluarga Waris ALIYA BINTI MOHD"));
    QCOMPARE(rowCells(family, 0), QStringList({MohdIc, "MOHD ALI BIN HASSAN", "KETUA"}));
    QCOMPARE(family->rowCount(), 1);
    // The keyboard moves through the rows as clicks do.
    heirs->setFocus();
    // Up from row 1 goes back to row 0, and the label follows the current row just as it follows
    // clicks.
    QTest::keyClick(heirs, Qt::Key_Up);
    QCOMPARE(label->text(), QStringLiteral("Berikut Semua Ahli Keluarga Waris ALI BIN ALIAS"));
}

void TestSearchPages::noMatchEmptiesBothGrids_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("names"); // field, button, upper grid, lower grid
    QTest::addColumn<QString>("message");
    QTest::newRow("member search") << "Rectangle19" << QStringList{"Edit2", "Button2", "strgrd1", "strgrd2"}
                                   << NoHead;
    QTest::newRow("heir search") << "Rectangle37"
                                 << QStringList{"e_3abjad", "bt_carisemua", "grid_nama", "grid_waris"}
                                 << NoHeir;
}

void TestSearchPages::noMatchEmptiesBothGrids()
{
    QFETCH(QString, button);
    QFETCH(QStringList, names);
    QFETCH(QString, message);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    d.open(qPrintable(button));
    d.search(qPrintable(names[0]), qPrintable(names[1]), QStringLiteral("ALI"));
    // A matching search fills both grids first, so the zero counts later prove that the grids were
    // emptied rather than never filled.
    QVERIFY(d.w<QTableWidget>(qPrintable(names[2]))->rowCount() > 0);
    QVERIFY(d.w<QTableWidget>(qPrintable(names[3]))->rowCount() > 0);
    // Label104 exists only on the heir page. On the member page findChild returns null and the
    // label check is skipped.
    auto *label = d.page->findChild<QLabel *>(QStringLiteral("Label104"));
    const QString labelBefore = label ? label->text() : QString();

    d.search(qPrintable(names[0]), qPrintable(names[1]), QStringLiteral("ZZZ"));
    // Exactly one message is recorded, and it is the page's own no-match text from the data row.
    QCOMPARE(d.messages.texts(), QStringList{message});
    QCOMPARE(d.w<QTableWidget>(qPrintable(names[2]))->rowCount(), 0);
    QCOMPARE(d.w<QTableWidget>(qPrintable(names[3]))->rowCount(), 0);
    if (label)
        QCOMPARE(label->text(), labelBefore); // keeps its last text
}

void TestSearchPages::pageChangeEmptiesMemberSearchOnly()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.ok);
    // Each page pointer is kept, so that assigning it to d.page later makes the w lookups search
    // that page.
    QWidget *heirPage = d.open("Rectangle37");
    d.search("e_3abjad", "bt_carisemua", QStringLiteral("ALI"));
    QWidget *memberPage = d.open("Rectangle19");
    d.search("Edit2", "Button2", QStringLiteral("ALI"));
    // ALI finds ALIAS BIN OMAR, whose household lists two members.
    QCOMPARE(d.w<QTableWidget>("strgrd2")->rowCount(), 2);

    // Opening a third page clears the member search: its field and both grids are emptied. The
    // heir page keeps its field, grids and label.
    d.open("Rectangle27");
    d.page = memberPage;
    QVERIFY(d.w<QLineEdit>("Edit2")->text().isEmpty());
    QCOMPARE(d.w<QTableWidget>("strgrd1")->rowCount(), 0);
    QCOMPARE(d.w<QTableWidget>("strgrd2")->rowCount(), 0);
    QVERIFY(d.w<QWidget>("Button2")->isEnabled()); // keeps its state
    d.page = heirPage;
    QCOMPARE(d.w<QLineEdit>("e_3abjad")->text(), QStringLiteral("ALI"));
    QCOMPARE(d.w<QTableWidget>("grid_nama")->rowCount(), 2);
    QCOMPARE(d.w<QTableWidget>("grid_waris")->rowCount(), 2);
    QCOMPARE(d.w<QLabel>("Label104")->text(),
             QStringLiteral("Berikut Semua Ahli Keluarga Waris ALI BIN ALIAS"));
}

QTEST_MAIN(TestSearchPages)
#include "tst_searchpages.moc"
