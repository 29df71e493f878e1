/*
 * Shows a password prompt with three clickable labels and turns the outcome into notifications; it
 * does not take itself off the window. doneButtonClick, reached from its label or from getEnter,
 * has the trade core check the text and counts failures in m_nErrors. Empty input, failures and
 * quitting go through Alert, whose result handleResult turns into a quit notification or a delayed
 * return of focus to the field. The frame-only constructor creates no children, which is why many
 * methods test m_bBuilt or m_pPassword first.
 */
#include "ui/widgets/LockScreen.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "base/clib/WipeText.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

using tk::CRect;

constexpr double kTipsHeight = 30;
constexpr double kTipsAt = 0.6;  // of the height
constexpr double kFieldGap = 30;
constexpr double kFieldWidth = 200;
constexpr double kFieldHeight = 30;
constexpr double kLabelGap = 40;
constexpr double kLabelWidth = 60;
constexpr double kLabelHeight = 30;
constexpr double kTipsFontSize = 16;
constexpr double kLabelFontSize = 15;
constexpr long kCentred = 2;  // NSLabel alignment: anything but 0 and 1
constexpr const char* kAlertMessage = "提示";
constexpr const char* kOkTitle = "确定";
constexpr const char* kCancelTitle = "取消";
constexpr const char* kQuitTitle = "退出";

// Makes a centred label that acts as a button: it is its own target, and the view passed to the
// callback is dropped. fnAction must not be empty, since calling an empty std::function throws.
tk::TRef<NSLabel> MakeLabel(const std::string& text, std::function<void()> fnAction) {
    tk::TRef<NSLabel> p = tk::MakeRef<NSLabel>();
    p->setText(text);
    p->setFont(tk::SystemFont(kLabelFontSize));
    p->setAlignment(kCentred);
    p->setUserInteractionEnabled(true);
    p->initWithTarget(p.get(), [fn = std::move(fnAction)](tk::CView*) { fn(); });
    return p;
}

}  // namespace

LockScreen::LockScreen(const CRect& frame) : tk::CView(frame) {}

LockScreen::LockScreen(const CRect& frame, QIMCoreSDKDelegate* pSdk, int nHostType)
    : tk::CView(frame), m_pSdk(pSdk), m_nHostType(nHostType), m_bBuilt(true) {
    // Without a core m_pClient keeps its initial value and the page is still built.
    if (IQimJyCoreV2* pCore = GetQimJyCoreV2()) m_pClient = pCore->GetActiveClientInfo(nHostType);

    m_pTips = tk::MakeRef<NSLabel>();
    m_pTips->setText(kLockText);
    m_pTips->setFont(tk::SystemFont(kTipsFontSize));
    m_pTips->setBackgroundColor(tk::CColor::Clear());
    m_pTips->setAlignment(kCentred);

    m_pPassword = tk::MakeRef<CustomSecureTextField>();
    m_pPassword->SetEditable(true);
    m_pPassword->SetBordered(true);
    m_pPassword->SetDrawsBackground(true);
    m_pPassword->SetBackgroundColor(tk::CColor::White(1));
    m_pPassword->SetTextColor(tk::CColor::Black());
    // The field gets a pointer back to this view, which the destructor clears.
    m_pPassword->setFocusDelegate(this);

    // A click runs a moment later and may find the view gone.
    tk::TWeakRef<LockScreen> weak(this);
    m_pDone = MakeLabel(kOkTitle, [weak] {
        if (tk::TRef<LockScreen> p = weak.Get()) p->doneButtonClick();
    });
    m_pCancel = MakeLabel(kCancelTitle, [weak] {
        if (tk::TRef<LockScreen> p = weak.Get()) p->cancelButtonClick();
    });
    m_pClose = MakeLabel(kQuitTitle, [weak] {
        if (tk::TRef<LockScreen> p = weak.Get()) p->closeButtonClick();
    });

    for (tk::CView* p :
         {static_cast<tk::CView*>(m_pTips.get()), static_cast<tk::CView*>(m_pPassword.get()),
          static_cast<tk::CView*>(m_pDone.get()), static_cast<tk::CView*>(m_pCancel.get()),
          static_cast<tk::CView*>(m_pClose.get())})
        AddSubview(p);
    // Called directly because the frame went to the base constructor, where this class's SetFrame
    // override cannot run.
    Layout();
    changeScheme();

    // The callback captures this without keeping it alive, so the destructor has to remove the
    // observer.
    m_nObserver = tk::CNotificationCenter::Default().AddObserver(
        this, tk::kAppearanceChangedNotification, nullptr,
        [this](const tk::CNotification&) { darkModeChanged(); });
    // The notification tells only of later changes, so the current appearance is applied once
    // here.
    ProcessDarkMode();
}

