// Cursor stepping and bar lookup of the chart view.
#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/widgets/EQimCrossView.h"

// Turns a horizontal position into a slot number counted from the left border of the pane. With
// the pane at 10 and slots 8 wide, x 35 gives 25 / 8 = 3.125, so slot 3. A point left of the pane
// is moved to one point inside it. The result is not held to the bars there are: GetMidCursor and
// GetMidCursor2 do that, each in its own way.
std::optional<int32_t> FxtSlotUnder(float x, const tk::CRect& pane, float fPer) {
    const float L = static_cast<float>(pane.origin.x);
    if (L > x) x = L + 1;
    // The negated comparison refuses NaN together with zero and negative widths. An infinite width
    // would otherwise put every point in slot 0.
    if (!(fPer > 0) || !std::isfinite(fPer)) return std::nullopt;
    const float q = (x - L) / fPer;
    // Converting a float beyond the int32_t range is undefined. The literal rounds to 2147483648
    // as a float, so the test must be >= and not >. A NaN x also ends here.
    if (!std::isfinite(q) || q >= 2147483647.0F) return std::nullopt;
    return static_cast<int32_t>(q);
}

EQimCrossView* EQimFxtView::CrossView() const {
    return dynamic_cast<EQimCrossView*>(fxtCross.get());
}

// Inverts the price scale, with m_PricePerUnit as points per unit of price. With bottom 200, scale
// 4, m_MinPrice 10 and y 160 the result is (40 + 40) / 4 = 20. The position is first held half a
// point inside the pane, and a scale near zero returns 0 instead of dividing by it.
float EQimFxtView::getPriceFromYPos(float y) const {
    const float top = static_cast<float>(kLineRect.origin.y);
    const float bottom = static_cast<float>(kLineRect.origin.y + kLineRect.size.height);
    if (!(y >= top + 0.5F)) y = top + 0.5F;
    if (m_PricePerUnit < 0.00001F) return 0;
    if (y > bottom - 0.5F) y = bottom - 0.5F;
    return (m_PricePerUnit * m_MinPrice + (bottom - y)) / m_PricePerUnit;
}

// The common tail of the steps: the cross-hair on the cursor bar.
void FxtPlaceCursor(EQimFxtView& v, bool bAtClose, float fPointY) {
    // Neither the cross-hair nor the cursor is tested here. A caller must have found CrossView()
    // non-null and have clamped cursor into a non-empty m_AnalyseData.
    EQimCrossView* pCross = v.CrossView();
    const Analyse_Unit& bar = v.m_AnalyseData[static_cast<size_t>(v.cursor)];
    pCross->nhisdate = bar.date;
    auto* pDraw = dynamic_cast<DataFxtDrawViewEx*>(v.drawView.get());
    if (pDraw != nullptr) pDraw->ShowChipInfo(v.cursor - v.m_LeftNum);
    // The position counts slots from the left end of the window. With a half-width offset of 4,
    // dPer 10, m_LeftNum 20 and cursor 25 it is 4 + 50 = 54, or 57 with m_bdrawrightflag.
    pCross->xPos = EQimFxtView::Get5Rate(v.m_dWidth * 0.5F) +
                   static_cast<float>(v.cursor - v.m_LeftNum) * v.dPer +
                   (v.m_bdrawrightflag ? 3.0F : 0.0F);
    float h, price;
    if (bAtClose) {
        // The price is the bar's own close, not one read back from the height, so rounding on the
        // screen cannot change it.
        price = bar.closep;
        h = pDraw != nullptr ? pDraw->getYPos(bar.closep, 1) : 0;
    } else {
        h = fPointY;
        price = v.getPriceFromYPos(fPointY);
    }
    pCross->m_fyprice = price;
    // The height so far is in view coordinates, while yPos counts from the top of the price pane.
    float y = h - static_cast<float>(v.kLineRect.origin.y);
    if (!(y > 0.5F)) y = 0.5F;
    const float fMax = static_cast<float>(v.kLineRect.size.height) - 0.5F;
    if (y > fMax) y = fMax;
    pCross->yPos = y;
    pCross->refreshShow();
    v.drawCaption();
}

void EQimFxtView::OnKRight() {
    TK_CHECK_MAIN_THREAD();
    EQimCrossView* pCross = CrossView();
    if (pCross == nullptr || !pCross->showFlag || m_AnalyseData.empty()) return;
    // The last drawn bar is the limit, so stepping does not scroll the window. With m_nLeftPos 100
    // and 60 bars drawn the cursor stops at 159.
    if (cursor >= m_nLeftPos + m_DrawNum - 1) return;
    cursor = std::min(cursor + 1, static_cast<int32_t>(m_AnalyseData.size()) - 1);
    cursor = std::max(cursor, 0);
    FxtPlaceCursor(*this, true, 0);
    // This must follow FxtPlaceCursor, which writes the nhisdate passed on here.
    if (m_delegate2 != nullptr) m_delegate2->switchToHisZst3(pCross->nhisdate);
}

void EQimFxtView::OnKLeft() {
    TK_CHECK_MAIN_THREAD();
    EQimCrossView* pCross = CrossView();
    if (pCross == nullptr || !pCross->showFlag || m_AnalyseData.empty()) return;
    if (cursor <= m_nLeftPos) return;
    cursor = cursor <= 0 ? 0 : cursor - 1;
    cursor = std::min(cursor, static_cast<int32_t>(m_AnalyseData.size()) - 1);
    FxtPlaceCursor(*this, true, 0);
    if (m_delegate2 != nullptr) m_delegate2->switchToHisZst3(pCross->nhisdate);
}

