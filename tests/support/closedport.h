#pragma once

#include <QHostAddress>
#include <QTcpServer>

// A local port on which nobody listens: taken, then given back.
inline quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}
