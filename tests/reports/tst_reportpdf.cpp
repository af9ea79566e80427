/*
 * Renders each report template to PDF through PdfExport and reads the file back: text and word
 * positions through PdfText, permissions through PdfTools, and the document catalog through qpdf.
 * sampleRow builds one row and the band variables from a template's own items. expectedText then
 * predicts what each item prints from that same data, so the two must agree kind by kind.
 * TestClock pins the date to the day expectedText uses, and every file goes to m_dir, from which
 * keep() may copy it out.
 */
#include "core/datetext.h"
#include "reports/pdfexport.h"
#include "reports/reportrenderer.h"
#include "reports/reporttemplates.h"
#include "support/pdftext.h"
#include "support/testclock.h"

// qpdf reads this macro inside its headers, so it has to be defined before the first qpdf include
// to take effect.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Page margin in millimetres, which item offsets are measured from: an item's place on the page is
// Margin plus its left, and for a right edge its width as well.
constexpr double Margin = 10;
constexpr double Tolerance = 1.0; // millimetres

using Layout = const ReportTemplate &(*)();

// A value short enough for its column: "x" and the column name's first letters ("x" alone in
// a narrow column).
QString sampleValue(const ReportItem &item)
{
    // A column of width 10 gets just "x". A column of width 30 named "keterangan" gets "x" and its
    // first eight letters, "xketerang".
    return QStringLiteral("x") + item.text.left(item.width < 12 ? 0 : 8);
}

// One row whose every value is a word of its own; money with cents.
ReportData sampleRow(const ReportTemplate &t)
{
    ReportData data;
    for (const ReportItem &item : t.data.items) {
        if (item.kind != ReportItem::Kind::Field)
            continue;
        data.columns.append(item.text);
        // Money gets a single decimal so the export has to pad it; expectedText looks for
        // "1234.50".
        data.values.append(item.format == ReportItem::Format::TwoDecimals ? QStringLiteral("1234.5")
                                                                          : sampleValue(item));
    }
    // Only title and summary bands take variables here. Each gets "v" plus its own name, so a
    // variable "jum" prints "vjum" and no two variables share a value.
    for (const ReportBand *band : {&t.title, &t.summary})
        for (const ReportItem &item : band->items)
            if (item.kind == ReportItem::Kind::Variable)
                data.variables.insert(item.text, QStringLiteral("v") + item.text);
    return data;
}

// Must cover every item kind, since itemsAtTheirPlaces looks up every item of the title, header,
// data and summary bands.
QString expectedText(const ReportItem &item, const ReportData &data)
{
    switch (item.kind) {
    case ReportItem::Kind::Text:
        return item.text.trimmed();
    case ReportItem::Kind::Variable:
        return data.variables.value(item.text);
    case ReportItem::Kind::Date:
        // The same day TestClock is set to in itemsAtTheirPlaces, so a Date item prints this.
        return DateText::shortDate(QDate(2025, 3, 4));
    case ReportItem::Kind::LineNo:
        return QStringLiteral("1");
    case ReportItem::Kind::Field:
        return item.format == ReportItem::Format::TwoDecimals ? QStringLiteral("1234.50") : sampleValue(item);
    }
    return {};
}

// Keeps a copy of each PDF in $KHAIRAT_KEEP_PDFS, for a look at the pages.
void keep(const QString &file, const QString &name)
{
    const QString dir = qEnvironmentVariable("KHAIRAT_KEEP_PDFS");
    if (dir.isEmpty())
        return;
    // QFile::copy does not overwrite an existing file, so the old copy is removed first. Neither
    // return value is checked, so a failed copy does not fail the test.
    QFile::remove(QDir(dir).filePath(name));
    QFile::copy(file, QDir(dir).filePath(name));
}
} // namespace

class TestReportPdf : public QObject {
    Q_OBJECT
private slots:
    // The program's one locale, whatever the desk's.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Malay, QLocale::Malaysia)); }
    void itemsAtTheirPlaces_data();
    void itemsAtTheirPlaces();
    void longReportRepeatsHeaderAndCountsOn();
    void summaryThatDoesNotFitGoesOverleaf();
    void bankColumnAndClosingBand();
    void exporterSettings_data();
    void exporterSettings();
    void replacesAnExistingFile();

private:
    // Shared by every test function. settings.pdf is written to the same path for each data row,
    // and the folder goes with the test object.
    QTemporaryDir m_dir;
};

