#pragma once

#include <QStringList>
#include <QTableWidget>
#include <initializer_list>

// The read-only result grids of the change-of-head and search pages.
namespace ResultGrid {

inline void setRow(QTableWidget *grid, int row, const QStringList &cells)
{
    for (int column = 0; column < cells.size(); ++column) {
        auto *item = new QTableWidgetItem(cells.at(column));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        grid->setItem(row, column, item);
    }
}

inline QString cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

inline void setWidths(QTableWidget *grid, std::initializer_list<int> widths)
{
    int column = 0;
    for (int width : widths)
        grid->setColumnWidth(column++, width);
}

} // namespace ResultGrid
