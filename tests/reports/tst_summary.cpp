/*
 * Builds a small society's books in a test database and checks what SummaryWindow makes of them:
 * the member-status and yearly charts, the monthly receipts and payments, and the month-end cash
 * balance line against the ledger. It also checks the hover text and tooltip, the landscape PDF
 * page and four PNG files, and behaviour on empty or failing books. It checks which user levels
 * may open the window from the menu and the tool bar. Most tests build a Desk, which fills the
 * register and posts the cash moves before the window reads them; the clock is fixed to 15 June
 * 2026 throughout.
 */
#include "app/mainwindow.h"
#include "cashbook/cashbook.h"
#include "core/datetext.h"
#include "reports/summarystore.h"
#include "reports/summarywindow.h"
#include "support/pdftext.h"
#include "support/recordingmessageservice.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <QValueAxis>

// The society at a glance: every chart holds the figures of the register, the balance line
// follows the ledger, and the page and pictures are written whole.
class TestSummary : public QObject {
    Q_OBJECT
private slots:
    // Rows added here are global data, so Qt Test runs every test function once per backend row;
    // each test passes KHAIRAT_BACKEND() to its database.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void membersAndYears();
    void monthsAndBalances_data();
    void monthsAndBalances();
    void hoverTellsTheValue();
    void pdfAndPictures();
    void emptyBooks();
    void unreadableBooks();
    void whoMayOpenIt();
};

