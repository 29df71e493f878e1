// An asynchronous TCP client socket with delegate notices (in place of the
// run-loop socket class of the original platform): one I/O thread for all
// such sockets waits on a CEventQueue, and every notice (connected, bytes
// read, disconnected with its error) is posted through the installed
// platform::IMainThread, so it arrives on the main loop.
//
// Reads are posted: each posted read is satisfied by one notice with
// whatever bytes have arrived, in order. Writes are queued in order and sent
// with kSendNoSignal. Once connected, Write and Read first do on the calling
// thread what needs no waiting (send, read bytes already there, notice a
// failure), so a request and its answer cost no hand-off to the I/O thread;
// the notices are posted all the same, never called from inside Write or
// Read. A socket gives at most one disconnected notice, also
// after a close its owner asked for. Every notice carries its socket; once
// the owner has destroyed the CAsyncSocket its notices reach nobody.
//
// Threads: a CAsyncSocket belongs to the main thread (make, use and destroy
// it there); SetConnectFilter belongs to start-up and tests.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class CAsyncSocket;

// Called on the main thread.
class IAsyncSocketDelegate {
public:
    virtual ~IAsyncSocketDelegate() = default;
    virtual void OnSocketConnected(CAsyncSocket* pSocket) = 0;
    virtual void OnSocketRead(CAsyncSocket* pSocket, const std::string& bytes) = 0;
    // nError: an errno value; 0 for a close the owner asked for or an
    // orderly end by the peer.
    virtual void OnSocketDisconnected(CAsyncSocket* pSocket, int nError) = 0;
};

// Answers true for an address that a connect must refuse at once, as an
// unreachable network does. Any thread.
using ConnectFilter = std::function<bool(const sockaddr* pAddr, socklen_t nLength)>;

class CAsyncSocket {
public:
    // pDelegate is not owned and must outlive the socket.
    explicit CAsyncSocket(IAsyncSocketDelegate* pDelegate);
    // Closes at once unless CloseAfterWriting was asked for; no notice of
    // this socket reaches the delegate afterwards.
    ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Starts a connection attempt of at most fTimeoutSeconds; its outcome
    // comes later as a connected or a disconnected notice. False (errno set)
    // only when the call fails at once: an address that cannot be used, one
    // the connect filter refuses (ENETUNREACH), a socket already used.
    bool Connect(const sockaddr* pAddr, socklen_t nLength, double fTimeoutSeconds);
    // Queues bytes to send once connected.
    void Write(std::string bytes);
    // Posts a read: the next bytes to arrive come in one notice.
    void Read();
    // Closes at once; the disconnected notice follows (error 0).
    void Close();
    // Closes once the queued writes are out.
    void CloseAfterWriting();

    // Installs the process-wide connect filter (empty: none) and returns the
    // one before.
    static ConnectFilter SetConnectFilter(ConnectFilter filter);
    // Whether the installed connect filter refuses the address (false
    // without one), for blocking connects made outside this class. Any
    // thread.
    static bool ConnectFilterRefuses(const sockaddr* pAddr, socklen_t nLength);

    struct State;  // shared with the I/O thread

private:
    std::shared_ptr<State> m_pState;
};

}  // namespace platform
