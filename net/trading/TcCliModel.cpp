#include "net/trading/TcCliModel.h"

#include <strings.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/clib/Alloc.h"
#include "base/clib/FolderTree.h"
#include "base/clib/GlobalDirs.h"
#include "base/clib/PathFunc.h"
#include "base/sys/Lock.h"
#include "data/lang/MLangMngr.h"
#include "net/engine/base/TAHostQuery.h"
#include "net/engine/base/TALog.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcErrors.h"
#include "net/trading/TcPeer.h"
#include "net/trading/TcSiteFinder.h"
#include "net/transport/Registry.h"

namespace {

constexpr char kCacheFolder[] = "TcApi_Cache/";
constexpr char kCertificateFolder[] = "Certificate/";
constexpr int kBlockSize = 65536;
constexpr int kMaxPoolBlocks = 10000;
constexpr int kHeapQuotaMB = 375;
constexpr int kSpreadHeapQuotaMB = 1500;
constexpr int kLogTextSize = 10240;

// 初始化中控模块失败。
constexpr char kTextPoolsFailed[] =
    "\xb3\xf5\xca\xbc\xbb\xaf\xd6\xd0\xbf\xd8\xc4\xa3\xbf\xe9\xca\xa7\xb0\xdc\xa1\xa3";
// 启动中控进程失败
constexpr char kTextDaemonFailed[] =
    "\xc6\xf4\xb6\xaf\xd6\xd0\xbf\xd8\xbd\xf8\xb3\xcc\xca\xa7\xb0\xdc";

// The folder with its final '/': absolute as given, relative below the
// program's folder, empty as the program's folder.
std::string ResolveFolder(const char* pszPath) {
    std::string path = pszPath != nullptr ? pszPath : "";
    // No folder given: the user's own data folder, never the program's.
    if (path.empty()) {
        clibCreatePrivateDirectories(clibGetUsersDir());
        return clibGetUsersDir();
    }
    if (path[0] != '/') {
        char szModule[MAX_PATH] = "";
        clibGetModuleDir(nullptr, szModule, sizeof(szModule));
        std::string base = szModule;
        if (!base.empty() && base.back() != '/') base += '/';
        path = base + path;
    }
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string CacheFolderOf(const char* pszWork) {
    if (pszWork == nullptr) return std::string();
    std::string folder = ResolveFolder(pszWork) + kCacheFolder;
    clibCreateDirectories(folder.c_str());
    return folder;
}

std::string Cut(const char* pszText, size_t nMax, const char* pszDefault) {
    std::string text = pszText != nullptr && *pszText != '\0' ? pszText : pszDefault;
    if (text.size() > nMax) text.resize(nMax);
    return text;
}

}  // namespace

CTcCliModel::CTcCliModel(const char* pszHome, const char* pszWork, const char* pszOrganisation,
                         const char* pszUserID, int nIoThreads, WORD wClientType,
                         BYTE cRequestCipher)
    : CSysRSManager(nullptr),
      CSkepCliModel(this, nullptr, nIoThreads),
      m_strHome(ResolveFolder(pszHome)),
      m_strWork(pszWork != nullptr ? ResolveFolder(pszWork) : std::string()),
      m_Cache(CacheFolderOf(pszWork).c_str()),
      m_strOrganisation(Cut(pszOrganisation, 40, "TcApis")),
      m_strUserID(Cut(pszUserID, 40, "TcApis")),
      m_cRequestCipher(cRequestCipher),
      m_wClientType(wClientType) {
    TALogPrintf(kTALogDebug, "CTcCliModel(),0x%p", static_cast<void*>(this));
    clibInitCriticalSection(TRUE, &m_csList);
    clibInitCriticalSection(TRUE, &m_csGroups);
    char szKey[64];
    std::snprintf(szKey, sizeof(szKey), "Norvane\\TcApi\\%.2f",
                  static_cast<double>(m_fClientVersion));
    std::snprintf(m_szRegistryKey, sizeof(m_szRegistryKey), "%s", szKey);
    CRegistry registry("", FALSE, "SOFTWARE");
    registry.SetKeyName(szKey);
    char szVersion[16];
    std::snprintf(szVersion, sizeof(szVersion), "%.2f", static_cast<double>(m_fClientVersion));
    registry.WriteString("Version", "Version", szVersion);
    registry.WriteString("Version", "Product", "TcApi");
    std::snprintf(m_szResourceDir, sizeof(m_szResourceDir), "%sresx/", m_strHome.c_str());
    m_pSSLConnect = static_cast<CSSLConnect*>(NewSSLConnect());
}

CTcCliModel::~CTcCliModel() {
    Close();
    std::list<CTcClient*> clients;
    {
        CAutoLock lock(&m_csList);
        clients.swap(m_clients);
    }
    for (CTcClient* pClient : clients) {
        pClient->AttachPeer(nullptr);
        pClient->Release(nullptr, 0);
    }
    delete m_pSSLConnect;
    DeleteCriticalSection(&m_csGroups);
    DeleteCriticalSection(&m_csList);
    TALogPrintf(kTALogDebug, "~CTcCliModel(),0x%p", static_cast<void*>(this));
}

BOOL CTcCliModel::Startup(char* pszError, int nSize) {
    auto fail = [&](const char* pszText) {
        if (pszError != nullptr && nSize > 0) std::snprintf(pszError, nSize, "%s", pszText);
        Shutdown();
        return FALSE;
    };
    SetBufferSize(kBlockSize);
    SetPoolParams(0, kMaxPoolBlocks);
    SetHeapQuota(kHeapQuotaMB);
    SetSpreadHeapQuota(kSpreadHeapQuotaMB);
    if (!RebuildPools()) return fail(kTextPoolsFailed);
    m_nHeartBeatSec = 1;
    m_bTimerThread = TRUE;
    m_bTransTimeouts = TRUE;
    AppendRootCertFromDir((m_strHome + kCertificateFolder).c_str());
    EndRootCertLoad();
    char szError[256] = "";
    if (!CSkepCliModel::Startup(szError, sizeof(szError))) {
        if (pszError != nullptr && nSize > 0) std::snprintf(pszError, nSize, "%s", szError);
        return FALSE;
    }
    if (!StartDaemon()) return fail(kTextDaemonFailed);
    m_bStarted.store(true);
    return TRUE;
}

void CTcCliModel::Close() {
    bool bWasStarted = m_bStarted.exchange(false);
    if (bWasStarted) {
        StopDaemon(5);
        StopThreads(5);
    }
    {
        CAutoLock lock(&m_csGroups);
        m_groups.clear();
    }
    m_Cache.CloseAll();
    if (bWasStarted) Shutdown();
}

bool TcParseVersionText(const char* pszText, float* pfVersion, WORD* pwBuild) {
    if (pszText == nullptr) return false;
    unsigned a = 0, c = 0;
    char szMinor[16] = "";
    if (std::sscanf(pszText, "%u.%15[0-9].%u", &a, szMinor, &c) != 3) return false;
    unsigned b = static_cast<unsigned>(std::strtoul(szMinor, nullptr, 10));
    float fDivisor = std::strlen(szMinor) == 1 ? 10.0f : 100.0f;
    *pfVersion = static_cast<float>(a) + static_cast<float>(b) / fDivisor;
    *pwBuild = static_cast<WORD>(c);
    return true;
}

WORD TcVersionWord(float fVersion) {
    int nMajor = static_cast<int>(fVersion);
    int nMinor = static_cast<int>((fVersion - static_cast<float>(nMajor)) * 100.0f + 0.5f);
    return static_cast<WORD>(((nMajor & 0xFF) << 8) | (nMinor & 0xFF));
}

WORD CTcCliModel::GetVersionWord() const {
    return TcVersionWord(m_fClientVersion);
}

void CTcCliModel::SetClientVersion(WORD wClientType, const char* pszVersion) {
    m_wClientType = wClientType;
    TcParseVersionText(pszVersion, &m_fClientVersion, &m_wBuild);
}

bool CTcCliModel::VerifyServerKey(DWORD dwBrokerID, const char* pszServerName, const BYTE* pKey,
                                  int nKey, const BYTE* pSign, int nSign) {
    char szRoot[16];
    std::snprintf(szRoot, sizeof(szRoot), "%u", dwBrokerID);
    if (VerifyByRootCert(szRoot, pKey, nKey, pSign, nSign)) return true;
    return pszServerName != nullptr && *pszServerName != '\0' &&
           VerifyByRootCert(pszServerName, pKey, nKey, pSign, nSign);
}

int CTcCliModel::CheckServerKey(DWORD dwBrokerID, const char* pszServerName, const BYTE* pKey,
                                int nKey, const BYTE* pSign, int nSign) {
    if (pSign == nullptr) return kTcCodeNoSignature;
    // An empty signature never passes here, whatever the session layer's
    // setting for unknown roots.
    if (nSign <= 0 || pKey == nullptr || nKey <= 0) return kTcCodeTampered;
    return VerifyServerKey(dwBrokerID, pszServerName, pKey, nKey, pSign, nSign) ? 0
                                                                                : kTcCodeTampered;
}

DWORD CTcCliModel::PickTunnelMode(DWORD dwSiteValue, DWORD dwGroupValue) const {
    if (dwSiteValue != 0) return dwSiteValue;
    if (dwGroupValue != 0) return dwGroupValue;
    return m_Options.dwDefaultTunnelMode != 0 ? m_Options.dwDefaultTunnelMode : 2;
}

int CTcCliModel::Fire(const Hook& hook, void* pObject, int nEvent, const TcEventArgs* pArgs) {
    if (hook.pfn == nullptr) return 0;
    try {
        return hook.pfn(this, pObject, nEvent, hook.dwUser, pArgs);
    } catch (...) {
        TALogPrintf(kTALogError, "CTcCliModel hook of event %d failed", nEvent);
        return 0;
    }
}

void CTcCliModel::LogPrintf(const char* pszFormat, ...) {
    if (m_LogHook.pfn == nullptr) return;
    char szText[kLogTextSize];
    va_list args;
    va_start(args, pszFormat);
    int n = std::vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    if (n < 0) return;
    LogText(szText);
}

void CTcCliModel::LogText(const char* pszText) {
    if (m_LogHook.pfn == nullptr || pszText == nullptr) return;
    TcEventArgs args = {{0, 0, 0, 0}, pszText};
    if (std::strlen(pszText) < kLogTextSize) {
        Fire(m_LogHook, this, 0, &args);
        return;
    }
    std::string cut(pszText, kLogTextSize - 1);
    args.pszText = cut.c_str();
    Fire(m_LogHook, this, 0, &args);
}

CTcClient* CTcCliModel::CreateClient(DWORD dwOptions) {
    CTcClient* pClient = new CTcClient(this, dwOptions);
    CAutoLock lock(&m_csList);
    m_clients.push_back(pClient);
    return pClient;
}

CTcClient* CTcCliModel::CreateChainedClient(DWORD dwOptions, CTcClient* pNext) {
    CTcClient* pClient = CreateClient(dwOptions);
    pClient->SetNext(pNext);
    return pClient;
}

void CTcCliModel::ReleaseClient(CTcClient* pClient) {
    if (pClient == nullptr) return;
    bool bListed = false;
    {
        CAutoLock lock(&m_csList);
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            if (*it == pClient) {
                m_clients.erase(it);
                bListed = true;
                break;
            }
        }
    }
    if (!bListed) return;
    pClient->AttachPeer(nullptr);
    pClient->Release(nullptr, 0);
}

