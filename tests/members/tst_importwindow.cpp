/*
 * Tests the member import window against each database backend: choosing a file fills a preview
 * grid and a guessed column mapping, checking lists problems by file row, and importing either
 * writes every row or nothing. Each test builds a Desk, which owns the window, a temporary folder
 * and hooks that replace the file dialogs. It then drives the window's own buttons and inspects
 * its widgets, the recorded messages and the database tables. The fixed clock and the clerk's
 * session are set before the page is shown.
 */
#include "members/importwindow.h"
#include "registertestdata.h"
#include "support/pagedesk.h"
#include "support/recordingmessageservice.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace registertest;

namespace {
// The import window on a test database, with a folder for the clerk's files.
struct Desk : PageDesk<ImportWindow> {
    // The desk's clock is fixed at 3 June 2024, 10:00, and the clerk's session is opened for the
    // same year and month, so anything the window derives from today is the same on every run.
    explicit Desk(const QString &backend) : PageDesk(backend, QDateTime(QDate(2024, 6, 3), QTime(10, 0)))
    {
        context.session = clerkIn(2024, 6);
        // The society's town and postcode come from settings; the import test checks that a
        // household whose file has no town gets this town.
        context.settings.societyTown = QStringLiteral("KAJANG");
        context.settings.societyPostcode = QStringLiteral("43000");
        showPage({1100, 700});
        // With this attribute off, closing the window does not delete the widget the desk still
        // points at.
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        // Replaces the save dialog: the window's proposed file name is recorded for the test to
        // check, and the answer is always masalah.csv in the temporary folder.
        page->chooseProblemsFile = [this](const QString &proposed) {
            proposedProblemsFile = proposed;
            return dir.filePath(QStringLiteral("masalah.csv"));
        };
    }

    // Writes the given bytes to a file of that name in the temporary folder and returns its full
    // path; a file that cannot be opened stops the whole test run.
    QString file(const QString &name, const QByteArray &content) const
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(name));
        f.write(content);
        return f.fileName();
    }
    // Chooses the file with the window's own button.
    void choose(const QString &path)
    {
        // The hook is captured fresh on each call, so choosing a second file replaces the first
        // path.
        page->chooseFile = [path] { return path; };
        click("bt_pilihfail");
    }
    // Returns each row of the problem grid as "row|column|text", joined from its first three
    // cells; every row is expected to have all three cells filled.
    QStringList problemRows() const
    {
        auto *grid = w<QTableWidget>("grd_masalah");
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r)
            rows << grid->item(r, 0)->text() + u'|' + grid->item(r, 1)->text() + u'|' +
                        grid->item(r, 2)->text();
        return rows;
    }

    QTemporaryDir dir;
    QString proposedProblemsFile;
};

// Header line plus three data rows: two heads and one child whose Ketua column points to the first
// head. The heading "Nama Ahli" is one the guess does not map to the name, and only the first head
// has a fee year.
const QByteArray goodFile = "Bil,No. KP,Nama Ahli,Hubungan,Ketua,Alamat,Tahun Yuran\n"
                            "1,850101-10-5011,Ali bin Abu,KETUA,,Lot 5 Kg Baru,2024\n"
                            "2,100101-10-5011,Siti,ANAK,850101-10-5011,,\n"
                            "3,860101-10-5011,Abu,KETUA,,Lot 6 Kg Baru,\n";
} // namespace

class TestImportWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void previewAndGuessedMapping();
    void workbookDatesShownAsDates();
    void badFileListsProblemsAndSavesThem();
    void clerkChangesMappingThenImports();
    void failedImportLeavesNothing();
};