LockScreen::~LockScreen() {
    if (m_nObserver != 0) tk::CNotificationCenter::Default().Remove(m_nObserver);
    // Drops a pending refocus from handleResult, whose callback also captures this directly.
    tk::CRunLoop::Main().CancelPerforms(this);
    // Someone else may still hold the field after this view is gone, so it must not keep the
    // pointer.
    if (m_pPassword) m_pPassword->setFocusDelegate(nullptr);
}

void LockScreen::SetFrame(const CRect& frame) {
    tk::CView::SetFrame(frame);
    // A view built with the frame alone has no children to place.
    if (m_bBuilt) Layout();
}

// Everything hangs off the tips line at 0.6 of the height. For 800 × 600 the tips are at y 360,
// the field at y 330 and the labels at y 290. The field spans x 300 to 500, and the labels start
// at 300, 370 and 440, so with width 60 they leave gaps of 10 and end flush with the field.
void LockScreen::Layout() {
    const double W = Frame().size.width, H = Frame().size.height;
    const double fTipsY = kTipsAt * H;
    m_pTips->SetFrame(CRect(0, fTipsY, W, kTipsHeight));
    const double y1 = fTipsY - kFieldGap;
    m_pPassword->SetFrame(CRect(W / 2 - kFieldWidth / 2, y1, kFieldWidth, kFieldHeight));
    const double y2 = y1 - kLabelGap;
    m_pDone->SetFrame(CRect(W / 2 - 100, y2, kLabelWidth, kLabelHeight));
    m_pCancel->SetFrame(CRect(W / 2 - 30, y2, kLabelWidth, kLabelHeight));
    m_pClose->SetFrame(CRect(W / 2 + 40, y2, kLabelWidth, kLabelHeight));
}

void LockScreen::onviewWillAppear() {
    if (m_pPassword && Window() != nullptr) Window()->MakeFirstResponder(m_pPassword.get());
}

void LockScreen::getEnter(int nTag) {
    (void)nTag;
    if (!m_bBuilt) return;
    // Focus leaves the password field before the check; after an empty or wrong entry
    // dealErrorFocus brings it back.
    if (Window() != nullptr) Window()->MakeFirstResponder(m_pDone.get());
    doneButtonClick();
}

// --- Unlocking ---------------------------------------------------------------------------

bool LockScreen::IsTradePassword(std::string* pTyped) {
    // A missing core answers false, which doneButtonClick counts as a failed try. The caller's
    // string is wiped either way and must not be used afterwards.
    IQimJyCoreV2* pCore = GetQimJyCoreV2();
    const bool bMatch = pCore != nullptr && pCore->CheckTradePassword(*pTyped);
    // The typed text must not linger in freed memory.
    clibWipe(*pTyped);
    return bMatch;
}

void LockScreen::doneButtonClick() {
    if (!m_bBuilt) return;
    std::string typed = m_pPassword->StringValue();
    // An empty field only brings a message and does not use up a try.
    if (typed.empty()) {
        Alert(kEmptyText, "", kTagRefocus);
        return;
    }
    if (IsTradePassword(&typed)) {
        // Count and field are reset before posting, so an observer finds the page ready for the
        // next lock.
        m_nErrors = 0;
        m_pPassword->SetStringValue("");
        Post(qimnote::kUnlockOk);
        return;
    }
    // n is the number of earlier failures. If kMaxTries were 5, the first failure has n = 0 and
    // reports 4 left, the fourth has n = 3 and reports 1, and the fifth has n = 4 and takes the
    // relogin branch.
    const int n = m_nErrors;
    m_nErrors = n + 1;
    if (n < kMaxTries - 1) {
        char sz[160];
        // A text longer than the buffer is cut off, still terminated, instead of overrunning it.
        std::snprintf(sz, sizeof sz, kWrongText, kMaxTries - 1 - n);
        Alert(sz, "", kTagRefocus);
        m_pPassword->SetStringValue("");
    } else {
        m_nErrors = 0;
        Alert(kReloginText, "", kTagQuit);
    }
}