int CTcCliModel::GetClientCount() {
    CAutoLock lock(&m_csList);
    return static_cast<int>(m_clients.size());
}

CTcPeer* CTcCliModel::CreatePeer(DWORD dwVersion) {
    return new CTcPeer(this, dwVersion);
}

void CTcCliModel::ClosePeer(CTcPeer* pPeer) {
    if (pPeer == nullptr) return;
    pPeer->Close(2, 6, nullptr, FALSE);
    pPeer->Release(nullptr, 0);
}

bool CTcCliModel::AddGroup(DWORD dwGroupID, const char* pszName, BYTE cFlag,
                           PFN_TCSITEFILTER pfnFilter, ULONGLONG qwFilterUser, ULONGLONG qwSecond) {
    CAutoLock lock(&m_csGroups);
    if (m_groups.count(dwGroupID) != 0) return false;
    Group& group = m_groups[dwGroupID];
    std::snprintf(group.record.szName, sizeof(group.record.szName), "%s",
                  pszName != nullptr ? pszName : "");
    group.record.dwGroupID = dwGroupID;
    group.record.cFlag = cFlag;
    group.record.pfnFilter = pfnFilter;
    group.record.qwFilterUser = qwFilterUser;
    group.record.qwSecond = qwSecond;
    clibInitConnParam(&group.record.conn);
    return true;
}

