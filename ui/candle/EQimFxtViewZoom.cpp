// Zoom in and out: the new bar count by member, the window's right edge
// kept, the count remembered in the settings, the geometry, ranges and
// redraw, and the older bars when the window nears the oldest one.
#include <algorithm>
#include <cmath>

#include "platform/ThreadCheck.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"

namespace {

// One scaled step out can at most grow the count by the same factor as the fixed step of member 2.
constexpr float kOutLimit = 1.97F;
constexpr float kInLimit = 0.5F;

// Converting a double outside the int range is undefined in C++, so the ends are cut first. A NaN
// fails the first comparison and gives the largest int.
int32_t Trunc(double f) {
    if (!(f < 2147483647.0)) return 2147483647;
    if (!(f > -2147483648.0)) return 0;
    return static_cast<int32_t>(f);
}

}  // namespace

// The buttons have no touch point, so the middle of the chart is set as the start point before the
// zoom.
void EQimFxtView::OnSubView() {
    if (!m_bvert_midzq) return;
    m_moveStart_pt.x = kLineRect.origin.x + kLineRect.size.width * 0.5;
    OnSubView2();
}

void EQimFxtView::OnAddView() {
    if (!m_bvert_midzq) return;
    m_moveStart_pt.x = kLineRect.origin.x + kLineRect.size.width * 0.5;
    OnAddView2();
}

void EQimFxtView::OnSubView2() {
    ZoomOut(2, 0, false, 0);
}
void EQimFxtView::OnAddView2() {
    ZoomIn(2, 0, false, 0);
}
void EQimFxtView::OnSubView3(float fScale, bool bEnd) {
    ZoomOut(3, fScale, bEnd, 0);
}
void EQimFxtView::OnAddView3(float fScale, bool bEnd) {
    ZoomIn(3, fScale, bEnd, 0);
}
void EQimFxtView::OnSubView4(float fScale, bool bEnd, int32_t nSpan) {
    ZoomOut(4, fScale, bEnd, nSpan);
}
void EQimFxtView::OnAddView4(float fScale, bool bEnd, int32_t nSpan) {
    ZoomIn(4, fScale, bEnd, nSpan);
}
void EQimFxtView::OnSubView5(float fScale, bool bEnd) {
    ZoomOut(5, fScale, bEnd, 0);
}
void EQimFxtView::OnAddView5(float fScale, bool bEnd) {
    ZoomIn(5, fScale, bEnd, 0);
}

// Shows more bars. The member number picks the rule: 2 is a fixed factor, 5 follows the scale, 3
// follows it only with bbrkfflag and else adds one bar, and 4 adds nSpan bars. A limit of -1 means
// none.
void EQimFxtView::ZoomOut(int nMember, float fScale, bool bEnd, int32_t nSpan) {
    TK_CHECK_MAIN_THREAD();
    const int32_t nMax = m_custom ? m_custom->nmaxknum() : -1;
    const int32_t old = m_DrawNum;
    if (nMax != -1 && old >= nMax) return;
    const bool bBrkf = m_custom && m_custom->bbrkfflag() != 0;
    int32_t nNew = old;
    if (nMember == 2) {
        // From 60 bars this gives 118.
        nNew = Trunc(old * 1.97);
    } else if ((nMember == 3 && bBrkf) || nMember == 5) {
        nNew = Trunc(static_cast<double>(old) * std::min(fScale, kOutLimit));
        // A small scale may truncate back to the old count, so at least one bar is added.
        if (nNew == old) nNew = old + 1;
    } else if (nMember == 3) {
        nNew = bEnd ? old : old + 1;
        m_fklineoffset = 0;
    } else {
        nNew = bEnd ? old : old + std::max(nSpan, 1);
        m_fklineoffset = 0;
    }
    if (nMember == 3 || nMember == 4) m_bvertflag = false;
    if (nMax != -1 && nNew > nMax) nNew = nMax;
    const int32_t nHeld = static_cast<int32_t>(m_AnalyseData.size());
    // The left edge gives way by the number of added bars, so the right edge stays: 60 bars from
    // 100 become 118 from 42, both ending before bar 160. At the oldest bar the left edge stops at
    // 0.
    m_LeftNum = std::max(0, m_LeftNum + old - nNew);
    // With no bars held the count stays what was chosen: never 0 or less.
    if (nHeld - m_LeftNum < nNew && nHeld - m_LeftNum > 0) nNew = nHeld - m_LeftNum;
    if (nNew > 0) m_DrawNum = nNew;
    m_nLeftPos = m_LeftNum;
    AfterZoom(nMember);
}

