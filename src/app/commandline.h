#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

// The program's own options with their Malay descriptions; `--help` prints them as the manual
// page lists them.
class CommandLine {
public:
    enum Code { Continue = -1, Ok = 0, Usage = 64 };

    static QList<QCommandLineOption> options();
    static QString helpText();
    static QString versionText();

    // Answers --help and --version on `out`, and refuses an option that neither the program nor
    // Qt knows on `err` (a mistyped option of a scheduled task must fail, not open a window
    // nobody sees). Continue when the program should start. Needs no application object.
    static int answer(const QStringList &arguments, QTextStream &out, QTextStream &err);
};
