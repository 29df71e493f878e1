/*
 * Drives the overlapped socket calls and the completion port over real loopback connections. The
 * fixture gives each test a new port; a test starts operations on sockets bound to it and takes
 * the results out with Wait, which fills a Completion to compare with the expected overlapped
 * structure, key, byte count and error. A start call that returns TRUE only means the operation
 * was taken on, and its outcome comes later through the port, so buffers and overlapped structures
 * must stay alive until then. TearDown closes the sockets listed in m_sockets, so a test that
 * closes one itself must call Forget as well.
 */
#include "net/transport/SockApi.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/clib/IpAddr.h"
#include "platform/NoSigPipe.h"
#include "tests/support/PlainSocket.h"

namespace {

// Outcome of one call of IocpGetQueuedCompletion. With bOk FALSE, pOvl tells the two cases apart:
// null means that nothing was taken out, non-null names an operation that finished with the error
// in nError.
struct Completion {
    BOOL bOk = FALSE;
    DWORD nBytes = 0;
    void* pKey = nullptr;
    SockOverlapped* pOvl = nullptr;
    DWORD nError = 0;
};

int g_nKey;  // its address serves as a completion key
void* const kKey = &g_nKey;

// The order in TearDown matters: closing the sockets queues their cancelled operations, the loop
// takes these out, and only then does the port go.
class SockApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Left unset on purpose of the check below: a successful create has to write 0 itself.
        DWORD nError;
        m_pPort = IocpCreate(nullptr, 0, 512, TRUE, &nError);
        ASSERT_NE(m_pPort, nullptr);
        ASSERT_EQ(nError, 0u);
    }
    void TearDown() override {
        for (SOCKET s : m_sockets)
            SockClose(s);
        // Cancelled operations hold their sockets' contexts until handed out.
        Completion c;
        // A time-out of 0 makes this end when the queue is empty. Cancelled operations have bOk
        // FALSE, but Wait still returns true for them because of their pOvl, so they do not stop
        // the draining early.
        while (Wait(&c, 0)) {
        }
        IocpClose(m_pPort);
    }

    // Returns false on time-out.
    bool Wait(Completion* pC, DWORD nTimeoutMs) {
        pC->bOk = IocpGetQueuedCompletion(m_pPort, &pC->nBytes, &pC->pKey, &pC->pOvl, nTimeoutMs,
                                          &pC->nError);
        // A failed operation counts as delivered, and so does a posted pair with a null pOvl,
        // which only bOk reveals. Testing one of the two alone would mistake one of these for a
        // time-out.
        return pC->bOk || pC->pOvl != nullptr;
    }

    // Creates a socket and lists it for TearDown. The check is an EXPECT because the ASSERT macros
    // return without a value and so do not compile in a function that returns one.
    SOCKET NewSocket() {
        DWORD nError;
        SOCKET s = SockCreateIPv4(TRUE, 0, &nError);
        EXPECT_NE(s, INVALID_SOCKET);
        m_sockets.push_back(s);
        return s;
    }
    // Needed after a test's own SockClose: the system may already have given the number to another
    // descriptor, and TearDown would close that one.
    void Forget(SOCKET s) { std::erase(m_sockets, s); }

    // A socket of the table connected to the plain listener and bound to the
    // port; the plain side's end of the connection goes to *pOther.
    SOCKET Connected(const PlainSocket& listener, PlainSocket* pOther) {
        SOCKET s = NewSocket();
        DWORD nError;
        // Binding comes before the connect so that the connect's completion arrives at m_pPort
        // with kKey.
        EXPECT_TRUE(IocpBindSocket(s, m_pPort, kKey, &nError));
        sockaddr_in addr = PlainSocket::Loopback(listener.Port());
        // A local is enough here because its completion is taken out below, before the function
        // returns.
        SockOverlapped ovl;
        EXPECT_TRUE(
            SockConnectAsync(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr), &ovl, &nError));
        Completion c;
        EXPECT_TRUE(Wait(&c, 5000));
        EXPECT_EQ(c.pOvl, &ovl);
        EXPECT_TRUE(c.bOk) << c.nError;
        EXPECT_EQ(c.pKey, kKey);
        *pOther = listener.Accept();
        return s;
    }

    CIocpInst* m_pPort = nullptr;
    // Sockets that TearDown still has to close; NewSocket adds to it and Forget removes from it.
    std::vector<SOCKET> m_sockets;
};

