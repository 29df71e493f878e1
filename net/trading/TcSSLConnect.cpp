// The trading model as host of the secure-socket provider: the sites of a
// site group, connect objects, and one HTTP request through the web site
// access of the group's nearest site, with the provider's request hook.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/clib/Alloc.h"
#include "base/clib/DateTime.h"
#include "base/clib/GlobalDirs.h"
#include "base/clib/IpAddr.h"
#include "base/clib/SafeFormat.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcErrors.h"

namespace {

constexpr char kSiteInfoPath[] = "/ng/apis/SiteInfo";
constexpr char kSiteInfoMethod[] = "GET";
constexpr long long kSiteReuseSec = 600;
constexpr int kReportSize = 10240;
constexpr DWORD kHookRecordSize = 52;
constexpr int kStatusTextSize = 64;

constexpr char kTextInvalidConnect[] = "invalid ssl connect";
constexpr char kTextBadResponse[] = "Bad response pointer or size";
constexpr char kTextBadHeaders[] = "Parser response headers failed";
// clang-format off
constexpr char kTextFound[] = "\xd7\xee\xbf\xec\xd6\xf7\xd5\xbe\xb2\xe9\xd5\xd2\xcd\xea\xb3\xc9,\xd5\xbe\xb5\xe3\xd0\xf2\xba\xc5\xce\xaa(%d)...\r\n";  // 最快主站查找完成,站点序号为(%d)...
// clang-format on

void CopyTextOrEmpty(char* pszBuffer, int nSize, const char* pszText) {
    if (pszBuffer != nullptr && nSize > 0) {
        std::snprintf(pszBuffer, static_cast<size_t>(nSize), "%s",
                      pszText != nullptr ? pszText : "");
    }
}

// Runs the provider's hook on the request bytes the access is about to
// send.
BOOL RunRequestHook(CSiteAccess* pAccess, void* pArg, TClibArray<BYTE>& request,
                    TClibStr& strError);

}  // namespace

// --- Connect objects ----------------------------------------------------------

CTcCliModel::CSSLConnect::CSSLConnect() {
    clibInitTextParam(&text);
    clibInitPairParam(&pair);
    access.m_bKeepAlive = 1;
}

void CTcCliModel::CSSLConnect::Reset() {
    nTarget = 0;
    nGroupID = -1;
    clibInitTextParam(&text);
    clibInitPairParam(&pair);
    access.CloseSocket();
}

void* CTcCliModel::NewSSLConnect() {
    return new CSSLConnect;
}

void CTcCliModel::SetSSLConnectKeepAlive(void* pConnect, BOOL bKeep) {
    auto* p = static_cast<CSSLConnect*>(pConnect);
    if (p == nullptr) return;
    BYTE bValue = bKeep ? 1 : 0;
    if (p->access.m_bKeepAlive == bValue) return;
    p->access.m_bKeepAlive = bValue;
    p->access.CloseSocket();
}

void CTcCliModel::ResetSSLConnect(void* pConnect) {
    if (pConnect != nullptr) static_cast<CSSLConnect*>(pConnect)->Reset();
}

BOOL CTcCliModel::SetSSLConnectTarget(void* pConnect, int nGroupID, const clibTextParam* pText,
                                      const clibPairParam* pPair, int) {
    auto* p = static_cast<CSSLConnect*>(pConnect);
    if (p == nullptr) return FALSE;
    p->Reset();
    p->nTarget = 1;
    p->nGroupID = nGroupID;
    clibCopyTextParam(&p->text, pText);
    clibCopyPairParam(&p->pair, pPair);
    p->access.CloseSocket();
    return TRUE;
}

BOOL CTcCliModel::SetSSLConnectClient(void* pConnect, int nGroupID, CSkepClient* pSkepClient,
                                      const clibPairParam*, int) {
    auto* p = static_cast<CSSLConnect*>(pConnect);
    if (p == nullptr) return FALSE;
    p->Reset();
    auto* pClient = dynamic_cast<CTcClient*>(pSkepClient);
    if (pClient == nullptr) return FALSE;
    clibTextParam text;
    clibPairParam pair;
    if (!GetClientSessionTexts(pClient, &text, &pair)) return FALSE;
    p->text = text;
    p->pair = pair;
    clibSecureZero(&text, sizeof(text));
    p->nTarget = 1;
    p->nGroupID = nGroupID;
    p->access.CloseSocket();
    return TRUE;
}

