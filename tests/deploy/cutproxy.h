#pragma once
// An FTP proxy that cuts a file short: control lines pass, each passive data connection is
// relayed through a port of the proxy's own, and an upload is cut off (reset) once limit bytes
// have gone through it; a quiet proxy instead takes the rest from the client and drops it, so that
// both ends take the short file for whole. Plain sockets and threads: it runs while the test waits on a process.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <mutex>

class CutProxy {
public:
    CutProxy(unsigned short serverPort, long long limit, bool quiet = false)
        : m_serverPort(serverPort)
        , m_limit(limit)
        , m_quiet(quiet) {
        // listenAny fills m_port before the accept thread starts, so port() is already valid when
        // the constructor returns.
        m_listener = listenAny(m_port);
        m_threads.emplace_back([this] { acceptLoop(m_listener, [this](int client) { control(client); }); });
    }
    ~CutProxy() {
        // Once m_stop is set, every loop sees it within one 100 ms poll and ends.
        m_stop = true;
        std::vector<std::thread> threads;
        {
            const std::lock_guard lock(m_mutex);
            // The join happens outside the lock because threads still running call spawn(), which
            // takes the same mutex; joining while holding it could block both sides for good.
            threads.swap(m_threads);
        }
        for (std::thread& t : threads)
            t.join();
        ::close(m_listener);
    }
    unsigned short port() const { return m_port; }

private:
    // Binding to port 0 on the loopback address lets the system choose a free port, which
    // getsockname then reads back into the caller's variable.
    static int listenAny(unsigned short& port) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(s, 8);
        socklen_t n = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
        return s;
    }
    static int connectTo(unsigned short port) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }
    // SO_LINGER on with a zero time makes close() send a reset instead of an orderly end, so the
    // peer sees its connection broken rather than finished.
    static void reset(int s) {
        linger l{1, 0};
        ::setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(s);
    }
    // handle runs on the calling thread. control() returns quickly because it spawns its relay,
    // while relay() runs to its end. With once set, only one connection is handled, which suits a
    // passive data listener that serves a single transfer.
    template <typename F>
    void acceptLoop(int listener, F handle, bool once = false) {
        while (!m_stop) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                continue;
            handle(client);
            if (once)
                return;
        }
    }
    void spawn(std::function<void()> f) {
        const std::lock_guard lock(m_mutex);
        m_threads.emplace_back(std::move(f));
    }

    // Server lines are read whole, so that a passive reply can be rewritten to the proxy's port.
    void control(int client) {
        const int server = connectTo(m_serverPort);
        if (server < 0) {
            ::close(client);
            return;
        }
        // Client bytes go through unchanged. Server bytes collect in pending, and only whole
        // CRLF-ended lines are written back, so a 229 reply split across two reads is still found;
        // a partial line waits for the next read.
        spawn([this, client, server] {
            std::string pending;
            char buffer[4096];
            while (!m_stop) {
                pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
                if (::poll(p, 2, 100) <= 0)
                    continue;
                if (p[0].revents) {
                    const ssize_t n = ::read(client, buffer, sizeof buffer);
                    if (n <= 0 || ::write(server, buffer, size_t(n)) != n)
                        break;
                }
                if (p[1].revents) {
                    const ssize_t n = ::read(server, buffer, sizeof buffer);
                    if (n <= 0)
                        break;
                    pending.append(buffer, size_t(n));
                    size_t end;
                    bool failed = false;
                    while ((end = pending.find("\r\n")) != std::string::npos) {
                        std::string line = pending.substr(0, end + 2);
                        pending.erase(0, end + 2);
                        line = rewrite(line);
                        // A failed write does not stop the loop at once: the remaining whole lines
                        // are still processed, and the thread then ends through failed.
                        if (::write(client, line.data(), line.size()) != ssize_t(line.size()))
                            failed = true;
                    }
                    if (failed)
                        break;
                }
            }
            ::close(client);
            ::close(server);
        });
    }

    // Only an extended passive reply is rewritten; every other line, a 227 reply included, passes
    // as it is. Example: "229 Entering Extended Passive Mode (|||40001|)" gives stoi the text
    // after "(|||", which reads 40001 and stops at "|". A new listener then opens, say on 45123,
    // and the client receives "(|||45123|)".
    std::string rewrite(const std::string& line) {
        if (line.rfind("229 ", 0) != 0)
            return line;
        const size_t open = line.find("(|||");
        if (open == std::string::npos)
            return line;
        const unsigned short target = static_cast<unsigned short>(std::stoi(line.substr(open + 4)));
        unsigned short port = 0;
        const int listener = listenAny(port);
        // The data listener gets a thread of its own and is closed after its one connection, or
        // when m_stop ends the wait.
        spawn([this, listener, target] {
            acceptLoop(
                listener, [this, target](int client) { relay(client, target); }, true);
            ::close(listener);
        });
        return "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)\r\n";
    }

    // sent is local, so each data connection counts its own bytes toward m_limit. Example with a
    // limit of 100000: after 98304 bytes, a 4096-byte read passes only 1696, and sent reaches
    // 100000. When not quiet, the server side is then closed in order and the client is reset.
    // When quiet, later reads give pass 0, so their bytes are dropped until the client ends the
    // connection and both sides close normally.
    void relay(int client, unsigned short target) {
        const int server = connectTo(target);
        long long sent = 0;
        char buffer[4096];
        while (server >= 0 && !m_stop) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 100) <= 0)
                continue;
            if (p[0].revents) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                const long long pass = std::min<long long>(n, m_limit - sent);
                if (pass > 0 && ::write(server, buffer, size_t(pass)) != pass)
                    break;
                sent += std::max(pass, 0LL);
                if (sent >= m_limit && !m_quiet) {
                    // The server sees the file end here; the client sees its connection reset.
                    ::close(server);
                    reset(client);
                    return;
                }
            }
            // Bytes from the server to the client are passed through whole and never counted.
            if (p[1].revents) {
                const ssize_t n = ::read(server, buffer, sizeof buffer);
                if (n <= 0 || ::write(client, buffer, size_t(n)) != n)
                    break;
            }
        }
        // server is -1 when the connection to the data port failed; in that case the loop never
        // ran.
        if (server >= 0)
            ::close(server);
        ::close(client);
    }

    unsigned short m_serverPort;
    // This is the number of bytes each upload connection may pass to the server.
    long long m_limit;
    // When set, the bytes past the limit are swallowed instead of resetting the client.
    bool m_quiet;
    unsigned short m_port = 0;
    int m_listener = -1;
    // The accept, control and data threads all read this flag.
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};
