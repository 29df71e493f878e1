// ETradePasswordView: the form of the password page. It changes the trading
// password (the password of the trading login, function 106) or the fund
// password of the account (function 108) of the active trading client of its
// host type: the kind choice, three secure fields held to the broker's
// length and character rule, the local checks with their messages, the
// request and the outcome.
//
// Secrets: the fields are the toolkit's secure fields (never drawn, never
// copied out). The typed texts are taken from the fields only when the
// request is made, held as protected texts while it is in flight and
// overwritten as soon as the request text is built; the current trading
// password is checked locally against the client's saved login password in
// constant time. Nothing typed, sent or answered is logged.
//
// Busy: from the accepted question until the outcome alert is answered, a
// time-out, or an answer that is neither a success nor shown; a send that
// cannot go ends it at once. The fields keep their contents on failure.
//
// Ownership: the page owns the form; the service object and vcdelegate are
// not owned. The form observes the appearance change from construction until
// its destructor. An answer arriving after the form has gone is dropped.
//
// Threads: main thread only; the bridge's answers arrive there.
//
// clang-format off
// Selector                                                  Method
// initWithData:sdk:hostype:                                 constructor
// OnUserLogin, setFrame:, dealOutLook                       OnUserLogin, SetFrame, dealOutLook
// doneButtonClick, doXGMM, doXGMM1                          doneButtonClick, doXGMM, doXGMM1
// getEnter:, getFocus:, getPrev:, getEsc:, getKeyUp:        the same names
// startanimate, stopanimate, IsCanQueryOther, cleanscreen   the same names
// disableAllText, enableAllText                             the same names
// sendTradePasswordData:objIndex:Session:OldPassword:NewPassword:  sendTradePasswordData
// OnReceiveData:Option:, OnReceiveDataPass:                 OnReceiveData, OnReceiveDataPass
// handleResult:withResult:withTag:, dealErrorFocus:         handleResult, dealErrorFocus
// numberOfItemsInComboBox:, comboBox:objectValueForItemAtIndex:  NumberOfItems, ObjectValueForItem
// comboBoxSelectionDidChange:                               SelectionDidChange
// changeScheme, darkModeChanged:, ProcessDarkMode           the same names
// viewDidAppear, viewDidDisappear                           viewDidAppear, viewDidDisappear
// clang-format on
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/TextField.h"
#include "trade/core/JySecretText.h"
#include "trade/core/ParseRecv.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "ui/widgets/CustonInputs.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/customTextFieldFormatter.h"
#include "ui/widgets/getFocusDelegate.h"

class CustomSetting;
class QIMCoreSDKDelegate;
class QimVCProtocol;

// The password the form changes; the combo box index and the kind code.
enum class EPasswordKind : int32_t { kTrade = 0, kFund = 1 };

// The tags of the form's alerts: which follow-up runs after the first button.
enum class EPassAlertTag : int32_t {
    kFocusCurrent = 0,
    kFocusNew = 1,
    kFocusConfirm = 2,
    kMismatch = 3,  // empty new and confirm, focus new
    kChanged = 4,   // empty all, end busy, focus current
    kFailed = 5,    // end busy, focus current
    kSend = 11,     // the question accepted: send
};

// The request indexes of the two kinds (the callback parameter).
enum class EPassRequest : int32_t { kTrade = 13, kFund = 127 };

// The broker's password rule.
struct CPassBrokerRule {
    int nMaxLength = 6;
    bool bAnyCharacter = false;  // else digits only
    bool bKindChoice = true;     // the kind combo box is enabled
    const char* pszField110 = "0";
};
CPassBrokerRule PassBrokerRule(const std::string& qsjc);

