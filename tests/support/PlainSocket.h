// Plain blocking sockets on 127.0.0.1 for network tests: the other end of a
// connection that the code under test makes or takes, opened without the
// transport. Every socket is closed by its owner's destructor.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

class PlainSocket {
public:
    PlainSocket() = default;
    explicit PlainSocket(int fd) : m_fd(fd) {}
    ~PlainSocket() { Close(); }
    PlainSocket(PlainSocket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    PlainSocket& operator=(PlainSocket&& other) noexcept {
        if (this != &other) {
            Close();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    PlainSocket(const PlainSocket&) = delete;
    PlainSocket& operator=(const PlainSocket&) = delete;

    int Fd() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Close() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

    static sockaddr_in Loopback(unsigned short nPort) {
        sockaddr_in addr;
        std::memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        addr.sin_port = htons(nPort);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return addr;
    }

    // A socket listening on 127.0.0.1 with a port the system picks.
    static PlainSocket Listen(int nBacklog = 16) {
        PlainSocket s(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in addr = Loopback(0);
        if (bind(s.m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
            listen(s.m_fd, nBacklog) != 0) {
            s.Close();
        }
        return s;
    }
    // A socket bound to 127.0.0.1 that never listens: a connection to its
    // port is refused, and while it is open no other test's server can take
    // that port (a port closed again could be, under load).
    static PlainSocket Refusing() {
        PlainSocket s(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in addr = Loopback(0);
        if (bind(s.m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) s.Close();
        return s;
    }
    static PlainSocket Connect(unsigned short nPort) {
        PlainSocket s(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in addr = Loopback(nPort);
        if (connect(s.m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) s.Close();
        return s;
    }
    PlainSocket Accept() const {
        return PlainSocket(accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC));
    }

    unsigned short Port() const {
        sockaddr_in addr;
        socklen_t nLen = sizeof(addr);
        if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &nLen) != 0) return 0;
        return ntohs(addr.sin_port);
    }

    bool SendAll(const std::string& data) const {
        size_t nDone = 0;
        while (nDone < data.size()) {
            ssize_t n = send(m_fd, data.data() + nDone, data.size() - nDone, MSG_NOSIGNAL);
            if (n <= 0) return false;
            nDone += static_cast<size_t>(n);
        }
        return true;
    }
    // Exactly n bytes, or fewer when the connection ends first.
    std::string RecvExactly(size_t n) const {
        std::string data(n, '\0');
        size_t nDone = 0;
        while (nDone < n) {
            ssize_t r = recv(m_fd, data.data() + nDone, n - nDone, 0);
            if (r <= 0) break;
            nDone += static_cast<size_t>(r);
        }
        data.resize(nDone);
        return data;
    }
    // Everything until the peer closes.
    std::string RecvAll() const {
        std::string data;
        char buf[65536];
        ssize_t r;
        while ((r = recv(m_fd, buf, sizeof(buf), 0)) > 0)
            data.append(buf, static_cast<size_t>(r));
        return data;
    }
    // Closes abortively: the peer sees a reset, not an orderly end.
    void Reset() {
        struct linger lg = {1, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
        Close();
    }

private:
    int m_fd = -1;
};