namespace {
// The year the session works in. Charts that are not chosen by year are built for it, and "paid"
// in the status chart means a tahunyuran of 2026 or later.
const int workingYear = 2026;
// Mid-June, so the working year's balance line runs January to June (six points) and the ten-year
// chart covers 2017 to 2026.
const QDate today(2026, 6, 15);

// One akaun row; the strings go into their columns unchanged.
struct Household {
    const char *status;
    const char *tahunyuran;
    const char *tarikhdaftar;
};

// Six households: four active (three paid for the working year, one of them ahead), two not
// (one paid); one registered before the ten years shown.
const Household households[] = {
    {"AKTIF", "2026", "2017-03-01"},       {"AKTIF", "2027", "2020-05-05"},
    {"AKTIF", "2025", "2026-01-10"},       {"TIDAK AKTIF", "2024", "2016-12-31"},
    {"TIDAK AKTIF", "2026", "2026-02-02"}, {"AKTIF", "2026", "2020-11-11"},
};
// Linked in order to accounts 1 to 4. Only 2018 and both 2026 deaths fall inside the ten years
// shown; 2016 is counted nowhere.
const char *const deathYears[] = {"2016", "2018", "2026", "2026"};

// One cash-book posting: a receipt when receipt is true, otherwise a payment, of amount parsed as
// Money.
struct Move {
    QDate date;
    bool receipt;
    const char *amount;
};

// Posted in date order, from a balance of nothing.
const Move moves[] = {
    {QDate(2024, 12, 20), true, "100"},  {QDate(2025, 1, 15), true, "60"},
    {QDate(2025, 1, 20), false, "12.5"}, {QDate(2025, 3, 3), true, "1234.56"},
    {QDate(2025, 3, 30), false, "0.01"}, {QDate(2025, 11, 30), false, "500"},
    {QDate(2026, 2, 14), true, "50.25"}, {QDate(2026, 6, 1), false, "20"},
};

// Fills akaun, kematian and the cash book so that every expected figure in the tests follows from
// the tables above. Account ids start at 1 and match the households' order.
void buildRegister(const Database &db)
{
    int id = 0;
    for (const Household &h : households) {
        ++id;
        // Gives each account a distinct IC, such as id 3 giving "700101-10-0003".
        const QString ic = QStringLiteral("700101-10-%1").arg(id, 4, 10, QChar(u'0'));
        db.exec(QStringLiteral("insert into akaun (id, iclink, statuskeahlianid, tahunyuran, tarikhdaftar) "
                               "values (?, ?, ?, ?, ?)"),
                {id, ic, h.status, h.tahunyuran, h.tarikhdaftar});
    }
    // Counts from 1 and is used both in each death's IC and as its akaunid.
    int n = 0;
    for (const char *year : deathYears)
        db.exec(QStringLiteral("insert into kematian (icmati, akaunid, nama, tahunmati, bulan, jum_khairat) "
                               "values (?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("500101-10-%1").arg(++n, 4, 10, QChar(u'0')), n, QStringLiteral("ARWAH"),
                 year, QStringLiteral("1"), QStringLiteral("500.00")});
    // Postings are made under this session for the working year; the tests depend only on the
    // posting dates given below.
    Session session{workingYear, 6, QStringLiteral("SITI"), QStringLiteral("2"), QStringLiteral("1")};
    for (const Move &m : moves) {
        CashBook::Posting p;
        p.direction = m.receipt ? CashBook::Direction::Receipt : CashBook::Direction::Payment;
        p.kod = m.receipt ? QStringLiteral("DRMA") : QStringLiteral("UPAH");
        p.keterangan = QStringLiteral("UJIAN");
        p.amount = Money::parse(QString::fromLatin1(m.amount));
        p.tarikh = m.date;
        // Each posting goes through CashBook, so the ledger's running balances (bakiakhir) and
        // params.bakisemasa come out as the application would keep them.
        QVERIFY(CashBook(db).post(p, session).committed);
    }
}

// A filled database with an AppContext ready for SummaryWindow. Messages are recorded rather than
// shown, and PDF and PNG output goes to a temporary folder that is removed with the Desk.
struct Desk {
    explicit Desk(const QString &backend) : t(backend)
    {
        buildRegister(t.db());
        context.db = t.db();
        context.messages = &messages;
        context.session = {workingYear, 6, QStringLiteral("SITI"), QStringLiteral("2"), QStringLiteral("1")};
        context.settings.outputFolder = outputs.path();
        context.settings.societyName = QStringLiteral("Tabung Khairat Kampung Ujian");
    }
    // Declared first, so the fixed time is in place before the database is built and stays until
    // everything after it is destroyed.
    TestClock clock{QDateTime(today, QTime(10, 0))};
    TestDatabase t;
    QTemporaryDir outputs;
    RecordingMessageService messages;
    AppContext context;
};

// Finds a chart view by object name; returns null when there is none, so a missing chart fails a
// QVERIFY rather than crashing.
QChart *chartOf(const SummaryWindow &w, const char *view)
{
    auto *v = w.findChild<QChartView *>(QString::fromLatin1(view));
    return v ? v->chart() : nullptr;
}

// The bar sets of a chart: label and values.
QList<QPair<QString, QList<double>>> bars(QChart *chart)
{
    QList<QPair<QString, QList<double>>> out;
    // Gives an empty list unless the chart holds exactly one series and it is a bar series. A
    // chart of the wrong shape then fails the comparison instead of being read.
    if (!chart || chart->series().size() != 1)
        return out;
    auto *series = qobject_cast<QBarSeries *>(chart->series().first());
    if (!series)
        return out;
    for (QBarSet *set : series->barSets()) {
        QList<double> values;
        for (int i = 0; i < set->count(); ++i)
            values << set->at(i);
        out.append({set->label(), values});
    }
    return out;
}

// The categories of the first horizontal bar-category axis, or none.
QStringList categories(QChart *chart)
{
    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal))
        if (auto *c = qobject_cast<QBarCategoryAxis *>(axis))
            return c->categories();
    return {};
}

QStringList axisTitles(QChart *chart)
{
    QStringList titles;
    for (QAbstractAxis *axis : chart->axes())
        titles << axis->titleText();
    return titles;
}

// Turns 1-based month/value pairs into twelve values, with months not given left at zero;
// months({{3, 5}}) puts 5 at index 2.
QList<double> months(std::initializer_list<std::pair<int, double>> set)
{
    QList<double> m(12, 0.0);
    for (const auto &[month, value] : set)
        m[month - 1] = value;
    return m;
}
} // namespace

