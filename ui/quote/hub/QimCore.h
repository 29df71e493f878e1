// QimCore: the quote side's hub. One process-wide object (sharedInstanceios,
// a shared object of platform/SharedObjects.h: made by the first call under
// the owner then open, released with it) that views, charts and pages ask
// for the shared objects of the quote side (settings, colour tables and
// chart colour stores, layout metrics, the own-stock list manager, the
// recently viewed list, the user record, the formula engine, the trading
// times, the indicator configuration), for the breed of a security,
// per-breed settings and zones, a request index and simple quotes, and
// through which user formulas are managed.
//
// Construction runs on the data folder as it is (the user formula file is
// placed in the documents folder); InitAfterCfg loads the configuration
// files; InitEGetData: takes the two quote channels from the host table
// (the application delegate's half) and registers with them. Tests make
// their own hub with the plain constructor and run the two steps.
//
// The hub offers the bridge's own-stock calls (IZxgBridge) by forwarding to
// the session manager that GetSessionMgr answers, and answers the
// configuration's isInZXG through "ExistZXG".
//
// clang-format off
// Selectors and methods (the method is the selector's first keyword; the
// protocols' own are listed in QIMCoreSDKDelegateios.h):
//   sharedInstanceios:                     sharedInstanceios (class)
//   CreateEMSearchController:              CreateEMSearchController (class)
//   init                                   QimCore()
//   dealloc                                ~QimCore()
//   InitAfterCfg, InitEGetData:            InitAfterCfg, InitEGetData
//   SetBackGroundFlag:                     SetBackGroundFlag
//   IsRealInZxgWithGroup:setcode:groupname: IsRealInZxgWithGroup
//   isInZXG:setcode:groupName:             isInZXG
//   OperateZXG:, GetZxgPath                OperateZXG, GetZxgPath
//   OnReceiveData:FuncID:HqResult:         OnReceiveData
//   FetchHqInfo:zqdm:mmpnum:dest:param:    FetchHqInfo
//   OnHQMmpRecive1:Option:                 OnHQMmpRecive1
//   OnReceiveHqMMp:, OnReceiveHqMMp2:      OnReceiveHqMMp, OnReceiveHqMMp2
//   GetTPPrice:zqdm:scflag:withclose:withzdflag:withxsflag:  GetTPPrice
//   FetchHqInfo2:dest:param:               FetchHqInfo2
//   OnReceiveHq2:Option:                   OnReceiveHq2
//   LoadPzxx, InitHyDict                   LoadPzxx, InitHyDict
//   LoadScxxDict:                          LoadScxxDict
//   GetGgPzxxCanL2:, GetGgPzxxDColNum:     GetGgPzxxCanL2, GetGgPzxxDColNum
//   LoadFixBlockFromXML2:, LoadFixBlockFromXML: (class)
//                                          LoadFixBlockFromXML2, LoadFixBlockFromXML
//   FormatWanYi: (class)                   FormatWanYi
//   DeleteGs:, GetGsDicts:                 DeleteGs, GetGsDicts
//   ResetDefZbFlag:lbname:gsname:          ResetDefZbFlag
//   GetUserGsArr, GetUserGsInfo:           GetUserGsArr, GetUserGsInfo
//   GetUserGsInfo2:, ReloadGs              GetUserGsInfo2, ReloadGs
//   showTextOnly:                          showTextOnly
//   property accessors                     the property's name, set + name
// clang-format on
//
// Threads: main thread, except GetLockIndex (any thread, under m_lock); every
// other public member checks it (platform/ThreadCheck.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/sys/ThreadSafety.h"
#include "platform/ThreadCheck.h"
#include "platform/Value.h"
#include "platform/WeakPtr.h"
#include "platform/ui/controls/ViewController.h"
#include "ui/config/IZxgBridge.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

class CMainCalcInterface;
class EComm;
class QIMLastedReviewImp;
class QIMZXGMgr;
class QimQuoteHosts;
struct tag_INDEXINFO;

// The action delegate a page may set on the hub (not retained; the hub
// calls nothing on it).
class actionDelegate;

