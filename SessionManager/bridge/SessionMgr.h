// SessionMgr: the core side of the bridge. One process-wide object holds the
// application information and the application core, the sessions the
// bridge opened (by session type) with their notification objects, the
// trade caches of the trading sessions and the settings the bridge's entry
// points write. Every member function runs on the main thread; engine
// threads reach the bridge only through CMsgNotify, which posts to the main
// thread (platform::IMainThread) and touches nothing else.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SessionManager/AppCore.h"
#include "SessionManager/AppInfo.h"
#include "SessionManager/SessionManager.h"
#include "platform/WeakPtr.h"

class CWtCache;

namespace qim::bridge {

class SessionMgrBridge;
// A handler of the bridge, woken with the session type.
using NotifyHandler = void (SessionMgrBridge::*)(int nSessionType);

// The listener of one bridge session. OnMsgNotify runs on the thread that
// queued the message; it reads only its own fields, fixed at construction,
// and posts the handler with the session type to the main thread. A post
// still queued when the listener goes is dropped: the handler finds the
// session by its type, and would drain the queue of the next session of
// that type (a manager made again, or the type connected again).
class CMsgNotify : public qim::mobile::IMsgNotify, public platform::CWeakTarget {
public:
    CMsgNotify(std::shared_ptr<SessionMgrBridge> pTarget, NotifyHandler pfnHandler, int nType)
        : m_pTarget(std::move(pTarget)), m_pfnHandler(pfnHandler), m_nType(nType) {}
    virtual ~CMsgNotify() = default;
    CMsgNotify(const CMsgNotify&) = delete;
    CMsgNotify& operator=(const CMsgNotify&) = delete;
    void OnMsgNotify() override;
    int Type() const { return m_nType; }

private:
    const std::shared_ptr<SessionMgrBridge> m_pTarget;
    const NotifyHandler m_pfnHandler;
    const int m_nType;
};

// A session the bridge opened. Its members go in reverse order of
// declaration, after the session has been taken off its listener and has
// exited: the listener first, then the client's reference.
struct SessionEntry {
    qim::mobile::ISession* pSession = nullptr;  // the client's
    qim::mobile::IMBClientPtr pClient;          // taken at connect
    std::unique_ptr<CMsgNotify> pNotify;
};

// What a session type is: its name, default cluster, open-job class,
// client class, flags and whether it keeps a trade cache. Null name for a
// type that names no session.
struct SessionTypeInfo {
    std::string strName;
    const char* pszCluster = nullptr;  // null: given by the login
    const char* pszOpenJob = "CTAJob_OpenEx";
    const char* pszClassName = nullptr;  // null: the session's default
    bool bTradeCache = false;
};
bool DescribeSessionType(int nType, SessionTypeInfo* pInfo);

// The longest cluster id and open-job class name a session takes.
constexpr size_t kMaxClusterIdLength = 15;
constexpr size_t kMaxOpenJobLength = 15;
constexpr size_t kBuildNameSize = 32;

class SessionMgr {
public:
    // The process-wide instance; made on first use and by CreateInstance.
    static SessionMgr& Instance();
    // Tests start afresh: DestroyInstance runs the teardown of process exit
    // (quits every session), CreateInstance makes a new object.
    static void CreateInstance();
    static void DestroyInstance();

    SessionMgr();
    virtual ~SessionMgr();
    SessionMgr(const SessionMgr&) = delete;
    SessionMgr& operator=(const SessionMgr&) = delete;

    // Start-up of the core; true when started (now or before).
    bool Init(const std::string& strVersion);
    void RunMainTimers() { m_appCore.RunMainTimers(); }

