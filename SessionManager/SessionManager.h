// The session manager and its sessions: one network session per server
// cluster and name, each a connection through one engine client driven by
// its transition table, the road of every job through the sessions' event
// hooks to the engine, and the road of every finished job back through the
// hooks into a message list that the session's owner reads.
//
// Threads. Finished engine jobs reach a session only through the manager's
// job-notify callback, on the engine's completion threads; the bridge and
// the data services call sessions from their own threads. Each session
// guards its members with m_lock (recursive) and its listener with
// m_notifyLock; the manager guards its maps, lists and best hosts with its
// m_lock. Order: a session may call the manager while it holds its m_lock;
// the manager never holds its m_lock while it calls into a session (it
// copies what it needs). Hooks and the listener are called with no lock of
// the session held, on a snapshot of the hook list; removing a hook, or
// clearing the listener, waits for the calls of other threads that may
// still hold it, so a removed hook or listener is never called afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SessionManager/AppCore.h"
#include "SessionManager/SStateMachine.h"
#include "base/str/ClibStr.h"
#include "base/sys/Lock.h"
#include "base/sys/SysApi.h"
#include "data/lang/MLangMngr.h"

namespace qim::verav {
class IEngine;
class IJobQueue;
}  // namespace qim::verav

namespace qim::mobile {

// Kinds of session messages.
enum SessionMsgKind {
    SMK_ExitStart = 8,
    SMK_ExitComplete = 9,
    SMK_JobAnswer = 16,
    SMK_Kickout = 17,
    SMK_Connected = 18,
    SMK_Reconnected = 19,
    SMK_Disconnected = 20,
    SMK_Push = 23,
};

// A message of a session's or the manager's list: the fields of the hook
// record, so that a message is handed to the hooks as it is. A record in a
// list holds one reference to its job; whoever takes it out owns it.
struct SessionMsg : public HookEvent {};
// A message in a list with the job reference it holds.
struct QueuedMsg {
    SessionMsg msg;
    IJobPtr job;  // msg.pJob's reference
};

class ISessionManager;

// One network session (see the file comment). Operations in slot order.
class ISession : public IReferObject {
public:
    // Sets up the engine client of the cluster; true when it exists.
    virtual bool Init(IMsgNotify* pMsgNotify, int nConnOption, const char* pszClusterID) = 0;
    virtual void Exit(bool bRemove) = 0;
    virtual void Connect() = 0;
    virtual void Active() = 0;
    virtual void CommitLoginSuccess() = 0;
    virtual void AbortLoginOperator() = 0;
    virtual void ExitStart() = 0;
    virtual void ExitComplete() = 0;
    // The road of a job; 0, 19 (login first), 20 (connection started) or a
    // status of the machine.
    virtual int SendJob(qim::verav::IJob* pJob) = 0;
    virtual int GetState() = 0;
    // A new engine job of the session's client with one reference for the
    // caller, or null.
    virtual qim::verav::IJob* CreateJob(const char* pszClassName, uint64_t nJobData,
                                        int nJobType) = 0;
    virtual qim::verav::IJob* CreateJobEx(const char* pszClassName, uint64_t nJobData,
                                          int nJobType) = 0;
    virtual ISessionManager* GetManager() = 0;
    virtual qim::verav::IEngine* GetEngine() = 0;
    virtual qim::verav::IClient* GetNetClient() = 0;
    virtual void AddSessionEventHook(IEventHook* pHook) = 0;
    virtual void DelSessionEventHook(IEventHook* pHook) = 0;
    virtual void ClearSessionEventHook() = 0;
    // The oldest message of the session's own list; false when empty.
    virtual bool GetMsg(SessionMsg* pMsg) = 0;
    virtual void PostMsg(const SessionMsg& msg, int nFlag) = 0;
    virtual TClibStr GetLocalIp() = 0;
    virtual TClibStr GetInternetIp() = 0;
    virtual const char* GetName() = 0;
    virtual bool IsLoginOK() = 0;
    virtual bool IsLogined() = 0;
    virtual bool IsConnected() = 0;
    virtual bool IsConnedOnce() = 0;
    virtual bool IsExit() = 0;
};

class ISessionManager : public IObject {
public:
    // Starts the engine from its configuration text: 0, 10 (no engine) or
    // 11 (no start).
    virtual int Init(const char* pszConfig) = 0;
    virtual void Uninit() = 0;
    // The session of that name, created when missing; borrowed.
    virtual ISession* CreateSession(const char* pszName, bool bAddProcessHooks) = 0;
    virtual void DestroySession(const char* pszName) = 0;
    // DestroySession of that session's name while the name is still its
    // own: a client released late must not end a newer session of its name.
    virtual void DestroySessionOf(ISession* pSession) = 0;
    virtual void RemoveSession(ISession* pSession) = 0;
    virtual ISession* FindSession(const char* pszName) = 0;
    virtual ISession* FindSessionByClient(qim::verav::IClient* pClient) = 0;
    // The oldest message of the manager's list: false when empty, or when
    // the message's session is no longer registered (the job is the
    // caller's either way).
    virtual bool PopMsg(SessionMsg* pMsg) = 0;
    virtual void PushMsg(const SessionMsg& msg) = 0;
    virtual qim::verav::IEngine* GetEngine() = 0;
    virtual qim::verav::IJobQueue* GetJobQueue() = 0;
    virtual qim::verav::IJobQueue* GetSyncJobQueue() = 0;
    virtual void AddEventHook(IEventHook* pHook) = 0;
    virtual void DelEventHook(IEventHook* pHook) = 0;
    virtual void SetExiting() = 0;
    virtual bool IsExiting() = 0;
};

// How GetBestHost found its host.
enum BestHostFound {
    kBestHostNone = 0,
    kBestHostFresh = 1,      // this network, less than 1800 s old
    kBestHostStale = 2,      // this network, older
    kBestHostSameType = 3,   // same type, another name
    kBestHostOtherType = 4,  // another type
    kBestHostRecent = 5,     // the newest record that was not a fresh exact one
};
constexpr int64_t kBestHostFreshSeconds = 1800;
constexpr int kNetNameSize = 64;

struct SBestHostInfo {
    int ClusterID;
    int NetStatus;
    char NetName[kNetNameSize];
    int HostID;
    int64_t FindTime;
};

class CQIMSession;
// One reference of a session of the manager.
using CQIMSessionPtr = platform::TCountedRef<CQIMSession>;

// The best-host records of the store ("BestHost": an array of five-element
// arrays); elements of the wrong type read as 0 or "". False without a store.
bool ReadBestHosts(ILocalCfg* pCfg, std::vector<SBestHostInfo>* pHosts);

class CQIMSSManager : public ISessionManager {
public:
    explicit CQIMSSManager(IAppCore* pCore);
    ~CQIMSSManager() override;
    CQIMSSManager(const CQIMSSManager&) = delete;
    CQIMSSManager& operator=(const CQIMSSManager&) = delete;

