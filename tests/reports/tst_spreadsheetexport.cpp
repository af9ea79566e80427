/*
 * Drives the main window's spreadsheet export from its tool-bar button and checks both what the
 * clerk sees and what lands on disk. ExportDesk builds a logged-in window for each test with its
 * own output folder, and the helpers fill the akaun and ahli tables of its database. The export
 * runs while the window keeps handling events, so tests wait on SpreadsheetExport::finished. They
 * then read the label, progress bar, cursor and recorded messages, and open khairat.xlsx with
 * XlsxReader. initTestCase_data makes every test run once per database backend row.
 */
#include "app/mainwindow.h"
#include "core/appsettings.h"
#include "db/transactionguard.h"
#include "reports/spreadsheetexport.h"
#include "support/loggedinwindow.h"
#include "core/xlsxreader.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <memory>
#include <unistd.h>

namespace {
// The ten headings expected in the workbook's first row, left to right.
const QStringList Headings = {"NO.KP",  "ID WARIS",   "WARIS",      "NAMA",        "NO AHLI",
                              "ALAMAT", "NO TELEFON", "LAST YURAN", "TAHUN YURAN", "STATUS"};
// The label text during an export and the message texts after it. Done is followed by the file's
// native path; Failed by a line break and a cause.
const QString Busy = QStringLiteral("Sebentar transfer data ke excel.....");
const QString Done = QStringLiteral("Fail transfer ke excel siap...  NAMA FAIL : ");
const QString Failed = QStringLiteral("Ralat!.. transfer ke excel gagal..");

// Writes an account row and its head person, who is his own icketua with pertalianid KETUA.
// lastyuran, tahunyuran and status are fixed, so every head row expects 2024-01-15, 2024 and
// AKTIF.
void addHousehold(const Database &db, int id, const QString &ic, const QString &nama, const QString &noahli,
                  const QString &alamat, const QString &telefon)
{
    db.exec(QStringLiteral(
                "insert into akaun (id, iclink, noahli, notelefon, alamatrumah, lastyuran, tahunyuran, "
                "statuskeahlianid) values (?,?,?,?,?,?,?,?)"),
            {id, ic, noahli, telefon, alamat, QStringLiteral("2024-01-15"), QStringLiteral("2024"),
             QStringLiteral("AKTIF")});
    db.exec(QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) "
                           "values (?,?,?,?,?)"),
            {ic, id, nama, QStringLiteral("KETUA"), ic});
}

// Writes only an ahli row, linked to the household by akaunid and to its head by headIc; no akaun
// row is added.
void addHeir(const Database &db, int id, const QString &ic, const QString &nama, const QString &headIc)
{
    db.exec(QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) "
                           "values (?,?,?,?,?)"),
            {ic, id, nama, QStringLiteral("ANAK"), headIc});
}

// The files a folder holds, hidden ones included: a failed export leaves nothing behind.
QStringList filesIn(const QString &folder)
{
    // Folders are listed too, so a leftover directory, or a folder standing at khairat.xlsx, shows
    // up in comparisons.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A main window logged in at level "1", writing into a folder of its own and opening nothing.
struct ExportDesk {
    // dir is declared before desk, so the folder exists when the body points the settings at it,
    // and it is destroyed only after the window.
    explicit ExportDesk(const QString &backend) : desk(backend, QStringLiteral("1"))
    {
        desk.context().settings.outputFolder = dir.path();
        desk.context().settings.exportOpenAfter = false;
        // Looked up by type or object name; each stays null if the window has no such child.
        exporter = desk.window().findChild<SpreadsheetExport *>();
        label = desk.window().findChild<QLabel *>(QStringLiteral("Label114"));
        bar = desk.window().findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
        desk.window().show();
    }

    const Database &db() const { return desk.db(); }
    MainWindow &window() { return desk.window(); }
    QString file() const { return dir.filePath(QStringLiteral("khairat.xlsx")); }

    // Presses "Export Data Ke Excel" on the tool bar as the clerk does.
    void press()
    {
        auto *action = window().findChild<QAction *>(QStringLiteral("Rectangle39"));
        // The action's own tool-bar widget gets a real mouse click, the same path a clerk's press
        // takes.
        QWidget *button = window().findChild<QToolBar *>(QStringLiteral("ToolBar1"))->widgetForAction(action);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Presses the button and lets the window run until the export has ended.
    bool run()
    {
        // Set up before the press, so a finish that arrives during the click is still counted.
        QSignalSpy ended(exporter, &SpreadsheetExport::finished);
        press();
        // False if the export has not finished within two minutes.
        return ended.wait(120000);
    }

    bool atRest()
    {
        // The resting state after an export: empty label, bar back at zero and the ordinary arrow
        // cursor.
        return label->text().isEmpty() && bar->value() == 0 &&
               desk.window().cursor().shape() == Qt::ArrowCursor;
    }

    QTemporaryDir dir;
    LoggedInWindow desk;
    SpreadsheetExport *exporter = nullptr;
    QLabel *label = nullptr;
    QProgressBar *bar = nullptr;
};

// Stands in for the desk's spreadsheet program: takes the files QDesktopServices opens.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    // While this object lives, QDesktopServices hands each file URL it is asked to open to the
    // open slot instead of a program. The destructor removes the handler again.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList files;
public slots:
    void open(const QUrl &url) { files << url.toLocalFile(); }
};
} // namespace