class ETradePasswordView : public tk::CView,
                           public getFocusDelegate,
                           public tk::IComboBoxDataSource,
                           public tk::IComboBoxDelegate,
                           public tk::ITextFieldDelegate {
public:
    static constexpr double kFocusDelay = 0.1;  // the follow-up after an alert
    static constexpr int kCurrentTag = 1;
    static constexpr int kNewTag = 2;
    static constexpr int kConfirmTag = 3;

    // sdk is not owned and may be null (no settings: the "any other" rule).
    ETradePasswordView(const tk::CRect& frame, QIMCoreSDKDelegate* sdk, int32_t hostype);
    ~ETradePasswordView() override;

    // The active client of the host type becomes the form's.
    void OnUserLogin();
    void SetFrame(const tk::CRect& frame) override;
    void dealOutLook();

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

    // --- Checks, request, answer ----------------------------------------------
    // The local checks in order; an alert with its tag for the first that
    // fails, else the question.
    void doXGMM();
    // The question accepted: busy, then the request (busy ends at once when
    // nothing could be sent).
    void doXGMM1();
    // Sends the change; false when nothing was sent (no current logged-in
    // client, an unknown index, no bridge). The texts are wiped here.
    bool sendTradePasswordData(int16_t nIndex, int32_t nObjIndex, int32_t nSession,
                               std::string& oldPassword, std::string& newPassword);
    void OnReceiveData(platform::CValue* pAnswer, platform::CValue* pOption);
    // The outcome of an answer that was not a time-out.
    void OnReceiveDataPass(const ParseRecv& parsed, int32_t nIndex);
    void handleResult(int nResult, EPassAlertTag nTag);
    void dealErrorFocus(EPassAlertTag nTag);

    // --- State ------------------------------------------------------------------
    void startanimate();
    void stopanimate();
    // The three password fields off while a request is out, and on again.
    void disableAllText();
    void enableAllText();
    bool IsCanQueryOther() const { return !m_bbusy; }
    bool IsBusy() const { return m_bbusy; }
    void cleanscreen();
    void viewDidAppear() { stopanimate(); }
    void viewDidDisappear() {}
    void changeScheme();
    void darkModeChanged(const tk::CNotification& n);
    void ProcessDarkMode();

    // --- Properties ---------------------------------------------------------------
    EPasswordKind nxgmmlx() const { return m_nKind; }
    int32_t m_nhostype() const { return m_nHostType; }
    const QimTC50ClientInfoPtr& m_pclient() const { return m_pClient; }
    const std::vector<std::string>& m_xgmmlxArr() const { return m_kindNames; }
    const std::vector<std::string>& m_xgmmlxArrDM() const { return m_kindCodes; }
    const CPassBrokerRule& Rule() const { return m_rule; }
    std::string menuFeatureID;            // field 362 when not empty
    QimVCProtocol* vcdelegate = nullptr;  // not owned

    tk::TRef<NSLabel> showTipsLabel;
    tk::TRef<NSLabel> xzmmlxLabel;
    tk::TRef<NSLabel> oldPasswordLabel;
    tk::TRef<NSLabel> newPasswordLabel;
    tk::TRef<NSLabel> newPasswordConfirmLabel;
    tk::TRef<tk::CComboBox> xgmmxlComboBox;
    tk::TRef<CustomSecureTextField> oldPasswordText;
    tk::TRef<CustomSecureTextField> newPasswordText;
    tk::TRef<CustomSecureTextField> newPasswordConfirmText;
    tk::TRef<NSLabel> doneButton;

    // The informative texts of the alerts shown so far, and the one shown now.
    const std::vector<std::string>& Alerts() const { return m_alerts; }
    tk::CAlert* ShownAlert() const { return m_pShownAlert.get(); }

private:
    std::string Qsjc() const;
    void Build();
    void ApplyCaptions();
    void ShowAlert(const std::string& informative, EPassAlertTag nTag,
                   const std::string& alternate = "");
    void Focus(tk::CTextField* pField);
    void EnableFields(bool bEnabled);
    // The text of the kind: [0] trading, [1] fund.
    const char* KindText(const char* const (&texts)[2]) const;

    QIMCoreSDKDelegate* m_sdkdelegate = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
    QimTC50ClientInfoPtr m_pClient;
    int32_t m_nHostType = 0;
    EPasswordKind m_nKind = EPasswordKind::kTrade;
    bool m_bbusy = false;
    tk::CRect viewRect;
    CPassBrokerRule m_rule;
    customTextFieldFormatter m_formatter;  // shared by the three fields
    std::vector<std::string> m_kindNames;
    std::vector<std::string> m_kindCodes;
    // The new password of the request in flight, for the saved login
    // password after a trading-password change; cleared with the outcome.
    JySecretText m_sentNew;
    std::vector<std::string> m_alerts;
    tk::TRef<tk::CAlert> m_pShownAlert;
};
