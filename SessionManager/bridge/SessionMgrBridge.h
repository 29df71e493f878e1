// SessionMgrBridge: the one object through which the interface reaches the
// core. It starts the core, opens and quits sessions, sends named calls, raw
// commands and file transfers, and gets every answer, connect result and
// push back on the main thread, where every method runs: each public member
// checks it (platform/ThreadCheck.h), the static text functions excepted.
// Its core-side state lives in the process-wide SessionMgr. Create it with
// std::make_shared: the sessions' notification objects hold it.
//
// clang-format off
// Selector                                        Method
// init / dealloc                                  constructor / destructor
// Init:, OnTimer                                  Init, OnTimer
// SetOEMData:, SetInterNetIp:                     SetOEMData, SetInterNetIp
// SetMultiQsInfo:qsid:, SetZXGUseDocumentDir:     SetMultiQsInfo, SetZXGUseDocumentDir
// GetZxgPath, SetBrkbFxcpflag:                    GetZxgPath, SetBrkbFxcpflag
// OnSysWillTerminate                              OnSysWillTerminate
// ConnectSession:ConnectedCallBack:[ClusterID:]   ConnectSession
// DisConnectSession:, ActivationSession:          DisConnectSession, ActivationSession
// ReConnectSession:, GetCurentConnectID:          ReConnectSession, GetCurentConnectID
// GetGroupID:, SetGroupID:ClusterID:              GetGroupID, SetGroupID
// EnterBackground, EnterForeground                EnterBackground, EnterForeground
// OnEnterBackgroundRecieve:Option:                OnEnterBackgroundReceive
// OnEnterForegroundRecieve:Option:                OnEnterForegroundReceive
// HQQuit, HQ2Quit, HasHQ2Session                  HQQuit, HQ2Quit, HasHQ2Session
// CTPQuit, ZXQuit                                 CTPQuit, ZXQuit
// CallTQL:Option:SessionType:CallBackParam:       CallTQL
// CallTQL:Option:ReqParam:IsGetCache:...          CallTQL
// CallTQLGBK:Option:SessionType:CallBackParam:    CallTQLGBK
// LoginTQL:..., LoginTQLGBK:...                   LoginTQL, LoginTQLGBK
// CallTQCheck:Option:CallBackParam:               CallTQCheck
// CallTQLData:Data:SessionType:CallBackParam:     CallTQLData
// CallRaw:Entry:Data:SessionType:CallBackParam:   CallRaw
// DownLoadFile:RemoteFile:SessionType:...         DownLoadFile
// UpLoadFile:RemoteFile:cover:SessionType:...     UpLoadFile
// CallHQStream:Data:SessionType:CallBackParam:    CallHQStream
// Call5xHCheck:Data:SessionType:...[Stage:]       Call5xHCheck
// Call5xHJob:Data:SessionType:CallBackParam:      Call5xHJob
// Call5xhSSLShake:CallBackParam:                  Call5xhSSLShake
// Call5xhSSLTouch:CallBackParam:                  Call5xhSSLTouch
// SetHQNotify:/RemoveHQNotify (and TQ, CTP, ...)  SetHQNotify/RemoveHQNotify, ...
// RegHQCacheNotify:/UnregHQCacheNotify            RegHQCacheNotify/UnregHQCacheNotify
// RegMsgNotify:/UnregMsgNotify                    RegMsgNotify/UnregMsgNotify
// SetSelfStockCallback:/ResetSelfStockCallback    SetSelfStockCallback/ResetSelfStockCallback
// ResetUpdateCallback, SetIOCtrlNotify:           ResetUpdateCallback, SetIOCtrlNotify
// SetSZCloudeSDKNotify:, SetHQStreamNotify:       SetSZCloudeSDKNotify, SetHQStreamNotify
// SetEnableHQSessionPushData:, ResetZXGCache      SetEnableHQSessionPushData, ResetZXGCache
// Level-2 kit and quote login (BridgeLevel2.cpp):
// SetSZClodeData:, SetSZClodePushData:Code:Setcode:  SetSZClodeData, SetSZClodePushData
// CheckLevel2ConnectStat, GenerateBatchID         CheckLevel2ConnectStat, GenerateBatchID
// HQSetNeedInfo:UserID:BranchID:QSID:             HQSetNeedInfo
// OnHQNotify:, OnTQNotify:, OnZXNotify:           OnHQNotify, OnTQNotify, OnZXNotify
// OnJY5xHNotify:, OnXY5xHNotify:, OnTPJYNotify:   OnJY5xHNotify, OnXY5xHNotify, OnTPJYNotify
// OnCTPNotify:, OnTPSerNotify:, OnTPSer2Notify:   OnCTPNotify, OnTPSerNotify, OnTPSer2Notify
// OnTPSerMultiNotify:, OnTPSer2MultiNotify:       OnTPSerMultiNotify, OnTPSer2MultiNotify
// OnIOCtrlNotify:                                 OnIOCtrlNotify
// GetMd5Str:, GetMNTradePassword:                 GetMd5Str, GetMNTradePassword
// Encrypt:, SavePassword:value:                   Encrypt, SavePassword
// GetPassword:isSec:, GetSecuZDT:...[XSFlag:]     GetPassword, GetSecuZDT
// UseMapFindYYBID:Zjzh:                           UseMapFindYYBID
// GetVeravXML, SetVeravXML:, SetVeravXML2:        GetVeravXML, SetVeravXML, SetVeravXML2
// GetVeravSetJson                                 GetVeravSetJson
// SetSessionPolicy:Balance:DefHost:               SetSessionPolicy
// GetSystemCfg:key:, QIMSetNetworkStatus:         GetSystemCfg, QIMSetNetworkStatus
// getTelecomOperators, LogSessionInfo:Func:       getTelecomOperators, LogSessionInfo
// GetCurentConnectAddr:, GetAllClusterID          GetCurentConnectAddr, GetAllClusterID
// GetCfgAddr:, GetIXString:                       GetCfgAddr, GetIXString
// OperateZXG:                                     OperateZXG
// User data and upgrades (BridgeUserData.cpp):
// SelfStockDS:SessionType:LocalChanged:ForceUP:Option:  SelfStockDS
// StockDSMerge:SessionType:Option:                StockDSMerge
// Update:SessionType:[ModuleName:]                Update
// AddCloudUserGS:, DelCloudUserGS:                AddCloudUserGS, DelCloudUserGS
// UpDownAllCloud:SyncType:                        UpDownAllCloud
// UpDownAllCloud:SyncType:MergeFlag:              UpDownAllCloudMerge
// UpDownAllCloud:SyncType:Flag:                   UpDownAllCloudFlag
// DownCloudZXG:, GetFileFromDataService:          DownCloudZXG, GetFileFromDataService
// SetCloudSyncUserID:, GetCloudLastSyncTime       SetCloudSyncUserID, GetCloudLastSyncTime
// InvalidZXGCacheData                             InvalidZXGCacheData
// Trading bookkeeping (BridgeTrading.cpp): JYLoginSuccess:..., JYSetBranchID:,
//   JYQuit:, TQLoginSuccess:..., TQQuit, TPJYLogin:..., TPJYSerLoginSuccess:...,
//   TPJYQuit, GetTPJYCData:DataType:, ResetTPJYCData:, GetTPMultiSessionTyppe,
//   GetSessionID_M:, TPJYLogin_M:..., TPJYSerLoginSuccess_M:..., GetZJZH_M[2]:,
//   GetTPJYCData2:DataType:, TPJYQuit_M[2]:, CallTQL_M:..., CallTQLGBK_M:...
//   under the same names.
// Multi trading logins (BridgeMultiTrading.cpp): OnTPMultiJYNotify:,
//   OnTPMultiJYConnected:Sessionid:, _TPJYLogin_M: (TPJYLoginSend_M),
//   OnTPMultiJYLogin:Sessionid:, OnTPMultiJYQQLogin:Sessionid:,
//   OnTPMultiJYFetchCacheData:Sessionid:, GetLoginZJZH: and the other getters.
// Generic multi-sessions (BridgeQimMulti.cpp): GetQimMultiSessionTyppe,
//   QimMultiSessionLogin[2]:..., OnQimMultiSessionNotify:,
//   OnQimMultiSessionConnected:Sessionid:, QimMultiSessionSendCheckUser:,
//   OnQimMultiSessionLogin:Sessionid:, QimMultiSessionLoginSuccess:...,
//   QimMultiSessionQuit:, QimMultiSessionAuthCheck:Ans:.
// TC multi sessions (BridgeTCMulti.cpp): GetTCMultiSessionType,
//   TCJYConnectSession:ClusterID:, TCJYCall5xHCheck:..., TCJYCall5xHJob:...,
//   TCJYLoginSuccess:..., TCJYSetBranchID:SessionID:, TCJYSetCliType:SessionID:,
//   TCJYSessionQuit:, TCJYSetCheckAnsIXErrorType:, OnTCMultiJYNotify:.
// Level-2 login (BridgeL2Login.cpp): HQL2Login:CallBackParam:ClusterID:,
//   OnHQL2Connected:, HQL2SendCheckUser, OnHQL2Login:Option:, HQL2Quit.
// clang-format on
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SessionManager/bridge/BridgeTypes.h"
#include "SessionManager/bridge/SessionMgr.h"
#include "SessionManager/bridge/SessionMgrProtocol.h"
#include "platform/ThreadCheck.h"
#include "platform/desktop/XmlDocument.h"
#include "ui/util/TradeCacheSource.h"

