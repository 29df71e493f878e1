// CQIMSession: its transition table and handlers, its public operations and
// options, the road of a job through the hooks to the engine and of a
// finished job back into the message lists. Connecting, host choice and the
// timer are in QIMSessionConnect.cpp.
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "SessionManager/JobFields.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/Clock.h"

namespace qim::mobile {

using qim::verav::IJob;

namespace {

constexpr int kTimeoutErrType = 7;
constexpr int kTimeoutErrCode = 10001;
constexpr int kRefusedErrType = 100;
constexpr int kRefusedErrCode = 20000;
constexpr char kRefusedText[] =
    "\xcf\xb5\xcd\xb3\xd6\xd8\xc1\xac\xd6\xd0,\xc7\xeb\xc9\xd4\xba\xf3!";  // 系统重连中,请稍后!

#define H(name) static_cast<PFN_TRANSITION>(&CQIMSession::name)
// clang-format off
const STransitionRow kSessionTable[] = {
    {E_CloseCpl, SS_Closed, nullptr, kRowRepeat, {}, 0},
    {E_Create, SS_Closed, H(OnCreate), kRowOnce, {}, 0},
    {E_Connect, SS_Closed, H(OnPass), kRowOnce, {{0, E_Connect, SS_Connecting}}, 1},
    {E_Exit, SS_Closed, H(GeneralCL), kRowRepeat, {{0, E_Exit, SS_Exiting}}, 1},
    {E_DisCon, SS_Closed, H(GeneralCL), kRowRepeat, {}, 0},
    {E_CloseCpl, SS_Logining, nullptr, kRowRepeat, {}, 0},
    {E_Close, SS_Logining, H(DisConnect), kRowOnce, {{0, E_CloseCpl, SS_Closed}}, 1},
    {E_LoginCommit, SS_Logining, H(GeneralCL), kRowOnce, {{0, E_LoginSuccess, SS_Working}}, 1},
    {E_LoginAbort, SS_Logining, H(DisConnect), kRowOnce, {{0, E_CloseCpl, SS_Closed}}, 1},
    {E_Exit, SS_Logining, H(DisConnect), kRowOnce, {{0, E_CloseCpl, SS_Exiting}}, 1},
    {E_DisCon, SS_Logining, H(GeneralCL), kRowRepeat, {{0, E_CloseCpl, SS_Closed}}, 1},
    {E_Connected, SS_Logining, H(InNotify), kRowRepeat, {}, 0},
    {E_Send, SS_Logining, H(InExecute), kRowRepeat, {}, 0},
    {E_JobAns, SS_Logining, H(RevcJob), kRowRepeat, {}, 0},
    {E_ChangeHost, SS_Logining, H(DisConnect), kRowOnce, {{0, E_CloseCpl, SS_Connecting}}, 1},
    {E_CloseCpl, SS_Connecting, nullptr, kRowRepeat, {}, 0},
    {E_ReConnect, SS_Connecting, H(ConnectIn), kRowRepeat,
     {{0, E_CloseCpl, SS_Connecting}, {1, E_CloseCpl, SS_Dormant}}, 2},
    {E_OpenCpl, SS_Connecting, H(ConnCpl), kRowRepeat,
     {{0, E_Connected, SS_Logining}, {1, E_ReConnect, SS_Connecting},
      {2, E_CloseCpl, SS_Connecting}}, 3},
    {E_Send, SS_Connecting, H(InExecute), kRowQueueable, {}, 0},
    {E_Exit, SS_Connecting, H(DisConnect), kRowOnce,
     {{0, E_CloseCpl, SS_Exiting}, {1, E_Exit, SS_Exiting}}, 2},
    {E_JobAns, SS_Connecting, H(RevcJob), kRowQueueable, {}, 0},
    {E_Close, SS_Connecting, H(DisConnect), kRowOnce, {{0, E_CloseCpl, SS_Closed}}, 1},
    {E_DisCon, SS_Connecting, H(ConnectIn), kRowRepeat,
     {{0, E_CloseCpl, SS_Connecting}, {1, E_CloseCpl, SS_Dormant}}, 2},
    {E_ChangeHost, SS_Connecting, H(DisConnect), kRowOnce, {{0, E_CloseCpl, SS_Connecting}}, 1},
    {E_Connect, SS_Connecting, H(ConnectIn), kRowOnce, {{0, E_CloseCpl, SS_Connecting}}, 1},
    {E_CloseCpl, SS_Working, nullptr, kRowRepeat, {}, 0},
    {E_Exit, SS_Working, H(DisConnect), kRowOnce, {{0, E_CloseCpl, SS_Exiting}}, 1},
    {E_ExitStart, SS_Working, H(OnPass), kRowRepeat, {{0, E_ExitStart, SS_Exiting}}, 1},
    {E_DisCon, SS_Working, H(ConnectIn), kRowOnce, {{0, E_CloseCpl, SS_Connecting}}, 1},
    {E_Send, SS_Working, H(InExecute), kRowQueueable, {}, 0},
    {E_PreRunSend, SS_Working, H(InExecute), kRowQueueable, {}, 0},
    {E_JobAns, SS_Working, H(RevcJob), kRowQueueable, {}, 0},
    {E_Push, SS_Working, H(RevcJob), kRowQueueable, {}, 0},
    {E_Kickout, SS_Working, H(DisConnect), kRowOnce, {{0, E_CloseCpl, SS_Closed}}, 1},
    {E_TimeOutDisCon, SS_Working, H(DisConnect), kRowOnce, {{0, E_CloseCpl, SS_Dormant}}, 1},
    {E_ChangeHost, SS_Working, H(DisConnect), kRowQueueable, {{0, E_CloseCpl, SS_Working}}, 1},
    {E_LoginSuccess, SS_Working, H(OnSessionLoginSuccess), kRowOnce,
     {{0, E_CloseCpl, SS_Working}}, 1},
    {E_CloseCpl, SS_Dormant, nullptr, kRowRepeat, {}, 0},
    {E_Exit, SS_Dormant, H(GeneralCL), kRowOnce, {{0, E_Exit, SS_Exiting}}, 1},
    {E_ExitStart, SS_Dormant, H(GeneralCL), kRowOnce, {{0, E_Exit, SS_Exiting}}, 1},
    {E_Active, SS_Dormant, H(ConnectIn), kRowOnce, {{0, E_CloseCpl, SS_Connecting}}, 1},
    {E_Connect, SS_Dormant, H(ConnectIn), kRowOnce, {{0, E_CloseCpl, SS_Connecting}}, 1},
    {E_ChangeHost, SS_Dormant, H(ConnectIn), kRowOnce, {{0, E_CloseCpl, SS_Connecting}}, 1},
    {E_JobAns, SS_Dormant, H(RevcJob), kRowQueueable, {}, 0},
    {E_OpenCpl, SS_Dormant, H(ConnCpl), kRowRepeat,
     {{0, E_Connected, SS_Logining}, {1, E_ReConnect, SS_Connecting},
      {2, E_CloseCpl, SS_Connecting}}, 3},
    {E_DisCon, SS_Dormant, H(GeneralCL), kRowRepeat, {}, 0},
    {E_CloseCpl, SS_Exiting, nullptr, kRowRepeat, {}, 0},
    {E_ExitComplete, SS_Exiting, H(DisConnect), kRowOnce, {}, 0},
    {E_ExitStart, SS_Exiting, H(InExitStart), kRowOnce, {}, 0},
    {E_Send, SS_Exiting, H(InExecute), kRowRepeat, {}, 0},
    {E_JobAns, SS_Exiting, H(RevcJob), kRowQueueable, {}, 0},
    {E_DisCon, SS_Exiting, H(GeneralCL), kRowOnce, {{0, E_Exit, SS_Exiting}}, 1},
    {E_Exit, SS_Exiting, H(InExit), kRowOnce, {}, 0},
};
// clang-format on
constexpr WORD kSessionRows = sizeof(kSessionTable) / sizeof(kSessionTable[0]);
static_assert(kSessionRows == 53, "the session's table has 53 rows");

const PFN_TRANSITION kHandlers[] = {
    H(OnCreate),    H(OnPass),    H(GeneralCL), H(DisConnect),
    H(InNotify),    H(InExecute), H(RevcJob),   H(OnSessionLoginSuccess),
    H(InExitStart), H(InExit),    H(ConnectIn), H(ConnCpl),
};
#undef H

// Whether the row of this event in this state moves the machine to another
// state when its handler succeeds (once its close or open is under way).
bool LeavesStateOnSuccess(int nEvent, int nState) {
    for (const STransitionRow& row : kSessionTable) {
        if (row.nEvent != nEvent || row.nState != nState) continue;
        for (int i = 0; i < row.nNextCount; ++i)
            if (row.aNext[i].nResult == 0) return row.aNext[i].nNextState != nState;
        return false;
    }
    return false;
}

const char* JobClass(IJob* pJob) {
    const char* psz = nullptr;
    if (pJob != nullptr) pJob->Get("ObjClsName", &psz);
    return psz != nullptr ? psz : "";
}

void CopyText(char* pszOut, size_t nSize, const char* pszText) {
    clibSafeSprintf(pszOut, static_cast<int>(nSize), "%s", pszText != nullptr ? pszText : "");
}

// The job that the send handler last executed on this thread. SendJob reads
// it to tell a job that went out from one the machine turned away: another
// thread (a kick-out, a lost link) may move the machine while the handler
// runs, and the machine then reports no transition for a job that was sent.
thread_local const IJob* tl_pExecuted = nullptr;

// A walk over a hook snapshot; each hook's result until the first 1.
struct HookWalkDepth {
    HookWalkDepth() { ++Depth(); }
    ~HookWalkDepth() { --Depth(); }
    static int& Depth() {
        thread_local int tl_nDepth = 0;
        return tl_nDepth;
    }
};

}  // namespace

int64_t CQIMSession::Now() {
    return platform::CurrentClock().WallSeconds();
}

CQIMSession::CQIMSession(CQIMSSManager* pManager, const char* pszName, IAppCore* pCore)
    : m_pManager(pManager), m_pCore(pCore) {
    clibInitCriticalSection(TRUE, &m_lock);
    clibInitCriticalSection(TRUE, &m_notifyLock);
    std::memset(&m_clientInfo, 0, sizeof(m_clientInfo));
    CopyText(m_clientInfo.szClientName, sizeof(m_clientInfo.szClientName), "Client");
    CopyText(m_clientInfo.szBuildName, sizeof(m_clientInfo.szBuildName), "Client.v1");
    m_clientInfo.nClientType = 37;
    CopyText(m_clientInfo.szVersion, sizeof(m_clientInfo.szVersion), "1.0.0");
    m_clientInfo.nInfo1 = 1234;
    m_clientInfo.nInfo2 = 1;
    m_clientInfo.nInfo3 = 2;
    m_clientInfo.nInfo4 = 1;
    m_clientInfo.nInfo5 = 2;
    CopyText(m_clientInfo.szProduct, sizeof(m_clientInfo.szProduct), "QIM");
    CopyText(m_szSessionName, sizeof(m_szSessionName), pszName);
    m_pEngine = pManager != nullptr ? pManager->GetEngine() : nullptr;
    m_tLastExecTime = Now();
    m_tLastConnFail = m_tLastExecTime;
    if (pManager != nullptr) pManager->OnSessionBorn(this);
}

CQIMSession::~CQIMSession() {
    CQIMSSManager* pManager = nullptr;
    {
        CAutoLock lock(&m_lock);
        pManager = m_pManager;
        m_pManager = nullptr;
    }
    if (pManager != nullptr) pManager->OnSessionGone(this);
    m_listMsg.clear();
    m_arrHeld.clear();
    IClientPtr::Adopt(m_pClient.exchange(nullptr)).Reset();
    XLOG(XLOG_INFO, 0, "~CQIMSession Session=%p,Client=%p", static_cast<void*>(this), nullptr);
    DeleteCriticalSection(&m_notifyLock);
    DeleteCriticalSection(&m_lock);
}

int CQIMSession::AddRef() {
    return m_nRef.fetch_add(1) + 1;
}

int CQIMSession::Release() {
    int n = m_nRef.fetch_sub(1) - 1;
    if (n == 0) delete this;
    return n;
}

bool CQIMSession::TryAddRef() {
    int n = m_nRef.load();
    while (n > 0) {
        if (m_nRef.compare_exchange_weak(n, n + 1)) return true;
    }
    return false;
}

void CQIMSession::SetLeaveSentHook(void (*pfnHook)(CQIMSession*, void*), void* pValue) {
    CAutoLock lock(&m_lock);
    m_pfnLeaveSent = pfnHook;
    m_pLeaveSentValue = pValue;
}

void CQIMSession::SetSendHook(void (*pfnHook)(CQIMSession*, void*), void* pValue) {
    CAutoLock lock(&m_lock);
    m_pfnSend = pfnHook;
    m_pSendValue = pValue;
}

void CQIMSession::ExecuteTransitionJob(IJob* pJob, int nEvent, int nState) {
    // Marked before the job goes out: its completion may come back on an
    // engine thread at once.
    const bool bLeaving = LeavesStateOnSuccess(nEvent, nState);
    void (*pfnSent)(CQIMSession*, void*) = nullptr;
    void* pSentValue = nullptr;
    if (bLeaving) {
        CAutoLock lock(&m_lock);
        m_nLeavingState = nState;
        pfnSent = m_pfnLeaveSent;
        pSentValue = m_pLeaveSentValue;
    }
    pJob->Execute();
    if (pfnSent != nullptr) pfnSent(this, pSentValue);
}

CQIMSSManager* CQIMSession::Manager() {
    CAutoLock lock(&m_lock);
    return m_pManager;
}

ISessionManager* CQIMSession::GetManager() {
    return Manager();
}

qim::verav::IEngine* CQIMSession::GetEngine() {
    CAutoLock lock(&m_lock);
    return m_pEngine;
}

qim::verav::IClient* CQIMSession::GetNetClient() {
    return m_pClient.load();
}

void CQIMSession::DetachManager() {
    qim::verav::IClient* pClient = nullptr;
    {
        CAutoLock lock(&m_lock);
        m_pManager = nullptr;
        m_pEngine = nullptr;
        m_bExit = true;
        m_bConned = false;
        m_bLoginOK = false;
        pClient = m_pClient.exchange(nullptr);
    }
    SetMsgNotify(nullptr);
    IClientPtr::Adopt(pClient).Reset();
}

TClibStr CQIMSession::GetLocalIp() {
    CAutoLock lock(&m_lock);
    return TClibStr(m_szEthernetIp);
}

TClibStr CQIMSession::GetInternetIp() {
    CAutoLock lock(&m_lock);
    return TClibStr(m_szInternetIp);
}

bool CQIMSession::IsLoginOK() {
    CAutoLock lock(&m_lock);
    return m_bLoginOK;
}

bool CQIMSession::IsLogined() {
    CAutoLock lock(&m_lock);
    return m_bLogined;
}

bool CQIMSession::IsConnected() {
    CAutoLock lock(&m_lock);
    return m_bConned;
}

bool CQIMSession::IsConnedOnce() {
    CAutoLock lock(&m_lock);
    return m_bConnedOnce;
}

bool CQIMSession::IsExit() {
    CAutoLock lock(&m_lock);
    return m_bExit;
}

// ---- The machine ----------------------------------------------------------

int CQIMSession::PostEvent(int nEvent, IJob* pJob) {
    int nResult = ProcessEvent(nEvent, pJob);
    std::vector<std::pair<int, IJobPtr>> held;
    {
        CAutoLock lock(&m_lock);
        if (m_bExitPending) m_bExit = true;
        if (m_nLeavingState != -1 && GetCurrentState() != m_nLeavingState) {
            m_nLeavingState = -1;
            held.swap(m_arrHeld);
        }
    }
    for (auto& entry : held) {
        PostEvent(entry.first, entry.second.Get());
        entry.second.Reset();
    }
    return nResult;
}

int CQIMSession::OnTransition(PFN_TRANSITION pfnHandler, int nEvent, int nState, void* pJob) {
    for (PFN_TRANSITION pfn : kHandlers) {
        if (pfn == pfnHandler) return (this->*pfnHandler)(nEvent, nState, pJob);
    }
    return 1;
}

void CQIMSession::OnJobEvent(IJob* pJob) {
    const char* pszClass = JobClass(pJob);
    int nEvent = E_JobAns;
    if (std::strcmp(pszClass, "CTAJob_Time") == 0) {
        nEvent = E_Timer;
    } else if (IsOpenJob(pszClass)) {
        nEvent = E_OpenCpl;
    } else if (std::strcmp(pszClass, "CTAJob_Closed") == 0) {
        nEvent = E_DisCon;
    } else if (std::strcmp(pszClass, "CTAJob_CloseEx") == 0 ||
               std::strcmp(pszClass, "CTAJob_Close") == 0) {
        nEvent = E_CloseCpl;
    } else if (std::strncmp(pszClass, "CTAJob_PushingX7By", 18) == 0 &&
               (std::strcmp(pszClass + 18, "Route") == 0 ||
                std::strcmp(pszClass + 18, "Roam") == 0 ||
                std::strcmp(pszClass + 18, "Chain") == 0)) {
        nEvent = JobInt(pJob, "PushType") == 102 ? E_Kickout : E_Push;
    }
    const int nState = GetState();
    qim::verav::IClient* pClient = GetNetClient();
    if (nEvent == E_Kickout || nEvent == E_Push) {
        XLOG(XLOG_NOTICE, 0, "Event Push Client=%p;Event=%d;Satte=%d,ObjClsName=%s",
             static_cast<void*>(pClient), nEvent, nState, pszClass);
        pJob->Set("JobType", 5);
    }
    if (nEvent == E_Timer) {
        OnTime(pJob);
        return;
    }
    XLOG(XLOG_INFO, 0, "Event Client=%p;Event=%d;Satte=%d,ObjClsName=%s",
         static_cast<void*>(pClient), nEvent, nState, pszClass);
    if (nEvent == E_DisCon || nEvent == E_OpenCpl) {
        CAutoLock lock(&m_lock);
        if (nEvent == E_DisCon) {
            XLOG(
                XLOG_WARN, 0,
                "[Connect]\xcd\xf8\xc2\xe7\xb6\xcf\xbf\xaa(SessionName=%s,Cluster=%s,HostID=%d);",  // [Connect]网络断开(SessionName=%s,Cluster=%s,HostID=%d);
                m_szSessionName, m_szClusterID, m_nHostID);
        }
        // Our own close or open may be answered before its transition has
        // moved the machine on; the completion waits for the state it was
        // meant for (PostEvent hands it on once the state is left).
        if (m_nLeavingState != -1 && pJob != nullptr && GetCurrentState() == m_nLeavingState) {
            m_arrHeld.emplace_back(nEvent, IJobPtr::Share(pJob));
            XLOG(XLOG_NOTICE, 0, "CQIMSession Completion held Session=%p,Event=%d,State=%d",
                 static_cast<void*>(this), nEvent, m_nLeavingState);
            return;
        }
    }
    PostEvent(nEvent, pJob);
}

// ---- Handlers -------------------------------------------------------------

int CQIMSession::OnCreate(int nEvent, int nState, void* pJob) {
    XLOG(XLOG_INFO, 0, "CQIMSession CreateJob Session=%p,Client=%p,Event=%d,State=%d,Job=%p",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()), nEvent, nState, pJob);
    return 0;
}

