// Adjustment, the redraw passes, indicator selection and switching, and the
// refresh helpers of the intake (display2, IsNeedRefresh, the common-list
// substitution after parameters were edited).
#include <algorithm>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/intraday/ZstIndicatorCalc.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

// The process-wide re-entry flags of the redraw passes.
bool g_bInDisplay11 = false;
// Each pass has its own flag because display2 calls display11 while its own guard is held. With
// one common flag the inner pass would return at once and nothing would be drawn.
bool g_bInDisplay12 = false;
bool g_bInDisplay2 = false;

// In seconds, like the clock value in IsNeedRefresh.
constexpr int64_t kRefreshQuiet = 30;

// Holds one of the flags for the length of a scope, so that every return path releases it. Only
// the guard that found the flag clear resets it; a nested guard that was refused must not release
// the outer one's hold.
class CReentry {
public:
    explicit CReentry(bool& bFlag) : m_bFlag(bFlag), m_bEntered(!bFlag) { bFlag = true; }
    ~CReentry() {
        if (m_bEntered) m_bFlag = false;
    }
    bool Entered() const { return m_bEntered; }

private:
    bool& m_bFlag;
    bool m_bEntered;
};

// Cuts a comma list into names and keeps empty ones: "A,,B" gives three entries. An empty text
// gives one empty name, which is why callers test for an empty list first.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> names;
    size_t nStart = 0;
    for (;;) {
        const size_t nComma = text.find(',', nStart);
        // Without a further comma the count is huge and substr cuts it at the end of the text,
        // which yields the last name.
        names.push_back(text.substr(nStart, nComma - nStart));
        if (nComma == std::string::npos) break;
        nStart = nComma + 1;
    }
    return names;
}

}  // namespace

// An index outside fqArray is ignored and leaves the state untouched.
void EQimFxtView::setfqFlagx(int32_t nFlag) {
    if (nFlag < 0 || nFlag >= static_cast<int32_t>(fqArray.size())) return;
    fqFlag = nFlag;
    m_ReadNum = 0;
}

void EQimFxtView::display11() {
    TK_CHECK_MAIN_THREAD();
    CReentry guard(g_bInDisplay11);
    if (!guard.Entered()) return;
    // Marked, not painted: the drawing view's repaint below paints the
    // chart with it once, over the new values; painting here as well drew
    // the whole chart twice a pass, the first time with the old indicators.
    SetNeedsDisplay();
    // Without data the view is only marked for repaint; the indicators and axes are not touched.
    if (!dataFlag || m_LeftNum < 0) return;
    // The mutex is not recursive, so nothing called below may lock dataCondition again.
    std::lock_guard<std::mutex> lock(dataCondition);
    calZB2();
    drawAxis();
    drawCaption();
    // If drawView is empty or of another type, the cast gives null and only the axes, captions and
    // price marks are refreshed.
    if (auto* pDraw = dynamic_cast<DataFxtDrawViewEx*>(drawView.get())) {
        pDraw->dataFlag = true;
        pDraw->drawTheView();
    }
    drawMaxMinPrice();
}

// A smaller pass than display11: it calls Display directly and leaves out the captions and the
// drawing view.
void EQimFxtView::display12() {
    TK_CHECK_MAIN_THREAD();
    CReentry guard(g_bInDisplay12);
    if (!guard.Entered()) return;
    Display();
    if (!dataFlag || m_LeftNum < 0) return;
    std::lock_guard<std::mutex> lock(dataCondition);
    calZB2();
    drawAxis();
    drawMaxMinPrice();
}

// The full pass from data to screen. The order matters: the ranges need the prepared data,
// CalcMaxMin builds on the price range of calIt, and display11 gives up early unless dataFlag is
// set.
void EQimFxtView::display2() {
    TK_CHECK_MAIN_THREAD();
    CReentry guard(g_bInDisplay2);
    if (!guard.Entered()) return;
    prepareData();
    calIt();
    CalcMaxMin();
    dataFlag = true;
    display11();
}

