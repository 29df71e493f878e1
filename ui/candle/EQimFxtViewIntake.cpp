// Bar intake: a refresh answer replaces, merges or is ignored; older bars
// go in front; the window and the slot geometry follow.
#include <algorithm>

#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

constexpr float kMaxSlot = 54.0F;
constexpr float kMaxBody = 29.7F;
constexpr float kBodyShare = 0.55F;
constexpr float kGapShare = 0.45F;
constexpr float kLineBody = 0.1F;
constexpr int32_t kLineBars = 200;
constexpr int32_t kDefaultSlots = 15;
constexpr int64_t kLayGateSeconds = 29;

bool SameStamp(const Analyse_Unit& a, const Analyse_Unit& b) {
    return a.date == b.date && a.time == b.time;
}

bool Older(const Analyse_Unit& a, const Analyse_Unit& b) {
    return a.date < b.date || (a.date == b.date && a.time < b.time);
}

}  // namespace

void EQimFxtView::showAnalyse(std::vector<Analyse_Unit> bars, const EQimSinHqInfo& info) {
    TK_CHECK_MAIN_THREAD();
    // 1. The gate: while the user holds the cursor, refreshes are thinned.
    // The cursor that the window geometry puts on the newest bar is no
    // cursor the user placed: only one shown with the cross-hair counts, or
    // every refresh within the window after a taken one would be lost.
    const int64_t nNow = NowSeconds();
    const EQimCrossView* pCross = CrossView();
    const bool bCrossShown = pCross != nullptr && pCross->showFlag;
    if (cursor != 0 && bCrossShown) {
        if (m_btouching) {
            m_nlastreftime = nNow;
            return;
        }
        const int64_t nWindow =
            (m_custom ? static_cast<int64_t>(m_custom->nfxt_autorefreshtime()) : 0) * 10 + 10;
        if (nNow - m_nlastreftime < nWindow && m_ReadNum != 0) return;
        m_nlastreftime = nNow;
    } else if (cursor != 0) {
        m_nlastreftime = nNow;
        if (m_btouching) return;
        cursor = 0;
    } else if (m_btouching) {
        m_nlastreftime = nNow;
        return;
    }

    // 2. The snapshot; the overlaid series outlives the quote that named it.
    currInfo = info.deepCopy();
    if (!m_zscode.empty() && m_custom && m_custom->m_nautolayType_fxt() > 0) {
        currInfo.zscode_fxt = m_zscode;
        currInfo.zssetcode_fxt = m_nzssetcode;
        currInfo.zsname_fxt = m_zsname;
    }
    // 10.
    oriAmount = currInfo.amount;
    oriVol = currInfo.volume;

    // 12. Replace, merge or ignore.
    const size_t nNew = bars.size();
    if (!bars.empty()) TakeBars(bars);

    // 13. The window shows the newest bars.
    m_ReadNum = static_cast<int32_t>(m_AnalyseData.size());
    if (m_DrawNum > m_ReadNum) m_DrawNum = m_ReadNum;
    m_LeftNum = std::max(0, m_ReadNum - m_DrawNum);
    // 14.
    ProcessGnBtn();
    ProcessFqLabel();
    prepareData();
    // 15. The first-show substitution needs the drawing view's IsDotLine.
    m_blastdotflag = true;
    // 16.
    calIt();
    dataFlag = true;
    display11();

    // 17. Older bars when the window nears the oldest bar.
    const int32_t nPage = (m_bqimvertmode || m_bheriflag || m_bcustomdragmsg) && m_custom
                              ? m_custom->m_nlock_fxtnum()
                              : m_PerReadNum;
    if (m_delegate != nullptr && ((m_LeftNum < kWindowsAhead * m_DrawNum &&
                                   static_cast<int64_t>(nNew) >= nPage && m_bdynaMode) ||
                                  WantsOlderBars()))
        m_delegate->getMoreFXTData();
    // 18, 19.
    m_bfirstshowflag = true;
    if (m_binitmsg && !m_AnalyseData.empty()) {
        m_binitmsg = false;
        if (auto pPage = vcdelegate.Get()) {
            platform::CValue msg = platform::CValue::Dictionary();
            msg.Set("MSGTYPE", platform::CValue::Text("INIT_KLINE"));
            pPage->OnPushVC(msg);
        }
    }
}

