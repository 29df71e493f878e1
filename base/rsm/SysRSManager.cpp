// The resource manager: construction and destruction, indicators, the daemon
// and the system statistics. Pools are in RSManagerPools.cpp, threads in
// RSManagerThreads.cpp.
#include "base/rsm/SysRSManager.h"

#include <strings.h>

#include <cstring>

#include "base/clib/DateTime.h"
#include "base/clib/LogFile.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"

namespace {

constexpr int kIndicatorChunk = 10;
constexpr int kThreadListChunk = 1024;
constexpr int kHookListChunk = 1024;
constexpr int kZombieListChunk = 10;
constexpr int kHeapListChunk = 1024;
constexpr int kCoreHeapQuotaMB = 512;
constexpr int kSpreadHeapQuotaMB = 1024;
constexpr int kDaemonCycleMs = 1000;
constexpr int kPercent = 100;

// The order must match the IND_ level enum, since the constructor pairs name i with m_aLevels[i].
// A new enum value without a name here would leave a NULL name at the end of the table.
const char* const kLevelNames[CSysRSManager::kLevelIndicators] = {
    "CORE:Sockets",  "CORE:Handles",  "CORE:Threads",  "CORE:SThreads", "CORE:RThreads",
    "CORE:NThreads", "CORE:CThreads", "CORE:PThreads", "CORE:AppCall",
};
// Paired with the flow enum in the same way: index 5 is IND_NIO_E0_SENT and "NIO:E0:SentBytes".
const char* const kFlowNames[CSysRSManager::kFlowIndicators] = {
    "CORE:AppCallRCV",   "CORE:AppCallXMT",  "CORE:AppCallPI",    "CORE:AppCallPO",
    "NIO:E0:RecvdBytes", "NIO:E0:SentBytes", "NIO:E1:RecvdBytes", "NIO:E1:SentBytes",
};

const char kDaemonName[] = "\xd6\xd0\xbf\xd8\xcf\xdf\xb3\xcc";  // 中控线程
const char kDaemonWorkName[] = "<RSM.Daemon>";
// 关闭定时器线程时目标线程无响应。
const char kDaemonStuckText[] =
    "\xb9\xd8\xb1\xd5\xb6\xa8\xca\xb1\xc6\xf7\xcf\xdf\xb3\xcc\xca\xb1\xc4\xbf\xb1\xea\xcf\xdf\xb3"
    "\xcc\xce\xde\xcf\xec\xd3\xa6\xa1\xa3";

// The change of a sample, computed only when there was an earlier one.
int SampleChange(WORD nNew, WORD nOld) {
    // An old value of 0 counts as no sample: 30 to 45 gives 15, 45 to 30 gives -15, but 0 to 45
    // gives 0.
    return nOld != 0 ? nNew - nOld : 0;
}

}  // namespace

CSysRSManager::CSysRSManager(const char* pszWorkPath)
    : m_nProcessorSample(0),
      m_nProcessorChange(0),
      m_nPhysicalMemory(0),
      m_nAvailableMemory(0),
      m_nMemoryLoadSample(0),
      m_nMemoryLoadChange(0),
      m_nDiskSizeMB(0),
      m_nDiskUsedMB(0),
      m_nDiskUsedPercent(0),
      m_lstIndicators(kIndicatorChunk),
      m_bServerMode(FALSE),
      m_hmCore(kCoreHeapQuotaMB),
      m_hmSpread(kSpreadHeapQuotaMB),
      m_nBufferUnit(0),
      m_bHeapFallback(TRUE),
      m_bMemoryLoad(TRUE),
      m_nLoadLevel(-1),
      m_nHeldBytes(0),
      m_lstHeapLists(kHeapListChunk),
      m_lstThreads(kThreadListChunk),
      m_lstHooks(kHookListChunk),
      m_lstZombies(kZombieListChunk),
      m_thdDaemon(THREAD_TYPE_DAEMON, kDaemonName, nullptr) {
    m_szWorkPath[0] = '\0';
    if (pszWorkPath != nullptr) {
        std::strncpy(m_szWorkPath, pszWorkPath, sizeof(m_szWorkPath) - 1);
        // strncpy writes no terminator when the path fills the buffer, so the last byte is set by
        // hand.
        m_szWorkPath[sizeof(m_szWorkPath) - 1] = '\0';
    }
    for (int i = 0; i < kLevelIndicators; ++i) {
        clibIndicatorInit(&m_aLevels[i], kLevelNames[i], INDIC_LV);
        // The list stores the address of a member, so these entries are valid only as long as the
        // manager itself.
        AddIndicator(&m_aLevels[i]);
    }
    for (int i = 0; i < kFlowIndicators; ++i) {
        clibIndicatorInit(&m_aFlows[i], kFlowNames[i], INDIC_FLOW);
        AddIndicator(&m_aFlows[i]);
    }
    clibInitCriticalSection(FALSE, &m_csMain);
    // There are no pools yet and all settings are zero; sizes and limits must be set before
    // RebuildPools.
    for (int i = 0; i < kPoolClasses; ++i) {
        m_anBlockSize[i] = 0;
        m_anInitialBlocks[i] = 0;
        m_anMaxBlocks[i] = 0;
        m_apPools[i] = nullptr;
    }
}

