// The trade login page's form: the controls of the login box built in code
// for the current broker (login modes, branches, accounts used before, the
// password, the security modes with the verification code or the extra
// secret field, the agreements of broker "BRKE", the bottom buttons), the
// light and dark looks, the combo boxes, the focus and keys, the buttons and
// the page messages. The form drives the page's trading half
// (QimTradeLoginControllerV2): it hands the typed texts and choices to it and
// shows what it decides (busy state, the code, the field to focus).
//
// Layout: the page (500 x 320) and the box (10, 10, 480 x 260) are unflipped
// views, so every y grows upwards from the box's lower edge. Row k's label
// stands at (20, H - 60 - k*Q - 3), 120 x 30, its control at
// (150, H - 60 - k*Q + 4), 26 high; the pitch Q is 30 with two or more
// security modes or for broker "BRKE", else 40.
//
// Broker change: the broker list ("选择券商") runs as a sheet on the login
// window; another broker confirmed there becomes the settings' and the
// core's current broker, and the form is built again for it in place (the
// settings do not keep the choice across a restart, so the program does
// not restart for it).
//
// Secrets: the password and the extra secret (communication password) are
// typed into secure fields and go straight into the trading half's
// protected texts; the form keeps no copy and logs none.
//
// Ownership: the form owns its controls (through the view tree and the
// references below). The trading half, the trade core, the shell, the quote
// half and the bridge are not owned and outlive the form. uiDelegate is not
// owned.
//
// clang-format off
// Selector table (selector -> member):
//   initWithDelegate:qimItem:param:   the constructor
//   loadView, viewDidLoad, viewDidAppear   LoadView, ViewDidLoad, ViewDidAppear
//   ProcessDarkMode, darkModeChanged:     ProcessDarkMode, darkModeChanged
//   numberOfItemsInComboBox:, comboBox:objectValueForItemAtIndex:   NumberOfItems, ObjectValueForItem
//   comboBoxSelectionDidChange:        SelectionDidChange
//   getFocus:, getPrev:, getEnter:, getEsc:, getKeyUp:, keyDown:   same names (keyDown: KeyDown)
//   initTradePara, doneButtonClick, cancelButtonClick, cancelButtonClick2, txSetClick   same names
//   OnSaveZhClick, OnSaveSqsClick, OnSaveYsbhClick, OnSqsLabelClick, OnYhtkLabelClick   same names
//   logoutsys, logoutsys2, OnPushVC:, OnEndedLogin:   same names
//   SelQsButtonClick, SelQsButtonClick2, saveSheetDidEnd:returnCode:contextInfo:   same names (saveSheetDidEnd)
//   OnCloseWindowController, OnQsChange   same names (SelQsDelegate, QimWndDelegate)
// clang-format on
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/ProgressIndicator.h"
#include "platform/ui/controls/TextField.h"
#include "trade/login/EQimSelQsView.h"
#include "trade/login/QimTradeLoginFace.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/widgets/CustomCellBackground.h"
#include "ui/widgets/CustonInputs.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimWndDelegate.h"
#include "ui/widgets/customTextFieldFormatter.h"
#include "ui/widgets/getFocusDelegate.h"

class CustomSetting;
class QimJyCoreV2;
class QimTradeLoginControllerV2;
class QimTradeLoginHq;
class QimTradeLoginVCUIDelegate;
namespace qim::bridge {
class SessionMgrBridge;
}

// Tags of the form's pictures and labels (the inputs keep EQimLoginControl's).
enum class EQimLoginFormTag : int32_t {
    kBackground = 1909,  // the full background picture of broker "BRKO"
    kRow1Label = 1910,
    kRow3Label = 1911,
    kRow4Label = 1912,
    kIpv6Note = 1930,
    kRow5Label = 2029,
    kBanner = 2191,  // the banner of every other broker
};

// The verification code's picture: shows the trading half's code, and a
// click asks the half for a new one.
class QimLoginYzmView : public CustomCellBackground {
public:
    using CustomCellBackground::CustomCellBackground;
    std::function<void()> onClick;
    void MouseUp(const tk::CEvent& e) override;
};