    int SetOpt(const char* pszKey, ...) override;
    int GetOpt(const char* pszKey, ...) override;
    int Init(const char* pszConfig) override;
    // Exits every registered session, drops the messages and the sessions,
    // detaches every live session from the manager and the engine, and shuts
    // the engine down.
    void Uninit() override;
    ISession* CreateSession(const char* pszName, bool bAddProcessHooks) override;
    void DestroySession(const char* pszName) override;
    void DestroySessionOf(ISession* pSession) override;
    void RemoveSession(ISession* pSession) override;
    ISession* FindSession(const char* pszName) override;
    ISession* FindSessionByClient(qim::verav::IClient* pClient) override;
    bool PopMsg(SessionMsg* pMsg) override;
    void PushMsg(const SessionMsg& msg) override;
    qim::verav::IEngine* GetEngine() override { return m_pEngine.Get(); }
    qim::verav::IJobQueue* GetJobQueue() override { return m_pJobQueue.Get(); }
    qim::verav::IJobQueue* GetSyncJobQueue() override { return m_pSyncJobQueue.Get(); }
    void AddEventHook(IEventHook* pHook) override;
    void DelEventHook(IEventHook* pHook) override;
    // Sets the flag once and waits for the deliveries already under way (on
    // other threads), so that none runs once it returns.
    void SetExiting() override;
    bool IsExiting() override { return m_bExiting.load(); }