bool CTcCliModel::RemoveGroup(DWORD dwGroupID) {
    CAutoLock lock(&m_csGroups);
    return m_groups.erase(dwGroupID) != 0;
}

bool CTcCliModel::SetGroupOptions(DWORD dwGroupID, DWORD dwTunnelMode, const clibConnParam* pConn) {
    CAutoLock lock(&m_csGroups);
    auto it = m_groups.find(dwGroupID);
    if (it == m_groups.end()) return false;
    it->second.record.dwTunnelMode = dwTunnelMode;
    if (pConn != nullptr) it->second.record.conn = *pConn;
    return true;
}

bool CTcCliModel::GetGroupOptions(DWORD dwGroupID, clibConnParam* pConn) {
    CAutoLock lock(&m_csGroups);
    auto it = m_groups.find(dwGroupID);
    if (it == m_groups.end()) return false;
    if (pConn != nullptr) *pConn = it->second.record.conn;
    return true;
}

bool CTcCliModel::SetGroupValue(DWORD dwGroupID, int nValue) {
    CAutoLock lock(&m_csGroups);
    auto it = m_groups.find(dwGroupID);
    if (it == m_groups.end()) return false;
    it->second.record.nValue = nValue;
    return true;
}

int CTcCliModel::GetGroupValue(DWORD dwGroupID) {
    CAutoLock lock(&m_csGroups);
    auto it = m_groups.find(dwGroupID);
    return it != m_groups.end() ? it->second.record.nValue : 0;
}

