// Signal markers of the intraday chart: each signal that showPzxh handed the
// view gets a dot on the price line at its minute, a connector and a small
// filled box with its name. Boxes keep clear of each other and of the price
// line, the first signal trying above the line first, the next below, and so
// on. Everything lives for one paint; nothing is stored for clicks.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstMarkerGeometry.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/DrawHelpers.h"

namespace {

constexpr double kMinPaneHeight = 0.0001;
constexpr float kMinPrice = 0.00001F;
constexpr double kDotRadius = 3.5;
// Gap between the point and a box's first try, and each further step.
constexpr double kStep = 5;
// Boxes keep this far inside the pane.
constexpr double kPaneMargin = 2;
// Padding of the name inside its box, on each axis together.
constexpr double kBoxPadding = 4;
// How near a candidate box may come to the price line's points (x range),
// and how far points of minutes with a signal and of other minutes reach.
constexpr double kLineReach = 4;
constexpr float kSignalSpan = 4;
constexpr float kPlainSpan = 1;
// The toolkit draws one device pixel per point.
constexpr double kScreenScale = 1;

// The minute as the host's clock number: 785 → 1305; night minutes past
// midnight keep counting hours (1530 → 2530).
int32_t ClockNumber(int16_t nMinute) {
    char text[32];
    std::snprintf(text, sizeof text, "%02i%02i", nMinute / 60, nMinute % 60);
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

// The integer part of a flag value, as the lowest 8 bits of a switch.
bool FlagOn(double fValue) {
    if (!std::isfinite(fValue) || std::fabs(fValue) >= 2147483648.0) return false;
    return (static_cast<int64_t>(fValue) & 0xFF) != 0;
}

// Vertical offset that puts a name's glyphs on device pixels.
double PixelOffset(double fScale) {
    double t = 1.0 / fScale;
    if (t > 0.5) t = 0.5;
    const auto n = static_cast<int64_t>(t * fScale);
    if (n % 2 == 0) return 0;
    return fScale == 2 ? 0.25 : 0.5;
}

struct CPendingBox {
    tk::CColor colour;
    std::string name;
    tk::CRect rect;
};

// The placing of one signal's box, over the boxes placed so far.
class CBoxPlacer {
public:
    CBoxPlacer(EQimZstView& v, const CZstMarkerGeometry& geo, const tk::CRect& pane)
        : m_v(v), m_geo(geo), m_pane(pane) {}

    // The box's rectangle, entered into the placed list; none when no pass
    // finds room.
    std::optional<tk::CRect> Place(double x, double y, double tw, double th, bool bAboveFirst) {
        const bool order[2] = {bAboveFirst, !bAboveFirst};
        for (bool bUp : order) {
            for (int nPass = 1; nPass <= 2; ++nPass) {
                if (std::optional<tk::CRect> box = Search(x, y, tw, th, bUp, nPass)) {
                    m_placed.push_back(*box);
                    return box;
                }
            }
        }
        return std::nullopt;
    }

private:
    // One pass of the upward or downward search; V is the box's bottom edge.
    std::optional<tk::CRect> Search(double x, double y, double tw, double th, bool bUp,
                                    int nPass) const {
        const double px = m_pane.X(), py = m_pane.Y();
        const double pw = m_pane.Width(), ph = m_pane.Height();
        double left = x;
        if (nPass == 1) {
            if (x + tw > px + pw) left = x - tw;
        } else {
            left = x - tw;
            if (left < px + kPaneMargin) return std::nullopt;
        }
        double V = bUp ? y - kStep : y + kStep;
        for (;;) {
            if (bUp ? V - th < py + kPaneMargin : V > py + ph - kPaneMargin) return std::nullopt;
            const tk::CRect C(left, V - th, tw, th);
            double next = V;
            if (const tk::CRect* r = BoxHit(C)) {
                next =
                    bUp ? std::min(V, r->Y()) - kStep : std::max(V, r->Y() + r->Height()) + kStep;
            } else if (std::optional<std::pair<double, double>> hit = LineHit(C)) {
                const auto [yj, span] = *hit;
                next = bUp ? std::min(V, yj - span) - kStep : std::max(V, yj + span) + kStep;
            } else {
                return C;
            }
            // A step too small to move at this magnitude would never end.
            if (bUp ? !(next < V) : !(next > V)) return std::nullopt;
            V = next;
        }
    }

    const tk::CRect* BoxHit(const tk::CRect& C) const {
        for (const tk::CRect& r : m_placed) {
            if (m_v.IsRectCross(C, r)) return &r;
        }
        return nullptr;
    }

    // The first price-line point near C: its y and its span.
    std::optional<std::pair<double, double>> LineHit(const tk::CRect& C) const {
        const std::vector<Minute_Unit>& minutes = m_v.m_MinuteData;
        for (size_t j = 0; j < minutes.size(); ++j) {
            const float p = minutes[j].now;
            if (p < kMinPrice) continue;
            const float xj = m_geo.X(static_cast<int32_t>(j));
            const float yj = m_geo.Y(p);
            if (!CZstMarkerGeometry::IsValid(xj, yj)) return std::nullopt;
            if (xj < C.X() - kLineReach) continue;
            if (xj > C.X() + C.Width() + kLineReach) return std::nullopt;
            const float span = CarriesSignal(minutes[j].minute) ? kSignalSpan : kPlainSpan;
            if (m_v.IsPtInRect2(tk::CPoint{xj, yj}, C, span))
                return std::make_pair(static_cast<double>(yj), static_cast<double>(span));
        }
        return std::nullopt;
    }

    bool CarriesSignal(int16_t nMinute) const {
        const platform::CValue* pMark = m_v.m_pzxhdict.Find(std::to_string(ClockNumber(nMinute)));
        if (pMark == nullptr) return false;
        const int64_t n = pMark->Kind() == platform::ValueKind::kText
                              ? std::strtoll(pMark->AsText().c_str(), nullptr, 10)
                              : pMark->AsInteger();
        return (n & 0xFF) != 0;
    }

    EQimZstView& m_v;
    const CZstMarkerGeometry& m_geo;
    tk::CRect m_pane;
    std::vector<tk::CRect> m_placed;
};

tk::CColor ColourOr(const ColourInfo::Colour& colour) {
    return colour.value_or(tk::CColor::Black());
}

}  // namespace

void EQimZstView::drawDpyd(tk::IDrawContext& ctx) {
    if (m_PzxhData.empty()) return;
    const tk::CRect pane = GetZbRect(0);
    if (pane.Height() <= kMinPaneHeight) return;
    ctx.SetShouldAntialias(true);

    const CZstMarkerGeometry geo(*this);
    const tk::CFontDesc font = QimNSFont::qimFontOfSize(
        m_posInfo->HQDPZSTSZ_TitleFont(), FlagOn(m_posInfo->HQDPZSTSZ_TitleFontBold()));
    const auto fMeasureVersion = static_cast<float>(eGetData ? eGetData->fiosversion() : 0);
    const auto fDrawVersion = static_cast<float>(m_custom->fiosversion());
    const tk::CColor up =
        m_ColourInfo ? ColourOr(m_ColourInfo->HQDPYDJL_Up()) : tk::CColor::Black();
    const tk::CColor down =
        m_ColourInfo ? ColourOr(m_ColourInfo->HQDPYDJL_Down()) : tk::CColor::Black();
    const tk::CColor text =
        m_ColourInfo ? ColourOr(m_ColourInfo->HQDPYDJL_CtrlTxtColor()) : tk::CColor::Black();

    CBoxPlacer placer(*this, geo, pane);
    std::vector<CPendingBox> pending;
    bool bAboveFirst = true;
    for (const Signal_Unit& signal : m_PzxhData) {
        size_t k = 0;
        for (; k < m_MinuteData.size(); ++k) {
            const Minute_Unit& m = m_MinuteData[k];
            if (!(m.now < kMinPrice) && ClockNumber(m.minute) == signal.SignalTime) break;
        }
        if (k == m_MinuteData.size()) continue;
        const float x = geo.X(static_cast<int32_t>(k));
        const float y = geo.Y(m_MinuteData[k].now);
        if (!CZstMarkerGeometry::IsValid(x, y)) continue;

        const int kind = signal.SignalType;
        const tk::CColor colour = kind == 3 || kind == 5 || kind == 7 ? down : up;
        ctx.SetFillColor(colour);
        ctx.SetStrokeColor(colour);
        const std::string name = signal.name.value_or("");
        const double tw =
            QimNSString::sizeWithMyFont(name, &font, fMeasureVersion).width + kBoxPadding;
        const double th = font.size + kBoxPadding;

        const std::optional<tk::CRect> box = placer.Place(x, y, tw, th, bAboveFirst);
        ctx.BeginPath();
        ctx.AddArc(x, y, kDotRadius, 0, 2 * std::numbers::pi, false);
        ctx.DrawPath(tk::kPathFillStroke);
        if (box) {
            const double yEnd = y > box->Y() ? box->Y() + th : box->Y();
            ctx.BeginPath();
            if (ContextMoveToPointIfValid(ctx, x, y)) ContextAddLineToPointIfValid(ctx, x, yEnd);
            ctx.StrokePath();
            pending.push_back({colour.WithAlpha(1), name, *box});
        }
        bAboveFirst = !bAboveFirst;
    }

    // Boxes last, so that a box covers another signal's dot or connector.
    const double o = PixelOffset(kScreenScale);
    for (const CPendingBox& box : pending) {
        ctx.SetFillColor(box.colour);
        ctx.SetStrokeColor(box.colour);
        ctx.StrokeRect(box.rect);
        ctx.FillRect(box.rect);
        const double w = QimNSString::sizeWithMyFont(box.name, &font, fMeasureVersion).width;
        QimNSString::drawAtMyPoint(
            box.name, ctx, tk::CPoint{box.rect.X() + (box.rect.Width() - w) / 2, box.rect.Y() + o},
            &font, fDrawVersion, &text);
    }
}
