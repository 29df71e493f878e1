/*
 * Checks numbers before they become text enums, and builds segment strokes and angled gradients
 * from the context's virtual primitives, so implementations share them.
 */
#include "platform/ui/DrawContext.h"

#include <cmath>
#include <numbers>
#include <string>

#include "base/clib/Verify.h"

namespace tk {

ETextAlign TextAlignFromInt(int n) {
    if (n >= kAlignLeft && n <= kAlignNatural) return ETextAlign(n);
    clibVerifyFailed(__FILE__, __LINE__, ("unknown text alignment " + std::to_string(n)).c_str());
    return kAlignLeft;
}

ELineBreak LineBreakFromInt(int n) {
    if (n >= kBreakWordWrap && n <= kBreakTruncateMiddle) return ELineBreak(n);
    clibVerifyFailed(__FILE__, __LINE__, ("unknown line-break mode " + std::to_string(n)).c_str());
    return kBreakWordWrap;
}

void IDrawContext::StrokeLineSegments(const CPoint* pPoints, int nCount) {
    if (pPoints == nullptr || nCount < 2) return;
    BeginPath();
    // With five points, i takes 0 and 2, giving two segments; the fifth point is left out.
    for (int i = 0; i + 1 < nCount; i += 2) {
        MoveTo(pPoints[i].x, pPoints[i].y);
        LineTo(pPoints[i + 1].x, pPoints[i + 1].y);
    }
    StrokePath();
}

void IDrawContext::FillRectWithGradient(const CRect& rc, const CGradient& g, double fAngleDegrees) {
    CRect r = rc.Standardized();
    if (r.IsEmpty() || g.stops.empty()) return;
    // The gradient line passes through the centre at the angle and is long
    // enough for its ends to touch the rectangle's far corners.
    double fRad = fAngleDegrees * std::numbers::pi / 180;
    double dx = std::cos(fRad), dy = std::sin(fRad);
    // Half the rectangle's extent along the gradient's direction. For 100 by 40 at 90 degrees, dx
    // is about 0 and dy is 1, so the line runs 20 either side of the centre.
    double fHalf = (std::fabs(dx) * r.Width() + std::fabs(dy) * r.Height()) / 2;
    CPoint c{r.MidX(), r.MidY()};
    SaveGState();
    // Needed because the gradient, extended at both ends, fills the whole clip area.
    ClipToRect(r);
    DrawLinearGradient(g, {c.x - dx * fHalf, c.y - dy * fHalf},
                       {c.x + dx * fHalf, c.y + dy * fHalf},
                       kGradientExtendBefore | kGradientExtendAfter);
    RestoreGState();
}

}  // namespace tk
