#include "net/engine/families/TATc50Jobs.h"

#include <cstdio>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/DateTime.h"
#include "base/sys/Lock.h"
#include "data/ix/IXCommon.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/families/TAClient5X.h"
#include "net/engine/families/TAFamilyShared.h"
#include "net/engine/families/TATc50Mobix.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcErrors.h"
#include "net/trading/TcParameterSet.h"
#include "net/trading/TcPeer.h"
#include "net/trading/TcSessionProfile.h"

TA_IMPLEMENT_RTCLASS(CTAJob_TC50, CTAJob)
TA_IMPLEMENT_RTCLASS(CTAJob_TC50_Login, CTAJob_TC50)
TA_IMPLEMENT_RTCLASS(CTAJob_TC50_RawCall, CTAJob_TC50)
TA_IMPLEMENT_RTCLASS(CTAJob_TC50_SimpCall, CTAJob_TC50)
TA_IMPLEMENT_RTCLASS(CTAJob_TC50_FuncCall, CTAJob_TC50)
TA_IMPLEMENT_RTCLASS(CTAJob_TC50_MultiPageCall, CTAJob_TC50)
// The base record of the login's mobile form is the family's, as for every
// class here.
TA_IMPLEMENT_RTCLASS(CTAJob_TC50_Login_MOBIX, CTAJob_TC50)
TA_IMPLEMENT_RTCLASS(CTAJob_TC50_SimpCall_MOBIX, CTAJob_TC50)
TA_IMPLEMENT_RTCLASS(CTAJob_TC50_MOBIX, CTAJob_TC50)
TA_IMPLEMENT_RTCLASS(CTAJob_TC50_MultiPageMOBIX, CTAJob_TC50)

namespace {

using tafamily::IsKey;

constexpr int kCodeNoTcApi = 10003;
constexpr char kTextNoTcApi[] = "TCAPI \xc3\xbb\xd3\xd0\xc6\xf4\xd3\xc3";  // TCAPI 没有启用
constexpr char kTextBadPacket[] =
    "\xca\xfd\xbe\xdd\xb0\xfc\xb4\xed\xce\xf3\xa1\xa3";  // 数据包错误。
// 发送作业 %s, 0x%p, 0x%p[0x%p, 0x%p], tid:%u
constexpr char kLogSend[] = "\xb7\xa2\xcb\xcd\xd7\xf7\xd2\xb5 %s, 0x%p, 0x%p[0x%p, 0x%p], tid:%u";
constexpr int kSecretSize = 64;
constexpr WORD kRawCallCommand = 3012;
// Job flags of the caller that go into every request.
constexpr int kJobFlagCompress = 0x20;
constexpr int kJobFlagNoEncrypt = 0x40;

}  // namespace

// --- CTAJob_TC50 -------------------------------------------------------------------

CTAJob_TC50::CTAJob_TC50() : CTAJob_TC50(0) {
    TALogPrintf(kTALogDebug, "CTAJob_TC50(),0x%p", static_cast<void*>(this));
}

CTAJob_TC50::CTAJob_TC50(WORD wFuncID)
    : CTcJob(nullptr, 0, 0, wFuncID, 0, nullptr, 0, kTcFlagNoRun) {
    // The first answer's dispatch and Run carry a login sequence on.
    m_nHold = 0;
}

CTAJob_TC50::~CTAJob_TC50() {
    TALogPrintf(kTALogDebug, "~CTAJob_TC50(),0x%p", static_cast<void*>(this));
    if (m_pTAClient != nullptr) m_pTAClient->CSkepClient::Release(nullptr, 0);
    m_pTAClient = nullptr;
}

void CTAJob_TC50::DelayConstruct(CTAEngineBase* pEngine, CTAClient* pClient, int nJobType,
                                 int nFlags, DWORD_PTR nUserValue) {
    SetJobType(nJobType);
    m_pEngine = pEngine;
    Reset(pEngine, kTcJobFuncCall, nFlags, nUserValue);
    auto* p5X = dynamic_cast<CTAClient5X*>(pClient);
    if (p5X == nullptr) return;
    p5X->CSkepClient::AddRef(nullptr, 0);
    m_pTAClient = p5X;
    CTcClient* pTcClient = p5X->GetTcClient();
    if (pTcClient == nullptr) return;
    // The trading part works on the client's session and its proxy peer.
    m_pModel = pTcClient->GetCliModel();
    m_pTcClient = pTcClient;
    m_dwJobSerial = m_pModel->NewJobSerial();
    SetCaller(pTcClient, p5X->GetProxyPeer());
    FollowConnection();
}

