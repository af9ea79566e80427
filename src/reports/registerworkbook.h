#pragma once

#include "db/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <stdexcept>

// The whole register of persons as a spreadsheet workbook: one sheet "my data", ten coloured
// headings, every value as text. Written directly with libxlsxwriter in its constant-memory mode:
// one row is held at a time, whatever the size of the register.
class RegisterWorkbook {
public:
    // The file cannot be created, written or put in place; the text says which and why.
    class Error : public std::runtime_error {
    public:
        explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
        QString message() const { return QString::fromStdString(what()); }
    };

    // Told the persons written so far and the persons counted before writing, every few rows.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    static const char *const SheetName;
    static const char *const Headings[];
    static const double Widths[];
    static constexpr quint32 HeadingFill = 0xC0DCC0; // red 192, green 220, blue 192

    // Writes the workbook to `file`, created or emptied. Returns the persons written, or -1 when
    // `cancel` became true (the file is then left as it was). Throws DbError when the register
    // cannot be read and Error when the file cannot be written.
    static qint64 write(const Database &db, const QString &file, const Progress &progress = {},
                        const std::atomic_bool *cancel = nullptr);

    // Writes the workbook under a temporary name in the folder of `file`, then puts it in place of
    // `file`, so that a failure never leaves half a workbook under the real name.
    static qint64 save(const Database &db, const QString &file, const Progress &progress = {},
                       const std::atomic_bool *cancel = nullptr);

    // Another list in the same form (one sheet, coloured headings, every value as text), put in
    // place of `file` the same way. Throws Error when the file cannot be written.
    static void saveTable(const QString &file, const QString &sheet, const QStringList &headings,
                          const QList<double> &widths, const QList<QStringList> &rows);
};
