// Reads a recorded paint pass of the chart view back as what it painted:
// each painted path with its points and the state it was painted in
// (colours, width, dash, alpha, anti-aliasing, as saved and restored), and
// each filled rectangle with its colour. The recorder keeps calls; the
// chart tests ask about lines.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/Geometry.h"

struct ZstPaintState {
    tk::CColor stroke = tk::CColor::Black();
    tk::CColor fill = tk::CColor::Black();
    double fWidth = 1;
    double fAlpha = 1;
    bool bAntialias = true;
    std::vector<double> dash;  // lengths; empty when solid
};

struct ZstPath {
    // The points in order; bMove marks where a subpath starts.
    struct Point {
        double x, y;
        bool bMove;
    };
    std::vector<Point> points;
    int nMode = 0;  // tk::EPathMode
    ZstPaintState state;

    // The vertical segments (x, y1)-(x, y2) of the path.
    struct Segment {
        double x1, y1, x2, y2;
    };
    std::vector<Segment> Segments() const;
};

struct ZstFilledRect {
    tk::CRect r;
    ZstPaintState state;
};

struct ZstDrawList {
    std::vector<ZstPath> paths;
    std::vector<ZstFilledRect> rects;
    // Every number of every call, for the test that none is infinite or NaN.
    std::vector<double> numbers;
    // The calls as strings.
    std::vector<std::string> strings;
};

ZstDrawList ReadDrawList(const tk::CDrawRecorder& recorder);

// The stroked paths of one colour, in order.
std::vector<const ZstPath*> StrokesOf(const ZstDrawList& list, const tk::CColor& colour);