// The price range is brought up to date at once, while the drawing is left to the scheduled pass.
void EQimFxtView::RefreshNow() {
    calIt();
    ScheduleDisplay11();
}

void EQimFxtView::OnSelfRefresh() {
    display2();
}

// A yes also restarts the quiet time, so ask once per refresh. If the last one was at second 100,
// the answer is no at 129 and yes at 130, then no again until 160. A touch refuses without moving
// the time.
bool EQimFxtView::IsNeedRefresh() {
    const int64_t nNow = platform::CurrentClock().WallMs() / 1000;
    if (m_btouching || nNow - m_nlastreftime < kRefreshQuiet) return false;
    m_nlastreftime = nNow;
    return true;
}

// ---------------------------------------------------------------------------
// Indicator selection.

void EQimFxtView::OpenSelection(int32_t nPane, int32_t nFormula, bool bMain, bool bHeriRoute) {
    // Remembered before anyone is asked: SyncCyzb picks its list by it, and OnChangeZb later puts
    // the chosen formula into this pane.
    m_nvertzbselindex = nPane;
    SyncCyzb();
    // The third delegate is preferred when there is one, unless the caller asks for the main
    // route.
    FxtDelegate* pTarget = bHeriRoute || m_delegate3 == nullptr ? m_delegate : m_delegate3;
    if (pTarget == nullptr) return;
    if (bMain)
        pTarget->OnSelZbFromFxt2(nFormula);
    else
        pTarget->OnSelZbFromFxt(nFormula);
}

// With m_bheriflag set the selection opens on the main route unless bbrkfflag is on. Otherwise it
// needs the vertical mode; in any other state just the touch flag is cleared.
void EQimFxtView::OnSelMainZb() {
    m_btouching = false;
    const bool bBrkf = m_custom && m_custom->bbrkfflag() != 0;
    if (m_bheriflag) {
        if (!bBrkf) OpenSelection(0, m_ntopzbindex, true, true);
    } else if (m_bqimvertmode) {
        OpenSelection(0, m_ntopzbindex, true, false);
    }
}

// The pane depends on the mode: pane 2 with m_bheriflag, pane 1 in the vertical mode.
void EQimFxtView::OnSelVolZb() {
    m_btouching = false;
    if (m_bheriflag)
        OpenSelection(2, m_nbotzbindex, false, true);
    else if (m_bqimvertmode)
        OpenSelection(1, m_nmidzbindex, false, false);
}

void EQimFxtView::OnSelZb() {
    m_btouching = false;
    if (m_bheriflag)
        OpenSelection(2, m_nbotzbindex, false, true);
    else if (m_bqimvertmode)
        OpenSelection(2, m_nbotzbindex, false, false);
}

// Panes 3 to 5 can be chosen in the vertical mode only, and not while m_bheriflag is set.
void EQimFxtView::OnSelZbf3() {
    m_btouching = false;
    if (m_bqimvertmode && !m_bheriflag) OpenSelection(3, m_nf3zbindex, false, false);
}

void EQimFxtView::OnSelZbf4() {
    m_btouching = false;
    if (m_bqimvertmode && !m_bheriflag) OpenSelection(4, m_nf4zbindex, false, false);
}

void EQimFxtView::OnSelZbf5() {
    m_btouching = false;
    if (m_bqimvertmode && !m_bheriflag) OpenSelection(5, m_nf5zbindex, false, false);
}

// Pane 0 has its own list of common indicators; the other panes share one. Without the settings
// object the previous list is kept.
void EQimFxtView::SyncCyzb() {
    std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    if (!pZbxx) return;
    m_curcyzbstr = (m_nvertzbselindex != 0 ? pZbxx->GetFxtFtCyZb(m_strbreedlb)
                                           : pZbxx->GetFxtZtCyZb(m_strbreedlb))
                       .value_or("");
}

