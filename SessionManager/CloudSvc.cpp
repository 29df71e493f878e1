// The cloud service: construction, the option tables, the task queue and
// the answer road that hands each answer to the step of its task.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "SessionManager/AppInfo.h"
#include "SessionManager/CloudJson.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "net/engine/base/TAInterfaces.h"

namespace qim::mobile {

using qim::verav::IJob;

namespace {

// 启动自动同步定时器(ID=%d)
constexpr char kLogTimerOn[] =
    "\xc6\xf4\xb6\xaf\xd7\xd4\xb6\xaf\xcd\xac\xb2\xbd\xb6\xa8\xca\xb1\xc6\xf7(ID=%d)";
// 关闭自动同步定时器(ID=%d)
constexpr char kLogTimerOff[] =
    "\xb9\xd8\xb1\xd5\xd7\xd4\xb6\xaf\xcd\xac\xb2\xbd\xb6\xa8\xca\xb1\xc6\xf7(ID=%d)";
// 设置参数失败(Param= %s)
constexpr char kLogSetFailed[] = "\xc9\xe8\xd6\xc3\xb2\xce\xca\xfd\xca\xa7\xb0\xdc(Param= %s)";
// 设置参数成功(pParam= %s,Runing=%d)
constexpr char kLogSetDone[] =
    "\xc9\xe8\xd6\xc3\xb2\xce\xca\xfd\xb3\xc9\xb9\xa6(pParam= %s,Runing=%d)";
// 本批次任务执行完成(list=%d,map=%d,OnTimeBatchCmp=%d)
constexpr char kLogBatchDone[] =
    "\xb1\xbe\xc5\xfa\xb4\xce\xc8\xce\xce\xf1\xd6\xb4\xd0\xd0\xcd\xea\xb3\xc9(list=%d,map=%d,"
    "OnTimeBatchCmp=%d)";
// 任务数据异常(list=%d,map=%d)
constexpr char kLogTaskMissing[] =
    "\xc8\xce\xce\xf1\xca\xfd\xbe\xdd\xd2\xec\xb3\xa3(list=%d,map=%d)";
// 开始执行任务(%s)(list=%d,map=%d)
constexpr char kLogTaskStart[] =
    "\xbf\xaa\xca\xbc\xd6\xb4\xd0\xd0\xc8\xce\xce\xf1(%s)(list=%d,map=%d)";
// 开始执行任务执行失败(%s)(list=%d,map=%d)
constexpr char kLogTaskStartFailed[] =
    "\xbf\xaa\xca\xbc\xd6\xb4\xd0\xd0\xc8\xce\xce\xf1\xd6\xb4\xd0\xd0\xca\xa7\xb0\xdc(%s)(list=%d,"
    "map=%d)";
// 接到应答数据(dwData=%d,FuncName=%s,ClsName=%s,list=%d,map=%d)
constexpr char kLogAnswer[] =
    "\xbd\xd3\xb5\xbd\xd3\xa6\xb4\xf0\xca\xfd\xbe\xdd(dwData=%d,FuncName=%s,ClsName=%s,list=%d,map="
    "%d)";
// 功能未找到(dwData=%d,FuncName=%s,ClsName=%s)
constexpr char kLogNoTask[] =
    "\xb9\xa6\xc4\xdc\xce\xb4\xd5\xd2\xb5\xbd(dwData=%d,FuncName=%s,ClsName=%s)";
// 接到任务应答(Title=%s,strKey=%s,Data=%s)
constexpr char kLogTaskAnswer[] =
    "\xbd\xd3\xb5\xbd\xc8\xce\xce\xf1\xd3\xa6\xb4\xf0(Title=%s,strKey=%s,Data=%s)";
// 板块(%s)同步失败(%s)(FailTimes=%d)[Data=%s]
constexpr char kLogGroupUploadFailed[] =
    "\xb0\xe5\xbf\xe9(%s)\xcd\xac\xb2\xbd\xca\xa7\xb0\xdc(%s)(FailTimes=%d)[Data=%s]";
// 设置批次状态(%d)
constexpr char kLogBatchState[] = "\xc9\xe8\xd6\xc3\xc5\xfa\xb4\xce\xd7\xb4\xcc\xac(%d)";
// 任务(%s)完成(Title=%s,m_strUpAllLastTitle=%s)
constexpr char kLogTaskDone[] =
    "\xc8\xce\xce\xf1(%s)\xcd\xea\xb3\xc9(Title=%s,m_strUpAllLastTitle=%s)";
// 任务(%s)完成(list=%d,map=%d)
constexpr char kLogTaskEnd[] = "\xc8\xce\xce\xf1(%s)\xcd\xea\xb3\xc9(list=%d,map=%d)";
// 设置同步状态PC,(GroupName= %s,Change=%d,Sync=%d,FileName=%s)
constexpr char kLogSetStatePC[] =
    "\xc9\xe8\xd6\xc3\xcd\xac\xb2\xbd\xd7\xb4\xcc\xacPC,(GroupName= "
    "%s,Change=%d,Sync=%d,FileName=%s)";

constexpr int kTimerSeconds = 2;
constexpr int kCloudPushType = 105;
constexpr int kUserIdSize = 63;

const char* const kNoFirstSync[] = {"hqggzjll", "zxg", "JY_WDCC", "zjll"};

}  // namespace

CCloudSvc::CCloudSvc(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "CloudSvc", kServiceHookFirst) {
    clibInitCriticalSection(TRUE, &m_csLock);
    if (pClient != nullptr) pClient->AddEventHook(this);
    if (pAppCore != nullptr) {
        TClibStr strTmp = pAppCore->GetTmpPath();
        m_pILocalCfgInfo = pAppCore->OpenCfg("datacache.json", 0, strTmp.Str(), FALSE);
    }
    CORE_VERIFY(m_pILocalCfgInfo != NULL);
    ILocalCfg* pSys = pAppCore != nullptr ? pAppCore->GetSystemCfg() : nullptr;
    int nAuto = 0;
    if (pSys != nullptr) {
        nAuto = pSys->GetInt("Public", "AutoSyncPriData", -1, FALSE);
        m_bAllowUpEmpty.store(pSys->GetInt("Public", "AllowUpEmpty", -1, FALSE) == 1);
        m_bUseIncrementalSync.store(pSys->GetInt("Public", "UseIncrementalSync", -1, FALSE) == 1);
    }
    if (pAppCore != nullptr && pAppCore->GetQSID() == 1) m_bAllowUpEmpty.store(true);
    char szAuto[32] = "";
    IDataService* pCfg =
        pAppCore != nullptr ? pAppCore->CreateService(nullptr, "CfgService") : nullptr;
    if (pCfg != nullptr) {
        pCfg->GetOpt("GetUserCfg", "Public", "AutoSyncPriData", nAuto == 1 ? "1" : "0", szAuto, 32,
                     "syscfg.json");
    } else {
        clibSafeSprintf(szAuto, sizeof(szAuto), "%d", nAuto == 1 ? 1 : 0);
    }
    m_bAutoSyncPriData.store(std::atoi(szAuto) == 1);
    m_bLocalChange.store(m_pILocalCfgInfo != nullptr &&
                         m_pILocalCfgInfo->GetInt("PriChange", "Change", -1, FALSE) != 0);
    if (m_bAutoSyncPriData.load()) {
        m_nTimerID.store(SetServiceTimer(kTimerSeconds, this));
        XLOG(XLOG_NOTICE, 0, kLogTimerOn, static_cast<int>(m_nTimerID.load()));
    }
}

CCloudSvc::~CCloudSvc() {
    // The core must never call a destroyed service from its timer.
    if (const uint32_t nTimer = m_nTimerID.exchange(0)) KillServiceTimer(nTimer);
    {
        CAutoLock lock(&m_csLock);
        m_lstTaskReqNo.clear();
        m_mapTask.clear();
        m_jsonSetDataInfo.Reset();
    }
    DeleteCriticalSection(&m_csLock);
}

namespace {

// The class record's factory.
IDataService* CreateCloudSvc(IMBClient* pClient, IAppCore* pAppCore) {
    return CreateServiceOf<CCloudSvc>(pClient, pAppCore);
}

}  // namespace

const ServiceClassRecord* CCloudSvc::GetClassRecord() {
    static const ServiceClassRecord record = {"CCloudSvc", "CloudSvc", &CreateCloudSvc};
    return &record;
}

CSelfStockDS* CCloudSvc::SelfStock() {
    IAppCore* pCore = GetAppCore();
    return pCore != nullptr
               ? dynamic_cast<CSelfStockDS*>(pCore->CreateService(nullptr, "SelfStockDS"))
               : nullptr;
}

std::string CCloudSvc::ReadUserFile(const std::string& strPath) {
    CSelfStockDS* pSelf = SelfStock();
    return pSelf != nullptr ? pSelf->ReadFileData(strPath) : std::string();
}

bool CCloudSvc::WriteUserFile(const std::string& strPath, std::string& data) {
    CSelfStockDS* pSelf = SelfStock();
    return pSelf != nullptr && pSelf->WriteFileData(strPath, data);
}

std::string CCloudSvc::UserFolder() {
    IAppInfo* pInfo = GetAppCore() != nullptr ? GetAppCore()->GetAppInfo() : nullptr;
    if (pInfo == nullptr) return {};
    std::string folder = pInfo->GetUserPath().Str();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string CCloudSvc::TmpFolder() {
    IAppInfo* pInfo = GetAppCore() != nullptr ? GetAppCore()->GetAppInfo() : nullptr;
    if (pInfo == nullptr) return {};
    std::string folder = pInfo->GetTmpPath().Str();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string CCloudSvc::UserIDOption() {
    CAutoLock lock(&m_csLock);
    return m_szUserID;
}

std::string CCloudSvc::OID() {
    CAutoLock lock(&m_csLock);
    return m_strOID;
}

std::string CCloudSvc::AppendParam() {
    CAutoLock lock(&m_csLock);
    return m_strAppendParam;
}

std::string CCloudSvc::UpAllLastTitle() {
    CAutoLock lock(&m_csLock);
    return m_strUpAllLastTitle;
}

void CCloudSvc::SetUpAllErr(const std::string& text) {
    CAutoLock lock(&m_csLock);
    m_strUpAllErr = text;
}

size_t CCloudSvc::QueuedTasks() {
    CAutoLock lock(&m_csLock);
    return m_mapTask.size();
}

// ---- Options --------------------------------------------------------------------

int CCloudSvc::GetOpt(const char* pszKey, ...) {
    if (pszKey == nullptr) return 0;
    va_list args;
    va_start(args, pszKey);
    auto putFlag = [&args](bool bValue) {
        int* pn = va_arg(args, int*);
        if (pn != nullptr) *pn = bValue ? 1 : 0;
    };
    if (std::strcmp(pszKey, "AutoSyncPriData") == 0) {
        putFlag(m_bAutoSyncPriData.load());
    } else if (std::strcmp(pszKey, "LoginSyncCmp") == 0) {
        putFlag(m_bLoginSyncCmp.load());
    } else if (std::strcmp(pszKey, "LocalChange") == 0) {
        putFlag(m_bLocalChange.load());
    } else if (std::strcmp(pszKey, "OnTimeBatchCmp") == 0) {
        putFlag(m_bOnTimeBatchCmp.load());
    } else if (std::strcmp(pszKey, "AllowUpEmpty") == 0) {
        m_bAllowUpEmpty.store((va_arg(args, int) & 1) != 0);
    } else if (std::strcmp(pszKey, "LastSyncTime") == 0) {
        char* pszOut = va_arg(args, char*);
        const int nSize = va_arg(args, int);
        char szTime[32] = "";
        if (m_pILocalCfgInfo != nullptr)
            m_pILocalCfgInfo->GetString("PriChange", "LastSyncTime", szTime, sizeof(szTime), -1,
                                        FALSE);
        const time_t t = static_cast<time_t>(std::strtoll(szTime, nullptr, 10));
        struct tm tmLocal {};
        localtime_r(&t, &tmLocal);
        if (pszOut != nullptr && nSize > 0)
            clibSafeSprintf(pszOut, nSize, "%04d-%02d-%02d %02d:%02d:%02d", tmLocal.tm_year + 1900,
                            tmLocal.tm_mon + 1, tmLocal.tm_mday, tmLocal.tm_hour, tmLocal.tm_min,
                            tmLocal.tm_sec);
    }
    va_end(args);
    return 0;
}

int CCloudSvc::SetOptV(const char* pszKey, va_list args) {
    if (pszKey == nullptr) return 1;
    if (const std::optional<int> nDone = SetItemOptV(pszKey, args)) return *nDone;
    if (const std::optional<int> nDone = SetAccountOptV(pszKey, args)) return *nDone;
    if (const std::optional<int> nDone = RunSyncOptV(pszKey, args)) return *nDone;
    return CDataServiceBase::SetOptV(pszKey, args);
}

std::optional<int> CCloudSvc::SetItemOptV(const char* pszKey, va_list args) {
    auto is = [pszKey](const char* psz) { return std::strcmp(pszKey, psz) == 0; };
    if (is("SetDataInfo") || is("SetDataInfoMB"))
        return SetDataInfo(va_arg(args, const char*), is("SetDataInfoMB"));
    if (is("AnonyClient")) {
        m_bAnonyClient.store(va_arg(args, int) == 1);
        return 0;
    }
    if (is("AddSyncTask")) {
        const char* pszInfo = va_arg(args, const char*);
        const int nKind = static_cast<int>(va_arg(args, unsigned));
        if (TakeClient() == nullptr) return 1;
        if (m_bAnonyClient.load()) return 1;
        return AddSyncTask(pszInfo, nKind);
    }
    if (is("SetPriInfo") || is("SetPriInfoPC")) {
        const char* pszItem = va_arg(args, const char*);
        const int nChange = va_arg(args, int);
        const int nSync = va_arg(args, int);
        const char* pszFile = va_arg(args, const char*);
        if (is("SetPriInfoPC"))
            XLOG(XLOG_NOTICE, 0, kLogSetStatePC, OrEmpty(pszItem).c_str(), nChange, nSync,
                 OrEmpty(pszFile).c_str());
        SetPriInfo(pszItem, nChange, nSync, pszFile);
        return 0;
    }
    if (is("AutoSyncPriData")) {
        SetAutoSync(va_arg(args, int));
        return 0;
    }
    if (is("ConnectExit")) {
        ConnectExit();
        return 0;
    }
    if (is("SetDownTime")) {
        SetDownTime(OrEmpty(va_arg(args, const char*)));
        return 0;
    }
    return std::nullopt;
}

std::optional<int> CCloudSvc::SetAccountOptV(const char* pszKey, va_list args) {
    auto is = [pszKey](const char* psz) { return std::strcmp(pszKey, psz) == 0; };
    if (is("UserID")) {
        std::string id = OrEmpty(va_arg(args, const char*));
        if (id.size() > static_cast<size_t>(kUserIdSize)) id.resize(kUserIdSize);
        CAutoLock lock(&m_csLock);
        m_szUserID = id;
        return 0;
    }
    if (is("SetSyncDataKey") || is("PutSyncDataKey")) {
        const char* pszTitle = va_arg(args, const char*);
        const int nType = va_arg(args, int);
        CAutoLock lock(&m_csLock);
        m_mapSyncDataKey[MakeItemKey(pszTitle, nType)] = LocalNow();
        return 0;
    }
    if (is("OID")) {
        const std::string oid = OrEmpty(va_arg(args, const char*));
        {
            CAutoLock lock(&m_csLock);
            m_strOID = oid;
        }
        if (CSelfStockDS* pSelf = SelfStock()) pSelf->SetOpt("OID", oid.c_str());
        return 0;
    }
    if (is("AppendParam")) {
        const std::string text = OrEmpty(va_arg(args, const char*));
        CAutoLock lock(&m_csLock);
        m_strAppendParam = text;
        return 0;
    }
    if (is("SetCurClient")) {
        va_list copy;
        va_copy(copy, args);
        CDataServiceBase::SetOptV(pszKey, copy);
        va_end(copy);
        if (CSelfStockDS* pSelf = SelfStock()) {
            pSelf->SetOpt("SetCurClient", TakeClient().Get());
        }
        return 0;
    }
    if (is("SetRunFirstSync")) return SetRunFirstSync(va_arg(args, const char*));
    if (is("SetRunFirstSyncCmpl")) {
        const std::string code = OrEmpty(va_arg(args, const char*));
        CAutoLock lock(&m_csLock);
        m_mapFirstSync[code] = 1;
        return 0;
    }
    return std::nullopt;
}

std::optional<int> CCloudSvc::RunSyncOptV(const char* pszKey, va_list args) {
    auto is = [pszKey](const char* psz) { return std::strcmp(pszKey, psz) == 0; };
    if (is("DownAllData") || is("DownAllDataEx")) {
        const int nDownZXG = va_arg(args, int);
        const int nForceDown = va_arg(args, int);
        const char* pszTypes = va_arg(args, const char*);
        if (is("DownAllDataEx")) SetJobData(va_arg(args, uint64_t));
        DownAllData(nDownZXG == 1, nForceDown, pszTypes);
        return 0;
    }
    if (is("UpAllData") || is("UpAllDataEx")) {
        const int nUpZXG = va_arg(args, int);
        const int nForce = va_arg(args, int);
        if (is("UpAllDataEx")) SetJobData(va_arg(args, uint64_t));
        UpAllData(nUpZXG == 1, nForce != 0);
        return 0;
    }
    if (is("SetFirstLoginSync")) {
        FirstLoginSync(va_arg(args, int) == 1 ? 1 : 0);
        return 0;
    }
    if (is("SetDataChangePush")) {
        const char* pszBody = va_arg(args, const char*);
        OnCloudPush(pszBody, pszBody != nullptr ? static_cast<int>(std::strlen(pszBody)) : 0);
        return 0;
    }
    return std::nullopt;
}

void CCloudSvc::SetAutoSync(int nValue) {
    if (TakeClient() == nullptr) return;
    m_bAutoSyncPriData.store(nValue == 1);
    if (nValue == 1 && m_nTimerID.load() == 0) {
        m_nTimerID.store(SetServiceTimer(kTimerSeconds, this));
        XLOG(XLOG_NOTICE, 0, kLogTimerOn, static_cast<int>(m_nTimerID.load()));
        m_bLocalChange.store(true);
    } else if (nValue != 1) {
        if (const uint32_t nTimer = m_nTimerID.exchange(0)) {
            KillServiceTimer(nTimer);
            XLOG(XLOG_NOTICE, 0, kLogTimerOff, static_cast<int>(nTimer));
        }
    }
    if (m_nChangeDelay.load() == 0) m_nChangeDelay.store(2);
    if (CSelfStockDS* pSelf = SelfStock()) pSelf->SetOpt("AutoSyncPriData", nValue);
}

void CCloudSvc::ConnectExit() {
    const uint32_t nTimer = m_nTimerID.exchange(0);
    if (nTimer == 0) return;
    KillServiceTimer(nTimer);
    XLOG(XLOG_INFO, 0, kLogTimerOff, static_cast<int>(nTimer));
    m_bAnonyClient.store(true);
    ReplaceClient(nullptr);
    m_bFirstSyncStarted.store(false);
}

int CCloudSvc::SetDataInfo(const char* pszText, bool bMB) {
    if (bMB) {
        if (TakeClient() == nullptr) return 1;
        if (m_bAnonyClient.load()) return 1;
    }
    CJsonRef hDoc(pszText != nullptr && *pszText != '\0'
                      ? JsonParseText(pszText, kCloudCodePage, kCloudCodePage)
                      : nullptr);
    if (bMB) {
        CJsonRef hParsed = std::move(hDoc);
        hDoc.Reset(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
        CloudSetMember(hDoc, "Content", hParsed.Detach());
    }
    if (hDoc == nullptr || JsonGetType(hDoc) != JT_OBJECT) return 0;
    CloudSetMember(hDoc, "DataType", JsonCreateInt(kCloudIndicator));
    std::string text = CloudCompact(hDoc);
    {
        CAutoLock lock(&m_csLock);
        m_jsonSetDataInfo = std::move(hDoc);
    }
    AddSyncTask(text.c_str(), kCloudUpload);
    SendRequest(0, "", 0);
    return 0;
}

int CCloudSvc::SetRunFirstSync(const char* pszCode) {
    const std::string code = OrEmpty(pszCode);
    for (const char* pszSkip : kNoFirstSync)
        if (strcasecmp(code.c_str(), pszSkip) == 0) return 1;
    const bool bClient = TakeClient() != nullptr;
    if (!bClient || m_bAnonyClient.load()) {
        CAutoLock lock(&m_csLock);
        m_strBeforeGroup = code;
        return 1;
    }
    if (code.empty()) return 1;
    {
        CAutoLock lock(&m_csLock);
        if (m_mapFirstSync.count(code) != 0) return 0;
        m_mapFirstSync[code] = 1;
        m_strBeforeGroup.clear();
    }
    const std::string task =
        CloudListUploadTask(kCloudBlock, code + ".blk", code, GetGroupName(code.c_str()),
                            std::nullopt, m_bUseIncrementalSync.load());
    return SetOpt("AddSyncTask", task.c_str(), 0u);
}

int CCloudSvc::SendRequest(uint64_t nJobData, const char* pszText, int) {
    SetJobData(nJobData);
    if (pszText != nullptr && std::strcmp(pszText, "DirectRet") == 0) return 0;
    // The first download of the connection under automatic synchronisation.
    if (!m_bFirstSyncStarted.load() && m_bAutoSyncPriData.load() && !m_bUseIncrementalSync.load())
        DownAllData(true, 0, nullptr);
    if (!m_bTaskRunning.load()) RunTasks();
    return 0;
}

// ---- The queue ---------------------------------------------------------------------

int CCloudSvc::AddSyncTask(const char* pszInfo, int nTaskType) {
    IMBClientPtr pClient = TakeClient();
    if (pClient == nullptr) return 1;
    const uint64_t nReqNo = NewReqNo();
    auto task = std::make_unique<CCloudSyncTask>(this, pClient.Get(), GetAppCore(), nReqNo);
    pClient.Reset();
    if (task->SetTaskInfo(pszInfo, nTaskType, false) != 0) {
        XLOG(XLOG_ERROR, 0, kLogSetFailed, OrEmpty(pszInfo).c_str());
        return 1;
    }
    XLOG(XLOG_NOTICE, 0, kLogSetDone, OrEmpty(pszInfo).c_str(), m_bTaskRunning.load() ? 1 : 0);
    {
        CAutoLock lock(&m_csLock);
        m_bOnTimeBatchCmp.store(false);
        m_lstTaskReqNo.push_front(nReqNo);
        m_mapTask[nReqNo] = std::move(task);
    }
    if (!m_bTaskRunning.load()) RunTasks();
    return 0;
}

void CCloudSvc::MarkBatchDoneIfEmpty() {
    if (!m_lstTaskReqNo.empty()) return;
    m_bOnTimeBatchCmp.store(true);
    m_strUpAllErr.clear();
}

void CCloudSvc::RunTasks() {
    CAutoLock lock(&m_csLock);
    if (m_lstTaskReqNo.empty()) {
        m_bTaskRunning.store(false);
        m_bOnTimeBatchCmp.store(true);
        XLOG(XLOG_WARN, 0, kLogBatchDone, 0, static_cast<int>(m_mapTask.size()), 1);
        return;
    }
    while (!m_lstTaskReqNo.empty()) {
        const uint64_t nReqNo = m_lstTaskReqNo.back();
        m_lstTaskReqNo.pop_back();
        auto it = m_mapTask.find(nReqNo);
        if (it == m_mapTask.end()) {
            m_bTaskRunning.store(false);
            XLOG(XLOG_WARN, 0, kLogTaskMissing, static_cast<int>(m_lstTaskReqNo.size()),
                 static_cast<int>(m_mapTask.size()));
            continue;
        }
        m_bTaskRunning.store(true);
        CCloudSyncTask* pTask = it->second.get();
        XLOG(XLOG_NOTICE, 0, kLogTaskStart, pTask->m_strTitle.c_str(),
             static_cast<int>(m_lstTaskReqNo.size()), static_cast<int>(m_mapTask.size()));
        if (pTask->RunTask() == 0) return;
        XLOG(XLOG_WARN, 0, kLogTaskStartFailed, pTask->m_strTitle.c_str(),
             static_cast<int>(m_lstTaskReqNo.size()), static_cast<int>(m_mapTask.size()));
        m_mapTask.erase(it);
        if (m_lstTaskReqNo.empty()) {
            m_bTaskRunning.store(false);
            MarkBatchDoneIfEmpty();
            XLOG(XLOG_WARN, 0, kLogBatchDone, 0, static_cast<int>(m_mapTask.size()), 1);
        }
    }
}

void CCloudSvc::EndTask(uint64_t nReqNo) {
    m_mapTask.erase(nReqNo);
    if (m_lstTaskReqNo.empty()) {
        MarkBatchDoneIfEmpty();
        XLOG(XLOG_NOTICE, 0, kLogBatchState, m_bOnTimeBatchCmp.load() ? 1 : 0);
    }
    m_bTaskRunning.store(false);
    RunTasks();
}

// ---- The answer road -----------------------------------------------------------------

int CCloudSvc::OnJobAns(ISession* pSession, HookEvent* pEvent) {
    if (pEvent != nullptr && pEvent->nKind == kHookEventConnect) m_bFirstSyncStarted.store(false);
    if (pEvent != nullptr && pEvent->nKind == kHookEventPush && pEvent->pJob != nullptr) {
        int nPushType = 0;
        pEvent->pJob->Get("PushType", &nPushType);
        if (nPushType == kCloudPushType) {
            const BYTE* pBody = nullptr;
            DWORD nBody = 0;
            pEvent->pJob->Get("PushBody", &pBody, &nBody);
            // A cloud push is consumed; anything else reaches the client.
            if (OnCloudPush(reinterpret_cast<const char*>(pBody), static_cast<int>(nBody)) == 4)
                return 1;
        }
    }
    return CDataServiceBase::OnJobAns(pSession, pEvent);
}

void CCloudSvc::OnJobData(IJob*, const char* pszClassName, const char* pszName, const BYTE* pBody,
                          int nLength, uint64_t nValue) {
    OnTaskAns(nValue, pszClassName, pszName, reinterpret_cast<const char*>(pBody), nLength, 0, "");
}

bool CCloudSvc::OnJobError(IJob*, const char* pszClassName, const char* pszName, int nErrType,
                           const char* pszErrInfo, uint64_t nValue) {
    const std::string info = OrEmpty(pszErrInfo);
    OnTaskAns(nValue, pszClassName, pszName, info.c_str(), static_cast<int>(info.size()), nErrType,
              info.c_str());
    return true;
}

int CCloudSvc::OnSessionLoginSuccess(ISession*) {
    if (!m_bTaskRunning.load()) RunTasks();
    return 0;
}

void CCloudSvc::OnTaskAns(uint64_t nReqNo, const char* pszClassName, const char* pszName,
                          const char* pData, int nLength, int nErrCode, const char* pszErrInfo) {
    const std::string cls = OrEmpty(pszClassName);
    const std::string func = OrEmpty(pszName);
    CCloudSyncTask* pTask = nullptr;
    {
        CAutoLock lock(&m_csLock);
        XLOG(XLOG_NOTICE, 0, kLogAnswer, static_cast<int>(nReqNo), func.c_str(), cls.c_str(),
             static_cast<int>(m_lstTaskReqNo.size()), static_cast<int>(m_mapTask.size()));
        auto it = m_mapTask.find(nReqNo);
        if (it == m_mapTask.end()) {
            XLOG(XLOG_WARN, 0, kLogNoTask, static_cast<int>(nReqNo), func.c_str(), cls.c_str());
            m_bOnTimeBatchCmp.store(true);
            m_strUpAllErr.clear();
            m_bTaskRunning.store(false);
            RunTasks();
            return;
        }
        pTask = it->second.get();
    }
    // The task stays in the map until this answer ends it; only this road
    // removes it, and one answer of a task arrives at a time.
    XLOG(XLOG_NOTICE, 0, kLogTaskAnswer, pTask->m_strTitle.c_str(), pTask->m_strKey.c_str(),
         pTask->InfoJson().c_str());
    if (nErrCode != 0) {
        PostLocalNotify("{}", nullptr, "0", nErrCode, OrEmpty(pszErrInfo).c_str(), false);
        if (pTask->m_nTaskType == kCloudUpload && !pTask->m_strKey.empty() && AutoSync() &&
            m_pILocalCfgInfo != nullptr) {
            const std::string path = "PriChange/Status/" + pTask->m_strKey;
            const int nFails =
                m_pILocalCfgInfo->GetInt(path.c_str(), "SyncFailTimes", -1, FALSE) + 1;
            m_pILocalCfgInfo->SetInt(path.c_str(), "SyncFailTimes", nFails, -1, TRUE);
            SetPriInfo(pTask->m_strKey.c_str(), 0, 1, pTask->InfoText("FileName").c_str());
            XLOG(XLOG_WARN, 0, kLogGroupUploadFailed, pTask->InfoText("Title").c_str(),
                 OrEmpty(pszErrInfo).c_str(), nFails, pTask->InfoJson().c_str());
        }
        CAutoLock lock(&m_csLock);
        EndTask(nReqNo);
        return;
    }
    if (cls == "CTAJob_TFSUpLoadEx") {
        pTask->NextFile();
    } else if (func == "SHARE:clouddata") {
        pTask->OnCloudDataAns(func.c_str(), pData, nLength);
    } else if (func == "SHARE:deleteclouddata") {
        pTask->OnDeleteAns(func.c_str(), pData, nLength);
    } else if (func == "PData.SynchCloud") {
        pTask->OnIncrementalAns(func.c_str(), pData, nLength);
    } else if (func == "SHARE:queryclouddetail") {
        pTask->OnQueryDetailAns(func.c_str(), pData, nLength);
    }
    const std::string upAllLast = UpAllLastTitle();
    XLOG(XLOG_NOTICE, 0, kLogTaskDone, pTask->m_strTitle.c_str(), pTask->InfoText("Title").c_str(),
         upAllLast.c_str());
    if (!upAllLast.empty() && upAllLast == pTask->InfoText("Title")) EndUpAllRun();
    CAutoLock lock(&m_csLock);
    if (pTask->m_bFinished) {
        const bool bFailed = !pTask->m_strResult.empty();
        const std::string text = bFailed ? pTask->m_strResult : pTask->GetDoneText(-1);
        CJsonRef report(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
        CloudSetMember(report.Get(), "DataID", JsonCreateString(pTask->m_strDataID.c_str()));
        CloudSetMember(report.Get(), "DataType", JsonCreateInt(pTask->m_nDataType));
        CloudSetMember(report.Get(), "Title", JsonCreateString(pTask->m_strTitle.c_str()));
        CloudSetMember(report.Get(), "TaskType", JsonCreateInt(pTask->m_nTaskType));
        PostLocalNotify(CloudCompact(report.Get()).c_str(), nullptr, "0", bFailed ? -1 : 0,
                        text.c_str(), false);
        XLOG(XLOG_NOTICE, 0, kLogTaskEnd, pTask->m_strTitle.c_str(),
             static_cast<int>(m_lstTaskReqNo.size()), static_cast<int>(m_mapTask.size()));
        EndTask(nReqNo);
        return;
    }
    // The task sent a further request: the next queued one may start.
    RunTasks();
}

}  // namespace qim::mobile
