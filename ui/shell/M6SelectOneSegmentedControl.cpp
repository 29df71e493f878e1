/*
 * Draws a segmented control whose selection is a sliding knob and moves that knob by mouse or by
 * animation. The knob's left edge, m_knobXPosition, is the state that drawing, dragging and
 * selecting share, and setKnobXPosition checks its range. An animated move runs a blocking
 * DelegatedProgressAnimation, whose steps come back through delegatedProgressAnimation to the same
 * setter. Releasing the mouse turns the knob's position into a segment and lets the knob glide
 * onto it. The base class holds the selected segment, which changes after the knob has arrived.
 */
#include "ui/shell/M6SelectOneSegmentedControl.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/MainThread.h"
#include "platform/ui/Window.h"
#include "platform/ui/cairo/CairoContext.h"
#include "ui/widgets/DrawHelpers.h"

namespace {

// Greys of the two columns: while the window is key and otherwise.
struct CLook {
    tk::CColor trackStart, trackEnd;
    tk::CColor knobStart, knobEnd;
    tk::CColor knobBorder;
    tk::CColor outerBorder;
};
const CLook kKeyLook{tk::CColor::White(0.75), tk::CColor::White(0.6),  tk::CColor::White(0.68),
                     tk::CColor::White(0.91), tk::CColor::White(0.37), tk::CColor::White(0.37)};
const CLook kOtherLook{tk::CColor::White(0.8), tk::CColor::White(0.77), tk::CColor::White(0.76),
                       tk::CColor::White(0.9), tk::CColor::White(0.68), tk::CColor::White(0.68)};

// The gradients start at the visual bottom: -90 degrees in a flipped view.
constexpr double kGradientAngle = -90;
const tk::CColor kInnerShadowColor = tk::CColor::White(0.863, 0.75);
constexpr double kInnerShadowBlur = 1;
const tk::CSize kInnerShadowOffset{0, -4};
const tk::CColor kDisabledTint = tk::CColor::Rgb(1, 0, 0);
const tk::CColor kSelectedTint = tk::CColor::Rgb(0, 0, 1);

// Strokes the inside half of a one-point line along the rounded rectangle:
// a two-point line clipped to the shape.
void StrokeInside(tk::IDrawContext& ctx, const tk::CRect& r, double fRadius,
                  const tk::CColor& color) {
    tk::CSaveGState save(ctx);
    ctx.BeginPath();
    AddRoundedRect(ctx, r, fRadius);
    ctx.Clip(tk::kFillWinding);
    ctx.BeginPath();
    AddRoundedRect(ctx, r, fRadius);
    ctx.SetLineWidth(2);
    ctx.SetStrokeColor(color);
    ctx.StrokePath();
}

void FillWithGradient(tk::IDrawContext& ctx, const tk::CRect& r, double fRadius,
                      const tk::CColor& start, const tk::CColor& end) {
    // The gradient fills a plain rectangle; the clip gives it the round corners and ends with this
    // scope.
    tk::CSaveGState save(ctx);
    ctx.BeginPath();
    AddRoundedRect(ctx, r, fRadius);
    ctx.Clip(tk::kFillWinding);
    ctx.FillRectWithGradient(r, tk::CGradient{{{0, start}, {1, end}}}, kGradientAngle);
}

}  // namespace

M6SelectOneSegmentedControl::M6SelectOneSegmentedControl(const tk::CRect& frame)
    : CSegmentedControl(frame) {
    setDefaults();
}

M6SelectOneSegmentedControl::~M6SelectOneSegmentedControl() = default;

void M6SelectOneSegmentedControl::setDefaults() {
    m_knobXPosition = 0;
    m_roundedCornerRadius = kDefaultRoundedCornerRadius;
    m_animationDuration = kDefaultAnimationDuration;
}

void M6SelectOneSegmentedControl::awakeFromNib() {
    TK_CHECK_MAIN_THREAD();
    SetTrackingMode(tk::kSegmentSelectOne);
    setKnobXPosition(xPositionForSegment(SelectedSegment()));
    SetNeedsDisplay();
}

void M6SelectOneSegmentedControl::setRoundedCornerRadius(double f) {
    if (!std::isfinite(f) || f < 0) return;
    m_roundedCornerRadius = f;
    SetNeedsDisplay();
}

