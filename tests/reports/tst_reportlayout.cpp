/*
 * Checks that each of six report templates, exported to PDF with the widest values its fields can
 * take, prints without any two words of a line overlapping. longRows builds three rows of such
 * values from the template's field items. noOverprint writes the PDF into the test's temporary
 * folder, reads its words back, groups them into lines by page and top, and checks each line left
 * to right for overlap. It then checks that some long value was cut with an ellipsis and that
 * dates use the short form. For the two ledger reports it also checks the order of words around
 * "HINGGA". initTestCase sets the default locale before any row runs.
 */
#include "reports/pdfexport.h"
#include "reports/reporttemplates.h"
#include "support/pdftext.h"
#include "support/testclock.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

// The six reports filled with the longest values the pages accept: no two texts of a line may
// overlap, a long value ends in "…" inside its column, and the headings keep their words apart.
class TestReportLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noOverprint_data();
    void noOverprint();

private:
    // Holds the PDFs of every row; it lives as long as the test object, so files from earlier rows
    // stay until the run ends.
    QTemporaryDir m_dir;
};

namespace {
const QString LongName = QString(40, u'W');  // a name field takes 40 characters
const QString LongText = QString(75, u'W');  // a ledger description
const QString LongPlace = QString(30, u'W'); // the cemetery
const QString Ic = QStringLiteral("888888-88-8888");

// Columns follow the template's Field items in order, and values are laid out row after row with
// one value per column, so values holds three times as many entries as columns; a template with 5
// fields gives 15 values.
ReportData longRows(const ReportTemplate &t)
{
    ReportData data;
    for (const ReportItem &item : t.data.items)
        if (item.kind == ReportItem::Kind::Field)
            data.columns << item.text;
    const QHash<QString, QString> longest = {
        {"nokadpengenalan", Ic},
        {"icmati", Ic},
        {"nama", LongName},
        {"noahli", "K9999999"},
        {"notelefon", "01234567890"},
        {"tarikhdaftar", "2026-12-13"},
        {"tarikh", "2026-12-13"},
        {"tarikhmati", "13/12/2026"},
        {"lastyuran", "13/12/2026"},
        {"tahunyuran", "2026"},
        {"statuskeahlianid", "TIDAK AKTIF"},
        {"perkuburan", LongPlace},
        {"lotkubor", "WWWWWWW"},
        {"jum_khairat", "9,999,999.00"},
        {"seqno", "999999"},
        {"keterangan", LongText},
        {"masuk", "9999999"},
        {"keluar", "9999999"},
        {"bank", "B"},
    };
    for (int r = 0; r < 3; ++r)
        for (const QString &c : data.columns)
            data.values << longest.value(c, QString(12, u'W'));
    // The variables feed the headings and closing bands: the date range, status, year and the
    // three totals, each at its widest.
    data.variables = {{"dari", "13/12/2026"},    {"hingga", "13/12/2026"}, {"status", "TIDAK AKTIF"},
                      {"tahun", "2026"},         {"jum", "99,999,999.00"}, {"t_bank", "99,999,999.00"},
                      {"t_bal", "99,999,999.00"}};
    return data;
}
} // namespace

void TestReportLayout::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QLocale::setDefault changes every QLocale built afterwards without arguments, so it must
    // come before the first export.
    QLocale::setDefault(QLocale(QLocale::Malay, QLocale::Malaysia));
}

void TestReportLayout::noOverprint_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("all heads") << "frxRep_all";
    QTest::newRow("status") << "frxRep_aktif";
    QTest::newRow("deaths") << "frxRep_mati";
    QTest::newRow("without heirs") << "frxRep_nowaris";
    QTest::newRow("receipts") << "frxRep_masuk";
    QTest::newRow("payments") << "frxRep_keluar";
}

void TestReportLayout::noOverprint()
{
    QFETCH(QString, name);
    TestClock clock(2026, 12, 13);
    const ReportTemplate *t = nullptr;
    // Looks the row's name up among the six templates; t stays null when no name matches, and the
    // QVERIFY below then fails the row.
    for (const ReportTemplate *candidate :
         {&ReportTemplates::allHeads(), &ReportTemplates::status(), &ReportTemplates::deaths(),
          &ReportTemplates::withoutHeirs(), &ReportTemplates::receipts(), &ReportTemplates::payments()})
        if (candidate->name == name)
            t = candidate;
    QVERIFY(t);
    const QString file = m_dir.filePath(name + QStringLiteral(".pdf"));
    QVERIFY(PdfExport::write(*t, longRows(*t), file).written);
    const PdfText pdf = PdfText::read(file);
    QVERIFY(!pdf.words.isEmpty());

    // Lines: words of one page whose tops lie within a millimetre.
    QList<PdfWord> words = pdf.words;
    // Sorting by page, then top, puts the words of each printed line next to each other, so one
    // forward scan can cut them into lines.
    std::sort(words.begin(), words.end(), [](const PdfWord &a, const PdfWord &b) {
        return a.page != b.page ? a.page < b.page : a.top < b.top;
    });
    int lines = 0;
    for (qsizetype i = 0; i < words.size();) {
        qsizetype end = i + 1;
        // A word joins the line while it is on the same page and its top is within 1.0 of the
        // line's first word, not of the previous word, so drift cannot chain lines together: tops
        // 10.0, 10.6 and 10.9 join, 11.2 starts a new line.
        while (end < words.size() && words[end].page == words[i].page && words[end].top - words[i].top < 1.0)
            ++end;
        QList<PdfWord> line = words.mid(i, end - i);
        std::sort(line.begin(), line.end(),
                  [](const PdfWord &a, const PdfWord &b) { return a.left < b.left; });
        for (qsizetype k = 1; k < line.size(); ++k)
            QVERIFY2(
                line[k].left >= line[k - 1].right - 0.1,
                qPrintable(QStringLiteral("\"%1\" runs into \"%2\"").arg(line[k - 1].text, line[k].text)));
        ++lines;
        i = end;
    }
    QVERIFY(lines > 3);

    // The long name or description is cut, with the mark that says so.
    const bool cut = std::any_of(pdf.words.cbegin(), pdf.words.cend(), [](const PdfWord &w) {
        // Requiring the leading W means only a cut sample value counts, not some other word that
        // happens to end in an ellipsis.
        return w.text.startsWith(u'W') && w.text.endsWith(QStringLiteral("…"));
    });
    QVERIFY(cut);
    // Dates in the one short form; headings keep "HINGGA" apart from the dates around it.
    QVERIFY(pdf.find(QStringLiteral("13/12/2026")));
    // Only page 1 is searched for the long date form.
    QVERIFY(!pdf.pageText(1).contains(QStringLiteral("2026-12-13")));
    // For the receipts and payments rows, the line holding "HINGGA" must have the from-date, that
    // word and the to-date as its fifth to seventh words (mid(4, 3) takes indices 4 to 6).
    if (name == QLatin1String("frxRep_masuk") || name == QLatin1String("frxRep_keluar"))
        QCOMPARE(pdf.lineOf(*pdf.find(QStringLiteral("HINGGA"))).mid(4, 3),
                 QStringList({"13/12/2026", "HINGGA", "13/12/2026"}));
}

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
