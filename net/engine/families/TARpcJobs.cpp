#include "net/engine/families/TARpcJobs.h"

#include <cstdio>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/IpAddr.h"
#include "base/clib/Sequence.h"
#include "base/sys/Lock.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/base/TARpcUser.h"
#include "net/engine/families/TAClientRPC.h"
#include "net/engine/families/TAFamilyShared.h"
#include "net/engine/families/TAInetJobs.h"

TA_IMPLEMENT_RTCLASS(CTAJob_RPCTouch, CTABinaryJob)
TA_IMPLEMENT_RTCLASS(CTAJob_RPCSessionKey, CTABinaryJob)
TA_IMPLEMENT_RTCLASS(CTAJob_RPCLogin, CTABinaryJob)
TA_IMPLEMENT_RTCLASS(CTAJob_RPCInvoke, CTABinaryJob)
TA_IMPLEMENT_RTCLASS(CTAJob_OpenRPCEx, CTAJob_OpenEx)

namespace {

using tabytes::Put32;
using tafamily::IsKey;
using tafamily::kOptionCodePage;
using tafamily::kPasswordArea;

constexpr WORD kCmdTouch = 4561;
constexpr WORD kCmdSessionKey = 4562;
constexpr WORD kCmdLogin = 4563;
constexpr WORD kCmdInvoke = 4565;
constexpr int kCodeCheckUser = 10003;
constexpr char kTextCheckUser[] = "RPC check Vritual user";
constexpr char kTextSequence[] = "MakeRPCInvokeSequence Failed";

// The request's body area of at least nNeeded bytes, zero-filled; null
// (the transaction freed) when the packet has no such room.
BYTE* ZeroBody(CTAPeer* pPeer, SKEP_TRANSACTION* pTrans, DWORD nNeeded) {
    BYTE* pBody = CTABinaryJob::RequestBody(pPeer, pTrans, nNeeded);
    if (pBody == nullptr) return nullptr;
    std::memset(pBody, 0, nNeeded);
    CTABinaryJob::SetRequestLength(pTrans, pBody, nNeeded);
    return pBody;
}

// The first 16 bytes of a touch or session-key answer are the client's
// address as the server sees it: kept when the peer knows none yet.
void TakeAddress(CTAOriginJob* pJob, CSkepPeer* pPeer, const BYTE* pBody, int nBody) {
    if (pBody == nullptr) {
        TALogPrintf(kTALogError, "%s", "ansp != NULL");
        return;
    }
    if (nBody < static_cast<int>(CTAJob_RPCTouch::kMinAnswer)) {
        pJob->CompleteEx(kTAErrClient, kTACodeMalformed, "%s", kTATextMalformed);
        return;
    }
    if (pPeer == nullptr) return;
    clibIPAddr internet = pPeer->GetReportedAddress2();
    static const clibIPAddr s_none{};
    if (std::memcmp(internet.b, s_none.b, 16) == 0) {
        std::memcpy(internet.b, pBody, 16);
        pPeer->SetReportedAddress2(&internet, 0);
    }
}

}  // namespace

// CTAJob_RPCTouch.

CTAJob_RPCTouch::CTAJob_RPCTouch() {
    TALogPrintf(kTALogDebug, "CTAJob_RPCTouch(),0x%p", static_cast<void*>(this));
}

CTAJob_RPCTouch::~CTAJob_RPCTouch() {
    TALogPrintf(kTALogDebug, "~CTAJob_RPCTouch(),0x%p", static_cast<void*>(this));
}

void CTAJob_RPCTouch::OnExecute() {
    CTAClient* pClient = GetTAClient();
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    CTAIdentity* pId = pClient != nullptr ? pClient->GetIdentity() : nullptr;
    if (pPeer == nullptr || pId == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTATextNotConnected);
        return;
    }
    SKEP_TRANSACTION* pTrans = pPeer->NewRequest(0, kCmdTouch, 0, 0, TACipherMode::kNone);
    BYTE* pBody = pTrans != nullptr ? ZeroBody(pPeer, pTrans, kBodySize) : nullptr;
    if (pBody == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNoTransaction, "%s", kTATextNoTransaction);
        return;
    }
    CTAJob_InetTouch::FillTouchHead(pBody, pId, pPeer);  // byte 60 stays 0
    m_bComposite = false;
    SendTransaction(pTrans, pPeer, 0);
}

