// ETradeBankView: the form of the bank page. It moves money between the
// customer's bank account and the fund account (kinds 10 bank to securities
// and 11 securities to bank, function 900) and asks the bank for its balance
// (kind 13, function 904, answered at once or, for some brokers, later
// through polls every 2.0 s with a waiting box). The bank list is the one
// reader of the function bar (ETradeFuncBarView::getYHXXInfo).
//
// Secrets: the fund and bank passwords are the toolkit's secure fields; the
// texts are taken from them only to build a request and overwritten as soon
// as the request text is made. The amount and the bank values are written
// as values of their fields, never joined into request text. Nothing typed,
// sent or answered is logged.
//
// Busy: from a sent transfer or balance query until its answer; a request
// that cannot go, an answer for another client, a time-out, and an answer
// that is neither a success nor shown end it at once.
//
// Ownership: the page owns the form; the service object and vcdelegate are
// not owned. Answers and timers for a form that has gone are dropped.
//
// Threads: main thread only.
//
// clang-format off
// Selector                                                Method
// initWithData:sdk:hostype:                               constructor
// setFrame:, dealOutLook, OnUserLogin                     SetFrame, dealOutLook, OnUserLogin
// viewDidAppear, viewDidDisappear                         the same names
// doneButtonClick, doYzzz, doYzzz1, doYzzz2               the same names
// sendTradeBankData:..., sendTradeBankData2:...           SendBankRequest
// QueryYhxx, QueryYhye, OnCancelYecx                      the same names
// QueryZjxx, QueryWcdbbl, IsSelBzFlag, IsZdkzFlag          the same names
// OnReceiveData:Option:, OnReceiveDataBank:               OnReceiveData, OnReceiveDataBank
// handleResult:withResult:withTag:, dealErrorFocus:       handleResult, dealErrorFocus
// controlTextDidChange:, getEnter:                        ControlTextDidChange, getEnter
// GetBzIndex:, GetZzfxIndex:, GetBzDesc:, GetYhxxFromYhmc:  the same names
// startanimate, stopanimate, IsCanQueryOther              the same names
// cleanscreen, cleardsdata, changeScheme, ProcessDarkMode the same names
// clang-format on
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/TextField.h"
#include "trade/core/ParseRecv.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "trade/core/TradePageRecords.h"
#include "ui/widgets/CustonInputs.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/customTextFieldFormatter.h"
#include "ui/widgets/getFocusDelegate.h"

class CustomSetting;
class IXCommon;
class QIMCoreSDKDelegate;
class QimVCProtocol;

// The form's kinds.
enum class EBankKind : int32_t { kNone = 0, kIn = 10, kOut = 11, kBalance = 13 };

// The request indexes of the bank requests.
enum class EBankRequest : int32_t {
    kBankList = 3,
    kTransfer = 14,
    kBalance = 16,
    kPoll = 97,
    kBalance2 = 126,
    kZdkz = 10,
    kZjxx = 10,  // the credit panel's funds, told apart by its receiver
    kWcdbbl = 155,
};

// The tags of the form's alerts.
enum class EBankAlertTag : int32_t {
    kConfirm = 0,       // "确定" sends the transfer
    kFocusBank = 1,     // bank combo box
    kFocusBankPw = 2,   // bank password
    kFocusFundPw = 3,   // fund password
    kFocusAmount = 4,   // amount
    kSecondQuery = 123  // brokers with a second balance query
};

// Password rule of a bank entry: none, fund only, bank only, both.
enum class EBankPwRule : int32_t { kNone = 0, kFund = 1, kBank = 2, kBoth = 3 };
EBankPwRule BankPwRule(int32_t nFlag);