void TestReportPdf::itemsAtTheirPlaces_data()
{
    // Each row pairs a template's getter with whether its page must be landscape A4.
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("frxRep_all") << &ReportTemplates::allHeads << true;
    QTest::newRow("frxRep_aktif") << &ReportTemplates::status << false;
    QTest::newRow("frxRep_mati") << &ReportTemplates::deaths << true;
    QTest::newRow("frxRep_nowaris") << &ReportTemplates::withoutHeirs << true;
    QTest::newRow("frxRep_masuk") << &ReportTemplates::receipts << false;
    QTest::newRow("frxRep_keluar") << &ReportTemplates::payments << false;
}

// Every caption, title, variable and field prints at its left edge (its right edge when it is
// right-aligned), on A4 of the right orientation.
void TestReportPdf::itemsAtTheirPlaces()
{
    QFETCH(Layout, layout);
    QFETCH(bool, landscape);
    // Pins today's date to the day expectedText assumes for Date items.
    TestClock clock(2025, 3, 4);
    const ReportTemplate &t = layout();
    const ReportData data = sampleRow(t);
    const QString file = m_dir.filePath(t.name + QStringLiteral(".pdf"));
    const PdfExport::Result result = PdfExport::write(t, data, file);
    QVERIFY2(result.written, qPrintable(result.error));
    keep(file, t.name + QStringLiteral(".pdf"));

    const PdfText pdf = PdfText::read(file);
    QCOMPARE(pdf.pages.size(), 1);
    // A4 is 210 by 297 mm; landscape swaps the two.
    const QSizeF a4 = landscape ? QSizeF(297, 210) : QSizeF(210, 297);
    QVERIFY(qAbs(pdf.pages[0].width() - a4.width()) < Tolerance);
    QVERIFY(qAbs(pdf.pages[0].height() - a4.height()) < Tolerance);

    const QString text = pdf.pageText(1);
    int checked = 0;
    for (const ReportBand *band : {&t.title, &t.header, &t.data, &t.summary}) {
        for (const ReportItem &item : band->items) {
            const QString expected = expectedText(item, data);
            // simplified() collapses whitespace runs in the expected text before the search, so a
            // caption with doubled spaces still matches the extracted words.
            QVERIFY2(text.contains(expected.simplified()), qPrintable(expected));
            const QStringList parts = expected.split(u' ', Qt::SkipEmptyParts);
            const bool right = item.align & Qt::AlignRight;
            // A right-aligned item is placed by the right edge of its last word; any other item by
            // the left edge of its first word.
            const QString word = right ? parts.last() : parts.first();
            // For example, an item at left 150 with width 40 must end at 10 + 190 = 200 mm when
            // right-aligned, and start at 160 mm otherwise.
            const double edge = Margin + (right ? item.left + item.width : item.left);
            bool placed = false;
            // A word can print several times (every short field begins with "x"). The item counts
            // as placed if any occurrence lies within Tolerance of the edge.
            for (const PdfWord &w : pdf.all(word))
                placed = placed || qAbs((right ? w.right : w.left) - edge) <= Tolerance;
            QVERIFY2(placed, qPrintable(QStringLiteral("%1 not at %2 mm").arg(expected).arg(edge)));
            ++checked;
        }
    }
    // Guards against bands that came back nearly empty, where the loop would pass while checking
    // almost nothing.
    QVERIFY(checked > 10);
}

