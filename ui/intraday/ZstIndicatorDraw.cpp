// Indicator drawing of the intraday chart view: every output line of a
// pane's indicator in its line style or by the kind of its records, the
// pane's two range labels and the refresh of the legends. Nothing is kept
// between passes; the only lasting effect is the pane's formula index when
// the formula is found again by its caption name.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "SessionManager/XLog.h"
#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "platform/ui/DrawContext.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/intraday/ZstIndicatorCalc.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

// Pane numbers run from 0 to 5; drawZb turns any other away before it asks for a rectangle. Pane 2
// has no case of its own in ZdPaneList, ZdPaneRange and ZdPaneIndex and is served by their default
// branch.
constexpr int32_t kZdPanes = 6;
// A pane counts as shown when its height is above this; a height of 0 means it is not drawn at
// all.
constexpr float kZdShownHeight = 0.0001F;
// The pen of a line: its thickness in these units.
constexpr float kZdPenScale = 0.75F;
// User formulas: a thickness of 0 stays 0 and a missing value breaks a line.
constexpr int32_t kZdUserFormulaType = 15;
// The value-to-y mappings of the pane geometry.
constexpr int32_t kZdCentredMode = 1;
// The mapping of every formula except the one with the code MACD, which takes the centred one (see
// drawZb).
constexpr int32_t kZdLinearMode = 2;
// Asked for by single styles whatever mode the pass has: ZdStickDots takes dot positions from it,
// ZdColourSticks the stick lengths.
constexpr int32_t kZdAbsoluteMode = 3;
constexpr float kZdIndicatorFont = 8.0F;
constexpr float kZdRangeFont = 10.0F;
constexpr double kZdRangeHeight = 12;
constexpr double kZdRangeLeft = 7;
constexpr double kZdDash = 3;
constexpr float kZdEps = 0.00001F;
// Tolerance of the slope lines: a start value this close to 0 means the minute has no line, and a
// slope this close to 0 counts as level.
constexpr float kZdSlopeEps = 0.0001F;
constexpr float kZdVerticalSlope = 10000.0F;
// Full pane width or height in the units of a relative rectangle: in a pane 300 wide, 250 units
// are 75 points.
constexpr float kZdRelativeUnits = 1000.0F;
// Extra slots of a bond repurchase's day with its setting on.
constexpr float kZdRepurchaseSlots = 30.0F;
constexpr int32_t kZdMultiDays = 5;
// Picture names a formula may give: a plain file name this long at most.
constexpr size_t kZdPictureNameBytes = 64;
// Upper bound of the refused names remembered. Once it is reached, further new names are neither
// stored nor logged, so a formula that makes up names without end can't grow the set or flood the
// log.
constexpr size_t kZdRefusedNamesKept = 256;
constexpr const char* kZdPictureFolder = "ZbIcons";

// What one pass draws with: the pane, its results and formula, and the
// minute positions.
struct ZdPass {
    // The references tie a pass to the drawZb call that builds it: the view's result list, the
    // formula and the colours must stay in place until the last line is drawn.
    EQimZstView& v;
    tk::IDrawContext& ctx;
    int32_t nPane = 0;
    const std::vector<zb_Unit>& list;
    const tag_INDEXINFO& formula;
    const tagEQIMCLRCFG& colours;
    tk::CRect rect;
    // One point above the lower edge of the rectangle; sticks stand on it and texts are kept above
    // it.
    float fBottom = 0;  // the drawing bottom
    // Left edge of minute 0: the view's left blank plus, when the call-auction strip is on, the
    // width of that strip.
    float x0 = 0;
    // Points per minute, the plot width divided by ZdSlotCount. With a count of 0 it is the whole
    // width, which avoids the division by zero.
    float fSlot = 0;
    float fRight = 0;
    int32_t nMode = kZdLinearMode;
    // First visible minute. The walks below count j from 0 inside the window for x positions and
    // use m = nLeft + j to index both the unit list and m_MinuteData; the two must not be mixed
    // up.
    int32_t nLeft = 0;
    int32_t nDraw = 0;

    // At least 1 point right of x0, so the first minutes can share a place: with x0 = 10 and fSlot
    // = 0.5, j = 0, 1 and 2 all give 11 and j = 3 gives 11.5. A negative j gives x0 + 1 too.
    float X(int32_t j) const { return x0 + std::max(1.0F, static_cast<float>(j) * fSlot); }
    // Minutes beyond the slots of the day pile up on the right edge instead of running out of the
    // plot.
    float ClampedX(int32_t j) const { return std::min(X(j), fRight); }
    float Y(float f) const { return v.getZBYPos(nMode, nPane, f); }
    // Measured against the minute data and not the unit list, which may be longer. The walks stop
    // here, because results past the last minute have no minute to belong to.
    bool EndOfData(int32_t m) const {
        return m < 0 || static_cast<size_t>(m) >= v.m_MinuteData.size();
    }
    // Separate from EndOfData because some callers look at a unit outside the checked window:
    // ZdStickDots at m + 1, and ZdBackground and ZdRelativeRect at nLeft even when nDraw is 0.
    bool NoUnit(int32_t m) const { return m < 0 || static_cast<size_t>(m) >= list.size(); }
    bool UserFormula() const { return formula.nType == kZdUserFormulaType; }
    // Sets stroke and fill together and does not restore them. A style that recolours leaves its
    // last colour behind, which is why drawZb sets both again before each line.
    void Pen(const tk::CColor& c) const {
        ctx.SetStrokeColor(c);
        ctx.SetFillColor(c);
    }
    void Pen(const _EQIMCOLORREF& c) const { Pen(EQimGetData::GetNSColor(c)); }
};

// One output line: record n = i + 1 of each unit.
struct ZdLine {
    const ZdPass& p;
    // The same line under two countings: i from 0 goes to IsNanZb and GetZbValue, n from 1 to the
    // getters of the typed records. drawZb keeps n = i + 1.
    int32_t i = 0;
    int32_t n = 1;
    // Thickness as the formula gives it, raised to 1 or held at 0 by drawZb, before the scaling by
    // kZdPenScale.
    float fThick = 1;
    tk::CColor colour;
};

// Both coordinates must pass the engine's validity test; a value that the mapping can't place
// comes back as an invalid y and is caught here.
bool ZdDrawable(float x, float y) {
    return FmlIsValid(x) && FmlIsValid(y);
}

// Starts a path of its own, so it must not be called while a caller is still collecting one, as
// ZdPlainLine does.
void ZdStroke(tk::IDrawContext& ctx, float x1, float y1, float x2, float y2) {
    ctx.BeginPath();
    ctx.MoveTo(x1, y1);
    ctx.LineTo(x2, y2);
    ctx.StrokePath();
}

void ZdCircle(tk::IDrawContext& ctx, float x, float y, double fRadius) {
    ctx.BeginPath();
    ctx.AddArc(x, y, fRadius, 0, -2 * M_PI, true);
    ctx.StrokePath();
}

