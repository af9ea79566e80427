#include "app/appversion.h"
#include "app/commandline.h"
#include "app/datacommand.h"
#include "app/dialogmessageservice.h"
#include "app/importcommand.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "core/appsettings.h"
#include "core/log.h"
#include "core/privatefiles.h"
#include "db/database.h"
#include "ui/filedialogs.h"
#include "ui/localisation.h"

#include <QApplication>
#include <QTextStream>

namespace {
bool isDataCommand(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--backup") == 0 || qstrcmp(argv[i], "--restore") == 0 ||
            qstrcmp(argv[i], "--import") == 0)
            return true;
    return false;
}

// A scheduled backup or restore, and an import, run without a display.
int runDataCommand(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("khairat"));
    const AppSettings settings = AppSettings::load(AppSettings::configPath(QCoreApplication::arguments()));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!settings.isMysql())
        PrivateFiles::narrowBooks(settings.path);
    if (const QString exposed = PrivateFiles::checkSettingsFile(settings.configFile); !exposed.isEmpty())
        err << "khairat: " << exposed << "\n";
    if (const int rc = ImportCommand::run(QCoreApplication::arguments(), settings, out, err);
        rc != ImportCommand::NotACommand)
        return rc;
    return DataCommand::run(QCoreApplication::arguments(), settings, out, err);
}
} // namespace

int main(int argc, char *argv[])
{
    // Before anything is written: every file the program makes is its user's alone.
    PrivateFiles::restrictNewFiles();
    Database::configureLibrary();
    // --help, --version and a wrong option are answered before any application object: they
    // need no display.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        QTextStream out(stdout);
        QTextStream err(stderr);
        if (const int rc = CommandLine::answer(arguments, out, err); rc != CommandLine::Continue)
            return rc;
    }
    // Names the desktop entry: the desktop matches the windows to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(KHAIRAT_APP_ID));

    if (isDataCommand(argc, argv))
        return runDataCommand(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("khairat"));
    // No display name: X11 would append it to every window's caption.

    // File dialogs and the print dialog's completer never read a file to tell its type: that
    // would drop the locks SQLite holds on the books.
    FileDialogs::guardApplication();

    // Technical detail of failures goes to the data folder's log; the clerk sees plain causes.
    Log::setFile(Log::defaultPath());

    AppContext context;
    context.settings = AppSettings::load(AppSettings::configPath(QApplication::arguments()));
    // Before the first window or message box.
    Localisation::apply(context.settings);
    DialogMessageService messages;
    messages.setTitle(context.settings.societyName);
    context.messages = &messages;

    // The probe, the working year and month, the connection and the yearly roll-over; a
    // failure has been shown and ends the program before any window.
    if (const int rc = Startup(context).formCreate(); rc != Startup::Ok)
        return rc;

    int rc = 0;
    {
        // Creates the login window with it; the pages come when first used.
        MainWindow window(context);
        messages.setParent(&window);
        // The login first, so that the clerk can type at once; the main window comes up under
        // it once it is on screen.
        window.FormShow();
        window.showMaximizedUnderLogin();
        rc = app.exec();
        messages.setParent(nullptr);
    }
    context.db.close();
    return rc;
}
