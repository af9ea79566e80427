/*
 * Works out, from each household's stored last fee year and registration date, how many years it
 * owes up to the working year, and keeps those that pass the filter, with their amount at the
 * yearly fee. build() reads, filters and sorts the rows. cells() turns a row into the text shown
 * in the grid, saved to the workbook and fed to reportData(), whose column names must match the
 * Field items of layout(). letters() builds one data row per chosen household for letterLayout(),
 * spreading the letter body over LetterLines numbered fields because that layout has a fixed place
 * for each line.
 */
#include "arrearslist.h"

#include "core/appsettings.h"
#include "core/datetext.h"
#include "reports/annualstatement.h"
#include "reports/reportstore.h"

#include <algorithm>

namespace {
// Joins the postcode with the town, then the street address, for the letterhead. A part that is
// blank after trimming is dropped, so no stray comma or space shows when a setting is empty.
QString societyAddress(const AppSettings &settings)
{
    QStringList address;
    for (const QString &part :
         {settings.societyPostcode + u' ' + settings.societyTown, settings.societyAddress})
        if (!part.trimmed().isEmpty())
            address << part.trimmed();
    return address.join(QStringLiteral(", "));
}

// Names the field of letter line n with two digits, so 1 gives "baris01" and 16 gives "baris16".
// letters() and letterLayout() both use it, which keeps their columns and items matched.
QString lineName(int n)
{
    return QStringLiteral("baris%1").arg(n, 2, 10, QChar(u'0'));
}
} // namespace

// A four-digit last year paid means owing starts the year after it. Paid "2023" with working year
// 2025 gives firstOwed 2024 and 2 years. Paid "2025" gives 0 years, which build() drops. Anything
// else, such as empty text or "23", counts as never paid.
ArrearsList::Row ArrearsList::owing(const QString &tahunyuran, const QString &tarikhdaftar, int workingYear)
{
    Row row;
    const QString paid = tahunyuran.trimmed();
    bool isYear = false;
    const int last = paid.toInt(&isYear);
    if (isYear && paid.size() == 4) {
        row.firstOwed = last + 1;
    } else {
        // Never paid: owed from the year of registration, or this year when that is unknown.
        const QDate registered = QDate::fromString(tarikhdaftar.left(10), Qt::ISODate);
        row.firstOwed =
            registered.isValid() && registered.year() <= workingYear ? registered.year() : workingYear;
    }
    // Clamped at zero so a last year paid beyond the working year reads as paid up rather than as
    // a negative count.
    row.yearsOwed = std::max(0, workingYear - row.firstOwed + 1);
    return row;
}

// Names up to four years one by one and a longer run by its ends. First 2023 with count 3 gives
// "2023, 2024 dan 2025"; count 5 from 2021 gives "2021 hingga 2025"; zero or fewer gives empty
// text.
QString ArrearsList::yearsText(int first, int count)
{
    if (count <= 0)
        return QString();
    if (count == 1)
        return QString::number(first);
    if (count > 4)
        return QStringLiteral("%1 hingga %2").arg(first).arg(first + count - 1);
    QStringList years;
    for (int y = first; y < first + count - 1; ++y)
        years << QString::number(y);
    return years.join(QStringLiteral(", ")) + QStringLiteral(" dan ") + QString::number(first + count - 1);
}

// Uses the annual statement's text, so amounts read alike across the reports.
QString ArrearsList::amountText(Money m)
{
    return AnnualStatement::amountText(m);
}

ArrearsList ArrearsList::build(const ReportStore &store, int workingYear, Money fee, const Filter &filter)
{
    ArrearsList list;
    list.year = workingYear;
    list.fee = fee;
    list.filter = filter;
    // Status and town are narrowed by the store. Years owed are filtered here, since they depend
    // on the working year.
    const ReportData d = store.feeHouseholds(filter.status, filter.town);
    const int noahli = d.column("noahli"), nama = d.column("nama"), alamat = d.column("alamatrumah"),
              bandar = d.column("bandar"), poskod = d.column("poskod"), tel = d.column("notelefon"),
              status = d.column("statuskeahlianid"), tahun = d.column("tahunyuran"),
              daftar = d.column("tarikhdaftar");
    for (int r = 0; r < d.rowCount(); ++r) {
        Row row = owing(d.value(r, tahun), d.value(r, daftar), workingYear);
        // A paid-up household is left out even when minYears is zero or negative.
        if (row.yearsOwed <= 0 || row.yearsOwed < filter.minYears)
            continue;
        row.noahli = d.value(r, noahli);
        row.nama = d.value(r, nama);
        row.alamatrumah = d.value(r, alamat);
        row.bandar = d.value(r, bandar);
        row.poskod = d.value(r, poskod);
        row.notelefon = d.value(r, tel);
        row.status = d.value(r, status);
        row.tahunyuran = d.value(r, tahun).trimmed();
        // Multiplies the fee's units by the years, so the amount stays exact and the sum carries
        // no rounding.
        row.owed = Money::fromUnits(fee.units() * row.yearsOwed);
        // The total covers exactly the rows kept. It is summed before sorting, which does not
        // change it.
        list.total += row.owed;
        list.rows.append(row);
    }
    // Most years owed come first, with ties ordered by member number compared as text, so "10"
    // comes before "9". stable_sort keeps the store's order where both are equal.
    std::stable_sort(list.rows.begin(), list.rows.end(), [](const Row &a, const Row &b) {
        if (a.yearsOwed != b.yearsOwed)
            return a.yearsOwed > b.yearsOwed;
        return a.noahli < b.noahli;
    });
    return list;
}