// The indicator text (system font of 8 points) with its top-left corner at
// the point.
void ZdText(const ZdPass& p, const std::string& text, tk::CPoint pt, const tk::CColor& colour) {
    const tk::CFontDesc font = QimNSFont::qimFontOfSize(kZdIndicatorFont, false);
    // Without settings the version passed on is 0.
    const float fVersion = p.v.m_custom ? p.v.m_custom->fiosversion() : 0.0F;
    QimNSString::drawAtMyPoint(text, p.ctx, pt, &font, fVersion, &colour);
}

// A text at (x, y) kept inside the pane: never above 2 points below its
// top, never below the drawing bottom.
void ZdPlacedText(const ZdLine& l, const std::string& text, float x, float y) {
    const ZdPass& p = l.p;
    const tk::CFontDesc font = QimNSFont::qimFontOfSize(kZdIndicatorFont, false);
    const float fOs = p.v.eGetData ? static_cast<float>(p.v.eGetData->fiosversion()) : 0.0F;
    const auto h = static_cast<float>(QimNSString::sizeWithMyFont(text, &font, fOs).height);
    // The lower limit is applied first and the upper one last, so in a pane too short for the text
    // the top wins. With the top at 100, fBottom at 149 and a text 10 high, y = 145 becomes 138
    // and y = 90 becomes 102.
    const float yt = std::max(static_cast<float>(p.rect.Y()) + 2, std::min(y, p.fBottom - h - 1));
    ZdText(p, text, tk::CPoint{x, yt}, l.colour);
}

// The number with the security's price decimals (2 for decimals no format
// can take).
std::string ZdNumberText(const ZdPass& p, float f) {
    const int32_t nDecimals = HubDecimals(p.v.currInfo ? p.v.currInfo->xsflag : 2);
    return HubPriceText(f, nDecimals);
}

// Walks the minutes of the line that have a drawable plain value (clamped
// x): end of data ends the walk, a missing unit or value skips the minute.
template <class F>
void ZdEachValue(const ZdLine& l, int32_t nMode, F f) {
    // The callback receives the window index j, the list index m, the position and the raw value.
    // The mapping is a parameter, not taken from the pass, because ZdStickDots needs another one.
    const ZdPass& p = l.p;
    for (int32_t j = 0; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (p.NoUnit(m)) continue;
        const zb_Unit& unit = p.list[static_cast<size_t>(m)];
        // Asked before the value is read, so a missing value never reaches the mapping.
        if (p.v.IsNanZb(unit, l.i)) continue;
        const float fValue = p.v.GetZbValue(unit, l.i);
        const float x = p.ClampedX(j);
        const float y = p.v.getZBYPos(nMode, p.nPane, fValue);
        if (!ZdDrawable(x, y)) continue;
        f(j, m, x, y, fValue);
    }
}

// --- Line styles -----------------------------------------------------------------

void ZdCircleDots(const ZdLine& l) {
    // Only the outline is stroked, yet the dot looks solid: at thickness 1 the pen is 0.75 wide
    // and reaches 0.375 inward, more than this radius.
    constexpr double kRadius = 0.35;
    ZdEachValue(l, l.p.nMode, [&](int32_t, int32_t, float x, float y, float) {
        ZdCircle(l.p.ctx, x, y, kRadius);
    });
}

// Two diagonals of 2 points each way, collected in one path and stroked once per minute.
void ZdCrossDots(const ZdLine& l) {
    tk::IDrawContext& ctx = l.p.ctx;
    ZdEachValue(l, l.p.nMode, [&](int32_t, int32_t, float x, float y, float) {
        ctx.BeginPath();
        ctx.MoveTo(x - 1, y - 1);
        ctx.LineTo(x + 1, y + 1);
        ctx.MoveTo(x + 1, y - 1);
        ctx.LineTo(x - 1, y + 1);
        ctx.StrokePath();
    });
}

void ZdPointDots(const ZdLine& l) {
    ZdEachValue(l, l.p.nMode, [&](int32_t, int32_t, float x, float y, float) {
        // The point is the top-left corner of the text, so the visible dot lies below and to the
        // right of the value's own position.
        ZdText(l.p, ".", tk::CPoint{x, y}, l.colour);
    });
}

// Volume sticks from the drawing bottom, coloured by the minute's price
// against the minute before (the day's first minute always rises).
void ZdVolumeSticks(const ZdLine& l) {
    const ZdPass& p = l.p;
    const auto& minutes = p.v.m_MinuteData;
    for (int32_t j = 0; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (p.NoUnit(m)) continue;
        const float fValue = p.v.GetZbValue(p.list[static_cast<size_t>(m)], l.i);
        // Written as a negation so that NaN is refused together with zero and negative volumes;
        // the second test drops the engine's invalid marker, which could pass the first.
        if (!(fValue >= kZdEps) || !FmlIsValid(fValue)) continue;
        const float x = p.ClampedX(j);
        const float y = p.Y(fValue);
        if (!ZdDrawable(x, y)) continue;
        // Prices come from the minute data by the absolute index m, so the leftmost visible stick
        // is still compared with the hidden minute before it.
        const float fNow = minutes[static_cast<size_t>(m)].now;
        const float fPrev = m > 0 ? minutes[static_cast<size_t>(m - 1)].now : 0.0F;
        if (m == 0 || fNow > fPrev)
            p.Pen(p.colours.HQ_KPCOLOR);
        else if (fNow < fPrev)
            p.Pen(p.colours.HQ_KNCOLOR2);
        else
            p.Pen(p.colours.HQ_LEVELCOLOR);
        // Keeps a stick at least half a point high, so a tiny volume still shows: with fBottom =
        // 200, y = 199.9 becomes 199.5.
        const float fTop = std::min(y, p.fBottom - 0.5F);
        // The rectangle has no width; what appears is its stroked outline, as wide as the current
        // pen.
        const tk::CRect stick(x, fTop, 0, p.fBottom - fTop);
        p.ctx.FillRect(stick);
        p.ctx.BeginPath();
        p.ctx.AddRect(stick);
        p.ctx.StrokePath();
    }
}

// Sticks up and down from the zero line of the centred mapping.
void ZdColourSticks(const ZdLine& l) {
    const ZdPass& p = l.p;
    // Taken from the centred mapping whatever mode the pass has, so sticks of both signs have room
    // on either side of the axis.
    const float y0 = p.v.getZBYPos(kZdCentredMode, p.nPane, 0.0F);
    if (y0 >= 0) {
        p.Pen(p.colours.HQ_AXISCOLOR);
        ZdStroke(p.ctx, p.x0 + 1, y0, static_cast<float>(p.rect.X() + p.rect.Width()), y0);
    }
    // A zero line the mapping cannot place has no sticks either.
    if (!FmlIsValid(y0)) return;
    for (int32_t j = 0; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (p.NoUnit(m)) continue;
        const zb_Unit& unit = p.list[static_cast<size_t>(m)];
        // A missing value skips its minute before the pen is touched; 0 itself is a value and
        // takes the falling colour below.
        if (p.v.IsNanZb(unit, l.i)) continue;
        const float fValue = p.v.GetZbValue(unit, l.i);
        p.Pen(fValue > 0 ? p.colours.HQ_KPCOLOR : p.colours.HQ_KNCOLOR2);
        const float x = p.ClampedX(j);
        // Used as a signed length and not as a position. As y grows downward, a zero line at 150
        // with h = 20 gives a stick up to 130, and h = -20 one down to 170.
        const float h = p.v.getZBYPos2(kZdAbsoluteMode, p.nPane, fValue);
        if (!ZdDrawable(x, h)) continue;
        ZdStroke(p.ctx, x, y0, x, y0 - h);
    }
}

