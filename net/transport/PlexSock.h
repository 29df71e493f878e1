// Multiplexed sockets: blocking connect, send-all and receive-at-least calls
// with time-outs whose bytes move through a completion port served by a
// small pool of I/O threads ("<ZodeRev.IO>") that many sockets share. The
// caller's thread starts the asynchronous operation and sleeps on the
// socket's events until an I/O thread reports completion, an Abort or the
// operation's time-out.
//
// An operation that ends its wait early (time-out or Abort) shuts the socket
// down and waits for its own completion before it returns, so that no late
// completion ever writes into a buffer the caller has taken back; the socket
// is then unusable until the next Connect.
//
// Results are byte counts or 0 for success, negative transport codes
// (net/transport/SockTypes.h) or negative system error numbers.
//
// Threads: one operation of each kind (connect, send, receive) per socket at
// a time; a send and a receive may run at once from two threads; Abort from
// any thread. The model's socket set is guarded by its lock.
#pragma once

#include <atomic>

#include "base/coll/ClibSet.h"
#include "base/rsm/SysRSManager.h"
#include "base/sys/Event.h"
#include "base/sys/LiteThread.h"
#include "base/sys/SysApi.h"
#include "net/transport/IocpInst.h"
#include "net/transport/SockTypes.h"

class CPlexSock;

constexpr int kPlexMaxThreads = 32;
constexpr int kPlexDefaultTimeoutSec = 5;

class IPlexSockModel {
public:
    virtual ISysRSManager* GetRSManager() = 0;
    virtual CIocpInst* GetCompletionPort() = 0;
    virtual void AttachSocket(CPlexSock* pSock) = 0;
    virtual void DetachSocket(CPlexSock* pSock) = 0;
    virtual BOOL IsRunning() = 0;
    virtual void BeginIo() = 0;
    virtual void EndIo() = 0;
    virtual ~IPlexSockModel() = default;
};

class CPlexSockModel : public IPlexSockModel {
public:
    // pRSManager (not owned) creates and accounts the threads; at most 32.
    CPlexSockModel(CSysRSManager* pRSManager, int nThreads);
    ~CPlexSockModel() override;
    CPlexSockModel(const CPlexSockModel&) = delete;
    CPlexSockModel& operator=(const CPlexSockModel&) = delete;

    // Creates the port and the I/O threads; FALSE without a port. Once per
    // model.
    BOOL Startup();
    // Stops the threads, aborts every socket and handles what is left in the
    // port on the calling thread.
    void StopThreads();
    void Shutdown();  // StopThreads, then closes the port

    ISysRSManager* GetRSManager() override { return m_pRSManager; }
    CIocpInst* GetCompletionPort() override { return m_hSockIOCP; }
    void AttachSocket(CPlexSock* pSock) override;
    void DetachSocket(CPlexSock* pSock) override;
    BOOL IsRunning() override { return m_nRunning.load() != 0; }
    void BeginIo() override { ++m_nPending; }
    void EndIo() override { --m_nPending; }
    int GetPendingCount() const { return m_nPending.load(); }

private:
    struct IO_THREAD {
        THREAD_RECORD record;
        std::atomic<BYTE> bStop{0};
        CPlexSockModel* pModel = nullptr;
    };
    static void* IoThreadProc(void* pParam);
    void RunIoThread(IO_THREAD* pThread);
    // Hands one completion to its socket.
    static void Dispatch(void* pKey, BOOL bOk, DWORD nBytes, DWORD nError, SockOverlapped* pOvl);

    CSysRSManager* m_pRSManager;  // not owned
    int m_nThreads;
    CIocpInst* m_hSockIOCP;  // owned; NULL until Startup
    IO_THREAD m_aThreads[kPlexMaxThreads];
    int m_nStarted;
    std::atomic<int> m_nRunning;
    CRITICAL_SECTION m_csSockets;  // recursive; guards m_setSockets
    TClibSet<void*> m_setSockets;  // CPlexSock*, not owned
    std::atomic<int> m_nPending;   // operations started and not yet handled
};

