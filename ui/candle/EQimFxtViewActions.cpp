// Small actions of the chart view: the cross-hair window's questions, the
// full-screen switch, dismissing a pop-up, the extra periods and the
// queries the chip view and the drawing code read.
#include <algorithm>
#include <cstdlib>

#include "platform/ThreadCheck.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

// Multiple given to m_nmulnum for entry 1 of the extra periods, next to the N-minute period; the
// custom entries read theirs from m_fzvaluearr instead.
constexpr int32_t kFzHourMultiple = 120;

}  // namespace

// ---------------------------------------------------------------------------
// crossdelegate (OnHisZst and GetPeriod are the function labels')

void EQimFxtView::OnHideHisZst() {
    if (m_bqimvertmode && m_delegate2 != nullptr) m_delegate2->HideHisZst();
}

// Hides both history views in one go, and only in the vertical layout. OnSelFz calls it before the
// period changes.
void EQimFxtView::HideHisViews() {
    if (!m_bqimvertmode) return;
    if (m_delegate2 != nullptr) m_delegate2->HideHisZst();
    if (m_fxtHisviewDelegate != nullptr) m_fxtHisviewDelegate->ShowFxtHisView(false);
}

// ---------------------------------------------------------------------------
// Full screen and the click catcher.

void EQimFxtView::OnFullScreen() {
    TK_CHECK_MAIN_THREAD();
    // The container's handler may release the view.
    const tk::TRef<EQimFxtView> keep(this);
    EQimCrossView* pCross = CrossView();
    if (pCross != nullptr && pCross->showFlag) {
        // The history window is closed while showFlag is still set. The tracking area is then
        // taken off the view before its reference is dropped, and refreshShow comes last so that
        // it sees the cleared flag.
        pCross->CloseHisZst();
        pCross->showFlag = false;
        if (m_trackingArea) {
            RemoveTrackingArea(m_trackingArea.get());
            m_trackingArea = nullptr;
        }
        pCross->refreshShow();
    }
    // Comes last because the handler may let go of the view; keep holds it until the method
    // returns.
    if (m_delegate != nullptr) m_delegate->OnFxtSingleClick();
}

// ---------------------------------------------------------------------------
// The extra periods.

void EQimFxtView::OnSelFz(int32_t n) {
    TK_CHECK_MAIN_THREAD();
    // An open drop-down is closed first, whatever n is, so a negative n does nothing but close it.
    if (isOpened) {
        OnClickFz();
        OnClickAlpha();
    }
    // An entry the lists do not hold changes no period.
    if (n < 0) return;
    const auto i = static_cast<size_t>(n);
    // Entries 0 to 3 are fixed by the switch and need no list. From 4 on, all three lists must
    // hold the entry, which keeps the At(i) calls in range: with four entries each, n = 4 is
    // unknown.
    const bool bKnown =
        n <= 3 || (i < m_fzarr.Count() && i < m_fzhtmlarr.Count() && i < m_fzvaluearr.Count());
    m_btouching = false;
    ResetDrawNum();
    moveFlag = false;
    if (EQimCrossView* pCross = CrossView()) pCross->showFlag = false;
    HideHisViews();
    // An unknown entry gets this far, so the touch, the cross-hair flag and the history views are
    // reset, but the period, its label and the delegate are left alone.
    if (!bKnown) return;
    switch (n) {
        case 0:
            periodIndex = static_cast<int32_t>(EFxtPeriod::k1Min);
            break;
        case 1:
            periodIndex = static_cast<int32_t>(EFxtPeriod::kNMin);
            m_nmulnum = kFzHourMultiple;
            break;
        case 2:
            periodIndex = static_cast<int32_t>(EFxtPeriod::kQuarter);
            break;
        case 3:
            periodIndex = static_cast<int32_t>(EFxtPeriod::kYear);
            break;
        default: {
            const std::string& html = m_fzhtmlarr.At(i).AsText();
            const auto nMul = static_cast<int32_t>(std::atoi(m_fzvaluearr.At(i).AsText().c_str()));
            // The key picks the unit and the value list the multiple: LAB_FXT_CUSTOM_DAY with "45"
            // gives kNDay and m_nmulnum 45.
            if (html == "LAB_FXT_CUSTOM_MINUTE") {
                periodIndex = static_cast<int32_t>(EFxtPeriod::kNMin);
                m_nmulnum = nMul;
            } else if (html == "LAB_FXT_CUSTOM_DAY") {
                periodIndex = static_cast<int32_t>(EFxtPeriod::kNDay);
                m_nmulnum = nMul;
            }
            break;
        }
    }
    // The count is tested again because entries 0 to 3 are accepted even when the lists are empty.
    if (m_zqlabel && i < m_fzarr.Count()) m_zqlabel->setText(m_fzarr.At(i).AsText());
    m_ReadNum = 0;
    // Told last, once the period, its multiple and the label are in place.
    if (myDelegate != nullptr) myDelegate->changeFXTPara();
}

float EQimFxtView::GetPriceUnit(int32_t nDecimals) {
    static constexpr float kUnits[] = {1.0F, 0.1F, 0.01F, 0.001F, 0.0001F, 0.00001F};
    // Outside the table's 0 to 5 decimals the unit falls back to 0.01: 3 gives 0.001, but 7 gives
    // 0.01.
    if (nDecimals < 0 || nDecimals > 5) return 0.01F;
    return kUnits[nDecimals];
}