int CQIMSession::OnPass(int, int, void*) {
    return 0;
}

int CQIMSession::GeneralCL(int nEvent, int nState, void* pVoidJob) {
    auto* pJob = static_cast<IJob*>(pVoidJob);
    bool bStartTimer = false;
    int nTimerSeconds = 0;
    {
        CAutoLock lock(&m_lock);
        if (m_bExit) return 0;
        if (nEvent == E_Exit || nEvent == E_DisCon) m_bLoginOK = false;
        if (nEvent == E_LoginCommit && !m_bTimerStarted) {
            m_bTimerStarted = true;
            bStartTimer = true;
            nTimerSeconds = m_nTimerSeconds;
        }
    }
    if (bStartTimer) {
        XLOG(XLOG_INFO, 0,
             "CQIMSession GeneralCL RunTimeJob Session=%p,Client=%p,Event=%d,State=%d,Job=%p",
             static_cast<void*>(this), static_cast<void*>(GetNetClient()), nEvent, nState,
             pVoidJob);
        if (const IJobPtr pTimer = IJobPtr::Adopt(CreateJob("CTAJob_Time", 0, nState))) {
            pTimer->Set("Time", nTimerSeconds);
            pTimer->Execute();
        }
    }
    if (nEvent == E_DisCon) {
        if (nState == SS_Closed && pJob != nullptr) {
            CAutoLock lock(&m_lock);
            XLOG(
                XLOG_ERROR, 0,
                "[Connect]\xc1\xac\xbd\xd3\xb7\xfe\xce\xf1\xc6\xf7\xca\xa7\xb0\xdc E_DisCon "
                "Client=%p ClusterID=%s;\xb3\xf5\xca\xbc\xb9\xfd\xb3\xcc\xb6\xcf\xbf\xaa",  // [Connect]连接服务器失败
                                                                                            // E_DisCon
                                                                                            // Client=%p
                                                                                            // ClusterID=%s;初始过程断开
                static_cast<void*>(GetNetClient()), m_szClusterID);
            pJob->Set("JobType", 1);
        }
        // A dormant session hears of the link it closed itself (its idle
        // close) while that close is still pending or the next link is being
        // opened for jobs parked meanwhile: those jobs wait for the new link
        // rather than fail on the closed one.
        bool bNextLinkAsked = false;
        {
            CAutoLock lock(&m_lock);
            bNextLinkAsked = nState == SS_Dormant && (m_bClosePending || m_bOpenPending);
        }
        DisconnectNotify(pJob, !bNextLinkAsked);
        CAutoLock lock(&m_lock);
        m_bConned = false;
        m_bLoginOK = false;
        m_bClosePending = false;
    }
    return 0;
}