bool CTcCliModel::AddSite(DWORD dwGroupID, const TcSiteRecord& site) {
    CAutoLock lock(&m_csGroups);
    auto it = m_groups.find(dwGroupID);
    if (it == m_groups.end()) return false;
    for (const TcSiteRecord& s : it->second.sites) {
        if (s.dwSiteID == site.dwSiteID) return false;
    }
    TcSiteRecord copy = site;
    copy.dwGroupID = dwGroupID;
    copy.szLabel[sizeof(copy.szLabel) - 1] = '\0';
    copy.szAddress[sizeof(copy.szAddress) - 1] = '\0';
    it->second.sites.push_back(copy);
    return true;
}

bool CTcCliModel::RemoveSite(DWORD dwGroupID, DWORD dwSiteID) {
    CAutoLock lock(&m_csGroups);
    auto it = m_groups.find(dwGroupID);
    if (it == m_groups.end()) return false;
    std::vector<TcSiteRecord>& sites = it->second.sites;
    for (auto s = sites.begin(); s != sites.end(); ++s) {
        if (s->dwSiteID == dwSiteID) {
            sites.erase(s);
            return true;
        }
    }
    return false;
}

bool CTcCliModel::SetChosenSite(DWORD dwGroupID, int nSiteID) {
    CAutoLock lock(&m_csGroups);
    auto it = m_groups.find(dwGroupID);
    if (it == m_groups.end()) return false;
    it->second.record.nChosenSite = nSiteID;
    it->second.record.llChosenTime = static_cast<long long>(std::time(nullptr));
    return true;
}

bool CTcCliModel::GetGroup(DWORD dwGroupID, TcGroupRecord* pRecord,
                           std::vector<TcSiteRecord>* pSites) {
    CAutoLock lock(&m_csGroups);
    auto it = m_groups.find(dwGroupID);
    if (it == m_groups.end()) return false;
    if (pRecord != nullptr) *pRecord = it->second.record;
    if (pSites != nullptr) *pSites = it->second.sites;
    return true;
}

bool CTcCliModel::GetGroupSites(CTcClient* pClient, DWORD dwGroupID, TcGroupRecord* pRecord,
                                std::vector<TcSiteRecord>* pSites) {
    TcGroupRecord record;
    std::vector<TcSiteRecord> all;
    if (!GetGroup(dwGroupID, &record, &all)) return false;
    if (pRecord != nullptr) *pRecord = record;
    if (pSites == nullptr) return true;
    pSites->clear();
    // The filter runs outside the group lock: it may call back into the model.
    for (const TcSiteRecord& site : all) {
        if (record.pfnFilter != nullptr) {
            TcSiteFilterInfo info = {static_cast<int>(sizeof(TcSiteFilterInfo)),
                                     site.dwGroupID,
                                     record.cFlag,
                                     site.dwSiteID,
                                     site.szLabel,
                                     site.szAddress,
                                     site.wPort,
                                     site.dwValue1,
                                     site.dwValue2,
                                     site.dwTunnelMode,
                                     site.qwValue4,
                                     site.qwValue5};
            if (!record.pfnFilter(this, pClient, &info, record.qwFilterUser, record.qwSecond)) {
                continue;
            }
        }
        pSites->push_back(site);
    }
    return true;
}