void CTAJob_RPCTouch::OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    CTABinaryJob::OnAnswer(pPeer, pTrans);
    if (IsCompleted() || !m_bAnswerDone) return;
    if (CTAClient* pClient = GetTAClient()) pClient->SetSessionOpen();
    TakeAddress(this, pPeer, m_pBody, m_nBody);
}

// CTAJob_RPCSessionKey.

CTAJob_RPCSessionKey::CTAJob_RPCSessionKey() {
    TALogPrintf(kTALogDebug, "CTAJob_RPCSessionKey(),0x%p", static_cast<void*>(this));
}

CTAJob_RPCSessionKey::~CTAJob_RPCSessionKey() {
    TALogPrintf(kTALogDebug, "~CTAJob_RPCSessionKey(),0x%p", static_cast<void*>(this));
}

void CTAJob_RPCSessionKey::OnExecute() {
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    if (pPeer == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTATextNotConnected);
        return;
    }
    SKEP_TRANSACTION* pTrans =
        pPeer->NewRequest(0, kCmdSessionKey, kTARequestBufferClass, 0, TACipherMode::kNone);
    BYTE* pBody = pTrans != nullptr ? ZeroBody(pPeer, pTrans, kBodySize) : nullptr;
    if (pBody == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNoTransaction, "%s", kTATextNoTransaction);
        return;
    }
    WORD wPort = 0;
    clibIPAddr own = pPeer->GetReportedAddress(&wPort);
    std::memcpy(pBody, own.b, 16);
    m_bComposite = false;
    SendTransaction(pTrans, pPeer, 0);
}

void CTAJob_RPCSessionKey::OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    CTABinaryJob::OnAnswer(pPeer, pTrans);
    if (IsCompleted() || !m_bAnswerDone) return;
    TakeAddress(this, pPeer, m_pBody, m_nBody);
}

// CTAJob_RPCLogin.

CTAJob_RPCLogin::CTAJob_RPCLogin() {
    TALogPrintf(kTALogDebug, "CTAJob_RPCLogin(),0x%p", static_cast<void*>(this));
}

CTAJob_RPCLogin::~CTAJob_RPCLogin() {
    TALogPrintf(kTALogDebug, "~CTAJob_RPCLogin(),0x%p", static_cast<void*>(this));
}

void CTAJob_RPCLogin::OnExecute() {
    auto* pClient = dynamic_cast<CTAClientRPC*>(GetTAClient());
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    CTAIdentity* pId = pClient != nullptr ? pClient->GetIdentity() : nullptr;
    if (pPeer == nullptr || pId == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTATextNotConnected);
        return;
    }
    // The family has no key exchange: without a session key or TLS the
    // password travels in clear or under the built-in packet key, which
    // anyone with the program has.
    const bool bProtected = (pId->m_bEncryptLv >= 2 && pPeer->HasSessionKey()) ||
                            pPeer->GetConnectionType() == kSkepConnSsl;
    if (!bProtected && (m_pEngine == nullptr || !m_pEngine->m_bPlainRpcLogin)) {
        TALogPrintf(kTALogWarning, "CTAJob_RPCLogin refused: no session key or TLS");
        CompleteEx(kTAErrClient, kTACodeInsecure, "%s", kTATextNotAllowed);
        return;
    }
    SKEP_TRANSACTION* pTrans =
        pPeer->NewRequest(0, kCmdLogin, 0, 0, TACipherModeOf(pId->m_bEncryptLv));
    BYTE* pBody = pTrans != nullptr ? ZeroBody(pPeer, pTrans, kBodySize) : nullptr;
    if (pBody == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNoTransaction, "%s", kTATextNoTransaction);
        return;
    }
    DWORD nServerID = 0;
    {
        CAutoLock lock(pClient->GetStateLock());
        nServerID = pClient->m_nServerID;
    }
    Put32(pBody, nServerID);
    tabytes::PutText(pBody + 4, pId->GetLoginID(), 15);
    char szPassword[kPasswordArea] = {};
    int nLength = kPasswordArea - 1;
    pId->GetLoginPass(szPassword, &nLength);
    tabytes::PutText(pBody + 20, szPassword, 15);
    clibSecureZero(szPassword, sizeof(szPassword));
    m_bComposite = false;
    SendTransaction(pTrans, pPeer, 0);
}

