/*
 * Tests the arrears features against each database backend: the years a household owes, the
 * filtered arrears list, its PDF and workbook exports, the reminder letters, who may open these
 * windows, the household id in the ledger, the schema upgrade that adds it, and the household
 * history window. Most cases build a Desk. It fixes the clock at 3 June 2025, fills in seven
 * households that cover each arrears case, and logs the main window in at a chosen level. The
 * cases then drive the real widgets by object name and read back grids, messages and the files
 * written to a temporary folder. Unless a case sets another fee, the yearly renewal fee is 50, so
 * each expected amount is years owed times 50.
 */
#include "app/mainwindow.h"
#include "core/datetext.h"
#include "db/schema.h"
#include "members/registerstore.h"
#include "members/registertestdata.h"
#include "reports/arrearslist.h"
#include "reports/arrearswindow.h"
#include "reports/householdhistorywindow.h"
#include "reports/reportpreview.h"
#include "support/loggedinwindow.h"
#include "support/pdftext.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "core/xlsxreader.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace registertest;

namespace {
// The working year of every case: households paid for 2025 owe nothing.
constexpr int Year = 2025;

// One household, holding the values its account row and its head's member row both draw on. An
// empty tahunyuran is bound as it is and stands for a household that has never paid.
struct Household {
    int id;
    // All fields are plain C strings, bound as query values. tahunyuran is the last fee year paid
    // and tarikhdaftar the ISO registration date from which a never-paid household owes.
    const char *noahli, *ic, *nama, *tahunyuran, *status, *bandar, *tarikhdaftar;
};

// Paid up, one year behind, several years behind, never paid, inactive, paid ahead, long behind.
const Household households[] = {
    {1, "K0000001", "700101-10-0001", "ALI BIN ABU", "2025", "AKTIF", "BANTING", "2019-02-01"},
    {2, "K0000002", "700101-10-0002", "BAKAR BIN SALLEH", "2024", "AKTIF", "KAJANG", "2019-02-01"},
    {3, "K0000003", "700101-10-0003", "CHONG AH KAU", "2021", "AKTIF", "BANTING", "2019-02-01"},
    {4, "K0000004", "700101-10-0004", "DOL BIN SAMAD", "", "AKTIF", "KAJANG", "2023-05-01"},
    {5, "K0000005", "700101-10-0005", "EMBONG BIN ALI", "2022", "TIDAK AKTIF", "KAJANG", "2019-02-01"},
    {6, "K0000006", "700101-10-0006", "FARID BIN OMAR", "2026", "AKTIF", "BANTING", "2019-02-01"},
    {7, "K0000007", "700101-10-0007", "GHANI BIN HASSAN", "2015", "TIDAK AKTIF", "BANTING", "2010-06-01"},
};

// Writes one akaun row and one ahli head row per household. The remaining columns are made up from
// the id: household 4 gets phone 01234564, address LOT 4 JALAN MAWAR and postcode 43004, which the
// list and letter cases expect back.
void addHouseholds(const Database &db)
{
    for (const Household &h : households) {
        // lastyuran is the same fixed date for every household, so only tahunyuran and
        // tarikhdaftar decide what each one owes.
        db.exec(QStringLiteral(
                    "insert into akaun (id, iclink, noahli, notelefon, alamatrumah, bandar, poskod, "
                    "lastyuran, tahunyuran, statuskeahlianid, tarikhdaftar) values (?,?,?,?,?,?,?,?,?,?,?)"),
                {h.id, h.ic, h.noahli, QStringLiteral("0123456%1").arg(h.id),
                 QStringLiteral("LOT %1 JALAN MAWAR").arg(h.id), h.bandar, QStringLiteral("4300%1").arg(h.id),
                 QStringLiteral("01/02/2020"), h.tahunyuran, h.status, h.tarikhdaftar});
        // Each head is their own household's KETUA, and icketua points back at their own IC.
        db.exec(QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) "
                               "values (?,?,?,?,?)"),
                {h.ic, h.id, h.nama, QStringLiteral("KETUA"), h.ic});
    }
}

// The main window of a user of `level` on the households above, the working year 2025.
struct Desk {
    // The clock is set first, so the window is built on 3 June 2025. The households go in before
    // the window's entries are enabled for the level, and the output folder points at the
    // temporary directory so each exported file can be found by name.
    explicit Desk(const QString &backend, const QString &level = QStringLiteral("2"))
        : clock(Year, 6, 3), desk(backend, level)
    {
        // The households are inserted through the window's own database connection, so the list
        // and history windows read exactly these rows.
        addHouseholds(desk.db());
        // Every PDF and workbook the window writes lands in this per-case folder, which is removed
        // with the Desk.
        desk.context().settings.outputFolder = dir.path();
        desk.context().settings.societyName = QStringLiteral("Tabung Khairat Bukit Tambirah");
        desk.context().settings.societyPostcode = QStringLiteral("42700");
        desk.context().settings.societyTown = QStringLiteral("BANTING");
        // Level "2" is the default because it is one of the two levels the list opens for (see
        // whoMayOpenIt).
        desk.window().enableEntriesForLevel(level);
    }

    // Opens the list the way a clerk does, through the menu action. It then returns the window
    // found by object name, or null if the window refused to open.
    ArrearsWindow *openList()
    {
        desk.window().findChild<QAction *>(QStringLiteral("MenuItemTertunggak"))->trigger();
        return desk.window().findChild<ArrearsWindow *>(QStringLiteral("SenaraiYuranTertunggak"));
    }

    // Finds a named descendant of type T, and aborts the whole run with qFatal rather than letting
    // a case dereference a null pointer.
    template <typename T> static T *in(QWidget *w, const char *name)
    {
        T *found = w->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }

    // Reads the text of column c in every row, top to bottom, so a whole column can be compared
    // with one QCOMPARE.
    static QStringList column(QTableWidget *grid, int c)
    {
        QStringList values;
        for (int r = 0; r < grid->rowCount(); ++r)
            values << grid->item(r, c)->text();
        return values;
    }

    // Members are built in the order they are declared and destroyed in reverse. So the clock is
    // fixed before the window exists and outlives it, and the folder outlives the window that
    // writes into it.
    TestClock clock;
    QTemporaryDir dir;
    LoggedInWindow desk;
};

