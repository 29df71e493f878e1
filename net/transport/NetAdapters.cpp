#include "net/transport/NetAdapters.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "net/transport/HostAddress.h"
#include "platform/LinkLayer.h"

namespace {

constexpr int kMaxLinks = 256;
constexpr int kNumericHostSize = 1025;
constexpr BYTE kMacKindPpp = 0xF0;  // second byte of a hardware address made from an IP address

const BYTE kZeroMac[6] = {};

bool IsZeroMac(const BYTE* pMac) {
    return std::memcmp(pMac, kZeroMac, sizeof(kZeroMac)) == 0;
}

bool IsDialUp(DWORD nKind) {
    return nKind == NETADAPTER_PPP || nKind == NETADAPTER_SLIP;
}

int Rank(const NetAdapterInfo& adapter) {
    int nRank;
    bool bAddresses = adapter.nAddressCount > 0;
    if (adapter.nKind == NETADAPTER_LOOPBACK) {
        nRank = 200;
    } else if (adapter.nKind == NETADAPTER_ETHERNET) {
        nRank = bAddresses ? 0 : 1;
    } else {
        nRank = bAddresses ? 100 : 101;
    }
    const char* pszDesc = adapter.szDescription;
    if (std::strstr(pszDesc, "Bluetooth") != nullptr) {
        nRank += 10000;
    } else {
        for (const char* pszVirtual : {"Hyper-V", "VMware", "Virtual", "VPN", "Loopback Adapter"}) {
            if (std::strstr(pszDesc, pszVirtual) != nullptr) {
                nRank += 20000;
                break;
            }
        }
    }
    return nRank;
}

// The process-wide adapter cache.
struct AdapterCache {
    CRITICAL_SECTION cs;
    NetAdapterInfo aAdapters[kAdapterCacheSize];
    int nCount = 0;
    bool bBuilt = false;

    AdapterCache() { clibInitCriticalSection(TRUE, &cs); }
};

AdapterCache& Cache() {
    // Never destroyed: other static objects may ask for it at exit.
    static AdapterCache* s_pCache = new AdapterCache();
    return *s_pCache;
}

// One address of the interface list with its interface's hardware address.
struct OwnedEntry {
    std::string strName;
    std::string strAddress;
    BYTE abMac[6];
    bool bUp;
    bool bLoopback;
};

// The interface list: every IPv4 and IPv6 address with its numeric text.
// False when the list cannot be read.
bool ReadInterfaces(std::vector<OwnedEntry>* pEntries) {
    platform::LinkAddress aLinks[kMaxLinks];
    int nLinks = platform::ReadLinkAddresses(aLinks, kMaxLinks);
    struct ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0) return false;
    for (struct ifaddrs* p = pList; p != nullptr; p = p->ifa_next) {
        if (p->ifa_addr == nullptr || p->ifa_name == nullptr) continue;
        int nFamily = p->ifa_addr->sa_family;
        if (nFamily != AF_INET && nFamily != AF_INET6) continue;
        char szHost[kNumericHostSize];
        socklen_t nLen =
            nFamily == AF_INET ? sizeof(struct sockaddr_in) : sizeof(struct sockaddr_in6);
        if (getnameinfo(p->ifa_addr, nLen, szHost, sizeof(szHost), nullptr, 0, NI_NUMERICHOST) !=
            0) {
            continue;
        }
        // A link-local address carries its zone ("%eth0"), which the 16-byte
        // form has no room for.
        if (char* pszZone = std::strchr(szHost, '%')) *pszZone = '\0';
        OwnedEntry entry{p->ifa_name,
                         szHost,
                         {},
                         (p->ifa_flags & IFF_UP) != 0,
                         (p->ifa_flags & IFF_LOOPBACK) != 0};
        for (int i = 0; i < nLinks; ++i) {
            if (std::strcmp(aLinks[i].szName, p->ifa_name) == 0) {
                std::memcpy(entry.abMac, aLinks[i].abMac, sizeof(entry.abMac));
                break;
            }
        }
        pEntries->push_back(std::move(entry));
    }
    freeifaddrs(pList);
    return true;
}

int ReadAdapters(NetAdapterInfo* pAdapters, int nCapacity) {
    std::vector<OwnedEntry> owned;
    if (!ReadInterfaces(&owned)) {
        if (nCapacity > 0)
            std::memset(pAdapters, 0, sizeof(NetAdapterInfo) * static_cast<size_t>(nCapacity));
        return 0;
    }
    std::vector<NetIfEntry> entries;
    for (const OwnedEntry& entry : owned) {
        NetIfEntry view{
            entry.strName.c_str(), entry.strAddress.c_str(), {}, entry.bUp, entry.bLoopback};
        std::memcpy(view.abMac, entry.abMac, sizeof(view.abMac));
        entries.push_back(view);
    }
    return BuildAdapterList(entries.data(), static_cast<int>(entries.size()), pAdapters, nCapacity);
}

