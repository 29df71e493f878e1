// The engine's configuration: one GBK XML text with the element "TAEngine".

#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/clib/Alloc.h"
#include "base/clib/GlobalDirs.h"
#include "base/clib/PathFunc.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/TextFunc.h"
#include "base/clib/ValueText.h"
#include "base/clib/WipeText.h"
#include "base/sys/Lock.h"
#include "data/xml/Xml.h"
#include "net/engine/TAClientGroup.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TACluster.h"
#include "net/engine/base/TALog.h"
#include "net/engine/families/TAClientMC.h"
#include "net/engine/families/TAClientRPC.h"
#include "net/trading/TcCliModel.h"
#include "platform/TrustedFile.h"

namespace {

constexpr UINT kConfigCodePage = 936;
constexpr int kDefaultExpire = 900;
constexpr DWORD kInetClientType = 40;
constexpr char kDefaultClientVer[] = "1.1.009";
constexpr char kDefaultOEMName[] = "qim";
constexpr WORD kTcClientType = 14;
constexpr BYTE kTcRequestCipher = 1;      // the session cipher
constexpr size_t kProxyPasswordMax = 31;  // the engine's proxy credential field, less its zero

// There is one provider for the whole process, not one per engine, so a change of it reaches each
// engine the next time that engine reads its proxy settings.
std::mutex g_proxyPasswordLock;
CTAEngine::ProxyPasswordProvider g_proxyPassword;  // guarded by g_proxyPasswordLock

// The "TAEngine" element of a parsed text: below the root item, or the root
// item itself.
HXMLITEM EngineElement(CXML& xml, const char* pszText, int nLength) {
    // The tests for null and length come first, so an empty text never reaches the parser. The
    // element returned belongs to the caller's xml object and must not be used after that object
    // is gone.
    if (pszText == nullptr || nLength <= 0 ||
        !xml.LoadFromBuffer(pszText, nLength, kConfigCodePage)) {
        return nullptr;
    }
    HXMLITEM hRoot = xml.GetRootItem();
    if (hRoot == nullptr) return nullptr;
    // A text whose root is TAEngine has no child of that name, so the root's own name is compared
    // next. With any other root name the result is null, which LoadConfig and ApplyConfigXml take
    // as nothing to do.
    if (HXMLITEM hEngine = xml.FindChild(hRoot, "TAEngine")) return hEngine;
    const char* pszName = xml.ItemName(hRoot);
    return pszName != nullptr && std::strcmp(pszName, "TAEngine") == 0 ? hRoot : nullptr;
}

// Attribute readers of one child element; absent values give the default.
class Settings {
public:
    // A null element is allowed: Text then returns null and the other readers give their defaults.
    // ReadSettings, CreateTcCliModel and ReadProxySettings count on this when the text is missing
    // or cannot be parsed. The document is held by reference and must outlive the reader.
    Settings(CXML& xml, HXMLITEM hEngine) : m_xml(xml), m_hEngine(hEngine) {}
    const char* Text(const char* pszElement, const char* pszAttr) const {
        HXMLITEM hItem = m_hEngine != nullptr ? m_xml.FindChild(m_hEngine, pszElement) : nullptr;
        return hItem != nullptr ? m_xml.GetAttribute(hItem, pszAttr) : nullptr;
    }
    int Int(const char* pszElement, const char* pszAttr, int nDefault) const {
        const char* psz = Text(pszElement, pszAttr);
        // Only a missing element or attribute gives the default. A value that is present goes
        // through the converter whatever it says, so a wrong text does not bring the default back.
        return psz != nullptr ? static_cast<int>(clibStrToUInt(psz)) : nDefault;
    }
    bool Bool(const char* pszElement, const char* pszAttr, bool bDefault) const {
        const char* psz = Text(pszElement, pszAttr);
        return psz != nullptr ? clibStrToBool(psz) != FALSE : bDefault;
    }

private:
    CXML& m_xml;
    HXMLITEM m_hEngine;
};

// Only the word YES, in any letter case, counts. A missing attribute, "1" or "TRUE" is a no for
// each cluster attribute read through here.
bool IsYes(const char* psz) {
    return psz != nullptr && strcasecmp(psz, "YES") == 0;
}

// Reads one Cluster element into the cluster (its hosts, and with bFull the
// attributes that only the first load reads).
void LoadCluster(CXML& xml, HXMLITEM hCluster, CTACluster* pCluster, bool bFull) {
    if (const char* psz = xml.GetAttribute(hCluster, "Name")) pCluster->m_strName = psz;
    if (const char* psz = xml.GetAttribute(hCluster, "DefHost")) {
        pCluster->m_nDefHost = static_cast<int>(clibStrToUInt(psz));
    }
    // Written on each load, so a missing attribute turns balancing off, whereas a missing Name or
    // DefHost leaves the value the cluster was constructed with.
    pCluster->m_bBalance = IsYes(xml.GetAttribute(hCluster, "Balance"));
    // These flags stand on the Cluster element but are kept per host: the host loop below copies
    // them to each host it adds. Without bFull they stay 0.
    uint64_t nSiteFlags = 0, nSiteMoreFlags = 0;
    if (bFull) {
        pCluster->m_bSSLBalance = IsYes(xml.GetAttribute(hCluster, "SSLBalance"));
        if (const char* psz = xml.GetAttribute(hCluster, "ServerKeyPin")) {
            pCluster->m_strServerKeyPin = psz;
        }
        // Both spellings are accepted, here and for the weight below. When an element carries
        // both, the one later in the list is read last and decides.
        for (const char* pszName : {"OnlyMathYYS", "OnlyMatchYYS"}) {
            if (const char* psz = xml.GetAttribute(hCluster, pszName)) {
                pCluster->m_bOnlyMatchYYS = IsYes(psz);
            }
        }
        for (const char* pszName : {"MathYYSWeight", "MatchYYSWeight"}) {
            if (const char* psz = xml.GetAttribute(hCluster, pszName)) {
                pCluster->m_nMatchYYSWeight = static_cast<int>(clibStrToUInt(psz));
            }
        }
        if (const char* psz = xml.GetAttribute(hCluster, "SiteFlags"))
            nSiteFlags = clibStrToUInt(psz);
        if (const char* psz = xml.GetAttribute(hCluster, "SiteMoreFlags")) {
            nSiteMoreFlags = clibStrToUInt(psz);
        }
    }
    for (HXMLITEM hHost = xml.FindChild(hCluster, "Host"); hHost != nullptr;
         hHost = xml.NextSibling(hHost)) {
        // NextSibling is given no name and may stop at an element of another kind, so each one's
        // name is tested before its attributes are read. A Host without an ID is passed over as
        // well.
        const char* pszName = xml.ItemName(hHost);
        if (pszName == nullptr || std::strcmp(pszName, "Host") != 0) continue;
        const char* pszId = xml.GetAttribute(hHost, "ID");
        if (pszId == nullptr) continue;
        CTAHost* pHost = pCluster->AddHost(static_cast<int>(clibStrToUInt(pszId)));
        if (pHost == nullptr) continue;
        if (const char* psz = xml.GetAttribute(hHost, "Name")) pHost->m_strName = psz;
        if (const char* psz = xml.GetAttribute(hHost, "Addr")) pHost->m_strAddr = psz;
        if (const char* psz = xml.GetAttribute(hHost, "Port")) {
            pHost->m_nPort = static_cast<WORD>(clibStrToUInt(psz));
        }
        if (const char* psz = xml.GetAttribute(hHost, "WeightFactor")) {
            pHost->m_nWeightFactor = static_cast<int>(clibStrToUInt(psz));
        }
        if (const char* psz = xml.GetAttribute(hHost, "CN")) {
            // For a remote-call group this is the number of clients LoadRpcHost makes for the
            // host; a host left at 0 or below gets none there.
            pHost->m_nCN = static_cast<int>(clibStrToUInt(psz));
        }
        if (const char* psz = xml.GetAttribute(hHost, "YYS")) pHost->m_strYYS = psz;
        if (const char* psz = xml.GetAttribute(hHost, "AddrIPV6")) pHost->m_strAddrIPv6 = psz;
        pHost->m_bUseIPv6 = clibStrToBool(xml.GetAttribute(hHost, "UseIPV6")) != FALSE;
        if (const char* psz = xml.GetAttribute(hHost, "PKIType")) {
            pHost->m_bPkiType = static_cast<BYTE>(std::atoi(psz));
        }
        pHost->m_nSiteFlags = nSiteFlags;
        pHost->m_nSiteMoreFlags = nSiteMoreFlags;
    }
}

// Only an explicit "0", "NO" or "FALSE" turns a safety check off: a value
// mistyped keeps it on.
bool IsExplicitOff(const char* psz) {
    return psz != nullptr && (std::strcmp(psz, "0") == 0 || strcasecmp(psz, "NO") == 0 ||
                              strcasecmp(psz, "FALSE") == 0);
}

// The trading model's two safety checks as the text sets them; a text
// without the attributes turns them on again.
void ApplyTcChecks(const Settings& s, CTcCliModel* pModel) {
    // Both options are written on each call, so a setting from an earlier text does not linger.
    // The second has the opposite sense: "no" for the secure channel makes bSecure false and
    // cAllowClearCredentials 1, while "off", which is not among the accepted words, leaves it at
    // 0.
    const bool bVerify = !IsExplicitOff(s.Text(kTcSettingsElement, kTcSettingVerifyServerKey));
    const bool bSecure = !IsExplicitOff(s.Text(kTcSettingsElement, kTcSettingSecureChannel));
    pModel->Options().cVerifyServerKey = bVerify ? 1 : 0;
    pModel->Options().cAllowClearCredentials = bSecure ? 0 : 1;
    if (!bVerify) {
        TALogPrintf(kTALogWarning, "%s %s=0: trading server keys are taken unchecked",
                    kTcSettingsElement, kTcSettingVerifyServerKey);
    }
    if (!bSecure) {
        TALogPrintf(kTALogWarning, "%s %s=0: trading logins may go out on a clear channel",
                    kTcSettingsElement, kTcSettingSecureChannel);
    }
}

// The path is judged against the folder clibGetModuleDir gives for a null module. The resolved
// path goes back through pszResolved, a buffer of PATH_MAX bytes at the caller, which then loads
// that path and not the configured text.
bool IsTrustedModule(const char* pszPath, char* pszResolved) {
    char szModuleDir[PATH_MAX];
    clibGetModuleDir(nullptr, szModuleDir, sizeof(szModuleDir));
    return TAIsTrustedFile(pszPath, szModuleDir, pszResolved);
}

}  // namespace