CSysRSManager::~CSysRSManager() {
    // A daemon still running would work on a half-destroyed object.
    CLIB_VERIFY(!m_thdDaemon.IsRunning());
    // -1 joins without a time limit, so destruction goes on only after the daemon has really
    // ended.
    if (m_thdDaemon.IsRunning()) m_thdDaemon.Stop(this, -1);
    // Called from a destructor, this runs the version of this class; an override in a derived
    // class is no longer reached.
    DestroyPools();
    while (m_lstHooks.GetCount() > 0)
        delete m_lstHooks.RemoveHead();
    // Takes m_csMain, so it must come before the section is deleted.
    CleanZombies(TRUE);
    DeleteCriticalSection(&m_csMain);
}

TClibPosition CSysRSManager::AddIndicator(INDICATOR* pIndicator) {
    // Duplicates are judged by address, not name. Two indicators may share a name, and a search by
    // name then finds the one listed first.
    TClibPosition pos = m_lstIndicators.Find(pIndicator);
    return pos != nullptr ? pos : m_lstIndicators.AddTail(pIndicator);
}

void CSysRSManager::RemoveIndicator(INDICATOR* pIndicator) {
    m_lstIndicators.RemoveValue(pIndicator);
}

TClibPosition CSysRSManager::FindIndicatorPosition(const char* pszName) {
    if (pszName == nullptr) return nullptr;
    for (TClibPosition pos = m_lstIndicators.GetHeadPosition(); pos != nullptr;) {
        // GetNext returns the element and moves pos past it, so the position to report is saved
        // first.
        TClibPosition posThis = pos;
        if (strcasecmp(m_lstIndicators.GetNext(pos)->szName, pszName) == 0) return posThis;
    }
    return nullptr;
}

INDICATOR* CSysRSManager::FindIndicator(const char* pszName) {
    TClibPosition pos = FindIndicatorPosition(pszName);
    return pos != nullptr ? m_lstIndicators.GetAt(pos) : nullptr;
}

TClibPosition CSysRSManager::GetFirstIndicatorPosition() {
    return m_lstIndicators.GetHeadPosition();
}

INDICATOR* CSysRSManager::GetNextIndicator(TClibPosition& rPosition) {
    return m_lstIndicators.GetNext(rPosition);
}

BOOL CSysRSManager::StartDaemon() {
    // The manager is passed twice: as the registry that lists the thread, and as the parameter
    // from which the static DaemonProc gets its object back.
    return m_thdDaemon.Start(this, &DaemonProc, this);
}

BOOL CSysRSManager::StopDaemon(int nTimeoutSec) {
    // FALSE here means the daemon was abandoned. That is only logged, so the owner's shut-down
    // carries on.
    if (!m_thdDaemon.Stop(this, nTimeoutSec)) clibLogFile(kDaemonStuckText);
    return TRUE;
}