CTcPeerEx* CTAJob_TC50::Proxy() const {
    return m_pTAClient != nullptr ? m_pTAClient->GetProxyPeer() : nullptr;
}

bool CTAJob_TC50::FollowConnection() {
    if (m_pTAClient == nullptr) return false;
    const platform::TCountedRef<CSkepPeer> current = m_pTAClient->HoldPeer(nullptr);
    if (!current) return false;
    CTcPeerEx* pProxy = Proxy();
    if (pProxy != nullptr && !pProxy->IsEnginePeer(current.Get())) {
        pProxy->SetEnginePeer(dynamic_cast<CTAPeer*>(current.Get()));
    }
    return true;
}

template <class F>
void CTAJob_TC50::Locked(F work) {
    CTcClient* pClient = GetTcClient();
    if (pClient == nullptr) {
        work();
        return;
    }
    pClient->AddRef(nullptr, 0);
    CTcJob::AddRef(nullptr, 0);
    {
        CAutoLock lock(pClient->GetClientLock());
        work();
    }
    CTcJob::Release(nullptr, 0);
    pClient->Release(nullptr, 0);
}

void CTAJob_TC50::_release() {
    TALogPrintf(kTALogDebug, "%s::_release() 0x%p, refcount=%u", ClassName(),
                static_cast<void*>(this), static_cast<unsigned>(m_nRef.load()));
    CTcJob::Release(nullptr, 0);
}

void CTAJob_TC50::Delete() {
    // Pooled jobs go back to their pool; a job never bound to an engine has
    // none.
    if (m_pEngine != nullptr) m_pEngine->FreeRTObject(static_cast<CTAJob*>(this));
}

void CTAJob_TC50::Execute() {
    TALogPrintf(kTALogDebug, "%s::Execute() 0x%p, 0x%p", ClassName(),
                static_cast<void*>(static_cast<qim::verav::IClient*>(m_pTAClient)),
                static_cast<void*>(ToIJob()));
    PostTrackedMessage(kTAMsgExecute, 0, 0);
}

void CTAJob_TC50::Cancel() {
    PostMessage(kTAMsgCancel, 0, 0);
}

