// The indicator panes: the pane's range, the volume columns first, the
// price bars under BOLL and SAR, each output line's set-up and its drawing
// by draw style (plain line and styles 1 to 9).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtZbLine.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/ZstShared.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

// The numbers are matched against a line's nLineStyle by a cast in drawZb, so they must not be
// renumbered. With kByKind the records' own type decides the drawing, and a plain line is the
// fallback.
enum class EZbStyle : int32_t {
    kByKind = 0,
    kVolStick = 1,
    kColorStick = 2,
    kCircleDot3 = 3,
    kStick = 4,
    kLineStick = 5,
    kCircleDot = 6,
    kCrossDot = 7,
    kPointDot = 8,
    kDotLine = 9,
};

}  // namespace

// Draws one indicator into one pane. The range, context and records are gathered once in an
// FxtZbLine; the loop over the output lines then changes only its line number, mode and thickness,
// and hands it to the FxtDraw functions for the record kinds. Slot i stands for bar m_LeftNum + i
// throughout, and later lines are painted over earlier ones.
void DataFxtDrawViewEx::drawZb(tk::IDrawContext& ctx, const tk::CRect& rect,
                               const std::vector<zb_Unit>& data, int32_t nIndex, int32_t nPane) {
    if (m_pparent == nullptr) return;
    const EQimFxtView& o = *m_pparent;
    const tagEQIMCLRCFG& c = Colours();

    // 1. The pane's range.
    float fMax = o.m_MaxZb, fMin = o.m_MinZb;
    if (nIndex == o.m_nmidzbindex && nPane == 1) {
        fMax = o.m_MaxZb_mid;
        fMin = o.m_MinZb_mid;
    } else if (nIndex == o.m_ntopzbindex && nPane == 0) {
        fMax = o.m_MaxZb_top;
        fMin = o.m_MinZb_top;
    } else if (nIndex == o.m_nf3zbindex && nPane == 3) {
        fMax = o.m_MaxZb_f3;
        fMin = o.m_MinZb_f3;
    } else if (nIndex == o.m_nf4zbindex && nPane == 4) {
        fMax = o.m_MaxZb_f4;
        fMin = o.m_MinZb_f4;
    } else if (nIndex == o.m_nf5zbindex && nPane == 5) {
        fMax = o.m_MaxZb_f5;
        fMin = o.m_MinZb_f5;
    }

    // 2. Entry steps.
    ctx.SetShouldAntialias(true);
    if (nIndex == o.m_nvolzbindex) {
        // Saved so that the colours and line width set by drawVol do not carry over into the steps
        // below.
        tk::CSaveGState save(ctx);
        drawVol(ctx, rect, data, nIndex, nPane);
    }
    // This comes after the volume columns, which do their own bounds checks. Past this point
    // m_LeftNum is not negative and lies inside data.
    if (data.empty() || static_cast<int32_t>(data.size()) <= o.m_LeftNum || o.m_LeftNum < 0) return;
    const tag_INDEXINFO* pFormula = Formula(nIndex);
    if (pFormula == nullptr) return;
    const std::string code = zst::EngineText(pFormula->acCode, sizeof(pFormula->acCode));

    FxtZbLine L{};
    L.pView = this;
    L.pOwner = &o;
    L.pCtx = &ctx;
    L.pData = &data;
    L.rect = rect;
    L.nIndex = nIndex;
    L.nPane = nPane;
    L.nType = pFormula->nType;
    // s0 and n bound the slots to draw, n excluded. The loops below still test against the bar
    // count, because the range alone does not promise a bar for each slot.
    SlotRange(&L.s0, &L.n);
    L.half = Get5Rate(o.m_dWidth * 0.5F);
    L.fMax = fMax;
    L.fMin = fMin;
    L.bVolPane = nIndex == o.m_nvolzbindex;
    const int32_t nBars = L.Bars();

    const tk::CColor up = EQimGetData::GetNSColor(c.HQ_KPCOLOR);
    const tk::CColor down = EQimGetData::GetNSColor(c.HQ_KNCOLOR2);
    const tk::CColor level = EQimGetData::GetNSColor(c.HQ_LEVELCOLOR);
    const tk::CColor back = EQimGetData::GetNSColor(c.HQ_BACKCOLOR);
    const bool bHollow = m_custom && m_custom->nklinetype() != 0;

    // 3. Price bars under BOLL and SAR in the indicator panes.
    if (nPane != 0 && (code == "BOLL" || code == "SAR")) {
        // Falling price bars use HQ_KNCOLOR, while the falling columns and sticks use HQ_KNCOLOR2.
        const tk::CColor downBar = EQimGetData::GetNSColor(c.HQ_KNCOLOR);
        ctx.SetLineWidth(0.75);
        for (int32_t i = L.s0; i < L.n; ++i) {
            const int32_t k = o.m_LeftNum + i;
            if (k >= nBars) break;
            if (!L.HasRecord(i)) continue;
            const Analyse_Unit& bar = o.m_AnalyseData[static_cast<size_t>(k)];
            // Only open and close of the same bar are compared here; an equal pair takes the level
            // colour, with no look at the previous close.
            const tk::CColor& col = bar.closep > bar.openp   ? up
                                    : bar.openp > bar.closep ? downBar
                                                             : level;
            ctx.SetStrokeColor(col);
            ctx.SetFillColor(col);
            const float x = L.X(i);
            const float yLow = getZBYPos(bar.lowp, 2, nIndex, nPane);
            const float yHigh = getZBYPos(bar.highp, 2, nIndex, nPane);
            const float yOpen = getZBYPos(bar.openp, 2, nIndex, nPane);
            const float yClose = getZBYPos(bar.closep, 2, nIndex, nPane);
            ctx.BeginPath();
            // The high-low stroke and the two ticks are checked separately, so an undrawable open
            // or close still leaves the vertical stroke in place.
            if (FxtDrawable(x, yLow) && FxtDrawable(x, yHigh)) {
                ctx.MoveTo(x, yLow);
                ctx.LineTo(x, yHigh);
            }
            if (FxtDrawable(x, yOpen) && FxtDrawable(x, yClose)) {
                // The open is a one-unit tick to the left of the stroke and the close a one-unit
                // tick to the right.
                ctx.MoveTo(x - 1, yOpen);
                ctx.LineTo(x, yOpen);
                ctx.MoveTo(x, yClose);
                ctx.LineTo(x + 1, yClose);
            }
            ctx.DrawPath(tk::kPathStroke);
        }
    }

    // 4. The output lines.
    const int32_t nStart = L.bVolPane ? 1 : 0;
    // The cap keeps k inside aLine even if the formula reports more lines than the array is meant
    // to hold.
    const int32_t nLines = std::min<int32_t>(pFormula->nLineNum, kFmlMaxLines);
    const float fUnit = m_posInfo ? m_posInfo->GGK_fxt_xxx() : 0.75F;
    const float fIos = m_custom ? m_custom->fiosversion() : 0;
    for (int32_t k = nStart; k < nLines; ++k) {
        const tag_LineInfo& line = pFormula->aLine[k];
        L.nLine = k;
        L.nMode = code == "MACD" ? 1 : 2;
        L.nThick = line.nLineThick;
        // A thickness of 0 is raised to 1 except for formulas of type 15. There it stays 0, and
        // the plain line further down is not drawn.
        if (L.nThick == 0 && pFormula->nType != 15) L.nThick = 1;
        // Each output line gets its own saved state, so its width, colours and dash do not reach
        // the next one.
        tk::CSaveGState save(ctx);
        ctx.SetLineWidth(L.nThick * 0.75);
        // A line without a colour is drawn transparent rather than skipped. Styles that choose
        // their own rising and falling colours stay visible.
        const tk::CColor colour = o.GetLineColor(pFormula, k, nStart).value_or(tk::CColor::Clear());
        ctx.SetStrokeColor(colour);
        ctx.SetFillColor(colour);

        // A style number outside 0 to 9 ends in the default case and draws nothing.
        switch (static_cast<EZbStyle>(line.nLineStyle)) {
            case EZbStyle::kVolStick: {
                const float bottom = L.Bottom();
                for (int32_t i = L.s0; i < L.n; ++i) {
                    const int32_t b = o.m_LeftNum + i;
                    if (b >= nBars) break;
                    if (!L.HasRecord(i) || b < 0) continue;
                    const float x = L.X(i);
                    const float y = L.Y(L.Value(i));
                    if (!FxtDrawable(x, y)) continue;
                    const Analyse_Unit& bar = o.m_AnalyseData[static_cast<size_t>(b)];
                    bool bRising;
                    const tk::CColor* pStroke;
                    const tk::CColor* pFill;
                    if (bar.closep > bar.openp) {
                        bRising = true;
                    } else if (bar.openp > bar.closep) {
                        bRising = false;
                    } else if (b > 0) {
                        // An unchanged bar is judged by the previous close, and an equal previous
                        // close counts as falling, as in drawVol.
                        bRising = bar.closep > o.m_AnalyseData[static_cast<size_t>(b - 1)].closep;
                    } else {
                        if (i != 0) continue;
                        bRising = false;
                    }
                    // The very first bar has no previous close to compare with, so when it closes
                    // at its open it takes the neutral level colour whatever bRising says.
                    if (b == 0 && bar.closep == bar.openp) {
                        pStroke = pFill = &level;
                    } else if (bRising) {
                        pStroke = &up;
                        pFill = bHollow ? &back : &up;
                    } else {
                        pStroke = pFill = &down;
                    }
                    // The stick ends one unit above the pane's bottom and is at least 0.5 high.
                    // With the bottom at 200, y 150 gives a height of 49, and y 199 is pulled up
                    // to 198.5.
                    const float top = std::min(y, bottom - 1.5F);
                    const tk::CRect r(x - L.half, top, 2 * L.half, bottom - 1 - top);
                    ctx.SetStrokeColor(*pStroke);
                    ctx.SetFillColor(*pFill);
                    ctx.FillRect(r);
                    ctx.BeginPath();
                    ctx.AddRect(r);
                    ctx.DrawPath(tk::kPathStroke);
                }
                break;
            }
            case EZbStyle::kColorStick: {
                // y0 is the height of the value zero. It carries the axis line, drawn first so the
                // sticks lie over it, and it is the foot of each stick.
                const float y0 = getZBYPos(0.0F, 1, nIndex, nPane);
                if (FxtDrawable(y0)) {
                    const tk::CColor axis = EQimGetData::GetNSColor(c.HQ_AXISCOLOR);
                    ctx.SetStrokeColor(axis);
                    ctx.SetFillColor(axis);
                    ctx.BeginPath();
                    ctx.MoveTo(rect.origin.x, y0);
                    ctx.LineTo(rect.origin.x + rect.size.width, y0);
                    ctx.DrawPath(tk::kPathStroke);
                }
                for (int32_t i = L.s0; i < L.n; ++i) {
                    if (o.m_LeftNum + i >= nBars) break;
                    if (!L.HasRecord(i) || L.Missing(i)) continue;
                    const float v = L.Value(i);
                    // Zero itself takes the falling colour, as only values above zero count as
                    // rising.
                    ctx.SetStrokeColor(v > 0 ? up : down);
                    ctx.SetFillColor(v > 0 ? up : down);
                    const float h = getZBYPos2(v, 3, nIndex, nPane);
                    const float x = L.X(i);
                    // Without a drawable zero line there is no foot to start from, so no stick is
                    // drawn at all.
                    if (!FxtDrawable(x, h) || !FxtDrawable(y0)) continue;
                    ctx.BeginPath();
                    ctx.MoveTo(x, y0);
                    // h is a distance from the zero line, not a position, and is subtracted
                    // because y grows downwards.
                    ctx.LineTo(x, y0 - h);
                    ctx.DrawPath(tk::kPathStroke);
                }
                break;
            }
            // Styles 3 and 6 share one drawing: a filled square of 3 by 3 centred on the value,
            // for instance from 48.5 to 51.5 around x 50.
            case EZbStyle::kCircleDot3:
            case EZbStyle::kCircleDot:
                for (int32_t i = L.s0; i < L.n; ++i) {
                    if (o.m_LeftNum + i >= nBars) break;
                    if (!L.HasRecord(i) || L.Missing(i)) continue;
                    const float x = L.X(i);
                    const float y = L.Y(L.Value(i));
                    if (FxtDrawable(x, y)) ctx.FillRect(tk::CRect(x - 1.5, y - 1.5, 3, 3));
                }
                break;
            case EZbStyle::kStick: {
                // p holds the y of the last dot drawn. The start value of -1 makes a first dot
                // with nothing to compare with take the falling colour.
                float p = -1;
                for (int32_t i = L.s0; i < L.n; ++i) {
                    if (o.m_LeftNum + i >= nBars) break;
                    if (!L.HasRecord(i) || L.Missing(i)) continue;
                    const float x = L.X(i);
                    const float y = L.Y(L.Value(i));
                    if (!FxtDrawable(x, y)) continue;
                    bool bHasNext = false;
                    float yn = 0;
                    // The next slot is read only if it is inside the drawn slots, has a record and
                    // lies on a loaded bar; this guards the read at the right edge.
                    if (i + 1 < o.m_DrawNum && L.HasRecord(i + 1) && o.m_LeftNum + i + 1 < nBars) {
                        yn = L.Y(L.Value(i + 1));
                        bHasNext = FxtIsValid(yn);
                    }
                    bool bUp;
                    // The dot is coloured by where the series goes next. A smaller y is higher on
                    // the screen, so y 50 followed by 40 is rising. With no next value, or an
                    // equal one, the previous dot decides: p 60 before y 50 is rising as well.
                    if (bHasNext && yn < y)
                        bUp = true;
                    else if (bHasNext && yn > y)
                        bUp = false;
                    else
                        bUp = p > y;
                    ctx.SetStrokeColor(bUp ? up : down);
                    ctx.SetFillColor(bUp ? up : down);
                    ctx.BeginPath();
                    ctx.AddArc(x, y, 0.35, 0, -2 * std::numbers::pi, true);
                    ctx.DrawPath(tk::kPathStroke);
                    p = y;
                }
                break;
            }
            case EZbStyle::kLineStick: {
                bool bPen = false;
                float px = 0, py = 0;
                // The sticks start at the middle of the pane's range, not at zero: a range of 2 to
                // 10 puts their foot at 6.
                const float ym = L.Y((fMax + fMin) * 0.5F);
                for (int32_t i = L.s0; i < L.n; ++i) {
                    if (o.m_LeftNum + i >= nBars) break;
                    if (!L.HasRecord(i)) continue;
                    if (L.Missing(i)) {
                        // A missing value lifts the pen, so the line joining the stick ends shows
                        // a gap there.
                        bPen = false;
                        continue;
                    }
                    const float x = L.X(i);
                    const float y = L.Y(L.Value(i));
                    // An undrawable point is passed over without lifting the pen, so the next good
                    // point is joined to the last one drawn.
                    if (!FxtDrawable(x, y) || !FxtDrawable(ym)) continue;
                    ctx.BeginPath();
                    ctx.MoveTo(x, ym);
                    ctx.LineTo(x, y);
                    ctx.DrawPath(tk::kPathStroke);
                    if (bPen) {
                        ctx.BeginPath();
                        ctx.MoveTo(px, py);
                        ctx.LineTo(x, y);
                        ctx.DrawPath(tk::kPathStroke);
                    }
                    px = x;
                    py = y;
                    bPen = true;
                }
                break;
            }
            case EZbStyle::kCrossDot:
                for (int32_t i = L.s0; i < L.n; ++i) {
                    if (o.m_LeftNum + i >= nBars) break;
                    if (!L.HasRecord(i) || L.Missing(i)) continue;
                    const float x = L.X(i);
                    const float y = L.Y(L.Value(i));
                    if (!FxtDrawable(x, y)) continue;
                    // Both diagonals go into one path and are stroked together, giving a cross 2
                    // units wide centred on the value.
                    ctx.BeginPath();
                    ctx.MoveTo(x - 1, y - 1);
                    ctx.LineTo(x + 1, y + 1);
                    ctx.MoveTo(x + 1, y - 1);
                    ctx.LineTo(x - 1, y + 1);
                    ctx.DrawPath(tk::kPathStroke);
                }
                break;
            case EZbStyle::kPointDot: {
                // The font is made once before the loop, as it is the same for each dot.
                const tk::CFontDesc font = QimNSFont::qimFontOfSize(8, false);
                for (int32_t i = L.s0; i < L.n; ++i) {
                    if (o.m_LeftNum + i >= nBars) break;
                    if (!L.HasRecord(i) || L.Missing(i)) continue;
                    const float x = L.X(i);
                    const float y = L.Y(L.Value(i));
                    if (FxtDrawable(x, y))
                        QimNSString::drawAtMyPoint(".", ctx, tk::CPoint{x, y}, &font, fIos,
                                                   &colour);
                }
                break;
            }
            case EZbStyle::kDotLine: {
                bool bPen = false;
                float px = 0, py = 0;
                // The first slot only sets the start point. If it has no drawable value the pen
                // stays up, and the loop starts the line at the first good point it meets.
                if (o.m_LeftNum + L.s0 < nBars && L.HasRecord(L.s0) && !L.Missing(L.s0)) {
                    px = L.X(L.s0);
                    py = L.Y(L.Value(L.s0));
                    bPen = FxtDrawable(px, py);
                }
                const double dash = 3.0;
                // The pattern holds a single length, so dashes and gaps are both 3 units.
                ctx.SetLineDash(0, &dash, 1);
                for (int32_t i = L.s0 + 1; i < L.n; ++i) {
                    if (o.m_LeftNum + i >= nBars) break;
                    if (!L.HasRecord(i)) continue;
                    if (L.Missing(i)) {
                        // Only type 15 breaks the line at a missing value. For other types the pen
                        // stays down and the gap is bridged: values 5, missing, 7 give one segment
                        // from 5 to 7.
                        if (L.nType == 15) bPen = false;
                        continue;
                    }
                    const float x = L.X(i);
                    const float y = L.Y(L.Value(i));
                    if (bPen && FxtDrawable(x, y)) {
                        ctx.BeginPath();
                        ctx.MoveTo(px, py);
                        ctx.LineTo(x, y);
                        ctx.DrawPath(tk::kPathStroke);
                        px = x;
                        py = y;
                    } else if (bPen) {
                        // A value that exists but cannot be drawn breaks the line for each formula
                        // type, unlike a missing one. The next good point then becomes a new
                        // start.
                        bPen = false;
                    } else {
                        px = x;
                        py = y;
                        bPen = FxtDrawable(x, y);
                    }
                }
                // Back to a solid line once the segments are done.
                ctx.SetLineDash(0, nullptr, 0);
                break;
            }
            case EZbStyle::kByKind: {
                int32_t nKind = -1;
                // The kind comes from the first record in the whole series that names one for this
                // output line, not from the visible bars, so scrolling does not change how the
                // line is drawn. It stays -1 if no record has a kind, which leads to the plain
                // line.
                for (const zb_Unit& u : data) {
                    nKind = u.GetZbType(k + 1);
                    if (nKind != -1) break;
                }
                const int32_t nBarStyle = m_custom ? m_custom->nklinetype() : 1;
                if (nKind == 1) {
                    FxtDrawCandleRecords(L, c, nBarStyle);
                    break;
                }
                if (nKind == 2) {
                    FxtDrawStickRecords(L);
                    break;
                }
                if (nKind == 5) {
                    FxtDrawBandRecords(L);
                    break;
                }
                if (nKind == 20) {
                    FxtDrawSlopeRecords(L);
                    break;
                }
                if (nKind == 4 || nKind == 6 || nKind == 7 || nKind == 8 || nKind == 10 ||
                    nKind == 11) {
                    FxtDrawTextRecords(L, nKind, static_cast<uint32_t>(line.nLineColor), colour,
                                       fIos, o.currInfo.xsflag);
                    break;
                }
                // Icons and trade marks draw nothing.
                if ((nKind >= 1 && nKind <= 11) || EQimFxtView::IsBuySellType(nKind)) break;
                // The plain line.
                if (L.nThick <= 0) break;
                // Replaces the width set at the top of the loop with the position setting's unit:
                // a unit of 0.75 and a thickness of 2 give 1.5.
                ctx.SetLineWidth(fUnit * static_cast<float>(L.nThick));
                const float fBottom = L.Bottom();
                const float fHeight = static_cast<float>(rect.size.height);
                // Works out the screen point of slot i and answers whether it can be used. On
                // false the y may be left unset, so the callers must not draw with it.
                auto point = [&](int32_t i, float* pX, float* pY) {
                    *pX = L.X(i);
                    const float v = L.Value(i);
                    if (L.bVolPane) {
                        // In the volume pane the value is a height measured up from the bottom.
                        // Heights up to 1 are raised by 1 so they stay visible (0.4 becomes 1.4),
                        // and zero, negative or NaN heights count as undrawable.
                        float h = getYPos4(v, 0, fHeight, fMax);
                        if (!(h > 0)) return false;
                        if (h <= 1) h += 1;
                        *pY = fBottom - h;
                    } else {
                        *pY = L.Y(v);
                    }
                    return FxtDrawable(*pX, *pY);
                };
                // bPen tells whether the path has a point to continue from, bAdded whether it has
                // at least one segment.
                bool bPen = false;
                bool bAdded = false;
                float x = 0, y = 0;
                // The whole line is collected in one path and stroked once at the end; breaks in
                // it are made with MoveTo.
                ctx.BeginPath();
                if (o.m_LeftNum + L.s0 < nBars && L.HasRecord(L.s0) && !L.Missing(L.s0) &&
                    point(L.s0, &x, &y)) {
                    ctx.MoveTo(x, y);
                    bPen = true;
                }
                // When L.Flat() holds, the loop is skipped, no segment is added and nothing is
                // stroked.
                if (!L.Flat()) {
                    for (int32_t i = L.s0 + 1; i < L.n; ++i) {
                        if (o.m_LeftNum + i >= nBars) break;
                        if (!L.HasRecord(i)) continue;
                        if (L.Missing(i)) {
                            // The same rule as for the dotted line: type 15 shows a gap, other
                            // types join the values on both sides of it.
                            if (L.nType == 15) bPen = false;
                            continue;
                        }
                        const bool bGood = point(i, &x, &y);
                        if (bPen) {
                            if (bGood) {
                                ctx.LineTo(x, y);
                                bAdded = true;
                            } else {
                                // An undrawable point lifts the pen, so the next good one starts a
                                // new piece instead of being joined across the break.
                                bPen = false;
                            }
                        } else if (bGood) {
                            ctx.MoveTo(x, y);
                            bPen = true;
                        }
                    }
                }
                // A path with only a start point, such as a single visible value, is not stroked.
                if (bAdded) ctx.DrawPath(tk::kPathStroke);
                break;
            }
            default:
                break;
        }
    }
}