TEST_F(SockApiTest, ConnectSendReceiveClose) {
    PlainSocket listener = PlainSocket::Listen();
    PlainSocket other;
    SOCKET s = Connected(listener, &other);

    char szOut[] = "hello";
    SockBuf out = {5, szOut};
    SockOverlapped ovlSend;
    DWORD nError;
    ASSERT_TRUE(SockSendAsync(s, &out, &ovlSend, &nError));
    Completion c;
    ASSERT_TRUE(Wait(&c, 5000));
    EXPECT_EQ(c.pOvl, &ovlSend);
    EXPECT_TRUE(c.bOk);
    EXPECT_EQ(c.nBytes, 5u);
    EXPECT_EQ(other.RecvExactly(5), "hello");

    ASSERT_TRUE(other.SendAll("world"));
    char buf[16];
    // The buffer has room for 16 bytes and only 5 arrive: a receive completes with what is there
    // and does not wait to fill the buffer.
    SockBuf in = {sizeof(buf), buf};
    SockOverlapped ovlRecv;
    ASSERT_TRUE(SockRecvAsync(s, &in, &ovlRecv, &nError));
    ASSERT_TRUE(Wait(&c, 5000));
    EXPECT_EQ(c.pOvl, &ovlRecv);
    ASSERT_TRUE(c.bOk);
    EXPECT_EQ(std::string(buf, c.nBytes), "world");

    SockClose(s);
    Forget(s);
    // "hello" was read above, so an empty result means that the stream ended and that the send put
    // nothing extra on the wire.
    EXPECT_EQ(other.RecvAll(), "");
}

// Ten bytes are read through a buffer of four: the first receive takes "0123", the second "4567",
// and "89" stays unread.
TEST_F(SockApiTest, BufferedDataCompletesWithoutAnotherEvent) {
    PlainSocket listener = PlainSocket::Listen();
    PlainSocket other;
    SOCKET s = Connected(listener, &other);
    ASSERT_TRUE(other.SendAll("0123456789"));
    char buf[4];
    SockBuf in = {sizeof(buf), buf};
    SockOverlapped ovl;
    DWORD nError;
    ASSERT_TRUE(SockRecvAsync(s, &in, &ovl, &nError));
    Completion c;
    ASSERT_TRUE(Wait(&c, 5000));
    EXPECT_EQ(std::string(buf, c.nBytes), "0123");
    // The read readiness is still known: the next receive needs no event.
    ASSERT_TRUE(SockRecvAsync(s, &in, &ovl, &nError));
    // With a time-out of 0 the call cannot wait for the network, so the data left over from the
    // first receive has to be delivered straight away.
    ASSERT_TRUE(Wait(&c, 0));
    EXPECT_EQ(std::string(buf, c.nBytes), "4567");
}