void CQIMSession::DisconnectNotify(IJob* pJob, bool bRunParked) {
    uint16_t wReConTimes = 0;
    {
        CAutoLock lock(&m_lock);
        if (m_bBGSession) return;
        wReConTimes = m_wReConTimes;
    }
    if (bRunParked) RunQueuedEventsAs(SS_Working);
    if (pJob == nullptr) return;
    pJob->Set("JobType", GetState());
    {
        CAutoLock lock(&m_lock);
        XLOG(
            XLOG_WARN, 0,
            "[Connect]\xc1\xac\xbd\xd3\xb7\xfe\xce\xf1\xc6\xf7\xca\xa7\xb0\xdc E_DisCon "
            "Client=%p;ClusterID=%s,SessionName=%s \xd6\xd8\xc1\xac\xb4\xce\xca\xfd=%d,"  // [Connect]连接服务器失败
                                                                                          // E_DisCon
                                                                                          // Client=%p;ClusterID=%s,SessionName=%s
                                                                                          // 重连次数=%d,
            "dwJobType=%d",
            static_cast<void*>(GetNetClient()), m_szClusterID, m_szSessionName, wReConTimes, 0);
    }
    PostMsgOf(SMK_Disconnected, pJob);
}

int CQIMSession::DisConnect(int nEvent, int nState, void* pVoidJob) {
    auto* pJob = static_cast<IJob*>(pVoidJob);
    {
        CAutoLock lock(&m_lock);
        XLOG(XLOG_NOTICE, 0,
             "CQIMSession DisConnect Session=%p,Client=%p,Event=%d,State=%d,Job=%p,bConned=%d,"
             "bClosePending=%d",
             static_cast<void*>(this), static_cast<void*>(GetNetClient()), nEvent, nState, pVoidJob,
             m_bConned ? 1 : 0, m_bClosePending ? 1 : 0);
    }
    if (nEvent == E_Kickout) PostMsgOf(SMK_Kickout, pJob);
    {
        CAutoLock lock(&m_lock);
        if (!m_bConned || m_bClosePending) return 1;
        XLOG(XLOG_NOTICE, 0,
             "CQIMSession DisConnect CTAJob_CloseEx Session=%p,Client=%p,Event=%d,State=%d,Job=%p,"
             "bConned=%d,bClosePending=%d",
             static_cast<void*>(this), static_cast<void*>(GetNetClient()), nEvent, nState, pVoidJob,
             m_bConned ? 1 : 0, m_bClosePending ? 1 : 0);
        m_bClosePending = true;
    }
    {
        const IJobPtr pClose = IJobPtr::Adopt(CreateJob("CTAJob_CloseEx", 0, nState));
        if (pClose == nullptr) return 1;
        ExecuteTransitionJob(pClose.Get(), nEvent, nState);
    }
    CAutoLock lock(&m_lock);
    m_wReConTimes = 0;
    return 0;
}