void TestImportWindow::previewAndGuessedMapping()
{
    Desk d(KHAIRAT_BACKEND());
    QCOMPARE(d.page->objectName(), QStringLiteral("ImportDataAhli"));
    QCOMPARE(d.page->windowTitle(), QStringLiteral("Import Data Ahli"));
    // Importing and checking both stay off until a file has been chosen.
    QVERIFY(!d.w<QWidget>("bt_import")->isEnabled());
    QVERIFY(!d.w<QWidget>("bt_semak")->isEnabled());
    d.choose(d.file(QStringLiteral("daftar.csv"), goodFile));

    QVERIFY(d.w<QLineEdit>("e_failimport")->text().endsWith(QLatin1String("daftar.csv")));
    auto *preview = d.w<QTableWidget>("grd_pratonton");
    QCOMPARE(preview->rowCount(), 3);
    QCOMPARE(preview->columnCount(), 7);
    QCOMPARE(preview->horizontalHeaderItem(1)->text(), QStringLiteral("No. KP"));
    QCOMPARE(preview->verticalHeaderItem(0)->text(), QStringLiteral("2")); // the file's own row number
    QCOMPARE(preview->item(1, 2)->text(), QStringLiteral("Siti"));
    // Each mapping choice reads "N. heading" with a 1-based column number, so column index 1 (No.
    // KP) shows as "2. No. KP".
    QCOMPARE(d.w<QComboBox>("c_nokadpengenalan")->currentText(), QStringLiteral("2. No. KP"));
    QCOMPARE(d.w<QComboBox>("c_pertalianid")->currentText(), QStringLiteral("4. Hubungan"));
    QCOMPARE(d.w<QComboBox>("c_icketua")->currentText(), QStringLiteral("5. Ketua"));
    QCOMPARE(d.w<QComboBox>("c_alamatrumah")->currentText(), QStringLiteral("6. Alamat"));
    QCOMPARE(d.w<QComboBox>("c_tahunyuran")->currentText(), QStringLiteral("7. Tahun Yuran"));
    QCOMPARE(d.w<QComboBox>("c_nama")->currentText(), QStringLiteral("(tiada)")); // no heading it goes by
    QCOMPARE(d.w<QComboBox>("c_noahli")->currentText(), QStringLiteral("(tiada)"));
    // The mapping grid's first row names the IC number field.
    QCOMPARE(d.w<QTableWidget>("grd_padanan")->item(0, 0)->text(), QStringLiteral("NO KAD PENGENALAN"));
    QVERIFY(d.w<QWidget>("bt_import")->isEnabled());
    QVERIFY(d.w<QWidget>("bt_semak")->isEnabled());
    // Saving the problem list stays off until a check has found problems.
    QVERIFY(!d.w<QWidget>("bt_simpanmasalah")->isEnabled());
}

// A workbook keeps a date as a day count: the preview shows the clerk the date, as the
// spreadsheet program did, not 40315.
void TestImportWindow::workbookDatesShownAsDates()
{
    Desk d(KHAIRAT_BACKEND());
    d.choose(QStringLiteral(KHAIRAT_TEST_DATA "/daftar-libreoffice.xlsx"));
    auto *preview = d.w<QTableWidget>("grd_pratonton");
    QCOMPARE(preview->rowCount(), 3);
    // The workbook has an eighth column, index 7, holding registration dates; its cells are day
    // counts that the preview shows in ISO form.
    QCOMPARE(preview->horizontalHeaderItem(7)->text(), QStringLiteral("Tarikh Daftar"));
    QCOMPARE(preview->item(0, 7)->text(), QStringLiteral("2010-05-17"));
    QCOMPARE(preview->item(2, 7)->text(), QStringLiteral("2019-11-02"));
    QCOMPARE(preview->item(0, 5)->text(), QStringLiteral("43500")); // a number stays a number
    QCOMPARE(preview->item(0, 6)->text(), QStringLiteral("2024"));
    QCOMPARE(d.w<QComboBox>("c_tarikhdaftar")->currentText(), QStringLiteral("8. Tarikh Daftar"));
}

