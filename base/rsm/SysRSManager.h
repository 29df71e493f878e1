// The resource manager of a running engine: named statistics counters
// (indicators), the registry of the engine's threads with their busy counts,
// the memory accounting with five size-class buffer pools, and a daemon
// thread that once a second turns the raw counters into per-second figures
// and samples the operating system's statistics. The network engine and the
// trading client model derive from CSysRSManager; everything else reaches it
// through ISysRSManager.
//
// Set-up, as the owners do it: SetBufferSize(65536), SetPoolParams(0, 10000),
// SetHeapQuota, SetSpreadHeapQuota, RebuildPools, the owner's own start, then
// StartDaemon. Shut-down: StopDaemon, then destruction.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/coll/ClibList.h"
#include "base/rsm/HeapList.h"
#include "base/rsm/Indicator.h"
#include "base/sys/LiteThread.h"
#include "base/sys/SysApi.h"

// Buffer classes: 0 to 4 a pool class, or one of these.
enum {
    SPBUFT_NULL = -1,     // no buffer
    SPBUFT_HEAP = 10000,  // a block of the general heap
};
constexpr int kPoolClasses = 5;  // class 4 is never chosen for a buffer

// One registered heap list, as GetHeapListInfo reports it.
struct HEAPLIST_INFO {
    char szName[64];
    DWORD nFlags;
    DWORD nBlockSize;
    DWORD nUsed;
    DWORD nFree;
    DWORD nMax;
};

typedef void (*PFN_THREADHOOK)(void* pUserData);

// The manager's interface, in the order of its virtual table. Thread
// operations that take a context (IThdCtx) run on the thread itself; the
// others may be called from any thread unless said otherwise.
class ISysRSManager {
public:
    // Indicators. They are registered during set-up, before the daemon runs;
    // these operations take no lock.
    // Appends the indicator (not owned) unless listed; returns its position.
    virtual TClibPosition AddIndicator(INDICATOR* pIndicator) = 0;
    virtual void RemoveIndicator(INDICATOR* pIndicator) = 0;
    // The first of that name, ASCII case ignored; NULL when none.
    virtual INDICATOR* FindIndicator(const char* pszName) = 0;
    virtual TClibPosition FindIndicatorPosition(const char* pszName) = 0;
    virtual TClibPosition GetFirstIndicatorPosition() = 0;
    virtual INDICATOR* GetNextIndicator(TClibPosition& rPosition) = 0;

    // Pool settings; set-up only.
    virtual void SetBufferSize(DWORD nUnit) = 0;  // the five class sizes
    virtual void SetPoolParams(int nInitialBlocks, int nMaxBlocks) = 0;
    virtual void SetPoolParam(int nClass, int nInitialBlocks, int nMaxBlocks) = 0;
    virtual void SetHeapQuota(int nMB) = 0;        // core heap manager
    virtual void SetSpreadHeapQuota(int nMB) = 0;  // spread heap manager
    virtual BOOL RebuildPools() = 0;

    // The daemon. StopDaemon waits at most nTimeoutSec seconds, abandons a
    // daemon that does not answer (and logs it) and returns TRUE.
    virtual BOOL StartDaemon() = 0;
    virtual BOOL StopDaemon(int nTimeoutSec) = 0;
    virtual BOOL IsServerMode() = 0;  // FALSE

    // Statistics of the last daemon cycle; 0 where the platform has none.
    virtual void GetProcessorStat(WORD* pSample, int* pChange) = 0;
    virtual void GetMemoryStat(int64_t* pTotal, int64_t* pAvailable, WORD* pLoad, int* pChange) = 0;
    virtual void GetDiskStat(int64_t* pSizeMB, int64_t* pUsedMB, WORD* pUsedPercent) = 0;

