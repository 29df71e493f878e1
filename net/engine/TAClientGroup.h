// A named group of clients of the engine's configuration (one "Host"
// element of its INetGroup or RPCGroup): the clients that serve the group's
// name, of which QueryClient picks one per call, round robin or the least
// loaded among the ready ones.
//
// The group is owned by the engine's client-group map and lives until the
// engine goes; it holds one reference to each of its clients.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "data/xml/Xml.h"

class CTAEngine;
class CTAClient;
class CTACluster;

class CTAClientGroup {
public:
    enum { kNotLoaded = 0, kRpcGroup = 1, kInetGroup = 2 };
    enum { kRoundRobin = 0, kLeastLoaded = 1 };

    explicit CTAClientGroup(CTAEngine* pEngine);
    ~CTAClientGroup();  // releases the clients and deletes the group's clusters
    CTAClientGroup(const CTAClientGroup&) = delete;
    CTAClientGroup& operator=(const CTAClientGroup&) = delete;

    // One named-service client from an INetGroup "Host" element (its
    // identity, account texts and cluster); false when it has no cluster or
    // no client could be made.
    bool LoadInetHost(CXML& xml, HXMLITEM hHost);

    // The client for the next call by the balance mode, or null; no
    // reference is added. Any thread.
    CTAClient* SelectClient();
    // Starts or stops every client's connection steps.
    void ConnectAll();
    void DisconnectAll();
    // Once per interval (seconds), asks every client whether it is ready:
    // an unready one starts its connection steps again.
    void CheckConnect(int64_t nNowSec, int nIntervalSec);

    int m_nKind = kNotLoaded;
    int m_nBalanceMode = kRoundRobin;
    std::vector<CTAClient*> m_clients;    // one reference each; filled while loading
    std::vector<CTACluster*> m_clusters;  // owned: the one-host clusters of a remote-call group

private:
    CTAEngine* m_pEngine;  // not owned
    std::atomic<int> m_nCounter{0};
    std::atomic<int64_t> m_tLastCheck;
};