int CQIMSession::InNotify(int nEvent, int nState, void* pVoidJob) {
    XLOG(XLOG_INFO, 0, "CQIMSession InNotify Session=%p,Client=%p,Event=%d,State=%d,Job=%p",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()), nEvent, nState, pVoidJob);
    if (nEvent == 8 || nEvent == 9 || nEvent == 15 || nEvent == 18 || nEvent == 20) {
        XLOG(XLOG_NOTICE, 0, "CQIMSession InNotify Session=%p,Client=%p,Event=%d,State=%d,Job=%p",
             static_cast<void*>(this), static_cast<void*>(GetNetClient()), nEvent, nState,
             pVoidJob);
    }
    bool bLogined = IsLogined();
    PostMsgOf(bLogined ? SMK_Reconnected : SMK_Connected, static_cast<IJob*>(pVoidJob));
    return 0;
}

int CQIMSession::InExecute(int nEvent, int nState, void* pVoidJob) {
    auto* pJob = static_cast<IJob*>(pVoidJob);
    void (*pfnSend)(CQIMSession*, void*) = nullptr;
    void* pSendValue = nullptr;
    {
        CAutoLock lock(&m_lock);
        m_tLastExecTime = Now();
        pfnSend = m_pfnSend;
        pSendValue = m_pSendValue;
    }
    XLOG(XLOG_INFO, 0, "CQIMSession InExecute Session=%p,Client=%p,Event=%d,State=%d,Job=%p",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()), nEvent, nState, pVoidJob);
    if (pJob == nullptr) return 0;
    // The reference taken when it was parked goes when the job has run.
    IJobPtr parked = nEvent == E_PreRunSend ? IJobPtr::Adopt(pJob) : IJobPtr();
    pJob->Execute();
    if (nEvent == E_Send) {
        tl_pExecuted = pJob;
        if (pfnSend != nullptr) pfnSend(this, pSendValue);
    }
    return 0;
}

int CQIMSession::RevcJob(int nEvent, int nState, void* pVoidJob) {
    XLOG(XLOG_INFO, 0, "CQIMSession RevcJob Session=%p,Client=%p,Event=%d,State=%d,Job=%p",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()), nEvent, nState, pVoidJob);
    PostMsgOf(nEvent, static_cast<IJob*>(pVoidJob));
    return 0;
}

int CQIMSession::OnSessionLoginSuccess(int, int, void*) {
    int nSlot = 0;
    std::vector<IEventHook*> hooks = HookSnapshot(&nSlot);
    for (IEventHook* pHook : hooks) {
        XLOG(XLOG_INFO, 0, "CQIMSession OnSessionLoginSuccess Point=%p,Name=%s",
             static_cast<void*>(pHook), pHook->GetHookName());
        pHook->OnSessionLoginSuccess(this);
    }
    EndHookWalk(nSlot);
    return 0;
}

int CQIMSession::InExitStart(int nEvent, int nState, void* pVoidJob) {
    bool bShortLink = false;
    {
        CAutoLock lock(&m_lock);
        bShortLink = m_bShortLink;
    }
    XLOG(bShortLink ? XLOG_INFO : XLOG_NOTICE, 0,
         "CQIMSession InExitStart Session=%p,Client=%p,Event=%d,State=%d,Job=%p",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()), nEvent, nState, pVoidJob);
    if (const IJobPtr pNull = IJobPtr::Adopt(CreateJob("CTAJob_Null", 0, SS_Exiting))) {
        pNull->Set("ErrType", 0);
        pNull->Set("ErrCode", 0);
        pNull->Set("ErrInfo", "exit start");
        PostMsgOf(SMK_ExitStart, pNull.Get());
    }
    return 0;
}

int CQIMSession::InExit(int nEvent, int nState, void* pVoidJob) {
    bool bShortLink = false;
    {
        CAutoLock lock(&m_lock);
        bShortLink = m_bShortLink;
    }
    XLOG(bShortLink ? XLOG_INFO : XLOG_NOTICE, 0,
         "CQIMSession InExit Session=%p,Client=%p,Event=%d,State=%d,Job=%p",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()), nEvent, nState, pVoidJob);
    bool bLogined = false;
    {
        CAutoLock lock(&m_lock);
        if (m_bExit || m_bClosePending) return 0;
        m_bConnedOnce = false;
        m_bExitPending = true;
        bLogined = m_bLogined;
    }
    if (bLogined) {
        int nSlot = 0;
        std::vector<IEventHook*> hooks = HookSnapshot(&nSlot);
        for (IEventHook* pHook : hooks)
            pHook->OnSessionExit(this);
        EndHookWalk(nSlot);
        if (const IJobPtr pNull = IJobPtr::Adopt(CreateJob("CTAJob_Null", 0, SS_Exiting))) {
            pNull->Set("ErrType", 0);
            pNull->Set("ErrCode", 0);
            pNull->Set("ErrInfo", "exit complete");
            PostMsgOf(SMK_ExitComplete, pNull.Get());
        }
    }
    CAutoLock lock(&m_lock);
    m_bExit = true;
    return 0;
}

// ---- Public operations ----------------------------------------------------

