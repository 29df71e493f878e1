// The trade login page's form: construction, layout, looks, choices, keys,
// buttons and page messages.
#include "trade/login/QimTradeLoginForm.h"

#include <cstdlib>
#include <ctime>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/Alert.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "trade/login/QimTradeLoginHq.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/IConfigServices.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/util/QimUtil.h"
#include "ui/widgets/QimWindowController.h"

namespace loginform {

// Builds the login page from the current broker's record and passes what the user does on to the
// login half, m_pLogin, which holds the choices, checks them and runs the login. ViewDidLoad lays
// out the controls, and the combo and text callbacks tell them apart by tag and write changes into
// m_pLogin. The way back is SyncFromLogin, which copies busy state, verification code and focus
// into the controls and also runs from hooks set in the constructor. A broker change removes the
// controls and runs ViewDidLoad again, because rows and fields depend on the broker.
constexpr double kBoxX = 10, kBoxY = 10, kBoxWidth = 480, kBoxHeight = 260;
constexpr double kRowTop = 60;  // the first row's distance below the box's top
constexpr double kControlX = 150, kControlHeight = 26;
constexpr double kWideControl = 200, kFieldWidth = 195;
constexpr double kSideX = 355;  // "记住帐号", the code's picture, the IPv6 note
constexpr double kButtonWidth = 80, kButtonHeight = 30;
constexpr double kTimerDelay = 0.021;
constexpr int kVisibleItems = 10;
// Goes to handleResult with the answer to the broker question, as the mark of which question was
// answered.
constexpr int32_t kSelQsTag = 630;
constexpr double kSelQsWidth = 500, kSelQsHeight = 350;  // the broker list
constexpr const char* kSkinSet = "QimCore";

tk::CColor Grey() {
    return tk::CColor::White(0.5);
}

// Reads the value through its text. An empty text, or one that does not begin with a number, gives
// 0, which the callers then use as type 0.
int32_t IntOf(const platform::CValue& v) {
    return static_cast<int32_t>(std::atoi(v.AsText().c_str()));
}

// A label that only shows a text: no border, background or editing.
tk::TRef<tk::CLabel> PlainLabel(const tk::CRect& frame, const std::string& text, double fSize,
                                tk::ETextAlign nAlign) {
    auto label = tk::MakeRef<tk::CLabel>(frame, text);
    label->SetFont(tk::SystemFont(fSize));
    label->SetAlignment(nAlign);
    label->SetBordered(false);
    label->SetDrawsBackground(false);
    label->SetEditable(false);
    return label;
}

// Today as yyyymmdd, local time.
int32_t Today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so year 124, month 2, day 5 gives 20240305.
    // Dates in this form compare in calendar order as plain numbers.
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

}  // namespace loginform

using namespace loginform;

void QimLoginYzmView::MouseUp(const tk::CEvent&) {
    // The callback is empty once DetachControls has run, so a click on a picture that outlives the
    // form does nothing.
    if (onClick) onClick();
}

QimTradeLoginForm::QimTradeLoginForm(QIMCoreSDKDelegate* sdk, QimTradeLoginControllerV2* pLogin,
                                     QimJyCoreV2* pCore, qim::bridge::SessionMgrBridge* pBridge,
                                     std::shared_ptr<CustomSetting> custom)
    : QimMacBaseViewController(sdk, platform::CValue(), platform::CValue()),
      m_pLogin(pLogin),
      m_pCore(pCore),
      m_pBridge(pBridge),
      m_custom(std::move(custom)) {
    formatter1.showalpha = true;
    // Runs before the view is loaded, so the login half has a broker and its first choices even
    // while no control exists.
    ChooseBroker();
    if (m_pLogin) {
        m_pLogin->m_qimvirtbranchid = 1;
        // The hooks live in the login half, not in the form, so they hold the form weakly and do
        // nothing once it is gone.
        tk::TWeakRef<QimTradeLoginForm> alive(this);
        auto sync = [alive] {
            if (tk::TRef<QimTradeLoginForm> p = alive.Get()) p->SyncFromLogin();
        };
        // One function serves both hooks, because SyncFromLogin copies the code and the busy state
        // together.
        m_pLogin->GenYzm = sync;
        m_pLogin->BusyChanged = sync;
        m_pLogin->logoutsys = [alive] {
            if (tk::TRef<QimTradeLoginForm> p = alive.Get()) p->logoutsys();
        };
        m_pLogin->SelQsButtonClick2 = [alive] {
            if (tk::TRef<QimTradeLoginForm> p = alive.Get()) p->SelQsButtonClick2();
        };
    }
    // The observer captures the bare pointer of the form; the token is kept so that the destructor
    // can remove it.
    m_nAppearanceToken = tk::CNotificationCenter::Default().AddObserver(
        this, tk::kAppearanceChangedNotification, nullptr,
        [this](const tk::CNotification&) { darkModeChanged(); });
}

// Cuts every path by which others could still call the form. The login half is written to here, so
// it must still exist when the form is destroyed.
QimTradeLoginForm::~QimTradeLoginForm() {
    tk::CNotificationCenter::Default().Remove(m_nAppearanceToken);
    // Only the callbacks are cut. The view tree is left as it is, and the page as a whole is taken
    // out of its parent below.
    DetachControls(false);
    // The broker list may be held by the shared window longer than the form lives, and it has the
    // form as its delegate.
    if (m_selqsview) m_selqsview->setM_delegate(nullptr);
    if (tradeBox && tradeBox->Superview() != nullptr) tradeBox->Superview()->RemoveFromSuperview();
    if (m_pLogin) {
        m_pLogin->GenYzm = nullptr;
        m_pLogin->BusyChanged = nullptr;
        m_pLogin->logoutsys = nullptr;
        m_pLogin->SelQsButtonClick2 = nullptr;
    }
}

// Takes the broker's first login mode, first matching branch and first security mode as the
// starting choices. It touches no control, so it can run before ViewDidLoad.
void QimTradeLoginForm::ChooseBroker() {
    JYQSInfoPtr qs = m_pCore ? m_pCore->GetCurrentQSInfoRecord() : nullptr;
    // Without a current broker the earlier choices stay as they were.
    if (!qs || !m_pLogin) return;
    m_pLogin->selectQsid = qs->qsid;
    if (!qs->jsqsloginmodes.empty() && qs->jsqsloginmodes.front()) {
        const JYQSLoginMode& m = *qs->jsqsloginmodes.front();
        m_pLogin->selectAccountType = m.accounttype;
        // The host type is kept as text in the mode: "1" gives 1, and a text without a number
        // gives 0.
        if (!m.hosttypes.empty())
            m_pLogin->selectHostType = std::strtoull(m.hosttypes.front().c_str(), nullptr, 10);
    }
    // The branch is searched with the host type just set. If one is found, its own host type
    // replaces that value; otherwise the branch is cleared, so none is left over from an earlier
    // broker.
    if (auto b = m_pLogin->getBranchID(0, m_pLogin->selectHostType)) {
        m_pLogin->selectBranchID = b->branchid;
        m_pLogin->selectHostType = b->hosttype;
    } else {
        m_pLogin->selectBranchID.clear();
    }
    m_pLogin->selectSecureType = static_cast<uint64_t>(m_pLogin->GetSecureType(0));
}