    // The remembered host of the cluster for the current network.
    int GetBestHost(int nClusterID, int* pnHostID, bool bPreferOther);
    void SetBestHost(int nClusterID, int nHostID);
    // The hook leaves the process-wide list and every live session, whether
    // registered or on its way out. For objects that are about to go.
    void PurgeEventHook(IEventHook* pHook);
    IAppCore* GetCore() const { return m_pCore; }
    int GetStatus() const { return m_nStatus; }
    std::vector<SBestHostInfo> GetBestHosts();

    // Sessions tell the manager when they are made and when they go.
    void OnSessionBorn(CQIMSession* pSession);
    void OnSessionGone(CQIMSession* pSession);

private:
    static void JobNotify(void* pUserValue);
    void OnJobNotify();
    // The registered session of the engine client, or null.
    CQIMSessionPtr TakeSessionByClient(qim::verav::IClient* pClient);
    // The registered sessions.
    std::vector<ISessionPtr> TakeSessions();
    // The sessions still alive, each held unless it is already going.
    std::vector<CQIMSessionPtr> TakeLive() REQUIRES(m_lock);
    // Destroys the session registered under the name; with pOnly, only when
    // that is the one registered.
    void DestroyMapped(const char* pszName, ISession* pOnly);
    ILocalCfg* OpenDataCache();
    void ReadNetworkStatus(int* pnType, char* pszName);
    void ShutDownEngine();

    // Released queues first (ShutDownEngine): the engine's release frees
    // what they still hold.
    IEnginePtr m_pEngine;
    IJobQueuePtr m_pJobQueue;
    IJobQueuePtr m_pSyncJobQueue;
    int m_nStatus = 0;
    std::atomic<bool> m_bExiting{false};
    std::atomic<int> m_nDelivering{0};  // job-notify callbacks under way
    std::map<std::string, ISessionPtr> m_mapSessions GUARDED_BY(m_lock);
    std::map<ISession*, std::pair<ISessionPtr, std::string>> m_mapSessionNames GUARDED_BY(m_lock);
    std::set<ISession*> m_mapSessionPtrs GUARDED_BY(m_lock);  // no reference: registered?
    std::set<CQIMSession*> m_setLive GUARDED_BY(m_lock);      // no reference: every session alive
    std::deque<QueuedMsg> m_listMsg GUARDED_BY(m_lock);
    std::vector<IEventHook*> m_arrHooks GUARDED_BY(m_lock);  // not owned
    std::vector<SBestHostInfo> m_arrBestHost GUARDED_BY(m_lock);
    CRITICAL_SECTION m_lock;   // recursive
    friend class CQIMSession;  // names m_lock in its lock order
    CMLangMngr m_textMngr;
    IAppCore* m_pCore;  // not owned
};

// Connection option bits of a session.
enum : uint32_t {
    CO_LAZYCON = 0x40,     // disconnect when idle
    CO_BACKGROUND = 0x80,  // a background session
};

// Session states.
enum SessionState {
    SS_Closed = 1,
    SS_Logining = 2,
    SS_Connecting = 3,
    SS_Working = 5,
    SS_Dormant = 6,
    SS_Exiting = 7,
};

// Session events.
enum SessionEvent {
    E_Create = 1,
    E_Connect = 2,
    E_Close = 3,
    E_LoginCommit = 4,
    E_LoginAbort = 5,
    E_Send = 6,
    E_Exit = 7,
    E_ExitStart = 8,
    E_ExitComplete = 9,
    E_TimeOutDisCon = 10,
    E_Active = 11,
    E_PreRunSend = 12,
    E_ReConnect = 13,
    E_OpenCpl = 14,
    E_JobAns = 16,
    E_Kickout = 17,
    E_Connected = 18,
    E_DisCon = 20,
    E_Timer = 21,
    E_Push = 23,
    E_ChangeHost = 25,
    E_LoginSuccess = 27,
    E_CloseCpl = 28,
};

// The identity block given to the engine client as "IdentityInfo".
struct SClientInfo {
    char szClientName[32];
    char szBuildName[32];
    int nClientType;
    char szVersion[32];
    int nInfo1;
    int nInfo2;
    int nInfo3;
    int nInfo4;
    int nInfo5;
    char szProduct[128];
    char szSessionTag[32];
    char szExtra[32];
};

// The address literal resolved to find out whether the network synthesises
// IPv6 addresses for IPv4 hosts (a name with only IPv4 addresses, RFC 7050).
constexpr char kIPv4ProbeName[] = "ipv4only.arpa";

class CQIMSession : public CSStateMachine, public ISession {
public:
    CQIMSession(CQIMSSManager* pManager, const char* pszName, IAppCore* pCore);
    CQIMSession(const CQIMSession&) = delete;
    CQIMSession& operator=(const CQIMSession&) = delete;