void CTAJob_TC50::_set(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return;
    if (SetClassKey(pszKey, args)) return;
    if (IsKey(pszKey, "FuncID")) {
        m_wFuncID = static_cast<WORD>(va_arg(args, int));
    } else if (IsKey(pszKey, "FuncType")) {
        m_cFuncType = static_cast<BYTE>(va_arg(args, int));
    } else if (IsKey(pszKey, "ParamByte")) {
        WORD wID = static_cast<WORD>(va_arg(args, int));
        m_Params.SetByte(wID, static_cast<BYTE>(va_arg(args, int)));
    } else if (IsKey(pszKey, "ParamDword")) {
        WORD wID = static_cast<WORD>(va_arg(args, int));
        m_Params.SetDword(wID, va_arg(args, DWORD));
    } else if (IsKey(pszKey, "ParamInt") || IsKey(pszKey, "ParamLong")) {
        WORD wID = static_cast<WORD>(va_arg(args, int));
        m_Params.SetLong(wID, static_cast<LONG>(va_arg(args, int)));
    } else if (IsKey(pszKey, "ParamFloat")) {
        // The double itself: amounts keep every digit (no single precision).
        WORD wID = static_cast<WORD>(va_arg(args, int));
        double value = va_arg(args, double);
        m_Params.SetFloat(wID, va_arg(args, int), value);
    } else if (IsKey(pszKey, "ParamString")) {
        WORD wID = static_cast<WORD>(va_arg(args, int));
        const char* pszText = va_arg(args, const char*);
        m_Params.SetString(wID, pszText != nullptr ? pszText : "", va_arg(args, int) != 0);
    } else if (IsKey(pszKey, "ParamBytes")) {
        WORD wID = static_cast<WORD>(va_arg(args, int));
        const void* pData = va_arg(args, const void*);
        WORD wLength = static_cast<WORD>(va_arg(args, int));
        m_Params.SetBinary(wID, pData, wLength, va_arg(args, int) != 0, 1);
    } else if (IsKey(pszKey, "ParamSet")) {
        const auto* pSet = va_arg(args, const CTcParameterSet*);
        if (pSet != nullptr) m_Params.CopyFrom(pSet);
    } else if (IsKey(pszKey, "JobLong")) {
        int nIndex = va_arg(args, int);
        SetJobLong(nIndex, va_arg(args, DWORD));
    } else if (IsKey(pszKey, "ErrCode")) {
        m_nErrCode = va_arg(args, int);
    } else if (IsKey(pszKey, "ErrType")) {
        m_nErrType = va_arg(args, int);
    } else if (IsKey(pszKey, "ErrInfo")) {
        const char* pszText = va_arg(args, const char*);
        SetErrorInfo(m_nErrType, m_nErrCode, "%s", pszText != nullptr ? pszText : "");
    } else if (IsKey(pszKey, "AddRef")) {
        LONG n = CTcJob::AddRef(nullptr, 0);
        TALogPrintf(kTALogDebug, "%s::AddRefJobInstance() 0x%p, refcount=%u", ClassName(),
                    static_cast<void*>(this), static_cast<unsigned>(n));
    } else if (IsKey(pszKey, "Option")) {
        const void* p = va_arg(args, const void*);
        SetOption(p, va_arg(args, int));
    } else if (IsKey(pszKey, "Body")) {
        const void* p = va_arg(args, const void*);
        SetBody(p, va_arg(args, int));
    } else if (IsKey(pszKey, "JobType")) {
        SetJobType(va_arg(args, int));
    } else if (IsKey(pszKey, "JobDataString")) {
        SetJobDataString(va_arg(args, const char*));
    } else {
        TALogPrintf(kTALogDebug, "CTAJob::_set, 0x%p, %s", static_cast<void*>(this), pszKey);
    }
}

void CTAJob_TC50::_get(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return;
    if (IsKey(pszKey, "ErrCode")) {
        if (int* p = va_arg(args, int*)) *p = m_nErrCode;
    } else if (IsKey(pszKey, "ErrType")) {
        if (int* p = va_arg(args, int*)) *p = m_nErrType;
    } else if (IsKey(pszKey, "ErrInfo")) {
        if (const char** p = va_arg(args, const char**)) *p = ErrInfo;
    } else if (IsKey(pszKey, "JobFlag")) {
        if (int* p = va_arg(args, int*)) *p = m_nFlags;
    } else if (IsKey(pszKey, "JobData")) {
        if (DWORD_PTR* p = va_arg(args, DWORD_PTR*)) *p = m_nUserValue;
    } else if (IsKey(pszKey, "ObjClsName")) {
        if (const char** p = va_arg(args, const char**)) *p = ClassName();
    } else if (IsKey(pszKey, "Engine")) {
        qim::verav::IEngine** p = va_arg(args, qim::verav::IEngine**);
        if (p != nullptr && m_pEngine != nullptr) *p = m_pEngine->GetFacade();
    } else if (IsKey(pszKey, "Client")) {
        qim::verav::IClient** p = va_arg(args, qim::verav::IClient**);
        if (p != nullptr && m_pTAClient != nullptr) *p = m_pTAClient;
    } else if (IsKey(pszKey, "ParamSet")) {
        if (CTcParameterSet** p = va_arg(args, CTcParameterSet**)) *p = &m_Params;
    } else if (IsKey(pszKey, "ResultSet")) {
        if (CIXCommon** p = va_arg(args, CIXCommon**)) *p = m_Result.GetIX();
    } else if (IsKey(pszKey, "ResultSetRowNum")) {
        if (int* p = va_arg(args, int*)) *p = m_Result.GetRowCount();
    } else if (IsKey(pszKey, "Option")) {
        const BYTE** pp = va_arg(args, const BYTE**);
        int* pn = va_arg(args, int*);
        if (pp != nullptr) *pp = m_pOption;
        if (pn != nullptr) *pn = m_nOption;
    } else if (IsKey(pszKey, "Body")) {
        const BYTE** pp = va_arg(args, const BYTE**);
        int* pn = va_arg(args, int*);
        if (pp != nullptr) *pp = m_pBody;
        if (pn != nullptr) *pn = m_nBody;
    } else if (IsKey(pszKey, "FragNo")) {
        if (int* p = va_arg(args, int*)) *p = m_nFragNo;
    } else if (IsKey(pszKey, "JobType")) {
        if (int* p = va_arg(args, int*)) *p = CTAJob::m_nJobType;
    } else if (IsKey(pszKey, "JobDataString")) {
        if (const char** p = va_arg(args, const char**)) *p = m_strJobData.Str();
    } else {
        TALogPrintf(kTALogDebug, "CTAJob::_get, 0x%p, %s", static_cast<void*>(this), pszKey);
    }
}

