// The text records of an indicator pane and its fills: texts and numbers
// at values, one text or number at a position relative to the pane, the
// pane's background (plain or a gradient) and rectangles in per-mille of
// the pane.
#include <algorithm>
#include <cmath>

#include "ui/candle/FxtZbLine.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/DrawHelpers.h"

namespace {

constexpr double kTextFont = 8;

// True while slot i still falls on a loaded bar. The record loops put it in their loop condition,
// so they stop at the first slot past the end: with m_LeftNum 100 and 120 bars, slot 19 passes and
// slot 20 ends the loop.
bool InTextBars(const FxtZbLine& L, int32_t i) {
    return L.pOwner->m_LeftNum + i < L.Bars();
}

// The text drawn for position y, kept inside the pane.
void Put(const FxtZbLine& L, const std::string& text, float x, float y, const tk::CColor& colour,
         float fIos) {
    const tk::CFontDesc font = QimNSFont::qimFontOfSize(kTextFont, false);
    // The height is measured with the same font and fIos that the draw call uses, so the lower
    // limit below fits the text actually drawn.
    const float h = static_cast<float>(QimNSString::sizeWithMyFont(text, &font, fIos).height);
    const float top = static_cast<float>(L.rect.origin.y) + 2;
    // The lower limit is applied first and the upper one last, so in a pane too short for the text
    // the top edge wins. With the pane from 100 to 200 and text 10 high, y 195 becomes 189 and y
    // 95 becomes 102.
    const float yDraw = std::max(top, std::min(y, L.Bottom() - h - 1));
    if (!std::isfinite(x) || !std::isfinite(yDraw)) return;
    QimNSString::drawAtMyPoint(text, *L.pCtx, tk::CPoint{x, yDraw}, &font, fIos, &colour);
}

// Red in the low byte, each component over 255, opaque.
tk::CColor Packed(uint32_t n) {
    // The bits above the low 24 are ignored. For example 0x0080FF gives red 1, green 128/255 and
    // blue 0.
    return CreateDeviceRGBColor(tk::CColor::Rgb((n & 0xFF) / 255.0, ((n >> 8) & 0xFF) / 255.0,
                                                ((n >> 16) & 0xFF) / 255.0, 1));
}

}  // namespace

