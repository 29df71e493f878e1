// ETradeWTView: the order form of every trading page. One form serves one
// kind of order for its whole life (ordinary buy and sell, the credit
// kinds, IPO subscription, bond conversion and put-back, bond matched
// trades, the repayment forms, collateral transfer, contract extension);
// the kind is the four axes of TradeKinds.h, fixed at construction except
// the host type, which the order page may replace before OnUserLogin.
//
// The form is an unflipped view (origin at the bottom left): row n of the
// grid, counted from 1 at the top, has its 26-point controls at
// y = H - 26n - 5 and its 22-point ones at y = H - 26n - 3. The caption
// column starts at leftBlankWidth and is 70 wide; the inputs start at 70
// and are GetWtWidth wide. Control tags: 1 holder, 2 price mode, 3 price,
// 4 code, 5 quantity, 7 ordinary holder of the collateral transfer, 100 the
// price unit, 564 + i the caption of row i + 1, 9989 to 9993 the order
// buttons of the sub-forms.
//
// Ownership: the form owns every control and sub-form it makes and the
// auxiliary records (saveDate, inputSave, tradeccf, the parsed answers).
// The shared objects (the hub, the settings, the bridge, the trading
// session, the quote channels) are only referred to; the three delegates
// (vcdelegate, m_queryDelegate, m_dbpDelegate) are not owned and outlive
// the form. The form's notification observations end with the form (its
// page also withdraws them when it goes).
//
// The fields are grouped below by the part of the form that owns them;
// each group's operations live in the source file of the same concern
// (ETradeWTView.cpp state and kinds, ETradeWTViewBuild.cpp construction,
// ETradeWTViewLayout.cpp layout and appearance, ETradeWTViewPrice.cpp price
// modes, ETradeWTViewDirection.cpp direction set-up, ETradeWTViewInput.cpp
// the input, ETradeWTViewLifeCycle.cpp appearing, clearing and the lookup's
// start, ETradeWTViewSession.cpp the session binding and the hand-over,
// ETradeWTViewConfig.cpp the configuration file, code rules
// and feature ids, ETradeWTViewRequests.cpp the request road,
// ETradeWTViewQueries.cpp the trading-centre lookups, ETradeWTViewMaxQty.cpp
// the maximum quantity, ETradeWTViewHolders.cpp the holder accounts and
// their selectors, ETradeWTViewMarket.cpp the market change).
//
// Toolkit substitutes: a button's attributed title is its text colour with
// centred alignment; the toolkit has no key-view chain, so the focus moves
// between the code, price and quantity fields are the form's own.
//
// Threads: main thread only; answers and notifications arrive there.
//
// clang-format off
// Selector                                                   Method
// initWithData:sdk:WithTag:TradeType:hostype:itemID:zqsgflag:  constructor
// IsRightTradeType, IsSpecialView, IsBuyGn, IsNoSjFace       IsRightTradeType, IsSpecialView, IsBuyGn, IsNoSjFace
// IsPcKcbMode, IsHasBjfsCombo                                IsPcKcbMode, IsHasBjfsCombo
// setFrame:                                                  SetFrame
// GetWtWidth, dealBarView, changeScheme                      GetWtWidth, dealBarView, changeScheme
// ProcessDarkMode, darkModeChanged:                          ProcessDarkMode, darkModeChanged
// InitCtrlIndex: ... InitCtrlIndex4:                         InitCtrlIndex ... InitCtrlIndex4
// IsHasJylxflag, IsBjsOrXsbFlag, MqhqHasKyzj                 IsHasJylxflag, IsBjsOrXsbFlag, MqhqHasKyzj
// ReinitSjwtfs, IsPhBjShowFlag, OnSjFsChange                 ReinitSjwtfs, IsPhBjShowFlag, OnSjFsChange
// ChangeWtPrice:, UpdateBhxj:, UpdateUnitPrice               ChangeWtPrice, UpdateBhxj, UpdateUnitPrice
// GetBsFlag, dealBorS, dealTitleS                            GetBsFlag, dealBorS, dealTitleS
// GenDbpHzView, GenXqhqView, GenXjhkView                     GenDbpHzView, GenXqhqView, GenXjhkView
// GenXgsgView, GenHyzqView, GenQyZdhyBox:                    GenXgsgView, GenHyzqView, GenQyZdhyBox
// GetServerTradeCCf, UpdateGzdwFromStrDw:setcode:            GetServerTradeCCf, UpdateGzdwFromStrDw
// IsDigitDw:, UpdateSzzqxsflag, UpdateXsflag                 IsDigitDw, UpdateSzzqxsflag, UpdateXsflag
// GetDomainFromCode:withsetcode:                             GetDomainFromCode
// GetScNoZS_FromCode:withsetcode:                            GetScNoZS_FromCode
// GetFeatureID, IsQsFeatureIDNULL                            GetFeatureID, IsQsFeatureIDNULL
// viewDidAppear, viewDidDisappear, cleanscreen               viewDidAppear, viewDidDisappear, cleanscreen
// OnUserLogin, OnQuitJy:, SetZqInfo:                         OnUserLogin, OnQuitJy, SetZqInfo
// OnRecvZqxx:, OnTradeRecv:, OnGpFxxy:, OnSdxRecv:           OnRecvZqxx, OnTradeRecv, OnGpFxxy, OnSdxRecv
// handleResult:withResult:withTag:, dealErrorFocus:          handleResult, dealErrorFocus
// OnClickGpName, priceChange, numChange, allNumClick         OnClickGpName, priceChange, numChange, allNumClick
// doneButtonClick:, AutoCheckWtsl, Get198Query               doneButtonClick, AutoCheckWtsl, Get198Query
// controlTextDidChange:, controlTextDidEndEditing:           ControlTextDidChange, ControlTextDidEndEditing
// OnShowGpName:, OnShowGpName10:zqdm:, OnShowGpName2         OnShowGpName, OnShowGpName10, OnShowGpName2
// onviewWillAppear, onviewWillAppear2, ProcessQueryInfo      onviewWillAppear, onviewWillAppear2, ProcessQueryInfo
// QueryGpInfo, QueryGpInfo_viewappear, QueryGpInfo2          QueryGpInfo, QueryGpInfo_viewappear, QueryGpInfo2
// cleanscreen2, cleanscreen21, cleanscreen4                  Clear (one table), cleanscreen2, cleanscreen21, cleanscreen4
// cleanscreen3, OnGgViewClear, SyncSaveDate:                 cleanscreen3, OnGgViewClear, SyncSaveDate
// GetRightSl:, IsRightZqdm:                                  GetRightSl, IsRightZqdm
// OnCxSc, OnCxScRecv:Option:, OnQueryHq, OnRecvHqInfo:Option: OnCxSc, OnCxScRecv, OnQueryHq, OnRecvHqInfo
// OnGfcx, OnRecvGfcx:Option:, OnGpMaxBuySell                 OnGfcx, OnRecvGfcx, OnGpMaxBuySell
// OnQueryMaxBuySell:wtfs:bsflag:kyzj: (2, 3)                 OnQueryMaxBuySell (2, 3)
// OnRecvMaxBuySell:Option: (2, 3), getMRMCFlag               OnRecvMaxBuySell (2, 3), getMRMCFlag
// OnQueryScInfo, UpdateMmp                                   OnQueryScInfo, UpdateMmp
// GetMMGdInfos, GetGdDesc:, GetRealPtgdIndex:                GetMMGdInfos, GetGdDesc, GetRealPtgdIndex
// ResetGdmxInfo, AutoResetGd, GetGfGddm:zqdm:gddm:           ResetGdmxInfo, AutoResetGd, GetGfGddm
// AutoChangeGddm:withzqdm:withxyflag:withsetcode:            AutoChangeGddm
// GetKmsl:zqdm:gddm:xwdm:zjzh:                               GetKmsl
// OnUpdateSetCode:sureflag: (2, 3), GetSetCodeFromZhlb:      OnUpdateSetCode (2, 3), GetSetCodeFromZhlb
// clang-format on
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgrProtocol.h"
#include "platform/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Stepper.h"
#include "platform/ui/controls/TextField.h"
#include "trade/core/JYInputSave.h"
#include "trade/core/ParseRecv.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "trade/core/TradePageRecords.h"
#include "trade/core/Tradeccf.h"
#include "trade/core/ZHInfo.h"
#include "trade/order/TradeKinds.h"
#include "trade/order/WtTradeDelegate.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/CustonInputs.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimWndDelegate.h"
#include "ui/widgets/customTextFieldFormatter.h"
#include "ui/widgets/getFocusDelegate.h"