// Defaults are kept per pane and per m_strbreedlb, so the same pane can start with another
// indicator for another breed.
void EQimFxtView::StoreBreedDefault(int32_t nPane, const std::string& name) {
    std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    if (!pZbxx) return;
    switch (nPane) {
        case 0:
            pZbxx->SetFxtZtZb_Def(name, m_strbreedlb);
            break;
        case 1:
            pZbxx->SetFxtFt1Zb_Def(name, m_strbreedlb);
            break;
        case 2:
            pZbxx->SetFxtFt2Zb_Def(name, m_strbreedlb);
            break;
        case 3:
            pZbxx->SetFxtFt3Zb_Def(name, m_strbreedlb);
            break;
        case 4:
            pZbxx->SetFxtFt4Zb_Def(name, m_strbreedlb);
            break;
        case 5:
            pZbxx->SetFxtFt5Zb_Def(name, m_strbreedlb);
            break;
        default:
            break;
    }
}

// Puts a formula into the pane noted in m_nvertzbselindex, so that member must be set first, as
// OpenSelection and OnSwitchNextCyzb do. A pane number out of range changes no index, but the
// refresh still runs.
void EQimFxtView::OnChangeZb(int32_t nFormula) {
    TK_CHECK_MAIN_THREAD();
    const int32_t nPane = m_nvertzbselindex;
    const tag_INDEXINFO* pFormula =
        m_tcalc != nullptr ? m_tcalc->GetFormulaAt(kFmlGroupIndicator, nFormula) : nullptr;
    if (nPane >= 0 && nPane < kPaneCount) {
        // Both arrays are indexed by pane number and must keep the same order.
        int32_t* apIndex[] = {&m_ntopzbindex, &m_nmidzbindex, &m_nbotzbindex,
                              &m_nf3zbindex,  &m_nf4zbindex,  &m_nf5zbindex};
        int32_t* apSaved[] = {&m_nlasttopindex, &m_nlastmidindex, &m_nlastbotindex,
                              &m_nlastf3index,  &m_nlastf4index,  &m_nlastf5index};
        *apIndex[nPane] = nFormula;
        *apSaved[nPane] = -1;
        // The caption name follows the choice at once.
        m_zbcaptions[static_cast<size_t>(nPane)] =
            pFormula != nullptr ? zst::EngineText(pFormula->acCode, sizeof(pFormula->acCode))
                                : std::string();
    }
    calIt();
    const bool bBrkf = m_custom && m_custom->bbrkfflag() != 0;
    // An unknown formula is never stored as a default, since it has no code to store.
    if (pFormula != nullptr && (m_bqimvertmode || (m_bheriflag && !bBrkf)))
        StoreBreedDefault(nPane, zst::EngineText(pFormula->acCode, sizeof(pFormula->acCode)));
    ScheduleDisplay11();
}

// Moves a pane to the next indicator of its common list and wraps at the end. With "A,B,C" and B
// current, C is tried first, then A, then B. If the current code is not in the list, nothing
// happens.
void EQimFxtView::OnSwitchNextCyzb(int32_t nPane, int32_t nCurrent) {
    std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    if (!pZbxx || m_tcalc == nullptr) return;
    const std::string list =
        (nPane != 0 ? pZbxx->GetFxtFtCyZb(m_strbreedlb) : pZbxx->GetFxtZtCyZb(m_strbreedlb))
            .value_or("");
    if (list.empty()) return;
    const std::vector<std::string> names = SplitList(list);
    const tag_INDEXINFO* pCurrent = m_tcalc->GetFormulaAt(kFmlGroupIndicator, nCurrent);
    if (pCurrent == nullptr) return;
    const std::string current = zst::EngineText(pCurrent->acCode, sizeof(pCurrent->acCode));
    const auto it = std::find(names.begin(), names.end(), current);
    if (it == names.end()) return;
    size_t s = static_cast<size_t>(it - names.begin()) + 1;
    if (s == names.size()) s = 0;
    // Returns true when the search is over. Names without a formula are passed over; meeting the
    // current formula again also ends it, without a change.
    auto decide = [&](size_t i) {
        const tag_INDEXINFO* p = ZstFindFormula(m_tcalc, names[i]);
        if (p == nullptr) return false;
        if (p->nIndexNo != nCurrent) {
            // OnChangeZb reads the pane from this member, so it is set first.
            m_nvertzbselindex = nPane;
            OnChangeZb(p->nIndexNo);
        }
        return true;
    };
    for (size_t i = s; i < names.size(); ++i)
        if (decide(i)) return;
    for (size_t i = 0; i < s; ++i)
        if (decide(i)) return;
}