// Page sizes come back from the PDF as floating values. One unit of slack lets 297 × 210 match A4
// landscape, and 210 × 297 match A4 portrait, in millimetres.
bool near(double a, double b)
{
    return qAbs(a - b) < 1.0;
}
} // namespace

class TestArrears : public QObject {
    Q_OBJECT
private slots:
    // Global data rows: Qt Test runs every test function once per backend row added here.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void feeSettings_data();
    void feeSettings();
    void yearsOwed_data();
    void yearsOwed();
    void listAndFilters_data();
    void listAndFilters();
    void listPdfAndWorkbook();
    void listReadAgainWhenOpenedAgain();
    void lettersOnePagePerHousehold();
    void oneLetterForTheChosenHousehold();
    void whoMayOpenIt_data();
    void whoMayOpenIt();
    void ledgerNamesTheHousehold();
    void upgradeAddsTheColumn();
    void householdHistory();
    void historyFromTheUpdatePage();
};

// Each row writes the two keys to an ini file, or leaves a key out, and compares the stored text
// of the fee that AppSettings reads back. Defaults are 50 for renewal and 60 for activation.
void TestArrears::feeSettings_data()
{
    QTest::addColumn<QString>("renewal"); // as written in the file; "-" leaves the key out
    QTest::addColumn<QString>("activation");
    QTest::addColumn<QString>("renewalRead");
    QTest::addColumn<QString>("activationRead");
    QTest::newRow("defaults") << "-"
                              << "-"
                              << "50"
                              << "60";
    // Both keys set to valid amounts: 45.50 is kept, but its stored text drops the trailing zero
    // and reads 45.5.
    QTest::newRow("set") << "45.50"
                         << "70"
                         << "45.5"
                         << "70";
    // A currency prefix or a decimal comma does not parse, so each fee falls back to its default.
    QTest::newRow("not a number keeps the default") << "RM50"
                                                    << "60,00"
                                                    << "50"
                                                    << "60";
    // A fee of zero or less is refused in the same way as text that is not a number.
    QTest::newRow("zero or less keeps the default") << "0"
                                                    << "-5"
                                                    << "50"
                                                    << "60";
}

void TestArrears::feeSettings()
{
    QFETCH(QString, renewal);
    QFETCH(QString, activation);
    QFETCH(QString, renewalRead);
    QFETCH(QString, activationRead);
    // The folder is new for each row, so an ini file left by an earlier row cannot leak into this
    // one.
    QTemporaryDir dir;
    const QString ini = dir.filePath("khairat.ini");
    {
        // The QSettings object lives only inside this block. Its destructor writes the file before
        // AppSettings::load reads it.
        QSettings s(ini, QSettings::IniFormat);
        if (renewal != QLatin1String("-"))
            s.setValue("fees/renewal", renewal);
        if (activation != QLatin1String("-"))
            s.setValue("fees/activation", activation);
    }
    const AppSettings settings = AppSettings::load(ini);
    QCOMPARE(settings.feeRenewal.toDb(), renewalRead);
    QCOMPARE(settings.feeActivation.toDb(), activationRead);
}

// Each row gives the last fee year paid, the registration date, the expected count of years owed
// in 2025, and the wording of those years. Paid-up and paid-ahead households owe nothing and get
// empty text.
void TestArrears::yearsOwed_data()
{
    QTest::addColumn<QString>("tahunyuran");
    QTest::addColumn<QString>("tarikhdaftar");
    QTest::addColumn<int>("years");
    QTest::addColumn<QString>("text");
    QTest::newRow("paid up") << "2025"
                             << "2019-01-01" << 0 << "";
    QTest::newRow("paid ahead") << "2026"
                                << "2019-01-01" << 0 << "";
    QTest::newRow("one year") << "2024"
                              << "2019-01-01" << 1 << "2025";
    // Two years are joined with "dan" and no comma.
    QTest::newRow("two years") << "2023"
                               << "2019-01-01" << 2 << "2024 dan 2025";
    // Up to four years, all but the last are comma-separated and the last is joined with "dan":
    // 2021 paid leaves 2022 to 2025.
    QTest::newRow("four years") << "2021"
                                << "2019-01-01" << 4 << "2022, 2023, 2024 dan 2025";
    // Five years or more are written as a range: 2020 paid leaves 2021 hingga 2025, five years.
    QTest::newRow("five years and more") << "2020"
                                         << "2019-01-01" << 5 << "2021 hingga 2025";
    // With no fee year, the debt runs from the registration year: registered in 2023 gives 2023,
    // 2024 and 2025, three years.
    QTest::newRow("never paid, from registration") << ""
                                                   << "2023-05-01" << 3 << "2023, 2024 dan 2025";
    // A blank of spaces counts as no year. Registration earlier this year still owes this year.
    QTest::newRow("no year, registered this year") << " "
                                                   << "2025-01-02" << 1 << "2025";
    // With neither a fee year nor a registration date, only the working year is owed.
    QTest::newRow("no year, no registration date") << ""
                                                   << "" << 1 << "2025";
    // "25" is not taken as a year, so the registration year 2024 decides: 2024 and 2025, two
    // years.
    QTest::newRow("a fee year that is no year") << "25"
                                                << "2024-03-01" << 2 << "2024 dan 2025";
}

void TestArrears::yearsOwed()
{
    QFETCH(QString, tahunyuran);
    QFETCH(QString, tarikhdaftar);
    QFETCH(int, years);
    QFETCH(QString, text);
    // owing gives the first year owed and the count. yearsText turns that pair into the wording
    // the list and the letters print.
    const ArrearsList::Row row = ArrearsList::owing(tahunyuran, tarikhdaftar, Year);
    QCOMPARE(row.yearsOwed, years);
    QCOMPARE(ArrearsList::yearsText(row.firstOwed, row.yearsOwed), text);
}