class QimCore : public QIMCoreSDKDelegateios,
                public IZxgBridge,
                public CAsyncRecvObject,
                public platform::CWeakTarget {
public:
    // The release text GetReleaseDate answers.
    static constexpr const char* kReleaseDate = "2020-05-28 09:18";
    // The request index runs 0, 1, ..., kLockIndexMax, then from 1 again.
    static constexpr int64_t kLockIndexMax = 999999;
    // The registry key under which the hub finds itself.
    static constexpr const char* kHqProtocolKey = "QimCoreHqProtocol";

    // The one hub of the process: the first call makes it, hands it the
    // service object and runs InitAfterCfg and InitEGetData: with the hub;
    // later calls answer it and ignore their argument.
    static QimCore* sharedInstanceios(QIMCoreSDKDelegate* pCoreSdk);
    static QimObject CreateEMSearchController(const QimObject& owner);

    // Construction on the data folder (places the user formula file and
    // opens it in the formula engine); the host table at this moment is the
    // application delegate.
    QimCore();
    ~QimCore() override;
    QimCore(const QimCore&) = delete;
    QimCore& operator=(const QimCore&) = delete;

    // ---- Construction, configuration, schemes, request index --------------
    void InitAfterCfg();
    void InitEGetData(QIMCoreSDKDelegateios* pSdk);
    void ChangeScheme(int32_t nIndex) override;
    int32_t GetColorStyle() override;
    void reverse_redgreen(int32_t nValue) override;
    void SetBackGroundFlag(bool bFlag);
    std::string GetReleaseDate() override;
    int64_t GetLockIndex() override;

    // ---- Accessors, own-stock queries, fixed answers ------------------------
    SessionMgrProtocol* GetSessionMgr() override;
    std::shared_ptr<ColourInfo> GetColorInfo() override;
    std::shared_ptr<ColourInfo> GetColorInfo_Black() override;
    std::shared_ptr<PositionInfo> GetPosInfo() override;
    std::shared_ptr<CustomSetting> GetCustomSetting() override;
    std::shared_ptr<MultiHqXmlUtil> GetMultiHqXmlUtil() override;
    std::shared_ptr<QimUserInfo> GetQimUserInfo() override;
    QimMainToolBarProtocol* GetMainToolBarProtocol() override;
    tk::CViewController* GetCurTabController() override;
    std::optional<std::string> GetQimRegisterViewControllorClassName(
        const std::string& name) override;
    std::shared_ptr<QIMZXGProtocol> GetZXGProtocol() override;
    std::shared_ptr<QIMLastedReviewProtocol> GetLastReviewProtocol() override;
    bool IsBackGround() override;
    getdataDelegate_new* GetEGetData() override;
    std::shared_ptr<EQimGetData> GetFxtColorData() override;
    std::shared_ptr<EQimGetData> GetFxtColorData_Black() override;
    void SetL2Hqflag(bool bFlag) override;
    bool GetL2Hqflag() override;
    void SetGgL2Hqflag(bool bFlag) override;
    bool GetGgL2Hqflag() override;
    platform::CValue GetGgHyDict() override;
    std::shared_ptr<Zone> GetZoneInfo(const std::optional<std::string>& key) override;
    std::shared_ptr<timecfgInfo> GetTimeCfgInfo() override;
    std::shared_ptr<ZbxxInfo> GetZbxxInfo() override;
    ZbxxmxPtr GetZbmx(int32_t nType) override;
    bool SetZbmx(ZbxxmxPtr pRecord) override;
    bool GetZsFxtHeriFlag() override;
    void SetZsFxtHeriFlag(bool bFlag) override;
    tk::TRef<tk::CImage> GetQimSkinImg(const std::string& name) override;
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override;
    void bindAfterLogin(const platform::CValue& info) override;
    int32_t getSessionType() override;
    void ShowStatusBarNotification(const std::string& text) override;
    std::optional<std::string> GetBindPhone() override;
    tk::CViewController* CreateViewController(const platform::CValue& item) override;
    std::optional<platform::CValue> GetParms(const platform::CValue& message) override;
    void SetParms(const platform::CValue& params) override;
    void runCommand(const platform::CValue& command) override;
    bool isConnectionAvailable() override;
    bool isHuShenStock(const platform::CValue& stock) override;
    bool isQiHuoStock(const platform::CValue& stock) override;
    bool isHKStock(const platform::CValue& stock) override;
    bool isUSStock(const platform::CValue& stock) override;
    platform::CValue getAllZXG() override;
    int32_t getLoginType() override;
    // 0 for an empty group or code; else "ExistZXG"'s integer answer.
    int32_t IsRealInZxgWithGroup(const std::string& code, int32_t nSetcode,
                                 const std::string& groupName);
    bool IsRealInZxg(const std::string& code, int32_t nSetcode) override;
    // IConfigServices: membership through "ExistZXG".
    bool isInZXG(const std::string& code, int32_t nSetcode, const std::string& groupName) override;
    // IZxgBridge, forwarded to the session manager (null answer / "" without).
    platform::CValue OperateZXG(const platform::CValue& req) override;
    std::string GetZxgPath() override;

    // ---- Registry of shared objects ---------------------------------------
    std::optional<platform::CValue> CenterobjectForKey(const std::string& key) override;
    bool CenterobjectForKey(const std::string& key, QimObject* pObject) override;
    void CenterSetObject(const QimObject& object, const std::string& key) override;
    void CenterRemoveObjectForKey(const std::string& key) override;

    // ---- Properties ----------------------------------------------------------
    bool isbackground() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.isbackground;
    }
    void setIsbackground(bool b) {
        TK_CHECK_MAIN_THREAD();
        m_f.isbackground = b;
    }
    SessionMgrProtocol* sessionmgrPro() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.sessionmgrPro;
    }
    const std::shared_ptr<ColourInfo>& colorInfo() const {
        TK_CHECK_MAIN_THREAD(m_f.colorInfo);
        return m_f.colorInfo;
    }
    void setColorInfo(std::shared_ptr<ColourInfo> p) {
        TK_CHECK_MAIN_THREAD();
        m_f.colorInfo = std::move(p);
    }
    const std::shared_ptr<ColourInfo>& colorInfo_black() const {
        TK_CHECK_MAIN_THREAD(m_f.colorInfo_black);
        return m_f.colorInfo_black;
    }
    void setColorInfo_black(std::shared_ptr<ColourInfo> p) {
        TK_CHECK_MAIN_THREAD();
        m_f.colorInfo_black = std::move(p);
    }
    const std::shared_ptr<PositionInfo>& posInfo() const {
        TK_CHECK_MAIN_THREAD(m_f.posInfo);
        return m_f.posInfo;
    }
    void setPosInfo(std::shared_ptr<PositionInfo> p) {
        TK_CHECK_MAIN_THREAD();
        m_f.posInfo = std::move(p);
    }
    const std::shared_ptr<QIMZXGMgr>& zxgmgr() const {
        TK_CHECK_MAIN_THREAD(m_f.zxgmgr);
        return m_f.zxgmgr;
    }
    void setZxgmgr(std::shared_ptr<QIMZXGMgr> p) {
        TK_CHECK_MAIN_THREAD();
        m_f.zxgmgr = std::move(p);
    }
    const std::shared_ptr<CustomSetting>& customsetting() const {
        TK_CHECK_MAIN_THREAD(m_f._customsetting);
        return m_f._customsetting;
    }
    void setCustomsetting(std::shared_ptr<CustomSetting> p) {
        TK_CHECK_MAIN_THREAD();
        m_f._customsetting = std::move(p);
    }
    const std::shared_ptr<MultiHqXmlUtil>& multiHQXmlUtil() const {
        TK_CHECK_MAIN_THREAD(m_f.multiHQXmlUtil);
        return m_f.multiHQXmlUtil;
    }
    void setMultiHQXmlUtil(std::shared_ptr<MultiHqXmlUtil> p) {
        TK_CHECK_MAIN_THREAD();
        m_f.multiHQXmlUtil = std::move(p);
    }
    const std::shared_ptr<QimUserInfo>& qimuserinfo() const {
        TK_CHECK_MAIN_THREAD(m_f.qimuserinfo);
        return m_f.qimuserinfo;
    }
    void setQimuserinfo(std::shared_ptr<QimUserInfo> p) {
        TK_CHECK_MAIN_THREAD();
        m_f.qimuserinfo = std::move(p);
    }
    const std::string& sdevicetoken() const {
        TK_CHECK_MAIN_THREAD(m_f.sdevicetoken);
        return m_f.sdevicetoken;
    }
    void setSdevicetoken(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_f.sdevicetoken = text;
    }
    getdataDelegate_new* getdataDelegate() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f._getdataDelegate;
    }
    const std::shared_ptr<EQimGetData>& m_colordata() const {
        TK_CHECK_MAIN_THREAD(m_f.m_colordata);
        return m_f.m_colordata;
    }
    void setM_colordata(std::shared_ptr<EQimGetData> p) {
        TK_CHECK_MAIN_THREAD();
        m_f.m_colordata = std::move(p);
    }
    const std::shared_ptr<EQimGetData>& m_colordata_black() const {
        TK_CHECK_MAIN_THREAD(m_f.m_colordata_black);
        return m_f.m_colordata_black;
    }
    void setM_colordata_black(std::shared_ptr<EQimGetData> p) {
        TK_CHECK_MAIN_THREAD();
        m_f.m_colordata_black = std::move(p);
    }
    const std::shared_ptr<QIMLastedReviewImp>& lastedReview() const {
        TK_CHECK_MAIN_THREAD(m_f.lastedReview);
        return m_f.lastedReview;
    }
    void setLastedReview(std::shared_ptr<QIMLastedReviewImp> p) {
        TK_CHECK_MAIN_THREAD();
        m_f.lastedReview = std::move(p);
    }
    const std::shared_ptr<timecfgInfo>& m_timecfginfos() const {
        TK_CHECK_MAIN_THREAD(m_f.m_timecfginfos);
        return m_f.m_timecfginfos;
    }
    void setM_timecfginfos(std::shared_ptr<timecfgInfo> p) {
        TK_CHECK_MAIN_THREAD();
        m_f.m_timecfginfos = std::move(p);
    }
    const std::shared_ptr<ZbxxInfo>& m_zbxxs() const {
        TK_CHECK_MAIN_THREAD(m_f.m_zbxxs);
        return m_f.m_zbxxs;
    }
    void setM_zbxxs(std::shared_ptr<ZbxxInfo> p) {
        TK_CHECK_MAIN_THREAD();
        m_f.m_zbxxs = std::move(p);
    }
    bool m_bl2hqflag() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.m_bl2hqflag;
    }
    void setM_bl2hqflag(bool b) {
        TK_CHECK_MAIN_THREAD();
        m_f.m_bl2hqflag = b;
    }
    bool m_bl2hqflag_sz() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.m_bl2hqflag_sz;
    }
    void setM_bl2hqflag_sz(bool b) {
        TK_CHECK_MAIN_THREAD();
        m_f.m_bl2hqflag_sz = b;
    }
    bool m_bGgl2hqflag() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.m_bGgl2hqflag;
    }
    void setM_bGgl2hqflag(bool b) {
        TK_CHECK_MAIN_THREAD();
        m_f.m_bGgl2hqflag = b;
    }
    bool m_bMgl2hqflag() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.m_bMgl2hqflag;
    }
    void setM_bMgl2hqflag(bool b) {
        TK_CHECK_MAIN_THREAD();
        m_f.m_bMgl2hqflag = b;
    }
    bool m_bzsfxtHeriflag() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.m_bzsfxtHeriflag;
    }
    void setM_bzsfxtHeriflag(bool b) {
        TK_CHECK_MAIN_THREAD();
        m_f.m_bzsfxtHeriflag = b;
    }
    bool bZXGGroup() override { return m_f._bZXGGroup; }
    void setBZXGGroup(bool b) override { m_f._bZXGGroup = b; }
    int32_t m_ncolorstyle() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.m_ncolorstyle;
    }
    void setM_ncolorstyle(int32_t n) {
        TK_CHECK_MAIN_THREAD();
        m_f.m_ncolorstyle = n;
    }
    actionDelegate* m_aDelegate() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f._m_aDelegate;
    }
    void setM_aDelegate(actionDelegate* p) {
        TK_CHECK_MAIN_THREAD();
        m_f._m_aDelegate = p;
    }
    QIMCoreSDKDelegateios* m_sdkDelegate() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f._m_sdkDelegate;
    }
    void setM_sdkDelegate(QIMCoreSDKDelegateios* p) {
        TK_CHECK_MAIN_THREAD();
        m_f._m_sdkDelegate = p;
    }
    QIMCoreSDKDelegate* maccoresdk() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f._maccoresdk;
    }
    void setMaccoresdk(QIMCoreSDKDelegate* p) {
        TK_CHECK_MAIN_THREAD();
        m_f._maccoresdk = p;
    }
    tk::CViewController* zxgvc() override { return m_f._zxgvc.get(); }
    void setZxgvc(tk::CViewController* p) override { m_f._zxgvc = p; }
    // The application delegate's half: the process-wide host table, asked
    // at each use, as the program makes it after the hub.
    QimQuoteHosts* m_appDelegate() const;
    // Read-only views of the construction's state (tests and the shell).
    const std::shared_ptr<CustomSetting>& m_custom() const {
        TK_CHECK_MAIN_THREAD(m_f.m_custom);
        return m_f.m_custom;
    }
    EComm* g_pHqComm() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.g_pHqComm;
    }
    EComm* g_psfHqComm() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.g_psfHqComm;
    }
    int32_t nwindindex() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.nwindindex;
    }
    int32_t nsfwindindex() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.nsfwindindex;
    }
    bool m_bfirstflag1() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.m_bfirstflag1;
    }
    bool m_bfirstflag2() const {
        TK_CHECK_MAIN_THREAD({});
        return m_f.m_bfirstflag2;
    }

    // Requests and answers -------------------------------------------------
    // A simple quote request (function 4650 or 4651) goes out on the main
    // channel for markets IsHsjSc answers and -1, else on the extended
    // channel, with request index F + n (n from GetLockIndex, the sum kept
    // to 16 bits and read signed); its parameter dictionary waits in
    // m_hqdict under the decimal text of that index minus F until an
    // answer of status 1 comes. A request that was not queued (the gate
    // shut, the extended channel not logged in) leaves no entry. Answers
    // are parsed on the main thread and the asking view is called from a
    // later turn of the main loop.
    static constexpr int32_t kFuncMmp = 4650;
    static constexpr int32_t kFuncColumns = 4651;
    static constexpr size_t kMmpRequestSize = 42;
    // Securities per column request.
    static constexpr size_t kColumnBatch = 80;

    // A parameter dictionary as an object of a result dictionary (the
    // bid/ask result's "option").
    class ParamRef : public tk::CRefObject {
    public:
        QimObjectDictPtr dict;
    };

    // Answer entry of both channels' registries (status, function number,
    // echoed request index).
    void OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) override;
    // Bid/ask quote of one security for the view (nothing for a nil view or
    // an empty code; nothing while in the background).
    void FetchHqInfo(int32_t nSetcode, const std::string& code, int32_t nMmpNum,
                     const QimObject& dest, const QimObject& option);
    // The 4650 parser ("ERR_CODE", "KEY_DATA"); true when a result was
    // posted to the main thread.
    bool OnHQMmpRecive1(const platform::CValue& answer, const QimObjectDictPtr& pParam);
    // The delivery: the waiting view's OnHQMmpRecive:Option: with the
    // caller's own option.
    void OnReceiveHqMMp(const QimObjectDictPtr& pResult);
    // The limit-up (bUp non-zero) or limit-down price; 0 where none applies.
    float GetTPPrice(const char* pszName, const char* pszCode, int16_t nSetcode, float fClose,
                     uint8_t bUp, int32_t nXs);
    // The security type number of a six-character code in market 0 or 1;
    // -1 otherwise.
    int16_t GetStockType(int16_t nSetcode, const char* pszCode) override;
    // Column quotes of many securities from a percent-escaped JSON request
    // ("StkInfo", "ColID"); false for a nil view or no security named.
    bool FetchHqInfo2(const std::string& json, const QimObject& dest, const QimObject& option);
    // The 4651 parser: the rows as the JSON text "retstr".
    bool OnReceiveHq2(const platform::CValue& answer, const QimObjectDictPtr& pParam);
    // The delivery: the view's OnHQMmpRecive2:Option:.
    void OnReceiveHqMMp2(const QimObjectDictPtr& pResult);