// The export of the whole register to a workbook, from the tool-bar button to the file read back.
class TestSpreadsheetExport : public QObject {
    Q_OBJECT
private slots:
    // Every test function then runs once for each backend row.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void registerToWorkbook();
    void emptyRegister();
    void manyPersonsInOrder();
    void replacesAndRereads();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
    void opensWhenSet_data();
    void opensWhenSet();
    void openAfterSetting_data();
    void openAfterSetting();
    void closingDuringExport();
};

void TestSpreadsheetExport::registerToWorkbook()
{
    ExportDesk d(KHAIRAT_BACKEND());
    // Entered out of order: the workbook goes by household id as a number.
    addHousehold(d.db(), 100, "600101-10-1000", QStringLiteral("MAT O'NEIL & ANAK <KECIL>"), "K0000100",
                 QStringLiteral("LOT 7, \"KG\" BUKIT & TAMBIRAH"), "03-1234 5678");
    addHousehold(d.db(), 9, "700101-10-0009", QStringLiteral("NUR'AIN BINTI ABD. RAHMAN"), "K0000009",
                 QStringLiteral("JALAN MASJID, 43000 KAJANG"), "012-3456789");
    // Chinese, Arabic and Tamil script in a single name.
    addHeir(d.db(), 9, "150505-10-0010", QStringLiteral("李小龍 محمد ராஜா"), "700101-10-0009");
    // A household with no address or telephone, whose cells must stay empty.
    addHousehold(d.db(), 10, "800101-10-0010", QStringLiteral("SITI ZULAIKHA BT. ÉMIR"), "K0000010",
                 QString(), QString());

    // The clicks below need the window on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&d.window()));
    QSignalSpy progress(d.bar, &QProgressBar::valueChanged);
    QSignalSpy ended(d.exporter, &SpreadsheetExport::finished);
    d.press();
    // The button returns at once: the rows are written while the window goes on handling events.
    QVERIFY(d.exporter->isRunning());
    QCOMPARE(d.label->text(), Busy);
    QCOMPARE(d.window().cursor().shape(), Qt::BusyCursor);
    d.press(); // a second press while one runs starts nothing
    QVERIFY(ended.wait(120000));
    // Exactly one finish, so the second press did not start a run of its own.
    QCOMPARE(ended.count(), 1);

    // One message only: the success text with the file's native path.
    QCOMPARE(d.desk.messages().texts(), QStringList{Done + QDir::toNativeSeparators(d.file())});
    QVERIFY(d.atRest());
    // One step per person on a register this small, then back to rest.
    QList<int> values;
    for (const QList<QVariant> &signal : progress)
        values << signal.at(0).toInt();
    // Three heads and one heir make four persons, so the bar steps 1 to 4 and is then reset to 0.
    QCOMPARE(values, (QList<int>{1, 2, 3, 4, 0}));
    QCOMPARE(d.bar->maximum(), 4);
    // No temporary file remains beside the workbook.
    QCOMPARE(filesIn(d.dir.path()), QStringList{"khairat.xlsx"});

    const XlsxReader book(d.file());
    QVERIFY2(book.ok(), qPrintable(book.error()));
    QCOMPARE(book.sheetNames(), QStringList{"my data"});
    // The heading row plus the four persons.
    QCOMPARE(book.rows().size(), 5);
    QCOMPARE(book.rowTexts(0, 10), Headings);
    for (const XlsxReader::Cell &heading : book.rows().at(0))
        QCOMPARE(heading.fill, QStringLiteral("C0DCC0"));
    QMap<int, double> widths;
    // Expected widths in characters, keyed by column number counted from 1.
    const double characters[] = {15, 8, 7, 40, 8, 80, 25, 10, 7, 11};
    for (int c = 0; c < 10; ++c)
        widths.insert(c + 1, characters[c]);
    QCOMPARE(book.widths(), widths);

    // Ordered 9, 10, 100 by id as a number; as text the order would be 10, 100, 9. Within
    // household 9 the head comes before its heir.
    const QList<QStringList> persons = {
        {"700101-10-0009", "9", "KETUA", QStringLiteral("NUR'AIN BINTI ABD. RAHMAN"), "K0000009",
         "JALAN MASJID, 43000 KAJANG", "012-3456789", "2024-01-15", "2024", "AKTIF"},
        // An heir matches no household: its cells stay empty.
        {"150505-10-0010", "9", "ANAK", QStringLiteral("李小龍 محمد ராஜா"), "", "", "", "", "", ""},
        {"800101-10-0010", "10", "KETUA", QStringLiteral("SITI ZULAIKHA BT. ÉMIR"), "K0000010", "", "",
         "2024-01-15", "2024", "AKTIF"},
        {"600101-10-1000", "100", "KETUA", QStringLiteral("MAT O'NEIL & ANAK <KECIL>"), "K0000100",
         QStringLiteral("LOT 7, \"KG\" BUKIT & TAMBIRAH"), "03-1234 5678", "2024-01-15", "2024", "AKTIF"},
    };
    for (int r = 0; r < persons.size(); ++r) {
        QCOMPARE(book.rowTexts(r + 1, 10), persons.at(r));
        // Every value as text, household ids too; no formatting beyond the headings.
        for (const XlsxReader::Cell &cell : book.rows().at(r + 1)) {
            QVERIFY(cell.text.isEmpty() || cell.isText);
            QVERIFY(cell.fill.isEmpty());
        }
    }
}

