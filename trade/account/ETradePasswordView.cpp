// The password form: construction and layout, the kind choice, the checks,
// the change request and its outcome.
#include "trade/account/ETradePasswordView.h"

#include <charconv>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/Alloc.h"
#include "base/clib/LogFile.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Font.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "trade/account/AccountPageShared.h"
#include "trade/core/JySecretText.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/WtAnswerParams.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/IXCommon.h"
#include "ui/util/skin/QimColorSet.h"

using namespace account_page;

namespace {

using wtanswer::ParamText;
using wtanswer::ReadInt;

constexpr double kButtonFontSize = 15;
constexpr double kX1 = 30;
constexpr double kX2 = 150;
constexpr double kRowW = 120;

constexpr const char* kOk = "确定";
constexpr const char* kTitle = "提示";

}  // namespace

CPassBrokerRule PassBrokerRule(const std::string& qsjc) {
    CPassBrokerRule rule;
    if (qsjc == "BRKU") {
        rule.nMaxLength = 8;
    } else if (qsjc == "BRKL") {
        rule.nMaxLength = 15;
        rule.bAnyCharacter = true;
        rule.bKindChoice = false;
        rule.pszField110 = "E";
    } else if (qsjc == "BRKB") {
        rule.bKindChoice = false;
        rule.pszField110 = "7";
    } else if (qsjc == "BRKC") {
        rule.bKindChoice = false;
    }
    return rule;
}

ETradePasswordView::ETradePasswordView(const tk::CRect& frame, QIMCoreSDKDelegate* sdk,
                                       int32_t hostype)
    : tk::CView(frame), m_sdkdelegate(sdk), m_nHostType(hostype), viewRect(frame) {
    TK_CHECK_MAIN_THREAD();
    Build();
    tk::CNotificationCenter::Default().AddObserver(
        this, tk::kAppearanceChangedNotification, nullptr,
        [this](const tk::CNotification& n) { darkModeChanged(n); });
}

ETradePasswordView::~ETradePasswordView() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
    tk::CRunLoop::Main().CancelPerforms(this);
}

std::string ETradePasswordView::Qsjc() const {
    return m_custom ? m_custom->m_qsjc() : std::string();
}

const char* ETradePasswordView::KindText(const char* const (&texts)[2]) const {
    return texts[m_nKind == EPasswordKind::kFund ? 1 : 0];
}

void ETradePasswordView::Build() {
    SetBackgroundColor(SchemeColor("SCGrid", "BackColor"));
    if (m_sdkdelegate != nullptr) {
        if (QimCore* pHub = QimCore::sharedInstanceios(m_sdkdelegate))
            m_custom = pHub->GetCustomSetting();
    }
    OnUserLogin();
    m_kindNames = {"交易密码", "资金密码"};
    m_kindCodes = {"0", "1"};
    m_nKind = EPasswordKind::kTrade;
    m_rule = PassBrokerRule(Qsjc());
    m_formatter.maxLength = m_rule.nMaxLength;
    m_formatter.showAll = m_rule.bAnyCharacter;

    const tk::CFontDesc captionFont = tk::SystemFont(kCaptionFontSize);
    auto caption = [&](const std::string& text, const tk::CColor& color) {
        auto p = tk::MakeRef<NSLabel>();
        p->setFont(captionFont);
        p->setTextColor(color);
        p->setBackgroundColor(tk::CColor::Clear());
        p->setText(text);
        AddSubview(p);
        return p;
    };
    const std::string tip = m_rule.bAnyCharacter
                                ? "您最多可以设置" + std::to_string(m_rule.nMaxLength) +
                                      "位新密码,可以输入数字、字母或字符。"
                                : "您最多可以设置" + std::to_string(m_rule.nMaxLength) +
                                      "位新密码,建议使用6位新密码，只允许输入0－9";
    showTipsLabel = caption(tip, SchemeColor("Default", "Up"));
    const tk::CColor captionColor = SchemeColor("GGBAR", "BtnTxtColor");
    xzmmlxLabel = caption("选择密码类型:", captionColor);
    oldPasswordLabel = caption("", captionColor);
    newPasswordLabel = caption("", captionColor);
    newPasswordConfirmLabel = caption("", captionColor);
    ApplyCaptions();

    xgmmxlComboBox = tk::MakeRef<tk::CComboBox>();
    xgmmxlComboBox->SetEditable(false);
    xgmmxlComboBox->SetDataSource(this);
    xgmmxlComboBox->SetStringValue(m_kindNames[0]);
    xgmmxlComboBox->SetEnabled(m_rule.bKindChoice);
    AddSubview(xgmmxlComboBox);
    // The delegate only after the first text: building switches nothing.
    xgmmxlComboBox->SetComboDelegate(this);

    auto secure = [&](int nTag) {
        auto p = tk::MakeRef<CustomSecureTextField>();
        p->SetEditable(true);
        p->SetBordered(true);
        p->SetDrawsBackground(true);
        p->SetBackgroundColor(tk::CColor::White(1));
        p->SetTextColor(tk::CColor::Black());
        p->SetFormatter(&m_formatter);
        p->SetDelegate(this);
        p->setFocusDelegate(this);
        p->SetTag(nTag);
        AddSubview(p);
        return p;
    };
    oldPasswordText = secure(kCurrentTag);
    newPasswordText = secure(kNewTag);
    newPasswordConfirmText = secure(kConfirmTag);  // the key order: current, new, confirm

    doneButton = tk::MakeRef<NSLabel>();
    doneButton->setText("确定更改");
    doneButton->setTextAlignment(2);
    doneButton->setFont(tk::SystemFont(kButtonFontSize));
    doneButton->setBackgroundColor(SchemeColor("GGHQ4", "LabBackColor"));
    doneButton->setTextColor(SchemeColor("GGHQ4", "LabTxtColor"));
    doneButton->setUserInteractionEnabled(true);
    tk::TWeakRef<ETradePasswordView> weak(this);
    doneButton->initWithTarget(this, [weak](tk::CView*) {
        if (tk::TRef<ETradePasswordView> form = weak.Get()) form->doneButtonClick();
    });
    AddSubview(doneButton);
    ProcessDarkMode();
    dealOutLook();
}

