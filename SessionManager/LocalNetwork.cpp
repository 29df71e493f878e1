#include "SessionManager/LocalNetwork.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "SessionManager/XLog.h"
#include "base/clib/IpAddr.h"
#include "net/transport/HostAddress.h"
#include "platform/NameServers.h"

namespace qim::mobile {

namespace {

constexpr int kAddressTextSize = 32;  // a longer address text gives no result
constexpr size_t kServerListMax = 1024;

void CollectEntry(const NetIfEntry* pEntry, void* pUser) {
    auto* pEntries = static_cast<std::vector<SNetIfEntry>*>(pUser);
    pEntries->push_back({pEntry->pszName != nullptr ? pEntry->pszName : "",
                         pEntry->pszAddress != nullptr ? pEntry->pszAddress : "", pEntry->bUp,
                         pEntry->bLoopback});
}

bool MachineLister(std::vector<SNetIfEntry>* pEntries) {
    pEntries->clear();
    return VisitNetIfEntries(&CollectEntry, pEntries) != FALSE;
}

std::atomic<PFN_NETIFLISTER> g_pfnLister{&MachineLister};

// Whether the text is an IPv6 address outside fe80::/10.
bool IsRoutableIPv6(const char* pszAddress) {
    if (pszAddress == nullptr || *pszAddress == '\0') return false;
    struct in6_addr addr;
    if (inet_pton(AF_INET6, pszAddress, &addr) != 1) return false;
    return !(addr.s6_addr[0] == 0xfe && (addr.s6_addr[1] & 0xc0) == 0x80);
}

}  // namespace

PFN_NETIFLISTER SetNetIfLister(PFN_NETIFLISTER pfnLister) {
    PFN_NETIFLISTER pfnOld =
        g_pfnLister.exchange(pfnLister != nullptr ? pfnLister : &MachineLister);
    return pfnOld == &MachineLister ? nullptr : pfnOld;
}

bool HasRoutableIPv6In(const NetIfEntry* pEntries, int nEntries) {
    bool bFound = false;
    for (int i = 0; i < nEntries; ++i) {
        const NetIfEntry& entry = pEntries[i];
        const char* pszAddress = entry.pszAddress != nullptr ? entry.pszAddress : "";
        XLOG(XLOG_INFO, 0,
             std::strchr(pszAddress, ':') ? "interface:%s ipv6:%s" : "interface:%s ipv4:%s",
             entry.pszName != nullptr ? entry.pszName : "", pszAddress);
        if (entry.bUp && !entry.bLoopback && IsRoutableIPv6(pszAddress)) bFound = true;
    }
    return bFound;
}

bool HasRoutableIPv6() {
    std::vector<SNetIfEntry> owned;
    if (!g_pfnLister.load()(&owned)) return false;
    std::vector<NetIfEntry> entries;
    entries.reserve(owned.size());
    for (const SNetIfEntry& e : owned)
        entries.push_back({e.strName.c_str(), e.strAddress.c_str(), {}, e.bUp, e.bLoopback});
    return HasRoutableIPv6In(entries.data(), static_cast<int>(entries.size()));
}

bool IsIPv6Network() {
    std::vector<std::string> servers;
    platform::ReadNameServers(&servers);
    std::string list;
    for (const std::string& server : servers) {
        if (list.size() + server.size() + 1 >= kServerListMax) break;
        list += server;
        list += '\n';
    }
    XLOG(XLOG_INFO, 0, "Local DNS Setting is %s", list.c_str());
    return list.find(':') != std::string::npos && HasRoutableIPv6();
}

char* ResolveHostAddress(const char* pszHost) {
    if (pszHost == nullptr) return nullptr;
    BOOL bIPv6 = FALSE;
    clibIPAddr addr = ::ResolveHostAddress(pszHost, TRUE, &bIPv6);
    if (IsUnresolvedAddress(addr)) return nullptr;
    char szText[64] = "";
    if (bIPv6) {
        clibIPv6ToStr(addr, szText, sizeof(szText));
    } else {
        clibIPAddrToStr(addr, szText, sizeof(szText));
    }
    if (szText[0] == '\0' || std::strlen(szText) >= static_cast<size_t>(kAddressTextSize))
        return nullptr;
    return strdup(szText);
}

std::string IPv6PrefixOf(const std::string& address) {
    std::string::size_type nLast = address.rfind(':');
    if (nLast == std::string::npos || nLast == 0) return std::string();
    std::string::size_type nPrev = address.rfind(':', nLast - 1);
    if (nPrev == std::string::npos) return std::string();
    return address.substr(0, nPrev + 1);
}

}  // namespace qim::mobile
