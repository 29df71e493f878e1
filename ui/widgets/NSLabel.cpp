/*
 * Keeps the text, font and colours of the two label classes in one shared base and paints them in
 * a single routine. A setter that changes a value asks for a redraw through myDisplay, which
 * reaches the real view by ClickView; the view's DrawRect then runs the base class's drawing and
 * hands its size to DrawLabel. DrawLabel works in a fixed order: background, border, placeholder
 * or font fitting, box placement, text.
 */
#include "ui/widgets/NSLabel.h"

#include <algorithm>

#include "platform/ui/TextMeasurer.h"

namespace {

const tk::CColor kRed = tk::CColor::Rgb(1, 0, 0);
const tk::CColor kPlaceholderGrey = tk::CColor::White(2.0 / 3);
constexpr double kPlaceholderSize = 11;
constexpr double kPlaceholderInset = 5;
constexpr double kDefaultFontSize = 12;
constexpr double kDebugFontSize = 15;

// The label's alignment number as the text engine takes it; numbers the
// engine does not know draw left aligned.
tk::ETextAlign DrawAlign(long n) {
    // The range is checked on the plain number, before the cast, so no unknown value reaches the
    // engine as an enum.
    return n >= tk::kAlignLeft && n <= tk::kAlignNatural ? tk::ETextAlign(n) : tk::kAlignLeft;
}

tk::ELineBreak DrawBreak(unsigned long n) {
    return n <= tk::kBreakTruncateMiddle ? tk::ELineBreak(n) : tk::kBreakTruncateTail;
}

}  // namespace

// A setter that changes nothing asks for no drawing: the charts set their
// labels on every paint pass, and a request made while drawing would keep
// the window asking for another frame.
void QimLabelBase::setText(const std::string& s) {
    if (m_strText == s) return;
    m_strText = s;
    myDisplay();
}

void QimLabelBase::setFont(std::optional<tk::CFontDesc> font) {
    if (m_font == font) return;
    m_font = std::move(font);
    myDisplay();
}

void QimLabelBase::setTextColor(std::optional<tk::CColor> color) {
    if (m_textColor1 == color) return;
    m_textColor1 = std::move(color);
    myDisplay();
}

void QimLabelBase::setBackgroundColor(std::optional<tk::CColor> color) {
    if (m_backgroundColor1 == color) return;
    m_backgroundColor1 = std::move(color);
    myDisplay();
}

void QimLabelBase::SetBorderColor1(std::optional<tk::CColor> color, float fWidth) {
    // No method here clears this flag again; to drop the border, pass no colour, which makes
    // DrawLabel skip the stroke.
    m_bBorder = true;
    m_borderColor = std::move(color);
    m_fBorderWidth = fWidth;
}

void QimLabelBase::myDisplay() {
    tk::CView* pView = ClickView();
    if (m_bdisplayflag)
        pView->Display();
    else
        pView->SetNeedsDisplay();
}

