/*
 * Builds an alert's window from its texts, accessory and buttons, and turns a click into a result
 * code. Window() lays the content out when there is no window yet, and AddButton drops the window
 * so that the next use lays it out again. RunModal and BeginSheetModalForWindow set m_nMode; a
 * click runs the button's action, which hands its result to Finish, and Finish goes by the mode to
 * stop the modal loop or end the sheet. The mode returns to idle in RunModal or in the sheet's
 * completion, not in Finish.
 */
#include "platform/ui/controls/Alert.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/controls/TextField.h"

namespace tk {

namespace {

constexpr double kWidth = 420;
constexpr double kMargin = 20;
constexpr double kGap = 10;
constexpr double kButtonHeight = 28;
constexpr double kButtonMinWidth = 82;
constexpr size_t kMaxButtons = 3;

// The match is exact: "cancel" in lower case gets no Esc key.
bool IsCancelTitle(const std::string& s) {
    return s == "取消" || s == "Cancel";
}

// The alert's content: flipped for laying out from the top; Return and Esc
// click the default and cancel buttons.
class CAlertView : public CView {
public:
    explicit CAlertView(const CRect& r) : CView(r) {}
    bool IsFlipped() const override { return true; }
    // Lets RunModal and the sheet make this view first responder when no initial one is set, so
    // that keys reach KeyDown.
    bool AcceptsFirstResponder() const override { return true; }
    std::vector<CButton*> buttons;  // owned as subviews

