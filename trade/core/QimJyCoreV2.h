// QimJyCoreV2: the one trade core object of the process. It holds the broker
// list, the market rules for trading, the accounts used before, the
// logged-in trading clients, the trading idle lock and the feature flags of
// its own property list, and builds the standard trading requests on the IX
// data set. It implements the shell's trade-core seam.
//
// Ownership: the program's start makes the one object and installs it
// (SetSharedInstance); its termination releases it. sharedInstance answers
// the installed object, and without one makes one under a once-only guard
// that lives to the end of the process. Tests make their own.
//
// Files: the home folder (QimUtil::GetHomePath, or the one given) holds
// "jycfg/QimJyCoreV2.plist", "jycfg/eTrade.xml" and "jycfg/scinfo2.ini"; the
// documents folder "tradehisacc.plist", written whole and atomically.
//
// Threads: main thread only (checked), but sharedInstance; nothing here
// starts a thread. The lock's timer runs on the main run loop.
//
// clang-format off
// Selector                                               Method
// sharedInstance, initialize                             sharedInstance (class), constructor
// SetSysSdkDelegate:, SetSysSessionMgr:                  SetSysSdkDelegate, SetSysSessionMgr
// LoadMobilePhone                                        LoadMobilePhone
// GetCompileDate2                                        GetCompileDate2 (class)
// LoadTradeXML                                           LoadTradeXML
// GetCurrentQSInfo, GetQSInfo:, GetQSInfo2:              GetCurrentQSInfoRecord, GetQSInfo, GetQSInfo2
// GetAllQsNum                                            GetAllQsNum
// LoadSCinfo                                             LoadSCinfo
// GetNowSC:setcode:                                      GetNowSC
// GetScStructInfo:setcode:                               GetScStructInfo
// GetScStructInfo:ZQName:Setcode:                        GetScStructInfoByName
// LoadHistAccountInfo                                    LoadHistAccountInfo
// AddHistAccountInfo: (and its long form)                AddHistAccountInfo
// DelHistAccountInfo:Account:HostType:AccontType:BranchID:  DelHistAccountInfo
// DelAllHistAccountInfo                                  DelAllHistAccountInfo
// OnTime, UpdateOperTime, OnUnlock, IsTradeLocked        OnTime, UpdateOperTime, OnUnlock, IsTradeLocked
// LockTrade, UnLock:client:, FlushTradeLockTime          LockTrade, UnLock, FlushTradeLockTime
// AddClient:, HaveThisClient:, GetClientInfo:            AddClient, HaveThisClient, GetClientInfo
// GetMainClientInfo, GetAllClientInfo                    GetMainClientInfo, clientinfos
// GetClientInfo:Account:HostType:AccontType:BranchID:    GetClientInfoByKey
// GetActiveClientInfo:                                   GetActiveClient
// SetActiveClientInfo:...:IsJyPopToRoot: (and short)     SetActiveClientInfo
// SetActiveClientInfo2:                                  SetActiveClientInfo2
// IsClientLogined:, IsClientLogined2:                    IsClientLogined, IsClientLogined2
// IsAccountLogined:Account:HostType:AccontType:BranchID: IsAccountLogined
// IsAccountActive:... (both forms)                       IsAccountActive, IsAccountActiveAnyHost
// QuitClient:, QuitClient:Pop2Root:                      QuitClientRecord
// QuitAllClient, QuitAllMNJYClient                       QuitAllClient, QuitAllMNJYClient
// QuitClient:Account:HostType:AccontType:BranchID:       QuitClientByKey
// GetClientInfo2:qsjc:, ResetClientInfo_Curzjzh:qsjc:    GetClientInfo2Record, ResetClientInfo_Curzjzh
// GetCurZjzh:hosttype:                                   GetCurZjzh
// ReFetchGDDM:, GetHostDesTxt:, getGGType:               ReFetchGDDM, GetHostDesTxt, getGGType (class)
// isTradeHardCodeFunc:, getTradeHardCodeFunc:            isTradeHardCodeFunc, getTradeHardCodeFunc
// HideFirstName:, GenPageID:                             HideFirstName, GenPageID (class)
// Create5XCommon:hosttype: ... Create5XCommon6:hosttype:zhlb:  Create5XCommon ... Create5XCommon6
// GetJY1292:session:, GetJYSessionKey:                   GetJY1292, GetJYSessionKey
// clang-format on
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SessionManager/bridge/SessionMgrProtocol.h"
#include "platform/Value.h"
#include "platform/WeakPtr.h"
#include "trade/core/JYQSInfo.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "trade/core/ScStrucInfo.h"
#include "ui/shell/sdk/QimTradeSeams.h"