bool CQIMSession::Init(IMsgNotify* pMsgNotify, int nConnOption, const char* pszClusterID) {
    {
        CAutoLock lock(&m_lock);
        CopyText(m_clientInfo.szSessionTag, sizeof(m_clientInfo.szSessionTag), m_szSessionName);
        CopyText(m_szClusterID, sizeof(m_szClusterID), pszClusterID);
        m_mapOpt["ClusterID"] = m_szClusterID;
    }
    ILocalCfg* pSystemCfg = m_pCore != nullptr ? m_pCore->GetSystemCfg() : nullptr;
    bool bStop = pSystemCfg != nullptr &&
                 pSystemCfg->GetIntDef("Public", "SetHostFailStopBalance", -1, -1, FALSE) == 1;
    {
        CAutoLock lock(&m_lock);
        m_bSetHostFailStopBalance = bStop;
    }
    char szHost[32] = "";
    bool bBalance = false;
    if (m_pCore != nullptr && m_pCore->GetHostSet(pszClusterID != nullptr ? pszClusterID : "",
                                                  szHost, sizeof(szHost), &bBalance)) {
        if (bBalance) {
            SetOpt("UseBalance", 1);
        } else {
            SetOpt("HostID", szHost);
        }
    }
    SetMsgNotify(pMsgNotify);
    bool bBind = false;
    qim::verav::IEngine* pEngine = nullptr;
    int nCluster = 0;
    {
        CAutoLock lock(&m_lock);
        m_dwConnOption = static_cast<uint32_t>(nConnOption);
        m_bBGSession = (m_dwConnOption & CO_BACKGROUND) != 0;
        bBind = !m_bTableBound;
        m_bTableBound = true;
        pEngine = m_pEngine;
        nCluster = std::atoi(m_szClusterID);
    }
    if (bBind) CSStateMachine::Init(kSessionTable, kSessionRows, SS_Closed);
    if (m_pClient.load() == nullptr && pEngine != nullptr) {
        char szClass[32];
        char cSeparator = 0;
        {
            CAutoLock lock(&m_lock);
            CopyText(szClass, sizeof(szClass), m_szClassName);
            cSeparator = m_cSeparator;
        }
        IClientPtr client = IClientPtr::Adopt(pEngine->CreateClient(szClass, nCluster));
        if (client != nullptr) {
            if (cSeparator != 0) client->Set("Separator", static_cast<int>(cSeparator));
            // Another thread's client may have come first: this one goes.
            qim::verav::IClient* pNone = nullptr;
            if (m_pClient.compare_exchange_strong(pNone, client.Get())) client.Detach();
            ApplyIdentity();
        }
    }
    if (m_pClient.load() == nullptr) return false;
    PostEvent(E_Create, nullptr);
    {
        CAutoLock lock(&m_lock);
        m_bExit = false;
        m_bExitPending = false;
    }
    XLOG(XLOG_INFO, 0, "CQIMSession Init Session=%p,Client=%p", static_cast<void*>(this),
         static_cast<void*>(GetNetClient()));
    return true;
}

void CQIMSession::ApplyIdentity() {
    qim::verav::IClient* pClient = GetNetClient();
    if (pClient == nullptr) return;
    SClientInfo info;
    {
        CAutoLock lock(&m_lock);
        info = m_clientInfo;
    }
    pClient->Set("IdentityInfo", info.szClientName, info.szBuildName, info.nClientType,
                 info.szVersion, info.nInfo1, info.nInfo2, info.nInfo3, info.nInfo4, info.nInfo5,
                 info.szProduct, info.szSessionTag, info.szExtra);
}

void CQIMSession::Exit(bool bRemove) {
    XLOG(XLOG_INFO, 0, "CQIMSession Exit Session=%p,Client=%p", static_cast<void*>(this),
         static_cast<void*>(GetNetClient()));
    SetMsgNotify(nullptr);
    if (!bRemove) {
        PostEvent(E_Exit, nullptr);
        return;
    }
    bool bJobCache = false;
    bool bOwnBackground = false;
    {
        CAutoLock lock(&m_lock);
        m_bExit = true;
        m_bLoginOK = false;
        bJobCache = m_bUseJobCache;
        bOwnBackground = m_bUseBGBalance && !m_bBGSession;
    }
    if (bJobCache) RunQueuedEventsAs(SS_Working);
    PostEvent(E_Exit, nullptr);
    CQIMSSManager* pManager = Manager();
    if (pManager == nullptr) return;
    // The background search goes with the session that started it (left, it
    // would open links for a session that has quit), unless the name has
    // passed to a newer session, whose search it is now. A session being
    // destroyed by name is off the table already: its name is free.
    const ISession* pNamed = pManager->FindSession(m_szSessionName);
    bOwnBackground = bOwnBackground && (pNamed == this || pNamed == nullptr);
    pManager->RemoveSession(this);
    if (bOwnBackground) {
        char szName[64];
        clibSafeSprintf(szName, sizeof(szName), "%s_BG", m_szSessionName);
        pManager->DestroySession(szName);
    }
}

void CQIMSession::Connect() {
    XLOG(XLOG_NOTICE, 0, "CQIMSession Connect Session=%p,Client=%p", static_cast<void*>(this),
         static_cast<void*>(GetNetClient()));
    PostEvent(E_Connect, nullptr);
}

void CQIMSession::Active() {
    PostEvent(E_Active, nullptr);
}

void CQIMSession::CommitLoginSuccess() {
    XLOG(XLOG_NOTICE, 0, "CQIMSession CommitLoginSuccess Session=%p,Client=%p",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()));
    bool bJobCache = false;
    {
        CAutoLock lock(&m_lock);
        m_bLoginOK = true;
        m_bLogined = true;
        bJobCache = m_bUseJobCache;
    }
    PostEvent(E_LoginCommit, nullptr);
    if (bJobCache) RunQueuedEventsAs(SS_Working);
}

void CQIMSession::AbortLoginOperator() {
    XLOG(XLOG_NOTICE, 0, "CQIMSession AbortLoginOperator Exit Session=%p,Client=%p",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()));
    {
        CAutoLock lock(&m_lock);
        m_bLoginOK = false;
    }
    PostEvent(E_LoginAbort, nullptr);
}

void CQIMSession::ExitStart() {
    XLOG(XLOG_NOTICE, 0, "CQIMSession ExitStart Exit Session=%p,Client=%p",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()));
    PostEvent(E_ExitStart, nullptr);
}

void CQIMSession::ExitComplete() {
    XLOG(XLOG_NOTICE, 0, "CQIMSession ExitComplete Exit Session=%p,Client=%p",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()));
    PostEvent(E_ExitComplete, nullptr);
}

// ---- Jobs -----------------------------------------------------------------

IJob* CQIMSession::NewJob(const char* pszClassName, uint64_t nJobData, int nJobType,
                          qim::verav::IJobQueue* pQueue) {
    qim::verav::IEngine* pEngine = GetEngine();
    qim::verav::IClient* pClient = GetNetClient();
    if (pEngine == nullptr || pClient == nullptr || pszClassName == nullptr) return nullptr;
    IJob* pJob =
        pEngine->CreateJob(pClient, pszClassName, nJobType, 0,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(nJobData)), pQueue);
    if (pJob != nullptr) pJob->Set("JobType", nJobType);
    return pJob;
}

IJob* CQIMSession::CreateJob(const char* pszClassName, uint64_t nJobData, int nJobType) {
    qim::verav::IJobQueue* pQueue = nullptr;
    {
        CAutoLock lock(&m_lock);
        pQueue = m_pJobQueue.Get();
    }
    IJob* pJob = NewJob(pszClassName, nJobData, nJobType, pQueue);
    const char* pszClass = pszClassName != nullptr ? pszClassName : "";
    const bool bOpen = IsOpenJob(pszClass);
    XLOG(bOpen ? XLOG_NOTICE : XLOG_INFO, 0,
         "CQIMSession CreateJob pIJob=%p, Session=%p,Client=%p,ClassName=%s,JobData=%d,Type=%d",
         static_cast<void*>(pJob), static_cast<void*>(this), static_cast<void*>(GetNetClient()),
         pszClass, static_cast<int>(nJobData), nJobType);
    if (pJob == nullptr) return nullptr;
    if (bOpen) {
        AddOpenJobKeys(pJob);
    } else {
        int nTimeOut = -1;
        {
            CAutoLock lock(&m_lock);
            nTimeOut = m_nJobTimeOut;
        }
        if (nTimeOut != -1) pJob->Set("JobTimeOut", nTimeOut);
    }
    return pJob;
}

IJob* CQIMSession::CreateJobEx(const char* pszClassName, uint64_t nJobData, int nJobType) {
    CQIMSSManager* pManager = Manager();
    qim::verav::IJobQueue* pQueue = pManager != nullptr ? pManager->GetSyncJobQueue() : nullptr;
    if (pQueue == nullptr) return nullptr;
    return NewJob(pszClassName, nJobData, nJobType, pQueue);
}