void EQimFxtView::showAnalyse_LayZs(std::vector<Analyse_Unit> bars, const EQimSinHqInfo* pInfo) {
    TK_CHECK_MAIN_THREAD();
    // The main intake's gate with a fixed window; the main series alone
    // moves the refresh time.
    const EQimCrossView* pCross = CrossView();
    if (m_btouching) return;
    if (cursor != 0 && pCross != nullptr && pCross->showFlag &&
        NowSeconds() - m_nlastreftime < kLayGateSeconds && m_ReadNum != 0)
        return;
    if (pInfo != nullptr) {
        currInfo = pInfo->deepCopy();
        if (!IsRightLay()) return;
        m_nzssetcode = currInfo.zssetcode_fxt;
        m_zsname = currInfo.zsname_fxt.value_or("");
        m_zscode = currInfo.zscode_fxt.value_or("");
    } else if (!IsRightLay2()) {
        return;
    }
    if (bars.empty()) return;
    std::lock_guard<std::mutex> lock(dataCondition);
    auto& lay = m_AnalyseData_LayZs;
    if (m_ReadNum != 0 && !lay.empty()) {
        if (SameStamp(lay.back(), bars.back())) lay.back() = bars.back();
        return;
    }
    lay = std::move(bars);
}

bool EQimFxtView::TakeBars(std::vector<Analyse_Unit>& bars) {
    const bool bMulti = periodIndex == static_cast<int32_t>(EFxtPeriod::kNMin) ||
                        periodIndex == static_cast<int32_t>(EFxtPeriod::kNDay);
    const bool bSingle = !m_AnalyseData.empty() && bars.size() == 1 &&
                         (m_nlastperiodindex == -1 || m_nlastperiodindex == periodIndex) &&
                         (m_nlastfqindex == -1 || m_nlastfqindex == fqFlag) &&
                         (!bMulti || m_nlastmulnum == m_nmulnum);
    m_nlastperiodindex = periodIndex;
    m_nlastfqindex = fqFlag;
    m_nlastmulnum = m_nmulnum;
    if (m_ReadNum == 0 && !bSingle) {
        {
            std::lock_guard<std::mutex> lock(dataCondition);
            m_AnalyseData = std::move(bars);
            m_nZoomfreshConunt = 0;
        }
        ResetFlags();
        return true;
    }
    if (m_ReadNum > 0 && bSingle) {
        std::lock_guard<std::mutex> lock(dataCondition);
        if (SameStamp(m_AnalyseData.back(), bars.front())) {
            m_AnalyseData.back() = bars.front();
            return true;
        }
    }
    return false;
}

bool EQimFxtView::WantsOlderBars() const {
    if (!m_custom) return false;
    const int32_t nNeed = std::max(m_DrawNum, m_custom->nmaxchipnum());
    return nNeed > m_LeftNum && m_custom->bmobilechip_gnflag() != 0 && m_bggflag &&
           !m_bjyanalyseflag;
}

void EQimFxtView::updateKLine2(std::vector<Analyse_Unit> bars, int32_t nIndex) {
    TK_CHECK_MAIN_THREAD();
    // 1. Asked for while another count was held: stale.
    if (nIndex != m_ReadNum) return;
    m_nlastreftime = NowSeconds();
    if (bars.empty()) return;
    // 5. Only a block strictly older than the oldest bar held.
    if (!m_AnalyseData.empty() && !Older(bars.back(), m_AnalyseData.front())) return;
    const int32_t nNew = static_cast<int32_t>(bars.size());
    {
        std::lock_guard<std::mutex> lock(dataCondition);
        bars.insert(bars.end(), m_AnalyseData.begin(), m_AnalyseData.end());
        m_AnalyseData = std::move(bars);
    }
    m_ReadNum = static_cast<int32_t>(m_AnalyseData.size());
    m_LeftNum = std::max(0, m_LeftNum + nNew);
    cursor += nNew;
    m_nLeftPos = m_LeftNum;
    // 8. Ranges and indicators over the longer series; no redraw here.
    calIt();
    calZB2();
    // 9. More when the page was full and the window is still near the start.
    const int32_t nPage = (m_bqimvertmode || m_bheriflag || m_bcustomdragmsg) && m_custom
                              ? m_custom->m_nlock_fxtnum()
                              : m_PerReadNum;
    if (m_delegate != nullptr &&
        ((m_LeftNum < kWindowsAhead * m_DrawNum && nNew >= nPage && m_bdynaMode) ||
         WantsOlderBars()))
        m_delegate->getMoreFXTData();
}