#define QIM_CORE_RECEIVER(name) \
    void name(const QimObject& data, const QimObjectDict* pOption) override;
#include "ui/quote/hub/QimCoreReceivers.def"
#undef QIM_CORE_RECEIVER
    // The requests waiting for their answers, by request key.
    const std::map<std::string, QimObjectDictPtr>& PendingRequests() const {
        TK_CHECK_MAIN_THREAD(m_hqdict);
        return m_hqdict;
    }

private:
    // The main channel, taken from the application delegate and joined on
    // first use; null while there is none.
    EComm* MainChannel();
    // Sends one request of function nFunc on the channel of nMarket with
    // pParam pending under its key. bIndexFirst: the counter is taken (and
    // the entry stored) before the channel is chosen, as the bid/ask fetch
    // does. False, with no entry left, when nothing was queued.
    bool SendHubRequest(int32_t nFunc, int32_t nMarket, const std::string& body,
                        const QimObjectDictPtr& pParam, bool bIndexFirst);
    // Posts fn to the main thread unless the hub is gone by then; false
    // when there is no main thread to post to.
    bool PostToMain(std::function<void()> fn);
    // The shared body of the answer receivers.
    void Receive(std::string_view receiver, const QimObject& data, const QimObjectDict* pOption);

    // Pending requests by request key: the parameter dictionary.
    std::map<std::string, QimObjectDictPtr> m_hqdict;