// CTAJob_RPCInvoke.

CTAJob_RPCInvoke::CTAJob_RPCInvoke() {
    m_bComposite = true;
    m_hOption.Reset(JsonParseText("{}", kOptionCodePage, kOptionCodePage));
    TALogPrintf(kTALogDebug, "CTAJob_RPCInvoke(),0x%p", static_cast<void*>(this));
}

CTAJob_RPCInvoke::~CTAJob_RPCInvoke() {
    TALogPrintf(kTALogDebug, "~CTAJob_RPCInvoke(),0x%p", static_cast<void*>(this));
    if (m_pUser != nullptr) m_pUser->DelRef("~CTAJob_RPCInvoke");
    m_pUser = nullptr;
    m_hOption.Reset();
}

DWORD CTAJob_RPCInvoke::CallTypeOf(const char* pszType) {
    if (IsKey(pszType, "CT_TQL")) return kCallTQL;
    if (IsKey(pszType, "CT_TJS")) return kCallTJS;
    if (IsKey(pszType, "CT_IX")) return kCallIX;
    return 0;
}

void CTAJob_RPCInvoke::SetName(const char* pszName) {
    std::snprintf(m_szInvokeName, sizeof(m_szInvokeName), "%s", pszName != nullptr ? pszName : "");
    if (CTAClient* pClient = GetTAClient()) pClient->PrimeRouteInfo(m_hOption, m_szInvokeName);
}

void CTAJob_RPCInvoke::_set(const char* pszKey, va_list args) {
    if (IsKey(pszKey, "Body")) {
        int nVUserID = va_arg(args, int);
        const char* pszType = va_arg(args, const char*);
        const char* pszName = va_arg(args, const char*);
        const void* pData = va_arg(args, const void*);
        int nLength = va_arg(args, int);
        DWORD nType = CallTypeOf(pszType);
        if (nType == 0) return;
        m_nVUserID = static_cast<DWORD>(nVUserID);
        m_nCallType = nType;
        SetName(pszName);
        SetBody(pData, nLength);
    } else if (IsKey(pszKey, "VUserID")) {
        m_nVUserID = static_cast<DWORD>(va_arg(args, int));
    } else if (IsKey(pszKey, "CallType")) {
        DWORD nType = CallTypeOf(va_arg(args, const char*));
        if (nType != 0) m_nCallType = nType;
    } else if (IsKey(pszKey, "InvokeName")) {
        SetName(va_arg(args, const char*));
    } else if (IsKey(pszKey, "JNIBody")) {
        const void* pData = va_arg(args, const void*);
        int nLength = va_arg(args, int);
        SetBody(pData, nLength);
    } else if (IsKey(pszKey, "OptionRIJS")) {
        const char* pszMember = va_arg(args, const char*);
        const char* pszValue = va_arg(args, const char*);
        if (!TASetOptionRIJS(&m_hOption, pszMember, pszValue))
            TALogPrintf(kTALogInfo, "CTAJob_RPCInvoke OptionRIJS not an object");
    } else {
        CTABinaryJob::_set(pszKey, args);
    }
}

