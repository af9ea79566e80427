/*
 * Turns the store's receipt rows into one printable receipt per row, with the amount also given in
 * Malay words split over two lines, and builds the A5 layout that places them, once. The layout's
 * field and variable names are the column and variable names that data() sets, so the two must
 * change together. The two word lines read the two halves that splitWords() returns.
 */
#include "receiptreport.h"

#include "core/appsettings.h"
#include "core/datetext.h"
#include "core/malaywords.h"
#include "core/money.h"

#include <QDate>

QStringList ReceiptReport::splitWords(const QString &words, int width)
{
    // Short enough for one line: the second line is an empty text, so the second word field prints
    // nothing.
    if (words.size() <= width)
        return {words, QString()};
    // Two lines of about the same length, broken between words.
    const int middle = int(words.size() / 2);
    // The break goes at the blank nearest the middle on either side, and a tie keeps the left one.
    // Example: 70 characters give middle 35; blanks at 31 and 38 are 4 and 3 away, so the break is
    // at 38. A blank at index 0 counts as none.
    int at = int(words.lastIndexOf(u' ', middle));
    const int after = int(words.indexOf(u' ', middle));
    if (at <= 0 || (after > 0 && after - middle < middle - at))
        at = after;
    // With no blank anywhere both searches give -1, so the text is cut hard at width.
    if (at <= 0)
        at = width;
    // The right half is trimmed to drop the blank it starts with.
    return {words.left(at), words.mid(at).trimmed()};
}

ReportData ReceiptReport::data(const ReportData &rows, const AppSettings &settings)
{
    ReportData d;
    d.columns = {"seqno", "tarikh", "diterima", "keterangan", "amaun", "perkataan1", "perkataan2", "bayaran", "usr"};
    const int seqno = rows.column("seqno"), tarikh = rows.column("tarikh"), from = rows.column("diterima"),
              what = rows.column("keterangan"), masuk = rows.column("masuk"), bank = rows.column("bank"),
              usr = rows.column("usr");
    d.values.reserve(qsizetype(rows.rowCount()) * d.columns.size());
    for (int r = 0; r < rows.rowCount(); ++r) {
        // An empty amount becomes a default Money without calling fromDb.
        const Money amount = rows.value(r, masuk).isEmpty() ? Money() : Money::fromDb(rows.value(r, masuk));
        // A negative row from an older book is shown as it stands, never a failed listing.
        const QStringList words =
            splitWords(amount.isNegative() ? QStringLiteral("NEGATIF ") + MalayWords::amount(-amount)
                                           : MalayWords::amount(amount));
        // A date that is not ISO text is shown as stored, not left blank.
        const QDate date = QDate::fromString(rows.value(r, tarikh), Qt::ISODate);
        // Values are appended in exactly the order of d.columns, because value() reads them
        // row-major. A bank flag of "B" prints BANK, and anything else, empty included, prints
        // TUNAI.
        d.values << rows.value(r, seqno) << (date.isValid() ? DateText::shortDate(date) : rows.value(r, tarikh))
                 << rows.value(r, from) << rows.value(r, what)
                 << amount.format(QStringLiteral("#,###,#00.00"), QLocale::c()) << words.value(0) << words.value(1)
                 << (rows.value(r, bank) == QLatin1String("B") ? QStringLiteral("BANK") : QStringLiteral("TUNAI"))
                 << rows.value(r, usr);
    }
    d.variables.insert("persatuan", settings.societyName.toUpper());
    QStringList address;
    // Postcode and town make the first part and the street address the second. A blank part is
    // dropped: with both postcode and town empty, the blank between them trims to nothing and only
    // the address is shown.
    for (const QString &part : {settings.societyPostcode + u' ' + settings.societyTown, settings.societyAddress})
        if (!part.trimmed().isEmpty())
            address << part.trimmed();
    d.variables.insert("alamat", address.join(QStringLiteral(", ")));
    return d;
}

const ReportTemplate &ReceiptReport::layout()
{
    // Built on the first call only and shared by every later call; the lambda lets t be const.
    static const ReportTemplate t = [] {
        ReportTemplate t;
        t.name = QStringLiteral("resit");
        t.pdfName = QStringLiteral("Resit.pdf");
        t.pageSize = QPageSize::A5;
        t.pointSize = 10;
        using K = ReportItem::Kind;
        const auto item = [](auto &&...a) { return ReportItem::at(6, a...); };
        // Sets shrink on the two lines of words, the only items marked this way.
        const auto words = [](ReportItem i) {
            i.shrink = true;
            return i;
        };
        // One receipt fills the page: each row starts a page of its own.
        t.data.height = 185;
        t.data.items = {
            item(K::Variable, "persatuan", 0, 128, 0, 13, true, Qt::AlignHCenter),
            item(K::Variable, "alamat", 0, 128, 7, 9, false, Qt::AlignHCenter),
            item(K::Text, "RESIT RASMI", 0, 128, 18, 15, true, Qt::AlignHCenter),
            item(K::Text, "No. Resit :", 0, 28, 32),
            item(K::Field, "seqno", 28, 35, 32, 11, true),
            item(K::Text, "Tarikh :", 72, 18, 32),
            item(K::Field, "tarikh", 90, 38, 32),
            item(K::Text, "Diterima daripada :", 0, 38, 44),
            item(K::Field, "diterima", 38, 90, 44, 10, true),
            item(K::Text, "Keterangan :", 0, 38, 53),
            item(K::Field, "keterangan", 38, 90, 53),
            item(K::Text, "Jumlah (RM) :", 0, 38, 62),
            item(K::Field, "amaun", 38, 50, 62, 12, true),
            item(K::Text, "Ringgit :", 0, 38, 71),
            words(item(K::Field, "perkataan1", 38, 90, 71, 9)),
            words(item(K::Field, "perkataan2", 38, 90, 77, 9)),
            item(K::Text, "Cara bayaran :", 0, 38, 86),
            item(K::Field, "bayaran", 38, 40, 86),
            item(K::Text, "Diterima oleh :", 0, 38, 104),
            item(K::Field, "usr", 38, 90, 104),
            item(K::Text, "Resit ini dicetak oleh komputer.", 0, 128, 118, 8, false, Qt::AlignHCenter),
        };
        t.data.rules = {{0, 128, 28}, {38, 128, 111}};
        // Receipts are written to PDF without encryption.
        t.pdf.encrypt = false;
        return t;
    }();
    return t;
}