void CTAJob_TC50::OnMessage(BOOL bFlag, DWORD nCode, DWORD_PTR, DWORD_PTR) {
    if (bFlag || IsCompleted()) return;
    if (!FollowConnection()) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTATextNotConnected);
        return;
    }
    switch (nCode) {
        case kTAMsgTimeout:
            CompleteEx(kTAErrClient, kTACodeTimedOut, "%s", kTATextTimedOut);
            break;
        case kTAMsgCancel:
            CompleteEx(kTAErrClient, kTACodeCancelled, "%s", kTATextCancelled);
            break;
        case kTAMsgExecute:
            if (m_pEngine == nullptr || m_pEngine->GetTcCliModel() == nullptr) {
                CompleteEx(kTAErrClient, kCodeNoTcApi, "%s", kTextNoTcApi);
            } else if (GetTcClient() == nullptr) {
                // A client of another family carries no trading session.
                CompleteEx(kTAErrClient, kTACodeNotAllowed, "%s", kTATextNotAllowed);
            } else {
                // A second Execute before the end sends nothing more.
                Locked([this] {
                    if (IsCompleted() || m_bSubmitted) return;
                    m_bSubmitted = true;
                    Submit();
                });
            }
            break;
        default:
            break;
    }
}

void CTAJob_TC50::OnTransaction(IThdCtx*, CSkepPeer*, SKEP_TRANSACTION* pTrans) {
    if (IsCompleted() || pTrans == nullptr) return;
    CTcPeerEx* pProxy = Proxy();
    if (pProxy == nullptr || GetTcClient() == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTATextNotConnected);
        return;
    }
    Locked([&] {
        if (IsCompleted()) return;
        if (pTrans->nState != SKEPS_DONE) {
            const int nType = static_cast<int>(pTrans->nErrType);
            const int nCode = static_cast<int>(pTrans->nErrCode);
            CompleteEx(nType, nCode, kTATextTransport, nType, nCode);
            return;
        }
        SKEP_MSG* pAnswer = pTrans->m_pAnsMsg;
        if (pAnswer == nullptr || pAnswer->m_pBuf == nullptr || pAnswer->nLength == 0) {
            CompleteEx(kTAErrClient, kTACodeUnpack, "%s", kTextBadPacket);
            return;
        }
        // The trading part decodes the answer through the proxy (the
        // engine peer's decoding), checks it against the request and parses
        // it.
        OnCallAnswer(pProxy, pTrans);
    });
}

bool CTAJob_TC50::CheckCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    int nType = 0, nCode = 0;
    char szText[260];
    if (CheckAnswer(pTrans, pPeer, &nType, &nCode, szText, sizeof(szText))) return true;
    CompleteEx(nType, nCode, "%s", szText);
    return false;
}

bool CTAJob_TC50::TakeOneAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans, bool bSimple,
                                bool bReportErrors) {
    CIXCommon ix;
    const int nParsed = bSimple ? ParseSimpCallAnswer(pPeer, pTrans, &ix)
                                : ParseFuncCallAnswer(pPeer, pTrans, &ix, bReportErrors);
    if (nParsed != 2) return false;
    // A simple call may carry the login's values.
    if (bSimple) CTcSessionProfile::ParseLoginSummary(&ix, &GetTcClient()->LoginValues());
    // A negative return number is merged too, for the caller to report.
    if (!m_Result.AppendAnswer(&ix, true, nullptr) && m_Result.GetReturnNo() >= 0) {
        CompleteCommError(kTcCodeBadLength, "%s", kTcTextBadLength);
        return false;
    }
    return true;
}