class QimTradeLoginForm : public QimMacBaseViewController,
                          public IQimTradeLoginFace,
                          public getFocusDelegate,
                          public tk::IComboBoxDataSource,
                          public tk::IComboBoxDelegate,
                          public tk::ITextFieldDelegate,
                          public SelQsDelegate,
                          public QimWndDelegate {
public:
    static constexpr double kPageWidth = 500;
    static constexpr double kPageHeight = 320;

    // pLogin, pCore, pBridge and sdk are not owned and outlive the form.
    // The broker and the first login mode, branch and security mode are
    // chosen here, on the trading half.
    QimTradeLoginForm(QIMCoreSDKDelegate* sdk, QimTradeLoginControllerV2* pLogin,
                      QimJyCoreV2* pCore, qim::bridge::SessionMgrBridge* pBridge,
                      std::shared_ptr<CustomSetting> custom);
    ~QimTradeLoginForm() override;

    // The quote half the form's quotes-only button and cancel drive (not
    // owned; null: none).
    void SetQuoteLogin(QimTradeLoginHq* pHq) { m_pHq = pHq; }
    QimTradeLoginVCUIDelegate* uiDelegate = nullptr;  // not owned
    bool bmainlogin = false;
    // The account shown: setting it also puts the text into the account
    // field (and the login's copy of the field).
    void setShowAccount(const std::string& text);
    const std::string& showAccount() const { return m_strShowAccount; }

    // --- View life ---------------------------------------------------------------
    void LoadView() override;
    void ViewDidLoad() override;
    void ViewDidAppear() override;
    void ProcessDarkMode();
    void darkModeChanged() { ProcessDarkMode(); }

    // --- Combo boxes, focus and keys -----------------------------------------------
    int NumberOfItems(tk::CComboBox* pBox) override;
    std::string ObjectValueForItem(tk::CComboBox* pBox, int nIndex) override;
    void SelectionDidChange(tk::CComboBox* pBox) override;
    void ControlTextDidChange(tk::CTextField* pField) override;
    void getFocus(int nTag) override;
    void getEnter(int nTag) override;
    void getPrev(int nTag) override;
    void getEsc(int) override {}
    void getKeyUp(const tk::CEvent&) override {}
    void KeyDown(const tk::CEvent& e) override;

    // --- Buttons and links ---------------------------------------------------------
    void initTradePara() {}
    void doneButtonClick();
    void cancelButtonClick();
    void cancelButtonClick2();
    void txSetClick();
    void OnSaveZhClick();
    void OnSaveSqsClick();
    void OnSaveYsbhClick();
    void OnSqsLabelClick();
    void OnYhtkLabelClick();
    void logoutsys() override;
    void logoutsys2();
    void OnPushVC(const platform::CValue& msg) override;
    void OnEndedLogin();
    // The broker-change question; "确定" runs SelQsButtonClick2.
    void SelQsButtonClick();
    // The broker list ("选择券商"): the shared window with m_selqsview run as
    // a sheet on the login window, ending in saveSheetDidEnd. An empty
    // broker list (a missing or broken broker file) gets a message instead.
    void SelQsButtonClick2();
    // Closes the sheet's window; code 1 (another broker chosen) rebuilds
    // the form for it, from a short timer.
    void saveSheetDidEnd(int nReturnCode);
    void OnCloseWindowController() override {}
    // The form built again for the current broker: its tag, login modes,
    // branches, security modes and agreements, the secrets emptied.
    void OnQsChange() override;

    // --- The quote half's face -------------------------------------------------------
    void SetTipsText(const std::string& strText) override;
    void SetTipsFrame(const tk::CRect& rFrame, EQimTipsAlign nAlign) override;
    void SetTradeButtonState(bool bOn) override;
    void SetHqButtonState(bool bOn) override;
    void SetTradeBoxHidden(bool bHidden) override;
    bool GetWindowFrame(tk::CRect* pFrame) override;
    void SetWindowFrame(const tk::CRect& rFrame) override;
    void ClearSecretFields() override;
    void ClearLoginInfo() override;
    void OnLoginPass() override;
    bool m_bmainlogin() const override { return bmainlogin; }
    uint64_t selectQsid() const override;
    QimVCProtocol* SdxCheckOpener() override { return this; }
    std::shared_ptr<QimTC50ClientInfo> SdxCheckAccount() override;
    tk::CWindow* LoginWindow() override;

    // Shows the trading half's state: the busy indicator and login button,
    // the code, the emptied secret fields and the field to focus.
    void SyncFromLogin();

    // --- The controls (null when the broker's form has none) -------------------------
    tk::TRef<tk::CImageView> picture;  // tag 1909 or 2191
    tk::TRef<tk::CView> tradeBox;
    tk::TRef<tk::CButton> tradeButtonnew, hqButton;
    tk::TRef<NSLabelEx> selQsLabel;   // "选择券商"
    tk::TRef<tk::CLabel> qsTagLabel;  // the current broker's tag
    // The broker list, made on first use (500 x 350).
    tk::TRef<EQimSelQsView> m_selqsview;
    tk::TRef<tk::CLabel> loginTypeLabel;
    tk::TRef<tk::CComboBox> zhlx_Combobox, yyb_Combobox, aqfs_Combobox;
    tk::TRef<CustonComboBox> account_Combobox;
    tk::TRef<tk::CButton> saveAccount, saveSqs, saveYsbhtk;
    tk::TRef<CustomSecureTextField> password_Text, authpass_Text;
    tk::TRef<CustonTextField> yz_Text;
    tk::TRef<QimLoginYzmView> m_yzmview;
    tk::TRef<NSLabelEx> sqsLabel, ysbhLabel;
    tk::TRef<tk::CButton> txSetButton, m_loginbutton, cancelButton;
    tk::TRef<tk::CProgressIndicator> m_indicator;
    tk::TRef<tk::CLabel> showTips;
    // The row pitch and the number of security-mode rows laid out.
    double RowPitch() const { return m_fQ; }
    int32_t RowCount() const { return m_nRows; }
    // The security field in the box: yz_Text with the picture, or authpass_Text.
    void ShowSecureField(bool bAuthpass);

private:
    std::string m_strShowAccount;
    // The broker, login mode, branch and security mode chosen on the
    // trading half for the current broker.
    void ChooseBroker();
    // Unhooks the controls from the form (they may outlive it in a window)
    // and, with bRemove, takes them off the page and forgets them.
    void DetachControls(bool bRemove);
    double BoxHeight() const;
    double RowY(int nRow) const;
    tk::TRef<tk::CLabel> MakeRowLabel(int nRow, const std::string& text, int32_t nTag);
    tk::TRef<tk::CButton> MakeButton(const tk::CRect& frame, const std::string& title,
                                     tk::EButtonType nType, std::function<void()> fn);
    void Focus(tk::CView* pView);
    tk::CView* ControlOf(int32_t nTag);
    const platform::CValue* HistAccounts() const;
    void FillFromHistAccount(const platform::CValue& entry);
    void ApplySecureChange(int32_t nType);
    void ReportActivity();
    std::string BrokerCode() const;

    QimTradeLoginControllerV2* m_pLogin;       // not owned
    QimJyCoreV2* m_pCore;                      // not owned
    qim::bridge::SessionMgrBridge* m_pBridge;  // not owned
    QimTradeLoginHq* m_pHq = nullptr;          // not owned
    std::shared_ptr<CustomSetting> m_custom;
    customTextFieldFormatter formatter;   // digits only
    customTextFieldFormatter formatter1;  // digits and Latin letters
    double m_fQ = 40;
    int32_t m_nRows = 4;
    uint64_t m_nAppearanceToken = 0;
    int32_t m_nFocusSeen = 0;
    uint32_t m_nPasswordFocusSeen = 0;
};