void CTcCliModel::PostSSLRequest(void* pConnect) {
    auto* p = static_cast<CSSLConnect*>(pConnect != nullptr ? pConnect : m_pSSLConnect);
    if (p != nullptr) p->access.CloseSocket();
}

void CTcCliModel::DeleteSSLConnect(void* pConnect) {
    // The model's own connect object lives as long as the model.
    if (pConnect != nullptr && pConnect != m_pSSLConnect)
        delete static_cast<CSSLConnect*>(pConnect);
}

// --- Sites of a group -----------------------------------------------------------

int CTcCliModel::GetSiteCount(int nGroupID) {
    std::vector<TcSiteRecord> sites;
    if (!GetGroup(static_cast<DWORD>(nGroupID), nullptr, &sites)) return 0;
    return static_cast<int>(sites.size());
}

BOOL CTcCliModel::GetSite(int nGroupID, int nIndex, char* pszAddress, int nSize, WORD* pnPort) {
    std::vector<TcSiteRecord> sites;
    if (!GetGroup(static_cast<DWORD>(nGroupID), nullptr, &sites) || nIndex < 0 ||
        nIndex >= static_cast<int>(sites.size())) {
        return FALSE;
    }
    const TcSiteRecord& site = sites[static_cast<size_t>(nIndex)];
    CopyTextOrEmpty(pszAddress, nSize, site.szAddress);
    if (pnPort != nullptr) *pnPort = site.wPort;
    return TRUE;
}

int CTcCliModel::GetSharedFolder(char* pszBuffer, int nSize) {
    CopyTextOrEmpty(pszBuffer, nSize, clibGetSharedDir());
    return pszBuffer != nullptr && nSize > 0 ? static_cast<int>(std::strlen(pszBuffer)) : 0;
}

BOOL CTcCliModel::GetInstallId(char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return FALSE;
    CopyTextOrEmpty(pszBuffer, nSize, TerminalIdentity().szDevGuid);
    return TRUE;
}

const MachineValues& CTcCliModel::TerminalIdentity() {
    // Collected at the first use, not at construction: a model that never
    // describes the machine leaves no identifier files behind.
    std::call_once(m_identityOnce, [this] {
        CollectMachineInfo(&m_Identity);
        LoadTerminalIds(m_strHome.c_str(), &m_Identity);
    });
    return m_Identity;
}

// --- The nearest site -------------------------------------------------------------

bool CTcCliModel::FindNearSite(int nGroupID, const clibTextParam* pText, const clibPairParam* pPair,
                               TcSiteRecord* pSite, int64_t nDeadline, char* pszError, int nSize,
                               long long llNow) {
    TcSiteRecord site;
    if (pSite != nullptr) *pSite = site;
    DWORD dwGroupID = static_cast<DWORD>(nGroupID);
    TcGroupRecord record;
    std::vector<TcSiteRecord> sites;
    auto fail = [&] {
        CopyTextOrEmpty(pszError, nSize, kTcTextConnectFailed);
        return false;
    };
    if (nGroupID < 0 || !GetGroup(dwGroupID, &record, &sites)) return fail();
    if (llNow == 0) llNow = static_cast<long long>(std::time(nullptr));

    if (record.nChosenSite == -1 || llNow - record.llChosenTime > kSiteReuseSec) {
        auto* pFinder = new CTWebSiteFinder;
        pFinder->InitializeFinder(this, kSiteInfoPath, kSiteInfoMethod, nullptr, dwGroupID, pText,
                                  pPair);
        pFinder->m_nDeadline = nDeadline;
        // The finder holds the sites the group's filter lets through, in
        // list order: its index counts those.
        std::vector<TcSiteRecord> offered;
        GetGroupSites(nullptr, dwGroupID, nullptr, &offered);
        LogPrintf("FindNearSite Launching,GrpId=%d,Optional=%d,Filted=%d...\r\n", nGroupID,
                  static_cast<int>(sites.size()), pFinder->GetSiteCount());
        TClibStr strReport;
        int nSelected = pFinder->FindNearSite(strReport);
        std::vector<char> text(kReportSize);
        int nUsed = std::snprintf(text.data(), text.size(), kTextFound, nSelected);
        if (nUsed > 0 && nUsed < kReportSize) {
            pFinder->FormatResultTable(text.data() + nUsed, kReportSize - nUsed);
        }
        LogPrintf("FindNearSite Completed,Optional=%d,Filted=%d,Selected=%d.\r\n%s",
                  static_cast<int>(sites.size()), pFinder->GetSiteCount(), nSelected, text.data());
        pFinder->SafeClose();
        if (nSelected >= 0 && nSelected < static_cast<int>(offered.size())) {
            SetChosenSite(dwGroupID,
                          static_cast<int>(offered[static_cast<size_t>(nSelected)].dwSiteID));
        }
        if (!GetGroup(dwGroupID, &record, &sites)) return fail();
    }
    if (record.nChosenSite == -1) return fail();
    for (const TcSiteRecord& candidate : sites) {
        if (site.szAddress[0] == '\0') site = candidate;
        if (static_cast<int>(candidate.dwSiteID) == record.nChosenSite) {
            site = candidate;
            break;
        }
    }
    if (site.szAddress[0] == '\0') return fail();
    site.dwTunnelMode = PickTunnelMode(site.dwTunnelMode, record.dwTunnelMode);
    if (pSite != nullptr) *pSite = site;
    return true;
}