    void KeyDown(const CEvent& e) override {
        if ((e.nKeyCode == kKeyReturn || e.nKeyCode == kKeyPadEnter) && !buttons.empty()) {
            // The first button takes Return whatever its key equivalent. The click may end the
            // alert, so nothing of the view is touched after it.
            buttons.front()->PerformClick();
            return;
        }
        if (e.nKeyCode == kKeyEscape)
            for (CButton* p : buttons)
                if (IsCancelTitle(p->Title())) {
                    p->PerformClick();
                    return;
                }
        CView::KeyDown(e);
    }
};

}  // namespace

CAlert::~CAlert() = default;

// Results follow the role, not the position: with an empty alternate title the other button comes
// second and still gives -1. Each AddButton appends a code that m_results.back() then replaces.
TRef<CAlert> CAlert::AlertWithMessage(const std::string& strMessage, const std::string& strDefault,
                                      const std::string& strAlternate, const std::string& strOther,
                                      const std::string& strInformative) {
    TRef<CAlert> p = MakeRef<CAlert>();
    p->SetMessageText(strMessage);
    p->SetInformativeText(strInformative);
    p->AddButton(strDefault.empty() ? "OK" : strDefault);
    p->m_results.back() = kAlertDefaultReturn;
    if (!strAlternate.empty()) {
        p->AddButton(strAlternate);
        p->m_results.back() = kAlertAlternateReturn;
    }
    if (!strOther.empty()) {
        p->AddButton(strOther);
        p->m_results.back() = kAlertOtherReturn;
    }
    return p;
}

// m_buttons and m_results grow together, so one index names the same button in both. Past the
// limit nothing changes and the result is null.
CButton* CAlert::AddButton(const std::string& strTitle) {
    if (m_buttons.size() >= kMaxButtons) return nullptr;
    TRef<CButton> p = MakeRef<CButton>(CRect(), strTitle);
    size_t n = m_buttons.size();
    if (n == 0) p->SetKeyEquivalent(kKeyReturn);
    // Replaces the Return set above when the first button is a cancel button; it is then not drawn
    // as the default, though Return still clicks it.
    if (IsCancelTitle(strTitle)) p->SetKeyEquivalent(kKeyEscape);
    // The result is looked up at click time, because AlertWithMessage changes it after this call.
    // The plain this avoids a reference cycle, as the alert owns the button.
    p->SetAction([this, n](CControl*) { Finish(ResultOf(n)); });
    m_buttons.push_back(p);
    m_results.push_back(kAlertFirstButtonReturn + int(n));
    m_pWindow = nullptr;  // laid out again
    return p.get();
}

int CAlert::ResultOf(size_t nButton) const {
    return nButton < m_results.size() ? m_results[nButton] : kModalResponseAbort;
}

void CAlert::Layout() {
    if (m_buttons.empty()) AddButton("OK");
    ITextMeasurer& m = TextMeasurer();
    CFontDesc fontMsg = BoldSystemFont(13), fontInfo = SystemFont(11);
    double fText = kWidth - 2 * kMargin;
    CSize sMsg = m.MeasureText(m_strMessage, fontMsg, fText);
    CSize sInfo = m.MeasureText(m_strInformative, fontInfo, fText);
    CSize sAcc = m_pAccessory ? m_pAccessory->Frame().size : CSize();
    // The height is summed first because the buttons are placed from the bottom. A message 16 high
    // and a text 14 high give 20 + 16 + 24 + 20 + 28 + 20 = 128; the buttons then start at 80, a
    // margin below the text's end at 60.
    double h = kMargin + sMsg.height + (sInfo.height > 0 ? kGap + sInfo.height : 0) +
               (m_pAccessory ? kGap + sAcc.height : 0) + kMargin + kButtonHeight + kMargin;
    // An accessory 500 wide widens the window to 540, while the texts still wrap at 380.
    double w = std::max(kWidth, sAcc.width + 2 * kMargin);
    TRef<CAlertView> pView = MakeRef<CAlertView>(CRect(0, 0, w, h));
    double y = kMargin;
    TRef<CLabel> pMsg = MakeRef<CLabel>(CRect(kMargin, y, fText, sMsg.height), m_strMessage);
    pMsg->SetFont(fontMsg);
    pMsg->SetLineBreakMode(kBreakWordWrap);
    pView->AddSubview(pMsg);
    y += sMsg.height;
    if (sInfo.height > 0) {
        y += kGap;
        TRef<CLabel> pInfo =
            MakeRef<CLabel>(CRect(kMargin, y, fText, sInfo.height), m_strInformative);
        pInfo->SetFont(fontInfo);
        pInfo->SetLineBreakMode(kBreakWordWrap);
        pView->AddSubview(pInfo);
        y += sInfo.height;
    }
    if (m_pAccessory) {
        y += kGap;
        m_pAccessory->SetFrameOrigin(CPoint{kMargin, y});
        pView->AddSubview(m_pAccessory);
        y += sAcc.height;
    }
    // Buttons go leftwards from the right margin: two of 82 in a width of 420 start at 318 and
    // 226.
    double x = w - kMargin;
    for (auto& p : m_buttons) {
        double bw = std::max(kButtonMinWidth, p->FittingSize().width);
        x -= bw;
        p->SetFrame(CRect(x, h - kMargin - kButtonHeight, bw, kButtonHeight));
        pView->AddSubview(p);
        pView->buttons.push_back(p.get());
        x -= kGap;
    }
    m_pWindow = MakeRef<CWindow>(CRect(0, 0, w, h), kStyleTitled);
    m_pWindow->SetContentView(pView);
}

CWindow* CAlert::Window() {
    if (!m_pWindow) Layout();
    return m_pWindow.get();
}

int CAlert::RunModal() {
    TK_CHECK_MAIN_THREAD(kModalResponseAbort);
    if (m_nMode != kIdle) return kModalResponseAbort;
    TRef<CAlert> keep(this);
    TRef<CWindow> pWindow = Window();
    m_nMode = kModal;
    pWindow->Center();
    pWindow->MakeKeyAndOrderFront();
    pWindow->MakeFirstResponder(m_pInitialResponder ? static_cast<CResponder*>(m_pInitialResponder)
                                                    : pWindow->ContentView());
    int n = CApplication::Shared().RunModalForWindow(pWindow);
    m_nMode = kIdle;
    pWindow->OrderOut();
    return n;
}

void CAlert::BeginSheetModalForWindow(CWindow* pParent, std::function<void(int)> fnDone) {
    TK_CHECK_MAIN_THREAD();
    if (m_nMode != kIdle || pParent == nullptr) {
        if (fnDone) fnDone(kModalResponseAbort);
        return;
    }
    TRef<CWindow> pWindow = Window();
    m_nMode = kSheet;
    m_pParent = pParent;
    TRef<CAlert> keep(this);  // lives while the sheet shows
    pParent->BeginSheet(pWindow, [this, keep, fnDone = std::move(fnDone)](int n) {
        // Idle is restored before fnDone runs, so fnDone may show the same alert again.
        m_nMode = kIdle;
        m_pParent = nullptr;
        if (fnDone) fnDone(n);
    });
    pWindow->MakeFirstResponder(m_pInitialResponder ? static_cast<CResponder*>(m_pInitialResponder)
                                                    : pWindow->ContentView());
}

void CAlert::Finish(int nResult) {
    TK_CHECK_MAIN_THREAD();
    // Ending the alert can release other references to it, so one is held until the return. When
    // idle, nothing happens.
    TRef<CAlert> keep(this);
    if (m_nMode == kModal) {
        CApplication::Shared().StopModalWithCode(nResult);
        m_pWindow->OrderOut();
    } else if (m_nMode == kSheet && m_pParent) {
        m_pParent->EndSheet(m_pWindow, nResult);
    }
}

}  // namespace tk
