// A cluster of hosts of the engine's configuration: the hosts a client may
// connect to. The hosts and the loading from the configuration come with the
// configuration; clients keep only the cluster's id.
#pragma once

#include "base/str/ClibStr.h"

class CTACluster {
public:
    explicit CTACluster(int nId) : m_nId(nId) {}
    CTACluster(const CTACluster&) = delete;
    CTACluster& operator=(const CTACluster&) = delete;

    int GetId() const { return m_nId; }

    int m_nId;
    TClibStr m_strName;
    int m_nTunnelMode = 0;
};