class CIXCommon;

namespace qim::bridge {

// Owned by std::shared_ptr: its timers and answers, and the shell's host
// readers, hold it by std::weak_ptr, whose lock keeps it through the call.
class SessionMgrBridge : public std::enable_shared_from_this<SessionMgrBridge>,
                         public ITradeCacheSource {
public:
    SessionMgrBridge();
    ~SessionMgrBridge();
    SessionMgrBridge(const SessionMgrBridge&) = delete;
    SessionMgrBridge& operator=(const SessionMgrBridge&) = delete;

    // --- Start-up and settings -------------------------------------------
    bool Init(const std::string& strVersion);
    void OnTimer();
    void SetOEMData(const CValue& dict);
    void SetInterNetIp(const std::string& str);
    void SetMultiQsInfo(const std::string& strTag, int nQSID);
    void SetZXGUseDocumentDir(bool b);
    std::string GetZxgPath();
    void SetBrkbFxcpflag(bool b);
    void OnSysWillTerminate();
    // The core's "MachInfo" setting of its system configuration (3 when the
    // file does not name one).
    int32_t GetMachFlag2();
    const CValue& OEMData() const {
        TK_CHECK_MAIN_THREAD(m_OEMDataDict);
        return m_OEMDataDict;
    }

    // --- Sessions -----------------------------------------------------------
    bool ConnectSession(int nType, SessionCallParamPtr cb);
    bool ConnectSession(int nType, SessionCallParamPtr cb, const std::string& strClusterID);
    void DisConnectSession(int nType);
    void ActivationSession(int nType);
    void ReConnectSession(int nType);
    int64_t GetCurentConnectID(int nType);
    int64_t GetGroupID(int nType);
    bool SetGroupID(int nType, int64_t nClusterID);
    void EnterBackground();
    void EnterForeground();
    void OnEnterBackgroundReceive(CValue*, CValue*) {}
    void OnEnterForegroundReceive(CValue*, CValue*) {}
    void HQQuit();
    void HQ2Quit();
    bool HasHQ2Session() const;
    void CTPQuit();
    void ZXQuit();
    bool IsEnterBackground() const {
        TK_CHECK_MAIN_THREAD({});
        return m_bEnterBackground;
    }

    // --- The request road (1: sent; 0: nothing sent) --------------------------
    long CallTQL(const std::string& strName, const std::string& strOption, int nType,
                 SessionCallParamPtr cb);
    long CallTQL(const std::string& strName, const std::string& strOption,
                 const HQCacheReqParam& req, uint8_t bIsGetCache, int nType,
                 SessionCallParamPtr cb);
    long CallTQLGBK(const std::string& strName, const std::string& strOption, int nType,
                    SessionCallParamPtr cb);
    long LoginTQL(const std::string& strName, const std::string& strOption, int nType,
                  SessionCallParamPtr cb);
    long LoginTQLGBK(const std::string& strName, const std::string& strOption, int nType,
                     SessionCallParamPtr cb);
    long CallTQCheck(const std::string& strName, const std::string& strOption,
                     SessionCallParamPtr cb);
    long CallTQLData(const std::string& strName, const CValue& data, int nType,
                     SessionCallParamPtr cb);
    long CallRaw(uint64_t nCmdNo, const std::string& strEntry, const CValue& data, int nType,
                 SessionCallParamPtr cb);
    long DownLoadFile(const std::string& strLocal, const std::string& strRemote, int nType,
                      SessionCallParamPtr cb);
    long UpLoadFile(const std::string& strLocal, const std::string& strRemote, int64_t nCover,
                    int nType, SessionCallParamPtr cb);
    long CallHQStream(const std::string& strName, const CValue& data, int nType,
                      SessionCallParamPtr cb);
    // Trading calls (parameter text "F<field>=<value>&...", UTF-8).
    long Call5xHCheck(uint64_t nFuncID, const std::string& strData, int nType,
                      SessionCallParamPtr cb, int nStage = 0);
    long Call5xHJob(uint64_t nFuncID, const std::string& strData, int nType,
                    SessionCallParamPtr cb);
    long Call5xhSSLShake(int nType, SessionCallParamPtr cb);
    long Call5xhSSLTouch(int nType, SessionCallParamPtr cb);
    uint32_t LastJobIndex() const {
        TK_CHECK_MAIN_THREAD({});
        return m_nJobCurIndex;
    }
    size_t PendingCount() const {
        TK_CHECK_MAIN_THREAD({});
        return m_dictJobCB.size();
    }

    // --- Receivers --------------------------------------------------------------
    void SetHQNotify(PushNotifyParam p) {
        TK_CHECK_MAIN_THREAD();
        m_hqCB = std::move(p);
    }
    void RemoveHQNotify() {
        TK_CHECK_MAIN_THREAD();
        m_hqCB = {};
    }
    void SetTQNotify(PushNotifyParam p) {
        TK_CHECK_MAIN_THREAD();
        m_tqCB = std::move(p);
    }
    void RemoveTQNotify() {
        TK_CHECK_MAIN_THREAD();
        m_tqCB = {};
    }
    void SetCTPNotify(PushNotifyParam p) {
        TK_CHECK_MAIN_THREAD();
        m_ctpCB = std::move(p);
    }
    void RemoveCTPNotify() {
        TK_CHECK_MAIN_THREAD();
        m_ctpCB = {};
    }
    void SetTPSerNotify(PushNotifyParam p) {
        TK_CHECK_MAIN_THREAD();
        m_tpserCB = std::move(p);
    }
    void RemoveTPSerNotify() {
        TK_CHECK_MAIN_THREAD();
        m_tpserCB = {};
    }
    void SetTPSer2Notify(PushNotifyParam p) {
        TK_CHECK_MAIN_THREAD();
        m_tpser2CB = std::move(p);
    }
    void RemoveTPSer2Notify() {
        TK_CHECK_MAIN_THREAD();
        m_tpser2CB = {};
    }
    // Also handed to the level-2 delegate when it takes it.
    void SetHQStreamNotify(PushNotifyParam p);
    void RegHQCacheNotify(HQCacheNotifyParam p) {
        TK_CHECK_MAIN_THREAD();
        m_hqcacheCB = std::move(p);
    }
    void UnregHQCacheNotify() {
        TK_CHECK_MAIN_THREAD();
        m_hqcacheCB = {};
    }
    void RegMsgNotify(SessionMsgNotifyParam p) {
        TK_CHECK_MAIN_THREAD();
        m_msgNotifyCB = std::move(p);
    }
    void UnregMsgNotify() {
        TK_CHECK_MAIN_THREAD();
        m_msgNotifyCB = {};
    }
    void SetSelfStockCallback(SelfStockNotifyParam p) {
        TK_CHECK_MAIN_THREAD();
        m_selfstockCB = std::move(p);
    }
    void ResetSelfStockCallback() {
        TK_CHECK_MAIN_THREAD();
        m_selfstockCB = {};
    }
    void SetUpdateCallback(UpdateNotifyParam p) {
        TK_CHECK_MAIN_THREAD();
        m_updateCB = std::move(p);
    }
    void ResetUpdateCallback() {
        TK_CHECK_MAIN_THREAD();
        m_updateCB = {};
    }
    void SetIOCtrlNotify(std::weak_ptr<IBridgeNotify> p);
    void SetSZCloudeSDKNotify(std::shared_ptr<QimSZCloudeSDKProtocol> p) {
        TK_CHECK_MAIN_THREAD();
        m_szcloudesdkNotify = std::move(p);
    }
    void SetEnableHQSessionPushData(bool b);
    void ResetZXGCache() {
        TK_CHECK_MAIN_THREAD();
        m_zxgCache = CValue::Dictionary();
    }

    // --- Level-2 kit, link check, batch numbers, quote login (BridgeLevel2.cpp) ---
    // The vendor kit's answer to one of its requests (JSON text, UTF-8), and
    // one of its pushes for the security: handed to the quote client's
    // level-2 service, which answers the waiting request or keeps the data.
    // Nothing for an empty text or code, or while the quote session has no
    // client.
    void SetSZClodeData(const std::string& strText);
    void SetSZClodePushData(const std::string& strData, const std::string& strCode,
                            int64_t nSetcode);
    // Starts the quote client's link check; its success comes back as
    // OnSessionMsgLevel2ConnectOK:Param: to the session-message receiver.
    void CheckLevel2ConnectStat();
    // The batch number of cached quote requests (HQCacheReqParam::batchID);
    // 0 before the core has started.
    uint64_t GenerateBatchID();
    // The quote session's login information: with a need-info text the user
    // folder becomes the guest's; then the login is recorded on the quote
    // client (the need-info text is its login identity; none: only
    // committed) and committed on its session. Nothing but the user folder
    // changes while the quote session is not open.
    void HQSetNeedInfo(const std::optional<std::string>& needInfo, const std::string& strUserID,
                       const std::string& strBranchID, uint64_t nQSID);
    // OperateZXG: the own-stock operation the request's "MSGTYPE" names;
    // YES and NO as booleans, nil as null.
    CValue OperateZXG(const CValue& req);
    const CValue& ZXGCache() const {
        TK_CHECK_MAIN_THREAD(m_zxgCache);
        return m_zxgCache;
    }

    // --- Answer handlers (woken on the main thread with the session type) --------
    void OnHQNotify(int nType);
    void OnTQNotify(int nType);
    void OnZXNotify(int nType);
    void OnJY5xHNotify(int nType);
    void OnXY5xHNotify(int nType);
    void OnTPJYNotify(int nType);
    void OnCTPNotify(int nType);
    void OnTPSerNotify(int nType);
    void OnTPSer2Notify(int nType);
    void OnTPSerMultiNotify(int nType);
    void OnTPSer2MultiNotify(int nType);
    // The user-service sessions' connection events: a connect error ends a
    // first login (the callback gets {"ERR_INFO", "CON_ERR": the type}, then
    // the quit); a link made sends the account check.
    void OnTPSerConnected(CValue* pText);
    void OnTPSer2Connected(CValue* pText);
    void OnTPSerMultiConnected(CValue* pText, int nSession);
    void OnTPSer2MultiConnected(CValue* pText, int nSession);
    // Io-control events: [code, text].
    void OnIOCtrlNotify(const CValue& args);

    // --- Text functions ----------------------------------------------------------
    // The lower-case hex MD5 of the file's bytes; "" when it cannot be read.
    static std::string GetMd5Str(const std::string& strPath);
    // GetMNTradePassword: (none for an empty text).
    static std::optional<std::string> GetMNTradePassword(const std::string& strText);

    // Encrypt: (none for an empty text or answer), SavePassword:value:
    // (nothing unless both are given), GetPassword:isSec: (none when empty).
    std::optional<std::string> Encrypt(const std::string& strText);
    void SavePassword(const std::string& strName, const std::string& strValue);
    std::optional<std::string> GetPassword(const std::string& strName, bool bSec);
    // GetSecuZDT:ZQName:ZQSetcode:ZSPrice:[XSFlag:]: [up limit, down limit].
    std::vector<std::string> GetSecuZDT(const std::string& strCode, const std::string& strName,
                                        int nSetcode, double dClose, int nDecimals);
    std::vector<std::string> GetSecuZDT(const std::string& strCode, const std::string& strName,
                                        int nSetcode, double dClose);
    // UseMapFindYYBID:Zjzh:: the branch of the account from the broker's
    // branch map in the home folder's "jycfg/eTrade.xml"; -1 for an empty
    // account, a broker without a map, an unreadable file or no range.
    static int64_t UseMapFindYYBID(int32_t nQsId, const std::string& strZjzh);

    // --- Engine configuration and host queries --------------------------------
    std::string GetVeravXML();
    void SetVeravXML(const std::string& strText);
    // As SetVeravXML, then the engine takes the configuration again.
    void SetVeravXML2(const std::string& strText);
    // The "VeravSet" member of the host set file; null when missing.
    CValue GetVeravSetJson();
    // The engine's proxy password, taken before one its configuration still
    // holds (the program's start installs its keychain's; empty function:
    // none).
    static void SetProxyPasswordProvider(std::function<std::string()> fn);
    // What became of a proxy password found in the engine's configuration.
    enum class EProxyPasswordMove {
        kNone,        // the configuration holds none
        kMoved,       // now in the keychain only; the file's attribute is empty
        kKeptInFile,  // the keychain did not take it, or the file could not be
                      // rewritten: the file keeps it (logged as an error)
    };
    // Moves a proxy password left in clear text in syscfg/verav.xml into the
    // keychain (replacing the item there) and empties the file's attribute,
    // the rest of the configuration as it was. Called at Init; main thread.
    EProxyPasswordMove MoveProxyPasswordToKeychain();
    void SetSessionPolicy(const std::string& strCluster, bool bBalance,
                          const std::string& strDefHost);
    std::optional<std::string> GetSystemCfg(const std::string& strSection,
                                            const std::string& strKey);
    void QIMSetNetworkStatus(int nType);
    static int getTelecomOperators() { return 6; }
    void LogSessionInfo(int, const std::string&) {}
    // {"ip","port","name","id"} of the host the session is connected to;
    // null when none matches.
    CValue GetCurentConnectAddr(int nType);
    // The "ID" of every cluster; null when the configuration is unusable.
    CValue GetAllClusterID();
    // The hosts of the cluster; null when no cluster has that id.
    CValue GetCfgAddr(const std::string& strClusterID);
    // The text table of a core data set ("" for none).
    static std::string GetIXString(CIXCommon* pIX);

    // --- Redirect jobs and structured quote requests ------------------------------
    // A quote function's record sent to the session's redirect target
    // (1: sent; 0: nothing sent). The answer reaches the record with the
    // answer bytes under "KEY_DATA" on the quote, CTP, news and multi
    // sessions. The second and third forms add the job-data text the answer
    // cache reads, the fourth the one that keeps the answer out of the kept
    // quote data when bIsUpdateHQDataMaintain is 0.
    long CallRedirectJob(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge,
                         const CValue& data, int nType, SessionCallParamPtr cb);
    long CallRedirectJob(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge,
                         const CValue& data, const HQCacheReqParam& req, uint8_t bIsGetCache,
                         int nType, SessionCallParamPtr cb);
    long CallRedirectJob(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge,
                         const CValue& data, const HQCacheReqParam& req, uint8_t bIsGetCache,
                         const std::optional<std::string>& operType, int nType,
                         SessionCallParamPtr cb);
    long CallRedirectJob(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge,
                         const CValue& data, int nType, SessionCallParamPtr cb,
                         uint8_t bIsUpdateHQDataMaintain);
    // Level-1 forcing: target 4 becomes 0, and a 4650 record for markets 0
    // and 1 asking 10 levels asks 5.
    uint64_t ChangeTarget(uint64_t nTarget) const;
    int ChangeSessionType(int nType) const;
    CValue ChangeHQInfoBspNum(uint64_t nTarget, uint64_t nFuncID, const CValue& data) const;
    bool IsForceTargetL1() const {
        TK_CHECK_MAIN_THREAD({});
        return m_bForceTargetL1;
    }
    // The JSON-described tick request (function names ending "PBZBCJ"); the
    // answer reaches the caller as one-line JSON text under "KEY_DATA".
    long CallPBJson(const std::string& strFunc, const std::string& strJson, int nType,
                    SessionCallParamPtr cb);
    void OnGetTick2Recive(CValue* pDict, const SessionCallParamPtr& cb);
    // Combined quotes (4651) and quote lists (4652): the records alone
    // (null for no security or more than 80), the requests, and the parser
    // of both answers.
    CValue GetCombHQData(const CValue& dict);
    CValue GetMultiHQData(const CValue& dict);
    long GetCombHQ(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                   SessionCallParamPtr cb);
    long GetMultiHQ(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                    SessionCallParamPtr cb);
    void OnCombHQRecive(CValue* pDict, const SessionCallParamPtr& cb);
    // Tick list (4655) and quote information (4650).
    long GetTickInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                     SessionCallParamPtr cb);
    void OnGetTickRecive(CValue* pDict, const SessionCallParamPtr& cb);
    long GetHQInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                   SessionCallParamPtr cb);
    void OnHQInfoRecive(CValue* pDict, const SessionCallParamPtr& cb);
    // New-share calendar (4659; Target is the first argument), new-share
    // counts (4651), symbol search (raw command 10003; Target and UseBridge
    // unused), order queue (4672) and queued volumes (4673). The last four
    // parsers always store a result, an empty one for an empty answer.
    long GetXGSG2(uint64_t nTarget, uint64_t nUseBridge, int nType, SessionCallParamPtr cb);
    void OnXGSG2Recive(CValue* pDict, const SessionCallParamPtr& cb);
    long GetXGNum(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                  SessionCallParamPtr cb);
    void OnGetXGNumRecive(CValue* pDict, const SessionCallParamPtr& cb);
    CValue GetSymbolData(const CValue& dict);
    long GetSymbol(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                   SessionCallParamPtr cb);
    void OnFindSymbolRecive(CValue* pDict, const SessionCallParamPtr& cb);
    long GetTMGPX(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                  SessionCallParamPtr cb);
    void OnGetTMGPXRecive(CValue* pDict, const SessionCallParamPtr& cb);
    long GetTMGTK(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                  SessionCallParamPtr cb);
    void OnGetTMGTKRecive(CValue* pDict, const SessionCallParamPtr& cb);
    // Deep warnings (4663; "ZSFLAG" picks the index layout, "XSFLAG" the
    // decimals) and key-line matching (4690). Both parsers always store a
    // result, an empty array for an empty answer.
    long GetDeepWarn(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                     SessionCallParamPtr cb);
    void OnGetDeepWarnRecive(CValue* pDict, const SessionCallParamPtr& cb, int nDecimals);
    void OnGetDeepWarnZSRecive(CValue* pDict, const SessionCallParamPtr& cb, int nDecimals);
    long GetKeyLine(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                    SessionCallParamPtr cb);
    void OnGetKeylineRecive(CValue* pDict, const SessionCallParamPtr& cb);
    // Tips (4668), seats (4640) and market changes (4677 or "REQ"); the
    // parsers always store a dictionary, an empty one for an empty answer.
    long GetTipInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                    SessionCallParamPtr cb);
    void OnGetTipsRecive(CValue* pDict, const SessionCallParamPtr& cb);
    long GetSeatInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                     SessionCallParamPtr cb);
    void OnGetSeatInfoRecive(CValue* pDict, const SessionCallParamPtr& cb);
    long GetMarketChange(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                         SessionCallParamPtr cb);
    void OnGetMarketChangeRecive(CValue* pDict, const SessionCallParamPtr& cb);
    // Intraday minutes (4653), bars (4654) and XML blocks (4632); the
    // parsers always store a dictionary, an empty one for an empty answer.
    long GetZSTInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                    SessionCallParamPtr cb);
    void OnGetZSTInfoRecive(CValue* pDict, const SessionCallParamPtr& cb);
    long GetFXTInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                    SessionCallParamPtr cb);
    void OnGetFXTInfoRecive(CValue* pDict, const SessionCallParamPtr& cb);
    long GetXmlBlockInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                         SessionCallParamPtr cb);
    void OnGetXmlBlockInfo(CValue* pDict, const SessionCallParamPtr& cb);
    // Condition search (4667), trading days (4666), hot list (4664) and the
    // option list (4660; the request is not read). The parsers always
    // store a result, the empty one for an empty answer.
    long GetQQSearchInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                         SessionCallParamPtr cb);
    void OnGetQQSearchInfo(CValue* pDict, const SessionCallParamPtr& cb);
    long GetCalcDate(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                     SessionCallParamPtr cb);
    void OnGetCalcDate(CValue* pDict, const SessionCallParamPtr& cb);
    long GetHotInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                    SessionCallParamPtr cb);
    void OnGetHotInfoReceive(CValue* pDict, const SessionCallParamPtr& cb);
    long GetOptionInfo(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge, int nType,
                       SessionCallParamPtr cb);
    void OnGetOptionListRecive(CValue* pDict, const SessionCallParamPtr& cb);

    // The last answer the answer cache kept for "FUNCID" and "ZQCODE",
    // "ZQSETCODE", "TARGET": always 1; the record is called once, on a later
    // pass of the main loop, with the bytes or the failure form (100).
    long GetHQCacheData(const CValue& dict, SessionCallParamPtr cb);
    // Its deferred delivery.
    void OnGetOptionInfoReceive(const SessionCallParamPtr& cb, CValue& answer);

    // --- Quote data subscriptions -------------------------------------------------
    // Forwarded to the process-wide quote maintenance service (nothing for
    // an empty code); the level-2 delegate takes market 1's streams.
    void HQDataMaintainSubscribeStock(const std::string& strCode, int64_t nSetcode,
                                      int nServerType = 0);
    void HQDataMaintainUnSubscribeStock(const std::string& strCode, int64_t nSetcode);
    void HQDataMaintainMoreSubscribeStock(const std::string& strViewID, const CValue& param);
    void HQDataMaintainSubscribeStockEx(const std::string& strCode, int64_t nSetcode,
                                        int nServerType, const CValue& param);
    // The delegate's answer; false without a delegate that takes them.
    bool HQStreamSubscribeStock(const std::string& strCode, int64_t nSetcode, uint64_t nTarget,
                                int nType, SessionCallParamPtr cb);
    bool HQStreamUnSubscribeStock(const std::string& strCode, int64_t nSetcode, uint64_t nTarget,
                                  int nType, SessionCallParamPtr cb);
    // The Hong Kong dollar's rate, "%.4f" ("0.0000" without the service).
    std::string GetHK2RMBRate();

    // --- Options ---------------------------------------------------------------------
    // Commands and queries by "MSGTYPE"; unknown ones do nothing and
    // answer null.
    void SetOption(const CValue& dict);
    CValue GetOption(const CValue& dict);

    // --- User-service logins (types 6 and 7, guests) ----------------------------
    // TPSerLogin:Option:CallBackParam:ClusterID: and TPSer2Login:...: the
    // session type when the connect started, 0 while a login of the kind is
    // under way (nothing changes then) or when it could not start.
    int64_t TPSerLogin(const std::string& strFunc, const std::string& strOption,
                       SessionCallParamPtr cb, const std::string& strClusterID);
    int64_t TPSerLoginWithDict(const CValue& dict, SessionCallParamPtr cb,
                               const std::string& strClusterID);
    void TPSerLogoutWithDict(const CValue& dict, SessionCallParamPtr cb);
    void TPSerLoginSuccess(const std::string& strQimID, const std::string& strUserID,
                           const std::string& strBranchID, uint64_t nQSID);
    void TPSerQuit();
    // SetCloudSyncType: the user's cloud synchronisation kind, kept for the
    // logins and handed to the cloud service.
    void SetCloudSyncType(int nType);
    int CloudSyncType() const { return m_cloudSyncType; }

    // --- User data and upgrades (BridgeUserData.cpp) -------------------------------
    // An own-stock synchronisation of the client of the session type (the
    // notify record is kept for its end); true when it was started. The
    // merge form downloads and merges, never forcing an upload.
    bool SelfStockDS(SelfStockNotifyParam cb, int nType, bool bLocalChanged, bool bForceUp,
                     const std::string& strUserID);
    bool StockDSMerge(SelfStockNotifyParam cb, int nType, const std::string& strUserID);
    // The upgrade check of the whole application or of one module (its name
    // in UTF-8); true when it was started.
    bool Update(UpdateNotifyParam cb, int nType);
    bool Update(UpdateNotifyParam cb, int nType, const std::string& strModule);
    // The version text the upgrade check sends: the first two parts of the
    // version read as numbers, "%d.%02d" ("5.3.7" gives "5.03"; fewer than
    // two parts "0.00"). Without an argument: this program's version.
    static std::string ClientVersionText(const std::string& strVersion);
    static std::string ClientVersionText();
    // Cloud data through "CloudSvc" for the user-service client; nothing
    // happens without either, nor for an empty text.
    void AddCloudUserGS(const std::string& strContent);
    void DelCloudUserGS(const std::string& strTitle);
    void UpDownAllCloud(bool bUp, int64_t nSyncType);
    void UpDownAllCloudMerge(bool bUp, int64_t nSyncType, bool bMerge);
    void UpDownAllCloudFlag(bool bUp, int64_t nSyncType, int nFlag);
    void DownCloudZXG(bool bMerge);
    // The cloud option an up/down choice sets: "UpAllData" (upload own
    // stocks, force) or "DownAllData" (download own stocks, force, types).
    struct CloudChoice {
        bool bUp = false;
        int nOwnStocks = 0;
        int nForce = 0;
        std::string strTypes;
    };
    static CloudChoice ChooseCloudOption(bool bUp, int64_t nSyncType, int nFlag);
    // The task text that deletes a block of indicators in the cloud (GBK).
    static std::string DeleteTaskText(const std::string& strTitle);
    // A text file of the protected resource store, as UTF-8; none when it
    // is absent, empty, not UTF-8 or there is no store.
    std::optional<std::string> GetFileFromDataService(const std::string& strName);
    void SetCloudSyncUserID(const std::string& strUserID);
    std::string GetCloudLastSyncTime();
    void InvalidZXGCacheData();
    // GetToken:, GetLoginRetData: (null for other types, before a login or
    // when empty).
    CValue GetToken(int nType);
    CValue GetLoginRetData(int nType);
    CValue GetTPLoginInfo();
    int64_t TPSer2Login(const std::string& strOption, SessionCallParamPtr cb,
                        const std::string& strClusterID);
    void TPSer2Quit();
    CValue GetTPLogin2Info();
    int64_t TPHqLogin(SessionCallParamPtr cb);
    int64_t TPZxLogin(SessionCallParamPtr cb);
    void OnTPSerLogin(CValue* pAnswer, CValue* pParam);
    void OnTPSer2Login(CValue* pAnswer, CValue* pParam);
    // The numbered user-service sessions (4000 + n) and second user-service
    // sessions (3000 + n), logged in as types 6 and 7 are. The next free
    // type of the kind (0 when the kind's thousand is used up).
    int64_t GetTPSerMultiSessionTyppe() const;
    int64_t GetTPSer2MultiSessionTyppe() const;
    // The session type when the connect started, else 0 (the record stays
    // until the quit, so the type is not given out again).
    int64_t TPSerMultiLogin(const std::string& strFunc, const std::string& strOption,
                            SessionCallParamPtr cb, const std::string& strClusterID);
    int64_t TPSer2MultiLogin(const std::string& strOption, SessionCallParamPtr cb,
                             const std::string& strClusterID);
    // As GetTPLoginInfo and GetTPLogin2Info, of the type's record.
    CValue GetTPSerMultiLoginInfo(int64_t nType);
    CValue GetTPSer2MutilLoginInfo(int64_t nType);
    void TPSerMultiLoginSuccess(int64_t nType, const std::string& strQimID,
                                const std::string& strUserID, const std::string& strBranchID,
                                uint64_t nQSID);
    // Nothing when the type has no record.
    void TPSerMultiQuit(int64_t nType);
    void TPSer2MultiQuit(int64_t nType);
    // Param: the session type.
    void OnTPSerMultiLogin(CValue* pAnswer, CValue* pParam);
    void OnTPSer2MultiLogin(CValue* pAnswer, CValue* pParam);
    // GetInternetIP: the address the session reports (else the one set),
    // only when it is an IPv4 or IPv6 literal (the part before the first
    // ","); else "".
    std::string GetInternetIP(int nType);
    static std::string InternetAddressOf(int nType);
    static std::string AddressLiteral(const std::string& strReported);
    // --- Trading-session bookkeeping (BridgeTrading.cpp) -------------------------
    void JYLoginSuccess(const std::string& strUser, const std::string& strUserID,
                        const std::string& strBranch, uint64_t nQSID, int nType);
    void JYSetBranchID(uint64_t nBranch, int nType);
    void JYQuit(int nType);
    void TQLoginSuccess(const std::string& strUser, const std::string& strUserID,
                        const std::string& strBranch, uint64_t nQSID);
    void TQQuit();
    long TPJYLogin(const std::string& strName, const std::string& strOption,
                   SessionCallParamPtr cb);
    void TPJYSerLoginSuccess(const std::string& strUser, const std::string& strUserID,
                             const std::string& strBranch, uint64_t nQSID);
    void TPJYQuit();
    // The trade cache of the session type (null: none); the interface's data
    // sets read and fill it.
    CWtCache* GetTPJYCData(int32_t nType, int64_t nDataType) override;
    void ResetTPJYCData(int nType);
    int64_t GetTPMultiSessionTyppe() const;
    // -1 when no multi trading session has the name.
    int64_t GetSessionID_M(const std::string& strSessionName) const;
    // The new session id, or 0 when nothing was started. The fetch-cache
    // parameter: a dictionary of field id (decimal text) to text, or null.
    int64_t TPJYLogin_M(const std::string& strPrefix, const std::string& strOption,
                        SessionCallParamPtr cb, const std::string& strClusterID,
                        const std::string& strSessionName,
                        const CValue& fetchCacheParam = CValue());
    void TPJYSerLoginSuccess_M(int64_t nType, const std::string& strUser,
                               const std::string& strUserID, const std::string& strBranch,
                               uint64_t nQSID);
    std::optional<std::string> GetZJZH_M2(int64_t nType) const;
    std::optional<std::string> GetZJZH_M(const std::string& strSessionName) const;
    CWtCache* GetTPJYCData2(const std::string& strSessionName, int64_t nDataType) override;
    void TPJYQuit_M2(int64_t nType);
    void TPJYQuit_M(const std::string& strSessionName);
    long CallTQL_M(const std::string& strName, const std::string& strOption,
                   const std::string& strSessionName, SessionCallParamPtr cb);
    long CallTQLGBK_M(const std::string& strName, const std::string& strOption,
                      const std::string& strSessionName, SessionCallParamPtr cb);

    // --- Multi trading logins (BridgeMultiTrading.cpp) ----------------------------
    void OnTPMultiJYNotify(int nType);
    void OnTPMultiJYConnected(CValue* pError, int nSession);
    bool TPJYLoginSend_M(int nSession);
    void OnTPMultiJYLogin(CValue* pAnswer, CValue* pSession);
    void OnTPMultiJYQQLogin(CValue* pAnswer, CValue* pSession);
    void OnTPMultiJYFetchCacheData(CValue* pAnswer, CValue* pSession);
    std::optional<std::string> GetLoginZJZH(int nSession);
    std::optional<std::string> GetResultZJZH(int nSession);
    std::optional<std::string> GetLoginUserID(int nSession);
    std::optional<std::string> GetLoginPwd(int nSession);
    std::optional<std::string> GetLogin1292(int nSession);
    std::optional<std::string> GetLogin1210(int nSession);

    // --- Generic multi-sessions (BridgeQimMulti.cpp) --------------------------------
    int64_t GetQimMultiSessionTyppe() const;
    // The session id, or 0.
    int64_t QimMultiSessionLogin(const CValue& option, SessionCallParamPtr cb,
                                 const std::string& strClusterID);
    int64_t QimMultiSessionLogin2(const CValue& option, SessionCallParamPtr cb,
                                  const std::string& strClusterID, int32_t nSession);
    void OnQimMultiSessionNotify(int nType);
    void OnQimMultiSessionConnected(CValue* pError, int nSession);
    bool QimMultiSessionSendCheckUser(int nSession);
    void OnQimMultiSessionLogin(CValue* pAnswer, CValue* pSession);
    void QimMultiSessionLoginSuccess(int nSession, const std::string& strQimID,
                                     const std::string& strUserID, const std::string& strBranch,
                                     uint32_t nQSID);
    void QimMultiSessionQuit(int nSession);
    void QimMultiSessionAuthCheck(int nSession, const CValue& answer);

    // --- TC multi trading sessions (BridgeTCMulti.cpp) ------------------------------
    // A TC session's number: from 2000 up, also its session type in SessionMgr.
    using TCSessionId = int;
    int64_t GetTCMultiSessionType() const;
    // The id, or 0 (connect failed, or no id below 3000 free).
    int64_t TCJYConnectSession(SessionCallParamPtr cb, const std::string& strClusterID);
    long TCJYCall5xHCheck(uint64_t nFuncID, const std::string& strData, TCSessionId nSession,
                          SessionCallParamPtr cb, int nStage = 0);
    long TCJYCall5xHJob(uint64_t nFuncID, const std::string& strData, TCSessionId nSession,
                        SessionCallParamPtr cb);
    void TCJYLoginSuccess(const std::optional<std::string>& strUser, const std::string& strUserID,
                          const std::string& strBranch, uint64_t nQSID, TCSessionId nSession);
    void TCJYSetBranchID(uint64_t nBranch, TCSessionId nSession);
    void TCJYSetCliType(const std::string& strCliType, TCSessionId nSession);
    void TCJYSessionQuit(TCSessionId nSession);
    void TCJYSetCheckAnsIXErrorType(bool b) {
        TK_CHECK_MAIN_THREAD();
        m_bCheckAnsIXErrorType = b;
    }
    void OnTCMultiJYNotify(int nType);
    // A connection event of a TC session: its connect callback with the error
    // text (or nil) and the id.
    void TCMultiConnectEvent(CValue* pError, TCSessionId nSession);

    // --- Level-2 quote login (BridgeL2Login.cpp) ------------------------------------
    bool HQL2Login(const CValue& option, SessionCallParamPtr cb, const std::string& strClusterID);
    void OnHQL2Connected(CValue* pError, CValue* pParam);
    long HQL2SendCheckUser();
    void OnHQL2Login(CValue* pAnswer, CValue* pParam);
    void HQL2Quit();

    // --- Behaviour analysis ---------------------------------------------------
    // SetBehaviorAnalysisData:PageName:FuncID:FuncName:Oper:Param:OtherParam:
    // and SetBehaviorLogininfo:FuncName:Param: (texts in UTF-8): nothing for
    // a missing text; else "MSG_BEHAVIOR_ANALYSIS" / "MSG_BEHAVIOR_LOGIN" is
    // posted and the record goes to the statistics through the client of the
    // type-6 session while its login is kept, else of type 7.
    void SetBehaviorAnalysisData(const std::optional<std::string>& pageID,
                                 const std::optional<std::string>& pageName,
                                 const std::optional<std::string>& funcID,
                                 const std::optional<std::string>& funcName,
                                 const std::optional<std::string>& oper,
                                 const std::optional<std::string>& param,
                                 const std::optional<std::string>& otherParam);
    void SetBehaviorLogininfo(const std::optional<std::string>& funcID,
                              const std::optional<std::string>& funcName,
                              const std::optional<std::string>& param);

    // The rules of one handler (which kinds, classes and names it takes).
    struct HandlerRules;

