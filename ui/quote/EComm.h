// EComm: the interface's binary channel to a quote host. One TCP connection,
// one request in flight; a sender frames nothing itself beyond its body
// (function number first), the channel adds the 10-byte header, queues the
// request, connects when needed, writes one request at a time, reassembles
// and inflates the answer and hands it with a status to its receiver
// registry on the main thread.
//
// Request on the wire, little-endian: info (1, always 0), object index (2),
// request index (2), priority (1, always 1), body length (2), body length
// again (2), body. Answer: 4 bytes not read, info (1; bit 4: the body is
// zlib-compressed), object index (2), request index (2), 1 byte not read,
// function number (2), packed length (2), raw length (2), body.
//
// Only the request in flight can be answered, and its answer is known by
// its header: the object and request index echo the request's. Bytes that
// do not begin such a header are no answer: they are dropped up to where
// one begins (bytes a host sent beyond the length it stated, arriving
// late), and all of them while nothing is in flight. A header found, the
// answer is complete once packed length + 16 bytes are in; the buffer then
// received is the answer. An uncompressed body is every byte behind the
// header; a compressed one is the packed length, inflated, and a body that
// does not inflate to exactly its raw length is delivered with status -1.
// No answer follows in the same buffer, since no other request is out. A
// request written ends in its own answer or in its time-out, never in bytes
// meant for another.
//
// A connection that drops tells the request in flight (status -2) and ends
// it, counted as a failure towards host rotation as a time-out is; the
// requests queued behind it go out on a new connection.
//
// The framing has no mark where an answer begins, so once a time-out gives
// up the request in flight nothing more is read from that connection: the
// rest of its answer would be taken for a new one. Its bytes are dropped
// until the socket is replaced; while the no-network alert shows (when the
// connection is otherwise kept) the time-out drops the connection, and the
// queue waits for the alert to end.
//
// Threads: every entry point, socket notice, assembly, time-out handling and
// delivery runs on the main thread (platform::IMainThread), and the entries
// check it (platform/ThreadCheck.h); any thread may call the flag accessors
// (atomic), bconnflag, ntimeoutnum and SetTimeoutPoll. A time-out thread per
// channel (processtimeout) looks at the request in flight once a second. Three
// locks, never held together: sendlock (the queue and the in-flight
// fields), recvdatalock (the assembly buffer and its counters), timeoutlock
// (ntimeoutnum).
//
// clang-format off
// Selectors and methods:
//   AsyncSendData:length:withobjIndex:withreqIndex:   AsyncSendData
//   AsyncSendData2:length:withobjIndex:withreqIndex:  AsyncSendData2
//   sendnextreq, connectToServer, closeServer, clearAllRequest   same names
//   setM_bloginflag:, setConnFlag:                    setM_bloginflag, setConnFlag
//   ProcessMainThread:                                ProcessMainThread
//   onRecvTimeOut:                                    onRecvTimeOut
//   handleResult:withResult:                          handleResult
//   getAnsData                                        getAnsData
// clang-format on
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/sys/ThreadSafety.h"
#include "platform/AsyncSocket.h"
#include "platform/ThreadCheck.h"
#include "platform/WeakPtr.h"
#include "platform/ui/controls/Alert.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/quote/QuoteAddress.h"
#include "ui/quote/getdataDelegate_new.h"

class QimQuoteHosts;
// The observers of the two unused delegate fields; nothing implements them.
class DataSaveDelegate;
class SystemMenuDelegate;

class EComm : public platform::IAsyncSocketDelegate, public platform::CWeakTarget {
public:
    static constexpr size_t kHeaderSize = 10;
    static constexpr size_t kAnswerHeaderSize = 16;
    static constexpr size_t kMaxBody = 65535;
    static constexpr int kJobTimeout = 8;           // seconds
    static constexpr double kConnectTimeout = 6.0;  // seconds

    // Starts the time-out thread; the application delegate is the
    // process-wide host table at this moment (QimQuoteHosts::Shared()).
    EComm();
    // Ends the time-out thread (within one poll).
    ~EComm() override;
    EComm(const EComm&) = delete;
    EComm& operator=(const EComm&) = delete;

