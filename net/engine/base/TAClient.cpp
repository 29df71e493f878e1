#include "net/engine/base/TAClient.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>

#include "base/clib/IpAddr.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/TextFunc.h"
#include "base/clib/ValueText.h"
#include "base/sys/Lock.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "net/engine/base/TACluster.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAJob.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/base/TASkepJobQueue.h"
#include "net/transport/MachineInfo.h"
#include "net/transport/skep/SkepPeer.h"

TA_IMPLEMENT_RTCLASS(CTAIdentity, CRTObject)
TA_IMPLEMENT_RTCLASS_ABSTRACT(CTAClient, CRTObject)

namespace {

template <size_t N>
void CopyText(char (&szField)[N], const char* psz) {
    clibSafeSprintf(szField, N, "%s", psz != nullptr ? psz : "");
}

// Copies a text into a caller's buffer of *pnLength bytes without a zero;
// *pnLength becomes the count copied.
constexpr int kSecurityValues = 5;
constexpr int kMacBytes = 6;
constexpr int kIPTextSize = 64;

void CopyOut(const char* psz, char* pszBuffer, unsigned* pnLength) {
    if (pszBuffer == nullptr || pnLength == nullptr) return;
    size_t n = std::min<size_t>(std::strlen(psz), *pnLength);
    std::memcpy(pszBuffer, psz, n);
    *pnLength = static_cast<unsigned>(n);
}

bool IsKey(const char* pszKey, const char* pszName) {
    return std::strcmp(pszKey, pszName) == 0;
}

}  // namespace

CTAIdentity::CTAIdentity() {
    TALogPrintf(kTALogDebug, "CTAIdentity(),0x%p", static_cast<void*>(this));
}

CTAIdentity::~CTAIdentity() {
    TALogPrintf(kTALogDebug, "~CTAIdentity(),0x%p", static_cast<void*>(this));
}

void CTAIdentity::SetDevice(const char* psz) {
    CopyText(m_szDevice, psz);
}
void CTAIdentity::SetBuildName(const char* psz) {
    CopyText(m_szBuildName, psz);
}
void CTAIdentity::SetOEMName(const char* psz) {
    CopyText(m_szOEMName, psz);
}
void CTAIdentity::SetLoginID(const char* psz) {
    CopyText(m_szLoginID, psz);
}
void CTAIdentity::SetUniqueName(const char* psz) {
    CopyText(m_szUniqueName, psz);
}

CTAClient::CTAClient() : CSkepClient(nullptr) {
    clibInitCriticalSection(TRUE, &m_csState);
    TALogPrintf(kTALogDebug, "CTAClient()");
}

CTAClient::~CTAClient() {
    TALogPrintf(kTALogDebug, "~CTAClient(),0x%p", static_cast<void*>(this));
    if (CTAOriginJob* pFirst = TakeChainFirst()) pFirst->CSkepJob::Release(nullptr, 0);
    DeleteCriticalSection(&m_csState);
}

const TARuntimeClass* CTAClient::IdentityClass() const {
    return RTCLASS(CTAIdentity);
}

void CTAClient::AttachEngine(CTAEngineBase* pEngine, int nId) {
    m_pEngine = pEngine;
    SetCliModel(pEngine);
    m_nId = nId;
    if (pEngine != nullptr) m_nJobTimeout = pEngine->GetJobTimeoutMs();
}

void CTAClient::SetCluster(CTACluster* pCluster) {
    if (pCluster != nullptr) m_nClusterId = static_cast<DWORD>(pCluster->GetId());
}

CTACluster* CTAClient::GetCluster() {
    return m_pEngine != nullptr ? m_pEngine->FindCluster(static_cast<int>(m_nClusterId)) : nullptr;
}

void CTAClient::Delete() {
    if (m_pEngine == nullptr) return;
    CTAEngineBase* pEngine = m_pEngine;
    CTAIdentity* pIdentity = m_pIdentity;
    m_pIdentity = nullptr;
    if (pIdentity != nullptr && --pIdentity->m_nRef == 0) pEngine->FreeRTObject(pIdentity);
    pEngine->FreeRTObject(static_cast<CRTObject*>(this));
}