// With bRemove false the controls only lose their links to the form, as the destructor needs. With
// true they are also taken off the page and released, which OnQsChange needs before it builds the
// page again.
void QimTradeLoginForm::DetachControls(bool bRemove) {
    // The controls may outlive the form in a window: they must not call
    // back into it or use its formatters.
    for (tk::CTextField* p : {static_cast<tk::CTextField*>(account_Combobox.get()),
                              static_cast<tk::CTextField*>(password_Text.get()),
                              static_cast<tk::CTextField*>(authpass_Text.get()),
                              static_cast<tk::CTextField*>(yz_Text.get())}) {
        // Not every broker has all fields, so a missing one is normal here.
        if (p == nullptr) continue;
        p->SetDelegate(nullptr);
        p->SetFormatter(nullptr);
    }
    // The focus delegate is a second link beside the text delegate and must be cut separately, or
    // a focus change would still call the form.
    if (account_Combobox) account_Combobox->setFocusDelegate(nullptr);
    if (password_Text) password_Text->setFocusDelegate(nullptr);
    if (authpass_Text) authpass_Text->setFocusDelegate(nullptr);
    if (yz_Text) yz_Text->setFocusDelegate(nullptr);
    for (tk::CComboBox* p :
         {zhlx_Combobox.get(), yyb_Combobox.get(),
          static_cast<tk::CComboBox*>(account_Combobox.get()), aqfs_Combobox.get()}) {
        if (p == nullptr) continue;
        p->SetDataSource(nullptr);
        p->SetComboDelegate(nullptr);
    }
    if (m_yzmview) m_yzmview->onClick = nullptr;
    if (!bRemove) return;
    if (tk::CView* pPage = View()) {
        // Copied: removing changes the list.
        const std::vector<tk::TRef<tk::CView>> subviews = pPage->Subviews();
        for (const tk::TRef<tk::CView>& p : subviews)
            p->RemoveFromSuperview();
    }
    // The members must become null, not only leave the page: a null control means that this broker
    // has no such field. A branch box kept from the last broker would otherwise still be coloured
    // and offered as a focus target.
    for (tk::TRef<tk::CButton>* p : {&tradeButtonnew, &hqButton, &saveAccount, &saveSqs,
                                     &saveYsbhtk, &txSetButton, &m_loginbutton, &cancelButton})
        *p = nullptr;
    for (tk::TRef<tk::CComboBox>* p : {&zhlx_Combobox, &yyb_Combobox, &aqfs_Combobox})
        *p = nullptr;
    for (tk::TRef<NSLabelEx>* p : {&selQsLabel, &sqsLabel, &ysbhLabel})
        *p = nullptr;
    for (tk::TRef<tk::CLabel>* p : {&qsTagLabel, &loginTypeLabel, &showTips})
        *p = nullptr;
    picture = nullptr;
    tradeBox = nullptr;
    account_Combobox = nullptr;
    password_Text = nullptr;
    authpass_Text = nullptr;
    yz_Text = nullptr;
    m_yzmview = nullptr;
    m_indicator = nullptr;
}

std::string QimTradeLoginForm::BrokerCode() const {
    return m_custom ? m_custom->m_qsjc() : std::string();
}

std::shared_ptr<QimTC50ClientInfo> QimTradeLoginForm::SdxCheckAccount() {
    return m_pLogin ? m_pLogin->m_clientinfo() : nullptr;
}

tk::CWindow* QimTradeLoginForm::LoginWindow() {
    return View() ? View()->Window() : nullptr;
}

uint64_t QimTradeLoginForm::selectQsid() const {
    return m_pLogin ? m_pLogin->selectQsid : 0;
}

void QimTradeLoginForm::ReportActivity() {
    if (m_pCore) m_pCore->UpdateOperTime();
}

// Falls back to the planned height while the box does not exist, so RowY gives the same rows
// before and after it is made.
double QimTradeLoginForm::BoxHeight() const {
    return tradeBox ? tradeBox->Frame().size.height : kBoxHeight;
}

// y grows upwards, so higher row numbers lie lower. With a height of 260 and a spacing of 40, row
// 1 is at 260 - 60 - 40 = 160 and row 4 at 40; with a spacing of 30, row 5 is at 50.
double QimTradeLoginForm::RowY(int nRow) const {
    return BoxHeight() - kRowTop - nRow * m_fQ;
}

// Adds the label to tradeBox, which must exist. A tag of 0 means none; the other labels are kept
// in no member, and ProcessDarkMode and ApplySecureChange find them by tag.
tk::TRef<tk::CLabel> QimTradeLoginForm::MakeRowLabel(int nRow, const std::string& text,
                                                     int32_t nTag) {
    auto label = tk::MakeRef<tk::CLabel>(tk::CRect(20, RowY(nRow) - 3, 120, 30), text);
    label->SetFont(tk::SystemFont(15));
    label->SetAlignment(tk::kAlignRight);
    label->SetTextColor(tk::CColor::Black());
    label->SetBordered(false);
    label->SetDrawsBackground(false);
    label->SetEditable(false);
    if (nTag != 0) label->SetTag(nTag);
    tradeBox->AddSubview(label.get());
    return label;
}

// Adds the button to tradeBox, which must exist. Switch buttons are drawn without a border, as
// they are tick boxes. The callbacks passed in hold the form weakly, since the button may outlive
// it.
tk::TRef<tk::CButton> QimTradeLoginForm::MakeButton(const tk::CRect& frame,
                                                    const std::string& title, tk::EButtonType nType,
                                                    std::function<void()> fn) {
    auto button = tk::MakeRef<tk::CButton>(frame, title);
    button->SetButtonType(nType);
    button->SetBordered(nType != tk::kButtonSwitch);
    button->SetAction([fn = std::move(fn)](tk::CControl*) { fn(); });
    tradeBox->AddSubview(button.get());
    return button;
}

// Makes only the empty page. The controls come from ViewDidLoad, so a broker change can fill the
// same page anew without replacing the view in its window.
void QimTradeLoginForm::LoadView() {
    auto page = tk::MakeRef<tk::CView>(tk::CRect(0, 0, kPageWidth, kPageHeight));
    SetView(page.get());
}

