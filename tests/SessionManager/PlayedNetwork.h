// A played network for the IPv6 detection: what the probe name
// "ipv4only.arpa" resolves to (null: nothing), and the interfaces, one of
// them with a routable IPv6 address or a link-local one. Installed through
// the transport's resolver seam and SetNetIfLister.
#pragma once

#include <cstring>
#include <vector>

#include "SessionManager/LocalNetwork.h"
#include "SessionManager/SessionManager.h"
#include "base/clib/IpAddr.h"

inline const char* g_pszProbeAnswer = nullptr;
inline bool g_bRoutableInterface = false;

inline int PlayedResolver(const char* pszHost, clibIPAddr* pAddrs, BYTE* pbIPv6, int nMax) {
    if (pszHost == nullptr || std::strcmp(pszHost, qim::mobile::kIPv4ProbeName) != 0 || nMax < 1 ||
        g_pszProbeAnswer == nullptr)
        return 0;
    pAddrs[0] = clibStrToIPAddr(g_pszProbeAnswer);
    pbIPv6[0] = std::strchr(g_pszProbeAnswer, ':') != nullptr;
    return 1;
}

inline bool PlayedInterfaces(std::vector<qim::mobile::SNetIfEntry>* pEntries) {
    pEntries->clear();
    pEntries->push_back({"lo", "::1", true, true});
    pEntries->push_back({"eth0", "192.168.1.4", true, false});
    pEntries->push_back({"eth0", g_bRoutableInterface ? "2001:db8::4" : "fe80::4", true, false});
    return true;
}
