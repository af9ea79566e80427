/*
 * Assembles one household's history from several ReportStore queries and flattens it into a
 * single-table ReportData with a matching print layout. build reads the household row first; when
 * there is none it returns with found false and makes no further query. It then reads heirs,
 * deaths and fee receipts, the last matched by the household id and by names gathered from the
 * head and the dead. From these it derives a date-ordered list of status events that ends with the
 * current status. reportData lays four sections out as rows of one shared set of columns, and
 * layout places those columns so that title, caption and data rows all print in the same band.
 */
#include "householdhistory.h"

#include "core/appsettings.h"
#include "core/datetext.h"
#include "core/money.h"
#include "reports/annualstatement.h"
#include "reports/reportstore.h"

#include <QLocale>
#include <algorithm>

namespace {
QString moneyText(const QString &stored)
{
    // Empty stays empty. Text that Money cannot read comes back unchanged, and anything else is
    // formatted by AnnualStatement::amountText.
    if (stored.isEmpty())
        return stored;
    try {
        return AnnualStatement::amountText(Money::fromDb(stored));
    } catch (const MoneyError &) {
        return stored; // an older book's text, shown as it stands
    }
}
} // namespace

HouseholdHistory HouseholdHistory::build(const ReportStore &store, const QString &iclink)
{
    HouseholdHistory h;
    const ReportData home = store.household(iclink);
    if (home.isEmpty())
        return h;
    // Reads a column of the household's first row by name. home has at least one row here, because
    // the empty case has already returned.
    const auto at = [&home](const char *column) { return home.value(0, home.column(QLatin1String(column))); };
    h.found = true;
    h.id = at("id").toLongLong();
    h.iclink = at("iclink");
    h.noahli = at("noahli");
    h.nama = at("nama");
    // The address is the street, then postcode and town joined by a space. Any part left empty
    // after trimming is dropped, so a household with only a town gives just the town, with no
    // stray comma.
    QStringList address{at("alamatrumah").trimmed(),
                        (at("poskod").trimmed() + u' ' + at("bandar").trimmed()).trimmed()};
    address.removeAll(QString());
    h.alamat = address.join(QStringLiteral(", "));
    h.status = at("statuskeahlianid");
    h.tahunyuran = at("tahunyuran");
    h.tarikhdaftar = at("tarikhdaftar");

    const ReportData persons = store.persons(iclink);
    for (int r = 0; r < persons.rowCount(); ++r)
        h.persons.append({persons.value(r, 0), persons.value(r, 1), persons.value(r, 2)});

    // Deaths are read by column position: 0 is the IC, 1 the name, 2 the date and 4 the payout, in
    // the order the Death struct takes them.
    const ReportData deaths = store.deathsIn(h.id);
    // The names its receipts were taken in: the present head's, and those of its dead, among
    // them every head before him who died in office.
    QStringList names;
    if (!h.nama.isEmpty())
        names << h.nama;
    for (int r = 0; r < deaths.rowCount(); ++r) {
        h.deaths.append({DateText::shown(deaths.value(r, 2)), deaths.value(r, 0), deaths.value(r, 1),
                         moneyText(deaths.value(r, 4))});
        // Each name is added once, so two deaths under one name, or a dead person whose name
        // matches the present head, do not repeat it in the receipt query.
        if (!deaths.value(r, 1).isEmpty() && !names.contains(deaths.value(r, 1)))
            names << deaths.value(r, 1);
    }

    // Receipts are read by column position: 0 is the receipt number, 1 the ISO date, 2 the year
    // and 4 the amount. An empty column 6 marks a receipt matched by name rather than by id.
    const ReportData fees = store.feeReceipts(h.id, names);
    for (int r = 0; r < fees.rowCount(); ++r) {
        const QDate date = QDate::fromString(fees.value(r, 1), Qt::ISODate);
        // A date that does not parse as ISO is shown as it is stored.
        h.payments.append({fees.value(r, 2), date.isValid() ? DateText::shortDate(date) : fees.value(r, 1),
                           fees.value(r, 0), moneyText(fees.value(r, 4)), fees.value(r, 6).isEmpty()});
    }

    // What the books show of its status, in date order: registered active, each payment made it
    // active, a death in it, the household passed on to a new head.
    const auto dateOf = [](const QString &stored) {
        // Tries the ISO date in the first ten characters, so a time after it is ignored. It then
        // tries the locale's short-date form, then dd/MM/yyyy. An invalid QDate means none of
        // these fitted.
        QDate d = QDate::fromString(stored.left(10), Qt::ISODate);
        if (!d.isValid())
            d = QLocale().toDate(stored, DateText::shortDateFormat());
        if (!d.isValid())
            d = QDate::fromString(stored, QStringLiteral("dd/MM/yyyy"));
        return d;
    };
    if (!h.tarikhdaftar.isEmpty())
        h.events.append(
            {DateText::shown(h.tarikhdaftar), QStringLiteral("DIDAFTARKAN - AKTIF"), dateOf(h.tarikhdaftar)});
    // Payment events reuse the already formatted date in h.payments, which matches fees row for
    // row. They are sorted by the stored date.
    for (int r = 0; r < fees.rowCount(); ++r)
        h.events.append({h.payments[r].tarikh,
                         QStringLiteral("YURAN DIBAYAR (RESIT %1) - AKTIF").arg(h.payments[r].seqno),
                         dateOf(fees.value(r, 1))});
    for (int r = 0; r < deaths.rowCount(); ++r)
        h.events.append({DateText::shown(deaths.value(r, 2)),
                         QStringLiteral("KEMATIAN %1").arg(deaths.value(r, 1)), dateOf(deaths.value(r, 2))});
    // trkpindahmilik comes from the household row. The event names the present head as the one the
    // household passed to.
    const QString passed = at("trkpindahmilik");
    if (!passed.isEmpty())
        h.events.append({DateText::shown(passed),
                         QStringLiteral("ISI RUMAH BERPINDAH KEPADA KETUA %1").arg(h.nama), dateOf(passed)});
    // Undated events count as 31 Dec 9999, so they fall after every dated one. stable_sort keeps
    // the order they were appended in when dates tie, for example registration before a payment on
    // the same day.
    std::stable_sort(h.events.begin(), h.events.end(), [](const Event &a, const Event &b) {
        const QDate last(9999, 12, 31);
        return (a.when.isValid() ? a.when : last) < (b.when.isValid() ? b.when : last);
    });
    QString now = QStringLiteral("STATUS SEMASA : %1").arg(h.status);
    if (!h.tahunyuran.isEmpty())
        now += QStringLiteral(" (YURAN DIBAYAR HINGGA TAHUN %1)").arg(h.tahunyuran);
    // The current-status line is appended after the sort, so it always comes last and has no date.
    h.events.append({QString(), now, QDate()});
    return h;
}

