#include "net/engine/base/TASkepJobQueue.h"

#include <cstdio>
#include <cstring>

#include "base/sys/Lock.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAJob.h"
#include "net/engine/base/TALog.h"

namespace qim::verav {

CTASkepJobQueue::CTASkepJobQueue(CTAEngineBase* pEngine, const char* pszName,
                                 PFN_JOBNOTIFY pfnNotify, void* pUserValue, bool bMerge, bool bSync)
    : m_nRef(1),
      m_pEngine(pEngine),
      m_strName(pszName),
      m_bMerge(bMerge),
      m_bSync(bSync),
      m_pWaitingJob(nullptr),
      m_pfnNotify(pfnNotify),
      m_pNotifyValue(pUserValue),
      m_pfnFilter(nullptr) {
    clibInitCriticalSection(TRUE, &m_csSync);
    TALogPrintf(kTALogDebug, "CTASkepJobQueue(),0x%p", static_cast<void*>(this));
}

CTASkepJobQueue::~CTASkepJobQueue() {
    TALogPrintf(kTALogDebug, "~CTASkepJobQueue()");
    DeleteCriticalSection(&m_csSync);
}

LONG CTASkepJobQueue::AddRef() {
    LONG n = ++m_nRef;
    TALogPrintf(kTALogDebug, "CTASkepJobQueue::AddRef() 0x%p, refcount=%u",
                static_cast<void*>(this), static_cast<unsigned>(n));
    return n;
}

LONG CTASkepJobQueue::DelRef() {
    TALogPrintf(kTALogDebug, "CTASkepJobQueue::DelRef() 0x%p, refcount=%u",
                static_cast<void*>(this), static_cast<unsigned>(m_nRef.load()));
    LONG n = --m_nRef;
    if (n == 0) {
        if (m_pEngine != nullptr && m_pEngine->GetDefaultQueue() != this) {
            m_pEngine->RemoveJobQueue(this);
        }
        delete this;
    }
    return n;
}

void CTASkepJobQueue::_release() {
    TALogPrintf(kTALogDebug, "CTASkepJobQueue::_release() 0x%p, refcount=%u",
                static_cast<void*>(this), static_cast<unsigned>(m_nRef.load()));
    // The default queue lives inside the engine; the caller never owns it.
    if (m_pEngine != nullptr && m_pEngine->GetDefaultQueue() == this) return;
    DelRef();
}

void CTASkepJobQueue::_set(const char* pszKey, va_list args) {
    if (pszKey != nullptr && std::strcmp(pszKey, "JobNotify") == 0) {
        PFN_JOBNOTIFY pfn = va_arg(args, PFN_JOBNOTIFY);
        void* pValue = va_arg(args, void*);
        SetNotify(pfn, pValue);
        return;
    }
    TALogPrintf(kTALogInfo, "CTASkepJobQueue::_set NOT FOUND %s", pszKey ? pszKey : "");
}

void CTASkepJobQueue::_get(const char* pszKey, va_list args) {
    TALogPrintf(kTALogDebug, "CTASkepJobQueue::_get, %s", pszKey ? pszKey : "");
    if (pszKey != nullptr && std::strcmp(pszKey, "ObjClsName") == 0) {
        const char** ppsz = va_arg(args, const char**);
        if (ppsz != nullptr) *ppsz = "CTASkepJobQueue";
        return;
    }
    TALogPrintf(kTALogInfo, "CTASkepJobQueue::_get NOT FOUND %s", pszKey ? pszKey : "");
}

void CTASkepJobQueue::SetNotify(PFN_JOBNOTIFY pfnNotify, void* pUserValue) {
    // Set once: the first callback stays.
    if (pfnNotify == nullptr || m_pfnNotify.load() != nullptr) return;
    m_pNotifyValue.store(pUserValue);
    PFN_JOBNOTIFY pfnNone = nullptr;
    m_pfnNotify.compare_exchange_strong(pfnNone, pfnNotify);
}

void CTASkepJobQueue::SetFilter(CTAEngineBase* pEngine, PFN_QUEUEFILTER pfnFilter) {
    m_pEngine = pEngine;
    m_pfnFilter = pfnFilter;
}

IJob* CTASkepJobQueue::GetQueuedCompletionJob(int nTimeoutMs, int* pnError) {
    DWORD nError = 0;
    CSkepJob* pJob = WaitCompletionJob(nTimeoutMs, &nError);
    if (pnError != nullptr) *pnError = static_cast<int>(nError);
    if (pJob == nullptr) return nullptr;
    CTAJob* pTAJob = dynamic_cast<CTAJob*>(pJob);
    if (pTAJob == nullptr) {
        pJob->Release(nullptr, 0);
        return nullptr;
    }
    return pTAJob->ToIJob();
}

IJob* CTASkepJobQueue::PeekQueuedCompletionJob() {
    CSkepJob* pJob = PeekCompletionJob();
    if (pJob == nullptr) return nullptr;
    CTAJob* pTAJob = dynamic_cast<CTAJob*>(pJob);
    if (pTAJob == nullptr) {
        pJob->Release(nullptr, 0);
        return nullptr;
    }
    return pTAJob->ToIJob();  // the caller releases the reference added
}

bool CTASkepJobQueue::BeginSyncCall(CSkepJob* pJob) {
    CAutoLock lock(&m_csSync);
    if (m_pWaitingJob != nullptr) return false;
    if (m_bSync) m_pWaitingJob = pJob;
    return true;
}

bool CTASkepJobQueue::WakeSyncCall(CSkepJob* pJob) {
    CAutoLock lock(&m_csSync);
    if (m_pWaitingJob != pJob) return false;
    m_pWaitingJob = nullptr;
    lock.Unlock();
    m_evWake.SetEvent(FALSE, 1);
    return true;
}

void CTASkepJobQueue::LogJob(CSkepJob* pJob) {
    // Errors are the lowest level: nothing below is written without them.
    if (!TALogEnabled(kTALogError)) return;
    CTAJob* pTAJob = dynamic_cast<CTAJob*>(pJob);
    CTAOriginJob* pOrigin = dynamic_cast<CTAOriginJob*>(pJob);
    if (pTAJob == nullptr || pOrigin == nullptr) {
        // A trading-protocol job: its class, client, interface, the session
        // client of its trading part and the job.
        TALogPrintf(kTALogTrace, "\xbd\xd3\xca\xd5\xd7\xf7\xd2\xb5 %s, 0x%p, 0x%p[0x%p,0x%p]",
                    pTAJob != nullptr ? pTAJob->ClassName() : "CSkepJob",
                    static_cast<void*>(pJob->GetClient()),
                    pTAJob != nullptr ? static_cast<void*>(pTAJob->ToIJob()) : nullptr,
                    static_cast<void*>(pJob->GetClient()), static_cast<void*>(pJob));  // 接收作业
        if (pTAJob == nullptr) return;
    } else {
        TALogPrintf(kTALogTrace, "\xbd\xd3\xca\xd5\xd7\xf7\xd2\xb5 %s, 0x%p, 0x%p",
                    pTAJob->ClassName(), static_cast<void*>(pJob->GetClient()),
                    static_cast<void*>(pTAJob->ToIJob()));
    }
    const char* pszClass = pTAJob->ClassName();
    if (pJob->GetErrType() != 0) {
        TClibStr strDesc;
        if (pOrigin != nullptr) {
            pOrigin->GetJobDesc(strDesc);
        } else {
            char szDesc[32];
            std::snprintf(szDesc, sizeof(szDesc), "0x%p", static_cast<void*>(pJob));
            strDesc = szDesc;
        }
        TALogPrintf(kTALogError, "Job %s, %s, ErrType=%d, ErrCode=%d, ErrInfo=%s", pszClass,
                    strDesc.Str(), pJob->GetErrType(), pJob->GetErrCode(), pJob->GetErrInfo());
        return;
    }
    if (!TALogEnabled(kTALogTrace)) return;
    TALogPrintf(kTALogTrace, "Job %s, Option len=%u", pszClass,
                static_cast<unsigned>(pTAJob->GetOptionLen()));
    bool bSensitive = pTAJob->IsSensitive();
    if (!bSensitive) TALogWrite(kTALogTrace, pTAJob->GetOption(), pTAJob->GetOptionLen());
    TALogPrintf(kTALogTrace, "Job %s, Data len=%u", pszClass,
                static_cast<unsigned>(pTAJob->GetBodyLen()));
    if (!bSensitive) TALogWrite(kTALogTrace, pTAJob->GetBody(), pTAJob->GetBodyLen());
}

void CTASkepJobQueue::PostQueuedCompletionJob(CSkepJob* pJob) {
    TALogPrintf(kTALogDebug, "CTASkepJobQueue::PostQueuedCompletionJob() Enter");
    if (pJob == nullptr) {
        TALogPrintf(kTALogDebug,
                    "CTASkepJobQueue::PostQueuedCompletionJob() pCSkepJob == NULL leave");
        return;
    }
    LogJob(pJob);
    CTAOriginJob* pOrigin = dynamic_cast<CTAOriginJob*>(pJob);
    if (pOrigin != nullptr && pOrigin->IsOpenJob() && pJob->GetErrType() != 0) {
        if (CTAClient* pClient = pOrigin->GetTAClient()) {
            pClient->ChangeState(kTAStateConnecting, kTAStateClosed);
        }
    }
    if (m_bSync && WakeSyncCall(pJob)) {
        TALogPrintf(kTALogDebug,
                    "CTASkepJobQueue::PostQueuedCompletionJob() SyncCall Signal leave");
        return;
    }
    if (m_pfnFilter != nullptr) {
        TALogPrintf(kTALogDebug,
                    "CTASkepJobQueue::PostQueuedCompletionJob() Filter Addr=%p, m_pEngine=%p, "
                    "pCSkepJob=%p",
                    reinterpret_cast<void*>(m_pfnFilter), static_cast<void*>(m_pEngine),
                    static_cast<void*>(pJob));
        m_pfnFilter(m_pEngine, pJob);
        TALogPrintf(kTALogDebug, "CTASkepJobQueue::PostQueuedCompletionJob() Filter leave");
        return;
    }
    PostToList(pJob);
    if (PFN_JOBNOTIFY pfn = m_pfnNotify.load()) pfn(m_pNotifyValue.load());
    TALogPrintf(kTALogDebug, "CTASkepJobQueue::PostQueuedCompletionJob() Normal leave");
}

}  // namespace qim::verav
