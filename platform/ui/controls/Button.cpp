/*
 * Draws the button kinds and turns mouse presses or calls into clicks. MouseDown starts tracking,
 * MouseDragged keeps the highlight in step with the mouse, and MouseUp passes a release inside the
 * bounds to PerformClick. PerformClick is also the way in for code and keys, so state changes and
 * actions from a click go through one place. Setters store a value and ask for a redraw; DrawRect
 * then works from the type, state, highlight and key equivalent.
 */
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/BezelColors.h"

#include <algorithm>

#include "platform/ui/MainThread.h"
#include "platform/ui/TextMeasurer.h"

namespace tk {

namespace {

constexpr double kMarkSize = 14;  // check box and radio button
constexpr double kMarkGap = 5;    // between the mark or image and the title
constexpr double kPadX = 12;      // push button padding beside the title
constexpr double kRadius = 4;

const CColor kButtonPressed = CColor::White(0.82);
const CColor kDefaultFace = CColor::Rgb(0.2, 0.47, 0.92);
const CColor kMarkOn = CColor::Rgb(0.2, 0.47, 0.92);

// Only builds the path; the caller fills or strokes it. It runs from the top left along the top
// edge and round, in flipped coordinates, each arc starting where the line before it ends.
void RoundedRect(IDrawContext& ctx, const CRect& r, double rad) {
    double x0 = r.MinX(), x1 = r.MaxX(), y0 = r.MinY(), y1 = r.MaxY();
    // Keeps opposite corners from overlapping: a radius of 4 in a 10 by 6 rectangle becomes 3.
    rad = std::min({rad, r.Width() / 2, r.Height() / 2});
    constexpr double kHalfPi = 1.5707963267948966;
    ctx.BeginPath();
    ctx.MoveTo(x0 + rad, y0);
    ctx.LineTo(x1 - rad, y0);
    ctx.AddArc(x1 - rad, y0 + rad, rad, -kHalfPi, 0, false);
    ctx.LineTo(x1, y1 - rad);
    ctx.AddArc(x1 - rad, y1 - rad, rad, 0, kHalfPi, false);
    ctx.LineTo(x0 + rad, y1);
    ctx.AddArc(x0 + rad, y1 - rad, rad, kHalfPi, 2 * kHalfPi, false);
    ctx.LineTo(x0, y0 + rad);
    ctx.AddArc(x0 + rad, y0 + rad, rad, 2 * kHalfPi, 3 * kHalfPi, false);
    ctx.ClosePath();
}

}  // namespace

CButton::CButton(const CRect& frame, const std::string& strTitle) : CControl(frame) {
    SetAlignment(kAlignCenter);
    SetLineBreakMode(kBreakTruncateTail);
    CControl::SetStringValue(strTitle);
}

void CButton::SetButtonType(EButtonType nType) {
    TK_CHECK_MAIN_THREAD();
    m_nType = nType;
    // Overwrites an alignment set earlier, so a caller wanting another one for a check box or
    // radio button sets it after the type.
    if (nType == kButtonSwitch || nType == kButtonRadio) SetAlignment(kAlignLeft);
    SetNeedsDisplay();
}

void CButton::SetState(EControlState nState) {
    TK_CHECK_MAIN_THREAD();
    // Any number cast to the enum is folded into the three states: below zero is mixed, above zero
    // is on. Setting the state sends no action.
    nState = nState < 0 ? kStateMixed : nState > 0 ? kStateOn : kStateOff;
    if (nState == m_nState) return;
    m_nState = nState;
    SetNeedsDisplay();
}

void CButton::SetBordered(bool b) {
    TK_CHECK_MAIN_THREAD();
    m_bBordered = b;
    SetNeedsDisplay();
}

void CButton::SetImage(CImage* pImage) {
    TK_CHECK_MAIN_THREAD();
    m_pImage = pImage;
    SetNeedsDisplay();
}

void CButton::SetAlternateImage(CImage* pImage) {
    TK_CHECK_MAIN_THREAD();
    m_pAlternateImage = pImage;
    SetNeedsDisplay();
}

void CButton::SetKeyEquivalent(uint16_t nKeyCode) {
    TK_CHECK_MAIN_THREAD();
    m_nKeyEquivalent = nKeyCode;
    SetNeedsDisplay();
}

void CButton::FlipState() {
    switch (m_nType) {
        case kButtonToggle:
        case kButtonSwitch:
            // A mixed state is not on, so a click turns it on; code has to set mixed again.
            SetState(m_nState == kStateOn ? kStateOff : kStateOn);
            break;
        case kButtonRadio:
            // A second click leaves a radio button on. Other radio buttons are not touched here.
            SetState(kStateOn);
            break;
        default:
            break;
    }
}

void CButton::PerformClick() {
    TK_CHECK_MAIN_THREAD();
    if (!IsEnabled()) return;
    // The action may drop the last other reference to the button, for instance by closing its
    // window.
    TRef<CButton> keep(this);
    // The state flips first, so the action reads the new one.
    FlipState();
    SendAction();
}

void CButton::MouseDown(const CEvent& e) {
    // Without tracking, the drags and the release that follow are ignored as well.
    if (!IsEnabled()) return;
    m_bTracking = true;
    SetHighlighted(true);
    (void)e;
}

void CButton::MouseDragged(const CEvent& e) {
    if (!m_bTracking) return;
    // The highlight goes off when the mouse leaves and comes back when it returns, as tracking
    // lasts until the release.
    SetHighlighted(MouseInRect(ConvertPointFromView(e.ptWindow, nullptr), Bounds()));
}

void CButton::MouseUp(const CEvent& e) {
    if (!m_bTracking) return;
    // The press is over before the click, because the action may run a modal loop and the button
    // must not stay highlighted meanwhile.
    m_bTracking = false;
    SetHighlighted(false);
    // Enabled is tested again, since the button may have been disabled during the press.
    if (IsEnabled() && MouseInRect(ConvertPointFromView(e.ptWindow, nullptr), Bounds()))
        PerformClick();
}

void CButton::DrawMark(IDrawContext& ctx, const CRect& rBox) {
    bool bOn = m_nState != kStateOff;
    ctx.SetStrokeColor(kBezelBorder);
    // The on colour wins over the pressed one, so only an empty mark shows the press in its fill.
    ctx.SetFillColor(bOn ? kMarkOn : (IsHighlighted() ? kButtonPressed : kBezelFace));
    ctx.SetLineWidth(1);
    if (m_nType == kButtonRadio) {
        ctx.BeginPath();
        // The half-unit inset keeps the line, 1 wide, inside the box.
        ctx.AddEllipseInRect(rBox.Inset(0.5, 0.5));
        ctx.DrawPath(kPathFillStroke);
        if (bOn) {
            ctx.SetFillColor(CColor::White(1));
            ctx.BeginPath();
            // In a box of 14 this leaves a dot 5 across.
            ctx.AddEllipseInRect(rBox.Inset(4.5, 4.5));
            ctx.FillPath();
        }
        return;
    }
    RoundedRect(ctx, rBox.Inset(0.5, 0.5), 3);
    ctx.DrawPath(kPathFillStroke);
    if (!bOn) return;
    ctx.SetStrokeColor(CColor::White(1));
    ctx.SetLineWidth(2);
    ctx.BeginPath();
    if (m_nState == kStateMixed) {
        ctx.MoveTo(rBox.MinX() + 3.5, rBox.MidY());
        ctx.LineTo(rBox.MaxX() - 3.5, rBox.MidY());
    } else {
        // In a box of 14 at the origin the tick runs (3, 7), (6, 10.5), (11, 3.5).
        ctx.MoveTo(rBox.MinX() + 3, rBox.MidY());
        ctx.LineTo(rBox.MinX() + 6, rBox.MaxY() - 3.5);
        ctx.LineTo(rBox.MaxX() - 3, rBox.MinY() + 3.5);
    }
    ctx.StrokePath();
}

// x and w hold the space still free, and each part drawn takes its share from the left. In a width
// of 100 a check box leaves the title 80 from x = 20, and a bordered button leaves 88 from x = 6.
void CButton::DrawRect(IDrawContext& ctx, const CRect&) {
    CRect b = Bounds();
    ITextMeasurer& m = TextMeasurer();
    CColor color = IsEnabled() ? TextColor() : DisabledTextColor();
    double x = b.MinX(), w = b.Width();
    bool bMark = m_nType == kButtonSwitch || m_nType == kButtonRadio;
    bool bDefault = m_nKeyEquivalent == kKeyReturn && m_nType == kButtonPush;
    if (bMark) {
        DrawMark(ctx, CRect(x + 1, b.MidY() - kMarkSize / 2, kMarkSize, kMarkSize));
        x += kMarkSize + kMarkGap + 1;
        w -= kMarkSize + kMarkGap + 1;
    } else if (m_bBordered) {
        bool bOn = m_nType == kButtonToggle && m_nState == kStateOn;
        CColor face =
            IsHighlighted() || bOn ? kButtonPressed : (bDefault ? kDefaultFace : kBezelFace);
        ctx.SetFillColor(face);
        ctx.SetStrokeColor(kBezelBorder);
        ctx.SetLineWidth(1);
        RoundedRect(ctx, b.Inset(0.5, 0.5), kRadius);
        ctx.DrawPath(kPathFillStroke);
        // White suits only the emphasised face; pressed, the face is grey and the title keeps its
        // normal colour.
        if (bDefault && !IsHighlighted() && IsEnabled()) color = CColor::White(1);
        x += kPadX / 2;
        w -= kPadX;
    } else if (IsHighlighted()) {
        ctx.SetAlpha(0.6);  // a borderless button dims while pressed
    }
    const std::string& strTitle = Title();
    const TRef<CImage>& pImage =
        IsHighlighted() && m_pAlternateImage && !m_pAlternateImage->IsEmpty() ? m_pAlternateImage
                                                                              : m_pImage;
    if (pImage && !pImage->IsEmpty()) {
        CSize is = pImage->Size();
        // An image alone is centred: 16 wide in a bordered button of 100, it starts at 6 + (88 -
        // 16) / 2 = 42. With a title it starts at 6 and the title at 27.
        double ix = strTitle.empty() ? x + (w - is.width) / 2 : x;
        ctx.DrawImage(*pImage, CRect(ix, b.MidY() - is.height / 2, is.width, is.height),
                      IsEnabled() ? 1.0 : 0.5);
        if (!strTitle.empty()) {
            x += is.width + kMarkGap;
            w -= is.width + kMarkGap;
        }
    }
    if (strTitle.empty() || w <= 0) return;
    CFontMetrics fm = m.Metrics(Font());
    ctx.DrawText(strTitle, CRect(x, b.MidY() - fm.lineHeight / 2, w, fm.lineHeight),
                 {Font(), color, Alignment(), LineBreakMode()});
}

// A bordered title 20 wide gives 44, as the full padding counts on both sides; DrawRect takes half
// of it, leaving the title some slack. The height is at least 24.
CSize CButton::FittingSize() const {
    CSize t = TextMeasurer().MeasureLine(Title(), Font());
    double w = t.width, h = std::max(t.height, 20.0);
    if (m_pImage && !m_pImage->IsEmpty()) {
        w += m_pImage->Size().width + (Title().empty() ? 0 : kMarkGap);
        h = std::max(h, m_pImage->Size().height);
    }
    if (m_nType == kButtonSwitch || m_nType == kButtonRadio)
        w += kMarkSize + kMarkGap + 2;
    else if (m_bBordered)
        w += 2 * kPadX;
    return {w, h + 4};
}

}  // namespace tk