// With a fee of 50, the full list is K0000007 at 10 years (500.00), K0000003 at 4 (200.00),
// K0000004 and K0000005 at 3 each (150.00) and K0000002 at 1 (50.00), totalling 1,050.00. K0000001
// and K0000006 never appear. The two 3-year households are ordered by member number.
void TestArrears::listAndFilters_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("minYears");
    QTest::addColumn<QString>("town");
    QTest::addColumn<QString>("fee"); // fees/renewal
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("amounts");
    // The total is checked as shown, with a thousands separator and two decimals.
    QTest::addColumn<QString>("total");
    // Most years owed first, then by member number.
    QTest::newRow("all") << "SEMUA" << 1 << "SEMUA"
                         << "50" << QStringList{"K0000007", "K0000003", "K0000004", "K0000005", "K0000002"}
                         << QStringList{"500.00", "200.00", "150.00", "150.00", "50.00"} << "1,050.00";
    // Active only drops K0000007 and K0000005: 200 + 150 + 50 = 400.00.
    QTest::newRow("active only") << "AKTIF" << 1 << "SEMUA"
                                 << "50" << QStringList{"K0000003", "K0000004", "K0000002"}
                                 << QStringList{"200.00", "150.00", "50.00"} << "400.00";
    QTest::newRow("inactive only") << "TIDAK AKTIF" << 1 << "SEMUA"
                                   << "50" << QStringList{"K0000007", "K0000005"}
                                   << QStringList{"500.00", "150.00"} << "650.00";
    // A minimum of three years drops only K0000002, which owes one year: 1,050 − 50 = 1,000.00.
    QTest::newRow("at least three years")
        << "SEMUA" << 3 << "SEMUA"
        << "50" << QStringList{"K0000007", "K0000003", "K0000004", "K0000005"}
        << QStringList{"500.00", "200.00", "150.00", "150.00"} << "1,000.00";
    // KAJANG keeps households 2, 4 and 5, reordered by years owed: 150 + 150 + 50 = 350.00.
    QTest::newRow("one town") << "SEMUA" << 1 << "KAJANG"
                              << "50" << QStringList{"K0000004", "K0000005", "K0000002"}
                              << QStringList{"150.00", "150.00", "50.00"} << "350.00";
    // Active, at least two years and KAJANG together leave only K0000004. K0000002 is active in
    // KAJANG but owes one year.
    QTest::newRow("all filters") << "AKTIF" << 2 << "KAJANG"
                                 << "50" << QStringList{"K0000004"} << QStringList{"150.00"} << "150.00";
    // No household owes eleven years, so the grid is empty and the total reads 0.00.
    QTest::newRow("nobody") << "AKTIF" << 11 << "SEMUA"
                            << "50" << QStringList{} << QStringList{} << "0.00";
    // At 45.50 a year with at least four years: 10 × 45.50 = 455.00 and 4 × 45.50 = 182.00,
    // totalling 637.00.
    QTest::newRow("another yearly fee")
        << "SEMUA" << 4 << "SEMUA"
        << "45.50" << QStringList{"K0000007", "K0000003"} << QStringList{"455.00", "182.00"} << "637.00";
}

// The list as the clerk sees it: filters chosen in the window, "PAPAR", the grid read back.
void TestArrears::listAndFilters()
{
    QFETCH(QString, status);
    QFETCH(int, minYears);
    QFETCH(QString, town);
    QFETCH(QString, fee);
    QFETCH(QStringList, members);
    QFETCH(QStringList, amounts);
    QFETCH(QString, total);
    // A fresh Desk per row, so filters and settings from an earlier row cannot carry over.
    Desk d(KHAIRAT_BACKEND());
    // The fee is changed in the live settings after the Desk is built but before the list opens.
    // The list takes the fee from these settings when it computes amounts.
    d.desk.context().settings.feeRenewal = Money::parse(fee);
    ArrearsWindow *w = d.openList();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("SENARAI YURAN TERTUNGGAK"));
    auto *towns = Desk::in<QComboBox>(w, "c_bandartunggak");
    // Three entries: SEMUA first, then the two towns found among the households.
    QCOMPARE(towns->count(), 3);
    QCOMPARE(towns->itemText(0), QStringLiteral("SEMUA"));
    QCOMPARE(towns->itemText(1), QStringLiteral("BANTING"));
    Desk::in<QComboBox>(w, "c_statustunggak")->setCurrentText(status);
    Desk::in<QSpinBox>(w, "sp_mintahun")->setValue(minYears);
    towns->setCurrentText(town);
    // The filters take effect only when PAPAR is clicked; setting the combos and spin box alone is
    // not checked to refresh the grid.
    QTest::mouseClick(Desk::in<QPushButton>(w, "bt_papar"), Qt::LeftButton);

    auto *grid = Desk::in<QTableWidget>(w, "sg_tertunggak");
    QCOMPARE(Desk::column(grid, 0), members);
    // Column 9 holds the amount owed. Columns 6 to 8 hold the last fee year, the years text and
    // the count, as the full rows below show.
    QCOMPARE(Desk::column(grid, 9), amounts);
    QCOMPARE(
        Desk::in<QLabel>(w, "l_jumlahtunggak")->text(),
        QStringLiteral("Jumlah isi rumah : %1     Jumlah tertunggak : RM %2").arg(members.size()).arg(total));
    // The letters button is enabled only when the list has at least one household.
    QCOMPARE(Desk::in<QPushButton>(w, "bt_surat")->isEnabled(), !members.isEmpty());
    // A filtered list, even an empty one, shows no message to the clerk.
    QVERIFY(d.desk.messages().texts().isEmpty());

    // Each row in full, for the two rows every filter keeps apart.
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << grid->item(r, c)->text();
        // The never-paid household shows TIADA as its last fee year, and its years are counted
        // from registration in 2023.
        if (cells[0] == QLatin1String("K0000004"))
            QCOMPARE(cells,
                     (QStringList{"K0000004", "DOL BIN SAMAD", "LOT 4 JALAN MAWAR", "KAJANG", "01234564",
                                  "AKTIF", "TIADA", "2023, 2024 dan 2025", "3", amounts[r]}));
        // The long-overdue inactive household shows its status and the 2016 hingga 2025 range over
        // ten years.
        if (cells[0] == QLatin1String("K0000007"))
            QCOMPARE(cells,
                     (QStringList{"K0000007", "GHANI BIN HASSAN", "LOT 7 JALAN MAWAR", "BANTING", "01234567",
                                  "TIDAK AKTIF", "2015", "2016 hingga 2025", "10", amounts[r]}));
    }
}

