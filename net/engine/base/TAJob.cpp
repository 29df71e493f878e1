#include "net/engine/base/TAJob.h"

#include <algorithm>
#include <cstring>

#include "base/clib/DateTime.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/base/TASkepJobQueue.h"
#include "net/transport/skep/SkepPeer.h"
#include "net/transport/skep/SkepTypes.h"

using qim::verav::CTASkepJobQueue;

TA_IMPLEMENT_RTCLASS_ABSTRACT(CTAJob, CRTObject)
TA_IMPLEMENT_RTCLASS(CTAOriginJob, CTAJob)

namespace {

bool FlagText(const char* psz) {
    return psz != nullptr && psz[0] == 'Y';
}

void CopyBytes(std::vector<BYTE>& copy, BYTE*& pData, int& nLength, const void* pSrc, int nSrc) {
    if (pSrc == nullptr || nSrc <= 0) return;
    const BYTE* p = static_cast<const BYTE*>(pSrc);
    copy.assign(p, p + nSrc);
    pData = copy.data();
    nLength = nSrc;
}

}  // namespace

void CTAJob::SetOption(const void* pData, int nLength) {
    CopyBytes(m_option, m_pOption, m_nOption, pData, nLength);
}

void CTAJob::SetBody(const void* pData, int nLength) {
    CopyBytes(m_body, m_pBody, m_nBody, pData, nLength);
}

void CTAJob::PointOption(BYTE* pData, int nLength) {
    std::vector<BYTE>().swap(m_option);
    m_pOption = pData;
    m_nOption = pData != nullptr ? nLength : 0;
}

void CTAJob::PointBody(BYTE* pData, int nLength) {
    std::vector<BYTE>().swap(m_body);
    m_pBody = pData;
    m_nBody = pData != nullptr ? nLength : 0;
}

CTAOriginJob::CTAOriginJob() : CSkepJob(nullptr, 0, 0, 0) {
    TALogPrintf(kTALogDebug, "CTAOriginJob(),0x%p", static_cast<void*>(this));
}

CTAOriginJob::~CTAOriginJob() {
    TALogPrintf(kTALogDebug, "~CTAOriginJob(),0x%p", static_cast<void*>(this));
    if (m_pJobQueue != nullptr) m_pJobQueue->DelRef();
}

void CTAOriginJob::DelayConstruct(CTAEngineBase* pEngine, CTAClient* pClient, int nJobType,
                                  int nFlags, DWORD_PTR nUserValue) {
    SetJobType(nJobType);
    m_pEngine = pEngine;
    Reset(pEngine, 0, nFlags, nUserValue);
    if (pClient == nullptr) return;
    SetCaller(pClient, pClient->HoldPeer(nullptr).Get());
    m_nJobTimeout = pClient->GetJobTimeOut();
}

void CTAOriginJob::SetJobQueue(CTASkepJobQueue* pQueue) {
    if (pQueue == nullptr) return;
    pQueue->AddRef();
    if (m_pJobQueue != nullptr) m_pJobQueue->DelRef();
    m_pJobQueue = pQueue;
    m_strQueueName = pQueue->GetName();
    m_bQueueMerge = pQueue->IsMerge();
    m_bHasQueue = true;
}

CTAClient* CTAOriginJob::GetTAClient() const {
    return dynamic_cast<CTAClient*>(GetClient());
}

void CTAOriginJob::Delete() {
    // Pooled jobs go back to their pool; a job never bound to an engine has
    // no pool to return to.
    if (m_pEngine != nullptr) m_pEngine->FreeRTObject(static_cast<CTAJob*>(this));
}

void CTAOriginJob::_release() {
    TALogPrintf(kTALogDebug, "%s::_release() 0x%p, refcount=%u", ClassName(),
                static_cast<void*>(this), static_cast<unsigned>(m_nRef.load()));
    CSkepJob::Release(nullptr, 0);
}

void CTAOriginJob::SetErrText(const char* pszText) {
    // The job's own cut: a long text ends between two characters.
    SetErrorInfo(m_nErrType, m_nErrCode, "%s", pszText != nullptr ? pszText : "");
}

