// The price pane's pass: candles in three styles or close dots, the
// overlaid security's bars and the date row.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formula/FormulaTypes.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/DrawHelpers.h"

namespace {

constexpr float kLineWidth = 0.75F;
// Serves twice: the length of the open and close ticks in the bar style, and half the side of the
// 3 by 3 square that marks a close in the dot markets.
constexpr float kTick = 1.5F;
constexpr float kDateFont = 11;

bool Finite(float a) {
    return std::isfinite(a);
}

bool Finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// A line from (x1, y1) to (x2, y2) added to the path; a NaN end leaves it out.
void Segment(tk::IDrawContext& ctx, float x1, float y1, float x2, float y2) {
    if (ContextMoveToPointIfValid(ctx, x1, y1)) ContextAddLineToPointIfValid(ctx, x2, y2);
}

// The body of a candle: filled, then outlined. A rectangle with an edge
// that is not a number is not drawable.
void Body(tk::IDrawContext& ctx, float x, float w, float yOpen, float yClose) {
    // Positions grow downwards, so the smaller y is the upper edge whichever way the bar moved: an
    // open at 120 and a close at 100 give a top of 100 and a height of 20.
    const float top = std::min(yOpen, yClose);
    const float h = std::fabs(yClose - yOpen);
    // The height is what catches an invalid close: std::min returns its first argument when a
    // comparison with NaN fails, so the top may still look like a number, while the difference is
    // NaN if either price is.
    if (!Finite(x - w, top, 2 * w, h)) return;
    const tk::CRect r(x - w, top, 2 * w, h);
    ctx.FillRect(r);
    ctx.BeginPath();
    ctx.AddRect(r);
    ctx.DrawPath(tk::kPathStroke);
}

// A format with two fields simply ignores the third argument, which is why c has a default.
// snprintf cuts a text that would exceed the buffer.
std::string Text(const char* pszFormat, int a, int b, int c = 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, pszFormat, a, b, c);
    return buf;
}

}  // namespace

// An index of -1 means that no indicator is chosen, and a number without a formula record leaves
// the bars visible. Only the candles and the overlaid bars depend on this answer: drawKLine still
// places the slot marks, and the dot markets never ask.
bool DataFxtDrawViewEx::BarsHidden() const {
    const EQimFxtView& o = *m_pparent;
    if (!o.m_bshowtopzbflag || o.m_ntopzbindex == -1) return false;
    const tag_INDEXINFO* pFormula = Formula(o.m_ntopzbindex);
    return pFormula != nullptr && pFormula->nDrawMode == 512;
}

// The caller decides rising and falling from prices, not from positions, and passes both flags.
// With neither set the bar counts as level, which is also the outcome when a NaN price makes both
// comparisons false.
void DataFxtDrawViewEx::DrawBar(tk::IDrawContext& ctx, float x, float w, float yOpen, float yHigh,
                                float yLow, float yClose, bool bRising, bool bFalling,
                                int32_t nStyle, const tk::CColor& up, const tk::CColor& down,
                                const tk::CColor& level, const tk::CColor& hollow, bool bOhlc) {
    ctx.SetLineWidth(kLineWidth);
    const tk::CColor& dir = bRising ? up : bFalling ? down : level;
    if (bOhlc) {
        ctx.SetStrokeColor(dir);
        ctx.SetFillColor(dir);
        ctx.BeginPath();
        // The range is one vertical line; the open is a tick to the left of it and the close a
        // tick to the right. The ticks keep their length whatever the slot width, so w is not used
        // in this style.
        Segment(ctx, x, yHigh, x, yLow);
        Segment(ctx, x, yOpen, x - kTick, yOpen);
        Segment(ctx, x, yClose, x + kTick, yClose);
        ctx.DrawPath(tk::kPathStroke);
        return;
    }
    // An unchanged bar has a body of no height, so it becomes a cross: a line across the full body
    // width at the close, and the range through it.
    if (!bRising && !bFalling) {
        ctx.SetStrokeColor(level);
        ctx.SetFillColor(level);
        ctx.BeginPath();
        Segment(ctx, x - w, yClose, x + w, yClose);
        Segment(ctx, x, yLow, x, yHigh);
        ctx.DrawPath(tk::kPathStroke);
        return;
    }
    ctx.SetStrokeColor(dir);
    // Only a rising body is hollow, and only in a style other than 0. Hollow means filled with the
    // colour passed in, so whatever lies beneath the body is covered.
    ctx.SetFillColor(bRising && nStyle != 0 ? hollow : dir);
    ctx.BeginPath();
    // The wicks stop at the edges of the body, so that none shows through a hollow one. With the
    // high at 90, close 100, open 120 and low 130, the lower wick runs from 130 to 120 and the
    // upper from 90 to 100.
    Segment(ctx, x, yLow, x, std::max(yOpen, yClose));
    Segment(ctx, x, yHigh, x, std::min(yOpen, yClose));
    ctx.DrawPath(tk::kPathStroke);
    Body(ctx, x, w, yOpen, yClose);
}

