#include "net/transport/skep/SkepJobQueue.h"

#include "base/sys/Lock.h"
#include "net/transport/SockTypes.h"
#include "net/transport/skep/SkepJob.h"
#include "platform/MonotonicClock.h"

namespace {

constexpr int kJobBlock = 10;

}  // namespace

CSkepJobQueue::CSkepJobQueue() : m_bClosed(FALSE), m_lstJobs(kJobBlock), m_events(2, 0) {
    clibInitCriticalSection(TRUE, &m_cs);
}

CSkepJobQueue::~CSkepJobQueue() {
    ClearQueue();
    DeleteCriticalSection(&m_cs);
}

void CSkepJobQueue::PostQueuedCompletionJob(CSkepJob* pJob) {
    if (pJob == nullptr) return;
    {
        CAutoLock lock(&m_cs);
        if (m_bClosed) return;
        pJob->AddRef(nullptr, 0);
        m_lstJobs.AddTail(pJob);
    }
    m_events.SetEvent(kEventQueued);
}

void CSkepJobQueue::CloseQueue() {
    {
        CAutoLock lock(&m_cs);
        m_bClosed = TRUE;
    }
    m_events.SetEvent(kEventClosed, TRUE);
}

void CSkepJobQueue::ClearQueue() {
    TClibList<CSkepJob*> jobs(kJobBlock);
    {
        CAutoLock lock(&m_cs);
        while (m_lstJobs.GetCount() > 0)
            jobs.AddTail(m_lstJobs.RemoveHead());
    }
    while (jobs.GetCount() > 0)
        jobs.RemoveHead()->Release(nullptr, 0);
}

CSkepJob* CSkepJobQueue::WaitCompletionJob(int nTimeoutMs, DWORD* pError) {
    *pError = 0;
    int64_t nDeadline = platform::DeadlineAfterMs(nTimeoutMs < 0 ? -1 : nTimeoutMs);
    for (;;) {
        int nRemaining = -1;
        if (nDeadline != platform::kNoDeadline) {
            int64_t nLeft = nDeadline - platform::MonotonicMs();
            nRemaining = nLeft > 0 ? static_cast<int>(nLeft) : 0;
        }
        int nEvent = m_events.WaitForAny(nRemaining);
        if (nEvent == kEventClosed) {
            m_events.SetEvent(kEventClosed, TRUE);  // every other waiter sees it too
            *pError = SOCKERR_WAIT_ENDED;
            return nullptr;
        }
        {
            CAutoLock lock(&m_cs);
            if (m_bClosed) {
                *pError = SOCKERR_WAIT_ENDED;
                return nullptr;
            }
            if (m_lstJobs.GetCount() > 0) return m_lstJobs.RemoveHead();
        }
        if (nEvent < 0 ||
            (nDeadline != platform::kNoDeadline && platform::MonotonicMs() >= nDeadline)) {
            *pError = SOCKERR_DEADLINE;
            return nullptr;
        }
    }
}

CSkepJob* CSkepJobQueue::PeekCompletionJob() {
    CAutoLock lock(&m_cs);
    if (m_lstJobs.GetCount() == 0) return nullptr;
    CSkepJob* pJob = m_lstJobs.GetHead();
    pJob->AddRefCaller();
    return pJob;
}
