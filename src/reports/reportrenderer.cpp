/*
 * Lays a report template out on paged devices: titles and headers as fixed text, one data band per
 * row, then an optional summary band. The constructor formats money and date columns once for
 * every row; placement works out how many rows fit on the first and later pages and whether the
 * summary needs a page of its own, and pageCount and render both rely on it, so the count matches
 * the pages painted. render converts every band to device units up front, picks fonts and cuts
 * over-long texts, and then only paints, starting a new page under the header whenever a page's
 * row quota is reached.
 */
#include "reportrenderer.h"

#include "core/clock.h"
#include "core/datetext.h"
#include "core/money.h"

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QFontMetricsF>

namespace {
// Slack added before truncating rows per page, so a band that fills the page exactly is not lost
// to floating-point rounding (e.g. 41.9999 rows counting as 41).
constexpr double Epsilon = 1e-6;
constexpr double RuleWidthMm = 0.2;
constexpr double DoubleRuleGapMm = 0.7;

// The page height in millimetres minus top and bottom margins; in landscape the page size's width
// is the height. An A4 portrait page with 10 mm margins gives 297 − 20 = 277.
double usableHeight(const ReportTemplate &t)
{
    const QSizeF size = QPageSize(t.pageSize).size(QPageSize::Millimeter);
    const double height = t.orientation == QPageLayout::Landscape ? size.width() : size.height();
    return height - t.margins.top() - t.margins.bottom();
}

// Writes n into buffer without a new allocation once the buffer has room.
void writeNumber(QString &buffer, qint64 n)
{
    // Digits are collected lowest first, then copied reversed; the do-while makes 0 print as "0".
    char16_t digits[24];
    int len = 0;
    do {
        digits[len++] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    // The buffer is reserved beforehand, so resizing within that room reuses its storage for every
    // row.
    buffer.resize(len);
    QChar *out = buffer.data();
    for (int i = 0; i < len; ++i)
        out[i] = QChar(digits[len - 1 - i]);
}
} // namespace

// m_formatted gets one entry per data-band item; only Field items with a non-plain format and a
// known column are filled, one string per row, and the rest stay empty.
ReportRenderer::ReportRenderer(const ReportTemplate &layout, const ReportData &data)
    : m_layout(layout), m_data(data)
{
    const QList<ReportItem> &items = m_layout.data.items;
    m_formatted.resize(items.size());
    const int rows = m_data.rowCount();
    for (int i = 0; i < items.size(); ++i) {
        const ReportItem &item = items[i];
        if (item.kind != ReportItem::Kind::Field || item.format == ReportItem::Format::Plain)
            continue;
        // An item naming a column that the data lacks gets no formatted list and is later drawn
        // from its fixed text or left blank.
        const int column = m_data.column(item.text);
        if (column < 0)
            continue;
        QList<QString> &out = m_formatted[i];
        out.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            const QString &v = m_data.value(r, column);
            if (item.format == ReportItem::Format::Date) {
                out.append(DateText::shown(v));
                continue;
            }
            // Empty values stay empty; anything else is read as money and shown with two decimals.
            QString shown = v;
            try {
                if (!v.isEmpty())
                    shown = Money::fromDb(v).format(QStringLiteral("%2.2f"));
            } catch (const MoneyError &) {
                // Not a number: printed as it stands.
            }
            out.append(shown);
        }
    }
}

QPageLayout ReportRenderer::pageLayout(const ReportTemplate &t)
{
    return QPageLayout(QPageSize(t.pageSize), t.orientation, t.margins, QPageLayout::Millimeter);
}

