// SessionMgr's part in the user data services: pointing the process-wide
// services at the user-service client and away from it.
#include "SessionManager/bridge/SessionMgr.h"

namespace qim::bridge {

namespace {

qim::mobile::IDataService* Service(qim::mobile::CAppCore& core, const char* pszName) {
    return core.CreateService(nullptr, pszName);
}

}  // namespace

void SessionMgr::ClearUserServiceClients() {
    for (const char* pszName : {"CloudSvc", "SelfStockDS", "BehaviorAnalysisSvc"}) {
        if (qim::mobile::IDataService* p = Service(m_appCore, pszName))
            p->SetOpt("SetCurClient", static_cast<qim::mobile::IMBClient*>(nullptr));
    }
}

void SessionMgr::SetCloudSyncType(int nKind) {
    qim::mobile::IDataService* pCloud = Service(m_appCore, "CloudSvc");
    if (pCloud == nullptr) return;
    if (nKind == 1 || nKind == 2) {
        qim::mobile::IMBClient* pClient = m_appCore.GetClient("TPSerSession");
        if (pClient == nullptr) return;
        pCloud->SetOpt("SetCurClient", pClient);
        pCloud->SetOpt("AnonyClient", 0);
        pCloud->SetOpt("AutoSyncPriData", nKind == 2 ? 1 : 0);
        return;
    }
    pCloud->SetOpt("SetCurClient", static_cast<qim::mobile::IMBClient*>(nullptr));
    pCloud->SetOpt("AnonyClient", 1);
    pCloud->SetOpt("ConnectExit", 1);
}

void SessionMgr::SetCloudOID(const std::string& strOID) {
    if (m_appCore.GetClient("TPSerSession") == nullptr) return;
    if (qim::mobile::IDataService* pCloud = Service(m_appCore, "CloudSvc"))
        pCloud->SetOpt("OID", strOID.c_str());
}

}  // namespace qim::bridge