// Dots coloured by the next value: rising when it lies higher, or when it
// is level and this dot rose from the one before.
void ZdStickDots(const ZdLine& l) {
    constexpr double kRadius = 0.2;
    const ZdPass& p = l.p;
    // No dot before the first. As -1 is above every y in the pane, a first dot with a level
    // successor takes the falling colour.
    float fPrevY = -1.0F;
    ZdEachValue(l, kZdAbsoluteMode, [&](int32_t j, int32_t m, float x, float y, float) {
        // Stands in for a next value that doesn't exist: the last minute of the window or of the
        // data is treated as level.
        float yn = y;
        if (j + 1 < p.nDraw && !p.EndOfData(m + 1) && !p.NoUnit(m + 1)) {
            yn = p.v.getZBYPos(kZdAbsoluteMode, p.nPane,
                               p.v.GetZbValue(p.list[static_cast<size_t>(m + 1)], l.i));
            // A next value without a position also counts as level; otherwise every comparison
            // with NaN would be false and the colour would not follow the dot before.
            if (std::isnan(yn)) yn = y;
        }
        // Smaller y is higher: y = 50 followed by 40 is rising. For a level pair 40, 40 the dot
        // before decides, and with fPrevY = 50 the move into this dot was upward, so it is rising
        // as well.
        const bool bRising = y > yn || (y == yn && fPrevY > y);
        p.Pen(bRising ? p.colours.HQ_KPCOLOR : p.colours.HQ_KNCOLOR2);
        ZdCircle(p.ctx, x, y, kRadius);
        fPrevY = y;
    });
}

// Sticks from zero joined by a line; an undrawable point ends the line.
void ZdLineSticks(const ZdLine& l) {
    const ZdPass& p = l.p;
    // True while px and py hold a point the next one may be joined to.
    bool bDown = false;
    float px = 0, py = 0;
    for (int32_t j = 0; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (p.NoUnit(m)) continue;
        const zb_Unit& unit = p.list[static_cast<size_t>(m)];
        // A gap lifts the pen for every formula here, unlike ZdConnected, where ordinary formulas
        // bridge it.
        if (p.v.IsNanZb(unit, l.i)) {
            bDown = false;
            continue;
        }
        const float x = p.ClampedX(j);
        const float y = p.Y(p.v.GetZbValue(unit, l.i));
        if (!ZdDrawable(x, y)) return;
        // When zero has no place in the pane the stick is left out, but the joining line goes on.
        const float yZero = p.Y(0.0F);
        if (FmlIsValid(yZero)) ZdStroke(p.ctx, x, yZero, x, y);
        if (bDown) ZdStroke(p.ctx, px, py, x, y);
        bDown = true;
        px = x;
        py = y;
    }
}

// The walk of a connected line (plain and dashed): calls segment(prev,
// point) for each point joined to the one before and move(point) where a
// piece starts. Ordinary formulas bridge missing values; user formulas and
// undrawable points break the line.
template <class Join, class Start>
void ZdConnected(const ZdLine& l, Join join, Start start) {
    const ZdPass& p = l.p;
    // One minute alone has nothing to be joined to.
    if (p.nDraw < 2) return;
    bool bDown = false;
    float px = 0, py = 0;
    // Reports whether minute m has a value and writes it only then; on false the caller must not
    // use f, which still holds an earlier one.
    auto value = [&](int32_t m, float* pf) {
        if (p.NoUnit(m)) return false;
        const zb_Unit& unit = p.list[static_cast<size_t>(m)];
        if (p.v.IsNanZb(unit, l.i)) return false;
        *pf = p.v.GetZbValue(unit, l.i);
        return true;
    };
    float f = 0;
    // The first minute can only start a piece. If it has no value, bDown stays false and the first
    // later point that has one starts the line.
    if (!p.EndOfData(p.nLeft) && value(p.nLeft, &f)) {
        px = p.ClampedX(0);
        py = p.Y(f);
        bDown = ZdDrawable(px, py);
        if (bDown) start(px, py);
    }
    for (int32_t j = 1; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (!value(m, &f)) {
            // With the values 1, missing, 3 an ordinary formula keeps the pen down and joins
            // minute 0 straight to minute 2, while a user formula starts a new piece at minute 2.
            if (p.UserFormula()) bDown = false;
            continue;
        }
        const float x = p.ClampedX(j);
        const float y = p.Y(f);
        // A point without a place breaks the line for both sorts of formula, since bridging it
        // would draw a level the formula never gave.
        if (!ZdDrawable(x, y)) {
            bDown = false;
            continue;
        }
        if (bDown)
            join(px, py, x, y);
        else
            start(x, y);
        px = x;
        py = y;
        bDown = true;
    }
}

// Each join is stroked as a path of its own, so the dash pattern begins anew at every point. Piece
// starts need no action because ZdStroke moves to its own first point.
void ZdDottedLine(const ZdLine& l) {
    tk::IDrawContext& ctx = l.p.ctx;
    const double dash = kZdDash;
    ctx.SetLineDash(0, &dash, 1);
    ZdConnected(
        l, [&](float x1, float y1, float x2, float y2) { ZdStroke(ctx, x1, y1, x2, y2); },
        [](float, float) {});
    // The dash is state of the context; left on, it would carry over to the next output line.
    ctx.SetLineDash(0, nullptr, 0);
}

// Collects all pieces into one path and strokes it once at the end, with moves for the gaps.
// Nothing called during the walk may begin or stroke a path.
void ZdPlainLine(const ZdLine& l) {
    const ZdPass& p = l.p;
    // Reached with 0 by user formulas, as drawZb raises a 0 of the others to 1 and holds negative
    // thicknesses at 0.
    if (l.fThick <= 0) return;
    // The middle pane draws no plain lines while it shows the volume indicator; lines in other
    // styles still appear there.
    if (p.nPane == 1 && p.v.m_nmidzbindex == p.v.m_nvolzbindex) return;
    // Replaces the width drawZb has set: the unit comes from the position settings if there are
    // any, else it is the usual 0.75.
    const float fUnit = p.v.m_posInfo ? p.v.m_posInfo->GGK_fxt_xxx() : kZdPenScale;
    p.ctx.SetLineWidth(fUnit * l.fThick);
    p.ctx.BeginPath();
    // Counts joins and not points. Without a join the path holds nothing but moves, and it is
    // thrown away by beginning a new one instead of being stroked.
    int32_t nSegments = 0;
    ZdConnected(
        l,
        [&](float, float, float x, float y) {
            p.ctx.LineTo(x, y);
            ++nSegments;
        },
        [&](float x, float y) { p.ctx.MoveTo(x, y); });
    if (nSegments > 0)
        p.ctx.StrokePath();
    else
        p.ctx.BeginPath();
}

