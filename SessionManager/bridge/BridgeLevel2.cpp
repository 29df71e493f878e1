// What the interface hands to the core beside requests: the level-2 vendor
// kit's answers and pushes, the start of the level-2 link check, the batch
// numbers of cached quote requests and the quote session's login
// information.
#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ThreadCheck.h"

namespace qim::bridge {

namespace {

constexpr char kQuoteSession[] = "HQSession";
constexpr char kConnectionTest[] = "TPConTestSvc";
constexpr char kGuestUser[] = "guest";

}  // namespace

// --- SessionMgr ---------------------------------------------------------------------

void SessionMgr::SetSZClodeData(const std::string& strText) {
    if (strText.empty()) return;
    if (qim::mobile::IDataService* pService = GetSZSDK2Source())
        pService->SetOpt("SetAnsData", strText.c_str());
}

void SessionMgr::SetSZClodePushData(const std::string& strData, const std::string& strCode,
                                    int nMarket) {
    if (strData.empty() || strCode.empty()) return;
    if (qim::mobile::IDataService* pService = GetSZSDK2Source())
        pService->SetOpt("SetPushData", strData.c_str(), strCode.c_str(), nMarket);
}

void SessionMgr::CheckLevel2ConnectStat() {
    qim::mobile::IMBClient* pClient = m_appCore.GetClient(kQuoteSession);
    if (pClient == nullptr) return;
    if (qim::mobile::IDataService* pTest = pClient->CreateService(kConnectionTest))
        pTest->SendRequest(0, "", 0);
}

uint64_t SessionMgr::GenerateBatchID() {
    qim::mobile::IDataService* pCache = m_appCore.CreateService(nullptr, "DataCache");
    if (pCache == nullptr) return 0;
    int32_t nBatch = 0;
    pCache->GetOpt("GetBatchID", &nBatch);
    return static_cast<uint32_t>(nBatch);
}

void SessionMgr::SetUserPath(const std::string& strUserID) {
    m_appInfo.SetUserFolder(strUserID.c_str());
}

// --- SessionMgrBridge ---------------------------------------------------------------

void SessionMgrBridge::SetSZClodeData(const std::string& strText) {
    TK_CHECK_MAIN_THREAD();
    Mgr().SetSZClodeData(strText);
}

void SessionMgrBridge::SetSZClodePushData(const std::string& strData, const std::string& strCode,
                                          int64_t nSetcode) {
    TK_CHECK_MAIN_THREAD();
    Mgr().SetSZClodePushData(strData, strCode, static_cast<int>(nSetcode));
}

void SessionMgrBridge::CheckLevel2ConnectStat() {
    TK_CHECK_MAIN_THREAD();
    Mgr().CheckLevel2ConnectStat();
}

uint64_t SessionMgrBridge::GenerateBatchID() {
    TK_CHECK_MAIN_THREAD({});
    return Mgr().GenerateBatchID();
}

void SessionMgrBridge::HQSetNeedInfo(const std::optional<std::string>& needInfo,
                                     const std::string& strUserID, const std::string& strBranchID,
                                     uint64_t nQSID) {
    TK_CHECK_MAIN_THREAD();
    if (needInfo && !needInfo->empty()) Mgr().SetUserPath(kGuestUser);
    Mgr().LoginSuccess(kQuoteSession, needInfo ? needInfo->c_str() : nullptr, strUserID.c_str(),
                       strBranchID.c_str(), static_cast<uint32_t>(nQSID));
}

}  // namespace qim::bridge
