/*
 * Tests reachability by opening a TCP connection to the configured host and port and closing it at
 * once. An empty host or a port outside 1 to 65535 returns false without trying.
 */
#include "internetprobe.h"

#include "core/appsettings.h"

#include <QTcpSocket>

CheckInternet::CheckInternet(QString host, int port, int timeoutMs)
    : m_host(std::move(host)), m_port(port), m_timeoutMs(timeoutMs)
{
}

CheckInternet::CheckInternet(const AppSettings &settings)
    : CheckInternet(settings.probeHost, settings.probePort, settings.probeTimeoutMs)
{
}

bool CheckInternet::run() const
{
    if (m_host.isEmpty() || m_port <= 0 || m_port > 65535)
        return false;
    QTcpSocket socket;
    socket.connectToHost(m_host, quint16(m_port));
    // The wait covers the name look-up and the connect; a failure ends it early.
    if (!socket.waitForConnected(m_timeoutMs))
        return false;
    socket.disconnectFromHost();
    // Waits for the close only if it is still under way. The result is true either way once the
    // connect succeeded.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(m_timeoutMs);
    return true;
}
