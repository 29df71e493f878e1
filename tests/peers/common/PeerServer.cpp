#include "tests/peers/common/PeerServer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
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

std::atomic<int64_t> g_nLastActivity{0};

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
    struct timespec ts = {nMs / 1000, static_cast<long>(nMs % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

bool SendAll(int fd, const void* pData, size_t nLength) {
    const char* p = static_cast<const char*>(pData);
    while (nLength > 0) {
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
        if (n <= 0) return false;
        p += n;
        nLength -= static_cast<size_t>(n);
    }
    NoteActivity();
    return true;
}

int RunServer(const ServerOptions& options, const std::function<void(int, int)>& serve) {
    std::vector<int> listeners;
    std::string ports;
    for (int i = 0; i < options.nListeners; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int nOne = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof(nOne));
        if (options.nReceiveBuffer > 0) {
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &options.nReceiveBuffer,
                       sizeof(options.nReceiveBuffer));
        }
        struct sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLen = sizeof(addr);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
            listen(fd, 128) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &nLen) != 0) {
            std::perror("listen");
            return 1;
        }
        listeners.push_back(fd);
        if (!ports.empty()) ports += ' ';
        ports += std::to_string(ntohs(addr.sin_port));
    }
    std::printf("%s\n", ports.c_str());
    std::fflush(stdout);
    NoteActivity();

    std::vector<struct pollfd> fds;
    fds.push_back({STDIN_FILENO, POLLIN, 0});
    for (int fd : listeners)
        fds.push_back({fd, POLLIN, 0});
    for (;;) {
        int n = poll(fds.data(), fds.size(), 1000);
        if (n < 0 && errno != EINTR) return 1;
        if (NowSeconds() - g_nLastActivity.load() > options.nIdleSeconds) return 0;
        if (n <= 0) continue;
        if (fds[0].revents != 0) {
            char buf[256];
            ssize_t r = read(STDIN_FILENO, buf, sizeof(buf));
            if (r <= 0) return 0;  // the test has closed our input
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if ((fds[i].revents & POLLIN) == 0) continue;
            int fd = accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            NoteActivity();
            int nListener = static_cast<int>(i - 1);
            std::thread([fd, nListener, &serve] {
                serve(fd, nListener);
                close(fd);
            }).detach();
        }
    }
}

}  // namespace peer
