#include "SessionManager/SessionManager.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "SessionManager/CoreFiles.h"
#include "SessionManager/JobFields.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/WallClock.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "net/engine/TAEngine.h"
#include "platform/Clock.h"

namespace qim::mobile {

namespace {

constexpr char kTextSection[] = "tcapi";
constexpr int kTextCacheSize = 10240;
constexpr int kStartupBufferSize = 128;
constexpr int kEngineShutdownMode = 5;
constexpr int kNotifyWaitMs = 1;
constexpr char kBestHostKey[] = "BestHost";
constexpr char kDefaultNetName[] = "Default";

// The deliveries the current thread is making (a hook that ends the core
// from inside a delivery must not wait for itself).
thread_local int tl_nDelivering = 0;

}  // namespace

// ---- The best-host store --------------------------------------------------

bool ReadBestHosts(ILocalCfg* pCfg, std::vector<SBestHostInfo>* pHosts) {
    pHosts->clear();
    if (pCfg == nullptr) return false;
    int nCount = pCfg->GetCount("/", kBestHostKey, FALSE);
    for (int i = 0; i < nCount; ++i) {
        SBestHostInfo info{};
        info.ClusterID = pCfg->GetInt(kBestHostKey, "0", i, FALSE);
        info.NetStatus = pCfg->GetInt(kBestHostKey, "1", i, FALSE);
        pCfg->GetString(kBestHostKey, "2", info.NetName, sizeof(info.NetName), i, FALSE);
        info.HostID = pCfg->GetInt(kBestHostKey, "3", i, FALSE);
        info.FindTime = pCfg->GetInt(kBestHostKey, "4", i, FALSE);
        pHosts->push_back(info);
    }
    return true;
}

// ---- CQIMSSManager --------------------------------------------------------

CQIMSSManager::CQIMSSManager(IAppCore* pCore) : m_pCore(pCore) {
    clibInitCriticalSection(TRUE, &m_lock);
}

CQIMSSManager::~CQIMSSManager() {
    if (m_pEngine != nullptr) Uninit();
    DeleteCriticalSection(&m_lock);
}

int CQIMSSManager::SetOpt(const char* pszKey, ...) {
    if (pszKey == nullptr) return 0;
    va_list args;
    va_start(args, pszKey);
    if (std::strcmp(pszKey, "SetLogLevel") == 0) {
        int nLevel = va_arg(args, int);
        if (m_pEngine != nullptr) m_pEngine->Set("LogLv", nLevel);
    }
    va_end(args);
    return 0;
}

int CQIMSSManager::GetOpt(const char* pszKey, ...) {
    if (pszKey == nullptr) return 0;
    va_list args;
    va_start(args, pszKey);
    if (std::strcmp(pszKey, "RSManager") == 0) {
        void** pp = va_arg(args, void**);
        if (pp != nullptr && m_pEngine != nullptr) m_pEngine->Get("RSManager", pp);
    } else if (std::strcmp(pszKey, "GetBestHost") == 0) {
        int nCluster = va_arg(args, int);
        int* pnHost = va_arg(args, int*);
        int nHost = 0;
        GetBestHost(nCluster, &nHost, true);
        if (pnHost != nullptr) *pnHost = nHost;
    }
    va_end(args);
    return 0;
}

ILocalCfg* CQIMSSManager::OpenDataCache() {
    if (m_pCore == nullptr) return nullptr;
    TClibStr strTmp = m_pCore->GetTmpPath();
    return m_pCore->OpenCfg(kDataCacheName, CfgType_Json, strTmp.Str(), FALSE);
}

int CQIMSSManager::Init(const char* pszConfig) {
    MLangSetCurrent(&m_textMngr, nullptr, kTextSection, kTextCacheSize);
    const char* pszText = pszConfig != nullptr ? pszConfig : "";
    TClibStr strHome = m_pCore != nullptr ? m_pCore->GetHomePath() : TClibStr();
    m_pEngine = IEnginePtr::Adopt(CTAEngine::CreateInstance(
        pszText, static_cast<int>(std::strlen(pszText)), strHome.Str(), ""));
    if (m_pEngine == nullptr) {
        m_nStatus = 10;
        return m_nStatus;
    }
    char szBuffer[kStartupBufferSize] = {};
    bool bStarted = m_pEngine->StartupEx(szBuffer, sizeof(szBuffer));
    if (bStarted) {
        m_pEngine->Set("JobNotify", &CQIMSSManager::JobNotify, static_cast<void*>(this));
        m_pJobQueue = IJobQueuePtr::Adopt(m_pEngine->QueryJobQueue(nullptr));
        m_pSyncJobQueue =
            IJobQueuePtr::Adopt(m_pEngine->CreateJobQueue("Sync", nullptr, nullptr, 0, 1));
    }
    if (!bStarted || m_pJobQueue == nullptr || m_pSyncJobQueue == nullptr) {
        ShutDownEngine();
        m_nStatus = 11;
        return m_nStatus;
    }
    ILocalCfg* pILocalCfgInfo = OpenDataCache();
    CORE_VERIFY(pILocalCfgInfo != NULL);
    std::vector<SBestHostInfo> hosts;
    ReadBestHosts(pILocalCfgInfo, &hosts);
    CAutoLock lock(&m_lock);
    m_arrBestHost = hosts;
    return 0;
}

void CQIMSSManager::ShutDownEngine() {
    // The queues first: the engine's release frees what they still hold.
    m_pJobQueue.Reset();
    m_pSyncJobQueue.Reset();
    if (m_pEngine != nullptr) {
        m_pEngine->ShutDown(kEngineShutdownMode);
        m_pEngine->ClearupEx();
        m_pEngine.Reset();
    }
    MLangSetCurrent(nullptr, nullptr, nullptr, 0);
}

std::vector<ISessionPtr> CQIMSSManager::TakeSessions() {
    std::vector<ISessionPtr> sessions;
    CAutoLock lock(&m_lock);
    for (auto& entry : m_mapSessionNames)
        sessions.push_back(entry.second.first);
    return sessions;
}

std::vector<CQIMSessionPtr> CQIMSSManager::TakeLive() {
    std::vector<CQIMSessionPtr> live;
    for (CQIMSession* pSession : m_setLive) {
        if (pSession->TryAddRef()) live.push_back(CQIMSessionPtr::Adopt(pSession));
    }
    return live;
}

void CQIMSSManager::Uninit() {
    std::map<std::string, ISessionPtr> names;
    std::map<ISession*, std::pair<ISessionPtr, std::string>> sessions;
    std::deque<QueuedMsg> messages;
    {
        CAutoLock lock(&m_lock);
        names.swap(m_mapSessions);
        sessions.swap(m_mapSessionNames);
        messages.swap(m_listMsg);
        m_mapSessionPtrs.clear();
    }
    for (auto& entry : sessions) {
        if (entry.first->GetState() != SS_Exiting) entry.first->Exit(false);
    }
    messages.clear();
    for (auto& entry : sessions) {
        entry.first->ClearSessionEventHook();
        entry.second.first.Reset();
    }
    for (auto& entry : names)
        entry.second.Reset();
    // Sessions still held elsewhere (by clients) can do nothing from now on.
    std::vector<CQIMSessionPtr> live;
    {
        CAutoLock lock(&m_lock);
        live = TakeLive();
    }
    for (CQIMSessionPtr& pSession : live) {
        pSession->DetachManager();
        pSession.Reset();
    }
    ShutDownEngine();
}

ISession* CQIMSSManager::CreateSession(const char* pszName, bool bAddProcessHooks) {
    if (pszName == nullptr) return nullptr;
    ISession* pFound = FindSession(pszName);
    std::vector<IEventHook*> hooks;
    // A reference for this call: the session may be destroyed by another
    // thread once the lock is left.
    ISessionPtr pSession;
    {
        CAutoLock lock(&m_lock);
        if (pFound == nullptr) {
            auto* pNew = new CQIMSession(this, pszName, m_pCore);
            ISessionPtr& named = m_mapSessions[pszName];
            named.Reset();
            named = ISessionPtr::Share(pNew);
            m_mapSessionNames[pNew] = {ISessionPtr::Share(pNew), pszName};
            m_mapSessionPtrs.insert(pNew);
            pFound = pNew;
        }
        if (bAddProcessHooks) hooks = m_arrHooks;
        pSession = ISessionPtr::Share(pFound);
    }
    for (IEventHook* pHook : hooks)
        pSession->AddSessionEventHook(pHook);
    XLOG(XLOG_WARN, 0, "CreateSession Session=%p,SessionName=%s; Client=%p",
         static_cast<void*>(pFound), pszName, static_cast<void*>(pSession->GetNetClient()));
    pSession.Reset();
    return pFound;
}

void CQIMSSManager::DestroySession(const char* pszName) {
    DestroyMapped(pszName, nullptr);
}

void CQIMSSManager::DestroySessionOf(ISession* pSession) {
    if (pSession != nullptr) DestroyMapped(pSession->GetName(), pSession);
}

void CQIMSSManager::DestroyMapped(const char* pszName, ISession* pOnly) {
    if (pszName == nullptr) return;
    XLOG(XLOG_WARN, 0, "DestroySession SessionName=%s", pszName);
    ISessionPtr pSession;
    {
        CAutoLock lock(&m_lock);
        auto it = m_mapSessions.find(pszName);
        if (it == m_mapSessions.end() || (pOnly != nullptr && it->second != pOnly)) return;
        pSession = std::move(it->second);  // the map's reference becomes this call's
        m_mapSessions.erase(it);
        // Never the last reference: this call holds one.
        m_mapSessionNames.erase(pSession.Get());
        m_mapSessionPtrs.erase(pSession.Get());
    }
    pSession->SetOpt("DelIMsgNotify");
    if (pSession->GetState() != SS_Exiting) pSession->Exit(true);
    SessionMsg msg;
    while (pSession->GetMsg(&msg)) {
        IJobPtr dropped = IJobPtr::Adopt(msg.pJob);
    }
    XLOG(XLOG_NOTICE, 0, "DestroySession Session=%p,SessionName=%s; Client=%p",
         static_cast<void*>(pSession.Get()), pszName, static_cast<void*>(pSession->GetNetClient()));
}

void CQIMSSManager::RemoveSession(ISession* pSession) {
    if (pSession == nullptr) return;
    std::vector<ISessionPtr> released;
    {
        CAutoLock lock(&m_lock);
        // The name may belong to a newer session by now.
        auto it = m_mapSessions.find(pSession->GetName());
        if (it != m_mapSessions.end() && it->second == pSession) {
            released.push_back(std::move(it->second));
            m_mapSessions.erase(it);
        }
        auto itName = m_mapSessionNames.find(pSession);
        if (itName != m_mapSessionNames.end()) {
            released.push_back(std::move(itName->second.first));
            m_mapSessionNames.erase(itName);
        }
        m_mapSessionPtrs.erase(pSession);
    }
    // The caller is a session that holds a reference of its own.
    pSession->SetOpt("DelIMsgNotify");
    for (ISessionPtr& p : released)
        p.Reset();
}

ISession* CQIMSSManager::FindSession(const char* pszName) {
    if (pszName == nullptr) return nullptr;
    CAutoLock lock(&m_lock);
    auto it = m_mapSessions.find(pszName);
    return it != m_mapSessions.end() ? it->second.Get() : nullptr;
}

ISession* CQIMSSManager::FindSessionByClient(qim::verav::IClient* pClient) {
    if (pClient == nullptr) return nullptr;
    CAutoLock lock(&m_lock);
    for (auto& entry : m_mapSessionNames) {
        if (entry.first->GetNetClient() == pClient) return entry.first;
    }
    return nullptr;
}

CQIMSessionPtr CQIMSSManager::TakeSessionByClient(qim::verav::IClient* pClient) {
    if (pClient == nullptr) return {};
    CAutoLock lock(&m_lock);
    for (auto& entry : m_mapSessionNames) {
        if (entry.first->GetNetClient() == pClient)
            return CQIMSessionPtr::Share(static_cast<CQIMSession*>(entry.first));
    }
    return {};
}

bool CQIMSSManager::PopMsg(SessionMsg* pMsg) {
    if (pMsg == nullptr) return false;
    CAutoLock lock(&m_lock);
    if (m_listMsg.empty()) return false;
    *pMsg = m_listMsg.front().msg;
    m_listMsg.front().job.Detach();  // the caller's now
    m_listMsg.pop_front();
    return m_mapSessionPtrs.count(pMsg->pSession) != 0;
}

void CQIMSSManager::PushMsg(const SessionMsg& msg) {
    CAutoLock lock(&m_lock);
    m_listMsg.push_back({msg, IJobPtr::Share(msg.pJob)});
}

void CQIMSSManager::AddEventHook(IEventHook* pHook) {
    if (pHook == nullptr) return;
    std::vector<ISessionPtr> sessions;
    {
        CAutoLock lock(&m_lock);
        for (IEventHook* p : m_arrHooks) {
            if (p == pHook) return;
        }
        m_arrHooks.push_back(pHook);
    }
    sessions = TakeSessions();
    for (ISessionPtr& pSession : sessions) {
        pSession->AddSessionEventHook(pHook);
        pSession.Reset();
    }
}

void CQIMSSManager::DelEventHook(IEventHook* pHook) {
    if (pHook == nullptr) return;
    std::vector<ISessionPtr> sessions = TakeSessions();
    for (ISessionPtr& pSession : sessions) {
        pSession->DelSessionEventHook(pHook);
        pSession.Reset();
    }
    CAutoLock lock(&m_lock);
    for (auto it = m_arrHooks.begin(); it != m_arrHooks.end(); ++it) {
        if (*it == pHook) {
            m_arrHooks.erase(it);
            break;
        }
    }
}

void CQIMSSManager::PurgeEventHook(IEventHook* pHook) {
    if (pHook == nullptr) return;
    std::vector<CQIMSessionPtr> live;
    {
        CAutoLock lock(&m_lock);
        for (auto it = m_arrHooks.begin(); it != m_arrHooks.end(); ++it) {
            if (*it == pHook) {
                m_arrHooks.erase(it);
                break;
            }
        }
        live = TakeLive();
    }
    for (CQIMSessionPtr& pSession : live) {
        pSession->DelSessionEventHook(pHook);
        pSession.Reset();
    }
}

void CQIMSSManager::OnSessionBorn(CQIMSession* pSession) {
    CAutoLock lock(&m_lock);
    m_setLive.insert(pSession);
}

void CQIMSSManager::OnSessionGone(CQIMSession* pSession) {
    CAutoLock lock(&m_lock);
    m_setLive.erase(pSession);
}

void CQIMSSManager::SetExiting() {
    m_bExiting.store(true);
    // Deliveries that passed the flag before it was set finish first.
    const int nOwn = tl_nDelivering;
    while (m_nDelivering.load() > nOwn)
        std::this_thread::yield();
}

void CQIMSSManager::JobNotify(void* pUserValue) {
    static_cast<CQIMSSManager*>(pUserValue)->OnJobNotify();
}

void CQIMSSManager::OnJobNotify() {
    // Counted before the flag is read: SetExiting waits for every delivery
    // that read it unset.
    m_nDelivering.fetch_add(1);
    ++tl_nDelivering;
    struct Done {
        CQIMSSManager* p;
        ~Done() {
            --tl_nDelivering;
            p->m_nDelivering.fetch_sub(1);
        }
    } done{this};
    if (IsExiting() || m_pJobQueue == nullptr) return;
    int nLastError = 0;
    IJobPtr job = IJobPtr::Adopt(m_pJobQueue->GetQueuedCompletionJob(kNotifyWaitMs, &nLastError));
    qim::verav::IJob* pIJob = job.Get();
    XLOG(XLOG_INFO, 0, "MSG pIJob =%p,dwLastError=%d", static_cast<void*>(pIJob), nLastError);
    if (pIJob == nullptr) return;
    qim::verav::IClient* pClient = nullptr;
    const char* pszClass = nullptr;
    pIJob->Get("Client", &pClient);
    pIJob->Get("ObjClsName", &pszClass);
    if (pszClass == nullptr) pszClass = "";
    CQIMSessionPtr pSession = TakeSessionByClient(pClient);
    if (std::strcmp(pszClass, "CTAJob_Time") != 0) {
        XLOG(XLOG_INFO, 0, "MSG QIMSession=%p;Client=%p;ObjClsName=%s",
             static_cast<void*>(pSession.Get()), static_cast<void*>(pClient), pszClass);
    }
    int nErrType = 0, nErrCode = 0;
    const char* pszErrInfo = nullptr;
    pIJob->Get("ErrType", &nErrType);
    pIJob->Get("ErrCode", &nErrCode);
    pIJob->Get("ErrInfo", &pszErrInfo);
    if (nErrType != 0 || nErrCode != 0) {
        XLOG(XLOG_ERROR, 0,
             "JobError QIMSession=%p;Client=%p;pIJob=%p;ObjClsName=%s,ErrType=%d,ErrCode=%d,"
             "ErrInfo=%s",
             static_cast<void*>(pSession.Get()), static_cast<void*>(pClient),
             static_cast<void*>(pIJob), pszClass, nErrType, nErrCode,
             pszErrInfo != nullptr ? pszErrInfo : "");
    }
    // A link that comes up after its session quit (its open was under way
    // then) has nobody left to close it: it is closed here.
    if (IsOpenJob(pszClass) && nErrType == 0 && pClient != nullptr && m_pEngine != nullptr &&
        (pSession == nullptr || pSession->IsExit())) {
        XLOG(XLOG_NOTICE, 0, "MSG link of a quit session closed Client=%p",
             static_cast<void*>(pClient));
        if (const IJobPtr pClose = IJobPtr::Adopt(
                m_pEngine->CreateJob(pClient, "CTAJob_CloseEx", 0, 0, nullptr, m_pJobQueue.Get())))
            pClose->Execute();
    }
    if (pSession != nullptr) pSession->OnJobEvent(pIJob);
    job.Reset();
    pSession.Reset();
}

void CQIMSSManager::ReadNetworkStatus(int* pnType, char* pszName) {
    *pnType = 1;
    pszName[0] = '\0';
    if (m_pCore != nullptr)
        m_pCore->GetOpt("GetNetworkStatus", pnType, pszName, static_cast<int>(kNetNameSize));
    if (pszName[0] == '\0') clibSafeSprintf(pszName, kNetNameSize, "%s", kDefaultNetName);
}

int CQIMSSManager::GetBestHost(int nClusterID, int* pnHostID, bool bPreferOther) {
    int nType = 1;
    char szName[kNetNameSize];
    ReadNetworkStatus(&nType, szName);
    if (nType == 0) nType = 1;
    XLOG(XLOG_INFO, 0, "NetworkStatus NetType=%d, NetName=%s", nType, szName);
    const int64_t tNow = WallNow();
    CAutoLock lock(&m_lock);
    const SBestHostInfo* pFresh = nullptr;
    const SBestHostInfo* pStale = nullptr;
    const SBestHostInfo* pSameType = nullptr;
    const SBestHostInfo* pOtherType = nullptr;
    const SBestHostInfo* pRecent = nullptr;
    // The newest of a kind: the larger time wins, the earlier record on a tie.
    auto newer = [](const SBestHostInfo* pOld, const SBestHostInfo& rec) {
        return pOld == nullptr || rec.FindTime > pOld->FindTime;
    };
    for (const SBestHostInfo& rec : m_arrBestHost) {
        if (rec.ClusterID != nClusterID) continue;
        bool bExact = rec.NetStatus == nType && std::strcmp(rec.NetName, szName) == 0;
        bool bFresh = bExact && tNow - rec.FindTime < kBestHostFreshSeconds;
        if (bExact) {
            if (bFresh) {
                pFresh = &rec;
            } else {
                pStale = &rec;
            }
        } else if (rec.NetStatus == nType) {
            if (newer(pSameType, rec)) pSameType = &rec;
        } else if (newer(pOtherType, rec)) {
            pOtherType = &rec;
        }
        if (!bFresh && newer(pRecent, rec)) pRecent = &rec;
        if (bExact && !bPreferOther) break;
    }
    auto answer = [&](const SBestHostInfo* pRec, const char* pszFormat, int nResult) {
        *pnHostID = pRec->HostID;
        XLOG(XLOG_INFO, 0, pszFormat, pRec->ClusterID, pRec->NetStatus, pRec->NetName, pRec->HostID,
             static_cast<int>(pRec->FindTime));
        return nResult;
    };
    if (bPreferOther && pRecent != nullptr) {
        return answer(
            pRecent,
            "[BestHost] "
            "\xbb\xf1\xc8\xa1\xd7\xee\xbd\xfc\xc1\xb4\xbd\xd3\xd6\xf7\xd5\xbe\xd0\xc5\xcf\xa2("
            "ClusterID=%d,NetStatus=%d,NetName=%s,"  // [BestHost]
                                                     // 获取最近链接主站信息(ClusterID=%d,NetStatus=%d,NetName=%s,
            "HostID=%d,FindTime=%d)",
            kBestHostRecent);
    }
    if (pFresh != nullptr) {
        return answer(
            pFresh,
            "[BestHost] "
            "\xbb\xf1\xc8\xa1\xd7\xee\xd3\xc5\xd6\xf7\xd5\xbe\xd0\xc5\xcf\xa2(ClusterID=%d,"
            "NetStatus=%d,NetName=%s,HostID=%d,"  // [BestHost]
                                                  // 获取最优主站信息(ClusterID=%d,NetStatus=%d,NetName=%s,HostID=%d,
            "FindTime=%d)",
            kBestHostFresh);
    }
    if (pStale != nullptr) {
        return answer(
            pStale,
            "[BestHost] "
            "\xbb\xf1\xc8\xa1\xd7\xee\xd3\xc5\xb3\xac\xca\xb1\xd6\xf7\xd5\xbe\xd0\xc5\xcf\xa2("
            "ClusterID=%d,NetStatus=%d,NetName=%s,"  // [BestHost]
                                                     // 获取最优超时主站信息(ClusterID=%d,NetStatus=%d,NetName=%s,
            "HostID=%d,FindTime=%d)",
            kBestHostStale);
    }
    if (pSameType != nullptr) {
        return answer(
            pSameType,
            "[BestHost] "
            "\xbb\xf1\xc8\xa1\xcd\xac\xc0\xe0\xd0\xcd\xcd\xf8\xc2\xe7\xd7\xee\xd3\xc5\xd6\xf7\xd5"
            "\xbe\xd0\xc5\xcf\xa2(ClusterID=%d,NetStatus=%d,NetName=%s,"  // [BestHost]
                                                                          // 获取同类型网络最优主站信息(ClusterID=%d,NetStatus=%d,NetName=%s,
            "HostID=%d,FindTime=%d)",
            kBestHostSameType);
    }
    if (pOtherType != nullptr) {
        return answer(
            pOtherType,
            "[BestHost] "
            "\xbb\xf1\xc8\xa1\xcd\xa8\xbf\xe7\xc2\xe7\xd7\xee\xd3\xc5\xd6\xf7\xd5\xbe\xd0\xc5\xcf"
            "\xa2(ClusterID=%d,NetStatus=%d,NetName=%s,"  // [BestHost]
                                                          // 获取通跨络最优主站信息(ClusterID=%d,NetStatus=%d,NetName=%s,
            "HostID=%d,FindTime=%d)",
            kBestHostOtherType);
    }
    XLOG(XLOG_INFO, 0,
         "[BestHost] "
         "\xc3\xbb\xd3\xd0\xbb\xf1\xc8\xa1\xd7\xee\xd3\xc5\xd5\xbe\xb5\xe3(ClusterID=%d,HostID=%d,"
         "Post=%d)",
         nClusterID,  // [BestHost] 没有获取最优站点(ClusterID=%d,HostID=%d,Post=%d)
         *pnHostID, -1);
    return kBestHostNone;
}

void CQIMSSManager::SetBestHost(int nClusterID, int nHostID) {
    int nType = 1;
    char szName[kNetNameSize];
    ReadNetworkStatus(&nType, szName);
    const int64_t tNow = WallNow();
    ILocalCfg* pILocalCfgInfo = OpenDataCache();
    CORE_VERIFY(pILocalCfgInfo != NULL);
    CAutoLock lock(&m_lock);
    for (size_t i = 0; i < m_arrBestHost.size(); ++i) {
        SBestHostInfo& rec = m_arrBestHost[i];
        if (rec.ClusterID != nClusterID || rec.NetStatus != nType ||
            std::strcmp(rec.NetName, szName) != 0) {
            continue;
        }
        rec.HostID = nHostID;
        rec.FindTime = tNow;
        XLOG(
            XLOG_INFO, 0,
            "[BestHost] "
            "\xd0\xde\xb8\xc4\xd7\xee\xd3\xc5\xd6\xf7\xd5\xbe\xd0\xc5\xcf\xa2(ClusterID=%d,"
            "NetStatus=%d,NetName=%s,HostID=%d,"  // [BestHost]
                                                  // 修改最优主站信息(ClusterID=%d,NetStatus=%d,NetName=%s,HostID=%d,
            "FindTime=%d)",
            rec.ClusterID, rec.NetStatus, rec.NetName, rec.HostID, static_cast<int>(tNow));
        if (pILocalCfgInfo != nullptr) {
            const int nRow = static_cast<int>(i);
            pILocalCfgInfo->SetInt(kBestHostKey, "3", nHostID, nRow, TRUE);
            pILocalCfgInfo->SetInt(kBestHostKey, "4", static_cast<int>(tNow), nRow, TRUE);
        }
        return;
    }
    SBestHostInfo rec{};
    rec.ClusterID = nClusterID;
    rec.NetStatus = nType;
    clibSafeSprintf(rec.NetName, sizeof(rec.NetName), "%s", szName);
    rec.HostID = nHostID;
    rec.FindTime = tNow;
    const int nRow = static_cast<int>(m_arrBestHost.size());
    m_arrBestHost.push_back(rec);
    if (pILocalCfgInfo != nullptr) {
        pILocalCfgInfo->SetInt(kBestHostKey, "0", nClusterID, nRow, FALSE);
        pILocalCfgInfo->SetInt(kBestHostKey, "1", nType, nRow, FALSE);
        pILocalCfgInfo->SetString(kBestHostKey, "2", szName, nRow, FALSE);
        pILocalCfgInfo->SetInt(kBestHostKey, "3", nHostID, nRow, FALSE);
        pILocalCfgInfo->SetInt(kBestHostKey, "4", static_cast<int>(tNow), nRow, TRUE);
    }
    XLOG(
        XLOG_INFO, 0,
        "[BestHost] "
        "\xcc\xed\xbc\xd3\xd7\xee\xd3\xc5\xd6\xf7\xd5\xbe\xd0\xc5\xcf\xa2(ClusterID=%d,NetStatus=%"
        "d,NetName=%s,HostID=%d,"  // [BestHost]
                                   // 添加最优主站信息(ClusterID=%d,NetStatus=%d,NetName=%s,HostID=%d,
        "FindTime=%d)",
        nClusterID, nType, szName, nHostID, static_cast<int>(tNow));
}

std::vector<SBestHostInfo> CQIMSSManager::GetBestHosts() {
    CAutoLock lock(&m_lock);
    return m_arrBestHost;
}

}  // namespace qim::mobile
