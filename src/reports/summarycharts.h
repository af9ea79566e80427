#pragma once

#include "reports/summarystore.h"

#include <QDate>
#include <QString>
#include <functional>

class QChart;
class QPainter;
class QRectF;

// The figures the four charts show: read once, drawn on the window, the printed page, the PDF
// and the pictures alike.
struct SummaryFigures {
    int workingYear = 0;
    QList<SummaryStore::StatusCount> statuses;
    QList<SummaryStore::YearCount> years;
    SummaryStore::YearFlows flows;
    int lastMonth = 12; // the balance line stops at the current month of the current year

    // Throws DbError.
    static SummaryFigures read(const Database &db, int workingYear, int year, const QDate &today);
    // The chosen year's months again (the other charts stay as they are).
    void readMonths(const Database &db, int year, const QDate &today);
};

namespace SummaryCharts {
enum Kind { Status, Years, Months, Balance };
constexpr Kind kinds[] = {Status, Years, Months, Balance};

// What a hovered bar or point holds, told as a line of text.
using Hover = std::function<void(const QString &text)>;

// A chart of the figures, with its title, axes and legend; hover reports the value under the
// mouse (entering it) or an empty text (leaving it).
QChart *build(Kind kind, const SummaryFigures &figures, const Hover &hover = {});
QString title(Kind kind, const SummaryFigures &figures);
// The file of one chart as a picture, in the output folder.
QString pngName(Kind kind, const SummaryFigures &figures);
QString pdfName(const SummaryFigures &figures);
QString monthName(int month); // 1 to 12

// One landscape page: the society's name, the heading and the date above the four charts.
void paintPage(QPainter &painter, const QRectF &page, const SummaryFigures &figures, const QString &society,
               const QDate &date);

// Each returns an empty text when written, else the cause. The file is replaced only when the
// whole of it is ready.
QString writePdf(const SummaryFigures &figures, const QString &society, const QDate &date,
                 const QString &path);
QString writePng(Kind kind, const SummaryFigures &figures, const QString &path);
} // namespace SummaryCharts