bool TAIsTrustedFile(const char* pszPath, const char* pszFolder, char* pszResolved) {
    return platform::IsTrustedFile(pszPath, pszFolder, pszResolved);
}

// Works without a usable text: EngineElement then returns null and each setting below gets its
// default. The proxy part parses the text a second time, because ReadProxySettings is also called
// by ApplyConfigXml and takes a text, not an element.
void CTAEngine::ReadSettings(const char* pszText) {
    CXML xml("TAEngine", kConfigCodePage);
    HXMLITEM hEngine = EngineElement(
        xml, pszText, pszText != nullptr ? static_cast<int>(std::strlen(pszText)) : 0);
    Settings s(xml, hEngine);
    // At least one thread is kept: ThreadNum "0" gives 1, and a missing attribute gives 2.
    m_nIoThreads = std::max(1, s.Int("CoreThread", "ThreadNum", 2));
    m_nJobTimeoutMs = static_cast<DWORD>(s.Int("CoreTimeout", "JobTimeout", 15000));
    m_nMaxPeer = s.Int("Memory", "MaxPeer", -1);
    m_nMinUnit = s.Int("Memory", "MinUnit", 16);
    m_PeerOpt.nCompressMode = s.Int("Compress", "Mode", 0);
    m_PeerOpt.nCompressMin = s.Int("Compress", "MinSize", 1024);
    m_nMaxQueueDepth = s.Int("Core", "MaxQueueDepth", -1);
    m_nReqSegmentSize = static_cast<DWORD>(s.Int("Packet", "ReqSegmentSize", 4096));
    m_nMemoryLimit = s.Int("Core", "MemoryLimit", 375);
    m_nPeriMemoryLimit = s.Int("Core", "PeriMemoryLimit", 1500);
    m_HeartBeat.nTimeSpan = s.Int("HeartBeat", "TimeSpan", 20);
    m_HeartBeat.bInetDebug = s.Bool("HeartBeat", "InetDebug", false);
    m_HeartBeat.bOnIdle = s.Bool("HeartBeat", "OnIdle", false);
    m_HeartBeat.bJustNoQueue = s.Bool("HeartBeat", "JustNoQueue", false);
    ReadProxySettings(pszText, pszText != nullptr ? static_cast<int>(std::strlen(pszText)) : 0);
    m_Balance.bUseMT = s.Bool("Balance", "UseMT", false);
    m_Balance.bJustNet = s.Bool("Balance", "JustNet", false);
    m_Balance.nTimeLimit = s.Int("Balance", "TimeLimit", 8000);
    m_Balance.nReachLimit = s.Int("Balance", "ReachLimit", 0);
    m_bLoadByEntryPoint = s.Bool("Balance", "ByEPID", false);
    m_Balance.nCreateTimeout = s.Int("Timeout", "Create", 10000);
    m_Balance.nBalanceTimeout = s.Int("Timeout", "Balance", 8000);
    m_Balance.nSlidWindowSize = s.Int("TCP", "SlidWindowSize", 0);
    // The engine-wide switch is on unless the text turns it off; the cluster attribute of the same
    // name is the reverse and needs an explicit YES.
    m_Balance.bSSLBalance = s.Bool("Balance", "SSLBalance", true);
}

