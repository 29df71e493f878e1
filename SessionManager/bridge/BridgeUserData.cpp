// The bridge's calls for the user's data and the application itself:
// own-stock synchronisations, upgrade checks, the cloud data of the
// user-service login and files of the protected resource store. Each points
// a core service at the right client, sets its options and starts it; the
// work goes on in the core and reports back through the answer path.
#include <cstdio>
#include <cstdlib>

#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "ui/util/TextCodec.h"

#ifndef QIM_VERSION_TEXT
#define QIM_VERSION_TEXT ""
#endif

namespace qim::bridge {

namespace {

// The task kind that deletes an item in the cloud.
constexpr unsigned kDeleteTask = 3;
// The sync type that downloads the own stocks with the blocks.
constexpr int64_t kSyncOwnStocksAndBlocks = 1;

// The leading number of a text, as a number reader takes it (0 for none).
int LeadingInt(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

bool SessionMgrBridge::SelfStockDS(SelfStockNotifyParam cb, int nType, bool bLocalChanged,
                                   bool bForceUp, const std::string& strUserID) {
    TK_CHECK_MAIN_THREAD({});
    m_selfstockCB = std::move(cb);
    SessionMgr::SelfStockRun run;
    run.nLocalChanged = bLocalChanged ? 1 : 0;
    run.nForceUp = bForceUp ? 1 : 0;
    run.strUserID = strUserID;
    return Mgr().RunSelfStockSync(nType, run);
}

bool SessionMgrBridge::StockDSMerge(SelfStockNotifyParam cb, int nType,
                                    const std::string& strUserID) {
    TK_CHECK_MAIN_THREAD({});
    m_selfstockCB = std::move(cb);
    SessionMgr::SelfStockRun run;
    run.nMergeDown = 1;
    run.strUserID = strUserID;
    return Mgr().RunSelfStockSync(nType, run);
}

std::string SessionMgrBridge::ClientVersionText(const std::string& strVersion) {
    int nMajor = 0, nMinor = 0;
    const size_t nDot = strVersion.find('.');
    if (nDot != std::string::npos) {
        nMajor = LeadingInt(strVersion.substr(0, nDot));
        nMinor = LeadingInt(strVersion.substr(nDot + 1, strVersion.find('.', nDot + 1) - nDot - 1));
    }
    char sz[32];
    std::snprintf(sz, sizeof(sz), "%d.%02d", nMajor, nMinor);
    return sz;
}

std::string SessionMgrBridge::ClientVersionText() {
    return ClientVersionText(QIM_VERSION_TEXT);
}

bool SessionMgrBridge::Update(UpdateNotifyParam cb, int nType) {
    TK_CHECK_MAIN_THREAD({});
    m_updateCB = std::move(cb);
    return Mgr().RunUpgrade(nType, false, "apple", ClientVersionText());
}

bool SessionMgrBridge::Update(UpdateNotifyParam cb, int nType, const std::string& strModule) {
    TK_CHECK_MAIN_THREAD({});
    m_updateCB = std::move(cb);
    return Mgr().RunUpgrade(nType, true, UTF8ToGBK(strModule), ClientVersionText());
}

void SessionMgrBridge::AddCloudUserGS(const std::string& strContent) {
    TK_CHECK_MAIN_THREAD();
    if (strContent.empty()) return;
    if (qim::mobile::IDataService* pCloud = Mgr().CloudServiceForUser())
        pCloud->SetOpt("SetDataInfoMB", UTF8ToGBK(strContent).c_str());
}

std::string SessionMgrBridge::DeleteTaskText(const std::string& strTitle) {
    // Written by the JSON writer, so that quotes and backslashes of a title
    // stay inside their string.
    CValue task = CValue::Dictionary();
    task.Set("Title", CValue::Text(strTitle));
    task.Set("DataType", CValue::Text("0"));
    return UTF8ToGBK(ValueToJsonText(task));
}

void SessionMgrBridge::DelCloudUserGS(const std::string& strTitle) {
    TK_CHECK_MAIN_THREAD();
    if (strTitle.empty()) return;
    if (qim::mobile::IDataService* pCloud = Mgr().CloudServiceForUser())
        pCloud->SetOpt("AddSyncTask", DeleteTaskText(strTitle).c_str(), kDeleteTask);
}

SessionMgrBridge::CloudChoice SessionMgrBridge::ChooseCloudOption(bool bUp, int64_t nSyncType,
                                                                  int nFlag) {
    CloudChoice choice;
    choice.bUp = bUp;
    if (bUp) {
        choice.nOwnStocks = 1;
        choice.nForce = 1;
    } else if (nSyncType == 0) {
        choice.nForce = 1;
        choice.strTypes = "0,";
    } else {
        choice.nOwnStocks = 1;
        choice.nForce = nFlag;
        if (nSyncType == kSyncOwnStocksAndBlocks) choice.strTypes = "2,3,";
    }
    return choice;
}

void SessionMgrBridge::UpDownAllCloudFlag(bool bUp, int64_t nSyncType, int nFlag) {
    TK_CHECK_MAIN_THREAD();
    qim::mobile::IDataService* pCloud = Mgr().CloudServiceForUser();
    if (pCloud == nullptr) return;
    const CloudChoice choice = ChooseCloudOption(bUp, nSyncType, nFlag);
    if (choice.bUp)
        pCloud->SetOpt("UpAllData", choice.nOwnStocks, choice.nForce);
    else
        pCloud->SetOpt("DownAllData", choice.nOwnStocks, choice.nForce, choice.strTypes.c_str());
}

void SessionMgrBridge::UpDownAllCloud(bool bUp, int64_t nSyncType) {
    TK_CHECK_MAIN_THREAD();
    UpDownAllCloudFlag(bUp, nSyncType, 1);
}

void SessionMgrBridge::UpDownAllCloudMerge(bool bUp, int64_t nSyncType, bool bMerge) {
    TK_CHECK_MAIN_THREAD();
    UpDownAllCloudFlag(bUp, nSyncType, bMerge ? 1 : 0);
}

void SessionMgrBridge::DownCloudZXG(bool bMerge) {
    TK_CHECK_MAIN_THREAD();
    UpDownAllCloudFlag(false, kSyncOwnStocksAndBlocks, bMerge ? 1 : 0);
}

std::optional<std::string> SessionMgrBridge::GetFileFromDataService(const std::string& strName) {
    TK_CHECK_MAIN_THREAD({});
    std::optional<std::string> content = Mgr().GetProtectedFile(strName);
    if (!content || !platform::IsValidUtf8(*content)) return std::nullopt;
    return content;
}

void SessionMgrBridge::SetCloudSyncUserID(const std::string& strUserID) {
    TK_CHECK_MAIN_THREAD();
    Mgr().SetCloudSyncUserID(strUserID);
}

std::string SessionMgrBridge::GetCloudLastSyncTime() {
    TK_CHECK_MAIN_THREAD({});
    return Mgr().GetCloudLastSyncTime();
}

void SessionMgrBridge::InvalidZXGCacheData() {
    TK_CHECK_MAIN_THREAD();
    Mgr().InvalidZXGCacheData();
}

}  // namespace qim::bridge