void CTAOriginJob::_set(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return;
    if (std::strcmp(pszKey, "ErrCode") == 0) {
        m_nErrCode = va_arg(args, int);
    } else if (std::strcmp(pszKey, "ErrType") == 0) {
        m_nErrType = va_arg(args, int);
    } else if (std::strcmp(pszKey, "ErrInfo") == 0) {
        SetErrText(va_arg(args, const char*));
    } else if (std::strcmp(pszKey, "Composite") == 0) {
        m_bComposite = FlagText(va_arg(args, const char*));
    } else if (std::strcmp(pszKey, "Oneway") == 0) {
        m_bOneway = FlagText(va_arg(args, const char*));
    } else if (std::strcmp(pszKey, "Compress") == 0) {
        m_bCompress = FlagText(va_arg(args, const char*));
    } else if (std::strcmp(pszKey, "NoEncrypt") == 0) {
        m_bNoEncrypt = FlagText(va_arg(args, const char*));
    } else if (std::strcmp(pszKey, "AddRef") == 0) {
        LONG n = CSkepJob::AddRef(nullptr, 0);
        TALogPrintf(kTALogDebug, "%s::AddRefJobInstance() 0x%p, refcount=%u", ClassName(),
                    static_cast<void*>(this), static_cast<unsigned>(n));
    } else if (std::strcmp(pszKey, "JobTimeOut") == 0) {
        m_nJobTimeout = va_arg(args, int);
    } else if (std::strcmp(pszKey, "Sensitive") == 0) {
        // Only ever switched on: a credential never becomes loggable.
        if (va_arg(args, int) != 0) m_bSensitive = true;
    } else if (std::strcmp(pszKey, "Option") == 0) {
        const void* p = va_arg(args, const void*);
        SetOption(p, va_arg(args, int));
    } else if (std::strcmp(pszKey, "Body") == 0) {
        const void* p = va_arg(args, const void*);
        SetBody(p, va_arg(args, int));
    } else if (std::strcmp(pszKey, "JobType") == 0) {
        SetJobType(va_arg(args, int));
    } else if (std::strcmp(pszKey, "JobDataString") == 0) {
        SetJobDataString(va_arg(args, const char*));
    } else {
        TALogPrintf(kTALogDebug, "CTAJob::_set, 0x%p, %s", static_cast<void*>(this), pszKey);
    }
}

void CTAOriginJob::_get(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return;
    if (std::strcmp(pszKey, "ErrCode") == 0) {
        if (int* p = va_arg(args, int*)) *p = m_nErrCode;
    } else if (std::strcmp(pszKey, "ErrType") == 0) {
        if (int* p = va_arg(args, int*)) *p = m_nErrType;
    } else if (std::strcmp(pszKey, "ErrInfo") == 0) {
        if (const char** p = va_arg(args, const char**)) *p = ErrInfo;
    } else if (std::strcmp(pszKey, "JobFlag") == 0) {
        if (int* p = va_arg(args, int*)) *p = m_nFlags;
    } else if (std::strcmp(pszKey, "JobData") == 0) {
        if (DWORD_PTR* p = va_arg(args, DWORD_PTR*)) *p = m_nUserValue;
    } else if (std::strcmp(pszKey, "ObjClsName") == 0) {
        if (const char** p = va_arg(args, const char**)) *p = ClassName();
    } else if (std::strcmp(pszKey, "Engine") == 0) {
        qim::verav::IEngine** p = va_arg(args, qim::verav::IEngine**);
        if (p != nullptr && m_pEngine != nullptr) *p = m_pEngine->GetFacade();
    } else if (std::strcmp(pszKey, "Client") == 0) {
        qim::verav::IClient** p = va_arg(args, qim::verav::IClient**);
        CTAClient* pClient = GetTAClient();
        if (p != nullptr && pClient != nullptr) *p = pClient;
    } else if (std::strcmp(pszKey, "Option") == 0) {
        const BYTE** pp = va_arg(args, const BYTE**);
        int* pn = va_arg(args, int*);
        if (pp != nullptr) *pp = m_pOption;
        if (pn != nullptr) *pn = m_nOption;
    } else if (std::strcmp(pszKey, "Body") == 0) {
        const BYTE** pp = va_arg(args, const BYTE**);
        int* pn = va_arg(args, int*);
        if (pp != nullptr) *pp = m_pBody;
        if (pn != nullptr) *pn = m_nBody;
    } else if (std::strcmp(pszKey, "FragNo") == 0) {
        if (int* p = va_arg(args, int*)) *p = m_nFragNo;
    } else if (std::strcmp(pszKey, "JobType") == 0) {
        if (int* p = va_arg(args, int*)) *p = CTAJob::m_nJobType;
    } else if (std::strcmp(pszKey, "JobDataString") == 0) {
        if (const char** p = va_arg(args, const char**)) *p = m_strJobData.Str();
    } else {
        TALogPrintf(kTALogDebug, "CTAJob::_get, 0x%p, %s", static_cast<void*>(this), pszKey);
    }
}