// The list as PDF (landscape, one row per household, the totals) and as a workbook of the same rows.
void TestArrears::listPdfAndWorkbook()
{
    // The list is exported unfiltered, so it holds the five owing households and the 1,050.00
    // total.
    Desk d(KHAIRAT_BACKEND());
    ArrearsWindow *w = d.openList();
    QVERIFY(w);
    QTest::mouseClick(Desk::in<QPushButton>(w, "bt_pdf"), Qt::LeftButton);
    // The file name carries the working year. The message names the full path.
    const QString pdfFile = d.dir.filePath("Senarai_yuran_tertunggak_2025.pdf");
    QCOMPARE(d.desk.messages().last(), QStringLiteral("Senarai disimpan dalam PDF.  NAMA FAIL : ") + pdfFile);
    const PdfText pdf = PdfText::read(pdfFile);
    QCOMPARE(pdf.pages.size(), 1);
    // The list prints on a single A4 landscape page.
    QVERIFY(near(pdf.pages[0].width(), 297) && near(pdf.pages[0].height(), 210));
    const QString text = pdf.pageText(1);
    QVERIFY2(text.contains("SENARAI YURAN TERTUNGGAK"), qPrintable(text));
    QVERIFY2(text.contains("Jumlah isi rumah : 5"), qPrintable(text));
    QVERIFY2(text.contains("Jumlah tertunggak : RM 1,050.00"), qPrintable(text));
    // Each household on one line, in the order of the list.
    const PdfWord *chong = pdf.find("K0000003");
    QVERIFY(chong);
    const QStringList line = pdf.lineOf(*chong);
    QCOMPARE(line.first(), QStringLiteral("2"));
    QVERIFY2(line.contains("CHONG") && line.contains("200.00") && line.contains("2022,") &&
                 line.contains("4"),
             qPrintable(line.join(' ')));
    // Vertical positions confirm the list order: K0000007 above K0000003, and K0000003 above
    // K0000002.
    QVERIFY(pdf.find("K0000007")->top < chong->top);
    QVERIFY(chong->top < pdf.find("K0000002")->top);
    // Households that owe nothing are left out of the PDF as they are out of the grid.
    QVERIFY(!pdf.find("K0000001") && !pdf.find("K0000006"));

    QTest::mouseClick(Desk::in<QPushButton>(w, "bt_excel"), Qt::LeftButton);
    const QString book = d.dir.filePath("Senarai_yuran_tertunggak_2025.xlsx");
    QCOMPARE(d.desk.messages().last(), QStringLiteral("Senarai disimpan dalam Excel.  NAMA FAIL : ") + book);
    const XlsxReader x(book);
    QVERIFY2(x.ok(), qPrintable(x.error()));
    // One heading row plus the five households.
    QCOMPARE(x.rows().size(), 6);
    // The first ten cells of the heading row match ArrearsList::headings, and the heading fill is
    // checked by its stored colour value.
    QCOMPARE(x.rowTexts(0, 10), ArrearsList::headings());
    QCOMPARE(x.rows()[0][0].fill, QStringLiteral("C0DCC0"));
    auto *grid = Desk::in<QTableWidget>(w, "sg_tertunggak");
    // Each workbook row, after the heading, must match the grid cell for cell over the ten
    // columns.
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 10; ++c)
            cells << grid->item(r, c)->text();
        QCOMPARE(x.rowTexts(r + 1, 10), cells);
        // Member numbers are written as text cells, not as numbers.
        QVERIFY(x.rows()[r + 1][0].isText);
    }
    // No temporary file, hidden or not, is left beside the workbook after it is written.
    QVERIFY(QDir(d.dir.path()).entryList(QStringList{"*.tmp"}, QDir::Hidden | QDir::Files).isEmpty());
}

// A household that paid meanwhile is gone from the list the next time it is opened, whether the
// window was closed or is still open.
void TestArrears::listReadAgainWhenOpenedAgain()
{
    // Only the list window is kept: the grid pointer taken below must stay valid across both
    // reopenings, which holds because the same window comes back each time.
    Desk d(KHAIRAT_BACKEND());
    ArrearsWindow *w = d.openList();
    QVERIFY(w);
    auto *grid = Desk::in<QTableWidget>(w, "sg_tertunggak");
    QCOMPARE(grid->rowCount(), 5);
    // Each pass marks one household as paid for 2025 straight in the database, behind the open
    // window.
    for (const char *noahli : {"K0000002", "K0000003"}) {
        d.desk.db().exec(QStringLiteral("update akaun set tahunyuran = ? where noahli = ?"),
                         {"2025", noahli});
        // K0000003 is reopened after the window is closed. K0000002 is reopened while the window
        // is still open, so both paths are covered.
        if (QByteArray(noahli) == "K0000003")
            w->close();
        // The second entry to the list is triggered before the menu one; both must lead back to
        // the same window, which reads the rows again.
        d.desk.window().findChild<QAction *>(QStringLiteral("RectangleTertunggak"))->trigger();
        // The window is reused, not created anew, so comparing pointers proves the same instance
        // was reopened.
        QCOMPARE(d.openList(), w);
        QVERIFY(!Desk::column(grid, 0).contains(QString::fromLatin1(noahli)));
    }
    // After both payments, the three households still owing remain, in the same order of years
    // owed.
    QCOMPARE(Desk::column(grid, 0), (QStringList{"K0000007", "K0000004", "K0000005"}));
}