void CTAEngine::CreateTcCliModel(const char* pszText) {
    CXML xml("TAEngine", kConfigCodePage);
    HXMLITEM hEngine = EngineElement(
        xml, pszText, pszText != nullptr ? static_cast<int>(std::strlen(pszText)) : 0);
    Settings s(xml, hEngine);
    // A missing TCAPI element or Enable attribute counts as enabled, so the model is made even
    // from an empty text. When it is disabled m_pTcModel is not set here, which is why
    // ApplyConfigXml tests it before use.
    if (!s.Bool("TCAPI", "Enable", true)) return;
    // Cuts each text to 259 characters. It returns a string by value, so the four paths and names
    // are kept in locals whose pointers stay valid throughout the constructor call.
    auto text = [&s](const char* pszAttr, const std::string& strDefault) {
        const char* psz = s.Text("TCAPI", pszAttr);
        return (psz != nullptr ? std::string(psz) : strDefault).substr(0, 259);
    };
    const std::string home = text("HomePath", m_strHome);
    // WorkPath falls back to the engine's home folder only when the attribute is missing. Given as
    // an empty text it stays empty, which is the way to ask for caches in memory while a home
    // folder is set.
    const std::string work = text("WorkPath", m_strHome);
    const std::string org = text("Uorg", "");
    const std::string uid = text("UID", "");
    // Without a work folder the model keeps its caches in memory: nothing is
    // written beside the program.
    m_pTcModel = new CTcCliModel(home.c_str(), work.empty() ? nullptr : work.c_str(), org.c_str(),
                                 uid.c_str(), 0, kTcClientType, kTcRequestCipher);
    m_pTcModel->SetLocalConfig(text("LocalCfg", "").c_str(),
                               static_cast<DWORD>(s.Int("TCAPI", "LocaleCodePage", 936)));
    m_pTcModel->SetEventCallback(&CTAEngine::OnTcCliModelEvent, 0);
    // Events 5 and 6 end a login job at its transaction range.
    m_pTcModel->Options().cLoginHook = 1;
    // Sets the checks for the first time; ApplyConfigXml repeats the step for each later text.
    ApplyTcChecks(s, m_pTcModel);
}