void LockScreen::closeButtonClick() {
    if (!m_bBuilt) return;
    // The cancel title gives a way back: only the default button leads to the quit notification.
    Alert(kQuitText, kCancelTitle, kTagQuit);
}

void LockScreen::cancelButtonClick() {
    Post(qimnote::kUnlockCancel);
}

// Blocks in RunModal until the user answers, so code after a call to Alert runs with the answer
// already handled. The local reference keeps the alert alive for handleResult after m_pAlert is
// cleared.
void LockScreen::Alert(const std::string& text, const std::string& strAlternate, int nTag) {
    tk::TRef<tk::CAlert> pAlert =
        tk::CAlert::AlertWithMessage(kAlertMessage, kOkTitle, strAlternate, "", text);
    m_pAlert = pAlert;
    const int nResult = pAlert->RunModal();
    m_pAlert = nullptr;
    handleResult(pAlert.get(), nResult, nTag);
}

void LockScreen::handleResult(tk::CAlert* pAlert, int nResult, int nTag) {
    (void)pAlert;
    if (nResult != tk::kAlertDefaultReturn) return;
    if (nTag == kTagQuit) {
        m_nErrors = 0;
        Post(qimnote::kUnlockQuit);
        return;
    }
    // The tag travels as text because dealErrorFocus takes a string and parses it back.
    const std::string text = std::to_string(nTag);
    // Registered under this, so the destructor's CancelPerforms can find and drop it.
    tk::CRunLoop::Main().PerformAfterDelay(kRefocusDelay, this,
                                           [this, text] { dealErrorFocus(text); });
}

void LockScreen::dealErrorFocus(const std::string& text) {
    // atoi gives 0 for text that is not a number; a tag other than kTagRefocus is ignored.
    if (std::atoi(text.c_str()) != kTagRefocus || !m_pPassword) return;
    // The view may have left its window during the delay.
    if (Window() != nullptr) Window()->MakeFirstResponder(m_pPassword.get());
}

void LockScreen::Post(const char* pszName) {
    tk::CNotificationCenter::Default().Post(pszName);
}

// --- Colours ---------------------------------------------------------------------------------

void LockScreen::changeScheme() {
    if (!m_bBuilt) return;
    const QimColorSet& colors = QimColorSet::sharedInstance();
    SetBackgroundColor(colors.GetColor("SCGrid", "BackColor"));
    // The three labels share one colour pair, while the tips line takes only a text colour and
    // keeps its clear background.
    for (NSLabel* p : {m_pDone.get(), m_pCancel.get(), m_pClose.get()}) {
        p->setBackgroundColor(colors.GetColor("GGHQ4", "LabBackColor"));
        p->setTextColor(colors.GetColor("GGHQ4", "LabTxtColor"));
        p->SetNeedsDisplay();
    }
    m_pTips->setTextColor(colors.GetColor("GGBAR", "BtnTxtColor"));
    m_pTips->SetNeedsDisplay();
    SetNeedsDisplay();
}

// Names tk::CView's setter explicitly, bypassing one the field class may put over it: white in
// dark appearance, clear otherwise.
void LockScreen::ProcessDarkMode() {
    if (!m_pPassword) return;
    // The desktop's dark appearance stands for the system setting; there is
    // no system version to check here.
    m_pPassword->tk::CView::SetBackgroundColor(tk::IsDarkAppearance() ? tk::CColor::White(1)
                                                                      : tk::CColor::Clear());
}

void LockScreen::darkModeChanged() {
    ProcessDarkMode();
}
