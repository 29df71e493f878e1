// The utility services of the core: the error service ("ErrorSvc"), the
// connection test ("TPConTestSvc"), the user location ("CacheUserInfo"), the
// quote rights ("HQRightCtrl"), and the link service ("MoreLinkSvc") with
// its short links.
//
// Threads: hook operations run on whichever thread drives a session (engine
// completion threads and the callers that send jobs); timers on the main
// pass; options on the caller's thread. Each service guards what those
// threads share with its own recursive lock (or an atomic) and never holds
// it while a session runs hooks for a message it posts, except where noted.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "SessionManager/DataServiceBase.h"
#include "SessionManager/SessionManager.h"
#include "base/sys/SysApi.h"

namespace qim::mobile {

// Reports failed answers once per error text and interval as "ErrorNotify"
// and holds the reported answer back.
class CErrorService : public CDataServiceBase {
public:
    CErrorService(IMBClient* pClient, IAppCore* pAppCore);
    ~CErrorService() override;

    int OnSendBefore(ISession* pSession, HookEvent* pEvent) override;
    // 1 when the answer is held back.
    int OnJobAns(ISession* pSession, HookEvent* pEvent) override;
    static const ServiceClassRecord* GetClassRecord();

    uint32_t GetReNotifyTime() const { return m_nReNotifyTime; }

private:
    // Notifies when the text was not notified within the interval; whether
    // it did.
    bool NotifyOnce(ISession* pSession, const char* pszErrInfo, int nErrType);

    std::map<std::string, uint32_t> m_mapNotifyTime GUARDED_BY(m_csLock);
    ISessionPtr m_pCurSession GUARDED_BY(m_csLock);
    IMBClientPtr m_pCurClient GUARDED_BY(m_csLock);
    uint32_t m_nReNotifyTime = 4;
    CRITICAL_SECTION m_csLock;  // recursive
};

// Tests that a connection to a cluster ("400" unless "ClusterID" says
// otherwise) can be made, retrying every 10 s, and posts "ConnectOk" to its
// client once it stands.
class CTPConTestSvc : public CDataServiceBase, public IMsgNotify, public IMBTimer {
public:
    CTPConTestSvc(IMBClient* pClient, IAppCore* pAppCore);
    // Kills the retry timer (the base does) and lets go of the test client.
    ~CTPConTestSvc() override;

    int SetOptV(const char* pszKey, va_list args) override;
    int SendRequest(uint64_t nJobData, const char* pszText, int nFlag) override;
    void OnMsgNotify() override;
    void OnTimer(uint32_t nTimerId) override;
    static const ServiceClassRecord* GetClassRecord();

    bool IsRunning() const { return m_bRunning.load(); }

private:
    ISessionPtr TakeTestSession();

    IMBClientPtr m_pTestClient GUARDED_BY(m_csLock);
    uint32_t m_nTimerId GUARDED_BY(m_csLock) = 0;
    std::string m_strClusterID GUARDED_BY(m_csLock) = "400";
    std::atomic<bool> m_bRunning{false};
    CRITICAL_SECTION m_csLock;  // recursive
};

// The user's location from section "Region" of "datacache.json", reloaded
// at every login of a session.
//
// Beside it, a look-up of the location by IP address through two outside
// web services (UserLocation.cpp). It runs only when a caller asks
// (LookUpLocation); nothing in the service starts it. Its addresses and the
// map service's access key are settings of the system configuration,
// section "UserLocation": "IpInfoHost" and "MapHost" (host, optionally
// ":port"; empty or missing: that service is not asked) and "MapKey"
// (missing: the key the service was given for this program). A request
// carries the address looked up, and the map service's also the key;
// nothing else of the user.
class CCacheUserInfo : public CDataServiceBase, public IMBTimer {
public:
    static constexpr char kLookUpSection[] = "UserLocation";

    CCacheUserInfo(IMBClient* pClient, IAppCore* pAppCore);
    ~CCacheUserInfo() override;