// Every problem with its row, savable as CSV; nothing written while any remain.
void TestImportWindow::badFileListsProblemsAndSavesThem()
{
    Desk d(KHAIRAT_BACKEND());
    d.choose(d.file(QStringLiteral("daftar.csv"), "No KP,Nama,Pertalian,IC Ketua,Alamat\n"
                                                  "850101-10-5011,ALI,KETUA,,LOT 5 KG BARU\n"
                                                  "100101-10-5011,SITI,SEPUPU,850101-10-5011,\n"
                                                  "85010110501,ABU,KETUA,,LOT 6\n"));
    d.click("bt_import");
    // Import first asks for confirmation with the row count and the file name; only then does the
    // check run, and three problems stop it.
    QCOMPARE(d.messages.texts(), (QStringList{"Import 3 baris daripada daftar.csv ke dalam daftar ahli?",
                                              "Terdapat 3 masalah dalam fail. Tiada rekod disimpan."}));
    const QStringList expected = {
        "3|Pertalian|Pertalian 'SEPUPU' tidak dikenali: ISTERI, ANAK, IBUBAPA, ADIKBERADIK, NENEK, SUAMI, "
        "LAIN-LAIN atau KETUA.",
        "4|No KP|No KP ketua 85010110501 mesti 14 aksara (dengan dua sengkang), dua aksara pertama nombor.",
        "4|Alamat|Alamat mesti lebih daripada 5 aksara."};
    QCOMPARE(d.problemRows(), expected);
    // Neither the member table nor the account table gets a row while any problem remains.
    QCOMPARE(count(d.t.db(), QStringLiteral("ahli")), 0);
    QCOMPARE(count(d.t.db(), QStringLiteral("akaun")), 0);

    QVERIFY(d.w<QWidget>("bt_simpanmasalah")->isEnabled());
    d.click("bt_simpanmasalah");
    // The proposed name is the chosen file's base name with "-masalah.csv" added, in the same
    // folder.
    QCOMPARE(d.proposedProblemsFile, d.dir.filePath(QStringLiteral("daftar-masalah.csv")));
    QFile saved(d.dir.filePath(QStringLiteral("masalah.csv")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved file is read back with the same CSV reader the import uses, so the problem texts,
    // including their commas and quotes, must survive a round trip.
    const RegisterImport::Table back = RegisterImport::readCsv(saved.readAll());
    QStringList savedRows;
    for (const QStringList &r : back.rows)
        savedRows << r.join(u'|');
    QCOMPARE(savedRows, expected);
    QCOMPARE(d.messages.last(), QStringLiteral("Senarai masalah disimpan dalam ") + saved.fileName());

    // "Semak" finds the same without a question.
    d.messages.clear();
    d.click("bt_semak");
    QCOMPARE(d.problemRows(), expected);
    QVERIFY(d.messages.texts().isEmpty());
    QCOMPARE(d.w<QLabel>("l_statusimport")->text(),
             QStringLiteral("3 masalah ditemui. Betulkan fail, kemudian pilih fail itu semula."));
}

// The guess leaves the name unmapped; the clerk picks its column and the file goes in.
void TestImportWindow::clerkChangesMappingThenImports()
{
    Desk d(KHAIRAT_BACKEND());
    d.choose(d.file(QStringLiteral("daftar.csv"), goodFile));
    d.click("bt_semak");
    // With no column chosen for the name, the check reports that once against row 1 with an empty
    // column name, and not against each data row.
    QCOMPARE(d.problemRows(), QStringList{"1||Lajur bagi NAMA belum dipilih."});
    d.w<QComboBox>("c_nama")->setCurrentIndex(3); // "3. Nama Ahli"
    QCOMPARE(d.problemRows(), QStringList());     // found under another mapping: gone
    QVERIFY(!d.w<QWidget>("bt_simpanmasalah")->isEnabled());
    d.click("bt_semak");
    QCOMPARE(d.problemRows(), QStringList());
    QCOMPARE(d.w<QLabel>("l_statusimport")->text(),
             QStringLiteral("Tiada masalah dalam 3 baris data. Tekan Import untuk menyimpan."));

    d.click("bt_import");
    // Two heads become two households, and the child becomes their one heir.
    QCOMPARE(d.messages.last(), QStringLiteral("Import selesai: 2 isi rumah dan 1 waris disimpan."));
    // The progress bar ends at 100, and the import button turns off so the same file cannot be
    // imported twice.
    QCOMPARE(d.w<QProgressBar>("pb_import")->value(), 100);
    QVERIFY(!d.w<QWidget>("bt_import")->isEnabled());
    QCOMPARE(count(d.t.db(), QStringLiteral("ahli")), 3);
    QCOMPARE(row(d.t.db(), QStringLiteral("select nama, akaunid from ahli where pertalianid = 'ANAK'")),
             (QVariantMap{{"nama", QStringLiteral("SITI")}, {"akaunid", 1}}));
    QCOMPARE(
        row(d.t.db(), QStringLiteral("select tahunyuran, bandar from akaun where iclink = '850101-10-5011'")),
        (QVariantMap{{"tahunyuran", QStringLiteral("2024")}, {"bandar", QStringLiteral("KAJANG")}}));
    // An import writes members and accounts but no ledger transactions.
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 0);
}

void TestImportWindow::failedImportLeavesNothing()
{
    Desk d(KHAIRAT_BACKEND());
    // Inserts into the account table are made to fail, so the import fails partway, after it may
    // already have written member rows.
    refuseInserts(d.t.db(), QStringLiteral("akaun"));
    // Renaming the heading to "Nama" lets the guess map the name, so no problem stops the run
    // before it reaches the database.
    d.choose(d.file(QStringLiteral("daftar.csv"), QByteArray(goodFile).replace("Nama Ahli", "Nama")));
    d.click("bt_import");
    // The failure is shown as an error, and the message may carry the cause after its fixed
    // opening.
    QCOMPARE(d.messages.messages().last().kind, RecordingMessageService::Kind::Error);
    QVERIFY2(
        d.messages.last().startsWith(QLatin1String("RALAT!..Import data ahli gagal. Tiada rekod disimpan.")),
        qPrintable(d.messages.last()));
    // No member row is left, so whatever the run wrote before the failure was rolled back.
    QCOMPARE(count(d.t.db(), QStringLiteral("ahli")), 0);
    // After the failed transaction the connection must be back in auto-commit mode, so later work
    // on it is not held in an open transaction.
    QVERIFY(d.t.autoCommitOn());
    QVERIFY(d.w<QWidget>("bt_import")->isEnabled()); // for another try once the cause is dealt with
    QCOMPARE(d.w<QLabel>("l_statusimport")->text(), QStringLiteral("Import gagal. Tiada rekod disimpan."));
}

QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
