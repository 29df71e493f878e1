// The shape records of an indicator pane: candles, stick lines, bands and
// slope lines.
#include <algorithm>
#include <cmath>

#include "ui/candle/FxtZbLine.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/ZstIndicatorCalc.h"

namespace {

// Draws the records of one indicator line as candles, sticks, bands or slope lines, with one
// function for each shape. They share one walk: from slot L.s0 up to L.n, ending early where the
// bars held run out and passing over slots without a record. L.X and L.Y turn slots and values
// into positions, and a shape with an undrawable point is left out. Candles and bands set their
// own colours, whereas sticks and slope lines use those already set in the context, so the caller
// has to choose them first.
bool InBars(const FxtZbLine& L, int32_t i) {
    return L.pOwner->m_LeftNum + i < L.Bars();
}

void Line(tk::IDrawContext& ctx, float x1, float y1, float x2, float y2) {
    if (!FxtDrawable(x1, y1) || !FxtDrawable(x2, y2)) return;
    ctx.BeginPath();
    ctx.MoveTo(x1, y1);
    ctx.LineTo(x2, y2);
    ctx.DrawPath(tk::kPathStroke);
}

}  // namespace

void FxtDrawCandleRecords(const FxtZbLine& L, const tagEQIMCLRCFG& c, int32_t nStyle) {
    tk::IDrawContext& ctx = *L.pCtx;
    const int32_t n = L.nLine + 1;
    const tk::CColor up = EQimGetData::GetNSColor(c.HQ_KPCOLOR);
    const tk::CColor down = EQimGetData::GetNSColor(c.HQ_KNCOLOR2);
    const tk::CColor level = EQimGetData::GetNSColor(c.HQ_LEVELCOLOR);
    const tk::CColor back = EQimGetData::GetNSColor(c.HQ_BACKCOLOR);
    for (int32_t i = L.s0; i < L.n && InBars(L, i); ++i) {
        if (!L.HasRecord(i)) continue;
        const zb_Unit& u = L.Record(i);
        const float fHigh = u.GetKValue_high(n), fOpen = u.GetKValue_open(n);
        const float fLow = u.GetKValue_low(n), fClose = u.GetKValue_close(n);
        const float yHigh = L.Y(fHigh), yOpen = L.Y(fOpen), yLow = L.Y(fLow), yClose = L.Y(fClose);
        const float x = L.X(i);
        if (!FxtDrawable(x, yHigh) || !FxtDrawable(yOpen) || !FxtDrawable(yLow) ||
            !FxtDrawable(yClose))
            continue;
        // The colour follows open and close within the one record; the previous bar's close plays
        // no part.
        const tk::CColor& dir = fClose > fOpen ? up : fClose < fOpen ? down : level;
        // Style 2 draws a bar with ticks: the open 1.5 to the left, the close 1.5 to the right.
        if (nStyle == 2) {
            ctx.SetStrokeColor(dir);
            ctx.SetFillColor(dir);
            ctx.BeginPath();
            ctx.MoveTo(x, yHigh);
            ctx.LineTo(x, yLow);
            ctx.MoveTo(x, yOpen);
            ctx.LineTo(x - 1.5, yOpen);
            ctx.MoveTo(x, yClose);
            ctx.LineTo(x + 1.5, yClose);
            ctx.DrawPath(tk::kPathStroke);
        } else if (fClose != fOpen) {
            ctx.SetStrokeColor(dir);
            // Rising bodies are hollow in every style but 0: they are filled with the background
            // colour and then outlined.
            ctx.SetFillColor(fClose > fOpen && nStyle != 0 ? back : dir);
            ctx.BeginPath();
            ctx.MoveTo(x, yHigh);
            // The wicks end at the body so that they do not run through a hollow one. With y
            // values of high 10, close 20, open 40 and low 50, they cover 10 to 20 and 40 to 50.
            ctx.LineTo(x, std::min(yOpen, yClose));
            ctx.MoveTo(x, yLow);
            ctx.LineTo(x, std::max(yOpen, yClose));
            ctx.DrawPath(tk::kPathStroke);
            const tk::CRect r(x - L.half, std::min(yOpen, yClose), 2 * L.half,
                              std::fabs(yClose - yOpen));
            ctx.FillRect(r);
            ctx.BeginPath();
            ctx.AddRect(r);
            ctx.DrawPath(tk::kPathStroke);
        } else {
            // Equal open and close would give a body without height, so a level line across the
            // body's width takes its place.
            ctx.SetStrokeColor(level);
            ctx.SetFillColor(level);
            ctx.BeginPath();
            ctx.MoveTo(x - L.half, yClose);
            ctx.LineTo(x + L.half, yClose);
            ctx.MoveTo(x, yLow);
            ctx.LineTo(x, yHigh);
            ctx.DrawPath(tk::kPathStroke);
        }
    }
}

