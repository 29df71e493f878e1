// Pane geometry of the intraday chart view: the rectangles of the price
// pane, the volume pane and the four further sub-panes, the bands above and
// between them, and the placing of an indicator value inside a pane.
#include <algorithm>
#include <cmath>

#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstShared.h"

namespace {

// Turns the view's current layout fields into pane rectangles and places indicator values inside
// them. GetZbRect is the centre: it takes the vertical gaps from GetNoffset1 and GetNoffset2 and
// the sub-pane count from GetFtNum, and gives an empty rectangle for a pane that is not shown. The
// edge and height helpers read that rectangle, as does getZBYPos, which turns the height found by
// getZBYPos2 into a y coordinate. Nothing is cached here, so sizes and mode flags must be set
// before a call.
constexpr int32_t kPaneCount = 6;
// A pane whose height is at most this is not shown.
constexpr float kShownHeight = 0.0001F;
// The caption row above every further sub-pane.
constexpr float kSubPaneCaption = 19.0F;
// Row units of the price pane and of every sub-pane.
constexpr float kPricePaneRows = 4.0F;
constexpr float kSubPaneRows = 2.0F;
// Room kept free at the top of a pane by the linear mappings.
constexpr float kPaneHeadroom = 8.0F;
// Rectangles this far apart on an axis still count as crossing.
constexpr double kCrossTolerance = 4.5;

// The value range (max, min) of pane k.
void PaneRange(const EQimZstView& v, int32_t nPane, float& fMax, float& fMin) {
    switch (nPane) {
        case 0:
            fMax = v.m_MaxZb_Top, fMin = v.m_MinZb_Top;
            break;
        case 1:
            fMax = v.m_MaxZb_Mid, fMin = v.m_MinZb_Mid;
            break;
        case 2:
            fMax = v.m_MaxZb, fMin = v.m_MinZb;
            break;
        case 3:
            fMax = v.m_MaxZb_f3, fMin = v.m_MinZb_f3;
            break;
        case 4:
            fMax = v.m_MaxZb_f4, fMin = v.m_MinZb_f4;
            break;
        // Pane 5 lands here, and so does any index outside 0 to 4.
        default:
            fMax = v.m_MaxZb_f5, fMin = v.m_MinZb_f5;
            break;
    }
}

// The edge cut to a whole number towards zero (in double: no edge is out of
// range).
double TruncEdge(double f) {
    return std::trunc(f);
}

bool AllFinite(const tk::CRect& r) {
    return std::isfinite(r.X()) && std::isfinite(r.Y()) && std::isfinite(r.Width()) &&
           std::isfinite(r.Height());
}

}  // namespace

// Gap between the title and the price pane. The tests run in order of priority, so m_bdpydflag
// overrides every other mode.
float EQimZstView::GetNoffset1() {
    if (m_bdpydflag) return m_posInfo ? m_posInfo->HQDPZSTSZ_Span1() : 0.0F;
    if (m_bsmallqimvertflag || m_bqimvertmode) return 5.0F;
    if (!m_bheriflag) return m_bbrkfmode ? 5.0F : 0.0F;
    if (m_bduorzst && zst::IsBrkf(*this)) return 5.0F;
    if (IsNoJhjjAndLayflag()) return 5.0F;
    // GetZbRect adds titleHeight again, so the price pane starts at 67 whatever the title's
    // height.
    return 67.0F - titleHeight;
}

// Gap between the price pane and the volume pane. Here m_bhideftflag is tested even before
// m_bdpydflag.
float EQimZstView::GetNoffset2() {
    if (m_bhideftflag) return 5.0F;
    if (m_bdpydflag) return m_posInfo ? m_posInfo->HQDPZSTSZ_Span2() : 0.0F;
    const float b = zst::IsBrkf(*this) ? 19.0F : 31.0F;
    if (m_bsmallqimvertflag) return m_bsmallxcmode ? 10.0F : b;
    if (m_bqimvertmode) return b;
    if (m_bheriflag) return 19.0F;
    return m_bbrkfmode ? 5.0F : 0.0F;
}