class CustomSetting;
class IXCommon;
using qim::bridge::SessionMgrBridge;
using qim::bridge::SessionMgrProtocol;
class QIMCoreSDKDelegate;
namespace tk {
class CTimer;
}

// The trade page frame (QimTradeFrameDelegate): asked to return to its root.
class IQimTradeFrameDelegate {
public:
    virtual ~IQimTradeFrameDelegate() = default;
    // Whether it answers popToRootViewController.
    virtual bool RespondsToPopToRoot() const { return true; }
    virtual void popToRootViewController() = 0;
};

// The trade module's entry class: called once at launch, does nothing.
class QimMacJY {
public:
    static void QimMacJY_Init(QIMCoreSDKDelegate* pDelegate, const platform::CValue& param) {
        (void)pDelegate;
        (void)param;
    }
    bool callfunc(const platform::CValue& param) {
        (void)param;
        return false;
    }
    void* vcdelegate = nullptr;  // never set
};

class QimJyCoreV2 : public IQimJyCoreV2, public platform::CWeakTarget {
public:
    // The folders the core reads and writes (empty: the program's own).
    struct Folders {
        std::string home;       // with a final "/"
        std::string documents;  // with a final "/"
    };

    explicit QimJyCoreV2(Folders folders = {});
    ~QimJyCoreV2() override;
    QimJyCoreV2(const QimJyCoreV2&) = delete;
    QimJyCoreV2& operator=(const QimJyCoreV2&) = delete;

    static QimJyCoreV2* sharedInstance();
    // Installs the program's object (not owned; null clears).
    static void SetSharedInstance(QimJyCoreV2* pCore);
    // The installed object, or null (never makes one).
    static QimJyCoreV2* Installed();
    // The settings' broker code ("" without settings).
    std::string BrokerCode() const;

    // --- Object and flags -----------------------------------------------------
    void SetSysSdkDelegate(QIMCoreSDKDelegate* pSdk) override;
    void SetSysSessionMgr(SessionMgrProtocol* pBridge) { m_sessionmgrPro = pBridge; }
    SessionMgrProtocol* sessionmgrPro() const { return m_sessionmgrPro; }
    QIMCoreSDKDelegate* sdkdelegate() const { return m_sdkdelegate; }
    bool LoadMobilePhone() { return false; }
    // The build date handed over by the program's start ("Apr  7 2023" form).
    static void SetBuildDate(const std::string& date);
    static std::string GetCompileDate2();
    static std::string CompileDateOf(const std::string& buildDate);

    const std::shared_ptr<CustomSetting>& m_custom() const { return m_pCustom; }
    void setM_custom(std::shared_ptr<CustomSetting> p) { m_pCustom = std::move(p); }
    IQimTradeFrameDelegate* tradeFrameDelegate = nullptr;  // not owned

    bool isHideLoginZHLB = false;
    bool isDBPSearchShowALL = false;
    bool isDYHzzcx = false;
    bool isOtherGDCX = false;
    bool isSJWTKT = false;
    bool isDZHYQS = false;
    bool isPopJYMMYZ = false;
    bool canSameAcount = false;
    bool isFxcpJump = true;
    bool isShowTXMM = false;
    bool isHideRelationPhone = false;
    bool isRQMCPTCX = false;
    bool isHSSearchOther = false;
    bool m_bnewmacflag = true;
    uint64_t jyFxcpFlag = 0;
    uint64_t jyHostType = 0;
    std::vector<platform::CValue> segTitleArr;
    std::vector<platform::CValue> segHosTypeArr;
    uint64_t loginLayoutStyle = 1;
    uint64_t loginInputZHType = 0;
    uint64_t accountformat_starlengh = 2;
    uint64_t accountformat_firstshow = 3;
    uint64_t segmentshowtable = 0;
    platform::CValue rzmrSearchIndex;
    platform::CValue dbpmrSearchIndex;
    std::optional<std::string> jyFxcpAlertNoEvaluateString;
    std::optional<std::string> jyFxcpAlertExpiredString;

    // --- Broker list ---------------------------------------------------------
    void LoadTradeXML() override { LoadTradeXMLFile(); }
    bool LoadTradeXMLFile();
    // The broker list of a broker file's text; false (the list untouched)
    // when it names no broker.
    static bool ParseTradeXML(std::string_view text, std::vector<JYQSInfoPtr>* pList);
    const std::vector<JYQSInfoPtr>& jyqsinfos() const { return m_jyqsinfos; }
    // The broker in use: the one the settings name (m_ncurqsid, set by the
    // broker selection) when the list has it, else the first; null when the
    // list is empty.
    JYQSInfoPtr GetCurrentQSInfoRecord() const;
    QimJyQSInfo GetCurrentQSInfo() override;
    JYQSInfoPtr GetQSInfo(uint64_t nQsid) const;
    JYQSInfoPtr GetQSInfo2(uint64_t nIndex) const;
    uint64_t GetAllQsNum() const { return m_jyqsinfos.size(); }

