// The quote half of the login page: the fastest quote-host search of the
// main ("100") and extended-market ("101") clusters, and the quote-host
// session start on the chosen channel (base data, code tables, configuration
// files, the information session). It talks to the page only through its
// face (QimTradeLoginFace.h).
//
// clang-format off
// Selector table (selector -> member):
//   initHQPara, OnConSfHq, FindFastedHqSite, FindFastedsfHqSite   same names
//   GetFastedHqResult, GetFastedsfHqResult                           same names
//   GetHqSiteConnTime:, GetsfHqSiteConnTime:    GetHqSiteConnTime, GetsfHqSiteConnTime
//   signalHqlock, DoAfterFindHqBest:, DoAfterFindsfHqBest:           same names
//   getHostBaseDataReqEx2, HideTradeBox, ShowTradeBox, IsGxSfHqMode  same names
//   OnQuitSfHq, getBaseInfo, getsfBaseInfo, GetStockChain, GetSfStockChain   same names
//   getAllStockChainReq2:offset:wantnum:    getAllStockChainReq2
//   getAllStockChainReq3:offset:wantnum:    getAllStockChainReq3
//   getFileLenReq:, GetFileReq:pos:wantlen: getFileLenReq, GetFileReq
//   getAllStockChainAsn2:, getAllStockChainAsn3:   getAllStockChainAsn2, getAllStockChainAsn3
//   OnReceiveData:FuncID:HqResult:          OnReceiveData
//   OnHqSuccess, GetSjTip, GetQzsjTip, OnForceQuit:   same names
//   OnConnectedZx:, LoginZxTP, OnLoginZx:Option:      OnConnectedZx, LoginZxTP, OnLoginZx
//   StartCp, LoginTPSer, OnLoginSer:Option:           StartCp, LoginTPSer, OnLoginSer
//   enableAllButton, cancelButtonClick (quote part)   enableAllButton, CancelQuoteLogin
// clang-format on
//
// Threads: main thread, except the search's probe and result threads, which
// touch only their search's own records (QimHqSearch). The public members
// check it (platform/ThreadCheck.h), bfindbesthq (atomic) excepted.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "platform/Value.h"
#include "platform/WeakPtr.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimHostFiles.h"
#include "ui/quote/QimHqProbe.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/TradeSiteHq.h"
#include "ui/web/LoginSDXWindowController.h"

class CustomSetting;
class IQimTradeLoginFace;
class QIMCoreSDKDelegate;
namespace qim::bridge {
class SessionMgrBridge;
}

// One fastest-host search: its site records and the race of its probe
// threads with the result thread. Shared by them until the last one ends; a new entry
// makes a new search, so a probe of an old one never touches the new.
// Its time-out holds it by std::weak_ptr: the threads own it by std::shared_ptr.
// The records' bfindbest, ntime and stime are written and read under lock.
struct QimHqSearch : QimHqProbeRace {
    QimHqSearch() : QimHqProbeRace(true) {}

    std::vector<std::shared_ptr<TradeSiteHq>> sites;
    bool bExtended = false;  // cluster "101"
    uint64_t nQsid = 0;      // broker id of the probe body
    std::string strVersion;  // short version text of the probe body
    // The 80-byte probe; empty when the broker id was refused (no probe
    // then connects).
    std::vector<uint8_t> request;

    // The records as they are now (copies taken under lock).
    std::vector<TradeSiteHq> Snapshot();
};

class QimTradeLoginHq : public CAsyncRecvObject, public platform::CWeakTarget {
public:
    // Construction steps 6 and 8 of the page: the two channels of the host
    // table, this object's receiver index on each, the cluster table.
    // pShell, pFace and pHosts are not owned and outlive this object.
    QimTradeLoginHq(QIMCoreSDKDelegate* pShell, IQimTradeLoginFace* pFace, QimQuoteHosts* pHosts);
    ~QimTradeLoginHq() override;
    QimTradeLoginHq(const QimTradeLoginHq&) = delete;
    QimTradeLoginHq& operator=(const QimTradeLoginHq&) = delete;

