#include "net/transport/HostAddress.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "base/clib/SafeFormat.h"

namespace {

constexpr int kLocalAddresses = 16;

int SystemResolver(const char* pszHost, clibIPAddr* pAddrs, BYTE* pbIPv6, int nMax) {
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_CANONNAME;
    struct addrinfo* pResult = nullptr;
    if (getaddrinfo(pszHost, nullptr, &hints, &pResult) != 0) return 0;
    int nCount = 0;
    for (struct addrinfo* p = pResult; p != nullptr && nCount < nMax; p = p->ai_next) {
        if (p->ai_family != AF_INET && p->ai_family != AF_INET6) continue;
        pAddrs[nCount] = clibSockAddrToIPAddr(p->ai_addr);
        pbIPv6[nCount] = p->ai_family == AF_INET6;
        ++nCount;
    }
    freeaddrinfo(pResult);
    return nCount;
}

std::atomic<PFN_HOSTRESOLVER> g_pfnResolver{&SystemResolver};

clibIPAddr AllOnes() {
    clibIPAddr addr;
    std::memset(addr.b, 0xFF, sizeof(addr.b));
    return addr;
}

}  // namespace

PFN_HOSTRESOLVER SetHostResolver(PFN_HOSTRESOLVER pfnResolver) {
    PFN_HOSTRESOLVER pfnOld =
        g_pfnResolver.exchange(pfnResolver != nullptr ? pfnResolver : &SystemResolver);
    return pfnOld == &SystemResolver ? nullptr : pfnOld;
}

int ResolveHostAddresses(const char* pszHost, clibIPAddr* pAddrs, BYTE* pbIPv6, int nMax) {
    if (pszHost == nullptr || *pszHost == '\0' || nMax < 1) return 0;
    return g_pfnResolver.load()(pszHost, pAddrs, pbIPv6, nMax);
}

BOOL IsUnresolvedAddress(const clibIPAddr& addr) {
    clibIPAddr zero = {};
    return clibCompareIPAddr(addr, zero) == 0 || clibCompareIPAddr(addr, AllOnes()) == 0;
}

clibIPAddr ResolveHostAddress(const char* pszHost, BOOL bResolve, BOOL* pbIPv6) {
    BOOL bIPv6 = pszHost != nullptr && clibIsIPv6Str(pszHost);
    // A text without '.' or ':' ("localhost") is a name: the address parser
    // would read it as hex groups.
    bool bLiteral = pszHost != nullptr &&
                    (std::strchr(pszHost, '.') != nullptr || std::strchr(pszHost, ':') != nullptr);
    clibIPAddr addr = bLiteral ? clibStrToIPAddr(pszHost) : clibIPAddr{};
    if (!IsUnresolvedAddress(addr) || !bResolve || pszHost == nullptr) {
        if (pbIPv6 != nullptr) *pbIPv6 = bIPv6;
        return addr;
    }
    clibIPAddr resolved;
    BYTE bResolvedIPv6 = 0;
    if (g_pfnResolver.load()(pszHost, &resolved, &bResolvedIPv6, 1) < 1) {
        if (pbIPv6 != nullptr) *pbIPv6 = bIPv6;
        return AllOnes();
    }
    if (pbIPv6 != nullptr) *pbIPv6 = bResolvedIPv6 ? TRUE : FALSE;
    return resolved;
}

clibIPAddr ResolveHost(const char* pszHost, BOOL bResolve) {
    return ResolveHostAddress(pszHost, bResolve, nullptr);
}

BOOL GetLocalHostAddress(clibIPAddr* pAddr) {
    std::memset(pAddr, 0, sizeof(*pAddr));
    char szHost[kHostNameSize] = {};
    if (gethostname(szHost, sizeof(szHost) - 1) != 0) return FALSE;
    clibIPAddr aAddrs[kLocalAddresses];
    BYTE abIPv6[kLocalAddresses];
    int nCount = g_pfnResolver.load()(szHost, aAddrs, abIPv6, kLocalAddresses);
    clibIPAddr zero = {};
    for (int i = 0; i < nCount; ++i) {
        if (clibCompareIPAddr(aAddrs[i], zero) == 0) continue;
        *pAddr = aAddrs[i];
        return TRUE;
    }
    return FALSE;
}

char* GetOSKernelName(char* pszBuffer, int nSize) {
    struct utsname name;
    if (uname(&name) != 0) name.sysname[0] = '\0';
    clibSafeSprintf(pszBuffer, nSize, "%s", name.sysname);
    return pszBuffer;
}

char* GetOSVersionText(char* pszBuffer, int nSize) {
    struct utsname name;
    if (uname(&name) != 0) name.version[0] = '\0';
    clibSafeSprintf(pszBuffer, nSize, "%s", name.version);
    return pszBuffer;
}

void GetPlatformInfo(char* psz1, char* psz2, char* psz3, char* psz4, char* psz5, char* psz6,
                     char* psz7, char* psz8) {
    // Servers expect these texts in the terminal information.
    std::strcpy(psz1, "MacOSX");
    std::strcpy(psz2, "x64");
    for (char* psz : {psz3, psz4, psz5, psz6, psz7, psz8})
        psz[0] = '\0';
}
