// The candlestick container's windows: the history intraday chart in the
// shared window, the indicator selection panel, the click catcher.
#include <cstdio>

#include "platform/ThreadCheck.h"
#include "platform/ui/WindowHost.h"
#include "ui/candle/QimFxtView.h"
#include "ui/config/IConfigServices.h"
#include "ui/intraday/QimZstView.h"
#include "ui/widgets/QimWindowController.h"

namespace {

// Opens, retargets and closes the two things this container shows in the shared window: the
// intraday chart of a past day and the indicator selection panel. Both are built on first use and
// kept for the next opening. Since the window is shared, each opening sets its frame, title and
// delegate anew, and m_bhiszstflag tells whether the history chart is the one on show. Choices
// made in the panel go back to the candlestick chart.
constexpr double kHisWidth = 776, kHisHeight = 480, kHisTop = 210;
constexpr int32_t kHisMode = 5;
constexpr double kPanelSide = 200;

}  // namespace

// Takes the date as a yyyymmdd number: 20240315 gives 2024, then 315 / 100 = 3, then 15. Month and
// day are not padded with zeros.
std::string QimFxtView::HisZstTitle(int32_t nDate) const {
    char acDate[64];
    std::snprintf(acDate, sizeof(acDate), "(%d年%d月%d日)", nDate / 10000, nDate % 10000 / 100,
                  nDate % 100);
    return m_zqname + " " + m_zqcode + "   历史走势图" + acDate;
}

// Centred across the main screen at a fixed top: a width of 1440 gives x = (1440 - 776) * 0.5 =
// 332.
tk::CRect QimFxtView::HisZstFrame() {
    const double fScreen = tk::MainScreenFrame().size.width;
    return tk::CRect((fScreen - kHisWidth) * 0.5, kHisTop, kHisWidth, kHisHeight);
}

void QimFxtView::GenZstView() {
    if (m_ehiszst) return;
    m_ehiszst = tk::MakeRef<QimZstView>(tk::CRect(0, 0, kPanelSide, kPanelSide), m_SDKDelegate,
                                        m_appDelegate, false);
    // Mode and delegate are set before the security is handed over, so the chart is configured by
    // the time InitWithGGInfos runs.
    m_ehiszst->SetZstMode(kHisMode);
    m_ehiszst->m_delegate = this;
    m_ehiszst->InitWithGGInfos(m_zqinfos);
}

void QimFxtView::RetargetHisZst(int32_t nDate) {
    GenZstView();
    if (QimWindowController* pRunner = QimWindowController::sharedInstance())
        pRunner->SetWindowTitle(HisZstTitle(nDate));
    // The date goes in before the REFHQ message, so the refresh is for the new day. Only the title
    // depends on the window controller; the chart is updated without one too.
    m_ehiszst->SetHisDate(nDate);
    platform::CValue msg = platform::CValue::Dictionary();
    msg.Set("MSGTYPE", platform::CValue::Text("REFHQ"));
    m_ehiszst->callfunc(msg);
}

void QimFxtView::switchToHisZst2(int32_t nDate, float fTop) {
    TK_CHECK_MAIN_THREAD();
    (void)fTop;
    GenZstView();
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    if (pRunner != nullptr) {
        pRunner->SetWindowFrame(HisZstFrame());
        pRunner->setM_delegate(this);
    }
    RetargetHisZst(nDate);
    // Set before the window runs, because switchToHisZst, switchToHisZst3 and
    // OnCloseWindowController do nothing while it is false.
    m_bhiszstflag = true;
    if (pRunner != nullptr) pRunner->RunFeModal_NoCenter(m_ehiszst.get());
}

void QimFxtView::switchToHisZst(int32_t nDate) {
    // Moves an open history chart to another day; with the window closed it neither opens it nor
    // remembers the date.
    if (m_bhiszstflag) RetargetHisZst(nDate);
}

void QimFxtView::switchToHisZst3(int32_t nDate) {
    if (m_bhiszstflag) RetargetHisZst(nDate);
}

void QimFxtView::HideHisZst() {
    // Cleared before the window closes, so a close notice that comes back from CloseWindow finds
    // nothing left to do.
    m_bhiszstflag = false;
    if (QimWindowController* pRunner = QimWindowController::sharedInstance())
        pRunner->CloseWindow();
}

