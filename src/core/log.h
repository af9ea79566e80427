#pragma once

#include <QString>

// The program's log file in its data folder: technical detail of failures that the clerk sees
// only as a plain cause. One file, moved aside to "<file>.1" when it passes the size limit.
// Nothing secret is written: statements carry placeholders only, never bound values, and the
// file is its user's alone. No member data either: an IC number in a text is written masked,
// and a value the server quotes in its error text is left out.
class Log {
public:
    static constexpr qint64 DefaultLimit = 1024 * 1024;

    // The data folder's log, "khairat.log" beside the default database file.
    static QString defaultPath();
    // Without a file (tests, or before start-up sets it) nothing is written.
    static void setFile(const QString &path, qint64 limitBytes = DefaultLimit);
    static QString file();
    static void write(const QString &text);
    // The text as write() puts it into the file.
    static QString withoutMemberData(const QString &text);
};
