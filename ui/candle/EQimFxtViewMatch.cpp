// Interval selection (the shaded band and the answer with the bars of the
// interval) and centring the chart on the bar of a date.
#include <algorithm>
#include <cstdio>

#include "platform/ThreadCheck.h"
#include "ui/candle/EQimFxtView.h"

namespace {

// Answers which bars lie in a selected interval and moves the window to the bar of a date. The two
// SetMatchZone methods turn pixels or slots into a first and last slot, keep the band's ends in
// m_fstartx and m_fendx, and let MatchAnswer build the reply, which is an empty dictionary when no
// interval results. Slots count from the left edge of the window, and adding m_LeftNum gives the
// bar. CenterDate sets m_LeftNum and m_DrawNum itself and then recalculates and redraws.
constexpr int32_t kCentredSlots = 15;
constexpr int32_t kCentreSlot = 7;  // the bar is the 8th of 15

platform::CValue VolumeText(float fVolume) {
    // The longest float printed this way has 39 digits, so 48 bytes also hold a sign and the
    // terminator.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(fVolume));
    return platform::CValue::Text(buf);
}

}  // namespace

// nBar must be a valid index, as it is not checked here. INDEX carries the slot, not the bar, so
// the two differ by m_LeftNum unless the bar was clamped.
platform::CValue EQimFxtView::MatchBar(int32_t nBar, int32_t nSlot, float fX) const {
    const Analyse_Unit& bar = m_AnalyseData[static_cast<size_t>(nBar)];
    platform::CValue d = platform::CValue::Dictionary(4);
    d.Set("CLOSE", platform::CValue::Single(bar.closep));
    d.Set("INDEX", platform::CValue::Integer(nSlot));
    d.Set("DATE", platform::CValue::Integer(bar.date));
    d.Set("VOL", VolumeText(bar.volumn));
    d.Set("XPOS", platform::CValue::Single(fX));
    return d;
}

platform::CValue EQimFxtView::MatchAnswer(int32_t nFirst, int32_t nLast, float fStartX,
                                          float fEndX) const {
    const int32_t nBars = static_cast<int32_t>(m_AnalyseData.size());
    const auto barOf = [&](int32_t nSlot) {
        // The two ends are clamped to real bars, whereas the list below skips slots without one.
        // With 50 bars, a left edge of 40 and slots 5 to 15, the end is bar 49 with INDEX 15 and
        // the list holds bars 45 to 49. Callers must make sure that there is at least one bar.
        return std::clamp(m_LeftNum + nSlot, 0, std::max(nBars - 1, 0));
    };
    platform::CValue answer = platform::CValue::Dictionary(20);
    answer.Set("STARTDICT", MatchBar(barOf(nFirst), nFirst, fStartX));
    answer.Set("ENDDICT", MatchBar(barOf(nLast), nLast, fEndX));
    answer.Set("XSFLAG", platform::CValue::Integer(currInfo.xsflag));
    platform::CValue list = platform::CValue::Array();
    for (int32_t k = nFirst; k <= nLast; ++k) {
        const int64_t n = static_cast<int64_t>(m_LeftNum) + k;
        // Slots before the window or past the bars carry no bar.
        if (n < 0) continue;
        if (n >= nBars) break;
        const Analyse_Unit& bar = m_AnalyseData[static_cast<size_t>(n)];
        platform::CValue item = platform::CValue::Dictionary(2);
        item.Set("close", platform::CValue::Single(bar.closep));
        item.Set("volume", VolumeText(bar.volumn));
        list.Append(std::move(item));
    }
    answer.Set("CLOSEVOL", std::move(list));
    return answer;
}

