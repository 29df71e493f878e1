// What starts a synchronisation: the full download and upload, the first
// login in incremental mode, the timer's rescan of changed items and the
// cloud pushes of the user's other clients.
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "SessionManager/AppInfo.h"
#include "SessionManager/CloudJson.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/SelfStockLimits.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/sys/Lock.h"

namespace qim::mobile {

namespace {

// 上次同步未完成,禁止重复同步!
constexpr char kLogBatchBusy[] =
    "\xc9\xcf\xb4\xce\xcd\xac\xb2\xbd\xce\xb4\xcd\xea\xb3\xc9,"
    "\xbd\xfb\xd6\xb9\xd6\xd8\xb8\xb4\xcd\xac\xb2\xbd!";
// DownAllData 同步BeforGroup=%s
constexpr char kLogBeforeGroup[] =
    "DownAllData \xcd\xac\xb2\xbd"
    "BeforGroup=%s";
// 自选股
constexpr char kOwnStocksExplain[] = "\xd7\xd4\xd1\xa1\xb9\xc9";
// 初始同步失败,重试(Times = %d)
constexpr char kLogFirstRetry[] =
    "\xb3\xf5\xca\xbc\xcd\xac\xb2\xbd\xca\xa7\xb0\xdc,\xd6\xd8\xca\xd4(Times = %d)";
// 如果重试3次还未完成,则放弃初次同步(Times = %d)
constexpr char kLogFirstGiveUp[] =
    "\xc8\xe7\xb9\xfb\xd6\xd8\xca\xd4"
    "3\xb4\xce\xbb\xb9\xce\xb4\xcd\xea\xb3\xc9,"
    "\xd4\xf2\xb7\xc5\xc6\xfa\xb3\xf5\xb4\xce\xcd\xac\xb2\xbd(Times = %d)";
// 定时器后同步数据(Title=%s;Change= %d; Sync=%d;SyncFailTimes=%d;DelFlag=%d)
constexpr char kLogRescanItem[] =
    "\xb6\xa8\xca\xb1\xc6\xf7\xba\xf3\xcd\xac\xb2\xbd\xca\xfd\xbe\xdd(Title=%s;Change= %d; "
    "Sync=%d;SyncFailTimes=%d;DelFlag=%d)";
// 重新上传指标[%s]任务
constexpr char kLogRescanIndicator[] =
    "\xd6\xd8\xd0\xc2\xc9\xcf\xb4\xab\xd6\xb8\xb1\xea[%s]\xc8\xce\xce\xf1";
// 自动同步添加自选股同步任务
constexpr char kLogRescanOwn[] =
    "\xd7\xd4\xb6\xaf\xcd\xac\xb2\xbd\xcc\xed\xbc\xd3\xd7\xd4\xd1\xa1\xb9\xc9\xcd\xac\xb2\xbd\xc8"
    "\xce\xce\xf1";
// 自动同步添加[%s]任务
constexpr char kLogRescanTask[] =
    "\xd7\xd4\xb6\xaf\xcd\xac\xb2\xbd\xcc\xed\xbc\xd3[%s]\xc8\xce\xce\xf1";
// 重新执行删除[%s]任务
constexpr char kLogRescanDelete[] =
    "\xd6\xd8\xd0\xc2\xd6\xb4\xd0\xd0\xc9\xbe\xb3\xfd[%s]\xc8\xce\xce\xf1";
// 判定修改数据已经开始同步(m_bLocalChange =%d)
constexpr char kLogChangesStarted[] =
    "\xc5\xd0\xb6\xa8\xd0\xde\xb8\xc4\xca\xfd\xbe\xdd\xd2\xd1\xbe\xad\xbf\xaa\xca\xbc\xcd\xac\xb2"
    "\xbd(m_bLocalChange =%d)";
// 设置批次同步标志(OnTimeBatchCmp=%d,list=%d,map=%d)
constexpr char kLogBatchMark[] =
    "\xc9\xe8\xd6\xc3\xc5\xfa\xb4\xce\xcd\xac\xb2\xbd\xb1\xea\xd6\xbe(OnTimeBatchCmp=%d,list=%d,"
    "map=%d)";
// 接收到云更新推数据(%s)
constexpr char kLogPush[] =
    "\xbd\xd3\xca\xd5\xb5\xbd\xd4\xc6\xb8\xfc\xd0\xc2\xcd\xc6\xca\xfd\xbe\xdd(%s)";
// 推送信号为当前正在上传的数据,忽略数据(Key=%s)
constexpr char kLogPushEcho[] =
    "\xcd\xc6\xcb\xcd\xd0\xc5\xba\xc5\xce\xaa\xb5\xb1\xc7\xb0\xd5\xfd\xd4\xda\xc9\xcf\xb4\xab\xb5"
    "\xc4\xca\xfd\xbe\xdd,\xba\xf6\xc2\xd4\xca\xfd\xbe\xdd(Key=%s)";
// 推送数据暂缓处理,等待回声时间过去(Key=%s,Version=%s,local=%s)
constexpr char kLogPushDeferred[] =
    "\xcd\xc6\xcb\xcd\xca\xfd\xbe\xdd\xd4\xdd\xbb\xba\xb4\xa6\xc0\xed,"
    "\xb5\xc8\xb4\xfd\xbb\xd8\xc9\xf9\xca\xb1\xbc\xe4\xb9\xfd\xc8\xa5(Key=%s,Version=%s,local=%s)";
// 推送的名称异常,忽略(Title=%s)
constexpr char kLogPushBadName[] =
    "\xcd\xc6\xcb\xcd\xb5\xc4\xc3\xfb\xb3\xc6\xd2\xec\xb3\xa3,\xba\xf6\xc2\xd4(Title=%s)";
// 状态中的文件名异常,忽略(Key=%s,file=%s)
constexpr char kLogBadStateFile[] =
    "\xd7\xb4\xcc\xac\xd6\xd0\xb5\xc4\xce\xc4\xbc\xfe\xc3\xfb\xd2\xec\xb3\xa3,\xba\xf6\xc2\xd4("
    "Key=%s,file=%s)";
// 板块同步完成
constexpr char kUpAllDone[] = "\xb0\xe5\xbf\xe9\xcd\xac\xb2\xbd\xcd\xea\xb3\xc9";

constexpr char kDownAllTitle[] = "XXXXDownAllDataXXXXX";
constexpr int kDownAllType = 7;
constexpr int kMaxTasksPerTick = 11;
constexpr int kMaxTimerFailures = 2;
constexpr int kFirstSyncTries = 3;
constexpr int64_t kPushEchoSeconds = 1;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string RecordField(const std::string& records, size_t nIndex, size_t nOffset, size_t nSize) {
    const char* p = records.data() + nIndex * kGroupRecordSize + nOffset;
    return std::string(p, strnlen(p, nSize));
}

// A task description built member by member, in the order given.
class CTaskText {
public:
    CTaskText() : m_doc(JsonParseText("{}", kCloudCodePage, kCloudCodePage)) {}
    CTaskText& Int(const char* pszKey, int nValue) {
        CloudSetMember(m_doc.Get(), pszKey, JsonCreateInt(nValue));
        return *this;
    }
    CTaskText& Bool(const char* pszKey, bool bValue) {
        CloudSetMember(m_doc.Get(), pszKey, JsonCreateBool(bValue ? TRUE : FALSE));
        return *this;
    }
    CTaskText& Text(const char* pszKey, const std::string& value) {
        CloudSetMember(m_doc.Get(), pszKey, JsonCreateString(value.c_str()));
        return *this;
    }
    CTaskText& Node(const char* pszKey, JsonNode* hValue) {
        CloudSetMember(m_doc.Get(), pszKey, hValue);
        return *this;
    }
    std::string Compact() const { return CloudCompact(m_doc.Get()); }

private:
    CJsonRef m_doc;
};

}  // namespace

// ---- Full download and upload ---------------------------------------------------

bool CCloudSvc::HasCloudClient() {
    if (TakeClient() == nullptr) return false;
    return !m_bAnonyClient.load();
}

void CCloudSvc::RunOwnStockSync(bool bPushed) {
    CSelfStockDS* pSelf = SelfStock();
    IMBClientPtr pClient = TakeClient();
    if (pSelf == nullptr || pClient == nullptr) return;
    std::string user = UserIDOption();
    if (user.empty()) user = pClient->GetUserID().Str();
    pSelf->SetOpt("SetCurClient", pClient.Get());
    pClient.Reset();
    if (bPushed) {
        // The other client changed the list: take the server's copy.
        pSelf->SetOpt("GroupName", "zxg", 0);
        pSelf->SetOpt("UserID", user.c_str());
        pSelf->SetOpt("FroceUp", 0);
        pSelf->SetOpt("MergeDown", 0);
    } else {
        pSelf->SetOpt("AutoSyncPriData", m_bAutoSyncPriData.load() ? 1 : 0);
        pSelf->SetOpt("GroupName", "zxg", 1);
        pSelf->SetOpt("FroceUp", 1);
        pSelf->SetOpt("MergeDown", 0);
        pSelf->SetOpt("UserID", user.c_str());
    }
    pSelf->SendRequest(GetJobData(), "", 0);
}

int CCloudSvc::DownAllData(bool bDownZXG, int nForceDown, const char* pszDataTypes) {
    XLOG(XLOG_NOTICE, 0, "DownAllData(DownZXG=%d,bFroceDownAll=%d,pszDataTypes=%s)",
         bDownZXG ? 1 : 0, nForceDown, OrEmpty(pszDataTypes).c_str());
    if (!HasCloudClient()) return 1;
    m_bTaskRunning.store(false);
    if (!m_bOnTimeBatchCmp.load()) {
        XLOG(XLOG_WARN, 0, "%s", kLogBatchBusy);
        return 1;
    }
    if (m_bFirstSyncStarted.load() && nForceDown == 0) return 1;
    std::string types = OrEmpty(pszDataTypes);
    const bool bIncremental = m_bUseIncrementalSync.load();
    if (bIncremental && (nForceDown == 0 || nForceDown == 1 || nForceDown == 3)) {
        if (bDownZXG) {
            if (nForceDown != 0) {
                if (UpAllData(true, nForceDown == 3) == 1) return 1;
            } else {
                AddSyncTask(CloudListUploadTask(kCloudGroups, "blocknew.cfg", "blocknew.cfg",
                                                std::nullopt, std::nullopt, bIncremental)
                                .c_str(),
                            kCloudUpload);
                AddSyncTask(CloudListUploadTask(kCloudOwnStocks, "zxg.blk", "zxg",
                                                kOwnStocksExplain, std::nullopt, bIncremental)
                                .c_str(),
                            kCloudUpload);
                std::string before;
                {
                    CAutoLock lock(&m_csLock);
                    m_strUpAllLastTitle = "zxg";
                    before.swap(m_strBeforeGroup);
                }
                if (!before.empty()) {
                    XLOG(XLOG_NOTICE, 0, kLogBeforeGroup, before.c_str());
                    const std::string text = CloudListUploadTask(
                        kCloudBlock, before + ".blk", before, GetGroupName(before.c_str()),
                        std::nullopt, bIncremental);
                    {
                        CAutoLock lock(&m_csLock);
                        m_strUpAllLastTitle = before;
                    }
                    AddSyncTask(text.c_str(), kCloudUpload);
                }
            }
            m_bLoginSyncCmp.store(true);
            if (nForceDown != 0) return 0;
            // The uploads bring the lists; only the indicators come down.
            types = "0,";
        }
        bDownZXG = false;
    }
    m_bFirstSyncStarted.store(true);
    // Cleared before queuing: the answer may come before this call returns.
    m_bLoginSyncCmp.store(false);
    {
        CAutoLock lock(&m_csLock);
        m_strUpAllLastTitle.clear();
    }
    CTaskText task;
    task.Int("TaskType", kCloudDownloadTypes);
    if (nForceDown != 0) task.Int("FroceDownAll", nForceDown);
    if (pszDataTypes != nullptr) task.Text("DataTypes", types);
    task.Text("Title", kDownAllTitle).Int("DataType", kDownAllType).Bool("DownZXG", bDownZXG);
    AddSyncTask(task.Compact().c_str(), kCloudDownloadTypes);
    return 0;
}

int CCloudSvc::UpAllData(bool bUpZXG, bool bForce) {
    XLOG(XLOG_NOTICE, 0, "UpAllData(UpZXG=%d,bFroceUpAll=%d)", bUpZXG ? 1 : 0, bForce ? 1 : 0);
    if (!HasCloudClient()) return 1;
    if (!m_bOnTimeBatchCmp.load() && !bForce) {
        XLOG(XLOG_WARN, 0, "%s", kLogBatchBusy);
        return 1;
    }
    m_bTaskRunning.store(false);
    const bool bIncremental = m_bUseIncrementalSync.load();
    int nCount = 0;
    if (bUpZXG) {
        if (!bIncremental || bForce) {
            RunOwnStockSync(false);
        } else {
            const std::string own = CloudListUploadTask(kCloudOwnStocks, "zxg.blk", "zxg",
                                                        kOwnStocksExplain, bForce, bIncremental);
            if (AddSyncTask(own.c_str(), kCloudUpload) == 0) ++nCount;
        }
    }
    SetUpAllErr("");
    const std::string records = ReadUserFile(BlockNewPath(UserFolder()));
    {
        // Held until every title is queued, so that no answer of the run is
        // matched against an unfinished last title.
        CAutoLock lock(&m_csLock);
        const std::string groups = CloudListUploadTask(kCloudGroups, "blocknew.cfg", "blocknew.cfg",
                                                       std::nullopt, bForce, bIncremental);
        if (AddSyncTask(groups.c_str(), kCloudUpload) == 0) ++nCount;
        m_strUpAllLastTitle = "blocknew.cfg";
        for (size_t i = 0; i < records.size() / kGroupRecordSize; ++i) {
            const std::string code = RecordField(records, i, kGroupNameSize, kGroupCodeSize);
            if (strcasecmp(code.c_str(), "JY_WDCC") == 0) continue;
            const std::string block = CloudListUploadTask(
                kCloudBlock, code + ".blk", code, RecordField(records, i, 0, kGroupNameSize),
                bForce, bIncremental);
            if (AddSyncTask(block.c_str(), kCloudUpload) == 0) {
                m_strUpAllLastTitle = code;
                ++nCount;
            }
        }
    }
    if (nCount != 0) {
        SetUpAllErr("");
    } else {
        // Nothing went up: the run ends here, and no later answer ends it twice.
        EndUpAllRun();
    }
    return 0;
}

void CCloudSvc::EndUpAllRun() {
    std::string err;
    {
        CAutoLock lock(&m_csLock);
        err = m_strUpAllErr;
        m_strUpAllLastTitle.clear();
    }
    PostLocalNotify("{}", "UpAllData", err.empty() ? kUpAllDone : err.c_str(), err.empty() ? 0 : -1,
                    "", false);
    if (!AutoSync()) m_bLocalChange.store(false);
}

int CCloudSvc::FirstLoginSync(int nValue) {
    XLOG(XLOG_NOTICE, 0, "FirstLoginSync (bFroceDownAll=%d)", nValue);
    if (!HasCloudClient() || !m_bUseIncrementalSync.load() || nValue == 0) return 1;
    if ((nValue == 1 || nValue == 2) && UpAllData(true, nValue == 2) == 1) return 1;
    m_bFirstSyncStarted.store(true);
    return 0;
}

// ---- The timer ------------------------------------------------------------------

void CCloudSvc::OnTimer(uint32_t nTimerId) {
    if (nTimerId == 0 || nTimerId != m_nTimerID.load() || !HasCloudClient()) return;
    bool bReady = false;
    {
        const ISessionPtr pSession = TakeSession();
        if (pSession == nullptr) return;
        bReady = pSession->IsConnected() && pSession->IsLoginOK();
    }
    if (!bReady) return;
    RetryDeferredPushes();
    if (!m_bLoginSyncCmp.load()) {
        int nTimes = 0;
        {
            CAutoLock lock(&m_csLock);
            nTimes = m_nFirstSyncTimes;
        }
        if (nTimes > kFirstSyncTries || m_bUseIncrementalSync.load()) return;
        XLOG(XLOG_WARN, 0, kLogFirstRetry, nTimes);
        m_bFirstSyncStarted.store(false);
        DownAllData(true, 0, nullptr);
        // Decided on the count before this retry: its answer may already
        // have counted it on another thread, or not yet.
        if (nTimes == kFirstSyncTries) {
            XLOG(XLOG_WARN, 0, kLogFirstGiveUp, nTimes);
            m_bFirstSyncStarted.store(true);
            m_bLoginSyncCmp.store(true);
        }
        return;
    }
    if (m_bLocalChange.load() && m_bOnTimeBatchCmp.load()) RescanItemStates();
}

int CCloudSvc::RetryDeferredPushes() {
    std::map<std::string, std::string> pushes;
    {
        CAutoLock lock(&m_csLock);
        pushes.swap(m_mapDeferredPush);
    }
    // Each is judged again: one still inside its seconds is held back anew.
    for (const auto& [key, body] : pushes)
        OnCloudPush(body.c_str(), static_cast<int>(body.size()));
    return static_cast<int>(pushes.size());
}

int CCloudSvc::RescanItemStates() {
    if (m_pILocalCfgInfo == nullptr) return 0;
    return RescanStateText(m_pILocalCfgInfo->GetCfgText().Str());
}

namespace {

// A changed indicator goes up from its own file of the temporary folder;
// false when nothing was queued (the state is then recorded as in step).
bool QueueIndicatorUpload(CCloudSvc& svc, const std::string& key, const std::string& title,
                          const std::string& typeText, const std::string& file,
                          const std::string& id) {
    // Only the indicator's own file of the temporary folder is read.
    const std::string own = CloudFileName(kCloudIndicator, title);
    if (own.empty() || strcasecmp(own.c_str(), file.c_str()) != 0) {
        XLOG(XLOG_WARN, 0, kLogBadStateFile, key.c_str(), file.c_str());
        svc.SetPriInfo(key.c_str(), 0, 0, "");
        return false;
    }
    const std::string formula = svc.ReadUserFile(svc.TmpFolder() + own);
    if (formula.empty()) {
        // Recorded under the item's key: the bare title would
        // name another item and the timer would retry forever.
        svc.SetPriInfo(key.c_str(), 0, 0, own.c_str());
        return false;
    }
    CTaskText task;
    task.Node("Content", JsonParseText(formula.c_str(), kCloudCodePage, kCloudCodePage))
        .Text("DataType", typeText)
        .Text("FileName", own)
        .Text("DataID", id)
        .Text("Title", title);
    svc.AddSyncTask(task.Compact().c_str(), kCloudUpload);
    XLOG(XLOG_NOTICE, 0, kLogRescanIndicator, title.c_str());
    return true;
}

}  // namespace

CCloudSvc::RescanStep CCloudSvc::RescanItem(JsonNode* pMember, int64_t tNow, bool bIncremental,
                                            int64_t nDelay, bool* pbPending) {
    const std::string key = Trimmed(OrEmpty(JsonGetKey(pMember)));
    if (key.size() < 2) return RescanStep::kNone;
    const std::string title = key.substr(0, key.size() - 2);
    const std::string typeText = key.substr(key.size() - 1);
    const int nType = typeText[0] >= '0' && typeText[0] <= '9' ? typeText[0] - '0' : -1;
    auto memberInt = [&](const char* pszKey) {
        return JsonAsInteger(CJsonRef(JsonGetChild(pMember, pszKey, FALSE)).Get());
    };
    const int nChange = memberInt("Change");
    const int nSync = memberInt("Sync");
    const int nFails = memberInt("SyncFailTimes");
    const int nDelFlag = memberInt("DelFlag");
    const std::string file = CloudMemberText(pMember, "file");
    const std::string id = CloudMemberText(pMember, "DataID");
    XLOG(XLOG_INFO, 0, kLogRescanItem, key.c_str(), nChange, nSync, nFails, nDelFlag);
    if (nChange == 1 && nSync == 0) *pbPending = true;
    if (nChange == 1 && nSync == 0 && nFails <= kMaxTimerFailures && nDelFlag == 0) {
        const int64_t tChange =
            std::strtoll(CloudMemberText(pMember, "LastChangeTime").c_str(), nullptr, 10);
        if (tNow - tChange <= nDelay || nType < 0 || nType > 5) return RescanStep::kNone;
        if (nType == kCloudIndicator)
            return QueueIndicatorUpload(*this, key, title, typeText, file, id)
                       ? RescanStep::kCounted
                       : RescanStep::kNone;
        if (nType == kCloudOwnStocks) {
            if (bIncremental) {
                AddSyncTask(CloudListUploadTask(kCloudOwnStocks, "zxg.blk", "zxg",
                                                kOwnStocksExplain, std::nullopt, bIncremental)
                                .c_str(),
                            kCloudUpload);
            } else {
                XLOG(XLOG_NOTICE, 0, "%s", kLogRescanOwn);
                RunOwnStockSync(false);
            }
            return RescanStep::kNone;
        }
        // A block whose group has gone is not uploaded.
        if (nType == kCloudBlock && !IsBlockCode(title.c_str(), true)) return RescanStep::kNone;
        XLOG(XLOG_NOTICE, 0, kLogRescanTask, title.c_str());
        CTaskText task;
        task.Text("DataType", typeText)
            .Text("FileName", file)
            .Text("DataID", id)
            .Text("Title", title)
            .Int("FroceUpAll", 0)
            .Int("TaskType", 0)
            .Bool("UseIncrementalSync", bIncremental);
        AddSyncTask(task.Compact().c_str(), kCloudUpload);
        return RescanStep::kCounted;
    }
    if (nDelFlag == 0) return RescanStep::kNone;
    // A delete was sent and its item is still here: send it again.
    CTaskText task;
    task.Text("DataType", typeText).Text("FileName", file).Text("DataID", id).Text("Title", title);
    AddSyncTask(task.Compact().c_str(), kCloudDelete);
    XLOG(XLOG_WARN, 0, kLogRescanDelete, title.c_str());
    return RescanStep::kQueued;
}

int CCloudSvc::RescanStateText(const char* pszText) {
    CJsonRef doc(JsonParseText(pszText != nullptr ? pszText : "", kCloudCodePage, kCloudCodePage));
    CJsonRef pri(doc.Get() != nullptr && JsonGetType(doc.Get()) == JT_OBJECT
                     ? JsonGetChild(doc.Get(), "PriChange", FALSE)
                     : nullptr);
    CJsonRef status(pri.Get() != nullptr && JsonGetType(pri.Get()) == JT_OBJECT
                        ? JsonGetChild(pri.Get(), "Status", FALSE)
                        : nullptr);
    const int64_t tNow = GetServerNow();
    const bool bIncremental = m_bUseIncrementalSync.load();
    const int64_t nDelay = static_cast<int64_t>(m_nChangeDelay.load());
    int nCounted = 0;
    bool bPending = false;
    bool bQueued = false;
    TClibPosition pos = status.Get() != nullptr && JsonGetType(status.Get()) == JT_OBJECT
                            ? JsonGetFirstPos(status.Get())
                            : nullptr;
    while (pos != nullptr && nCounted < kMaxTasksPerTick) {
        CJsonRef member(JsonGetNext(status.Get(), pos));
        if (member.Get() == nullptr || JsonGetType(member.Get()) != JT_OBJECT) continue;
        const RescanStep step = RescanItem(member.Get(), tNow, bIncremental, nDelay, &bPending);
        if (step == RescanStep::kCounted) ++nCounted;
        if (step != RescanStep::kNone) bQueued = true;
    }
    if (!bPending) {
        m_bLocalChange.store(false);
        XLOG(XLOG_NOTICE, 0, kLogChangesStarted, 0);
    }
    if (bQueued) {
        CAutoLock lock(&m_csLock);
        if (!m_mapTask.empty()) {
            m_bOnTimeBatchCmp.store(false);
            XLOG(XLOG_NOTICE, 0, kLogBatchMark, 0, static_cast<int>(m_lstTaskReqNo.size()),
                 static_cast<int>(m_mapTask.size()));
        }
    }
    return nCounted;
}

// ---- Pushes -----------------------------------------------------------------------

void CCloudSvc::RemovePushedBlockFile(const std::string& strTitle) {
    // Exactly the block's own file (in any case of its name): a title is
    // never a pattern.
    const std::string own = CloudFileName(kCloudBlock, strTitle);
    const std::string folder = UserFolder();
    if (own.empty() || folder.empty()) return;
    std::vector<std::string> doomed;
    if (DIR* pDir = opendir(folder.c_str())) {
        while (const dirent* pEntry = readdir(pDir))
            if (strcasecmp(pEntry->d_name, own.c_str()) == 0) doomed.push_back(pEntry->d_name);
        closedir(pDir);
    }
    for (const std::string& name : doomed)
        unlink((folder + name).c_str());
    if (!doomed.empty()) CSelfStockDS::InvalidateCaches();
}

int ReadCloudPush(const char* pszBody, int nLength, CCloudPushItem* pItem) {
    if (pszBody == nullptr || nLength <= 0 || pItem == nullptr) return 0;
    CJsonRef doc(JsonParseBuffer(pszBody, nLength, kCloudCodePage, kCloudCodePage));
    if (doc.Get() == nullptr || JsonGetType(doc.Get()) == JT_NULL) return 0;
    if (JsonGetType(doc.Get()) != JT_OBJECT) return 0;
    const int nType = JsonAsInteger(CJsonRef(JsonGetChild(doc.Get(), "type", FALSE)).Get());
    if (nType != 4) return nType;
    *pItem = CCloudPushItem();
    CJsonRef content(JsonGetChild(doc.Get(), "content", FALSE));
    if (content.Get() == nullptr || JsonGetType(content.Get()) != JT_OBJECT) return 4;
    pItem->bNamed = true;
    auto contentInt = [&](const char* pszKey) {
        return JsonAsInteger(CJsonRef(JsonGetChild(content.Get(), pszKey, FALSE)).Get());
    };
    pItem->nDataType = contentInt("DataType");
    if (pItem->nDataType == kCloudOwnStocks) {
        pItem->title = CloudMemberText(content.Get(), "GroupName");
        if (pItem->title.empty()) pItem->title = "zxg";
    } else {
        pItem->title = CloudMemberText(content.Get(), "Title");
    }
    pItem->key = MakeItemKey(pItem->title.c_str(), pItem->nDataType);
    pItem->bDelete = contentInt("DeleteFlag") == 1;
    // A deleted item is named by its title, whatever its type.
    if (pItem->bDelete) pItem->title = CloudMemberText(content.Get(), "Title");
    pItem->fileName = strcasecmp(pItem->title.c_str(), "blocknew.cfg") == 0
                          ? std::string("blocknew.cfg")
                          : CloudFileName(kCloudBlock, pItem->title);
    pItem->content = CloudCompact(content.Get());
    pItem->version = CloudMemberText(content.Get(), "Version");
    return 4;
}

int CCloudSvc::OnCloudPush(const char* pszBody, int nLength) {
    CCloudPushItem item;
    const int nType = ReadCloudPush(pszBody, nLength, &item);
    if (nType != 4) return nType;
    if (!m_bAutoSyncPriData.load() || !item.bNamed) return 4;
    const std::string body(pszBody, strnlen(pszBody, static_cast<size_t>(nLength)));
    XLOG(XLOG_NOTICE, 0, kLogPush, body.c_str());
    if (item.bDelete) {
        std::string notice = item.content;
        if (item.nDataType == kCloudBlock) {
            if (item.fileName.empty()) {
                XLOG(XLOG_WARN, 0, kLogPushBadName, item.title.c_str());
                return 4;
            }
            {
                CAutoLock lock(&m_csLock);
                m_mapSyncDataKey[item.key] = LocalNow();
                m_mapDeletePushed[item.key] = LocalNow();
                m_mapDeferredPush.erase(item.key);
            }
            RemoveItemState(item.key);
            RemovePushedBlockFile(item.title);
        } else if (item.nDataType == kCloudIndicator) {
            // The interface knows an indicator by its title and set apart.
            CJsonRef content(JsonParseText(item.content.c_str(), kCloudCodePage, kCloudCodePage));
            const size_t cut = item.title.rfind('_');
            CloudSetMember(
                content.Get(), "nSet",
                JsonCreateString(cut == std::string::npos ? "0"
                                                          : item.title.substr(cut + 1).c_str()));
            if (cut != std::string::npos)
                CloudSetMember(content.Get(), "Title",
                               JsonCreateString(item.title.substr(0, cut).c_str()));
            notice = CloudCompact(content.Get());
        }
        IAppInfo* pInfo = GetAppCore() != nullptr ? GetAppCore()->GetAppInfo() : nullptr;
        if (pInfo != nullptr) pInfo->NotifyApp(kNotifyCloudSync, notice.c_str());
        return 4;
    }
    const bool bIncremental = m_bUseIncrementalSync.load();
    const bool bExchange =
        bIncremental && item.nDataType >= kCloudOwnStocks && item.nDataType <= kCloudBlock;
    const int64_t tNow = LocalNow();
    const int64_t tOwn = SyncDataKeyTime(item.key);
    // An exchange task is refused this soon after the item's download.
    const int64_t tDown = bExchange ? DownTime(item.key) : 0;
    const bool bOwnRecent = tNow - tOwn <= kPushEchoSeconds;
    const bool bDownRecent = tDown != 0 && tNow - tDown <= kCloudJustDownSeconds;
    if (bOwnRecent || bDownRecent) {
        // Only a push of the version this client already holds (or one
        // without a version) is surely an echo; another client's newer
        // version waits for the rules' seconds to pass instead of being lost.
        std::string held;
        if (m_pILocalCfgInfo != nullptr && !item.version.empty()) {
            char szVersion[128] = "";
            m_pILocalCfgInfo->GetString(("PriChange/Status/" + item.key).c_str(), "serverver",
                                        szVersion, static_cast<WORD>(sizeof(szVersion)), -1, FALSE);
            held = szVersion;
        }
        CAutoLock lock(&m_csLock);
        if (item.version.empty() || item.version == held) {
            m_mapDeferredPush.erase(item.key);
            XLOG(XLOG_WARN, 0, kLogPushEcho, item.key.c_str());
        } else {
            m_mapDeferredPush[item.key] = body;
            XLOG(XLOG_NOTICE, 0, kLogPushDeferred, item.key.c_str(), item.version.c_str(),
                 held.c_str());
        }
        return 4;
    }
    {
        CAutoLock lock(&m_csLock);
        m_mapDeferredPush.erase(item.key);
    }
    if (bExchange) {
        if (item.fileName.empty()) {
            XLOG(XLOG_WARN, 0, kLogPushBadName, item.title.c_str());
            return 4;
        }
        AddSyncTask(
            CloudListUploadTask(item.nDataType, item.fileName, item.title,
                                GetGroupName(item.title.c_str()), std::nullopt, bIncremental)
                .c_str(),
            kCloudUpload);
    } else if (item.nDataType == kCloudOwnStocks) {
        RunOwnStockSync(true);
    } else {
        AddSyncTask(item.content.c_str(), kCloudDownloadOne);
    }
    return 4;
}

}  // namespace qim::mobile