private:
    // A user-service login under way and what its server returned.
    struct UserLoginRecord {
        std::string info;    // the login's function name (type 6)
        std::string option;  // the first request's text
        SessionCallParamPtr cb;
        std::string token, oid, retData;  // of the last successful login
    };
    CValue LoginInfo(const UserLoginRecord* pRecord, std::initializer_list<const char*> keys,
                     const char* pszDefault2);
    // The record of a user-service type (6, 7, 3000 + n, 4000 + n); null
    // when none is kept.
    UserLoginRecord* UserRecord(int nType);
    // The login info of the type: as GetTPLoginInfo for the first kind (6,
    // 4000 + n), as GetTPLogin2Info for the second (7, 3000 + n).
    CValue UserLoginInfo(int nType);
    void UserServiceConnected(int nType, CValue* pText);
    void UserServiceAnswer(int nType, CValue* pAnswer);
    void UserServiceQuit(int nType);
    int64_t UserMultiLogin(int nBase, const std::string& strFunc, const std::string& strOption,
                           SessionCallParamPtr cb, const std::string& strClusterID);
    int64_t GuestLogin(int nType, SessionCallParamPtr cb);

    long SendNamed(const std::string& strName, const std::string& strBody, int nType, int nJobType,
                   SessionCallParamPtr cb);
    // Whether the handler of the type's sessions takes the answers of named
    // calls. The broker trading sessions' handlers take their own job
    // classes only: a named call there would go out and its answer, even a
    // refusal, would never reach its callback, so none is sent.
    static bool TakesNamedAnswers(int nType);
    uint32_t NextJobIndex() { return ++m_nJobCurIndex; }
    void Store(uint32_t nReqNo, SessionCallParamPtr cb);
    // A record calling pfn on this bridge, holding it weakly: the bridge keeps
    // its own records, so a strong hold would keep it for good when their
    // answer never comes.
    SessionCallParamPtr SelfCall(void (SessionMgrBridge::*pfn)(CValue*, CValue*),
                                 CValue param = CValue());
    SessionCallParamPtr ConnectCB(int nType) const;
    void QuitFixed(int nType);
    void ChangeUserState(bool bBackground);
    void Drain(int nType, const HandlerRules& rules);
    void HandleMsg(int nType, const HandlerRules& rules, qim::mobile::SessionMsg& msg);
    void Answer(int nType, const HandlerRules& rules, qim::mobile::SessionMsg& msg);
    void Push(int nType, const HandlerRules& rules, qim::verav::IJob* pJob);
    bool RouteLocal(int nType, const HandlerRules& rules, const std::string& strName, CValue& dict);
    void QuoteLocal(const std::string& strName, const std::string& strBody);
    void ConnectEvent(int nType, const HandlerRules& rules, CValue* pValue);

    // The frame of the structured quote requests: the record sent with a
    // record of the bridge's own whose parser decodes the answer and calls
    // the caller's record.
    using QuoteParser = void (SessionMgrBridge::*)(CValue*, const SessionCallParamPtr&);
    long SendQuote(uint16_t nFunc, uint64_t nTarget, uint64_t nUseBridge, std::string record,
                   int nType, SessionCallParamPtr cb, QuoteParser pfnParser);
    long Redirect(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge, const CValue& data,
                  const char* pszJobData, int nType, SessionCallParamPtr cb);
    // A redirect waiting for the quote session it opened to log in.
    struct WaitingRedirect {
        int nType = 0;
        uint64_t nFuncID = 0;
        uint64_t nTarget = 0;
        uint64_t nUseBridge = 0;
        std::string strRecord;
        std::optional<std::string> jobData;
    };
    // Sends the waiting redirects of a session type that has logged in.
    void SendWaitingRedirects(int nType);
    // Drops waiting redirects with their answer records: those of a session
    // type, or the one of a request number.
    void DropWaitingRedirects(int nType);
    void DropWaitingRedirect(uint32_t nReqNo);
    // Replaces non-empty "KEY_DATA" bytes by their decoded value, then
    // calls the caller's record.
    // (With bAlways, a missing or empty answer stores the decoder's empty
    // result too.)
    void DecodeAndCall(CValue* pDict, const SessionCallParamPtr& cb,
                       CValue (*pfnDecode)(std::string_view), bool bAlways = false);
    // The bridge's own record whose parser takes the answer for cb.
    SessionCallParamPtr Inner(SessionCallParamPtr cb, QuoteParser pfnParser);
    static void CallCaller(CValue* pDict, const SessionCallParamPtr& cb);

    // A value as pretty-printed JSON text (UTF-8).
    static std::string PrettyJson(const CValue& value);

    // The engine configuration, parsed once on first use.
    platform::CXmlDocument* VeravDoc();

    std::unique_ptr<platform::CXmlDocument> m_taapidoc;
    uint32_t m_nJobCurIndex = 0;
    UpdateNotifyParam m_updateCB;
    SelfStockNotifyParam m_selfstockCB;
    PushNotifyParam m_hqCB;
    PushNotifyParam m_tqCB;
    PushNotifyParam m_ctpCB;
    PushNotifyParam m_tpserCB;
    PushNotifyParam m_tpser2CB;
    PushNotifyParam m_HQStreamCB;
    HQCacheNotifyParam m_hqcacheCB;
    SessionMsgNotifyParam m_msgNotifyCB;
    // The receivers are handed in as std::shared_ptr: std::weak_ptr observes them.
    std::weak_ptr<IBridgeNotify> m_ioctrlNotify;
    std::shared_ptr<QimSZCloudeSDKProtocol> m_szcloudesdkNotify;
    std::map<std::string, SessionCallParamPtr> m_dictJobCB;
    std::map<uint32_t, WaitingRedirect> m_waitingRedirects;  // by request number
    std::map<std::string, SessionCallParamPtr> m_dictConnectCB;
    CValue m_OEMDataDict = CValue::Dictionary();
    CValue m_zxgCache = CValue::Dictionary();
    bool m_bCheckAnsIXErrorType = false;
    int m_cloudSyncType = 0;
    bool m_bEnterBackground = false;
    bool m_bForceTargetL1 = false;
    // The last extended subscription (GETLASTSUBSCRIBESTOCK).
    std::string m_lastSubscribeStockCode;
    int64_t m_lastSubscribeStockSetcode = 0;
    bool m_bSubscribedEx = false;
    std::unique_ptr<UserLoginRecord> m_dictTPSerLoginCB;   // null: no type-6 login under way
    std::unique_ptr<UserLoginRecord> m_dictTPSer2LoginCB;  // null: no type-7 login under way
    std::optional<int64_t> m_lastTPSerLoginOKTime;         // wall seconds of the last type-6 login
    // The numbered kinds' records by session type.
    std::map<int, UserLoginRecord> m_dictTPSerMultiConnectCB;   // 4000 + n
    std::map<int, UserLoginRecord> m_dictTPSer2MultiConnectCB;  // 3000 + n
    // The login records of the multi-session kinds (BridgeMultiSessions.h).
    struct MultiSessions;
    std::shared_ptr<MultiSessions> m_pMulti;
    MultiSessions& Multi();
};

}  // namespace qim::bridge