// Active accounts are 1, 2, 3 and 6 (4) and inactive ones are 4 and 5 (2). Paid for 2026 are
// accounts 1, 2 and 6 among the active (3) and account 5 among the inactive (1).
void TestSummary::membersAndYears()
{
    Desk d(KHAIRAT_BACKEND());
    SummaryWindow w(d.context);
    QVERIFY(d.messages.messages().isEmpty());

    QChart *status = chartOf(w, "cv_status");
    QVERIFY(status);
    QCOMPARE(status->title(), QStringLiteral("AHLI MENGIKUT STATUS KEAHLIAN"));
    QCOMPARE(categories(status), (QStringList{"AKTIF", "TIDAK AKTIF"}));
    const QList<QPair<QString, QList<double>>> expectedStatus = {{"Bilangan ahli", {4, 2}},
                                                                 {"Bayar yuran 2026", {3, 1}}};
    QCOMPARE(bars(status), expectedStatus);
    QVERIFY(status->legend()->isVisible());
    // Both a category axis and a count axis.
    QCOMPARE(axisTitles(status).size(), 2);

    QChart *years = chartOf(w, "cv_tahunan");
    QVERIFY(years);
    QCOMPARE(years->title(), QStringLiteral("AHLI BARU DAN KEMATIAN 2017 - 2026"));
    QStringList tenYears;
    for (int y = 2017; y <= 2026; ++y)
        tenYears << QString::number(y);
    QCOMPARE(categories(years), tenYears);
    // New members by registration year: 2017 has account 1, 2020 has accounts 2 and 6, and 2026
    // has accounts 3 and 5. Account 4, registered in 2016, falls outside. Deaths are one in 2018
    // and two in 2026.
    const QList<QPair<QString, QList<double>>> expectedYears = {
        {"Ahli baru", {1, 0, 0, 2, 0, 0, 0, 0, 0, 2}},
        {"Kematian", {0, 1, 0, 0, 0, 0, 0, 0, 0, 2}},
    };
    QCOMPARE(bars(years), expectedYears);
    QVERIFY(axisTitles(years).contains(QStringLiteral("Tahun")));
}

void TestSummary::monthsAndBalances_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QList<double>>("received");
    QTest::addColumn<QList<double>>("paid");
    QTest::addColumn<int>("points"); // months with a closing balance
    // 2025 has a receipt of 60 and a payment of 12.5 in January, 1234.56 and 0.01 in March, and
    // 500 in November, with twelve closing balances. 2026 stops at June because of the fixed date.
    // 2027 is after today and has no points.
    QTest::newRow("past year") << 2025 << months({{1, 60}, {3, 1234.56}})
                               << months({{1, 12.5}, {3, 0.01}, {11, 500}}) << 12;
    QTest::newRow("working year, to this month") << 2026 << months({{2, 50.25}}) << months({{6, 20}}) << 6;
    QTest::newRow("year to come") << 2027 << months({}) << months({}) << 0;
}

void TestSummary::monthsAndBalances()
{
    QFETCH(int, year);
    QFETCH(QList<double>, received);
    QFETCH(QList<double>, paid);
    QFETCH(int, points);
    Desk d(KHAIRAT_BACKEND());
    SummaryWindow w(d.context);
    auto *chosen = w.findChild<QSpinBox *>("sb_tahun");
    QCOMPARE(chosen->value(), workingYear);
    // Changing the year must rebuild the monthly charts by itself, with nothing else called.
    chosen->setValue(year);

    QChart *flows = chartOf(w, "cv_bulanan");
    QCOMPARE(flows->title(), QStringLiteral("PENERIMAAN DAN PEMBAYARAN %1").arg(year));
    QCOMPARE(categories(flows), (QStringList{"Jan", "Feb", "Mac", "Apr", "Mei", "Jun", "Jul", "Ogo", "Sep",
                                             "Okt", "Nov", "Dis"}));
    const QList<QPair<QString, QList<double>>> expected = {{"Penerimaan", received}, {"Pembayaran", paid}};
    QCOMPARE(bars(flows), expected);

    // The exact sums, before they became chart values.
    const SummaryStore::YearFlows exact = w.figures()->flows;
    // Money counts ten-thousandths, so 1234.56 must be exactly 12345600 units; this shows no
    // rounding came in on the way to the chart.
    for (int m = 0; m < 12; ++m) {
        QCOMPARE(exact.received[m].units(), qint64(std::llround(received[m] * 10000)));
        QCOMPARE(exact.paid[m].units(), qint64(std::llround(paid[m] * 10000)));
    }

    // Each month's closing balance is the balance after the last posting dated in or before it.
    QChart *balance = chartOf(w, "cv_baki");
    QCOMPARE(balance->title(), QStringLiteral("BAKI TUNAI AKHIR BULAN %1").arg(year));
    QCOMPARE(balance->series().size(), 1);
    auto *line = qobject_cast<QLineSeries *>(balance->series().first());
    QVERIFY(line);
    QCOMPARE(line->name(), QStringLiteral("Baki tunai akhir bulan"));
    QCOMPARE(line->count(), points);
    // The ledger is read directly: the last posting dated before the first of the next month,
    // highest seqno first. Money() stands for a month with no posting before it. For March 2025
    // this gives 1382.05 (100 + 60 - 12.5 + 1234.56 - 0.01).
    for (int m = 1; m <= points; ++m) {
        const QDate next = QDate(year, m, 1).addMonths(1);
        QSqlQuery q = d.t.db().exec(
            QStringLiteral("select bakiakhir from transaksi where tarikh < ? order by %1 desc limit 1")
                .arg(d.t.db().intCast(QStringLiteral("seqno"))),
            {DateText::iso(next)});
        const Money ledger = q.next() ? Money::fromDb(q.value(0)) : Money();
        // Points are placed at 0-based month indexes, 0 for January.
        QCOMPARE(line->at(m - 1).x(), double(m - 1));
        QCOMPARE(line->at(m - 1).y(), double(ledger.units()) / 10000);
        QCOMPARE(exact.monthEndBalances()[m - 1], ledger);
    }
    // 882.05 from November 2025, plus 50.25 in February, less 20 in June, gives 912.30, which must
    // also be the ledger's current balance.
    if (year == workingYear) {
        // The line ends at the ledger's balance.
        QSqlQuery q = d.t.db().exec(QStringLiteral("select bakisemasa from params"));
        QVERIFY(q.next());
        QCOMPARE(line->at(points - 1).y(), double(Money::fromDb(q.value(0)).units()) / 10000);
        QCOMPARE(line->at(points - 1).y(), 912.30);
    }
}

