#pragma once

#include <QStringList>
#include <QTextStream>

struct AppSettings;

// `khairat --backup FILE` and `khairat --restore FILE [--force]`: the backup and the restore
// without windows, for a scheduled task. FILE of a backup may be a folder, which gets the usual
// name. A restore refuses a backup with integrity findings unless --force is given.
class DataCommand {
public:
    enum Code { NotACommand = -1, Ok = 0, Failed = 1, Usage = 64 };

    // NotACommand when the arguments ask for neither; otherwise the exit code, with what was
    // done on `out` and the cause of a failure on `err`.
    static int run(const QStringList &arguments, const AppSettings &settings, QTextStream &out,
                   QTextStream &err);
};
