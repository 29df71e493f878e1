/*
 * Computes the edges, overlaps and bounds of rectangles, and composes, inverts and applies affine
 * transforms. Contains, ContainsRect and Intersection read edges through MinX to MaxY and so
 * accept negative extents, while Inset and ApplyToRect standardize first. Methods return new
 * values and leave their object unchanged.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cmath>

namespace tk {

double CRect::MinX() const {
    return std::min(origin.x, origin.x + size.width);
}
double CRect::MaxX() const {
    return std::max(origin.x, origin.x + size.width);
}
double CRect::MinY() const {
    return std::min(origin.y, origin.y + size.height);
}
double CRect::MaxY() const {
    return std::max(origin.y, origin.y + size.height);
}

CRect CRect::Standardized() const {
    // Only a negative extent is turned round: recomputing a size from the
    // far edge would round it, and a window moved to a fractional place
    // would then change its size.
    CRect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

bool CRect::Contains(CPoint p) const {
    return p.x >= MinX() && p.x <= MaxX() && p.y >= MinY() && p.y <= MaxY();
}

bool CRect::ContainsRect(const CRect& r) const {
    return r.MinX() >= MinX() && r.MaxX() <= MaxX() && r.MinY() >= MinY() && r.MaxY() <= MaxY();
}

CRect CRect::Intersection(const CRect& r) const {
    double x0 = std::max(MinX(), r.MinX());
    double y0 = std::max(MinY(), r.MinY());
    double x1 = std::min(MaxX(), r.MaxX());
    double y1 = std::min(MaxY(), r.MaxY());
    // Rectangles that only touch, such as x 0 to 10 and 10 to 20, have no common part. The negated
    // tests also reject NaN edges.
    if (!(x1 > x0) || !(y1 > y0)) return CRect();
    return CRect(x0, y0, x1 - x0, y1 - y0);
}

CRect CRect::Union(const CRect& r) const {
    if (r.IsEmpty()) return *this;
    if (IsEmpty()) return r;
    double x0 = std::min(MinX(), r.MinX());
    double y0 = std::min(MinY(), r.MinY());
    double x1 = std::max(MaxX(), r.MaxX());
    double y1 = std::max(MaxY(), r.MaxY());
    return CRect(x0, y0, x1 - x0, y1 - y0);
}

// Negative amounts grow the rectangle. The size is not clamped: a width of 10 inset by 6 becomes
// -2.
CRect CRect::Inset(double dx, double dy) const {
    CRect s = Standardized();
    return CRect(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
}

CRect CRect::Offset(double dx, double dy) const {
    return CRect(origin.x + dx, origin.y + dy, size.width, size.height);
}

CRect CRect::Integral() const {
    if (IsEmpty()) return CRect();
    double x0 = std::floor(MinX()), y0 = std::floor(MinY());
    // The size is taken between the rounded edges: 0.5 to 1.5 becomes 0 to 2, where rounding up
    // the width 1 would miss the far part.
    return CRect(x0, y0, std::ceil(MaxX()) - x0, std::ceil(MaxY()) - y0);
}

// Positive angles turn the x axis towards the y axis, which is counterclockwise with y upwards.
CAffine CAffine::Rotation(double fRadians) {
    double c = std::cos(fRadians), s = std::sin(fRadians);
    return {c, s, -s, c, 0, 0};
}

// The translation passes through t as well: a move by (1,0) followed by a scale of 2 has tx 2.
CAffine CAffine::Then(const CAffine& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

bool CAffine::IsInvertible() const {
    double det = a * d - b * c;
    return std::isfinite(det) && det != 0 && std::isfinite(tx) && std::isfinite(ty);
}

CAffine CAffine::Inverted() const {
    if (!IsInvertible()) return {};
    double det = a * d - b * c;
    CAffine r{d / det, -b / det, -c / det, a / det, 0, 0};
    // Uses the inverted a to d already in r, so they must be set first. For scale 2 and tx 6, r.a
    // is 0.5 and r.tx is -3, which takes 10 back to 2.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

CRect CAffine::ApplyToRect(const CRect& rc) const {
    CRect r = rc.Standardized();
    // All four corners are needed, since under rotation or a mirroring scale any of them can
    // become an extreme.
    CPoint p[4] = {Apply({r.MinX(), r.MinY()}), Apply({r.MaxX(), r.MinY()}),
                   Apply({r.MinX(), r.MaxY()}), Apply({r.MaxX(), r.MaxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const CPoint& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return CRect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace tk
