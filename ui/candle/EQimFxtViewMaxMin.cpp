// The marks of the highest high and the lowest low in view: two labels
// (tags 23 and 24) above and below their bars inside the price pane. They
// are texts only; nothing is stroked for them.
#include <algorithm>

#include "formula/FormulaTypes.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/quote/hub/QimCoreWire.h"

namespace {

// Places the two price labels from m_MaxIndex and m_MinIndex, which are indexes into all bars and
// not slots of the window. drawMaxMinPrice hides both labels when there are no bars or a top
// formula replaces the candles, and otherwise turns bar and price into a position kept inside the
// price pane. The two chip getters read the same indexes and return the invalid value when an
// index fits no bar.
constexpr float kMarkWidth = 80;
constexpr float kHighLowGap = 6;
constexpr float kMarkLead = 15;
constexpr int32_t kCandlesReplaced = 512;

bool InBars(const EQimFxtView& v, int32_t n) {
    return n >= 0 && static_cast<size_t>(n) < v.m_AnalyseData.size();
}

}  // namespace

float EQimFxtView::GetMaxPrice_chip() const {
    return InBars(*this, m_MaxIndex) ? m_AnalyseData[static_cast<size_t>(m_MaxIndex)].highp
                                     : FxtInvalidValue();
}

float EQimFxtView::GetMinPrice_chip() const {
    return InBars(*this, m_MinIndex) ? m_AnalyseData[static_cast<size_t>(m_MinIndex)].lowp
                                     : FxtInvalidValue();
}

void EQimFxtView::drawMaxMinPrice() {
    auto* pHigh = dynamic_cast<NSLabelEx*>(ViewWithTag(kTagHigh));
    auto* pLow = dynamic_cast<NSLabelEx*>(ViewWithTag(kTagLow));
    auto hide = [&] {
        // No stale marks over a chart without bars or without candles.
        for (NSLabelEx* p : {pHigh, pLow})
            if (p != nullptr) p->setAlpha(0);
    };
    if (m_AnalyseData.empty()) {
        hide();
        return;
    }
    // The formula is looked up only while the top indicator is switched on and one is chosen, -1
    // meaning none.
    if (m_bshowtopzbflag && m_ntopzbindex != -1) {
        const tag_INDEXINFO* pFormula = PaneFormula(static_cast<int32_t>(EFxtPane::kTop));
        if (pFormula != nullptr && pFormula->nDrawMode == kCandlesReplaced) {
            hide();
            return;
        }
    }
    const int32_t d = HubDecimals(currInfo.dataPreMac);
    const float L = static_cast<float>(kLineRect.origin.x);
    const float T = static_cast<float>(kLineRect.origin.y);
    const float H = static_cast<float>(kLineRect.size.height);
    const float W = static_cast<float>(kLineRect.size.width);
    auto xOf = [&](int32_t n) {
        const float xc = L + Get5Rate(m_dWidth * 0.5F) + static_cast<float>(n - m_LeftNum) * dPer;
        // The label starts 15 left of the bar's centre but must end inside the pane: with L 0 and
        // W 600 it starts at 519 at the latest. The left limit is applied last and so wins in a
        // pane narrower than a label.
        float x = std::min(xc - kMarkLead, L + W - kMarkWidth - 1);
        return std::max(x, L + 1);
    };
    // m_MinPrice lies on the pane's bottom edge, and higher prices give smaller y values.
    auto yOf = [&](float fPrice) { return T + H - (fPrice - m_MinPrice) * m_PricePerUnit; };
    if (pHigh != nullptr && InBars(*this, m_MaxIndex)) {
        const Analyse_Unit& b = m_AnalyseData[static_cast<size_t>(m_MaxIndex)];
        // The label sits 6 above the high and is pushed down at the top edge. With T 0, a label
        // height of 15 and the high at y 10, it would start at -11 and is put at 0, over the
        // candle.
        const float y = std::max(T, yOf(b.highp) - dateHeight - kHighLowGap);
        pHigh->SetFrame(tk::CRect(xOf(m_MaxIndex), y, kMarkWidth, dateHeight));
        pHigh->setText(HubPriceText(b.highp, d));
        pHigh->setAlpha(1);
    }
    if (pLow != nullptr && InBars(*this, m_MinIndex)) {
        const Analyse_Unit& b = m_AnalyseData[static_cast<size_t>(m_MinIndex)];
        // The mirror case: 6 below the low, but never so far down that the label leaves the pane.
        const float y = std::min(T + H - dateHeight, yOf(b.lowp) + kHighLowGap);
        pLow->SetFrame(tk::CRect(xOf(m_MinIndex), y, kMarkWidth, dateHeight));
        pLow->setText(HubPriceText(b.lowp, d));
        pLow->setAlpha(1);
    }
}
