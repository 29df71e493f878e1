// Free drawing functions over the toolkit's drawing context. The two
// NaN-guarded path steps are for lines whose coordinates come from market
// data that may be missing: a coordinate that is not a number drops its line
// instead of corrupting the path. Callers move, add the line only when the
// move succeeded, then stroke (a skipped move leaves the line out, a skipped
// line leaves a lone point). Infinite coordinates are numbers and pass.
//
// The others draw the gradient cells of the login dialog: a vertical
// gradient in a rectangle and a line one pixel wide on whole pixels; and the
// rounded rectangles of the themed scroller knobs and segmented controls.
//
// Colours: the toolkit has one colour space, device RGB; a drawing colour is
// a tk::CColor held by value, so "creating" one is a copy the caller owns.
//
// Main thread only, as every drawing context.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Geometry.h"

// Moves the current point to (x, y) and answers true; false, leaving the
// path as it was, when x or y is NaN.
bool ContextMoveToPointIfValid(tk::IDrawContext& ctx, double x, double y);
// Adds a line from the current point to (x, y); nothing when x or y is NaN.
void ContextAddLineToPointIfValid(tk::IDrawContext& ctx, double x, double y);

// (x + 0.5, y + 0.5, w - 1, h - 1): the rectangle whose outline one point
// wide falls on whole pixels inside r.
tk::CRect InsetRectForStroke(const tk::CRect& r);

// The colour in device RGB: its four components copied.
tk::CColor CreateDeviceRGBColor(const tk::CColor& color);

// Fills r with a linear gradient from first at the middle of its top edge
// (smallest y) to second at the middle of its bottom edge (largest y), stops
// at 0 and 1, not extended; the context's state is as it was afterwards.
void FillVerticalGradient(tk::IDrawContext& ctx, const tk::CColor& first, const tk::CColor& second,
                          const tk::CRect& r);

// Strokes from (x1 + 0.5, y1 + 0.5) to (x2 + 0.5, y2 + 0.5) in color, one
// point wide with square caps (so the line covers its end pixels); the
// context's state is as it was afterwards.
void StrokeCrispLine(tk::IDrawContext& ctx, const tk::CColor& color, double x1, double y1,
                     double x2, double y2);

// Adds a closed rectangle with corners of radius fRadius (clamped to 0 …
// half the shorter side) to the current path: a move to the top edge, then
// one arc a corner; a radius of 0 adds the plain rectangle.
void AddRoundedRect(tk::IDrawContext& ctx, const tk::CRect& r, double fRadius);
