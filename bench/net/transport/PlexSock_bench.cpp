// Bulk transfers of 1 MB per call through CPlexSock against a plain blocking
// socket loop, both against the same server threads: a sink for sends, and
// a source that answers each one-byte request with 1 MB for receives. Real
// time: the work happens on the I/O thread and the server.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "base/rsm/SysRSManager.h"
#include "net/transport/PlexSock.h"

namespace {

// Moves blocks of kBlock bytes over loopback, once through CPlexSock and once through a blocking
// socket, with the direction chosen by the benchmark argument: 0 sends, 1 receives. Server hands
// out one BulkServer per direction, and both sides connect to the same one. Each run keeps a
// single connection for all its iterations, so connecting is not timed.
constexpr int kBlock = 1 << 20;

// Serves each connection on a thread: mode 0 sinks, mode 1 sources.
class BulkServer {
public:
    explicit BulkServer(int nMode) : m_nMode(nMode) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLen = sizeof(addr);
        // The port is left at zero, so the kernel picks a free one; getsockname below reads it
        // back for Port.
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        listen(m_fd, 16);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &nLen);
        m_nPort = ntohs(addr.sin_port);
        // Both kinds of thread are detached and use this object, so it must never be destroyed.
        // The socket already listens at this point, so a client may connect before the first
        // accept.
        std::thread([this] {
            for (;;) {
                int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) std::thread([this, fd] { Serve(fd); }).detach();
            }
        }).detach();
    }
    unsigned short Port() const { return m_nPort; }

private:
    void Serve(int fd) {
        std::vector<char> block(kBlock, 's');
        for (;;) {
            if (m_nMode == 0) {
                if (recv(fd, block.data(), block.size(), 0) <= 0) break;
                continue;
            }
            char c;
            if (recv(fd, &c, 1, 0) <= 0) break;
            size_t nDone = 0;
            while (nDone < block.size()) {
                // send may take only part of the block, hence the loop. MSG_NOSIGNAL turns a
                // closed connection into an error return instead of a SIGPIPE that would end the
                // process.
                ssize_t n = send(fd, block.data() + nDone, block.size() - nDone, MSG_NOSIGNAL);
                if (n <= 0) break;
                nDone += static_cast<size_t>(n);
            }
        }
        close(fd);
    }
    int m_nMode;
    int m_fd;
    unsigned short m_nPort;
};

BulkServer& Server(int nMode) {
    // The first call creates both servers, whichever is asked for, and they are never deleted
    // because their threads go on using them. The mode is the array index, so it must be 0 or 1.
    static BulkServer* s_apServers[2] = {new BulkServer(0), new BulkServer(1)};
    return *s_apServers[nMode];
}

void BM_Bulk_Ours(benchmark::State& state) {
    int nMode = static_cast<int>(state.range(0));  // 0 send, 1 receive
    CSysRSManager manager(nullptr);
    CPlexSockModel model(&manager, 1);
    model.Startup();
    {
        // The inner scope destroys the socket before the model it was built on is shut down.
        CPlexSock sock(&model, 1, FALSE);
        if (sock.Connect("127.0.0.1", Server(nMode).Port()) != 0) {
            state.SkipWithError("connect failed");
        } else {
            std::vector<char> block(kBlock, 'c');
            for (auto _ : state) {
                // When receiving, the comma expression drops the result of the one-byte request,
                // so n is the count from Recv; in both modes only a full block passes the check.
                int n = nMode == 0 ? sock.Send(block.data(), kBlock)
                                   : (sock.Send("r", 1), sock.Recv(block.data(), kBlock, kBlock));
                if (n != kBlock) {
                    state.SkipWithError("a transfer failed");
                    break;
                }
            }
        }
    }
    model.Shutdown();
    state.SetBytesProcessed(state.iterations() * kBlock);
}

void BM_Bulk_Ref(benchmark::State& state) {
    int nMode = static_cast<int>(state.range(0));
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(Server(nMode).Port());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    std::vector<char> block(kBlock, 'c');
    for (auto _ : state) {
        size_t nDone = 0;
        if (nMode == 1 && send(fd, "r", 1, MSG_NOSIGNAL) != 1) break;
        // One call may move less than asked: if the first takes 600000 bytes, the next asks for
        // the remaining 448576. An error or a closed connection leaves nDone short, which the
        // check after the loop reports.
        while (nDone < block.size()) {
            ssize_t n = nMode == 0
                            ? send(fd, block.data() + nDone, block.size() - nDone, MSG_NOSIGNAL)
                            : recv(fd, block.data() + nDone, block.size() - nDone, 0);
            if (n <= 0) break;
            nDone += static_cast<size_t>(n);
        }
        if (nDone != block.size()) {
            state.SkipWithError("a transfer failed");
            break;
        }
    }
    close(fd);
    state.SetBytesProcessed(state.iterations() * kBlock);
}

}  // namespace

// Argument 0 runs the send case and argument 1 the receive case.
BENCHMARK(BM_Bulk_Ours)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_Bulk_Ref)->Arg(0)->Arg(1)->UseRealTime();