// Example: usable 277 mm, title 20, header 10, row 6 gives (247 / 6) → 41 rows on the first page
// and (267 / 6) → 44 on later pages.
ReportRenderer::Placement ReportRenderer::placement() const
{
    const double usable = usableHeight(m_layout);
    const double title = m_layout.title.height;
    const double header = m_layout.header.height;
    const double row = m_layout.data.height;
    Placement p;
    // A row height of 0 or less yields 0 for both counts; later pages always get at least one row,
    // so the page loops always advance.
    p.firstPageRows = row > 0 ? qMax(0, int((usable - title - header + Epsilon) / row)) : 0;
    p.otherPageRows = row > 0 ? qMax(1, int((usable - header + Epsilon) / row)) : 0;
    if (m_layout.summary.present()) {
        // Where does the last row end?
        const int rows = m_data.rowCount();
        double used = 0;
        // When all rows fit on page 1, the summary goes below title, header and rows; otherwise it
        // goes below the header and rows of the last page.
        if (rows <= p.firstPageRows) {
            used = title + header + rows * row;
        } else {
            const int rest = rows - p.firstPageRows;
            // Rows on the last page, from 1 to otherPageRows: 100 rows with 41 and 44 per page
            // leave 59, and (58 % 44) + 1 = 15 rows.
            const int onLast = (rest - 1) % p.otherPageRows + 1;
            used = header + onLast * row;
        }
        // With 15 rows the last page uses 10 + 15 × 6 = 100 mm; a 30 mm summary ends at 130 ≤ 277,
        // so it stays on that page.
        p.summaryOnNewPage = used + m_layout.summary.height > usable + Epsilon;
    }
    return p;
}

// Page 1 plus the later pages the remaining rows need, rounded up: 100 rows give 1 + ceil(59 / 44)
// = 3 pages, plus one when the summary moves to its own page.
int ReportRenderer::pageCount() const
{
    const Placement p = placement();
    const int rows = m_data.rowCount();
    int pages = 1;
    if (rows > p.firstPageRows && p.otherPageRows > 0)
        pages += (rows - p.firstPageRows + p.otherPageRows - 1) / p.otherPageRows;
    return pages + (p.summaryOnNewPage ? 1 : 0);
}

// Resolves an item that does not change per row; in the data band it is used only for items that
// are neither fields nor line numbers.
QString ReportRenderer::fixedText(const ReportItem &item) const
{
    switch (item.kind) {
    case ReportItem::Kind::Text:
        return item.text;
    case ReportItem::Kind::Variable:
        // A variable missing from the data's variables prints as an empty string.
        return m_data.variables.value(item.text);
    case ReportItem::Kind::Date:
        return DateText::shortDate(Clock::today());
    case ReportItem::Kind::Field:
        // Outside the data band a field shows the first row, as the report engines do.
        if (m_data.rowCount() > 0 && m_data.column(item.text) >= 0)
            return m_data.value(0, m_data.column(item.text));
        return QString();
    case ReportItem::Kind::LineNo:
        return QString();
    }
    return QString();
}