// Runs at the first load and again after a broker change, when DetachControls has emptied the
// page. The order matters: the host type is settled before the remembered accounts are read, and
// those may set the security type that the lower rows start with.
void QimTradeLoginForm::ViewDidLoad() {
    tk::CView* pPage = View();
    JYQSInfoPtr qs = m_pCore ? m_pCore->GetCurrentQSInfoRecord() : nullptr;
    const std::string code = BrokerCode();
    const bool bBrke = code == "BRKE";
    const int32_t nSecure = m_pLogin ? m_pLogin->GetSecureTypeCount() : 0;
    // Five rows, or the two agreement lines, need the tighter spacing of 30 to fit the fixed box;
    // otherwise the rows are 40 apart.
    m_fQ = nSecure >= 2 || bBrke ? 30 : 40;

    // The picture behind the whole page, or the banner.
    if (code == "BRKO") {
        picture = tk::MakeRef<tk::CImageView>(tk::CRect(0, 0, kPageWidth, kPageHeight));
        picture->SetTag(static_cast<int>(EQimLoginFormTag::kBackground));
    } else {
        // The box ends at 10 + 260 = 270, so a banner starting at 280 stays clear of it. The
        // full-page picture lies behind the box because it is added first.
        picture = tk::MakeRef<tk::CImageView>(tk::CRect(0, 280, kPageWidth, 40));
        picture->SetTag(static_cast<int>(EQimLoginFormTag::kBanner));
    }
    picture->SetImageScaling(tk::kScaleAxesIndependently);
    pPage->AddSubview(picture.get());

    tradeBox = tk::MakeRef<tk::CView>(tk::CRect(kBoxX, kBoxY, kBoxWidth, kBoxHeight));
    pPage->AddSubview(tradeBox.get());
    const double W = kBoxWidth;
    const double H = kBoxHeight;

    tk::TWeakRef<QimTradeLoginForm> alive(this);
    // Turns a member function into a button callback that holds the form weakly and does nothing
    // after its end.
    auto act = [alive](void (QimTradeLoginForm::*fn)()) {
        return [alive, fn] {
            if (tk::TRef<QimTradeLoginForm> p = alive.Get()) (p.get()->*fn)();
        };
    };
    tradeButtonnew =
        MakeButton(tk::CRect(W / 2 - 120, H - 60, kButtonWidth, kButtonHeight), "行情交易",
                   tk::kButtonToggle, act(&QimTradeLoginForm::initTradePara));
    tradeButtonnew->SetState(tk::kStateOn);
    hqButton = MakeButton(tk::CRect(W / 2 + 40, H - 60, kButtonWidth, kButtonHeight), "独立行情",
                          tk::kButtonToggle, [alive] {
                              tk::TRef<QimTradeLoginForm> p = alive.Get();
                              // The quote half is looked up at the click, not when the button is
                              // made, so it may be set or missing at that time.
                              if (p && p->m_pHq) p->m_pHq->initHQPara();
                          });
    // The broker change, left of the mode buttons.
    selQsLabel = tk::MakeRef<NSLabelEx>(tk::CRect(10, H - 60, 100, 26));
    selQsLabel->setText("选择券商");
    selQsLabel->setFont(tk::SystemFont(13));
    selQsLabel->setAlignment(0);
    selQsLabel->setUserInteractionEnabled(true);
    selQsLabel->initWithTarget(this, [alive](tk::CView*) {
        if (tk::TRef<QimTradeLoginForm> p = alive.Get()) p->SelQsButtonClick();
    });
    tradeBox->AddSubview(selQsLabel.get());
    // The broker the form logs in to, above the mode buttons.
    qsTagLabel = PlainLabel(tk::CRect(W / 2 - 120, H - 28, 240, 22), qs ? qs->qstag : std::string(),
                            15, tk::kAlignCenter);
    tradeBox->AddSubview(qsTagLabel.get());

    // Row 1: the login mode, and the branch.
    MakeRowLabel(1, "登录方式", static_cast<int32_t>(EQimLoginFormTag::kRow1Label));
    zhlx_Combobox =
        tk::MakeRef<tk::CComboBox>(tk::CRect(kControlX, RowY(1) + 4, kWideControl, kControlHeight));
    zhlx_Combobox->SetEditable(false);
    zhlx_Combobox->SetTag(static_cast<int>(EQimLoginControl::kLoginMode));
    zhlx_Combobox->SetDataSource(this);
    zhlx_Combobox->SetComboDelegate(this);
    zhlx_Combobox->SetNumberOfVisibleItems(kVisibleItems);
    tradeBox->AddSubview(zhlx_Combobox.get());
    std::string modePrompt = "帐    号:";
    // The first mode gives the box its text and the account row its label, and its account and
    // host type are set again to match what is shown.
    if (qs && !qs->jsqsloginmodes.empty() && qs->jsqsloginmodes.front() && m_pLogin) {
        const JYQSLoginMode& m = *qs->jsqsloginmodes.front();
        m_pLogin->selectAccountType = m.accounttype;
        zhlx_Combobox->SetStringValue(m.prompt);
        modePrompt = m.prompt;
        if (!m.hosttypes.empty())
            m_pLogin->selectHostType = std::strtoull(m.hosttypes.front().c_str(), nullptr, 10);
    }
    // Only a broker with branches gets this box; elsewhere yyb_Combobox stays null.
    if (qs && !qs->jsqsbranchs.empty() && qs->jsqsbranchs.front() && m_pLogin) {
        const JYQSBranch& b = *qs->jsqsbranchs.front();
        m_pLogin->selectBranchID = b.branchid;
        // The branch's host type overrides the one from the login mode.
        m_pLogin->selectHostType = b.hosttype;
        // The mode box shrinks to 80 to make room: it starts at 150 and now ends at 230, exactly
        // where the branch box begins.
        zhlx_Combobox->SetFrameSize(tk::CSize{80, kControlHeight});
        yyb_Combobox = tk::MakeRef<tk::CComboBox>(tk::CRect(230, RowY(1) + 4, 150, kControlHeight));
        yyb_Combobox->SetEditable(false);
        yyb_Combobox->SetTag(static_cast<int>(EQimLoginControl::kBranch));
        yyb_Combobox->SetDataSource(this);
        yyb_Combobox->SetComboDelegate(this);
        yyb_Combobox->SetNumberOfVisibleItems(kVisibleItems);
        yyb_Combobox->SetStringValue(b.name);
        tradeBox->AddSubview(yyb_Combobox.get());
    }

    // Row 2: the account, "记住帐号".
    loginTypeLabel = MakeRowLabel(2, modePrompt, 0);
    account_Combobox = tk::MakeRef<CustonComboBox>(
        tk::CRect(kControlX, RowY(2) + 4, kWideControl, kControlHeight));
    account_Combobox->SetEditable(true);
    account_Combobox->SetTag(static_cast<int>(EQimLoginControl::kAccount));
    // The formatter is a member of the form and is passed by address, so DetachControls must clear
    // it before the form ends.
    account_Combobox->SetFormatter(&formatter1);
    account_Combobox->setFocusDelegate(this);
    account_Combobox->SetDataSource(this);
    account_Combobox->SetComboDelegate(this);
    account_Combobox->SetDelegate(this);
    account_Combobox->SetNumberOfVisibleItems(kVisibleItems);
    tradeBox->AddSubview(account_Combobox.get());
    saveAccount = MakeButton(tk::CRect(kSideX, RowY(2) + 4, 80, kControlHeight), "记住帐号",
                             tk::kButtonSwitch, act(&QimTradeLoginForm::OnSaveZhClick));
    const bool bSave = m_custom && m_custom->m_bsavejyzh() != 0;
    saveAccount->SetState(bSave ? tk::kStateOn : tk::kStateOff);
    // Fills in the first remembered account of the host type chosen above. Both boxes of rows 1
    // and 2 must exist by now, since FillFromHistAccount writes to them without a test.
    if (bSave) {
        const platform::CValue* pHist = HistAccounts();
        if (pHist != nullptr && pHist->Count() > 0) FillFromHistAccount(pHist->At(0));
    }

    // Row 3: the password.
    MakeRowLabel(3, "交易密码", static_cast<int32_t>(EQimLoginFormTag::kRow3Label));
    password_Text = tk::MakeRef<CustomSecureTextField>(
        tk::CRect(kControlX, RowY(3) + 4, kFieldWidth, kControlHeight));
    password_Text->SetEditable(true);
    password_Text->SetBackgroundColor(tk::CColor::White(1));
    password_Text->SetBordered(true);
    password_Text->SetTag(static_cast<int>(EQimLoginControl::kPassword));
    // The delegate is what brings the typed password to the login half, through
    // ControlTextDidChange; without it the checks would see an empty password.
    password_Text->SetDelegate(this);
    password_Text->setFocusDelegate(this);
    tradeBox->AddSubview(password_Text.get());

    // Rows 4 (and 5): the security mode and its field.
    std::string row4 = "验 证 码";
    // With two or more modes the row holds the mode box. With one mode it is named by that mode's
    // prompt, and if the prompt is empty or there is no mode, it keeps the verification-code name.
    if (nSecure >= 2) {
        row4 = "安全方式";
    } else if (nSecure == 1 && m_pLogin && !m_pLogin->GetSecurePrompt(0).empty()) {
        row4 = m_pLogin->GetSecurePrompt(0);
    }
    MakeRowLabel(4, row4, static_cast<int32_t>(EQimLoginFormTag::kRow4Label));
    // Makes the code field and its picture without adding them to the box: with several modes
    // ShowSecureField decides which field goes in, with one mode the lines below do.
    auto makeYz = [&](int nRow) {
        yz_Text = tk::MakeRef<CustonTextField>(
            tk::CRect(kControlX, RowY(nRow) + 4, kFieldWidth, kControlHeight));
        yz_Text->SetEditable(true);
        yz_Text->SetBackgroundColor(tk::CColor::White(1));
        yz_Text->SetBordered(true);
        yz_Text->SetTag(static_cast<int>(EQimLoginControl::kYz));
        yz_Text->SetFormatter(&formatter);
        yz_Text->SetDelegate(this);
        yz_Text->setFocusDelegate(this);
        m_yzmview =
            tk::MakeRef<QimLoginYzmView>(tk::CRect(kSideX, RowY(nRow) + 4, 80, kControlHeight));
        m_yzmview->setBshowyzm(true);
        m_yzmview->onClick = [alive] {
            tk::TRef<QimTradeLoginForm> p = alive.Get();
            // A click draws a new code; the picture then changes through the GenYzm hook and
            // SyncFromLogin, not here.
            if (p && p->m_pLogin) p->m_pLogin->DrawYzm();
        };
        if (m_pLogin) m_yzmview->setM_yzmstr(m_pLogin->YzmCode());
    };
    auto makeAuthpass = [&](int nRow) {
        // The extra secret is a password too: typed into a secure field.
        authpass_Text = tk::MakeRef<CustomSecureTextField>(
            tk::CRect(kControlX, RowY(nRow) + 4, kFieldWidth, kControlHeight));
        authpass_Text->SetEditable(true);
        authpass_Text->SetBackgroundColor(tk::CColor::White(1));
        authpass_Text->SetBordered(true);
        authpass_Text->SetTag(static_cast<int>(EQimLoginControl::kAuthpass));
        authpass_Text->SetDelegate(this);
        authpass_Text->setFocusDelegate(this);
    };
    // With several modes both fields are built for the same place in row 5, and only one of them
    // is in the box at a time. A count of 2 or more also proves that m_pLogin is not null.
    if (nSecure >= 2) {
        aqfs_Combobox = tk::MakeRef<tk::CComboBox>(
            tk::CRect(kControlX, RowY(4) + 4, kFieldWidth, kControlHeight));
        aqfs_Combobox->SetEditable(false);
        aqfs_Combobox->SetTag(static_cast<int>(EQimLoginControl::kSecureMode));
        aqfs_Combobox->SetDataSource(this);
        aqfs_Combobox->SetComboDelegate(this);
        tradeBox->AddSubview(aqfs_Combobox.get());
        // The security type may come from a remembered account. If the broker does not offer that
        // type, its first mode is taken instead.
        std::shared_ptr<NewSecureMode> mode =
            m_pLogin->GetSecureModeFromType(static_cast<int32_t>(m_pLogin->selectSecureType));
        if (!mode) mode = m_pLogin->GetSecureMode(0);
        const std::string prompt = mode ? mode->prompt : std::string();
        aqfs_Combobox->SetStringValue(prompt);
        MakeRowLabel(5, prompt, static_cast<int32_t>(EQimLoginFormTag::kRow5Label));
        makeYz(5);
        makeAuthpass(5);
        // Set again from the mode really shown, so that the choice, the text in the box and the
        // visible field agree. Type 0 uses the verification code, any other type the extra secret.
        m_pLogin->selectSecureType = mode ? mode->securetype : 0;
        ShowSecureField(m_pLogin->selectSecureType != 0);
        m_nRows = 5;
    } else {
        // With at most one mode there is nothing to choose, so the type is the broker's own, even
        // if a remembered account brought another. Only the field that type needs is built; the
        // other stays null.
        if (m_pLogin)
            m_pLogin->selectSecureType = static_cast<uint64_t>(m_pLogin->GetSecureType(0));
        if (m_pLogin && m_pLogin->selectSecureType != 0) {
            makeAuthpass(4);
            tradeBox->AddSubview(authpass_Text.get());
        } else {
            makeYz(4);
            tradeBox->AddSubview(yz_Text.get());
            tradeBox->AddSubview(m_yzmview.get());
        }
        m_nRows = 4;
    }

    // The agreements of broker "BRKE".
    if (bBrke) {
        std::string sqsName = "授权书", ysbhName = "隐私保护条款";
        uint64_t nSqsDate = 0, nYsbhDate = 0;
        // Names and update dates come from the broker's record by id. An entry without a name
        // keeps the standard one, and a missing entry leaves the update date at 0, so any stored
        // acceptance counts.
        if (qs) {
            for (const auto& d : qs->jsqsdlxys) {
                if (!d) continue;
                if (d->strid == "SQS") {
                    sqsName = d->name.empty() ? "授权书" : d->name;
                    nSqsDate = d->updateDate;
                } else if (d->strid == "YSBHTK") {
                    ysbhName = d->name.empty() ? "隐私保护条款" : d->name;
                    nYsbhDate = d->updateDate;
                }
            }
        }
        // An acceptance holds only if it is later than the agreement's last change: 20240305
        // against 20240301 is accepted, the same day is not. The test for a positive date comes
        // first, since a negative one would become a huge unsigned number.
        auto accepted = [](int32_t nDate, uint64_t nUpdate) {
            return nDate > 0 && static_cast<uint64_t>(nDate) > nUpdate;
        };
        auto makeLink = [&](double y, const std::string& name, void (QimTradeLoginForm::*fn)()) {
            auto label = tk::MakeRef<NSLabelEx>(tk::CRect(250, y, 150, kControlHeight));
            label->setText("《" + name + "》");
            label->setTextColor(tk::CColor::Rgb(1, 0, 0));
            label->setFont(tk::SystemFont(15));
            label->setAlignment(0);
            label->setUserInteractionEnabled(true);
            label->initWithTarget(this, [alive, fn](tk::CView*) {
                if (tk::TRef<QimTradeLoginForm> p = alive.Get()) (p.get()->*fn)();
            });
            tradeBox->AddSubview(label.get());
            return label;
        };
        const double ySqs = H - kRowTop - m_nRows * m_fQ + 4 - 30;
        saveSqs = MakeButton(tk::CRect(kControlX, ySqs, 100, kControlHeight), "已阅读并同意",
                             tk::kButtonSwitch, act(&QimTradeLoginForm::OnSaveSqsClick));
        const bool bSqs = m_custom && accepted(m_custom->m_ndlxydate_sqs(), nSqsDate);
        saveSqs->SetState(bSqs ? tk::kStateOn : tk::kStateOff);
        sqsLabel = makeLink(ySqs, sqsName, &QimTradeLoginForm::OnSqsLabelClick);
        const double yYsbh = ySqs - 25;
        saveYsbhtk = MakeButton(tk::CRect(kControlX, yYsbh, 100, kControlHeight), "已阅读并同意",
                                tk::kButtonSwitch, act(&QimTradeLoginForm::OnSaveYsbhClick));
        const bool bYsbh = m_custom && accepted(m_custom->m_ndlxydate_ysbhtk(), nYsbhDate);
        saveYsbhtk->SetState(bYsbh ? tk::kStateOn : tk::kStateOff);
        ysbhLabel = makeLink(yYsbh, ysbhName, &QimTradeLoginForm::OnYhtkLabelClick);
        // The ticks come from stored dates without a click, so the login half has to be told here;
        // otherwise it would take ticked agreements as not accepted.
        if (m_pLogin) {
            m_pLogin->saveSqs = bSqs;
            m_pLogin->saveYsbhtk = bYsbh;
        }
    }

    // The bottom row.
    double yBottom = H - kRowTop - 4 * m_fQ - 30;
    if (nSecure >= 2) yBottom -= 35;
    if (bBrke) yBottom -= 50;
    txSetButton = MakeButton(tk::CRect(26, yBottom, kButtonWidth, kButtonHeight), "系统设置",
                             tk::kButtonPush, act(&QimTradeLoginForm::txSetClick));
    m_loginbutton = MakeButton(tk::CRect(150, yBottom, kButtonWidth, kButtonHeight), "登 录",
                               tk::kButtonPush, act(&QimTradeLoginForm::doneButtonClick));
    cancelButton = MakeButton(tk::CRect(265, yBottom, kButtonWidth, kButtonHeight), "取 消",
                              tk::kButtonPush, act(&QimTradeLoginForm::cancelButtonClick));
    // Sits left of the login button: 150 - 16 - 4 = 130, which leaves a gap of 4, and 7 above the
    // button's lower edge to be centred on its height of 30. SyncFromLogin shows it while a login
    // runs.
    m_indicator = tk::MakeRef<tk::CProgressIndicator>(
        tk::CRect(150 - 16 - 4, yBottom + (kButtonHeight - 16) / 2, 16, 16));
    m_indicator->SetDisplayedWhenStopped(false);
    m_indicator->SetHidden(true);
    tradeBox->AddSubview(m_indicator.get());
    if (m_custom && m_custom->m_bipv6tip() != 0) {
        auto note = tk::MakeRef<tk::CLabel>(tk::CRect(kSideX, yBottom, 115, 20), "支持IPV6");
        note->SetTag(static_cast<int>(EQimLoginFormTag::kIpv6Note));
        note->SetFont(tk::SystemFont(12));
        note->SetAlignment(tk::kAlignLeft);
        note->SetBordered(false);
        note->SetDrawsBackground(false);
        tradeBox->AddSubview(note.get());
    }

    // The tips line, on the page below the box.
    showTips = PlainLabel(tk::CRect(0, 0, kPageWidth, 20), "", 13, tk::kAlignLeft);
    pPage->AddSubview(showTips.get());

    // Takes the present focus values as already seen. Without this the first SyncFromLogin could
    // move the focus to a field named by an earlier check.
    if (m_pLogin) {
        m_nFocusSeen = static_cast<int32_t>(m_pLogin->FocusedControl());
        m_nPasswordFocusSeen = m_pLogin->PasswordFocusCount();
    }
    // Must come last: it colours the controls made above and also loads the image of the picture.
    ProcessDarkMode();
}