void CTAJob_RPCInvoke::_get(const char* pszKey, va_list args) {
    TALogPrintf(kTALogDebug, "CTAJob_RPCInvoke::_get, %s", pszKey != nullptr ? pszKey : "");
    if (IsKey(pszKey, "VUserID")) {
        if (int* p = va_arg(args, int*)) *p = static_cast<int>(m_nVUserID);
    } else if (IsKey(pszKey, "Name")) {
        if (const char** pp = va_arg(args, const char**)) *pp = m_szInvokeName;
    } else if (IsKey(pszKey, "OptionRIJS")) {
        const char* pszMember = va_arg(args, const char*);
        char* pszBuffer = va_arg(args, char*);
        int nSize = va_arg(args, int);
        TAGetOptionRIJS(m_hOption, pszMember, pszBuffer, nSize);
    } else {
        CTABinaryJob::_get(pszKey, args);
    }
}

void CTAJob_RPCInvoke::AccessPointText(DWORD nServerID, DWORD nVUserID, char* pszText,
                                       size_t nSize) {
    if (pszText == nullptr || nSize == 0) return;
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%04X%08X", nServerID, nVUserID);
    size_t n = std::strlen(szText);
    const size_t nMax = (nSize < 16 ? nSize : 16) - 1;
    if (n > nMax) n = nMax;
    std::memcpy(pszText, szText, n);
    pszText[n] = '\0';
}

bool CTAJob_RPCInvoke::MakeRPCInvokeSequence() {
    auto* pClient = dynamic_cast<CTAClientRPC*>(GetTAClient());
    if (m_pUser != nullptr) m_pUser->DelRef("MakeRPCInvokeSequence");
    m_pUser = nullptr;
    if (m_pEngine == nullptr || pClient == nullptr) return true;  // OnExecute reports it
    m_pUser = m_pEngine->FindRpcUser(m_nVUserID);
    if (m_pUser == nullptr) return false;  // OnExecute reports it
    std::string strDomain;
    DWORD nServerID = 0;
    BYTE bFromExtern = 0, bPartition = 0, bMSFlag = 0;
    {
        CAutoLock lock(pClient->GetStateLock());
        strDomain = pClient->m_strDomain;
        nServerID = pClient->m_nServerID;
        bFromExtern = pClient->m_bFromExtern;
        bPartition = pClient->m_bPartition;
        bMSFlag = pClient->m_bMSFlag;
    }
    char szAP[16];
    AccessPointText(nServerID, m_nVUserID, szAP, sizeof(szAP));
    CSequence out(m_abRequest, kRequestArea, 0);
    bool bOk = true;
    // Block 1: the user record.
    int nBlock = out.BeginBlock16();
    UINT nUser = 0;
    const UINT nAt = out.GetPosition();
    if (nBlock < 0 || !m_pUser->SerializeUserW(m_abRequest + nAt, kRequestArea - nAt, &nUser)) {
        TALogPrintf(kTALogError, "%s", "pRpcUserInfo->SerializeUserW(pRest,cbRest,cbUserSection)");
        bOk = false;
    } else if (!out.Skip(nUser)) {
        TALogPrintf(kTALogError, "%s", "ReqSequence.WriteBlank(cbUserSection)");
        bOk = false;
    }
    bOk = bOk && out.EndBlock16(nBlock);
    // Block 2: where and what to call.
    TClibStr strOption;
    if (JsonGetCount(m_hOption) > 0) JsonToText(m_hOption, TRUE, strOption);
    const BYTE bCallType = static_cast<BYTE>(m_nCallType);
    const DWORD nCodePage = m_pUser->m_nCodePage, nZero = 0;
    nBlock = bOk ? out.BeginBlock16() : -1;
    bOk = bOk && nBlock >= 0 && out.Write(&bFromExtern, 1) && out.WriteString(strDomain.c_str()) &&
          out.WriteString(szAP) && out.Write(&bCallType, 1) && out.Write(&bPartition, 1) &&
          out.Write(&bMSFlag, 1) && out.WriteString(m_szInvokeName) && out.Write(&nCodePage, 4) &&
          out.Write(&nZero, 4) && out.Write(&nZero, 4) && out.WriteString(strOption.Str()) &&
          out.EndBlock16(nBlock);
    // Block 3: the caller's body.
    bOk = bOk && out.WriteBlock16(m_pBody, m_nBody > 0 ? static_cast<UINT>(m_nBody) : 0) &&
          !out.IsOverflow();
    if (!bOk) {
        m_bSequenceFailed = true;
        return false;
    }
    m_nRequest = out.GetDataLength();
    return true;
}

