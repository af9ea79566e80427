#pragma once

#include <QString>

struct AppSettings;

// The start-up check that the workstation can reach the outside world: a TCP connection to a
// public host, opened and closed at once. Nothing is sent or read.
class CheckInternet {
public:
    CheckInternet(QString host, int port, int timeoutMs);
    explicit CheckInternet(const AppSettings &settings);

    // True when the connection could be opened within the time-out (name look-up included).
    bool run() const;

    static QString failureMessage()
    {
        return QStringLiteral("RALAT! Tidak dapat ekses ke server, sila hubungi Admin..");
    }

private:
    QString m_host;
    int m_port;
    int m_timeoutMs;
};
