// Host names into the 16-byte address form, the host's own address, and the
// operating system's names for the terminal information of logins.
//
// Name look-ups go through a resolver that a caller may replace (tests
// answer from a small table, so that no query leaves the machine). Any
// thread may call these functions; SetHostResolver belongs to start-up.
#pragma once

#include "base/clib/IpAddr.h"
#include "base/sys/Types.h"

// Room for a host name as the system gives it (gethostname, getnameinfo).
inline constexpr int kHostNameSize = 260;

// Fills at most nMax addresses of the host, in the resolver's order, with
// their IPv6 flags; returns their count, 0 when the name does not resolve.
typedef int (*PFN_HOSTRESOLVER)(const char* pszHost, clibIPAddr* pAddrs, BYTE* pbIPv6, int nMax);

// Installs a resolver (NULL: the system's, getaddrinfo) and returns the one
// it replaces.
PFN_HOSTRESOLVER SetHostResolver(PFN_HOSTRESOLVER pfnResolver);

// Every address the installed resolver gives for the text (a name or a
// literal), at most nMax, with their IPv6 flags; their count, 0 when it
// does not resolve.
int ResolveHostAddresses(const char* pszHost, clibIPAddr* pAddrs, BYTE* pbIPv6, int nMax);

// The address of the text: an address literal as it is; otherwise, with
// bResolve, the first address the name resolves to, all 0xFF when it does
// not; without bResolve the zero form. *pbIPv6 tells an IPv6 result (for a
// literal: whether the text holds ':').
clibIPAddr ResolveHostAddress(const char* pszHost, BOOL bResolve, BOOL* pbIPv6);
clibIPAddr ResolveHost(const char* pszHost, BOOL bResolve);
// TRUE for the zero and the all-0xFF forms (no address).
BOOL IsUnresolvedAddress(const clibIPAddr& addr);
// The first non-zero address the host's own name resolves to.
BOOL GetLocalHostAddress(clibIPAddr* pAddr);

// uname's system name and version fields, cut to the buffer; both return the
// buffer.
char* GetOSKernelName(char* pszBuffer, int nSize);
char* GetOSVersionText(char* pszBuffer, int nSize);
// The fixed platform texts that servers receive in the terminal
// information: "MacOSX", "x64" and six empty texts (each output at least
// 16 bytes).
void GetPlatformInfo(char* psz1, char* psz2, char* psz3, char* psz4, char* psz5, char* psz6,
                     char* psz7, char* psz8);
