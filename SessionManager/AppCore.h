// The component interfaces of the core and its data model.
//
// The components of the core (application core, data model, clients,
// sessions, session manager, configuration files and data services) reach
// each other only through the abstract interfaces of qim::mobile declared
// here: the option-bearing root IObject, the reference-counted IReferObject,
// the session hook IEventHook with its default CEventHookBase, the timer and
// message callbacks, the configuration hook ICfgHook with CCfgHookBase, the
// core's result-code table, and the data model (IDataModel, CDataModel), the
// registry of configurations by path and of data services by name.
//
// Options go by string key with variadic values (SetOpt / GetOpt): 32-bit
// integers and booleans as int, texts as const char*, pointers as pointers;
// a text getter takes the buffer and then its size as a 16-bit value. The
// result is 0 when the key was handled.
//
// Hooks are not reference counted: whoever registers an IEventHook or an
// ICfgHook keeps it alive until it has unregistered it or the session or
// configuration is gone.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/coll/ClibArray.h"
#include "base/coll/ClibMap.h"
#include "base/str/ClibStr.h"
#include "base/sys/LiteThread.h"
#include "base/sys/SysApi.h"
#include "platform/CountedRef.h"

class CSysRSManager;

namespace qim::verav {
class IJob;  // the network engine's job
class IJobQueue;
class IEngine;
class IClient;  // the network engine's client
}  // namespace qim::verav

namespace qim::mobile {

class ILocalCfg;
class IMBClient;
class ISession;

// The engine counts a job through its options: "AddRef" adds a reference,
// Release drops one.
struct CJobRefOps {
    template <class J>
    static void AddRef(J* p) {
        p->Set("AddRef");
    }
    template <class J>
    static void Release(J* p) {
        p->Release();
    }
};
// One engine job reference.
using IJobPtr = platform::TCountedRef<qim::verav::IJob, CJobRefOps>;
// The engine, its queues and clients are counted as its jobs are.
using IJobQueuePtr = platform::TCountedRef<qim::verav::IJobQueue, CJobRefOps>;
using IEnginePtr = platform::TCountedRef<qim::verav::IEngine, CJobRefOps>;
using IClientPtr = platform::TCountedRef<qim::verav::IClient, CJobRefOps>;
// One reference of a session, of a client.
using ISessionPtr = platform::TCountedRef<ISession>;
using IMBClientPtr = platform::TCountedRef<IMBClient>;

class IObject {
public:
    virtual ~IObject() = default;
    virtual int SetOpt(const char* pszKey, ...) = 0;
    virtual int GetOpt(const char* pszKey, ...) = 0;
};

// Created with the count 0 and deleted by the Release that brings it back
// to 0, the count changed atomically. A holder calls AddRef when it stores a
// pointer and Release when it drops it; replacing first references the new
// object, then releases the old one.
class IReferObject : public IObject {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
};

// Message kinds of the session's road.
enum {
    kHookEventSend = 6,      // a job on the send road
    kHookEventAnswer = 16,   // a finished job
    kHookEventConnect = 20,  // a connection result
    kHookEventPush = 23,     // a push
};

// The record handed to OnSendBefore and OnRecvAfter.
struct HookEvent {
    int nKind;               // kHookEvent*
    ISession* pSession;      // the session concerned
    qim::verav::IJob* pJob;  // the engine's job the message carries, or null
};

// A session's hook. Hook type 0, 1 or 2 places it among the session's hooks
// (EventHookInsertIndex). Hook operations run on whichever thread drives the
// session; an implementation guards its own state and returns quickly.
class IEventHook {
public:
    virtual const char* GetHookName() = 0;
    virtual int GetHookType() = 0;
    // After the session's login has succeeded; the result is not used.
    virtual int OnSessionLoginSuccess(ISession* pSession) = 0;
    // The hook point of an aborted login, which no session calls.
    virtual int OnSessionLoginAbort(ISession* pSession) = 0;
    // When a logged-in session exits; the result is not used.
    virtual int OnSessionExit(ISession* pSession) = 0;
    // Before a job runs, hooks in list order; 1 stops the walk (the hook
    // has taken the job in hand).
    virtual int OnSendBefore(ISession* pSession, HookEvent* pEvent) = 0;
    // Before an answer, connection result or push is queued, hooks in
    // reverse order; 1 stops the walk and the message is not queued.
    virtual int OnRecvAfter(ISession* pSession, HookEvent* pEvent) = 0;
    virtual ~IEventHook() = default;
};

constexpr int kHookNameSize = 48;  // at most 47 characters

// The default hook: a name and a type; every event operation answers 0.
class CEventHookBase : public IEventHook {
public:
    CEventHookBase(const char* pszName, int nType);