void M6SelectOneSegmentedControl::setAnimationDuration(double f) {
    // Zero is allowed and makes the knob jump instead of glide.
    if (std::isfinite(f) && f >= 0) m_animationDuration = f;
}

double M6SelectOneSegmentedControl::SegmentWidth() const {
    // Zero without segments, so code that divides by the width must test it first.
    return SegmentCount() > 0 ? Bounds().Width() / SegmentCount() : 0;
}

int M6SelectOneSegmentedControl::segmentForXPosition(double x) const {
    double w = SegmentWidth();
    if (!(w > 0) || !std::isfinite(x)) return -1;
    // Rounds the knob's left edge to the nearest segment. With segments 50 wide, x = 24 gives 0
    // and x = 25 gives 1.
    return int(x / w + 0.5);
}

double M6SelectOneSegmentedControl::xPositionForSegment(int nSegment) const {
    if (nSegment == 0) return 0;
    // Segments after the first sit half a point further right: with a width of 50, segment 2 is at
    // 100.5.
    return SegmentWidth() * nSegment + 0.5;
}

void M6SelectOneSegmentedControl::SetSelectedSegment(int nSegment) {
    setSelectedSegment(nSegment, true);
}

void M6SelectOneSegmentedControl::setSelectedSegment(int nSegment, bool bAnimated) {
    TK_CHECK_MAIN_THREAD();
    // -1 means no selection and is let through. Its position is negative (-49.5 at a width of 50),
    // which setKnobXPosition refuses, so the knob stays where it is.
    if (nSegment < -1 || nSegment >= SegmentCount()) return;
    tk::TRef<M6SelectOneSegmentedControl> keep(this);  // the nested run may let it go
    // The knob goes first: the animation blocks, so the base keeps the old selection until the
    // slide is over.
    setKnobXPosition(xPositionForSegment(nSegment), bAnimated);
    CSegmentedControl::SetSelectedSegment(nSegment);
}

void M6SelectOneSegmentedControl::setKnobXPosition(double x, bool bAnimated) {
    TK_CHECK_MAIN_THREAD();
    if (SegmentCount() == 0 || !std::isfinite(x)) return;
    // Positions outside the range are refused, not clamped. The upper limit comes from the same
    // formula as the last segment's target, so that target itself passes: with three segments 50
    // wide, x may be 0 to 100.5.
    if (x < 0 || x == m_knobXPosition || x > xPositionForSegment(SegmentCount() - 1)) return;
    if (bAnimated && m_animationDuration > 0) {
        tk::TRef<M6SelectOneSegmentedControl> keep(this);
        auto pAnimation =
            tk::MakeRef<DelegatedProgressAnimation>(m_animationDuration, tk::kAnimationEaseInOut);
        // Starts from where the knob is now, which after a drag may be between two segments.
        pAnimation->setStart(m_knobXPosition);
        pAnimation->setEnd(x);
        pAnimation->setProgressDelegate(this);
        pAnimation->SetBlockingMode(tk::kAnimationBlocking);
        pAnimation->Start();
    } else {
        m_knobXPosition = x;
    }
    SetNeedsDisplay();
}

void M6SelectOneSegmentedControl::delegatedProgressAnimation(DelegatedProgressAnimation*, float,
                                                             double fValue) {
    // The step passes the setter's range check like any other position; an interpolated value
    // beyond the last segment would be dropped.
    setKnobXPosition(fValue);
    Display();
}

void M6SelectOneSegmentedControl::MouseDown(const tk::CEvent& e) {
    // Cleared first, so that a refused press does not carry on an earlier drag.
    m_bTracking = false;
    if (!IsEnabled() || SegmentCount() == 0) return;
    tk::CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    if (!MouseInRect(pt, Bounds())) return;
    tk::CRect rKnob(m_knobXPosition, 0, SegmentWidth(), Bounds().Height());
    m_bTracking = true;
    // A press beside the knob is tracked too, but dragging then leaves the knob alone.
    m_bPressOnKnob = MouseInRect(pt, rKnob);
    m_fLastDragX = pt.x;
}