void CTAEngine::SetProxyPasswordProvider(ProxyPasswordProvider fn) {
    // The provider is only stored here and is asked at the next ReadProxySettings. An empty
    // function takes it away again, and the Password attribute of the text then counts.
    std::lock_guard<std::mutex> lock(g_proxyPasswordLock);
    g_proxyPassword = std::move(fn);
}

// Sets both proxy hops from one text: hop 0 from the Proxy element, hop 1 from QimProxy. A text
// without these elements does not keep the former hops but sets type 0 for both, so a caller that
// wants to keep them must not call this with an unreadable text.
void CTAEngine::ReadProxySettings(const char* pszText, int nLength) {
    CXML xml("TAEngine", kConfigCodePage);
    Settings s(xml, EngineElement(xml, pszText, nLength));
    // Each text is made once at its cut length: the password's copies are
    // wiped below.
    auto text = [&s](const char* pszAttr, size_t nMax) {
        const char* psz = s.Text("Proxy", pszAttr);
        return psz != nullptr ? std::string(psz, strnlen(psz, nMax)) : std::string();
    };
    ProxyPasswordProvider fn;
    {
        std::lock_guard<std::mutex> lock(g_proxyPasswordLock);
        // The provider is copied under the lock and called after it is released. A slow provider
        // then blocks nobody, and one that calls SetProxyPasswordProvider itself does not lock the
        // same non-recursive mutex twice.
        fn = g_proxyPassword;
    }
    std::string password = fn ? fn() : std::string();
    // Declared after the password, so the guard is destroyed first, while the string still exists,
    // on a normal return as well as on an exception.
    TWipeOnExit wipe(password);
    if (password.size() > kProxyPasswordMax) {
        // resize only moves the end and leaves the cut characters in the buffer, so they are
        // zeroed first. For a password of 40 characters, 9 bytes from offset 31 are cleared and
        // then the length becomes 31.
        clibSecureZero(password.data() + kProxyPasswordMax, password.size() - kProxyPasswordMax);
        password.resize(kProxyPasswordMax);
    }
    if (password.empty()) {
        // The text's password is used only when there is no provider or it returned nothing.
        // Swapping hands the characters over to the guarded string, and what fromFile holds
        // afterwards is wiped at once.
        std::string fromFile = text("Password", kProxyPasswordMax);
        password.swap(fromFile);
        clibWipe(fromFile);
    }
    int nType = s.Int("Proxy", "Type", 0);
    const int nPort = s.Int("Proxy", "Port", 80);
    // A port no socket can have would be cut to 16 bits: the proxy stays off
    // instead, and the file keeps what it says.
    if (nType != 0 && (nPort <= 0 || nPort > 0xFFFF)) {
        // Port 70000, for instance, would come out as 4464. With type 0 the port is not tested, so
        // an unused Proxy element logs nothing.
        TALogPrintf(kTALogError, "Proxy: port %d is no port; the proxy is off", nPort);
        nType = 0;
    }
    // The texts are temporaries that live until this statement ends, so SetProxyHop has to copy
    // what it keeps.
    SetProxyHop(0, nType, text("Server", 63).c_str(), nPort,
                s.Bool("Proxy", "Authorization", false), text("Username", 31).c_str(),
                password.c_str(), text("Domain", 127).c_str(), s.Bool("Proxy", "DNS", true),
                text("Exclude", 259).c_str());
    // The missing text is turned into an empty one below because a std::string must not be built
    // from a null pointer. This hop has no account: authorization is off and its texts are null.
    const char* pszQim = s.Text("QimProxy", "Server");
    SetProxyHop(1, s.Int("QimProxy", "Type", 0),
                std::string(pszQim != nullptr ? pszQim : "").substr(0, 63).c_str(),
                s.Int("QimProxy", "Port", 443), false, nullptr, nullptr, nullptr, false, nullptr);
}