public:
    // End of requests and answers ------------------------------------------

    // Breeds, dictionaries, menus and page scripts ---------------------------
    std::string_view GetBreedTypeStr(int16_t nSetcode,
                                     const std::optional<std::string>& code) override;
    std::string_view GetBreedTypeStr2(int16_t nSetcode,
                                      const std::optional<std::string>& code) override;
    std::string_view GetBreedTypeStr3(int16_t nSetcode,
                                      const std::optional<std::string>& code) override;
    std::string_view GetZqTypeStr4(int16_t nSetcode,
                                   const std::optional<std::string>& code) override;
    void LoadPzxx();
    QimGgPzxxList GetGgPzxxDict(const std::string& breed) override;
    bool GetGgPzxxCanJy(const std::string& breed) override;
    bool GetGgPzxxCanL2(const std::string& breed);
    int32_t GetGgPzxxDColNum(const std::string& breed);
    void InitHyDict();
    void LoadScxxDict(const std::string& fileName);
    std::optional<platform::CValue> LoadFixBlockFromXML2(const std::string& blockName);
    static std::optional<platform::CValue> LoadFixBlockFromXML(const std::string& blockName);
    int16_t getMarketTypeFromSetCode(int16_t nSetcode) override;
    static std::string FormatWanYi(double fAmount);
    std::optional<QimObjectDict> webView(tk::CWebView* pView, const std::string& url) override;
    QimBreedsArr GetBreedsArr(const std::string& fileName) override;
    // The per-breed texts LoadPzxx stored ("<breed>_CanJy", "_CanL2",
    // "_BotTool", "_strBotTool", "_DCOLNUM", "_COLIDEX").
    const platform::CValue& GgPzxxTexts() const {
        TK_CHECK_MAIN_THREAD(m_gg_pzxxtexts);
        return m_gg_pzxxtexts;
    }

