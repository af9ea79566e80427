/*
 * Turns SummaryFigures into four charts: members by status, new members and deaths per year,
 * monthly receipts and payments, and the month-end cash balance. It can also draw them on a page
 * or save them as files. build returns a new chart that the caller owns. render takes such a
 * chart, lays it out at a fixed width on a scene of its own, draws it into the target and deletes
 * it, so each drawing needs a freshly built chart. paintPage puts a heading and a two-by-two grid
 * of charts on one page. writePdf and writePng first draw and encode into memory, then pass the
 * bytes to saved, which writes them through QSaveFile and limits the file to its owner.
 * SummaryFigures::read loads every figure, while readMonths reloads only one year's flows and its
 * last month.
 */
#include "summarycharts.h"

#include "core/datetext.h"
#include "reports/annualstatement.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QFile>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QValueAxis>
#include <cmath>

namespace {
// Read by monthName at month - 1, so only months 1 to 12 fall inside the table.
const char *const months[] = {"Jan", "Feb", "Mac", "Apr", "Mei", "Jun",
                              "Jul", "Ogo", "Sep", "Okt", "Nov", "Dis"};

// The size a chart is laid out at for the page and the pictures, whatever the window's size.
constexpr QSizeF chartSize(600, 380);

// Gives ringgit as a double, used only as a chart coordinate. Text goes through ringgit(), which
// formats the exact Money.
double value(Money m)
{
    return double(m.units()) / Money::Scale;
}
QString ringgit(Money m)
{
    return QStringLiteral("RM ") + AnnualStatement::amountText(m);
}

// The first count abbreviations in order. A count of 12 gives the category labels Jan to Dis.
QStringList monthNames(int count)
{
    QStringList names;
    for (int m = 1; m <= count; ++m)
        names << SummaryCharts::monthName(m);
    return names;
}

// Sizes in pixels, not points: a chart laid out on screen keeps its proportions when drawn on
// the printer or the PDF, whose resolution would otherwise resize every point-sized text.
QFont pixelFont(int pixels, bool bold = false)
{
    QFont f;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QChart *newChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(pixelFont(15, true));
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(pixelFont(12));
    // With animation off, a chart drawn right after it is built shows its final bars, not one
    // frame of a growing animation.
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// The axis is added to the chart here. The series is attached to it later in attach.
QBarCategoryAxis *categoryAxis(QChart *chart, const QStringList &categories, const QString &title)
{
    auto *axis = new QBarCategoryAxis;
    axis->append(categories);
    axis->setTitleText(title);
    axis->setLabelsFont(pixelFont(11));
    axis->setTitleFont(pixelFont(12, true));
    chart->addAxis(axis, Qt::AlignBottom);
    return axis;
}

// Counts: whole numbers on every tick.
QValueAxis *countAxis(QChart *chart, int highest, const QString &title)
{
    auto *axis = new QValueAxis;
    // Rounds the top up to a multiple of 4 so the five ticks land on whole numbers. For example,
    // highest 13 gives top 16 with ticks 0, 4, 8, 12, 16. Highest 0 gives top 4 with ticks 0 to 4.
    const int top = std::max(4, (highest + 3) / 4 * 4);
    axis->setRange(0, top);
    axis->setTickCount(5);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setTitleText(title);
    axis->setLabelsFont(pixelFont(11));
    axis->setTitleFont(pixelFont(12, true));
    chart->addAxis(axis, Qt::AlignLeft);
    return axis;
}

QValueAxis *moneyAxis(QChart *chart, double low, double high, const QString &title)
{
    auto *axis = new QValueAxis;
    // Zero always stays on the scale. For example, low -50 and high 30 give high = max(30, -50 +
    // 100) = 50, a range of -50 to 50, which applyNiceNumbers may widen further to round ticks.
    low = std::min(0.0, low);
    // At least RM 100 from bottom to top: a narrower scale repeats its whole-ringgit labels.
    high = std::max(high, low + 100);
    axis->setRange(low, high);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setTitleText(title);
    axis->setLabelsFont(pixelFont(11));
    axis->setTitleFont(pixelFont(12, true));
    chart->addAxis(axis, Qt::AlignLeft);
    return axis;
}

void attach(QAbstractSeries *series, QChart *chart, QAbstractAxis *x, QAbstractAxis *y)
{
    // The series joins the chart before its axes are attached, because a series can only attach to
    // axes of a chart it belongs to.
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// Bars that tell their set, category and value while the mouse is on them.
void onBars(QBarSet *set, const SummaryCharts::Hover &hover, std::function<QString(int)> text)
{
    // Without a hover callback, as for the page and the pictures, the bars get no connection.
    if (!hover)
        return;
    // Using set as the context ends the connection together with the set. The text function is
    // moved into the lambda, so the lambda owns it.
    QObject::connect(set, &QBarSet::hovered, set, [hover, text = std::move(text)](bool entered, int index) {
        hover(entered ? text(index) : QString());
    });
}

// Lays the chart out at a fixed size on a scene of its own and draws it into target: the
// width given, the height of the target's proportions.
void render(QChart *chart, QPainter &painter, const QRectF &target, double width = chartSize.width())
{
    // The height follows the target's proportions. For example, a 392 × 250 target with width 520
    // gives a 520 × 331.6 layout, which is then scaled down uniformly into the target.
    const QSizeF size(width, width * target.height() / target.width());
    QGraphicsScene scene;
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    // Activates the layout now, so the new geometry is in place before drawing rather than waiting
    // for the event loop.
    if (chart->layout())
        chart->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    scene.render(&painter, target, scene.sceneRect(), Qt::KeepAspectRatio);
    // The chart is taken out of the scene and deleted here. Callers must therefore never reuse a
    // chart they passed in.
    scene.removeItem(chart);
    delete chart;
}

QString saved(QSaveFile &file, const QByteArray &bytes)
{
    // Fails on opening, on a short write or on commit. In each case commit has not replaced the
    // existing file. A stock text is used when Qt gives no reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString().isEmpty() ? QStringLiteral("fail tidak dapat ditulis") : file.errorString();
    // What the program writes is its user's alone.
    QFile::setPermissions(file.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QString();
}
} // namespace

// Any error thrown by the store passes on to the caller. lastMonth is set by readMonths.
SummaryFigures SummaryFigures::read(const Database &db, int workingYear, int year, const QDate &today)
{
    SummaryFigures f;
    const SummaryStore store(db);
    f.workingYear = workingYear;
    f.statuses = store.statuses(workingYear);
    f.years = store.perYear(workingYear);
    f.readMonths(db, year, today);
    return f;
}

void SummaryFigures::readMonths(const Database &db, int year, const QDate &today)
{
    flows = SummaryStore(db).months(year);
    // Months still to come have no closing balance yet.
    lastMonth = year < today.year() ? 12 : year == today.year() ? today.month() : 0;
}

namespace SummaryCharts {

QString monthName(int month)
{
    return QString::fromLatin1(months[month - 1]);
}

QString title(Kind kind, const SummaryFigures &f)
{
    switch (kind) {
    case Status:
        return QStringLiteral("AHLI MENGIKUT STATUS KEAHLIAN");
    case Years:
        // For example, workingYear 2024 with Years 10 gives "2015 - 2024".
        return QStringLiteral("AHLI BARU DAN KEMATIAN %1 - %2")
            .arg(f.workingYear - SummaryStore::Years + 1)
            .arg(f.workingYear);
    case Months:
        return QStringLiteral("PENERIMAAN DAN PEMBAYARAN %1").arg(f.flows.year);
    case Balance:
        return QStringLiteral("BAKI TUNAI AKHIR BULAN %1").arg(f.flows.year);
    }
    return {};
}

QString pngName(Kind kind, const SummaryFigures &f)
{
    switch (kind) {
    case Status:
        return QStringLiteral("Ringkasan_status_ahli_%1.png").arg(f.workingYear);
    case Years:
        return QStringLiteral("Ringkasan_ahli_baru_kematian_%1.png").arg(f.workingYear);
    case Months:
        return QStringLiteral("Ringkasan_penerimaan_pembayaran_%1.png").arg(f.flows.year);
    case Balance:
        return QStringLiteral("Ringkasan_baki_tunai_%1.png").arg(f.flows.year);
    }
    return {};
}

QString pdfName(const SummaryFigures &f)
{
    return QStringLiteral("Ringkasan_Khairat_%1.pdf").arg(f.flows.year);
}

QChart *build(Kind kind, const SummaryFigures &f, const Hover &hover)
{
    QChart *chart = newChart(title(kind, f));
    switch (kind) {
    case Status: {
        // Shared by the legend and the hover text, so both name the same fee year.
        const QString paidLabel = QStringLiteral("Bayar yuran %1").arg(f.workingYear);
        auto *households = new QBarSet(QStringLiteral("Bilangan ahli"));
        auto *paid = new QBarSet(paidLabel);
        QStringList categories;
        int highest = 0;
        for (const SummaryStore::StatusCount &c : f.statuses) {
            categories << c.status;
            *households << c.households;
            *paid << c.paid;
            // Only households set the top, because paid counts a subset of the same households and
            // never exceeds them.
            highest = std::max(highest, c.households);
        }
        // The figures are copied into the lambdas, so the hover text still works after the window
        // replaces or drops its figures. Index i follows the order of the categories.
        const auto statuses = f.statuses;
        onBars(households, hover, [statuses](int i) {
            return QStringLiteral("%1: %2 ahli").arg(statuses[i].status).arg(statuses[i].households);
        });
        onBars(paid, hover, [statuses, paidLabel](int i) {
            return QStringLiteral("%1, %2: %3 ahli").arg(statuses[i].status, paidLabel).arg(statuses[i].paid);
        });
        auto *series = new QBarSeries;
        series->append(households);
        series->append(paid);
        attach(series, chart, categoryAxis(chart, categories, QStringLiteral("Status keahlian")),
               countAxis(chart, highest, QStringLiteral("Bilangan ahli")));
        break;
    }
    case Years: {
        auto *joined = new QBarSet(QStringLiteral("Ahli baru"));
        auto *deaths = new QBarSet(QStringLiteral("Kematian"));
        QStringList categories;
        int highest = 0;
        for (const SummaryStore::YearCount &c : f.years) {
            categories << QString::number(c.year);
            *joined << c.households;
            *deaths << c.deaths;
            highest = std::max({highest, c.households, c.deaths});
        }
        const auto years = f.years;
        onBars(joined, hover, [years](int i) {
            return QStringLiteral("Ahli baru %1: %2").arg(years[i].year).arg(years[i].households);
        });
        onBars(deaths, hover, [years](int i) {
            return QStringLiteral("Kematian %1: %2").arg(years[i].year).arg(years[i].deaths);
        });
        auto *series = new QBarSeries;
        series->append(joined);
        series->append(deaths);
        attach(series, chart, categoryAxis(chart, categories, QStringLiteral("Tahun")),
               countAxis(chart, highest, QStringLiteral("Bilangan")));
        break;
    }
    case Months: {
        auto *in = new QBarSet(QStringLiteral("Penerimaan"));
        auto *out = new QBarSet(QStringLiteral("Pembayaran"));
        double highest = 0;
        // All twelve months are plotted, including months still to come, which show the sums for
        // those dates.
        for (int m = 0; m < 12; ++m) {
            *in << value(f.flows.received[m]);
            *out << value(f.flows.paid[m]);
            highest = std::max({highest, value(f.flows.received[m]), value(f.flows.paid[m])});
        }
        const SummaryStore::YearFlows flows = f.flows;
        onBars(in, hover, [flows](int i) {
            return QStringLiteral("Penerimaan %1 %2: %3")
                .arg(monthName(i + 1))
                .arg(flows.year)
                .arg(ringgit(flows.received[i]));
        });
        onBars(out, hover, [flows](int i) {
            return QStringLiteral("Pembayaran %1 %2: %3")
                .arg(monthName(i + 1))
                .arg(flows.year)
                .arg(ringgit(flows.paid[i]));
        });
        auto *series = new QBarSeries;
        series->append(in);
        series->append(out);
        attach(series, chart, categoryAxis(chart, monthNames(12), QStringLiteral("Bulan")),
               moneyAxis(chart, 0, highest, QStringLiteral("Ringgit (RM)")));
        break;
    }
    case Balance: {
        // Balances exist for all twelve months, but only the first lastMonth of them are plotted.
        const std::array<Money, 12> ends = f.flows.monthEndBalances();
        auto *line = new QLineSeries;
        line->setName(QStringLiteral("Baki tunai akhir bulan"));
        line->setPointsVisible(true);
        // Both start at 0 so the money axis always includes zero, even for a year whose balances
        // are all above or all below it.
        double low = 0, high = 0;
        for (int m = 0; m < f.lastMonth; ++m) {
            // The x value is the month's index, which the category axis places under that month's
            // label.
            line->append(m, value(ends[m]));
            low = std::min(low, value(ends[m]));
            high = std::max(high, value(ends[m]));
        }
        if (hover) {
            const int year = f.flows.year;
            const int last = f.lastMonth;
            QObject::connect(line, &QLineSeries::hovered, line,
                             [hover, ends, year, last](const QPointF &p, bool on) {
                                 // Rounds the hovered x to the nearest plotted month and keeps it
                                 // in range. For example, x = 2.4 gives index 2 (Mac). With last 0
                                 // there are no points and the text is empty.
                                 const int m = std::clamp(int(std::lround(p.x())), 0, std::max(0, last - 1));
                                 hover(on && last > 0 ? QStringLiteral("Baki tunai akhir %1 %2: %3")
                                                            .arg(monthName(m + 1))
                                                            .arg(year)
                                                            .arg(ringgit(ends[m]))
                                                      : QString());
                             });
        }
        attach(line, chart, categoryAxis(chart, monthNames(12), QStringLiteral("Bulan")),
               moneyAxis(chart, low, high, QStringLiteral("Ringgit (RM)")));
        break;
    }
    }
    return chart;
}

void paintPage(QPainter &painter, const QRectF &page, const SummaryFigures &f, const QString &society,
               const QDate &date)
{
    painter.save();
    // Laid out in points: the same page on the printer and in the PDF, whatever their resolution.
    const double scale = page.width() / 842.0;
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    // The height is turned back into the same units. For example, 2480 / 4.17 is about 595.
    const QRectF area(0, 0, 842, page.height() / scale);
    const double margin = 24;

    QFont heading = pixelFont(20, true);
    painter.setFont(heading);
    painter.setPen(Qt::black);
    const QRectF top(margin, margin, area.width() - 2 * margin, 22);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, society.toUpper());
    const QFont small = pixelFont(12);
    painter.setFont(small);
    // Drawn in the same row as the society's name, aligned to the right.
    painter.drawText(top, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Tarikh: ") + DateText::shortDate(date));
    const QFont second = pixelFont(16, true);
    painter.setFont(second);
    const QRectF sub(margin, top.bottom() + 2, top.width(), 18);
    painter.drawText(sub, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("RINGKASAN KHAIRAT"));
    painter.drawLine(QPointF(margin, sub.bottom() + 4), QPointF(area.width() - margin, sub.bottom() + 4));

    const double gridTop = sub.bottom() + 10;
    // Two columns with a 10-unit gap. For example, (842 - 48 - 10) / 2 = 392 units per cell.
    const double cellW = (area.width() - 2 * margin - 10) / 2;
    const double cellH = (area.height() - gridTop - margin - 10) / 2;
    int i = 0;
    for (Kind kind : kinds) {
        // i % 2 picks the column and i / 2 the row, so Status and Years sit on top and Months and
        // Balance below.
        const QRectF cell(margin + (i % 2) * (cellW + 10), gridTop + (i / 2) * (cellH + 10), cellW, cellH);
        // Each chart is laid out 520 wide and shrunk into its cell, so its text shrinks in
        // proportion with it.
        render(build(kind, f), painter, cell, 520);
        ++i;
    }
    // Undoes the translate and scale, so the caller's painter is left as it was.
    painter.restore();
}

QString writePdf(const SummaryFigures &f, const QString &society, const QDate &date, const QString &path)
{
    QByteArray bytes;
    {
        // The inner block ends the painter, the writer and the buffer before the bytes are saved,
        // so the PDF is complete in memory first.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setCreator(QStringLiteral("Khairat Kematian"));
        pdf.setTitle(QStringLiteral("RINGKASAN KHAIRAT"));
        pdf.setResolution(300);
        // With no margins, the page rectangle given to paintPage is the whole sheet.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&pdf))
            return QStringLiteral("PDF tidak dapat dilukis");
        paintPage(painter, QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height())), f, society, date);
        painter.end();
    }
    QSaveFile file(path);
    return saved(file, bytes);
}

QString writePng(Kind kind, const SummaryFigures &f, const QString &path)
{
    // Twice the laid-out size, for a sharp picture in a document.
    QImage image((chartSize * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A layout 600 wide drawn into a 1200-wide image doubles every line and letter.
        render(build(kind, f), painter, QRectF(QPointF(0, 0), chartSize * 2), chartSize.width());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory first, so a failed encoding never touches the file on disk.
    if (!image.save(&buffer, "PNG"))
        return QStringLiteral("gambar tidak dapat ditulis");
    QSaveFile file(path);
    return saved(file, bytes);
}

} // namespace SummaryCharts