int CQIMSession::SendJob(IJob* pJob) {
    if (pJob == nullptr) return kCoreBadPointer;
    const char* pszClass = JobClass(pJob);
    const int nJobType = JobInt(pJob, "JobType");
    char szName[64] = "";
    if (std::strcmp(pszClass, "CTAJob_InetTQL") == 0) {
        const char* pszName = nullptr;
        pJob->Get("Name", &pszName);
        CopyText(szName, sizeof(szName), pszName);
    } else if (std::strcmp(pszClass, "CTAJob_Redirect") == 0) {
        clibSafeSprintf(szName, sizeof(szName), "%d", JobInt(pJob, "ReqNo"));
    }
    void* pClient = GetNetClient();
    XLOG(XLOG_INFO, 0, "Execute Client=%p,Job=%p; Type=%d,ClsName=%s,State=%d,TQLName=%s", pClient,
         static_cast<void*>(pJob), nJobType, pszClass, GetState(), szName);
    if (std::strstr(szName, "checkuser") != nullptr) {
        XLOG(
            XLOG_NOTICE, 0,
            "Execute  \xb5\xc7\xc2\xbd Client=%p,Job=%p; Type=%d,ClsName=%s,State=%d,TQLName=%s",  // Execute  登陆 Client=%p,Job=%p; Type=%d,ClsName=%s,State=%d,TQLName=%s
            pClient, static_cast<void*>(pJob), nJobType, pszClass, GetState(), szName);
    }

    HookEvent event{E_Send, this, pJob};
    int nSlot = 0;
    std::vector<IEventHook*> hooks = HookSnapshot(&nSlot);
    for (IEventHook* pHook : hooks) {
        if (pHook->OnSendBefore(this, &event) != 1) continue;
        EndHookWalk(nSlot);
        XLOG(XLOG_INFO, 0, "OnSendBefore Ret Stop Point=%p,HookName=%s,pIJob=%p",
             static_cast<void*>(pHook), pHook->GetHookName(), static_cast<void*>(pJob));
        if (GetState() == SS_Dormant) {
            XLOG(XLOG_INFO, 0, "Execute Active Client=%p,Job=%p; Type=%d,ClsName=%s,State=%d",
                 pClient, static_cast<void*>(pJob), nJobType, pszClass, SS_Dormant);
            return PostEvent(E_Active, nullptr);
        }
        return 0;
    }
    EndHookWalk(nSlot);

    CAutoLock lock(&m_lock);
    const int nState = GetState();
    if (!m_bLoginOK && !m_bLogined && nJobType != kLoginJobType) {
        lock.Unlock();
        XLOG(XLOG_NOTICE, 0,
             "Execute SetReturn(State_Logining) Client=%p,Job=%p; Type=%d,ClsName=%s,State=%d",
             pClient, static_cast<void*>(pJob), nJobType, pszClass, nState);
        return 19;
    }
    if (nState == SS_Closed) {
        lock.Unlock();
        XLOG(XLOG_NOTICE, 0, "Execute Connect Client=%p,Job=%p; Type=%d,ClsName=%s,State=%d",
             pClient, static_cast<void*>(pJob), nJobType, pszClass, nState);
        Connect();
        return 20;
    }
    const bool bHeld = nState == SS_Dormant ||
                       (nState == SS_Connecting && !m_bConned && m_bLogined) ||
                       (nState == SS_Logining && nJobType != kLoginJobType);
    if (!bHeld) {
        lock.Unlock();
        XLOG(XLOG_INFO, 0, "Execute Send Client=%p,Job=%p; Type=%d,ClsName=%s,State=%d", pClient,
             static_cast<void*>(pJob), nJobType, pszClass, nState);
        tl_pExecuted = nullptr;
        const int nResult = PostEvent(E_Send, pJob);
        // Executed before the machine moved on: the job is out all the same.
        if (nResult == kCoreNoTransition && tl_pExecuted == pJob) return kCoreOk;
        return nResult;
    }
    const bool bJobCache = m_bUseJobCache;
    lock.Unlock();
    if (bJobCache) {
        IJobPtr parked = IJobPtr::Share(pJob);
        int nParked = QueueEvent(E_PreRunSend, SS_Working, pJob);
        XLOG(XLOG_NOTICE, 0, "Execute AddPreRunES Client=%p,Job=%p; Type=%d,ClsName=%s,State=%d",
             pClient, static_cast<void*>(pJob), nJobType, pszClass, nState);
        if (nParked != 0) return nParked;  // not parked: the reference goes back
        parked.Detach();                   // the parked event holds it until it runs
    } else {
        pJob->Set("ErrType", kRefusedErrType);
        pJob->Set("ErrCode", kRefusedErrCode);
        pJob->Set("ErrInfo", kRefusedText);
        PostMsgOf(SMK_JobAnswer, pJob);
        XLOG(XLOG_NOTICE, 0, "Execute PushEven Client=%p,Job=%p; Type=%d,ClsName=%s,State=%d",
             pClient, static_cast<void*>(pJob), nJobType, pszClass, nState);
    }
    if (nState != SS_Connecting && nState != SS_Logining) {
        XLOG(XLOG_NOTICE, 0, "[Connect]\xd2\xb5\xce\xf1\xb4\xa5\xb7\xa2\xd6\xd8\xc1\xac Client=%p",
             pClient);  // [Connect]业务触发重连 Client=%p
        Connect();
    } else {
        XLOG(XLOG_NOTICE, 0, "Execute SS_Connect Client=%p,Job=%p; Type=%d,ClsName=%s,State=%d",
             pClient, static_cast<void*>(pJob), nJobType, pszClass, nState);
    }
    return 0;
}

// ---- Hooks ----------------------------------------------------------------

void CQIMSession::AddSessionEventHook(IEventHook* pHook) {
    if (pHook == nullptr) return;
    CAutoLock lock(&m_lock);
    for (IEventHook* p : m_arrHooks) {
        if (p == pHook) return;
    }
    int nAt = EventHookInsertIndex(m_arrHooks.data(), static_cast<int>(m_arrHooks.size()),
                                   pHook->GetHookType());
    m_arrHooks.insert(m_arrHooks.begin() + nAt, pHook);
    XLOG(XLOG_NOTICE, 0,
         "CQIMSession AddSessionEventHook Session=%p,Client=%p,HookName=%s,HookPoint=%p,Post=%d,"
         "Type=%d,Num=%d",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()), pHook->GetHookName(),
         static_cast<void*>(pHook), nAt, pHook->GetHookType(), static_cast<int>(m_arrHooks.size()));
}

std::vector<IEventHook*> CQIMSession::HookSnapshot(int* pnSlot) {
    CAutoLock lock(&m_lock);
    // The walk is counted in the current epoch's slot under the same lock
    // that a removal changes the list and the epoch under.
    *pnSlot = m_nHookEpoch;
    m_anHookWalks[*pnSlot].fetch_add(1);
    ++HookWalkDepth::Depth();
    return m_arrHooks;
}

void CQIMSession::EndHookWalk(int nSlot) {
    --HookWalkDepth::Depth();
    m_anHookWalks[nSlot].fetch_sub(1);
}

void CQIMSession::DelSessionEventHook(IEventHook* pHook) {
    int nOldSlot = 0;
    {
        CAutoLock lock(&m_lock);
        bool bFound = false;
        for (auto it = m_arrHooks.begin(); it != m_arrHooks.end(); ++it) {
            if (*it == pHook) {
                m_arrHooks.erase(it);
                bFound = true;
                break;
            }
        }
        if (!bFound) return;
        nOldSlot = m_nHookEpoch;
        m_nHookEpoch ^= 1;
    }
    // Walks that may still hold the hook are those counted in the old slot.
    // A caller inside a walk itself (a hook removing a hook) cannot wait for
    // the walks of its own thread.
    if (HookWalkDepth::Depth() > 0) return;
    while (m_anHookWalks[nOldSlot].load() > 0)
        std::this_thread::yield();
}

void CQIMSession::ClearSessionEventHook() {
    int nOldSlot = 0;
    {
        CAutoLock lock(&m_lock);
        m_arrHooks.clear();
        nOldSlot = m_nHookEpoch;
        m_nHookEpoch ^= 1;
    }
    if (HookWalkDepth::Depth() > 0) return;
    while (m_anHookWalks[nOldSlot].load() > 0)
        std::this_thread::yield();
}

