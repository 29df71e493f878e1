/*
 * Replays the recorded calls in order and turns the shapes they paint into entries of a
 * ZstMarkerList. Colour, width and dash calls only update running state, and a shape copies what
 * is in force when it is painted, so later changes leave earlier entries alone. Calls with no
 * branch here are passed over.
 */
#include "tests/ui/intraday/ZstMarkerList.h"

#include "platform/ui/DrawContext.h"

ZstMarkerList ReadMarkerList(const tk::CDrawRecorder& recorder) {
    ZstMarkerList list;
    tk::CColor fill = tk::CColor::Black(), stroke = tk::CColor::Black();
    double fWidth = 1;
    std::vector<double> dash;
    std::vector<std::vector<double>> points;  // x, y of the current path
    std::vector<double> arc;
    auto colourOf = [](const std::vector<double>& a, size_t i) {
        return tk::CColor::Rgb(a[i], a[i + 1], a[i + 2], a[i + 3]);
    };
    for (const tk::CDrawCall& call : recorder.Calls()) {
        const std::vector<double>& a = call.args;
        if (call.op == "SetFillColor") {
            fill = colourOf(a, 0);
        } else if (call.op == "SetStrokeColor") {
            stroke = colourOf(a, 0);
        } else if (call.op == "SetLineWidth") {
            fWidth = a[0];
        } else if (call.op == "SetLineDash") {
            // The first argument is not part of the pattern: arguments 0, 4, 2 leave 4, 2, and a
            // call with one argument alone makes later lines solid.
            dash.assign(a.begin() + 1, a.end());
        } else if (call.op == "SetShouldAntialias") {
            list.bAntialias = a[0] != 0;
        } else if (call.op == "BeginPath") {
            points.clear();
            arc.clear();
        } else if (call.op == "MoveTo" || call.op == "LineTo") {
            points.push_back({a[0], a[1]});
        } else if (call.op == "AddArc") {
            arc = a;
        } else if (call.op == "DrawPath") {
            const int nMode = static_cast<int>(a[0]);
            // An arc wins over points, and of several arcs the last counts. Without an arc only a
            // stroked path of exactly two points is kept; a three-point one leaves no entry.
            if (!arc.empty()) {
                list.dots.push_back({arc[0], arc[1], arc[2], nMode, fill, stroke});
            } else if (points.size() == 2 && nMode == tk::kPathStroke) {
                list.lines.push_back(
                    {points[0][0], points[0][1], points[1][0], points[1][1], stroke, fWidth, dash});
            }
            points.clear();
            arc.clear();
        } else if (call.op == "StrokeRect") {
            list.outlines.push_back({tk::CRect(a[0], a[1], a[2], a[3]), stroke});
        } else if (call.op == "FillRect") {
            list.fills.push_back({tk::CRect(a[0], a[1], a[2], a[3]), fill});
        } else if (call.op == "DrawTextAtPoint") {
            // Text brings its own colour in arguments 4 to 7; the fill state plays no part.
            list.texts.push_back({a[0], a[1], call.text, colourOf(a, 4)});
        } else if (call.op == "DrawImage") {
            list.images.push_back(tk::CRect(a[0], a[1], a[2], a[3]));
        }
    }
    return list;
}