// The remembered accounts are kept in a dictionary by host type as text, for example "0" or "1",
// each with an array. The result is null if there is no such array, which callers treat as an
// empty list. A change of host type therefore changes the list.
const platform::CValue* QimTradeLoginForm::HistAccounts() const {
    if (!m_pCore || !m_pLogin) return nullptr;
    const platform::CValue& all = m_pCore->histAccountInfo();
    if (!all.IsDictionary()) return nullptr;
    const platform::CValue* p =
        all.Find(std::to_string(static_cast<int32_t>(m_pLogin->selectHostType)));
    return p != nullptr && p->IsArray() ? p : nullptr;
}

void QimTradeLoginForm::FillFromHistAccount(const platform::CValue& entry) {
    if (!m_pLogin) return;
    m_pLogin->selectSecureType = static_cast<uint64_t>(IntOf(entry.Get("securetype")));
    std::shared_ptr<JYQSLoginMode> mode = m_pLogin->getQSLoginMode(
        static_cast<uint64_t>(IntOf(entry.Get("accouttype"))), m_pLogin->selectHostType);
    // An account whose login mode this broker does not offer is not filled in, so the form never
    // pairs an account with a foreign mode. The security type was already taken over above.
    if (!mode) return;
    zhlx_Combobox->SetStringValue(mode->prompt);
    m_pLogin->selectAccountType = mode->accounttype;
    account_Combobox->SetStringValue(entry.Get("account").AsText());
    // Read back from the box, so the login half holds exactly the text the user sees.
    m_pLogin->accountText = account_Combobox->StringValue();
}

