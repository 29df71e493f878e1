#include "net/trading/TcCliModel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clib/FolderTree.h"
#include "base/clib/PathFunc.h"
#include "net/engine/base/TALog.h"
#include "net/trading/TcErrors.h"
#include "net/transport/Registry.h"

namespace {

constexpr char kCacheFolder[] = "TcApi_Cache/";
constexpr char kCertificateFolder[] = "Certificate/";
constexpr int kBlockSize = 65536;
constexpr int kMaxPoolBlocks = 10000;
constexpr int kHeapQuotaMB = 375;
constexpr int kSpreadHeapQuotaMB = 1500;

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
    if (path.empty() || path[0] != '/') {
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
}

CTcCliModel::~CTcCliModel() {
    Close();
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