void EQimFxtView::ShowHideZb(int32_t nPane, bool bShow) {
    if (nPane == 0)
        m_bshowtopzbflag = bShow;
    else if (nPane == 1)
        m_bshowmidzbflag = bShow;
    else
        m_bshowbotzbflag = bShow;
}

void EQimFxtView::OnVertFullView() {
    if (m_delegate != nullptr) m_delegate->OnFxtSingleClick2();
}

// ---------------------------------------------------------------------------
// After indicator parameters were edited.

std::string EQimFxtView::GetNextCyzb(const std::string& name, int32_t nPane) const {
    // A substitute is looked for only with the flag set, and never for the main pane.
    if (!m_custom || m_custom->bbrkfflag() == 0 || nPane == 0) return name;
    // The place of the name in the list as it was before the edit. m_curcyzbstr must still hold
    // that old list here.
    int32_t p = -1;
    if (!m_curcyzbstr.empty()) {
        const std::vector<std::string> cur = SplitList(m_curcyzbstr);
        for (size_t i = 0; i < cur.size(); ++i)
            if (cur[i] == name) p = static_cast<int32_t>(i);
    }
    std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    const std::string list = pZbxx ? pZbxx->GetFxtFtCyZb(m_strbreedlb).value_or("") : "";
    std::vector<std::string> elements;
    if (!list.empty()) {
        for (const std::string& e : SplitList(list)) {
            if (e == name) return name;
            elements.push_back(e);
        }
    }
    if (elements.empty()) return name;
    // A removed name is replaced by the one now at its place. If KDJ was second in "MACD,KDJ,RSI"
    // and the list is now "MACD,RSI", RSI follows. When the place is unknown or past the end, the
    // last name is taken.
    if (p == -1 || p >= static_cast<int32_t>(elements.size())) return elements.back();
    return elements[static_cast<size_t>(p)];
}

// Goes through the panes in use, replaces a default that left the common list, stores it if it
// changed and sets it up, then rebuilds data and price range once for all.
void EQimFxtView::DoAfterChangeZbParam() {
    std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    for (int32_t k : {1, 2, 0, 3, 4, 5}) {
        // Pane 2 needs at least two sub-panes, and panes 3 to 5 as many as their number; 0 and 1
        // always take part. With m_nftnum 3 the panes 1, 2, 0 and 3 are handled.
        if ((k == 2 && m_nftnum < 2) || (k >= 3 && m_nftnum < k)) continue;
        const std::string def = BreedDefault(k);
        const std::string next = GetNextCyzb(def, k);
        if (!next.empty() && next != def) StoreBreedDefault(k, next);
        SetInitZb(next, k);
    }
    // Indices saved before the edit are dropped, just as OnChangeZb does for its pane.
    for (int32_t* p : {&m_nlasttopindex, &m_nlastmidindex, &m_nlastbotindex, &m_nlastf3index,
                       &m_nlastf4index, &m_nlastf5index})
        *p = -1;
    prepareData();
    calIt();
    // display11 would otherwise stop after marking the view.
    dataFlag = true;
    ScheduleDisplay11();
}