// The order of the steps matters. Clusters come first because the groups look them up by id, and
// the log is opened before the certificates, module and groups so that their messages can reach
// it. A text without the engine element changes nothing.
void CTAEngine::LoadConfig(const char* pszText, int nLength) {
    CXML xml("TAEngine", kConfigCodePage);
    HXMLITEM hEngine = EngineElement(xml, pszText, nLength);
    if (hEngine == nullptr) return;
    Settings s(xml, hEngine);
    // Clusters: the first of an id wins.
    if (HXMLITEM hGroup = xml.FindChild(hEngine, "ClusterGroup")) {
        for (HXMLITEM hCluster = xml.FindChild(hGroup, "Cluster"); hCluster != nullptr;
             hCluster = xml.NextSibling(hCluster)) {
            const char* pszName = xml.ItemName(hCluster);
            const char* pszId = xml.GetAttribute(hCluster, "ID");
            if (pszName == nullptr || std::strcmp(pszName, "Cluster") != 0 || pszId == nullptr) {
                continue;
            }
            auto* pCluster = new CTACluster(static_cast<int>(clibStrToUInt(pszId)));
            LoadCluster(xml, hCluster, pCluster, true);
            // The test for the id and the entry happen under one lock, so nobody can enter the
            // same id in between. If two elements carry ID 3, the second is filled, found to be a
            // duplicate and deleted.
            CAutoLock lock(&m_csClusters);
            if (FindCluster(pCluster->GetId()) != nullptr) {
                delete pCluster;
                continue;
            }
            m_clusters.push_back(pCluster);
        }
    }
    // The engine log.
    if (s.Int("Log", "On", 0) != 0) {
        const char* pszPath = s.Text("Log", "Path");
        std::string path;
        // The prefix is added only to a path that was given; without one, null is passed to
        // TALogOpen and not the bare prefix.
        if (pszPath != nullptr) path = m_strLogPrefix + std::string(pszPath).substr(0, 511);
        TALogOpen(pszPath != nullptr ? path.c_str() : nullptr, s.Int("Log", "Level", 3),
                  s.Bool("Log", "Flush", false), s.Int("Log", "MaxSize", kTALogDefaultLimit));
    }
    // Root certificates.
    if (HXMLITEM hRoots = xml.FindChild(hEngine, "CertRoot")) {
        bool bAny = false;
        for (HXMLITEM hRoot = xml.FindChild(hRoots, "Root"); hRoot != nullptr;
             hRoot = xml.NextSibling(hRoot)) {
            const char* pszPath = xml.GetAttribute(hRoot, "Path");
            if (pszPath == nullptr) continue;
            // A relative path is below the home folder; an absolute one
            // names its folder as it stands.
            std::string folder = pszPath[0] == '/' ? pszPath : m_strHome + pszPath;
            TALogPrintf(kTALogDebug, "AppendRootCertFromDir, %s:%s", m_strHome.c_str(),
                        folder.c_str());
            AppendRootCertFromDir(folder.c_str());
            if (const char* pszName = xml.GetAttribute(hRoot, "Name")) {
                // Path and Name are joined as they stand, so Path has to end with a slash:
                // "certs/" and "ca.pem" give "certs/ca.pem" below the home folder, whose text
                // needs its own closing slash too.
                std::string file = folder + pszName;
                bool bOk = AppendRootCertFromFile(file.c_str()) != FALSE;
                TALogPrintf(kTALogDebug, "AppendRootCertFromFile, %s:%s", file.c_str(),
                            bOk ? "OK" : "FAILED");
            }
            bAny = true;
        }
        // Called once after the last root and not per folder. One Root with a Path is enough, even
        // when its file could not be loaded.
        if (bAny) EndRootCertLoad();
    }
    m_nCheckConnect = s.Int("Channel", "CheckConnect", 10);
    m_bPlainAccountCheck = s.Bool("Channel", "PlainCheckACC", false);
    m_bPlainRpcLogin = s.Bool("Channel", "PlainRpcLogin", false);
    if (HXMLITEM hRpc = xml.FindChild(hEngine, "RPCGroup")) {
        const char* pszModule = xml.GetAttribute(hRpc, "RelationModule");
        if (pszModule != nullptr && pszModule[0] != '\0') LoadRelationModule(pszModule);
        HXMLITEM hHost = xml.FindChild(hRpc, "Host");
        if (hHost != nullptr) TALogPrintf(kTALogDebug, "support PRC Channel");
        for (; hHost != nullptr; hHost = xml.NextSibling(hHost)) {
            const char* pszName = xml.ItemName(hHost);
            const char* pszUnique = xml.GetAttribute(hHost, "UniqueName");
            if (pszName == nullptr || std::strcmp(pszName, "Host") != 0 || pszUnique == nullptr)
                continue;
            // Held while LoadRpcHost runs, and that takes m_csClusters. Code that needs both locks
            // must therefore take the groups' lock first, or two threads can wait for each other.
            CAutoLock lock(&m_csGroups);
            // Remote-call and named-service groups share this map. The remote-call groups are read
            // first, so a Host of INetGroup with the same UniqueName is passed over.
            if (m_groups.count(pszUnique) != 0) continue;
            auto* pGroup = new CTAClientGroup(this);
            // The result is not looked at: the group is entered even when no client could be made.
            // The name is then taken, and SelectClient returns null for it.
            LoadRpcHost(pGroup, xml, hHost);
            m_groups[pszUnique] = pGroup;
        }
    }
    // Named-service groups: the first Host of a unique name wins.
    if (HXMLITEM hInet = xml.FindChild(hEngine, "INetGroup")) {
        if (xml.FindChild(hInet, "Host") != nullptr)
            TALogPrintf(kTALogDebug, "support INet Channel");
        for (HXMLITEM hHost = xml.FindChild(hInet, "Host"); hHost != nullptr;
             hHost = xml.NextSibling(hHost)) {
            const char* pszName = xml.ItemName(hHost);
            const char* pszUnique = xml.GetAttribute(hHost, "UniqueName");
            if (pszName == nullptr || std::strcmp(pszName, "Host") != 0 || pszUnique == nullptr)
                continue;
            CAutoLock lock(&m_csGroups);
            if (m_groups.count(pszUnique) != 0) continue;
            auto* pGroup = new CTAClientGroup(this);
            // As above, a group whose loading failed is still entered, with no clients and its
            // kind left at kNotLoaded.
            pGroup->LoadInetHost(xml, hHost);
            m_groups[pszUnique] = pGroup;
        }
    }
    // The terminal identifiers, kept beside the configured folder.
    const char* pszGuidPath = s.Text("GUID", "Path");
    std::string guidFolder = pszGuidPath != nullptr ? pszGuidPath : m_strHome;
    // A GUID path given as an empty text does not fall back to the home folder; no identifiers are
    // loaded then.
    if (!guidFolder.empty()) LoadTerminalIds(guidFolder.c_str(), &m_MachineValues);
    if (HXMLITEM hRoutes = xml.FindChild(hEngine, "JobOptionRIGroup")) {
        TALogPrintf(kTALogDebug, "support TQL Option Route");
        for (HXMLITEM hRoute = xml.FindChild(hRoutes, "Route"); hRoute != nullptr;
             hRoute = xml.NextSibling(hRoute)) {
            const char* pszCall = xml.GetAttribute(hRoute, "Call");
            const char* pszKey = xml.GetAttribute(hRoute, "Cluster");
            if (pszCall == nullptr || pszKey == nullptr) continue;
            const char* pszExpire = xml.GetAttribute(hRoute, "ExpireTime");
            // The routes keep the order of the text, and FindJobRoute takes the first match, so a
            // narrow pattern must stand before a wider one that also covers its calls.
            m_routes.push_back(
                {pszCall, pszKey, pszExpire != nullptr ? std::atoi(pszExpire) : kDefaultExpire});
        }
    }
}

