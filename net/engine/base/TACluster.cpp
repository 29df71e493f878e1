#include "net/engine/base/TACluster.h"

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