    const char* GetHookName() override { return m_szHookName; }
    int GetHookType() override { return m_nHookType; }
    int OnSessionLoginSuccess(ISession*) override { return 0; }
    int OnSessionLoginAbort(ISession*) override { return 0; }
    int OnSessionExit(ISession*) override { return 0; }
    int OnSendBefore(ISession*, HookEvent*) override { return 0; }
    int OnRecvAfter(ISession*, HookEvent*) override { return 0; }

protected:
    void SetHook(const char* pszName, int nType);

    char m_szHookName[kHookNameSize];
    int m_nHookType;
};

// Where a session places a new hook among its hooks: in front of the first
// one whose type is exactly one more than the new hook's (a difference of
// 1, not merely a greater type), else at the end.
int EventHookInsertIndex(IEventHook* const* ppHooks, int nCount, int nNewType);
// Inserts the hook into the array by that rule and returns its index; -1,
// with nothing changed, when the array holds it already or it is null.
int InsertEventHook(TClibArray<void*>& arHooks, IEventHook* pHook);

// Called by the application core's timers. Not deleted through this
// interface.
class IMBTimer {
public:
    virtual void OnTimer(uint32_t nTimerId) = 0;

protected:
    ~IMBTimer() = default;
};

// Called by a session on its listener when it has queued a message for its
// owner, on the thread that queued it. Not deleted through this interface.
class IMsgNotify {
public:
    virtual void OnMsgNotify() = 0;

protected:
    ~IMsgNotify() = default;
};

// Told by a configuration before each change, on the thread that changes it
// (the new value already as text).
class ICfgHook {
public:
    virtual const char* GetHookName() = 0;
    virtual void OnCfgDelete(ILocalCfg* pCfg, const char* pszSection, const char* pszKey) = 0;
    virtual void OnCfgSetValue(ILocalCfg* pCfg, const char* pszSection, const char* pszKey,
                               const char* pszValue) = 0;
    virtual void OnCfgSetText(ILocalCfg* pCfg) = 0;
    virtual ~ICfgHook() = default;
};

class CCfgHookBase : public ICfgHook {
public:
    explicit CCfgHookBase(const char* pszName);