void CTAJob_RPCInvoke::Execute() {
    if (m_nCallType == 0 || m_szInvokeName[0] == '\0') return;
    TALogPrintf(kTALogDebug, "CTAJob_RPCInvoke::Execute(), %u,%u,%s", m_nVUserID, m_nCallType,
                m_szInvokeName);
    TALogHex(kTALogDebug, m_pBody, m_nBody > 0 ? static_cast<size_t>(m_nBody) : 0);
    m_nRequest = 0;
    m_bSequenceFailed = false;
    MakeRPCInvokeSequence();
    TALogPrintf(kTALogDebug, "CTAJob_RPCInvoke::Execute()");
    CTAOriginJob::Execute();
}

int CTAJob_RPCInvoke::BuildOption(const char* pszDomain, const char* pszName, BYTE bZoneID,
                                  WORD wEntryPoint, DWORD nUOrgID, BYTE* pArea) {
    CSequence out(pArea, kOptionArea, 0);
    int nBlock = out.BeginBlock16();
    bool bOk = nBlock >= 0 && out.WriteString(pszDomain) && out.WriteString(pszName) &&
               out.Write(&bZoneID, 1) && out.Write(&wEntryPoint, 2) && out.Write(&nUOrgID, 4) &&
               out.EndBlock16(nBlock) && !out.IsOverflow();
    // The header keeps the option length in one byte, and 255 is not a length.
    if (!bOk || out.GetDataLength() >= 255) return -1;
    return static_cast<int>(out.GetDataLength());
}

void CTAJob_RPCInvoke::OnExecute() {
    auto* pClient = dynamic_cast<CTAClientRPC*>(GetTAClient());
    if (m_bSequenceFailed) {
        CompleteEx(kTAErrClient, kCodeCheckUser, "%s", kTextSequence);
        return;
    }
    if (pClient == nullptr || m_pUser == nullptr) {
        CompleteEx(kTAErrClient, kCodeCheckUser, "%s", kTextCheckUser);
        return;
    }
    auto* pPeer = dynamic_cast<CTAPeer*>(GetPeer());
    CTAIdentity* pId = pClient->GetIdentity();
    if (pPeer == nullptr || pId == nullptr) {
        CompleteEx(kTAErrClient, kTACodeNotConnected, "%s", kTATextNotConnected);
        return;
    }
    std::string strDomain;
    {
        CAutoLock lock(pClient->GetStateLock());
        strDomain = pClient->m_strDomain;
    }
    BYTE abOption[kOptionArea];
    const int nOption = BuildOption(strDomain.c_str(), m_szInvokeName, m_pUser->m_bZoneID,
                                    m_pUser->m_wEntryPoint, m_pUser->m_nUOrgID, abOption);
    if (nOption < 0) {
        CompleteEx(kTAErrClient, kTACodeTooLarge, "%s", kTATextTooLarge);
        return;
    }
    const Request request = BuildRequest(pPeer, kCmdInvoke, TACipherModeOf(pId->m_bEncryptLv),
                                         abOption, static_cast<DWORD>(nOption), m_nRequest);
    if (request.eFault == RequestFault::kNoTransaction) {
        CompleteEx(kTAErrClient, kTACodeNoTransaction, "%s", kTATextNoTransaction);
        return;
    }
    if (request.pTrans == nullptr) {
        CompleteEx(kTAErrClient, kTACodeOptionTooLarge, "%s", kTATextOptionTooLarge);
        return;
    }
    SKEP_TRANSACTION* pTrans = request.pTrans;
    std::memcpy(request.pBody, m_abRequest, m_nRequest);
    // Entered before the request leaves: a push naming the call may come
    // before its answer.
    m_nTransId = pTrans->nTransId;
    if (m_pEngine != nullptr) m_pEngine->NewTransID(m_nTransId, m_nVUserID);
    pClient->m_nPending.fetch_add(1);
    m_bPending = true;
    SendTransaction(pTrans, pPeer, 0);
}

