#include "net/engine/TATimeJobs.h"

#include <cstring>
#include <ctime>

#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TALog.h"

TA_IMPLEMENT_RTCLASS(CTAJob_Time, CTAOriginJob)
TA_IMPLEMENT_RTCLASS(CTAJob_Null, CTAOriginJob)

namespace {
// 加入时间链失败
constexpr char kTextChainFailed[] = "\xbc\xd3\xc8\xeb\xca\xb1\xbc\xe4\xc1\xb4\xca\xa7\xb0\xdc";
}  // namespace

CTAJob_Time::CTAJob_Time() {
    TALogPrintf(kTALogDebug, "CTAJob_Time(),0x%p", static_cast<void*>(this));
}

CTAJob_Time::~CTAJob_Time() {
    TALogPrintf(kTALogDebug, "~CTAJob_Time(),0x%p", static_cast<void*>(this));
}

void CTAJob_Time::_set(const char* pszKey, va_list args) {
    if (pszKey != nullptr && std::strcmp(pszKey, "Time") == 0) {
        m_nDuration = va_arg(args, int);
        return;
    }
    CTAOriginJob::_set(pszKey, args);
}

void CTAJob_Time::Execute() {
    m_nStart = static_cast<int64_t>(std::time(nullptr));
    if (m_pEngine == nullptr || !m_pEngine->AddTimerJob(this)) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTextChainFailed);
    }
}

void CTAJob_Time::Cancel() {
    // The completion counter decides: either the chain delivers the job at
    // its tick, or the cancel completes it here; the chain then only drops
    // its reference.
    OnCancel();
    CompleteEx(kTAErrClient, kTACodeCancelled, "%s", kTATextCancelled);
}

CTAJob_Null::CTAJob_Null() {
    m_nErrType = kTAErrClient;
    TALogPrintf(kTALogDebug, "CTAJob_Null(),0x%p", static_cast<void*>(this));
}

CTAJob_Null::~CTAJob_Null() {
    TALogPrintf(kTALogDebug, "~CTAJob_Null(),0x%p", static_cast<void*>(this));
}

void CTAJob_Null::DelayConstruct(CTAEngineBase* pEngine, CTAClient* pClient, int nJobType,
                                 int nFlags, DWORD_PTR nUserValue) {
    CTAOriginJob::DelayConstruct(pEngine, pClient, nJobType, nFlags, nUserValue);
    m_nErrType = kTAErrClient;
}

void CTAJob_Null::_set(const char* pszKey, va_list args) {
    if (pszKey != nullptr && std::strcmp(pszKey, "StringData") == 0) {
        m_strData = va_arg(args, const char*);
        return;
    }
    CTAOriginJob::_set(pszKey, args);
}

void CTAJob_Null::_get(const char* pszKey, va_list args) {
    if (pszKey != nullptr && std::strcmp(pszKey, "StringData") == 0) {
        if (const char** p = va_arg(args, const char**)) *p = m_strData.Str();
        return;
    }
    CTAOriginJob::_get(pszKey, args);
}

void CTAJob_Null::Execute() {
    // One delivery only: a later Cancel finds the job complete.
    if (!BeginCompletion() || m_pEngine == nullptr) return;
    m_pEngine->PostCompletionJobNoFilter(this);
}