void CTAClient::_release() {
    TALogPrintf(kTALogDebug, "CTAClient::_release() 0x%p, refcount=%u", static_cast<void*>(this),
                0u);
    CSkepClient::Release(nullptr, 0);
}

int CTAClient::GetState() {
    CAutoLock lock(&m_csState);
    return m_nState;
}

void CTAClient::SetState(int nState) {
    CAutoLock lock(&m_csState);
    m_nState = nState;
}

bool CTAClient::ChangeState(int nOld, int nNew) {
    CAutoLock lock(&m_csState);
    if (m_nState != nOld) return false;
    m_nState = nNew;
    return true;
}

void CTAClient::ResetConnection() {
    m_bSessionOpen = false;
    ChangeState(kTAStateConnected, kTAStateClosed);
    m_bSecured = false;
}

void CTAClient::AddJobFilter(const TARuntimeClass* pClass) {
    if (pClass != nullptr) m_setJobFilter.insert(pClass);
}

void CTAClient::RemoveJobFilter(const TARuntimeClass* pClass) {
    m_setJobFilter.erase(pClass);
}

void CTAClient::_set(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return;
    CTAIdentity* pId = m_pIdentity;
    if (IsKey(pszKey, "JobFilter")) {
        const char* pszClass = va_arg(args, const char*);
        const TARuntimeClass* pClass = m_pEngine != nullptr && pszClass != nullptr
                                           ? m_pEngine->FindJobClass(pszClass)
                                           : nullptr;
        if (pClass == nullptr) return;
        if (m_setJobFilter.count(pClass) != 0) {
            RemoveJobFilter(pClass);
        } else {
            AddJobFilter(pClass);
        }
    } else if (IsKey(pszKey, "JobFilterProc")) {
        PFN_JOBFILTERPROC pfn = va_arg(args, PFN_JOBFILTERPROC);
        void* pValue = va_arg(args, void*);
        if (m_pfnJobFilter == nullptr) {
            m_pfnJobFilter = pfn;
            m_pJobFilterValue = pValue;
        }
    } else if (IsKey(pszKey, "ClientData")) {
        m_pClientData = va_arg(args, void*);
    } else if (IsKey(pszKey, "UID") || IsKey(pszKey, "InputUID")) {
        CopyText(m_szUID, va_arg(args, const char*));
    } else if (IsKey(pszKey, "ClusterID")) {
        int nId = va_arg(args, int);
        if (m_pEngine != nullptr) {
            if (CTACluster* pCluster = m_pEngine->FindCluster(nId)) SetCluster(pCluster);
        }
    } else if (IsKey(pszKey, "IdentityInfo")) {
        const char* pszDevice = va_arg(args, const char*);
        const char* pszBuild = va_arg(args, const char*);
        int nType = va_arg(args, int);
        const char* pszVer = va_arg(args, const char*);
        int nEntry = va_arg(args, int);
        int nPersistent = va_arg(args, int);
        int nEncrypt = va_arg(args, int);
        int nWeak = va_arg(args, int);
        int nIdeal = va_arg(args, int);
        const char* pszOEM = va_arg(args, const char*);
        const char* pszLogin = va_arg(args, const char*);
        const char* pszPass = va_arg(args, const char*);
        if (pId == nullptr) return;
        pId->SetDevice(pszDevice);
        pId->SetBuildName(pszBuild);
        pId->m_wClientType = static_cast<WORD>(nType);
        pId->m_nClientVer = pszVer != nullptr ? clibStrToVersionEx(pszVer) : 0;
        pId->m_wEntryPointID = static_cast<WORD>(nEntry);
        pId->m_bPersistentFlag = static_cast<BYTE>(nPersistent);
        pId->m_bEncryptLv = static_cast<BYTE>(nEncrypt);
        pId->m_bWeakAlgoRirm = nWeak != 0;
        pId->m_bIdealPKIType = static_cast<BYTE>(nIdeal);
        pId->SetOEMName(pszOEM);
        pId->SetLoginID(pszLogin);
        pId->SetLoginPass(pszPass);
    } else if (IsKey(pszKey, "LoginID") || IsKey(pszKey, "LoginPass") || IsKey(pszKey, "Device") ||
               IsKey(pszKey, "BuildName") || IsKey(pszKey, "OEMName")) {
        const char* psz = va_arg(args, const char*);
        if (pId == nullptr) return;
        if (IsKey(pszKey, "LoginID")) pId->SetLoginID(psz);
        if (IsKey(pszKey, "LoginPass")) pId->SetLoginPass(psz);
        if (IsKey(pszKey, "Device")) pId->SetDevice(psz);
        if (IsKey(pszKey, "BuildName")) pId->SetBuildName(psz);
        if (IsKey(pszKey, "OEMName")) pId->SetOEMName(psz);
    } else if (IsKey(pszKey, "ClientType") || IsKey(pszKey, "EntryPointID") ||
               IsKey(pszKey, "ClientVer") || IsKey(pszKey, "PersistentFlag") ||
               IsKey(pszKey, "EncryptLv") || IsKey(pszKey, "IdealPKIType") ||
               IsKey(pszKey, "WeakAlgoRirm")) {
        int n = va_arg(args, int);
        if (pId == nullptr) return;
        if (IsKey(pszKey, "ClientType")) pId->m_wClientType = static_cast<WORD>(n);
        if (IsKey(pszKey, "EntryPointID")) pId->m_wEntryPointID = static_cast<WORD>(n);
        if (IsKey(pszKey, "ClientVer")) pId->m_nClientVer = static_cast<DWORD>(n);
        if (IsKey(pszKey, "PersistentFlag")) pId->m_bPersistentFlag = static_cast<BYTE>(n);
        if (IsKey(pszKey, "EncryptLv")) pId->m_bEncryptLv = static_cast<BYTE>(n);
        if (IsKey(pszKey, "IdealPKIType")) pId->m_bIdealPKIType = static_cast<BYTE>(n);
        if (IsKey(pszKey, "WeakAlgoRirm")) pId->m_bWeakAlgoRirm = n != 0;
    } else if (IsKey(pszKey, "JobTimeOut")) {
        m_nJobTimeout = va_arg(args, int);
    } else if (IsKey(pszKey, "MachineInfo")) {
        m_strMachineInfo = va_arg(args, const char*);
    } else if (IsKey(pszKey, "MachineInfoItem")) {
        m_strMachineInfoItem = va_arg(args, const char*);
        TALogPrintf(kTALogDebug, "CTAClient::_set %s,%s", pszKey, m_strMachineInfoItem.Str());
    } else if (IsKey(pszKey, "InternetIp")) {
        SetInternetIp(va_arg(args, const char*));
    } else if (IsKey(pszKey, "QimPName")) {
        CopyText(m_szQimPName, va_arg(args, const char*));
    } else if (IsKey(pszKey, "QimUName")) {
        CopyText(m_szQimUName, va_arg(args, const char*));
    } else if (IsKey(pszKey, "QimUToken")) {
        CopyText(m_szQimUToken, va_arg(args, const char*));
    } else if (IsKey(pszKey, "InputUIDType")) {
        m_nInputUIDType = va_arg(args, int) & 0xFF;
    } else if (IsKey(pszKey, "QSID")) {
        m_nQSID = va_arg(args, int);
        CopyText(m_szQSName, va_arg(args, const char*));
    } else if (IsKey(pszKey, "HaveBalance")) {
        m_bHaveBalance = va_arg(args, int) != 0;
    } else if (IsKey(pszKey, "VerifySignOfServ")) {
        m_bVerifySign = va_arg(args, int) != 0;
    } else {
        TALogPrintf(kTALogInfo, "CTAClient::_set NOT FOUND %s", pszKey);
    }
}