    // Sessions.
    bool ConnectSession(std::shared_ptr<SessionMgrBridge> pTarget, NotifyHandler pfnHandler,
                        int nType, const std::string& strClusterID);
    bool QuitSession(int nType);
    bool DisConnectSession(int nType);
    bool ActivationSession(int nType);
    bool ReConnectSession(int nType);
    int GetCurentConnectID(int nType);
    int GetGroupID(int nType);
    bool GetConnectHost(int nType, int* pnClusterID, int* pnHostID);
    bool SetGroupID(int nType, int nClusterID);
    bool HasSession(int nType) const { return m_mapSession.count(nType) != 0; }
    qim::mobile::ISession* GetSession(int nType) const;
    qim::mobile::IMBClient* GetClientOf(int nType) const;
    CWtCache* GetTradeCache(int nType) const;
    // The user data services: "SetCurClient" none on "CloudSvc",
    // "SelfStockDS" and "BehaviorAnalysisSvc"; the cloud service's client and
    // mode by the user's cloud synchronisation kind; its "OID".
    void ClearUserServiceClients();
    void SetCloudSyncType(int nKind);
    void SetCloudOID(const std::string& strOID);
    // The cloud service's "UserID" when the text is not empty and both the
    // service and the user-service client exist.
    void SetCloudSyncUserID(const std::string& strUserID);
    static constexpr size_t kLastSyncTimeSize = 32;
    // The first read of a protected file; a larger file is read again whole.
    static constexpr int kProtectedFileFirstRead = 102400;
    // The process-wide cloud service pointed at the user-service client
    // ("SetCurClient"); null, and nothing set, when either is missing.
    qim::mobile::IDataService* CloudServiceForUser();
    // The cloud service's last synchronisation time (at most 31 bytes); ""
    // without the service.
    std::string GetCloudLastSyncTime();
    // An own-stock synchronisation run of the process-wide "SelfStockDS"
    // for the client of the session type, its options in the order the
    // service reads them; false without session, client or service.
    struct SelfStockRun {
        int nLocalChanged = 0;
        int nForceUp = 0;
        int nMergeDown = 0;
        std::string strUserID;  // UTF-8
    };
    bool RunSelfStockSync(int nType, const SelfStockRun& run);
    // The upgrade check of the client of the session type: the whole
    // application (bModule false, "apple") or one module (its name in
    // GBK); false without session, module name, client or service.
    bool RunUpgrade(int nType, bool bModule, const std::string& strModuleGbk,
                    const std::string& strClientVersion);
    // "InvalidZXGCacheData" of the process-wide own-stock service.
    void InvalidZXGCacheData();
    // A file of the protected resource store as its bytes up to the first
    // NUL; none without the service or content.
    std::optional<std::string> GetProtectedFile(const std::string& strName);
    // One record for "BehaviorAnalysisSvc" on the client of session type 6
    // or 7 (texts in UTF-8; all but the operation go over in GBK).
    void SetBehaviorAnalysisData(int nType, const std::string& strPageID,
                                 const std::string& strPageName, const std::string& strFuncID,
                                 const std::string& strFuncName, const std::string& strOper,
                                 const std::string& strParam, const std::string& strOtherParam);
    void SetBehaviorLoginInfo(int nType, const std::string& strFuncID,
                              const std::string& strFuncName, const std::string& strParam);
    // The internet address the session reports, else the one set.
    std::string GetInternetIP(int nType);

    // Configuration. The system configuration's text value (none when the
    // core has no system configuration or the value is empty).
    std::optional<std::string> GetSystemCfg(const std::string& strSection,
                                            const std::string& strKey);
    // The engine configuration's text as UTF-8 ("" when there is none).
    std::string GetVeravXML();
    // Replaces the engine configuration and writes its file; false when the
    // text does not parse or the file could not be written.
    bool SetVeravXML(const std::string& strText);

    // Passwords in the process-wide crypto service ("CryptoSvr").
    // Encrypt stores the text under "#PASSWORD#" and answers its protected
    // form; GetPassword answers the protected (bSec) or plain value of the
    // name. "" when there is no service, no value or an empty input.
    std::string Encrypt(const std::string& strText);
    void SavePassword(const std::string& strName, const std::string& strValue);
    std::string GetPassword(const std::string& strName, bool bSec);
    // Limit-up and limit-down prices of a security from its previous close,
    // each formatted with the decimals ("0" in that form for an empty code
    // or name).
    std::pair<std::string, std::string> GetSecuZDT(const std::string& strCode,
                                                   const std::string& strName, int nSetcode,
                                                   double dClose, int nDecimals);

    // The next queued message of the session (record zeroed first).
    bool GetMsg(int nType, qim::mobile::SessionMsg* pMsg);
    // Records the login on the session's client (when user is given) and
    // commits it on the session.
    bool CommitSessionLogin(qim::mobile::ISession* pSession, const char* pszUser,
                            const char* pszName, const char* pszBranch, int nValue);
    // Connects the session when its link is down, then hands it the job;
    // true when the session took it.
    bool SendJobOnSession(qim::mobile::ISession* pSession, qim::verav::IJob* pJob);