private:
    // Per-breed panel fields: item lists by breed, and the breed's texts
    // ("<breed>_CanJy", ...).
    std::map<std::string, QimGgPzxxList> m_gg_pzxxdict;
    platform::CValue m_gg_pzxxtexts = platform::CValue::Dictionary();
    // Industry names and block codes.
    platform::CValue m_gg_hydict = platform::CValue::Dictionary();
    // Zone definitions by zone ID.
    std::map<std::string, std::shared_ptr<Zone>> m_zonedict;
    // Breed menu lists by file name.
    std::map<std::string, QimBreedsArr> m_breedsdict;

public:
    // End of breeds, dictionaries, menus and page scripts -----------------------

    // User formulas ------------------------------------------------------------
    CMainCalcInterface* GetTCalc() override;
    bool IsUserGsExist(const std::string& name) override;
    bool ImportGs(const platform::CValue* pDict) override;
    bool DeleteGs(const std::string& name);
    void ResetDefZbFlag(const std::string& breed, const std::string& label,
                        const std::string& gsname);
    platform::CValue GetGsDicts(const tag_INDEXINFO* pRecord);
    platform::CValue GetUserGsArr();
    std::optional<platform::CValue> GetUserGsInfo(int32_t n);
    std::optional<platform::CValue> GetUserGsInfo2(const std::string& name);
    bool ReloadGs() override;
    // Where a refused import's decoded compile report goes; shows nothing.
    virtual void showTextOnly(const std::string& text);

    // The dictionary form read into a record for the engine: zeroed first,
    // numbers cut to their fields, at most 16 parameters, the code, long name
    // and parameter names cut at a whole GB18030 character so a zero ends
    // each field, index -1; the formula and help texts (GB18030, the formula
    // text's line breaks made "\n") are held in *pText and *pHelp, which the
    // record points into. False for no dictionary or a text that is not
    // UTF-8.
    static bool ReadGsDict(const platform::CValue& dict, tag_INDEXINFO* pRecord, std::string* pText,
                           std::string* pHelp);
    // The dictionary form of a record, each text field read within its width;
    // an empty dictionary for none.
    static platform::CValue GsDictOf(const tag_INDEXINFO* pRecord);
    // End of user formulas -------------------------------------------------------

