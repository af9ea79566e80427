/*
 * Builds the yearly receipts-and-payments statement from the cash book. build reads the year's
 * postings and the balance carried from earlier years, and sums the received and paid amounts per
 * code. It also checks two things: that each posting's opening balance continues the previous
 * closing balance, and that opening + receipts − payments equals the ledger's closing balance.
 * Every mismatch is kept as text in faults. reportData turns the result into two-column rows plus
 * the society name, the year line and the check line. layout supplies the fixed template those
 * rows are printed with.
 */
#include "annualstatement.h"

#include "cashbook/cashbook.h"
#include "core/appsettings.h"
#include "reports/reportstore.h"

#include <QMap>

namespace {
// meaningOf searches the code table linearly and falls back to a marker text. linesOf calls it
// only for codes absent from the table, so there it always returns the marker.
QString meaningOf(const QString &kod)
{
    for (const CashBook::Code &c : CashBook::codes())
        if (c.kod == kod)
            return c.meaning;
    return QStringLiteral("(kod tidak dikenali)");
}

// The rows come as text: an absent amount (NULL) is empty.
Money moneyOf(const QString &text) { return text.isEmpty() ? Money() : Money::fromDb(text); }

// Codes found in the table come first, in table order. Unknown codes follow in the QMap's sorted
// key order.
QList<AnnualStatement::Line> linesOf(const QMap<QString, Money> &sums)
{
    QList<AnnualStatement::Line> lines;
    // In the order of the code table, unknown codes after.
    for (const CashBook::Code &c : CashBook::codes())
        if (sums.contains(c.kod))
            lines.append({c.kod, c.meaning, sums.value(c.kod)});
    for (auto it = sums.begin(); it != sums.end(); ++it) {
        bool known = false;
        for (const CashBook::Code &c : CashBook::codes())
            known = known || c.kod == it.key();
        if (!known)
            lines.append({it.key(), meaningOf(it.key()), it.value()});
    }
    return lines;
}
} // namespace

QString AnnualStatement::amountText(Money m)
{
    // The pattern forces two whole digits. For example, 5 formats as "05.00" and is trimmed to
    // "5.00", -5 gives "-05.00" and then "-5.00", and zero gives "00.00" and then "0.00". 12 gives
    // "12.00", which is left as it is because its first digit is not '0'.
    QString s = m.format(QStringLiteral("#,###,#00.00"), QLocale::c());
    const int at = s.startsWith(u'-') ? 1 : 0;
    // The pattern keeps two whole digits; a statement reads "5.00", not "05.00".
    if (s.size() > at + 4 && s[at] == u'0' && s[at + 1].isDigit())
        s.remove(at, 1);
    return s;
}

AnnualStatement AnnualStatement::build(const ReportStore &store, int year)
{
    AnnualStatement st;
    st.year = year;
    const ReportData rows = store.yearPostings(year);
    const QString before = store.balanceBefore(year);
    // With no earlier balance, previous is a default Money and the first-row comparison is
    // skipped.
    const Money previous = before.isEmpty() ? Money() : Money::fromDb(before);
    st.anyPosting = rows.rowCount() > 0;
    QMap<QString, Money> in, out;
    const int seqno = rows.column("seqno"), kod = rows.column("kod"), awal = rows.column("bakiawal"),
              masuk = rows.column("masuk"), keluar = rows.column("keluar"), akhir = rows.column("bakiakhir");
    // last holds bakiakhir of the latest row whose four amounts all parsed.
    Money last;
    for (int r = 0; r < rows.rowCount(); ++r) {
        try {
            // All four amounts are parsed before anything is used. A MoneyError therefore leaves
            // the totals, the sums and last untouched for that row, and the next row's chain check
            // compares against the row before it.
            const Money bakiawal = moneyOf(rows.value(r, awal));
            const Money received = moneyOf(rows.value(r, masuk));
            const Money paid = moneyOf(rows.value(r, keluar));
            const Money bakiakhir = moneyOf(rows.value(r, akhir));
            if (r == 0) {
                st.opening = bakiawal;
                if (!before.isEmpty() && bakiawal != previous)
                    st.faults << QStringLiteral("Baki awal tahun %1 (seqno %2) tidak sama dengan baki akhir tahun "
                                                "sebelumnya %3.")
                                     .arg(amountText(bakiawal), rows.value(r, seqno), amountText(previous));
            } else if (bakiawal != last) {
                st.faults << QStringLiteral("Rantaian baki terputus pada seqno %1: baki awal %2, baki akhir "
                                            "sebelumnya %3.")
                                 .arg(rows.value(r, seqno), amountText(bakiawal), amountText(last));
            }
            // Only amounts actually present are summed per code, so a posting with no keluar adds
            // no zero line to the payments. The totals add the default Money for an absent amount.
            if (!rows.value(r, masuk).isEmpty())
                in[rows.value(r, kod)] += received;
            if (!rows.value(r, keluar).isEmpty())
                out[rows.value(r, kod)] += paid;
            st.totalIn += received;
            st.totalOut += paid;
            last = bakiakhir;
        } catch (const MoneyError &) {
            st.faults << QStringLiteral("Nilai wang tidak sah pada seqno %1.").arg(rows.value(r, seqno));
        }
    }
    // With no postings, opening and closing both take the carried balance. The totals are then
    // default Money, so the equation check compares previous against itself.
    if (!st.anyPosting) {
        st.opening = previous;
        last = previous;
    }
    st.closing = last;
    st.receipts = linesOf(in);
    st.payments = linesOf(out);
    // For example, an opening of 100.00 with 50.00 in and 30.00 out computes 120.00. A ledger
    // closing of 125.00 would add a fault.
    const Money computed = st.opening + st.totalIn - st.totalOut;
    if (computed != st.closing)
        st.faults << QStringLiteral("Baki awal + penerimaan - pembayaran = %1, tetapi baki akhir lejar ialah %2.")
                         .arg(amountText(computed), amountText(st.closing));
    return st;
}

