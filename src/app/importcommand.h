#pragma once

#include <QStringList>
#include <QTextStream>

struct AppSettings;

// `khairat --import FILE [--map MAPPING]`: a register brought in from a CSV file or a workbook
// without windows, for a society's first load. The same checks as the import window; on any
// problem nothing is written and every problem is listed with its row.
class ImportCommand {
public:
    enum Code { NotACommand = -1, Ok = 0, Failed = 1, Usage = 64 };

    // NotACommand when the arguments do not ask for an import; otherwise the exit code, with
    // what was done on `out` and the problems on `err`.
    static int run(const QStringList &arguments, const AppSettings &settings, QTextStream &out,
                   QTextStream &err);
};
