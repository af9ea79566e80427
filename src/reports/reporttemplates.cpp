/*
 * Builds the program's six fixed report layouts as data and hands each out through an accessor in
 * ReportTemplates. Each make function fills a ReportTemplate: name, PDF file name, page
 * orientation and font size, a title band of text and variable items, and then calls addColumns to
 * turn a table of Column entries into a matching header caption and data-band value per column.
 * Receipts and payments also get a summary band of totals read from variables the handler sets.
 * The accessors build each layout once, on first use, and return the same const object afterwards.
 */
#include "reporttemplates.h"

namespace {
using Kind = ReportItem::Kind;

// Millimetres of A4 left between the default 10 mm margins: 297 − 10 − 10 = 277 landscape, 210 −
// 10 − 10 = 190 portrait; rules drawn across the page use these as their right end.
constexpr double LandscapeWidth = 277; // A4 landscape less the margins
constexpr double PortraitWidth = 190;

// One column of a tabular report: its header caption and its value share the left edge `at` and
// the `width`; `field` is the column name read for a Field and is left empty for LineNo.
struct Column {
    const char *caption;
    double at;
    Kind kind;
    const char *field;
    double width;
    Qt::Alignment captionAlign = Qt::AlignLeft;
    Qt::Alignment valueAlign = Qt::AlignLeft;
    ReportItem::Format format = ReportItem::Format::Plain;
};

// A text item in the template's default height, placed 1 mm below the top of its band; a pointSize
// of 0 keeps the template's size.
ReportItem text(const QString &t, double left, double width, double pointSize = 0, bool bold = false)
{
    ReportItem item;
    item.kind = Kind::Text;
    item.text = t;
    item.left = left;
    item.width = width;
    item.pointSize = pointSize;
    item.bold = bold;
    item.top = 1;
    return item;
}

// Same placement as text(), with the kind changed, so `name` names the variable to show; for
// Kind::Date the name is left empty.
ReportItem variable(Kind kind, const QString &name, double left, double width, double pointSize = 0,
                    bool bold = false)
{
    ReportItem item = text(name, left, width, pointSize, bold);
    item.kind = kind;
    return item;
}

// The column header with a rule under the captions, and the data band under it.
void addColumns(ReportTemplate &t, double pageWidth, std::initializer_list<Column> columns)
{
    // Header is 8 mm high with a rule at 7 mm under the captions, running from the left margin to
    // pageWidth; each data row is 6 mm.
    t.header.height = 8;
    t.header.rules = {{0, pageWidth, 7}};
    t.data.height = 6;
    for (const Column &c : columns) {
        // Captions get text()'s 1 mm top, values 0.5 mm, so both sit near the top of their own
        // bands.
        ReportItem caption = text(QString::fromUtf8(c.caption), c.at, c.width);
        caption.align = c.captionAlign;
        t.header.items.append(caption);

        ReportItem value;
        value.kind = c.kind;
        value.text = QString::fromLatin1(c.field);
        value.left = c.at;
        value.width = c.width;
        value.align = c.valueAlign;
        value.top = 0.5;
        value.format = c.format;
        // Every value is cut at its column width, whatever its kind, so a long name cannot run
        // into the next column.
        value.clip = true;
        t.data.items.append(value);
    }
}

ReportTemplate makeAllHeads()
{
    ReportTemplate t;
    t.name = QStringLiteral("frxRep_all");
    t.pdfName = QStringLiteral("Rep_semua_ketua_.pdf");
    t.orientation = QPageLayout::Landscape;
    t.pointSize = 9;
    t.title.height = 10;
    t.title.items = {text(QStringLiteral("LAPURAN SEMUA KETUA AHLI KHAIRAT SEHINGGA :"), 81, 99, 10, true),
                     variable(Kind::Date, QString(), 180, 40, 10, true)};
    t.title.rules = {{0, LandscapeWidth, 8}};
    addColumns(t, LandscapeWidth,
               {{"BIL.", 0, Kind::LineNo, "", 12},
                {"NO KP", 13, Kind::Field, "nokadpengenalan", 31},
                {"NAMA", 45, Kind::Field, "nama", 82},
                {"NO AHLI", 129, Kind::Field, "noahli", 24},
                {"NO TELEFON", 155, Kind::Field, "notelefon", 28},
                {"TRK DAFTAR", 187, Kind::Field, "tarikhdaftar", 21, Qt::AlignLeft, Qt::AlignLeft,
                 ReportItem::Format::Date},
                {"THN YURAN", 222, Kind::Field, "tahunyuran", 26},
                {"STATUS", 250, Kind::Field, "statuskeahlianid", 26}});
    // Printing, changing, copying and annotating; the viewer hides its tool bar and menu bar.
    t.pdf.encrypt = true;
    // Encryption alone turns the permission flags on; every allow flag is still true here, so the
    // reader may do all four.
    t.pdf.hideToolbar = true;
    t.pdf.hideMenubar = true;
    return t;
}

ReportTemplate makeStatus()
{
    ReportTemplate t;
    t.name = QStringLiteral("frxRep_aktif");
    t.pdfName = QStringLiteral("Rep_status_ahli.pdf");
    t.pointSize = 9;
    t.title.height = 9;
    t.title.items = {text(QStringLiteral("LAPURAN STATUS AHLI -"), 73, 44),
                     variable(Kind::Variable, QStringLiteral("status"), 117, 50)};
    addColumns(t, PortraitWidth,
               {{"BIL", 0, Kind::LineNo, "", 9},
                {"NO KP", 10, Kind::Field, "nokadpengenalan", 32},
                {"NO AHLI", 48, Kind::Field, "noahli", 21},
                {"NAMA", 72, Kind::Field, "nama", 62},
                {"LST BAYAR", 136, Kind::Field, "lastyuran", 29, Qt::AlignLeft, Qt::AlignLeft,
                 ReportItem::Format::Date},
                {"TAHUN", 168, Kind::Field, "tahunyuran", 21}});
    return t;
}

ReportTemplate makeDeaths()
{
    ReportTemplate t;
    t.name = QStringLiteral("frxRep_mati");
    t.pdfName = QStringLiteral("khairatmati_.pdf");
    t.orientation = QPageLayout::Landscape;
    t.pointSize = 9;
    t.title.height = 9;
    t.title.items = {text(QStringLiteral("LAPURAN KEMATIAN TAHUN"), 114, 48),
                     variable(Kind::Variable, QStringLiteral("tahun"), 163, 40)};
    addColumns(t, LandscapeWidth,
               {{"BIL", 0, Kind::LineNo, "", 8},
                {"NO KP", 10, Kind::Field, "icmati", 29},
                {"NAMA", 40, Kind::Field, "nama", 68},
                {"TRK MATI", 110, Kind::Field, "tarikhmati", 21, Qt::AlignLeft, Qt::AlignLeft,
                 ReportItem::Format::Date},
                {"PERKUBURAN", 137, Kind::Field, "perkuburan", 64},
                {"LOT KUBUR", 210, Kind::Field, "lotkubor", 25},
                {"JM SUMBANGAN (RM)", 239, Kind::Field, "jum_khairat", 35}});
    // Printing and copying; the viewer hides its bars and window controls and fits the window.
    t.pdf.encrypt = true;
    // Modifying and annotating are refused; printing and copying keep their default of true.
    t.pdf.allowModify = false;
    t.pdf.allowAnnotate = false;
    t.pdf.hideToolbar = true;
    t.pdf.hideMenubar = true;
    t.pdf.hideWindowUI = true;
    t.pdf.fitWindow = true;
    return t;
}

ReportTemplate makeWithoutHeirs()
{
    ReportTemplate t;
    t.name = QStringLiteral("frxRep_nowaris");
    t.pdfName = QStringLiteral("Rep_ahli_tanpa_waris.pdf");
    t.orientation = QPageLayout::Landscape;
    // No pointSize is set, so this report keeps the template's default of 10 while the other
    // landscape lists use 9.
    t.title.height = 10;
    t.title.items = {text(QStringLiteral("LAPURAN AHLI TANPA WARIS"), 105, 67, 10)};
    t.title.rules = {{0, LandscapeWidth, 8}};
    addColumns(
        t, LandscapeWidth,
        {{"BIL", 1, Kind::LineNo, "", 10},
         {"NO KP", 12, Kind::Field, "nokadpengenalan", 31},
         {"NAMA", 47, Kind::Field, "nama", 56},
         {"NO AHLI", 105, Kind::Field, "noahli", 25},
         {"NO TALIPON", 133, Kind::Field, "notelefon", 39},
         {"TARIKH DAFTAR", 175, Kind::Field, "tarikhdaftar", 31, Qt::AlignLeft, Qt::AlignLeft,
          ReportItem::Format::Date},
         {"YURAN", 209, Kind::Field, "lastyuran", 23, Qt::AlignLeft, Qt::AlignLeft, ReportItem::Format::Date},
         {" TARAF KEAHLIAN", 238, Kind::Field, "statuskeahlianid", 34}});
    return t;
}

ReportTemplate makeReceipts()
{
    ReportTemplate t;
    t.name = QStringLiteral("frxRep_masuk");
    t.pdfName = QStringLiteral("Rep_transaksi_masuk.pdf");
    t.title.height = 10;
    t.title.items = {text(QStringLiteral("TRANSAKSI KEMASUKKAN DARI :"), 39, 62),
                     variable(Kind::Variable, QStringLiteral("dari"), 101, 22),
                     text(QStringLiteral("HINGGA"), 125, 17),
                     variable(Kind::Variable, QStringLiteral("hingga"), 143, 30)};
    t.title.rules = {{0, PortraitWidth, 8}};
    const auto right = Qt::AlignRight;
    addColumns(
        t, PortraitWidth,
        {{"BIL", 1, Kind::LineNo, "", 9},
         {"TARIKH", 11, Kind::Field, "tarikh", 22, Qt::AlignLeft, Qt::AlignLeft, ReportItem::Format::Date},
         {"NO. SEQ", 36, Kind::Field, "seqno", 19},
         {"KETERANGAN", 59, Kind::Field, "keterangan", 74},
         {"NILAI (RM)", 154, Kind::Field, "masuk", 21, right, right, ReportItem::Format::TwoDecimals},
         {"BANK", 177, Kind::Field, "bank", 9, right, Qt::AlignLeft}});

    // Three lines of totals at the right, ruled between, a double rule under the last.
    t.summary.height = 27;
    // captions, values and the loop index run in step: line i shows captions[i] beside the
    // variable named values[i].
    const char *captions[] = {"JUMLAH  RM", "KE BANK RM", "TUNAI      RM"};
    const char *values[] = {"jum", "t_bank", "t_bal"};
    for (int i = 0; i < 3; ++i) {
        // Lines are 7 mm apart: tops 2, 9 and 16 mm, each with a rule 1 mm above it at 1, 8 and 15
        // mm; the double rule at 22 mm closes the last line, inside the 27 mm band.
        const double top = 2 + i * 7;
        ReportItem caption = text(QString::fromLatin1(captions[i]), 125, 28);
        caption.top = top;
        ReportItem value = variable(Kind::Variable, QString::fromLatin1(values[i]), 153, 22, 10, true);
        value.top = top;
        value.align = Qt::AlignRight;
        t.summary.items += {caption, value};
        // Rules run from 126 to 190 mm, the portrait page width, so they end at the right margin
        // under the amounts.
        t.summary.rules.append({126, 190, top - 1});
    }
    t.summary.rules.append({126, 190, 22, true});
    return t;
}

ReportTemplate makePayments()
{
    ReportTemplate t;
    t.name = QStringLiteral("frxRep_keluar");
    t.pdfName = QStringLiteral("Rep_transaksi_keluar.pdf");
    t.title.height = 10;
    t.title.items = {text(QStringLiteral("TRANSAKSI PENGELUARAN DARI :"), 31, 64),
                     variable(Kind::Variable, QStringLiteral("dari"), 96, 22),
                     text(QStringLiteral("HINGGA"), 120, 17),
                     variable(Kind::Variable, QStringLiteral("hingga"), 138, 30)};
    t.title.rules = {{0, PortraitWidth, 8}};
    const auto right = Qt::AlignRight;
    addColumns(
        t, PortraitWidth,
        {{"BIL", 0, Kind::LineNo, "", 10},
         {"TARIKH", 11, Kind::Field, "tarikh", 21, Qt::AlignLeft, Qt::AlignLeft, ReportItem::Format::Date},
         {"SEQ. NO", 34, Kind::Field, "seqno", 17},
         {"KETERANGAN", 56, Kind::Field, "keterangan", 88},
         {"JUMLAH RM", 164, Kind::Field, "keluar", 22, right, right, ReportItem::Format::TwoDecimals}});

    // The total on one line, a rule above and below.
    t.summary.height = 11;
    // Caption and total sit at 2.5 mm, between the rules at 1.5 and 8.5 mm, all within the 11 mm
    // band.
    ReportItem caption = text(QStringLiteral("JUMLAH KELUAR RM"), 122, 40, 10, true);
    caption.top = 2.5;
    ReportItem value = variable(Kind::Variable, QStringLiteral("jum"), 162, 26);
    value.top = 2.5;
    value.align = Qt::AlignRight;
    t.summary.items = {caption, value};
    t.summary.rules = {{122, 190, 1.5}, {122, 190, 8.5}};
    return t;
}
} // namespace

namespace ReportTemplates {
// A function-local static is built on the first call only, and C++ runs that initialisation once
// even if several threads call at once; callers get a reference that lasts for the whole program.
const ReportTemplate &allHeads()
{
    static const ReportTemplate t = makeAllHeads();
    return t;
}
const ReportTemplate &status()
{
    static const ReportTemplate t = makeStatus();
    return t;
}
const ReportTemplate &deaths()
{
    static const ReportTemplate t = makeDeaths();
    return t;
}
const ReportTemplate &withoutHeirs()
{
    static const ReportTemplate t = makeWithoutHeirs();
    return t;
}
const ReportTemplate &receipts()
{
    static const ReportTemplate t = makeReceipts();
    return t;
}
const ReportTemplate &payments()
{
    static const ReportTemplate t = makePayments();
    return t;
}
} // namespace ReportTemplates