// The letters of the whole list: one A4 page each, addressed to its head, with the years, the
// amount and the reply slip below the cut line carrying the member number.
void TestArrears::lettersOnePagePerHousehold()
{
    // All letters are printed for the unfiltered list, one page per owing household, in list
    // order.
    Desk d(KHAIRAT_BACKEND());
    ArrearsWindow *w = d.openList();
    QVERIFY(w);
    // Letters go to the whole list by default.
    QVERIFY(Desk::in<QCheckBox>(w, "ck_semua")->isChecked());
    QCOMPARE(Desk::in<QPushButton>(w, "bt_surat")->text(), QStringLiteral("Cetak Surat Peringatan"));
    QTest::mouseClick(Desk::in<QPushButton>(w, "bt_suratpdf"), Qt::LeftButton);
    const QString file = d.dir.filePath("Surat_peringatan_2025.pdf");
    QCOMPARE(d.desk.messages().last(),
             QStringLiteral("Surat peringatan disimpan dalam PDF.  NAMA FAIL : ") + file);
    const PdfText pdf = PdfText::read(file);
    // The page order expected matches the list order; the heads' first names and the years and
    // amounts follow it index by index.
    const QStringList order = {"K0000007", "K0000003", "K0000004", "K0000005", "K0000002"};
    QCOMPARE(pdf.pages.size(), order.size());
    const QStringList heads = {"GHANI", "CHONG", "DOL", "EMBONG", "BAKAR"};
    const QStringList years = {"2016 hingga 2025", "2022, 2023, 2024 dan 2025", "2023, 2024 dan 2025",
                               "2023, 2024 dan 2025", "2025"};
    const QStringList owed = {"RM 500.00", "RM 200.00", "RM 150.00", "RM 150.00", "RM 50.00"};
    // Positions on each page are checked against this top margin, in the same units as the page
    // size.
    constexpr double Top = 12; // the letter's top margin
    for (int p = 1; p <= pdf.pages.size(); ++p) {
        QVERIFY(near(pdf.pages[p - 1].width(), 210) && near(pdf.pages[p - 1].height(), 297));
        const QString text = pdf.pageText(p);
        // Letterhead, date, the head addressed, the subject, the years and the amount, how to pay.
        QVERIFY2(text.startsWith("TABUNG KHAIRAT BUKIT TAMBIRAH 42700 BANTING"), qPrintable(text));
        // The date printed is the clock's fixed day, in the form DateText::shortDate gives.
        QVERIFY2(text.contains("Tarikh : " + DateText::shortDate(QDate(Year, 6, 3))), qPrintable(text));
        QVERIFY2(text.contains("PERINGATAN YURAN KHAIRAT KEMATIAN TERTUNGGAK"), qPrintable(text));
        QVERIFY2(text.contains("bagi tahun " + years[p - 1]), qPrintable(text));
        // The letter states the total owed and the yearly fee it was computed from, for example RM
        // 500.00 for ten years at RM 50.00.
        QVERIFY2(text.contains("tertunggak ialah " + owed[p - 1] + " (RM 50.00 setahun)"), qPrintable(text));
        QVERIFY2(text.contains("secara tunai kepada Bendahari"), qPrintable(text));
        QVERIFY2(text.contains("SLIP JAWAPAN YURAN KHAIRAT"), qPrintable(text));

        const PdfWord *name = pdf.find(heads[p - 1], p);
        const PdfWord *kepada = pdf.find("Kepada", p);
        // The head's name sits below "Kepada" and within 40 units of the top margin.
        QVERIFY(name && kepada && name->top > kepada->top && name->top < Top + 40);
        const PdfWord *society = pdf.find("TABUNG", p);
        // The society name lies within the first line below the margin and starts more than 40
        // units in, so it is not left-aligned.
        QVERIFY(society && society->top < Top + 6 && society->left > 40); // centred at the top

        // The member number beside the date, in the text, and on the slip below the cut line.
        QList<PdfWord> numbers;
        // Each occurrence of this page's member number is gathered, keeping only those on this
        // page.
        for (const PdfWord &word : pdf.all(order[p - 1]))
            if (word.page == p)
                numbers << word;
        // The number appears exactly three times: beside the date, in the letter text, and on the
        // reply slip.
        QCOMPARE(numbers.size(), 3);
        const PdfWord *cut = pdf.find("potong", p);
        const PdfWord *slip = pdf.find("SLIP", p);
        QVERIFY(cut && slip && cut->top < slip->top);
        // The first occurrence is near the top and to the right of the 18 + 118 mark, beside the
        // date rather than in the address block.
        QVERIFY(numbers[0].top < Top + 40 && numbers[0].left > 18 + 118);
        // The third occurrence lies below the slip heading and above the bottom margin of 297 −
        // 12.
        QVERIFY(numbers[2].top > slip->top && numbers[2].top < 297 - 12);
        QCOMPARE(pdf.lineOf(numbers[2]).join(' '), QStringLiteral("No. Ahli : ") + order[p - 1]);
        // The cut line falls between 190 and 230 down the page, leaving the reply slip in the
        // bottom part.
        QVERIFY(cut->top > 190 && cut->top < 230);
        // No other household's member number may appear on this page, so each letter names one
        // household only.
        for (const QString &other : order)
            if (other != order[p - 1])
                QVERIFY2(!pdf.find(other, p), qPrintable(other));
    }
}

void TestArrears::oneLetterForTheChosenHousehold()
{
    Desk d(KHAIRAT_BACKEND());
    ArrearsWindow *w = d.openList();
    QVERIFY(w);
    // Unticking "all" makes the letters follow the grid selection instead of the whole list.
    auto *all = Desk::in<QCheckBox>(w, "ck_semua");
    QTest::mouseClick(all, Qt::LeftButton);
    QVERIFY(!all->isChecked());
    auto *grid = Desk::in<QTableWidget>(w, "sg_tertunggak");
    // Row 2 is the third household in list order, K0000004.
    grid->selectRow(2);
    // letterRows reports the selected grid rows that the letters will use.
    QCOMPARE(w->letterRows(), QList<int>{2});
    const ReportData letters = w->letters();
    QCOMPARE(letters.rowCount(), 1);
    QCOMPARE(letters.value(0, letters.column("noahli")), QStringLiteral("K0000004"));
    // The second address line joins postcode and town: 43004 from the id-based postcode, then
    // KAJANG.
    QCOMPARE(letters.value(0, letters.column("alamat2")), QStringLiteral("43004 KAJANG"));
    QTest::mouseClick(Desk::in<QPushButton>(w, "bt_suratpdf"), Qt::LeftButton);
    // A letter for one household is named by its member number instead of the year.
    const QString file = d.dir.filePath("Surat_peringatan_K0000004.pdf");
    QCOMPARE(d.desk.messages().last(),
             QStringLiteral("Surat peringatan disimpan dalam PDF.  NAMA FAIL : ") + file);
    const PdfText pdf = PdfText::read(file);
    QCOMPARE(pdf.pages.size(), 1);
    const QString text = pdf.pageText(1);
    QVERIFY2(text.contains("DOL BIN SAMAD") && text.contains("LOT 4 JALAN MAWAR 43004 KAJANG"),
             qPrintable(text));

    // The preview shows the same letters, a page each.
    all->setChecked(true);
    // With "all" ticked again, the preview button builds letters for all five households, one page
    // each.
    QTest::mouseClick(Desk::in<QPushButton>(w, "bt_surat"), Qt::LeftButton);
    // The preview is looked for only among the window's direct children.
    auto *preview = w->findChild<ReportPreview *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(preview && preview->isVisible());
    QCOMPARE(preview->pageCount(), 5);
    preview->close();
}

