// A completion port over the readiness source of platform/EventQueue.h. A
// caller starts an asynchronous operation on a socket with a record of its
// own; the threads that wait on the port (GetQueuedCompletion) perform the
// send, recv, accept or connect check when the socket is ready and hand the
// finished record back with its byte count and completion key.
//
// Who watches the kernel: the port's completion thread, or a waiting thread
// itself. A thread that finds nothing to serve takes the kernel wait when no
// other thread holds it, so that the thread woken by a socket is the one that
// serves it; the completion thread holds the wait only while no thread waits
// on the port. Either way one thread at a time processes a context, posted
// pairs come before finished operations, and those before new I/O.
//
// Threads: every public operation may be called from any thread. The port's
// mutex guards the three queues and the readiness fields of the contexts
// bound to it.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "base/coll/ClibList.h"
#include "net/transport/SockTypes.h"
#include "platform/EventQueue.h"

class CIocpInst {
public:
    // nThreads: completion threads (at most 3; the socket API asks for 1).
    // Without the kernel flag the port only carries posts. A port whose
    // kernel queue or thread could not be made has no kernel queue.
    CIocpInst(void* pOwner, int nThreads, BOOL bKernel, DWORD nCapacity);
    // Stops and joins the completion threads. Contexts still bound and
    // records in the completed list are not touched: owners close their
    // sockets and drain the port first.
    virtual ~CIocpInst();
    CIocpInst(const CIocpInst&) = delete;
    CIocpInst& operator=(const CIocpInst&) = delete;

    BOOL HasKernelQueue() const { return m_bKernel && m_queue.IsOpen(); }
    // The owner and capacity given at creation, kept for the owner.
    void* GetOwner() const { return m_pOwner; }
    DWORD GetCapacity() const { return m_nCapacity; }

    // Registers the socket with the kernel queue for reading and writing,
    // both enabled; nTag comes back with its events.
    BOOL BindToKqueue(SOCKET s, uint32_t nTag);
    BOOL UnbindFromKqueue(SOCKET s);
    // Filters are edge-triggered: one that fired stays quiet until new data
    // or room arrives, so neither disabling nor enabling needs a kernel call.
    BOOL EnableFilter(SOCKET, unsigned, BOOL) { return TRUE; }

    // Fills the record and appends it to the context's pending operations;
    // the context is queued for processing. The context must be bound to
    // this port. TRUE (a closed context completes the record at once with
    // 17008).
    BOOL StartIo(SockCntx* pCntx, SockOverlapped* pOvl, DWORD nKind, const SockBuf* pBuf,
                 SockAccepter* pAccepter, DWORD* pError);
    // The next posted pair or finished operation, waiting up to nTimeoutMs
    // (kWaitForever without limit). Returns the operation's success flag, TRUE
    // for a posted pair (no record), FALSE with 17001 and no record on time-out.
    BOOL GetQueuedCompletion(DWORD* pBytes, void** ppKey, SockOverlapped** ppOvl, DWORD nTimeoutMs,
                             DWORD* pError);
    void PostCompletion(DWORD nBytes, void* pKey);
    // Appends a filled record to the completed list; bLocked: the caller
    // holds the port's mutex (no signal then).
    void PostOverlapped(SockOverlapped* pOvl, BOOL bLocked);
    // Completes every pending operation of the context with 17008.
    void CancelPendingIo(SockCntx* pCntx);
    // Marks the context closed, cancels its operations and closes its socket,
    // at once or, while a thread performs I/O on it, when that thread is done.
    void CloseAndCancel(SockCntx* pCntx);
    // ORs ready bits into the context and queues it.
    void MarkReady(SockCntx* pCntx, DWORD nBits);
    // The head of the completed list (NULL when empty); drops the reference
    // its operation held on its context.
    SockOverlapped* PopCompleted();

    static void* CommThread(void* pParam);

private:
    struct PostedPair {
        DWORD nBytes;
        void* pKey;
    };
    enum { POLLER_NONE = 0, POLLER_COMM = 1, POLLER_WAITER = 2 };

    // The following run with m_mutex held.
    // Wakes one waiting thread, or the thread in the kernel wait when no
    // other waits.
    void WakeOne();
    // Signals up to nCount sleeping threads not already signalled; returns
    // how many.
    int SignalWaiters(int nCount);
    // Queues the context unless it is queued; true when it was added.
    bool QueueCntx(SockCntx* pCntx, bool bWake = true);
    void AppendCompleted(SockOverlapped* pOvl);
    // The head of the completed list, its reference on its context dropped;
    // NULL when empty.
    SockOverlapped* TakeCompleted();
    void CancelPendingLocked(SockCntx* pCntx);
    // Serves the ready queue (step c of a wait): TRUE with an operation
    // taken from the completed list.
    BOOL ServeReadyQueue(SockOverlapped** ppOvl);
    // Processes one context: the number of operations it completed. Between
    // passes the mutex is left, so other threads may have handed them out.
    int ProcessCntx(SockCntx* pCntx);
    // Takes the kernel wait for up to nTimeoutMs as the given poller and
    // turns its events into ready contexts; the mutex is left meanwhile.
    void PollKernel(int nPoller, int nTimeoutMs);

    // Performs the I/O of a detached list (no lock held); returns the number
    // of records completed and clears in *pBits what would block.
    static int PerformIo(SockCntx* pCntx, SockOverlapped* pList, DWORD* pBits);
    // One send or recv of the record's whole buffer; true when it completed.
    static bool Transfer(SockCntx* pCntx, SockOverlapped* pOvl, DWORD* pBits);
    static void Complete(SockOverlapped* pOvl, SockCntx* pCntx, BOOL bSuccess, DWORD nBytes,
                         DWORD nError);

    void* m_pOwner;  // not owned
    DWORD m_nCapacity;
    int m_nThreads;
    BOOL m_bKernel;
    pthread_mutex_t m_mutex;
    pthread_cond_t m_cond;      // waiting threads
    pthread_cond_t m_condComm;  // the completion thread between its turns
    platform::CEventQueue m_queue;
    BOOL m_bStop;
    DWORD_PTR m_ahThreads[3];

    // Guarded by m_mutex.
    TClibList<PostedPair> m_lstPosted;
    TClibList<SockCntx*> m_lstReady;  // each entry holds a reference
    SockOverlapped* m_pCompletedHead;
    SockOverlapped* m_pCompletedTail;
    int m_nWaiters;    // threads asleep on m_cond
    int m_nSignalled;  // signals sent to them and not yet taken
    int m_nPoller;     // who holds the kernel wait
    BOOL m_bKicked;    // the poller was woken and has not yet returned
    int64_t m_nLastPollMs;
};
