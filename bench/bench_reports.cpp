// The all-heads report of 20,000 households written as PDF, against the same texts drawn with
// bare QPdfWriter/QPainter calls: the renderer's own cost is the difference.
#include "reports/pdfexport.h"
#include "reports/reportrenderer.h"
#include "reports/reporttemplates.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>

namespace {
ReportData households(int n)
{
    ReportData data;
    data.columns = {"nokadpengenalan", "nama",         "lastyuran",  "noahli",
                    "notelefon",       "tarikhdaftar", "tahunyuran", "statuskeahlianid"};
    data.values.reserve(qsizetype(n) * data.columns.size());
    for (int i = 0; i < n; ++i) {
        data.values += {QStringLiteral("8%1-10-5%2")
                            .arg(i % 100000, 5, 10, QChar(u'0'))
                            .arg(i % 1000, 3, 10, QChar(u'0')),
                        QStringLiteral("AHLI NOMBOR %1 BIN ABDULLAH").arg(i),
                        QStringLiteral("01/02/2025"),
                        QStringLiteral("K%1").arg(i, 7, 10, QChar(u'0')),
                        QStringLiteral("012-3456789"),
                        QStringLiteral("2020-05-06"),
                        QStringLiteral("2025"),
                        i % 7 ? QStringLiteral("AKTIF") : QStringLiteral("TIDAK AKTIF")};
    }
    return data;
}

// The same page layout, fonts and text positions, drawn directly.
void bare(const ReportTemplate &t, const ReportData &data)
{
    // Everything is written into an in-memory buffer, so disk speed stays out of this pass's time.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(600);
    pdf.setPageLayout(ReportRenderer::pageLayout(t));
    QPainter p(&pdf);
    // Converts millimetres to device units at the writer's resolution: at 600 dpi one millimetre
    // is about 23.6 units.
    const double mm = pdf.logicalDpiX() / 25.4;
    QFont font(QStringLiteral("Arial"), 9);
    p.setFont(font);
    const int columns = int(data.columns.size());
    double y = 0;
    for (int r = 0; r < data.rowCount(); ++r) {
        // Starts a new page when the next 6 mm row would end past 190 mm. Rows sit at y = 0, 6, …,
        // 180, so each page holds 31 rows.
        if (y + 6 > 190) {
            pdf.newPage();
            y = 0;
        }
        p.drawText(QRectF(0, (y + 0.5) * mm, 12 * mm, 5 * mm), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(r + 1));
        for (int c = 0; c < columns; ++c) {
            // Data item c + 1 places column c, because item 0 is the line number. A column beyond
            // the template's items falls back to item 0's position.
            const ReportItem &item = t.data.items[c + 1 < t.data.items.size() ? c + 1 : 0];
            p.drawText(QRectF(item.left * mm, (y + 0.5) * mm, item.width * mm, 5 * mm),
                       Qt::AlignLeft | Qt::AlignVCenter, data.value(r, c));
        }
        y += 6;
    }
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A non-numeric argument makes atoi return 0, which gives a report with no rows.
    const int n = argc > 1 ? atoi(argv[1]) : 20000;
    const ReportData data = households(n);
    const ReportTemplate &t = ReportTemplates::allHeads();
    QTemporaryDir dir;

    QElapsedTimer timer;
    timer.start();
    bare(t, data);
    // restart() returns the elapsed time and restarts the timer, so each phase's time leaves out
    // the phases before it.
    const qint64 bareMs = timer.restart();
    {
        // The block ends the writer before the timer is read, so its teardown is counted in the
        // renderer's time, as in the bare pass.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(600);
        ReportRenderer(t, data).render(&pdf);
    }
    const qint64 renderMs = timer.restart();
    // This pass writes to a real file in the temporary directory, so its time also includes the
    // disk.
    PdfExport::write(t, data, dir.filePath(QStringLiteral("all.pdf")));
    const qint64 exportMs = timer.elapsed();

    std::printf("households          %d\n", n);
    std::printf("bare QPainter       %lld ms\n", static_cast<long long>(bareMs));
    // qMax keeps the divisor at least 1 ms, so a bare pass under a millisecond gives no division
    // by zero.
    std::printf("renderer            %lld ms  (%.2fx)\n", static_cast<long long>(renderMs),
                double(renderMs) / qMax<qint64>(1, bareMs));
    std::printf("PDF with settings   %lld ms  (%.2fx)\n", static_cast<long long>(exportMs),
                double(exportMs) / qMax<qint64>(1, bareMs));
    return 0;
}