void TestSpreadsheetExport::emptyRegister()
{
    ExportDesk d(KHAIRAT_BACKEND());
    // Even an empty register finishes with the success message and a workbook.
    QVERIFY(d.run());
    QCOMPARE(d.desk.messages().texts(), QStringList{Done + QDir::toNativeSeparators(d.file())});
    QVERIFY(d.atRest());
    const XlsxReader book(d.file());
    QVERIFY2(book.ok(), qPrintable(book.error()));
    QCOMPARE(book.sheetNames(), QStringList{"my data"});
    // Only the heading row.
    QCOMPARE(book.rows().size(), 1);
    QCOMPARE(book.rowTexts(0, 10), Headings);
}

void TestSpreadsheetExport::manyPersonsInOrder()
{
    // Enough persons for the rows to pass through several rounds of the buffers between the
    // reading and the writing; households entered from the highest id down.
    const int households = 1500;
    ExportDesk d(KHAIRAT_BACKEND());
    {
        // One transaction around the 3,000 inserts, committed by commit() at the end of the block.
        TransactionGuard guard(d.db());
        // Entered from 1,500 down to 1, so an export that kept insertion order would fail the
        // checks below.
        for (int id = households; id >= 1; --id) {
            const QString head = QStringLiteral("700101-10-%1").arg(id, 4, 10, QChar(u'0'));
            addHousehold(d.db(), id, head, QStringLiteral("KETUA %1").arg(id), QStringLiteral("K%1").arg(id),
                         QStringLiteral("RUMAH %1").arg(id), QString());
            addHeir(d.db(), id, QStringLiteral("150101-10-%1").arg(id, 4, 10, QChar(u'0')),
                    QStringLiteral("WARIS %1").arg(id), head);
        }
        guard.commit();
    }
    QSignalSpy progress(d.bar, &QProgressBar::valueChanged);
    QVERIFY(d.run());
    QVERIFY(d.atRest());
    // One bar step per person.
    QCOMPARE(d.bar->maximum(), 2 * households);
    // The value just before the final reset to 0 must be the full 3,000.
    QCOMPARE(progress.at(progress.size() - 2).at(0).toInt(), 2 * households);

    const XlsxReader book(d.file());
    QVERIFY2(book.ok(), qPrintable(book.error()));
    QCOMPARE(book.rows().size(), 1 + 2 * households);
    for (int id = 1; id <= households; ++id) {
        // Row 0 holds the headings; a household's head is at row 2·id − 1 and its heir right
        // after. So id 1 fills rows 1 and 2, and id 1,500 fills rows 2,999 and 3,000.
        const QStringList head = book.rowTexts(2 * id - 1, 6);
        const QStringList heir = book.rowTexts(2 * id, 6);
        const QString n = QString::number(id);
        QCOMPARE(head, (QStringList{QStringLiteral("700101-10-%1").arg(id, 4, 10, QChar(u'0')), n, "KETUA",
                                    "KETUA " + n, "K" + n, "RUMAH " + n}));
        QCOMPARE(heir, (QStringList{QStringLiteral("150101-10-%1").arg(id, 4, 10, QChar(u'0')), n, "ANAK",
                                    "WARIS " + n, "", ""}));
    }
}

