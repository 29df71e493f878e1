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

#include <cstdint>

#include "base/coll/ClibArray.h"
#include "base/coll/ClibMap.h"
#include "base/str/ClibStr.h"
#include "base/sys/SysApi.h"

namespace qim::verav {
class IJob;  // the network engine's job
}  // namespace qim::verav

namespace qim::mobile {

class ILocalCfg;
class IMBClient;
class ISession;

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

// A data service. Its operations come with the data service base; the data
// model needs only to delete one.
class IDataService : public IObject {};

class IAppCore;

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

// What the data model and the registration lists need of the application
// core; the core's other operations join with the application core itself.
class IAppCore : public IObject {
public:
    virtual IDataModel* GetDataModel() = 0;
    // The first client whose session is that one, or null.
    virtual IMBClient* FindClientBySession(ISession* pSession) = 0;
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

    IAppCore* m_pIAppCore;                 // not owned
    TClibMap<void*, void*> m_mapServices;  // client -> CNameMap* of services (owned)
    CNameMap m_mapCfgs;                    // path -> ILocalCfg* (owned)
    CNameMap m_mapClassByClass;            // class name -> const ServiceClassRecord*
    CNameMap m_mapClassByService;          // service name -> const ServiceClassRecord*
    CRITICAL_SECTION m_lock;               // recursive; guards the four maps
};

// The registration lists: each registers its service records with the
// application core's data model. A service joins its list when its class is
// built; until then its name is unknown and creating it gives null.
void RegisterUtilServices(IAppCore* pAppCore);
void RegisterFWServices(IAppCore* pAppCore);
void RegisterHQServices(IAppCore* pAppCore);

}  // namespace qim::mobile