void ETradePasswordView::ApplyCaptions() {
    static const char* const kCurrent[2] = {"当前交易密码:", "当前资金密码:"};
    static const char* const kNew[2] = {"新交易密码:", "新资金密码:"};
    static const char* const kConfirm[2] = {"确认新交易密码:", "确认新资金密码:"};
    oldPasswordLabel->setText(KindText(kCurrent));
    newPasswordLabel->setText(KindText(kNew));
    newPasswordConfirmLabel->setText(KindText(kConfirm));
}

void ETradePasswordView::OnUserLogin() {
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed())
        m_pClient = pCore->GetActiveClient(static_cast<uint64_t>(m_nHostType));
}

void ETradePasswordView::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    viewRect = frame;
    dealOutLook();
}

void ETradePasswordView::dealOutLook() {
    // Fixed rows from the top edge; a view lower than them cuts the rows off
    // at its bottom edge (the toolkit clips subviews to their parent).
    const double H = viewRect.size.height;
    if (!showTipsLabel) return;
    showTipsLabel->SetFrame(tk::CRect(kX1, H - 65, 500, 50));
    xzmmlxLabel->SetFrame(tk::CRect(kX1, H - 105, kRowW, kRowH));
    xgmmxlComboBox->SetFrame(tk::CRect(kX2, H - 105, kRowW, kRowH));
    oldPasswordLabel->SetFrame(tk::CRect(kX1, H - 140, kRowW, kRowH));
    oldPasswordText->SetFrame(tk::CRect(kX2, H - 140, kRowW, kRowH));
    newPasswordLabel->SetFrame(tk::CRect(kX1, H - 175, kRowW, kRowH));
    newPasswordText->SetFrame(tk::CRect(kX2, H - 175, kRowW, kRowH));
    newPasswordConfirmLabel->SetFrame(tk::CRect(kX1, H - 210, kRowW, kRowH));
    newPasswordConfirmText->SetFrame(tk::CRect(kX2, H - 210, kRowW, kRowH));
    doneButton->SetFrame(tk::CRect(kX2, H - 260, kRowW, kRowH));
}

// --- Events ---------------------------------------------------------------------

void ETradePasswordView::doneButtonClick() {
    TK_CHECK_MAIN_THREAD();
    UpdateOperTime();
    if (IsCanQueryOther()) doXGMM();
}

void ETradePasswordView::getEnter(int nTag) {
    if (nTag == kCurrentTag) {
        Focus(newPasswordText.get());
    } else if (nTag == kNewTag) {
        Focus(newPasswordConfirmText.get());
    } else if (nTag == kConfirmTag) {
        if (tk::CWindow* pWindow = Window()) pWindow->MakeFirstResponder(doneButton.get());
        doneButtonClick();
    }
}