// Sets up one client as the pattern and clones it, with a separate one-host cluster for each host,
// so that each client is tied to one host and the group does the balancing. Hosts with CN 2 and 1
// give two clusters and three clients: the pattern itself and two clones.
bool CTAEngine::LoadRpcHost(CTAClientGroup* pGroup, CXML& xml, HXMLITEM hHost) {
    auto attr = [&xml, hHost](const char* pszName) { return xml.GetAttribute(hHost, pszName); };
    const char* pszCluster = attr("ClusterID");
    CTACluster* pCluster =
        FindCluster(pszCluster != nullptr ? static_cast<int>(clibStrToUInt(pszCluster)) : 0);
    if (pCluster == nullptr) pCluster = FindFirstCluster();
    if (pCluster == nullptr) return false;
    auto* pFirst = dynamic_cast<CTAClientRPC*>(NewClient(RTCLASS(CTAClientRPC)));
    if (pFirst == nullptr) return false;
    if (CTAIdentity* pId = pFirst->GetIdentity()) {
        if (const char* psz = attr("Device")) pId->SetDevice(psz);
        if (const char* psz = attr("BuildName")) pId->SetBuildName(psz);
        pId->m_wClientType = 120;
        const char* pszVer = attr("ClientVer");
        pId->m_nClientVer = clibStrToVersionEx(pszVer != nullptr ? pszVer : "1.1.009");
        if (const char* psz = attr("Username")) pId->SetLoginID(psz);
        if (const char* psz = attr("Password")) pId->SetLoginPass(psz);
    }
    if (const char* psz = attr("ServerID")) pFirst->m_nServerID = clibStrToUInt(psz);
    if (const char* psz = attr("Domain")) pFirst->m_strDomain = psz;
    if (const char* psz = attr("FromExtern"))
        pFirst->m_bFromExtern = static_cast<BYTE>(clibStrToUInt(psz));
    if (const char* psz = attr("Partition"))
        pFirst->m_bPartition = static_cast<BYTE>(clibStrToUInt(psz));
    if (const char* psz = attr("MSFlag")) pFirst->m_bMSFlag = static_cast<BYTE>(clibStrToUInt(psz));
    const char* pszMode = attr("BalanceMode");
    const int nMode = pszMode != nullptr ? static_cast<int>(clibStrToUInt(pszMode)) : 0;
    // SelectClient returns null for a mode it does not know, so a value other than 0 or 1 becomes
    // round robin here.
    pGroup->m_nBalanceMode = nMode == 0 || nMode == 1 ? nMode : 0;
    bool bFirstUsed = false;
    std::vector<CTAHost> hosts;
    {
        CAutoLock lock(&m_csClusters);
        // The hosts are copied so that the clients can be made and cloned without holding the
        // clusters' lock, and a later change of the cluster does not disturb the loop.
        hosts.assign(pCluster->m_hosts.begin(), pCluster->m_hosts.end());
    }
    for (const CTAHost& host : hosts) {
        // This cluster is not entered in the engine's list. The group owns it and deletes it only
        // after releasing the clients that were pointed at it.
        auto* pOne = new CTACluster(-1);
        pOne->m_hosts.push_back(host);
        pGroup->m_clusters.push_back(pOne);
        for (int i = 0; i < host.m_nCN; ++i) {
            CTAClientRPC* pClient = pFirst;
            if (bFirstUsed) {
                pClient = dynamic_cast<CTAClientRPC*>(CloneClient(pFirst));
                if (pClient == nullptr) continue;
                // The settings are taken from the pattern, so each attribute must have been
                // applied to pFirst before this loop starts. A clone that could not be made is
                // left out and the group has one client fewer.
                pClient->CopySettings(*pFirst);
            }
            bFirstUsed = true;
            pClient->SetCluster(pOne);
            pGroup->m_clients.push_back(pClient);
        }
    }
    // No host asked for a client, so no list took over the pattern's reference and it is dropped
    // here. The result is still true, with an empty client list.
    if (!bFirstUsed) pFirst->_release();
    pGroup->m_nKind = CTAClientGroup::kRpcGroup;
    return true;
}