// The row normally lies under the price pane, 22 lower when IsMidZqflag holds. The two layouts
// below replace that value entirely, the extra 22 included.
float DataFxtDrawViewEx::DateRowY() const {
    const EQimFxtView& o = *m_pparent;
    float y = static_cast<float>(o.kLineRect.origin.y + o.kLineRect.size.height);
    if (o.IsMidZqflag()) y += 22;
    const bool bBrkf = m_custom && m_custom->bbrkfflag() != 0;
    if (o.m_bqimvertmode && (bBrkf || (m_custom && m_custom->m_bfxt_bottime() != 0))) {
        // The order decides: the first pane with a height wins, starting from zbf5Rect. If none
        // has a height, the position under the price pane stands.
        for (const tk::CRect* r : {&o.zbf5Rect, &o.zbf4Rect, &o.zbf3Rect, &o.zbRect, &o.volRect}) {
            if (r->size.height != 0) return static_cast<float>(r->origin.y + r->size.height);
        }
    } else if (o.m_bheriflag && bBrkf) {
        y = static_cast<float>(o.zbRect.origin.y + o.zbRect.size.height);
    }
    return y;
}

// Dates are numbers of the form yyyymmdd: 20240315 splits into 2024, 3 and 15, with 24 as the
// short year. An empty result tells drawKLine to draw no label.
std::string DataFxtDrawViewEx::DateText(const Analyse_Unit& bar, bool bFirst) const {
    const EQimFxtView& o = *m_pparent;
    const int year = static_cast<int>(bar.date / 10000);
    const int month = static_cast<int>(bar.date % 10000 / 100);
    const int day = static_cast<int>(bar.date % 100);
    const int yy = year % 100;
    const bool bBrkf = m_custom && m_custom->bbrkfflag() != 0;
    const bool bVert = o.m_bqimvertmode;
    switch (static_cast<EFxtPeriod>(o.periodIndex)) {
        case EFxtPeriod::k5Min:
        case EFxtPeriod::k15Min:
        case EFxtPeriod::k30Min:
        case EFxtPeriod::k60Min:
        case EFxtPeriod::k1Min:
        case EFxtPeriod::kNMin:
            if (bBrkf) return Text("%04i/%02i/%02i", year, month, day);
            if (bVert) return Text("%02i/%02i", month, day);
            return Text("%02i/%02i/%02i", yy, month, day);
        case EFxtPeriod::kDay:
            if (bBrkf) return Text("%04i/%02i/%02i", year, month, day);
            return Text("%02i/%02i/%02i", yy, month, day);
        case EFxtPeriod::kWeek:
        case EFxtPeriod::kMonth:
            if (bBrkf) return Text("%04i/%02i/%02i", year, month, day);
            return Text("%02i/%02i", yy, month);
        case EFxtPeriod::kQuarter:
        case EFxtPeriod::kYear:
            // For these two periods only the label of the first bar has a text; the last-bar label
            // of drawKLine passes false and gets nothing.
            if (!bFirst) return {};
            if (bBrkf) return Text("%04i/%02i/%02i", year, month, day);
            return Text("%02i/%02i", yy, month);
        default:
            return {};
    }
}

