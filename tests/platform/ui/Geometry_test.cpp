/*
 * Checks rectangle and affine arithmetic against numbers worked out by hand, including touching,
 * empty and NaN rectangles and a transform that has no inverse.
 */
#include "platform/ui/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using tk::CAffine;
using tk::CPoint;
using tk::CRect;

TEST(Rect, EdgesIntersectionUnionAndEmptiness) {
    CRect a(10, 20, 30, 40);
    EXPECT_EQ(a.MaxX(), 40);
    EXPECT_EQ(a.MaxY(), 60);
    EXPECT_EQ(CRect(40, 60, -30, -40).Standardized(), a);
    // A rectangle at a fractional place (a centred window) keeps its size exactly.
    const CRect centred(0.1, (1080.0 - 340) * 2 / 3, 510, 340);
    EXPECT_EQ(centred.Standardized(), centred);
    EXPECT_TRUE(a.Contains({40, 60}));  // edges included
    EXPECT_FALSE(a.Contains({40.5, 60}));
    EXPECT_EQ(a.Intersection(CRect(30, 50, 100, 100)), CRect(30, 50, 10, 10));
    EXPECT_EQ(a.Intersection(CRect(40, 20, 10, 10)), CRect());  // touching is not overlapping
    EXPECT_EQ(a.Union(CRect(0, 0, 5, 5)), CRect(0, 0, 40, 60));
    // An empty rectangle adds nothing; counted as a point at the origin, it would stretch the
    // result to (0,0,40,60).
    EXPECT_EQ(a.Union(CRect()), a);
    EXPECT_TRUE(CRect().IsEmpty());
    EXPECT_TRUE(CRect(0, 0, 5, 0).IsEmpty());
    EXPECT_TRUE(CRect(0, 0, NAN, 5).IsEmpty());
    // Edges move outwards to whole numbers: x 0.5 to 2.5 becomes 0 to 3, y 1.25 to 3.25 becomes 1
    // to 4.
    EXPECT_EQ(CRect(0.5, 1.25, 2, 2).Integral(), CRect(0, 1, 3, 3));
    // Frames keep single-precision sums exactly as given: nothing is rounded.
    float f = 0.1f;
    EXPECT_EQ(CRect(f, f, f, f).Offset(f, 0).X(), double(f) + double(f));
}

TEST(Affine, ConcatenationInversionAndRects) {
    // Then applies its argument second: (1,1) moves to (11,21) and is scaled to (22,-21).
    CAffine t = CAffine::Translation(10, 20).Then(CAffine::Scale(2, -1));
    EXPECT_EQ(t.Apply({1, 1}), (CPoint{22, -21}));
    EXPECT_EQ(t.Inverted().Apply({22, -21}), (CPoint{1, 1}));
    EXPECT_FALSE(CAffine::Scale(0, 1).IsInvertible());
    // Without an inverse the identity comes back.
    EXPECT_EQ(CAffine::Scale(0, 1).Inverted(), CAffine());
    // The negative scale swaps top and bottom, so the result is given from its lower edge, -25.
    EXPECT_EQ(t.ApplyToRect(CRect(0, 0, 5, 5)), CRect(20, -25, 10, 5));
    CPoint p = CAffine::Rotation(std::numbers::pi / 2).Apply({1, 0});
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
}

}  // namespace
