// SessionMgrBridge: the one object through which the interface reaches the
// core. It starts the core, opens and quits sessions, sends named calls, raw
// commands and file transfers, and gets every answer, connect result and
// push back on the main thread, where every method runs. Its core-side state
// lives in the process-wide SessionMgr. Create it with std::make_shared: the
// sessions' notification objects hold it.
//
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
// OnHQNotify:, OnTQNotify:, OnZXNotify:           OnHQNotify, OnTQNotify, OnZXNotify
// OnJY5xHNotify:, OnXY5xHNotify:, OnTPJYNotify:   OnJY5xHNotify, OnXY5xHNotify, OnTPJYNotify
// OnCTPNotify:, OnTPSerNotify:, OnTPSer2Notify:   OnCTPNotify, OnTPSerNotify, OnTPSer2Notify
// OnTPSerMultiNotify:, OnTPSer2MultiNotify:       OnTPSerMultiNotify, OnTPSer2MultiNotify
// OnIOCtrlNotify:                                 OnIOCtrlNotify
// GetMd5Str:, GetMNTradePassword:                 GetMd5Str, GetMNTradePassword
// Encrypt:, SavePassword:value:                   Encrypt, SavePassword
// GetPassword:isSec:, GetSecuZDT:...[XSFlag:]     GetPassword, GetSecuZDT
// GetVeravXML, SetVeravXML:, SetVeravXML2:        GetVeravXML, SetVeravXML, SetVeravXML2
// GetVeravSetJson                                 GetVeravSetJson
// SetSessionPolicy:Balance:DefHost:               SetSessionPolicy
// GetSystemCfg:key:, QIMSetNetworkStatus:         GetSystemCfg, QIMSetNetworkStatus
// getTelecomOperators, LogSessionInfo:Func:       getTelecomOperators, LogSessionInfo
// GetCurentConnectAddr:, GetAllClusterID          GetCurentConnectAddr, GetAllClusterID
// GetCfgAddr:, GetIXString:                       GetCfgAddr, GetIXString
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
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SessionManager/bridge/BridgeTypes.h"
#include "SessionManager/bridge/SessionMgr.h"
#include "platform/desktop/XmlDocument.h"
#include "ui/util/TradeCacheSource.h"

class CIXCommon;

namespace qim::bridge {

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
    const CValue& OEMData() const { return m_OEMDataDict; }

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
    bool IsEnterBackground() const { return m_bEnterBackground; }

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
    uint32_t LastJobIndex() const { return m_nJobCurIndex; }
    size_t PendingCount() const { return m_dictJobCB.size(); }

    // --- Receivers --------------------------------------------------------------
    void SetHQNotify(PushNotifyParam p) { m_hqCB = std::move(p); }
    void RemoveHQNotify() { m_hqCB = {}; }
    void SetTQNotify(PushNotifyParam p) { m_tqCB = std::move(p); }
    void RemoveTQNotify() { m_tqCB = {}; }
    void SetCTPNotify(PushNotifyParam p) { m_ctpCB = std::move(p); }
    void RemoveCTPNotify() { m_ctpCB = {}; }
    void SetTPSerNotify(PushNotifyParam p) { m_tpserCB = std::move(p); }
    void RemoveTPSerNotify() { m_tpserCB = {}; }
    void SetTPSer2Notify(PushNotifyParam p) { m_tpser2CB = std::move(p); }
    void RemoveTPSer2Notify() { m_tpser2CB = {}; }
    void SetHQStreamNotify(PushNotifyParam p) { m_HQStreamCB = std::move(p); }
    void RegHQCacheNotify(HQCacheNotifyParam p) { m_hqcacheCB = std::move(p); }
    void UnregHQCacheNotify() { m_hqcacheCB = {}; }
    void RegMsgNotify(SessionMsgNotifyParam p) { m_msgNotifyCB = std::move(p); }
    void UnregMsgNotify() { m_msgNotifyCB = {}; }
    void SetSelfStockCallback(SelfStockNotifyParam p) { m_selfstockCB = std::move(p); }
    void ResetSelfStockCallback() { m_selfstockCB = {}; }
    void SetUpdateCallback(UpdateNotifyParam p) { m_updateCB = std::move(p); }
    void ResetUpdateCallback() { m_updateCB = {}; }
    void SetIOCtrlNotify(std::weak_ptr<IBridgeNotify> p);
    void SetSZCloudeSDKNotify(std::shared_ptr<QimSZCloudeSDKProtocol> p) {
        m_szcloudesdkNotify = std::move(p);
    }
    void SetEnableHQSessionPushData(bool b);
    void ResetZXGCache() { m_zxgCache = CValue::Dictionary(); }
    const CValue& ZXGCache() const { return m_zxgCache; }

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
    // The user-service sessions' connection events (their logins' Parts act
    // on them; here they are only kept for those to read).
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