class CustomSetting;
class IXCommon;
class EComm;
class QIMCoreSDKDelegate;
class QimColorSet;
class QimCore;
using qim::bridge::SessionMgrBridge;
using qim::bridge::SessionMgrProtocol;

class ETradeWTView : public tk::CView,
                     public QimVCProtocol,
                     public getFocusDelegate,
                     public tk::IComboBoxDataSource,
                     public tk::IComboBoxDelegate,
                     public tk::ITextFieldDelegate,
                     public CAsyncRecvObject {
public:
    // The grid.
    static constexpr double kRowPitch = 26;
    static constexpr double kRowHeight = 26;
    static constexpr double kValueHeight = 22;
    static constexpr double kFieldX = 70;
    static constexpr double kCaptionWidth = 70;
    static constexpr double kUnitWidth = 20;
    static constexpr int kCaptionTag = 564;
    static constexpr int kPriceUnitTag = 100;
    // The grey of the read-only value fields.
    static constexpr double kGreyLevel = 0.854902;
    // The lower edge of a 26-point control of row n (from 1 at the top) in a
    // view H high, and of a 22-point one.
    static constexpr double RowY(double H, int n) { return H - kRowPitch * n - 5; }
    static constexpr double ValueY(double H, int n) { return H - kRowPitch * n - 3; }

    // Builds the whole form of the kind (initWithData:…): shared objects,
    // state, the ordinary rows at their construction frames, the sub-form of
    // a special kind, the observers, the colour scheme. Shows nothing and
    // sends nothing; without an active session of the host type the form is
    // built all the same with an empty m_pclient. sdk is not owned.
    ETradeWTView(const tk::CRect& data, QIMCoreSDKDelegate* sdk, int32_t WithTag, int32_t TradeType,
                 int32_t hostype, const std::string& itemID, int32_t zqsgflag);
    ~ETradeWTView() override;
    ETradeWTView(const ETradeWTView&) = delete;
    ETradeWTView& operator=(const ETradeWTView&) = delete;

    bool IsFlipped() const override { return false; }

    // --- Kinds ------------------------------------------------------------------
    bool IsRightTradeType() const { return WtIsRightTradeType(tradeTypes); }
    bool IsSpecialView() const { return WtIsSpecialView(tradeTypes); }
    bool IsBuyGn() const { return WtIsBuyGn(ntag); }
    bool IsNoSjFace() const;
    bool IsPcKcbMode() const;
    bool IsHasBjfsCombo() const { return WtIsHasBjfsCombo(tradeTypes); }
    // The broker code of the settings ("" without settings).
    std::string Qsjc() const;

    // --- Layout and appearance --------------------------------------------------
    // Sets the frame and lays the form out for its kind and direction.
    void SetFrame(const tk::CRect& frame) override;
    // The input width: the form's width (halved for the IPO variants that
    // show two columns) less 90.
    float GetWtWidth() const;
    // Places the caption labels and the standard rows.
    void dealBarView();
    int32_t InitCtrlIndex(int32_t i) const;
    int32_t InitCtrlIndex2(int32_t i) const;
    int32_t InitCtrlIndex3(int32_t i) const;
    int32_t InitCtrlIndex4(int32_t i) const;
    bool IsHasJylxflag() const { return false; }
    bool IsBjsOrXsbFlag() const { return false; }
    // Whether a buy-to-return form shows the funds row (NO for BRKF, BRKC).
    bool MqhqHasKyzj() const;
    // Applies the colour scheme.
    void changeScheme();
    // The light or dark backgrounds of the inputs, by the toolkit's
    // appearance alone.
    void ProcessDarkMode();
    void darkModeChanged(const tk::CNotification& n);
    // The sell colour of the scheme: "TradeBar"/"SellTxtColor", else
    // (70, 145, 247).
    static tk::CColor SellTxtColor(const QimColorSet& colors);

    // --- Price modes --------------------------------------------------------------
    void ReinitSjwtfs();
    bool IsPhBjShowFlag() const;
    void OnSjFsChange();
    void ChangeWtPrice(const std::string& price);
    void UpdateBhxj(const platform::CValue& msg);
    void UpdateUnitPrice() {}
    // The names and codes of the list the combo shows (empty for a market
    // other than 0 and 1).
    const std::vector<std::string>& CurrentSjwtfsNames() const;
    // The method code at the index of the list in use; 0 for an index
    // outside the code list (the lists may differ in length).
    int32_t SjwtfsCodeAt(int32_t nIndex) const;
    // The price field is on the market face (xjwtLabel in its place).
    bool IsMarketFace() const;
    // The protection-price mode of the price row.
    bool IsProtectionPriceMode() const;
    // Chooses an entry of the combo's list (its selection handler's work
    // up to the maximum-quantity query).
    void SelectSjfs(int32_t nIndex);

    // --- Direction set-up ---------------------------------------------------------
    EWtBsFlag GetBsFlag();
    void dealBorS();
    void dealTitleS();

    // --- Sub-form generators (their rows come with the sub-forms) -----------------
    void GenDbpHzView();
    void GenXqhqView();
    int32_t GenXjhkView();
    void GenXgsgView();
    void GenHyzqView();
    void GenQyZdhyBox(int32_t nRow);

    // --- Trading-centre configuration and code rules ------------------------------
    void GetServerTradeCCf();
    int32_t UpdateGzdwFromStrDw(const std::string& dw, int32_t setcode);
    bool IsDigitDw(const std::string& dw) const;
    void UpdateSzzqxsflag();
    void UpdateXsflag();
    int32_t GetDomainFromCode(const std::string& code, int32_t setcode) const;
    int32_t GetScNoZS_FromCode(const std::string& code, int32_t setcode) const;
    std::string GetFeatureID() const;
    bool IsQsFeatureIDNULL() const;

    // --- Input helpers ----------------------------------------------------------------
    // The per-order quantity cap of broker BRKG (the argument for every
    // other broker), never below 0.
    int64_t GetRightSl(int64_t nSl) const;
    // A code of exactly six characters.
    static bool IsRightZqdm(const std::string& zqdm) { return zqdm.size() == 6; }

    // --- Trading-centre requests and lookups ------------------------------------------
    // Every request of the form is a row of one table: function, routing
    // tag, receiver, how the trade core begins it, and what the callback
    // parameter carries besides "INDEX" and "SESSIONID". The fields are the
    // request operation's; SendRequest writes them in order, one writer call
    // each, after the trade core's standard fields.
    enum class EWtBegin { kPlain, kHolder };
    using WtReceiver = void (ETradeWTView::*)(platform::CValue*, platform::CValue*);
    struct WtRequestRow {
        int32_t nTag = 0;
        uint64_t nFunction = 0;
        WtReceiver pReceiver = nullptr;
        EWtBegin eBegin = EWtBegin::kPlain;
        bool bCode = false;     // "ZQCODE" in the parameter, checked on the answer
        bool bSetcode = false;  // "ZQSETCODE" as well
    };
    struct WtField {
        int64_t nField = 0;
        std::optional<std::string> value;
    };
    // The row of a routing tag (the request kinds this form sends); null
    // for a tag of none.
    static const WtRequestRow* RequestRow(int32_t nTag);
    // The form has a session and it is the trade core's active one of the
    // form's host type.
    bool IsCurClient() const;
    // A request begun with the session's standard fields; null when the
    // trade core has no session with the form's id.
    std::unique_ptr<IXCommon> CreateMMIx() const;
    // Field 362: menuFeatureID (empty under IsQsFeatureIDNULL when
    // bEmptyTest), else the platform joined to GetFeatureID.
    std::string FeatureIdField(bool bEmptyTest) const;
    // Sends one request of the row with the fields in order; false when
    // nothing was sent (no active session, no session in the trade core).
    // The field values are wiped before it returns.
    bool SendRequest(const WtRequestRow& row, std::vector<WtField>& fields);
    // The request text of the row with the fields (the trade core's begin,
    // the fields, the end of the record); none without a session in the
    // trade core. The field values are wiped.
    std::optional<std::string> BuildRequestText(const WtRequestRow& row,
                                                std::vector<WtField>& fields) const;
    // The fields of the first maximum-quantity request, in order.
    std::vector<WtField> MaxBuySellFields(const std::string& price, int32_t wtfs, int32_t bsflag,
                                          double kyzj) const;
    // The answer gate: the parsed answer when it belongs to this form's
    // session, the row's tag, code and market and is no time-out; null
    // otherwise (dropped silently).
    std::shared_ptr<ParseRecv> PassAnswer(int32_t nTag, platform::CValue* pAnswer,
                                          platform::CValue* pOption) const;
    // Relays a parsed answer to the form itself under a "MSG_RECV_*" name
    // ("RESULT", and "INDEX" for the order answers); other forms' observers
    // filter it out by the object.
    void RelayAnswer(const std::string& name, std::shared_ptr<ParseRecv> parsed,
                     const platform::CValue* pOption);
    // The requests sent and the answers the gate passed, for the closing
    // figures.
    int64_t RequestsSent() const { return m_nRequestsSent; }
    int64_t AnswersPassed() const { return m_nAnswersPassed; }
    void OnCxSc();
    void OnCxScRecv(platform::CValue* pAnswer, platform::CValue* pOption);
    void OnQueryHq();
    void OnRecvHqInfo(platform::CValue* pAnswer, platform::CValue* pOption);
    void OnGfcx();
    void OnRecvGfcx(platform::CValue* pAnswer, platform::CValue* pOption);
    void OnGpMaxBuySell();
    // kyzj is the funds field's value, sent with three places by JyMoneyText.
    void OnQueryMaxBuySell(const std::string& price, int32_t wtfs, int32_t bsflag, double kyzj);
    void OnQueryMaxBuySell2(const std::string& price, int32_t wtfs, int32_t bsflag, double kyzj);
    void OnQueryMaxBuySell3(const std::string& price, int32_t wtfs, int32_t bsflag, double kyzj);
    void OnRecvMaxBuySell(platform::CValue* pAnswer, platform::CValue* pOption);
    void OnRecvMaxBuySell2(platform::CValue* pAnswer, platform::CValue* pOption);
    void OnRecvMaxBuySell3(platform::CValue* pAnswer, platform::CValue* pOption);
    // The order-method code of the price-mode box's title (0 when the box
    // is not on the form or the title is in no list).
    int32_t CurrentWtfsCode() const;
    void getMRMCFlag();
    void OnQueryScInfo();
    void UpdateMmp();

    // --- Holder accounts (ETradeWTViewHolders.cpp) ----------------------------------
    // The accounts the holder selector offers (null when none).
    GDInfoList GetMMGdInfos() const;
    std::string GetGdDesc(const GDInfo& gd) const;
    void ResetGdmxInfo();
    void AutoResetGd();
    // The chosen holder account's code ("" without one).
    std::string CurGddm() const { return m_gdmx ? m_gdmx->gddm.value_or("") : std::string(); }
    GDInfoPtr AutoChangeGddm(const GDInfoPtr& gdmx, const std::string& zqdm, uint8_t xyflag,
                             int32_t setcode) const;
    // The holder under which the code can be sold ("" when none).
    std::string GetGfGddm(const ParseRecv& parser, const std::string& zqdm,
                          const std::string& gddm) const;
    // The sellable quantity of the taken row (0 when none or not a number).
    int64_t GetKmsl(const ParseRecv& parser, const std::string& zqdm, const std::string& gddm,
                    const std::string& xwdm, const std::string& zjzh) const;
    int32_t GetRealPtgdIndex(int32_t nIndex) const;

    // --- The market change (ETradeWTViewMarket.cpp) ---------------------------------
    void OnUpdateSetCode(int32_t setcode, bool sureflag);
    void OnUpdateSetCode2(int32_t setcode, bool sureflag);
    void OnUpdateSetCode3(int32_t setcode, bool sureflag);
    int32_t GetSetCodeFromZhlb(int32_t zhlb) const;

    // --- Life cycle, session binding, answers -------------------------------------
    void viewDidAppear();
    void viewDidDisappear();
    void cleanscreen();
    void OnUserLogin();
    void OnQuitJy(const tk::CNotification& n);
    void SetZqInfo(const platform::CValue& info);
    void OnRecvZqxx(const tk::CNotification& n);
    void OnTradeRecv(const tk::CNotification& n);
    void OnGpFxxy(const tk::CNotification& n);
    void OnSdxRecv(const tk::CNotification& n);
    // A message box's result (1 default, 0 alternate, -1 other): records
    // activity; tags 1 to 3 of the default button move the focus to the
    // field at fault 0.1 s later.
    void handleResult(int32_t nResult, int32_t nTag);
    // The focus to the field of a check's tag (1 and 4 code, 2 price, 3
    // quantity) when it is in a window; other tags nothing.
    void dealErrorFocus(int32_t nTag);

    // --- Control actions ------------------------------------------------------------
    void OnClickGpName();
    void priceChange();
    void numChange();
    void allNumClick();
    void doneButtonClick();

    // --- Protocols ------------------------------------------------------------------
    void OnPushVC(const platform::CValue& msg) override;
    void getFocus(int nTag) override;
    void getEnter(int nTag) override;
    void getPrev(int nTag) override;
    void getEsc(int nTag) override;
    void getKeyUp(const tk::CEvent& e) override;
    int NumberOfItems(tk::CComboBox* pCombo) override;
    std::string ObjectValueForItem(tk::CComboBox* pCombo, int nIndex) override;
    void SelectionDidChange(tk::CComboBox* pCombo) override;

    // --- Order checks, confirmation, sending and results. ------------------------------
    // (ETradeWTViewChecks.cpp the checks, the confirmation and the send
    // steps; ETradeWTViewSend.cpp the send family, its answers and the
    // alert handler.)
    struct WtCheckFault {
        std::string text;
        int32_t nTag = 0;  // 1 code, 2 price, 3 quantity
    };
    // The first input check that fails (texts with "!" when bExclaim, as the
    // done button shows them); none when every check passes. Sets
    // m_nsjfsindex when the price-mode box is on the form.
    std::optional<WtCheckFault> CheckOrderInputs(bool bExclaim);
    bool PredoBuySell();
    void doBuySell();
    // The confirmation text of the order as typed (stage 2 of doBuySell).
    std::string ConfirmText();
    // The BRKC margin paragraph of financing buys and short sells ("" else).
    std::string MarginParagraph();
    void doBuySell2();
    void doBuySell_Kcb();
    void doKzzZgHs();
    // The order-method code of the price-mode box's title by the market's
    // lists (0 when the box is not on the form); sets m_nsjfsindex.
    int32_t OrderMethodCode();
    // The quantity as sent: the field times 10 for bonds in hands; none
    // when it does not fit the wire's 32 bits.
    std::optional<int32_t> SentQuantity() const;
    void sendTradeWTData(int16_t nType, const std::string& gpCode, const std::string& gpPrice,
                         int32_t gpNum, int32_t bsFlag, bool zqflag, int32_t wtfs,
                         const std::string& featureid);
    void sendTradeWTData2(int16_t nType, const std::string& gpCode, const std::string& gpPrice,
                          int32_t gpNum, int32_t bsFlag, bool zqflag, int32_t wtfs,
                          const std::string& featureid);
    void sendTradeWTData3(int16_t nType, const std::string& gpCode, const std::string& gpPrice,
                          int32_t gpNum, int32_t bsFlag, bool zqflag, int32_t wtfs,
                          const std::string& featureid);
    void OnTradeRecv1(platform::CValue* pAnswer, platform::CValue* pOption);
    // The result box's text of an order or repayment answer (index 9, 111,
    // 132, 179, 180, 114 or 196): the centre's message, else the contract
    // number's text, or the refusal with the centre's reason.
    std::string OrderResultText(const ParseRecv& parsed, int64_t nIndex) const;
    void OnSdxRecv1(platform::CValue* pAnswer, platform::CValue* pOption);
    void OnGpFxxy1(platform::CValue* pAnswer, platform::CValue* pOption);
    void OnWcDbblRecv(platform::CValue* pAnswer, platform::CValue* pOption);
    // The repayments' send steps: the amount field's text as the price.
    void xjhkdoBuySell2();
    void xjGhRqfydoBuySell2();
    // A modal message box of the form ("提示"/"确定" unless given); its result
    // goes to handleResult with the tag.
    void ShowAlert(const std::string& informative, int32_t nTag,
                   const std::string& message = "提示", const std::string& defaultButton = "确定",
                   const std::string& alternateButton = "");
    struct WtAlertRecord {
        std::string message;
        std::string informative;
        int32_t nTag = 0;
    };
    // Every box the form showed, in order; the box showing now (null when
    // none).
    const std::vector<WtAlertRecord>& Alerts() const { return m_alerts; }
    tk::CAlert* ShownAlert() const { return m_pShownAlert.get(); }

    // --- Input, life cycle and session binding -----------------------------------------
    // (ETradeWTViewInput.cpp the fields, steppers, focus and the order
    // button; ETradeWTViewLifeCycle.cpp appearing, clearing, the lookup's
    // start and the guards; ETradeWTViewSession.cpp the session and the
    // hand-over of a security.)
    // The code field's sixth character starts the lookup; the price field
    // keeps at most m_xsflag decimals.
    void ControlTextDidChange(tk::CTextField* pField) override;
    void ControlTextDidEndEditing(tk::CTextField* pField) override;
    // The query list's row of the code under the form's holder (the
    // ordinary holder for a transfer into the credit account), copied and
    // applied when the list has one.
    void ApplyQueryListRow(const std::string& zqdm);
    // The lookup of the code in the field (QueryGpInfo2 on the IPO form).
    void RestartLookup();
    // The quantity field as its whole value ("" below 1).
    void AutoCheckWtsl();
    // The collateral transfer's product-risk check (request type 158).
    void Get198Query();
    // The name label over the code field ("code  name"), or the code field
    // back with the focus for an empty name.
    void OnShowGpName(const std::string& name);
    void OnShowGpName10(const std::string& name, const std::string& zqdm);
    void OnShowGpName2();
    // The code field is giving up the focus to the name label.
    bool m_bOwnCodeResign = false;
    // The contract-extension form reads the quantity as days (NO for
    // BRKB, BRKG and BRKA).
    bool IsZqTsFlag() const;
    void onviewWillAppear();
    void onviewWillAppear2();
    // Applies the row picked in the query list (collateral transfer, IPO).
    void ProcessQueryInfo();
    void QueryGpInfo();
    void QueryGpInfo_viewappear();
    void QueryGpInfo2();
    // The clearing operations: one table of actions, each operation a
    // column of it (ETradeWTViewLifeCycle.cpp).
    enum class EWtClear { kAll, kLookup, kAppear, kIpo };
    void Clear(EWtClear eClear);
    void cleanscreen2() { Clear(EWtClear::kLookup); }
    void cleanscreen21() { Clear(EWtClear::kAppear); }
    void cleanscreen4() { Clear(EWtClear::kIpo); }
    // cleanscreen with the holder title emptied and the session dropped.
    void cleanscreen3();
    // Tells the page that no security is shown ("GGVIEW" with empty texts).
    void OnGgViewClear();
    // The busy mark: the order button disabled and the busy pointer over
    // the form while a request is out.
    void startanimate();
    void stopanimate();
    bool IsCanQueryOther() const { return !m_bbusy; }
    // Drops the chosen designated contract and unticks its box.
    void cleanzdhyinfo();
    // The maintenance ratio (request type 155) on a credit form whose
    // ratio label lies in the form.
    void OnGetWcdbbl();
    // One of the 18 treasury reverse-repurchase codes.
    static bool IsGznhgCode(const std::string& zqdm);
    // Copies the handing page's saved state ("saveDate" of the
    // dictionary, written by WtSaveDateValue) into the form's saveDate.
    void SyncSaveDate(const platform::CValue& info);

    // --- Accessors --------------------------------------------------------------------
    void setM_nhostype(int32_t n) { m_nhostype = n; }
    void setVcdelegate(QimVCProtocol* p) { vcdelegate = p; }
    void setM_queryDelegate(WtTradeDelegate* p) { m_queryDelegate = p; }
    void setM_dbpDelegate(DbpTradeDelegate* p) { m_dbpDelegate = p; }
    void setMenuFeatureID(const std::string& s) { menuFeatureID = s; }
    void setM_pclient(QimTC50ClientInfoPtr p) { m_pclient = std::move(p); }
    void setBkcbflag(bool b) { bkcbflag = b; }
    void setBcybflag(bool b) { bcybflag = b; }
    void setM_strzqdm(const std::string& s) { m_strzqdm = s; }
    void setM_strzqmc(const std::string& s) { m_strzqmc = s; }
    void setM_strjydw(const std::string& s) { m_strjydw = s; }
    // The caption label of row i + 1 while it is on the form; null else.
    tk::CTextField* CaptionLabel(int nTag) const;
    // The number of caption labels made.
    int32_t CaptionCount() const { return static_cast<int32_t>(m_captions.size()); }

    // --- Security information and the risk disclosure; market information ---------------
    // (ETradeWTViewZqxx.cpp, ETradeWTViewScInfo.cpp)
    void OnQueryZqxx();
    void OnRecvZqxx1(platform::CValue* pAnswer, platform::CValue* pOption);
    // Applies a security-information answer (the notification's work).
    void ApplyZqxx(const ParseRecv& parsed);
    // The alert or BRKF's structured popup of a disclosure text (nothing
    // for an empty text or broker BRKG).
    void ShowRiskDisclosure(int32_t nRisk, const std::string& text, const std::string& id);
    // The structured popup's answer (bAccepted NO with -1: closed).
    void OnWltpAction(bool bAccepted, int32_t nRiskflag);
    // The price field holds a price of at least one unit of its decimals.
    bool PriceFieldPositive() const;
    void OnRecvScInfo(platform::CValue* pAnswer, platform::CValue* pOption);
    // Applies row nRow of a market-information answer; the unit result
    // (-1: the unit text set the unit, else the bond-unit digit).
    int32_t ProcessHsCm(const ParseRecv& parsed, int32_t nRow);
    // The user's choice of row among several securities of one code.
    void ProcessHsCm2(const ParseRecv* pParsed, int32_t nRow);
    void ProcessOtherScinfo(int32_t nUnit);
    // The choice dialog for rows in markets 0 and 1 (false: none offered).
    bool OfferSecurityChoice(const ParseRecv& parsed, platform::CValue* pAnswer);
    void ReadProtectionParams(const ParseRecv& parsed, int32_t nRow);
    void ApplyCentreMethods(const ParseRecv& parsed, int32_t nRow, int32_t nMarket);
    void SetBreedFlags(int32_t nSetcode);
    // The pledge flags of a Shanghai pledge code and the quantity unit from
    // a unit result (a negative one leaves the unit).
    void SetPledgeAndUnit(int32_t nUnit);
    void ScheduleFetchBaseInfo();
    // The lookup's alerts (tags 15, 118, 119); false for another tag.
    bool HandleLookupAlert(int32_t nResult, int32_t nTag);
    // The quantity per unit of the security information (placed by no face
    // yet: null).
    tk::TRef<tk::CTextField> unitNumLabel;

    // --- Kind (fixed at construction but the host type) ------------------------------
    int32_t m_nhostype = 0;
    int32_t tradeTypes = 0;
    int32_t ntag = 0;
    int32_t m_nzqsgflag = 0;
    bool m_bsdmmgnflag = false;   // a quick-order form
    bool m_bphbjshowflag = true;  // the after-hours method may be offered

    // --- Shared objects (not owned) ----------------------------------------------------
    QIMCoreSDKDelegate* m_sdkdelegate = nullptr;
    QIMCoreSDKDelegate* m_appDelegate = nullptr;
    QimCore* qimcore = nullptr;
    std::shared_ptr<CustomSetting> m_custom;
    SessionMgrProtocol* m_SessionMgrPro = nullptr;
    QimTC50ClientInfoPtr m_pclient;
    EComm* g_pHqComm = nullptr;
    int32_t nwindindex = -1;
    EComm* g_psfHqComm = nullptr;
    int32_t nsfwindindex = -1;

    // --- Delegates (not owned) -----------------------------------------------------------
    QimVCProtocol* vcdelegate = nullptr;
    WtTradeDelegate* m_queryDelegate = nullptr;
    DbpTradeDelegate* m_dbpDelegate = nullptr;

    // --- Owned auxiliary records ----------------------------------------------------------
    std::unique_ptr<DateSave> saveDate;
    std::unique_ptr<InputSave> inputSave;
    std::unique_ptr<Tradeccf> tradeccf;
    platform::CValue m_dbpcachedict;
    std::vector<std::string> DBPHZGDDMArray;
    std::vector<platform::CValue> DBPHZptgddmarr;  // {"gddm", "xw", "zhlb"} texts
    std::unique_ptr<ParseRecv> m_hscmparsers;
    int32_t m_ncmindex = -1;
    std::vector<std::string> titleLabelArray;

    // --- Controls of the ordinary rows (owned) ---------------------------------------------
    tk::TRef<CustonComboBox> gddmCombobox;
    tk::TRef<CustonTextField> gpcodeText;
    tk::TRef<NSLabel> gpnameLabel;
    tk::TRef<CustonComboBox> bjfsCombobox;
    tk::TRef<CustonTextField> gppriceText;
    tk::TRef<tk::CStepper> priceStepper;
    tk::TRef<tk::CTextField> priceUnitLabel;  // tag 100
    tk::TRef<tk::CTextField> xjwtLabel;
    tk::TRef<tk::CTextField> moneynumText;
    tk::TRef<tk::CTextField> maxbuysellLabel;
    tk::TRef<tk::CButton> allnumButton;
    tk::TRef<CustonTextField> gpnumText;
    tk::TRef<tk::CStepper> numStepper;
    tk::TRef<tk::CTextField> gpnumdwLabel;
    tk::TRef<tk::CTextField> gpnumdwLabel2;
    tk::TRef<tk::CTextField> gpnumdwLabel3;  // BRKC sell to repay only
    tk::TRef<tk::CTextField> yqxfLabel2;     // BRKC sell to repay only
    tk::TRef<NSLabel> phktip2;               // BRKC sell to repay only
    tk::TRef<tk::CButton> doneButton;        // none on a special view
    tk::TRef<tk::CTextField> gztsLabel;
    tk::TRef<NSLabel> m_wcdbbl;

    // --- Sub-forms (owned; each only for its trade types) ------------------------------------
    tk::TRef<tk::CView> DBPHZView;
    tk::TRef<CustonComboBox> HZFXCombobox;
    std::vector<std::string> HZFXArray;
    tk::TRef<CustonComboBox> PTgddmCombobox;
    int32_t m_nHZFX = 0;
    tk::TRef<tk::CView> XJHKView;
    tk::TRef<CustonTextField> xjhkpriceText;
    tk::TRef<tk::CStepper> xjhkpriceStepper;
    float xjhkpriceValue = 50;
    tk::TRef<tk::CTextField> kyjeLabel;
    tk::TRef<tk::CTextField> xhkeLabel;
    tk::TRef<tk::CTextField> yqxfLabel;
    tk::TRef<CustonComboBox> BZCombobox;
    std::vector<std::string> BZArray;
    tk::TRef<tk::CButton> xhkeAllMoneyButton;
    tk::TRef<NSLabel> phktip;
    tk::TRef<tk::CView> XQHQView;
    tk::TRef<tk::CView> XGSGView;
    tk::TRef<tk::CTextField> sgjgLabel, sgsxLabel, sgxxLabel, sgjgsxLabel;
    tk::TRef<tk::CTextField> fxztLabel, fxrqLabel, ksrqLabel, zzrqLabel;
    int32_t xgsgMSGS = 500;
    tk::TRef<tk::CView> HYZQView;
    tk::TRef<tk::CButton> qyzdhyBut;
    tk::TRef<QimMacBaseViewController> m_xyzdhyVc;
    bool m_bzdhyhkflag = false;
    bool m_bzdhyviewflag = false;
    std::string m_strwtbh_zdhy;
    std::string m_strkcrq_zdhy;
    float m_fxjhkViewHeight = 0;
    float m_fxjhkViewWidth = 0;

    // --- The security being entered ------------------------------------------------------------
    std::string m_strzqdm;
    std::string m_strzqmc;
    int32_t m_setcode = 0;
    int32_t m_nsuresetcode = 0;
    int32_t m_nlastsetcode = 0;
    int32_t m_xsflag = 2;
    bool m_bsurexsflag = false;
    std::string m_strjydw;
    int32_t m_ngzdw = 0;
    bool m_bolzq = false;
    bool m_bolhg = false;
    bool m_bzyrk = false;
    bool m_bzyck = false;
    bool bkcbflag = false;
    bool bcybflag = false;
    bool m_blastkcbflag = false;
    bool bkzzflag = false;
    bool bbjagflag = false;
    bool bmainbzzflag = false;
    bool m_bzczflag = false;
    bool isGZNHG = false;
    int32_t m_nksszt = 0;

    // --- Quote and price rules of the security
    // ------------------------------------------------------
    float fztjg = 0;
    float fdtjg = 0;
    float fkcbxj = 0;
    int32_t m_nkcbxjflag = 0;
    float fzkts = 0;
    int32_t m_fzdsl = 100;
    int32_t m_fzgsl = 100000;
    int32_t iVolSpinBuy = 100;
    int32_t iVolSpinSell = 100;
    float m_dPriceSpinBuy = 0.01F;
    float m_dPriceSpinSell = 0.01F;
    int32_t m_njglz_udunit = 10;
    float m_fjglz_rate = 0.02F;
    bool m_bkv_rangerate1 = false;
    bool m_bkv_rangerate2 = false;
    std::string m_strtip_jglz_buy;
    std::string m_strtip_jglz_sell;
    std::string m_strtip_jglz_buy_zczsj;
    std::string m_strtip_jglz_sell_zczsj;
    std::string m_strtip_jglz_tip;
    std::string m_strtip_xntip;

    // --- Quote method and order settings
    // -----------------------------------------------------------------
    int32_t m_nsjwtfsdm = 0;
    int32_t m_nsjfsindex = 0;
    bool m_bsjwtflag = false;
    bool nlastsjwtflag = false;
    std::vector<std::string> m_szsjwtfsmc;
    std::vector<std::string> m_nszsjwtfsdm;
    std::vector<std::string> m_shsjwtfsmc;
    std::vector<std::string> m_nshsjwtfsdm;
    int32_t wtfsOrder = 0;
    int32_t m_strMRMCFlag = 0;

    // --- The shareholder account
    // ------------------------------------------------------------------------------
    GDInfoPtr m_gdmx;  // none: the form has no account
    bool m_buserselflag = false;

    // --- Request memory and flow flags
    // --------------------------------------------------------------------------
    // The memory of the last maximum-quantity request (none until the
    // first).
    std::optional<std::string> lastzqdm;
    std::optional<std::string> lastgddm;
    std::optional<std::string> lastprice;
    std::optional<std::string> lastkyzj;
    std::string lastmaxzqdm;  // the code of the last maximum-quantity query
    int32_t lastbsflag = -1;
    bool m_bbusy = false;
    bool m_bfirstqueryflag = false;
    bool m_bprePriceflag = false;
    bool m_bOnlyRunOne = true;
    bool m_bhqbasejgflag = false;
    bool m_bpopupflag = false;
    tk::TRef<tk::CView> m_pwltpview;
    std::string m_strmessagetitle;
    std::string menuFeatureID;

    // --- Layout values
    // ---------------------------------------------------------------------------------------------
    tk::CRect viewRect;
    int32_t showType = 0;
    float leftBlankWidth = 5;
    float priceValue = 50;
    float numValue = 50;

    // --- The form's quote snapshot and the protection price (ETradeWTViewSnapshot.cpp)
    // The snapshot 4651 asked of the quote channel: the first request (index
    // 4653) settles name, market, decimals and the default price; the
    // refresh (4652) only the limits. Answers come through the channel's
    // receiver, wrapped like the bridge's ({"ERR_CODE", "KEY_DATA"} and
    // {"INDEX", "ZQCODE", "SESSIONID"}), and pass the session, index and code
    // checks before anything is read.
    static constexpr uint64_t kSnapshotMask = 0x0400009380060013ull;
    static constexpr uint64_t kRefreshMask = 0x040000938006001Full;
    static constexpr int16_t kSnapshotReq = 4653;
    static constexpr int16_t kRefreshReq = 4652;
    static constexpr double kCxScDelay = 0.021;
    static bool IsRightZqdm2(const std::string& zqdm) { return IsRightZqdm(zqdm); }
    void OnQueryHq2();
    void FetchBaseInfo(int32_t setcode);
    void FetchBaseInfo2(int32_t setcode);
    void FetchBaseInfo21();
    void OnReceiveData(int32_t nFirst, int32_t nSecond, const HqResultData& result) override;
    void OnHQBaseRecive(const platform::CValue& answer, const platform::CValue& option);
    void OnHQBaseRecive2(const platform::CValue& answer, const platform::CValue& option);
    // The value written with the decimals (above 5: 2) and read back.
    static float GetFixValue(float fValue, int32_t xsflag);
    // The inputs of the protection price, prices already rounded to their
    // decimals (0: none).
    struct ProtectionInput {
        bool bBuy = true;
        bool bBjag = false;    // breed "BZAG": the fixed 1.05 / 0.95 rule
        bool bKzz = false;     // convertible bond: units of 0.001
        bool bRate1 = false;   // m_bkv_rangerate1: at least nUdUnit units away
        bool bRate2 = false;   // m_bkv_rangerate2: fRate in place of 0.02
        float fRate = 0.02F;   // m_fjglz_rate
        int32_t nUdUnit = 10;  // m_njglz_udunit
        double fAsk1 = 0, fBid1 = 0, fNow = 0, fClose = 0, fZtj = 0, fDtj = 0;
    };
    // The price-cage bound of a buy (upper) or sell (lower), in double;
    // 0 when there is no base price or the bound falls below 0.00001.
    static double ProtectionBound(const ProtectionInput& in);
    // Sets m_nkcbxjflag and fkcbxj from the snapshot of market nMarket with
    // its prices rounded to nDecimals (both 0 when the security has no cage).
    void UpdateProtectionPrice(const EQimSinHqInfo& info, int32_t nMarket, int32_t nDecimals);
    // The answers past the session, index, code and error checks of the
    // two handlers (their records are read after that).
    int64_t SnapshotsTaken() const { return m_nSnapshotsTaken; }

    // === Sub-forms: repayment, IPO subscription, contract extension and the
    // risk-product rules (ETradeWTViewXjhk.cpp, ETradeWTViewXgsg.cpp,
    // ETradeWTViewHyzq.cpp, ETradeWTViewFjB.cpp) ==================================
    // The repayment figures (function 110, tag 113) and their answer.
    void getXJHKData();
    void OnRecvXyXjHkCx(platform::CValue* pAnswer, platform::CValue* pOption);
    // The amount checks and the confirmation of a cash repayment (kind 22)
    // and of a short-fee repayment (kind 43).
    void xjhkdoBuySell();
    void xjGhRqfydoBuySell();
    void xjhkpriceChange();
    void xjhkAllMoneyButton();
    // The result box of a sent repayment closed: new figures.
    void XjhkAfterResult();
    // A money text read exactly, in millionths (a leading "-" allowed);
    // none for anything that is not a decimal number.
    static std::optional<int64_t> ReadMoneyMicros(const std::string& text);
    // The IPO subscription: its checks and confirmation, and the rows the
    // direction set-up gives the moved controls and the value fields.
    void xgsgdoBuySell();
    void PlaceXgsgRows(double w, double h);
    // The risk-product rules of a BRKD buy: the warning text of the first
    // rule that applies to the code and name ("" when the order goes out
    // unwarned).
    static std::string FjBWarning(const std::string& rules, const std::string& code,
                                  const std::string& name);
    void doBuySellFjB();
    void doBuySellFjB1(const std::string& text);
    // Contract extension and the designated contract.
    void hyzqdoBuySell();
    void hyzqdoBuySell2();
    void OnUseZdhy();
    // A "MSG_ZDHYHK" page message (others are not this group's).
    void OnZdhyMessage(const platform::CValue& msg);
    void OnCloseWindowController();
    // BRKC's notice on the repayment panels and the sell-to-repay form.
    static constexpr const char* kRepayTipText =
        "本次还款金额会优先偿还逾期息费，\n请合理安排还款资金。";
    // The rows GenXjhkView used (what the designated-contract box is given).
    int32_t XjhkRows() const { return m_nXjhkRows; }
    // Collateral transfer (ETradeWTViewDbpHz.cpp): the lock screen's
    // verified counterpart, remembered per credit fund account and applied;
    // applied alone; the announcement of the direction and counterpart.
    void getDBPHZGDDMData(const platform::CValue& gddms, const std::string& ptzh,
                          const JySecretText& ptmm);
    void getDBPHZGDDMData2(const platform::CValue& gddms, const std::string& ptzh,
                           const JySecretText& ptmm);
    void HZFXChange();
    // The login set-up's step: applies the memory of the session's credit
    // fund account; false when there is none (the lock screen asks again).
    bool ApplyRememberedDbp();
    // Every account logged out: the counterpart memory and password wiped.
    void ForgetDbpMemory();
    // The memory entries held (for tests).
    size_t DbpMemoryCount() const { return m_dbpmemory.size(); }

private:
    // The sub-forms' controls let go of the form (they may outlive it in a
    // view tree someone else holds).
    void DetachSubForms();
    tk::TRef<tk::CTextField> MakePanelCaption(tk::CView* pPanel, const std::string& text,
                                              const tk::CRect& frame, int nTag);
    tk::TRef<tk::CTextField> MakePanelValue(tk::CView* pPanel, const tk::CRect& frame,
                                            double fFont = 0);
    tk::TRef<tk::CButton> MakePanelButton(tk::CView* pPanel, const std::string& title,
                                          const tk::CRect& frame, int nTag);
    tk::TRef<NSLabel> MakeRedTip(tk::CView* pPanel, const tk::CRect& frame,
                                 const std::string& text);
    customTextFieldFormatter m_xjhkFormatter;
    int32_t m_nXjhkRows = 4;
    std::shared_ptr<QimWndDelegate> m_pZdhyWindowDelegate;
    // The counterpart memory by "<fund account>_dbphz": the holder records,
    // the counterpart account and its password, protected (in place of
    // m_dbpcachedict, whose values are plain).
    struct DbpMemory {
        platform::CValue gddms;
        std::string ptzh;
        JySecretText ptmm;
    };
    std::map<std::string, DbpMemory> m_dbpmemory;
    std::string DbpMemoryKey() const;

public:
    // === End of the sub-forms' group ===============================================

private:
    // Order checks, confirmation, sending and results: the boxes shown.
    std::vector<WtAlertRecord> m_alerts;
    tk::TRef<tk::CAlert> m_pShownAlert;

    // Construction steps (ETradeWTViewBuild.cpp).
    void MakeCaptions(double H, const tk::CColor& text);
    void MakeOrdinaryRows(double H, double W, const tk::CColor& text);
    void MakeSubForms();
    void Observe();
    tk::TRef<tk::CTextField> MakeUnitLabel(const tk::CRect& frame, const std::string& title,
                                           const tk::CColor& text);
    tk::TRef<tk::CTextField> MakeValueField(const tk::CRect& frame);
    tk::TRef<tk::CView> MakeSubFormPanel();

    // Direction set-up steps (ETradeWTViewDirection.cpp).
    void PlaceSubFormKind(const tk::CColor& sell, double w, double H);
    void PlaceOrdinaryKind(const tk::CColor& sell, double w, double H);
    void SetDirectionCaptions(const tk::CColor& sell, bool bFromMarket);
    void PutOn(tk::CView* pView, tk::CView* pParent);
    void ShowOnly(tk::CView* pSubForm);

    // Activity for the trading idle lock.
    void UpdateOperTime();

    // The combos of the holder accounts, the transfer direction and the
    // currency (ETradeWTViewHolders.cpp); false for another combo.
    bool HolderComboCount(tk::CComboBox* pCombo, int* pCount);
    bool HolderComboItem(tk::CComboBox* pCombo, int nIndex, std::string* pText);
    bool HolderComboSelected(tk::CComboBox* pCombo);

    std::vector<tk::TRef<tk::CTextField>> m_captions;
    std::vector<tk::CView*> m_placed;  // the controls the face being built placed
    customTextFieldFormatter m_codeFormatter;
    customTextFieldFormatter m_priceFormatter;
    customTextFieldFormatter m_numFormatter;
    int64_t m_nRequestsSent = 0;
    mutable int64_t m_nAnswersPassed = 0;

    // Maximum-quantity steps (ETradeWTViewMaxQty.cpp).
    void RememberMaxQuery(int32_t nBsFlag);
    bool SameMaxQueryWithHolder(int32_t nBsFlag) const;
    bool MaxPriceRequired(bool bStar) const;
    std::string MaxSentPrice(bool bStar, const std::string& price) const;
    double FundsValue() const;
    void ShowMaxAnswer(const ParseRecv& parsed, int64_t nField);
    void FocusQuantity();
    void FocusPrice();

    // The form's quote snapshot: the request on its channel, the shared
    // answer checks, the trading-centre fall-back on a one-shot.
    void SendSnapshot(uint64_t nMask, int16_t nReq, int32_t setcode);
    bool SnapshotPasses(const platform::CValue& option, int32_t nIndex) const;
    void CxScLater();
    int64_t m_nSnapshotsTaken = 0;
};
