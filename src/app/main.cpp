#include "app/dialogmessageservice.h"
#include "app/mainwindow.h"
#include "core/appsettings.h"
#include "core/clock.h"
#include "db/schema.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("khairat"));
    QApplication::setApplicationDisplayName(QStringLiteral("Khairat Kematian"));

    AppContext context;
    context.settings = AppSettings::load(AppSettings::configPath(QApplication::arguments()));
    DialogMessageService messages;
    context.messages = &messages;

    try {
        context.db = Database::open(context.settings, QStringLiteral("FDcon"));
        const QStringList warnings =
            Schema::ensure(context.db, {Clock::today().year(), context.settings.firstIc,
                                        context.settings.initialPassword});
        for (const QString &w : warnings)
            messages.information(w);
    } catch (const std::exception &e) {
        messages.error(QString::fromStdString(e.what()));
        return 1;
    }

    MainWindow window(context);
    messages.setParent(&window);
    window.showMaximized();
    const int rc = app.exec();
    context.db.close();
    return rc;
}
