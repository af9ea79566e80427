#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Reads a real .xlsx file as spreadsheet programs write it: the zip entries, and of the first
// sheet its cells (shared, inline and formula strings, numbers), column widths and the fill
// colour of each cell's style.
class XlsxReader {
public:
    struct Cell {
        QString text;
        bool isText = false; // an inline or shared string, not a number
        QString fill;        // "RRGGBB" of a solid fill, empty without one
        bool isDate = false; // a number in a date style: the days since 30 December 1899
    };

    // Reads the file; ok() says whether it is a readable workbook, error() why not.
    explicit XlsxReader(const QString &path);
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // The raw text of one entry of the zip ("xl/workbook.xml"); empty when missing.
    QByteArray entry(const QString &name) const { return m_entries.value(name); }
    QStringList sheetNames() const { return m_sheetNames; }
    // Rows of the first sheet from row 1, each with its cells from column A; a missing cell is an
    // empty one.
    const QList<QList<Cell>> &rows() const { return m_rows; }
    // The texts of one row (0 is the first), padded with empty texts to `columns`.
    QStringList rowTexts(int row, int columns) const;
    // Column widths of the first sheet in characters, by column number from 1.
    QMap<int, double> widths() const { return m_widths; }

private:
    void readZip(const QByteArray &zip);
    QString firstSheetPath() const;
    void readSheet(const QByteArray &xml, const QStringList &shared, const QList<QString> &styleFills,
                   const QList<bool> &styleDates);

    QString m_error;
    QHash<QString, QByteArray> m_entries;
    QStringList m_sheetNames;
    QList<QList<Cell>> m_rows;
    QMap<int, double> m_widths;
};
