// A client group of the engine's configuration: the clients made for one
// Host element of the remote-call group (and the one-host clusters they
// connect to), from which the engine picks a client per call by readiness
// and load.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class CTAClient;
class CTACluster;
class CTAEngine;

class CTAClientGroup {
public:
    explicit CTAClientGroup(CTAEngine* pEngine);
    ~CTAClientGroup();
    CTAClientGroup(const CTAClientGroup&) = delete;
    CTAClientGroup& operator=(const CTAClientGroup&) = delete;

    // Round robin (0) or least loaded (1); the client with one caller
    // reference added, or null.
    CTAClient* SelectClient();
    // The engine starts and stops the group's clients, and asks each for
    // readiness at the check-connect interval (an idle one reconnects).
    void ConnectAll();
    void DisconnectAll();
    void CheckConnect(int64_t nNowSec, int nInterval);

    enum { kKindNone = 0, kKindRpc = 1, kKindInet = 2 };

    CTAEngine* m_pEngine;                 // not owned
    std::vector<CTAClient*> m_clients;    // one reference each
    std::vector<CTACluster*> m_clusters;  // owned: the one-host clusters
    int m_nKind = kKindNone;
    int m_nBalanceMode = 0;
    std::atomic<int> m_nRoundRobin{0};
    int64_t m_tLastCheck;  // seconds; the creation time at first
};
