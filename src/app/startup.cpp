#include "startup.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/privatefiles.h"
#include "db/schema.h"
#include "internetprobe.h"
#include "members/membershipstore.h"
#include "ui/failure.h"
#include "ui/messageservice.h"

#include <cstdio>

int Startup::formCreate()
{
    const AppSettings &settings = m_context.settings;
    // An older installation left its books and log readable by every local user.
    if (!settings.isMysql())
        PrivateFiles::narrowBooks(settings.path);
    PrivateFiles::narrowLog(Log::file());
    if (const QString exposed = PrivateFiles::checkSettingsFile(settings.configFile); !exposed.isEmpty())
        m_context.messages->information(exposed);

    if (settings.probeEnabled && !CheckInternet(settings).run()) {
        m_context.messages->error(CheckInternet::failureMessage());
        return NoInternet;
    }

    // Fixed for the whole run, even one that goes past the end of the year.
    const QDate today = Clock::today();
    m_context.session.tahunsemasa = today.year();
    m_context.session.bulan = today.month();

    try {
        m_context.db = Database::open(settings, connectionName());
        const QStringList warnings =
            Schema::ensure(m_context.db, {today.year(), settings.firstIc, settings.initialPassword});
        for (const QString &w : warnings)
            m_context.messages->information(w);

        const MembershipStore membership(m_context.db);
        if (membership.paramsYear().trimmed() != QString::number(m_context.session.tahunsemasa))
            membership.updatestatus(m_context.session.tahunsemasa);
    } catch (const DbRefusal &e) {
        // Books refused before anything was written: the clerk is told which file, as it is.
        m_context.db.close();
        Log::write(e.message());
        std::fprintf(stderr, "khairat: %s\n", qPrintable(e.message()));
        m_context.messages->error(e.message());
        return NoDatabase;
    } catch (const std::exception &e) {
        m_context.db.close();
        Failure::show(m_context.messages, QStringLiteral("Pangkalan data tidak dapat dibuka."),
                      QString::fromStdString(e.what()));
        return NoDatabase;
    }
    return Ok;
}