void CTAOriginJob::Execute() {
    CTAClient* pClient = GetTAClient();
    TALogPrintf(kTALogDebug, "%s::Execute() 0x%p, 0x%p", ClassName(),
                static_cast<void*>(static_cast<qim::verav::IClient*>(pClient)),
                static_cast<void*>(ToIJob()));
    CTASkepJobQueue* pQueue = m_pJobQueue;
    m_pJobQueue = nullptr;  // the reference stays with this call until it returns
    if (pQueue != nullptr && !pQueue->BeginSyncCall(this)) {
        CompleteEx(kTAErrClient, kTACodeNotAllowed, "%s", kTATextNotAllowed);
        pQueue->DelRef();
        return;
    }
    if (!PostTrackedMessage(kTAMsgExecute, 0, 0)) {
        // No record for the message (the pools at their memory cap): the job
        // ends now instead of waiting for a time-out that could not be
        // posted either.
        CompleteEx(kTAErrClient, kTACodeNoTransaction, "%s", kTATextNoTransaction);
    }
    if (pQueue != nullptr) {
        TALogPrintf(kTALogDebug, "%s::Execute() SYNC CALL", ClassName());
        if (pQueue->IsSync()) pQueue->WaitSyncCall();
        pQueue->DelRef();
    }
}

void CTAOriginJob::Cancel() {
    PostMessage(kTAMsgCancel, 0, 0);
}

void CTAOriginJob::OnTimeout() {
    PostMessage(kTAMsgTimeout, 0, 0);
}

void CTAOriginJob::DropCutConnection() {
    // Later answers would be read as the rest of the cut packet and every
    // later call would time out: the next call reconnects instead. Only a
    // packet held partly for a second counts as cut; one that came in a
    // read moments ago (another call's answer, as often on a busy
    // connection) is read on, and the calls in flight keep their connection.
    constexpr int64_t kCutPacketMs = 1000;
    CSkepPeer* pPeer = GetPeer();
    if (pPeer != nullptr && pPeer->IsReceivingPacket(kCutPacketMs)) {
        TALogPrintf(kTALogDebug, "%s: answer cut by the time-out, connection dropped", ClassName());
        pPeer->Close(kTAErrClient, kTACodeCutAnswer, nullptr, FALSE);
    }
}

void CTAOriginJob::GetJobDesc(TClibStr& strDesc) {
    char szDesc[32];
    clibSafeSprintf(szDesc, sizeof(szDesc), "0x%p", static_cast<void*>(this));
    strDesc = szDesc;
}

bool CTAOriginJob::CheckConnection(bool bClientHook) {
    CTAClient* pClient = GetTAClient();
    if (pClient != nullptr) {
        const platform::TCountedRef<CSkepPeer> current = pClient->HoldPeer(nullptr);
        if (current && current.Get() != GetPeer()) SetCaller(pClient, current.Get());
    }
    if (!m_bNeedConnection && GetPeer() != nullptr && pClient != nullptr &&
        pClient->GetState() == kTAStateConnected) {
        CompleteEx(kTAErrClient, kTACodeConnected, "%s", kTATextConnected);
        return false;
    }
    if (m_bNeedConnection && GetPeer() == nullptr &&
        !(bClientHook && pClient != nullptr && pClient->IsPeerless())) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTATextNotConnected);
        return false;
    }
    return true;
}

