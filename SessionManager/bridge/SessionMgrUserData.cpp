// SessionMgr's part in the user data services: pointing the process-wide
// services at the user-service client and away from it, starting own-stock
// synchronisations and upgrade checks, and reading protected files.
#include <algorithm>
#include <cstring>
#include <vector>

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

void SessionMgr::SetCloudSyncUserID(const std::string& strUserID) {
    if (strUserID.empty()) return;
    qim::mobile::IDataService* pCloud = Service(m_appCore, "CloudSvc");
    if (pCloud == nullptr || m_appCore.GetClient("TPSerSession") == nullptr) return;
    pCloud->SetOpt("UserID", strUserID.c_str());
}

qim::mobile::IDataService* SessionMgr::CloudServiceForUser() {
    qim::mobile::IDataService* pCloud = Service(m_appCore, "CloudSvc");
    qim::mobile::IMBClient* pClient = m_appCore.GetClient("TPSerSession");
    if (pCloud == nullptr || pClient == nullptr) return nullptr;
    pCloud->SetOpt("SetCurClient", pClient);
    return pCloud;
}

std::string SessionMgr::GetCloudLastSyncTime() {
    qim::mobile::IDataService* pCloud = Service(m_appCore, "CloudSvc");
    if (pCloud == nullptr) return {};
    char szTime[kLastSyncTimeSize] = "";
    pCloud->GetOpt("LastSyncTime", szTime, static_cast<int>(sizeof(szTime)));
    szTime[sizeof(szTime) - 1] = '\0';
    return szTime;
}

bool SessionMgr::RunSelfStockSync(int nType, const SelfStockRun& run) {
    if (!HasSession(nType)) return false;
    qim::mobile::IMBClient* pClient = GetClientOf(nType);
    if (pClient == nullptr) return false;
    qim::mobile::IDataService* pService = Service(m_appCore, "SelfStockDS");
    if (pService == nullptr) return false;
    pService->SetOpt("SetCurClient", pClient);
    pService->SetOpt("GroupName", "zxg", run.nLocalChanged);
    pService->SetOpt("FroceUp", run.nForceUp);
    pService->SetOpt("MergeDown", run.nMergeDown);
    pService->SetOpt("UserID", run.strUserID.c_str());
    pService->SendRequest(0, "", 0);
    return true;
}

bool SessionMgr::RunUpgrade(int nType, bool bModule, const std::string& strModuleGbk,
                            const std::string& strClientVersion) {
    if (!HasSession(nType) || strModuleGbk.empty()) return false;
    qim::mobile::IMBClient* pClient = GetClientOf(nType);
    if (pClient == nullptr) return false;
    qim::mobile::IDataService* pService = m_appCore.CreateService(pClient, "UpgradeService");
    if (pService == nullptr) return false;
    // The old update mode reads a module list file instead of querying.
    const int nQuery = m_nUseOldOEM != 0 ? 0 : 1;
    pService->SetOpt("Param", bModule ? 1 : 0, strModuleGbk.c_str(), strClientVersion.c_str());
    pService->SetOpt("ExpandParam", nQuery, 0);
    pService->SendRequest(0, "", 0);
    return true;
}

void SessionMgr::InvalidZXGCacheData() {
    if (qim::mobile::IDataService* p = Service(m_appCore, "SelfStockDS"))
        p->SetOpt("InvalidZXGCacheData");
}

std::optional<std::string> SessionMgr::GetProtectedFile(const std::string& strName) {
    qim::mobile::IDataService* pService = Service(m_appCore, "FileSecurityMagSvc");
    if (pService == nullptr) return std::nullopt;
    std::vector<char> buffer(kProtectedFileFirstRead, '\0');
    int n = pService->GetOpt("GetFile", strName.c_str(), static_cast<void*>(buffer.data()),
                             static_cast<int64_t>(buffer.size()));
    if (n > kProtectedFileFirstRead) {
        // The store answered the file's size: read it again whole, with room
        // for a terminator.
        buffer.assign(static_cast<size_t>(n) + 1, '\0');
        n = pService->GetOpt("GetFile", strName.c_str(), static_cast<void*>(buffer.data()),
                             static_cast<int64_t>(buffer.size()));
    }
    if (n <= 0) return std::nullopt;
    const size_t nLength = std::min(static_cast<size_t>(n), buffer.size());
    std::string content(buffer.data(), strnlen(buffer.data(), nLength));
    if (content.empty()) return std::nullopt;
    return content;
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