// --- Candles, stick lines, bands and slope lines ----------------------------------

void ZdCandles(const ZdLine& l) {
    const ZdPass& p = l.p;
    const int32_t nStyle = p.v.m_custom ? p.v.m_custom->nklinetype() : 0;
    constexpr float kTick = 1.5F;
    for (int32_t j = 0; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (p.NoUnit(m)) continue;
        const zb_Unit& u = p.list[static_cast<size_t>(m)];
        const float fc = u.GetKValue_close(l.n), fo = u.GetKValue_open(l.n);
        const float yc = p.Y(fc), yo = p.Y(fo);
        const float yh = p.Y(u.GetKValue_high(l.n)), yl = p.Y(u.GetKValue_low(l.n));
        // One unusable price drops the whole candle; a partial one would show a wrong range.
        if (!FmlIsValid(yc) || !FmlIsValid(yo) || !FmlIsValid(yh) || !FmlIsValid(yl)) continue;
        const float x = p.X(j);
        tk::IDrawContext& ctx = p.ctx;
        if (nStyle == 2) {
            p.Pen(fc > fo   ? p.colours.HQ_KPCOLOR
                  : fc < fo ? p.colours.HQ_KNCOLOR2
                            : p.colours.HQ_LEVELCOLOR);
            ctx.BeginPath();
            ctx.MoveTo(x, yh);
            ctx.LineTo(x, yl);
            // The open tick points left and the close tick right, which tells them apart when only
            // the vertical is coloured.
            ctx.MoveTo(x, yo);
            ctx.LineTo(x - kTick, yo);
            ctx.MoveTo(x, yc);
            ctx.LineTo(x + kTick, yc);
            ctx.StrokePath();
            continue;
        }
        // Open and close are compared as exact floats; an equal pair has no body and takes the
        // level colour.
        if (fc == fo) {
            p.Pen(p.colours.HQ_LEVELCOLOR);
            ZdStroke(ctx, x, yc, x, yc);
            ZdStroke(ctx, x, yh, x, yl);
            continue;
        }
        if (fc > fo) {
            ctx.SetStrokeColor(EQimGetData::GetNSColor(p.colours.HQ_KPCOLOR));
            ctx.SetFillColor(EQimGetData::GetNSColor(nStyle != 0 ? p.colours.HQ_BACKCOLOR
                                                                 : p.colours.HQ_KPCOLOR));
        } else {
            p.Pen(p.colours.HQ_KNCOLOR2);
        }
        // The wick comes in two parts that stop at the body, so no line crosses it. As y grows
        // downward, the larger y is the lower edge: with yo = 120 and yc = 100 the low is joined
        // to 120 and the high to 100.
        ZdStroke(ctx, x, yl, x, std::max(yo, yc));
        ZdStroke(ctx, x, yh, x, std::min(yo, yc));
        const tk::CRect body(x, std::min(yo, yc), 0, std::fabs(yc - yo));
        ctx.FillRect(body);
        ctx.BeginPath();
        ctx.AddRect(body);
        ctx.StrokePath();
    }
}

// Each record spans two values and carries its own width and fill type: 0 filled, 1 outlined,
// anything else a dashed box.
void ZdStickLines(const ZdLine& l) {
    const ZdPass& p = l.p;
    constexpr float kDefaultFactor = 0.05F;
    constexpr float kWidthFactor = 0.016F;
    constexpr float kWide = 2.0F;
    tk::IDrawContext& ctx = p.ctx;
    for (int32_t j = 0; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (p.NoUnit(m)) continue;
        const zb_Unit& u = p.list[static_cast<size_t>(m)];
        if (!u.GetStickValue_has(l.n)) continue;
        const float x = p.X(j);
        const float yu = p.Y(u.GetStickValue_up(l.n));
        const float yd = p.Y(u.GetStickValue_dn(l.n));
        if (!FmlIsValid(x) || !FmlIsValid(yu) || !FmlIsValid(yd)) continue;
        const float rw = u.GetStickValue_width(l.n);
        // h is the half width and the stick is 2h + 1 wide. A record width of 50 gives h = 1.8 and
        // 4.6 points; 0 gives h = 0 and 1 point; a negative one falls back to the line's
        // thickness, where 1 gives h = 0.05 and 1.1 points.
        float h = l.fThick * kDefaultFactor;
        if (rw >= kZdEps)
            h = 1 + kWidthFactor * rw;
        else if (rw >= -kZdEps)
            h = 0;
        const float fLeft = x - h, fRight = x + h + 1;
        const float fTop = std::min(yu, yd), fBot = std::max(yu, yd);
        const int32_t nEmpty = u.GetStickValue_emptype(l.n);
        if (nEmpty == 0 || nEmpty == 1) {
            // Up to 2 points wide the stick is one stroke down its middle, for filled and outlined
            // alike; an outline that narrow would have no inside to show.
            if (fRight - fLeft > kWide) {
                // Equal upper and lower values still give a box 1 point high instead of nothing.
                const tk::CRect r(fLeft, fTop, fRight - fLeft, std::max(1.0F, fBot - fTop));
                if (nEmpty == 0) {
                    ctx.FillRect(r);
                } else {
                    ctx.BeginPath();
                    ctx.AddRect(r);
                    ctx.StrokePath();
                }
            } else {
                const float xm = (fLeft + fRight) / 2;
                ZdStroke(ctx, xm, fTop, xm, fBot);
            }
            continue;
        }
        const double dash = kZdDash;
        ctx.SetLineDash(0, &dash, 1);
        const float d = std::max(1.0F, std::fabs(yd - yu));
        ctx.BeginPath();
        ctx.MoveTo(x - h, fTop);
        ctx.LineTo(x + h, fTop);
        ctx.LineTo(x + h, fTop + d);
        ctx.LineTo(x - h, fTop + d);
        ctx.LineTo(x - h, fTop);
        ctx.StrokePath();
        // Reset within the loop, because the next minute's record may be of a solid type.
        ctx.SetLineDash(0, nullptr, 0);
    }
}

// Draws one closed polygon in a single colour. The points must come in order around the edge, as
// they are joined in the order given. The stroke widens the shape by half a pen, so neighbours
// overlap a little. Both colours of the context are changed.
void ZdShape(tk::IDrawContext& ctx, std::initializer_list<tk::CPoint> points,
             const tk::CColor& colour) {
    ctx.SetFillColor(colour);
    ctx.SetStrokeColor(colour);
    ctx.BeginPath();
    bool bFirst = true;
    for (const tk::CPoint& pt : points) {
        if (bFirst)
            ctx.MoveTo(pt.x, pt.y);
        else
            ctx.LineTo(pt.x, pt.y);
        bFirst = false;
    }
    ctx.ClosePath();
    ctx.DrawPath(tk::kPathFillStroke);
}

