/*
 * Runs a test peer on loopback ports chosen by the system. RunServer binds the listeners, prints
 * their ports on one line, then polls standard input for commands and the listeners for
 * connections, each served on its own detached thread. Those threads and the loop share the time
 * of the last activity, which SendAll and RecvAll renew; the peer ends when it grows too old or
 * when standard input closes.
 */
#include "tests/peers/common/PeerServer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace peer {

namespace {

// In seconds of the monotonic clock. It is atomic because connection threads store it while the
// poll loop reads it.
std::atomic<int64_t> g_nLastActivity{0};

// Uses write, as standard output may be a pipe or a file, where send would fail.
bool WriteAll(int fd, const std::string& text) {
    for (size_t nDone = 0; nDone < text.size();) {
        ssize_t n = write(fd, text.data() + nDone, text.size() - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        nDone += static_cast<size_t>(n);
    }
    return true;
}

// The monotonic clock keeps a change of the system's time from ending the peer early or holding it
// open.
int64_t NowSeconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec;
}

}  // namespace

void NoteActivity() {
    g_nLastActivity = NowSeconds();
}

void SleepMs(int nMs) {
    // 1500 ms becomes 1 s and 500000000 ns. A signal makes nanosleep store the time left in ts, so
    // the loop sleeps just the rest.
    struct timespec ts = {nMs / 1000, static_cast<long>(nMs % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Turns off Nagle's algorithm, so a small message does not wait for the acknowledgement of an
// earlier one.
void SendAtOnce(int fd) {
    int nOne = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof(nOne));
}

bool SendAll(int fd, const void* pData, size_t nLength) {
    const char* p = static_cast<const char*>(pData);
    while (nLength > 0) {
        // MSG_NOSIGNAL turns a connection closed by the other side into an error return; SIGPIPE
        // would end the whole peer.
        ssize_t n = send(fd, p, nLength, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        nLength -= static_cast<size_t>(n);
    }
    NoteActivity();
    return true;
}

bool RecvAll(int fd, void* pBuffer, size_t nLength) {
    char* p = static_cast<char*>(pBuffer);
    while (nLength > 0) {
        ssize_t n = recv(fd, p, nLength, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the other side has finished sending. The result is false even if part of the
        // bytes already lie in the buffer.
        if (n <= 0) return false;
        p += n;
        nLength -= static_cast<size_t>(n);
    }
    NoteActivity();
    return true;
}

int RunServer(const ServerOptions& options, const std::function<void(int, int)>& serve) {
    std::vector<int> listeners;
    std::vector<int> portNumbers;
    std::string ports;
    for (int i = 0; i < options.nListeners; ++i) {
        bool bIPv6 = false;
        for (int n : options.ipv6Listeners)
            bIPv6 = bIPv6 || n == i;
        bool bClosed = false;
        for (int n : options.closedListeners)
            bClosed = bClosed || n == i;
        int fd = socket(bIPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int nOne = 1;
        // Linux lets sockets share a port when all of them set this and none listens, so a closed
        // listener goes without it to keep its port to itself.
        if (!bClosed) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof(nOne));
        // Set before listen because accepted sockets inherit it and the TCP window scale is
        // settled during the handshake.
        if (options.nReceiveBuffer > 0) {
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &options.nReceiveBuffer,
                       sizeof(options.nReceiveBuffer));
        }
        // The port stays zero, so bind picks a free one and getsockname reads it back into ss.
        struct sockaddr_storage ss = {};
        socklen_t nLen;
        if (bIPv6) {
            auto* p6 = reinterpret_cast<sockaddr_in6*>(&ss);
            p6->sin6_family = AF_INET6;
            p6->sin6_addr = in6addr_loopback;
            nLen = sizeof(sockaddr_in6);
        } else {
            auto* p4 = reinterpret_cast<sockaddr_in*>(&ss);
            p4->sin_family = AF_INET;
            p4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            nLen = sizeof(sockaddr_in);
        }
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&ss), nLen) != 0 ||
            (!bClosed && listen(fd, options.nBacklog) != 0) ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &nLen) != 0) {
            // An IPv4 listener is required, an IPv6 one is not: its failure leaves -1 as the
            // descriptor and 0 as the port.
            if (!bIPv6) {
                std::perror("listen");
                return 1;
            }
            if (fd >= 0) close(fd);
            fd = -1;  // no IPv6 loopback here
        }
        bool bBound = fd >= 0;
        // A closed listener's port stays bound, without listening, for the
        // peer's life: connections to it are refused, and no other socket
        // of a busy machine can take the port meanwhile (a port released at
        // once could be handed to the next one that asks).
        listeners.push_back(bClosed ? -1 : fd);
        if (!ports.empty()) ports += ' ';
        int nPort = 0;
        if (bBound) {
            nPort = bIPv6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port)
                          : ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
        }
        // Unbound listeners are listed too, so the number at position i belongs to listener i.
        ports += std::to_string(nPort);
        portNumbers.push_back(nPort);
    }
    if (options.onPorts) options.onPorts(portNumbers);
    std::printf("%s\n", ports.c_str());
    // Output to a pipe is buffered in full, so without the flush a test waiting for the ports
    // would hang.
    std::fflush(stdout);
    NoteActivity();

    std::string input;  // standard input up to its next end of line
    std::vector<struct pollfd> fds;
    // Slot 0 is standard input and listener i has slot i + 1. poll skips the entries whose
    // descriptor is -1.
    fds.push_back({STDIN_FILENO, POLLIN, 0});
    for (int fd : listeners)
        fds.push_back({fd, static_cast<short>(fd >= 0 ? POLLIN : 0), 0});
    for (;;) {
        // The timeout of one second lets the idle check below run when nothing happens.
        int n = poll(fds.data(), fds.size(), 1000);
        if (n < 0 && errno != EINTR) return 1;
        // Whole seconds are compared, and the limit itself is still allowed: with 30 the peer ends
        // at a difference of 31.
        if (NowSeconds() - g_nLastActivity.load() > options.nIdleSeconds) return 0;
        if (n <= 0) continue;
        // Any event counts, not just POLLIN: a closed pipe may report only POLLHUP, and the read
        // then returns 0.
        if (fds[0].revents != 0) {
            char buf[256];
            ssize_t r = read(STDIN_FILENO, buf, sizeof(buf));
            if (r <= 0) return 0;  // the test has closed our input
            if (options.onCommand) {
                NoteActivity();
                input.append(buf, static_cast<size_t>(r));
                // A read can bring part of a line or several: "a\nb" runs "a" and keeps "b" until
                // its end of line arrives.
                for (size_t nEnd; (nEnd = input.find('\n')) != std::string::npos;) {
                    std::string line = input.substr(0, nEnd);
                    input.erase(0, nEnd + 1);
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    std::string reply = options.onCommand(line) + "\n";
                    if (!WriteAll(STDOUT_FILENO, reply)) return 1;
                }
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if ((fds[i].revents & POLLIN) == 0) continue;
            int fd = accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            NoteActivity();
            int nListener = static_cast<int>(i - 1);
            // The thread owns fd and closes it once serve returns, so serve must leave it open.
            // serve is captured by reference and has to outlive the detached threads.
            std::thread([fd, nListener, &serve] {
                serve(fd, nListener);
                close(fd);
            }).detach();
        }
    }
}

}  // namespace peer