    // Trading-session bookkeeping and what the logins ask of the sessions
    // (SessionMgrLogins.cpp). LoginSuccess records the login on the client
    // of that session name (when the user is given) and commits it on its
    // session; false, and nothing done, without such a client or session.
    bool LoginSuccess(const std::string& strSessionName, const char* pszUser, const char* pszUserID,
                      const char* pszBranch, uint32_t nQSID);
    // The engine client option "BranchID"; "CliType" with "FuncID_KHJY" 100
    // and "InitQueryOn" 0. Nothing when the client or its session is missing.
    void SetBranchID(const std::string& strSessionName, int nBranch);
    void SetCliType(const std::string& strSessionName, int nCliType);
    // An empty trade cache in place of the type's (none: nothing).
    void ResetTradeCache(int nType);
    // Whether the session of the type committed a login since it was made.
    bool IsLoginOnce(int nType) const;
    void AbortLoginOperatorSession(int nType);
    // The local address the session reports ("" without a session).
    std::string GetEthernetIp(int nType);
    // The engine client option ("MachineInfo", "MobMachineInfo" or
    // "MobileMachineInfoFmt") of the session of the type, as UTF-8.
    std::string GetVeravMacInfo(int nType, const char* pszOption);
    // Hands the GB18030 text to the session's engine client as
    // "MachineInfoItem" or "MobileMachineInfo".
    void SetMachineInfoItem(const std::string& strGb, int nType);
    void SetMobMachineInfo(const std::string& strGb, int nType);
    // A named call whose body carries a credential (a token): the engine
    // logs it by its length only.
    bool CallTQLSensitive(const std::string& strName, const std::string& strBody, unsigned nReqNo,
                          int nType, int nJobType);

    // The request road: each builds a job on the session of the type, sends
    // it and releases it; true when the session took the job.
    bool CallTQL(const std::string& strName, const std::string& strBody, unsigned nReqNo, int nType,
                 int nJobType);
    bool CallTQLData(const std::string& strName, const std::string& strData, unsigned nReqNo,
                     int nType);
    bool CallTQLEx(const std::string& strName, const std::string& strBody,
                   const std::string& strJobData, unsigned nReqNo, int nType);
    bool CallRaw(uint64_t nCmdNo, const std::string& strEntry, const std::string& strData,
                 unsigned nReqNo, int nType);
    // A redirect job of the quote function (its low 16 bits) to the target
    // (low 8 bits); the record as its body unless empty; with the job-data
    // text when one is given.
    bool CallRedirectJob(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge,
                         const std::string& strRecord, unsigned nReqNo, int nType);
    bool CallRedirectJobEx(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge,
                           const std::string& strRecord, const char* pszJobData, unsigned nReqNo,
                           int nType);
    bool DownLoadFile(const std::string& strLocal, const std::string& strRemote, unsigned nReqNo,
                      int nType);
    bool UpLoadFile(const std::string& strLocal, const std::string& strRemote, int nCover,
                    unsigned nReqNo, int nType);

    // Trading calls: a login-stage call (job type 2) and an ordinary
    // function call (job type 5) from a GBK parameter text; the two calls of
    // an HTTP trading session's secure link.
    bool Call5xHCheck(uint16_t nFuncID, const std::string& strGbk, unsigned nReqNo, int nType,
                      int nJobType, int nStage);
    bool Call5xHJob(uint16_t nFuncID, const std::string& strGbk, unsigned nReqNo, int nType,
                    int nJobType);
    bool Call5xhSSLShake(unsigned nReqNo, int nType);
    bool Call5xhSSLTouch(unsigned nReqNo, int nType);

    // One parameter of a trading call: field number, text, flag.
    struct TradeParam {
        uint16_t nField;
        std::string strValue;
        int nFlag;
        bool operator==(const TradeParam& o) const {
            return nField == o.nField && strValue == o.strValue && nFlag == o.nFlag;
        }
    };
    // The parameters of a trading call's text ("F<field>=<value>" pieces
    // joined by "&"), in order.
    static std::vector<TradeParam> ParseTradeParams(const std::string& strGbk, uint16_t nFuncID);
    // Whether the field carries a credential (flag 1 in its plain form).
    static bool IsFlaggedField(uint16_t nField, uint16_t nFuncID);

    // "iMac" + the configured build name (+ "#L2" on cluster 400), cut to
    // the 32-byte field.
    static std::string BuildClientName(int nCluster);
    static std::vector<std::string> SplitText(const std::string& strText,
                                              const std::string& strSeparator);
    // The level-2 vendor data service (process-wide); null while the quote
    // session has no client.
    qim::mobile::IDataService* GetSZSDK2Source();
    // The vendor kit's answer (JSON text) and push (JSON text of the code
    // and market) handed to that service; nothing without the service, for
    // an empty text or an empty code.
    void SetSZClodeData(const std::string& strText);
    void SetSZClodePushData(const std::string& strData, const std::string& strCode, int nMarket);
    // Starts the link check of the quote client's connection-test service
    // ("TPConTestSvc", made on first use); nothing without the quote client.
    void CheckLevel2ConnectStat();
    // The quote maintenance service's subscriptions ("SubscribeStock",
    // "UnSubscribeStock", "MoreSubscribeStock" with the JSON list of a view,
    // "SubscribeStockEx" with the JSON parameters); nothing for an empty code
    // or view id, or without the process-wide service.
    void HQDataMaintainSubscribe(const std::string& strCode, int nSetcode, int nServerType);
    void HQDataMaintainUnSubscribe(const std::string& strCode, int nSetcode);
    void HQDataMaintainMoreSubscribe(const std::string& strViewID, const std::string& strJson);
    void HQDataMaintainSubscribeEx(const std::string& strCode, int nSetcode, int nServerType,
                                   const std::string& strJson);
    // The answer cache's batch number for cached quote requests; 0 before
    // the core has started.
    uint64_t GenerateBatchID();
    // The user folder of the application information becomes that of the
    // user id ("user/user_<id>/"); ids too long for a folder are ignored.
    void SetUserPath(const std::string& strUserID);

