// Trade marks of the intraday chart: the user's own deals in the shown
// security on the shown day, one mark per minute with deals (buy, sell or
// both) standing off the price line on a connector, and the holding cost as
// a dashed line. The deals come from the tree that the trade side registers
// with the hub under "qimHqggJyBsData" (the settings object copies it at
// every paint):
//   account → "<setcode>-<code>" → "cccbj": cost price,
//                                  "<yyyymmdd>": [{"time", "mmfx", "cjjg", "cjsl"}]
// "time" is the minute of the day, "mmfx" 0 buy and 1 sell, "cjjg" the deal
// price and "cjsl" the quantity. The layer is off (m_bmainzstflag) until the
// view's owner turns it on.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "base/clib/DateTime.h"
#include "platform/ui/RunLoop.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDeals.h"
#include "ui/intraday/ZstMarkerGeometry.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/widgets/DrawHelpers.h"

namespace {

constexpr double kMarkMinPaneHeight = 0.0001;
constexpr float kMarkMinPrice = 0.00001F;
// A deal at the minute's own price, within this, takes the side of the
// minute's move.
constexpr float kSamePrice = 0.0001F;
constexpr double kMarkDotRadius = 2;
// The last-resort place lies this far off the point; the searches start
// kMarkStep off it and move by at least kMarkStep.
constexpr double kFirstOffset = 10;
constexpr double kMarkStep = 5;
constexpr double kMarkPaneMargin = 2;
// Price and average points count this far around themselves, and points
// this far beside a candidate are looked at.
constexpr float kLineSpan = 4;
constexpr double kMarkLineReach = 4;
constexpr double kCostDash = 5;

using CMinuteDeals = CDealSum;

// The deals of one minute.
CMinuteDeals SumDeals(const platform::CValue* pDeals, int16_t nMinute) {
    CMinuteDeals sum;
    if (pDeals == nullptr || !pDeals->IsArray()) return sum;
    for (const platform::CValue& deal : pDeals->Elements()) {
        if (!deal.IsDictionary()) continue;
        if (static_cast<int16_t>(DealInt(deal.Find("time"))) != nMinute) continue;
        sum.Add(deal);
    }
    return sum;
}

struct CMarkKind {
    const char* image;
    ColourInfo::ColourId colour;
};

CMarkKind KindOf(const CMinuteDeals& deals) {
    if (deals.bBuy && deals.bSell) return {"btn_jy_t", ColourInfo::kColour_GGKEX_TColor};
    if (deals.bBuy) return {"btn_jy_b", ColourInfo::kColour_GGKEX_BColor};
    return {"btn_jy_s", ColourInfo::kColour_GGKEX_SColor};
}

// True when the mark goes below the line first: sellers paid more than
// buyers, or the deals lie under the line (a deal at the line's own price
// follows the minute's move).
bool BelowFirst(const CMinuteDeals& deals, float p, float fPrev) {
    if (deals.bBuy && deals.bSell) return deals.SellAverage() > deals.BuyAverage();
    const float a = deals.bBuy ? deals.BuyAverage() : deals.SellAverage();
    if (std::fabs(a - p) < kSamePrice) return p < fPrev;
    return p > a;
}

// The layout of one paint's marks: each mark's left edge is fixed and its
// top moves off the line and off the marks placed before it.
class CMarkPlacer {
public:
    CMarkPlacer(EQimZstView& v, const CZstMarkerGeometry& geo, const tk::CRect& pane)
        : m_v(v), m_geo(geo), m_pane(pane) {}