// Draws output line L.nLine for one record kind; drawZb finds the kind and passes it in. Kinds 4
// and 6 place a text or number on each bar that has one, 7 and 8 place a single one relative to
// the pane, 10 fills the pane and 11 fills a rectangle. Any other kind draws nothing.
void FxtDrawTextRecords(const FxtZbLine& L, int32_t nKind, uint32_t nLineColour,
                        const tk::CColor& colour, float fIos, int32_t nXsflag) {
    tk::IDrawContext& ctx = *L.pCtx;
    // The record accessors count output lines from 1 while L.nLine counts from 0.
    const int32_t n = L.nLine + 1;
    const int32_t nDecimals = HubDecimals(nXsflag);
    const tk::CRect& r = L.rect;
    switch (nKind) {
        case 4:
            for (int32_t i = L.s0; i < L.n && InTextBars(L, i); ++i) {
                if (!L.HasRecord(i) || !L.Record(i).GetTextValue_has(n)) continue;
                const float x = L.X(i), y = L.Y(L.Record(i).GetTextValue(n));
                if (!FxtDrawable(x, y)) continue;
                const std::string& text = L.Record(i).GetTextString(n);
                if (text.empty()) continue;
                // This kind takes its colour from the raw nLineColour; the number and
                // pane-relative kinds use the resolved colour argument instead.
                Put(L, text, x, y, EQimGetData::GetNSColor2(nLineColour), fIos);
            }
            break;
        case 6:
            for (int32_t i = L.s0; i < L.n && InTextBars(L, i); ++i) {
                if (!L.HasRecord(i) || !L.Record(i).GetNumValue_has(n)) continue;
                const float x = L.X(i), y = L.Y(L.Record(i).GetNumValue(n));
                if (!FxtDrawable(x, y)) continue;
                // The number shown (GetNum) and the value that sets its height (GetNumValue) are
                // separate fields of the record. The text starts 2 units right of the bar's x.
                Put(L, HubPriceText(L.Record(i).GetNum(n), nDecimals), x + 2, y, colour, fIos);
            }
            break;
        case 7:
        case 8:
            // The position does not depend on the bar, so the loop only looks for the first
            // visible record that has something to draw.
            for (int32_t i = L.s0; i < L.n && InTextBars(L, i); ++i) {
                if (!L.HasRecord(i)) continue;
                const zb_Unit& u = L.Record(i);
                const bool bText = nKind == 7;
                if (!(bText ? u.GetTextValue_has_Fix(n) : u.GetNumValue_has_Fix(n))) continue;
                const float px = bText ? u.GetTextValue_Fix(n, 1) : u.GetNumValue_Fix(n, 1);
                const float py = bText ? u.GetTextValue_Fix(n, 2) : u.GetNumValue_Fix(n, 2);
                // px and py are fractions of the pane's width and height. With the pane at x 10,
                // width 200 and px 0.5, the text starts at 10 + 1 + 100 = 111.
                const float x =
                    static_cast<float>(r.origin.x) + 1 + static_cast<float>(r.size.width) * px;
                const float y =
                    static_cast<float>(r.origin.y) + static_cast<float>(r.size.height) * py;
                if (!FxtDrawable(x, y)) continue;
                const std::string text =
                    bText ? u.GetTextString_Fix(n) : HubPriceText(u.GetNum_Fix(n), nDecimals);
                if (text.empty()) continue;
                Put(L, text, x, y, colour, fIos);
                // Leaves the bar loop after the first text drawn, otherwise later records would
                // print over it. Records skipped above for an undrawable position or an empty text
                // do not end the search.
                break;
            }
            break;
        case 10: {
            // The colours are read from slot 0, not from the first slot with a visible bar, so
            // without a record there the background is left alone.
            if (!L.HasRecord(0)) break;
            const zb_Unit& first = L.Record(0);
            const uint32_t c1 = first.GetGBK_Color1(n), c2 = first.GetGBK_Color2(n);
            // Two zero colours mean no background; a single zero is still used as a gradient end.
            if (c1 == 0 && c2 == 0) break;
            bool bAny = false;
            // One visible bar whose flag equals 1, within a small float tolerance, is enough to
            // paint the whole pane; the loop ends at the first such bar.
            for (int32_t i = L.s0; i < L.n && InTextBars(L, i) && !bAny; ++i)
                bAny = L.HasRecord(i) && std::fabs(L.Record(i).GetGBK_HasText(n) - 1) < 0.00001F;
            if (!bAny) break;
            if (c1 == c2) {
                const tk::CColor fill = EQimGetData::GetNSColor2(c1);
                ctx.SetStrokeColor(fill);
                ctx.SetFillColor(fill);
                ctx.FillRect(r);
            } else {
                tk::CGradient g;
                g.stops = {{0, Packed(c1)}, {1, Packed(c2)}};
                // The state is saved before the clip so that the clip ends with this block and
                // does not cut later drawing.
                tk::CSaveGState saved(ctx);
                ctx.ClipToRect(r);
                // Start and end share the same y, so the colour runs from c1 at the left edge to
                // c2 at the right. The clip keeps the fill inside the pane.
                ctx.DrawLinearGradient(g, tk::CPoint{r.origin.x, r.origin.y},
                                       tk::CPoint{r.origin.x + r.size.width, r.origin.y},
                                       tk::kGradientExtendAfter);
            }
            break;
        }
        case 11: {
            if (!L.HasRecord(0)) break;
            const zb_Unit& first = L.Record(0);
            const tk::CColor fill = EQimGetData::GetNSColor2(first.GetRectRelColor(n));
            ctx.SetStrokeColor(fill);
            ctx.SetFillColor(fill);
            const float w = static_cast<float>(r.size.width), h = static_cast<float>(r.size.height);
            const float x0 = static_cast<float>(r.origin.x), y0 = static_cast<float>(r.origin.y);
            // Values 1 to 4 are the left, top, right and bottom edges in thousandths of the pane.
            // With x0 10 and width 300, a left of 250 and a right of 750 give 85 and 235.
            const float l = x0 + w * static_cast<float>(first.GetRectRelValue(n, 1)) / 1000;
            const float t = y0 + h * static_cast<float>(first.GetRectRelValue(n, 2)) / 1000;
            const float rr = x0 + w * static_cast<float>(first.GetRectRelValue(n, 3)) / 1000;
            const float b = y0 + h * static_cast<float>(first.GetRectRelValue(n, 4)) / 1000;
            if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(rr) || !std::isfinite(b))
                break;
            // The rectangle takes a width and a height, so the right and bottom edges are turned
            // into differences: 235 - 85 = 150 in the example above.
            ctx.FillRect(tk::CRect(l, t, rr - l, b - t));
            break;
        }
        default:
            break;
    }
}
