/*
 * Runs a register import from the command line, with no windows. The arguments are parsed first.
 * The file is read into a table, and the column mapping is either guessed from the headings or
 * read from the mapping file. The database is then opened, the schema ensured, and
 * RegisterImport::run is called under a fixed command-line session. A failing step writes to err
 * and returns Failed; bad arguments return Usage. A run without --import returns NotACommand, so
 * the caller goes on to other commands.
 */
#include "importcommand.h"

#include "core/appsettings.h"
#include "core/clock.h"
#include "db/schema.h"
#include "members/registerimport.h"

#include <QDir>
#include <QFile>

namespace {
// The value after an option, or empty when it is missing or another option follows.
QString valueOf(const QStringList &arguments, const QString &option)
{
    // indexOf finds only the first occurrence: for ["khairat","--import","a.csv"] at is 1 and the
    // value is "a.csv", while ["--import","--map","m.txt"] gives an empty value because the next
    // word starts with "--".
    const qsizetype at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size() || arguments[at + 1].startsWith(QLatin1String("--")))
        return QString();
    return arguments[at + 1];
}
} // namespace

int ImportCommand::run(const QStringList &arguments, const AppSettings &settings, QTextStream &out,
                       QTextStream &err)
{
    // NotACommand is not an error: main then hands the same arguments to DataCommand.
    if (!arguments.contains(QStringLiteral("--import")))
        return NotACommand;
    const QString file = valueOf(arguments, QStringLiteral("--import"));
    const QString mapFile = valueOf(arguments, QStringLiteral("--map"));
    // Usage covers a missing file name, a --map without a value, and an import mixed with --backup
    // or --restore.
    if (file.isEmpty() || (arguments.contains(QStringLiteral("--map")) && mapFile.isEmpty()) ||
        arguments.contains(QStringLiteral("--backup")) || arguments.contains(QStringLiteral("--restore"))) {
        err << "khairat: guna --import FAIL [--map FAIL_PADANAN]\n";
        return Usage;
    }

    const RegisterImport::Table table = RegisterImport::readFile(file);
    if (!table.ok()) {
        err << "khairat: " << table.error << "\n";
        return Failed;
    }
    QStringList mappingProblems;
    // The guess is always made; a mapping file replaces it whole rather than being merged with it.
    RegisterImport::Mapping mapping = RegisterImport::guess(table.headings);
    if (!mapFile.isEmpty()) {
        QFile f(mapFile);
        if (!f.open(QIODevice::ReadOnly)) {
            err << "khairat: fail padanan " << QDir::toNativeSeparators(mapFile)
                << " tidak dapat dibuka: " << f.errorString() << "\n";
            return Failed;
        }
        mapping =
            RegisterImport::readMapping(QString::fromUtf8(f.readAll()), table.headings, mappingProblems);
    }
    // Mapping problems end the run before the database is opened at all.
    if (!mappingProblems.isEmpty()) {
        for (const QString &p : std::as_const(mappingProblems))
            err << "khairat: " << p << "\n";
        return Failed;
    }

    // The import runs under a fixed login name and level "1", with today's year and month as the
    // working period.
    Session session;
    session.tahunsemasa = Clock::today().year();
    session.bulan = Clock::today().month();
    session.userLogin = QStringLiteral("BARIS ARAHAN");
    session.userLevel = QStringLiteral("1");
    try {
        Database db = Database::open(settings, QStringLiteral("khairat-import"));
        // The guard closes the database on every way out of the try block, the thrown ones
        // included.
        struct Closer {
            Database &db;
            ~Closer() { db.close(); }
        } closer{db};
        Schema::ensure(db, {Clock::today().year(), settings.firstIc, settings.initialPassword});
        const RegisterImport::Result r = RegisterImport::run(
            db, table, mapping, session, {settings.societyTown, settings.societyPostcode});
        // Each problem is listed with its row and, when it has one, its column in brackets.
        if (!r.problems.isEmpty()) {
            err << "khairat: " << r.problems.size() << " masalah dalam " << QDir::toNativeSeparators(file)
                << "; tiada rekod disimpan.\n";
            for (const RegisterImport::Problem &p : r.problems)
                err << "baris " << p.row
                    << (p.column.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(p.column)) << ": "
                    << p.message << "\n";
            return Failed;
        }
        out << "Import siap: " << r.households << " isi rumah dan " << r.heirs << " waris daripada "
            << QDir::toNativeSeparators(file) << "\n";
        return Ok;
    } catch (const std::exception &e) {
        err << "khairat: " << QString::fromStdString(e.what()) << "\n"
            << "khairat: tiada rekod disimpan.\n";
        return Failed;
    }
}