class ETradeBankView : public tk::CView,
                       public getFocusDelegate,
                       public tk::IComboBoxDataSource,
                       public tk::IComboBoxDelegate,
                       public tk::ITextFieldDelegate {
public:
    static constexpr double kFocusDelay = 0.1;
    static constexpr double kPollDelay = 2.0;
    static constexpr int kPolls = 30;
    static constexpr int kZzfsTag = 1, kXzyhTag = 2, kXzbzTag = 3;
    static constexpr int kZjmmTag = 4, kYhmmTag = 5, kZzjeTag = 6;

    ETradeBankView(const tk::CRect& frame, QIMCoreSDKDelegate* sdk, int32_t hostype);
    ~ETradeBankView() override;

    void SetFrame(const tk::CRect& frame) override;
    void dealOutLook();
    void OnUserLogin();
    void viewDidAppear();
    void viewDidDisappear() {}

    // --- Events -------------------------------------------------------------
    void doneButtonClick();
    void getEnter(int nTag) override;
    void getFocus(int) override {}
    void getPrev(int) override {}
    void getEsc(int) override {}
    void getKeyUp(const tk::CEvent&) override {}
    int NumberOfItems(tk::CComboBox* pCombo) override;
    std::string ObjectValueForItem(tk::CComboBox* pCombo, int nIndex) override;
    void SelectionDidChange(tk::CComboBox* pCombo) override;
    void ControlTextDidChange(tk::CTextField* pField) override;

    // --- Checks, requests, answers ---------------------------------------------
    void doYzzz();
    void doYzzz1();
    void doYzzz2();
    // Sends request 3; false when nothing went out.
    bool QueryYhxx();
    // One poll of the asynchronous balance (97); false when nothing went out.
    bool QueryYhye();
    // The second balance query of brokers BRKH and BRKD (126, function 948).
    bool QueryYhye2();
    // The maximum transferable amount (BRKA, kind 11; request 10, function
    // 104); its answer goes to OnReceiveData1.
    bool QueryZdkz();
    void OnReceiveData1(platform::CValue* pAnswer, platform::CValue* pOption);
    // The credit panel (host type 1, broker BRKF): empties the figures and
    // asks for the maintenance ratio (155, function 3218) and the funds
    // (10, function 104). Nothing for any other form.
    void QueryOtherZjInfo();
    // The two credit-panel requests (155 and 10) on their own; false when
    // nothing went out.
    bool QueryWcdbbl();
    bool QueryZjxx();
    void OnZjYeRecv(platform::CValue* pAnswer, platform::CValue* pOption);
    void OnWcDbblRecv(platform::CValue* pAnswer, platform::CValue* pOption);
    bool HasCreditPanel() const { return m_bCredit; }
    void OnCancelYecx();
    void OnReceiveData(platform::CValue* pAnswer, platform::CValue* pOption);
    void OnReceiveDataBank(const ParseRecv& parsed, EBankRequest nIndex);
    void handleResult(int nResult, EBankAlertTag nTag);
    void dealErrorFocus(EBankAlertTag nTag);

    // --- Look-ups -------------------------------------------------------------------
    int32_t GetBzIndex(const std::string& name) const;
    int32_t GetZzfxIndex(const std::string& name) const;
    static std::string GetBzDesc(const std::string& name);
    std::shared_ptr<Yhxxmx> GetYhxxFromYhmc(const std::string& text) const;
    // The currency index of the form: the currency combo's with m_bselbz,
    // else that of the entry for the bank combo's text, else 0.
    int32_t CurrencyIndex() const;

    // --- State -------------------------------------------------------------------
    void startanimate();
    void stopanimate();
    bool IsCanQueryOther() const { return !m_bbusy; }
    bool IsBusy() const { return m_bbusy; }
    bool IsCurClient() const;
    void cleanscreen();
    void cleardsdata();
    void changeScheme();
    void darkModeChanged(const tk::CNotification& n);
    void ProcessDarkMode();

    // --- Properties ---------------------------------------------------------------
    EBankKind nzztype = EBankKind::kNone;
    std::string menuFeatureID;            // field 362 for kinds 10 and 13
    std::string menuFeatureID2;           // field 362 for kind 11
    QimVCProtocol* vcdelegate = nullptr;  // not owned
    bool m_bleftarrowflag = false;
    bool m_bselzzfx = false;
    bool baddflag = false;
    bool m_bButtonshowflag = false;
    int32_t m_nhostype() const { return m_nHostType; }
    const QimTC50ClientInfoPtr& m_pclient() const { return m_pClient; }
    bool m_bselbz() const { return m_bSelBz; }
    bool m_bzdkzflag() const { return m_bZdkz; }
    bool m_bqueryyhflag() const { return m_bQueryYh; }
    bool m_bcancelyhyeflag() const { return m_bCancelYhye; }
    int32_t nyhyecount() const { return m_nPolls; }
    const std::string& stryhlsh() const { return m_strYhlsh; }
    const std::vector<std::shared_ptr<Yhxxmx>>& m_yhxxarr() const { return m_yhxx; }
    const std::shared_ptr<Yhxxmx>& m_pyhmx() const { return m_pYhmx; }
    const std::vector<std::string>& moneyTypeArray() const { return m_money; }
    const std::vector<std::string>& zzfxArray() const { return m_zzfx; }

    tk::TRef<NSLabel> zzfsLabel, xzyhLabel, zjmmLabel, yhmmLabel, zzjeLabel, xzbzLabel, yhyeLabel;
    tk::TRef<NSLabel> zdkzLabel, zdkzValueLabel;
    tk::TRef<tk::CComboBox> zzfsComboBox, xzyhComboBox, xzbzComboBox;
    tk::TRef<CustomSecureTextField> zjmmText, yhmmText;
    tk::TRef<CustonTextField> zzjeText;
    tk::TRef<tk::CTextField> zzjehzText;
    tk::TRef<NSLabel> yhyeText;
    tk::TRef<NSLabel> doneButton;
    tk::TRef<NSLabel> m_yhyeWaitLabel;
    tk::TRef<NSLabel> cancelButton;
    // The credit panel (null unless HasCreditPanel).
    tk::TRef<NSLabelEx> m_reflabel;
    tk::TRef<NSLabelEx> m_wcdbblLabel, m_kqzjLabel, m_kyzjLabel, m_bzjkyLabel;
    tk::TRef<NSLabelEx> m_wcdbblValue, m_kqzjValue, m_kyzjValue, m_bzjkyValue;

    // The alerts shown so far (title, informative text), and the one shown now.
    struct CShown {
        std::string title;
        std::string text;
        EBankAlertTag nTag;
    };
    const std::vector<CShown>& Alerts() const { return m_alerts; }
    tk::CAlert* ShownAlert() const { return m_pShownAlert.get(); }

private:
    std::string Qsjc() const;
    // Per-broker flags of the form: a currency choice (m_bselbz) and the
    // maximum transferable amount (m_bzdkzflag).
    bool IsSelBzFlag() const;
    bool IsZdkzFlag() const;
    void Build();
    void Place(tk::CView* p, double x, double y, double w, double h);
    static void Hide(tk::CView* p);
    void PlaceRow(NSLabel* pCaption, tk::CView* pInput, double& y);
    void LayOutPasswordRows(EBankPwRule rule, tk::CView* pAfter, double& y);
    void LayOutCurrencyRow(double& y);
    EBankPwRule CurrentRule() const;
    void ShowAlert(const std::string& text, EBankAlertTag nTag, const std::string& title = "提示",
                   bool bQuestion = false);
    void Focus(tk::CView* p);
    // Runs fn on the form fDelay seconds later, unless the form has gone.
    void Later(double fDelay, std::function<void(ETradeBankView&)> fn);
    void EmptyPasswords();
    void HideWaitBox();
    // Builds and sends one of 14, 16 (both forms) and 97; false when nothing
    // went out. Field 113 and 1106 are written when given.
    bool SendBankRequest(EBankRequest nIndex, int32_t nTransferType,
                         const std::optional<std::string>& czbz,
                         const std::optional<std::string>& yhlsh);
    // Sends a built request with its index; the text is wiped here.
    bool Send(uint64_t nFunction, EBankRequest nIndex, std::unique_ptr<IXCommon> ix,
              void (ETradeBankView::*pReceiver)(platform::CValue*, platform::CValue*));
    std::string FeatureIdOfKind() const;
    void BuildCreditPanel();
    void LayOutCreditPanel(double W, double H);
    // The parsed answer of a credit-panel request when it is this form's and
    // neither a time-out nor a failure; the busy state ends in every case.
    std::unique_ptr<ParseRecv> CreditAnswer(EBankRequest nIndex, platform::CValue* pAnswer,
                                            platform::CValue* pOption);

    QIMCoreSDKDelegate* m_sdkdelegate = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
    QimTC50ClientInfoPtr m_pClient;
    int32_t m_nHostType = 0;
    tk::CRect viewRect;
    bool m_bbusy = false;
    bool m_bSelBz = false;
    bool m_bZdkz = false;
    bool m_bCredit = false;
    bool m_bQueryYh = false;
    bool m_bYhxxInFlight = false;
    bool m_bCancelYhye = false;
    int32_t m_nPolls = 0;
    size_t nyhlshlen = 0;
    std::string m_strYhlsh;
    std::vector<std::shared_ptr<Yhxxmx>> m_yhxx;
    std::shared_ptr<Yhxxmx> m_pYhmx;
    std::vector<std::string> m_money;
    std::vector<std::string> m_zzfx;
    std::unique_ptr<customTextFieldFormatter> m_pAmountFormatter;
    std::vector<CShown> m_alerts;
    tk::TRef<tk::CAlert> m_pShownAlert;
};