    // "Country", "Region", "City", "ISP" (buffer, size): 1.
    int GetOptV(const char* pszKey, va_list args) override;
    // "IPAddress" (text): the address LookUpLocation asks about.
    int SetOptV(const char* pszKey, va_list args) override;
    int OnSessionLoginSuccess(ISession* pSession) override;
    void OnTimer(uint32_t) override {}
    static const ServiceClassRecord* GetClassRecord();

    void Reload();
    // Asks the information service, then (when it gives no location) the
    // map service, for the location of the set address; the first usable
    // answer is written to section "Region" of "datacache.json" with "org"
    // (the service's short name) and "UpdateTime", and read back. True when
    // a service gave one; false, with nothing sent, when the address is not
    // an IPv4 or IPv6 literal or no service is configured, and false, with
    // the file as it was, when neither answer is usable. Blocks the calling
    // thread for the requests (up to ten seconds each): never the main
    // thread.
    bool LookUpLocation();

private:
    char m_szCountry[8] GUARDED_BY(m_csLock) = "";
    char m_szRegion[24] GUARDED_BY(m_csLock) = "";
    char m_szCity[64] GUARDED_BY(m_csLock) = "";
    char m_szISP[64] GUARDED_BY(m_csLock) = "";
    std::string m_strIPAddress GUARDED_BY(m_csLock);
    CRITICAL_SECTION m_csLock;  // recursive
};

// One rule of the quote rights.
struct HQRightInfo {
    char szRight[3];
    int32_t nTarget;
    char szSetCodes[24];
    char szRange[4];
    char szTipInfo[64];
    char szDoMains[256];
    char szUnCodes[1024];
};

// Refuses redirected quote requests outside the user's rights or region.
class CHQRightCtrl : public CDataServiceBase {
public:
    static constexpr int kTargets = 5;
    static constexpr int kMarkets = 100;

    CHQRightCtrl(IMBClient* pClient, IAppCore* pAppCore);
    ~CHQRightCtrl() override;

    // "SetHQRight" (int): targets 3 and 4 get that right.
    int SetOptV(const char* pszKey, va_list args) override;
    int OnSendBefore(ISession* pSession, HookEvent* pEvent) override;
    int OnRecvAfter(ISession*, HookEvent*) override { return 0; }
    int OnJobAns(ISession*, HookEvent*) override { return 0; }
    int OnSessionLoginSuccess(ISession*) override { return 0; }
    static const ServiceClassRecord* GetClassRecord();

    // Loads the rules of a system-configuration text; whether it holds the
    // section. Also the fuzzing entry of the loader.
    bool LoadRules(const char* pszText, int nLength);
    // The message of a refusal, or "" when the request may pass.
    std::string Check(int nTarget, int nFuncID, const BYTE* pBody, int nLength);

private:
    struct TargetRight {
        char szRight[8] = "";
        int nRelation = 0;
        bool bConfigured = false;
        std::atomic<bool> bNotified{false};
    };

    TargetRight m_aTargets[kTargets];               // texts guarded by m_csLock
    std::map<std::string, HQRightInfo> m_mapRules;  // stable addresses
    std::map<std::string, const HQRightInfo*> m_mapDomains;
    const HQRightInfo* m_aMarkets[kTargets][kMarkets] = {};
    IDataService* m_pLocation = nullptr;  // the process-wide "CacheUserInfo"; not owned
    bool m_bHooked = false;
    CRITICAL_SECTION m_csLock;  // recursive
};

class CMoreLinkSvc;
class CShortLink;

// One counted reference to a short link.
using CShortLinkPtr = platform::TCountedRef<CShortLink>;

// One extra connection to the quote cluster that carries at most one
// request of the main quote session at a time: its own session, connected
// lazily; the answer is copied into the source request and posted on the
// main session. Reference counted; the last Release answers a request it
// still holds and destroys its session.
class CShortLink final : public IMsgNotify {
public:
    CShortLink(CMoreLinkSvc* pOwner, IAppCore* pAppCore);
    CShortLink(const CShortLink&) = delete;
    CShortLink& operator=(const CShortLink&) = delete;