TEST_F(SockApiTest, SendThatWouldBlockCompletesAfterThePeerReads) {
    PlainSocket listener = PlainSocket::Listen();
    PlainSocket other;
    SOCKET s = Connected(listener, &other);
    // 16 << 20 is 16777216 bytes, meant to be more than the socket buffers on both sides hold, so
    // that one send cannot move it all.
    std::vector<char> big(16 << 20, 'b');
    SockBuf out = {static_cast<DWORD>(big.size()), big.data()};
    SockOverlapped ovl;
    DWORD nError;
    Completion c;
    // Fill the buffers: one send moves what fits and completes.
    ASSERT_TRUE(SockSendAsync(s, &out, &ovl, &nError));
    ASSERT_TRUE(Wait(&c, 5000));
    ASSERT_TRUE(c.bOk);
    size_t nSent = c.nBytes;
    // A send completes with a partial count and does not go on until the whole buffer is out;
    // callers have to send the rest themselves.
    ASSERT_LT(nSent, big.size());
    // The next one has no room: it stays pending.
    ASSERT_TRUE(SockSendAsync(s, &out, &ovl, &nError));
    // The peer has read nothing yet, so 100 ms without a completion shows that the send is waiting
    // for room. It offers the same buffer from its start again, which is harmless as the bytes are
    // all equal.
    EXPECT_FALSE(Wait(&c, 100));
    EXPECT_EQ(c.nError, static_cast<DWORD>(SOCKERR_TIMEOUT));
    // The reader asks for 1 MiB more than the first send moved, bytes that only the second send
    // can supply. It therefore runs on its own thread while this one waits at the port.
    std::thread reader([&] { other.RecvExactly(nSent + (1 << 20)); });
    ASSERT_TRUE(Wait(&c, 5000));
    EXPECT_TRUE(c.bOk);
    EXPECT_GT(c.nBytes, 0u);
    // The thread uses other and nSent by reference, so it has to end before they go out of scope.
    reader.join();
}

// Two receives wait on a silent connection when the socket is closed. Both must come out as
// failures with their own overlapped structures, since a caller needs these back to release what
// belongs to each operation.
TEST_F(SockApiTest, ClosingCancelsEveryPendingOperationWithItsKey) {
    PlainSocket listener = PlainSocket::Listen();
    PlainSocket other;
    SOCKET s = Connected(listener, &other);
    char buf1[8], buf2[8];
    SockBuf in1 = {sizeof(buf1), buf1}, in2 = {sizeof(buf2), buf2};
    SockOverlapped ovl1, ovl2;
    DWORD nError;
    ASSERT_TRUE(SockRecvAsync(s, &in1, &ovl1, &nError));
    ASSERT_TRUE(SockRecvAsync(s, &in2, &ovl2, &nError));
    Completion c;
    // Finding nothing for 20 ms shows that both receives are really pending before the close.
    EXPECT_FALSE(Wait(&c, 20));
    SockClose(s);
    Forget(s);
    // The cancelled operations come out in the order they were started. The key is still reported
    // although the socket is closed by then, and both buffers have to be valid up to this point.
    for (SockOverlapped* pExpected : {&ovl1, &ovl2}) {
        ASSERT_TRUE(Wait(&c, 1000));
        EXPECT_EQ(c.pOvl, pExpected);
        EXPECT_FALSE(c.bOk);
        EXPECT_EQ(c.nBytes, 0u);
        EXPECT_EQ(c.nError, static_cast<DWORD>(SOCKERR_CANCELLED));
        EXPECT_EQ(c.pKey, kKey);
    }
}

TEST_F(SockApiTest, EndOfStreamDeliversTheLastDataThenZeroBytes) {
    PlainSocket listener = PlainSocket::Listen();
    PlainSocket other;
    SOCKET s = Connected(listener, &other);
    // The data and the close arrive before any receive starts, so that they
    // are seen in the same readiness event.
    ASSERT_TRUE(other.SendAll("last words"));
    other.Close();
    // POLLRDHUP is raised once the peer's end of stream has arrived. TCP keeps the order, so the
    // ten bytes of data are then in the receive buffer too.
    struct pollfd pfd = {s, POLLRDHUP, 0};
    ASSERT_EQ(poll(&pfd, 1, 5000), 1);
    char buf[64];
    // At 64 bytes the buffer is larger than the data, so the first receive empties the stream. It
    // must still report the ten bytes and leave the end to the next receive.
    SockBuf in = {sizeof(buf), buf};
    SockOverlapped ovl;
    DWORD nError;
    Completion c;
    ASSERT_TRUE(SockRecvAsync(s, &in, &ovl, &nError));
    ASSERT_TRUE(Wait(&c, 5000));
    ASSERT_TRUE(c.bOk);
    EXPECT_EQ(std::string(buf, c.nBytes), "last words");
    // Run twice because the end of the stream is a lasting state: a second receive must report it
    // again and not wait for a further event.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(SockRecvAsync(s, &in, &ovl, &nError));
        ASSERT_TRUE(Wait(&c, 5000));
        EXPECT_TRUE(c.bOk);
        EXPECT_EQ(c.nBytes, 0u);
        EXPECT_EQ(c.nError, 0u);
    }
}