bool CTAJob_TC50::LoadMobixRequest() {
    TcMobixOutcome outcome = LoadParamsFromMOBIX(GetTcClient(), m_cFuncType, m_wFuncID, m_pBody,
                                                 m_nBody, &m_pDict, &m_Params);
    m_bBodyProtected = outcome.bProtected;
    if (outcome.bOk) return true;
    CompleteEx(outcome.nErrType, outcome.nErrCode, "%s", outcome.szErrInfo);
    return false;
}

bool CTAJob_TC50::SaveMixAnswer() {
    TcMobixOutcome outcome = SaveResultToMIX(m_Result.GetIX(), m_wFuncID, m_body, m_pBody, m_nBody);
    if (outcome.bOk) {
        // The body holds the answer now, no longer the request.
        m_bBodyProtected = false;
        return true;
    }
    CompleteEx(outcome.nErrType, outcome.nErrCode, "%s", outcome.szErrInfo);
    return false;
}

void CTAJob_TC50::Deliver() {
    if (m_pEngine != nullptr && m_pEngine->GetTcCliModel() != nullptr) {
        CTcJob::Deliver();
    } else {
        CSkepJob::Deliver();
    }
}

void CTAJob_TC50::SendTransaction(SKEP_TRANSACTION* pTrans, CTcPeer* pPeer, WORD wOptions) {
    TALogPrintf(kTALogTrace, kLogSend, ClassName(),
                static_cast<void*>(static_cast<qim::verav::IClient*>(m_pTAClient)),
                static_cast<void*>(ToIJob()), static_cast<void*>(GetTcClient()),
                static_cast<void*>(this), pTrans != nullptr ? pTrans->nTransId : 0);
    if (pTrans != nullptr && pTrans->m_pReqMsg != nullptr && pTrans->m_pReqMsg->m_pBuf != nullptr) {
        const SKEP_MSG* pReq = pTrans->m_pReqMsg;
        TARequestInfo info{};
        const BYTE* pOption = nullptr;
        DWORD nOption = 0;
        if (CTAFamily::GetRequestHeaderInfo(kTAFamilyTrade, pReq->m_pBuf, pReq->nLength, &info) &&
            info.nHeaderLength + info.nOptionLength <= pReq->nLength) {
            pOption = pReq->m_pBuf + info.nHeaderLength;
            nOption = info.nOptionLength;
        }
        // Credentials never reach the log: lengths only for sensitive jobs.
        const bool bSensitive = IsSensitive();
        TALogPrintf(kTALogTrace, "Job %s, Option len=%u", ClassName(), nOption);
        if (!bSensitive && pOption != nullptr) TALogWrite(kTALogTrace, pOption, nOption);
        TALogPrintf(kTALogTrace, "Job %s, Data len=%u", ClassName(),
                    static_cast<unsigned>(GetBodyLen()));
        if (!bSensitive && GetBody() != nullptr)
            TALogWrite(kTALogTrace, GetBody(), static_cast<size_t>(GetBodyLen()));
    } else {
        TALogPrintf(kTALogDebug, "pTransaction or m_pReqMsg is NULL, pTransaction=0x%p",
                    static_cast<void*>(pTrans));
    }
    if (pTrans == nullptr || pPeer == nullptr) return;
    WORD wFlags = wOptions;
    if ((m_nFlags & kJobFlagCompress) != 0) wFlags |= SKEPF_COMPRESS;
    if ((m_nFlags & kJobFlagNoEncrypt) != 0) wFlags |= SKEPF_NO_ENCRYPT;
    pTrans->wFlags = static_cast<WORD>(pTrans->wFlags | wFlags);
    pPeer->SendRequest(pTrans, this);
}

// --- CTAJob_TC50_Login ------------------------------------------------------------

CTAJob_TC50_Login::CTAJob_TC50_Login() : CTAJob_TC50(kTcCmdLogin) {
    TALogPrintf(kTALogDebug, "CTAJob_TC50_Login(),0x%p", static_cast<void*>(this));
}

