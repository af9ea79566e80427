/*
 * Runs a backup or a restore without a window and returns the exit code. The arguments are checked
 * first, then a connection is opened whose schema is ensured. A backup writes to the named file,
 * or to a folder under the usual name. A restore examines the backup first and refuses one with
 * findings unless --force is given. It then writes a safety backup of the current books before
 * replacing them.
 */
#include "datacommand.h"

#include "core/appsettings.h"
#include "core/clock.h"
#include "db/backup.h"
#include "db/schema.h"

#include <QDir>
#include <QFileInfo>

namespace {
// One "table=rows" pair per table, in Backup::tables() order, joined by spaces.
QString summaryLine(const Backup::Summary &s)
{
    QStringList parts;
    for (const QString &table : Backup::tables())
        parts << QStringLiteral("%1=%2").arg(table).arg(s.rows.value(table));
    return parts.join(u' ');
}

// Opens the database of the settings, with its tables: a restore may go into a new server.
// A restore brings its own users: none is added to the books it replaces.
struct Connection {
    Connection(const AppSettings &settings, bool withFirstUser)
        : db(Database::open(settings, QStringLiteral("khairat-cli")))
    {
        // The destructor does not run when the constructor throws, so the database is closed here
        // before rethrowing.
        try {
            Schema::ensure(db, {Clock::today().year(), withFirstUser ? settings.firstIc : QString(),
                                settings.initialPassword});
        } catch (...) {
            db.close();
            throw;
        }
    }
    ~Connection() { db.close(); }
    Database db;
};
} // namespace

int DataCommand::run(const QStringList &arguments, const AppSettings &settings, QTextStream &out,
                     QTextStream &err)
{
    const bool backup = arguments.contains(QStringLiteral("--backup"));
    const bool restore = arguments.contains(QStringLiteral("--restore"));
    if (!backup && !restore)
        return NotACommand;
    const bool force = arguments.contains(QStringLiteral("--force"));
    const QString option = backup ? QStringLiteral("--backup") : QStringLiteral("--restore");
    const qsizetype at = arguments.indexOf(option);
    // Usage when both options are given, when the target is missing, or when the target is another
    // option, as in "--backup --force".
    if ((backup && restore) || at + 1 >= arguments.size() ||
        arguments[at + 1].startsWith(QLatin1String("--"))) {
        err << "khairat: guna --backup FAIL_ATAU_FOLDER atau --restore FAIL [--force]\n";
        return Usage;
    }
    const QString target = arguments[at + 1];
    try {
        if (backup) {
            Connection c(settings, true);
            const Backup::Written w = QFileInfo(target).isDir()
                                          ? Backup::writeInto(c.db, target)
                                          : Backup::Written{target, Backup::write(c.db, target)};
            out << "Sandaran siap: " << QDir::toNativeSeparators(w.file) << "\n"
                << summaryLine(w.summary) << "\n";
            return Ok;
        }
        // The backup is judged whole before the books are touched.
        const Backup::Examination e = Backup::examine(target);
        if (!e.problems.isEmpty() && !force) {
            err << "khairat: " << Backup::findingsMessage() << "\n"
                << IntegrityCheck::report(e.problems) << "\n"
                << "khairat: guna --force untuk memulihkan juga.\n";
            return Failed;
        }
        Connection c(settings, false);
        // Creates the folder so that the safety backup has somewhere to go.
        QDir().mkpath(settings.backupFolder);
        // Written before restore replaces anything, so the replaced data can be recovered from
        // this file.
        const Backup::Written safety = Backup::writeInto(c.db, settings.backupFolder);
        const Backup::Summary s = Backup::restore(c.db, target, force);
        out << "Data dipulihkan daripada: " << QDir::toNativeSeparators(target) << "\n"
            << summaryLine(s) << "\nSandaran sebelum pemulihan: " << QDir::toNativeSeparators(safety.file)
            << "\n";
        return Ok;
    } catch (const DbRefusal &e) {
        err << "khairat: " << e.message() << "\n"
            << "khairat: " << QDir::toNativeSeparators(target) << "\n";
        return Failed;
    } catch (const std::exception &e) {
        err << "khairat: " << QString::fromStdString(e.what()) << "\n";
        return Failed;
    }
}
