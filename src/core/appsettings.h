#pragma once

#include "core/money.h"

#include <QString>
#include <QStringList>

// Everything the program reads from its INI file. Secrets are never printed or logged.
struct AppSettings {
    QString configFile;

    QString driver = QStringLiteral("sqlite"); // "sqlite" or "mysql"
    QString path;                              // SQLite file
    QString host = QStringLiteral("127.0.0.1");
    int port = 3306;
    QString name = QStringLiteral("bkttambi_khairat");
    QString user;
    QString password;
    QString sslCa;   // the authority that signed the server's certificate: TLS required
    QString sslCert; // the desk's certificate and key, for an account that asks for them
    QString sslKey;

    bool probeEnabled = false;
    QString probeHost = QStringLiteral("www.google.com");
    int probePort = 80;
    int probeTimeoutMs = 2000;

    QString societyName = QStringLiteral("Tabung Khairat Bukit Tambirah");
    QString societyTown;
    QString societyPostcode;
    QString societyAddress;

    // The yearly fee (the amount owed per year in arrears) and the fee that makes an inactive
    // household active again, as the fee page proposes them.
    Money feeRenewal = Money::fromUnits(50 * Money::Scale);
    Money feeActivation = Money::fromUnits(60 * Money::Scale);

    QString outputFolder;
    QString backupFolder;        // proposed for backups; the output folder unless set
    bool exportOpenAfter = true; // open the written workbook with the desk's spreadsheet program

    QString uiLocale = QStringLiteral("ms_MY"); // dates and numbers, whatever the desk says
    int fontSize = 10;                          // points, for every window

    QString initialPassword = QStringLiteral("73950264");
    QString firstIc = QStringLiteral("ADMIN");

    bool isMysql() const { return driver == QLatin1String("mysql"); }

    // The file named by --config FILE, else $KHAIRAT_CONFIG, else the standard location.
    static QString configPath(const QStringList &arguments);
    static AppSettings load(const QString &file);
};