TEST_F(SockApiTest, RefusedConnectReportsTheRefusal) {
    unsigned short nPort;
    {
        // Listening picks a port number, and leaving the scope ends the listener, so that the
        // connect below finds nobody on that port.
        PlainSocket closed = PlainSocket::Listen();
        nPort = closed.Port();
    }
    SOCKET s = NewSocket();
    DWORD nError;
    ASSERT_TRUE(IocpBindSocket(s, m_pPort, kKey, &nError));
    sockaddr_in addr = PlainSocket::Loopback(nPort);
    SockOverlapped ovl;
    // A refusal on loopback may come from the call itself or later through the port. The second
    // case copies its error into nError, so that one check serves both.
    if (SockConnectAsync(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr), &ovl, &nError)) {
        Completion c;
        ASSERT_TRUE(Wait(&c, 5000));
        EXPECT_FALSE(c.bOk);
        nError = c.nError;
    }
    EXPECT_EQ(nError, static_cast<DWORD>(ECONNREFUSED));
}

TEST_F(SockApiTest, ConnectToAFullBacklogStaysInProgressUntilAccepted) {
    // Backlog 0 holds one connection; the next handshakes are dropped until
    // the queue has room (the client retries after about a second).
    PlainSocket listener = PlainSocket::Listen(0);
    // Takes the single place in the queue and stays unaccepted, which leaves no room for the two
    // connects that follow.
    PlainSocket first = PlainSocket::Connect(listener.Port());
    ASSERT_TRUE(first.IsOpen());

    SOCKET s = NewSocket();
    DWORD nError;
    ASSERT_TRUE(SockSetNonBlocking(s, TRUE, &nError));
    sockaddr_in addr = PlainSocket::Loopback(listener.Port());
    // A second socket shows the synchronous call in the same situation: it fails at once with
    // SOCKERR_WOULDBLOCK, where SockConnectAsync returns TRUE and stays pending.
    SOCKET sPlain = NewSocket();
    ASSERT_TRUE(SockSetNonBlocking(sPlain, TRUE, &nError));
    EXPECT_FALSE(SockConnect(sPlain, reinterpret_cast<sockaddr*>(&addr), sizeof(addr), &nError));
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_WOULDBLOCK));

    ASSERT_TRUE(IocpBindSocket(s, m_pPort, kKey, &nError));
    SockOverlapped ovl;
    ASSERT_TRUE(
        SockConnectAsync(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr), &ovl, &nError));
    Completion c;
    EXPECT_FALSE(Wait(&c, 200));
    EXPECT_EQ(c.nError, static_cast<DWORD>(SOCKERR_TIMEOUT));
    // Keeps the accepted connections open until the test ends.
    std::vector<PlainSocket> accepted;
    // Ten seconds leave time for several of the client's handshake retries.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool bDone = false;
    // sPlain competes for the same queue and may get in first, so one accept is not enough. The
    // loop keeps accepting until the completion for s turns up.
    while (!bDone && std::chrono::steady_clock::now() < deadline) {
        struct pollfd pfd = {listener.Fd(), POLLIN, 0};
        if (poll(&pfd, 1, 50) == 1) accepted.push_back(listener.Accept());
        if (Wait(&c, 0)) bDone = true;
    }
    ASSERT_TRUE(bDone);
    EXPECT_EQ(c.pOvl, &ovl);
    EXPECT_TRUE(c.bOk) << c.nError;
}