void TestReportPdf::longReportRepeatsHeaderAndCountsOn()
{
    const ReportTemplate &t = ReportTemplates::allHeads();
    ReportData data = sampleRow(t);
    data.values.clear();
    const int rows = 70; // three pages
    for (int r = 0; r < rows; ++r)
        for (const QString &column : data.columns)
            data.values.append(QStringLiteral("r%1%2").arg(r + 1).arg(column.left(3)));
    const QString file = m_dir.filePath(QStringLiteral("long.pdf"));
    QVERIFY(PdfExport::write(t, data, file).written);
    keep(file, QStringLiteral("long.pdf"));

    const PdfText pdf = PdfText::read(file);
    QCOMPARE(pdf.pages.size(), 3);
    // The renderer's own page count must agree with the pages actually written.
    QCOMPARE(ReportRenderer(t, data).pageCount(), 3);
    QList<int> numbers;
    for (int page = 1; page <= 3; ++page) {
        QVERIFY2(
            pdf.pageText(page).contains(QStringLiteral("BIL. NO KP NAMA NO AHLI NO TELEFON TRK DAFTAR THN "
                                                       "YURAN STATUS")),
            qPrintable(QString::number(page)));
        QCOMPARE(pdf.pageText(page).contains(QStringLiteral("LAPURAN SEMUA KETUA")), page == 1);
        // The row numbers of the page, top to bottom, with their row's own values beside them.
        QList<PdfWord> column;
        for (const PdfWord &w : pdf.words)
            if (w.page == page && qAbs(w.left - Margin) < Tolerance && w.text != QLatin1String("BIL."))
                column.append(w);
        // Sorted by top edge so the numbers are collected in reading order, page after page.
        std::sort(column.begin(), column.end(), [](auto &a, auto &b) { return a.top < b.top; });
        for (const PdfWord &w : column) {
            numbers.append(w.text.toInt());
            QVERIFY(pdf.lineOf(w).contains(QStringLiteral("r%1nam").arg(w.text)));
            // The 210 mm landscape height less the 10 mm margin, plus half a millimetre.
            QVERIFY(w.bottom < 200.5); // inside the bottom margin
        }
    }
    // Seventy numbers, 1 to 70, in order across three pages: the numbering carries on over page
    // breaks instead of restarting.
    QCOMPARE(numbers.size(), rows);
    for (int i = 0; i < rows; ++i)
        QCOMPARE(numbers[i], i + 1);
}

void TestReportPdf::summaryThatDoesNotFitGoesOverleaf()
{
    // A page of payments filled to its last line: the total goes to a page of its own.
    const ReportTemplate &t = ReportTemplates::payments();
    ReportData data = sampleRow(t);
    data.values.clear();
    // 20 mm is the top and bottom margins together. With, say, a 30 mm title, a 10 mm header and 5
    // mm rows, (297 − 20 − 40) / 5 = 47.4 truncates to 47 rows, which fills page one.
    const int fit = int((297 - 20 - t.title.height - t.header.height) / t.data.height);
    for (int r = 0; r < fit; ++r)
        data.values += {QStringLiteral("2025-01-01"), QStringLiteral("%1").arg(r), QStringLiteral("X"),
                        QStringLiteral("1")};
    data.variables.insert(QStringLiteral("jum"), QStringLiteral("9,999.00"));
    const QString file = m_dir.filePath(QStringLiteral("overleaf.pdf"));
    QVERIFY(PdfExport::write(t, data, file).written);
    const PdfText pdf = PdfText::read(file);
    QCOMPARE(pdf.pages.size(), 2);
    QVERIFY(!pdf.pageText(1).contains(QStringLiteral("JUMLAH KELUAR RM")));
    QVERIFY(pdf.pageText(2).contains(QStringLiteral("JUMLAH KELUAR RM 9,999.00")));
    QVERIFY(pdf.pageText(2).contains(QStringLiteral("SEQ. NO"))); // under the header again
}

// "B" prints in the bank column of bank receipts only; the closing band carries the three totals.
void TestReportPdf::bankColumnAndClosingBand()
{
    const ReportTemplate &t = ReportTemplates::receipts();
    ReportData data;
    data.columns = {"seqno", "tarikh", "keterangan", "masuk", "bank"};
    // Amounts arrive with four, one and no decimals, and each must print with two. The third row's
    // bank cell is a null QString and the second's an empty one; neither prints anything.
    data.values = {"000007", "2025-03-01", "YURANA", "60.0000", "B", //
                   "000008", "2025-03-02", "YURANB", "1174.5",  "",  //
                   "000009", "2025-03-02", "DERMAC", "12",      QString()};
    data.variables = {{"dari", "01/03/2025"},
                      {"hingga", "31/03/2025"},
                      {"jum", "1,246.50"},
                      {"t_bank", "-60.00"},
                      {"t_bal", "1,186.50"}};
    const QString file = m_dir.filePath(QStringLiteral("receipts.pdf"));
    QVERIFY(PdfExport::write(t, data, file).written);
    keep(file, QStringLiteral("receipts.pdf"));
    const PdfText pdf = PdfText::read(file);

    // Finds the first word with this text and returns the words of its line, so each comparison
    // below sees the whole printed line.
    const auto line = [&](const char *word) { return pdf.lineOf(*pdf.find(QString::fromLatin1(word))); };
    // The ledger's ISO dates are shown as the short date.
    QCOMPARE(line("YURANA"), QStringList({"1", "01/03/2025", "000007", "YURANA", "60.00", "B"}));
    QCOMPARE(line("YURANB"), QStringList({"2", "02/03/2025", "000008", "YURANB", "1174.50"}));
    QCOMPARE(line("DERMAC"), QStringList({"3", "02/03/2025", "000009", "DERMAC", "12.00"}));
    // The closing lines print each total exactly as its variable gives it, after its label.
    QCOMPARE(line("1,246.50"), QStringList({"JUMLAH", "RM", "1,246.50"}));
    QCOMPARE(line("-60.00"), QStringList({"KE", "BANK", "RM", "-60.00"}));
    QCOMPARE(line("1,186.50"), QStringList({"TUNAI", "RM", "1,186.50"}));
    const PdfWord *b = pdf.find(QStringLiteral("B"));
    // The B's left edge must be 187 mm from the page edge, which is 177 mm past the margin.
    QVERIFY(qAbs(b->left - (Margin + 177)) < Tolerance);
}

