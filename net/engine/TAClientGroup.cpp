/*
 * Picks a client for each call and drives the connections of the group's clients. The methods walk
 * one client list without a lock, so the list must be complete before other threads use the group.
 * The call counter and the time of the last check are atomics, as several threads may change them.
 */
#include "net/engine/TAClientGroup.h"

#include <climits>
#include <ctime>

#include "net/engine/TAEngine.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TACluster.h"
#include "net/engine/base/TALog.h"

CTAClientGroup::CTAClientGroup(CTAEngine* pEngine)
    : m_pEngine(pEngine), m_tLastCheck(static_cast<int64_t>(std::time(nullptr))) {}

CTAClientGroup::~CTAClientGroup() {
    for (CTAClient* pClient : m_clients)
        pClient->_release();
    for (CTACluster* pCluster : m_clusters)
        delete pCluster;
}

CTAClient* CTAClientGroup::SelectClient() {
    if (m_clients.empty()) return nullptr;
    if (m_nBalanceMode == kLeastLoaded) {
        CTAClient* pBest = nullptr;
        int nBest = INT_MAX;
        for (CTAClient* pClient : m_clients) {
            if (!pClient->IsReady()) continue;
            const int nLoad = pClient->GetLoad();
            if (nLoad == 0) return pClient;
            if (nLoad < nBest) {
                pBest = pClient;
                nBest = nLoad;
            }
        }
        return pBest;
    }
    if (m_nBalanceMode != kRoundRobin) return nullptr;
    // Position p (1-based) of the new count; clients after it are not asked.
    const unsigned nCount = static_cast<unsigned>(++m_nCounter);
    // With three clients, count 4 gives 4 % 3 + 1 = 2: clients 0 and 1 are asked and the last
    // ready one is taken, so client 0 stands in when client 1 is not ready.
    const size_t nPosition = nCount % m_clients.size() + 1;
    CTAClient* pReady = nullptr;
    for (size_t i = 0; i < nPosition; ++i) {
        if (m_clients[i]->IsReady()) pReady = m_clients[i];
    }
    return pReady;
}

void CTAClientGroup::ConnectAll() {
    for (CTAClient* pClient : m_clients)
        pClient->Connect();
}

void CTAClientGroup::DisconnectAll() {
    for (CTAClient* pClient : m_clients)
        pClient->Disconnect();
}

void CTAClientGroup::CheckConnect(int64_t nNowSec, int nIntervalSec) {
    int64_t tLast = m_tLastCheck.load();
    if (nNowSec < tLast + nIntervalSec) return;
    // Of several threads that read the same old time, only the one whose exchange succeeds asks
    // the clients.
    if (!m_tLastCheck.compare_exchange_strong(tLast, nNowSec)) return;
    for (CTAClient* pClient : m_clients)
        pClient->IsReady();
}