    // --- fastest host search ---
    void initHQPara();
    void OnConSfHq();
    bool FindFastedHqSite();
    bool FindFastedsfHqSite();
    void signalHqlock();
    void DoAfterFindHqBest(const std::string& strWinner);
    void DoAfterFindsfHqBest(const std::string& strWinner);
    // The 70-byte base-data body (also the probe's body); empty when the
    // broker id does not fit its field.
    std::vector<uint8_t> getHostBaseDataReqEx2() const;
    void HideTradeBox();
    void ShowTradeBox();
    bool IsGxSfHqMode() const { return true; }
    void OnQuitSfHq();
    // The quote part of the page's cancel buttons.
    void CancelQuoteLogin();
    // The fastest complete probe: strict "less than", so of equal times the
    // earlier site wins; -1 when no record connected and answered below
    // 10,000 seconds.
    static int32_t ChooseFastest(const std::vector<TradeSiteHq>& sites);
    // The probe's pieces (QimHqProbe.h), under the login's names.
    static std::vector<uint8_t> MakeProbeRequest(const std::vector<uint8_t>& body) {
        return QimHqProbe::MakeProbeRequest(body);
    }
    static std::vector<uint8_t> MakeBaseDataBody(uint64_t nQsid, const std::string& strVersion) {
        return QimHqProbe::MakeBaseDataBody(nQsid, strVersion);
    }
    static std::string ClientVersionText() { return QimHqProbe::ClientVersionText(); }
    static int32_t ClientVersionNumber(const std::string& strVersion) {
        return QimHqProbe::ClientVersionNumber(strVersion);
    }
    // The search of the kind (the last one started), null before one.
    std::shared_ptr<QimHqSearch> CurrentSearch(bool bExtended) const {
        TK_CHECK_MAIN_THREAD({});
        return bExtended ? m_pSfSearch : m_pSearch;
    }
    // The login page's cluster table, read once at construction.
    const std::map<std::string, QuoteCluster>& m_dicClusterGroup() const {
        TK_CHECK_MAIN_THREAD(m_clusters);
        return m_clusters;
    }
    const platform::CValue& dicServerConfig() const {
        TK_CHECK_MAIN_THREAD(m_dicServerConfig);
        return m_dicServerConfig;
    }
    // Told when a search kind's session start is about to begin (after the
    // completion or at once without a search): the kind and the winner (-1
    // for none, -2 when no search ran).
    std::function<void(bool bExtended, int32_t nWinner)> m_fnStartBegun;

