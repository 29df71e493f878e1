// CDataServiceBase: the base of every data service of the core. A service
// is created by name through the data model, for one client or
// process-wide; it offers operations through string-keyed options, sends
// engine jobs on its client's session, and sits on session hook lists to
// see the jobs and answers passing by. The base keeps the client and the
// session, hands out request numbers, remembers the jobs the service sent so
// that it recognises their answers, turns a finished job into OnJobData or
// OnJobError, and posts local notifications: answers the service makes
// itself, put into the session's message queue like a server's.
//
// Threads: SendJob, NewReqNo and the options come from the thread that
// starts a request; OnJobAns runs on engine completion threads;
// PostLocalNotify may be called from any thread. One recursive lock guards
// the pending jobs, the client and session pointers (which "SetCurClient"
// replaces while answers arrive) and what the service registered; the
// session is called outside it.
//
// Lifetime: the data model deletes its services. The destructor takes the
// service's hook off every session it may sit on, kills the timers and
// unregisters the configuration hooks registered through the base, so that
// nothing of a deleted service is ever called.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SessionManager/AppCore.h"
#include "base/sys/SysApi.h"

namespace qim::mobile {

// Hook types of the services (their place on a session's hook list).
enum {
    kServiceHookFirst = 0,   // client-side services
    kServiceHookMiddle = 1,  // quote maintenance and kin
    kServiceHookLast = 2,    // answer cache, partitioning, link service
};

constexpr int kServiceNameSize = 32;  // at most 31 characters

constexpr int kClientVersionField = 14;  // the client version's field of the machine information

// The nth (from 1) ';'-separated field of the application's machine
// information, at most 31 characters; "" when it has fewer fields.
std::string MachineInfoField(IAppCore* pAppCore, int nField);

class CDataServiceBase : public IDataService, public CEventHookBase {
public:
    // The client (null: process-wide) is referenced, and so is its session.
    // The hook is not registered here: a service that watches its session's
    // jobs registers it with its client in its own constructor.
    CDataServiceBase(IMBClient* pClient, IAppCore* pAppCore, const char* pszServiceName,
                     int nHookType);
    ~CDataServiceBase() override;
    CDataServiceBase(const CDataServiceBase&) = delete;
    CDataServiceBase& operator=(const CDataServiceBase&) = delete;

    int SetOpt(const char* pszKey, ...) override;
    int GetOpt(const char* pszKey, ...) override;
    // The next process-wide request number (the core's Command 2).
    unsigned NewReqNo() override;
    int SendRequest(uint64_t nJobData, const char* pszText, int nFlag) override;
    // Unknown keys: the warning and 1.
    virtual int GetOptV(const char* pszKey, va_list args);
    // "SetCurClient" (client or null) and "SetAnsFormat"; others: 1.
    virtual int SetOptV(const char* pszKey, va_list args);
    // The service's own answers: 1 (consumed) after OnJobData or OnJobError
    // (and a local notification for an error nobody handled); 0 for a job
    // the service did not send.
    virtual int OnJobAns(ISession* pSession, HookEvent* pEvent);
    virtual void OnJobData(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                           const BYTE* pBody, int nLength, uint64_t nValue);
    // False: not handled (the base posts the error as a local notification).
    virtual bool OnJobError(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                            int nErrType, const char* pszErrInfo, uint64_t nValue);

    int OnRecvAfter(ISession* pSession, HookEvent* pEvent) override {
        return OnJobAns(pSession, pEvent);
    }

    const char* GetServiceName() const { return m_szServiceName; }
    // The client and the session now, each held by the caller (null when
    // none).
    IMBClientPtr TakeClient();
    ISessionPtr TakeSession();
    IAppCore* GetAppCore() const { return m_pAppCore; }
    // Whether the job is waiting for its answer.
    bool IsPending(qim::verav::IJob* pJob);

protected:
    // Remembers the job with the value and hands it to the session; the
    // session's result (the job is forgotten again when it is not 0). A
    // service without a session gets kCoreFailed.
    int SendJob(qim::verav::IJob* pJob, uint64_t nValue);
    // Posts a "CTAJob_InetTQL" job named "Local:<name>" (the service's name
    // when null) whose body is an IX answer data set holding the body text
    // as "Content" and the content type as "ContentType", with the return
    // line of the code and the error text; with bSetError the job also
    // carries them as "ErrType", "ErrCode" and "ErrInfo".
    void PostLocalNotify(const char* pszBody, const char* pszName, const char* pszContentType,
                         int nCode, const char* pszErrInfo, bool bSetError);
    // The same on the given session (a process-wide service has no client
    // session of its own).
    void PostLocalNotifyOn(ISession* pSession, const char* pszBody, const char* pszName,
                           const char* pszContentType, int nCode, const char* pszErrInfo,
                           bool bSetError);
    // A main-pass timer of the core that goes with the service.
    uint32_t SetServiceTimer(int nInterval, IMBTimer* pTimer);
    void KillServiceTimer(uint32_t nTimerId);
    // A configuration hook (on every open configuration) that goes with the
    // service.
    void RegServiceCfgHook(ICfgHook* pHook);
    // The value local notifications carry as their job data.
    void SetJobData(uint64_t nJobData);
    uint64_t GetJobData();

    // Replaces the client and its session without adding the hook; a null
    // client drops the client only (the session stays).
    void ReplaceClient(IMBClient* pClient);
    // The text of the service's last start (at most 31 characters).
    void SetRunText(const char* pszText);
    std::string GetRunText();

    // Takes the session's client for a process-wide service on its first
    // answer.
    void AdoptClientOf(ISession* pSession);

private:
    void MoveToClient(IMBClient* pClient);

    IMBClientPtr m_pIMBClient GUARDED_BY(m_lock);
    IAppCore* m_pAppCore;  // not owned
    ISessionPtr m_pSession GUARDED_BY(m_lock);
    uint64_t m_nJobData GUARDED_BY(m_lock);
    char m_szRunText[kServiceNameSize] GUARDED_BY(m_lock) = "";
    char m_szServiceName[kServiceNameSize];
    std::map<qim::verav::IJob*, uint64_t> m_mapPending GUARDED_BY(m_lock);  // no references
    std::set<uint32_t> m_setTimers GUARDED_BY(m_lock);
    std::vector<ICfgHook*> m_arrCfgHooks GUARDED_BY(m_lock);  // not owned
    CRITICAL_SECTION m_lock;                                  // recursive
};

}  // namespace qim::mobile