    // --- Market rules ----------------------------------------------------------
    void LoadSCinfo() override { LoadSCinfoFile(); }
    bool LoadSCinfoFile();
    // The rules of a market-rule file's text; false (the rules untouched)
    // without a count or a first record.
    static bool ParseSCinfo(std::string_view text, std::vector<ScStrucInfoPtr>* pRules);
    // The index of the rule of the longest prefix (the earliest on ties), -1.
    static int32_t FindRule(const std::vector<ScStrucInfoPtr>& rules, std::string_view code,
                            int32_t nSetcode);
    const std::vector<ScStrucInfoPtr>& scinfos() const { return m_scinfos; }
    int32_t GetNowSC(const char* pszCode, int32_t nSetcode) const;
    ScStrucInfoPtr GetScStructInfo(const char* pszCode, int32_t nSetcode) const;
    ScStrucInfoPtr GetScStructInfoByName(const std::string& code, const std::string& name,
                                         int32_t nSetcode) const;

    // --- Accounts used before ----------------------------------------------------
    void LoadHistAccountInfo() override;
    const platform::CValue& histAccountInfo() const { return m_histAccountInfo; }
    void AddHistAccountInfo(const QimTC50ClientInfo& client);
    void AddHistAccountInfo(uint64_t nQsid, const std::string& account, uint64_t nHostType,
                            uint64_t nAccountType, const std::string& branchId,
                            const std::string& khh);
    bool DelHistAccountInfo(uint64_t nQsid, const std::string& account, uint64_t nHostType,
                            uint64_t nAccountType, const std::string& branchId);
    void DelAllHistAccountInfo();

    // --- Idle lock -----------------------------------------------------------
    void OnTime();
    void UpdateOperTime() override;
    void OnUnlock();
    bool IsTradeLocked() const { return m_bLocked; }
    void LockTrade();
    bool UnLock(const std::string& typed, const QimTC50ClientInfo* pClient);
    void FlushTradeLockTime();
    bool CheckTradePassword(const std::string& typed) override;
    int64_t m_lastTradeOperationTime() const { return m_nLastOperWall; }

    // --- Client list ---------------------------------------------------------
    const std::vector<QimTC50ClientInfoPtr>& clientinfos() const { return m_clientinfos; }
    bool AddClient(const QimTC50ClientInfoPtr& client);
    bool HaveThisClient(uint64_t nSession) const { return GetClientInfo(nSession) != nullptr; }
    QimTC50ClientInfoPtr GetClientInfo(uint64_t nSession) const;
    QimTC50ClientInfoPtr GetMainClientInfo() const;
    QimTC50ClientInfoPtr GetClientInfoByKey(uint64_t nQsid, const std::string& account,
                                            uint64_t nHostType, uint64_t nAccountType,
                                            const std::string& branch) const;
    QimTC50ClientInfoPtr GetActiveClient(uint64_t nHostType) const;
    bool SetActiveClientInfo(uint64_t nQsid, const std::string& account, uint64_t nHostType,
                             uint64_t nAccountType, const std::string& branch,
                             bool bPop = true) override;
    bool SetActiveClientInfo2(const QimTC50ClientInfo& client);
    bool IsClientLogined(const JYInputSave& input) const;
    bool IsClientLogined2(const QimTC50ClientInfo& client) const;
    bool IsAccountLogined(uint64_t nQsid, const std::string& account, uint64_t nHostType,
                          uint64_t nAccountType, const std::string& branch) const {
        return GetClientInfoByKey(nQsid, account, nHostType, nAccountType, branch) != nullptr;
    }
    bool IsAccountActive(uint64_t nQsid, const std::string& account, uint64_t nHostType,
                         uint64_t nAccountType, const std::string& branch) const;
    bool IsAccountActiveAnyHost(uint64_t nQsid, const std::string& account, uint64_t nAccountType,
                                const std::string& branch) const;
    bool QuitClientRecord(const QimTC50ClientInfoPtr& client, bool bPop = true);
    bool QuitAllClientList();
    bool QuitAllMNJYClient();
    bool QuitClientByKey(uint64_t nQsid, const std::string& account, uint64_t nHostType,
                         uint64_t nAccountType, const std::string& branch);
    // The client of a combo line (the seam's GetClientInfo2 answers its record).
    QimTC50ClientInfoPtr GetClientInfo2Record(const std::string& line,
                                              const std::string& qsjc) const;
    std::optional<QimJyClientInfo> GetClientInfo2(const std::string& line,
                                                  const std::string& qsjc) override;
    void ResetClientInfo_Curzjzh(const std::string& line, const std::string& qsjc) override;
    ZHInfoPtr GetCurZjzh(const QimTC50ClientInfo* pClient, int32_t nHostType) const;
    void ReFetchGDDM(uint64_t nSession) { (void)nSession; }
    static std::string GetHostDesTxt(uint64_t nHostType);
    static int32_t getGGType(const std::string& code);
    static bool isTradeHardCodeFunc(const std::string& id) {
        return getTradeHardCodeFunc(id).has_value();
    }
    static std::optional<std::string> getTradeHardCodeFunc(const std::string& id);
    static std::optional<std::string> HideFirstName(const std::optional<std::string>& name);
    static std::string GenPageID(const std::string& preParam, const std::string& itemID);