void QimFxtView::OnCloseWindowController() {
    // The selection panel uses the same window and delegate, so this notice can also come from
    // closing the panel; the flag is false then.
    if (!m_bhiszstflag) return;
    m_bhiszstflag = false;
    // The cross-hair comes with the interaction issue; nothing to close yet.
}

void QimFxtView::dealTheDirection2(bool bLeft) {
    // The chart's cursor step comes with the interaction issue; until then
    // the history chart slides.
    if (m_bhiszstflag && m_ehiszst) m_ehiszst->UpdateSlide(bLeft);
}

// ---------------------------------------------------------------------------
// The indicator selection panel.

void QimFxtView::GenFxtZbView() {
    if (m_selfxtzbview) return;
    if (const FormulaPanelMaker& make = GetFormulaPanelMaker())
        m_selfxtzbview = make(IConfigServices::Hub());
    // Covers both a missing maker and one that returns null, so callers can use m_selfxtzbview
    // unchecked after this call.
    if (!m_selfxtzbview) m_selfxtzbview = MakeEmptyFormulaPanel();
    m_selfxtzbview->setM_delegate(this);
    // The panel starts hidden; OpenSelection makes it visible.
    m_selfxtzbview->setAlphaValue(0);
    m_selfxtzbview->setM_strbreedlb(m_strbreedlb);
}

// One panel serves both kinds of selection. Reset gets 1 for the main chart and 0 otherwise, and
// the window is 1024 by 622 or 800 by 600 to match. The page delegate is passed at every opening,
// so a page set after the panel was built still reaches it.
void QimFxtView::OpenSelection(bool bMain, int32_t nFormula) {
    GenFxtZbView();
    m_selfxtzbview->setAlphaValue(1);
    m_selfxtzbview->setVcdelegate(vcdelegate);
    m_selfxtzbview->setZbIndex(nFormula);
    m_selfxtzbview->Reset(bMain ? 1 : 0, 0);
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    if (pRunner == nullptr) return;
    pRunner->SetWindowFrame(bMain ? tk::CRect(0, 0, kMainZbWidth, kMainZbHeight)
                                  : tk::CRect(0, 0, kZbWidth, kZbHeight));
    pRunner->setM_delegate(this);
    pRunner->SetWindowTitle("选择指标");
    pRunner->RunFeModal(m_selfxtzbview->view());
}

void QimFxtView::OnSelZbFromFxt(int32_t nFormula) {
    OpenSelection(false, nFormula);
}

void QimFxtView::OnSelZbFromFxt2(int32_t nFormula) {
    OpenSelection(true, nFormula);
}

void QimFxtView::OnSelFxtZb(int32_t nFormula) {
    if (QimWindowController* pRunner = QimWindowController::sharedInstance())
        pRunner->CloseWindow();
    m_efxt->OnChangeZb(nFormula);
}

void QimFxtView::DoAfterChangeFxtZbParam() {
    m_efxt->RefreshNow();
}

// Puts away the click catcher, which has to exist, and hides the panel if there is one. The panel
// object is kept, so the next opening reuses it.
void QimFxtView::OnClickAlpha() {
    m_alphaView->SetFrame(tk::CRect());
    m_alphaView->SetAlphaValue(0);
    m_alphaView->RemoveFromSuperview();
    if (m_selfxtzbview) {
        m_selfxtzbview->setAlphaValue(0);
        if (tk::CView* pPanel = m_selfxtzbview->view()) pPanel->RemoveFromSuperview();
    }
}

void QimFxtView::OnClickAlpha2() {
    // Read before OnClickAlpha, which sets the panel's alpha to 0; read afterwards, the test below
    // would never pass. No panel or no view counts as 0.
    const double fAlpha =
        m_selfxtzbview && m_selfxtzbview->view() ? m_selfxtzbview->view()->AlphaValue() : 0;
    OnClickAlpha();
    // Only a panel that was fully shown had its parameters edited.
    if (fAlpha == 1) {
        m_efxt->DoAfterChangeZbParam();
        AddSubview(m_efxt.get());
    }
}