platform::CValue EQimFxtView::SetMatchZone(bool bFlag, float fStart, float fEnd) {
    m_bmachflag = true;
    if (bFlag) {
        // Ends given in reverse order still set the flag, but the test below then leaves the
        // answer empty. Without bFlag the stored ends stay and the flag is set regardless.
        m_bmachflag = fStart != fEnd;
        m_fstartx = fStart;
        m_fendx = fEnd;
    }
    platform::CValue answer = platform::CValue::Dictionary();
    if (m_bmachflag && !m_AnalyseData.empty() && fStart < fEnd) {
        const float g = Get5Rate(m_dWidth * 0.5F);
        const float L = static_cast<float>(kLineRect.origin.x);
        const float fHalf = dPer * 0.5F - g;
        int32_t nFirst = GetMidCursor2(fStart);
        // A slot counts only if the interval covers its bar. With L 0, a slot width of 10 and g 1,
        // fHalf is 4: slot 3 is dropped as the first slot when the start lies beyond 34, and as
        // the last slot when the end lies before 36. A narrow interval can lose both, leaving
        // nLast below nFirst and no answer.
        if (fStart > L + static_cast<float>(nFirst) * dPer + fHalf) ++nFirst;
        int32_t nLast = GetMidCursor2(fEnd);
        if (L + static_cast<float>(nLast + 1) * dPer - fHalf > fEnd) --nLast;
        if (nLast >= nFirst) answer = MatchAnswer(nFirst, nLast, m_fstartx, m_fendx);
    }
    BringSubViews();
    Display();
    return answer;
}

platform::CValue EQimFxtView::SetMatchZone2(bool bFlag, int32_t nFirst, int32_t nLast) {
    const float L = static_cast<float>(kLineRect.origin.x);
    m_bmachflag = true;
    if (bFlag) {
        m_bmachflag = nFirst != nLast;
        m_fstartx = L + static_cast<float>(nFirst) * dPer;
        m_fendx = L + static_cast<float>(nLast) * dPer;
    }
    platform::CValue answer = platform::CValue::Dictionary();
    const int32_t nBars = static_cast<int32_t>(m_AnalyseData.size());
    if (m_bmachflag && nBars > 0 && nFirst < nLast) {
        // A first slot before the window counts as its first slot; one
        // past the bars is answered from the first bar in view.
        if (nFirst < 0 || static_cast<int64_t>(m_LeftNum) + nFirst > nBars - 1) nFirst = 0;
        // The start is computed again because nFirst may just have become 0.
        if (bFlag) m_fstartx = L + static_cast<float>(nFirst) * dPer;
        const int32_t nEndBar = std::clamp(m_LeftNum + nLast, 0, nBars - 1);
        if (bFlag) {
            // The band runs to the view's edge when it reaches the newest bar or the last slot.
            // Otherwise it ends at the right side of its last slot: with L 0 and a width of 10,
            // slot 6 gives 70.
            m_fendx = nEndBar == nBars - 1 || nLast == m_DrawNum - 1
                          ? viewWidth
                          : L + static_cast<float>(nLast + 1) * dPer;
        }
        answer = MatchAnswer(nFirst, nLast, m_fstartx, m_fendx);
    }
    BringSubViews();
    Display();
    return answer;
}

void EQimFxtView::CenterDate(int32_t nDate) {
    TK_CHECK_MAIN_THREAD();
    bool bFound = false;
    // The walk goes on past a match: the oldest bar of the date decides.
    for (int32_t k = static_cast<int32_t>(m_AnalyseData.size()) - 1; k >= 0; --k) {
        if (m_AnalyseData[static_cast<size_t>(k)].date != nDate) continue;
        ncurbsdate = nDate;
        m_DrawNum = kCentredSlots;
        // Bar 100 gives a left edge of 93 and so stands in slot 7. A bar with fewer than seven
        // before it stands further left, since the edge stops at 0.
        m_LeftNum = std::max(k - kCentreSlot, 0);
        bFound = true;
    }
    // A date without a bar leaves window, cursor and display untouched.
    if (!bFound) return;
    calData();
    cursor = m_LeftNum + m_DrawNum - 1;
    calIt();
    // The flag is set for this one redraw only and is cleared before the window step that follows.
    m_bdragflag = true;
    display11();
    m_bdragflag = false;
    // The older-bars rule of a release (the drag's window step).
    ApplyWindowTail(true, false);
}
