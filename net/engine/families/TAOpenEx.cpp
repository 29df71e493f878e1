#include "net/engine/families/TAOpenEx.h"

#include <cstring>
#include "base/clib/Alloc.h"

#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/families/TAClientMC.h"
#include "net/engine/families/TAFamilyShared.h"
#include "net/engine/families/TAInetJobs.h"

TA_IMPLEMENT_RTCLASS(CTAJob_OpenEx, CTAJob_Open)

namespace {

using tafamily::IsKey;
using tafamily::kPasswordArea;
constexpr int kCodeNoClient = 10003;
constexpr char kTextNoClient[] = "Client is NULL";

}  // namespace

CTAJob_OpenEx::CTAJob_OpenEx() {
    TALogPrintf(kTALogDebug, "CTAJob_OpenEx(),0x%p", static_cast<void*>(this));
}

CTAJob_OpenEx::~CTAJob_OpenEx() {
    TALogPrintf(kTALogDebug, "~CTAJob_OpenEx(),0x%p", static_cast<void*>(this));
    CloseChain();
}

void CTAJob_OpenEx::_set(const char* pszKey, va_list args) {
    if (!IsKey(pszKey, "HasCheckACC")) {
        CTAJob_Open::_set(pszKey, args);
        return;
    }
    const char* apsz[7];
    for (const char*& psz : apsz) {
        psz = va_arg(args, const char*);
        if (psz == nullptr) psz = "";
    }
    auto* pClient = dynamic_cast<CTAClientMC*>(GetTAClient());
    if (pClient == nullptr || pClient->GetIdentity() == nullptr) {
        CompleteEx(kTAErrClient, kCodeNoClient, "%s", kTextNoClient);
        return;
    }
    pClient->SetAccountTexts(apsz[0], apsz[1], apsz[3], apsz[5], apsz[6]);
    pClient->GetIdentity()->SetLoginID(apsz[2]);
    pClient->GetIdentity()->SetLoginPass(apsz[4]);
    m_bHasCheckACC = true;
}

void CTAJob_OpenEx::_get(const char* pszKey, va_list args) {
    if (IsKey(pszKey, "ServerNow")) {
        if (int* p = va_arg(args, int*)) *p = static_cast<int>(m_nServerNow);
    } else {
        CTAJob_Open::_get(pszKey, args);
    }
}

void CTAJob_OpenEx::OnExecute() {
    CTAClient* pClient = GetTAClient();
    if (pClient == nullptr) {
        CompleteEx(kTAErrClient, kCodeNoClient, "%s", kTextNoClient);
        return;
    }
    if (!m_bInProgress) {
        m_bInProgress = true;
        pClient->SwapJobFilterProc(&CTAJob_OpenEx::ChainFilter, this, &m_pfnPrevious,
                                   &m_pPreviousValue);
        pClient->AddJobFilter(GetRuntimeClass());
    }
    CTAJob_Open::OnExecute();
}

int CTAJob_OpenEx::ChainFilter(void* pUserValue, qim::verav::IJob* pJob,
                               qim::verav::IJob** ppNext) {
    auto* pThis = static_cast<CTAJob_OpenEx*>(pUserValue);
    if (pThis == nullptr) return kTAChainPass;
    int nResult = pThis->NextStep(pJob, ppNext);
    if (nResult != 0 && nResult != kTAChainPass) pThis->CloseChain();
    return nResult;
}

int CTAJob_OpenEx::NextStep(qim::verav::IJob* pJob, qim::verav::IJob** ppNext) {
    CTAClient* pClient = GetTAClient();
    if (m_pEngine == nullptr || pClient == nullptr || pJob == nullptr) return kCodeNoClient;
    const char* pszClass = nullptr;
    pJob->Get("ObjClsName", &pszClass);
    if (pszClass == nullptr) return kCodeNoClient;
    const std::string name = pszClass;
    if (name != "CTAJob_OpenEx" && name != "CTAJob_InetTouch" && name != "CTAJob_InetSSLShake" &&
        name != "CTAJob_CheckACC") {
        if (m_pfnPrevious != nullptr && m_pfnPrevious != &CTAJob_OpenEx::ChainFilter) {
            return m_pfnPrevious(m_pPreviousValue, pJob, ppNext);
        }
        return kTAChainPass;
    }
    int nType = 0;
    pJob->Get("ErrType", &nType);
    if (nType != 0) return nType;
    const TARuntimeClass* pNextClass = nullptr;
    if (name == "CTAJob_OpenEx") {
        pNextClass = RTCLASS(CTAJob_InetTouch);
    } else if (name == "CTAJob_InetTouch") {
        int nNow = 0;
        pJob->Get("ServerNow", &nNow);
        m_nServerNow = static_cast<DWORD>(nNow);
        pNextClass = RTCLASS(CTAJob_InetSSLShake);
    } else if (name == "CTAJob_InetSSLShake" && m_bHasCheckACC) {
        pNextClass = RTCLASS(CTAJob_CheckACC);
    }
    if (pNextClass == nullptr) {
        pClient->RemoveJobFilter(GetRuntimeClass());
        RestoreFilter();
        return 0;
    }
    CTAOriginJob* pNext = m_pEngine->NewJobOfClass(pClient, pNextClass, 0);
    if (pNext == nullptr) return kTACodeNoTransaction;
    if (pNextClass == RTCLASS(CTAJob_CheckACC)) {
        auto* pMC = dynamic_cast<CTAClientMC*>(pClient);
        CTAIdentity* pId = pClient->GetIdentity();
        if (pMC == nullptr || pId == nullptr) {
            pNext->_release();
            return kCodeNoClient;
        }
        char szPassword[kPasswordArea] = {};
        int nLength = kPasswordArea - 1;
        pId->GetLoginPass(szPassword, &nLength);
        static_cast<CTAJob_CheckACC*>(pNext)->SetAccount(pMC->AccountText(szPassword));
        clibSecureZero(szPassword, sizeof(szPassword));
    }
    *ppNext = pNext->ToIJob();
    return 0;
}

void CTAJob_OpenEx::RestoreFilter() {
    if (!m_bInProgress) return;
    if (CTAClient* pClient = GetTAClient()) {
        pClient->SwapJobFilterProc(m_pfnPrevious, m_pPreviousValue, nullptr, nullptr);
    }
    m_bInProgress = false;
    m_pfnPrevious = nullptr;
    m_pPreviousValue = nullptr;
}

void CTAJob_OpenEx::CloseChain() {
    CTAClient* pClient = GetTAClient();
    if (m_bInProgress && pClient != nullptr) {
        pClient->RemoveJobFilter(GetRuntimeClass());
        RestoreFilter();
    }
    if (m_nErrType != 0 && pClient != nullptr) {
        if (const platform::TCountedRef<CSkepPeer> peer = pClient->HoldPeer(nullptr)) {
            peer->Close(2, 6, nullptr, FALSE);
        }
        pClient->ResetConnection();
    }
}