    // Heap managers, pools and heap lists.
    virtual int GetHeapQuota() = 0;
    virtual int GetHeapUsedMB() = 0;
    virtual int GetSpreadHeapQuota() = 0;
    virtual int GetSpreadHeapUsedMB() = 0;
    virtual int64_t GetHeldBytes() = 0;
    virtual DWORD GetBufferSize() = 0;  // the unit
    // The first class 0 to 3 whose block holds the size plus 10%, else class
    // 3 when it holds the size; FALSE when none does.
    virtual BOOL GetPoolClass(DWORD nSize, int* pClass) = 0;
    virtual DWORD GetClassBlockSize(int nClass) = 0;  // 0 outside 0 to 4
    virtual DWORD GetPoolBlockSize(int nClass) = 0;   // 0 without a pool
    // The pool's blocks handed out, free and maximum; FALSE (zeros) without one.
    virtual BOOL GetPoolStat(int nClass, int* pUsed, int* pFree, int* pMax) = 0;
    virtual THeapList* GetPool(int nClass) = 0;  // not owned by the caller
    // Recomputes the memory-load level (0 to 5) from the registered heap lists
    // flagged HLF_CORE_HEAP and HLF_MEMORY_LOAD; TRUE when it changed.
    virtual BOOL UpdateMemoryLoad() = 0;
    // Writes each pool's chunks to prefix + "-r-small" ... "-r-swap".
    virtual void DumpPools(const char* pszPrefix) = 0;
    // A pooled heap list charged to the core heap manager (flag bit 0) or the
    // spread one, registered; NULL when it cannot be made. Give it back with
    // DestroyHeapList.
    virtual THeapList* CreateHeapList(const char* pszName, DWORD nFlags, int nInitialChunks,
                                      int nBlocksPerChunk, int nBlockSize, int nMaxBlocks) = 0;
    virtual void DestroyHeapList(THeapList* pList) = 0;  // NULL does nothing
    // With NULL the number of registered lists; otherwise the records filled,
    // or -1 when more lists are registered than nCount.
    virtual int GetHeapListInfo(HEAPLIST_INFO* pInfo, int nCount) = 0;
    virtual void AddHeldBytes(int nBytes) = 0;
    virtual void SubHeldBytes(int nBytes) = 0;

    // Threads (see base/sys/LiteThread.h for the protocol).
    // Starts the thread and lists its record (not owned); FALSE when it cannot
    // be created. The thread may run before the record is listed.
    virtual BOOL CreateThread(THREAD_RECORD* pRecord, CLIBTHREADPROC pfnThreadProc,
                              void* pParam) = 0;
    virtual void SetThreadIdle(IThdCtx* pCtx) = 0;
    virtual void ThreadHeartbeat(IThdCtx* pCtx) = 0;
    // Waits while the record is paused, then counts the thread busy.
    virtual void BeginThreadWork(IThdCtx* pCtx, WORD nWorkKind, const char* pszWorkName) = 0;
    virtual void EndThreadWork(IThdCtx* pCtx) = 0;
    // Unlists the record and keeps the handle as a zombie; the thread runs on.
    virtual void AbandonThread(THREAD_RECORD* pRecord, int nExitCode) = 0;
    // Waits for the thread's end, unlists the record and clears it.
    virtual void JoinThread(THREAD_RECORD* pRecord) = 0;
    // Walk of the thread list without a lock.
    virtual TClibPosition GetFirstThreadPosition() = 0;
    virtual THREAD_RECORD* GetNextThread(TClibPosition& rPosition) = 0;
    virtual void OnThreadWaitError(int nError) = 0;  // does nothing

    virtual int GetInterfaceLevel() = 0;  // 6

protected:
    ~ISysRSManager() = default;
};

class ISysRSManager2 : public ISysRSManager {
public:
    // Hooks are added at start-up before threads run. FALSE when a hook of
    // that name (ASCII case ignored) exists.
    virtual BOOL AddThreadHook(const char* pszName, void* pUserData, PFN_THREADHOOK pfnOnStart,
                               PFN_THREADHOOK pfnOnEnd) = 0;
    virtual BOOL RemoveThreadHook(const char* pszName) = 0;
    // The context's hook, then every hook's start callback, in list order.
    virtual void OnThreadStart(IThdCtx* pCtx, void* pParam) = 0;
    // Every hook's end callback, in list order, then the context's hook.
    virtual void OnThreadEnd(IThdCtx* pCtx) = 0;

protected:
    ~ISysRSManager2() = default;
};