// ---- Messages -------------------------------------------------------------

void CQIMSession::PostMsgOf(int nKind, IJob* pJob) {
    SessionMsg msg;
    msg.nKind = nKind;
    msg.pSession = this;
    msg.pJob = pJob;
    PostMsg(msg, 0);
}

void CQIMSession::PostMsg(const SessionMsg& msgIn, int) {
    SessionMsg msg = msgIn;
    {
        CAutoLock lock(&m_lock);
        if (m_bBGSession) return;
    }
    if (msg.nKind == SMK_JobAnswer || msg.nKind == SMK_Disconnected || msg.nKind == SMK_Push) {
        int nSlot = 0;
        std::vector<IEventHook*> hooks = HookSnapshot(&nSlot);
        for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
            if ((*it)->OnRecvAfter(this, &msg) == 1) {
                EndHookWalk(nSlot);
                XLOG(XLOG_INFO, 0, "OnRecvAfter Ret Stop Point=%p,HookName=%s,pIJob=%p",
                     static_cast<void*>(*it), (*it)->GetHookName(), static_cast<void*>(msg.pJob));
                return;
            }
        }
        EndHookWalk(nSlot);
    }
    bool bTimeOutDisCon = false;
    const int nErrType = JobInt(msg.pJob, "ErrType");
    const int nErrCode = JobInt(msg.pJob, "ErrCode");
    CQIMSSManager* pManager = nullptr;
    bool bOwnList = false;
    {
        CAutoLock lock(&m_lock);
        if (msg.pJob != nullptr && nErrType == kTimeoutErrType && nErrCode == kTimeoutErrCode) {
            ++m_wTimeOutTimes;
            if (m_wTimeOutTimes >= m_wMaxTimeOutTimes) {
                XLOG(
                    XLOG_WARN, 0,
                    "[Connect]\xc1\xac\xbd\xd3\xb7\xfe\xce\xf1\xc6\xf7\xca\xa7\xb0\xdc E_DisCon "
                    "Client=%p;ClusterID=%s,SessionName=%s "  // [Connect]连接服务器失败 E_DisCon
                                                              // Client=%p;ClusterID=%s,SessionName=%s
                    "\xb4\xce\xca\xfd=%d",  // 次数=%d
                    static_cast<void*>(GetNetClient()), m_szClusterID, m_szSessionName,
                    m_wTimeOutTimes);
                bTimeOutDisCon = true;
            }
        } else {
            m_wTimeOutTimes = 0;
        }
        pManager = m_pManager;
        bOwnList = m_wPushQueueTag != 0;
        if (bOwnList) {
            m_listMsg.push_back({msg, IJobPtr::Share(msg.pJob)});
        }
    }
    if (bTimeOutDisCon) PostEvent(E_TimeOutDisCon, msg.pJob);
    if (!bOwnList && pManager != nullptr) pManager->PushMsg(msg);
    if (pManager == nullptr || pManager->IsExiting() ||
        pManager->FindSession(m_szSessionName) != this)
        return;
    const pthread_t self = pthread_self();
    IMsgNotify* pNotify = nullptr;
    {
        CAutoLock lock(&m_notifyLock);
        pNotify = m_pMsgNotify;
        if (pNotify == nullptr) return;
        m_notifyCallers.push_back(self);
    }
    pNotify->OnMsgNotify();
    CAutoLock lock(&m_notifyLock);
    for (auto it = m_notifyCallers.begin(); it != m_notifyCallers.end(); ++it) {
        if (pthread_equal(*it, self)) {
            m_notifyCallers.erase(it);
            break;
        }
    }
}

void CQIMSession::SetMsgNotify(IMsgNotify* pNotify) {
    CAutoLock lock(&m_notifyLock);
    m_pMsgNotify = pNotify;
    if (pNotify != nullptr) return;
    // A call on this thread (the listener clearing itself) is not waited for.
    const pthread_t self = pthread_self();
    for (;;) {
        bool bOtherCalling = false;
        for (pthread_t caller : m_notifyCallers)
            bOtherCalling = bOtherCalling || !pthread_equal(caller, self);
        if (!bOtherCalling) return;
        lock.Unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.Lock(&m_notifyLock);
    }
}

bool CQIMSession::GetMsg(SessionMsg* pMsg) {
    if (pMsg == nullptr) return false;
    CAutoLock lock(&m_lock);
    if (m_listMsg.empty()) return false;
    *pMsg = m_listMsg.front().msg;
    m_listMsg.front().job.Detach();  // the caller's now
    m_listMsg.pop_front();
    return true;
}

// ---- Options --------------------------------------------------------------

int CQIMSession::SetOpt(const char* pszKey, ...) {
    if (pszKey == nullptr) return 0;
    XLOG(XLOG_INFO, 0, "CQIMSession SetOpt Session=%p,Client=%p,Key=%s", static_cast<void*>(this),
         static_cast<void*>(GetNetClient()), pszKey);
    va_list args;
    va_start(args, pszKey);
    auto is = [pszKey](const char* psz) { return std::strcmp(pszKey, psz) == 0; };
    if (is("DelIMsgNotify")) {
        // Never under m_lock: a message is posted holding the notify lock
        // and its target takes m_lock (GetMsg).
        va_end(args);
        SetMsgNotify(nullptr);
        return 0;
    }
    int nPost = 0;  // the event to post once the lock is left
    CAutoLock lock(&m_lock);
    if (!SetLinkOpt(lock, pszKey, args, &nPost)) SetPolicyOpt(pszKey, args, &nPost);
    lock.Unlock();
    va_end(args);
    if (nPost != 0) PostEvent(nPost, nullptr);
    return 0;
}

bool CQIMSession::SetLinkOpt(CAutoLock& lock, const char* pszKey, va_list args, int* pnPost) {
    auto is = [pszKey](const char* psz) { return std::strcmp(pszKey, psz) == 0; };
    int& nPost = *pnPost;
    if (is("ConnOption")) {
        m_dwConnOption = static_cast<uint32_t>(va_arg(args, int));
    } else if (is("HostID")) {
        const char* pszHost = va_arg(args, const char*);
        char szOld[sizeof(m_szHostID)];
        CopyText(szOld, sizeof(szOld), m_szHostID);
        CopyText(m_szHostID, sizeof(m_szHostID), pszHost);
        m_nHostID = std::atoi(m_szHostID);
        m_bUseBalance = false;
        m_bHostFixed = true;
        if (std::strcmp(szOld, m_szHostID) != 0) nPost = E_ChangeHost;
    } else if (is("TODisCon")) {
        nPost = E_TimeOutDisCon;
    } else if (is("DisConnect")) {
        nPost = E_ChangeHost;
    } else if (is("ChangeNet")) {
        int nType = va_arg(args, int);
        if (nType != 0 && !m_bConned) nPost = E_ChangeHost;
    } else if (is("LazyTimeOut")) {
        int n = va_arg(args, int);
        m_nLazyTimeOut = n == 0 ? 60 : n;
    } else if (is("MaxReConTimes")) {
        m_wMaxReConTimes = static_cast<uint16_t>(va_arg(args, int));
    } else if (is("ClientInfo")) {
        CopyText(m_clientInfo.szClientName, sizeof(m_clientInfo.szClientName),
                 va_arg(args, const char*));
        CopyText(m_clientInfo.szBuildName, sizeof(m_clientInfo.szBuildName),
                 va_arg(args, const char*));
        m_clientInfo.nClientType = va_arg(args, int);
        CopyText(m_clientInfo.szVersion, sizeof(m_clientInfo.szVersion), va_arg(args, const char*));
        m_clientInfo.nInfo5 = va_arg(args, int);
        CopyText(m_clientInfo.szProduct, sizeof(m_clientInfo.szProduct), va_arg(args, const char*));
        CopyText(m_clientInfo.szSessionTag, sizeof(m_clientInfo.szSessionTag),
                 va_arg(args, const char*));
        CopyText(m_clientInfo.szExtra, sizeof(m_clientInfo.szExtra), va_arg(args, const char*));
        m_clientInfo.nInfo3 = va_arg(args, int);
        lock.Unlock();
        ApplyIdentity();
    } else if (is("SessionName")) {
        CopyText(m_szSessionName, sizeof(m_szSessionName), va_arg(args, const char*));
    } else if (is("OpenJobName")) {
        CopyText(m_szOpenJobName, sizeof(m_szOpenJobName), va_arg(args, const char*));
    } else if (is("YYS") || is("UseIPV6")) {
        // The open job's carrier and IPv6 keys are decided per job.
        (void)va_arg(args, void*);
    } else if (is("ClassName")) {
        CopyText(m_szClassName, sizeof(m_szClassName), va_arg(args, const char*));
    } else if (is("ClusterID")) {
        char szCluster[sizeof(m_szClusterID)];
        CopyText(szCluster, sizeof(szCluster), va_arg(args, const char*));
        lock.Unlock();
        SetClusterID(szCluster);
    } else {
        return false;
    }
    return true;
}

