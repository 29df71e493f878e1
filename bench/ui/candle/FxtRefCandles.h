// The references' direct cairo painting of a chart's bars: the candles,
// volume columns, the first three panes' lines (MA over the price, VOL,
// MACD with its sticks), with the values and scales taken once.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <array>
#include <vector>

#include "bench/ui/candle/FxtBenchWorld.h"

namespace fxtbench {

// A polyline over the slot centres within the rectangle, values mapped
// from [fMin, fMax]; invalid values break it.
inline void Polyline(cairo_t* cr, const std::vector<float>& line, float x0, float dPer, float fTop,
                     float fHeight, float fMin, float fMax) {
    const float fRange = fMax - fMin;
    // The negated test also turns away a NaN range. A flat line, where fMax equals fMin, draws
    // nothing, which keeps the division below from dividing by zero.
    if (!(fRange > 0)) return;
    bool bOpen = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const float f = line[i];
        // The next valid value after a gap starts with a move, so no segment bridges it. A lone
        // value between two gaps leaves no mark.
        if (!FxtIsValid(f)) {
            bOpen = false;
            continue;
        }
        const double x = x0 + dPer * static_cast<float>(i);
        // Surface y grows downwards, so fMax lands on fTop and fMin on the bottom edge: with fTop
        // 100, fHeight 50 and values from 0 to 10, a 5 gives 125.
        const double y = fTop + fHeight - (f - fMin) / fRange * fHeight;
        if (bOpen)
            cairo_line_to(cr, x, y);
        else
            cairo_move_to(cr, x, y);
        bOpen = true;
    }
    cairo_stroke(cr);
}

// One range covers all lines of a pane, so they share a scale. The first valid value seeds both
// ends; otherwise the starting 0 would stretch a range of 40 to 60 down to 0. With no valid value
// both stay 0, which Polyline draws as nothing.
inline void MinMax(const std::vector<std::vector<float>>& lines, float* pMin, float* pMax) {
    *pMin = 0;
    *pMax = 0;
    bool bAny = false;
    for (const auto& line : lines)
        for (float f : line) {
            if (!FxtIsValid(f)) continue;
            *pMin = bAny ? std::min(*pMin, f) : f;
            *pMax = bAny ? std::max(*pMax, f) : f;
            bAny = true;
        }
}

// The reference's candles, columns, lines and sticks of a chart, with the
// values and scales taken once.
struct CRefCandles {
    explicit CRefCandles(const CChart& chart) : c(chart), v(*chart.view) {
        const tagEQIMCLRCFG& cfg = v.eGetData->Colorcfg();
        up = c.Colour(cfg.HQ_KPCOLOR);
        down = c.Colour(cfg.HQ_KNCOLOR2);
        pCfg = &cfg;
        panes = {c.Lines(0), c.Lines(1), c.Lines(2)};
        for (size_t k = 0; k < 3; ++k)
            MinMax(panes[k], &mins[k], &maxs[k]);
        x0 = static_cast<float>(v.kLineRect.origin.x) + 2;
        w = v.m_dWidth;
        fBottom = static_cast<float>(v.kLineRect.origin.y + v.kLineRect.size.height);
        fVolTop = static_cast<float>(v.volRect.origin.y);
        fVolH = static_cast<float>(v.volRect.size.height);
        fZbTop = static_cast<float>(v.zbRect.origin.y);
        fZbH = static_cast<float>(v.zbRect.size.height);
    }
    // Bars are looked up at the view's current m_LeftNum, while the lines and their ranges date
    // from construction, so a moved window needs a new object. m_LeftNum + m_DrawNum must not
    // exceed the number of bars, as the index is unchecked.
    void operator()(cairo_t* cr) const {
        cairo_set_line_width(cr, 1);
        // With fBottom 300, m_MinPrice 10 and m_PricePerUnit 20, a price of 12 lands at 260.
        auto Y = [&](float p) { return fBottom - (p - v.m_MinPrice) * v.m_PricePerUnit; };
        for (int32_t s = 0; s < v.m_DrawNum; ++s) {
            const fxtbench::WireBar& b = c.bars[static_cast<size_t>(v.m_LeftNum + s)];
            const bool bUp = b.fClose >= b.fOpen;
            SetColour(cr, bUp ? up : down);
            const double x = x0 + v.dPer * static_cast<float>(s);
            cairo_move_to(cr, x + w / 2, Y(b.fHigh));
            cairo_line_to(cr, x + w / 2, Y(b.fLow));
            cairo_stroke(cr);
            const double yTop = Y(std::max(b.fOpen, b.fClose));
            // A bar that closes where it opened has a body of no height; the floor of 1 keeps it
            // visible.
            cairo_rectangle(cr, x, yTop, w, std::max(1.0, Y(std::min(b.fOpen, b.fClose)) - yTop));
            cairo_fill(cr);
            const double h = maxs[1] > 0 ? b.fVolume / maxs[1] * (fVolH - 8) : 0;
            cairo_rectangle(cr, x, fVolTop + fVolH - h, w, h);
            cairo_fill(cr);
        }
        // The lines come after the bars so that they lie on top of them.
        for (size_t k = 0; k < 3; ++k) {
            const float fTop =
                k == 0 ? static_cast<float>(v.kLineRect.origin.y) : (k == 1 ? fVolTop : fZbTop);
            const float fH =
                k == 0 ? static_cast<float>(v.kLineRect.size.height) : (k == 1 ? fVolH : fZbH);
            for (size_t L = k == 1 ? 1 : 0; L < panes[k].size(); ++L) {
                SetColour(cr, c.Colour(pCfg->HQ_ZBCOLOR[L % 6]));
                if (k == 2 && L == 2) {  // MACD's sticks about the zero line
                    const float fRange = maxs[2] - mins[2];
                    // With a range of -2 to 6 and fZbH 80, zero sits 20 above the pane's bottom.
                    const double y0 = fZbTop + fZbH - (0 - mins[2]) / fRange * fZbH;
                    for (size_t i = 0; i < panes[k][L].size(); ++i) {
                        const float f = panes[k][L][i];
                        SetColour(cr, f >= 0 ? up : down);
                        const double x = x0 + v.dPer * static_cast<float>(i) + w / 2;
                        cairo_move_to(cr, x, y0);
                        cairo_line_to(cr, x, fZbTop + fZbH - (f - mins[2]) / fRange * fZbH);
                        cairo_stroke(cr);
                    }
                    continue;
                }
                Polyline(cr, panes[k][L], x0 + w / 2, v.dPer, fTop, fH, mins[k], maxs[k]);
            }
        }
    }

    // Both are references, so the chart must outlive this object.
    const CChart& c;
    const EQimFxtView& v;
    tk::CColor up, down;
    const tagEQIMCLRCFG* pCfg = nullptr;
    // Indexed by pane, then line, then slot counted from the left of the window.
    std::array<std::vector<std::vector<float>>, 3> panes;
    std::array<float, 3> mins{}, maxs{};
    float x0 = 0, w = 0, fBottom = 0, fVolTop = 0, fVolH = 0, fZbTop = 0, fZbH = 0;
};

}  // namespace fxtbench