// The area between two values from the previous minute to this one, split
// where the values cross.
void ZdBands(const ZdLine& l) {
    const ZdPass& p = l.p;
    for (int32_t j = 0; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (p.NoUnit(m)) continue;
        const zb_Unit& u = p.list[static_cast<size_t>(m)];
        // Filler records hold no band, so they are skipped before their values are read.
        if (u.GetZbType(l.n) == kZbFiller) continue;
        // Values 0 and 1 belong to this minute and are drawn at xc; values 2 and 3 are those of
        // the minute before, drawn at xp.
        const float A = p.Y(u.GetBandValue(l.n, 0)), B = p.Y(u.GetBandValue(l.n, 1));
        const float C = p.Y(u.GetBandValue(l.n, 2)), D = p.Y(u.GetBandValue(l.n, 3));
        if (!FmlIsValid(A) || !FmlIsValid(B) || !FmlIsValid(C) || !FmlIsValid(D)) continue;
        const tk::CColor c1 = EQimGetData::GetNSColor2(u.GetBandColor(l.n, 0));
        const tk::CColor c2 = EQimGetData::GetNSColor2(u.GetBandColor(l.n, 1));
        // For j = 0 both positions come out at x0 + 1, so the first band of the window has no
        // width.
        const float xp = p.X(j - 1);
        const float xc = p.X(j);
        // Opposite signs mean the two lines change sides between the minutes. A pair that merely
        // touches gives 0 and is drawn as one shape.
        if ((A - B) * (C - D) < 0) {
            // Can't be 0 here: with opposite signs the two differences add up. For xp = 10, xc =
            // 12, C = 100, D = 110, A = 108, B = 104 it is -10 - 4 = -14, and the crossing lies at
            // x = 10 + 2 × 10 / 14 = 11.43, y = 100 + 8 × 10 / 14 = 105.71.
            const float den = (C - D) - (A - B);
            const float xk = xp + (xc - xp) * (C - D) / den;
            const float yk = C + (A - C) * (C - D) / den;
            // C below D on the screen means the second value was the higher one before the
            // crossing, so its colour fills the left triangle and the first colour the right;
            // otherwise the two are swapped.
            const bool bSecondFirst = C - D > 0;
            ZdShape(p.ctx, {{xp, C}, {xp, D}, {xk, yk}}, bSecondFirst ? c2 : c1);
            ZdShape(p.ctx, {{xc, A}, {xc, B}, {xk, yk}}, bSecondFirst ? c1 : c2);
        } else {
            // The corners run C, D, B, A around the edge; with A before B the sides would cross.
            // Testing both ends picks the right colour when the values meet at one of them, and
            // two equal pairs take the first colour.
            ZdShape(p.ctx, {{xp, C}, {xp, D}, {xc, B}, {xc, A}}, C > D || A > B ? c2 : c1);
        }
    }
}

// One direction of a sloped line over the following (nStep 1) or preceding
// (nStep -1) minutes, drawn as a broken line: start to step 1, step 2 to
// step 3, and so on; steps outside the pane are passed over.
void ZdSlopeWalk(const ZdLine& l, int32_t j, float x, float y0, float s, float k, float len,
                 int32_t nStep) {
    // The level at step n is s + nStep × n × k, mapped to y afresh each time, so the line follows
    // the pane's scale and no rounding error adds up.
    const ZdPass& p = l.p;
    const auto fTop = static_cast<float>(p.rect.Y());
    bool bJoin = true;
    float px = x, py = y0;
    // Ended by the bounds below and nothing else: jn moves one minute away from j in each round,
    // so it must reach the end of the window or of the length.
    for (int32_t n = 1;; ++n) {
        const int32_t jn = j + nStep * n;
        // For j = 10 and len = 3 the forward walk visits 11, 12 and 13 and the backward one 9, 8
        // and 7. Both tests are negated so that a NaN length ends the walk at once.
        if (nStep > 0) {
            if (!(static_cast<float>(jn) <
                  std::min(len + 1 + static_cast<float>(j), static_cast<float>(p.nDraw))))
                return;
        } else if (!(static_cast<float>(jn) >= std::max(static_cast<float>(j) - len, 0.0F))) {
            return;
        }
        const float yn = p.Y(s + static_cast<float>(nStep * n) * k);
        // Passes over the step without flipping bJoin, so the next step inside the pane takes over
        // its role as end or start of a dash.
        if (!FmlIsValid(yn) || yn < fTop || yn >= p.fBottom) continue;
        const float xn = p.X(jn);
        if (bJoin) {
            if (yn != py) ZdStroke(p.ctx, px, py, xn, yn);
            bJoin = false;
        } else {
            bJoin = true;
            px = xn;
            py = yn;
        }
    }
}

// Direction 0 draws forward in time, 1 backward, 2 both. The length is a number of points for
// vertical and level lines, but a number of minutes for sloped ones, which ZdSlopeWalk handles.
void ZdSlopeLines(const ZdLine& l) {
    const ZdPass& p = l.p;
    const auto fRectX = static_cast<float>(p.rect.X());
    const auto fRectR = static_cast<float>(p.rect.X() + p.rect.Width());
    const auto fTop = static_cast<float>(p.rect.Y());
    for (int32_t j = 0; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (p.NoUnit(m)) continue;
        const zb_Unit& u = p.list[static_cast<size_t>(m)];
        const float s = u.GetSL_Start(l.n);
        // A start value of about 0 marks a minute without a line; the negated comparison turns
        // away NaN too.
        if (!(std::fabs(s) > kZdSlopeEps) || !FmlIsValid(s)) continue;
        const float k = u.GetSL_Slope(l.n);
        const float len = u.GetSL_Len(l.n);
        // Cut toward zero, so 1.9 is direction 1; a missing direction becomes 0 and is drawn
        // forward.
        const int32_t d = ZstFloatToInt(u.GetSL_Direct(l.n));
        const float y0 = p.Y(s);
        const float x = p.X(j);
        if (!ZdDrawable(x, y0)) continue;
        // Tested before bLevel and the walk: as an ordinary slope, 10000 per minute would leave
        // the pane at the first step.
        const bool bVertical = std::fabs(k - kZdVerticalSlope) < kZdSlopeEps;
        const bool bLevel = std::fabs(k) < kZdSlopeEps;
        if (d == 0 || d == 2) {
            if (bVertical)
                ZdStroke(p.ctx, x, y0, x, std::max(fTop + 1, y0 - len));
            else if (bLevel)
                ZdStroke(p.ctx, x, y0, std::min(x + len, fRectR), y0);
            else
                ZdSlopeWalk(l, j, x, y0, s, k, len, 1);
        }
        if (d == 1 || d == 2) {
            if (bVertical)
                ZdStroke(p.ctx, x, y0, x, std::min(p.fBottom - 1, y0 + len));
            else if (bLevel)
                ZdStroke(p.ctx, x, y0, std::max(x - len, fRectX), y0);
            else
                ZdSlopeWalk(l, j, x, y0, s, k, len, -1);
        }
    }
}

// --- Texts, numbers, rectangles, backgrounds and located kinds ---------------------

void ZdTexts(const ZdLine& l) {
    const ZdPass& p = l.p;
    for (int32_t j = 0; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (p.NoUnit(m)) continue;
        const zb_Unit& u = p.list[static_cast<size_t>(m)];
        if (!u.GetTextValue_has(l.n)) continue;
        const float x = p.X(j);
        // The value only places the text; what is written comes from the record's own string, and
        // an empty one draws nothing.
        const float y = p.Y(u.GetTextValue(l.n));
        if (!ZdDrawable(x, y)) continue;
        const std::string& text = u.GetTextString(l.n);
        if (!text.empty()) ZdPlacedText(l, text, x, y);
    }
}