int ETradePasswordView::NumberOfItems(tk::CComboBox*) {
    return static_cast<int>(m_kindNames.size());
}

std::string ETradePasswordView::ObjectValueForItem(tk::CComboBox*, int nIndex) {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_kindNames.size()) return "";
    return m_kindNames[static_cast<size_t>(nIndex)];
}

void ETradePasswordView::SelectionDidChange(tk::CComboBox* pCombo) {
    UpdateOperTime();
    const int nIndex = pCombo != nullptr ? pCombo->IndexOfSelectedItem() : -1;
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_kindCodes.size()) return;
    m_nKind = m_kindCodes[static_cast<size_t>(nIndex)] == "1" ? EPasswordKind::kFund
                                                              : EPasswordKind::kTrade;
    cleanscreen();
    Focus(oldPasswordText.get());
    ApplyCaptions();
}

// --- Checks ---------------------------------------------------------------------

void ETradePasswordView::doXGMM() {
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    QimTC50ClientInfoPtr active =
        pCore != nullptr ? pCore->GetActiveClient(static_cast<uint64_t>(m_nHostType)) : nullptr;
    if (!active) {
        m_pClient.reset();
        ShowAlert("请登录交易系统!", EPassAlertTag::kFocusCurrent);
        return;
    }
    static const char* const kEmptyCurrent[2] = {"请输入当前交易密码", "请输入当前资金密码"};
    static const char* const kEmptyNew[2] = {"请输入新交易密码", "请输入新资金密码"};
    static const char* const kEmptyConfirm[2] = {"请确认新交易密码", "请确认新资金密码"};
    static const char* const kMismatch[2] = {"两次输入的交易密码不一致，请重新输入!",
                                             "两次输入的资金密码不一致，请重新输入!"};
    static const char* const kQuestion[2] = {"你确定要修改交易密码吗?", "你确定要修改资金密码吗?"};
    // Each field is read once, and the reads are wiped on every way out.
    std::string current = oldPasswordText->StringValue();
    std::string typedNew = newPasswordText->StringValue();
    std::string confirm = newPasswordConfirmText->StringValue();
    TWipeOnExit wipe(current, typedNew, confirm);
    if (current.empty()) {
        ShowAlert(KindText(kEmptyCurrent), EPassAlertTag::kFocusCurrent);
        return;
    }
    // The saved login password is compared in constant time, never copied.
    if (m_nKind == EPasswordKind::kTrade && m_pClient &&
        !m_pClient->inputsave.passwordHolder().Matches(current)) {
        ShowAlert("当前交易密码输入错误,请重新输入!", EPassAlertTag::kFocusCurrent);
        oldPasswordText->SetStringValue("");
        return;
    }
    if (typedNew.empty()) {
        ShowAlert(KindText(kEmptyNew), EPassAlertTag::kFocusNew);
        return;
    }
    if (confirm.empty()) {
        ShowAlert(KindText(kEmptyConfirm), EPassAlertTag::kFocusConfirm);
        return;
    }
    if (confirm != typedNew) {
        ShowAlert(KindText(kMismatch), EPassAlertTag::kMismatch);
        return;
    }
    ShowAlert(KindText(kQuestion), EPassAlertTag::kSend, "取消");
}

void ETradePasswordView::doXGMM1() {
    startanimate();
    const EPassRequest nIndex =
        m_nKind == EPasswordKind::kFund ? EPassRequest::kFund : EPassRequest::kTrade;
    std::string oldPassword = oldPasswordText->StringValue();
    std::string newPassword = newPasswordText->StringValue();
    // A request that cannot go leaves nothing in flight: the form is usable.
    if (!sendTradePasswordData(static_cast<int16_t>(nIndex), 0, 0, oldPassword, newPassword))
        stopanimate();
}