TEST_F(SockApiTest, AcceptingAsynchronously) {
    DWORD nError;
    SOCKET sListen = NewSocket();
    // Port 0 lets the system choose a free port; SockGetAddrs reads the chosen number back below.
    sockaddr_in addr = PlainSocket::Loopback(0);
    ASSERT_TRUE(SockBind(sListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr), &nError));
    ASSERT_TRUE(SockListen(sListen, &nError));
    ASSERT_TRUE(IocpBindSocket(sListen, m_pPort, kKey, &nError));
    BYTE abLocal[kSockAddrSize] = {}, abPeer[kSockAddrSize] = {};
    SockGetAddrs(sListen, reinterpret_cast<sockaddr*>(abLocal), nullptr);
    unsigned short nPort = clibSockAddrGetPort(reinterpret_cast<sockaddr*>(abLocal));

    // Only the address is used. It differs from kKey, the listener's key, so the checks can tell
    // which of the two a completion carries.
    int nAcceptKey;
    SockAccepter* pAccepter = SockCreateAccepter(m_pPort, &nAcceptKey, 7, 0, &nError);
    ASSERT_NE(pAccepter, nullptr);
    SockOverlapped ovl;
    // The accept starts before any client exists, so it has to wait and complete when the
    // connection comes in.
    ASSERT_TRUE(SockAcceptAsync(sListen, pAccepter, nullptr, 0, &ovl, &nError));
    PlainSocket client = PlainSocket::Connect(nPort);
    ASSERT_TRUE(client.IsOpen());
    Completion c;
    ASSERT_TRUE(Wait(&c, 5000));
    EXPECT_EQ(c.pOvl, &ovl);
    EXPECT_TRUE(c.bOk);
    // The key is the one given to SockCreateAccepter and not the kKey that the listener was bound
    // with.
    EXPECT_EQ(c.pKey, &nAcceptKey);
    ASSERT_NE(pAccepter->hAccepted, INVALID_SOCKET);

    SockGetAccepterAddrs(pAccepter, nullptr, 0, reinterpret_cast<sockaddr*>(abLocal),
                         reinterpret_cast<sockaddr*>(abPeer));
    // The accepted socket shares the listener's port on the local side; its peer port has to be
    // the one the client's own socket reports.
    EXPECT_EQ(clibSockAddrGetPort(reinterpret_cast<sockaddr*>(abLocal)), nPort);
    sockaddr_in clientAddr;
    socklen_t nLen = sizeof(clientAddr);
    getsockname(client.Fd(), reinterpret_cast<sockaddr*>(&clientAddr), &nLen);
    // clibSockAddrGetPort gives the port in host order, so the raw sin_port goes through ntohs
    // before the comparison.
    EXPECT_EQ(clibSockAddrGetPort(reinterpret_cast<sockaddr*>(abPeer)), ntohs(clientAddr.sin_port));

    // Takes the accepted socket over from the accepter. This has to happen before the accepter is
    // freed, and the socket stays usable afterwards, as the exchange below shows.
    SOCKET sNew = SockUpdateAccepter(pAccepter, sListen, &nError);
    ASSERT_NE(sNew, INVALID_SOCKET);
    SockFreeAccepter(pAccepter, TRUE);
    // The socket did not come from NewSocket, so it is listed by hand for TearDown to close.
    m_sockets.push_back(sNew);
    ASSERT_TRUE(client.SendAll("ping"));
    char buf[8];
    SockBuf in = {sizeof(buf), buf};
    ASSERT_TRUE(SockRecvAsync(sNew, &in, &ovl, &nError));
    ASSERT_TRUE(Wait(&c, 5000));
    EXPECT_EQ(c.pKey, &nAcceptKey);  // bound with the accepter's key
    EXPECT_EQ(std::string(buf, c.nBytes), "ping");
}