CTAJob_TC50_Login::~CTAJob_TC50_Login() {
    TALogPrintf(kTALogDebug, "~CTAJob_TC50_Login(),0x%p", static_cast<void*>(this));
}

bool CTAJob_TC50_Login::SetClassKey(const char* pszKey, va_list args) {
    if (!IsKey(pszKey, "TransRang")) return false;
    m_nFirstStep = static_cast<WORD>(va_arg(args, int));
    m_nLastStep = static_cast<WORD>(va_arg(args, int));
    return true;
}

void CTAJob_TC50_Login::Submit() {
    CSkepJob::m_nJobType = kTcJobLogin;
    CTcClient* pClient = GetTcClient();
    const BYTE cUIDType = static_cast<BYTE>(m_Params.GetLong(125, 8));
    char szUID[kSecretSize], szPassword[kSecretSize], szSecond[kSecretSize];
    m_Params.GetString(120, szUID, sizeof(szUID), "");
    m_Params.GetString(134, szPassword, sizeof(szPassword), "");
    m_Params.GetString(138, szSecond, sizeof(szSecond), "");
    pClient->SetLoginAccount(cUIDType, szUID, szPassword, szSecond);
    clibSecureZero(szPassword, sizeof(szPassword));
    clibSecureZero(szSecond, sizeof(szSecond));
    // A login starts a new connection of the session: answers of an
    // earlier one are stale.
    m_dwConnSerial = pClient->NextConnectionSerial();
    m_qwLastStart = static_cast<ULONGLONG>(clibGetTimeMs());
    if (m_nFirstStep != 0) {
        m_dwStep = m_nFirstStep;
        m_nHold = 1;
        pClient->SetState(kTcStateConnecting);
        Run();
    } else {
        RequestServerInfo();
    }
}

void CTAJob_TC50_Login::OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    // The last step of the range: no hold keeps the sequence from going on
    // to the hook that ends it.
    if (m_nLastStep != 0 && pTrans->nUserValue == m_nLastStep) m_nHold = 0;
    OnSessionTransaction(pPeer, pTrans);
}

void CTAJob_TC50_Login::OnLoginHook(int nEvent) {
    if (CSkepJob::m_nJobType != kTcJobLogin) return;
    if ((nEvent == 6 && m_nLastStep == kTcStepEndHook) ||
        (nEvent == 5 && m_nLastStep == kTcStepKeyExchange)) {
        BeginStep();
        CompleteOK("%s", "");
    }
}

// --- CTAJob_TC50_RawCall ----------------------------------------------------------

CTAJob_TC50_RawCall::CTAJob_TC50_RawCall() : CTAJob_TC50(kRawCallCommand) {
    TALogPrintf(kTALogDebug, "CTAJob_TC50_RawCall(),0x%p", static_cast<void*>(this));
}

CTAJob_TC50_RawCall::~CTAJob_TC50_RawCall() {
    TALogPrintf(kTALogDebug, "~CTAJob_TC50_RawCall(),0x%p", static_cast<void*>(this));
}

void CTAJob_TC50_RawCall::Submit() {
    CSkepJob::m_nJobType = kTcJobRawCall;
    m_dwConnSerial = GetTcClient()->GetConnectionSerial();
    SubmitRawCall(kTcStepRawCall, m_wFuncID, &m_Params);
}

void CTAJob_TC50_RawCall::OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    if (!CheckCallAnswer(pPeer, pTrans)) return;
    // The answer only ends the call; its content is not kept.
    OnRawCallAnswer(pTrans);
    CompleteOK("%s", "");
}

// --- CTAJob_TC50_SimpCall ---------------------------------------------------------

CTAJob_TC50_SimpCall::CTAJob_TC50_SimpCall() : CTAJob_TC50(kTcCmdSimpCall) {
    TALogPrintf(kTALogDebug, "CTAJob_TC50_SimpCall(),0x%p", static_cast<void*>(this));
}

CTAJob_TC50_SimpCall::~CTAJob_TC50_SimpCall() {
    TALogPrintf(kTALogDebug, "~CTAJob_TC50_SimpCall(),0x%p", static_cast<void*>(this));
}