void CTAClient::_get(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return;
    TALogPrintf(kTALogDebug, "CTAClient::_get, %s", pszKey);
    CTAIdentity* pId = m_pIdentity;
    if (IsKey(pszKey, "ClientData")) {
        if (void** p = va_arg(args, void**)) *p = m_pClientData;
    } else if (IsKey(pszKey, "UID")) {
        char* psz = va_arg(args, char*);
        CopyOut(m_szUID, psz, va_arg(args, unsigned*));
    } else if (IsKey(pszKey, "ClusterID")) {
        int* p = va_arg(args, int*);
        if (p != nullptr && GetCluster() != nullptr) *p = static_cast<int>(m_nClusterId);
    } else if (IsKey(pszKey, "HostID")) {
        if (int* p = va_arg(args, int*)) *p = m_nHostId;
    } else if (IsKey(pszKey, "Secured")) {
        // 1 only when a key exchange keyed the session and the server's
        // touch signature was checked: what an answer may be trusted by.
        if (int* p = va_arg(args, int*)) *p = IsSecured() && VerifySignOfServ() ? 1 : 0;
    } else if (IsKey(pszKey, "LoginID") || IsKey(pszKey, "UniqueName")) {
        char* psz = va_arg(args, char*);
        unsigned* pn = va_arg(args, unsigned*);
        if (pId == nullptr) return;
        CopyOut(IsKey(pszKey, "LoginID") ? pId->GetLoginID() : pId->GetUniqueName(), psz, pn);
    } else if (IsKey(pszKey, "LoginPass")) {
        char* psz = va_arg(args, char*);
        int* pn = va_arg(args, int*);
        if (pId != nullptr) pId->GetLoginPass(psz, pn);
    } else if (IsKey(pszKey, "Device") || IsKey(pszKey, "BuildName") || IsKey(pszKey, "OEMName")) {
        const char** pp = va_arg(args, const char**);
        if (pp == nullptr || pId == nullptr) return;
        *pp = IsKey(pszKey, "Device")      ? pId->GetDevice()
              : IsKey(pszKey, "BuildName") ? pId->GetBuildName()
                                           : pId->GetOEMName();
    } else if (IsKey(pszKey, "MachineInfo")) {
        char* psz = va_arg(args, char*);
        GetMachineInfo(psz, va_arg(args, int));
    } else if (IsKey(pszKey, "CurrentConnectInfo") || IsKey(pszKey, "CurrentConnectInfoEx") ||
               IsKey(pszKey, "NetworkSecurity") || IsKey(pszKey, "ServDesc") ||
               IsKey(pszKey, "EthernetIp") || IsKey(pszKey, "InternetIp") || IsKey(pszKey, "MAC")) {
        GetPeerValue(pszKey, args);
    } else if (IsKey(pszKey, "ObjClsName")) {
        if (const char** p = va_arg(args, const char**)) *p = GetRuntimeClass()->pszClassName;
    } else if (IsKey(pszKey, "Engine")) {
        qim::verav::IEngine** p = va_arg(args, qim::verav::IEngine**);
        if (m_pEngine == nullptr) {
            TALogPrintf(kTALogDebug, "CTAClient::_get %s, Engine = NULL", pszKey);
            return;
        }
        TALogPrintf(kTALogDebug, "CTAClient::_get, Engine = 0x%p",
                    static_cast<void*>(m_pEngine->GetFacade()));
        if (p != nullptr) *p = m_pEngine->GetFacade();
    } else {
        TALogPrintf(kTALogInfo, "CTAClient::_get NOT FOUND %s", pszKey);
    }
}

