/*
 * Pins the program to the ms_MY locale and to Malay translations of Qt's own texts, whatever the
 * workstation's locale is. initTestCase applies the default settings once, and every later test
 * relies on that. The tests cover date and money formatting, a report page's date edit, the dates
 * in an exported PDF, direct translator lookups, and the captions actually shown on Qt's file and
 * print dialogs. shownTexts gathers the captions a dialog would show, and verifyNoEnglish fails on
 * any English caption left among them.
 */
#include "core/appsettings.h"
#include "core/datetext.h"
#include "core/money.h"
#include "reports/pdfexport.h"
#include "reports/reporttemplates.h"
#include "reports/transactionreportpage.h"
#include "support/pdftext.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"
#include "ui/localisation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

// The program's one locale and Qt's own dialogs in Malay, whatever the workstation's locale
// (this test runs under LANG=C.UTF-8 and under LANG=en_US.UTF-8).
class TestLocalisation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void datesAndNumbersInOneForm();
    void pageDatesInOneForm();
    void reportDatesInOneForm();
    void qtTextsTranslated_data();
    void qtTextsTranslated();
    void fileDialogInMalay();
    void printDialogInMalay();

private:
    // Holds the exported PDF and serves as the file dialog's start folder; it is removed when the
    // test object is destroyed.
    QTemporaryDir m_dir;
};

namespace {
// Every caption a clerk reads on a window: buttons, labels, group boxes, tabs, tool tips.
QStringList shownTexts(const QWidget *window)
{
    QStringList texts;
    const auto add = [&texts](QString t) {
        // Ampersands mark keyboard shortcuts, so "&Cetak" is compared as "Cetak"; captions that
        // end up blank are dropped.
        t.remove(u'&');
        t = t.trimmed();
        if (!t.isEmpty())
            texts << t;
    };
    for (const QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        // isVisibleTo(window) keeps widgets that would show once the window is shown, and skips
        // widgets hidden on purpose, such as a collapsed options panel.
        if (!b->isVisibleTo(window))
            continue;
        add(b->text());
        // Icon-only buttons have no text, so their tool tip is the caption a clerk reads.
        add(b->toolTip());
    }
    for (const QLabel *l : window->findChildren<QLabel *>())
        if (l->isVisibleTo(window))
            add(l->text());
    for (const QGroupBox *g : window->findChildren<QGroupBox *>())
        if (g->isVisibleTo(window))
            add(g->title());
    // Tab captions are read without a visibility check, so every tab of every tab widget counts.
    for (const QTabWidget *tabs : window->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            add(tabs->tabText(i));
    return texts;
}

// English captions that must not be left on the dialogs.
void verifyNoEnglish(const QStringList &texts, const QStringList &english)
{
    for (const QString &e : english)
        QVERIFY2(!texts.contains(e), qPrintable(QStringLiteral("\"%1\" in %2").arg(e, texts.join(" | "))));
}
} // namespace

void TestLocalisation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qInfo("workstation locale: %s", qPrintable(QLocale::system().name()));
    // Runs once before any test. Every test below reads the locale and translators this call
    // installs, so running one test alone still passes through here.
    Localisation::apply(AppSettings{});
}

void TestLocalisation::datesAndNumbersInOneForm()
{
    // QLocale() with no argument returns the default locale, so this shows apply() changed it even
    // under LANG=en_US.UTF-8.
    QCOMPARE(QLocale().name(), QStringLiteral("ms_MY"));
    // Day first, with two-digit day and month: 3 December 2026 shows as 03/12/2026.
    QCOMPARE(DateText::shortDate(QDate(2026, 12, 3)), QStringLiteral("03/12/2026"));
    QCOMPARE(DateText::shortDateTime(QDateTime(QDate(2026, 12, 13), QTime(15, 4, 5))),
             QStringLiteral("13/12/2026 15:04:05"));
    QCOMPARE(DateText::shown(QStringLiteral("2026-12-13")), QStringLiteral("13/12/2026"));
    // The pattern groups thousands with commas and pads to two decimals, so 1234.5 becomes
    // 1,234.50. The database form drops the trailing zero, so 1234.50 is stored as 1234.5.
    QCOMPARE(Money::parse(QStringLiteral("1234.5")).format(QStringLiteral("#,###,#00.00")),
             QStringLiteral("1,234.50"));
    QCOMPARE(Money::parse(QStringLiteral("1234.50")).toDb(), QStringLiteral("1234.5"));
}

void TestLocalisation::pageDatesInOneForm()
{
    TestDatabase t(QStringLiteral("sqlite"));
    AppContext context;
    context.db = t.db();
    // The page is built on a real database on the context; the sqlite backend is enough to reach
    // its date edit.
    TransactionReportPage page(context);
    page.show();
    auto *from = page.findChild<QDateEdit *>(QStringLiteral("Datedari"));
    QVERIFY(from);
    from->setDate(QDate(2026, 12, 13));
    QCOMPARE(from->text(), QStringLiteral("13/12/2026"));
    // Checks the widget's own locale as well as its text, so anything the widget derives from it,
    // such as month names, is Malay.
    QCOMPARE(from->locale().monthName(12), QStringLiteral("Disember"));
}