void QimTradeLoginForm::setShowAccount(const std::string& text) {
    m_strShowAccount = text;
    if (account_Combobox) account_Combobox->SetStringValue(text);
    // Set directly as well, so that the login half does not depend on the box reporting a change
    // made by the program.
    if (m_pLogin) m_pLogin->accountText = text;
}

// Puts either the extra secret field or the code field with its picture into the box and takes the
// other out. The members keep the removed views alive, so they can be put back later.
void QimTradeLoginForm::ShowSecureField(bool bAuthpass) {
    if (!tradeBox) return;
    auto place = [&](tk::CView* pView, bool bIn) {
        if (pView == nullptr) return;
        // The parent is tested first, so repeating the call changes nothing and a missing control
        // is skipped.
        if (bIn && pView->Superview() != tradeBox.get()) tradeBox->AddSubview(pView);
        if (!bIn && pView->Superview() != nullptr) pView->RemoveFromSuperview();
    };
    place(authpass_Text.get(), bAuthpass);
    place(yz_Text.get(), !bAuthpass);
    place(m_yzmview.get(), !bAuthpass);
}

void QimTradeLoginForm::ProcessDarkMode() {
    if (!View()) return;
    // The system version is the fixed 11.0 here, so only the look counts.
    const bool bDark = tk::IsDarkAppearance();
    if (picture && sdkdelegate() != nullptr) {
        const bool bBrko = picture->Tag() == static_cast<int>(EQimLoginFormTag::kBackground);
        const std::string light = bBrko ? "login_bg" : "logo";
        tk::TRef<tk::CImage> image;
        // In the dark look the "_dark" name is tried first and the plain one is the fallback:
        // "logo_dark", then "logo". If neither exists, the picture keeps its image.
        if (bDark) image = sdkdelegate()->GetQimSkinImg2(kSkinSet, light + "_dark");
        if (!image) image = sdkdelegate()->GetQimSkinImg2(kSkinSet, light);
        if (image) picture->SetImage(image.get());
    }
    const tk::CColor text = bDark ? tk::CColor::White(1) : tk::CColor::Black();
    if (loginTypeLabel) loginTypeLabel->SetTextColor(text);
    if (qsTagLabel) qsTagLabel->SetTextColor(text);
    for (EQimLoginFormTag tag :
         {EQimLoginFormTag::kRow1Label, EQimLoginFormTag::kRow3Label, EQimLoginFormTag::kRow4Label,
          EQimLoginFormTag::kIpv6Note, EQimLoginFormTag::kRow5Label}) {
        // Some of these labels exist only for certain brokers or settings; a tag that is not found
        // gives null and is skipped.
        if (auto* p = dynamic_cast<tk::CControl*>(View()->ViewWithTag(static_cast<int>(tag))))
            p->SetTextColor(text);
    }
    if (showTips) showTips->SetTextColor(text);
    for (tk::CComboBox* p :
         {zhlx_Combobox.get(), yyb_Combobox.get(),
          static_cast<tk::CComboBox*>(account_Combobox.get()), aqfs_Combobox.get()}) {
        // The qualified call runs the base view's version even if the control overrides it, so the
        // colour is set on the view and not through the control's own setter.
        if (p) p->tk::CView::SetBackgroundColor(bDark ? Grey() : tk::CColor::Clear());
    }
    for (tk::CTextField* p : {static_cast<tk::CTextField*>(password_Text.get()),
                              static_cast<tk::CTextField*>(authpass_Text.get()),
                              static_cast<tk::CTextField*>(yz_Text.get())}) {
        if (p) p->tk::CView::SetBackgroundColor(bDark ? tk::CColor::White(1) : tk::CColor::Clear());
    }
}

void QimTradeLoginForm::ViewDidAppear() {
    // In the extended quote mode the form leaves the focus alone.
    if (m_pHq && m_pHq->m_bsfhqflag()) return;
    // A filled account, for example a remembered one, lets the user begin with the password.
    if (account_Combobox && account_Combobox->StringValue().empty())
        Focus(account_Combobox.get());
    else
        Focus(password_Text.get());
}

void QimTradeLoginForm::Focus(tk::CView* pView) {
    // A field taken out by ShowSecureField has no window, so a request to focus it has no effect
    // instead of failing.
    if (pView == nullptr || pView->Window() == nullptr) return;
    pView->Window()->MakeFirstResponder(pView);
}

// Translates a control number of the login half into the view. The result may be null, or a field
// not in the box at present; Focus accepts both.
tk::CView* QimTradeLoginForm::ControlOf(int32_t nTag) {
    switch (static_cast<EQimLoginControl>(nTag)) {
        case EQimLoginControl::kAccount:
            return account_Combobox.get();
        case EQimLoginControl::kPassword:
            return password_Text.get();
        case EQimLoginControl::kYz:
            return yz_Text.get();
        case EQimLoginControl::kAuthpass:
            return authpass_Text.get();
        case EQimLoginControl::kLoginMode:
            return zhlx_Combobox.get();
        case EQimLoginControl::kSecureMode:
            return aqfs_Combobox.get();
        case EQimLoginControl::kBranch:
            return yyb_Combobox.get();
        default:
            return nullptr;
    }
}

