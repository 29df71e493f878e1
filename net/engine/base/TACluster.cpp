#include "net/engine/base/TACluster.h"

#include "base/clib/SafeFormat.h"

namespace {
constexpr int kDefaultTunnelMode = 2;
}

CTAHost* CTACluster::AddHost(int nId) {
    if (FindHost(nId) != nullptr) return nullptr;
    m_hosts.emplace_back();
    m_hosts.back().m_nId = nId;
    return &m_hosts.back();
}

CTAHost* CTACluster::FindHost(int nId) {
    for (CTAHost& host : m_hosts) {
        if (host.m_nId == nId) return &host;
    }
    return nullptr;
}

bool CTACluster::FilterAccepts(void* pContext, void* pClient, const CTAHost& host) const {
    if (m_pfnSiteFilter == nullptr) return true;
    TASiteDesc desc{};
    desc.nSize = sizeof(desc);
    desc.nHostId = host.m_nId;
    desc.nPort = host.m_nPort;
    clibSafeSprintf(desc.szAddr, sizeof(desc.szAddr), "%s", host.m_strAddr.Str());
    desc.nSiteFlags = static_cast<DWORD>(host.m_nSiteFlags);
    desc.nSiteMoreFlags = static_cast<DWORD>(host.m_nSiteMoreFlags);
    desc.nWeightFactor = host.m_nWeightFactor;
    return m_pfnSiteFilter(pContext, pClient, &desc, m_pFilterUser1, m_pFilterUser2) != 0;
}

int CTACluster::TunnelModeOf(const CTAHost& host) const {
    if (host.m_nTunnelMode != 0) return host.m_nTunnelMode;
    return m_nTunnelMode != 0 ? m_nTunnelMode : kDefaultTunnelMode;
}