void TestLocalisation::reportDatesInOneForm()
{
    // The fixed clock sets the date printed after SEHINGGA in the report title.
    TestClock clock(2026, 12, 13);
    ReportData data;
    data.columns = {"nokadpengenalan", "nama",       "noahli",          "notelefon",
                    "tarikhdaftar",    "tahunyuran", "statuskeahlianid"};
    // The values line up with the columns above. The registration date is ISO text and must come
    // out day-first in the PDF.
    data.values = {"800101-01-5001", "ALI", "K0000001", "0123", "2026-12-03", "2026", "AKTIF"};
    const QString file = m_dir.filePath(QStringLiteral("semua.pdf"));
    QVERIFY(PdfExport::write(ReportTemplates::allHeads(), data, file).written);
    const QString text = PdfText::read(file).pageText(1);
    QVERIFY2(text.startsWith(QStringLiteral("LAPURAN SEMUA KETUA AHLI KHAIRAT SEHINGGA : 13/12/2026")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("K0000001 0123 03/12/2026 2026")), qPrintable(text));
}

void TestLocalisation::qtTextsTranslated_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("malay");
    // Each row looks one source text up in one Qt translation context. The rows cover common
    // buttons, the file dialog and its model, printing, print preview and message boxes.
    QTest::newRow("button") << "QPlatformTheme"
                            << "Cancel"
                            << "Batal";
    QTest::newRow("save") << "QPlatformTheme"
                          << "Save"
                          << "Simpan";
    QTest::newRow("file name") << "QFileDialog"
                               << "File &name:"
                               << "&Nama fail:";
    QTest::newRow("column") << "QFileSystemModel"
                            << "Date Modified"
                            << "Tarikh Diubah";
    QTest::newRow("print") << "QPrintDialog"
                           << "&Print"
                           << "&Cetak";
    QTest::newRow("page set-up") << "QPageSetupWidget"
                                 << "Orientation"
                                 << "Orientasi";
    QTest::newRow("preview") << "QPrintPreviewDialog"
                             << "Next page"
                             << "Halaman berikut";
    QTest::newRow("message box") << "QMessageBox"
                                 << "Show Details..."
                                 << "Papar Butiran...";
}

void TestLocalisation::qtTextsTranslated()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, malay);
    QVERIFY(Localisation::translatorInstalled());
    // translate() returns the source unchanged when no installed translator knows it, so a missing
    // translation fails this comparison.
    QCOMPARE(QCoreApplication::translate(context.toLatin1().constData(), source.toUtf8().constData()), malay);
}

void TestLocalisation::fileDialogInMalay()
{
    // The caption and filter are the program's own Malay texts, so only Qt's built-in captions are
    // being checked.
    QFileDialog dialog(nullptr, QStringLiteral("Export ke PDF"), m_dir.path(),
                       QStringLiteral("Fail PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Qt's own dialog, the same on every desk, not the desktop's.
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog) ||
            QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    // The tree view exists only in Qt's widget dialog; its model supplies the column headers
    // checked at the end.
    QVERIFY(dialog.findChild<QTreeView *>());
    const QStringList texts = shownTexts(&dialog);
    for (const char *malay : {"Simpan", "Batal", "Cari dalam:", "Nama fail:", "Jenis fail:", "Kembali",
                              "Folder Induk", "Buat Folder Baru", "Paparan Senarai", "Paparan Terperinci"})
        QVERIFY2(texts.contains(QString::fromUtf8(malay)),
                 qPrintable(malay + (" not in " + texts.join(" | "))));
    // "Forward" has no Malay counterpart in the list above, but it still must not show in English.
    verifyNoEnglish(texts, {"Save", "Cancel", "Look in:", "File name:", "Files of type:", "Back", "Forward",
                            "Parent Directory", "Create New Folder", "List View", "Detail View"});
    const QAbstractItemModel *model = dialog.findChild<QTreeView *>()->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    // mid(0, 2) takes the first two headers, name and size; the modified-date column may stand
    // anywhere after them.
    QCOMPARE(headers.mid(0, 2), QStringList({"Nama", "Saiz"}));
    QVERIFY2(headers.contains(QStringLiteral("Tarikh Diubah")), qPrintable(headers.join(" | ")));
}

void TestLocalisation::printDialogInMalay()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The copies and page range show once the clerk opens the options.
    for (QAbstractButton *b : dialog.findChildren<QAbstractButton *>())
        if (b->text().remove(u'&') == QLatin1String("Pilihan >>"))
            b->click();
    const QStringList texts = shownTexts(&dialog);
    for (const char *malay : {"Cetak", "Batal", "Pencetak", "Salinan:", "Julat cetakan", "Cetak semua"})
        QVERIFY2(texts.contains(QString::fromUtf8(malay)),
                 qPrintable(malay + (" not in " + texts.join(" | "))));
    // Each English text is compared against whole captions, so short words such as "to" match only
    // a caption that is exactly that word.
    verifyNoEnglish(texts, {"Print",     "Cancel",         "Printer",
                            "Copies:",   "Print range",    "Print all",
                            "Options",   "Properties",     "Name:",
                            "Location:", "Type:",          "Output file:",
                            "Collate",   "Reverse",        "Pages from",
                            "to",        "Current Page",   "Selection",
                            "Page Set:", "Color Mode",     "Double Sided Printing",
                            "Copies",    "Output Settings"});
}

QTEST_MAIN(TestLocalisation)
#include "tst_localisation.moc"