    // Refused (false, nothing queued) while the gate is shut; else as
    // AsyncSendData2.
    bool AsyncSendData(const void* pBody, size_t nLength, int16_t nObjIndex, int16_t nReqIndex);
    // Frames, queues and sends or connects; true unless an error is pending.
    // A body of kMaxBody + 1 bytes or more is refused (false, nothing
    // queued): the 16-bit length fields cannot carry it.
    bool AsyncSendData2(const void* pBody, size_t nLength, int16_t nObjIndex, int16_t nReqIndex);
    // Writes the head of the queue if it has not been written.
    bool sendnextreq();
    // 1 a direct attempt started; -3 an attempt to the proxy started; -2 the
    // proxy address is empty; -1 an attempt under way, no host, or a
    // connect call that failed at once.
    int connectToServer();
    void closeServer();
    void clearAllRequest();

    bool m_bloginflag() const { return m_bLogin.load(); }
    void setM_bloginflag(bool b) { m_bLogin.store(b); }
    bool connFlag() const { return m_bConn.load(); }
    void setConnFlag(bool b) { m_bConn.store(b); }
    bool bconnflag() const;
    bool errorFlag() const { return m_bError.load(); }
    bool balertflag() const {
        TK_CHECK_MAIN_THREAD({});
        return m_bAlert;
    }
    bool initFlag() const {
        TK_CHECK_MAIN_THREAD({});
        return m_bInit;
    }
    bool isHttpProxyConn() const {
        TK_CHECK_MAIN_THREAD({});
        return m_bProxyConn;
    }
    int32_t ntimeoutnum() const;
    AsyncRecver* areceiver() {
        TK_CHECK_MAIN_THREAD({});
        return &m_receiver;
    }
    // The last complete answer: its header and inflated body.
    const std::string& getAnsData() const {
        TK_CHECK_MAIN_THREAD(readData);
        return readData;
    }

    // The host source (not owned); the host table sets itself right after
    // making the channel.
    getdataDelegate_new* mygetDataDelegate() const { return m_pHostSource.load(); }
    void setMygetDataDelegate(getdataDelegate_new* p) { m_pHostSource.store(p); }
    QimQuoteHosts* appDelegate() const {
        TK_CHECK_MAIN_THREAD({});
        return m_appDelegate;
    }
    void setAppDelegate(QimQuoteHosts* p) {
        TK_CHECK_MAIN_THREAD();
        m_appDelegate = p;
    }
    // Seconds between two looks of the time-out thread (1 by default;
    // tests shorten it).
    void SetTimeoutPoll(double fSeconds) { m_fPoll.store(fSeconds); }
    // The alert showing now (no-network or proxy), else null.
    tk::CAlert* CurrentAlert() const {
        TK_CHECK_MAIN_THREAD({});
        return m_pAlert.get();
    }

    // Fields the channel keeps but does not use.
    bool bfirstConnflag = false;
    bool reconnFlag = false;
    bool m_bconlogflag = false;
    bool m_bdisconflag = false;
    DataSaveDelegate* myDelegate = nullptr;
    SystemMenuDelegate* menuDelegate = nullptr;  // never set here

    // The read handler of the answer assembly (main thread): what the socket
    // delivers, in order.
    void ProcessMainThread(const std::string& chunk);
    // The time-out on the main thread; strText is "obj:req".
    void onRecvTimeOut(const std::string& strText);
    // The end of the no-network alert.
    void handleResult(int nResult);

