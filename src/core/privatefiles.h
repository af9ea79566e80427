#pragma once

#include <QString>
#include <QStringList>

// What the program writes (the books, the log, backups, PDFs, the workbook) may hold members'
// data and password hashes: it is for the user who runs the program alone.
namespace PrivateFiles {

// Files 0600, folders 0700 for everything created from now on, by any part of the process.
void restrictNewFiles();

// Narrows a file that the user owns to 0600 when others may read or write it. Nothing happens
// to a missing file or another user's file. Returns true when the file is (now) private.
bool narrow(const QString &path);

// The SQLite books with their -wal and -shm, and the log with its older part.
void narrowBooks(const QString &databasePath);
void narrowLog(const QString &logPath);

// A settings file that keeps the database password must not be readable by others: narrowed
// when the user owns it, else the returned warning (empty when nothing is wrong) says so.
QString checkSettingsFile(const QString &path);

} // namespace PrivateFiles