    const char* GetHookName() override { return m_szHookName; }
    void OnCfgDelete(ILocalCfg*, const char*, const char*) override {}
    void OnCfgSetValue(ILocalCfg*, const char*, const char*, const char*) override {}
    void OnCfgSetText(ILocalCfg*) override {}

protected:
    char m_szHookName[kHookNameSize];
};

// The core's result table: 24 rows of index, code and GBK text. Status
// codes of sessions and of the session manager are indexes of this table.
struct CoreResultCode {
    int nIndex;
    int nCode;
    const char* pszText;
};
constexpr int kCoreResultCount = 24;
extern const CoreResultCode g_aCoreResultCode[kCoreResultCount];

// Named indexes of the table that the core returns.
enum {
    kCoreOk = 0,
    kCoreFailed = 1,
    kCoreNoMessage = 5,
    kCoreBadPointer = 8,
    kCoreNoTransition = 14,
    kCoreNotQueueable = 16,
    kCoreReentered = 17,
    kCoreLoadCfgFailed = 22,
    kCoreSaveCfgFailed = 23,
};

// The text of the row at the index's absolute value; the text of row 5
// ("no such error") for indexes beyond the table.
const char* CoreResultText(int nIndex);

// A data service (its base, CDataServiceBase, adds the rest). Deleted only
// by the data model.
class IDataService : public IObject {
public:
    // The next process-wide request number.
    virtual unsigned NewReqNo() = 0;
    // Sends a request the service has prepared; 0 when it has none.
    virtual int SendRequest(uint64_t nJobData, const char* pszText, int nFlag) = 0;
};

class IAppCore;

// The creation function of a service class made from its client and core.
template <class T>
IDataService* CreateServiceOf(IMBClient* pClient, IAppCore* pAppCore) {
    return new T(pClient, pAppCore);
}

// One constant record per data service class.
struct ServiceClassRecord {
    const char* pszClassName;    // for example "CCfgService"
    const char* pszServiceName;  // the name it is asked for by, "CfgService"
    // Allocates the service for the client (null: process-wide) and core;
    // null when it cannot.
    IDataService* (*pfnCreate)(IMBClient* pClient, IAppCore* pAppCore);
};

class IDataModel : public IObject {
public:
    // The object of the path (exact text), made on first open by the type;
    // later opens return it whatever their type and flag.
    virtual ILocalCfg* OpenCfg(const char* pszPath, int nType, BOOL bNoSave) = 0;
    virtual ILocalCfg* FindCfg(const char* pszPath) = 0;
    // Closes the configuration's content; the object stays for later opens.
    virtual void CloseCfg(const char* pszPath) = 0;
    virtual void RegisterService(const ServiceClassRecord* pRecord) = 0;
    // The client's instance of the service (null client: the process-wide
    // one), created on first request; null for an unknown name or a failed
    // creation, which stores nothing.
    virtual IDataService* CreateService(IMBClient* pClient, const char* pszName) = 0;
    virtual IDataService* CreateServiceBySession(ISession* pSession, const char* pszName) = 0;
    // Registers the hook with every configuration open now (not later ones).
    virtual int RegCfgHook(ICfgHook* pHook) = 0;
    virtual int UnRegCfgHook(ICfgHook* pHook) = 0;
};

class ISessionManager;
class IAppInfo;

// A client stands for one named session of the core ("HQSession" and the
// others the bridge connects): it creates its session through the session
// manager, carries the login information of the user on it, gives that
// user's folder and configuration files, and sits on the session's hook
// list so that no job runs on a logged-in session before it knows the user.
// Reference counted; the last Release destroys its session.
class IMBClient : public IReferObject {
public:
    virtual ISession* GetSession() = 0;
    virtual int GetFlags() = 0;
    // The core's user folder, "user_", the QIMID (escaped when it could name
    // a folder elsewhere) and "/".
    virtual TClibStr GetUserPath() = 0;
    virtual TClibStr GetUserDataPath() = 0;
    virtual ILocalCfg* GetUserSetCfg() = 0;       // "userset.json" of the user folder
    virtual ILocalCfg* GetCacheCfg() = 0;         // "cache.json"
    virtual ILocalCfg* GetUserMemCacheCfg() = 0;  // "memcache.json", in memory
    virtual ILocalCfg* OpenUserCfg(const char* pszName, int nType, BOOL bNoSave) = 0;
    virtual void CloseUserCfg(const char* pszName) = 0;
    // The hook joins (leaves) this client's session only.
    virtual void AddEventHook(IEventHook* pHook) = 0;
    virtual void DelEventHook(IEventHook* pHook) = 0;
    // 1 when no configuration of that path is open, else 0.
    virtual int RegCfgHook(const char* pszPath, ICfgHook* pHook) = 0;
    virtual int UnRegCfgHook(const char* pszPath, ICfgHook* pHook) = 0;
    virtual IDataService* CreateService(const char* pszName) = 0;
    virtual void SetLoginInfo(const char* pszQIMID, const char* pszUserID, const char* pszBranchID,
                              int nQSID) = 0;
    virtual int GetQSID() = 0;
    virtual TClibStr GetBranchID() = 0;
    virtual TClibStr GetUserID() = 0;
    virtual TClibStr GetQIMID() = 0;
    virtual TClibStr GetSessionName() = 0;
};

// The application core: started once with Init, it serves every other
// component (paths, configurations, clients, services, timers, host
// policies, request numbers) and owns the data model and the session
// manager. Operations in the order of their slots.
class IAppCore : public IObject {
public:
    virtual int Init(IAppInfo* pAppInfo) = 0;
    virtual int Uninit() = 0;
    virtual TClibStr GetHomePath() = 0;
    virtual TClibStr GetUserPath() = 0;
    virtual TClibStr GetHQCfgPath() = 0;
    virtual TClibStr GetSystemFilePath() = 0;
    virtual TClibStr GetTmpPath() = 0;
    virtual TClibStr GetWorkPath() = 0;
    virtual TClibStr GetLogPath() = 0;
    virtual IAppInfo* GetAppInfo() = 0;
    virtual ILocalCfg* GetSystemCfg() = 0;
    virtual ILocalCfg* GetVERAVCfg() = 0;
    virtual ILocalCfg* GetMemCacheCfg() = 0;
    // The configuration of base folder (null: the home folder) + name.
    virtual ILocalCfg* OpenCfg(const char* pszName, int nType, const char* pszBase,
                               BOOL bNoSave) = 0;
    virtual void CloseCfg(const char* pszName, const char* pszBase) = 0;
    virtual TClibStr GetAppTitle() = 0;
    virtual TClibStr GetAppName() = 0;
    virtual TClibStr GetDeviceName() = 0;
    virtual long GetQSID() = 0;
    // The hook joins every session, present and future.
    virtual int AddGlobalEventHook(IEventHook* pHook) = 0;
    virtual int DelGlobalEventHook(IEventHook* pHook) = 0;
    virtual int AddClientEventHook(IEventHook* pHook, IMBClient* pClient) = 0;
    virtual int DelClientEventHook(IEventHook* pHook, IMBClient* pClient) = 0;
    virtual int RegCfgHook(ICfgHook* pHook) = 0;
    virtual int UnRegCfgHook(ICfgHook* pHook) = 0;
    // The client's instance (null client: the process-wide one).
    virtual IDataService* CreateService(IMBClient* pClient, const char* pszName) = 0;
    virtual IDataService* CreateServiceBySession(ISession* pSession, const char* pszName) = 0;
    virtual IMBClient* CreateClient(int nFlags, const char* pszSessionName) = 0;
    // Takes the client off the list; the client itself is not released.
    virtual void DestroyClient(const char* pszSessionName) = 0;
    virtual IMBClient* FindClientByUserID(const char* pszUserID) = 0;
    virtual IMBClient* FindClientByQIMID(const char* pszQIMID) = 0;
    // The first client whose session is that one, or null.
    virtual IMBClient* FindClientBySession(ISession* pSession) = 0;
    virtual IMBClient* GetClient(const char* pszSessionName) = 0;
    // Copies up to nCapacity client pointers; the number of clients.
    virtual int GetClients(IMBClient** ppClients, int nCapacity) = 0;
    virtual void SetCurQIMID(const char* pszQIMID) = 0;
    virtual TClibStr GetCurQIMID() = 0;
    virtual IMBClient* GetCurClient() = 0;
    // A timer of nInterval seconds on the main pass (bMainThread) or the
    // timer thread's pass; its id.
    virtual uint32_t SetTimer(int nInterval, IMBTimer* pTimer, bool bMainThread) = 0;
    virtual void KillTimer(uint32_t nTimerId) = 0;
    virtual ISessionManager* GetSessionManager() = 0;
    virtual IDataModel* GetDataModel() = 0;
    virtual void SetNetType(int nNetType) = 0;
    virtual int GetNetType() = 0;
    // Kind 2: the next request number. Kind 1: the engine configuration
    // handed to the engine again.
    virtual unsigned Command(int nKind, uintptr_t nValue1, uintptr_t nValue2, uintptr_t nValue3,
                             uintptr_t nValue4) = 0;
    // One main timer pass.
    virtual void RunMainTimers() = 0;
    virtual int CallService(IMBClient* pClient, const char* pszName, const char* pszData,
                            int nLength, char* pszOut, int nOutSize, uintptr_t nUserValue) = 0;
    virtual void SetHostSet(const char* pszClusterID, const char* pszHostID, bool bBalance) = 0;
    virtual bool GetHostSet(const char* pszClusterID, char* pszHostID, int nSize,
                            bool* pbBalance) = 0;
    virtual void ClearCache() = 0;
    virtual CSysRSManager* GetRSManager() = 0;
};

// The registry. Every operation but RegisterService holds the model's one
// recursive lock for its whole run, the factory call included (a service
// constructor may open configurations or create other services on the same
// thread). RegisterService runs during start-up only.
class CDataModel : public IDataModel {
public:
    // pAppCore (not owned) is handed to the factories; it is checked.
    explicit CDataModel(IAppCore* pAppCore);
    // Deletes every service, then every configuration (hooks cleared first).
    ~CDataModel() override;
    CDataModel(const CDataModel&) = delete;
    CDataModel& operator=(const CDataModel&) = delete;

