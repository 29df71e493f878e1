// SessionMgr's part in the user data services: pointing the process-wide
// services at the user-service client and away from it.
#include "SessionManager/bridge/SessionMgr.h"
#include "ui/util/TextCodec.h"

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

namespace {

// The statistics service pointed at the client of the session type (null
// when either is missing).
qim::mobile::IDataService* BehaviorSvcFor(qim::mobile::CAppCore& core, int nType) {
    qim::mobile::IMBClient* pClient = core.GetClient(nType == 6 ? "TPSerSession" : "TPSer2Session");
    if (pClient == nullptr) return nullptr;
    qim::mobile::IDataService* pService = Service(core, "BehaviorAnalysisSvc");
    if (pService == nullptr) return nullptr;
    pService->SetOpt("SetCurClient", pClient);
    return pService;
}

}  // namespace

void SessionMgr::SetBehaviorAnalysisData(int nType, const std::string& strPageID,
                                         const std::string& strPageName,
                                         const std::string& strFuncID,
                                         const std::string& strFuncName, const std::string& strOper,
                                         const std::string& strParam,
                                         const std::string& strOtherParam) {
    qim::mobile::IDataService* pService = BehaviorSvcFor(m_appCore, nType);
    if (pService == nullptr) return;
    pService->SetOpt("ClientOperInfo", UTF8ToGBK(strPageID).c_str(), UTF8ToGBK(strPageName).c_str(),
                     UTF8ToGBK(strFuncID).c_str(), UTF8ToGBK(strFuncName).c_str(), strOper.c_str(),
                     UTF8ToGBK(strParam).c_str(), 0, 0, UTF8ToGBK(strOtherParam).c_str());
}

void SessionMgr::SetBehaviorLoginInfo(int nType, const std::string& strFuncID,
                                      const std::string& strFuncName, const std::string& strParam) {
    qim::mobile::IDataService* pService = BehaviorSvcFor(m_appCore, nType);
    if (pService == nullptr) return;
    pService->SetOpt("ClientLoginInfo", UTF8ToGBK(strFuncID).c_str(),
                     UTF8ToGBK(strFuncName).c_str(), UTF8ToGBK(strParam).c_str());
}

}  // namespace qim::bridge