void EQimFxtView::prepareData() {
    if (drawIndex >= 0 && static_cast<size_t>(drawIndex) < drawNumArray.size()) calData();
}

void EQimFxtView::calData() {
    const int32_t nHeld = static_cast<int32_t>(m_AnalyseData.size());
    if (nHeld - m_LeftNum > 0 && nHeld - m_LeftNum < m_DrawNum) {
        m_DrawNum = nHeld - m_LeftNum;
    } else if (m_DrawNum <= 0) {
        m_DrawNum = kDefaultSlots;
    }
    // The cross-hair window is not there yet, so it is never shown.
    cursor = m_LeftNum + m_DrawNum > m_ReadNum ? m_ReadNum - 1 : m_LeftNum + m_DrawNum - 1;
    SlotGeometry(true);
    m_rawdper = dPer;
}

void EQimFxtView::calDataEx() {
    SlotGeometry(true);
}

void EQimFxtView::calData2() {
    SlotGeometry(false);
}

bool EQimFxtView::calMiniData() {
    const float fSlot = dPer;
    if (fSlot * kBodyShare < 1) {
        m_dWidth = fSlot - 1;
        m_dDistance = 1;
    } else {
        m_dWidth = fSlot * kBodyShare;
        m_dDistance = fSlot * kGapShare;
    }
    if (m_DrawNum > kLineBars || m_dWidth < 0) m_dWidth = kLineBody;
    m_fklineoffset =
        m_frawlimit - (static_cast<float>(m_DrawNum - 1) * dPer +
                       static_cast<float>(kLineRect.origin.x) + 3 + 2 * Get5Rate(m_dWidth * 0.5F));
    m_bvertflag = true;
    return true;
}

float EQimFxtView::calPreNextData(bool bFewer) const {
    const int32_t nDivisor = bFewer ? m_DrawNum - 1 : m_DrawNum + 1;
    // One bar in view leaves no slot to divide by.
    if (nDivisor < 1) return 0;
    const float fRight = static_cast<float>(kLineRect.origin.x + kLineRect.size.width - 2);
    const float fWidth = fRight - 3 - static_cast<float>(kLineRect.origin.x);
    return fWidth / static_cast<float>(nDivisor);
}

void EQimFxtView::SlotGeometry(bool bCap) {
    const int32_t nSlots = m_DrawNum > 0 ? m_DrawNum : kDefaultSlots;
    const float fRight = static_cast<float>(kLineRect.origin.x + kLineRect.size.width - 2);
    dPer = (fRight - 3 - static_cast<float>(kLineRect.origin.x)) / static_cast<float>(nSlots);
    if (bCap && dPer > kMaxSlot) {
        dPer = kMaxSlot;
        m_dWidth = kMaxBody;
        m_dDistance = dPer * kGapShare;
    } else if (dPer * kBodyShare < 1) {
        m_dWidth = dPer - 1;
        m_dDistance = 1;
    } else {
        m_dWidth = dPer * kBodyShare;
        m_dDistance = dPer * kGapShare;
    }
    if (m_DrawNum > kLineBars || m_dWidth < 0) m_dWidth = kLineBody;
}

void EQimFxtView::ScheduleDisplay11() {
    if (m_displayTimer) m_displayTimer->Invalidate();
    const tk::TWeakRef<EQimFxtView> weak(this);
    m_displayTimer = tk::CRunLoop::Main().ScheduleTimer(kRedrawDelay, false, [weak](tk::CTimer&) {
        if (tk::TRef<EQimFxtView> p = weak.Get()) p->display11();
    });
}
