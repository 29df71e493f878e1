// The intraday chart container's display modes, view behaviour and its
// answers to the chart view and the click catcher.
#include "ui/config/CustomSetting.h"
#include "ui/intraday/QimZstView.h"
#include "ui/widgets/QimWindowController.h"

// Each case writes only the flags it lists, and the others keep what the previous mode left: mode
// 4 after mode 2 leaves m_bheriflag true. A number without a case changes nothing.
void QimZstView::SetZstMode(int32_t nMode) {
    EQimZstView& v = *m_ezst;
    switch (nMode) {
        case 0:
            v.m_bheriflag = false;
            v.m_bqimvertmode = false;
            v.m_bdynaMode = false;
            v.m_bnoaxisflag = false;
            // Modes 0 and 1 take this flag from the _vert setting and mode 2 from the _heri one;
            // without m_custom it is false.
            v.m_babjhjjzst = m_custom && m_custom->bJhjj_gnflag_vert() != 0;
            v.HideJhjjFlag();
            break;
        case 1:
            v.m_bheriflag = false;
            v.m_bqimvertmode = true;
            v.m_bdynaMode = true;
            v.m_bnoaxisflag = false;
            v.m_babjhjjzst = m_custom && m_custom->bJhjj_gnflag_vert() != 0;
            break;
        case 2:
            v.m_bheriflag = true;
            v.m_bqimvertmode = false;
            v.m_bnoaxisflag = false;
            v.m_bdynaMode = true;
            v.m_babjhjjzst = m_custom && m_custom->bJhjj_gnflag_heri() != 0;
            break;
        case 4:
            v.m_bnoaxisflag = false;
            v.m_btitleflag = false;
            // Runs after both flags are set, so that the new layout is worked out from their new
            // values.
            v.OnReSize();
            break;
        case 5:
            v.m_bhavetickflag = false;
            v.m_babjhjjzst = false;
            v.m_bhavefullflag = false;
            v.m_bqimvertmode = true;
            // This flag also lets dealTheDirection2 pass its calls on to m_delegate.
            v.m_bhisflag = true;
            v.m_bduorzst = false;
            v.m_bheriflag = false;
            v.m_bnoaxisflag = false;
            v.m_bqimvertmode_hisflag = true;
            // No case here starts the timer again, so a later change to another mode does not by
            // itself resume it.
            StopTimer();
            break;
        default:
            break;
    }
}

// The cross is closed on every call, even when bDuo is already in force. The screen is cleaned
// only on a real change, and after the flag has its new value.
void QimZstView::SwitchZst(bool bDuo) {
    m_ezst->CloseCross();
    if (bDuo == m_ezst->m_bduorzst) return;
    m_ezst->m_bduorzst = bDuo;
    m_ezst->CleanScreen();
}

void QimZstView::ShowZoomFlag(uint8_t nFlag) {
    m_ezst->m_bshowzoomflag = nFlag != 0;
    if (nFlag == 0) {
        m_ezst->ShowLeftRightIcon3(0, 0);
        return;
    }
    // A setting of 0, or no m_custom, falls back to 2 on the right and 1 on the left, because the
    // pair (0, 0) is what the branch above sends for a zero nFlag. Settings of 0 and 3 therefore
    // give the call (2, 3).
    int32_t nRight = m_custom ? m_custom->nzstlrflag() : 0;
    int32_t nLeft = m_custom ? m_custom->nzstlrflag2() : 0;
    m_ezst->ShowLeftRightIcon3(nRight != 0 ? nRight : 2, nLeft != 0 ? nLeft : 1);
}

void QimZstView::HideFtflag(bool bHide) {
    m_ezst->HideFtFlag(bHide);
}

// The container and the chart each keep a copy of this flag under different names; change it
// through this method so that the two agree.
void QimZstView::SetZsFlag(bool bFlag) {
    m_bzsmode = bFlag;
    m_ezst->m_bbrkfmode = bFlag;
}

void QimZstView::EnableJhjj(bool bFlag) {
    m_ezst->m_babjhjjzst = bFlag;
}

void QimZstView::EnableClickMsg(bool bFlag) {
    if (m_ezst) m_ezst->m_bclickmsgflag = bFlag;
}

// The container's copy is set even when there is no chart to receive it.
void QimZstView::SetZstDckFlag(bool bFlag) {
    m_bzstdbkflag = bFlag;
    if (m_ezst) m_ezst->m_bzstdbkflag = bFlag;
}

void QimZstView::UpdateSlide(bool bFlag) {
    m_ezst->slideFlag = bFlag;
}

void QimZstView::changeScheme() {
    m_ezst->ReinitWithBackColor();
    if (m_selfxtzbview) m_selfxtzbview->changescheme();
}

// Both the container and the chart hold the page pointer, so both are set together. The page's
// destructor passes null here, which clears both.
void QimZstView::setVcdelegate(QimVCProtocol* pPage) {
    vcdelegate = pPage;
    m_ezst->vcdelegate = pPage;
}

void QimZstView::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    // The chart fills the container and is placed in the container's own coordinates, so the
    // origin is dropped: a frame at (50, 20) of 800 by 400 gives the chart (0, 0, 800, 400).
    if (m_ezst) m_ezst->SetFrame(tk::CRect(0, 0, frame.size.width, frame.size.height));
}

// ---------------------------------------------------------------------------
// ZstDelegate.

