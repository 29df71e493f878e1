#include "net/transport/skep/SkepJob.h"

#include <cstring>

#include "base/clib/GbkScan.h"
#include "base/clib/SafeFormat.h"
#include "net/transport/skep/SkepCliModel.h"
#include "net/transport/skep/SkepClient.h"
#include "net/transport/skep/SkepPeer.h"

namespace {

constexpr size_t kMaxErrInfo = kJobErrInfoSize - 1;

}  // namespace

CSkepJob::CSkepJob(CSkepCliModel* pModel, int nJobType, int nFlags, DWORD_PTR nUserValue)
    : m_nRef(1),
      m_pClient(nullptr),
      m_pPeer(nullptr),
      m_nJobType(nJobType),
      m_nFlags(nFlags),
      m_nUserValue(nUserValue),
      m_nErrType(0),
      m_nErrCode(0),
      ErrInfo{},
      m_pEvent(nullptr),
      m_nCompletions(0),
      m_nDelivered(0) {
    m_pCliModel = pModel;
    if (m_nFlags & SKEPJOB_SYNC) {
        m_nFlags &= ~SKEPJOB_ASYNC;
        m_pEvent = new CSingleEvent();
    }
    if (m_nFlags & SKEPJOB_ASYNC) ++m_nRef;
}

CSkepJob::~CSkepJob() {
    delete m_pEvent;
    if (m_pClient != nullptr) m_pClient->Release(nullptr, 0);
    if (m_pPeer != nullptr) m_pPeer->Release(nullptr, 0);
}

void CSkepJob::Delete() {
    delete this;
}

LONG CSkepJob::AddRef(const char*, int) {
    return ++m_nRef;
}

LONG CSkepJob::Release(const char*, int) {
    LONG nRef = --m_nRef;
    if (nRef == 0) Delete();
    return nRef;
}

void CSkepJob::Reset(CSkepCliModel* pModel, int nJobType, int nFlags, DWORD_PTR nUserValue) {
    bool bWasAsync = (m_nFlags & SKEPJOB_ASYNC) != 0;
    m_pCliModel = pModel;
    m_nJobType = nJobType;
    m_nFlags = nFlags;
    m_nUserValue = nUserValue;
    m_nErrType = 0;
    m_nErrCode = 0;
    std::memset(ErrInfo, 0, sizeof(ErrInfo));
    m_nCompletions = 0;
    m_nDelivered = 0;
    bool bAsync = (m_nFlags & SKEPJOB_ASYNC) != 0;
    if (bAsync && !bWasAsync) AddRef(nullptr, 0);
    if (!bAsync && bWasAsync) Release(nullptr, 0);
}

void CSkepJob::SetFlags(int nClear, int nSet) {
    nClear &= ~SKEPJOB_SYNC;
    nSet &= ~SKEPJOB_SYNC;
    int nOld = m_nFlags;
    m_nFlags = (nOld & ~nClear) | nSet;
    bool bWasAsync = (nOld & SKEPJOB_ASYNC) != 0;
    bool bAsync = (m_nFlags & SKEPJOB_ASYNC) != 0;
    if (bAsync && !bWasAsync) AddRef(nullptr, 0);
    if (!bAsync && bWasAsync) Release(nullptr, 0);
}

void CSkepJob::SetCaller(CSkepClient* pClient, CSkepPeer* pPeer) {
    if (pClient != nullptr) pClient->AddRef(nullptr, 0);
    if (pPeer != nullptr) pPeer->AddRef(nullptr, 0);
    if (m_pClient != nullptr) m_pClient->Release(nullptr, 0);
    if (m_pPeer != nullptr) m_pPeer->Release(nullptr, 0);
    m_pClient = pClient;
    m_pPeer = pPeer;
    if (pClient != nullptr) {
        m_nId = pClient->m_nId.load();
    } else if (pPeer != nullptr) {
        m_nId = pPeer->m_nId.load();
    }
}

