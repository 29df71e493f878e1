// Threads and thread accounting. Every long-running thread of the core is
// registered with a resource manager (ISysRSManager, base/rsm/SysRSManager.h)
// and reports its life to it through a context on its stack (CThdCtx):
//
//   CThdCtx ctx(pManager, pRecord, pThreadObject);
//   pManager->OnThreadStart(&ctx, pParam);
//   for (;;) {
//       pManager->SetThreadIdle(&ctx);
//       wait for work or the stop event, always with a time-out;
//       work:     BeginThreadWork(&ctx, 0, name), the work, EndThreadWork(&ctx),
//                 leave the loop when the record's bQuit is set;
//       time-out: ThreadHeartbeat(&ctx);  failure: OnThreadWaitError(error);
//       stop:     leave the loop.
//   }
//   pManager->OnThreadEnd(&ctx);
//   a thread started through CLiteThread signals its exit event, returns 0.
//
// The owner stops a thread with CLiteThread::RequestStop and/or
// CLiteThread::Stop, which joins a thread that answers within the time-out
// and abandons one that does not.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/clib/ProcessFunc.h"
#include "base/sys/Event.h"

// The manager stands above sys: named here, never included; Start and Stop are
// defined with it (base/rsm/RSManagerThreads.cpp).
class ISysRSManager;

// Kinds of thread (THREAD_RECORD::nThreadType).
enum {
    THREAD_TYPE_DAEMON = 1,  // the resource manager's own daemon
    // The engine's kinds, counted by "CORE:NThreads", "CORE:PThreads",
    // "CORE:SThreads", "CORE:RThreads" and "CORE:CThreads".
    THREAD_TYPE_N = 3,
    THREAD_TYPE_P = 4,
    THREAD_TYPE_S = 5,
    THREAD_TYPE_R = 6,
    THREAD_TYPE_C = 7,
};

constexpr int kWorkNameSize = 64;    // at most 63 characters
constexpr int kThreadNameSize = 60;  // at most 59 characters

// A busy count shared by a group of threads of one owner.
struct THREAD_GROUP {
    std::atomic<LONG> nBusy;
    std::atomic<LONG> nPeak;
};

// The record of one thread, owned by its thread object. The fields marked
// atomic are read or written by other threads; the rest belong to the thread
// itself or to its owner.
struct THREAD_RECORD {
    THREAD_RECORD();  // zeroed; bPausable 1, cbSize set

    int32_t nThreadType;
    DWORD_PTR hThread;                // 0 when no thread runs
    std::atomic<int64_t> tHeartbeat;  // last sign of life, ms since 1970
    DWORD_PTR nThreadId;              // as returned by the creation
    std::atomic<BYTE> bBusy;          // from BeginThreadWork until SetThreadIdle
    int64_t tWorkStart;               // ms since 1970
    int64_t anWorkValue[2];           // cleared at every work start
    WORD nWorkKind;
    char szWorkName[kWorkNameSize];
    int32_t anWorkCount[3];  // cleared at every work start
    char szThreadName[kThreadNameSize];
    int32_t bPausable;          // pause requests affect only records where set
    std::atomic<BYTE> bQuit;    // checked by I/O threads after each work item
    THREAD_GROUP* pGroup;       // not owned; may be NULL
    int32_t cbSize;             // sizeof(THREAD_RECORD)
    std::atomic<BYTE> bPaused;  // work waits while it is set
    std::atomic<BYTE> bMarked;  // set by SetThreadFlag; read by nothing
};

// The per-thread context a thread procedure hands to its manager. The hooks
// are the manager's calls back into the thread.
class IThdCtx {
public:
    virtual int GetInterfaceLevel() = 0;
    virtual IThdCtx* QueryInterface(int nType, int nLevel) = 0;
    virtual ISysRSManager* GetManager() = 0;
    virtual THREAD_RECORD* GetThreadRecord() = 0;
    virtual void* GetThread() = 0;  // the CLiteThread or the owner's object
    virtual void OnThreadStart(void* pParam) = 0;
    virtual void OnBeginWork() = 0;
    virtual void OnEndWork() = 0;
    virtual void OnThreadEnd() = 0;
    // Kept for the interface's layout; nothing calls them.
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual void Reserved4() = 0;
    virtual void Reserved5() = 0;

protected:
    ~IThdCtx() = default;
};

// The plain context: hooks do nothing. Lives on the thread procedure's stack;
// nothing it holds is owned.
class CThdCtx : public IThdCtx {
public:
    CThdCtx(ISysRSManager* pManager, THREAD_RECORD* pRecord, void* pThread)
        : m_pManager(pManager), m_pRecord(pRecord), m_pThread(pThread) {}
    virtual ~CThdCtx() = default;

    int GetInterfaceLevel() override { return 1; }
    IThdCtx* QueryInterface(int nType, int nLevel) override {
        return nType == 0 && nLevel == 1 ? this : nullptr;
    }
    ISysRSManager* GetManager() override { return m_pManager; }
    THREAD_RECORD* GetThreadRecord() override { return m_pRecord; }
    void* GetThread() override { return m_pThread; }
    void OnThreadStart(void*) override {}
    void OnBeginWork() override {}
    void OnEndWork() override {}
    void OnThreadEnd() override {}
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    int Reserved3() override { return 0; }
    void Reserved4() override {}
    void Reserved5() override {}

private:
    ISysRSManager* m_pManager;
    THREAD_RECORD* m_pRecord;
    void* m_pThread;
};