void CTAJob_RPCInvoke::OnAnswer(CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    CTABinaryJob::OnAnswer(pSkepPeer, pTrans);
    if (!(IsCompleted() && m_nErrType != 0) && dynamic_cast<CTAPeer*>(pSkepPeer) != nullptr) {
        KeepAnswerAndFreePackets();
        if (!m_bAnswerDone) return;
    }
    CTAClient* pClient = GetTAClient();
    if (pClient == nullptr) return;
    if (m_nErrCode == -7431 || m_nErrCode == -7430 || m_nErrCode == -7429)
        pClient->UpdateRouteInfo(m_szInvokeName, nullptr, 0);
    if (m_pOption != nullptr && m_nOption > 0) {
        pClient->UpdateRouteInfo(m_szInvokeName, reinterpret_cast<const char*>(m_pOption),
                                 m_nOption);
    }
    if (m_bPending) {
        m_bPending = false;
        if (auto* pRpc = dynamic_cast<CTAClientRPC*>(pClient)) pRpc->m_nPending.fetch_sub(1);
    }
}

bool CTAJob_RPCInvoke::OnFragment(CTAPeer* pPeer, SKEP_MSG* pMsg) {
    KeepAndShowFragment(pPeer, pMsg, "\tCTAJob_RPCInvoke");
    return true;
}

void CTAJob_RPCInvoke::ReleaseCall(CTAEngineBase* pEngine) {
    if (m_pUser != nullptr) m_pUser->DelRef("RemoveTransID");
    m_pUser = nullptr;
    if (m_nTransId != 0) pEngine->RemoveTransID(m_nTransId);
    m_nTransId = 0;
    if (m_bPending) {
        m_bPending = false;
        if (auto* pRpc = dynamic_cast<CTAClientRPC*>(GetTAClient())) pRpc->m_nPending.fetch_sub(1);
    }
}

// CTAJob_OpenRPCEx.

CTAJob_OpenRPCEx::CTAJob_OpenRPCEx() {
    TALogPrintf(kTALogDebug, "CTAJob_OpenRPCEx(),0x%p", static_cast<void*>(this));
}

CTAJob_OpenRPCEx::~CTAJob_OpenRPCEx() {
    TALogPrintf(kTALogDebug, "~CTAJob_OpenRPCEx(),0x%p", static_cast<void*>(this));
    // While this is still the job's class: the filter set holds it.
    CloseChain();
}

int CTAJob_OpenRPCEx::NextStep(qim::verav::IJob* pJob, qim::verav::IJob** ppNext) {
    CTAClient* pClient = GetTAClient();
    if (m_pEngine == nullptr || pClient == nullptr || pJob == nullptr) return kCodeCheckUser;
    const char* pszClass = nullptr;
    pJob->Get("ObjClsName", &pszClass);
    if (pszClass == nullptr) return kCodeCheckUser;
    const std::string name = pszClass;
    const TARuntimeClass* pNextClass = nullptr;
    if (name == "CTAJob_OpenRPCEx") {
        pNextClass = RTCLASS(CTAJob_RPCTouch);
    } else if (name == "CTAJob_RPCTouch") {
        pNextClass = RTCLASS(CTAJob_RPCSessionKey);
    } else if (name == "CTAJob_RPCSessionKey") {
        pNextClass = RTCLASS(CTAJob_RPCLogin);
    } else if (name != "CTAJob_RPCLogin") {
        if (m_pfnPrevious != nullptr) return m_pfnPrevious(m_pPreviousValue, pJob, ppNext);
        return kTAChainPass;
    }
    int nType = 0;
    pJob->Get("ErrType", &nType);
    if (nType != 0) return nType;
    if (pNextClass == nullptr) {
        pClient->RemoveJobFilter(GetRuntimeClass());
        RestoreFilter();
        return 0;
    }
    CTAOriginJob* pNext = m_pEngine->NewJobOfClass(pClient, pNextClass, 0);
    if (pNext == nullptr) return kTACodeNoTransaction;
    *ppNext = pNext->ToIJob();
    return 0;
}