// Under the cache's lock: the cache, built when asked or not yet built.
AdapterCache& CachedAdapters(bool bRefresh) {
    AdapterCache& cache = Cache();
    if (bRefresh || !cache.bBuilt) {
        cache.nCount = ReadAdapters(cache.aAdapters, kAdapterCacheSize);
        cache.bBuilt = true;
    }
    return cache;
}

bool AdapterHolds(const NetAdapterInfo& adapter, const clibIPAddr& addr) {
    for (DWORD i = 0; i < adapter.nAddressCount; ++i) {
        clibIPAddr held = clibStrToIPAddr(adapter.aszAddresses[i]);
        if (clibCompareIPAddr(held, addr) == 0) return true;
    }
    return false;
}

}  // namespace

BOOL VisitNetIfEntries(PFN_NETIFVISIT pfnVisit, void* pUser) {
    std::vector<OwnedEntry> owned;
    if (pfnVisit == nullptr || !ReadInterfaces(&owned)) return FALSE;
    for (const OwnedEntry& entry : owned) {
        NetIfEntry view{
            entry.strName.c_str(), entry.strAddress.c_str(), {}, entry.bUp, entry.bLoopback};
        std::memcpy(view.abMac, entry.abMac, sizeof(view.abMac));
        pfnVisit(&view, pUser);
    }
    return TRUE;
}

int BuildAdapterList(const NetIfEntry* pEntries, int nEntries, NetAdapterInfo* pAdapters,
                     int nCapacity) {
    if (nCapacity <= 0) return 0;
    std::memset(pAdapters, 0, sizeof(NetAdapterInfo) * static_cast<size_t>(nCapacity));
    int nCount = 0;
    for (int i = 0; i < nEntries; ++i) {
        const NetIfEntry& entry = pEntries[i];
        if (entry.pszName == nullptr || entry.pszAddress == nullptr) continue;
        NetAdapterInfo* pAdapter = nullptr;
        for (int j = 0; j < nCount; ++j) {
            if (strcasecmp(pAdapters[j].szName, entry.pszName) == 0) {
                pAdapter = &pAdapters[j];
                break;
            }
        }
        if (pAdapter == nullptr) {
            if (nCount >= nCapacity) continue;
            pAdapter = &pAdapters[nCount];
            pAdapter->nIndex = static_cast<DWORD>(nCount);
            ++nCount;
            clibSafeSprintf(pAdapter->szName, kAdapterTextSize, "%s", entry.pszName);
            clibSafeSprintf(pAdapter->szDescription, kAdapterTextSize, "%s", entry.pszName);
            pAdapter->nKind =
                strcasecmp(entry.pszName, "lo") == 0 ? NETADAPTER_LOOPBACK : NETADAPTER_ETHERNET;
            std::memcpy(pAdapter->abMac, entry.abMac, sizeof(pAdapter->abMac));
        }
        char szText[kAdapterAddressSize];
        clibIPAddrToStr(clibStrToIPAddr(entry.pszAddress), szText, sizeof(szText));
        if (pAdapter->nAddressCount >= kAdapterAddresses) continue;
        bool bHeld = false;
        for (DWORD k = 0; k < pAdapter->nAddressCount && !bHeld; ++k)
            bHeld = strcasecmp(pAdapter->aszAddresses[k], szText) == 0;
        if (bHeld) continue;
        clibSafeSprintf(pAdapter->aszAddresses[pAdapter->nAddressCount], kAdapterAddressSize, "%s",
                        szText);
        ++pAdapter->nAddressCount;
    }
    return nCount;
}

void SortAdapters(NetAdapterInfo* pAdapters, int nCount) {
    if (nCount <= 1) return;
    std::stable_sort(pAdapters, pAdapters + nCount,
                     [](const NetAdapterInfo& a, const NetAdapterInfo& b) {
                         int nRankA = Rank(a), nRankB = Rank(b);
                         if (nRankA != nRankB) return nRankA < nRankB;
                         return a.nIndex < b.nIndex;
                     });
}

int GetNetAdapters(NetAdapterInfo* pAdapters, int nCapacity) {
    int nCount = ReadAdapters(pAdapters, nCapacity);
    SortAdapters(pAdapters, nCount);
    return nCount;
}

const NetAdapterInfo* GetAdapterList(BOOL bRefresh, int nIndex) {
    AdapterCache& cache = Cache();
    CAutoLock lock(&cache.cs);
    CachedAdapters(bRefresh);
    if (nIndex < 0 || nIndex >= cache.nCount) return nullptr;
    return &cache.aAdapters[nIndex];
}