bool CTcCliModel::GetClientSessionTexts(CTcClient* pClient, clibTextParam* pText,
                                        clibPairParam* pPair) {
    if (pClient == nullptr) return false;
    char szText[1024] = "";
    pClient->GetChannelText(szText, sizeof(szText));
    bool bText = szText[0] != '\0';
    if (bText) {
        if (pText != nullptr) {
            clibInitTextParam(pText);
            clibSetTextParam(pText, szText);
        }
        if (pPair != nullptr) *pPair = pClient->GetChannelMode();
    }
    clibSecureZero(szText, sizeof(szText));
    return bText;
}

bool CTcCliModel::QueryHostAddress(CTcClient* pClient, const char* pszHost, WORD wPort,
                                   BYTE* pAddress, WORD* pwPort) {
    if (pAddress != nullptr) std::memset(pAddress, 0, sizeof(clibIPAddr));
    if (pwPort != nullptr) *pwPort = 0;
    CTcSiteFinder* pFinder = new CTcSiteFinder;
    // Only the proxies and the time-outs serve here; a client without
    // group settings still has them.
    if (pClient != nullptr) {
        pFinder->InitializeFinder(this, pClient);
    } else {
        pFinder->CopyProxySettings(this);
    }
    clibIPAddr addr{};
    WORD wFound = 0;
    bool bFound = TAQueryHostAddress(pFinder, pszHost, wPort, &addr, &wFound);
    pFinder->SafeClose();
    if (!bFound) return false;
    if (pAddress != nullptr) std::memcpy(pAddress, addr.b, sizeof(addr.b));
    if (pwPort != nullptr) *pwPort = wFound;
    return true;
}

// --- Language, capabilities, proxies, item names ------------------------------

std::string TcLanguagePackPath(DWORD dwLanguageID) {
    if (dwLanguageID == 0) return std::string();
    char szSuffix[16];
    switch (dwLanguageID) {
        case MLANG_ID_CHT:
            std::snprintf(szSuffix, sizeof(szSuffix), "cht");
            break;
        case MLANG_ID_CHS:
            std::snprintf(szSuffix, sizeof(szSuffix), "chs");
            break;
        case MLANG_ID_ENU:
            std::snprintf(szSuffix, sizeof(szSuffix), "enu");
            break;
        default:
            std::snprintf(szSuffix, sizeof(szSuffix), "%u", dwLanguageID);
    }
    char szModule[MAX_PATH] = "";
    clibGetModuleDir(nullptr, szModule, sizeof(szModule));
    std::string folder = szModule;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    char szPath[MAX_PATH] = "", szName[MAX_PATH] = "";
    GetModuleFileName(nullptr, szPath, sizeof(szPath));
    clibGetFileName(szPath, szName, sizeof(szName));
    std::string name = szName;
    size_t nDot = name.rfind('.');
    if (nDot != std::string::npos) name.resize(nDot);
    return folder + "LangPack/" + name + "." + szSuffix;
}

DWORD TcLanguageCodePage(DWORD dwLanguageID) {
    DWORD dwPrimary = dwLanguageID & 0x3FF;
    if (dwPrimary == 9) return 1252;
    if (dwPrimary == 4 && dwLanguageID != MLANG_ID_CHS) return 950;
    return 936;
}

bool TcMatchCapabilities(DWORD dwRecord, DWORD dwMask) {
    for (int i = 0; i < 5; ++i) {
        DWORD r = (dwRecord >> (4 * i)) & 0xF;
        DWORD m = (dwMask >> (4 * i)) & 0xF;
        if ((r & 0xE) != 0 && m != 0 && r != m) return false;
    }
    return true;
}

void CTcCliModel::SetLanguage(DWORD dwLanguageID) {
    std::string path = TcLanguagePackPath(dwLanguageID);
    MLangSetResFile(nullptr, path.empty() ? nullptr : path.c_str());
    m_Options.dwLanguageCodePage = TcLanguageCodePage(dwLanguageID);
}

namespace {

void CopyField(char* pszField, size_t nSize, const char* pszText) {
    std::snprintf(pszField, nSize, "%s", pszText != nullptr ? pszText : "");
}

}  // namespace