void M6SelectOneSegmentedControl::MouseDragged(const tk::CEvent& e) {
    if (!m_bTracking) return;
    tk::CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    if (m_bPressOnKnob) setKnobXPosition(m_knobXPosition + (pt.x - m_fLastDragX));
    // Stored even when the move was refused. With the knob at 100 and a limit of 100.5, a drag of
    // +10 does nothing, and the following -10 takes it to 90 at once.
    m_fLastDragX = pt.x;
}

void M6SelectOneSegmentedControl::MouseUp(const tk::CEvent&) {
    if (!m_bTracking) return;
    // Ended before the slide below, so that mouse events handled during its nested run do not
    // count as part of this press.
    m_bTracking = false;
    tk::TRef<M6SelectOneSegmentedControl> keep(this);
    int nBefore = SelectedSegment();
    // The knob's place decides, not the pointer's: a click beside the knob does not bring it
    // there.
    int nUnder = segmentForXPosition(m_knobXPosition);
    // Over a disabled segment the knob glides back to the segment selected before.
    if (IsEnabledForSegment(nUnder))
        setSelectedSegment(nUnder, true);
    else
        setKnobXPosition(xPositionForSegment(nBefore), true);
    // Compared after the slide, so the action goes out once the new selection is in place, and not
    // when the knob returns to its old segment.
    if (SelectedSegment() != nBefore) SendAction();
}

tk::CRect M6SelectOneSegmentedControl::TrackRect() const {
    tk::CRect b = Bounds();
    // One point shorter than the view; drawKnob adds that point back for the knob.
    return tk::CRect(b.MinX(), b.MinY(), b.Width(), std::max(0.0, b.Height() - 1));
}

bool M6SelectOneSegmentedControl::IsKeyWindowForDrawing() const {
    tk::CWindow* pWindow = Window();
    // A view without a window is drawn with the look of an inactive one.
    return pWindow && pWindow->IsKeyWindow();
}

void M6SelectOneSegmentedControl::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    tk::CRect rTrack = TrackRect();
    // The order matters: the knob covers the track and the segment images beneath it, and the
    // outer border is drawn over both.
    drawBackgroud(ctx, rTrack);
    drawKnob(ctx, rTrack);
    drawForeground(ctx, rDirty);
}

void M6SelectOneSegmentedControl::drawBackgroud(tk::IDrawContext& ctx, const tk::CRect& rect) {
    const CLook& look = IsKeyWindowForDrawing() ? kKeyLook : kOtherLook;
    {
        // The inner shadow: the track filled under a shadow, clipped to it.
        tk::CSaveGState save(ctx);
        ctx.BeginPath();
        AddRoundedRect(ctx, rect, m_roundedCornerRadius);
        ctx.Clip(tk::kFillWinding);
        ctx.SetShadow(kInnerShadowOffset, kInnerShadowBlur, kInnerShadowColor);
        ctx.SetFillColor(look.trackStart);
        ctx.BeginPath();
        AddRoundedRect(ctx, rect, m_roundedCornerRadius);
        ctx.FillPath();
    }
    FillWithGradient(ctx, rect, m_roundedCornerRadius, look.trackStart, look.trackEnd);
    StrokeInside(ctx, rect, m_roundedCornerRadius, tk::CColor::Clear());
    double w = SegmentWidth();
    for (int i = 0; i < SegmentCount(); ++i)
        drawBackgroundForSegment(ctx, i, tk::CRect(i * w, 0, w, rect.Height()));
}

void M6SelectOneSegmentedControl::drawBackgroundForSegment(tk::IDrawContext& ctx, int nSegment,
                                                           const tk::CRect& frame) {
    drawImageForSegment(ctx, nSegment, frame, false);
}

void M6SelectOneSegmentedControl::drawKnob(tk::IDrawContext& ctx, const tk::CRect& rect) {
    double w = SegmentWidth();
    if (!(w > 0)) return;
    // The image in the knob changes halfway between two segments: at a width of 50, x = 20 shows
    // segment 0 and x = 30 shows segment 1.
    double k = std::round(m_knobXPosition / w);
    if (k < 0 || k > SegmentCount() - 1) return;
    const CLook& look = IsKeyWindowForDrawing() ? kKeyLook : kOtherLook;
    // The knob is one point taller than the track it is clipped to, so the border line along its
    // lower edge falls outside and is not seen. In a view 25 high, the track ends at 24 and that
    // line lies between 24 and 25.
    tk::CRect rKnob(m_knobXPosition, rect.MinY(), w, rect.Height() + 1);
    {
        tk::CSaveGState save(ctx);
        ctx.BeginPath();
        AddRoundedRect(ctx, rect, m_roundedCornerRadius);
        ctx.Clip(tk::kFillWinding);
        FillWithGradient(ctx, rKnob, kKnobCornerRadius, look.knobStart, look.knobEnd);
        StrokeInside(ctx, rKnob, kKnobCornerRadius, look.knobBorder);
    }
    drawImageForSegment(ctx, int(k), rKnob, true);
}

