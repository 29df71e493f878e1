// A completion queue of the engine. Every finished job of the session layer
// goes to the engine's default queue "__Default_JQ__", whose filter routes
// it: to its client's completion hook, to the named queue the job was created
// with, or back into the default queue. A named queue either wakes the one
// caller whose Execute waits for this job (a synchronous-call queue), or
// keeps the job and calls its JobNotify callback.
//
// Reference counted (atomic); the last release removes the name from the
// engine's map. Every operation may be called from any thread; callbacks run
// on the delivering thread without any engine or queue lock held.
#pragma once

#include <atomic>

#include "base/str/ClibStr.h"
#include "base/sys/Event.h"
#include "net/engine/base/TAInterfaces.h"
#include "net/transport/skep/SkepJobQueue.h"

class CSkepJob;
class CTAEngineBase;

namespace qim::verav {

constexpr char kDefaultQueueName[] = "__Default_JQ__";

typedef int (*PFN_QUEUEFILTER)(CTAEngineBase* pEngine, CSkepJob* pJob);

class CTASkepJobQueue : public CSkepJobQueue, public IJobQueue {
public:
    // Reference count 1.
    CTASkepJobQueue(CTAEngineBase* pEngine, const char* pszName, PFN_JOBNOTIFY pfnNotify,
                    void* pUserValue, bool bMerge, bool bSync);
    ~CTASkepJobQueue() override;

    LONG AddRef();
    // At 0 the name leaves the engine's map and the queue is deleted.
    LONG DelRef();

    // Job log, open-job state, synchronous wake, filter or the completed list.
    void PostQueuedCompletionJob(CSkepJob* pJob) override;
    // The completed list alone, without the steps above.
    void PostToList(CSkepJob* pJob) { CSkepJobQueue::PostQueuedCompletionJob(pJob); }

    void _release() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    IJob* GetQueuedCompletionJob(int nTimeoutMs, int* pnError) override;
    IJob* PeekQueuedCompletionJob() override;

    // The synchronous call: makes the job the waiting one; false when
    // another job waits already. Only a synchronous-call queue takes one.
    bool BeginSyncCall(CSkepJob* pJob);
    // Waits for the wake of the waiting job's delivery.
    void WaitSyncCall() { m_evWake.WaitEvent(-1); }

    void SetFilter(CTAEngineBase* pEngine, PFN_QUEUEFILTER pfnFilter);
    // The engine goes before this queue: its last release no longer
    // reaches it.
    void DetachEngine() {
        m_pEngine = nullptr;
        m_pfnFilter = nullptr;
    }
    void SetNotify(PFN_JOBNOTIFY pfnNotify, void* pUserValue);
    const char* GetName() const { return m_strName.Str(); }
    bool IsMerge() const { return m_bMerge; }
    bool IsSync() const { return m_bSync; }
    LONG GetRefCount() const { return m_nRef.load(); }

private:
    void LogJob(CSkepJob* pJob);
    // Clears the waiting job when it is this one; true when it was.
    bool WakeSyncCall(CSkepJob* pJob);

    std::atomic<LONG> m_nRef;
    CTAEngineBase* m_pEngine;  // not owned
    TClibStr m_strName;
    bool m_bMerge;
    bool m_bSync;
    CSingleEvent m_evWake;
    CRITICAL_SECTION m_csSync;
    CSkepJob* m_pWaitingJob GUARDED_BY(m_csSync);  // not held
    std::atomic<PFN_JOBNOTIFY> m_pfnNotify;
    std::atomic<void*> m_pNotifyValue;
    PFN_QUEUEFILTER m_pfnFilter;  // the default queue's only
};

}  // namespace qim::verav