    // The mark's top.
    double Place(double x, double y, double w, double h, bool bBelow) {
        const double left = x - w / 2;
        for (bool bMarks : {true, false}) {
            // The line-only stage runs only when there are marks to ignore.
            if (!bMarks && m_placed.empty()) break;
            std::optional<double> top;
            if (bBelow) {
                top = Down(left, y, w, h, bMarks, false);
                if (!top) top = Up(left, y, w, h, bMarks, false);
            } else {
                top = Up(left, y, w, h, bMarks, true);
                if (!top) top = Down(left, y, w, h, bMarks, true);
            }
            if (top) {
                m_placed.emplace_back(left, *top, w, h);
                return *top;
            }
        }
        // Last resort: the first side's place held inside the pane; later
        // marks may cover it.
        const double py = m_pane.Y(), ph = m_pane.Height();
        double top = bBelow ? y + kFirstOffset : y - kFirstOffset - h;
        if (top < py + kMarkPaneMargin) top = py + kMarkPaneMargin;
        if (top > py + ph - kMarkPaneMargin - h) top = py + ph - kMarkPaneMargin - h;
        return top;
    }

private:
    // Downward search. As first choice V is the candidate's top; as second
    // choice (after the upward first choice failed) it is its bottom.
    std::optional<double> Down(double left, double y, double w, double h, bool bMarks,
                               bool bSecond) const {
        const double bottom = m_pane.Y() + m_pane.Height() - kMarkPaneMargin;
        double V = y + kMarkStep;
        for (;;) {
            const double top = bSecond ? V - h : V;
            if (top + h > bottom) return std::nullopt;
            const tk::CRect C(left, top, w, h);
            double next = V;
            if (const tk::CRect* r = bMarks ? MarkHit(C) : nullptr) {
                next = std::max(V, r->Y() + r->Height()) + kMarkStep;
            } else if (std::optional<double> yy = LineHit(C)) {
                next = std::max(V, *yy + kLineSpan) + kMarkStep;
            } else {
                return top;
            }
            if (!(next > V)) return std::nullopt;
            V = next;
        }
    }

    // Upward search; V is the candidate's bottom. As first choice a mark at
    // the pane's left edge does not go up.
    std::optional<double> Up(double left, double y, double w, double h, bool bMarks,
                             bool bFirst) const {
        const double px = m_pane.X(), py = m_pane.Y();
        double V = y - kMarkStep;
        for (;;) {
            const double top = V - h;
            if (top < py + kMarkPaneMargin) return std::nullopt;
            if (bFirst && left < px + kMarkPaneMargin) return std::nullopt;
            const tk::CRect C(left, top, w, h);
            double next = V;
            if (const tk::CRect* r = bMarks ? MarkHit(C) : nullptr) {
                next = std::min(V, r->Y()) - kMarkStep;
            } else if (std::optional<double> yy = LineHit(C)) {
                next = std::min(V, *yy - kLineSpan) - kMarkStep;
            } else {
                return top;
            }
            if (!(next < V)) return std::nullopt;
            V = next;
        }
    }

    const tk::CRect* MarkHit(const tk::CRect& C) const {
        for (const tk::CRect& r : m_placed) {
            if (m_v.IsRectCross(C, r)) return &r;
        }
        return nullptr;
    }

    // The first price or average point near C: its y.
    std::optional<double> LineHit(const tk::CRect& C) const {
        const std::vector<Minute_Unit>& minutes = m_v.m_MinuteData;
        for (size_t k = 0; k < minutes.size(); ++k) {
            const float p = minutes[k].now;
            if (p < kMarkMinPrice) continue;
            const float xk = m_geo.X(static_cast<int32_t>(k));
            const float yk = m_geo.Y(p);
            if (!CZstMarkerGeometry::IsValid(xk, yk)) return std::nullopt;
            if (xk < C.X() - kMarkLineReach) continue;
            if (xk > C.X() + C.Width() + kMarkLineReach) return std::nullopt;
            if (m_v.IsPtInRect2(tk::CPoint{xk, yk}, C, kLineSpan)) return yk;
            const float ya = m_geo.Y(minutes[k].average);
            if (!CZstMarkerGeometry::IsValid(xk, ya)) return std::nullopt;
            if (m_v.IsPtInRect2(tk::CPoint{xk, ya}, C, kLineSpan)) return ya;
        }
        return std::nullopt;
    }