// --- Combo boxes ------------------------------------------------------------------

int QimTradeLoginForm::NumberOfItems(tk::CComboBox* pBox) {
    // The boxes share the form as data source and are told apart by tag. The broker's record is
    // fetched at each call, so the lists follow a broker change without being rebuilt.
    JYQSInfoPtr qs = m_pCore ? m_pCore->GetCurrentQSInfoRecord() : nullptr;
    switch (static_cast<EQimLoginControl>(pBox->Tag())) {
        case EQimLoginControl::kLoginMode:
            return qs ? static_cast<int>(qs->jsqsloginmodes.size()) : 0;
        case EQimLoginControl::kAccount: {
            const platform::CValue* p = HistAccounts();
            return p ? static_cast<int>(p->Count()) : 0;
        }
        case EQimLoginControl::kSecureMode:
            return m_pLogin ? m_pLogin->GetSecureTypeCount() : 0;
        case EQimLoginControl::kBranch:
            return qs ? static_cast<int>(qs->jsqsbranchs.size()) : 0;
        default:
            return 0;
    }
}

std::string QimTradeLoginForm::ObjectValueForItem(tk::CComboBox* pBox, int nIndex) {
    JYQSInfoPtr qs = m_pCore ? m_pCore->GetCurrentQSInfoRecord() : nullptr;
    // A negative index is refused before the cast to an unsigned size and before it reaches
    // GetSecurePrompt. Indexes past the end and empty entries give an empty text.
    if (nIndex < 0) return {};
    const size_t n = static_cast<size_t>(nIndex);
    switch (static_cast<EQimLoginControl>(pBox->Tag())) {
        case EQimLoginControl::kLoginMode:
            return qs && n < qs->jsqsloginmodes.size() && qs->jsqsloginmodes[n]
                       ? qs->jsqsloginmodes[n]->prompt
                       : std::string();
        case EQimLoginControl::kAccount: {
            const platform::CValue* p = HistAccounts();
            return p && n < p->Count() ? p->At(n).Get("account").AsText() : std::string();
        }
        case EQimLoginControl::kSecureMode:
            return m_pLogin ? m_pLogin->GetSecurePrompt(nIndex) : std::string();
        case EQimLoginControl::kBranch:
            return qs && n < qs->jsqsbranchs.size() && qs->jsqsbranchs[n] ? qs->jsqsbranchs[n]->name
                                                                          : std::string();
        default:
            return {};
    }
}

void QimTradeLoginForm::SelectionDidChange(tk::CComboBox* pBox) {
    ReportActivity();
    if (!m_pLogin) return;
    JYQSInfoPtr qs = m_pCore ? m_pCore->GetCurrentQSInfoRecord() : nullptr;
    const int nIndex = pBox->IndexOfSelectedItem();
    // A negative index means that no row is selected, so the current choices stay.
    if (nIndex < 0) return;
    const size_t n = static_cast<size_t>(nIndex);
    switch (static_cast<EQimLoginControl>(pBox->Tag())) {
        case EQimLoginControl::kLoginMode:
            // A mode changes the account type and the label of the account row. The host type
            // stays, so the list of remembered accounts stays the same too.
            if (qs && n < qs->jsqsloginmodes.size() && qs->jsqsloginmodes[n]) {
                m_pLogin->selectAccountType = qs->jsqsloginmodes[n]->accounttype;
                loginTypeLabel->SetStringValue(qs->jsqsloginmodes[n]->prompt);
            }
            break;
        case EQimLoginControl::kAccount: {
            const platform::CValue* p = HistAccounts();
            if (p == nullptr || n >= p->Count()) break;
            const platform::CValue entry = p->At(n);
            std::shared_ptr<JYQSLoginMode> mode = m_pLogin->getQSLoginMode(
                static_cast<uint64_t>(IntOf(entry.Get("accouttype"))), m_pLogin->selectHostType);
            // A remembered account brings its login mode along. If the broker does not offer that
            // mode, the texts are emptied and the account type becomes 0, while the account number
            // is still taken over.
            const std::string prompt = mode ? mode->prompt : std::string();
            zhlx_Combobox->SetStringValue(prompt);
            m_pLogin->selectAccountType = mode ? mode->accounttype : 0;
            loginTypeLabel->SetStringValue(prompt);
            account_Combobox->SetStringValue(entry.Get("account").AsText());
            m_pLogin->accountText = account_Combobox->StringValue();
            // Done last, since it ends in SyncFromLogin, which may move the focus and should find
            // the account already in place.
            ApplySecureChange(IntOf(entry.Get("securetype")));
            break;
        }
        case EQimLoginControl::kSecureMode:
            // The list gives a position, but ApplySecureChange wants the type, so the mode at that
            // position is looked up first.
            if (auto mode = m_pLogin->GetSecureMode(nIndex))
                ApplySecureChange(static_cast<int32_t>(mode->securetype));
            break;
        case EQimLoginControl::kBranch:
            if (qs && n < qs->jsqsbranchs.size() && qs->jsqsbranchs[n]) {
                m_pLogin->selectBranchID = qs->jsqsbranchs[n]->branchid;
                m_pLogin->selectHostType = qs->jsqsbranchs[n]->hosttype;
                yyb_Combobox->SetStringValue(qs->jsqsbranchs[n]->name);
            }
            break;
        default:
            break;
    }
}

void QimTradeLoginForm::ApplySecureChange(int32_t nType) {
    // With fewer than two modes ViewDidLoad built just one field, so there is nothing to switch.
    if (!m_pLogin || m_pLogin->GetSecureTypeCount() < 2) return;
    const uint64_t nBefore = m_pLogin->selectSecureType;
    m_pLogin->AutoChangeSecure(nType);
    // The type did not change and the broker does not know the requested one, so nothing was
    // switched. Going on would only empty the field the user may have filled in.
    if (m_pLogin->selectSecureType == nBefore && !m_pLogin->GetSecureModeFromType(nType)) return;
    const bool bAuth = m_pLogin->AuthpassShown();
    if (aqfs_Combobox) aqfs_Combobox->SetStringValue(m_pLogin->SecurePromptShown());
    if (auto* p = dynamic_cast<tk::CControl*>(
            View()->ViewWithTag(static_cast<int>(EQimLoginFormTag::kRow5Label))))
        p->SetStringValue(m_pLogin->SecurePromptShown());
    // The field put back comes empty; the code's picture keeps its code.
    if (bAuth && authpass_Text) authpass_Text->SetStringValue("");
    if (!bAuth && yz_Text) yz_Text->SetStringValue("");
    // The field is emptied before it goes back in, so an entry from an earlier choice of this mode
    // never shows again.
    ShowSecureField(bAuth);
    SyncFromLogin();
}

// Copies each edit to the login half at once. The checks and the login read only that copy, so
// code that changes a field by itself must update the login half too.
void QimTradeLoginForm::ControlTextDidChange(tk::CTextField* pField) {
    if (!m_pLogin) return;
    switch (static_cast<EQimLoginControl>(pField->Tag())) {
        case EQimLoginControl::kAccount:
            m_pLogin->accountText = pField->StringValue();
            break;
        case EQimLoginControl::kPassword:
            m_pLogin->SetPasswordText(pField->StringValue());
            break;
        case EQimLoginControl::kYz:
            m_pLogin->SetYzText(pField->StringValue());
            break;
        case EQimLoginControl::kAuthpass:
            m_pLogin->SetAuthpassText(pField->StringValue());
            break;
        default:
            break;
    }
}

// --- Focus and keys -----------------------------------------------------------------

void QimTradeLoginForm::getFocus(int nTag) {
    switch (static_cast<EQimLoginControl>(nTag)) {
        case EQimLoginControl::kAccount:
            // The label carries the prompt of the chosen login mode, so the hint names the kind of
            // account the user picked.
            SetTipsText("请输入" + (loginTypeLabel ? loginTypeLabel->StringValue() : "") + "信息");
            break;
        case EQimLoginControl::kPassword:
            SetTipsText("请输入交易密码");
            break;
        case EQimLoginControl::kYz:
            SetTipsText("请输入图片中的4个数字");
            break;
        case EQimLoginControl::kAuthpass:
            SetTipsText("请输入动态令牌口令");
            break;
        default:
            break;
    }
}