void ZdNumbers(const ZdLine& l) {
    const ZdPass& p = l.p;
    constexpr float kNumberOffset = 2.0F;
    for (int32_t j = 0; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (p.NoUnit(m)) continue;
        const zb_Unit& u = p.list[static_cast<size_t>(m)];
        if (!u.GetNumValue_has(l.n)) continue;
        const float x = p.X(j);
        // Two different figures: this one gives the height, while GetNum gives the number that is
        // written there.
        const float y = p.Y(u.GetNumValue(l.n));
        const float fNumber = u.GetNum(l.n);
        // A missing number has no text.
        if (!ZdDrawable(x, y) || !FmlIsValid(fNumber)) continue;
        ZdPlacedText(l, ZdNumberText(p, fNumber), x + kNumberOffset, y);
    }
}

// Fixed texts (bNumber false) and numbers: the first one of the line only,
// at a height given as a share of the pane.
void ZdFixed(const ZdLine& l, bool bNumber) {
    const ZdPass& p = l.p;
    for (int32_t j = 0; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (p.NoUnit(m)) continue;
        const zb_Unit& u = p.list[static_cast<size_t>(m)];
        if (!(bNumber ? u.GetNumValue_has_Fix(l.n) : u.GetTextValue_has_Fix(l.n))) continue;
        // Index 2 of the record is the height as a share of the pane, independent of the value
        // scale.
        const float fShare = bNumber ? u.GetNumValue_Fix(l.n, 2) : u.GetTextValue_Fix(l.n, 2);
        const float x = p.X(j);
        // A share of 0.5 in a pane 200 high whose top is at 100 gives y = 200. ZdPlacedText then
        // keeps the text inside the pane, so 1.0 ends just above the bottom.
        const auto y =
            static_cast<float>(p.rect.Y() + p.rect.Height() * static_cast<double>(fShare));
        if (!ZdDrawable(x, y)) continue;
        std::string text;
        if (bNumber) {
            const float fNumber = u.GetNum_Fix(l.n);
            if (FmlIsValid(fNumber)) text = ZdNumberText(p, fNumber);
        } else {
            text = u.GetTextString_Fix(l.n);
        }
        // Only a record that yields a text uses up the line's single turn; an empty text or a
        // missing number lets the walk go on to the next one.
        if (text.empty()) continue;
        ZdPlacedText(l, text, x, y);
        return;
    }
}