    void SetNames(const char* pszHostID, const char* pszName, const char* pszClusterID);
    bool Create(int nIndex, int nLazyTimeOut, bool bBalance, bool bExtOpen);
    void Connect();
    // The session exits; then Retire.
    void Exit();
    // The session is gone or going and tells the link nothing more: the
    // request the link holds is answered with the text, none is taken or
    // sent any more, and the self reference goes.
    void Retire(const char* pszText);
    // A job of the source's class on the link's session, or null.
    IJobPtr CreateLinkJob(qim::verav::IJob* pSource);
    // The link job's reference moves into the link; the source gains one.
    void SetPending(IJobPtr pLinkJob, qim::verav::IJob* pSource);
    void SendPending(IJobPtr pLinkJob, qim::verav::IJob* pSource);
    void OnMsgNotify() override;
    void OnTPLinkAns(const SessionMsg& msg);
    // Answers the held request with the error; any thread. The link's own
    // job is not touched (the engine may be completing it).
    void AnswerPendingError(const char* pszText);
    // The answer of the link's job, on the delivery thread: copied into the
    // held request, which is posted. False when the link no longer holds
    // that job (its request was answered with an error meanwhile).
    bool FinishJob(qim::verav::IJob* pAnswer);
    void SetBusy(bool bBusy);
    // Marks the link busy when it is not; whether it did.
    bool TryClaim();
    void SetConnectPending();
    // The owner is going: no more calls into it.
    void DetachOwner();
    // No answer will come for the request in flight any more (the session
    // exits or the owner is gone): the reference kept for it goes.
    void DropSelfRef();
    int AddRef();
    int Release();

    static void CopyJobReq(qim::verav::IJob* pFrom, qim::verav::IJob* pTo);
    static void CopyJobAns(qim::verav::IJob* pFrom, qim::verav::IJob* pTo);

    // The session, or null.
    ISessionPtr TakeSession();
    bool IsBusy();
    bool IsSendPending();
    bool IsConnectFailed();
    int64_t GetLastUse();
    int GetAnswerCount();
    std::string GetSessionName();

private:
    virtual ~CShortLink();
    CMoreLinkSvc* TakeOwner();
    // The held job, marked sent, when nobody sent it yet; else null.
    IJobPtr ClaimPendingSend();
    // The end of a request taken from the link: the service lets go of the
    // link's job, the source goes to the main session, the link is free; the
    // two jobs are released last, in that order.
    void Settle(IJobPtr& pPending, IJobPtr& pSource, bool bAnswered);

    CMoreLinkSvc* m_pOwner GUARDED_BY(m_csLock);
    IAppCore* m_pAppCore;
    ISessionPtr m_pSession;  // set once by Create
    std::string m_strName, m_strClusterID, m_strHostID, m_strSessionName;
    bool m_bCreated = false;
    int m_nIndex = 0;
    bool m_bBalance = false;
    bool m_bConnectPending GUARDED_BY(m_csLock) = false;
    bool m_bSendPending GUARDED_BY(m_csLock) = false;
    int m_nJobCount GUARDED_BY(m_csLock) = 0;
    int m_nAnswerCount GUARDED_BY(m_csLock) = 0;
    int64_t m_tCreated GUARDED_BY(m_csLock) = 0;
    int64_t m_tLastUse GUARDED_BY(m_csLock) = 0;
    IJobPtr m_pPending GUARDED_BY(m_csLock);
    IJobPtr m_pSource GUARDED_BY(m_csLock);
    bool m_bConnectFailed GUARDED_BY(m_csLock) = false;
    bool m_bBusy GUARDED_BY(m_csLock) = false;
    bool m_bRetired GUARDED_BY(m_csLock) = false;
    // The link holds itself while its pending job is executed.
    CShortLinkPtr m_self;
    std::atomic<int> m_nRef{0};
    CRITICAL_SECTION m_csLock;  // recursive
};

// Takes the requests of the main quote session, dispatches them through a
// send window (first-screen requests of the current stock first), measures
// answer times to switch weak-network mode, and in weak mode or while the
// main session is down carries redirect requests on short links.
class CMoreLinkSvc : public CDataServiceBase, public IMBTimer {
public:
    static constexpr int kUseTimeSlots = 8;