ReportData HouseholdHistory::reportData(const AppSettings &settings) const
{
    ReportData d;
    // k1 to k5 are the columns; "nama" and "perkara" run over the second and following ones.
    d.columns = {"tajuk", "t1", "t2", "t3", "t4", "t5", "k1", "k2", "k3", "k4", "k5", "nama", "perkara"};
    const auto blank = [&d](int n) {
        for (int i = 0; i < n; ++i)
            d.values << QString();
    };
    // Each section title makes two rows. The first holds the title alone in tajuk (1 + 12 blanks).
    // The second has captions in t1 to t5 (1 blank, 5 captions, 7 blanks). A missing caption is an
    // empty string, because QStringList::value gives one out of range.
    const auto title = [&](const QString &text, const QStringList &captions) {
        d.values << text;
        blank(12);
        blank(1);
        for (int c = 0; c < 5; ++c)
            d.values << captions.value(c);
        blank(7);
    };
    // A data row is 6 blanks for tajuk and t1 to t5, then k1 to k5 from cells, padded with empty
    // strings, then nama and perkara.
    const auto row = [&](const QStringList &cells, const QString &nama = QString(),
                         const QString &perkara = QString()) {
        blank(6);
        for (int c = 0; c < 5; ++c)
            d.values << cells.value(c);
        d.values << nama << perkara;
    };
    // A section with no rows gets a single (tiada) line in its first column.
    const auto none = [&row](bool empty) {
        if (empty)
            row({QStringLiteral("(tiada)")});
    };

    // Heirs leave k2 and k3 empty because the name goes in nama, which the layout runs across the
    // second and third columns.
    title(QStringLiteral("KETUA DAN WARIS"), {"NO KP", "NAMA", QString(), "PERTALIAN"});
    for (const Person &p : persons)
        row({p.ic, QString(), QString(), p.pertalianid}, p.nama);
    none(persons.isEmpty());

    title(QStringLiteral("BAYARAN YURAN"), {"TAHUN", "TARIKH", "NO RESIT", "AMAUN (RM)", "PADANAN"});
    for (const Payment &p : payments)
        row({p.tahun, p.tarikh, p.seqno, p.amount, p.byName ? byNameText() : byIdText()});
    none(payments.isEmpty());

    title(QStringLiteral("KEMATIAN"), {"TARIKH", "NO KP", "NAMA", "KHAIRAT (RM)"});
    for (const Death &x : deaths)
        row({x.tarikh, x.ic, x.nama, x.payout});
    none(deaths.isEmpty());

    // Events get no (tiada) line, because build always appends the current-status event.
    title(QStringLiteral("PERUBAHAN STATUS"), {"TARIKH", "PERKARA"});
    for (const Event &e : events)
        row({e.tarikh}, QString(), e.text);

    // These variables fill the title band and the closing note of the layout below.
    d.variables.insert("persatuan", settings.societyName.toUpper());
    d.variables.insert(
        "ahli", QStringLiteral("No. Ahli : %1     Ketua : %2     No KP : %3").arg(noahli, nama, iclink));
    d.variables.insert("alamat", QStringLiteral("Alamat : ") + alamat);
    d.variables.insert("status", QStringLiteral("Status : %1     Tahun yuran : %2     Tarikh daftar : %3")
                                     .arg(status, tahunyuran, DateText::shown(tarikhdaftar)));
    d.variables.insert("nota",
                       QStringLiteral("PADANAN %1 : resit yang mencatat isi rumah ini.  PADANAN %2 : resit "
                                      "lama yang dipadankan ikut nama ketua pada masa itu.")
                           .arg(byIdText(), byNameText()));
    return d;
}