class ISysRSManager3 : public ISysRSManager2 {
public:
    virtual void AddZombieThread(DWORD_PTR hThread, int nExitCode) = 0;
    // Pause takes effect at the thread's next BeginThreadWork (records with
    // bPausable only); Resume also clears the mark.
    virtual void PauseThread(DWORD_PTR nThreadId) = 0;
    virtual void SetThreadFlag(DWORD_PTR nThreadId) = 0;
    virtual void ResumeThread(DWORD_PTR nThreadId) = 0;

protected:
    ~ISysRSManager3() = default;
};

// Buffers. A buffer is described by its owner as a class, a pointer and a
// size, passed by address; one owner at a time.
class ISysRSManager4 : public ISysRSManager3 {
public:
    // As GetPoolClass; when no pool class fits, SPBUFT_HEAP for a size below
    // the 5 MB heap fallback limit; FALSE otherwise.
    virtual BOOL GetBufferClass(DWORD nSize, int* pClass) = 0;
    // A block of the class's pool and its size; NULL for SPBUFT_NULL,
    // SPBUFT_HEAP, a class without pool or a refusing pool.
    virtual void* AllocPoolBlock(int nClass, DWORD* pSize) = 0;
    // A buffer of at least cbToHold bytes with its class and size; NULL (class
    // SPBUFT_NULL, size 0) when it cannot be had. pClass and pSize may be NULL.
    virtual void* AllocBuffer(DWORD cbToHold, int* pClass, DWORD* pSize) = 0;
    // Releases the buffer by its class and empties the descriptor.
    virtual void FreeBuffer(int* pClass, void** ppBuffer, DWORD* pSize) = 0;

protected:
    ~ISysRSManager4() = default;
};

class ISysRSManager5 : public ISysRSManager4 {
public:
    // Moves the buffer into a block of the class, keeping nKeep bytes.
    virtual BOOL ResizeBufferToClass(int* pClass, void** ppBuffer, DWORD* pSize, int nNewClass,
                                     DWORD nKeep) = 0;
    // Moves the buffer into the class that fits nNewSize, keeping nKeep bytes.
    virtual BOOL ResizeBuffer(int* pClass, void** ppBuffer, DWORD* pSize, DWORD nNewSize,
                              DWORD nKeep) = 0;
    // Makes room for nNeeded bytes (at least nKeep), keeping nKeep bytes.
    virtual BOOL GrowBuffer(int* pClass, void** ppBuffer, DWORD* pSize, DWORD nNeeded,
                            DWORD nKeep) = 0;
    // Moves nLength bytes into the smallest class that holds them.
    virtual BOOL FitBuffer(int* pClass, void** ppBuffer, DWORD* pSize, DWORD nLength) = 0;

protected:
    ~ISysRSManager5() = default;
};

class ISysRSManager6 : public ISysRSManager5 {
public:
    virtual int Reserved() = 0;  // 0; nothing relies on it

protected:
    ~ISysRSManager6() = default;
};

class CSysRSManager : public ISysRSManager6 {
public:
    // pszWorkPath: the folder whose disk is sampled; NULL or empty for none.
    explicit CSysRSManager(const char* pszWorkPath);
    CSysRSManager(const CSysRSManager&) = delete;
    CSysRSManager& operator=(const CSysRSManager&) = delete;

