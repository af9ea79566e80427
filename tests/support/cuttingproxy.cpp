/*
 * Relays TCP between a loopback listener on a free port and a server port on loopback, and can
 * break a connection at the client's COMMIT. The constructor binds and starts an accept thread;
 * each accepted client gets its own relay thread, which the destructor joins after the accept
 * thread. Server bytes pass through as they arrive. Client bytes are held until a whole packet is
 * in, so the COMMIT command can be seen whole. When a cut is set, the first COMMIT seen is either
 * dropped or forwarded with its answer withheld; the cut then resets to None and both sockets
 * close.
 */
#include "cuttingproxy.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Loops because send may take only part of the data. MSG_NOSIGNAL makes a closed peer an error
// return rather than a SIGPIPE; any n <= 0 gives false.
bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A complete client packet that is the text command COMMIT.
bool isCommit(const std::string &packet)
{
    // The four-byte header comes first; the fifth byte must be 0x03 for a text command.
    if (packet.size() < 5 || packet[4] != 0x03)
        return false;
    // Compared case-blind but exactly, so "commit" matches while "COMMIT;" or "COMMIT " does not.
    std::string text = packet.substr(5);
    for (char &c : text)
        c = char(toupper(static_cast<unsigned char>(c)));
    return text == "COMMIT";
}
} // namespace

CuttingProxy::CuttingProxy(int serverPort) : m_serverPort(serverPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads which one was given.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listener, 8) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        throw std::runtime_error("proxy: cannot listen");
    m_port = ntohs(a.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

CuttingProxy::~CuttingProxy()
{
    // The loops see m_stop within their 100 ms poll timeouts. The accept thread is joined before
    // m_relays is walked, since only that thread adds to it.
    m_stop = true;
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    m_acceptor.join();
    for (std::thread &t : m_relays)
        t.join();
}

void CuttingProxy::acceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        // Each client gets its own relay thread; all of them are kept until the destructor joins
        // them.
        m_relays.emplace_back([this, client] { relay(client); });
    }
}

void CuttingProxy::relay(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(m_serverPort));
    if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(client);
        ::close(server);
        return;
    }
    // Client bytes not yet forwarded, until a whole packet is in.
    std::string pending; // client bytes not yet forwarded: packets are forwarded whole
    char buffer[65536];
    bool open = true;
    while (open && !m_stop) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 2, 100) <= 0)
            continue;
        if (fds[1].revents) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            // A closed server or a failed send to the client ends the relay.
            open = n > 0 && sendAll(client, buffer, size_t(n));
        }
        if (open && fds[0].revents) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            pending.append(buffer, size_t(n));
            while (open && pending.size() >= 4) {
                // The first three header bytes give the body length, least significant first: 0x05
                // 0x00 0x00 means 5, so the packet is 9 bytes in all.
                const size_t length = size_t(uint8_t(pending[0])) | size_t(uint8_t(pending[1])) << 8 |
                                      size_t(uint8_t(pending[2])) << 16;
                if (pending.size() < 4 + length)
                    break;
                const std::string packet = pending.substr(0, 4 + length);
                pending.erase(0, 4 + length);
                const Cut cut = m_cut.load();
                if (cut != Cut::None && isCommit(packet)) {
                    // For AfterCommit the server gets the COMMIT and its first reply is read and
                    // thrown away, so the client never learns the outcome. Otherwise the COMMIT is
                    // never sent.
                    if (cut == Cut::AfterCommit && sendAll(server, packet.data(), packet.size()))
                        ::recv(server, buffer, sizeof buffer, 0); // the server's answer, kept back
                    // One cut per setting: the next COMMIT passes unless the cut is set again.
                    m_cut = Cut::None;
                    open = false;
                    break;
                }
                open = sendAll(server, packet.data(), packet.size());
            }
        }
    }
    ::close(client);
    ::close(server);
}