class IPlexSock {
public:
    virtual BOOL IsValid() = 0;
    virtual void SetConnectTimeout(int nSeconds) = 0;
    virtual void SetSendTimeout(int nSeconds) = 0;
    virtual void SetRecvTimeout(int nSeconds) = 0;  // -1: no limit
    virtual void Abort() = 0;
    virtual int Connect(const char* pszHost, WORD nPort) = 0;
    virtual int Send(const void* pData, int nLength) = 0;
    virtual int Recv(void* pBuffer, int nWanted, int nSize) = 0;
    virtual void Close() = 0;
    virtual ~IPlexSock() = default;
};

class CPlexSock : public IPlexSock {
public:
    // Attaches itself to the model (not owned), which must outlive it.
    CPlexSock(IPlexSockModel* pModel, DWORD nId, BOOL bFlag);
    ~CPlexSock() override;  // detaches and closes
    CPlexSock(const CPlexSock&) = delete;
    CPlexSock& operator=(const CPlexSock&) = delete;

    BOOL IsValid() override { return m_hSocket != INVALID_SOCKET; }
    void SetConnectTimeout(int nSeconds) override { m_nConnectTimeout = nSeconds; }
    void SetSendTimeout(int nSeconds) override { m_nSendTimeout = nSeconds; }
    void SetRecvTimeout(int nSeconds) override { m_nRecvTimeout = nSeconds; }
    // Ends every wait of the socket with -17006 and shuts it down.
    void Abort() override;
    // 0 or a negative code; drops the previous connection first.
    int Connect(const char* pszHost, WORD nPort) override;
    // The length, or a negative code.
    int Send(const void* pData, int nLength) override;
    // At least min(nWanted, nSize) bytes (fewer only when the peer closed),
    // or a negative code.
    int Recv(void* pBuffer, int nWanted, int nSize) override;
    // Closes the socket and waits until its operations are handled.
    void Close() override;

    // For the model's I/O threads: one completion of this socket.
    void OnIoCompleted(BOOL bOk, DWORD nBytes, DWORD nError, SockOverlapped* pOvl);

    DWORD GetId() const { return m_nId; }
    int GetPendingCount() const { return m_nPending.load(); }

private:
    enum { EVT_ABORT = 0, EVT_CONNECT = 1, EVT_SEND = 2, EVT_RECV = 3, EVT_COUNT = 4 };
    enum { TAG_CONNECT = 1, TAG_SEND = 2, TAG_RECV = 3 };
    struct Op {
        SockOverlapped ovl;  // first: a completion hands back its address
        DWORD nTag;
    };
    // Starts an operation's accounting; Undo reverses it when it did not start.
    void BeginOp();
    void UndoOp();
    // Waits for the operation's event; an early end (time-out, abort) shuts
    // the socket down and waits for the operation itself.
    int WaitOp(int nEvent, int nTimeoutSec, const std::atomic<int>* pResult);
    void CloseSocket();  // closes and waits for every pending operation

    IPlexSockModel* m_pModel;  // not owned
    DWORD m_nId;
    [[maybe_unused]] BOOL m_bFlag;  // the creator's flag, kept; nothing reads it yet
    // Abort may come from any thread: the handle and the event set it
    // touches change only under m_csHandle, and never while operations of
    // the socket are pending (the I/O threads read the handle unlocked).
    CRITICAL_SECTION m_csHandle;
    SOCKET m_hSocket;
    bool m_bClosing;  // closed, its operations still ending: not to be shut down
    std::atomic<BYTE> m_bAborted;
    CMultiEvent* m_pEvents;  // owned; made anew by every Connect
    int m_nConnectTimeout;
    int m_nSendTimeout;
    int m_nRecvTimeout;
    std::atomic<int> m_nPending;
    // The send block (also the connect's); touched by one I/O thread at a time.
    SockBuf m_sendBuf;
    Op m_sendOp;
    std::atomic<int> m_nSendResult;
    int m_nSendTotal;
    // The receive block.
    SockBuf m_recvBuf;
    Op m_recvOp;
    std::atomic<int> m_nRecvResult;
    int m_nRecvWanted;
    int m_nRecvHeld;
};