bool ETradePasswordView::sendTradePasswordData(int16_t nIndex, int32_t /*nObjIndex*/,
                                               int32_t /*nSession*/, std::string& oldPassword,
                                               std::string& newPassword) {
    // Held as the data set takes them, so that no call makes a copy.
    OptText oldText(std::move(oldPassword));
    OptText newText(std::move(newPassword));
    TWipeOnExit wipe(oldPassword, newPassword, oldText, newText);
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    if (!m_pClient || pCore == nullptr) return false;
    if (pCore->GetActiveClient(static_cast<uint64_t>(m_nHostType)) != m_pClient) return false;
    if (!m_pClient->m_bconlogflag) return false;
    uint64_t nFunction = 0;
    if (nIndex == static_cast<int16_t>(EPassRequest::kTrade)) {
        nFunction = 106;
    } else if (nIndex == static_cast<int16_t>(EPassRequest::kFund)) {
        nFunction = 108;
    } else {
        return false;
    }
    QimCore* pHub = m_sdkdelegate != nullptr ? QimCore::sharedInstanceios(m_sdkdelegate) : nullptr;
    SessionMgrBridge* pBridge = pHub != nullptr ? pHub->GetSessionMgr() : nullptr;
    if (pBridge == nullptr) return false;
    std::unique_ptr<IXCommon> ix =
        pCore->Create5XCommon(static_cast<uint64_t>(m_pClient->sessionid), m_nHostType);
    if (!ix) return false;
    ix->SetItemValue2(110, std::string(PassBrokerRule(Qsjc()).pszField110), 0);
    if (nFunction == 106) {
        if (Qsjc() == "BRKF") ix->SetItemValue2(1227, oldText, 0);
        ix->SetItemValue2(136, newText, 0);
    } else {
        ix->SetItemValue2(135, oldText, 0);
        ix->SetItemValue2(137, newText, 0);
    }
    if (!menuFeatureID.empty()) ix->SetItemValue2(362, menuFeatureID, 0);
    ix->AddEOL();
    ix->SetEOR();
    OptText text = ix->GetMobIXStr();
    ix.reset();
    if (!text) return false;
    if (nFunction == 106) m_sentNew.Set(newText);

    platform::CValue param = platform::CValue::Dictionary();
    param.AppendTextEntry("INDEX", std::to_string(nIndex));
    param.AppendTextEntry("SESSIONID", std::to_string(m_pClient->sessionid));
    tk::TWeakRef<ETradePasswordView> weak(this);
    auto cb = qim::bridge::SessionCallParam::MakeCall(
        [weak](platform::CValue* pAnswer, platform::CValue* pOption) {
            if (tk::TRef<ETradePasswordView> form = weak.Get())
                form->OnReceiveData(pAnswer, pOption);
        },
        std::move(param));
    clibLogFile("password form: function %llu, session %d\n",
                static_cast<unsigned long long>(nFunction), m_pClient->sessionid);
    const long nSent = pBridge->TCJYCall5xHJob(nFunction, *text, m_pClient->sessionid, cb);
    clibWipe(*text);
    if (nSent == 0) {
        m_sentNew.Set(std::nullopt);
        return false;
    }
    return true;
}

void ETradePasswordView::OnReceiveData(platform::CValue* pAnswer, platform::CValue* pOption) {
    TK_CHECK_MAIN_THREAD();
    int64_t nIndex = 0;
    if (!ReadInt(ParamText(pOption, "INDEX"), &nIndex)) return;
    ParseRecv parsed;
    parsed.parseit(pAnswer != nullptr ? *pAnswer : platform::CValue());
    // The parser's time-out, and the centre's as the trading stack reports it.
    const bool bTimeOut = wtanswer::IsTimeOutAnswer(parsed);
    if (bTimeOut) {
        m_sentNew.Set(std::nullopt);
        stopanimate();
        return;
    }
    OnReceiveDataPass(parsed, static_cast<int32_t>(nIndex));
}

void ETradePasswordView::OnReceiveDataPass(const ParseRecv& parsed, int32_t nIndex) {
    tk::TRef<ETradePasswordView> keep(this);
    if (parsed.bsucflag && nIndex == static_cast<int32_t>(EPassRequest::kTrade)) {
        // Later requests of the trade core log in with the new password.
        std::optional<std::string> sent = m_sentNew.Get();
        m_sentNew.Set(std::nullopt);
        if (m_pClient && sent) m_pClient->inputsave.setPassword(*sent);
        if (sent) clibWipe(*sent);
        cleanscreen();
        ShowAlert("交易密码已经更改,请记住新交易密码!", EPassAlertTag::kChanged);
        return;
    }
    m_sentNew.Set(std::nullopt);
    if (parsed.bsucflag && nIndex == static_cast<int32_t>(EPassRequest::kFund)) {
        ShowAlert("资金密码已经更改,请记住新资金密码!", EPassAlertTag::kChanged);
        return;
    }
    if (!parsed.bsucflag && parsed.btipflag) {
        ShowAlert("错误信息:" + parsed.psErrorNum.value_or("") + parsed.psErrorData.value_or(""),
                  EPassAlertTag::kFailed);
        return;
    }
    // Neither shown nor a success: the form is usable again, the fields kept.
    stopanimate();
}