    int SetOpt(const char* pszKey, ...) override;
    // (key, buffer, size as 16-bit value)
    int GetOpt(const char* pszKey, ...) override;
    int AddRef() override;
    int Release() override;
    bool Init(IMsgNotify* pMsgNotify, int nConnOption, const char* pszClusterID) override;
    void Exit(bool bRemove) override;
    void Connect() override;
    void Active() override;
    void CommitLoginSuccess() override;
    void AbortLoginOperator() override;
    void ExitStart() override;
    void ExitComplete() override;
    int SendJob(qim::verav::IJob* pJob) override;
    int GetState() override { return GetCurrentState(); }
    qim::verav::IJob* CreateJob(const char* pszClassName, uint64_t nJobData, int nJobType) override;
    qim::verav::IJob* CreateJobEx(const char* pszClassName, uint64_t nJobData,
                                  int nJobType) override;
    ISessionManager* GetManager() override;
    qim::verav::IEngine* GetEngine() override;
    qim::verav::IClient* GetNetClient() override;
    void AddSessionEventHook(IEventHook* pHook) override;
    void DelSessionEventHook(IEventHook* pHook) override;
    void ClearSessionEventHook() override;
    bool GetMsg(SessionMsg* pMsg) override;
    void PostMsg(const SessionMsg& msg, int nFlag) override;
    TClibStr GetLocalIp() override;
    TClibStr GetInternetIp() override;
    const char* GetName() override { return m_szSessionName; }
    bool IsLoginOK() override;
    bool IsLogined() override;
    bool IsConnected() override;
    bool IsConnedOnce() override;
    bool IsExit() override;

    // The session's entry to its machine; sets m_bExit once the exit has run.
    int PostEvent(int nEvent, qim::verav::IJob* pJob);
    // A finished engine job of the session's client, as the manager hands it.
    void OnJobEvent(qim::verav::IJob* pJob);
    // The manager goes: the session forgets it, its engine and its client
    // (released), and can do nothing more.
    void DetachManager();
    // AddRef unless the count has reached 0 already; for the manager's
    // lists of live sessions.
    bool TryAddRef();
    // Called on the transition's thread once the close or the open of a
    // transition that leaves its state has gone to the engine, before the
    // machine moves on; lets tests answer the job at that very point.
    void SetLeaveSentHook(void (*pfnHook)(CQIMSession* pSession, void* pValue), void* pValue);
    // Called on the sending thread once the send transition has executed its
    // job, before the machine's bookkeeping; lets tests move the machine at
    // that very point, as an engine thread's kick-out or lost link may.
    void SetSendHook(void (*pfnHook)(CQIMSession* pSession, void* pValue), void* pValue);

    // Handlers of the transition table.
    int OnCreate(int nEvent, int nState, void* pJob);
    int OnPass(int nEvent, int nState, void* pJob);
    int GeneralCL(int nEvent, int nState, void* pJob);
    int DisConnect(int nEvent, int nState, void* pJob);
    int InNotify(int nEvent, int nState, void* pJob);
    int InExecute(int nEvent, int nState, void* pJob);
    int RevcJob(int nEvent, int nState, void* pJob);
    int OnSessionLoginSuccess(int nEvent, int nState, void* pJob);
    int InExitStart(int nEvent, int nState, void* pJob);
    int InExit(int nEvent, int nState, void* pJob);
    int ConnectIn(int nEvent, int nState, void* pJob);
    int ConnCpl(int nEvent, int nState, void* pJob);
    // The timer job came back (outside the table).
    void OnTime(qim::verav::IJob* pJob);

protected:
    int OnTransition(PFN_TRANSITION pfnHandler, int nEvent, int nState, void* pJob) override;

private:
    ~CQIMSession() override;