void CTAClient::SetInternetIp(const char* pszText) {
    if (pszText == nullptr) return;
    std::string text(pszText);
    const size_t nComma = text.find(',');
    clibIPAddr addr = clibStrToIPAddr(text.substr(0, nComma).c_str());
    const WORD wPort =
        nComma != std::string::npos ? static_cast<WORD>(std::atoi(text.c_str() + nComma + 1)) : 0;
    if (const platform::TCountedRef<CSkepPeer> peer = HoldPeer(nullptr))
        peer->SetReportedAddress2(&addr, wPort);
}

void CTAClient::GetPeerValue(const char* pszKey, va_list args) {
    const platform::TCountedRef<CSkepPeer> peer = HoldPeer(nullptr);
    CSkepPeer* pSkepPeer = peer.Get();
    auto* pPeer = dynamic_cast<CTAPeer*>(pSkepPeer);
    char szText[kPeerTextSize] = "";
    if (IsKey(pszKey, "CurrentConnectInfo") || IsKey(pszKey, "CurrentConnectInfoEx")) {
        char* pszHost = va_arg(args, char*);
        unsigned* pnHost = va_arg(args, unsigned*);
        int* pnPort = va_arg(args, int*);
        int* pnHostId = nullptr;
        char* pszName = nullptr;
        unsigned* pnName = nullptr;
        if (IsKey(pszKey, "CurrentConnectInfoEx")) {
            pnHostId = va_arg(args, int*);
            pszName = va_arg(args, char*);
            pnName = va_arg(args, unsigned*);
        }
        if (pPeer != nullptr) {
            CopyOut(pPeer->GetDestHost(), pszHost, pnHost);
            if (pnPort != nullptr) *pnPort = pPeer->GetDestPort();
            if (pnHostId != nullptr) *pnHostId = m_nHostId;
            CopyOut(pPeer->GetDestName(), pszName, pnName);
        }
    } else if (IsKey(pszKey, "NetworkSecurity")) {
        int* apn[kSecurityValues];
        for (int*& pn : apn)
            pn = va_arg(args, int*);
        if (pPeer != nullptr) {
            // The key type, then the first four session parameters in the
            // order the touch announces them.
            const int anValues[kSecurityValues] = {pPeer->GetPkiType(), pPeer->GetPkiSizeIndex(),
                                                   pPeer->GetSessionCipherType(),
                                                   pPeer->GetKeptByte(), pPeer->GetDigestBefore()};
            for (int i = 0; i < kSecurityValues; ++i) {
                if (apn[i] != nullptr) *apn[i] = anValues[i];
            }
        }
    } else if (IsKey(pszKey, "ServDesc")) {
        char* pszBuffer = va_arg(args, char*);
        int* pnSize = va_arg(args, int*);
        static const char* const kDescs[] = {"(RSA-%d)", "(RSA2-%d)", "(ECC1-%d)", "(SM2-%d)",
                                             "(ECC2-%d)"};
        const int nType = pPeer != nullptr ? pPeer->GetPkiType() : -1;
        if (pszBuffer != nullptr && pnSize != nullptr && *pnSize > 0 && nType >= 0 &&
            nType < static_cast<int>(std::size(kDescs))) {
            int n = clibSafeSprintf(pszBuffer, *pnSize, kDescs[nType],
                                    static_cast<int>(pPeer->GetPkiSizeIndex()));
            *pnSize = std::max(n, 0);
        }
    } else {
        char* pszBuffer = va_arg(args, char*);
        unsigned* pnLength = va_arg(args, unsigned*);
        if (pSkepPeer != nullptr) {
            if (IsKey(pszKey, "EthernetIp")) {
                clibIPAddrToStr(pSkepPeer->GetLocalAddress(), szText, sizeof(szText));
            } else if (IsKey(pszKey, "InternetIp")) {
                WORD wPort = 0;
                clibIPAddr addr = pSkepPeer->GetReportedAddress(&wPort);
                char szAddr[kIPTextSize] = "";
                clibIPAddrToStr(addr, szAddr, sizeof(szAddr));
                clibSafeSprintf(szText, sizeof(szText), "%s,%d", szAddr, static_cast<int>(wPort));
            } else {
                const uint64_t nMac = pSkepPeer->GetLocalMac();
                for (int i = 0; i < kMacBytes; ++i) {
                    clibSafeSprintf(szText + 2 * i, 3, "%02X",
                                    static_cast<unsigned>((nMac >> (8 * i)) & 0xFF));
                }
            }
            CopyOut(szText, pszBuffer, pnLength);
        }
    }
}

