#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One result set as text, row after row, with the text variables a handler sets for the report.
struct ReportData {
    QStringList columns;
    QList<QString> values; // row-major: rowCount() rows of columns.size() values
    QHash<QString, QString> variables;

    int rowCount() const { return columns.isEmpty() ? 0 : int(values.size() / columns.size()); }
    bool isEmpty() const { return rowCount() == 0; }
    int column(const QString &name) const { return int(columns.indexOf(name)); }
    const QString &value(int row, int column) const
    {
        return values.at(qsizetype(row) * columns.size() + column);
    }
};