    // Tells the client of a lost or given-up link; with bRunParked the jobs
    // parked for the logged-in state run now and come back with their own
    // results instead of waiting.
    void DisconnectNotify(qim::verav::IJob* pJob, bool bRunParked = true);
    // Sets the listener; clearing it (null) waits for its calls running on
    // other threads (its target takes the data model's lock, which is held
    // while services make sessions, so no call holds m_notifyLock). Never
    // under m_lock: the listener's target takes it (GetMsg).
    void SetMsgNotify(IMsgNotify* pNotify) EXCLUDES(m_lock);
    // ConnectIn's steps, each entered with m_lock held through lock. The
    // counted retries of a session without background balancing, and the
    // background session's search for the best host: false when the
    // attempt stops (ConnectIn answers 1; the lock may have been left).
    // The functions handed the caller's lock leave it on some paths only,
    // which the lock analysis cannot follow: they are not checked.
    bool CountDirectReconnect(CAutoLock& lock, qim::verav::IJob* pJob) NO_THREAD_SAFETY_ANALYSIS;
    bool PrepareBestHost(CAutoLock& lock, int nNetType) NO_THREAD_SAFETY_ANALYSIS;
    // The host and the balancing flag from the manager's best host;
    // pBackground (may be null) is started when a search is due.
    void ChooseBestHost(int nNetType, ISession* pBackground) REQUIRES(m_lock);
    // Sends the open job unless one is running; answers ConnectIn's 0.
    int OpenConnection(CAutoLock& lock, int nEvent, int nState) NO_THREAD_SAFETY_ANALYSIS;
    // ConnCpl's steps with m_lock held through lock: a failed open
    // (answers 1), the state of a made connection, and the background
    // session handing its host to the main one (answers 0).
    int ConnectFailed(CAutoLock& lock, qim::verav::IJob* pJob,
                      qim::verav::IClient* pClient) NO_THREAD_SAFETY_ANALYSIS;
    void RecordConnection(qim::verav::IJob* pJob, qim::verav::IClient* pClient);
    int HandOverBestHost(CAutoLock& lock, qim::verav::IJob* pJob,
                         int nCluster) NO_THREAD_SAFETY_ANALYSIS;
    // Sends the close or open job of the transition running (event, state);
    // when the transition leaves the state, completions arriving before it
    // has are held for the next state.
    void ExecuteTransitionJob(qim::verav::IJob* pJob, int nEvent, int nState);
    void PostMsgOf(int nKind, qim::verav::IJob* pJob);
    // The open-job keys: IPv6 synthesis and the carrier.
    void AddOpenJobKeys(qim::verav::IJob* pJob);
    // SetOpt's keys, entered with m_lock held through lock; *pnPost takes
    // the event to post once it is left. The connection's keys (false for
    // a key not among them, args unread), then the reconnection policy's,
    // where any other key is kept as text.
    bool SetLinkOpt(CAutoLock& lock, const char* pszKey, va_list args,
                    int* pnPost) NO_THREAD_SAFETY_ANALYSIS;
    void SetPolicyOpt(const char* pszKey, va_list args, int* pnPost) REQUIRES(m_lock);
    // Creates the "_BG" session that searches for the best host, with this
    // session's identity and notify target.
    void StartBackgroundSession() REQUIRES(m_lock);
    void SetClusterID(const char* pszClusterID);
    void ApplyIdentity();
    std::vector<IEventHook*> HookSnapshot(int* pnSlot);
    void EndHookWalk(int nSlot);
    CQIMSSManager* Manager();
    qim::verav::IJob* NewJob(const char* pszClassName, uint64_t nJobData, int nJobType,
                             qim::verav::IJobQueue* pQueue);
    static int64_t Now();