// Paints the price pane back to front: slots with their marks, the date label, the cost line, then
// gap marks and indicator. The dot markets leave early, after their close line and the cost line.
// The scale must already fit the bars, since a bar outside it is skipped here and not rescaled.
void DataFxtDrawViewEx::drawKLine(tk::IDrawContext& ctx) {
    if (m_pparent == nullptr) return;
    EQimFxtView& o = *m_pparent;
    const tagEQIMCLRCFG& c = Colours();

    // 1. The marks of the last pass go, unless this pass places them again.
    m_lastmarks.swap(pimagearr);
    pimagearr.clear();
    // A destructor does the cleaning so that it happens on both ways out, the early return of the
    // dot markets and the end of the method, and after the marks of this pass have been placed.
    struct StaleMarks {
        DataFxtDrawViewEx* p;
        ~StaleMarks() { p->DropStaleMarks(); }
    } stale{this};

    // 2. The pass's values, the own-trade record and the cost price.
    MarkPass marks;
    // Must come before the slots, as DrawSlotMarks and DrawCostLine only read what is gathered
    // here.
    PrepareMarks(&marks);
    const float w = Get5Rate(o.m_dWidth * 0.5F);
    const float fDateY = DateRowY();
    const int32_t nStyle = m_custom ? m_custom->nklinetype() : 1;
    const bool bShown = !BarsHidden();
    const bool bBrkf = m_custom && m_custom->bbrkfflag() != 0;
    const tk::CColor layColour =
        m_colorInfo ? m_colorInfo->PZDJSZ_FxtDjColor1().value_or(tk::CColor::Clear())
                    : tk::CColor::Clear();
    const bool bLay = !o.m_AnalyseData_LayZs.empty() && m_custom &&
                      m_custom->m_nautolayType_fxt() > 0 && o.IsLayPeriod() &&
                      (o.m_bdynaMode || bBrkf) && o.IsRightLay();
    // The overlaid bars follow the main style when that is 2; otherwise their own setting can
    // still turn them into open-high-low-close bars.
    const bool bLayOhlc = nStyle == 2 || (m_custom && m_custom->blay_AmeriLine() != 0);
    const bool bDot = IsDotLine(o.currInfo.setcode);
    const tk::CColor up = EQimGetData::GetNSColor(c.HQ_KPCOLOR);
    const tk::CColor down = EQimGetData::GetNSColor(c.HQ_KNCOLOR2);
    const tk::CColor level = EQimGetData::GetNSColor(c.HQ_LEVELCOLOR);
    const tk::CColor back = EQimGetData::GetNSColor(c.HQ_BACKCOLOR);
    const tk::CColor timeColour = EQimGetData::GetNSColor(c.HQ_TIMECOLOR2);
    const float fIos = m_custom ? m_custom->fiosversion() : 0;
    const tk::CFontDesc font = QimNSFont::qimFontOfSize(kDateFont, false);
    float fBase = FxtInvalidValue();
    float fFirstOpen = 0;
    bool bPendingLabel = true;

    // 3.
    ctx.SetShouldAntialias(true);

    // 4. The slots.
    int32_t start = 0, n = 0;
    SlotRange(&start, &n);
    const int32_t nBars = static_cast<int32_t>(o.m_AnalyseData.size());
    int32_t i = start;
    for (; i < n; ++i) {
        const int32_t k = o.m_LeftNum + i;
        // Leaving the loop here keeps i one past the last slot reached, which the last-bar label
        // below relies on.
        if (o.m_LeftNum < 0 || k >= nBars) break;
        if (k < 0) continue;
        const Analyse_Unit& bar = o.m_AnalyseData[static_cast<size_t>(k)];
        const Analyse_Unit* pLay = bLay ? o.GetZsUnit(bar.date, k) : nullptr;
        const float x =
            static_cast<float>(o.kLineRect.origin.x) + w + 2 + o.dPer * i + o.m_fklineoffset;
        // Taken before the scale test further down, so the overlay keeps its reference even if the
        // first bar itself is not drawn.
        if (i == start) fFirstOpen = bar.openp;
        // The base is the open of the first bar in view for which the overlaid security has a
        // unit. It is a divisor, so a value close to zero is refused and the next bar is tried.
        if (!FxtIsValid(fBase) && pLay != nullptr) {
            fBase = pLay->openp;
            if (std::fabs(fBase) < 0.00001F) fBase = FxtInvalidValue();
        }
        const float yClose = getYPos(bar.closep, 1);
        const float yOpen = getYPos(bar.openp, 1);
        const float yHigh = getYPos(bar.highp, 1);
        const float yLow = getYPos(bar.lowp, 1);
        const bool bLayBar = pLay != nullptr && FxtIsValid(fBase);
        float yzClose = 0, yzOpen = 0, yzHigh = 0, yzLow = 0;
        if (bLayBar) {
            // Rebases the overlaid price: its relative change since the base is applied to the
            // first bar's open. With a base of 20 and a first open of 10, a price of 22 is 10 per
            // cent up and is drawn at 11, on the main scale.
            auto scaled = [&](float v) {
                return getYPos(((v - fBase) / fBase + 1) * fFirstOpen, 1);
            };
            yzClose = scaled(pLay->closep);
            yzOpen = scaled(pLay->openp);
            yzHigh = scaled(pLay->highp);
            yzLow = scaled(pLay->lowp);
        }
        // A bar outside the scale waits for the rescale of drawTheView.
        if (bar.highp > o.m_MaxPrice || bar.lowp < o.m_MinPrice) continue;

        // The first-bar date label.
        const bool bQualifies =
            i >= 0 && (o.m_bqimvertmode || o.m_bjyanalyseflag || o.m_bheriflag ||
                       (i > 0 && o.m_bdynaMode && o.m_bzsmode));
        // At most one date label appears per pass. In the modes that qualify it belongs to the
        // first bar drawn, in dynamic mode with m_bzsmode from slot 1 on; otherwise the flag stays
        // set and the last bar gets it.
        if (bQualifies && bPendingLabel) {
            const std::string text = DateText(bar, true);
            if (!text.empty()) {
                ctx.SetStrokeColor(timeColour);
                ctx.SetFillColor(timeColour);
                QimNSString::drawAtMyPoint(text, ctx, tk::CPoint{o.GetKLineDateLeft2(), fDateY},
                                           &font, fIos, &timeColour);
            }
            // Cleared even when the text was empty, so the last-bar label does not step in.
            bPendingLabel = false;
        }

        if (bDot) {
            ctx.SetStrokeColor(up);
            ctx.SetFillColor(up);
            ctx.SetLineWidth(kLineWidth);
            // Two tests are needed, because an invalid position may be either NaN or the engine's
            // marker value.
            if (FxtIsValid(x) && FxtIsValid(yClose) && Finite(x) && Finite(yClose))
                ctx.FillRect(tk::CRect(x - kTick, yClose - kTick, 3, 3));
            continue;
        }
        if (bShown) {
            DrawBar(ctx, x, w, yOpen, yHigh, yLow, yClose, bar.closep > bar.openp,
                    bar.openp > bar.closep, nStyle, up, down, level, back, nStyle == 2);
            // Drawn after the main bar at the same centre and width, so it lies on top. The three
            // direction colours are the same here; in the filled styles only a hollow body can
            // tell a rise.
            if (bLayBar) {
                DrawBar(ctx, x, w, yzOpen, yzHigh, yzLow, yzClose, pLay->closep > pLay->openp,
                        pLay->openp > pLay->closep, nStyle, layColour, layColour, layColour, back,
                        bLayOhlc);
            }
        }
        DrawSlotMarks(ctx, marks, k, x, yHigh, yLow);
    }

    // 5. The last-bar date label.
    if (bPendingLabel && i > 0) {
        const int32_t k = o.m_LeftNum + i - 1;
        if (k >= 0 && k < nBars) {
            const std::string text = DateText(o.m_AnalyseData[static_cast<size_t>(k)], false);
            if (!text.empty()) {
                // The text is measured first because it is aligned to the right: with a limit of
                // 300 and a width of 60 it starts at 240.
                const tk::CSize size = QimNSString::sizeWithMyFont(text, &font, fIos);
                ctx.SetStrokeColor(timeColour);
                ctx.SetFillColor(timeColour);
                QimNSString::drawAtMyPoint(
                    text, ctx,
                    tk::CPoint{o.GetKLineDateLeft() - static_cast<float>(size.width), fDateY},
                    &font, fIos, &timeColour);
            }
        }
    }

    // 6. The close line of the dot markets.
    if (bDot) {
        ctx.SetStrokeColor(up);
        bool bStarted = false;
        float px = 0, py = 0;
        for (int32_t j = 0; j < o.m_DrawNum; ++j) {
            const int32_t k = o.m_LeftNum + j;
            if (k < 0 || k >= nBars) continue;
            const float x =
                static_cast<float>(o.kLineRect.origin.x) + w + 2 + o.dPer * j + o.m_fklineoffset;
            const float y = getYPos(o.m_AnalyseData[static_cast<size_t>(k)].closep, 1);
            const bool bGood = FxtIsValid(x) && FxtIsValid(y) && Finite(x) && Finite(y);
            if (!bStarted) {
                if (!bGood) continue;
                bStarted = true;
            } else {
                // The line begins at the first drawable close and ends at the next one that is
                // not; it never bridges a gap.
                if (!bGood) break;
                ctx.BeginPath();
                ctx.MoveTo(px, py);
                ctx.LineTo(x, y);
                ctx.DrawPath(tk::kPathStroke);
            }
            px = x;
            py = y;
        }
        DrawCostLine(ctx, marks);
        return;
    }

    // 7, 8. The cost line, the gap marks and the price pane's indicator.
    DrawCostLine(ctx, marks);
    drawQuekou(ctx);
    if (o.m_bshowtopzbflag) {
        // Keeps the colours and line settings of the indicator from outliving the call.
        tk::CSaveGState save(ctx);
        drawZb(ctx, o.kLineRect, o.m_ZbDataTop, o.m_ntopzbindex, 0);
    }
}