// A picture name from a formula's output: a plain file name of the picture
// folder, nothing that could name another place.
bool ZdIsPictureName(const std::string& name) {
    if (name.empty() || name.size() > kZdPictureNameBytes) return false;
    if (name == "." || name == "..") return false;
    // The length 3 is given because the set contains a zero byte; taken as a plain C string it
    // would end before that byte, and a name with one inside would be cut short by C calls further
    // on.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

// Logs a refused picture name once (a formula repeats it at every paint).
void ZdRefusePicture(const std::string& name) {
    static std::set<std::string> s_refused;  // main thread only
    // The test for a full set comes with the one for a known name, so after 256 names the function
    // goes quiet instead of logging repeats.
    if (s_refused.count(name) != 0 || s_refused.size() >= kZdRefusedNamesKept) return;
    s_refused.insert(name);
    std::string shown;
    // Shows at most 64 bytes, with control bytes turned into question marks, so a name can't break
    // or forge a log line. The size logged beside it is that of the full name.
    for (char c : name.substr(0, kZdPictureNameBytes))
        shown += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    XLOG(qim::mobile::XLOG_WARN, 0, "indicator picture name refused: \"%s\" (%zu bytes)",
         shown.c_str(), name.size());
}

// Pictures are looked up and not drawn in these panes.
void ZdPicture(const ZdPass& p, const std::string& name, uint32_t nBmpType) {
    // Checked before the name is handed to the delegate, as it comes from a formula's output.
    if (!ZdIsPictureName(name)) {
        ZdRefusePicture(name);
        return;
    }
    if (p.v.m_SDKDelegate == nullptr) return;
    const tk::TRef<tk::CImage> pImage = p.v.m_SDKDelegate->GetQimSkinImg2(kZdPictureFolder, name);
    if (pImage && nBmpType == 0) {
        const bool bFits =
            pImage->Size().width <= p.rect.Width() && pImage->Size().height <= p.rect.Height();
        (void)bFits;
    }
}

void ZdBackground(const ZdLine& l) {
    const ZdPass& p = l.p;
    if (p.NoUnit(p.nLeft)) return;
    // Colours and picture type come from the first visible unit; the walk below only looks for a
    // minute whose condition holds, and its record supplies the picture name.
    const zb_Unit& first = p.list[static_cast<size_t>(p.nLeft)];
    const uint32_t c1 = first.GetGBK_Color1(l.n);
    const uint32_t c2 = first.GetGBK_Color2(l.n);
    const uint32_t nBmpType = first.GetGBK_BmpType(l.n);
    for (int32_t j = 0; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (p.NoUnit(m)) continue;
        const zb_Unit& u = p.list[static_cast<size_t>(m)];
        // The flag is a float of the result, so it is compared with 1 within a tolerance; NaN
        // fails and the minute is skipped.
        if (!(std::fabs(u.GetGBK_HasText(l.n) - 1.0F) < kZdEps)) continue;
        // Two zero colours select a picture, two equal ones a flat fill, and two different ones a
        // gradient from the top of the pane to its bottom.
        if (c1 == 0 && c2 == 0) {
            ZdPicture(p, u.GetGBK_Text(l.n), nBmpType);
        } else if (c1 == c2) {
            p.ctx.SetFillColor(EQimGetData::GetNSColor2(c1));
            p.ctx.FillRect(p.rect);
        } else {
            tk::CGradient g;
            g.stops = {{0, EQimGetData::GetNSColor2(c1)}, {1, EQimGetData::GetNSColor2(c2)}};
            // Confines the clip to this block. Without the restore at its end all later drawing
            // would stay clipped to the pane.
            tk::CSaveGState saved(p.ctx);
            p.ctx.ClipToRect(p.rect);
            p.ctx.DrawLinearGradient(g, tk::CPoint{p.rect.X(), p.rect.Y()},
                                     tk::CPoint{p.rect.X(), p.rect.Y() + p.rect.Height()},
                                     tk::kGradientExtendAfter);
        }
        // The whole pane is painted at the first match, so further minutes have nothing to add.
        return;
    }
}

void ZdRelativeRect(const ZdLine& l) {
    const ZdPass& p = l.p;
    if (p.NoUnit(p.nLeft)) return;
    // One rectangle for the pane, read from the first visible unit alone; the records of later
    // minutes are not looked at.
    const zb_Unit& u = p.list[static_cast<size_t>(p.nLeft)];
    const double w = p.rect.Width() / kZdRelativeUnits;
    const double h = p.rect.Height() / kZdRelativeUnits;
    // Horizontal edges count from x0, right of the auction strip, and not from the pane's left
    // edge. In a pane 300 wide an edge of 250 lies at x0 + 75.
    const double fLeft = p.x0 + u.GetRectRelValue(l.n, 1) * w;
    const double fTop = p.rect.Y() + u.GetRectRelValue(l.n, 2) * h;
    const double fRight = p.x0 + u.GetRectRelValue(l.n, 3) * w;
    const double fBot = p.rect.Y() + u.GetRectRelValue(l.n, 4) * h;
    p.Pen(EQimGetData::GetNSColor2(u.GetRectRelColor(l.n)));
    p.ctx.FillRect(tk::CRect(fLeft, fTop, fRight - fLeft, fBot - fTop));
}

// Icons and buy/sell marks have a place in the pane and no picture here;
// a mark without a place ends the line.
void ZdLocateMarks(const ZdLine& l, bool bIcons) {
    const ZdPass& p = l.p;
    for (int32_t j = 0; j < p.nDraw; ++j) {
        const int32_t m = p.nLeft + j;
        if (p.EndOfData(m)) return;
        if (p.NoUnit(m)) continue;
        const zb_Unit& u = p.list[static_cast<size_t>(m)];
        if (!(bIcons ? u.GetIconValue_has(l.n) : u.GetBuySell_has(l.n))) continue;
        const float y = p.Y(bIcons ? u.GetIconValue(l.n) : u.GetBuySellValue(l.n));
        if (!ZdDrawable(p.X(j), y) && !bIcons) return;
    }
}

// --- The pass ------------------------------------------------------------------------

// The kind of the line: that of its first record that is not a filler.
int32_t ZdLineKind(const ZdPass& p, int32_t n) {
    // Searches the whole list and not just the visible window, so a line keeps its kind when the
    // window moves.
    for (const zb_Unit& u : p.list) {
        const int32_t nKind = u.GetZbType(n);
        if (nKind != kZbFiller) return nKind;
    }
    return kZbFiller;
}

// Serves style 0, where the records themselves say what they are. A kind without a case is a
// buy/sell mark if zb_Unit says so, and otherwise a plain line through the values.
void ZdByKind(const ZdLine& l) {
    const int32_t nKind = ZdLineKind(l.p, l.n);
    switch (nKind) {
        case 1:
            ZdCandles(l);
            break;
        case 2:
            ZdStickLines(l);
            break;
        case 5:
            ZdBands(l);
            break;
        case 20:
            ZdSlopeLines(l);
            break;
        case 4:
            ZdTexts(l);
            break;
        case 6:
            ZdNumbers(l);
            break;
        case 7:
            ZdFixed(l, false);
            break;
        case 8:
            ZdFixed(l, true);
            break;
        case 10:
            ZdBackground(l);
            break;
        case 11:
            ZdRelativeRect(l);
            break;
        case 3:
            ZdLocateMarks(l, true);
            break;
        // Listed although it draws nothing: without the case, kind 9 would reach the default
        // branch and could be drawn as a line.
        case 9:
            break;
        default:
            if (zb_Unit::IsBuySellType(nKind))
                ZdLocateMarks(l, false);
            else
                ZdPlainLine(l);
            break;
    }
}

// Expects pen width and colour to be set already by drawZb. Every style but 0 reads the records as
// plain numbers and ignores their kind.
void ZdDrawLine(const ZdLine& l, int32_t nStyle) {
    switch (nStyle) {
        case 0:
            ZdByKind(l);
            break;
        case 1:
            ZdVolumeSticks(l);
            break;
        case 2:
            ZdColourSticks(l);
            break;
        case 3:
        case 6:
            ZdCircleDots(l);
            break;
        case 4:
            ZdStickDots(l);
            break;
        case 5:
            ZdLineSticks(l);
            break;
        case 7:
            ZdCrossDots(l);
            break;
        case 8:
            ZdPointDots(l);
            break;
        case 9:
            ZdDottedLine(l);
            break;
        default:
            break;  // NODRAW and unknown styles
    }
}

// Minute slots across the plot: the multi-day chart's five days, else the
// trading day with the bond repurchase's extra minutes or the call-auction
// strip's share (none for a share setting that gives no strip).
float ZdSlotCount(EQimZstView& v) {
    if (v.m_bduorzst) return static_cast<float>(kZdMultiDays * v.m_5zstans.jyminlen);
    // Stays 0 without a delegate or a security; drawZb then uses the full width as one slot.
    float T = 0;
    if (v.m_delegate && v.currInfo) {
        const auto nMarket = static_cast<uint8_t>(v.currInfo->setcode);
        T = static_cast<int16_t>(
            v.m_delegate->getTimeDistanceWithMarketID(nMarket, v.currInfo->gpcode.value_or("")));
    }
    // The repurchase minutes return early, so they are never combined with the auction strip.
    const bool bRepurchase = v.m_zqlb == "ZQHG" || v.m_zqlb == "ZQOTHER";
    if (bRepurchase && v.m_custom && v.m_custom->m_bzqhg_plustime() != 0)
        return T + kZdRepurchaseSlots;
    const int32_t nRate = v.m_custom ? v.m_custom->njhjjrate() : 0;
    // The strip becomes 1 / nRate of the widened day: 240 minutes at a rate of 5 grow by 240 / 4 =
    // 60 to 300, and 60 is a fifth of that. A rate of 1 would divide by zero, which the test above
    // it excludes.
    if (v.IsJhjjFlag() && nRate > 1) T += T / static_cast<float>(nRate - 1);
    return T;
}

// The pane numbers must be mapped alike here, in ZdPaneRange and in ZdPaneIndex, or a pane would
// show the labels or number format of another.
const std::vector<zb_Unit>& ZdPaneList(const EQimZstView& v, int32_t nPane) {
    switch (nPane) {
        case 0:
            return v.m_ZbDataTop;
        case 1:
            return v.m_ZbDataMid;
        case 3:
            return v.m_ZbDataf3;
        case 4:
            return v.m_ZbDataf4;
        case 5:
            return v.m_ZbDataf5;
        default:
            return v.m_ZbData;
    }
}

// Both outputs are written for every pane number, so the caller needs no check.
void ZdPaneRange(const EQimZstView& v, int32_t nPane, float* pMax, float* pMin) {
    switch (nPane) {
        case 0:
            *pMax = v.m_MaxZb_Top, *pMin = v.m_MinZb_Top;
            break;
        case 1:
            *pMax = v.m_MaxZb_Mid, *pMin = v.m_MinZb_Mid;
            break;
        case 3:
            *pMax = v.m_MaxZb_f3, *pMin = v.m_MinZb_f3;
            break;
        case 4:
            *pMax = v.m_MaxZb_f4, *pMin = v.m_MinZb_f4;
            break;
        case 5:
            *pMax = v.m_MaxZb_f5, *pMin = v.m_MinZb_f5;
            break;
        default:
            *pMax = v.m_MaxZb, *pMin = v.m_MinZb;
            break;
    }
}

// Tells which formula the pane shows; ZdRangeLabels compares it with the volume formula's index.
int32_t ZdPaneIndex(const EQimZstView& v, int32_t nPane) {
    switch (nPane) {
        case 0:
            return v.m_ntopzbindex;
        case 1:
            return v.m_nmidzbindex;
        case 3:
            return v.m_nf3zbindex;
        case 4:
            return v.m_nf4zbindex;
        case 5:
            return v.m_nf5zbindex;
        default:
            return v.m_nbotzbindex;
    }
}

// The largest and smallest value at the pane's left edge, empty before the
// day's first trade.
void ZdRangeLabels(const ZdPass& p, float fBase) {
    EQimZstView& v = p.v;
    const tk::CFontDesc font = QimNSFont::qimFontOfSize(kZdRangeFont, false);
    const tk::CColor colour = EQimGetData::GetNSColor(p.colours.HQ_TIMECOLOR);
    p.ctx.SetFillColor(colour);
    // Labels use 2 or 3 decimals and no more, even where ZdNumberText would write the security's
    // full number of them.
    const int32_t nDecimals = v.currInfo && HubDecimals(v.currInfo->xsflag) >= 3 ? 3 : 2;
    const bool bTraded = !v.m_MinuteData.empty() && v.currInfo && v.currInfo->volume > kZdEps;
    const bool bVolume = ZdPaneIndex(v, p.nPane) == v.m_nvolzbindex;
    auto text = [&](float f) -> std::string {
        // An untraded day or an invalid bound gives an empty text, which still goes through the
        // calls below and draws nothing.
        if (!bTraded || !FmlIsValid(f)) return {};
        // A volume pane is labelled in the view's volume format, every other pane as a price.
        return bVolume ? v.formatVol(f) : HubPriceText(f, nDecimals);
    };
    float fMax = 0, fMin = 0;
    ZdPaneRange(v, p.nPane, &fMax, &fMin);
    const float fOs = v.eGetData ? static_cast<float>(v.eGetData->fiosversion()) : 0.0F;
    // Moved right by the auction strip when there is one, so the labels stand beside the plot's
    // own left edge.
    const double x = v.mySecWidth * fBase + kZdRangeLeft;
    const double w = p.rect.Width() - 2;
    QimNSString::drawInMyRect(text(fMax), p.ctx, tk::CRect(x, p.rect.Y(), w, kZdRangeHeight), &font,
                              tk::kBreakTruncateTail, tk::kAlignLeft, fOs, &colour);
    const std::string minText = text(fMin);
    // Measured so that the lower label ends on the drawing bottom, whatever the height of the
    // font.
    const double h = QimNSString::sizeWithMyFont(minText, &font, fOs).height;
    QimNSString::drawInMyRect(minText, p.ctx, tk::CRect(x, p.fBottom - h, w, kZdRangeHeight), &font,
                              tk::kBreakTruncateTail, tk::kAlignLeft, fOs, &colour);
}

}  // namespace