void FxtDrawStickRecords(const FxtZbLine& L) {
    tk::IDrawContext& ctx = *L.pCtx;
    const int32_t n = L.nLine + 1;
    const float fBody = L.pOwner->m_dWidth;
    for (int32_t i = L.s0; i < L.n && InBars(L, i); ++i) {
        if (!L.HasRecord(i)) continue;
        const zb_Unit& u = L.Record(i);
        if (!u.GetStickValue_has(n)) continue;
        const float x = L.X(i);
        const float yUp = L.Y(u.GetStickValue_up(n)), yDn = L.Y(u.GetStickValue_dn(n));
        if (!FxtDrawable(x, yUp) || !FxtDrawable(yDn)) continue;
        const float W = u.GetStickValue_width(n);
        float w;
        // The sign of the record's width picks the rule. With a body of 10 and a thickness of 1, a
        // negative width gives w = 5, zero gives 0 and a width of 5 gives 5 * 10 * 0.16 + 1 = 9.
        if (W < -0.00001F)
            w = fBody * 0.5F * static_cast<float>(L.nThick);
        else if (W < 0.00001F)
            w = 0;
        else
            w = W * fBody * 0.16F + 1;
        // A width the formula made huge or not a number draws no stick.
        if (!std::isfinite(w)) continue;
        const float top = std::min(yUp, yDn), edge = std::max(yUp, yDn);
        const float left = x - w, right = x + w + 1;
        if (!std::isfinite(left) || !std::isfinite(right)) continue;
        const int32_t nEmpty = u.GetStickValue_emptype(n);
        if (nEmpty == 0 || nEmpty == 1) {
            ctx.BeginPath();
            // The stick is 2w + 1 wide. One of 2 or less becomes a single line down its middle; w
            // = 5 gives a box from x - 5 to x + 6, at least 1 high so that a flat stick still
            // shows.
            if (right - left > 2) {
                const tk::CRect r(left, top, right - left, std::max(1.0F, edge - top));
                if (nEmpty == 0)
                    ctx.FillRect(r);
                else
                    ctx.AddRect(r);
            } else {
                ctx.MoveTo((left + right) * 0.5, top);
                ctx.LineTo((left + right) * 0.5, edge);
            }
            ctx.DrawPath(tk::kPathStroke);
        } else {
            // Any other type is a dashed outline, exactly 2w wide without the extra unit.
            const double dash = 3.0;
            const float h = std::max(1.0F, std::fabs(yDn - yUp));
            ctx.SetLineDash(0, &dash, 1);
            ctx.BeginPath();
            ctx.MoveTo(x - w, top);
            ctx.LineTo(x + w, top);
            ctx.LineTo(x + w, top + h);
            ctx.LineTo(x - w, top + h);
            ctx.LineTo(x - w, top);
            ctx.DrawPath(tk::kPathStroke);
            ctx.SetLineDash(0, nullptr, 0);
        }
    }
}

void FxtDrawBandRecords(const FxtZbLine& L) {
    tk::IDrawContext& ctx = *L.pCtx;
    const int32_t n = L.nLine + 1;
    auto shape = [&](const tk::CColor& colour, std::initializer_list<tk::CPoint> pts) {
        ctx.SetStrokeColor(colour);
        ctx.SetFillColor(colour);
        ctx.BeginPath();
        bool bFirst = true;
        for (const tk::CPoint& p : pts) {
            if (bFirst)
                ctx.MoveTo(p.x, p.y);
            else
                ctx.LineTo(p.x, p.y);
            bFirst = false;
        }
        ctx.ClosePath();
        ctx.DrawPath(tk::kPathFillStroke);
    };
    // A band piece spans slot i - 1 to slot i, so a walk from slot 0 begins at 1. The record of
    // slot i holds both ends itself: values 0 and 1 at its own slot, 2 and 3 at the one before.
    for (int32_t i = L.s0 == 0 ? 1 : L.s0; i < L.n && InBars(L, i); ++i) {
        if (!L.HasRecord(i)) continue;
        const zb_Unit& u = L.Record(i);
        if (u.GetZbType(n) == -1) continue;
        const float xc = L.X(i), xp = L.X(i - 1);
        const float y1 = L.Y(u.GetBandValue(n, 0)), y2 = L.Y(u.GetBandValue(n, 1));
        const float y3 = L.Y(u.GetBandValue(n, 2)), y4 = L.Y(u.GetBandValue(n, 3));
        if (!FxtDrawable(xc, y1) || !FxtDrawable(xp, y2) || !FxtDrawable(y3) || !FxtDrawable(y4))
            continue;
        const tk::CColor c1 = EQimGetData::GetNSColor2(u.GetBandColor(n, 0));
        const tk::CColor c2 = EQimGetData::GetNSColor2(u.GetBandColor(n, 1));
        const float a = y3 - y4, b = y1 - y2;
        // Opposite signs mean that the two edges cross between the slots, which also keeps a - b
        // from being zero. With y3 = 10, y4 = 30, y1 = 40 and y2 = 30, a is -20 and b is 10; the
        // crossing lies 2/3 of the way along at y 30, and the piece becomes two triangles in
        // different colours.
        if (a * b < 0) {
            const float xi = xp + (xc - xp) * a / (a - b);
            const float yi = y3 + (y1 - y3) * a / (a - b);
            if (!FxtDrawable(xi, yi)) continue;
            shape(a > 0 ? c2 : c1, {{xp, y3}, {xp, y4}, {xi, yi}});
            shape(a > 0 ? c1 : c2, {{xc, y1}, {xc, y2}, {xi, yi}});
        } else {
            // The corners go round the outline, y2 before y1; the other order would twist the
            // shape. The first colour applies where the first edge is higher on the screen or the
            // two coincide.
            shape(y3 > y4 || y1 > y2 ? c2 : c1, {{xp, y3}, {xp, y4}, {xc, y2}, {xc, y1}});
        }
    }
}