    EQimZstView& m_v;
    const CZstMarkerGeometry& m_geo;
    tk::CRect m_pane;
    std::vector<tk::CRect> m_placed;
};

int32_t Today() {
    return clibTimeToDate(static_cast<time_t>(tk::CRunLoop::Main().Clock().WallSeconds()));
}

}  // namespace

void EQimZstView::drawJyBsIcon(tk::IDrawContext& ctx) {
    if (m_bduorzst || !m_bmainzstflag) return;
    if (!m_custom->m_bjymm_fsbst() && !m_custom->m_bjymm_cbx()) return;
    m_custom->OnAnalyLsjy(m_SDKDelegate);
    const tk::CRect pane = GetZbRect(0);
    if (pane.Height() <= kMarkMinPaneHeight || !currInfo) return;
    const platform::CValue& tree = m_custom->m_lsjydict();
    const platform::CValue* pRecord = FindDealRecord(tree, m_SDKDelegate, *currInfo);
    if (pRecord == nullptr) return;
    ctx.SetShouldAntialias(true);

    const float fCost = DealFloat(pRecord->Find("cccbj"));
    const bool bCostLine = m_dMinPrice <= fCost && fCost <= m_dMaxPrice;
    const int32_t nDay = ndate != 0 ? ndate : Today();
    const platform::CValue* pDeals = pRecord->Find(std::to_string(nDay));

    const CZstMarkerGeometry geo(*this);
    CMarkPlacer placer(*this, geo, pane);
    for (size_t i = 0; i < m_MinuteData.size() && m_custom->m_bjymm_fsbst(); ++i) {
        const Minute_Unit& m = m_MinuteData[i];
        const Minute_Unit& prev = m_MinuteData[i == 0 ? 0 : i - 1];
        const float y = geo.Y(m.now);
        const float x = geo.X(static_cast<int32_t>(i));
        if (!CZstMarkerGeometry::IsValid(x, y)) continue;
        const CMinuteDeals deals = SumDeals(pDeals, m.minute);
        if (!deals.bBuy && !deals.bSell) continue;

        const CMarkKind kind = KindOf(deals);
        const tk::TRef<tk::CImage> pImage =
            m_SDKDelegate ? m_SDKDelegate->GetQimSkinImg2("QimCore", kind.image) : nullptr;
        const tk::CSize size = pImage ? pImage->Size() : tk::CSize();
        const double w = size.width, h = size.height;
        const double top = placer.Place(x, y, w, h, BelowFirst(deals, m.now, prev.now));

        const tk::CColor colour =
            m_ColourInfo ? m_ColourInfo->GetColour(kind.colour).value_or(tk::CColor::Black())
                         : tk::CColor::Black();
        ctx.SetFillColor(colour);
        ctx.SetStrokeColor(colour);
        ctx.BeginPath();
        ctx.AddArc(x, y, kMarkDotRadius, 0, 2 * std::numbers::pi, false);
        ctx.FillPath();
        ctx.SetLineWidth(1);
        const double yEnd = top > y ? top : top + h;
        ctx.BeginPath();
        if (ContextMoveToPointIfValid(ctx, x, y)) ContextAddLineToPointIfValid(ctx, x, yEnd);
        ctx.StrokePath();
        if (pImage) ctx.DrawImage(*pImage, tk::CRect(x - w / 2, top, w, h));
    }

    if (!bCostLine || m_bhisflag || m_bqimvertmode_hisflag) return;
    const float yc = getYFromValue(fCost, 1);
    ctx.SetStrokeColor(m_ColourInfo ? m_ColourInfo->GGKEX_CbxColor().value_or(tk::CColor::Black())
                                    : tk::CColor::Black());
    const double dash[] = {kCostDash};
    ctx.SetLineDash(0, dash, 1);
    ctx.BeginPath();
    if (ContextMoveToPointIfValid(ctx, m_nleftblank + 1 + geo.Strip(), yc))
        ContextAddLineToPointIfValid(ctx, viewWidth - m_nrightblank, yc);
    ctx.StrokePath();
    ctx.SetLineDash(0, nullptr, 0);
}