void CTAEngine::ApplyConfigXml(const char* pszText, int nLength) {
    CXML xml("TAEngine", kConfigCodePage);
    HXMLITEM hEngine = EngineElement(xml, pszText, nLength);
    // Leaving here keeps the present proxy when the text cannot be read; ReadProxySettings further
    // down would otherwise set both hops to their defaults.
    if (hEngine == nullptr) return;
    HXMLITEM hGroup = xml.FindChild(hEngine, "ClusterGroup");
    for (HXMLITEM hCluster = hGroup != nullptr ? xml.FindChild(hGroup, "Cluster") : nullptr;
         hCluster != nullptr; hCluster = xml.NextSibling(hCluster)) {
        const char* pszName = xml.ItemName(hCluster);
        const char* pszId = xml.GetAttribute(hCluster, "ID");
        if (pszName == nullptr || std::strcmp(pszName, "Cluster") != 0 || pszId == nullptr)
            continue;
        // Filled before it is entered: a connection never sees it half made.
        auto* pCluster = new CTACluster(static_cast<int>(clibStrToUInt(pszId)));
        LoadCluster(xml, hCluster, pCluster, false);
        CAutoLock lock(&m_csClusters);
        for (CTACluster* pOld : m_clusters) {
            // Unlike in LoadConfig, the newest cluster of an id wins. The old one is renumbered
            // and not deleted, because clients may still point to it: after a second cluster 5
            // arrives, a search for 5 finds the new one while older clients keep theirs.
            if (pOld->GetId() == pCluster->GetId()) pOld->m_nId = -1;
        }
        m_clusters.push_back(pCluster);
    }
    ReadProxySettings(pszText, nLength);
    // The owner's choice of the trading checks counts from the next request.
    if (m_pTcModel != nullptr) ApplyTcChecks(Settings(xml, hEngine), m_pTcModel);
}

const char* CTAEngine::FindJobRoute(const char* pszCall, int* pnExpire) {
    // Set before the first return, so the caller has a valid time even for a null call or when no
    // route matches.
    if (pnExpire != nullptr) *pnExpire = kDefaultExpire;
    if (pszCall == nullptr) return nullptr;
    for (const JobRoute& route : m_routes) {
        if (!clibMatchWildcard(pszCall, route.strCall.c_str())) continue;
        if (pnExpire != nullptr) *pnExpire = route.nExpire;
        // The pointer leads into the route's own string and holds only as long as the route list
        // is not changed.
        return route.strKey.c_str();
    }
    return nullptr;
}