    int SetOpt(const char*, ...) override { return 0; }
    int GetOpt(const char*, ...) override { return 0; }
    ILocalCfg* OpenCfg(const char* pszPath, int nType, BOOL bNoSave) override;
    ILocalCfg* FindCfg(const char* pszPath) override;
    void CloseCfg(const char* pszPath) override;
    void RegisterService(const ServiceClassRecord* pRecord) override;
    IDataService* CreateService(IMBClient* pClient, const char* pszName) override;
    IDataService* CreateServiceBySession(ISession* pSession, const char* pszName) override;
    int RegCfgHook(ICfgHook* pHook) override;
    int UnRegCfgHook(ICfgHook* pHook) override;

private:
    typedef TClibMap<TClibStr, void*> CNameMap;  // name -> object

    IDataService* MakeService(IMBClient* pClient, const char* pszName);
    // Hands the hook to every configuration opened through the model.
    void PassCfgHook(ICfgHook* pHook, void (ILocalCfg::*pfnPass)(ICfgHook*));

    IAppCore* m_pIAppCore;  // not owned
    // client -> CNameMap* of services (owned)
    TClibMap<void*, void*> m_mapServices GUARDED_BY(m_lock);
    CNameMap m_mapCfgs GUARDED_BY(m_lock);  // path -> ILocalCfg* (owned)
    // Filled at start-up, before any concurrent use; read without the lock.
    CNameMap m_mapClassByClass;    // class name -> const ServiceClassRecord*
    CNameMap m_mapClassByService;  // service name -> const ServiceClassRecord*
    CRITICAL_SECTION m_lock;       // recursive