// The order here is the order of cells() and of the grid columns, which the window right-aligns
// from index 8.
const QStringList &ArrearsList::headings()
{
    static const QStringList list = {
        "NO AHLI", "NAMA KETUA",        "ALAMAT",           "BANDAR",    "NO TELEFON",
        "STATUS",  "TAHUN AKHIR BAYAR", "TAHUN TERTUNGGAK", "BIL TAHUN", "JUMLAH (RM)"};
    return list;
}

// r must be a valid index into rows. The seventh cell shows "TIADA" for a household that never
// paid.
QStringList ArrearsList::cells(int r) const
{
    const Row &row = rows.at(r);
    return {row.noahli,
            row.nama,
            row.alamatrumah,
            row.bandar,
            row.notelefon,
            row.status,
            row.tahunyuran.isEmpty() ? QStringLiteral("TIADA") : row.tahunyuran,
            yearsText(row.firstOwed, row.yearsOwed),
            QString::number(row.yearsOwed),
            amountText(row.owed)};
}

ReportData ArrearsList::reportData(const AppSettings &settings) const
{
    ReportData d;
    // Same order as cells(), under the names that the Field items of layout() read.
    d.columns = {"noahli", "nama",       "alamatrumah", "bandar",   "notelefon",
                 "status", "tahunakhir", "tertunggak",  "biltahun", "jumlah"};
    for (int r = 0; r < rows.size(); ++r)
        d.values << cells(r);
    d.variables.insert("persatuan", settings.societyName.toUpper());
    // The first arg() fills %1, the three-argument one fills %2 to %4 together, and the last fills
    // %5. An empty status or town shows as "SEMUA".
    d.variables.insert(
        "keterangan",
        QStringLiteral("Tahun semasa : %1     Yuran setahun : RM %2     Status : %3     Bandar : %4"
                       "     Tertunggak sekurang-kurangnya %5 tahun")
            .arg(year)
            .arg(amountText(fee), filter.status.isEmpty() ? QStringLiteral("SEMUA") : filter.status,
                 filter.town.isEmpty() ? QStringLiteral("SEMUA") : filter.town)
            .arg(filter.minYears));
    d.variables.insert("bilangan", QStringLiteral("Jumlah isi rumah : %1").arg(rows.size()));
    d.variables.insert("jumlahsemua", QStringLiteral("Jumlah tertunggak : RM %1").arg(amountText(total)));
    return d;
}