void* CSysRSManager::DaemonProc(void* pParam) {
    CSysRSManager* pThis = static_cast<CSysRSManager*>(pParam);
    CLiteThread* pThread = &pThis->m_thdDaemon;
    // The context lives on this thread's stack and must outlast every call that takes it, up to
    // OnThreadEnd.
    CThdCtx ctx(pThis, pThread->GetRecord(), pThread);
    pThis->OnThreadStart(&ctx, pParam);
    pThis->SetThreadIdle(&ctx);
    // The wait is both timer and stop test: a time-out after 1000 ms runs a cycle, and the stop
    // event ends the loop without waiting out the second. The time spent working adds to the
    // period.
    while (!pThread->GetStopEvent()->WaitEvent(kDaemonCycleMs)) {
        pThis->BeginThreadWork(&ctx, 0, kDaemonWorkName);
        pThis->UpdateIndicators();
        pThis->CleanZombies(FALSE);
        pThis->EndThreadWork(&ctx);
        pThis->SetThreadIdle(&ctx);
    }
    pThis->OnThreadEnd(&ctx);
    // Set last, after the end hooks, because Stop takes it as the sign that a join will be short.
    // A thread that does not get here in time is abandoned.
    pThread->GetExitEvent()->SetEvent(FALSE, 1);
    return nullptr;
}

void CSysRSManager::UpdateIndicators() {
    // One time is taken for the whole pass, so all indicators are updated to the same moment.
    int64_t nNowMs = clibGetTimeMs();
    for (TClibPosition pos = m_lstIndicators.GetHeadPosition(); pos != nullptr;)
        clibIndicatorUpdate(m_lstIndicators.GetNext(pos), nNowMs);
    UpdateStatistics();
}

void CSysRSManager::UpdateStatistics() {
    WORD nProcessor = static_cast<WORD>(clibGetProcessorLoad());
    // The change must be computed before the next line overwrites the previous sample.
    m_nProcessorChange = SampleChange(nProcessor, m_nProcessorSample);
    m_nProcessorSample = nProcessor;
    WORD nLoad = static_cast<WORD>(clibGetMemoryLoad());
    m_nMemoryLoadChange = SampleChange(nLoad, m_nMemoryLoadSample);
    m_nMemoryLoadSample = nLoad;
    m_nPhysicalMemory = clibGetPhysicalMemoryKB();
    m_nAvailableMemory = clibGetAvailableMemory();
    // Without a work path the disk figures stay at the 0 given by the constructor.
    if (m_szWorkPath[0] != '\0') {
        int64_t nSize = clibGetDiskTotalMB(m_szWorkPath);
        int64_t nUsed = clibGetDiskUsedMB(m_szWorkPath);
        m_nDiskSizeMB = nSize;
        m_nDiskUsedMB = nUsed;
        // Multiplying first keeps the integer division useful: 250 of 1000 MB gives 25000 / 1000 =
        // 25, whereas dividing first would give 0. A size of 0 yields 0 instead of a division by
        // zero.
        m_nDiskUsedPercent = static_cast<WORD>(nSize != 0 ? nUsed * kPercent / nSize : 0);
    }
}

// Each output may be NULL when the caller does not want it. The values are read one by one, so a
// call during a daemon cycle can return a sample and a change from different cycles.
void CSysRSManager::GetProcessorStat(WORD* pSample, int* pChange) {
    if (pSample != nullptr) *pSample = m_nProcessorSample;
    if (pChange != nullptr) *pChange = m_nProcessorChange;
}

void CSysRSManager::GetMemoryStat(int64_t* pTotal, int64_t* pAvailable, WORD* pLoad, int* pChange) {
    if (pTotal != nullptr) *pTotal = m_nPhysicalMemory;
    if (pAvailable != nullptr) *pAvailable = m_nAvailableMemory;
    if (pLoad != nullptr) *pLoad = m_nMemoryLoadSample;
    if (pChange != nullptr) *pChange = m_nMemoryLoadChange;
}

void CSysRSManager::GetDiskStat(int64_t* pSizeMB, int64_t* pUsedMB, WORD* pUsedPercent) {
    if (pSizeMB != nullptr) *pSizeMB = m_nDiskSizeMB;
    if (pUsedMB != nullptr) *pUsedMB = m_nDiskUsedMB;
    if (pUsedPercent != nullptr) *pUsedPercent = m_nDiskUsedPercent;
}