    friend class CAppCore;  // names m_lock in its lock order
};

// The registration lists: each registers its service records with the
// application core's data model. A service joins its list when its class is
// built; until then its name is unknown and creating it gives null.
void RegisterUtilServices(IAppCore* pAppCore);
void RegisterFWServices(IAppCore* pAppCore);
void RegisterHQServices(IAppCore* pAppCore);

class CQIMSSManager;

// One host policy of the store: a cluster, its default host and whether it
// balances over the cluster's hosts.
struct SHostSetEntry {
    std::string strClusterID;
    std::string strHostID;
    bool bBalance;
};
// The policies under "VeravSet"/"HostSet" of a "datacache.json" text, in
// member order; members that are not objects are skipped, values of the
// wrong type read as "" and 0. False for a text that does not parse.
bool ReadHostSets(const char* pszText, int nLength, std::vector<SHostSetEntry>* pEntries);

// A timer of the core: when it was registered or last fired (whole seconds
// of the current clock's wall time), its interval, whom to call, and which
// pass runs it.
struct TimerEntry {
    int64_t tLast;
    uint32_t nInterval;
    IMBTimer* pTimer;  // not owned
    bool bMainThread;
};

// The timers of one pass. A pass calls each due timer without the lock (the
// callbacks take the core's and the services' locks, which other threads
// hold while they set timers); KillTimer waits for a call of that timer
// running on another thread, so that its object may go once it returns.
struct TimerPass {
    std::map<uint32_t, TimerEntry> timers GUARDED_BY(lock);
    CRITICAL_SECTION lock;                       // recursive
    bool bWalking GUARDED_BY(lock) = false;      // a pass runs
    uint32_t nCalling GUARDED_BY(lock) = 0;      // the timer being called, or 0
    pthread_t callingThread GUARDED_BY(lock){};  // the thread calling it
};

// The application core. Locks: m_startLock (recursive) makes Init and Uninit
// one at a time; m_lock (recursive) guards the clients, the current user id
// and the manager's pointer; m_textLock the cached texts; m_netLock the network
// type and name (read by sessions while they hold their own locks, so it is
// never held while calling out); m_hostLock the host sets; one lock per
// timer map. The core never holds m_lock while it calls into sessions, the
// session manager or the data model: it copies what it needs and calls
// outside. Services made under the data model's lock take m_lock (they ask
// the core for the manager and the clients), so the model's lock comes first.
class CAppCore : public IAppCore {
public:
    CAppCore();
    // Frees the core's own state; the data model and the session manager go
    // with Uninit (the destructor calls it when Init ran).
    ~CAppCore() override;
    CAppCore(const CAppCore&) = delete;
    CAppCore& operator=(const CAppCore&) = delete;