void TestArrears::whoMayOpenIt_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("opens");
    // Eight rows: both entries to the list, each at levels 0 to 3. Only levels 1 and 2 may open
    // it.
    for (const char *entry : {"MenuItemTertunggak", "RectangleTertunggak"})
        for (const char level : QByteArray("0123"))
            QTest::addRow("%s level %c", entry, level)
                << QString(QChar::fromLatin1(level)) << QString::fromLatin1(entry)
                << (level == '1' || level == '2');
}

void TestArrears::whoMayOpenIt()
{
    QFETCH(QString, level);
    QFETCH(QString, entry);
    QFETCH(bool, opens);
    // The Desk enables entries for the level, but the test expects both actions enabled at every
    // level. So refusal happens when the action is triggered, not by greying it out.
    Desk d(KHAIRAT_BACKEND(), level);
    QAction *action = d.desk.window().findChild<QAction *>(entry);
    QVERIFY(action && action->isEnabled());
    QCOMPARE(action->text(), QStringLiteral("Senarai Yuran Tertunggak"));
    action->trigger();
    auto *w = d.desk.window().findChild<ArrearsWindow *>(QStringLiteral("SenaraiYuranTertunggak"));
    // When the level is refused, no list window exists afterwards.
    QCOMPARE(w != nullptr, opens);
    // A refused level gets exactly one message; an allowed one gets none.
    QCOMPARE(d.desk.messages().texts(), opens ? QStringList() : QStringList{"Ekses menu tidak dibenarkan"});
}

// Registration and fee postings name their household; other postings do not.
void TestArrears::ledgerNamesTheHousehold()
{
    // The clock is set to 4 March 2025 for this case only. clerkIn below is given the same year
    // and month.
    TestClock clock(Year, 3, 4);
    TestDatabase t(KHAIRAT_BACKEND());
    // Runs against the database alone, with no window, using the seven households above.
    addHouseholds(t.db());
    setCounters(t.db(), 7, 7, 0);
    RegisterStore::NewHousehold h;
    h.ic = QStringLiteral("800808-10-8888");
    h.nama = QStringLiteral("HAJAR BINTI IDRIS");
    // Registering a new household after the seven should take account id 8.
    const RegisterStore::Saved saved = RegisterStore(t.db()).registerHousehold(h, clerkIn(Year, 3));
    QVERIFY2(saved.committed, qPrintable(saved.error));
    // saved.akaunid is the id given to the new account.
    QCOMPARE(saved.akaunid, 8);
    const QVariantMap entry = row(t.db(), QStringLiteral("select * from transaksi where kod = ?"), {"YRNB"});
    QCOMPARE(entry["akaunid"].toLongLong(), 8);
    // The registration fee posting, kod YRNB, carries the new household's id, and its amount
    // starts with 60, the default activation fee.
    QCOMPARE(entry["masuk"].toString().left(2), QStringLiteral("60"));
    // feeRowOf finds an account by the head's IC: household 3 for CHONG AH KAU.
    QCOMPARE(RegisterStore::feeRowOf(t.db(), QStringLiteral("700101-10-0003")).id, qint64(3));
    // An IC that belongs to no household throws DbError instead of returning an empty row.
    QVERIFY_THROWS_EXCEPTION(DbError, RegisterStore::feeRowOf(t.db(), QStringLiteral("999999-99-9999")));
}

// An older book gains the nullable column; its rows keep no household and an older program's
// insert, which does not name it, goes on working.
void TestArrears::upgradeAddsTheColumn()
{
    // Turns a fresh schema back into the older shape, without the akaunid column, and writes one
    // row the way an older program would.
    TestDatabase t(KHAIRAT_BACKEND());
    // As the books were before: no column, and so no index on it.
    if (!t.isMysql())
        t.db().exec(QStringLiteral("DROP INDEX ix_transaksi_akaunid"));
    // Without the column, the older insert below names only the columns the older book had.
    t.db().exec(QStringLiteral("ALTER TABLE transaksi DROP COLUMN akaunid"));
    const QString oldInsert =
        QStringLiteral("insert into transaksi (seqno, tarikh, kod, keterangan, masuk, ahli) "
                       "values (?,?,?,?,?,?)");
    // A row written before the upgrade; after the upgrade its akaunid must be null.
    t.db().exec(oldInsert, {"000001", "2024-01-02", "YRNT", "YURAN", "50", "ALI"});
    // Schema::ensure adds the missing column. The second call must find it present and change
    // nothing.
    Schema::ensure(t.db(), Schema::Options{Year, QString(), QString()});
    Schema::ensure(t.db(), Schema::Options{Year, QString(), QString()}); // twice changes nothing
    // The older insert still works after the upgrade because the new column is nullable and the
    // insert leaves it out.
    t.db().exec(oldInsert, {"000002", "2024-01-03", "YRNT", "YURAN", "50", "ABU"});
    QSqlQuery q = t.db().exec(QStringLiteral("select seqno, akaunid from transaksi order by seqno"));
    int rows = 0;
    while (q.next()) {
        ++rows;
        // Neither the row from before the upgrade nor the one after it gets a household id.
        QVERIFY(q.value(1).isNull());
    }
    QCOMPARE(rows, 2);
}