void CTAJob_TC50_SimpCall::Submit() {
    CTcClient* pClient = GetTcClient();
    pClient->SetState(kTcStateConnecting);
    CSkepJob::m_nJobType = kTcJobSimpCall;
    m_dwConnSerial = pClient->GetConnectionSerial();
    SubmitSimpCall(kTcStepSimpCall, m_cFuncType, m_wFuncID, &m_Params);
}

void CTAJob_TC50_SimpCall::OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    if (!CheckCallAnswer(pPeer, pTrans)) return;
    if (TakeOneAnswer(pPeer, pTrans, true, true)) CompleteOK("%s", "");
}

// --- CTAJob_TC50_FuncCall ---------------------------------------------------------

CTAJob_TC50_FuncCall::CTAJob_TC50_FuncCall() : CTAJob_TC50(kTcCmdFuncCall) {
    TALogPrintf(kTALogDebug, "CTAJob_TC50_FuncCall(),0x%p", static_cast<void*>(this));
}

CTAJob_TC50_FuncCall::~CTAJob_TC50_FuncCall() {
    TALogPrintf(kTALogDebug, "~CTAJob_TC50_FuncCall(),0x%p", static_cast<void*>(this));
}

void CTAJob_TC50_FuncCall::Submit() {
    CSkepJob::m_nJobType = kTcJobFuncCall;
    m_dwConnSerial = GetTcClient()->GetConnectionSerial();
    m_Result.Reset(kTcStepFuncCall, m_cFuncType, m_wFuncID, &m_Params);
    SubmitFuncCall(kTcStepFuncCall, m_cFuncType, m_wFuncID, &m_Params);
}

void CTAJob_TC50_FuncCall::OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    if (!CheckCallAnswer(pPeer, pTrans)) return;
    // One answer; further pages are the multi-page call's.
    if (TakeOneAnswer(pPeer, pTrans, false, true)) CompleteOK("%s", "");
}

// --- CTAJob_TC50_MultiPageCall ----------------------------------------------------

CTAJob_TC50_MultiPageCall::CTAJob_TC50_MultiPageCall() : CTAJob_TC50(kTcCmdFuncCall) {
    TALogPrintf(kTALogDebug, "CTAJob_TC50_MultiPageCall(),0x%p", static_cast<void*>(this));
}

CTAJob_TC50_MultiPageCall::~CTAJob_TC50_MultiPageCall() {
    TALogPrintf(kTALogDebug, "~CTAJob_TC50_MultiPageCall(),0x%p", static_cast<void*>(this));
}

void CTAJob_TC50_MultiPageCall::Submit() {
    CSkepJob::m_nJobType = kTcJobFuncCall;
    m_dwConnSerial = GetTcClient()->GetConnectionSerial();
    SubmitMultiPageCall(kTcStepFuncCall, m_cFuncType, m_wFuncID, &m_Params, &m_Result);
}

void CTAJob_TC50_MultiPageCall::OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    if (!CheckCallAnswer(pPeer, pTrans)) return;
    // 1: the next page was asked for and the job waits.
    if (OnMultiPageAnswer(pPeer, pTrans, &m_Result, true) == 2) CompleteOK("%s", "");
}

// --- The MOBIX forms ---------------------------------------------------------------

CTAJob_TC50_Login_MOBIX::CTAJob_TC50_Login_MOBIX() {
    TALogPrintf(kTALogDebug, "CTAJob_TC50_Login_MOBIX(),0x%p", static_cast<void*>(this));
}

CTAJob_TC50_Login_MOBIX::~CTAJob_TC50_Login_MOBIX() {
    TALogPrintf(kTALogDebug, "~CTAJob_TC50_Login_MOBIX(),0x%p", static_cast<void*>(this));
}

void CTAJob_TC50_Login_MOBIX::Submit() {
    if (LoadMobixRequest()) CTAJob_TC50_Login::Submit();
}

void CTAJob_TC50_Login_MOBIX::OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    const DWORD dwStep = pTrans->nUserValue;
    CTAJob_TC50_Login::OnCallAnswer(pPeer, pTrans);
    // The login answer itself goes back as MIX text, while the sequence
    // goes on (the session client's lock keeps the next answer out).
    if (m_nErrType == 0 && dwStep == kTcStepLogin && !IsCompleted()) SaveMixAnswer();
}

