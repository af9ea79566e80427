#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

// A small tmpfs on a folder of its own for as long as it lives: a disk to fill on purpose.
// Mounting needs root; why() says what kept it from being mounted.
class SmallDisk {
public:
    explicit SmallDisk(const QString &size)
    {
        if (::geteuid() != 0) {
            m_why = QStringLiteral("mounting a small disk needs root");
            return;
        }
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_dir.path()});
        if (!mount.waitForFinished() || mount.exitCode() != 0)
            m_why = QStringLiteral("no tmpfs here: ") + QString::fromLocal8Bit(mount.readAllStandardError());
        else
            m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};
