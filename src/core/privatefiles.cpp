/*
 * Keeps what the process writes readable by its own user alone: a process-wide umask for files
 * created later, and a chmod of existing books, log and settings files down to owner read and
 * write. Every check works on a path through stat, so no extra descriptor is opened beside the
 * database's own.
 */
#include "privatefiles.h"

#include <QFile>
#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr mode_t OthersMask = S_IRWXG | S_IRWXO;

// By path only: no descriptor of the books may be opened beside SQLite's own.
bool ownedStat(const QString &path, struct stat &st)
{
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::geteuid();
}
} // namespace

void PrivateFiles::restrictNewFiles()
{
    ::umask(0077);
}

bool PrivateFiles::narrow(const QString &path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0)
        return false;
    // Already closed to group and others, so this returns true even when another user owns the
    // file.
    if ((st.st_mode & OthersMask) == 0)
        return true;
    if (st.st_uid != ::geteuid() || !S_ISREG(st.st_mode))
        return false;
    // Only owner read and write are kept, so 0644 and 0755 both become 0600.
    return ::chmod(name.constData(), st.st_mode & (S_IRUSR | S_IWUSR)) == 0;
}

void PrivateFiles::narrowBooks(const QString &databasePath)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        narrow(databasePath + QLatin1String(suffix));
}

void PrivateFiles::narrowLog(const QString &logPath)
{
    narrow(logPath);
    narrow(logPath + QStringLiteral(".1"));
}

QString PrivateFiles::checkSettingsFile(const QString &path)
{
    struct stat st {};
    // There is nothing to warn about when the path is empty, the file is missing, or group and
    // others cannot read it.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 ||
        (st.st_mode & (S_IRGRP | S_IROTH)) == 0)
        return QString();
    if (!QSettings(path, QSettings::IniFormat).contains(QStringLiteral("database/password")))
        return QString();
    if (ownedStat(path, st) && narrow(path))
        return QString();
    return QStringLiteral(
               "Fail tetapan %1 menyimpan katalaluan pangkalan data dan boleh dibaca oleh pengguna "
               "lain. Sila hadkan fail itu kepada pengguna ini sahaja (chmod 600).")
        .arg(path);
}