void CTAOriginJob::OnMessage(BOOL bFlag, DWORD nCode, DWORD_PTR nParam1, DWORD_PTR nParam2) {
    if (bFlag || IsCompleted()) return;
    if (!CheckConnection(true)) return;
    switch (nCode) {
        case kTAMsgTimeout:
            OnJobTimeOut();
            DropCutConnection();
            CompleteEx(kTAErrClient, kTACodeTimedOut, "%s", kTATextTimedOut);
            break;
        case kTAMsgCancel:
            OnCancel();
            CompleteEx(kTAErrClient, kTACodeCancelled, "%s", kTATextCancelled);
            break;
        case kTAMsgExecute:
            m_tStart = clibGetTimeMs();
            OnExecute();
            OnExecuted();
            break;
        default:
            OnUserMessage(FALSE, nCode, nParam1, nParam2);
            break;
    }
}

void CTAOriginJob::OnUserMessage(BOOL, DWORD, DWORD_PTR, DWORD_PTR) {}

void CTAOriginJob::OnTransaction(IThdCtx*, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    if (IsCompleted()) return;
    if (!CheckConnection(false)) return;
    OnAnswer(pPeer, pTrans);
    if (m_bAnswerDone) CompleteOK("%s", "");
}

bool CTAOriginJob::CheckTransaction(SKEP_TRANSACTION* pTrans, int* pnType, int* pnCode,
                                    char* pszText, int nSize) {
    if (pTrans != nullptr && pTrans->nState == SKEPS_DONE) return true;
    int nType = pTrans != nullptr ? static_cast<int>(pTrans->nErrType) : kTAErrClient;
    int nCode = pTrans != nullptr ? static_cast<int>(pTrans->nErrCode) : 0;
    if (pnType != nullptr) *pnType = nType;
    if (pnCode != nullptr) *pnCode = nCode;
    if (pszText != nullptr && nSize > 0) {
        clibSafeSprintf(pszText, nSize, kTATextTransport, nType, nCode);
    }
    return false;
}

void CTAOriginJob::CompleteTransactionError(SKEP_TRANSACTION* pTrans) {
    int nType = 0, nCode = 0;
    char szText[kJobErrInfoSize];
    CheckTransaction(pTrans, &nType, &nCode, szText, sizeof(szText));
    CompleteEx(nType, nCode, "%s", szText);
}

void CTAOriginJob::OnAnswer(CSkepPeer*, SKEP_TRANSACTION* pTrans) {
    if (!CheckTransaction(pTrans, nullptr, nullptr, nullptr, 0)) {
        CompleteTransactionError(pTrans);
        return;
    }
    m_bAnswerDone = true;
}

void CTAOriginJob::OnServerTransaction(SKEP_TRANSACTION* pTrans, SKEP_MSG* pAnswer) {
    if (pAnswer != nullptr) m_wLastCmd = pAnswer->wPacket;
    if (!CheckTransaction(pTrans, nullptr, nullptr, nullptr, 0)) {
        CompleteTransactionError(pTrans);
        return;
    }
    CompleteOK("%s", "");
}

// CTABinaryJob.

TA_IMPLEMENT_RTCLASS(CTABinaryJob, CTAOriginJob)

CTABinaryJob::CTABinaryJob() {
    TALogPrintf(kTALogDebug, "CTABinaryJob(),0x%p", static_cast<void*>(this));
}

CTABinaryJob::~CTABinaryJob() {
    TALogPrintf(kTALogDebug, "~CTABinaryJob(),0x%p", static_cast<void*>(this));
    if (m_pAnswers != nullptr && m_pCliModel != nullptr) m_pCliModel->FreeMsgChain(&m_pAnswers);
}

void CTABinaryJob::_set(const char* pszKey, va_list args) {
    if (pszKey != nullptr && std::strcmp(pszKey, "JobNotify") == 0) {
        PFN_TAJOBNOTIFY pfn = va_arg(args, PFN_TAJOBNOTIFY);
        void* pValue = va_arg(args, void*);
        if (m_pfnNotify == nullptr && pfn != nullptr) {
            m_pfnNotify = pfn;
            m_pNotifyValue = pValue;
        }
        return;
    }
    CTAOriginJob::_set(pszKey, args);
}