tk::CRect EQimZstView::GetZbRect(int32_t nPane) {
    if (nPane < 0 || nPane >= kPaneCount) return {};
    const float o1 = GetNoffset1();
    const float o2 = GetNoffset2();
    // The strip left of the chart takes m_fbaserate unit widths. It is added to x and taken from
    // w, so the right edge stays at viewWidth minus m_nrightblank.
    const float a = IsJhjjFlag() ? m_fbaserate * mySecWidth : 0.0F;
    const float x = static_cast<float>(m_nleftblank) + a;
    const float w =
        static_cast<float>(viewWidth) - m_nrightblank - static_cast<float>(m_nleftblank) - a;
    const float y0 = titleHeight + o1;

    if (m_bhideftflag) {
        if (nPane != 0) return {};
        return {x, y0, w, kPricePaneRows * perSecHeight};
    }

    const int32_t n = GetFtNum();
    if (nPane >= 2) {
        if (m_bsmallqimvertflag || !m_bqimvertmode) return {};
        if (m_babl2flag && !m_bexpandflag && !m_bduorzst) return {};
    }
    // In vertical mode a count of 0 hides the volume pane too; in the other modes pane 1 does not
    // depend on the count.
    if (!m_bsmallqimvertflag && m_bqimvertmode && nPane > n && nPane > 0) return {};

    float s = kSubPaneRows * perSecHeight;
    float c = kPricePaneRows * perSecHeight;
    if (m_bdpydflag && m_posInfo) {
        c = m_posInfo->HQDPZSTSZ_ChartHeight();
        s = m_posInfo->HQDPZSTSZ_IndexHeight();
    }
    if (nPane == 0) return {x, y0, w, c};

    const float y1 = titleHeight + c + o1 + o2;
    // A maximised pane takes the room of all n sub-panes and the captions between them: with n = 3
    // and s = 40 it is 3 * 40 + 19 * 2 = 158 high.
    if (m_bftmaxflag) {
        if (m_nftmaxindex != nPane) return {};
        const float t = m_bsmallqimvertflag ? s
                                            : static_cast<float>(n) * s +
                                                  kSubPaneCaption * static_cast<float>(n - 1);
        return {x, y1, w, t};
    }
    // With s = 40, pane 3 starts 2 * (40 + 19) = 118 below the volume pane's top.
    return {x, y1 + static_cast<float>(nPane - 1) * (s + kSubPaneCaption), w, s};
}

tk::CRect EQimZstView::GetZstZbRect(int32_t nPane) {
    return GetZbRect(nPane);
}

float EQimZstView::GetZtZbTop() {
    return static_cast<float>(GetZbRect(0).Y());
}

float EQimZstView::GetZtZbBottom() {
    const tk::CRect r = GetZbRect(0);
    return static_cast<float>(r.Y() + r.Height());
}

float EQimZstView::GetZtZbHeight() {
    return static_cast<float>(GetZbRect(0).Height());
}

float EQimZstView::GetZbTop() {
    return static_cast<float>(GetZbRect(1).Y());
}

float EQimZstView::GetZbBottom() {
    const tk::CRect r = GetZbRect(1);
    return static_cast<float>(r.Y() + r.Height());
}

// Takes the first shown sub-pane, because pane 1 is empty while another one is maximised.
float EQimZstView::GetZbHeight() {
    for (int32_t k = 1; k < kPaneCount; ++k) {
        const auto h = static_cast<float>(GetZbRect(k).Height());
        if (h > kShownHeight) return h;
    }
    return 0.0F;
}

int32_t EQimZstView::GetFtNum() {
    if (!m_custom) return 0;
    return m_bggflag ? m_custom->nftnum_ggzst() : m_custom->nftnum_zst();
}