// A household with two fee years, a change of head on a death, and that death: the old
// receipts matched by the head's name at the time, the new one by its id.
void TestArrears::householdHistory()
{
    // The history is opened at level 1.
    Desk d(KHAIRAT_BACKEND(), QStringLiteral("1"));
    const Database &db = d.desk.db();
    // Household 8: ALI was head and paid twice before the ledger named households; he died, his
    // wife SITI heads it now and paid since.
    const QString siti = QStringLiteral("750505-10-5050");
    // Household 8 is headed by SITI now, so its account's iclink is her IC and not that of ALI,
    // who has died.
    db.exec(QStringLiteral("insert into akaun (id, iclink, noahli, alamatrumah, bandar, poskod, tahunyuran, "
                           "statuskeahlianid, tarikhdaftar) values (?,?,?,?,?,?,?,?,?)"),
            {8, siti, "K0000008", "LOT 8 JALAN MELATI", "BANTING", "42700", "2025", "AKTIF", "2022-01-05"});
    // SITI's member row carries the date the household passed to her, the same day ALI died. AMIN,
    // their child, has no such date.
    for (const auto &[ic, nama, pertalian, passed] :
         {std::tuple{siti, "SITI BINTI AWANG", "KETUA", "10/03/2024"},
          std::tuple{QStringLiteral("010101-10-0101"), "AMIN BIN ALI", "ANAK", ""}})
        db.exec(QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua, "
                               "trkpindahmilik) values (?,?,?,?,?,?)"),
                {ic, 8, nama, pertalian, siti, passed});
    // ALI's death, recorded against household 8 with a payout of 500.00.
    db.exec(
        QStringLiteral("insert into kematian (icmati, akaunid, nama, lotkubor, perkuburan, tahunmati, "
                       "tarikhmati, generasi, bulan, jum_khairat) values (?,?,?,?,?,?,?,?,?,?)"),
        {"700707-10-7070", 8, "ALI BIN ABU", "A12", "KUBUR LAMA", "2024", "10/03/2024", 1, "3", "500.00"});
    const QString insert =
        QStringLiteral("insert into transaksi (seqno, tarikh, kod, keterangan, masuk, bakiakhir, "
                       "tahun, ahli, akaunid) values (?,?,?,?,?,?,?,?,?)");
    // Typed null values bind as SQL NULL. `none` marks a receipt with no household id, and
    // `noName` one with no payer name.
    const QVariant none(QMetaType::fromType<qint64>());
    const QVariant noName(QMetaType::fromType<QString>());
    // ALI's two receipts carry no household id, so only his name can tie them to household 8.
    db.exec(insert,
            {"000001", "2022-01-05", "YRNB", "YURAN AHLI BARU.", "60.00", "60", "2022", "ALI BIN ABU", none});
    db.exec(insert, {"000002", "2023-02-06", "YRNT", "YURAN", "50", "110", "2023", "ALI BIN ABU", none});
    // Not this household's: another's by id though the name is SITI's, a donation, another
    // head's old receipt.
    db.exec(insert, {"000003", "2024-01-01", "YRNT", "YURAN", "50", "160", "2024", "SITI BINTI AWANG", 3});
    // A donation with no name and no id belongs to no household.
    db.exec(insert, {"000004", "2024-02-01", "DRMA", "DERMA", "10", "170", "2024", noName, none});
    // Another head's receipt with no id, matched by name to nobody in household 8.
    db.exec(insert, {"000005", "2024-02-02", "YRNT", "YURAN", "50", "220", "2024", "BAKAR BIN SALLEH", none});
    // SITI's new receipt carries household 8's id. Receipt 000003 bears her name but household 3's
    // id and must be left out, so an id outranks a name.
    db.exec(insert, {"000006", "2025-01-07", "YRNT", "YURAN", "50", "270", "2025", "SITI BINTI AWANG", 8});

    // From the member search: the head found by name, "Sejarah Isi Rumah".
    d.desk.window().findChild<QAction *>(QStringLiteral("MenuItem16"))->trigger();
    // The search page becomes the main window's current page once MenuItem16 is triggered.
    QWidget *search = d.desk.window().pages()->currentWidget();
    auto *history = Desk::in<QPushButton>(search, "bt_sejarahcari");
    QCOMPARE(history->text(), QStringLiteral("Sejarah Isi Rumah"));
    // The history button stays disabled until a search has found someone.
    QVERIFY(!history->isEnabled());
    // Part of a name is enough for the search to find SITI.
    QTest::keyClicks(Desk::in<QLineEdit>(search, "Edit2"), QStringLiteral("SIT"));
    QTest::mouseClick(Desk::in<QPushButton>(search, "Button2"), Qt::LeftButton);
    QVERIFY(history->isEnabled());
    QTest::mouseClick(history, Qt::LeftButton);
    auto *w = d.desk.window().findChild<HouseholdHistoryWindow *>(QStringLiteral("SejarahIsiRumah"));
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("SEJARAH ISI RUMAH"));
    QVERIFY2(d.desk.messages().texts().isEmpty(), qPrintable(d.desk.messages().last()));

    // history() exposes the data behind the window, so people, payments and deaths can be checked
    // directly.
    const HouseholdHistory &h = *w->history();
    QCOMPARE(h.noahli, QStringLiteral("K0000008"));
    QCOMPARE(h.persons.size(), 2);
    QCOMPARE(h.persons[0].nama, QStringLiteral("SITI BINTI AWANG"));
    QCOMPARE(h.persons[0].pertalianid, QStringLiteral("KETUA"));
    QStringList payments;
    for (const HouseholdHistory::Payment &p : h.payments)
        payments << QStringList{p.tahun, p.seqno, p.amount, p.byName ? "NAMA" : "ID"}.join(' ');
    // The payments in year order, each marked NAMA when matched by the head's name at the time or
    // ID when matched by household id.
    QCOMPARE(payments,
             (QStringList{"2022 000001 60.00 NAMA", "2023 000002 50.00 NAMA", "2025 000006 50.00 ID"}));
    QCOMPARE(h.deaths.size(), 1);
    QCOMPARE(h.deaths[0].nama, QStringLiteral("ALI BIN ABU"));
    QCOMPARE(h.deaths[0].payout, QStringLiteral("500.00"));

    // The grid shows the same, and so does the PDF, each receipt on its line with its match.
    auto *grid = Desk::in<QTableWidget>(w, "sg_sejarah");
    QStringList shown;
    for (int r = 0; r < grid->rowCount(); ++r)
        shown << grid->item(r, 0)->text();
    // Column 0 of the grid names the kind of each line; payments, the death and the change of head
    // must all appear.
    QVERIFY2(shown.contains("BAYARAN YURAN") && shown.contains("KEMATIAN") &&
                 shown.contains("PERUBAHAN STATUS"),
             qPrintable(shown.join('|')));
    QTest::mouseClick(Desk::in<QPushButton>(w, "bt_pdf"), Qt::LeftButton);
    const QString file = d.dir.filePath("Sejarah_isi_rumah_K0000008.pdf");
    QCOMPARE(d.desk.messages().last(),
             QStringLiteral("Sejarah isi rumah disimpan dalam PDF.  NAMA FAIL : ") + file);
    const PdfText pdf = PdfText::read(file);
    const QString text = pdf.pageText(1);
    QVERIFY2(text.contains("SEJARAH ISI RUMAH") && text.contains("No. Ahli : K0000008"), qPrintable(text));
    // Returns the PDF line holding a word, joined by spaces, or an empty string if the word is
    // absent.
    const auto lineOf = [&pdf](const char *word) {
        const PdfWord *w = pdf.find(QString::fromLatin1(word));
        return w ? pdf.lineOf(*w).join(' ') : QString();
    };
    const auto on = [](int y, int m, int day) { return DateText::shortDate(QDate(y, m, day)); };
    // Each receipt's line reads its year, the receipt date, receipt number, amount and how it was
    // matched.
    QCOMPARE(lineOf("000001"), QStringLiteral("2022 %1 000001 60.00 NAMA").arg(on(2022, 1, 5)));
    QCOMPARE(lineOf("000002"), QStringLiteral("2023 %1 000002 50.00 NAMA").arg(on(2023, 2, 6)));
    QCOMPARE(lineOf("000006"), QStringLiteral("2025 %1 000006 50.00 ID").arg(on(2025, 1, 7)));
    // None of the three receipts that belong elsewhere appears in the PDF.
    QVERIFY(lineOf("000003").isEmpty() && lineOf("000004").isEmpty() && lineOf("000005").isEmpty());
    // The death line carries the stored date as DateText::shown renders it, followed by the
    // deceased's IC, name and payout.
    QCOMPARE(lineOf("700707-10-7070"), DateText::shown("10/03/2024") + " 700707-10-7070 ALI BIN ABU 500.00");
    QVERIFY2(text.contains("ISI RUMAH BERPINDAH KEPADA KETUA SITI BINTI AWANG"), qPrintable(text));
    // The changes in date order: the death and the new head come between the old payments and the new.
    QStringList events;
    for (const HouseholdHistory::Event &e : h.events)
        events << e.text;
    // Events run in date order, ending with the current status line. The death of 10/03/2024 and
    // the change of head fall between receipt 000002 of 2023 and receipt 000006 of 2025.
    QCOMPARE(events, (QStringList{"DIDAFTARKAN - AKTIF", "YURAN DIBAYAR (RESIT 000001) - AKTIF",
                                  "YURAN DIBAYAR (RESIT 000002) - AKTIF", "KEMATIAN ALI BIN ABU",
                                  "ISI RUMAH BERPINDAH KEPADA KETUA SITI BINTI AWANG",
                                  "YURAN DIBAYAR (RESIT 000006) - AKTIF",
                                  "STATUS SEMASA : AKTIF (YURAN DIBAYAR HINGGA TAHUN 2025)"}));
    QVERIFY2(text.contains("STATUS SEMASA : AKTIF (YURAN DIBAYAR HINGGA TAHUN 2025)"), qPrintable(text));
    // The people of the household are printed above the payments.
    QVERIFY(pdf.find("SITI")->top < pdf.find("000001")->top); // head and heirs come first
}