// --- Alerts -------------------------------------------------------------------------

void ETradePasswordView::ShowAlert(const std::string& informative, EPassAlertTag nTag,
                                   const std::string& alternate) {
    m_alerts.push_back(informative);
    tk::TRef<tk::CAlert> alert =
        tk::CAlert::AlertWithMessage(kTitle, kOk, alternate, "", informative);
    tk::TRef<tk::CAlert> outer = m_pShownAlert;
    m_pShownAlert = alert;
    const int nResult = alert->RunModal();
    m_pShownAlert = outer;
    handleResult(nResult, nTag);
}

void ETradePasswordView::handleResult(int nResult, EPassAlertTag nTag) {
    if (nResult != tk::kAlertDefaultReturn) return;
    tk::TWeakRef<ETradePasswordView> weak(this);
    tk::CRunLoop::Main().PerformAfterDelay(kFocusDelay, this, [weak, nTag] {
        if (tk::TRef<ETradePasswordView> form = weak.Get()) form->dealErrorFocus(nTag);
    });
}

void ETradePasswordView::dealErrorFocus(EPassAlertTag nTag) {
    switch (nTag) {
        case EPassAlertTag::kFocusCurrent:
            Focus(oldPasswordText.get());
            break;
        case EPassAlertTag::kFocusNew:
            Focus(newPasswordText.get());
            break;
        case EPassAlertTag::kFocusConfirm:
            Focus(newPasswordConfirmText.get());
            break;
        case EPassAlertTag::kMismatch:
            newPasswordText->SetStringValue("");
            newPasswordConfirmText->SetStringValue("");
            Focus(newPasswordText.get());
            break;
        case EPassAlertTag::kChanged:
            cleanscreen();
            stopanimate();
            Focus(oldPasswordText.get());
            break;
        case EPassAlertTag::kFailed:
            stopanimate();
            Focus(oldPasswordText.get());
            break;
        case EPassAlertTag::kSend:
            doXGMM1();
            break;
    }
}

void ETradePasswordView::Focus(tk::CTextField* pField) {
    if (pField == nullptr) return;
    if (tk::CWindow* pWindow = pField->Window()) pWindow->MakeFirstResponder(pField);
}

// --- State and appearance ----------------------------------------------------------

void ETradePasswordView::EnableFields(bool bEnabled) {
    for (CustomSecureTextField* p :
         {oldPasswordText.get(), newPasswordText.get(), newPasswordConfirmText.get()})
        p->SetEnabled(bEnabled);
}

void ETradePasswordView::disableAllText() {
    EnableFields(false);
}

void ETradePasswordView::enableAllText() {
    EnableFields(true);
}

void ETradePasswordView::startanimate() {
    m_bbusy = true;
    disableAllText();
}

void ETradePasswordView::stopanimate() {
    if (!m_bbusy) return;
    m_bbusy = false;
    enableAllText();
}

void ETradePasswordView::cleanscreen() {
    oldPasswordText->SetStringValue("");
    newPasswordText->SetStringValue("");
    newPasswordConfirmText->SetStringValue("");
}

void ETradePasswordView::changeScheme() {
    SetBackgroundColor(SchemeColor("SCGrid", "BackColor"));
    doneButton->setBackgroundColor(SchemeColor("GGHQ4", "LabBackColor"));
    doneButton->setTextColor(SchemeColor("GGHQ4", "LabTxtColor"));
    showTipsLabel->setTextColor(SchemeColor("Default", "Up"));
    const tk::CColor captionColor = SchemeColor("GGBAR", "BtnTxtColor");
    for (NSLabel* p : {xzmmlxLabel.get(), oldPasswordLabel.get(), newPasswordLabel.get(),
                       newPasswordConfirmLabel.get()})
        p->setTextColor(captionColor);
    SetNeedsDisplay();
}

void ETradePasswordView::darkModeChanged(const tk::CNotification&) {
    ProcessDarkMode();
}

void ETradePasswordView::ProcessDarkMode() {
    // The toolkit's appearance decides alone (the system version is past
    // the first dark one).
    const bool bDark = tk::IsDarkAppearance();
    for (CustomSecureTextField* p :
         {oldPasswordText.get(), newPasswordText.get(), newPasswordConfirmText.get()})
        p->SetBackgroundColor(tk::CColor::White(1));
    xgmmxlComboBox->tk::CView::SetBackgroundColor(bDark ? tk::CColor::White(kGreyLevel)
                                                        : tk::CColor::Clear());
}
