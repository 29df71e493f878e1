/*
 * Small drawing steps shared by the widgets, built on the draw context's path, clip and gradient
 * calls. The gradient and line helpers save and restore the graphics state; the path helpers only
 * add to the caller's path, which the caller begins and paints.
 */
#include "ui/widgets/DrawHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// False means no point was set, so the caller can tell whether its path has a start.
bool ContextMoveToPointIfValid(tk::IDrawContext& ctx, double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return false;
    ctx.MoveTo(x, y);
    return true;
}

void ContextAddLineToPointIfValid(tk::IDrawContext& ctx, double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return;
    ctx.LineTo(x, y);
}

tk::CRect InsetRectForStroke(const tk::CRect& r) {
    return tk::CRect(r.origin.x + 0.5, r.origin.y + 0.5, r.size.width - 1, r.size.height - 1);
}

tk::CColor CreateDeviceRGBColor(const tk::CColor& color) {
    return tk::CColor::Rgb(color.r, color.g, color.b, color.a);
}

void FillVerticalGradient(tk::IDrawContext& ctx, const tk::CColor& first, const tk::CColor& second,
                          const tk::CRect& r) {
    // Ends the clip below with this scope, so later drawing is not cut to r.
    tk::CSaveGState state(ctx);
    ctx.ClipToRect(r);
    const tk::CGradient gradient{
        {{0, CreateDeviceRGBColor(first)}, {1, CreateDeviceRGBColor(second)}}};
    ctx.DrawLinearGradient(gradient, tk::CPoint{r.MidX(), r.MinY()}, tk::CPoint{r.MidX(), r.MaxY()},
                           {});
}

void StrokeCrispLine(tk::IDrawContext& ctx, const tk::CColor& color, double x1, double y1,
                     double x2, double y2) {
    tk::CSaveGState state(ctx);
    ctx.SetLineCap(tk::kLineCapSquare);
    ctx.SetStrokeColor(color);
    ctx.SetLineWidth(1);
    ctx.BeginPath();
    ctx.MoveTo(x1 + 0.5, y1 + 0.5);
    ctx.LineTo(x2 + 0.5, y2 + 0.5);
    ctx.StrokePath();
}

void AddRoundedRect(tk::IDrawContext& ctx, const tk::CRect& r, double fRadius) {
    // At most half the shorter side, so that arcs cannot overlap: 20 by 8 with radius 10 gives 4.
    const double rad = std::clamp(fRadius, 0.0, std::min(r.Width(), r.Height()) / 2);
    if (rad <= 0) {
        ctx.AddRect(r);
        return;
    }
    constexpr double kPi = std::numbers::pi;
    const double x0 = r.MinX(), y0 = r.MinY(), x1 = r.MaxX(), y1 = r.MaxY();
    ctx.MoveTo(x0 + rad, y0);
    // The arcs go round from -90 to 270 degrees, each starting at the angle where the last one
    // ended.
    ctx.AddArc(x1 - rad, y0 + rad, rad, -kPi / 2, 0, false);
    ctx.AddArc(x1 - rad, y1 - rad, rad, 0, kPi / 2, false);
    ctx.AddArc(x0 + rad, y1 - rad, rad, kPi / 2, kPi, false);
    ctx.AddArc(x0 + rad, y0 + rad, rad, kPi, 3 * kPi / 2, false);
    ctx.ClosePath();
}