int16_t QimZstView::getTimeDistanceWithMarketID(uint8_t nMarket, const std::string& pzdm) {
    // This and the next three answers come from m_sessiontime with the caller's arguments
    // unchanged; the container's own m_setcode and m_zqdm play no part.
    return m_sessiontime.getTimeDistanceWithMarketID(nMarket, pzdm);
}

int16_t QimZstView::getValidTimeWithMarketID(uint8_t nMarket, platform::CValue& timeArray,
                                             const std::string& pzdm) {
    return m_sessiontime.getValidTimeWithMarketID(nMarket, timeArray, pzdm);
}

int32_t QimZstView::getQimMinute(int32_t nHour, int32_t nMinute, int32_t nSetcode,
                                 const std::string& pzdm) {
    return m_sessiontime.getQimMinute(nHour, nMinute, nSetcode, pzdm);
}

int32_t QimZstView::getMinuteFromFZ(int32_t nBar, int32_t nLength, int32_t nSetcode,
                                    const std::string& pzdm) {
    return m_sessiontime.getMinuteFromFZ(nBar, nLength, nSetcode, pzdm);
}

bool QimZstView::IsRealGgHq() {
    // Without an SDK delegate the answer is false.
    return m_SDKDelegate != nullptr && m_SDKDelegate->GetGgL2Hqflag();
}

void QimZstView::dealTheDirection2(bool bLeft) {
    if (m_ezst->m_bhisflag && m_delegate != nullptr) m_delegate->dealTheDirection2(bLeft);
}

bool QimZstView::IsNowZstGn() {
    return m_ezst && m_ezst->IsNowZstGn();
}

// ---------------------------------------------------------------------------
// The click catcher.

void QimZstView::OnClickAlpha() {
    // The catcher is emptied, made transparent and detached. Whoever shows it again must set its
    // frame and alpha as well as add it to a view, since both stay at zero.
    m_alphaView->SetFrame(tk::CRect());
    m_alphaView->SetAlphaValue(0);
    m_alphaView->RemoveFromSuperview();
}

void QimZstView::OnClickAlpha2() {
    OnClickAlpha();
}

// ---------------------------------------------------------------------------
// Pop-ups.

namespace {

// One shared window serves all three pop-ups below, so frame, delegate and title are set on each
// run to replace what the previous pop-up left. The modal run comes last, once everything is in
// place. Without a runner or a view nothing is shown.
void RunInSharedWindow(tk::CView* pView, const tk::CRect& frame, const std::string& title,
                       QimWndDelegate* pDelegate) {
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    if (pRunner == nullptr || pView == nullptr) return;
    pRunner->SetWindowFrame(frame);
    pRunner->setM_delegate(pDelegate);
    pRunner->SetWindowTitle(title);
    pRunner->RunFeModal(pView);
}

}  // namespace

// The panel object is reused between calls, so its alpha, page, pane and contents are set afresh
// before it is shown.
void QimZstView::OnSelZbFromZst(int32_t nPane) {
    m_selfxtzbview->setAlphaValue(1);
    m_selfxtzbview->setVcdelegate(vcdelegate);
    m_selfxtzbview->setZbIndex(nPane);
    m_selfxtzbview->Reset(0, 1);
    RunInSharedWindow(m_selfxtzbview->view(), tk::CRect(0, 0, kZbPanelWidth, kZbPanelHeight),
                      "选择指标", this);
}

void QimZstView::OnSelZbFromZst2(int32_t nPane) {
    m_selfxtzbview->setAlphaValue(1);
    m_selfxtzbview->setVcdelegate(vcdelegate);
    m_selfxtzbview->setZbIndex(nPane);
    // The first argument is 1 here and 0 in OnSelZbFromZst. That and the window size are the only
    // differences between the two methods, which share one panel.
    m_selfxtzbview->Reset(1, 1);
    RunInSharedWindow(m_selfxtzbview->view(),
                      tk::CRect(0, 0, kMainZbPanelWidth, kMainZbPanelHeight), "选择指标", this);
}

// With the name "ABC" and the code "688001" the title starts "ABC  688001"; with an empty name it
// starts at the code, without leading blanks.
std::string QimZstView::KcbPhTitle() const {
    if (!m_zqmc.empty()) return m_zqmc + "  " + m_zqdm + "    盘后交易图";
    return m_zqdm + "    盘后交易图";
}

void QimZstView::OnKcbPhZst() {
    m_kcbphzstview->setAlphaValue(1);
    m_kcbphzstview->setM_zqdm(m_zqdm);
    m_kcbphzstview->setM_setcode(static_cast<int16_t>(m_setcode));
    // Called by hand after the code and market are set, so that the view finds the current
    // security when it prepares itself.
    m_kcbphzstview->viewWilAppear();
    RunInSharedWindow(m_kcbphzstview->view(), tk::CRect(0, 0, kKcbPhWidth, kKcbPhHeight),
                      KcbPhTitle(), this);
}

// The index is not used; the choice only closes the shared window.
void QimZstView::OnSelZstZb(int32_t nIndex) {
    (void)nIndex;
    if (QimWindowController* pRunner = QimWindowController::sharedInstance())
        pRunner->CloseWindow();
}

void QimZstView::OnSelFxtZb(int32_t nFormula) {
    // The window is closed before the chart changes its formula. The two steps are independent, so
    // the chart still changes when there is no shared window.
    if (QimWindowController* pRunner = QimWindowController::sharedInstance())
        pRunner->CloseWindow();
    if (m_ezst) m_ezst->OnChangeZb(nFormula);
}

void QimZstView::DoAfterChangeFxtZbParam() {
    if (m_ezst) m_ezst->RefreshNow();
}
