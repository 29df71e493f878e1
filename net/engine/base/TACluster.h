// The clusters of hosts of the engine's configuration. Clients keep only
// their cluster's id and find it again through the engine, so that a
// cluster replaced by the option "ConfigXml" (its id becomes -1; it stays
// in the list) gives way to the new one from the next connection on.
#pragma once

#include <cstdint>
#include <list>

#include "base/str/ClibStr.h"
#include "base/sys/Types.h"

class CTAHost {
public:
    int m_nId = -1;
    TClibStr m_strName;
    TClibStr m_strAddr;  // host name or IPv4 text
    WORD m_nPort = 0;
    int m_nWeightFactor = 0;
    int m_nCN = 1;      // clients per host in a remote-call group
    TClibStr m_strYYS;  // the network carrier of the host
    TClibStr m_strAddrIPv6;
    bool m_bUseIPv6 = false;
    BYTE m_bPkiType = 5;
    int m_nTunnelMode = 0;  // 0: not set
    uint64_t m_nSiteFlags = 0;
    uint64_t m_nSiteMoreFlags = 0;
};

// What a site filter is told of a host: 72 bytes, the size first.
struct TASiteDesc {
    DWORD nSize;  // 72
    int nHostId;
    WORD nPort;
    WORD wReserved;
    char szAddr[48];
    DWORD nSiteFlags;
    DWORD nSiteMoreFlags;
    int nWeightFactor;
};
static_assert(sizeof(TASiteDesc) == 72, "the host description is 72 bytes");

// A filter installed with the engine option "ClusterSiteFilter", asked before
// a host is connected or probed: (the engine's callback context, the
// client's IClient, the host, two user values); false skips the host.
typedef int (*PFN_SITEFILTER)(void* pContext, void* pClient, const TASiteDesc* pHost, void* pUser1,
                              void* pUser2);

class CTACluster {
public:
    explicit CTACluster(int nId = -1) : m_nId(nId) {}
    virtual ~CTACluster() = default;

    int GetId() const { return m_nId; }
    // Appends a host with that id and all defaults; null when the cluster
    // has one of that id already.
    CTAHost* AddHost(int nId);
    CTAHost* FindHost(int nId);
    // False when the cluster's site filter skips the host (true without a
    // filter); pContext and pClient are handed to the filter.
    bool FilterAccepts(void* pContext, void* pClient, const CTAHost& host) const;
    // The tunnel mode of a connection to the host: the host's, else the
    // cluster's, else 2.
    int TunnelModeOf(const CTAHost& host) const;

    int m_nId;
    TClibStr m_strName;
    int m_nDefHost = -1;
    bool m_bBalance = false;
    std::list<CTAHost> m_hosts;  // in configuration order
    bool m_bSSLBalance = false;
    // The MD5 (32 hex digits) the HTTP trading family expects of a server's
    // public key; empty: any key is taken.
    TClibStr m_strServerKeyPin;
    bool m_bOnlyMatchYYS = false;
    int m_nMatchYYSWeight = 20;
    int m_nTunnelMode = 0;  // 0: not set
    PFN_SITEFILTER m_pfnSiteFilter = nullptr;
    void* m_pFilterUser1 = nullptr;
    void* m_pFilterUser2 = nullptr;
};
