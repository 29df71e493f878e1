// Points, sizes, rectangles and affine transforms in double coordinates.
// Nothing here rounds to pixels: the interface code compares exact numbers.
#pragma once

namespace tk {

// Constructors of their own (not aggregates): CPoint(x, y) compiles under
// every compiler the tree builds with.
struct CPoint {
    double x = 0;
    double y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(double fx, double fy) : x(fx), y(fy) {}
    bool operator==(const CPoint&) const = default;
};

struct CSize {
    double width = 0;
    double height = 0;
    constexpr CSize() = default;
    constexpr CSize(double w, double h) : width(w), height(h) {}
    bool operator==(const CSize&) const = default;
};

// A rectangle by origin and size. Functions that read edges treat a negative
// width or height as the rectangle spanning the other way (as Standardized).
struct CRect {
    CPoint origin;
    CSize size;

    CRect() = default;
    CRect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    CRect(CPoint o, CSize s) : origin(o), size(s) {}
    bool operator==(const CRect&) const = default;

    double X() const { return origin.x; }
    double Y() const { return origin.y; }
    double Width() const { return size.width; }
    double Height() const { return size.height; }
    double MinX() const;
    double MaxX() const;
    double MinY() const;
    double MaxY() const;
    double MidX() const { return origin.x + size.width / 2; }
    double MidY() const { return origin.y + size.height / 2; }

    // The same rectangle with a non-negative width and height.
    CRect Standardized() const;
    // True when width or height is zero or less (a zero frame included).
    bool IsEmpty() const { return !(size.width > 0) || !(size.height > 0); }
    // Edges included on every side.
    bool Contains(CPoint p) const;
    bool ContainsRect(const CRect& r) const;
    bool Intersects(const CRect& r) const { return !Intersection(r).IsEmpty(); }
    // The common part; the zero rectangle when they do not overlap.
    CRect Intersection(const CRect& r) const;
    // The smallest rectangle holding both; an empty operand is ignored.
    CRect Union(const CRect& r) const;
    CRect Inset(double dx, double dy) const;
    CRect Offset(double dx, double dy) const;
    // Grown outwards to whole numbers (for dirty regions, never for frames).
    CRect Integral() const;
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct CAffine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CAffine&) const = default;

    static CAffine Identity() { return {}; }
    static CAffine Translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static CAffine Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static CAffine Rotation(double fRadians);

    // This transform followed by t.
    CAffine Then(const CAffine& t) const;
    // t followed by this transform (how a context concatenates).
    CAffine After(const CAffine& t) const { return t.Then(*this); }
    bool IsInvertible() const;
    // The inverse, or the identity when not invertible.
    CAffine Inverted() const;
    CPoint Apply(CPoint p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    CSize ApplyToSize(CSize s) const {
        return {a * s.width + c * s.height, b * s.width + d * s.height};
    }
    // The bounding box of the transformed rectangle.
    CRect ApplyToRect(const CRect& r) const;
};

}  // namespace tk