private:
    // The hub's fields, named as the hub names them.
    struct Fields {
        std::shared_ptr<SessionMgrBridge> m_sessionMgrBridge;
        SessionMgrProtocol* sessionmgrPro = nullptr;  // the same object
        EComm* g_pHqComm = nullptr;
        int32_t nwindindex = 0;
        EComm* g_psfHqComm = nullptr;
        int32_t nsfwindindex = 0;
        std::shared_ptr<CustomSetting> m_custom;
        std::unique_ptr<CMainCalcInterface> m_tcalc;
        bool m_bfirstflag1 = false;
        bool m_bfirstflag2 = false;
        bool isbackground = false;
        bool m_bl2hqflag = false;
        bool m_bl2hqflag_sz = false;
        bool m_bGgl2hqflag = false;
        bool m_bzsfxtHeriflag = false;
        bool m_bMgl2hqflag = false;
        bool _bZXGGroup = false;
        int32_t m_ncolorstyle = 0;
        std::shared_ptr<ColourInfo> colorInfo;
        std::shared_ptr<ColourInfo> colorInfo_black;
        std::shared_ptr<QIMZXGMgr> zxgmgr;
        std::shared_ptr<CustomSetting> _customsetting;
        std::shared_ptr<MultiHqXmlUtil> multiHQXmlUtil;
        std::shared_ptr<QimUserInfo> qimuserinfo;
        std::string sdevicetoken;
        getdataDelegate_new* _getdataDelegate = nullptr;  // never set by the hub
        std::map<std::string, QimObject> controllerProtocalCenter;
        std::shared_ptr<EQimGetData> m_colordata;
        std::shared_ptr<PositionInfo> posInfo;
        std::shared_ptr<EQimGetData> m_colordata_black;
        std::shared_ptr<QIMLastedReviewImp> lastedReview;
        actionDelegate* _m_aDelegate = nullptr;  // not retained
        std::shared_ptr<timecfgInfo> m_timecfginfos;
        std::shared_ptr<ZbxxInfo> m_zbxxs;
        QIMCoreSDKDelegateios* _m_sdkDelegate = nullptr;  // not retained
        QIMCoreSDKDelegate* _maccoresdk = nullptr;        // not retained
        // The own-stock page's controller, held like the other objects.
        tk::TRef<tk::CViewController> _zxgvc;
    };

    // Places the user formula file in the documents folder (see the .cpp).
    static std::string PlaceUserFormulaFile();
    // Registers the hub with a channel's receiver registry; its index.
    int32_t RegisterWith(EComm* pComm);

    Fields m_f;
    CMutex m_lock;
    int64_t m_nlockindex GUARDED_BY(m_lock) = 0;
};