CTAJob_TC50_SimpCall_MOBIX::CTAJob_TC50_SimpCall_MOBIX() : CTAJob_TC50(kTcCmdSimpCall) {
    m_bMobix = true;
    TALogPrintf(kTALogDebug, "CTAJob_TC50_SimpCall_MOBIX(),0x%p", static_cast<void*>(this));
}

CTAJob_TC50_SimpCall_MOBIX::~CTAJob_TC50_SimpCall_MOBIX() {
    TALogPrintf(kTALogDebug, "~CTAJob_TC50_SimpCall_MOBIX(),0x%p", static_cast<void*>(this));
}

void CTAJob_TC50_SimpCall_MOBIX::Submit() {
    CTcClient* pClient = GetTcClient();
    pClient->SetState(kTcStateConnecting);
    CSkepJob::m_nJobType = kTcJobSimpCall;
    if (!LoadMobixRequest()) return;
    m_dwConnSerial = pClient->GetConnectionSerial();
    SubmitSimpCall(kTcStepSimpCall, m_cFuncType, m_wFuncID, &m_Params);
}

void CTAJob_TC50_SimpCall_MOBIX::OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    if (!CheckCallAnswer(pPeer, pTrans)) return;
    if (TakeOneAnswer(pPeer, pTrans, true, true) && SaveMixAnswer()) CompleteOK("%s", "");
}

CTAJob_TC50_MOBIX::CTAJob_TC50_MOBIX() : CTAJob_TC50(kTcCmdFuncCall) {
    m_bMobix = true;
    TALogPrintf(kTALogDebug, "CTAJob_TC50_MOBIX(),0x%p", static_cast<void*>(this));
}

CTAJob_TC50_MOBIX::~CTAJob_TC50_MOBIX() {
    TALogPrintf(kTALogDebug, "~CTAJob_TC50_MOBIX(),0x%p", static_cast<void*>(this));
}

void CTAJob_TC50_MOBIX::Submit() {
    CSkepJob::m_nJobType = kTcJobFuncCall;
    if (!LoadMobixRequest()) return;
    m_dwConnSerial = GetTcClient()->GetConnectionSerial();
    m_Result.Reset(kTcStepFuncCall, m_cFuncType, m_wFuncID, &m_Params);
    SubmitFuncCall(kTcStepFuncCall, m_cFuncType, m_wFuncID, &m_Params);
}

void CTAJob_TC50_MOBIX::OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    if (!CheckCallAnswer(pPeer, pTrans)) return;
    // A negative return number is the MIX writer's to report, with the
    // server's message as it stands.
    if (TakeOneAnswer(pPeer, pTrans, false, false) && SaveMixAnswer()) CompleteOK("%s", "");
}

CTAJob_TC50_MultiPageMOBIX::CTAJob_TC50_MultiPageMOBIX() : CTAJob_TC50(kTcCmdFuncCall) {
    m_bMobix = true;
    TALogPrintf(kTALogDebug, "CTAJob_TC50_MultiPageMOBIX(),0x%p", static_cast<void*>(this));
}

CTAJob_TC50_MultiPageMOBIX::~CTAJob_TC50_MultiPageMOBIX() {
    TALogPrintf(kTALogDebug, "~CTAJob_TC50_MultiPageMOBIX(),0x%p", static_cast<void*>(this));
}

void CTAJob_TC50_MultiPageMOBIX::Submit() {
    CSkepJob::m_nJobType = kTcJobFuncCall;
    if (!LoadMobixRequest()) return;
    m_dwConnSerial = GetTcClient()->GetConnectionSerial();
    SubmitMultiPageCall(kTcStepFuncCall, m_cFuncType, m_wFuncID, &m_Params, &m_Result);
}

void CTAJob_TC50_MultiPageMOBIX::OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    if (!CheckCallAnswer(pPeer, pTrans)) return;
    if (OnMultiPageAnswer(pPeer, pTrans, &m_Result, false) == 2 && SaveMixAnswer())
        CompleteOK("%s", "");
}