    // --- Engine configuration and host queries --------------------------------
    std::string GetVeravXML();
    void SetVeravXML(const std::string& strText);
    // As SetVeravXML, then the engine takes the configuration again.
    void SetVeravXML2(const std::string& strText);
    // The "VeravSet" member of the host set file; null when missing.
    CValue GetVeravSetJson();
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
    int64_t GetTCMultiSessionType() const;
    // The id, or 0 (connect failed, or no id below 3000 free).
    int64_t TCJYConnectSession(SessionCallParamPtr cb, const std::string& strClusterID);
    long TCJYCall5xHCheck(uint64_t nFuncID, const std::string& strData, int nSession,
                          SessionCallParamPtr cb, int nStage = 0);
    long TCJYCall5xHJob(uint64_t nFuncID, const std::string& strData, int nSession,
                        SessionCallParamPtr cb);
    void TCJYLoginSuccess(const std::optional<std::string>& strUser, const std::string& strUserID,
                          const std::string& strBranch, uint64_t nQSID, int nSession);
    void TCJYSetBranchID(uint64_t nBranch, int nSession);
    void TCJYSetCliType(const std::string& strCliType, int nSession);
    void TCJYSessionQuit(int nSession);
    void TCJYSetCheckAnsIXErrorType(bool b) { m_bCheckAnsIXErrorType = b; }
    void OnTCMultiJYNotify(int nType);
    // A connection event of a TC session: its connect callback with the error
    // text (or nil) and the id.
    void TCMultiConnectEvent(CValue* pError, int nSession);

    // --- Level-2 quote login (BridgeL2Login.cpp) ------------------------------------
    bool HQL2Login(const CValue& option, SessionCallParamPtr cb, const std::string& strClusterID);
    void OnHQL2Connected(CValue* pError, CValue* pParam);
    long HQL2SendCheckUser();
    void OnHQL2Login(CValue* pAnswer, CValue* pParam);
    void HQL2Quit();

    // The rules of one handler (which kinds, classes and names it takes).
    struct HandlerRules;

private:
    long SendNamed(const std::string& strName, const std::string& strBody, int nType, int nJobType,
                   SessionCallParamPtr cb);
    uint32_t NextJobIndex() { return ++m_nJobCurIndex; }
    void Store(uint32_t nReqNo, SessionCallParamPtr cb);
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
    std::weak_ptr<IBridgeNotify> m_ioctrlNotify;
    std::shared_ptr<QimSZCloudeSDKProtocol> m_szcloudesdkNotify;
    std::map<std::string, SessionCallParamPtr> m_dictJobCB;
    std::map<std::string, SessionCallParamPtr> m_dictConnectCB;
    CValue m_OEMDataDict = CValue::Dictionary();
    CValue m_zxgCache = CValue::Dictionary();
    bool m_bCheckAnsIXErrorType = false;
    int m_cloudSyncType = 0;
    bool m_bEnterBackground = false;
    bool m_bForceTargetL1 = false;
    // The login records of the multi-session kinds (BridgeMultiSessions.h).
    struct MultiSessions;
    std::shared_ptr<MultiSessions> m_pMulti;
    MultiSessions& Multi();
};

}  // namespace qim::bridge