// Title is painted on page 1 only; each later page, including a summary page, starts with the
// header again.
bool ReportRenderer::render(QPagedPaintDevice *device, const Progress &progress) const
{
    // The device gets the template's page layout first; if it refuses, nothing is painted.
    if (!device->setPageLayout(pageLayout(m_layout)))
        return false;
    // Template positions are in millimetres; these factors turn them into device units, vertical
    // and horizontal apart, since a device's two resolutions may differ.
    const double px = device->logicalDpiY() / 25.4; // device units per millimetre
    const double pxX = device->logicalDpiX() / 25.4;

    // Everything the pages need is laid out once, in device units; the row loop only paints.
    QList<QFont> fonts;
    // Fonts are shared by point size and boldness, so items of the same style reuse one font and
    // the painter rarely has to switch fonts.
    const auto fontIndex = [&](const ReportItem &item) {
        const double size = item.pointSize > 0 ? item.pointSize : m_layout.pointSize;
        for (int i = 0; i < fonts.size(); ++i)
            if (qFuzzyCompare(fonts[i].pointSizeF(), size) && fonts[i].bold() == item.bold)
                return i;
        QFont f;
        // The second family is used when the template's family is not installed.
        f.setFamilies({m_layout.fontFamily, QStringLiteral("Liberation Sans")});
        f.setPointSizeF(size);
        f.setBold(item.bold);
        fonts.append(f);
        return int(fonts.size() - 1);
    };

    // One item turned into device units, with its font chosen and, outside the data band, its text
    // resolved.
    struct Placed {
        QRectF rect; // within its band
        int flags = 0;
        int font = 0;
        ReportItem::Kind kind = ReportItem::Kind::Text;
        int column = -1;
        int formatted = -1; // index into m_formatted
        QString text;       // fixed text, resolved once
        bool elide = false; // values are cut to their box; the layout's own captions fit it
        bool shrink = false;
    };
    struct PlacedRule {
        QLineF line;
        bool doubleRule = false;
    };
    struct PlacedBand {
        double height = 0;
        QList<Placed> items;
        QList<PlacedRule> rules;
    };
    // In the data band, Field items keep their column and, when formatted, the index into
    // m_formatted; LineNo items keep their kind; every other item becomes fixed text.
    const auto place = [&](const ReportBand &band, bool isData) {
        PlacedBand out;
        out.height = band.height * px;
        for (int i = 0; i < band.items.size(); ++i) {
            const ReportItem &item = band.items[i];
            Placed p;
            p.rect = QRectF(item.left * pxX, item.top * px, item.width * pxX, item.height * px);
            // The item's own horizontal alignment is combined with vertical centring on one line;
            // a non-clipping item may draw past its box.
            p.flags =
                int(item.align) | Qt::AlignVCenter | Qt::TextSingleLine | (item.clip ? 0 : Qt::TextDontClip);
            p.font = fontIndex(item);
            p.kind = item.kind;
            // Only Text items are the layout's own captions; every other kind may be cut to its
            // box.
            p.elide = item.kind != ReportItem::Kind::Text;
            p.shrink = item.shrink;
            if (isData && item.kind == ReportItem::Kind::Field) {
                p.column = m_data.column(item.text);
                // Since i is the item's index within its band, it lines up with m_formatted only
                // for the data band, which is the only band this branch serves.
                if (!m_formatted.value(i).isEmpty())
                    p.formatted = i;
            } else if (!isData || item.kind != ReportItem::Kind::LineNo) {
                p.text = fixedText(item);
                p.kind = ReportItem::Kind::Text;
            }
            out.items.append(p);
        }
        for (const ReportRule &rule : band.rules)
            out.rules.append(
                {QLineF(rule.left * pxX, rule.top * px, rule.right * pxX, rule.top * px), rule.doubleRule});
        return out;
    };
    // Title, header and summary are fixed, so their texts are fitted once here; data texts are
    // fitted per row.
    PlacedBand title = place(m_layout.title, false);
    PlacedBand header = place(m_layout.header, false);
    const PlacedBand data = place(m_layout.data, true);
    PlacedBand summary = place(m_layout.summary, false);

    // A text never runs into the next column: what is wider than its box ends in "…". Most
    // values are far narrower, told by the widest glyph without laying the text out.
    QList<QFontMetricsF> metrics;
    QList<double> widestGlyph;
    for (const QFont &f : fonts) {
        metrics.append(QFontMetricsF(f, device));
        widestGlyph.append(metrics.last().maxWidth());
    }
    // If the text length times the widest glyph already fits, the text cannot overflow: 10
    // characters at a widest glyph of 30 units need at most 300, so a 400-unit box returns it
    // untouched without measuring.
    const auto fit = [&](const QString &text, const Placed &p) -> QString {
        const double width = p.rect.width();
        if (!p.elide || text.size() * widestGlyph[p.font] <= width)
            return text;
        return metrics[p.font].elidedText(text, Qt::ElideRight, width);
    };
    for (PlacedBand *band : {&title, &header, &summary})
        for (Placed &p : band->items)
            p.text = fit(p.text, p);
    // Computed with the same inputs pageCount uses, so the page total passed to progress matches
    // the pages painted.
    const Placement placement = this->placement();
    const int pages = pageCount();

    QPainter painter;
    if (!painter.begin(device))
        return false;
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPen pen(Qt::black);
    // Rules are 0.2 mm wide at any resolution, and a double rule's second line sits 0.7 mm lower.
    pen.setWidthF(RuleWidthMm * px);
    painter.setPen(pen);
    const double gap = DoubleRuleGapMm * px;
    // The font last set on the painter; -1 forces the next item to set its font.
    int currentFont = -1;
    QString number;
    number.reserve(24);

    const auto paintBand = [&](const PlacedBand &band, double y) {
        for (const Placed &p : band.items) {
            if (p.font != currentFont) {
                painter.setFont(fonts[p.font]);
                currentFont = p.font;
            }
            painter.drawText(p.rect.translated(0, y), p.flags, p.text);
        }
        for (const PlacedRule &r : band.rules) {
            painter.drawLine(r.line.translated(0, y));
            if (r.doubleRule)
                painter.drawLine(r.line.translated(0, y + gap));
        }
    };

    int page = 1;
    // Progress is told of the finished page before the next one starts; a false answer leaves the
    // current page as the last.
    const auto nextPage = [&]() {
        if (progress && !progress(page, pages))
            return false;
        device->newPage();
        ++page;
        return true;
    };

    double y = 0;
    // An empty title band is skipped; an empty header band still runs but paints nothing and adds
    // no height.
    if (!title.items.isEmpty() || !title.rules.isEmpty() || title.height > 0) {
        paintBand(title, y);
        y += title.height;
    }
    paintBand(header, y);
    y += header.height;

    const int rows = m_data.rowCount();
    int onPage = 0;
    int pageRows = placement.firstPageRows;
    for (int r = 0; r < rows; ++r) {
        // The page break comes before painting the row, so a first page quota of 0 puts every row
        // after the header of page 2.
        if (onPage == pageRows) {
            if (!nextPage()) {
                painter.end();
                return false;
            }
            y = 0;
            paintBand(header, y);
            y += header.height;
            onPage = 0;
            pageRows = placement.otherPageRows;
        }
        for (const Placed &p : data.items) {
            if (p.font != currentFont) {
                painter.setFont(fonts[p.font]);
                currentFont = p.font;
            }
            const QRectF rect = p.rect.translated(0, y);
            // Line numbers come from the row index, so they keep counting across pages.
            if (p.kind == ReportItem::Kind::LineNo) {
                writeNumber(number, r + 1);
                painter.drawText(rect, p.flags, number);
            } else if (p.formatted >= 0) {
                painter.drawText(rect, p.flags, fit(m_formatted[p.formatted][r], p));
            } else if (p.column >= 0 && p.shrink) {
                // Words that must all be read: a smaller size, cut only when unreadably long.
                const QString &text = m_data.value(r, p.column);
                const double needed = metrics[p.font].horizontalAdvance(text);
                if (needed > rect.width()) {
                    QFont smaller = fonts[p.font];
                    // The size scales with the width ratio, with 2% slack, never below 5 pt: 10 pt
                    // text needing 500 units in a 400-unit box becomes 10 × 0.8 × 0.98 = 7.84 pt.
                    smaller.setPointSizeF(qMax(5.0, smaller.pointSizeF() * rect.width() / needed * 0.98));
                    painter.setFont(smaller);
                    // The painter now holds a font outside the shared list, so the next item must
                    // set its own.
                    currentFont = -1;
                    painter.drawText(
                        rect, p.flags,
                        QFontMetricsF(smaller, device).elidedText(text, Qt::ElideRight, rect.width()));
                } else {
                    painter.drawText(rect, p.flags, text);
                }
            } else if (p.column >= 0) {
                painter.drawText(rect, p.flags, fit(m_data.value(r, p.column), p));
            } else {
                painter.drawText(rect, p.flags, p.text);
            }
        }
        for (const PlacedRule &rule : data.rules)
            painter.drawLine(rule.line.translated(0, y));
        y += data.height;
        ++onPage;
    }

    // When the summary does not fit under the last rows, it goes on a new page under a repeated
    // header.
    if (m_layout.summary.present()) {
        if (placement.summaryOnNewPage) {
            if (!nextPage()) {
                painter.end();
                return false;
            }
            y = 0;
            paintBand(header, y);
            y += header.height;
        }
        paintBand(summary, y);
    }
    painter.end();
    // Progress also hears of the last page; its answer is returned, so a false at the end also
    // reports the render as stopped.
    return !progress || progress(page, pages);
}