TEST_F(SockApiTest, ClosingAListenerClosesItsQueuedConnections) {
    // Counted before NewSocket, so that the listener itself is part of the difference.
    int nBefore = SockGetContextCount();
    DWORD nError;
    SOCKET sListen = NewSocket();
    sockaddr_in addr = PlainSocket::Loopback(0);
    ASSERT_TRUE(SockBind(sListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr), &nError));
    ASSERT_TRUE(SockListen(sListen, &nError));
    BYTE abLocal[kSockAddrSize] = {};
    SockGetAddrs(sListen, reinterpret_cast<sockaddr*>(abLocal), nullptr);
    unsigned short nPort = clibSockAddrGetPort(reinterpret_cast<sockaddr*>(abLocal));
    // The test starts no accept for these two. The loop below gives the accept thread up to 500
    // rounds of 2 ms, about a second, to enter them.
    PlainSocket a = PlainSocket::Connect(nPort), b = PlainSocket::Connect(nPort);
    // The accept thread enters both in the table.
    for (int i = 0; i < 500 && SockGetContextCount() < nBefore + 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(SockGetContextCount(), nBefore + 3);  // the listener and both connections
    SockClose(sListen);
    Forget(sListen);
    // Checked directly after SockClose, without waiting: the listener and its two queued
    // connections have left the table by the time the call returns.
    EXPECT_EQ(SockGetContextCount(), nBefore);
    EXPECT_EQ(a.RecvAll(), "");
    EXPECT_EQ(b.RecvAll(), "");
}

// The default action of SIGPIPE ends the process, so reaching the checks at all is part of the
// result.
TEST_F(SockApiTest, AResetConnectionNeverRaisesSigpipe) {
    PlainSocket listener = PlainSocket::Listen();
    PlainSocket other;
    SOCKET s = Connected(listener, &other);
    other.Reset();
    DWORD nError = 0;
    int nResult = 0;
    // The first sends may still succeed until the reset has been noticed, so single bytes go out
    // until one fails, at most 100 times.
    for (int i = 0; i < 100 && nResult >= 0; ++i)
        nResult = SockSend(s, "x", 1, &nError);
    EXPECT_EQ(nResult, -1);
    // The first call that meets a reset reports ECONNRESET and later writes report EPIPE, so
    // either may be the one seen.
    EXPECT_TRUE(nError == EPIPE || nError == ECONNRESET) << nError;
    char szOut[] = "y";
    SockBuf out = {1, szOut};
    SockOverlapped ovl;
    // The connection is already dead, yet the start succeeds; the failure is reported through the
    // completion.
    ASSERT_TRUE(SockSendAsync(s, &out, &ovl, &nError));
    Completion c;
    ASSERT_TRUE(Wait(&c, 5000));
    EXPECT_FALSE(c.bOk);
    EXPECT_TRUE(c.nError == EPIPE || c.nError == ECONNRESET) << c.nError;
}

TEST_F(SockApiTest, ReceiveFromAClosedPeerGivesZeroWith17005) {
    PlainSocket listener = PlainSocket::Listen();
    PlainSocket other;
    SOCKET s = Connected(listener, &other);
    other.Close();
    DWORD nError;
    // Blocking mode makes the receive wait for the peer's close. Without it the call could come
    // too early and fail as would-block.
    ASSERT_TRUE(SockSetNonBlocking(s, FALSE, &nError));
    char buf[4];
    // The end of the stream gives 0 and not -1, yet sets SOCKERR_CLOSED. The overlapped receive
    // differs: it reports zero bytes with error 0.
    EXPECT_EQ(SockRecv(s, buf, sizeof(buf), &nError), 0);
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_CLOSED));
}