void CSkepJob::FormatV(int nType, int nCode, const char* pszFormat, va_list args) {
    m_nErrType = nType;
    m_nErrCode = nCode;
    if (pszFormat == nullptr) {
        ErrInfo[0] = '\0';
        return;
    }
    // The bytes past the limit show whether the last character kept is
    // whole: a peer's long message is cut between characters, never inside
    // one, so that it still converts. Formatted apart, so that the job's own
    // text may be an argument.
    char szText[kMaxErrInfo + clib::kGbMaxCharBytes];
    clibSafeVSprintf(szText, static_cast<int>(sizeof(szText)), pszFormat, args);
    clib::GbkCopyText(ErrInfo, sizeof(ErrInfo), szText, std::strlen(szText));
}

void CSkepJob::SetErrorInfoV(int nType, int nCode, const char* pszFormat, va_list args) {
    FormatV(nType, nCode, pszFormat, args);
}

void CSkepJob::SetErrorInfo(int nType, int nCode, const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(nType, nCode, pszFormat, args);
    va_end(args);
}

bool CSkepJob::BeginCompletion() {
    int nExpected = 0;
    return m_nCompletions.compare_exchange_strong(nExpected, 1);
}

void CSkepJob::FinishCompletion() {
    if (m_pCliModel != nullptr) {
        m_pCliModel->CompleteJob(this);
    } else {
        Deliver();
    }
}

void CSkepJob::CompleteCommError(int nCode, const char* pszFormat, ...) {
    if (!BeginCompletion()) return;
    va_list args;
    va_start(args, pszFormat);
    FormatV(SKEPE_JOB, nCode, pszFormat, args);
    va_end(args);
    FinishCompletion();
}

void CSkepJob::CompleteEx(int nType, int nCode, const char* pszFormat, ...) {
    if (!BeginCompletion()) return;
    va_list args;
    va_start(args, pszFormat);
    FormatV(nType, nCode, pszFormat, args);
    va_end(args);
    FinishCompletion();
}

void CSkepJob::CompleteCode(int nCode, const char* pszFormat, ...) {
    if (!BeginCompletion()) return;
    va_list args;
    va_start(args, pszFormat);
    FormatV(0, nCode, pszFormat, args);
    va_end(args);
    FinishCompletion();
}

void CSkepJob::CompleteOK(const char* pszFormat, ...) {
    if (!BeginCompletion()) return;
    va_list args;
    va_start(args, pszFormat);
    FormatV(0, 0, pszFormat, args);
    va_end(args);
    FinishCompletion();
}

void CSkepJob::Complete() {
    if (!BeginCompletion()) return;
    FinishCompletion();
}

void CSkepJob::Deliver() {
    m_nDelivered = 1;
    AddRef(nullptr, 0);
    if (m_nFlags & SKEPJOB_ASYNC) {
        if (m_pCliModel != nullptr) m_pCliModel->OnAsyncJobCompleted(this);
        m_nFlags &= ~SKEPJOB_ASYNC;
        Release(nullptr, 0);  // the extra reference of an asynchronous job
    } else {
        if (m_pCliModel != nullptr) m_pCliModel->PostCompletedJob(this);
        if (m_pEvent != nullptr) m_pEvent->SetEvent(FALSE, 1);
    }
    Release(nullptr, 0);
}

BOOL CSkepJob::PostTrackedMessage(DWORD nCode, DWORD_PTR nParam1, DWORD_PTR nParam2) {
    if (m_pCliModel == nullptr) return FALSE;
    m_pCliModel->TrackJob(this);
    return m_pCliModel->PostCallerMessage(this, nCode, nParam1, nParam2);
}

BOOL CSkepJob::PostMessage(DWORD nCode, DWORD_PTR nParam1, DWORD_PTR nParam2) {
    if (m_pCliModel == nullptr) return FALSE;
    return m_pCliModel->PostCallerMessage(this, nCode, nParam1, nParam2);
}

BOOL CSkepJob::WaitDelivered(int nTimeoutMs) {
    return m_pEvent != nullptr && m_pEvent->WaitEvent(nTimeoutMs);
}