void TestReportPdf::exporterSettings_data()
{
    QTest::addColumn<Layout>("layout");
    // Permission names as PdfTools::encryption reports them; the check appends ": allowed" or ":
    // not allowed".
    QTest::addColumn<QStringList>("allowed");
    QTest::addColumn<QStringList>("refused");
    // Kept in sorted order, because the test sorts the keys it finds before comparing.
    QTest::addColumn<QStringList>("viewer");
    QTest::newRow("deaths") << &ReportTemplates::deaths
                            << QStringList{"print high resolution", "extract for any purpose"}
                            << QStringList{"modify other", "modify annotations", "modify document assembly"}
                            << QStringList{"/FitWindow", "/HideMenubar", "/HideToolbar", "/HideWindowUI"};
    QTest::newRow("all heads") << &ReportTemplates::allHeads
                               << QStringList{"print high resolution", "extract for any purpose",
                                              "modify other", "modify annotations"}
                               << QStringList{} << QStringList{"/HideMenubar", "/HideToolbar"};
}

void TestReportPdf::exporterSettings()
{
    QFETCH(Layout, layout);
    QFETCH(QStringList, allowed);
    QFETCH(QStringList, refused);
    QFETCH(QStringList, viewer);
    const ReportTemplate &t = layout();
    const QString file = m_dir.filePath(QStringLiteral("settings.pdf"));
    QVERIFY(PdfExport::write(t, sampleRow(t), file).written);

    const QString encryption = PdfTools::encryption(file);
    // An empty user password means the file opens without one, as the last check confirms.
    QVERIFY2(encryption.contains(QStringLiteral("User password = \n")), qPrintable(encryption));
    for (const QString &p : allowed)
        QVERIFY2(encryption.contains(p + QStringLiteral(": allowed")), qPrintable(p));
    for (const QString &p : refused)
        QVERIFY2(encryption.contains(p + QStringLiteral(": not allowed")), qPrintable(p));

    QPDF document;
    document.processFile(file.toLocal8Bit().constData());
    QPDFObjectHandle preferences = document.getRoot().getKey("/ViewerPreferences");
    QVERIFY(preferences.isDictionary());
    QStringList keys;
    for (const std::string &key : preferences.getKeys()) {
        // Every preference present must be the boolean true; a key set to false fails here rather
        // than passing as absent.
        QVERIFY(preferences.getKey(key).isBool() && preferences.getKey(key).getBoolValue());
        keys.append(QString::fromStdString(key));
    }
    keys.sort();
    QCOMPARE(keys, viewer);
    // Still readable as text without a password.
    QVERIFY(PdfText::read(file).pageText(1).contains(t.header.items.first().text));
}

void TestReportPdf::replacesAnExistingFile()
{
    const QString file = m_dir.filePath(QStringLiteral("khairatmati_2025.pdf"));
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Content that is not a PDF, which the export must replace rather than append to or refuse.
    old.write("an older report, much longer than nothing at all");
    old.close();
    const ReportTemplate &t = ReportTemplates::deaths();
    QVERIFY(PdfExport::write(t, sampleRow(t), file).written);
    const QString info = PdfTools::run(QStringLiteral("pdfinfo"), {file});
    // pdfinfo gives a page count only for a file it can parse, so the old content is gone. The
    // newline right after the 1 keeps "Pages: 10" from matching.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages: +1\n"))), qPrintable(info));
}

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