// From the update page, for the household chosen there; refused for a committee member.
void TestArrears::historyFromTheUpdatePage()
{
    // Levels 2 and 3 both reach the update page and can pick a household; only level 2 may open
    // its history.
    for (const QString &level : {QStringLiteral("2"), QStringLiteral("3")}) {
        Desk d(KHAIRAT_BACKEND(), level);
        // MenuItem18 opens the update page as the main window's current page.
        d.desk.window().findChild<QAction *>(QStringLiteral("MenuItem18"))->trigger();
        QWidget *page = d.desk.window().pages()->currentWidget();
        auto *history = Desk::in<QPushButton>(page, "bt_sejarahubah");
        QVERIFY(!history->isEnabled());
        auto *heads = Desk::in<QComboBox>(page, "cb_ubah");
        // Entries in this combo begin with the head's IC, so household 3 is found by prefix.
        const int chong = heads->findText(QStringLiteral("700101-10-0003"), Qt::MatchStartsWith);
        QVERIFY(chong >= 0);
        heads->setCurrentIndex(chong);
        // Choosing a household is what enables the history button.
        QVERIFY(history->isEnabled());
        QTest::mouseClick(history, Qt::LeftButton);
        auto *w = d.desk.window().findChild<HouseholdHistoryWindow *>(QStringLiteral("SejarahIsiRumah"));
        // At level 3 the click is refused with the same message the list uses, and no history
        // window is made.
        if (level == QLatin1String("3")) {
            QVERIFY(!w);
            QCOMPARE(d.desk.messages().texts(), QStringList{"Ekses menu tidak dibenarkan"});
            continue;
        }
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->history()->noahli, QStringLiteral("K0000003"));
        // Household 3 has no receipts in the ledger, so its payments are empty.
        QVERIFY(w->history()->payments.isEmpty());
        // Cancelling the page leaves nothing to show a history of.
        QTest::mouseClick(Desk::in<QPushButton>(page, "batalubah"), Qt::LeftButton);
        // Once the page is cancelled no household is chosen, and the button is disabled again.
        QVERIFY(!history->isEnabled());
    }
}

// Creates the application and runs every test slot, once per global backend row.
QTEST_MAIN(TestArrears)
#include "tst_arrears.moc"