void CTAClient::SwapJobFilterProc(PFN_JOBFILTERPROC pfn, void* pValue, PFN_JOBFILTERPROC* ppOld,
                                  void** ppOldValue) {
    CAutoLock lock(&m_csState);
    if (ppOld != nullptr) *ppOld = m_pfnJobFilter;
    if (ppOldValue != nullptr) *ppOldValue = m_pJobFilterValue;
    m_pfnJobFilter = pfn;
    m_pJobFilterValue = pValue;
}

bool CTAClient::FilterCompletionJob(CTAOriginJob* pJob) {
    if (FilterStepJob(pJob)) return true;
    if (m_pfnJobFilter == nullptr) return false;
    if (m_pBeginFilterJob == nullptr) {
        if (m_setJobFilter.count(pJob->GetRuntimeClass()) == 0) return false;
        pJob->CSkepJob::AddRef(nullptr, 0);
        m_pBeginFilterJob = pJob;
        if (m_pEngine != nullptr) m_pEngine->TrackOpenChain(this, true);
        TALogPrintf(kTALogDebug,
                    "CTAClientMC::FilterCompletionJob(), m_pJobBeginFilter AddRefJobInstance() %s",
                    pJob->ClassName());
    }
    qim::verav::IJob* pNext = nullptr;
    int nResult = 0;
    try {
        nResult = m_pfnJobFilter(m_pJobFilterValue, pJob->ToIJob(), &pNext);
    } catch (...) {
        nResult = -1;
    }
    if (nResult == 0 && pNext != nullptr) {
        pNext->Execute();
        pNext->Release();
        return true;
    }
    if (nResult == kTAChainPass) {
        // A job that passes starts no chain.
        if (m_pBeginFilterJob == pJob) TakeChainFirst()->CSkepJob::Release(nullptr, 0);
        return false;
    }
    EndChain(pJob);
    return true;
}