    std::atomic<int> m_nRef{0};
    qim::verav::IEngine* m_pEngine GUARDED_BY(m_lock) = nullptr;  // not owned
    std::atomic<qim::verav::IClient*> m_pClient{nullptr};  // one reference; read without lock
    IJobQueuePtr m_pJobQueue;                              // null: the engine's default queue
    IMsgNotify* m_pMsgNotify GUARDED_BY(m_notifyLock) = nullptr;
    // The threads calling the listener now, once per call.
    std::vector<pthread_t> m_notifyCallers GUARDED_BY(m_notifyLock);
    CRITICAL_SECTION m_notifyLock ACQUIRED_AFTER(m_lock);  // recursive
    char m_szEthernetIp[128] = "";
    char m_szInternetIp[128] = "";
    SClientInfo m_clientInfo;
    char m_szSessionName[48] = "";
    CQIMSSManager* m_pManager GUARDED_BY(m_lock);  // null once the manager went
    bool m_bConned = false;
    bool m_bConnedOnce = false;
    bool m_bLoginOK = false;
    bool m_bLogined = false;
    uint32_t m_dwConnOption = 0;
    char m_szHostID[8] = "";
    int m_nLazyTimeOut = 600;
    std::map<std::string, std::string> m_mapOpt;
    uint16_t m_wReConTimes = 0;
    uint16_t m_wMaxReConTimes = 2;
    int m_nHostID = 0;
    bool m_bHostFixed = false;
    int64_t m_tLastExecTime;
    char m_szClusterID[32] = "";
    char m_szOpenJobName[32] = "CTAJob_OpenEx";
    char m_szClassName[32] = "CT_INET";
    char m_cSeparator = 0;
    bool m_bTimingReConn = true;
    int m_nTimingTime = 30;
    int64_t m_tLastConnFail;
    int m_nTimerSeconds = 3;
    bool m_bUseBalance = true;
    bool m_bExit = true;
    bool m_bExitPending = false;
    uint16_t m_wPushQueueTag = 0;
    bool m_bTimerStarted = false;
    bool m_bUseJobCache = false;
    uint16_t m_wTimeOutTimes = 0;
    uint16_t m_wMaxTimeOutTimes = 8;
    int m_nJobTimeOut = -1;
    bool m_bUseBGBalance = false;
    bool m_bBGSession = false;
    bool m_bSetHostFailStopBalance = false;
    bool m_bFirstConnect = true;
    bool m_bLoginStateNoChangeHost = false;
    std::vector<IEventHook*> m_arrHooks;  // not owned
    int m_nHookEpoch = 0;                 // which walk counter new walks use
    std::atomic<int> m_anHookWalks[2] = {0, 0};
    std::deque<QueuedMsg> m_listMsg;
    // recursive; guards every member above without its own
    CRITICAL_SECTION m_lock ACQUIRED_BEFORE(CQIMSSManager::m_lock);
    IAppCore* m_pCore;  // not owned
    int64_t m_nServerNow = 0;
    int64_t m_nServerTimeDiff = 0;
    int m_nReConnWindow = 30;
    int64_t m_tReConnStart = 0;
    char m_szNewClusterID[32] = "";
    bool m_bOpenPending = false;
    bool m_bShortLink = false;
    bool m_bClosePending = false;
    bool m_bTableBound = false;
    // The state a transition is leaving while it runs, once its close or
    // open job has gone out (-1: none), and the closed notifications and open
    // completions held until the state is left: run in the old state, a
    // closed notification would take our own close for a lost connection,
    // and an open completion would find no row and be lost.
    int m_nLeavingState = -1;
    std::vector<std::pair<int, IJobPtr>> m_arrHeld;  // event, job
    void (*m_pfnLeaveSent)(CQIMSession*, void*) = nullptr;
    void* m_pLeaveSentValue = nullptr;
    void (*m_pfnSend)(CQIMSession*, void*) GUARDED_BY(m_lock) = nullptr;
    void* m_pSendValue GUARDED_BY(m_lock) = nullptr;
};

}  // namespace qim::mobile