// Shows fewer bars by the same member rules, counted from the bars really in view, and not fewer
// than kMinBars unless fewer are held.
void EQimFxtView::ZoomIn(int nMember, float fScale, bool bEnd, int32_t nSpan) {
    TK_CHECK_MAIN_THREAD();
    if (m_DrawNum <= kMinBars) return;
    const int32_t old = m_DrawNum;
    const int32_t nHeld = static_cast<int32_t>(m_AnalyseData.size());
    const int32_t visible = std::min(m_DrawNum, nHeld - m_LeftNum);
    const bool bGesture = nMember == 3 || nMember == 4;
    if (bGesture && visible > 0) m_DrawNum = visible;
    const bool bBrkf = m_custom && m_custom->bbrkfflag() != 0;
    int32_t nNew;
    if (nMember == 2) {
        nNew = Trunc(visible * 0.5);
    } else if ((nMember == 3 && bBrkf) || nMember == 5) {
        // One scaled step can at most halve the count.
        nNew = Trunc(static_cast<double>(visible) * std::max(fScale, kInLimit));
        if (nNew == old) nNew = old - 1;
    } else if (nMember == 3) {
        nNew = bEnd ? visible : visible - 1;
        m_fklineoffset = 0;
    } else {
        nNew = bEnd ? visible : visible - std::max(nSpan, 1);
        m_fklineoffset = 0;
    }
    if (nNew < kMinBars) nNew = kMinBars;
    if (bGesture) m_bvertflag = false;
    const int32_t base = bGesture ? old : visible;
    m_LeftNum = std::max(0, m_LeftNum + base - nNew);
    // Keeps the last 15 bars in view: with 150 held, a left edge of 140 goes back to 135.
    if (m_LeftNum + kMinBars >= nHeld) m_LeftNum = std::max(0, nHeld - kMinBars);
    if (nHeld - m_LeftNum < nNew && nHeld - m_LeftNum > 0) nNew = nHeld - m_LeftNum;
    if (nNew > 0) m_DrawNum = nNew;
    m_nLeftPos = m_LeftNum;
    AfterZoom(nMember);
}

// Common end of both directions: saves the count, renews the geometry, then ranges and drawing,
// and finally asks for older bars.
void EQimFxtView::AfterZoom(int nMember) {
    if (m_custom) {
        m_custom->setM_nklinenum(m_DrawNum);
        // Only members 3 and 4 also change the default count.
        if (nMember == 3 || nMember == 4) m_custom->setNklinedefdrawnum(m_DrawNum);
    }
    calData();
    if (nMember != 2) {
        m_fcurper = dPer;
        const float r = Get5Rate(m_dWidth * 0.5F);
        m_frawlimit = static_cast<float>(kLineRect.origin.x) + r +
                      static_cast<float>(m_DrawNum - 1) * dPer + 3 + r;
    }
    if (m_LeftNum >= 0 && !m_AnalyseData.empty()) {
        cursor = m_LeftNum + m_DrawNum - 1;
        calIt();
        // The flag is set just for this synchronous pass, so it must be cleared right after.
        m_bdragflag = true;
        display11();
        m_bdragflag = false;
    }
    // With 60 bars shown, older ones are requested once fewer than 300 lie left of the window.
    if (m_delegate != nullptr && (m_LeftNum < kWindowsAhead * m_DrawNum || WantsOlderBars()))
        m_delegate->getMoreFXTData();
}