// Gives the height above the pane's bottom, not a y coordinate. An invalid value gets the base, a
// quarter of the price pane or half of a sub-pane.
float EQimZstView::getZBYPos2(int32_t nMode, int32_t nPane, float fValue) {
    const auto h = static_cast<float>(GetZbRect(nPane).Height());
    if (!std::isfinite(h)) return 0.0F;
    const float base = (nPane == 0 ? 0.25F : 0.5F) * h;
    if (!FmlIsValid(fValue)) return base;
    float fMax = 0.0F;
    float fMin = 0.0F;
    PaneRange(*this, nPane, fMax, fMin);

    float e = 0.0F;
    switch (nMode) {
        case 3: {
            const float a =
                std::max(std::fabs(fMax) * 10000.0F, std::fabs(fMin) * 10000.0F) / 10000.0F;
            // A range of 0 on both sides has no scale: the value sits on the base.
            e = a != 0.0F ? (base - 2.0F) * fValue / a : base;
            break;
        }
        case 2:
            if (nPane == 0) {
                e = getYFromValue9(fValue, 1);
                return FmlIsValid(e) ? e : base;
            }
            // The minimum lies on the bottom and the maximum 8 below the top: with h = 88 and a
            // range of 10 to 30, the value 20 gives 80 * 10 / 20 = 40.
            e = fMax == fMin ? h - kPaneHeadroom
                             : (h - kPaneHeadroom) * (fValue - fMin) / (fMax - fMin);
            break;
        // The middle of the range lies on the base: with h = 88 in a sub-pane and a range of 10 to
        // 30, the value 30 gives 44 + 80 * 10 / 20 = 84.
        case 1:
            e = fMax == fMin
                    ? base
                    : base + (h - kPaneHeadroom) * (fValue - (fMax + fMin) / 2.0F) / (fMax - fMin);
            break;
        default:
            return 0.0F;
    }
    if (!std::isfinite(e)) return base;
    // Only the upper side is capped; a negative height goes back to the caller, and getZBYPos
    // limits it.
    if (e >= h) e = h - 1.0F;
    return e;
}

float EQimZstView::getZBYPos(int32_t nMode, int32_t nPane, float fValue) {
    const tk::CRect r = GetZbRect(nPane);
    const auto h = static_cast<float>(r.Height());
    float e = getZBYPos2(nMode, nPane, fValue);
    if (e < 0.5F || e > h - 0.5F) {
        // With this setting a price pane value beyond the edge is reported as invalid instead of
        // being drawn along the edge.
        if (nPane == 0 && m_custom && m_custom->bnoyxztzb() != 0) return FmlInvalidValue();
        // The inner max keeps the upper bound from falling below 0.5 in an empty pane, as
        // std::clamp needs ordered bounds.
        e = std::clamp(e, 0.5F, std::max(0.5F, h - 0.5F));
    }
    const float y = static_cast<float>(r.Y() + r.Height()) - e;
    return std::isfinite(y) ? y : FmlInvalidValue();
}

float EQimZstView::GetZbValue(const zb_Unit& unit, int32_t nLine) {
    return unit.GetValue(nLine + 1);
}

bool EQimZstView::IsNanZb(const zb_Unit& unit, int32_t nLine) {
    return !FmlIsValid(GetZbValue(unit, nLine));
}

// The edges are whole numbers after the cut, so a gap of 4 still crosses and a gap of 5 does not.
bool EQimZstView::IsRectCross(const tk::CRect& rect1, const tk::CRect& rect2) {
    if (!AllFinite(rect1) || !AllFinite(rect2)) return false;
    const double l = TruncEdge(std::max(rect1.X(), rect2.X()));
    const double r = TruncEdge(std::min(rect1.X() + rect1.Width(), rect2.X() + rect2.Width()));
    const double u = TruncEdge(std::max(rect1.Y(), rect2.Y()));
    const double d = TruncEdge(std::min(rect1.Y() + rect1.Height(), rect2.Y() + rect2.Height()));
    return !(l > r + kCrossTolerance || u > d + kCrossTolerance);
}