TEST_F(SockApiTest, OptionsAreSetOrAcceptedAsDocumented) {
    SOCKET s = NewSocket();
    DWORD nError;
    // Asks the system directly, so the checks see what really took effect and not just what
    // SockSetOpt returned.
    auto Get = [&](int nLevel, int nOption) {
        int nValue = 0;
        socklen_t nLen = sizeof(nValue);
        getsockopt(s, nLevel, nOption, &nValue, &nLen);
        return nValue;
    };
    int nRcvBuf = Get(SOL_SOCKET, SO_RCVBUF);
    int nSmall = 4096, nOne = 1;
    // A buffer size is accepted with TRUE but not applied: the size read before has to be
    // unchanged afterwards. TCP_NODELAY below is treated the same way and stays 0 although 1 was
    // passed.
    EXPECT_TRUE(SockSetOpt(s, SOL_SOCKET, SO_RCVBUF, &nSmall, sizeof(nSmall), &nError));
    EXPECT_EQ(Get(SOL_SOCKET, SO_RCVBUF), nRcvBuf);
    EXPECT_TRUE(SockSetOpt(s, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof(nOne), &nError));
    EXPECT_EQ(Get(IPPROTO_TCP, TCP_NODELAY), 0);
    EXPECT_TRUE(SockSetOpt(s, SOL_SOCKET, SO_NOSIGPIPE, &nOne, sizeof(nOne), &nError));
    // Even an option number of -1 reports success. Here and for SO_NOSIGPIPE only the return value
    // is checked.
    EXPECT_TRUE(SockSetOpt(s, SOL_SOCKET, -1, &nOne, sizeof(nOne), &nError));
    // Unlike the options above, this one has to reach the socket.
    EXPECT_TRUE(SockSetOpt(s, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof(nOne), &nError));
    EXPECT_EQ(Get(SOL_SOCKET, SO_REUSEADDR), 1);
    struct linger lg = {1, 0};
    EXPECT_TRUE(SockSetOpt(s, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg), &nError));
    // 2.5 seconds; only the whole seconds are compared after reading the value back.
    struct timeval tv = {2, 500000};
    EXPECT_TRUE(SockSetOpt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv), &nError));
    struct timeval got = {};
    socklen_t nLen = sizeof(got);
    getsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &got, &nLen);
    EXPECT_EQ(got.tv_sec, 2);
    // SO_TYPE can only be read, so the system refuses to set it, and that refusal has to reach the
    // caller with an error code.
    EXPECT_FALSE(SockSetOpt(s, SOL_SOCKET, SO_TYPE, &nOne, sizeof(nOne), &nError));
    EXPECT_NE(nError, 0u);
}

TEST_F(SockApiTest, OperationsOnUnknownOrUnboundSocketsFailWith17002) {
    DWORD nError;
    // Known to the table but bound to no port. It gets the same error as 987654 below, a number
    // that the table does not know.
    SOCKET sUnbound = NewSocket();
    char buf[4];
    SockBuf b = {sizeof(buf), buf};
    SockOverlapped ovl;
    EXPECT_FALSE(SockSendAsync(sUnbound, &b, &ovl, &nError));
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_NOT_BOUND));
    EXPECT_FALSE(SockRecvAsync(987654, &b, &ovl, &nError));
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_NOT_BOUND));
    EXPECT_FALSE(IocpBindSocket(INVALID_SOCKET, m_pPort, kKey, &nError));
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_NOT_BOUND));
    EXPECT_FALSE(IocpBindSocket(sUnbound, nullptr, kKey, &nError));
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_NOT_BOUND));
    DWORD nBytes;
    void* pKey;
    SockOverlapped* pOvl;
    // A null port fails at once with an error of its own, so a caller can tell it from an ordinary
    // time-out.
    EXPECT_FALSE(IocpGetQueuedCompletion(nullptr, &nBytes, &pKey, &pOvl, 0, &nError));
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_NOT_BOUND));
    EXPECT_FALSE(IocpPostQueuedCompletion(nullptr, 0, nullptr, nullptr, &nError));
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_NOT_BOUND));
    EXPECT_FALSE(SockUpdateAccepter(nullptr, 0, &nError) != INVALID_SOCKET);
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_NOT_BOUND));

    // The socket is still unbound, but these three calls report SOCKERR_UNSUPPORTED and not
    // SOCKERR_NOT_BOUND.
    EXPECT_FALSE(SockDisconnectEx(sUnbound, 0, &nError));
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_UNSUPPORTED));
    EXPECT_FALSE(SockTransmitFile(sUnbound, 0, 0, 0, nullptr, 0, &nError));
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_UNSUPPORTED));
    EXPECT_FALSE(SockTransmitPackets(sUnbound, nullptr, 0, 0, nullptr, 0, &nError));
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_UNSUPPORTED));
}