void TestSummary::hoverTellsTheValue()
{
    Desk d(KHAIRAT_BACKEND());
    SummaryWindow w(d.context);
    w.show();
    // Hover is read on 2025, where March carries the large receipt.
    w.findChild<QSpinBox *>("sb_tahun")->setValue(2025);
    auto *told = w.findChild<QLabel *>("l_nilai");
    QVERIFY(told);

    QBarSet *in = qobject_cast<QBarSeries *>(chartOf(w, "cv_bulanan")->series().first())->barSets().first();
    // Bar index 2 is March.
    emit in->hovered(true, 2);
    QCOMPARE(told->text(), QStringLiteral("Penerimaan Mac 2025: RM 1,234.56"));
    emit in->hovered(false, 2);
    QCOMPARE(told->text(), QString());

    // The last set is "Bayar yuran 2026"; index 1 is TIDAK AKTIF, where only account 5 has paid.
    QBarSet *paid = qobject_cast<QBarSeries *>(chartOf(w, "cv_status")->series().first())->barSets().last();
    emit paid->hovered(true, 1);
    QCOMPARE(told->text(), QStringLiteral("TIDAK AKTIF, Bayar yuran 2026: 1 ahli"));

    QBarSet *deaths =
        qobject_cast<QBarSeries *>(chartOf(w, "cv_tahunan")->series().first())->barSets().last();
    // Index 9 is 2026 in the 2017 to 2026 range.
    emit deaths->hovered(true, 9);
    QCOMPARE(told->text(), QStringLiteral("Kematian 2026: 2"));

    auto *line = qobject_cast<QLineSeries *>(chartOf(w, "cv_baki")->series().first());
    // An x of 2.2 lands on the March point, whose balance is 1382.05 rather than the 1300 hovered
    // on the line.
    emit line->hovered(QPointF(2.2, 1300), true);
    const QString march = QStringLiteral("Baki tunai akhir Mac 2025: RM 1,382.05");
    QCOMPARE(told->text(), march);
    QCOMPARE(QToolTip::text(), march);

    // The mouse resting on the chart keeps the value as its tip, rather than losing it.
    QWidget *viewport = w.findChild<QChartView *>("cv_baki")->viewport();
    const QPoint at(viewport->width() / 2, viewport->height() / 2);
    QHelpEvent rest(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    // Starting unaccepted means the check below proves the viewport handled the event itself.
    rest.setAccepted(false);
    QCoreApplication::sendEvent(viewport, &rest);
    QVERIFY(rest.isAccepted());
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), march);

    // Leaving the line clears the text; the next tooltip event must then let the tip go.
    emit line->hovered(QPointF(2.2, 1300), false);
    QCOMPARE(told->text(), QString());
    QHelpEvent again(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &again);
    // QTRY_VERIFY keeps polling until the tip is gone or the wait runs out.
    QTRY_VERIFY(!QToolTip::isVisible()); // the tip goes after its short fade
}