// --- One request ----------------------------------------------------------------

BOOL CTcCliModel::PreSSLRequest(void* pConnect, const SSL_REQUEST* pRequest, int nTimeoutSec,
                                SSL_RESPONSE* pResponse, char* pszError, int nSize) {
    auto* p = static_cast<CSSLConnect*>(pConnect != nullptr ? pConnect : m_pSSLConnect);
    if (p == nullptr) {
        CopyTextOrEmpty(pszError, nSize, kTextInvalidConnect);
        return FALSE;
    }
    int64_t nDeadline = nTimeoutSec > 0 ? clibGetTimeMs() + int64_t{nTimeoutSec} * 1000 : 0;
    CTWebSiteAccess& access = p->access;
    if (!access.IsConnected()) {
        p->site = TcSiteRecord();
        if (!FindNearSite(p->nGroupID, &p->text, &p->pair, &p->site, nDeadline, pszError, nSize)) {
            LogPrintf("PreSSLRequest Failed,%s", pszError != nullptr ? pszError : "");
            return FALSE;
        }
        BYTE bKeepAlive = access.m_bKeepAlive;
        if (!access.Initialize(this, p->site.szAddress, p->site.wPort,
                               static_cast<int>(p->site.dwTunnelMode), nullptr, nullptr, nullptr,
                               static_cast<DWORD>(p->nGroupID), &p->text, &p->pair)) {
            CopyTextOrEmpty(pszError, nSize, access.m_strError.Str());
            return FALSE;
        }
        access.m_bKeepAlive = bKeepAlive;
    }

    access.m_strHostValue = TcHostValue(p->site.szAddress, p->site.wPort).c_str();
    access.m_nDeadline = nDeadline;
    const char* pszHeaders = nullptr;
    TClibArray<BYTE> body;
    if (pRequest != nullptr) {
        if (pRequest->pszMethod != nullptr) access.m_strMethod = pRequest->pszMethod;
        if (pRequest->pszPath != nullptr) access.m_strPath = pRequest->pszPath;
        pszHeaders = pRequest->pszHeaders;
        if (pRequest->pszBody != nullptr) {
            body.Append(reinterpret_cast<const BYTE*>(pRequest->pszBody),
                        static_cast<UINT>(std::strlen(pRequest->pszBody)));
        }
    }
    CSSLRequestHookCtx ctx(this, p);
    ctx.pRequest = pRequest;
    ctx.pResponse = pResponse;
    ctx.nDeadline = nDeadline;
    ctx.pszError = pszError;
    ctx.nErrorSize = nSize;
    bool bHook =
        pRequest != nullptr && pRequest->nSize >= kHookRecordSize && pRequest->pfnHook != nullptr;

    DWORD nCapacity = pResponse != nullptr ? pResponse->nCapacity : 0;
    TClibStr strHeader, strError;
    TClibArray<BYTE> answer;
    if (!access.Request(pszHeaders, body.GetSize() > 0 ? &body : nullptr,
                        static_cast<int>(nCapacity), strHeader, &answer, strError,
                        bHook ? &RunRequestHook : nullptr, bHook ? &ctx : nullptr)) {
        CopyTextOrEmpty(pszError, nSize, strError.Str());
        return FALSE;
    }
    DWORD nBody = static_cast<DWORD>(answer.GetSize());
    if (pResponse == nullptr || pResponse->pBody == nullptr || nBody >= nCapacity) {
        CopyTextOrEmpty(pszError, nSize, kTextBadResponse);
        access.CloseSocket();
        return FALSE;
    }
    CHTTPHeaders headers;
    if (!headers.Parse(FALSE, strHeader.Str()) || headers.m_nStatus <= 0) {
        CopyTextOrEmpty(pszError, nSize, kTextBadHeaders);
        access.CloseSocket();
        return FALSE;
    }
    pResponse->nStatus = static_cast<DWORD>(headers.m_nStatus);
    CopyTextOrEmpty(pResponse->szStatus, kStatusTextSize, headers.m_strReason.Str());
    if (nBody > 0) std::memcpy(pResponse->pBody, answer.GetData(), nBody);
    pResponse->pBody[nBody] = '\0';
    pResponse->nBodyLength = nBody;
    return TRUE;
}