const ReportTemplate &ArrearsList::layout()
{
    // Built once, on the first call, and shared by every later call.
    static const ReportTemplate t = [] {
        ReportTemplate t;
        t.name = QStringLiteral("yurantertunggak");
        t.pdfName = QStringLiteral("Senarai_yuran_tertunggak.pdf");
        t.orientation = QPageLayout::Landscape;
        t.pointSize = 8;
        using K = ReportItem::Kind;
        // Every item goes through ReportItem::at with 5 as its first argument; the remaining
        // arguments are passed as given.
        const auto item = [](auto &&...a) { return ReportItem::at(5, a...); };
        t.title.height = 24;
        t.title.items = {
            item(K::Variable, "persatuan", 0, 277, 0, 13, true, Qt::AlignHCenter),
            item(K::Text, "SENARAI YURAN TERTUNGGAK", 0, 277, 7, 12, true, Qt::AlignHCenter),
            item(K::Variable, "keterangan", 0, 250, 15, 9),
            item(K::Date, QString(), 250, 27, 15, 9, false, Qt::AlignRight),
        };
        // Left edge and width of each column, in the order of headings().
        const double columns[][2] = {{8, 18},   {26, 45},  {71, 47},  {118, 27}, {145, 22},
                                     {167, 20}, {187, 17}, {206, 38}, {244, 13}, {257, 20}};
        const char *const captions[] = {"NO AHLI",    "NAMA KETUA", "ALAMAT",    "BANDAR",
                                        "NO TELEFON", "STATUS",     "THN AKHIR", "TAHUN TERTUNGGAK",
                                        "BIL THN",    "JUMLAH (RM)"};
        const char *const fields[] = {"noahli", "nama",       "alamatrumah", "bandar",   "notelefon",
                                      "status", "tahunakhir", "tertunggak",  "biltahun", "jumlah"};
        t.header.height = 8;
        t.header.items << item(K::Text, "BIL", 0, 8, 1, 0, true);
        t.data.height = 5;
        t.data.items << item(K::LineNo, QString(), 0, 7, 0);
        // Header captions and data fields share each column's left edge. The field is one
        // narrower, so neighbouring values keep a gap. The last two columns, years and amount, are
        // right-aligned as in the window's grid.
        for (int c = 0; c < 10; ++c) {
            const Qt::Alignment align = c >= 8 ? Qt::AlignRight : Qt::AlignLeft;
            t.header.items << item(K::Text, captions[c], columns[c][0], columns[c][1], 1, 0, true, align);
            t.data.items << item(K::Field, fields[c], columns[c][0], columns[c][1] - 1, 0, 0, false, align);
        }
        // The rules span the full 277 width, where the last column ends (257 + 20).
        t.header.rules = {{0, 277, 0}, {0, 277, 7}};
        t.summary.height = 12;
        t.summary.rules = {{0, 277, 1}};
        t.summary.items = {
            item(K::Variable, "bilangan", 0, 120, 3, 9, true),
            item(K::Variable, "jumlahsemua", 137, 140, 3, 9, true, Qt::AlignRight),
        };
        return t;
    }();
    return t;
}

// Greedy: a word goes on the current line while it fits, or else starts a new one. With width 5,
// "aa bb cc" gives "aa bb" (5 characters) and then "cc". A word longer than width stands alone,
// unbroken, and empty text gives no lines.
QStringList ArrearsList::wrap(const QString &text, int width)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

ReportData ArrearsList::letters(const AppSettings &settings, const QDate &date, const QList<int> &which) const
{
    ReportData d;
    d.columns = {"noahli", "nama", "alamat1", "alamat2", "tarikh", "tahun", "jumlah"};
    // After the seven fixed columns come baris01 to baris16, 23 in all. Each row below must append
    // that many values, in this order.
    for (int n = 1; n <= LetterLines; ++n)
        d.columns << lineName(n);
    const QString feeText = amountText(fee);
    for (const int r : which) {
        // An index outside rows is skipped, so no letter is made for it.
        if (r < 0 || r >= rows.size())
            continue;
        const Row &row = rows.at(r);
        const QString years = yearsText(row.firstOwed, row.yearsOwed);
        const QString owed = QStringLiteral("RM ") + amountText(row.owed);
        // The arg() calls fill %1 and %2, then %3, then %4 and %5, in that order.
        const QStringList paragraphs = {
            QStringLiteral("Dengan hormatnya perkara di atas adalah dirujuk."),
            QStringLiteral("2. Mengikut rekod persatuan, yuran khairat kematian bagi isi rumah tuan/puan "
                           "(No. Ahli %1) belum dijelaskan bagi tahun %2, iaitu %3 tahun. Jumlah yang "
                           "tertunggak ialah %4 (RM %5 setahun).")
                .arg(row.noahli, years)
                .arg(row.yearsOwed)
                .arg(owed, feeText),
            QStringLiteral(
                "3. Bayaran boleh dibuat secara tunai kepada Bendahari persatuan, atau melalui bank ke "
                "akaun persatuan dengan menyatakan No. Ahli %1 sebagai rujukan. Sila kembalikan slip "
                "jawapan di bawah bersama bayaran. Resit rasmi akan dikeluarkan bagi setiap bayaran.")
                .arg(row.noahli),
            QStringLiteral("4. Sekiranya tuan/puan telah menjelaskan bayaran ini, sila abaikan surat ini."),
            QStringLiteral("Sekian, terima kasih."),
        };
        QStringList lines;
        // A blank line goes between paragraphs, but not before the first one.
        for (const QString &p : paragraphs) {
            if (!lines.isEmpty())
                lines << QString();
            lines << wrap(p, 88);
        }
        // Padded to LetterLines so every row has a value for each baris field. mid() below drops
        // whatever does not fit.
        while (lines.size() < LetterLines)
            lines << QString();
        // Postcode and town are each trimmed and joined, and the result is trimmed again, so a
        // missing one leaves no stray space.
        const QString town = (row.poskod.trimmed() + u' ' + row.bandar.trimmed()).trimmed();
        d.values << row.noahli << row.nama << row.alamatrumah << town << DateText::shortDate(date) << years
                 << owed;
        d.values << lines.mid(0, LetterLines);
    }
    d.variables.insert("persatuan", settings.societyName.toUpper());
    d.variables.insert("alamat", societyAddress(settings));
    d.variables.insert("slipkepada", QStringLiteral("Kepada : Bendahari, ") + settings.societyName.toUpper());
    return d;
}

