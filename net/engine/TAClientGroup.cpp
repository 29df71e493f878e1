#include "net/engine/TAClientGroup.h"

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
    m_clients.clear();
    for (CTACluster* pCluster : m_clusters)
        delete pCluster;
    m_clusters.clear();
}

CTAClient* CTAClientGroup::SelectClient() {
    CTAClient* pChosen = nullptr;
    if (m_nBalanceMode == 1) {
        int nBest = 0x7FFFFFFF;
        for (CTAClient* pClient : m_clients) {
            if (!pClient->IsReady()) continue;
            int nLoad = pClient->GetLoad();
            if (nLoad == 0) {
                pChosen = pClient;
                break;
            }
            if (nLoad < nBest) {
                nBest = nLoad;
                pChosen = pClient;
            }
        }
    } else if (m_nBalanceMode == 0 && !m_clients.empty()) {
        const int nCount = static_cast<int>(m_clients.size());
        const int nTurn = m_nRoundRobin.fetch_add(1) + 1;
        const int nPosition = ((nTurn % nCount) + nCount) % nCount + 1;
        for (int i = 0; i < nPosition; ++i) {
            if (m_clients[static_cast<size_t>(i)]->IsReady())
                pChosen = m_clients[static_cast<size_t>(i)];
        }
    }
    if (pChosen != nullptr) pChosen->AddRefCaller();
    return pChosen;
}

void CTAClientGroup::ConnectAll() {
    for (CTAClient* pClient : m_clients)
        pClient->Connect();
}

void CTAClientGroup::DisconnectAll() {
    for (CTAClient* pClient : m_clients)
        pClient->Disconnect();
}

void CTAClientGroup::CheckConnect(int64_t nNowSec, int nInterval) {
    if (nNowSec < m_tLastCheck + nInterval) return;
    m_tLastCheck = nNowSec;
    for (CTAClient* pClient : m_clients)
        pClient->IsReady();
}