void CTAEngine::LoadRelationModule(const char* pszPath) {
    char szResolved[PATH_MAX];
    // szResolved is read only after the check has succeeded. A refused path and a failed load both
    // end in the same message, and the engine goes on without the module.
    HMODULE hModule = IsTrustedModule(pszPath, szResolved) ? LoadLibrary(szResolved) : nullptr;
    if (hModule == nullptr) {
        TALogPrintf(kTALogError, "RelationModule LoadLibrary Failed, %s", pszPath);
        return;
    }
    auto pfn = reinterpret_cast<PFN_CLIENTNOTIFY>(GetProcAddress(hModule, "ClientNotify"));
    if (pfn == nullptr) {
        TALogPrintf(kTALogError, "RelationModule GetProcAddress Failed, %s:%s", pszPath,
                    "ClientNotify");
        FreeLibrary(hModule);
    } else {
        // The handle is kept only when the entry was found, since the function is valid only while
        // its module stays loaded. The pointer is stored last, after the module is fully in place.
        m_hRelationModule = hModule;
        m_pfnClientNotify.store(pfn);
    }
    TALogPrintf(kTALogDebug, "RelationModule Load!, %s:0x%p", pszPath,
                reinterpret_cast<void*>(pfn));
}

// Makes one client for the Host element and gives it the engine's whole cluster, where LoadRpcHost
// splits the cluster into single hosts. The early returns come before the group is changed, so a
// failure leaves it empty.
bool CTAClientGroup::LoadInetHost(CXML& xml, HXMLITEM hHost) {
    auto attr = [&xml, hHost](const char* pszName) { return xml.GetAttribute(hHost, pszName); };
    auto number = [&attr](const char* pszName, DWORD nDefault) {
        const char* psz = attr(pszName);
        return psz != nullptr ? clibStrToUInt(psz) : nDefault;
    };
    const char* pszCluster = attr("ClusterID");
    CTACluster* pCluster = m_pEngine->FindCluster(
        pszCluster != nullptr ? static_cast<int>(clibStrToUInt(pszCluster)) : 0);
    if (pCluster == nullptr) pCluster = m_pEngine->FindFirstCluster();
    if (pCluster == nullptr) return false;
    auto* pClient = dynamic_cast<CTAClientMC*>(m_pEngine->NewClient(RTCLASS(CTAClientMC)));
    if (pClient == nullptr) return false;
    CTAIdentity* pId = pClient->GetIdentity();
    if (const char* psz = attr("Device")) pId->SetDevice(psz);
    if (const char* psz = attr("BuildName")) pId->SetBuildName(psz);
    pId->m_wClientType = static_cast<WORD>(number("ClientType", kInetClientType));
    const char* pszVer = attr("ClientVer");
    pId->m_nClientVer = clibStrToVersionEx(pszVer != nullptr ? pszVer : kDefaultClientVer);
    // The attributes from here to the weak-algorithm one are written only when present, so the
    // identity keeps its own values otherwise. The client type and version above are always
    // written, with a default if need be.
    if (attr("EntryPointID") != nullptr)
        pId->m_wEntryPointID = static_cast<WORD>(number("EntryPointID", 0));
    if (attr("PersistentFlag") != nullptr)
        pId->m_bPersistentFlag = static_cast<BYTE>(number("PersistentFlag", 0));
    if (attr("EncryptLv") != nullptr) pId->m_bEncryptLv = static_cast<BYTE>(number("EncryptLv", 0));
    if (attr("IdealPKIType") != nullptr)
        pId->m_bIdealPKIType = static_cast<BYTE>(number("IdealPKIType", 0));
    if (const char* psz = attr("WeakAlgoRirm")) pId->m_bWeakAlgoRirm = std::strcmp(psz, "YES") == 0;
    const char* pszOem = attr("OEMName");
    pId->SetOEMName(pszOem != nullptr ? pszOem : kDefaultOEMName);
    if (const char* psz = attr("LoginID")) pId->SetLoginID(psz);
    if (const char* psz = attr("LoginPass")) pId->SetLoginPass(psz);
    pClient->SetAccountTexts(attr("BTYPE"), attr("ATYPE"), attr("SID"), attr("RYYB"), attr("LYYB"));
    // AID and PSWD are read after LoginID and LoginPass and set the same two fields, so they win
    // when an element carries both pairs.
    if (const char* psz = attr("AID")) pId->SetLoginID(psz);
    if (const char* psz = attr("PSWD")) pId->SetLoginPass(psz);
    if (const char* psz = attr("UID")) pClient->Set("UID", std::string(psz).substr(0, 63).c_str());
    pClient->SetCluster(pCluster);
    // The group takes over the reference that came with the new client; its destructor releases
    // it.
    m_clients.push_back(pClient);
    m_nKind = kInetGroup;
    return true;
}