const ReportTemplate &ArrearsList::letterLayout()
{
    // Built once, on the first call, and shared by every later call.
    static const ReportTemplate t = [] {
        ReportTemplate t;
        t.name = QStringLiteral("suratperingatan");
        t.pdfName = QStringLiteral("Surat_peringatan.pdf");
        t.margins = QMarginsF(18, 12, 18, 12);
        t.pointSize = 11;
        using K = ReportItem::Kind;
        const auto item = [](auto &&...a) { return ReportItem::at(6, a...); };
        constexpr double W = 174; // the width between the margins
        // One letter fills the page: each row starts a page of its own.
        t.data.height = 268;
        t.data.items = {
            item(K::Variable, "persatuan", 0, W, 0, 15, true, Qt::AlignHCenter),
            item(K::Variable, "alamat", 0, W, 8, 10, false, Qt::AlignHCenter),
            item(K::Text, "Kepada :", 0, 30, 19),
            item(K::Field, "nama", 0, 112, 25, 11, true),
            item(K::Field, "alamat1", 0, 112, 31),
            item(K::Field, "alamat2", 0, 112, 37),
            item(K::Text, "Tarikh :", 118, 22, 19),
            item(K::Field, "tarikh", 140, 34, 19),
            item(K::Text, "No. Ahli :", 118, 22, 25),
            item(K::Field, "noahli", 140, 34, 25, 11, true),
            item(K::Text, "Tuan/Puan,", 0, 60, 47),
            item(K::Text, "PERINGATAN YURAN KHAIRAT KEMATIAN TERTUNGGAK", 0, W, 55, 11, true),
        };
        // The sixteen body lines start at 64 and step down by 5.5, so the last sits at 146.5,
        // above the closing at 156.
        for (int n = 1; n <= LetterLines; ++n)
            t.data.items << item(K::Field, lineName(n), 0, W, 64 + (n - 1) * 5.5);
        t.data.items << item(K::Text, "Yang benar,", 0, 80, 156)
                     << item(K::Text, "................................", 0, 80, 172)
                     << item(K::Text, "Bendahari", 0, 80, 178)
                     << item(K::Variable, "persatuan", 0, 120, 184, 10);
        // The reply slip below the cut line, returned with the payment.
        t.data.items << item(K::Text,
                             "- - - - - - - - - - - - - - - - - - - - - - -   potong di sini   - - - - - - - "
                             "- - - - - - - - - "
                             "- - - - - - -",
                             0, W, 196, 8, false, Qt::AlignHCenter)
                     << item(K::Text, "SLIP JAWAPAN YURAN KHAIRAT", 0, W, 204, 12, true, Qt::AlignHCenter)
                     << item(K::Variable, "slipkepada", 0, W, 212, 10)
                     << item(K::Text, "No. Ahli :", 0, 45, 221)
                     << item(K::Field, "noahli", 45, 60, 221, 13, true)
                     << item(K::Text, "Nama Ketua :", 0, 45, 228) << item(K::Field, "nama", 45, 129, 228)
                     << item(K::Text, "Tahun tertunggak :", 0, 45, 235)
                     << item(K::Field, "tahun", 45, 129, 235)
                     << item(K::Text, "Jumlah tertunggak :", 0, 45, 242)
                     << item(K::Field, "jumlah", 45, 60, 242)
                     << item(K::Text, "Jumlah dibayar : RM ....................", 0, 85, 252)
                     << item(K::Text, "Tarikh : ....................", 88, 60, 252)
                     << item(K::Text, "Tandatangan : ........................................", 0, 120, 261);
        t.data.rules = {{0, W, 15, true}, {0, 104, 61}};
        return t;
    }();
    return t;
}
