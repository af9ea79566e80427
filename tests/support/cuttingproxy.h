#pragma once

#include <atomic>
#include <thread>
#include <vector>

// A TCP relay between the program and a MariaDB server that can cut the connection at the
// moment of a commit, as a network failure or a crash would: before the COMMIT reaches the
// server, or after the server has committed but before its answer reaches the program. Each
// cut happens once; then the relay passes everything again (the reconnect goes through it).
class CuttingProxy {
public:
    enum class Cut { None, BeforeCommit, AfterCommit };

    explicit CuttingProxy(int serverPort);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy &) = delete;
    CuttingProxy &operator=(const CuttingProxy &) = delete;

    int port() const { return m_port; }
    void arm(Cut cut) { m_cut = cut; }
    bool armed() const { return m_cut != Cut::None; }

private:
    void acceptLoop();
    void relay(int client);

    int m_serverPort = 0;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<Cut> m_cut{Cut::None};
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_relays;
};
