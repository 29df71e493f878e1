// The utility services of the core: the error service ("ErrorSvc"), the
// connection test ("TPConTestSvc"), the user location ("CacheUserInfo") and
// the quote rights ("HQRightCtrl").
//
// Threads: hook operations run on whichever thread drives a session (engine
// completion threads and the callers that send jobs); timers on the main
// pass; options on the caller's thread. Each service guards what those
// threads share with its own recursive lock (or an atomic) and never holds
// it while a session runs hooks for a message it posts, except where noted.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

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

    std::map<std::string, uint32_t> m_mapNotifyTime;  // guarded by m_csLock
    ISession* m_pCurSession = nullptr;                // one reference; guarded by m_csLock
    IMBClient* m_pCurClient = nullptr;                // one reference; guarded by m_csLock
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
    ISession* TakeTestSession();

    IMBClient* m_pTestClient = nullptr;  // one reference; guarded by m_csLock
    uint32_t m_nTimerId = 0;             // guarded by m_csLock
    std::string m_strClusterID = "400";  // guarded by m_csLock
    std::atomic<bool> m_bRunning{false};
    CRITICAL_SECTION m_csLock;  // recursive
};

// The user's location from section "Region" of "datacache.json", reloaded
// at every login of a session.
class CCacheUserInfo : public CDataServiceBase, public IMBTimer {
public:
    CCacheUserInfo(IMBClient* pClient, IAppCore* pAppCore);
    ~CCacheUserInfo() override;

    // "Country", "Region", "City", "ISP" (buffer, size): 1.
    int GetOptV(const char* pszKey, va_list args) override;
    int OnSessionLoginSuccess(ISession* pSession) override;
    void OnTimer(uint32_t) override {}
    static const ServiceClassRecord* GetClassRecord();

    void Reload();

private:
    char m_szCountry[8] = "";  // the four guarded by m_csLock
    char m_szRegion[24] = "";
    char m_szCity[64] = "";
    char m_szISP[64] = "";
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

    TargetRight m_aTargets[kTargets];                   // texts guarded by m_csLock
    std::map<std::string, HQRightInfo> m_mapRules;      // stable addresses
    std::map<std::string, const HQRightInfo*> m_mapDomains;
    const HQRightInfo* m_aMarkets[kTargets][kMarkets] = {};
    IDataService* m_pLocation = nullptr;  // the process-wide "CacheUserInfo"; not owned
    bool m_bHooked = false;
    CRITICAL_SECTION m_csLock;  // recursive
};

}  // namespace qim::mobile
