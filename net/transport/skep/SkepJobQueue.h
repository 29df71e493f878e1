// Completed jobs for the threads that wait for them. Open until CloseQueue;
// after that posts are ignored and every wait ends with 17000.
// Every operation may be called from any thread.
#pragma once

#include "base/coll/ClibList.h"
#include "base/sys/Event.h"
#include "base/sys/SysApi.h"

class CSkepJob;

class CSkepJobQueue {
public:
    CSkepJobQueue();
    virtual ~CSkepJobQueue();  // releases the jobs still queued
    CSkepJobQueue(const CSkepJobQueue&) = delete;
    CSkepJobQueue& operator=(const CSkepJobQueue&) = delete;

    // Unless closed (or the job is NULL): a reference is added, the job
    // appended and one waiter woken.
    virtual void PostQueuedCompletionJob(CSkepJob* pJob);
    // Wakes every waiter; they and every later wait get 17000.
    virtual void CloseQueue();
    // Releases every queued job.
    virtual void ClearQueue();
    // The oldest queued job (the caller owns its reference), waiting up to
    // nTimeoutMs (-1 without limit); NULL with 17000 when closed, 17010 on
    // time-out; *pError is 0 with a job.
    virtual CSkepJob* WaitCompletionJob(int nTimeoutMs, DWORD* pError);
    // The oldest queued job with one reference added for the caller, left
    // in the queue; NULL when there is none.
    virtual CSkepJob* PeekCompletionJob();

private:
    enum { kEventClosed = 0, kEventQueued = 1 };

    CRITICAL_SECTION m_cs;  // recursive
    BOOL m_bClosed GUARDED_BY(m_cs);
    TClibList<CSkepJob*> m_lstJobs GUARDED_BY(m_cs);  // each holds a reference
    CMultiEvent m_events;
};