// Draws one pane per call. The guards come first, then everything the line styles share is fixed
// in a ZdPass, the formula's lines are drawn in order, so later ones lie on top, and labels and
// legends follow. A guard that returns also skips the legend refresh.
void EQimZstView::drawZb(tk::IDrawContext& ctx, int32_t nIndex) {
    if (m_bqimvertmode_hisflag) return;
    // With this flag set, pane 0 is the only one drawn.
    if (m_bhideftflag && nIndex > 0) return;
    if (nIndex < 0 || nIndex >= kZdPanes) return;  // no pane has a rectangle there
    const float fBase = IsJhjjFlag() ? m_fbaserate : 0.0F;
    const tk::CRect rect = GetZbRect(nIndex);
    if (!(rect.Height() > kZdShownHeight)) return;
    const float T = ZdSlotCount(*this);
    const std::vector<zb_Unit>& list = ZdPaneList(*this, nIndex);
    // The window must lie wholly inside the results, or nothing is drawn. The negative checks come
    // first because a negative number cast to size_t would turn huge, and the sum is formed in
    // size_t so that two large ints can't overflow.
    if (list.empty() || m_LeftNum < 0 || m_DrawNum < 0 ||
        list.size() < static_cast<size_t>(m_LeftNum) + static_cast<size_t>(m_DrawNum))
        return;
    // The pass keeps a reference to the formula, so a null has to be turned away here.
    const tag_INDEXINFO* pFormula = ZbPaneFormula(nIndex);
    if (pFormula == nullptr) return;

    const float W = static_cast<float>(viewWidth - m_nleftblank) - m_nrightblank;
    const tagEQIMCLRCFG& colours = eGetData ? eGetData->Colorcfg() : zst::NoColours();
    // The code is a fixed field that may fill all its bytes without a terminating zero; strnlen
    // keeps the read inside it.
    const std::string_view code(pFormula->acCode, strnlen(pFormula->acCode, kFmlCodeBytes));
    // Filled by position, so the order here must follow the members of ZdPass; several neighbours
    // are floats or ints, and a swap would compile unnoticed.
    const ZdPass p{*this,
                   ctx,
                   nIndex,
                   list,
                   *pFormula,
                   colours,
                   rect,
                   static_cast<float>(rect.Y() + rect.Height() - 1),
                   static_cast<float>(m_nleftblank) + mySecWidth * fBase,
                   T != 0 ? W / T : W,
                   static_cast<float>(viewWidth) - m_nrightblank,
                   code == "MACD" ? kZdCentredMode : kZdLinearMode,
                   m_LeftNum,
                   m_DrawNum};

    ctx.SetShouldAntialias(true);
    // The line count comes from the formula and is capped at the size of the line table before
    // aLine is indexed.
    const int32_t nLines = std::min<int32_t>(pFormula->nLineNum, kFmlMaxLines);
    for (int32_t i = 0; i < nLines; ++i) {
        const tag_LineInfo& info = pFormula->aLine[i];
        float w = static_cast<float>(info.nLineThick);
        // Thickness 0 means the normal 1 for ordinary formulas; for user formulas it stays 0, and
        // ZdPlainLine then draws nothing.
        if (w == 0 && pFormula->nType != kZdUserFormulaType) w = 1;
        // A negative width would put the painting context into an error.
        if (w < 0) w = 0;
        ctx.SetLineWidth(w * kZdPenScale);
        // A line without a colour is drawn in a clear one, so it takes its turn but leaves nothing
        // on the screen.
        const tk::CColor colour = GetLineColor(pFormula, i).value_or(tk::CColor::Clear());
        ctx.SetStrokeColor(colour);
        ctx.SetFillColor(colour);
        ZdDrawLine(ZdLine{p, i, i + 1, w, colour}, info.nLineStyle);
    }

    // The top pane gets no range labels, and neither does any pane in the small mode.
    if (nIndex != 0 && !m_bsmallxcmode) ZdRangeLabels(p, fBase);
    // While the cross-hair window is up the legends show its minute.
    if (IsZstCrossflag()) return;
    // All six legends are refreshed after any pane that was drawn, not just the legend of that
    // pane.
    ShowTopZbInfo(-1);
    ShowMidZbInfo(-1);
    ShowZbInfo(-1);
    Showf3ZbInfo(-1);
    Showf4ZbInfo(-1);
    Showf5ZbInfo(-1);
}