    int SetOpt(const char* pszKey, ...) override;
    int GetOpt(const char* pszKey, ...) override;
    int Init(IAppInfo* pAppInfo) override;
    // Stops the timer thread, marks the manager exiting and waits for the
    // deliveries in flight, deletes the data model (every service takes its
    // hooks, configuration hooks and timers with it), then ends the sessions
    // and the manager. Nothing of a deleted object is called afterwards.
    int Uninit() override;
    TClibStr GetHomePath() override;
    TClibStr GetUserPath() override;
    TClibStr GetHQCfgPath() override;
    TClibStr GetSystemFilePath() override;
    TClibStr GetTmpPath() override;
    TClibStr GetWorkPath() override;
    TClibStr GetLogPath() override;
    IAppInfo* GetAppInfo() override { return m_pAppInfo; }
    ILocalCfg* GetSystemCfg() override;
    ILocalCfg* GetVERAVCfg() override;
    ILocalCfg* GetMemCacheCfg() override;
    ILocalCfg* OpenCfg(const char* pszName, int nType, const char* pszBase, BOOL bNoSave) override;
    void CloseCfg(const char* pszName, const char* pszBase) override;
    TClibStr GetAppTitle() override;
    TClibStr GetAppName() override;
    TClibStr GetDeviceName() override;
    long GetQSID() override;
    int AddGlobalEventHook(IEventHook* pHook) override;
    int DelGlobalEventHook(IEventHook* pHook) override;
    int AddClientEventHook(IEventHook* pHook, IMBClient* pClient) override;
    int DelClientEventHook(IEventHook* pHook, IMBClient* pClient) override;
    int RegCfgHook(ICfgHook* pHook) override;
    int UnRegCfgHook(ICfgHook* pHook) override;
    IDataService* CreateService(IMBClient* pClient, const char* pszName) override;
    IDataService* CreateServiceBySession(ISession* pSession, const char* pszName) override;
    IMBClient* CreateClient(int nFlags, const char* pszSessionName) override;
    void DestroyClient(const char* pszSessionName) override;
    IMBClient* FindClientByUserID(const char* pszUserID) override;
    IMBClient* FindClientByQIMID(const char* pszQIMID) override;
    IMBClient* FindClientBySession(ISession* pSession) override;
    IMBClient* GetClient(const char* pszSessionName) override;
    int GetClients(IMBClient** ppClients, int nCapacity) override;
    void SetCurQIMID(const char* pszQIMID) override;
    TClibStr GetCurQIMID() override;
    IMBClient* GetCurClient() override;
    uint32_t SetTimer(int nInterval, IMBTimer* pTimer, bool bMainThread) override;
    void KillTimer(uint32_t nTimerId) override;
    ISessionManager* GetSessionManager() override;
    IDataModel* GetDataModel() override;
    void SetNetType(int nNetType) override;
    int GetNetType() override;
    unsigned Command(int nKind, uintptr_t nValue1, uintptr_t nValue2, uintptr_t nValue3,
                     uintptr_t nValue4) override;
    void RunMainTimers() override;
    int CallService(IMBClient* pClient, const char* pszName, const char* pszData, int nLength,
                    char* pszOut, int nOutSize, uintptr_t nUserValue) override;
    void SetHostSet(const char* pszClusterID, const char* pszHostID, bool bBalance) override;
    bool GetHostSet(const char* pszClusterID, char* pszHostID, int nSize, bool* pbBalance) override;
    void ClearCache() override;
    CSysRSManager* GetRSManager() override { return m_pRSManager; }