void TestSummary::pdfAndPictures()
{
    Desk d(KHAIRAT_BACKEND());
    SummaryWindow w(d.context);
    w.show();
    // The PDF uses the chosen 2025 for the monthly charts, while the status and yearly charts stay
    // on the working year.
    w.findChild<QSpinBox *>("sb_tahun")->setValue(2025);

    w.findChild<QPushButton *>("bt_pdf")->click();
    // The file is named by the chosen year and saved in the configured output folder; the message
    // shows its native path.
    const QString file = QDir(d.outputs.path()).filePath(QStringLiteral("Ringkasan_Khairat_2025.pdf"));
    QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("Ringkasan disimpan dalam PDF.  NAMA FAIL : ") +
                                             QDir::toNativeSeparators(file)});
    // Neither group nor others may read the file.
    QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const PdfText pdf = PdfText::read(file);
    QCOMPARE(pdf.pages.size(), 1);
    // Checks a landscape A4 size, 297 by 210, allowed within one unit.
    QVERIFY2(qAbs(pdf.pages[0].width() - 297) < 1 && qAbs(pdf.pages[0].height() - 210) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(pdf.pages[0].width()).arg(pdf.pages[0].height())));
    const QString text = pdf.pageText(1);
    for (const QString &expected :
         {QStringLiteral("TABUNG KHAIRAT KAMPUNG UJIAN"), QStringLiteral("RINGKASAN KHAIRAT"),
          QStringLiteral("Tarikh: ") + DateText::shortDate(today),
          QStringLiteral("AHLI MENGIKUT STATUS KEAHLIAN"),
          QStringLiteral("AHLI BARU DAN KEMATIAN 2017 - 2026"),
          QStringLiteral("PENERIMAAN DAN PEMBAYARAN 2025"), QStringLiteral("BAKI TUNAI AKHIR BULAN 2025"),
          QStringLiteral("Bayar yuran 2026"), QStringLiteral("Penerimaan"), QStringLiteral("Pembayaran"),
          QStringLiteral("Kematian"), QStringLiteral("Baki tunai akhir bulan"), QStringLiteral("Ringgit"),
          QStringLiteral("TIDAK AKTIF")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));

    // The society's name heads the page, above every chart title.
    const PdfWord *name = pdf.find(QStringLiteral("TABUNG"));
    const PdfWord *chart = pdf.find(QStringLiteral("PENERIMAAN"));
    QVERIFY(name && chart);
    // A smaller top lies higher on the page.
    QVERIFY(name->top < chart->top);

    d.messages.clear();
    w.findChild<QPushButton *>("bt_png")->click();
    QCOMPARE(d.messages.texts().size(), 1);
    // One message must name all four files. The first two charts are named for 2026 and the
    // monthly ones for 2025, and each must be a 1200 by 760 PNG that only its owner may read.
    for (const char *png : {"Ringkasan_status_ahli_2026.png", "Ringkasan_ahli_baru_kematian_2026.png",
                            "Ringkasan_penerimaan_pembayaran_2025.png", "Ringkasan_baki_tunai_2025.png"}) {
        const QString path = QDir(d.outputs.path()).filePath(QString::fromLatin1(png));
        QVERIFY2(d.messages.texts().first().contains(QString::fromLatin1(png)), png);
        QImage image;
        QVERIFY2(image.load(path, "PNG"), png);
        QCOMPARE(image.size(), QSize(1200, 760));
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
}