    // --- session start ---
    void getBaseInfo();
    void getsfBaseInfo();
    void GetStockChain();
    void GetSfStockChain();
    static std::vector<uint8_t> getAllStockChainReq2(int32_t nMarket, uint32_t nOffset,
                                                     uint32_t nWant);
    static std::vector<uint8_t> getAllStockChainReq3(int32_t nMarket, uint32_t nOffset,
                                                     uint16_t nWant);
    static std::vector<uint8_t> getFileLenReq(const std::string& strFile);
    static std::vector<uint8_t> GetFileReq(const std::string& strFile, uint32_t nPos,
                                           uint32_t nWant);
    // Adds one answer's entries to the settings; the answer's count.
    int32_t getAllStockChainAsn2(const HqResultData& result, int32_t nMarket);
    int32_t getAllStockChainAsn3(const HqResultData& result);
    // The function number first, then the echoed request index.
    void OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) override;
    void OnHqSuccess();
    std::string GetSjTip() const;
    std::string GetQzsjTip() const;
    void OnForceQuit(const std::string& strText);
    void OnConnectedZx(const std::string* pError);
    void LoginZxTP();
    void OnLoginZx(const platform::CValue& answer);
    void StartCp();
    void LoginTPSer();
    void OnLoginSer(const platform::CValue& answer);
    void enableAllButton() {}
    // The alert result of the quote login: tag 10 (forced update) leaves the
    // login 0.1 s later when the button was pressed.
    void handleResult(int32_t nResult, int32_t nTag);

    // Seams of the session start. BeginStartForTest marks a start in
    // progress as the search does before it calls getBaseInfo or
    // getsfBaseInfo (tests enter the start directly).
    void BeginStartForTest(bool bExtended);
    void SetCustomSetting(CustomSetting* p) {
        TK_CHECK_MAIN_THREAD();
        m_custom = p;
    }
    // The channels of the start when the page was made without a host table
    // (not owned; they outlive this object): registers this object on each.
    void UseChannelsForTest(EComm* pMain, EComm* pSf);
    // A request of the start, before it reaches its channel: bExtended is the
    // channel, bGated a send that the channel refuses until logged in. When
    // set, its answer replaces the channel's (tests observe the requests).
    using SendObserver = std::function<bool(bool bExtended, bool bGated, int16_t nReqIndex,
                                            const std::vector<uint8_t>& body)>;
    void SetSendObserverForTest(SendObserver fn) {
        TK_CHECK_MAIN_THREAD();
        m_sendObserver = std::move(fn);
    }
    // The client's short version text (the update test) and the address of
    // the "BRKB" message page (an edition setting; empty: nothing posted).
    void SetClientVersion(std::string s) {
        TK_CHECK_MAIN_THREAD();
        m_strClientVersion = std::move(s);
    }
    void SetBrkbPageAddress(std::string s) {
        TK_CHECK_MAIN_THREAD();
        m_strBrkbPage = std::move(s);
    }
    bool m_bcpflag_() const {
        TK_CHECK_MAIN_THREAD({});
        return m_bcpflag;
    }
    // Every page message ends the assessment's wait.
    void setM_bcpflag(bool b) {
        TK_CHECK_MAIN_THREAD();
        m_bcpflag = b;
    }
    // The assessment window StartCp opened (null: none).
    LoginSDXWindowController* sdxWindow() const { return m_sdxWindow.get(); }
    bool alertFlag_() const {
        TK_CHECK_MAIN_THREAD({});
        return alertFlag;
    }
    // The retry delays of the two service logins, one each for the process.
    static double LoginZxDelay();
    static double LoginSerDelay();
    static void ResetRetryDelaysForTest();

    // --- state (public for the page and tests) ---
    bool initHQFlag() const {
        TK_CHECK_MAIN_THREAD({});
        return m_initHQFlag;
    }
    bool m_bsfhqflag() const {
        TK_CHECK_MAIN_THREAD({});
        return m_bSfHq;
    }
    bool bfindbesthq() const { return m_bfindbesthq.load(); }
    int32_t nwindindex() const {
        TK_CHECK_MAIN_THREAD({});
        return m_nwindindex;
    }
    int32_t nsfwindindex() const {
        TK_CHECK_MAIN_THREAD({});
        return m_nsfwindindex;
    }
    // The last search's records. While its probes run, their times are
    // read through CurrentSearch(...)->Snapshot().
    const std::vector<std::shared_ptr<TradeSiteHq>>& m_tradesites() const;
    const std::vector<std::shared_ptr<TradeSiteHq>>& m_sftradesites() const;
    // The host lists of clusters "100" and "101" in the page's cluster
    // table, which the searches take their records from (null when the
    // cluster is missing).
    const std::vector<QuoteHostEntry>* m_hqhostarr() const;
    const std::vector<QuoteHostEntry>* m_sfhqhostarr() const;
    // The configuration files being fetched (request index 1 to 5): the
    // bytes still due and the bytes so far.
    uint32_t m_ntimecfglen() const { return FileFetch(1).Left(); }
    uint32_t m_netradecfglen() const { return FileFetch(2).Left(); }
    uint32_t m_ntaapifglen() const { return FileFetch(3).Left(); }
    uint32_t m_nqscfglen() const { return FileFetch(4).Left(); }
    uint32_t m_nhspylen() const { return FileFetch(5).Left(); }
    const std::vector<uint8_t>& m_pTimeData() const { return FileFetch(1).Data(); }
    const std::vector<uint8_t>& m_pEtradeData() const { return FileFetch(2).Data(); }
    const std::vector<uint8_t>& m_pVeravData() const { return FileFetch(3).Data(); }
    const std::vector<uint8_t>& m_pQscfgData() const { return FileFetch(4).Data(); }
    const std::vector<uint8_t>& m_pHspyData() const { return FileFetch(5).Data(); }