    TClibPosition AddIndicator(INDICATOR* pIndicator) override;
    void RemoveIndicator(INDICATOR* pIndicator) override;
    INDICATOR* FindIndicator(const char* pszName) override;
    TClibPosition FindIndicatorPosition(const char* pszName) override;
    TClibPosition GetFirstIndicatorPosition() override;
    INDICATOR* GetNextIndicator(TClibPosition& rPosition) override;
    void SetBufferSize(DWORD nUnit) override;
    void SetPoolParams(int nInitialBlocks, int nMaxBlocks) override;
    void SetPoolParam(int nClass, int nInitialBlocks, int nMaxBlocks) override;
    void SetHeapQuota(int nMB) override;
    void SetSpreadHeapQuota(int nMB) override;
    BOOL RebuildPools() override;
    BOOL StartDaemon() override;
    BOOL StopDaemon(int nTimeoutSec) override;
    BOOL IsServerMode() override { return m_bServerMode; }
    void GetProcessorStat(WORD* pSample, int* pChange) override;
    void GetMemoryStat(int64_t* pTotal, int64_t* pAvailable, WORD* pLoad, int* pChange) override;
    void GetDiskStat(int64_t* pSizeMB, int64_t* pUsedMB, WORD* pUsedPercent) override;
    int GetHeapQuota() override;
    int GetHeapUsedMB() override;
    int GetSpreadHeapQuota() override;
    int GetSpreadHeapUsedMB() override;
    int64_t GetHeldBytes() override;
    DWORD GetBufferSize() override { return m_nBufferUnit; }
    BOOL GetPoolClass(DWORD nSize, int* pClass) override;
    DWORD GetClassBlockSize(int nClass) override;
    DWORD GetPoolBlockSize(int nClass) override;
    BOOL GetPoolStat(int nClass, int* pUsed, int* pFree, int* pMax) override;
    THeapList* GetPool(int nClass) override;
    BOOL UpdateMemoryLoad() override;
    void DumpPools(const char* pszPrefix) override;
    THeapList* CreateHeapList(const char* pszName, DWORD nFlags, int nInitialChunks,
                              int nBlocksPerChunk, int nBlockSize, int nMaxBlocks) override;
    void DestroyHeapList(THeapList* pList) override;
    int GetHeapListInfo(HEAPLIST_INFO* pInfo, int nCount) override;
    void AddHeldBytes(int nBytes) override;
    void SubHeldBytes(int nBytes) override;
    BOOL CreateThread(THREAD_RECORD* pRecord, CLIBTHREADPROC pfnThreadProc, void* pParam) override;
    void SetThreadIdle(IThdCtx* pCtx) override;
    void ThreadHeartbeat(IThdCtx* pCtx) override;
    void BeginThreadWork(IThdCtx* pCtx, WORD nWorkKind, const char* pszWorkName) override;
    void EndThreadWork(IThdCtx* pCtx) override;
    void AbandonThread(THREAD_RECORD* pRecord, int nExitCode) override;
    void JoinThread(THREAD_RECORD* pRecord) override;
    TClibPosition GetFirstThreadPosition() override { return m_lstThreads.GetHeadPosition(); }
    THREAD_RECORD* GetNextThread(TClibPosition& rPosition) override;
    void OnThreadWaitError(int) override {}
    int GetInterfaceLevel() override { return 6; }
    BOOL AddThreadHook(const char* pszName, void* pUserData, PFN_THREADHOOK pfnOnStart,
                       PFN_THREADHOOK pfnOnEnd) override;
    BOOL RemoveThreadHook(const char* pszName) override;
    void OnThreadStart(IThdCtx* pCtx, void* pParam) override;
    void OnThreadEnd(IThdCtx* pCtx) override;
    void AddZombieThread(DWORD_PTR hThread, int nExitCode) override;
    void PauseThread(DWORD_PTR nThreadId) override;
    void SetThreadFlag(DWORD_PTR nThreadId) override;
    void ResumeThread(DWORD_PTR nThreadId) override;
    BOOL GetBufferClass(DWORD nSize, int* pClass) override;
    void* AllocPoolBlock(int nClass, DWORD* pSize) override;
    void* AllocBuffer(DWORD cbToHold, int* pClass, DWORD* pSize) override;
    void FreeBuffer(int* pClass, void** ppBuffer, DWORD* pSize) override;
    BOOL ResizeBufferToClass(int* pClass, void** ppBuffer, DWORD* pSize, int nNewClass,
                             DWORD nKeep) override;
    BOOL ResizeBuffer(int* pClass, void** ppBuffer, DWORD* pSize, DWORD nNewSize,
                      DWORD nKeep) override;
    BOOL GrowBuffer(int* pClass, void** ppBuffer, DWORD* pSize, DWORD nNeeded,
                    DWORD nKeep) override;
    BOOL FitBuffer(int* pClass, void** ppBuffer, DWORD* pSize, DWORD nLength) override;
    int Reserved() override { return 0; }

    // Destroys and creates the five pools (TRUE).
    virtual BOOL CreatePools();
    virtual void DestroyPools();
    // The owner must have stopped the daemon.
    virtual ~CSysRSManager();
    // Called by UpdateMemoryLoad outside the main section; empty here.
    virtual void OnMemoryLoadChanged(int, int) {}