    // The seam's view of the client list.
    const QimJyClientInfo* GetActiveClientInfo(int32_t nKind) override;
    std::vector<QimJyClientInfo> GetAllClientInfo() override;
    std::string GetFormatComboZjzh(const std::string& brokerCode,
                                   const QimJyClientInfo& client) override;
    std::string GetFormatComboZjzh(const std::string& brokerCode, const QimJyClientInfo& client,
                                   const QimJyZjzhInfo& account) override;
    void QuitAllClient() override { QuitAllClientList(); }
    void QuitClient(const QimJyClientInfo& client) override;

    // --- Requests on the IX data set -------------------------------------------
    std::unique_ptr<IXCommon> Create5XCommon(uint64_t nSession, int32_t nHostType);
    std::unique_ptr<IXCommon> Create5XCommon2(uint64_t nSession, int32_t nHostType);
    std::unique_ptr<IXCommon> Create5XCommon3(uint64_t nSession);
    std::unique_ptr<IXCommon> Create5XCommon4(uint64_t nSession);
    std::unique_ptr<IXCommon> Create5XCommon5(uint64_t nSession, int32_t nHostType,
                                              const std::string& gddm, int32_t nZhlb);
    std::unique_ptr<IXCommon> Create5XCommon6(uint64_t nSession, int32_t nHostType, int32_t nZhlb);
    // The terminal-information text of a login; the phone and token come
    // from the shell's services when it has them.
    std::string GetJY1292(uint64_t nQsid, uint64_t nSession);
    std::optional<std::string> GetJYSessionKey(uint64_t nSession) const;
    // The "MachInfo" of the bridge (3 without a bridge, as the bridge's own
    // default).
    int32_t MachInfo() const;

    // The home and documents folders in use.
    std::string HomePath() const;
    std::string DocumentsPath() const;

private:
    enum class AccountBlock { kFull, kFundOnly, kNone, kMain, kByHolder };
    std::unique_ptr<IXCommon> BuildRequest(uint64_t nSession, int32_t nHostType,
                                           AccountBlock eBlock, const std::string* pGddm,
                                           const int32_t* pZhlb);
    void ReadFlags();
    void ScheduleFirstRun();
    void ResetLockAfterLastClient();
    void PopToRoot();
    bool WriteHistAccountInfo() const;
    void QuitSession(const QimTC50ClientInfo& client);
    void RefreshSeamClients();
    static QimJyClientInfo SeamRecord(const QimTC50ClientInfo& client, const std::string& qsjc);

    Folders m_folders;
    bool m_bLocked = false;
    int64_t m_nLastOperWall = 0;  // wall seconds, for readers
    double m_fLastOper = 0;       // monotonic seconds: the idle time's base
    std::shared_ptr<CustomSetting> m_pCustom;
    std::vector<JYQSInfoPtr> m_jyqsinfos;
    std::vector<ScStrucInfoPtr> m_scinfos;
    QIMCoreSDKDelegate* m_sdkdelegate = nullptr;
    SessionMgrProtocol* m_sessionmgrPro = nullptr;
    std::vector<QimTC50ClientInfoPtr> m_clientinfos;
    platform::CValue m_histAccountInfo;  // null: none
    std::shared_ptr<tk::CTimer> m_pTimer;
    std::vector<uint64_t> m_observers;
    // The seam's records, rebuilt from the client list on each ask.
    std::vector<QimJyClientInfo> m_seamClients;
};