CTAOriginJob* CTAClient::TakeChainFirst() {
    CTAOriginJob* pFirst = m_pBeginFilterJob;
    m_pBeginFilterJob = nullptr;
    if (pFirst != nullptr && m_pEngine != nullptr) m_pEngine->TrackOpenChain(this, false);
    return pFirst;
}

void CTAClient::EndChain(CTAOriginJob* pLast) {
    CTAOriginJob* pFirst = TakeChainFirst();
    if (pFirst == nullptr) return;
    if (pFirst != pLast) {
        pFirst->SetErrorFields(pLast->GetErrType(), pLast->GetErrCode(), pLast->GetErrInfo());
    }
    if (m_pEngine != nullptr) {
        qim::verav::CTASkepJobQueue* pQueue =
            pFirst->HasJobQueue() ? m_pEngine->QueryJobQueue(pFirst->GetJobQueueName()) : nullptr;
        if (pQueue != nullptr) {
            pQueue->PostQueuedCompletionJob(pFirst);
            pQueue->DelRef();
        } else if (!pFirst->HasJobQueue() || pFirst->IsJobQueueMerge()) {
            m_pEngine->PostCompletionJobNoFilter(pFirst);
        }
    }
    pFirst->CSkepJob::Release(nullptr, 0);
}

void CTAClient::AbandonChain() {
    CTAOriginJob* pFirst = TakeChainFirst();
    if (pFirst == nullptr) return;
    // The filter takes a failed step as the chain's end and puts back the
    // filter it replaced; nothing follows a failed step.
    pFirst->SetErrorFields(kTAErrClient, kTACodeCancelled, kTATextCancelled);
    qim::verav::IJob* pNext = nullptr;
    try {
        if (m_pfnJobFilter != nullptr) m_pfnJobFilter(m_pJobFilterValue, pFirst->ToIJob(), &pNext);
    } catch (...) {
    }
    if (pNext != nullptr) pNext->Release();
    pFirst->CSkepJob::Release(nullptr, 0);
}