    // platform::IAsyncSocketDelegate
    void OnSocketConnected(platform::CAsyncSocket* pSocket) override;
    void OnSocketRead(platform::CAsyncSocket* pSocket, const std::string& bytes) override;
    void OnSocketDisconnected(platform::CAsyncSocket* pSocket, int nError) override;

private:
    bool IsMainChannel() const;
    bool IsSfChannel() const;
    TradeSiteHqPtr CurrentHost() const;
    // Writes the head under sendlock when it has not been written.
    void WriteHead();
    bool ConnectDirect(const std::string& strHost, int nPort);
    // Connects a fresh socket to the address; false when the call fails at
    // once.
    bool ConnectTo(int nFamily, const std::string& strText, int nPort);
    // Drops the socket and the partial answer read from it.
    void DropSocket();
    // Forgets the partial answer (any thread).
    void ResetAssembly();
    void Deliver(int32_t nObj, int32_t nFirst, int32_t nSecond, int32_t nStat,
                 std::string body = std::string());
    // One pass of the assembly over the bytes read; delivers the answer of
    // the request in flight once it is complete.
    void Assemble(const std::string& chunk);
    void ProcessProxyReply(const std::string& chunk);
    void StartTunnel();
    void ShowAlert(const std::string& strText, bool bNoNetwork);
    // From the second failure in a row: the no-network alert, or the next
    // host outside the morning window.
    void RotateAfterFailures(int32_t nFailures);
    bool InMorningWindow();
    void processtimeout();
    void TimeoutPass();
    bool DropGivenUpAttempt();
    void PostRead();

    std::unique_ptr<platform::CAsyncSocket> asyncSocket;
    // The address of the last connect attempt, one field per family (main
    // thread).
    sockaddr_in their_addr{};
    sockaddr_in6 their_addr6{};
    // Counts the sockets made (main thread writes, any thread reads).
    std::atomic<uint32_t> m_nSocketGen{0};
    AsyncRecver m_receiver;

    mutable CMutex sendlock;
    std::deque<::AsyncSendData> sendqueue GUARDED_BY(sendlock);
    bool brecvingflag GUARDED_BY(sendlock) = false;
    bool m_bConnecting GUARDED_BY(sendlock) = false;  // bconnflag
    // A time-out gave up the connect attempt under way: its notice, when
    // it comes, only drops the attempt's socket.
    bool m_bConnectGivenUp GUARDED_BY(sendlock) = false;
    int64_t m_sendtime GUARDED_BY(sendlock) = 0;
    int16_t m_nobjIndex GUARDED_BY(sendlock) = 0;
    int16_t m_nreqIndex GUARDED_BY(sendlock) = 0;

    mutable CMutex timeoutlock;
    int32_t m_nTimeouts GUARDED_BY(timeoutlock) = 0;  // ntimeoutnum

    // Never held together with sendlock.
    CMutex recvdatalock;
    bool m_bHaveRecv GUARDED_BY(recvdatalock) = false;  // recvdata exists
    std::string recvdata GUARDED_BY(recvdatalock);
    int32_t m_ntotallen GUARDED_BY(recvdatalock) = 0;
    int32_t m_nlastlen GUARDED_BY(recvdatalock) = 0;
    // The connection of this generation carries the rest of an answer a
    // time-out gave up: its bytes are dropped.
    bool m_bStale GUARDED_BY(recvdatalock) = false;
    uint32_t m_nStaleGen GUARDED_BY(recvdatalock) = 0;

    std::string readData;  // main thread
    uint8_t reqInfo = 0;
    uint8_t ansInfo = 0;
    std::atomic<bool> m_bConn{false};
    std::atomic<bool> m_bLogin{false};
    std::atomic<bool> m_bError{true};
    std::atomic<bool> bexitflag{false};
    bool m_bAlert = false;      // main thread (balertflag)
    bool m_bInit = false;       // main thread (initFlag)
    bool m_bProxyConn = false;  // main thread (isHttpProxyConn)
    QimQuoteHosts* m_appDelegate = nullptr;
    std::atomic<getdataDelegate_new*> m_pHostSource{nullptr};
    tk::TRef<tk::CAlert> m_pAlert;  // main thread

    std::atomic<double> m_fPoll{1.0};
    // The time-out thread's wait (guards no field: the flag is atomic).
    std::mutex m_exitLock;
    std::condition_variable m_exitWake;
    std::thread m_timeoutThread;
};
