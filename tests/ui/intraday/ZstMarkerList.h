// Reads what the chart's marker layers (signal markers, trade marks) painted
// back from a recorder: dots, connectors, box outlines and fills, names,
// images and dashed lines, each with the colours and line state it was
// painted in.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/Geometry.h"

struct ZstMarkerList {
    struct Dot {
        double x, y, fRadius;
        int nMode;  // tk::EPathMode
        tk::CColor fill, stroke;
    };
    struct Line {
        double x1, y1, x2, y2;
        tk::CColor stroke;
        double fWidth;
        std::vector<double> dash;  // empty when solid
    };
    struct Box {
        tk::CRect r;
        tk::CColor colour;
    };
    struct Text {
        double x, y;
        std::string text;
        tk::CColor colour;
    };
    std::vector<Dot> dots;
    std::vector<Line> lines;  // stroked two-point paths, in order
    std::vector<Box> outlines, fills;
    std::vector<Text> texts;
    std::vector<tk::CRect> images;
    bool bAntialias = false;  // as the context was left
};

ZstMarkerList ReadMarkerList(const tk::CDrawRecorder& recorder);