char* CTAClient::GetMachineInfo(char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    if (m_strMachineInfo.GetLength() > 0) {
        clibSafeSprintf(pszBuffer, nSize, "%s", m_strMachineInfo.Str());
        return pszBuffer;
    }
    MachineConnection conn{};
    if (const platform::TCountedRef<CSkepPeer> peer = HoldPeer(nullptr)) {
        CSkepPeer* pPeer = peer.Get();
        conn.bConnected = true;
        clibIPAddr local = pPeer->GetLocalAddress();
        conn.bLocalIPv4 = clibIsIPv4Addr(local) != FALSE;
        clibIPAddrToStr(local, conn.szLocalIp, sizeof(conn.szLocalIp));
        WORD nPort = 0;
        clibIPAddr internet = pPeer->GetReportedAddress(&nPort);
        clibIPAddrToStr(internet, conn.szInternetIp, sizeof(conn.szInternetIp));
        clibSafeSprintf(conn.szInternetPort, sizeof(conn.szInternetPort), "%d", nPort);
        clibSafeSprintf(conn.szSocketName, sizeof(conn.szSocketName), "%s",
                        pPeer->GetAddressText());
    }
    TALogPrintf(kTALogDebug, "CTAClient MachineInfoItem=%s", m_strMachineInfoItem.Str());
    static const MachineValues kNone{};
    BuildMachineInfoText(m_pEngine != nullptr ? m_pEngine->m_MachineValues : kNone, conn,
                         m_strMachineInfoItem.Str(), pszBuffer, nSize);
    return pszBuffer;
}

// Route information.

namespace {
constexpr UINT kRouteCodePage = 936;
constexpr int kRouteTextSize = 256;
}  // namespace

bool CTAClient::GetRouteInfo(char* pszBuffer, int nSize, const char* pszKey, int nMaxAge) {
    if (pszBuffer == nullptr || nSize <= 0 || pszKey == nullptr) return false;
    pszBuffer[0] = '\0';
    CMutexLock lock(m_routeLock);
    auto it = m_routeInfo.find(pszKey);
    if (it == m_routeInfo.end()) return false;
    if (static_cast<int64_t>(std::time(nullptr)) - it->second.tStored > nMaxAge) return false;
    clibSafeSprintf(pszBuffer, static_cast<size_t>(nSize), "%s", it->second.strText.c_str());
    return true;
}

void CTAClient::SetRouteInfo(const char* pszKey, const char* pszText) {
    if (pszKey == nullptr) return;
    CMutexLock lock(m_routeLock);
    m_routeInfo[pszKey] = {pszText != nullptr ? pszText : "",
                           static_cast<int64_t>(std::time(nullptr))};
}

void CTAClient::ClearRouteInfo() {
    CMutexLock lock(m_routeLock);
    m_routeInfo.clear();
}

void CTAClient::PrimeRouteInfo(JsonNode* hDocument, const char* pszName) {
    if (m_pEngine == nullptr || hDocument == nullptr) return;
    int nExpire = 0;
    const char* pszKey = m_pEngine->FindJobRoute(pszName, &nExpire);
    if (pszKey == nullptr || pszKey[0] == '\0') return;
    char szText[kRouteTextSize];
    CJsonRef hValue;
    const char* pszMember = "RI";
    if (GetRouteInfo(szText, sizeof(szText), pszKey, nExpire) && szText[0] != '\0') {
        hValue.Reset(JsonCreateString(szText));
    } else {
        pszMember = "RIR";
        hValue.Reset(JsonCreateString("1"));
    }
    JsonSetChild(hDocument, pszMember, hValue);
}

void CTAClient::UpdateRouteInfo(const char* pszName, const char* pText, int nLength) {
    if (m_pEngine == nullptr) return;
    const char* pszKey = m_pEngine->FindJobRoute(pszName, nullptr);
    if (pszKey == nullptr || pszKey[0] == '\0') return;
    if (pText == nullptr || nLength <= 0) {
        SetRouteInfo(pszKey, "");
        return;
    }
    CJsonRef hAnswer(JsonParseBuffer(pText, nLength, kRouteCodePage, kRouteCodePage));
    CJsonRef hRI(JsonGetChild(hAnswer, "RI", FALSE));
    if (hRI.HasValue()) {
        TClibStr strText;
        if (JsonGetType(hRI) == JT_OBJECT || JsonGetType(hRI) == JT_ARRAY) {
            JsonToText(hRI, TRUE, strText);
        } else {
            JsonGetTextInto(hRI, strText);
        }
        SetRouteInfo(pszKey, strText.Str());
    }
}