void CTABinaryJob::_get(const char* pszKey, va_list args) {
    if (pszKey != nullptr && std::strcmp(pszKey, "LastCmdNo") == 0) {
        if (WORD* p = va_arg(args, WORD*)) *p = m_wLastCmd;
        return;
    }
    CTAOriginJob::_get(pszKey, args);
}

void CTABinaryJob::OnExecuted() {
    PointOption(nullptr, 0);
    PointBody(nullptr, 0);
}

CTABinaryJob::Request CTABinaryJob::BuildRequest(CTAPeer* pPeer, WORD wCommand,
                                                 TACipherMode eCipherMode, const void* pOption,
                                                 DWORD nOption, DWORD nBody) {
    Request request;
    SKEP_TRANSACTION* pTrans =
        pPeer->NewRequest(0, wCommand, kTARequestBufferClass, nOption, eCipherMode);
    if (pTrans == nullptr) {
        request.eFault = RequestFault::kNoTransaction;
        return request;
    }
    BYTE *pArea = nullptr, *pBody = nullptr;
    DWORD nRoom = 0, nCapacity = 0;
    if (!LocateRequest(pPeer, pTrans->m_pReqMsg, &pArea, &nRoom, &pBody, &nCapacity) ||
        (nOption > 0 && (pArea == nullptr || nRoom < nOption))) {
        request.eFault = RequestFault::kOptionRoom;
    } else if (pBody == nullptr || nBody > std::min(nCapacity, kTARequestBodyLimit)) {
        request.eFault = RequestFault::kBodyRoom;
    }
    if (request.eFault != RequestFault::kNone) {
        pPeer->FreeTransaction(pTrans);
        return request;
    }
    if (nOption > 0) std::memcpy(pArea, pOption, nOption);
    SetRequestLength(pTrans, pBody, nBody);
    request.pTrans = pTrans;
    request.pBody = pBody;
    return request;
}

BYTE* CTABinaryJob::RequestBody(CTAPeer* pPeer, SKEP_TRANSACTION* pTrans, DWORD nNeeded,
                                BYTE** ppOption, DWORD* pnOption) {
    BYTE *pOption = nullptr, *pBody = nullptr;
    DWORD nOption = 0, nCapacity = 0;
    if (!LocateRequest(pPeer, pTrans->m_pReqMsg, &pOption, &nOption, &pBody, &nCapacity) ||
        pBody == nullptr || nCapacity < nNeeded) {
        pPeer->FreeTransaction(pTrans);
        return nullptr;
    }
    if (ppOption != nullptr) *ppOption = pOption;
    if (pnOption != nullptr) *pnOption = nOption;
    return pBody;
}

bool CTABinaryJob::LocateRequest(CTAPeer* pPeer, SKEP_MSG* pRequest, BYTE** ppOption,
                                 DWORD* pnOption, BYTE** ppBody, DWORD* pnCapacity) {
    if (pPeer == nullptr || pRequest == nullptr || pRequest->m_pBuf == nullptr) return false;
    DWORD nHeader = 0, nOption = 0;
    BYTE* pBody = nullptr;
    if (!CTAFamily::LocateRequest(static_cast<int>(pPeer->GetFamily()), pRequest->m_pBuf,
                                  pRequest->nCapacity, &nHeader, &nOption, &pBody)) {
        return false;
    }
    if (ppOption != nullptr) *ppOption = nOption > 0 ? pRequest->m_pBuf + nHeader : nullptr;
    if (pnOption != nullptr) *pnOption = nOption;
    if (ppBody != nullptr) *ppBody = pBody;
    if (pnCapacity != nullptr) *pnCapacity = pRequest->nCapacity - nHeader - nOption;
    return true;
}