void TestSpreadsheetExport::replacesAndRereads()
{
    ExportDesk d(KHAIRAT_BACKEND());
    addHousehold(d.db(), 1, "700101-10-0001", "ABU BIN AHMAD", "K0000001", "KG BARU", "0123");
    {
        // A file that is not a workbook already sits at the target path before the first export.
        QFile old(d.file());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("a workbook of last year");
    }
    QVERIFY(d.run());
    XlsxReader first(d.file());
    QVERIFY2(first.ok(), qPrintable(first.error()));
    // The heading plus the one head, so the old content has been replaced.
    QCOMPARE(first.rows().size(), 2);

    // A person entered between two exports is in the second.
    addHeir(d.db(), 1, "100101-10-0002", "AMINAH BINTI ABU", "700101-10-0001");
    // Cleared so the check after the second run sees only that run's message.
    d.desk.messages().clear();
    QVERIFY(d.run());
    QCOMPARE(d.desk.messages().texts(), QStringList{Done + QDir::toNativeSeparators(d.file())});
    const XlsxReader second(d.file());
    QVERIFY2(second.ok(), qPrintable(second.error()));
    QCOMPARE(second.rows().size(), 3);
    // The heir follows its head in row 2.
    QCOMPARE(second.rowTexts(2, 4), (QStringList{"100101-10-0002", "1", "ANAK", "AMINAH BINTI ABU"}));
    QCOMPARE(filesIn(d.dir.path()), QStringList{"khairat.xlsx"});
}

enum class Fault { MissingFolder, ReadOnlyFolder, FolderIsFile, TargetIsFolder, RegisterUnreadable };

void TestSpreadsheetExport::failureLeavesNoFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("output folder missing") << Fault::MissingFolder;
    QTest::newRow("output folder read-only") << Fault::ReadOnlyFolder;
    QTest::newRow("output folder is a file") << Fault::FolderIsFile;
    QTest::newRow("khairat.xlsx cannot be replaced") << Fault::TargetIsFolder;
    QTest::newRow("register unreadable") << Fault::RegisterUnreadable;
}

void TestSpreadsheetExport::failureLeavesNoFile()
{
    QFETCH(Fault, fault);
    ExportDesk d(KHAIRAT_BACKEND());
    addHousehold(d.db(), 1, "700101-10-0001", "ABU BIN AHMAD", "K0000001", "KG BARU", "0123");
    QString folder = d.dir.path();
    switch (fault) {
    case Fault::MissingFolder:
        // A folder path that is never created.
        folder = d.dir.filePath(QStringLiteral("tiada"));
        break;
    case Fault::ReadOnlyFolder:
        folder = d.dir.filePath(QStringLiteral("baca"));
        QVERIFY(QDir().mkdir(folder));
        // Read and enter permission for the owner only, so no file can be created inside it.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Permissions do not stop root: a folder of a read-only file system does.
        if (geteuid() == 0)
            folder = QStringLiteral("/proc");
        break;
    case Fault::FolderIsFile: {
        folder = d.dir.filePath(QStringLiteral("fail"));
        // An empty plain file takes the folder's path; it is closed when plain leaves the block.
        QFile plain(folder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        break;
    }
    case Fault::TargetIsFolder:
        // A folder sits at khairat.xlsx, so no workbook can take its place.
        QVERIFY(QDir().mkdir(d.file()));
        break;
    case Fault::RegisterUnreadable:
        // With ahli renamed, the register can no longer be read from that table.
        d.db().exec(QStringLiteral("ALTER TABLE ahli RENAME TO ahli_lama"));
        break;
    }
    // Applied only now, after the cases above may have pointed folder elsewhere.
    d.desk.context().settings.outputFolder = folder;
    // The listing the failed export must leave unchanged.
    const QStringList before = filesIn(d.dir.path());

    // finished is emitted on failure too, so the wait still returns true.
    QVERIFY(d.run());
    QCOMPARE(d.desk.messages().messages().size(), 1);
    QVERIFY(d.desk.messages().messages().first().kind == RecordingMessageService::Kind::Error);
    const QString text = d.desk.messages().last();
    QVERIFY2(text.startsWith(Failed + u'\n'), qPrintable(text));
    // Everything after the first line break: the cause shown under the failure text.
    const QString cause = text.section(u'\n', 1);
    if (fault == Fault::RegisterUnreadable)
        QVERIFY2(!cause.isEmpty(), qPrintable(text));
    else
        QVERIFY2(
            cause.startsWith(QStringLiteral("Fail %1 tidak dapat ditulis: ")
                                 .arg(QDir::toNativeSeparators(QDir(folder).filePath("khairat.xlsx")))) &&
                !cause.endsWith(QLatin1String(": ")),
            qPrintable(cause));
    QVERIFY(d.atRest());
    // No workbook, whole or half, and no temporary file.
    QCOMPARE(filesIn(d.dir.path()), before);
    if (fault == Fault::TargetIsFolder)
        QVERIFY(QFileInfo(d.file()).isDir());
    // No workbook appears in the chosen folder, except the folder made to block it.
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath("khairat.xlsx")) || fault == Fault::TargetIsFolder);
}