    // Loads the host policies of "datacache.json" (Init does it once).
    void LoadHostSets();
    // Whether the policy may be kept; writes it to "datacache.json" once
    // the core is initialised.
    bool CheckHostSet(const char* pszClusterID, const char* pszHostID, bool bBalance);
    bool IsInitialised() const { return m_bInitialised.load(); }
    bool IsExiting() const { return m_bExiting.load(); }
    int GetMachInfoFlag() const { return m_nMachInfo.load(); }
    // The network type and name as one pair (the name "" when none was set).
    void GetNetworkStatus(int* pnType, TClibStr* pstrName);
    // The number of timers on each pass (for tests and diagnostics).
    int GetTimerCount(bool bMainThread);

private:
    static void* TimerThreadProc(void* pParam);
    void RunThreadTimers();
    // One pass over the timers: due entries fire and restart. A pass started
    // while one runs (on another thread, or from a callback) does nothing.
    static void RunTimerPass(TimerPass* pPass);
    // The timer is gone from the pass and no call of it runs elsewhere.
    static void EndTimer(TimerPass* pPass, uint32_t nTimerId);
    // A cached "%s%s/" folder of the home folder and a Public key.
    TClibStr CachedFolder(TClibStr& strCache, bool& bCached, const char* pszKey)
        REQUIRES(m_textLock);
    TClibStr CachedText(TClibStr& strCache, bool& bCached, const char* pszKey, int nMax)
        REQUIRES(m_textLock);
    // The clients at this moment (the list is copied under m_lock).
    std::vector<IMBClient*> ClientsSnapshot();
    // The engine client that "MachineInfoItem" and its kin address: the
    // named session's, else the current client's session's; null for none.
    qim::verav::IClient* MachineInfoClient(const char* pszSessionName);
    void SetChangeNetOnSessions(int nNetType);
    void StopTimerThread();

    IAppInfo* m_pAppInfo = nullptr;  // not owned
    // Owned; deleted by Uninit. Read without the core's lock: services made
    // under the data model's lock ask the core for the model.
    std::atomic<CDataModel*> m_pIDataModel{nullptr};
    // Serialises Init and Uninit: held by them all through, never taken by
    // what they call; guards no field.
    CRITICAL_SECTION m_startLock ACQUIRED_BEFORE(CDataModel::m_lock);
    CRITICAL_SECTION m_lock ACQUIRED_AFTER(CDataModel::m_lock);  // recursive
    CQIMSSManager* m_pISessionMag GUARDED_BY(m_lock) = nullptr;  // owned; deleted by Uninit
    std::atomic<ILocalCfg*> m_pSystemCfg{nullptr};               // owned by the data model
    ILocalCfg* m_pVERAVCfg = nullptr;                            // owned by the data model
    std::vector<IMBClient*> m_arrClients GUARDED_BY(m_lock);     // no references
    // Recursive; the cached texts and folders, read by services being made
    // under the data model's lock.
    CRITICAL_SECTION m_textLock;  // recursive
    char m_szCurQIMID[32] GUARDED_BY(m_lock) = "";
    CRITICAL_SECTION m_netLock;  // recursive
    int m_nNetType GUARDED_BY(m_netLock) = 1;
    TClibStr m_strNetName GUARDED_BY(m_netLock);
    std::atomic<bool> m_bVERAVEncrypted{false};
    std::map<std::string, std::string> m_mapHostSets GUARDED_BY(m_hostLock);
    CRITICAL_SECTION m_hostLock;
    std::atomic<bool> m_bInitialised{false};
    std::atomic<bool> m_bExiting{false};
    std::atomic<bool> m_bTimerThread{false};
    std::atomic<int> m_nMachInfo{3};
    CSysRSManager* m_pRSManager = nullptr;  // the engine's; valid between Init and Uninit
    bool m_bHQRightCtrl = false;            // Init: syscfg.json has HQRightCtrl
    // Cached texts, filled on first use.
    TClibStr m_strUserPath GUARDED_BY(m_textLock);
    TClibStr m_strHQCfgPath GUARDED_BY(m_textLock);
    TClibStr m_strSystemFilePath GUARDED_BY(m_textLock);
    TClibStr m_strAppTitle GUARDED_BY(m_textLock);
    TClibStr m_strAppName GUARDED_BY(m_textLock);
    TClibStr m_strDeviceName GUARDED_BY(m_textLock);
    TClibStr m_strQSID GUARDED_BY(m_textLock);
    bool m_bUserPath GUARDED_BY(m_textLock) = false;
    bool m_bHQCfgPath GUARDED_BY(m_textLock) = false;
    bool m_bSystemFilePath GUARDED_BY(m_textLock) = false;
    bool m_bAppTitle GUARDED_BY(m_textLock) = false;
    bool m_bAppName GUARDED_BY(m_textLock) = false;
    bool m_bDeviceName GUARDED_BY(m_textLock) = false;
    bool m_bQSID GUARDED_BY(m_textLock) = false;
    // Timers.
    CLiteThread m_thdTimer;
    std::atomic<uint32_t> m_nNextTimerId{1};
    TimerPass m_mainTimers;
    TimerPass m_threadTimers;
};

// The client of one named session (see IMBClient). Its hook part has the
// session name and type 0. The login flag is read on any thread; the login
// texts are guarded by the client's own lock.
class CMBClient : public IMBClient, public CEventHookBase {
public:
    // Finds or creates the session of that name (with the process-wide
    // hooks) and registers the client's hook with it.
    CMBClient(IAppCore* pAppCore, int nFlags, const char* pszSessionName);
    CMBClient(const CMBClient&) = delete;
    CMBClient& operator=(const CMBClient&) = delete;