// The way back through the fields: from the code or the extra secret to the password, then to the
// account, where it ends.
void QimTradeLoginForm::getPrev(int nTag) {
    switch (static_cast<EQimLoginControl>(nTag)) {
        case EQimLoginControl::kPassword:
            Focus(account_Combobox.get());
            break;
        case EQimLoginControl::kYz:
        case EQimLoginControl::kAuthpass:
            Focus(password_Text.get());
            break;
        default:
            break;
    }
}

// The way forward: account, password, then the code or the extra secret, where the key starts the
// login as the button does.
void QimTradeLoginForm::getEnter(int nTag) {
    switch (static_cast<EQimLoginControl>(nTag)) {
        case EQimLoginControl::kAccount:
            Focus(password_Text.get());
            break;
        case EQimLoginControl::kPassword:
            // The security type tells which of the two fields is in the box; a focus on the other
            // would have no effect.
            if (m_pLogin && m_pLogin->selectSecureType != 0)
                Focus(authpass_Text.get());
            else
                Focus(yz_Text.get());
            break;
        case EQimLoginControl::kYz:
        case EQimLoginControl::kAuthpass:
            doneButtonClick();
            break;
        default:
            break;
    }
}

void QimTradeLoginForm::KeyDown(const tk::CEvent& e) {
    ReportActivity();
    QimMacBaseViewController::KeyDown(e);
}

// --- Buttons --------------------------------------------------------------------------

void QimTradeLoginForm::doneButtonClick() {
    ReportActivity();
    if (!m_pLogin) return;
    // While the quote login is starting, a trading login is not begun.
    if (m_pHq && m_pHq->initHQFlag()) return;
    const bool bOk = m_pLogin->CheckInput();
    // The checks may have renewed the code, padded the account or moved the focus.
    if (account_Combobox) account_Combobox->SetStringValue(m_pLogin->accountText);
    SyncFromLogin();
    if (!bOk) {
        // The alert names the field to fix, each time.
        Focus(ControlOf(static_cast<int32_t>(m_pLogin->FocusedControl())));
        return;
    }
    if (bmainlogin && m_pCore) m_pCore->QuitAllClient();
    m_pLogin->toDoLogin(m_pLogin->accountText, m_pLogin->PasswordText());
    SyncFromLogin();
}

void QimTradeLoginForm::cancelButtonClick() {
    ReportActivity();
    if (m_pHq) {
        // Ends a quote start under way (its initHQFlag) and the extended mode.
        if (m_pHq->m_bsfhqflag()) m_pHq->ShowTradeBox();
        m_pHq->CancelQuoteLogin();
    }
    logoutsys();
}

void QimTradeLoginForm::cancelButtonClick2() {
    cancelButtonClick();
    if (sdkdelegate() != nullptr) sdkdelegate()->setM_brestartflag(true);
    // logoutsys gives up while m_bcpflag_ is set; this call leaves the login even then.
    logoutsys2();
}

void QimTradeLoginForm::txSetClick() {
    ReportActivity();
    if (sdkdelegate() != nullptr) sdkdelegate()->onTeleSet();
}

void QimTradeLoginForm::OnSaveZhClick() {
    ReportActivity();
    if (!m_custom || !saveAccount) return;
    const bool bOn = saveAccount->State() == tk::kStateOn;
    m_custom->setM_bsavejyzh(bOn ? 1 : 0);
    // Written out at once, so the choice is kept even if no login follows.
    m_custom->flush();
    // Switching the option off also deletes the accounts remembered so far, for all host types and
    // not only the one shown.
    if (!bOn && m_pCore) m_pCore->DelAllHistAccountInfo();
}

void QimTradeLoginForm::OnSaveSqsClick() {
    ReportActivity();
    const bool bOn = saveSqs && saveSqs->State() == tk::kStateOn;
    if (m_pLogin) m_pLogin->saveSqs = bOn;
    if (!m_custom) return;
    // The day of acceptance is stored, not a plain yes, so that ViewDidLoad can compare it with
    // the agreement's last change. Accepted on 20240305 and changed on 20240310, the box comes up
    // empty again. Unticking stores 0.
    m_custom->setM_ndlxydate_sqs(bOn ? Today() : 0);
    m_custom->flush();
}

void QimTradeLoginForm::OnSaveYsbhClick() {
    ReportActivity();
    const bool bOn = saveYsbhtk && saveYsbhtk->State() == tk::kStateOn;
    if (m_pLogin) m_pLogin->saveYsbhtk = bOn;
    if (!m_custom) return;
    // Works like the other agreement, with its own date: today when ticked, 0 when not.
    m_custom->setM_ndlxydate_ysbhtk(bOn ? Today() : 0);
    m_custom->flush();
}

void QimTradeLoginForm::OnSqsLabelClick() {
    if (m_pLogin) m_pLogin->OnSqsLabelClick();
}

void QimTradeLoginForm::OnYhtkLabelClick() {
    if (m_pLogin) m_pLogin->OnYhtkLabelClick();
}

// --- Leaving the login ------------------------------------------------------------------

void QimTradeLoginForm::logoutsys() {
    // Leaving is held back while the flag is set; OnPushVC clears it when the risk assessment has
    // answered.
    if (m_pHq && m_pHq->m_bcpflag_()) return;
    logoutsys2();
}

void QimTradeLoginForm::logoutsys2() {
    ClearSecretFields();
    // A disabled login button means that an attempt is still running. It is ended here, or the
    // page would stay busy the next time it is used.
    if (m_pLogin && !m_pLogin->LoginButtonEnabled())
        m_pLogin->DoLoginFail(m_pLogin->m_clientinfo());
    // Told last, when the secrets are gone and the attempt has ended.
    if (uiDelegate) uiDelegate->OnLoginQuit();
}

void QimTradeLoginForm::OnPushVC(const platform::CValue& msg) {
    // Cleared before the result is looked at, because logoutsys below does nothing while the flag
    // is set.
    if (m_pHq) m_pHq->setM_bcpflag(false);
    if (m_pBridge) m_pBridge->TPSerQuit();
    const std::string type = msg.Get("MSGTYPE").AsText();
    // A passed assessment completes the login of the waiting account, and a failed one leaves the
    // page. Other messages only clear the flag and end the bridge's part.
    if (type == "qimSDXCheckOK")
        OnEndedLogin();
    else if (type == "qimSDXCheckErr")
        logoutsys();
}

void QimTradeLoginForm::OnEndedLogin() {
    if (m_pLogin && m_pLogin->m_clientinfo()) m_pLogin->OnEndedLogin(m_pLogin->m_clientinfo());
}

// --- Broker change ------------------------------------------------------------------------

void QimTradeLoginForm::SelQsButtonClick() {
    ReportActivity();
    if (!m_pLogin) return;
    m_pLogin->alertFlag = true;
    tk::TRef<tk::CAlert> alert = tk::MakeRef<tk::CAlert>();
    auto shown = [](const std::string& text) { return QimUtil::F(text).value_or(text); };
    alert->SetMessageText(shown("提示"));
    // The form changes broker in place: no restart for the question to announce.
    alert->SetInformativeText(shown("您是否要选择其它的券商?"));
    alert->AddButton(shown("确定"));
    alert->AddButton(shown("取消"));
    const int nResult = alert->RunModal();
    // The alert's first button is turned into 1 and anything else into 0, the codes handleResult
    // expects. From there the selection comes back through the SelQsButtonClick2 hook.
    m_pLogin->handleResult(nResult == tk::kAlertFirstButtonReturn ? 1 : 0, loginform::kSelQsTag);
}