void FxtDrawSlopeRecords(const FxtZbLine& L) {
    tk::IDrawContext& ctx = *L.pCtx;
    const int32_t n = L.nLine + 1;
    const float top = static_cast<float>(L.rect.origin.y);
    const float bottom = L.Bottom();
    const float left = static_cast<float>(L.rect.origin.x);
    const float right = static_cast<float>(L.rect.origin.x + L.rect.size.width);
    for (int32_t i = L.s0; i < L.n && InBars(L, i); ++i) {
        if (!L.HasRecord(i)) continue;
        const zb_Unit& u = L.Record(i);
        if (u.GetZbType(n) != 20) continue;
        const float A = u.GetSL_Start(n);
        // Written as a negation so that a start that is not a number is skipped along with one
        // near zero.
        if (!(std::fabs(A) > 0.0001F)) continue;
        const float S = u.GetSL_Slope(n);
        const float fLen = u.GetSL_Len(n);
        // The formula's length and direction may be any magnitude.
        const int32_t D = ZstFloatToInt(u.GetSL_Direct(n));
        const float x = L.X(i), y = L.Y(A);
        if (!FxtDrawable(x, y) || !std::isfinite(S) || !std::isfinite(fLen)) continue;
        // A slope of 10000 stands for a vertical line. Floats of that size lie further apart than
        // the tolerance, so only 10000 itself passes.
        const bool bVertical = std::fabs(S - 10000) < 0.0001F;
        const bool bFlat = std::fabs(S) < 0.0001F;
        const int32_t nBarsLen = ZstFloatToInt(fLen);
        // Draws a sloped line as dashes one bar long with gaps of one bar. For a length of 5 to
        // the right, the dashes join i to i + 1, i + 2 to i + 3 and i + 4 to i + 5. Here the
        // length counts bars, while for vertical and flat lines it is a distance on the screen.
        auto pairs = [&](int32_t nStep) {
            float px = x, py = y;
            bool bOpen = true;
            // The sums are made in 64 bits because a huge length added to i could overflow 32. The
            // right end is exclusive and the left one inclusive, which gives both directions the
            // same number of bars.
            const int64_t nEnd = nStep > 0 ? std::min<int64_t>(int64_t{i} + nBarsLen + 1, L.n)
                                           : std::max<int64_t>(int64_t{i} - nBarsLen, L.s0);
            for (int64_t j = int64_t{i} + nStep; nStep > 0 ? j < nEnd : j >= nEnd; j += nStep) {
                const int32_t jj = static_cast<int32_t>(j);
                const float v = A + static_cast<float>(j - i) * S;
                const float yj = L.Y(v);
                // A point outside the pane is passed over without changing bOpen, so the walk goes
                // on and the next point inside takes its role.
                if (!FxtDrawable(yj) || yj < top || yj >= bottom) continue;
                const float xj = L.X(jj);
                if (!std::isfinite(xj)) continue;
                if (bOpen) {
                    if (yj != py) Line(ctx, px, py, xj, yj);
                    bOpen = false;
                } else {
                    px = xj;
                    py = yj;
                    bOpen = true;
                }
            }
        };
        // Direction 0 runs right, or up for a vertical line, and 1 runs left, or down. Direction 2
        // enters both blocks.
        if (D == 0 || D == 2) {
            if (bVertical)
                Line(ctx, x, y, x, std::max(top + 1, y - fLen));
            else if (bFlat)
                Line(ctx, x, y, std::min(x + fLen, right), y);
            else
                pairs(1);
        }
        if (D == 1 || D == 2) {
            if (bVertical)
                Line(ctx, x, y, x, std::min(bottom - 1, y + fLen));
            else if (bFlat)
                Line(ctx, x, y, std::max(x - fLen, left), y);
            else
                pairs(-1);
        }
    }
}