// Stores the slot under m_moveStart_pt, but only when a bar lies there; otherwise m_nmidcursor
// keeps its earlier value. With 100 bars and m_LeftNum 70, slot 35 would be bar 105, so nothing
// changes.
void EQimFxtView::GetMidCursor() {
    const int32_t nLast = static_cast<int32_t>(m_AnalyseData.size()) - 1;
    const std::optional<int32_t> n =
        FxtSlotUnder(static_cast<float>(m_moveStart_pt.x), kLineRect, dPer);
    if (!n) return;
    if (static_cast<int64_t>(m_LeftNum) + *n <= nLast) m_nmidcursor = std::min(*n, nLast);
}

// Unlike GetMidCursor this returns the slot and pulls a point past the data back to the last bar:
// with 100 bars and m_LeftNum 70, slot 35 becomes 99 - 70 = 29. A missing slot reads as 0.
int32_t EQimFxtView::GetMidCursor2(float x) const {
    const int32_t nLast = static_cast<int32_t>(m_AnalyseData.size()) - 1;
    const std::optional<int32_t> slot = FxtSlotUnder(x, kLineRect, dPer);
    if (!slot) return 0;
    int32_t n = std::max(*slot, 0);
    if (static_cast<int64_t>(m_LeftNum) + n > nLast) n = nLast - m_LeftNum;
    if (n > nLast) n = nLast;
    return n;
}

void EQimFxtView::OnMoveCursor() {
    TK_CHECK_MAIN_THREAD();
    EQimCrossView* pCross = CrossView();
    if (pCross == nullptr || !pCross->showFlag || m_AnalyseData.empty()) return;
    GetMidCursor();
    const int32_t nLast = static_cast<int32_t>(m_AnalyseData.size()) - 1;
    // m_nmidcursor is still -1 when no bar has been hit since the drag began, so the sum needs the
    // lower bound too.
    cursor = std::clamp(m_LeftNum + m_nmidcursor, 0, nLast);
    FxtPlaceCursor(*this, false, static_cast<float>(m_moveStart_pt.y));
}

// Gives a height in the coordinates of Frame(), hence the added fy. With m_bftmaxflag set and an
// index other than 0 it takes the first sub-pane that has a height; if there is none, the empty
// result makes OnKHis do nothing.
std::optional<float> EQimFxtView::HisZstTop() const {
    const float fy = static_cast<float>(Frame().origin.y);
    const float fMid = static_cast<float>(kLineRect.origin.y + kLineRect.size.height * 0.5) + fy;
    if (m_bftmaxflag) {
        if (m_nftmaxindex == 0) return fMid;
        for (const tk::CRect* r : {&volRect, &zbRect, &zbf3Rect, &zbf4Rect, &zbf5Rect})
            if (r->size.height > 0.0001) return static_cast<float>(r->origin.y) + fy;
        return std::nullopt;
    }
    if (m_custom && (m_custom->bbrkfflag() != 0 || m_custom->m_bfxtls_textflag() != 0)) return fMid;
    return static_cast<float>(volRect.origin.y) + fy;
}

void EQimFxtView::OnKHis() {
    TK_CHECK_MAIN_THREAD();
    // The time is stamped before the checks, so it is renewed even when nothing opens.
    m_nlastreftime = platform::CurrentClock().WallMs() / 1000;
    EQimCrossView* pCross = CrossView();
    if (pCross == nullptr || !pCross->showFlag || pCross->nhisdate < 0) return;
    const std::optional<float> top = HisZstTop();
    if (!top) return;
    if (m_delegate2 != nullptr) m_delegate2->switchToHisZst2(pCross->nhisdate, *top);
}

void EQimFxtView::OnPreClick() {
    m_btouching = false;
    // The cross-hair is closed and both counts are reset before the delegate switches, so the
    // switch starts from cleared state.
    CloseFxtCrosss();
    m_nlastchipAnalysecount_queue = -1;
    m_nlastchipcount = -1;
    if (m_delegate != nullptr) m_delegate->SwitchPreFxt();
}

void EQimFxtView::OnNextClick() {
    m_btouching = false;
    CloseFxtCrosss();
    m_nlastchipAnalysecount_queue = -1;
    m_nlastchipcount = -1;
    if (m_delegate != nullptr) m_delegate->SwitchNextFxt();
}

bool EQimFxtView::IsHavePrview() const {
    // Only full opacity counts; a preview that is partly faded is treated as absent.
    return m_plrview && m_plrview->Alpha() == 1.0;
}

bool EQimFxtView::IsHavePrview2() const {
    return m_plrview2 && m_plrview2->Alpha() == 1.0;
}

float EQimFxtView::GetKLineDateLeft() const {
    if (IsHavePrview()) return static_cast<float>(m_plrview->Frame().origin.x) - 5;
    return static_cast<float>(kLineRect.origin.x + kLineRect.size.width);
}

float EQimFxtView::GetKLineDateLeft2() const {
    if (IsHavePrview2()) {
        const tk::CRect f = m_plrview2->Frame();
        return static_cast<float>(f.origin.x + f.size.width) + 10;
    }
    return static_cast<float>(kLineRect.origin.x);
}