ReportData AnnualStatement::reportData(const AppSettings &settings) const
{
    ReportData d;
    d.columns = {QStringLiteral("perkara"), QStringLiteral("amaun")};
    // Each call appends one row as two values, in the order of d.columns.
    const auto add = [&d](const QString &what, const QString &amount) { d.values << what << amount; };
    add(QStringLiteral("BAKI AWAL"), amountText(opening));
    add(QString(), QString());
    add(QStringLiteral("PENERIMAAN"), QString());
    for (const Line &l : receipts)
        add(QStringLiteral("    %1  %2").arg(l.kod, l.meaning), amountText(l.amount));
    add(QStringLiteral("JUMLAH PENERIMAAN"), amountText(totalIn));
    add(QString(), QString());
    add(QStringLiteral("PEMBAYARAN"), QString());
    for (const Line &l : payments)
        add(QStringLiteral("    %1  %2").arg(l.kod, l.meaning), amountText(l.amount));
    add(QStringLiteral("JUMLAH PEMBAYARAN"), amountText(totalOut));
    add(QString(), QString());
    add(QStringLiteral("BAKI AKHIR"), amountText(closing));
    d.variables.insert(QStringLiteral("persatuan"), settings.societyName);
    d.variables.insert(QStringLiteral("tahun"), QStringLiteral("BAGI TAHUN %1").arg(year));
    d.variables.insert(QStringLiteral("semakan"),
                       agrees() ? QStringLiteral("Semakan: penyata ini sepadan dengan lejar.")
                                : QStringLiteral("AMARAN: LEJAR TIDAK SEPADAN. ") + faults.join(u' '));
    return d;
}

const ReportTemplate &AnnualStatement::layout()
{
    // The template is built once, on the first call, and then shared.
    static const ReportTemplate t = [] {
        ReportTemplate t;
        t.name = QStringLiteral("penyata_tahunan");
        t.pdfName = QStringLiteral("Penyata_penerimaan_pembayaran.pdf");
        t.pointSize = 10;
        const auto item = [](auto &&...a) {
            ReportItem i = ReportItem::at(6, a...);
            i.clip = false; // nothing is cut at its width here
            return i;
        };
        using K = ReportItem::Kind;
        t.title.height = 30;
        t.title.items = {item(K::Variable, "persatuan", 0, 190, 0, 13, true, Qt::AlignHCenter),
                         item(K::Text, "PENYATA PENERIMAAN DAN PEMBAYARAN", 0, 190, 8, 12, true, Qt::AlignHCenter),
                         item(K::Variable, "tahun", 0, 190, 15, 11, true, Qt::AlignHCenter),
                         item(K::Text, "PERKARA", 10, 120, 23, 10, true),
                         item(K::Text, "RM", 140, 40, 23, 10, true, Qt::AlignRight)};
        t.title.rules = {{10, 180, 29.5}};
        t.data.height = 6.5;
        ReportItem what = item(K::Field, "perkara", 10, 125, 0.5);
        // The item description can be long, so this field is clipped at its width, unlike the
        // default set inside item.
        what.clip = true;
        t.data.items = {what, item(K::Field, "amaun", 140, 40, 0.5, 0, false, Qt::AlignRight)};
        t.summary.height = 24;
        t.summary.rules = {{140, 180, 1, true}};
        ReportItem check = item(K::Variable, "semakan", 10, 170, 6, 9, true);
        check.clip = true;
        t.summary.items = {check, item(K::Text, "Dicetak pada", 10, 30, 14, 8), item(K::Date, QString(), 40, 40, 14, 8)};
        return t;
    }();
    return t;
}
