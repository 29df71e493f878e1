#include "SessionManager/bridge/TerminalInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "SessionManager/AppInfo.h"
#include "SessionManager/bridge/BridgeMultiSessions.h"
#include "SessionManager/bridge/SessionMgr.h"
#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "net/transport/NetAdapters.h"
#include "platform/ExecutablePath.h"
#include "platform/TextConv.h"
#include "platform/desktop/PlatformUuid.h"
#include "platform/desktop/TerminalSources.h"
#include "ui/util/QimUtil.h"

namespace qim::bridge {

namespace {

constexpr uint32_t kCodePageUtf8 = 65001;

// The values read once per process (per file root).
struct TerminalInfoCache {
    std::string strUuid;
    std::string strSerial;
    std::string strLocalIps;
    std::string strSystemType;
    std::string strDiskSerial;
    std::string strCpuId;
    int32_t nMemGiB = 0;
    std::string strCpuBrand;
    uint32_t nCpuCount = 0;
    std::string strOsType;
    std::string strMac;
    float fDiskGiB = 0.0f;
    std::string strFileSystem;
};

std::string& Root() {
    static std::string s_root = "/";
    return s_root;
}

std::map<std::string, std::unique_ptr<TerminalInfoCache>>& Caches() {
    static std::map<std::string, std::unique_ptr<TerminalInfoCache>> s_caches;
    return s_caches;
}

TerminalInfoCache& CacheOf(const std::string& root) {
    std::unique_ptr<TerminalInfoCache>& p = Caches()[root];
    if (p == nullptr) {
        p = std::make_unique<TerminalInfoCache>();
        p->strUuid = platform::GetPlatformUuid(root);
        p->strSerial = platform::ReadProductSerial(root);
        p->strLocalIps = TerminalInfo::getip();
        p->strSystemType = platform::ReadChassisType(root);
        p->strDiskSerial = platform::ReadDiskSerial(root);
        p->strCpuId = platform::ReadCpuId(root);
        p->nMemGiB = platform::ReadMemoryGiB(root);
        p->strCpuBrand = platform::ReadCpuBrand(root);
        p->nCpuCount = platform::ReadCpuCount();
        p->strOsType = QimUtil::getSysInfo2(1);
        p->strMac = TerminalInfo::macaddress();
        p->fDiskGiB = platform::ReadSystemDiskGiB(root);
        p->strFileSystem = platform::ReadRootFileSystem(root);
    }
    return *p;
}

std::vector<std::string> Split(const std::string& text, char c) {
    std::vector<std::string> out;
    size_t nAt = 0;
    for (;;) {
        size_t n = text.find(c, nAt);
        out.push_back(text.substr(nAt, n - nAt));
        if (n == std::string::npos) break;
        nAt = n + 1;
    }
    return out;
}

std::string BundleName() {
    char sz[4096] = {};
    if (!platform::GetExecutablePath(sz, sizeof(sz))) return {};
    const char* p = std::strrchr(sz, '/');
    return p != nullptr ? p + 1 : sz;
}

std::string Gb18030(const std::string& utf8) {
    std::string out;
    return platform::EncodeText(utf8, platform::TextEncoding::kGb18030, &out) ? out : std::string();
}

struct IpVisit {
    std::string text;
};

void VisitIp(const NetIfEntry* pEntry, void* pUser) {
    auto* p = static_cast<IpVisit*>(pUser);
    const std::string addr = pEntry->pszAddress != nullptr ? pEntry->pszAddress : "";
    if (addr.find(':') != std::string::npos || addr.find('.') == std::string::npos) return;
    if (addr == "127.0.0.1") return;
    if (!p->text.empty()) p->text += ",";
    p->text += addr;
}

// The values of one builder call that the layouts carry beside the kept ones.
struct LayoutValues {
    std::string strHost;
    std::string strUser;
    std::string strMem;
    std::string strOs;
    std::string strInternet;
    std::string strPhone;
    std::string strQsbs;
    std::string strVer;
    std::string strBuildVer;
    std::string strBundle;
    std::string strPort;
};

// The fields of the "5;" layout (flag 0), in order.
std::vector<std::string> TerminalInfoLayout5(const TerminalInfoCache& c, const LayoutValues& v) {
    return {"5",        c.strLocalIps, v.strHost,
            v.strUser,  v.strMem,      c.strCpuBrand + "*" + std::to_string(c.nCpuCount),
            "",         v.strOs,       v.strInternet,
            c.strMac,   c.strSerial,   c.strSystemType,
            c.strUuid,  v.strVer,      c.strDiskSerial,
            c.strCpuId, v.strBundle,   v.strPort};
}

// The fields of the "7;" layout (flag 1), in order.
std::vector<std::string> TerminalInfoLayout7(const TerminalInfoCache& c, const LayoutValues& v) {
    return {"7",
            c.strLocalIps,
            v.strHost,
            v.strUser,
            v.strMem,
            v.strPhone,
            c.strSerial,
            v.strOs,
            v.strInternet,
            c.strMac,
            c.strDiskSerial,
            c.strSystemType,
            v.strQsbs + "_IMAC",
            v.strVer,
            v.strBuildVer,
            c.strCpuId,
            v.strBundle,
            v.strPort};
}

}  // namespace

void TerminalInfo::SetFileRoot(const std::string& root) {
    Root() = root.empty() ? "/" : root;
}

const std::string& TerminalInfo::FileRoot() {
    return Root();
}

void TerminalInfo::ForgetCollectedValues() {
    Caches().clear();
}

std::string TerminalInfo::getip() {
    IpVisit v;
    if (!VisitNetIfEntries(&VisitIp, &v)) return {};
    return v.text;
}

std::string TerminalInfo::GetInterNetIp() {
    return LoginAddress(0);
}

std::string TerminalInfo::GetMacIMEI2() {
    std::string s = platform::ReadChassisType(Root());
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

std::string TerminalInfo::GetUserName() {
    return platform::ReadFullUserName(Root());
}

int32_t TerminalInfo::GetMemSize() {
    return platform::ReadMemoryGiB(Root());
}

std::string TerminalInfo::GetHardDiskSerial2() {
    return platform::ReadDiskSerial(Root());
}

float TerminalInfo::GetHDDSize() {
    return platform::ReadSystemDiskGiB(Root());
}

std::string TerminalInfo::macaddress() {
    NetAdapterInfo adapters[kAdapterCacheSize];
    const int n = GetNetAdapters(adapters, kAdapterCacheSize);
    for (int i = 0; i < n; ++i) {
        const NetAdapterInfo& a = adapters[i];
        if (a.nKind == NETADAPTER_LOOPBACK) continue;
        bool bAny = false;
        for (BYTE b : a.abMac)
            bAny = bAny || b != 0;
        if (!bAny) continue;
        char sz[18];
        std::snprintf(sz, sizeof(sz), "%02X:%02X:%02X:%02X:%02X:%02X", a.abMac[0], a.abMac[1],
                      a.abMac[2], a.abMac[3], a.abMac[4], a.abMac[5]);
        return sz;
    }
    return {};
}

std::string TerminalInfo::GetHardUUid() {
    return platform::GetPlatformUuid(Root());
}

std::string TerminalInfo::GetHardSerial() {
    return platform::ReadProductSerial(Root());
}

std::string TerminalInfo::CompileDateFrom(const char* pszDate) {
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string date = pszDate != nullptr ? pszDate : "";
    int nMonth = 1;
    for (int i = 0; i < 12; ++i) {
        if (date.compare(0, 3, kMonths[i]) == 0) nMonth = i + 1;
    }
    const int nDay = date.size() >= 6 ? std::atoi(date.substr(4, 2).c_str()) : 0;
    const std::string year = date.size() >= 11 ? date.substr(7, 4) : std::string();
    char sz[32];
    std::snprintf(sz, sizeof(sz), "%s-%02i-%02i", year.c_str(), nMonth, nDay);
    return sz;
}

std::string TerminalInfo::GetCompileDate2() {
    return CompileDateFrom(__DATE__);
}

std::string TerminalInfo::GetCompileTime() {
    return GetCompileDate2() + " " + __TIME__;
}

bool TerminalInfo::cleanHalfCharacter(char* pBuffer, size_t nLength) {
    auto* p = reinterpret_cast<unsigned char*>(pBuffer);
    size_t i = 0;
    while (i < nLength) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (i + 1 < nLength) {
            const unsigned char c = p[i + 1];
            const bool bPair =
                (b >= 0xA0 && b <= 0xFE && c >= 0xA0 && c <= 0xFE) ||
                (b >= 0x81 && b <= 0xFE && ((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE)));
            if (bPair) {
                i += 2;
                continue;
            }
        }
        p[i] = 0;
        ++i;
    }
    return true;
}

std::string TerminalInfo::ListOfField(const std::vector<std::string>& e, size_t nField,
                                      const char* pszDrop) {
    if (e.size() <= nField) return {};
    std::vector<std::string> seen;
    for (const std::string& piece : Split(e[nField], ',')) {
        if (piece.empty() || piece == pszDrop || (nField == 7 && piece == "127.0.0.1")) continue;
        bool bSeen = false;
        for (const std::string& s : seen)
            bSeen = bSeen || s == piece;
        if (!bSeen) seen.push_back(piece);
    }
    std::string out;
    for (const std::string& s : seen)
        out += (out.empty() ? "" : ",") + s;
    return out;
}

std::string TerminalInfo::PortText(const std::vector<std::string>& e) {
    if (e.size() > 22) {
        const std::string& socket = e[22];
        size_t nComma = socket.find(',');
        if (nComma != std::string::npos) {
            const std::string rest = socket.substr(nComma + 1);
            size_t nDash = rest.find('-');
            if (nDash != std::string::npos) return rest.substr(0, nDash);
        }
    }
    if (e.size() > 25) return e[25];
    return {};
}

std::string TerminalInfo::ItemList(const Items& it) {
    CJson doc(JT_OBJECT);
    JsonNode* hRoot = doc.GetRoot();
    auto set = [&](const char* pszName, const std::string& value) {
        JsonSetChild(hRoot, pszName, CJsonRef(JsonCreateString(value.c_str())));
    };
    char sz[64];
    set("OSUserName", it.strUserName);
    set("MemInfo", std::to_string(it.nMemGiB) + " GB");
    set("CpuInfo", it.strCpuBrand + "*" + std::to_string(it.nCpuCount));
    if (!it.strCpuId.empty()) set("CpuId", it.strCpuId);
    set("OSVer", "OS X " + it.strOsType + " " + it.strOsVersion);
    set("Ip", it.strIp);
    set("Macs", it.strMacs);
    set("DiskSns", it.strDiskSerial);
    set("Guid", it.strUuid);
    set("FileSystemName", it.strFileSystem);
    std::snprintf(sz, sizeof(sz), "%.1f GB", static_cast<double>(it.fDiskGiB));
    set("SystemDriverSize", sz);
    set("DevGuid", it.strSerial);
    set("AMWTagInfo", it.strBundle);
    set("SerialNumber", it.strDiskSerial);
    TClibStr out;
    if (!JsonToTextEx(hRoot, TRUE, out, kCodePageUtf8)) return {};
    return std::string(out.Str(), static_cast<size_t>(out.GetLength()));
}

std::string TerminalInfo::GetMachineInfo(const std::string& strPhone, const std::string&,
                                         const std::string&, const std::string& strQsbs,
                                         const std::string& strVer, const std::string& strBuildVer,
                                         int32_t nFlag, uint64_t nSession) {
    const int nType = static_cast<int>(nSession);
    TerminalInfoCache& cache = CacheOf(Root());
    const std::string strInternet = GetInterNetIp();
    const std::string strVersion = platform::ReadOsProductVersion(Root());
    const std::string strBundle = BundleName();
    const std::string strHost = QimUtil::getSysInfo2(10);
    const std::string strUser = GetUserName();
    SessionMgr& mgr = SessionMgr::Instance();

    std::vector<std::string> e = Split(mgr.GetVeravMacInfo(nType, "MachineInfo"), ';');
    Items items;
    items.strUserName = strUser;
    items.nMemGiB = cache.nMemGiB;
    items.strCpuBrand = cache.strCpuBrand;
    items.nCpuCount = cache.nCpuCount;
    items.strCpuId = cache.strCpuId;
    items.strOsType = cache.strOsType;
    items.strOsVersion = strVersion;
    items.strIp = e.size() >= 8 ? ListOfField(e, 7, "0.0.0.0") : std::string();
    items.strMacs = e.size() >= 9 ? ListOfField(e, 8, "000000000000") : std::string();
    items.strDiskSerial = cache.strDiskSerial;
    items.strUuid = cache.strUuid;
    items.strFileSystem = cache.strFileSystem;
    items.fDiskGiB = cache.fDiskGiB;
    items.strSerial = cache.strSerial;
    items.strBundle = strBundle;
    mgr.SetMachineInfoItem(Gb18030(ItemList(items)), nType);

    const std::string strE = mgr.GetVeravMacInfo(nType, "MachineInfo");
    if (nFlag == 2 || nFlag == 3) return strE;
    e = Split(strE, ';');
    if (!e.empty() && !e[0].empty()) cache.strLocalIps = e[0];
    LayoutValues v;
    v.strHost = strHost;
    v.strUser = strUser;
    v.strMem = std::to_string(cache.nMemGiB) + " GB";
    v.strOs = "OS X " + cache.strOsType + " " + strVersion;
    v.strInternet = strInternet;
    v.strPhone = strPhone;
    v.strQsbs = strQsbs;
    v.strVer = strVer;
    v.strBuildVer = strBuildVer;
    v.strBundle = strBundle;
    v.strPort = PortText(e);
    std::vector<std::string> f;
    if (nFlag == 0) {
        f = TerminalInfoLayout5(cache, v);
    } else if (nFlag == 1) {
        f = TerminalInfoLayout7(cache, v);
    } else {
        return "verav";
    }
    std::string out;
    for (const std::string& s : f)
        out += s + ";";
    mgr.SetMobMachineInfo(Gb18030(out), nType);
    return out;
}

void InstallTerminalInfoHooks(qim::mobile::SCoreBridgeHooks* pHooks) {
    pHooks->fnCompileDate = [] { return TClibStr(TerminalInfo::GetCompileDate2().c_str()); };
    pHooks->fnMachineInfo = [](const char* pszPhone, const char* pszUdid, const char* pszToken,
                               const char* pszQsbs, const char* pszVersion,
                               const char* pszBuildVersion, int nFlag, int nSession) {
        auto text = [](const char* psz) {
            std::string out;
            if (psz == nullptr ||
                !platform::DecodeText(psz, platform::TextEncoding::kGb18030, &out))
                out.clear();
            return out;
        };
        const std::string strInfo = TerminalInfo::GetMachineInfo(
            text(pszPhone), text(pszUdid), text(pszToken), text(pszQsbs), text(pszVersion),
            text(pszBuildVersion), nFlag, static_cast<uint64_t>(nSession));
        return TClibStr(Gb18030(strInfo).c_str());
    };
}

}  // namespace qim::bridge