// Books with nothing in them: every chart is there, with nothing counted.
void TestSummary::emptyBooks()
{
    TestClock clock{QDateTime(today, QTime(10, 0))};
    TestDatabase t(KHAIRAT_BACKEND());
    RecordingMessageService messages;
    AppContext context;
    context.db = t.db();
    context.messages = &messages;
    // Only the year is set; there are no settings, and no table has any rows.
    context.session.tahunsemasa = workingYear;
    SummaryWindow w(context);
    QVERIFY(messages.messages().isEmpty());
    const QList<QPair<QString, QList<double>>> none = {{"Bilangan ahli", {0, 0}},
                                                       {"Bayar yuran 2026", {0, 0}}};
    QCOMPARE(bars(chartOf(w, "cv_status")), none);
    auto *line = qobject_cast<QLineSeries *>(chartOf(w, "cv_baki")->series().first());
    // Six zero balances, January to the fixed June.
    QCOMPARE(line->count(), 6);
    for (int m = 0; m < 6; ++m)
        QCOMPARE(line->at(m).y(), 0.0);
    QVERIFY(w.findChild<QPushButton *>("bt_pdf")->isEnabled());
    // With nothing to draw the money axes still read as a scale, not "0, 0, 0, 1, 1".
    for (const char *name : {"cv_bulanan", "cv_baki"}) {
        auto *axis = qobject_cast<QValueAxis *>(chartOf(w, name)->axes(Qt::Vertical).first());
        QVERIFY(axis);
        QStringList labels;
        // Each tick label is formed as the axis would draw it: min + i * (max - min) / (tickCount
        // - 1), printed through labelFormat. All labels must differ.
        for (int i = 0; i < axis->tickCount(); ++i)
            labels << QString::asprintf(qPrintable(axis->labelFormat()),
                                        axis->min() + i * (axis->max() - axis->min()) / (axis->tickCount() - 1));
        QCOMPARE(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size());
    }
}

// A statement that fails: the clerk is told, and nothing can be printed or saved.
void TestSummary::unreadableBooks()
{
    Desk d(KHAIRAT_BACKEND());
    // Only the deaths table goes; akaun still reads, yet the status chart must stay empty too, so
    // one failed statement leaves every chart undrawn.
    d.t.db().exec(QStringLiteral("DROP TABLE kematian"));
    SummaryWindow w(d.context);
    QCOMPARE(d.messages.texts().size(), 1);
    QVERIFY2(d.messages.texts().first().startsWith(QStringLiteral("Ralat!.. ringkasan tidak dapat dibuat.")),
             qPrintable(d.messages.texts().first()));
    QVERIFY(!w.figures());
    for (const char *button : {"bt_cetak", "bt_pdf", "bt_png"})
        QVERIFY2(!w.findChild<QPushButton *>(button)->isEnabled(), button);
    QVERIFY(chartOf(w, "cv_status")->series().isEmpty());
}

// From the "Lapuran" menu and the tool bar, for levels 1, 2 and 3.
void TestSummary::whoMayOpenIt()
{
    TestDatabase t(KHAIRAT_BACKEND());
    RecordingMessageService messages;
    AppContext context;
    context.db = t.db();
    context.messages = &messages;
    context.session.tahunsemasa = workingYear;
    MainWindow main(context);
    // Each entry is triggered at every level, with the message record cleared in between. Level
    // "0" is refused with a message, and the others open the dialog named RingkasanKhairat with no
    // message.
    for (const QString entry : {"MenuItemRingkasan", "RectangleRingkasan"}) {
        for (const QString level : {"0", "1", "2", "3"}) {
            context.session.userLevel = level;
            messages.clear();
            QAction *action = main.findChild<QAction *>(entry);
            QVERIFY(action && action->isEnabled());
            action->trigger();
            const bool allowed = level != QLatin1String("0");
            auto *shown = main.findChild<QDialog *>(QStringLiteral("RingkasanKhairat"));
            QCOMPARE(shown && shown->isVisible(), allowed);
            QCOMPARE(messages.texts(), allowed ? QStringList() : QStringList{"Ekses menu tidak dibenarkan"});
            if (shown)
                shown->close();
        }
    }
    // Eight triggers across both entries and four levels must leave a single SummaryWindow under
    // the main window.
    QCOMPARE(main.findChildren<SummaryWindow *>().size(), 1); // one window, shown again
    QVERIFY(main.findChild<QToolBar *>("ToolBar1")
                ->actions()
                .contains(main.findChild<QAction *>("RectangleRingkasan")));
}

// QTEST_MAIN builds the application object and runs every slot, for each backend row.
QTEST_MAIN(TestSummary)
#include "tst_summary.moc"