void ChooseMachineMac(const NetAdapterInfo* pAdapters, int nCount, BYTE* pMac) {
    for (int i = 0; i < nCount; ++i) {
        const NetAdapterInfo& adapter = pAdapters[i];
        if ((adapter.nKind == NETADAPTER_ETHERNET || adapter.nKind == NETADAPTER_WIRELESS) &&
            !IsZeroMac(adapter.abMac)) {
            std::memcpy(pMac, adapter.abMac, 6);
            return;
        }
    }
    for (int i = 0; i < nCount; ++i) {
        const NetAdapterInfo& adapter = pAdapters[i];
        if (!IsDialUp(adapter.nKind)) continue;
        for (DWORD k = 0; k < adapter.nAddressCount; ++k) {
            clibIPAddr addr = clibStrToIPAddr(adapter.aszAddresses[k]);
            if (!clibIsPublicAddr(addr)) continue;
            clibMacAddr mac = clibMakeMacFromIPv4(clibIPAddrGetIPv4(addr), kMacKindPpp);
            std::memcpy(pMac, mac.b, 6);
            return;
        }
    }
    // The kernel's random source: machines without an address of their own
    // must not all get the same one.
    clibMacAddr mac = clibMakeRandomMac();
    std::memcpy(pMac, mac.b, 6);
}

BOOL GetMacAddress(BYTE* pMac) {
    AdapterCache& cache = Cache();
    CAutoLock lock(&cache.cs);
    CachedAdapters(false);
    ChooseMachineMac(cache.aAdapters, cache.nCount, pMac);
    return TRUE;
}

BOOL GetMacForAddress(const clibIPAddr* pAddr, BYTE* pMac) {
    AdapterCache& cache = Cache();
    CAutoLock lock(&cache.cs);
    CachedAdapters(false);
    for (int i = 0; i < cache.nCount; ++i) {
        const NetAdapterInfo& adapter = cache.aAdapters[i];
        if (!AdapterHolds(adapter, *pAddr) || IsZeroMac(adapter.abMac)) continue;
        if (IsDialUp(adapter.nKind)) return FALSE;
        std::memcpy(pMac, adapter.abMac, 6);
        return TRUE;
    }
    return FALSE;
}

BOOL GetMacForAddressOrAny(const clibIPAddr* pAddr, BYTE* pMac) {
    if (GetMacForAddress(pAddr, pMac)) return TRUE;
    return GetMacAddress(pMac);
}

BOOL GetFirstAdapterMac(BYTE* pMac) {
    AdapterCache& cache = Cache();
    CAutoLock lock(&cache.cs);
    CachedAdapters(false);
    std::memset(pMac, 0, 6);
    if (cache.nCount == 0) return FALSE;
    std::memcpy(pMac, cache.aAdapters[0].abMac, 6);
    return !IsZeroMac(pMac);
}

char* GetHostNameAndMac(char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    char szHost[kHostNameSize] = {};
    if (gethostname(szHost, sizeof(szHost) - 1) != 0) szHost[0] = '\0';
    clibMacAddr mac;
    GetMacAddress(mac.b);
    char szMac[16] = {};
    clibMacToStr(mac, szMac, sizeof(szMac));
    char szText[kHostNameSize];
    clibSafeSprintf(szText, sizeof(szText), "%s#%s", szHost, szMac);
    clibSafeSprintf(pszBuffer, nSize, "%s", szText);
    return pszBuffer;
}

BOOL IsLocalAddress(const char* pszAddress) {
    clibIPAddr addr = clibStrToIPAddr(pszAddress);
    clibIPAddr zero = {};
    if (clibCompareIPAddr(addr, zero) == 0) return FALSE;
    if (clibIsLoopbackAddr(addr)) return TRUE;
    AdapterCache& cache = Cache();
    CAutoLock lock(&cache.cs);
    CachedAdapters(false);
    for (int i = 0; i < cache.nCount; ++i) {
        if (AdapterHolds(cache.aAdapters[i], addr)) return TRUE;
    }
    return FALSE;
}

namespace {

// Whether any adapter holds an address for which the test is true; the
// first look refreshes the cache.
template <class TEST>
BOOL AnyAdapterAddress(TEST test) {
    static bool s_bLooked = false;
    AdapterCache& cache = Cache();
    CAutoLock lock(&cache.cs);
    CachedAdapters(!s_bLooked);
    s_bLooked = true;
    for (int i = 0; i < cache.nCount; ++i) {
        const NetAdapterInfo& adapter = cache.aAdapters[i];
        for (DWORD k = 0; k < adapter.nAddressCount; ++k) {
            if (test(clibStrToIPAddr(adapter.aszAddresses[k]))) return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

BOOL HasIPv4Address() {
    return AnyAdapterAddress([](const clibIPAddr& addr) { return clibIsIPv4Addr(addr) != 0; });
}

BOOL HasIPv6Address() {
    return AnyAdapterAddress([](const clibIPAddr& addr) { return clibIsIPv4Addr(addr) == 0; });
}