void CTcCliModel::SetProxy(int nType, const char* pszServer, WORD wPort, BOOL bAuth,
                           const char* pszUser, const char* pszPassword, const char* pszDomain,
                           BOOL bProxyDNS, const char* pszExclude) {
    SKEP_PEEROPT& opt = m_PeerOpt;
    opt.m_naProxyType[0] = nType;
    CopyField(opt.m_szaProxyServer[0], sizeof(opt.m_szaProxyServer[0]), pszServer);
    opt.m_waProxyPort[0] = wPort;
    opt.m_baProxyAuth[0] = bAuth ? 1 : 0;
    CopyField(opt.m_szaProxyUser[0], sizeof(opt.m_szaProxyUser[0]), pszUser);
    CopyField(opt.m_szaProxyPassword[0], sizeof(opt.m_szaProxyPassword[0]), pszPassword);
    CopyField(opt.m_szProxyDomain, sizeof(opt.m_szProxyDomain), pszDomain);
    opt.bProxyResolves = bProxyDNS ? 1 : 0;
    CopyField(opt.m_szProxyExclude, sizeof(opt.m_szProxyExclude), pszExclude);
}

void CTcCliModel::SetQimProxy(int nType, const char* pszServer, WORD wPort) {
    SKEP_PEEROPT& opt = m_PeerOpt;
    opt.m_naProxyType[1] = nType;
    CopyField(opt.m_szaProxyServer[1], sizeof(opt.m_szaProxyServer[1]), pszServer);
    opt.m_waProxyPort[1] = wPort;
}

void CTcCliModel::GetTraffic(uint64_t* pnSent, uint64_t* pnReceived) const {
    if (pnSent != nullptr) *pnSent = GetTotalSent();
    if (pnReceived != nullptr) *pnReceived = GetTotalReceived();
}

void CTcCliModel::LoadItemNames(const CXMLCore* pXml, HXMLITEM hSection, ItemNames* pTable) {
    if (pXml == nullptr || hSection == nullptr || pTable == nullptr) return;
    for (HXMLITEM h = pXml->Child(hSection); h != nullptr; h = pXml->NextSibling(h)) {
        int nType = pXml->ItemType(h);
        const char* pszName = pXml->ItemName(h);
        if ((nType != XIT_ELEMENT && nType != XIT_EMPTY) || pszName == nullptr ||
            strcasecmp(pszName, "Item") != 0) {
            continue;
        }
        const char* pszID = pXml->GetAttribute(h, "ID");
        const char* pszText = pXml->GetAttribute(h, "Name");
        BYTE cID = static_cast<BYTE>(std::strtoul(pszID != nullptr ? pszID : "", nullptr, 10));
        (*pTable)[cID] = pszText != nullptr ? pszText : "";
    }
}

char* CTcCliModel::GetItemName(const ItemNames& table, BYTE cID, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    auto it = table.find(cID);
    std::snprintf(pszBuffer, static_cast<size_t>(nSize), "%s",
                  it != table.end() ? it->second.c_str() : "");
    return pszBuffer;
}

// --- Timer, client checks, notices ---------------------------------------------

void CTcCliModel::OnSessionNotify(long long nFirst, long long nSecond) {
    TcEventArgs args = {{nFirst, nSecond, 0, 0}, nullptr};
    FireEvent(this, 1, &args);
}

void CTcCliModel::OnPortError(DWORD nError) {
    OnSessionNotify(static_cast<long long>(nError), 0);
}

void CTcCliModel::OnStopTimeout() {
    OnSessionNotify(1, 0);
}

void CTcCliModel::OnTimer() {
    if (!m_bStarted.load()) return;
    SweepClients(static_cast<long long>(std::time(nullptr)));
}

void CTcCliModel::SweepClients(long long llNow) {
    if (!m_bStarted.load()) return;
    long long llLast = m_llLastSweep.load();
    if (llNow - llLast < 5 || !m_llLastSweep.compare_exchange_strong(llLast, llNow)) return;
    const BYTE* s = m_Options.acSweep;
    if (s[0] == 0 || (s[1] != 0 && s[2] != 0) || s[3] == 0) return;
    // The clients are asked outside the list lock: a reconnect may reach
    // back into the model.
    std::vector<CTcClient*> clients;
    {
        CAutoLock lock(&m_csList);
        for (CTcClient* pClient : m_clients) {
            pClient->AddRef(nullptr, 0);
            clients.push_back(pClient);
        }
    }
    for (CTcClient* pClient : clients) {
        pClient->StartReconnect(1, llNow);
        pClient->Release(nullptr, 0);
    }
}

void CTcCliModel::CheckClient(CTcClient* pClient, int nKind, long long llNow) {
    if (!m_bStarted.load() || pClient == nullptr) return;
    if (m_Options.cManagedReconnect == 0) pClient->StartReconnect(nKind, llNow);
}