void TestSpreadsheetExport::opensWhenSet_data()
{
    QTest::addColumn<bool>("openAfter");
    QTest::newRow("open after") << true;
    QTest::newRow("do not open") << false;
}

void TestSpreadsheetExport::opensWhenSet()
{
    QFETCH(bool, openAfter);
    // Installed before the desk exists, so any file the export opens reaches this object.
    OpenedFiles opened;
    ExportDesk d(KHAIRAT_BACKEND());
    d.desk.context().settings.exportOpenAfter = openAfter;
    QVERIFY(d.run());
    // When set, the export opens exactly the workbook it wrote, once.
    QCOMPARE(opened.files, openAfter ? QStringList{d.file()} : QStringList());

    // A failed export opens nothing.
    opened.files.clear();
    // The missing folder makes this second export fail.
    d.desk.context().settings.outputFolder = d.dir.filePath(QStringLiteral("tiada"));
    QVERIFY(d.run());
    QCOMPARE(opened.files, QStringList());
}

void TestSpreadsheetExport::openAfterSetting_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("openAfter");
    // With no open_after line, the setting defaults to opening the file.
    QTest::newRow("not set") << QString() << true;
    QTest::newRow("false") << QStringLiteral("open_after=false") << false;
    QTest::newRow("true") << QStringLiteral("open_after=true") << true;
}

void TestSpreadsheetExport::openAfterSetting()
{
    QFETCH(QString, line);
    QFETCH(bool, openAfter);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("khairat.ini"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A one-key [export] section, or just an empty line under the heading in the unset case.
    f.write(("[export]\n" + line + "\n").toUtf8());
    f.close();
    QCOMPARE(AppSettings::load(ini).exportOpenAfter, openAfter);
}

void TestSpreadsheetExport::closingDuringExport()
{
    // Created outside the desk's block, so the folder survives the window and can be inspected
    // afterwards.
    QTemporaryDir dir;
    {
        ExportDesk d(KHAIRAT_BACKEND());
        // Three hundred households, enough that the export is still running when the block ends.
        for (int i = 1; i <= 300; ++i)
            addHousehold(d.db(), i, QStringLiteral("700101-10-%1").arg(i, 4, 10, QChar(u'0')), "ABU", "K",
                         "KG", "1");
        d.desk.context().settings.outputFolder = dir.path();
        // Pressed without waiting for the export to finish.
        d.press();
        QVERIFY(d.exporter->isRunning());
    } // the window goes while the rows are being written
    // Either the workbook was already in place, whole, or nothing is: never a temporary file.
    const QStringList left = filesIn(dir.path());
    QVERIFY2(left.isEmpty() || left == QStringList{"khairat.xlsx"}, qPrintable(left.join(u' ')));
    if (!left.isEmpty())
        QVERIFY(XlsxReader(dir.filePath("khairat.xlsx")).ok());
}

QTEST_MAIN(TestSpreadsheetExport)
#include "tst_spreadsheetexport.moc"