void CQIMSession::SetPolicyOpt(const char* pszKey, va_list args, int* pnPost) {
    auto is = [pszKey](const char* psz) { return std::strcmp(pszKey, psz) == 0; };
    int& nPost = *pnPost;
    if (is("Separator")) {
        m_cSeparator = static_cast<char>(va_arg(args, int));
    } else if (is("TimingReConn")) {
        m_bTimingReConn = va_arg(args, int) != 0;
    } else if (is("TimingTime")) {
        m_nTimingTime = va_arg(args, int);
    } else if (is("UseBalance")) {
        m_bUseBalance = va_arg(args, int) == 1;
        m_bHostFixed = false;
        m_nHostID = 0;
        nPost = E_ChangeHost;
    } else if (is("PushQueueTag")) {
        m_wPushQueueTag = static_cast<uint16_t>(va_arg(args, int));
    } else if (is("UseJobCache")) {
        m_bUseJobCache = va_arg(args, int) == 1;
    } else if (is("JobTimeOut")) {
        m_nJobTimeOut = va_arg(args, int);
    } else if (is("MaxTimeOutTimes")) {
        m_wMaxTimeOutTimes = static_cast<uint16_t>(va_arg(args, int));
    } else if (is("UseBGBalance")) {
        m_bUseBGBalance = va_arg(args, int) != 0;
        m_bBGSession = false;
        if (m_bUseBGBalance) StartBackgroundSession();
    } else if (is("SetBestHost")) {
        if (m_pManager != nullptr) m_pManager->SetBestHost(std::atoi(m_szClusterID), m_nHostID);
    } else if (is("ShortLink")) {
        m_bShortLink = true;
    } else if (is("LastExecTime")) {
        m_tLastExecTime = Now();
    } else if (is("LoginStateNoChangeHost")) {
        m_bLoginStateNoChangeHost = va_arg(args, int) != 0;
    } else {
        const char* pszValue = va_arg(args, const char*);
        m_mapOpt[pszKey] = pszValue != nullptr ? pszValue : "";
    }
}

void CQIMSession::StartBackgroundSession() {
    m_wMaxReConTimes = 2;
    char szName[64];
    clibSafeSprintf(szName, sizeof(szName), "%s_BG", m_szSessionName);
    if (const ISessionPtr pBG = ISessionPtr::Share(
            m_pManager != nullptr ? m_pManager->CreateSession(szName, true) : nullptr)) {
        SClientInfo info = m_clientInfo;
        pBG->SetOpt("OpenJobName", m_szOpenJobName);
        pBG->SetOpt("ClassName", m_szClassName);
        pBG->SetOpt("ClientInfo", info.szClientName, info.szBuildName, info.nClientType,
                    info.szVersion, info.nInfo5, info.szProduct, info.szSessionTag, info.szExtra,
                    info.nInfo3);
        IMsgNotify* pNotify = nullptr;
        {
            CAutoLock notifyLock(&m_notifyLock);
            pNotify = m_pMsgNotify;
        }
        pBG->Init(pNotify, CO_BACKGROUND, m_szClusterID);
    }
}

void CQIMSession::SetClusterID(const char* pszCluster) {
    ISessionPtr pBG;
    bool bSwitch = false;
    bool bBGSession = false;
    {
        CAutoLock lock(&m_lock);
        CopyText(m_szNewClusterID, sizeof(m_szNewClusterID), pszCluster);
        XLOG(XLOG_INFO, 0, "\xc7\xd0\xbb\xbb\xd6\xf7\xd5\xbe\xb5\xbd(%s)[OpenPending=%d]",
             pszCluster, m_bOpenPending ? 1 : 0);  // 切换主站到(%s)[OpenPending=%d]
        if (m_bUseBGBalance && !m_bBGSession && m_pManager != nullptr) {
            char szName[64];
            clibSafeSprintf(szName, sizeof(szName), "%s_BG", m_szSessionName);
            pBG = ISessionPtr::Share(m_pManager->FindSession(szName));
        }
        bBGSession = m_bBGSession;
    }
    if (pBG != nullptr) {
        pBG->SetOpt("ClusterID", pszCluster);
        pBG.Reset();
    }
    {
        CAutoLock lock(&m_lock);
        if (!m_bOpenPending) {
            XLOG(XLOG_INFO, 0,
                 "\xc7\xd0\xbb\xbb\xd6\xf7\xd5\xbe\xb5\xbd"
                 "2(%s)[OpenPending=%d]",
                 pszCluster, 0);  // 切换主站到2(%s)[OpenPending=%d]
            CopyText(m_szClusterID, sizeof(m_szClusterID), pszCluster);
            m_mapOpt["ClusterID"] = m_szClusterID;
            bSwitch = true;
        }
    }
    if (!bSwitch) return;  // the open job running decides in ConnCpl
    if (qim::verav::IClient* pClient = GetNetClient())
        pClient->Set("ClusterID", std::atoi(pszCluster));
    if (!bBGSession) PostEvent(E_ChangeHost, nullptr);
}

int CQIMSession::GetOpt(const char* pszKey, ...) {
    if (pszKey == nullptr) return 0;
    va_list args;
    va_start(args, pszKey);
    char* pszBuffer = va_arg(args, char*);
    int nSize = va_arg(args, int) & 0xFFFF;
    va_end(args);
    if (pszBuffer == nullptr || nSize <= 0) return 0;
    auto is = [pszKey](const char* psz) { return std::strcmp(pszKey, psz) == 0; };
    CAutoLock lock(&m_lock);
    if (is("ConnOption")) {
        clibSafeSprintf(pszBuffer, nSize, "%d", static_cast<int>(m_dwConnOption));
    } else if (is("HostID")) {
        clibSafeSprintf(pszBuffer, nSize, "%s", m_szHostID);
    } else if (is("LazyTimeOut")) {
        clibSafeSprintf(pszBuffer, nSize, "%d", m_nLazyTimeOut);
    } else if (is("MaxReConTimes")) {
        clibSafeSprintf(pszBuffer, nSize, "%d", static_cast<int>(m_wMaxReConTimes));
    } else if (is("ServerNow")) {
        int64_t nNow = Now() + m_nServerTimeDiff;
        if (nNow == 0) nNow = Now();
        clibSafeSprintf(pszBuffer, nSize, "%d", static_cast<int>(nNow));
    } else if (is("ClusterID")) {
        clibSafeSprintf(pszBuffer, nSize, "%s", m_szClusterID);
    } else {
        auto it = m_mapOpt.find(pszKey);
        if (it != m_mapOpt.end()) clibSafeSprintf(pszBuffer, nSize, "%s", it->second.c_str());
    }
    return 0;
}

}  // namespace qim::mobile