const ReportTemplate &HouseholdHistory::layout()
{
    // Built on the first call and kept in a function-local static, so later calls return the same
    // template.
    static const ReportTemplate t = [] {
        ReportTemplate t;
        t.name = QStringLiteral("sejarahisirumah");
        t.pdfName = QStringLiteral("Sejarah_isi_rumah.pdf");
        t.pointSize = 9;
        using K = ReportItem::Kind;
        const auto item = [](auto &&...a) {
            ReportItem i = ReportItem::at(5, a...);
            i.clip = i.clip || i.kind == K::Variable; // variables are cut at their width as well
            return i;
        };
        t.title.height = 36;
        t.title.items = {
            item(K::Variable, "persatuan", 0, 190, 0, 13, true, Qt::AlignHCenter),
            item(K::Text, "SEJARAH ISI RUMAH", 0, 190, 7, 12, true, Qt::AlignHCenter),
            item(K::Variable, "ahli", 0, 190, 15, 10, true),
            item(K::Variable, "alamat", 0, 190, 21),
            item(K::Variable, "status", 0, 150, 27),
            item(K::Date, QString(), 150, 40, 27, 0, false, Qt::AlignRight),
        };
        t.title.rules = {{0, 190, 34}};
        // The five columns are given as left edge and width: 0-30, 30-70, 70-130, 130-162 and
        // 162-190, ending at the 190 width of the rules. Each field is made one less than its
        // column's width, leaving a gap before the next.
        const double columns[][2] = {{0, 30}, {30, 40}, {70, 60}, {130, 32}, {162, 28}};
        t.data.height = 5.5;
        // tajuk, t1 to t5 and k1 to k5 share one band. Each row fills only one of these groups, so
        // the rest print empty.
        t.data.items << item(K::Field, "tajuk", 0, 190, 0.5, 10, true);
        for (int c = 0; c < 5; ++c) {
            t.data.items << item(K::Field, QStringLiteral("t%1").arg(c + 1), columns[c][0], columns[c][1] - 1,
                                 0, 0, true);
            t.data.items << item(K::Field, QStringLiteral("k%1").arg(c + 1), columns[c][0], columns[c][1] - 1,
                                 0);
        }
        // nama starts at the second column and runs 99 wide, so it ends at 129, just before the
        // fourth column at 130. perkara runs from the second column to the right edge at 190.
        t.data.items << item(K::Field, "nama", 30, 99, 0) << item(K::Field, "perkara", 30, 160, 0);
        t.summary.height = 10;
        t.summary.rules = {{0, 190, 1}};
        t.summary.items = {item(K::Variable, "nota", 0, 190, 3, 8)};
        return t;
    }();
    return t;
}