void M6SelectOneSegmentedControl::drawForeground(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    // The border goes round the track whatever part is being redrawn; a
    // border round the dirty rectangle would cross the control.
    tk::CSaveGState save(ctx);
    ctx.ClipToRect(rDirty);
    const CLook& look = IsKeyWindowForDrawing() ? kKeyLook : kOtherLook;
    StrokeInside(ctx, TrackRect(), m_roundedCornerRadius, look.outerBorder);
}

void M6SelectOneSegmentedControl::drawImageForSegment(tk::IDrawContext& ctx, int nSegment,
                                                      const tk::CRect& frame, bool bInKnob) {
    tk::CImage* pImage = ImageForSegment(nSegment);
    if (pImage == nullptr) return;
    const tk::CColor* pTint = nullptr;
    double fOpacity = 1;
    // Disabled is tested first, so a disabled segment keeps its red tint even when it is selected
    // and under the knob.
    if (!IsEnabledForSegment(nSegment)) {
        pTint = &kDisabledTint;
        fOpacity = kDisabledImageOpacity;
    } else if (bInKnob && IsSelectedForSegment(nSegment)) {
        pTint = &kSelectedTint;
    }
    // Replaces the disabled opacity as well: in an inactive window enabled and disabled images are
    // equally faint and differ by tint.
    if (!IsKeyWindowForDrawing()) fOpacity = kInactiveImageOpacity;
    // The tint goes onto a copy made for this drawing; the segment's own image keeps its colours.
    tk::TRef<tk::CImage> pDrawn = imageTintedWithColor(*pImage, pTint);
    tk::CSize size = pImage->Size();
    tk::CRect r(frame.MidX() - size.width / 2, frame.MidY() - size.height / 2, size.width,
                size.height);
    // Drawn upright in the flipped view, at its own size.
    tk::CSaveGState save(ctx);
    ctx.SetBlendMode(tk::kBlendNormal);
    ctx.DrawImage(*pDrawn, r, fOpacity);
}

tk::TRef<tk::CImage> M6SelectOneSegmentedControl::imageTintedWithColor(const tk::CImage& image,
                                                                       const tk::CColor* pColor) {
    int w = image.PixelWidth(), h = image.PixelHeight();
    tk::TRef<tk::CImage> pCopy = tk::MakeRef<tk::CImage>(w, h);
    // The copy is made in pixels, then given the source's size, which may differ from its pixel
    // count.
    pCopy->SetSize(image.Size());
    if (pCopy->IsEmpty()) return pCopy;
    // Copied as one block, which relies on both images having the same bytes per row.
    std::memcpy(pCopy->Pixels(), image.Pixels(), size_t(image.Stride()) * size_t(h));
    if (pColor == nullptr) return pCopy;
    // The surface borrows the copy's pixels without owning them, so the tint is painted straight
    // into the image that is returned.
    cairo_surface_t* pSurface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pCopy->Pixels()),
                                            CAIRO_FORMAT_ARGB32, w, h, pCopy->Stride());
    cairo_t* cr = cairo_create(pSurface);
    {
        tk::CCairoContext ctx(cr);
        // Paints where the image already has coverage, so the tint replaces its colours and keeps
        // its outline and soft edges.
        ctx.SetBlendMode(tk::kBlendSourceAtop);
        ctx.SetFillColor(*pColor);
        ctx.FillRect(tk::CRect(0, 0, w, h));
    }
    cairo_destroy(cr);
    // Pending drawing must reach the pixels before the image is used.
    cairo_surface_flush(pSurface);
    cairo_surface_destroy(pSurface);
    return pCopy;
}