    CMoreLinkSvc(IMBClient* pClient, IAppCore* pAppCore);
    ~CMoreLinkSvc() override;

    int SetOptV(const char* pszKey, va_list args) override;
    int GetOptV(const char* pszKey, va_list args) override;
    int OnSendBefore(ISession* pSession, HookEvent* pEvent) override;
    int OnRecvAfter(ISession* pSession, HookEvent* pEvent) override;
    int OnJobAns(ISession*, HookEvent*) override { return 0; }
    int OnSessionLoginSuccess(ISession* pSession) override;
    void OnTimer(uint32_t nTimerId) override;
    static const ServiceClassRecord* GetClassRecord();

    // The short-link pool.
    bool SendOnShortLink(qim::verav::IJob* pJob);
    CShortLinkPtr GetFreeShortLink();
    void OnTPLinkAns(CShortLink* pLink, const SessionMsg& msg);
    void CheckLinks();
    // A link's job is finished: the link is no longer held for it.
    void ForgetLinkJob(qim::verav::IJob* pLinkJob);
    // The main session, or null.
    ISessionPtr TakeMainSession();

    // State for tests and diagnostics.
    bool IsWeakNetwork() const { return m_bWeakNetwork.load(); }
    int GetSendPendingNum();
    int GetWaitingCount();
    int GetLinkCount();
    int GetLastAverage();
    std::string GetHostID();

private:
    void Queue(qim::verav::IJob* pJob);
    IJobPtr TakeNext(bool bAll);
    void TrySend(ISession* pSession);
    void Account(qim::verav::IJob* pJob);
    void ClearLastPageReq();
    void Monitor();
    void WriteWeakNetwork(int nValue);
    bool IsListedCall(qim::verav::IJob* pJob);
    void SetUpPool();

    // Read once at construction.
    bool m_bUseShortLink = false;
    bool m_bUseReqLimit = false;
    int m_nAverageUseTime = 150;
    int m_nOneReqMaxUseTime = 250;
    int m_nMaxConnect = 15;
    int m_nFreeDisCon = 5;
    int m_nDelayJobTime = 3000;
    int m_nWindowSize = 5;
    bool m_bConnectTouch = false;
    std::string m_strMainName = "HQSession";
    std::string m_strClusterID = "1000";
    std::vector<std::string> m_arrCalls;

    CRITICAL_SECTION m_csListLock ACQUIRED_BEFORE(m_csLock);  // recursive
    std::deque<IJobPtr> m_listPriority GUARDED_BY(m_csListLock);
    std::deque<IJobPtr> m_listNormal GUARDED_BY(m_csListLock);
    CRITICAL_SECTION m_csLock;  // recursive; everything below unless atomic
    ISessionPtr m_pMainSession;
    std::string m_strOID;
    std::string m_strPageCode;
    int m_nPageSetcode = 0;
    std::atomic<bool> m_bPageActive{false};
    std::atomic<int64_t> m_tPageStart{0};
    std::atomic<bool> m_bWeakNetwork{false};
    int m_dwSendPendingNum = 0;
    std::map<qim::verav::IJob*, CShortLinkPtr> m_mapLinkJobs;
    std::vector<CShortLinkPtr> m_arrLinks;
    CShortLinkPtr m_pBalanceLink;
    std::string m_strHostID = "0";
    int m_nLinkCounter = 0;
    uint32_t m_nCleanupTimer = 0, m_nMonitorTimer = 0;
    std::map<qim::verav::IJob*, int64_t> m_mapSentTime;
    int64_t m_aUseTime[kUseTimeSlots] = {};
    int m_nUseTimeIndex = 0;
    int m_nLastAverage = 0;
    unsigned m_dwShortLinkErrorCount = 10;
    int m_nDispatched = 0;
    std::atomic<int64_t> m_tLastBalance{0};
};

}  // namespace qim::mobile