// A stoppable thread: its record, an exit event the thread procedure signals
// once when it ends, and a stop event (or event 0 of the owner's set).
// Start, Stop and the destructor belong to the owner's thread; RequestStop
// may come from any thread.
class CLiteThread {
public:
    // pszName is cut at 59 characters; pStopEvents (not owned) may be NULL.
    CLiteThread(int nThreadType, const char* pszName, CMultiEvent* pStopEvents = nullptr);
    virtual ~CLiteThread() = default;
    CLiteThread(const CLiteThread&) = delete;
    CLiteThread& operator=(const CLiteThread&) = delete;

    // Starts the thread through the manager; FALSE when it cannot be created.
    BOOL Start(ISysRSManager* pManager, CLIBTHREADPROC pfnThreadProc, void* pParam);
    // Signals stop (event 0 of the owner's set when given, else the own stop
    // event) and wakes every waiter; does not wait.
    void RequestStop();
    // TRUE at once when no thread runs. Otherwise signals the stop event and,
    // for a time-out other than 0 and -1, waits that many seconds for the
    // exit event: a thread that does not answer is abandoned (FALSE). A thread
    // that answered, or any thread with 0 or -1, is joined (TRUE). Both events
    // are then cleared, so the object can be started again.
    BOOL Stop(ISysRSManager* pManager, int nTimeoutSec);

    THREAD_RECORD* GetRecord() { return &m_record; }
    CSingleEvent* GetStopEvent() { return &m_evStop; }
    CSingleEvent* GetExitEvent() { return &m_evExit; }
    CMultiEvent* GetStopEvents() { return m_pStopEvents; }
    BOOL IsRunning() const { return m_record.hThread != 0; }

private:
    THREAD_RECORD m_record;
    CSingleEvent m_evExit;
    CSingleEvent m_evStop;
    CMultiEvent* m_pStopEvents;  // not owned
};

// A stoppable thread whose exit and stop events are event 0 of two event
// sets (so that a procedure can wait on its stop event together with others).
class CLiteThreadEx {
public:
    CLiteThreadEx(int nExitEvents, int nStopEvents, int nReserved, int nThreadType,
                  const char* pszName);
    virtual ~CLiteThreadEx() = default;
    CLiteThreadEx(const CLiteThreadEx&) = delete;
    CLiteThreadEx& operator=(const CLiteThreadEx&) = delete;

    BOOL Start(ISysRSManager* pManager, CLIBTHREADPROC pfnThreadProc, void* pParam);
    // As CLiteThread::Stop with stop event 0 and exit event 0; afterwards each
    // of the two loses one signal instead of being cleared.
    BOOL Stop(ISysRSManager* pManager, int nTimeoutSec);

    THREAD_RECORD* GetRecord() { return &m_record; }
    CMultiEvent* GetExitEvents() { return &m_evExits; }
    CMultiEvent* GetStopEvents() { return &m_evStops; }
    BOOL IsRunning() const { return m_record.hThread != 0; }

private:
    THREAD_RECORD m_record;
    CMultiEvent m_evExits;
    CMultiEvent m_evStops;
};

// Keeps three values (two given, one cleared) and does nothing when
// destroyed. Nothing in the system creates one.
class CScopedSwapMemBlock {
public:
    CScopedSwapMemBlock(void* pFirst, void* pSecond)
        : m_pFirst(pFirst), m_pSecond(pSecond), m_pThird(nullptr) {}

private:
    [[maybe_unused]] void* m_pFirst;
    [[maybe_unused]] void* m_pSecond;
    [[maybe_unused]] void* m_pThird;
};

// What CScopedMemPoolLabel needs of a memory pool.
class IMemPoolLabels {
public:
    virtual BOOL AcceptsLabels() = 0;
    virtual DWORD TakeLabel() = 0;
    virtual void GiveLabel(DWORD nLabel) = 0;

protected:
    ~IMemPoolLabels() = default;
};

// Holds a label of a pool (not owned) for its lifetime. Nothing in the system
// creates one.
class CScopedMemPoolLabel {
public:
    explicit CScopedMemPoolLabel(IMemPoolLabels* pPool)
        : m_pPool(pPool != nullptr && pPool->AcceptsLabels() ? pPool : nullptr),
          m_nLabel(m_pPool != nullptr ? m_pPool->TakeLabel() : 0) {}
    ~CScopedMemPoolLabel() {
        if (m_pPool != nullptr) m_pPool->GiveLabel(m_nLabel);
    }
    CScopedMemPoolLabel(const CScopedMemPoolLabel&) = delete;
    CScopedMemPoolLabel& operator=(const CScopedMemPoolLabel&) = delete;

private:
    IMemPoolLabels* m_pPool;
    DWORD m_nLabel;
};