    // The answer cache's last answer of the function for "code,market,target"
    // (the key cut to 63 characters); none when there is no cache, no row,
    // or an answer of kScratchSize bytes or more.
    static constexpr size_t kCacheKeySize = 64;
    static constexpr uint32_t kScratchSize = 40960;
    std::optional<std::string> GetHQCacheData(const std::string& strCode, int nSetcode, int nTarget,
                                              int nFuncID);

    // Options of the bridge: the own-stock list's item handed to the cloud
    // service (when it and the user-service client exist), the session's
    // logged-in, connected and logged-in-once flags (false without a
    // session), and the client code of the phone token (the system
    // configuration's "Public" key, else the default).
    void SetZXGAutoSync();
    bool IsSessionLogined(int nType) const;
    bool IsSessionConnected(int nType) const;
    bool IsSessionLoginOnce(int nType) const;
    static constexpr char kPhoneTokenCodeKey[] = "PhoneTokenCode";
    static constexpr char kPhoneTokenCodeDefault[] = "001";
    std::string PhoneTokenClientCode();

    // Settings.
    void SetOEMUseOldUpdate() { m_nUseOldOEM = 1; }
    int UseOldUpdate() const { return m_nUseOldOEM; }
    void SetEnableHQPushData(int n) { m_bEnableHQPush = n; }
    void SetInternetIP(const std::string& str) { m_strInternetIP = str; }
    // The address set last (SetInternetIP), "" before.
    const std::string& InternetIP() const { return m_strInternetIP; }
    void SetMultiQsInfo(const std::string& strTag, int nQSID);
    bool IsMultiQs() const { return m_bMultiQs; }
    const std::string& QSTag() const { return m_strQSTag; }
    int QSID() const { return m_nQSID; }
    const std::string& Version() const { return m_strClientVer; }
    bool Is134Sec() const { return m_b134Sec; }
    const std::vector<std::string>* SCNTRFuncs() const { return m_arrFuncType1.get(); }
    bool IsFuncType1(const std::string& strFunc) const;
    qim::mobile::CAppInfo& AppInfo() { return m_appInfo; }
    qim::mobile::CAppCore& AppCore() { return m_appCore; }
    qim::mobile::ISessionManager* SessionManager() const { return m_pSessionManager; }
    // Home-folder choice of SetBrkbFxcpflag: (one folder on this system).
    void SetBrkbFxcpflag(bool b) { m_bBrkbFxcp = b; }
    bool BrkbFxcpflag() const { return m_bBrkbFxcp; }

private:
    // The session of the type with a job of the class made on it; null (and
    // nothing made) when there is none.
    qim::mobile::IJobPtr NewJob(int nType, const char* pszClass, unsigned nReqNo, int nJobType,
                                qim::mobile::ISession** ppSession);
    bool TradeCall(const char* pszClass, uint16_t nFuncID, const std::string& strGbk,
                   unsigned nReqNo, int nType, int nJobType, int nStage);
    // Sends and releases the job.
    bool SendAndRelease(qim::mobile::ISession* pSession, qim::mobile::IJobPtr pJob);

    int m_nUseOldOEM = 0;
    int m_bEnableHQPush = 0;
    std::string m_strInternetIP;
    std::string m_strQSTag;
    int m_nQSID = 0;
    bool m_bMultiQs = false;
    qim::mobile::ISessionManager* m_pSessionManager = nullptr;
    std::map<int, SessionEntry> m_mapSession;
    std::string m_strClientVer;
    bool m_b134Sec = false;
    bool m_bBrkbFxcp = false;
    qim::mobile::CAppInfo m_appInfo;
    qim::mobile::CAppCore m_appCore;
    std::map<int, std::unique_ptr<CWtCache>> m_mapWtCache;
    std::unique_ptr<std::vector<std::string>> m_arrFuncType1;
    // The service queries' receiving buffer; zero-filled before each use.
    std::vector<unsigned char> m_scratch;
};

}  // namespace qim::bridge