// The pairs are posted with 3 and then 9 bytes and come out as 9 and then 3, so the pair posted
// last is handed out first.
TEST_F(SockApiTest, PostedPairsComeBeforeFinishedOperations) {
    DWORD nError;
    SockOverlapped ovl;
    ASSERT_TRUE(IocpPostQueuedCompletion(m_pPort, 3, kKey, &ovl, &nError));
    ASSERT_TRUE(IocpPostQueuedCompletion(m_pPort, 9, nullptr, nullptr, &nError));
    Completion c;
    ASSERT_TRUE(Wait(&c, 0));
    // The pair has a null pOvl, so bOk is all that separates it from a time-out.
    EXPECT_TRUE(c.bOk);
    EXPECT_EQ(c.pOvl, nullptr);
    EXPECT_EQ(c.nBytes, 9u);
    ASSERT_TRUE(Wait(&c, 0));
    EXPECT_EQ(c.pOvl, &ovl);
    EXPECT_EQ(ovl.nKind, static_cast<DWORD>(SOCKOP_POSTED));
    EXPECT_EQ(c.nBytes, 3u);
    EXPECT_EQ(c.pKey, kKey);
    EXPECT_FALSE(Wait(&c, 0));
    EXPECT_EQ(c.nError, static_cast<DWORD>(SOCKERR_TIMEOUT));
    // The previous call left &ovl in c, so null here shows that a time-out clears the pointer.
    // Wait depends on that.
    EXPECT_EQ(c.pOvl, nullptr);
}

TEST_F(SockApiTest, AFailingAcceptPausesAndRecovers) {
    DWORD nError;
    SOCKET sListen = NewSocket();
    sockaddr_in addr = PlainSocket::Loopback(0);
    ASSERT_TRUE(SockBind(sListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr), &nError));
    ASSERT_TRUE(SockListen(sListen, &nError));
    ASSERT_TRUE(IocpBindSocket(sListen, m_pPort, kKey, &nError));
    BYTE abLocal[kSockAddrSize] = {};
    SockGetAddrs(sListen, reinterpret_cast<sockaddr*>(abLocal), nullptr);
    unsigned short nPort = clibSockAddrGetPort(reinterpret_cast<sockaddr*>(abLocal));
    // Created before the limit is lowered, because socket() would fail afterwards; the connect
    // below needs no new descriptor.
    PlainSocket client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int fdProbe = dup(0);  // the lowest free descriptor number
    ASSERT_GE(fdProbe, 0);
    close(fdProbe);

    // No descriptor is left for the accepted socket.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    struct rlimit tight = old;
    // The limit is one more than the highest number allowed. If the probe gave 20, only 0 to 19
    // remain and these are all in use, so an accept fails while open descriptors keep working.
    tight.rlim_cur = static_cast<rlim_t>(fdProbe);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    addr = PlainSocket::Loopback(nPort);
    // Succeeds without an accept, because the system finishes the handshake and keeps the
    // connection in the listener's queue.
    ASSERT_EQ(connect(client.Fd(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    getrusage(RUSAGE_SELF, &after);
    // Restored before the checks go on, since the recovery needs a free descriptor for the
    // accepted socket.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    // Adds user and system time of the whole process. The check allows 100000 microseconds of it
    // during the 300 ms sleep, which a spinning accept thread would exceed.
    auto Micros = [](const struct rusage& r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000 + r.ru_utime.tv_usec +
               r.ru_stime.tv_usec;
    };
    // A retry without pause would keep a processor busy all that time.
    EXPECT_LT(Micros(after) - Micros(before), 100000);

    int nAcceptKey;
    SockAccepter* pAccepter = SockCreateAccepter(m_pPort, &nAcceptKey, 0, 0, &nError);
    SockOverlapped ovl;
    ASSERT_TRUE(SockAcceptAsync(sListen, pAccepter, nullptr, 0, &ovl, &nError));
    Completion c;
    // The connection that waited through the shortage is delivered now; the five seconds include
    // whatever pause is still running.
    ASSERT_TRUE(Wait(&c, 5000));
    EXPECT_TRUE(c.bOk);
    EXPECT_NE(pAccepter->hAccepted, INVALID_SOCKET);
    SockFreeAccepter(pAccepter, FALSE);
}

}  // namespace