void QimLabelBase::DrawLabel(tk::IDrawContext& ctx, double w, double h,
                             const std::optional<tk::CColor>* pLeftColor) {
    ctx.SetLineJoin(tk::kLineJoinRound);
    const tk::CRect rAll(0, 0, w, h);
    const std::optional<tk::CColor> fill = debugflag ? kRed : m_backgroundColor1;
    const std::optional<tk::CColor> stroke = debugflag ? kRed : m_borderColor;
    if (fill) {
        ctx.SetFillColor(*fill);
        ctx.FillRect(rAll);
    }
    if (m_bBorder && stroke) {
        ctx.SetStrokeColor(*stroke);
        ctx.SetLineWidth(m_fBorderWidth);
        ctx.StrokeRect(rAll);
    }

    tk::ITextMeasurer& m = tk::TextMeasurer();
    const tk::ELineBreak nBreak = DrawBreak(m_nLineBreak);
    if (m_strText.empty()) {
        if (textholder.empty()) return;
        const tk::CFontDesc f = tk::SystemFont(kPlaceholderSize);
        const double t = m.MeasureText(textholder, f, kMeasureWidth).height;
        // The box starts 5 points in and is 5 narrower, so it ends at the label's right edge.
        ctx.DrawText(textholder,
                     tk::CRect(kPlaceholderInset, (h - t) / 2, w - kPlaceholderInset, t),
                     {f, kPlaceholderGrey, tk::kAlignLeft, nBreak});
        return;
    }

    tk::CColor color = m_textColor1.value_or(kRed);
    tk::CFontDesc font = m_font.value_or(tk::SystemFont(kDefaultFontSize));
    if (debugflag) {
        color = tk::CColor::White(1);
        font = tk::CFontDesc{"Arial", kDebugFontSize, false};
        m_nAlignment = 0;  // for good, as the diagnostic look asks
    }

    // Used again after shrinking, because the placement below needs the width and height of the
    // font finally drawn.
    auto measure = [&](const tk::CFontDesc& f) {
        return m.MeasureText(m_strText, f, bbiglabel ? w : kMeasureWidth);
    };
    tk::CSize size = measure(font);
    // The first test lets a text of exactly w - 3 pass, while a shrunk size must be strictly
    // narrower. With w 60 and a 12.5-point font, a text wider than 57 is tried at 12, 11, 10 and
    // 9, and the first size measuring under 57 wins. If none does, 8 is taken even when the text
    // is still too wide.
    if (size.width > w - kFitMargin) {
        const int n = int(font.size);
        if (n >= kSmallestTriedSize) {
            double fChosen = kFallbackSize;
            for (int k = n; k >= kSmallestTriedSize; --k) {
                if (measure(font.WithSize(k)).width < w - kFitMargin) {
                    fChosen = k;
                    break;
                }
            }
            font = font.WithSize(fChosen);
        }
        size = measure(font);
    }
    const double u = size.width, t = size.height;

    float x, fBoxWidth;
    if (m_nAlignment == tk::kAlignLeft || (m_nAlignment == tk::kAlignRight && blistflag)) {
        x = 1;
        fBoxWidth = float(w - 2);
    } else if (m_nAlignment == tk::kAlignRight) {
        // With w 100 and u 40 the box runs from 58 to 98, 2 points short of the right edge. A text
        // too wide for the label starts at 1 and so keeps its beginning visible.
        x = float(std::max(1.0, w - u - 2));
        fBoxWidth = float(u);
    } else {
        x = float((w - u) / 2);
        fBoxWidth = float(u);
    }
    double y;
    if (btopflag) {
        y = kTopInset;
    } else {
        // A text taller than the label gets a negative y and overhangs evenly: h 10 and t 14 give
        // -2. A list cell starts at 0.5 instead.
        y = (h - t) / 2;
        if (blistflag && y < 0.5) y = 0.5;
    }
    const tk::CRect rBox(x, y, fBoxWidth, t);

    // Both parts share rBox, so they stand at opposite edges of the label only when the box spans
    // it (alignment 0); otherwise the box is just u wide. "AB 12 3" splits at its first blank into
    // "AB" and "12 3", and that blank is not drawn.
    if (m_bgpnamemode == 1) {
        const size_t nBlank = m_strText.find(' ');
        if (nBlank == std::string::npos) {
            ctx.DrawText(m_strText, rBox, {font, color, tk::kAlignLeft, nBreak});
            return;
        }
        const tk::CColor left = pLeftColor && pLeftColor->has_value() ? **pLeftColor : color;
        ctx.DrawText(m_strText.substr(0, nBlank), rBox, {font, left, tk::kAlignLeft, nBreak});
        ctx.DrawText(m_strText.substr(nBlank + 1), rBox, {font, color, tk::kAlignRight, nBreak});
        return;
    }
    ctx.DrawText(m_strText, rBox, {font, color, DrawAlign(m_nAlignment), nBreak});
}

// --- NSLabel ---

NSLabel::NSLabel(const tk::CRect& frame) : tk::CTextField(frame) {
    // The field's own looks are switched off because DrawRect still calls the base, and only
    // DrawLabel should show.
    SetEditable(false);
    SetSelectable(false);
    SetBordered(false);
    SetDrawsBackground(false);
    InitAlphaProperty(0);
}

void NSLabel::SetFrame(const tk::CRect& frame) {
    tk::CTextField::SetFrame(frame);
    // Must follow the move: with m_bdisplayflag set this draws at once, and the text is fitted to
    // the current bounds.
    myDisplay();
}

void NSLabel::SetStringValue(const std::string& strValue) {
    // The field's own title stays empty, so the base never draws text.
    tk::CTextField::SetStringValue(std::string());
    setText(strValue);
}

void NSLabel::MouseUp(const tk::CEvent& e) {
    if (!TakeMouseUp()) tk::CTextField::MouseUp(e);
}

void NSLabel::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    tk::CTextField::DrawRect(ctx, rDirty);
    DrawLabel(ctx, Bounds().Width(), Bounds().Height(), nullptr);
}

// --- NSLabelEx ---

NSLabelEx::NSLabelEx(const tk::CRect& frame) : tk::CView(frame) {
    InitAlphaProperty(0);
}

void NSLabelEx::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    myDisplay();
}

void NSLabelEx::MouseUp(const tk::CEvent& e) {
    if (!TakeMouseUp()) tk::CView::MouseUp(e);
}

void NSLabelEx::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    tk::CView::DrawRect(ctx, rDirty);
    // Passed by address even when it holds no colour; DrawLabel then falls back to the text
    // colour.
    DrawLabel(ctx, Bounds().Width(), Bounds().Height(), &m_textColor2);
}