private:
    // Search bodies (threads). The result thread hands the decision to the
    // main thread, where it reaches the page only while the page lives.
    static void GetFastedHqResult(std::shared_ptr<QimHqSearch> pSearch,
                                  platform::TWeakPtr<QimTradeLoginHq> pPage);
    static void GetHqSiteConnTime(std::shared_ptr<QimHqSearch> pSearch,
                                  const std::string& strIndex);
    bool StartSearch(bool bExtended);
    void EnterSearch(bool bExtended);
    void DoAfterFind(bool bExtended, const std::string& strWinner);
    void OnSearchDecided(const std::shared_ptr<QimHqSearch>& pSearch, int32_t nWinner);
    void BeginStart(bool bExtended, int32_t nWinner);
    qim::bridge::SessionMgrBridge* Bridge() const;
    const qimhostfile::CHostFileFetch& FileFetch(int32_t nIndex) const {
        TK_CHECK_MAIN_THREAD(m_fileFetch[nIndex]);
        return m_fileFetch[nIndex];
    }
    // The failure rule of the session start.
    void OnStartFailed(int32_t nStatus);
    void OnBaseData(int32_t nReqId, const HqResultData& result);
    void OnCodeTable2(int32_t nReqId, const HqResultData& result);
    void OnCodeTable3(const HqResultData& result);
    void OnFileInfo(int32_t nReqId, const HqResultData& result);
    void OnFilePart(int32_t nReqId, const HqResultData& result);
    void NextFile(int32_t nIndex);

    QIMCoreSDKDelegate* m_pShell;  // not owned
    IQimTradeLoginFace* m_pFace;   // not owned
    QimQuoteHosts* m_pHosts;       // not owned
    CustomSetting* m_custom = nullptr;
    EComm* g_pHqComm = nullptr;  // the host table's
    EComm* g_psfHqComm = nullptr;
    int32_t m_nwindindex = 0;
    int32_t m_nsfwindindex = 0;
    bool m_initHQFlag = false;
    bool m_bSfHq = false;
    bool m_bcpflag = false;
    tk::TRef<LoginSDXWindowController> m_sdxWindow;
    bool alertFlag = false;
    std::atomic<bool> m_bfindbesthq{false};
    std::shared_ptr<QimHqSearch> m_pSearch, m_pSfSearch;  // the last search of each kind
    std::map<std::string, QuoteCluster> m_clusters;       // the page's cluster table
    platform::CValue m_dicServerConfig;                   // host settings
    tk::CRect m_rectlogin;
    // The fetch of each configuration file (index 1..5).
    qimhostfile::CHostFileFetch m_fileFetch[6];
    // Session start.
    bool SendStart(bool bExtended, bool bGated, int16_t nReqIndex,
                   const std::vector<uint8_t>& body);
    void SetTips(const std::string& strText);
    void ResetModeButtons();
    void SendBaseData(bool bExtended);
    void FailStartUnknown();
    void FileDone(int32_t nIndex);
    void AskFileInfo(int32_t nIndex);
    void AskFilePart(int32_t nIndex);
    void RetryLater(bool bZx, double fDelay);
    SendObserver m_sendObserver;
    std::string m_strClientVersion;
    std::string m_strBrkbPage;
};