bool CTABinaryJob::DecodeAndCheck(SKEP_TRANSACTION* pTrans, CTAPeer* pPeer, SKEP_MSG* pAnswer,
                                  int* pnType, int* pnCode, char* pszText, int nSize) {
    if (pAnswer == nullptr) return true;
    if (pPeer == nullptr || !pPeer->DecodeAnswer(pTrans, pAnswer)) {
        if (pnType != nullptr) *pnType = kTAErrClient;
        if (pnCode != nullptr) *pnCode = kTACodeUnpack;
        if (pszText != nullptr && nSize > 0) clibSafeSprintf(pszText, nSize, "%s", kTATextUnpack);
        return false;
    }
    WORD wExpected =
        pTrans != nullptr && pTrans->m_pReqMsg != nullptr ? pTrans->m_pReqMsg->wPacket : 0;
    return CTAFamily::CheckAnswer(static_cast<int>(pPeer->GetFamily()), wExpected, pAnswer->m_pBuf,
                                  pAnswer->nLength, pnType, pnCode, pszText, nSize);
}

bool CTABinaryJob::SendTransaction(SKEP_TRANSACTION* pTrans, CTAPeer* pPeer, WORD wExtraFlags) {
    CLIB_VERIFY_TEXT(pPeer != nullptr, "pPeer!=NULL");
    if (pPeer == nullptr || pTrans == nullptr) return false;
    qim::verav::IClient* pClient = GetTAClient();
    TALogPrintf(kTALogTrace, "\xb7\xa2\xcb\xcd\xd7\xf7\xd2\xb5 %s, 0x%p, 0x%p, tid:%u",  // 发送作业
                ClassName(), static_cast<void*>(pClient), static_cast<void*>(ToIJob()),
                static_cast<unsigned>(pTrans->nTransId));
    SKEP_MSG* pRequest = pTrans->m_pReqMsg;
    if (pRequest != nullptr) {
        BYTE* pOption = nullptr;
        DWORD nOption = 0;
        LocateRequest(pPeer, pRequest, &pOption, &nOption, nullptr, nullptr);
        TALogPrintf(kTALogTrace, "Job %s, Option len=%u", ClassName(),
                    static_cast<unsigned>(nOption));
        if (!IsSensitive()) TALogHex(kTALogTrace, pOption, nOption);
        TALogPrintf(kTALogTrace, "Job %s, Data len=%u", ClassName(),
                    static_cast<unsigned>(m_nBody));
        if (!IsSensitive()) TALogHex(kTALogTrace, m_pBody, static_cast<size_t>(m_nBody));
        m_wExpectedCmd = pRequest->wPacket;
    } else {
        TALogPrintf(kTALogDebug, "pTransaction or m_pReqMsg is NULL, pTransaction=0x%p",
                    static_cast<void*>(pTrans));
    }
    WORD wFlags = 0;
    if (m_bComposite) wFlags |= SKEPF_STEPWISE;
    if (m_bOneway) wFlags |= SKEPF_NO_ANSWER;
    if (m_bCompress) wFlags |= SKEPF_COMPRESS;
    if (m_bNoEncrypt) wFlags |= SKEPF_NO_ENCRYPT;
    pTrans->wFlags = static_cast<WORD>(wFlags | wExtraFlags);
    return pPeer->SendRequest(pTrans, this) != FALSE;
}

void CTABinaryJob::KeepFragment(const BYTE* pOption, DWORD nOption, const BYTE* pBody,
                                DWORD nBody) {
    if (m_keptOption.empty() && pOption != nullptr && nOption > 0)
        m_keptOption.assign(pOption, pOption + nOption);
    if (nBody > 0) m_keptBody.insert(m_keptBody.end(), pBody, pBody + nBody);
}

bool CTABinaryJob::LocateFragment(CTAPeer* pPeer, SKEP_MSG* pMsg, BYTE** ppOption, DWORD* pnOption,
                                  BYTE** ppBody, DWORD* pnBody) {
    *ppOption = *ppBody = nullptr;
    *pnOption = *pnBody = 0;
    return pPeer != nullptr && pMsg != nullptr &&
           CTAFamily::LocateAnswer(static_cast<int>(pPeer->GetFamily()), pMsg->m_pBuf,
                                   pMsg->nLength, pnOption, pnBody, ppOption, ppBody);
}

