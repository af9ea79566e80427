#include "log.h"

#include "icnumber.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cstdio>

namespace {
QMutex mutex;
QString path;
qint64 limit = Log::DefaultLimit;
} // namespace

QString Log::defaultPath()
{
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(dataDir).filePath(QStringLiteral("khairat/khairat.log"));
}

void Log::setFile(const QString &file, qint64 limitBytes)
{
    QMutexLocker lock(&mutex);
    path = file;
    limit = limitBytes;
    if (!path.isEmpty())
        QDir().mkpath(QFileInfo(path).absolutePath());
}

QString Log::file()
{
    QMutexLocker lock(&mutex);
    return path;
}

QString Log::withoutMemberData(const QString &text)
{
    // A person's IC number with its hyphens (whatever was typed in its places), or twelve
    // digits in a row.
    static const QRegularExpression ic(QStringLiteral("(?<!\\w)(\\w{6}-\\w{2}-\\w{4}|\\d{12})(?!\\w)"));
    // The server quotes the offending value: "Duplicate entry '...'", "Incorrect string value: '...'".
    static const QRegularExpression quoted(QStringLiteral("(entry|value:?) '(?:[^'\\\\]|\\\\.)*'"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(quoted, QStringLiteral("\\1 '***'"));
    QString masked;
    qsizetype from = 0;
    for (auto it = ic.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        masked.append(QStringView(out).mid(from, m.capturedStart() - from));
        masked.append(IcNumber::masked(m.captured()));
        from = m.capturedEnd();
    }
    masked.append(QStringView(out).mid(from));
    return masked;
}

void Log::write(const QString &text)
{
    QMutexLocker lock(&mutex);
    if (path.isEmpty())
        return;
    const QByteArray line = (QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') +
                             withoutMemberData(text.simplified()) + QLatin1Char('\n'))
                                .toUtf8();
    if (QFileInfo(path).size() + line.size() > limit) {
        const QString old = path + QStringLiteral(".1");
        QFile::remove(old);
        QFile::rename(path, old);
    }
    QFile f(path);
    bool written = f.open(QIODevice::Append | QIODevice::Text);
    written = written && f.write(line) == line.size() && f.flush();
    f.close();
    // A log on a full or read-only disk: the line is not lost, it goes to the error stream.
    if (!written) {
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
    }
}