void QimTradeLoginForm::SelQsButtonClick2() {
    if (!m_pLogin) return;
    tk::CWindow* pLogin = LoginWindow();
    if (m_pCore == nullptr || m_pCore->GetAllQsNum() == 0) {
        // Nothing to choose from: the broker file is missing or unreadable.
        m_pLogin->ShowLoginAlert("券商列表为空或无法读取(jycfg/eTrade.xml),无法选择券商!");
        return;
    }
    // The list is a sheet on the login window, so it needs that window and no other sheet on it.
    if (pLogin == nullptr || pLogin->AttachedSheet() != nullptr) return;
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    if (pRunner == nullptr || pRunner->myWindow() == nullptr) return;
    // The list view is made once and kept for later openings, with the services found at that
    // time.
    if (!m_selqsview) {
        EQimSelQsView::Services services{m_pCore, m_pBridge, m_custom, nullptr, nullptr};
        // The quote hub's colours and metrics when it runs; else the plain look.
        if (auto* pHub = dynamic_cast<QIMCoreSDKDelegateios*>(IConfigServices::Hub())) {
            services.colours = pHub->GetColorInfo();
            services.pos = pHub->GetPosInfo();
        }
        m_selqsview = tk::MakeRef<EQimSelQsView>(tk::CRect(0, 0, kSelQsWidth, kSelQsHeight),
                                                 std::move(services));
        m_selqsview->setM_delegate(this);
        m_selqsview->viewDidLoad();
    }
    pRunner->SetWindowTitle(QimUtil::F(std::string("选择券商")).value_or("选择券商"));
    pRunner->SetWindowFrame(tk::CRect(0, 0, kSelQsWidth, kSelQsHeight));
    // Marks the shared window as used by this form; saveSheetDidEnd tests this before it closes
    // the window.
    pRunner->setM_delegate(this);
    tk::CWindow* pSheet = pRunner->myWindow();
    pSheet->SetContentView(m_selqsview.get());
    // Since the view is reused, its rows are loaded again at each opening.
    m_selqsview->ReloadQs();
    tk::TWeakRef<QimTradeLoginForm> alive(this);
    pLogin->BeginSheet(pSheet, [alive](int nCode) {
        if (tk::TRef<QimTradeLoginForm> p = alive.Get()) p->saveSheetDidEnd(nCode);
    });
}

void QimTradeLoginForm::saveSheetDidEnd(int nReturnCode) {
    // The sheet's window is the shared one: closing it hands it back.
    if (QimWindowController* pRunner = QimWindowController::sharedInstance();
        pRunner != nullptr && pRunner->m_delegate() == this)
        pRunner->CloseWindow();
    // Only code 1 means that a broker was chosen; any other end leaves the form as it is.
    if (nReturnCode != 1) return;
    // The settings and the bridge name the new broker now; the form follows
    // it in place (the choice is not kept across a restart).
    tk::TWeakRef<QimTradeLoginForm> alive(this);
    // The rebuild runs from the run loop, after this handler has returned, and not in the middle
    // of the sheet's end. The timer holds the form weakly, since the form may be gone by then.
    tk::CRunLoop::Main().ScheduleTimer(kTimerDelay, false, [alive](tk::CTimer&) {
        if (tk::TRef<QimTradeLoginForm> p = alive.Get()) p->OnQsChange();
    });
}

// The steps depend on each other. Secrets and account of the old broker are cleared while their
// fields exist, ChooseBroker sets the new choices, the old controls go, and only then does
// ViewDidLoad build the page from those choices. Before the first load there is nothing to
// rebuild.
void QimTradeLoginForm::OnQsChange() {
    if (!View() || !tradeBox) return;
    ClearSecretFields();
    if (m_pLogin) m_pLogin->accountText.clear();
    ChooseBroker();
    DetachControls(true);
    ViewDidLoad();
    ViewDidAppear();
}

// --- The quote half's face ----------------------------------------------------------------

void QimTradeLoginForm::SetTipsText(const std::string& strText) {
    if (showTips) showTips->SetStringValue(strText);
}

void QimTradeLoginForm::SetTipsFrame(const tk::CRect& rFrame, EQimTipsAlign nAlign) {
    if (!showTips) return;
    showTips->SetFrame(rFrame);
    showTips->SetAlignment(nAlign == kQimTipsAlignCenter ? tk::kAlignCenter : tk::kAlignLeft);
}

void QimTradeLoginForm::SetTradeButtonState(bool bOn) {
    if (tradeButtonnew) tradeButtonnew->SetState(bOn ? tk::kStateOn : tk::kStateOff);
}

void QimTradeLoginForm::SetHqButtonState(bool bOn) {
    if (hqButton) hqButton->SetState(bOn ? tk::kStateOn : tk::kStateOff);
}

void QimTradeLoginForm::SetTradeBoxHidden(bool bHidden) {
    if (tradeBox) tradeBox->SetHidden(bHidden);
}

// Gives the content area, not the outer frame. SetWindowFrame sets the same area, so a frame read
// here can be put back unchanged.
bool QimTradeLoginForm::GetWindowFrame(tk::CRect* pFrame) {
    tk::CWindow* pWindow = View() ? View()->Window() : nullptr;
    if (pWindow == nullptr || pFrame == nullptr) return false;
    *pFrame = pWindow->ContentRect();
    return true;
}

void QimTradeLoginForm::SetWindowFrame(const tk::CRect& rFrame) {
    if (tk::CWindow* pWindow = View() ? View()->Window() : nullptr) pWindow->SetContentRect(rFrame);
}

// Empties the fields and the login half's copies together. If only the fields were emptied, a
// later login could still use the old password.
void QimTradeLoginForm::ClearSecretFields() {
    if (password_Text) password_Text->SetStringValue("");
    if (yz_Text) yz_Text->SetStringValue("");
    if (authpass_Text) authpass_Text->SetStringValue("");
    if (m_pLogin) {
        m_pLogin->SetPasswordText("");
        m_pLogin->SetYzText("");
        m_pLogin->SetAuthpassText("");
    }
}

void QimTradeLoginForm::ClearLoginInfo() {
    if (m_pLogin) m_pLogin->ClearLoginInfo();
    // The login half clears only its own data; the sync then empties the password field and
    // follows the focus it asked for.
    SyncFromLogin();
}

void QimTradeLoginForm::OnLoginPass() {
    if (uiDelegate) uiDelegate->OnLoginPass();
}

// Copies the state one way, from the login half to the controls, so it may be called at any time
// and repeated. Hooks can run before the page is built; without a box it returns.
void QimTradeLoginForm::SyncFromLogin() {
    if (!m_pLogin || !tradeBox) return;
    const bool bBusy = m_pLogin->IsBusy();
    if (m_indicator) {
        m_indicator->SetHidden(!bBusy);
        if (bBusy)
            m_indicator->StartAnimation();
        else
            m_indicator->StopAnimation();
    }
    if (m_loginbutton) m_loginbutton->SetEnabled(m_pLogin->LoginButtonEnabled());
    if (m_yzmview) {
        m_yzmview->setM_yzmstr(m_pLogin->YzmCode());
        m_yzmview->SetNeedsDisplay();
    }
    // The half empties its secrets after a login or a failure; so do the fields.
    if (password_Text && m_pLogin->PasswordText().empty()) password_Text->SetStringValue("");
    if (yz_Text && m_pLogin->YzText().empty()) yz_Text->SetStringValue("");
    const int32_t nFocus = static_cast<int32_t>(m_pLogin->FocusedControl());
    // The counter is compared as well, because the login half can ask for the password field twice
    // in a row, and the control number alone would then show no change.
    if (nFocus != m_nFocusSeen || m_pLogin->PasswordFocusCount() != m_nPasswordFocusSeen) {
        // Both values are stored before the focus moves, so a sync set off by that move finds
        // nothing new and does not repeat it.
        m_nFocusSeen = nFocus;
        m_nPasswordFocusSeen = m_pLogin->PasswordFocusCount();
        Focus(ControlOf(nFocus));
    }
}
