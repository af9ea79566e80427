#include "datacommand.h"

#include "core/appsettings.h"
#include "core/clock.h"
#include "db/backup.h"
#include "db/schema.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString summaryLine(const Backup::Summary &s)
{
    QStringList parts;
    for (const QString &table : Backup::tables())
        parts << QStringLiteral("%1=%2").arg(table).arg(s.rows.value(table));
    return parts.join(u' ');
}

// Opens the database of the settings, with its tables: a restore may go into a new server.
struct Connection {
    explicit Connection(const AppSettings &settings) : db(Database::open(settings, QStringLiteral("khairat-cli")))
    {
        Schema::ensure(db, {Clock::today().year(), settings.firstIc, settings.initialPassword});
    }
    ~Connection() { db.close(); }
    Database db;
};
} // namespace

int DataCommand::run(const QStringList &arguments, const AppSettings &settings, QTextStream &out, QTextStream &err)
{
    const bool backup = arguments.contains(QStringLiteral("--backup"));
    const bool restore = arguments.contains(QStringLiteral("--restore"));
    if (!backup && !restore)
        return NotACommand;
    const QString option = backup ? QStringLiteral("--backup") : QStringLiteral("--restore");
    const qsizetype at = arguments.indexOf(option);
    if ((backup && restore) || at + 1 >= arguments.size() || arguments[at + 1].startsWith(QLatin1String("--"))) {
        err << "khairat: guna --backup FAIL_ATAU_FOLDER atau --restore FAIL\n";
        return Usage;
    }
    const QString target = arguments[at + 1];
    try {
        Connection c(settings);
        if (backup) {
            const QString file =
                QFileInfo(target).isDir() ? QDir(target).filePath(Backup::fileName(Clock::now())) : target;
            const Backup::Summary s = Backup::write(c.db, file);
            out << "Sandaran siap: " << QDir::toNativeSeparators(file) << "\n" << summaryLine(s) << "\n";
            return Ok;
        }
        Backup::inspect(target); // refuse a file that is no backup before anything else
        QDir().mkpath(settings.backupFolder);
        const QString safety = QDir(settings.backupFolder).filePath(Backup::fileName(Clock::now()));
        Backup::write(c.db, safety);
        const Backup::Summary s = Backup::restore(c.db, target);
        out << "Data dipulihkan daripada: " << QDir::toNativeSeparators(target) << "\n"
            << summaryLine(s) << "\nSandaran sebelum pemulihan: " << QDir::toNativeSeparators(safety) << "\n";
        return Ok;
    } catch (const std::exception &e) {
        err << "khairat: " << QString::fromStdString(e.what()) << "\n";
        return Failed;
    }
}
