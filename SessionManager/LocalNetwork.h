// Local network information for the sessions' open jobs: whether the
// machine sits on an IPv6-only network that synthesises IPv6 addresses for
// IPv4 hosts, and what a host name resolves to. The functions keep no state;
// the interface list and the name servers come from seams that tests
// replace (SetNetIfLister here, platform::SetResolverConfPath, and the
// transport's SetHostResolver for names).
#pragma once

#include <string>
#include <vector>

#include "net/transport/NetAdapters.h"

namespace qim::mobile {

// An interface entry with texts of its own.
struct SNetIfEntry {
    std::string strName;
    std::string strAddress;
    bool bUp;
    bool bLoopback;
};

// Fills the interface list; false when it cannot be read.
typedef bool (*PFN_NETIFLISTER)(std::vector<SNetIfEntry>* pEntries);
// Installs a lister (null: the machine's, through VisitNetIfEntries) and
// returns the one it replaces (null for the machine's).
PFN_NETIFLISTER SetNetIfLister(PFN_NETIFLISTER pfnLister);

// Whether one of the entries is of an interface that is up and not loopback
// and holds an IPv6 address outside fe80::/10.
bool HasRoutableIPv6In(const NetIfEntry* pEntries, int nEntries);
// The same over the interface list.
bool HasRoutableIPv6();
// Whether the resolver lists an IPv6 name server and HasRoutableIPv6 holds
// (the interfaces are not read without such a server).
bool IsIPv6Network();
// The first address the name resolves to (through the transport's resolver
// seam) as numeric text in a heap block the caller frees with free(), or
// null: for a null name, a name that does not resolve, or a text of 32
// characters or more.
char* ResolveHostAddress(const char* pszHost);
// The network's IPv6 prefix from a synthesised address: the text up to and
// including its last colon but one ("64:ff9b::c000:aa" gives "64:ff9b::").
std::string IPv6PrefixOf(const std::string& address);

}  // namespace qim::mobile