void CTABinaryJob::KeepAndShowFragment(CTAPeer* pPeer, SKEP_MSG* pMsg, const char* pszJob) {
    DWORD nOption = 0, nBody = 0;
    BYTE *pOption = nullptr, *pBody = nullptr;
    if (!LocateFragment(pPeer, pMsg, &pOption, &nOption, &pBody, &nBody)) return;
    m_nFragNo = static_cast<int>(pMsg->nStep);
    TALogPrintf(kTALogDebug, "%s<0x%p>:\tRecv Fragment=%d, Data Size=%u", pszJob,
                static_cast<void*>(this), m_nFragNo, static_cast<unsigned>(nBody));
    KeepFragment(pOption, nOption, pBody, nBody);
    // The callback reads the body joined so far.
    m_keptBody.push_back(0);
    m_pBody = m_keptBody.data();
    m_nBody = static_cast<int>(m_keptBody.size()) - 1;
    m_keptBody.pop_back();
}

void CTABinaryJob::KeepAnswerAndFreePackets() {
    // The zero stays behind the data in the buffer but not in its size, as
    // later fragments of the same answer are appended at its place.
    m_keptBody.push_back(0);
    m_pBody = m_keptBody.data();
    m_nBody = static_cast<int>(m_keptBody.size()) - 1;
    m_keptBody.pop_back();
    m_pOption = m_keptOption.empty() ? nullptr : m_keptOption.data();
    m_nOption = static_cast<int>(m_keptOption.size());
    if (m_pAnswers != nullptr && m_pCliModel != nullptr) {
        m_pCliModel->FreeMsgChain(&m_pAnswers);
        m_pFirstAnswer = nullptr;
        m_pProcessed = nullptr;
    }
}

void CTABinaryJob::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    if (!CheckTransaction(pTrans, nullptr, nullptr, nullptr, 0)) {
        CompleteTransactionError(pTrans);
        return;
    }
    CTAPeer* pPeer = dynamic_cast<CTAPeer*>(pSkepPeer);
    if (pPeer == nullptr) {
        CompleteEx(kTAErrClient, kTACodeUnpack, "%s", kTATextUnpack);
        return;
    }
    // A chain of packets: appended whole (AppendMsg takes one packet).
    SKEP_MSG** ppTail = &m_pAnswers;
    while (*ppTail != nullptr)
        ppTail = &(*ppTail)->pNext;
    *ppTail = pPeer->TakeCompleteMessages(pTrans, FALSE);
    SKEP_MSG* pMsg = m_pProcessed != nullptr ? m_pProcessed->pNext : m_pAnswers;
    for (; pMsg != nullptr; pMsg = pMsg->pNext) {
        int nType = 0, nCode = 0;
        char szText[kJobErrInfoSize] = "";
        if (!DecodeAndCheck(pTrans, pPeer, pMsg, &nType, &nCode, szText, sizeof(szText))) {
            CompleteEx(nType, nCode, "%s", szText);
            return;
        }
        if (m_pFirstAnswer == nullptr) {
            DWORD nOption = 0, nBody = 0;
            BYTE *pOption = nullptr, *pBody = nullptr;
            if (!CTAFamily::LocateAnswer(static_cast<int>(pPeer->GetFamily()), pMsg->m_pBuf,
                                         pMsg->nLength, &nOption, &nBody, &pOption, &pBody) ||
                pBody + nBody >= pMsg->m_pBuf + pMsg->nCapacity) {
                CompleteEx(kTAErrClient, kTACodeUnpack, "%s", kTATextUnpack);
                return;
            }
            m_pFirstAnswer = pMsg;
            PointOption(pOption, static_cast<int>(nOption));
            PointBody(pBody, static_cast<int>(nBody));
            pBody[nBody] = 0;  // the body reads as a text too
        }
        m_pProcessed = pMsg;
        if (OnFragment(pPeer, pMsg) && m_pfnNotify != nullptr)
            m_pfnNotify(ToIJob(), m_pNotifyValue);
        if (IsCompleted()) return;
        if (pMsg->nStep >= kTALastFragment) {
            m_bAnswerDone = true;
            m_wLastCmd = pMsg->wPacket;
            return;
        }
    }
}
