// The cloud task record, its set-up and start, the item keys and the state
// rules of "datacache.json".
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SessionManager/AppInfo.h"
#include "SessionManager/CloudJson.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/SelfStockLimits.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/sys/Lock.h"
#include "platform/Clock.h"

namespace qim::mobile {

namespace {

// 刚下载完成,忽略该任务(GroupName= %s)
constexpr char kLogJustDownTask[] =
    "\xb8\xd5\xcf\xc2\xd4\xd8\xcd\xea\xb3\xc9,\xba\xf6\xc2\xd4\xb8\xc3\xc8\xce\xce\xf1(GroupName= "
    "%s)";
// 设置任务信息(RunParam=%s)
constexpr char kLogTaskInfo[] = "\xc9\xe8\xd6\xc3\xc8\xce\xce\xf1\xd0\xc5\xcf\xa2(RunParam=%s)";
// 自定义板块同步失败, 分组简称包含汉字[%s],请修改重试
constexpr char kTipGroupCode[] =
    "\xd7\xd4\xb6\xa8\xd2\xe5\xb0\xe5\xbf\xe9\xcd\xac\xb2\xbd\xca\xa7\xb0\xdc, "
    "\xb7\xd6\xd7\xe9\xbc\xf2\xb3\xc6\xb0\xfc\xba\xac\xba\xba\xd7\xd6[%s],"
    "\xc7\xeb\xd0\xde\xb8\xc4\xd6\xd8\xca\xd4";
// 自定义板块同步失败, 超过最大限制, 请清理分组数量重试
constexpr char kTipGroupCount[] =
    "\xd7\xd4\xb6\xa8\xd2\xe5\xb0\xe5\xbf\xe9\xcd\xac\xb2\xbd\xca\xa7\xb0\xdc, "
    "\xb3\xac\xb9\xfd\xd7\xee\xb4\xf3\xcf\xde\xd6\xc6, "
    "\xc7\xeb\xc7\xe5\xc0\xed\xb7\xd6\xd7\xe9\xca\xfd\xc1\xbf\xd6\xd8\xca\xd4";
// 分组 [%s] 同步失败, 超过最大限制, 请清理数据重试
constexpr char kTipItemCount[] =
    "\xb7\xd6\xd7\xe9 [%s] \xcd\xac\xb2\xbd\xca\xa7\xb0\xdc, "
    "\xb3\xac\xb9\xfd\xd7\xee\xb4\xf3\xcf\xde\xd6\xc6, "
    "\xc7\xeb\xc7\xe5\xc0\xed\xca\xfd\xbe\xdd\xd6\xd8\xca\xd4";
// 删除数据ID不存在(Data=%s)
constexpr char kLogNoDeleteId[] =
    "\xc9\xbe\xb3\xfd\xca\xfd\xbe\xddID\xb2\xbb\xb4\xe6\xd4\xda(Data=%s)";
// 推送信号为推送删除的上传数据,忽略数据(Key=%s)
constexpr char kLogOwnDelete[] =
    "\xcd\xc6\xcb\xcd\xd0\xc5\xba\xc5\xce\xaa\xcd\xc6\xcb\xcd\xc9\xbe\xb3\xfd\xb5\xc4\xc9\xcf\xb4"
    "\xab\xca\xfd\xbe\xdd,\xba\xf6\xc2\xd4\xca\xfd\xbe\xdd(Key=%s)";
// 获取服务器时间失败
constexpr char kLogNoServerTime[] =
    "\xbb\xf1\xc8\xa1\xb7\xfe\xce\xf1\xc6\xf7\xca\xb1\xbc\xe4\xca\xa7\xb0\xdc";
// 开始运行任务(DataType=%s,Title=%s,TaskType=%d)
constexpr char kLogRunTask[] =
    "\xbf\xaa\xca\xbc\xd4\xcb\xd0\xd0\xc8\xce\xce\xf1(DataType=%s,Title=%s,TaskType=%d)";
// 自选股下载参数设置(bFroceDownAll=%d;FirstRun=%d)
constexpr char kLogZxgDownParam[] =
    "\xd7\xd4\xd1\xa1\xb9\xc9\xcf\xc2\xd4\xd8\xb2\xce\xca\xfd\xc9\xe8\xd6\xc3(bFroceDownAll=%d;"
    "FirstRun=%d)";
// 刚下载完成,忽略修改消息(GroupName= %s)
constexpr char kLogJustDownChange[] =
    "\xb8\xd5\xcf\xc2\xd4\xd8\xcd\xea\xb3\xc9,\xba\xf6\xc2\xd4\xd0\xde\xb8\xc4\xcf\xfb\xcf\xa2("
    "GroupName= %s)";
// 设置同步状态,(strKey=%s,GroupName= %s,Change=%d,Sync=%d,FileName=%s)
constexpr char kLogSetState[] =
    "\xc9\xe8\xd6\xc3\xcd\xac\xb2\xbd\xd7\xb4\xcc\xac,(strKey=%s,GroupName= "
    "%s,Change=%d,Sync=%d,FileName=%s)";
// 设置同步状态,除去暂存标志(strKey=%s,GroupName= %s,Change=%d,Sync=%d,FileName=%s)
constexpr char kLogDropPending[] =
    "\xc9\xe8\xd6\xc3\xcd\xac\xb2\xbd\xd7\xb4\xcc\xac,"
    "\xb3\xfd\xc8\xa5\xd4\xdd\xb4\xe6\xb1\xea\xd6\xbe(strKey=%s,GroupName= "
    "%s,Change=%d,Sync=%d,FileName=%s)";
// 设置同步状态,同步期间状态改变,设置标志(strKey=%s,GroupName= %s,Change=%d,Sync=%d,FileName=%s)
constexpr char kLogSetPending[] =
    "\xc9\xe8\xd6\xc3\xcd\xac\xb2\xbd\xd7\xb4\xcc\xac,"
    "\xcd\xac\xb2\xbd\xc6\xda\xbc\xe4\xd7\xb4\xcc\xac\xb8\xc4\xb1\xe4,"
    "\xc9\xe8\xd6\xc3\xb1\xea\xd6\xbe(strKey=%s,GroupName= %s,Change=%d,Sync=%d,FileName=%s)";
// %s[%s]同步成功
constexpr char kDoneText[] = "%s[%s]\xcd\xac\xb2\xbd\xb3\xc9\xb9\xa6";
// 自选股
constexpr char kOwnStocksName[] = "\xd7\xd4\xd1\xa1\xb9\xc9";

const char* const kTypeNames[kCloudTypeCount] = {
    "\xd6\xb8\xb1\xea",
    "\xd7\xd4\xd1\xa1\xb9\xc9",
    "\xb9\xc9\xc6\xb1\xb0\xe5\xbf\xe9\xb7\xd6\xd7\xe9",
    "\xb0\xe5\xbf\xe9",
    "PC\xc5\xe4\xd6\xc3",
    "\xca\xd6\xbb\xfa\xc5\xe4\xd6\xc3",
    "\xb1\xca\xbc\xc7",
};

constexpr char kDefaultDataTypes[] = "0,2,3,5";
constexpr size_t kDataVersLimit = 6145;
constexpr int64_t kEchoSeconds = kCloudJustDownSeconds;

std::string StatusPathOf(const std::string& key) {
    return "PriChange/Status/" + key;
}

}  // namespace

// ---- Keys, users, names -----------------------------------------------------

std::string MakeItemKey(const char* pszName, int nType) {
    const std::string name = pszName != nullptr ? pszName : "";
    if (name.size() >= 2 && name[name.size() - 2] == '_' && nType != 0) return name;
    if (name == "zxg") return "zxg_1";
    if (name == "blocknew.cfg") return "blocknew.cfg_2";
    if (nType == -1) return name + "_3";
    return name + "_" + std::to_string(nType);
}

bool IsCloudUser(const char* pszUserID) {
    const std::string id = pszUserID != nullptr ? pszUserID : "";
    if (id == "guest") return false;
    if (!id.empty() && (id[0] == 'E' || id[0] == 'G')) return false;
    if (id.find("QimAssistantDefaultCloudUser") != std::string::npos) return false;
    return id.compare(0, 3, "NA:") != 0;
}

const char* CloudTypeName(int nType) {
    return nType >= 0 && nType < kCloudTypeCount ? kTypeNames[nType] : "";
}

std::string CloudFileName(int nType, const std::string& strTitle) {
    if (nType == kCloudGroups) return "blocknew.cfg";
    if (strcasecmp(strTitle.c_str(), "zxg") == 0) return "zxg.blk";
    if (!IsSafeItemName(strTitle)) return {};
    if (nType == kCloudBlock || nType == kCloudOwnStocks) return strTitle + ".blk";
    if (nType == kCloudIndicator) return "ZBSJXXXXXX" + strTitle + ".blk";
    return {};
}

// ---- The task record ----------------------------------------------------------

CCloudSyncTask::CCloudSyncTask(CCloudSvc* pDataSvc, IMBClient* pClient, IAppCore* pAppCore,
                               uint64_t dwReqNo)
    : m_pDataSvc(pDataSvc),
      m_pIMBClient(IMBClientPtr::Share(pClient)),
      m_pIAppCore(pAppCore),
      m_dwReqNo(dwReqNo) {}

CCloudSyncTask::~CCloudSyncTask() {
    m_pIMBClient.Reset();
}

std::string CCloudSyncTask::InfoText(const char* pszKey) {
    return CloudMemberText(m_jsonDataInfo, pszKey);
}

int CCloudSyncTask::InfoInt(const char* pszKey) {
    return std::atoi(InfoText(pszKey).c_str());
}

std::string CCloudSyncTask::InfoJson() {
    return CloudCompact(m_jsonDataInfo);
}

void CCloudSyncTask::SetInfoText(const char* pszKey, const std::string& value) {
    CloudSetMember(m_jsonDataInfo, pszKey, JsonCreateString(value.c_str()));
}

void CCloudSyncTask::SetInfoInt(const char* pszKey, int nValue) {
    CloudSetMember(m_jsonDataInfo, pszKey, JsonCreateInt(nValue));
}

void CCloudSyncTask::SetInfoBool(const char* pszKey, bool bValue) {
    CloudSetMember(m_jsonDataInfo, pszKey, JsonCreateBool(bValue ? TRUE : FALSE));
}

JsonNode* CCloudSyncTask::Content() {
    CJsonRef content(JsonGetChild(m_jsonDataInfo, "Content", FALSE));
    if (content.Get() != nullptr && JsonGetType(content.Get()) == JT_OBJECT) return content.Get();
    CloudSetMember(m_jsonDataInfo, "Content", JsonParseText("{}", kCloudCodePage, kCloudCodePage));
    CJsonRef fresh(JsonGetChild(m_jsonDataInfo, "Content", FALSE));
    return fresh.Get();  // the description keeps its own reference
}

void CCloudSyncTask::SetKeys(const std::string& strTitle, int nType) {
    m_strKey = MakeItemKey(strTitle.c_str(), nType);
    m_strStatusPath = StatusPathOf(m_strKey);
}

std::string CCloudSyncTask::StateText(const char* pszKey, int nSize) {
    ILocalCfg* pCfg = m_pDataSvc->StateCfg();
    if (pCfg == nullptr || m_strStatusPath.empty()) return {};
    std::string buffer(static_cast<size_t>(nSize), '\0');
    pCfg->GetString(m_strStatusPath.c_str(), pszKey, buffer.data(), static_cast<WORD>(nSize), -1,
                    FALSE);
    return buffer.c_str();
}

int CCloudSyncTask::StateInt(const char* pszKey) {
    ILocalCfg* pCfg = m_pDataSvc->StateCfg();
    return pCfg != nullptr && !m_strStatusPath.empty()
               ? pCfg->GetInt(m_strStatusPath.c_str(), pszKey, -1, FALSE)
               : 0;
}

void CCloudSyncTask::SetStateText(const char* pszKey, const char* pszValue, bool bFlush) {
    if (ILocalCfg* pCfg = m_pDataSvc->StateCfg())
        pCfg->SetString(m_strStatusPath.c_str(), pszKey, pszValue, -1, bFlush ? TRUE : FALSE);
}

void CCloudSyncTask::SetStateInt(const char* pszKey, int nValue, bool bFlush) {
    if (ILocalCfg* pCfg = m_pDataSvc->StateCfg())
        pCfg->SetInt(m_strStatusPath.c_str(), pszKey, nValue, -1, bFlush ? TRUE : FALSE);
}

std::string CCloudSyncTask::UserID() {
    std::string id = m_pDataSvc->UserIDOption();
    if (id.empty() && m_pIMBClient != nullptr) id = m_pIMBClient->GetUserID().Str();
    return id;
}

void CCloudSyncTask::Tip(const std::string& text) {
    XLOG(XLOG_WARN, 0, "%s", text.c_str());
    IAppInfo* pInfo = m_pIAppCore != nullptr ? m_pIAppCore->GetAppInfo() : nullptr;
    if (pInfo != nullptr) pInfo->NotifyApp(kNotifyRightsTip, text.c_str());
}

void CCloudSyncTask::ResetRun() {
    m_jsonCloudFiles.Reset(JsonParseText("[]", kCloudCodePage, kCloudCodePage));
    m_nFileIndex = 0;
    m_bFinished = false;
    m_strResult.clear();
}

std::string CCloudSyncTask::GetDoneText(int nType) {
    const int n = nType == -1 ? m_nDataType : nType;
    if (n < 0 || n >= kCloudTypeCount) return {};
    char sz[512];
    std::snprintf(sz, sizeof(sz), kDoneText, CloudTypeName(n), InfoText("Title").c_str());
    return sz;
}

int CCloudSyncTask::SetTaskInfo(const char* pszInfo, int nTaskType, bool bIncremental) {
    m_nTaskType = nTaskType;
    m_bIncremental = bIncremental;
    m_jsonDataInfo.Reset(pszInfo != nullptr && *pszInfo != '\0'
                             ? JsonParseText(pszInfo, kCloudCodePage, kCloudCodePage)
                             : nullptr);
    // Every step reads and writes members: only an object is a description.
    if (m_jsonDataInfo == nullptr || JsonGetType(m_jsonDataInfo) != JT_OBJECT) return 1;
    {
        CJsonRef inc(JsonGetChild(m_jsonDataInfo, "UseIncrementalSync", FALSE));
        if (inc.Get() != nullptr && JsonGetType(inc.Get()) != JT_NULL)
            m_bIncremental = JsonAsBool(inc.Get()) != FALSE;
    }
    m_strTitle = InfoText("Title");
    m_nDataType = InfoInt("DataType");
    SetKeys(m_strTitle, m_nDataType);
    const int64_t tDown = m_pDataSvc->DownTime(m_strKey);
    m_jsonCloudFiles.Reset(JsonParseText("[]", kCloudCodePage, kCloudCodePage));
    if (nTaskType == kCloudUpload && tDown != 0 && CCloudSvc::LocalNow() - tDown <= kEchoSeconds) {
        XLOG(XLOG_WARN, 0, kLogJustDownTask, m_strKey.c_str());
        return 1;
    }
    XLOG(XLOG_NOTICE, 0, kLogTaskInfo, InfoJson().c_str());
    if (CheckLimits() != 0) return 1;
    switch (nTaskType) {
        case kCloudDelete:
            return SetUpDelete();
        case kCloudDownloadTypes:
            SetUpDownload();
            ResetRun();
            return 0;
        case kCloudUpload: {
            m_bForceUpAll =
                JsonAsBool(CJsonRef(JsonGetChild(m_jsonDataInfo, "FroceUpAll", FALSE)).Get()) !=
                FALSE;
            const bool bDelta = m_bIncremental && !m_bForceUpAll;
            switch (m_nDataType) {
                case kCloudIndicator:
                    return PrepareIndicator(pszInfo);
                case kCloudOwnStocks:
                case kCloudBlock:
                    return bDelta ? PrepareBlockDelta() : PrepareBlockFull();
                case kCloudGroups:
                    return bDelta ? PrepareGroupsDelta() : PrepareGroupsFull();
                default:
                    return 1;
            }
        }
        default:
            ResetRun();
            return 0;
    }
}

int CCloudSyncTask::CheckLimits() {
    if (m_nTaskType != kCloudUpload || m_pIAppCore == nullptr) return 0;
    ILocalCfg* pSys = m_pIAppCore->GetSystemCfg();
    if (pSys == nullptr || pSys->GetInt("Public", "ShowSyncTip", -1, FALSE) == 0) return 0;
    char szTip[512] = "";
    if (m_nDataType == kCloudGroups) {
        const std::string index = m_pDataSvc->ReadUserFile(BlockNewPath(m_pDataSvc->UserFolder()));
        const size_t nRecords = index.size() / kGroupRecordSize;
        for (size_t i = 0; i < nRecords && szTip[0] == '\0'; ++i) {
            const char* pCode = index.data() + i * kGroupRecordSize + kGroupNameSize;
            const std::string code(pCode, strnlen(pCode, kGroupCodeSize));
            for (unsigned char c : code) {
                if (c < 32 || c > 126) {
                    std::snprintf(szTip, sizeof(szTip), kTipGroupCode, code.c_str());
                    break;
                }
            }
        }
        if (szTip[0] == '\0') {
            int nMax = pSys->GetInt("Public", "MaxGroupNum", -1, FALSE);
            if (nMax == 0) nMax = kDefaultMaxGroups;
            if (nRecords > static_cast<size_t>(nMax))
                std::snprintf(szTip, sizeof(szTip), "%s", kTipGroupCount);
        }
        if (szTip[0] == '\0') return 0;
        Tip(szTip);
        m_pDataSvc->SetPriInfo(m_strKey.c_str(), 0, 1, "blocknew.cfg");
        return 1;
    }
    if (m_nDataType != kCloudOwnStocks && m_nDataType != kCloudBlock) return 0;
    int nMax = pSys->GetInt("Public", "MaxBlockItemNum", -1, FALSE);
    if (nMax == 0) nMax = kDefaultMaxItems;
    CSelfStockDS* pSelf = m_pDataSvc->SelfStock();
    if (pSelf == nullptr) return 0;
    int nCount = 0;
    pSelf->SetOpt("GetGroupItemNum", m_strTitle.c_str(), "[]", &nCount);
    if (nCount <= nMax) return 0;
    std::snprintf(szTip, sizeof(szTip), kTipItemCount,
                  pSelf->GetGroupTitle(m_strTitle.c_str()).c_str());
    Tip(szTip);
    m_pDataSvc->SetPriInfo(m_strKey.c_str(), 0, 1, m_strTitle.c_str());
    return 1;
}

int CCloudSyncTask::SetUpDownload() {
    ILocalCfg* pState = m_pDataSvc->StateCfg();
    CJsonRef state(pState != nullptr
                       ? JsonParseText(pState->GetCfgText().Str(), kCloudCodePage, kCloudCodePage)
                       : nullptr);
    int nForceDownAll = 0;
    {
        CJsonRef force(JsonGetChild(m_jsonDataInfo, "FroceDownAll", FALSE));
        if (force.Get() != nullptr && JsonGetType(force.Get()) != JT_NULL)
            nForceDownAll = JsonAsInteger(force.Get());
    }
    const bool bDownZxg =
        JsonAsBool(CJsonRef(JsonGetChild(m_jsonDataInfo, "DownZXG", FALSE)).Get()) != FALSE;
    if (InfoText("DataTypes").empty()) SetInfoText("DataTypes", kDefaultDataTypes);
    m_pDataSvc->IsBlockCode("", true);
    std::string vers;
    if (nForceDownAll == 0 && state.Get() != nullptr) {
        CJsonRef pri(JsonGetChild(state.Get(), "PriChange", FALSE));
        CJsonRef status(JsonGetChild(pri.Get(), "Status", FALSE));
        if (status.Get() != nullptr && JsonGetType(status.Get()) == JT_OBJECT) {
            TClibPosition pos = JsonGetFirstPos(status.Get());
            while (pos != nullptr && vers.size() < kDataVersLimit) {
                CJsonRef member(JsonGetNext(status.Get(), pos));
                if (member.Get() == nullptr) continue;
                if (JsonAsInteger(CJsonRef(JsonGetChild(member.Get(), "Change", FALSE)).Get()) == 1)
                    continue;
                const char* pszKey = JsonGetKey(member.Get());
                const std::string key = pszKey != nullptr ? pszKey : "";
                if (key.size() < 2) continue;
                const std::string name = key.substr(0, key.size() - 2);
                const int nType = key.back() - '0';
                if (nType == kCloudBlock && !m_pDataSvc->IsBlockCode(name.c_str(), false)) continue;
                const std::string id = CloudMemberText(member.Get(), "DataID");
                if (id.empty()) continue;
                vers += id + ":" + CloudMemberText(member.Get(), "serverver") + ",";
            }
        }
    }
    SetInfoText("DataVers", vers);
    if (bDownZxg) {
        if (CSelfStockDS* pSelf = m_pDataSvc->SelfStock()) {
            pSelf->SetOpt("SetCurClient", m_pIMBClient.Get());
            pSelf->SetOpt("AutoSyncPriData", m_pDataSvc->AutoSync() ? 1 : 0);
            pSelf->SetOpt("GroupName", "zxg", 0);
            pSelf->SetOpt("FroceUp", 0);
            if (m_pIAppCore != nullptr && m_pIAppCore->GetQSID() == 1) {
                pSelf->SetOpt("MergeDown", 0);
            } else {
                const int nFirst =
                    pState != nullptr ? pState->GetInt("Public", "FistRun", -1, FALSE) : 0;
                XLOG(XLOG_NOTICE, 0, kLogZxgDownParam, nForceDownAll, nFirst == 0 ? 1 : 0);
                pSelf->SetOpt("MergeDown", nFirst != 0 ? nForceDownAll : 1);
            }
            pSelf->SetOpt("UserID", UserID().c_str());
            pSelf->SendRequest(0, "", 0);
        }
    }
    m_strTitle = InfoText("Title");
    return 0;
}

int CCloudSyncTask::SetUpDelete() {
    m_strTitle = InfoText("Title");
    SetKeys(m_strTitle, InfoInt("DataType"));
    std::string id = InfoText("DataID");
    if (id.empty()) {
        id = StateText("DataID", 128);
        SetInfoText("DataID", id);
    }
    if (id.empty()) {
        XLOG(XLOG_WARN, 0, kLogNoDeleteId, InfoJson().c_str());
        return 1;
    }
    // Only the echo of a delete pushed here is refused: the user's own
    // delete (a group removed or renamed) right after the item went up
    // would otherwise never reach the store, and the group come back.
    const int64_t tPushed = m_pDataSvc->DeletePushedTime(m_strKey);
    if (CCloudSvc::LocalNow() - tPushed > kEchoSeconds) {
        SetStateInt("DelFlag", 1, true);
        ResetRun();
        return 0;
    }
    XLOG(XLOG_WARN, 0, kLogOwnDelete, m_strKey.c_str());
    return 1;
}

int CCloudSyncTask::RunTask() {
    XLOG(XLOG_NOTICE, 0, kLogRunTask, InfoText("DataType").c_str(), InfoText("Title").c_str(),
         m_nTaskType);
    switch (m_nTaskType) {
        case kCloudUpload:
            return m_bIncremental && !m_bForceUpAll ? SendIncremental() : UploadStep();
        case kCloudDownloadOne:
        case kCloudDownloadTypes:
            return QueryDetail(false);
        case kCloudDelete:
            return DeleteCloud();
        default:
            return 1;
    }
}

// ---- The state rules of the service ---------------------------------------------

int64_t CCloudSvc::LocalNow() {
    return platform::CurrentClock().WallSeconds();
}

int64_t CCloudSvc::DownTime(const std::string& strKey) {
    CAutoLock lock(&m_csLock);
    auto it = m_mapDownTime.find(strKey);
    return it != m_mapDownTime.end() ? it->second : 0;
}

void CCloudSvc::SetDownTime(const std::string& strKey) {
    CAutoLock lock(&m_csLock);
    m_mapDownTime[strKey] = LocalNow();
    m_mapDownContent.erase(strKey);
}

void CCloudSvc::SetDownContent(const std::string& strKey, const std::string& strPath,
                               const std::string& strMd5) {
    CAutoLock lock(&m_csLock);
    m_mapDownContent[strKey] = {strPath, strMd5};
}

bool CCloudSvc::EditedSinceDownload(const std::string& strKey) {
    std::pair<std::string, std::string> written;
    {
        CAutoLock lock(&m_csLock);
        auto it = m_mapDownContent.find(strKey);
        if (it == m_mapDownContent.end()) return false;
        written = it->second;
    }
    return CloudMd5Hex(ReadUserFile(written.first)) != written.second;
}

int64_t CCloudSvc::DeletePushedTime(const std::string& strKey) {
    CAutoLock lock(&m_csLock);
    auto it = m_mapDeletePushed.find(strKey);
    return it != m_mapDeletePushed.end() ? it->second : 0;
}

int64_t CCloudSvc::SyncDataKeyTime(const std::string& strKey) {
    CAutoLock lock(&m_csLock);
    auto it = m_mapSyncDataKey.find(strKey);
    return it != m_mapSyncDataKey.end() ? it->second : 0;
}

int64_t CCloudSvc::GetServerNow() {
    char sz[32] = "";
    {
        const ISessionPtr pSession = TakeSession();
        if (pSession == nullptr) {
            XLOG(XLOG_WARN, 0, "%s", kLogNoServerTime);
            return LocalNow();
        }
        pSession->GetOpt("ServerNow", sz, static_cast<int>(sizeof(sz)));
    }
    return std::strtoll(sz, nullptr, 10);
}

void CCloudSvc::SetPriInfo(const char* pszKey, int nChange, int nSync, const char* pszFileName) {
    RecordState(pszKey, nChange, nSync, pszFileName, true);
}

void CCloudSvc::SetSyncOwnChange(const char* pszKey, const char* pszFileName) {
    RecordState(pszKey, 1, 0, pszFileName, false);
}

void CCloudSvc::RecordState(const char* pszKey, int nChange, int nSync, const char* pszFileName,
                            bool bMayMarkPending) {
    const std::string key = MakeItemKey(pszKey, -1);
    const char* pszFile = pszFileName != nullptr ? pszFileName : "";
    const int64_t tDown = DownTime(key);
    // Only the echo of the download's own write is dropped: a user's edit
    // made in those seconds left the file otherwise and must go up.
    if (nChange == 1 && tDown != 0 && LocalNow() - tDown <= 3 && !EditedSinceDownload(key)) {
        XLOG(XLOG_NOTICE, 0, kLogJustDownChange, key.c_str());
        return;
    }
    XLOG(XLOG_NOTICE, 0, kLogSetState, key.c_str(), pszKey, nChange, nSync, pszFile);
    const std::string path = StatusPathOf(key);
    bool bSyncing = false;
    if (nChange == 1) {
        if (strcasecmp(pszFile, "zxg.blk") == 0) {
            CSelfStockDS* pSelf = SelfStock();
            int nPending = 0;
            if (pSelf != nullptr) pSelf->GetOpt("IfSyncPending", &nPending);
            bSyncing = nPending > 0;
        } else {
            bSyncing = QueuedTasks() != 0;
        }
    }
    {
        CAutoLock lock(&m_csLock);
        auto it = m_mapPending.find(path);
        if (nChange == 0 && it != m_mapPending.end() && nSync == 1) {
            XLOG(XLOG_NOTICE, 0, kLogDropPending, key.c_str(), pszKey, nChange, nSync, pszFile);
            m_mapPending.erase(it);
            return;
        }
        if (nChange == 1 && bSyncing && bMayMarkPending) {
            XLOG(XLOG_NOTICE, 0, kLogSetPending, key.c_str(), pszKey, nChange, nSync, pszFile);
            m_mapPending[path] = 0;
        }
    }
    ILocalCfg* pCfg = m_pILocalCfgInfo;
    if (pCfg == nullptr) return;
    pCfg->SetInt(path.c_str(), "Change", nChange, -1, FALSE);
    pCfg->SetInt(path.c_str(), "Sync", nSync, -1, FALSE);
    if (*pszFile != '\0') pCfg->SetString(path.c_str(), "file", pszFile, -1, FALSE);
    const std::string now = std::to_string(static_cast<uint64_t>(GetServerNow()));
    if (nChange == 1) {
        pCfg->SetInt("PriChange", "Sync", 0, -1, FALSE);
        pCfg->SetInt("PriChange", "Change", 1, -1, FALSE);
        // Saved with the rest at the end of the call: one durable write, not two.
        pCfg->SetInt(path.c_str(), "ExceedMax", 0, -1, FALSE);
        pCfg->SetString(path.c_str(), "LastChangeTime", now.c_str(), -1, FALSE);
        pCfg->SetInt(path.c_str(), "SyncFailTimes", 0, -1, FALSE);
        m_bLocalChange.store(true);
    }
    if (nSync == 1) {
        pCfg->SetString("PriChange", "LastSyncTime", now.c_str(), -1, FALSE);
        if (pCfg->GetInt(path.c_str(), "LastChangeTime", -1, FALSE) == 0)
            pCfg->SetString(path.c_str(), "LastChangeTime", now.c_str(), -1, FALSE);
        pCfg->SetInt(path.c_str(), "SyncFailTimes", 0, -1, FALSE);
    }
    pCfg->FlushCfg(TRUE);
}

bool CCloudSvc::IsBlockCode(const char* pszName, bool bReload) {
    if (bReload) {
        std::string index = ReadUserFile(BlockNewPath(UserFolder()));
        CAutoLock lock(&m_csLock);
        m_arrBlockGroups.swap(index);
    }
    const char* pszCode = pszName != nullptr ? pszName : "";
    if (strcasecmp(pszCode, "zxg") == 0) return true;
    CAutoLock lock(&m_csLock);
    const size_t nRecords = m_arrBlockGroups.size() / kGroupRecordSize;
    for (size_t i = 0; i < nRecords; ++i) {
        const char* pCode = m_arrBlockGroups.data() + i * kGroupRecordSize + kGroupNameSize;
        if (strcasecmp(std::string(pCode, strnlen(pCode, kGroupCodeSize)).c_str(), pszCode) == 0)
            return true;
    }
    return false;
}

std::string CCloudSvc::GetGroupName(const char* pszCode) {
    const char* pszWanted = pszCode != nullptr ? pszCode : "";
    if (strcasecmp(pszWanted, "zxg") == 0) return kOwnStocksName;
    for (int nPass = 0; nPass < 2; ++nPass) {
        if (nPass == 1) IsBlockCode("", true);
        CAutoLock lock(&m_csLock);
        const size_t nRecords = m_arrBlockGroups.size() / kGroupRecordSize;
        for (size_t i = 0; i < nRecords; ++i) {
            const char* pRecord = m_arrBlockGroups.data() + i * kGroupRecordSize;
            const char* pCode = pRecord + kGroupNameSize;
            if (strcasecmp(std::string(pCode, strnlen(pCode, kGroupCodeSize)).c_str(), pszWanted) ==
                0)
                return std::string(pRecord, strnlen(pRecord, kGroupNameSize));
        }
    }
    return {};
}

}  // namespace qim::mobile