    // Removes abandoned thread handles: all of them with bAll, otherwise
    // those whose thread has ended (the platform never reports one).
    void CleanZombies(BOOL bAll);
    // One daemon cycle over the indicators and the system statistics.
    void UpdateIndicators();
    int GetZombieCount();
    CLiteThread* GetDaemon() { return &m_thdDaemon; }

    // The built-in indicators, registered at construction in this order.
    enum {
        IND_SOCKETS,
        IND_HANDLES,
        IND_THREADS,
        IND_STHREADS,
        IND_RTHREADS,
        IND_NTHREADS,
        IND_CTHREADS,
        IND_PTHREADS,
        IND_APPCALL,
        kLevelIndicators
    };
    enum {
        IND_APPCALL_RCV,
        IND_APPCALL_XMT,
        IND_APPCALL_PI,
        IND_APPCALL_PO,
        IND_NIO_E0_RECVD,
        IND_NIO_E0_SENT,
        IND_NIO_E1_RECVD,
        IND_NIO_E1_SENT,
        kFlowIndicators
    };
    INDICATOR_LV* GetLevelIndicator(int nIndex) { return &m_aLevels[nIndex]; }
    INDICATOR_FLOW* GetFlowIndicator(int nIndex) { return &m_aFlows[nIndex]; }

private:
    struct THREAD_HOOK {
        TClibStr strName;
        void* pUserData;
        PFN_THREADHOOK pfnOnStart;
        PFN_THREADHOOK pfnOnEnd;
    };

    static void* DaemonProc(void* pParam);
    // Shared by the resize operations: moves the described buffer into a
    // block of nNewClass of nNewSize bytes, keeping nKeep bytes.
    BOOL ReallocBuffer(int* pClass, void** ppBuffer, DWORD* pSize, int nNewClass, DWORD nNewSize,
                       DWORD nKeep);
    // Releases a buffer by its class.
    void ReleaseBuffer(int nClass, void* pBuffer);
    // The per-kind busy indicator of a thread type, or NULL.
    INDICATOR_LV* KindIndicator(int nThreadType);
    // Under the main section: the first record of that id, or NULL.
    THREAD_RECORD* FindThreadById(DWORD_PTR nThreadId);
    THREAD_HOOK* FindHook(const char* pszName, TClibPosition* pPosition);
    void UpdateStatistics();

    char m_szWorkPath[MAX_PATH];

    // Statistics: written by the daemon, read without a lock.
    std::atomic<WORD> m_nProcessorSample;
    std::atomic<int> m_nProcessorChange;
    std::atomic<int64_t> m_nPhysicalMemory;
    std::atomic<int64_t> m_nAvailableMemory;
    std::atomic<WORD> m_nMemoryLoadSample;
    std::atomic<int> m_nMemoryLoadChange;
    std::atomic<int64_t> m_nDiskSizeMB;
    std::atomic<int64_t> m_nDiskUsedMB;
    std::atomic<WORD> m_nDiskUsedPercent;

    TClibList<INDICATOR*> m_lstIndicators;  // not owned
    INDICATOR_LV m_aLevels[kLevelIndicators];
    INDICATOR_FLOW m_aFlows[kFlowIndicators];
    BOOL m_bServerMode;

    // Plain, not recursive: nothing takes it twice, and hooks and
    // notifications run after it is left.
    CRITICAL_SECTION m_csMain;

    // Pools: the class settings are written during set-up only.
    THeapManager m_hmCore;
    THeapManager m_hmSpread;
    DWORD m_nBufferUnit;
    DWORD m_anBlockSize[kPoolClasses];
    int m_anInitialBlocks[kPoolClasses];
    int m_anMaxBlocks[kPoolClasses];
    THeapList* m_apPools[kPoolClasses];
    BOOL m_bHeapFallback;
    BOOL m_bMemoryLoad;
    int m_nLoadLevel;                 // guarded by m_csMain
    int64_t m_nHeldBytes;             // guarded by m_csMain
    TClibList<void*> m_lstHeapLists;  // THeapList*, not owned; guarded by m_csMain

    TClibList<THREAD_RECORD*> m_lstThreads;  // not owned; changed under m_csMain
    TClibList<THREAD_HOOK*> m_lstHooks;      // owned; changed under m_csMain
    TClibList<DWORD_PTR> m_lstZombies;       // guarded by m_csMain

    CLiteThread m_thdDaemon;
};