// --- The hook's context -------------------------------------------------------------

const BYTE* CTcCliModel::CSSLRequestHookCtx::GetRequestData() {
    return pBytes != nullptr ? pBytes->GetData() : nullptr;
}

int CTcCliModel::CSSLRequestHookCtx::GetRequestLength() {
    return pBytes != nullptr ? pBytes->GetSize() : 0;
}

BOOL CTcCliModel::CSSLRequestHookCtx::SetRequestData(const BYTE* pData, int nLength) {
    if (pBytes == nullptr || nLength < 0 || (pData == nullptr && nLength > 0)) return FALSE;
    pBytes->Copy(pData, nLength);
    bReplaced = 1;
    return TRUE;
}

BOOL CTcCliModel::CSSLRequestHookCtx::GetTerminalInfo(char* pszBuffer, int nSize) {
    if (m_pConnect == nullptr || pszBuffer == nullptr || nSize <= 0) return FALSE;
    const CTWebSiteAccess& access = m_pConnect->access;
    MachineConnection conn{};
    conn.bConnected = true;
    conn.bLocalIPv4 = clibIsIPv4Addr(access.m_localAddr) != FALSE;
    char szLocal[kMachineTextSize], szRemote[kMachineTextSize];
    clibIPAddrToStr(access.m_localAddr, szLocal, sizeof(szLocal));
    clibIPAddrToStr(access.m_siteAddr, szRemote, sizeof(szRemote));
    std::snprintf(conn.szLocalIp, sizeof(conn.szLocalIp), "%s", szLocal);
    clibIPAddrToStr(clibIPAddr{}, conn.szInternetIp, sizeof(conn.szInternetIp));
    std::snprintf(conn.szInternetPort, sizeof(conn.szInternetPort), "0");
    clibSafeSprintf(conn.szSocketName, sizeof(conn.szSocketName), "%s,%d-%s,%d", szLocal,
                    static_cast<int>(access.m_nLocalPort), szRemote,
                    static_cast<int>(access.m_nSitePort));
    const SKEP_PEEROPT& opt = m_pModel->m_PeerOpt;
    const char* pszProxy = opt.m_naProxyType[1] != 0   ? opt.m_szaProxyServer[1]
                           : opt.m_naProxyType[0] != 0 ? opt.m_szaProxyServer[0]
                                                       : "";
    std::snprintf(conn.szProxyAddress, sizeof(conn.szProxyAddress), "%s", pszProxy);
    BuildMachineInfoText(m_pModel->TerminalIdentity(), conn, nullptr, pszBuffer, nSize);
    return TRUE;
}

namespace {

BOOL RunRequestHook(CSiteAccess* pAccess, void* pArg, TClibArray<BYTE>& request,
                    TClibStr& strError) {
    auto* pCtx = static_cast<CTcCliModel::CSSLRequestHookCtx*>(pArg);
    const ISSLProviderCore::SSL_REQUEST* pRequest = pCtx->pRequest;
    CTcCliModel* pModel = pCtx->m_pModel;
    pCtx->pBytes = &request;
    BOOL bGoOn = FALSE;
    try {
        bGoOn = pRequest->pfnHook(pModel->GetSSLProvider(), pCtx->m_pConnect, pCtx,
                                  pAccess->m_strError.Str());
    } catch (...) {
        bGoOn = FALSE;
    }
    pCtx->pBytes = nullptr;
    if (!bGoOn) strError = pCtx->m_strError;
    return bGoOn;
}

}  // namespace
