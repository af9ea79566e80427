/*
 * Finds the program's INI file and reads it into an AppSettings value. configPath takes the file
 * from the command line, then from the environment, then from the per-user config folder. load
 * starts from the struct's defaults and lets each key present in the file override its field. Two
 * helpers repair values that QSettings returns in an awkward form: text with commas comes back as
 * a list, and a fee must parse as a positive Money.
 */
#include "appsettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

QString AppSettings::configPath(const QStringList &arguments)
{
    // Index 0 is the program name, so the scan starts at 1. The first --config wins, and a final
    // --config with nothing after it is passed over.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--config") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        // mid(9) skips the nine characters of "--config=", so "--config=/etc/k.ini" gives
        // "/etc/k.ini".
        if (a.startsWith(QLatin1String("--config=")))
            return a.mid(9);
    }
    const QString env = qEnvironmentVariable("KHAIRAT_CONFIG");
    if (!env.isEmpty())
        return env;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("khairat/khairat.ini"));
}

namespace {
// An unquoted INI value with commas ("Kuala Langat, Selangor") is read back as a list.
QString text(const QSettings &ini, const char *key, const QString &fallback)
{
    const QVariant v = ini.value(QLatin1String(key), fallback);
    return v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", ")) : v.toString();
}

// A fee that is no positive amount keeps the default: a list of arrears at RM 0 helps no one.
Money fee(const QSettings &ini, const char *key, Money fallback)
{
    const QString typed = ini.value(QLatin1String(key)).toString().trimmed();
    if (typed.isEmpty())
        return fallback;
    try {
        const Money m = Money::parse(typed);
        // Text that Money::parse refuses, such as "50,00" or "RM50", also keeps the default.
        return m > Money() ? m : fallback;
    } catch (const MoneyError &) {
        return fallback;
    }
}
} // namespace

AppSettings AppSettings::load(const QString &file)
{
    AppSettings s;
    s.configFile = file;
    QSettings ini(file, QSettings::IniFormat);

    // Lower-cased, so "MySQL" in the file still makes isMysql() true.
    s.driver = ini.value("database/driver", s.driver).toString().trimmed().toLower();
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    s.path = ini.value("database/path", QDir(dataDir).filePath(QStringLiteral("khairat/khairat.sqlite")))
                 .toString();
    s.host = ini.value("database/host", s.host).toString();
    s.port = ini.value("database/port", s.port).toInt();
    s.name = ini.value("database/name", s.name).toString();
    s.user = ini.value("database/user", s.user).toString();
    // This key has no default. The environment variable, when it is set even to an empty value,
    // replaces what the file says.
    s.password = ini.value("database/password").toString();
    s.sslCa = ini.value("database/ssl_ca").toString();
    s.sslCert = ini.value("database/ssl_cert").toString();
    s.sslKey = ini.value("database/ssl_key").toString();
    if (qEnvironmentVariableIsSet("KHAIRAT_DB_PASSWORD"))
        s.password = qEnvironmentVariable("KHAIRAT_DB_PASSWORD");

    // The probe defaults to on for MySQL and off for SQLite, so driver must already be read when
    // this line runs.
    s.probeEnabled = ini.value("probe/enabled", s.isMysql()).toBool();
    s.probeHost = ini.value("probe/host", s.probeHost).toString();
    s.probePort = ini.value("probe/port", s.probePort).toInt();
    s.probeTimeoutMs = ini.value("probe/timeout_ms", s.probeTimeoutMs).toInt();

    s.societyName = text(ini, "society/name", s.societyName);
    s.societyTown = text(ini, "society/town", s.societyTown);
    s.societyPostcode = text(ini, "society/postcode", s.societyPostcode);
    s.societyAddress = text(ini, "society/address", s.societyAddress);

    s.feeRenewal = fee(ini, "fees/renewal", s.feeRenewal);
    s.feeActivation = fee(ini, "fees/activation", s.feeActivation);

    s.outputFolder =
        ini.value("output/folder", QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .toString();
    // This is read after outputFolder so that an unset backup folder follows the output folder.
    s.backupFolder = ini.value("backup/folder", s.outputFolder).toString();
    s.exportOpenAfter = ini.value("export/open_after", s.exportOpenAfter).toBool();

    s.uiLocale = ini.value("ui/locale", s.uiLocale).toString().trimmed();
    // A key that is present but blank would otherwise leave the program with no locale.
    if (s.uiLocale.isEmpty())
        s.uiLocale = QStringLiteral("ms_MY");
    const int size = ini.value("ui/font_size", s.fontSize).toInt();
    // A size outside 6 to 32 points, or text that toInt reads as 0, keeps the 10-point default.
    if (size >= 6 && size <= 32)
        s.fontSize = size;

    s.initialPassword = ini.value("users/initial_password", s.initialPassword).toString();
    s.firstIc = ini.value("users/first_ic", s.firstIc).toString();
    return s;
}
