#pragma once

#include <QSignalBlocker>
#include <QStringList>
#include <QTableWidget>
#include <algorithm>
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

// Sets the grid to count rows, row r holding cellsOf(r). The view hears of the whole block at
// once instead of each cell on its own: a search fills hundreds of cells, and each one told
// was handled by the view as a change of its own.
template <typename CellsOf> void setRows(QTableWidget *grid, int count, CellsOf cellsOf)
{
    grid->setRowCount(count);
    QAbstractItemModel *model = grid->model();
    int columns = 0;
    {
        const QSignalBlocker quiet(model);
        for (int row = 0; row < count; ++row) {
            const QStringList cells = cellsOf(row);
            setRow(grid, row, cells);
            columns = std::max(columns, int(cells.size()));
        }
    }
    if (count > 0 && columns > 0)
        emit model->dataChanged(model->index(0, 0), model->index(count - 1, columns - 1));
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
