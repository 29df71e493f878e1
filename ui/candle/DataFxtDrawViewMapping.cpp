// The drawing view's value-to-position mappings: prices and volumes of the
// price pane, indicator values of every pane by mapping mode.
#include <algorithm>
#include <cmath>
#include <limits>

#include "formula/FormulaTypes.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/config/CustomSetting.h"

namespace {

// Turns prices, volumes and indicator values into positions, either as a screen y or as a height
// above a pane's bottom edge, so a caller has to know which one it gets. getYPos2 passes price
// sections on to getYPos4, which falls back on getYPos for the common price scale. For indicators,
// getZBYPos2 picks the value range and the mapping mode and gives a height, which getZBYPos limits
// to the pane and turns into a screen y. The scales are read from m_pparent at the call, so they
// must be set before a value is mapped.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

float DataFxtDrawViewEx::getYPos(float fValue, int32_t nSecNum) const {
    if (!FxtIsValid(fValue)) return kNaN;
    if (m_pparent == nullptr) return 0;
    const EQimFxtView& o = *m_pparent;
    // A price section gives a screen y: with the bottom at 300, a least price of 10 and 50 units
    // per price, 12 lies at 300 - 2 * 50 = 200. The volume result below is a height instead.
    if (nSecNum > 0) return Bottom(o.kLineRect) - (fValue - o.m_MinPrice) * o.m_PricePerUnit;
    if (o.m_MaxVol == 0) return 0;
    return o.GetZbHeight() * fValue / o.m_MaxVol;
}

float DataFxtDrawViewEx::getYPos4(float fValue, int32_t nSecNum, float fHeight, float fMax) const {
    if (!FxtIsValid(fValue) || !FxtIsValid(fMax)) return kNaN;
    if (nSecNum <= 0) return fMax <= 0.0001F ? 0 : fValue / fMax * fHeight;
    // This scale starts at zero instead of m_MinPrice: with a bottom of 300, a height of 200 and a
    // top price of 20, the value 5 lies at 250.
    if (m_pparent != nullptr && m_custom && m_custom->bnoyxztzb() != 0) {
        const tk::CRect& r = m_pparent->kLineRect;
        return Bottom(r) - static_cast<float>(r.size.height) * fValue / m_pparent->m_MaxPrice;
    }
    return getYPos(fValue, nSecNum);
}

float DataFxtDrawViewEx::getYPos2(float fValue, int32_t nSecNum, float fHeight) const {
    const float fMax = m_pparent != nullptr ? m_pparent->m_MaxVol : 0;
    if (!FxtIsValid(fValue) || !FxtIsValid(fMax)) return kNaN;
    if (nSecNum <= 0) return fMax == 0 ? 0 : fValue / fMax * fHeight;
    return getYPos4(fValue, nSecNum, fHeight, fMax);
}

tk::CRect DataFxtDrawViewEx::PaneRect(int32_t nPane) const {
    if (m_pparent == nullptr) return {};
    const EQimFxtView& o = *m_pparent;
    switch (nPane) {
        case 0:
            return o.kLineRect;
        case 1:
            return o.volRect;
        case 2:
            return o.zbRect;
        case 3:
            return o.zbf3Rect;
        case 4:
            return o.zbf4Rect;
        case 5:
            return o.zbf5Rect;
        default:
            return {};
    }
}

float DataFxtDrawViewEx::PaneHeight(int32_t nPane) const {
    float h = static_cast<float>(PaneRect(nPane).size.height);
    // The height loses the title strip but PaneRect keeps it, so getZBYPos still measures from the
    // full rectangle's bottom. Reading the flags needs m_pparent, which both callers here test
    // first.
    if (nPane >= 2 && nPane <= 5 && !m_pparent->m_bdynaMode && m_pparent->m_btwomode)
        h -= m_pparent->titleHeight;
    return h;
}

float DataFxtDrawViewEx::getZBYPos2(float fValue, int32_t nMode, int32_t nIndex,
                                    int32_t nPane) const {
    if (m_pparent == nullptr) return 0;
    const EQimFxtView& o = *m_pparent;
    const float H = PaneHeight(nPane);
    const float half = 0.5F * H;
    if (!FxtIsValid(fValue)) return half;
    float fMax = o.m_MaxZb, fMin = o.m_MinZb;
    if (nPane == 1 && nIndex == o.m_nmidzbindex) {
        fMax = o.m_MaxZb_mid;
        fMin = o.m_MinZb_mid;
    } else if (nPane == 0 && nIndex == o.m_ntopzbindex) {
        fMax = o.m_MaxZb_top;
        fMin = o.m_MinZb_top;
    } else if (nPane == 3 && nIndex == o.m_nf3zbindex) {
        fMax = o.m_MaxZb_f3;
        fMin = o.m_MinZb_f3;
    } else if (nPane == 4 && nIndex == o.m_nf4zbindex) {
        fMax = o.m_MaxZb_f4;
        fMin = o.m_MinZb_f4;
    } else if (nPane == 5 && nIndex == o.m_nf5zbindex) {
        fMax = o.m_MaxZb_f5;
        fMin = o.m_MinZb_f5;
    }
    const float range = fMax - fMin;
    if (fMax == fMin && fMin == fValue) return 2.0F;
    if (nPane == 0 && nIndex == o.m_ntopzbindex) {
        const tag_INDEXINFO* pFormula = Formula(nIndex);
        if (pFormula != nullptr && (pFormula->nDrawMode == 1 || pFormula->nDrawMode == 512)) {
            if (m_custom && m_custom->bnoyxztzb() != 0) {
                const float span = o.m_MaxPrice - o.m_MinPrice;
                // A flat price scale has no position but its middle.
                if (span == 0) return half;
                return H * (fValue - o.m_MinPrice) / span;
            }
            // The same distance from the bottom as in getYPos, which keeps a price-like indicator
            // in line with the candles.
            return (fValue - o.m_MinPrice) * o.m_PricePerUnit;
        }
        nMode = 1;
    }
    switch (nMode) {
        case 1: {
            if (range == 0) return half;
            const float mid = (fMax + fMin) / 2;
            // The height of value zero. With H 108 and a range of -10 to 30, mid is 10 and base is
            // 54 - 100 * 10 / 40 = 29; 30 then lies at 104 and -10 at 4, a margin of 4 on both
            // sides.
            const float base =
                mid < 0 ? half + (H - 8) * (-mid) / range : half - std::fabs((H - 8) * mid / range);
            if (fValue == 0) return base;
            if (fValue > 0) return base + (H - 8) * fValue / range;
            return base - std::fabs((H - 8) * (-fValue) / range);
        }
        case 2:
            if (range == 0) return H - 8;
            return (fValue - fMin) / range * (H - 8);
        case 3: {
            const float M = std::max(1.0F, half - 2);
            // Worked in double because a large float times 10000 would overflow to infinity.
            const double a = std::fabs(static_cast<double>(fMax)) * 10000;
            const double b = std::fabs(static_cast<double>(fMin)) * 10000;
            const double m = std::max(a, b) / 10000;
            if (!(m > 0)) return 0;
            const float v = static_cast<float>(M * fValue / m);
            // A signed offset, not a height: negative values give negative results, which
            // getZBYPos would raise to 0.5.
            return std::clamp(v, -M, M);
        }
        default:
            return 0;
    }
}

float DataFxtDrawViewEx::getZBYPos(float fValue, int32_t nMode, int32_t nIndex,
                                   int32_t nPane) const {
    if (m_pparent == nullptr) return 0;
    float h = getZBYPos2(fValue, nMode, nIndex, nPane);
    const float H = PaneHeight(nPane);
    const float bottom = Bottom(PaneRect(nPane));
    if (h < 0.5F || h > H - 0.5F) {
        // With this setting a value outside the price pane is dropped instead of being pinned to
        // its edge.
        if (nPane == 0 && m_custom && m_custom->bnoyxztzb() != 0) return FxtInvalidValue();
        h = std::max(0.5F, std::min(h, H - 0.5F));
    }
    return bottom - h;
}