    int SetOpt(const char*, ...) override { return 0; }
    int GetOpt(const char*, ...) override { return 0; }
    int AddRef() override;
    // At 0: the client's hook leaves the session, the manager destroys the
    // session of its name, and the client is deleted.
    int Release() override;

    ISession* GetSession() override;
    int GetFlags() override { return m_nFlags; }
    TClibStr GetUserPath() override;
    TClibStr GetUserDataPath() override { return GetUserPath(); }
    ILocalCfg* GetUserSetCfg() override;
    ILocalCfg* GetCacheCfg() override;
    ILocalCfg* GetUserMemCacheCfg() override;
    ILocalCfg* OpenUserCfg(const char* pszName, int nType, BOOL bNoSave) override;
    void CloseUserCfg(const char* pszName) override;
    void AddEventHook(IEventHook* pHook) override;
    void DelEventHook(IEventHook* pHook) override;
    int RegCfgHook(const char* pszPath, ICfgHook* pHook) override;
    int UnRegCfgHook(const char* pszPath, ICfgHook* pHook) override;
    IDataService* CreateService(const char* pszName) override;
    void SetLoginInfo(const char* pszQIMID, const char* pszUserID, const char* pszBranchID,
                      int nQSID) override;
    int GetQSID() override;
    TClibStr GetBranchID() override;
    TClibStr GetUserID() override;
    TClibStr GetQIMID() override;
    TClibStr GetSessionName() override;

    // The login gate: 1 for a job of this client's session whose login was
    // committed while the client has no login information.
    int OnSendBefore(ISession* pSession, HookEvent* pEvent) override;

private:
    ~CMBClient() override;
    ILocalCfg* OpenInUserFolder(const char* pszName, int nType, BOOL bNoSave);

    std::atomic<int> m_nRef{0};
    IAppCore* m_pIAPPCore;    // not owned
    ISessionPtr m_pISession;  // one reference, taken at construction
    int m_nFlags;
    std::atomic<bool> m_bLogin{false};
    CRITICAL_SECTION m_lock;  // recursive; guards the texts and the QSID below
    int m_nQSID = 0;
    char m_szBranchID[16] = "";
    char m_szQIMID[32] = "";
    char m_szUserID[28] = "";
};

}  // namespace qim::mobile
