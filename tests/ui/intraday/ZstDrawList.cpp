/*
 * Replays recorded drawing calls over a small model of the graphics state and the current path.
 * ReadDrawList walks the calls once, in order, and copies the state into each path or rectangle
 * when it is painted; StrokesOf and Segments then answer questions on the result.
 */
#include "tests/ui/intraday/ZstDrawList.h"

#include "platform/ui/DrawContext.h"

namespace {

tk::CColor ColourOf(const std::vector<double>& a) {
    return tk::CColor::Rgb(a[0], a[1], a[2], a[3]);
}

}  // namespace

std::vector<ZstPath::Segment> ZstPath::Segments() const {
    std::vector<Segment> out;
    // Each point not marked as a move is joined to the one before it, so the five points of a
    // rectangle give four segments.
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i].bMove) continue;
        out.push_back({points[i - 1].x, points[i - 1].y, points[i].x, points[i].y});
    }
    return out;
}

ZstDrawList ReadDrawList(const tk::CDrawRecorder& recorder) {
    ZstDrawList list;
    list.strings = recorder.Strings();
    ZstPaintState state;
    std::vector<ZstPaintState> saved;
    ZstPath path;
    for (const tk::CDrawCall& call : recorder.Calls()) {
        const std::vector<double>& a = call.args;
        list.numbers.insert(list.numbers.end(), a.begin(), a.end());
        if (call.op == "SaveGState") {
            saved.push_back(state);
        } else if (call.op == "RestoreGState") {
            // A restore without a matching save leaves the state as it is.
            if (!saved.empty()) {
                state = saved.back();
                saved.pop_back();
            }
        } else if (call.op == "SetStrokeColor") {
            state.stroke = ColourOf(a);
        } else if (call.op == "SetFillColor") {
            state.fill = ColourOf(a);
        } else if (call.op == "SetLineWidth") {
            state.fWidth = a[0];
        } else if (call.op == "SetAlpha") {
            state.fAlpha = a[0];
        } else if (call.op == "SetShouldAntialias") {
            state.bAntialias = a[0] != 0;
        } else if (call.op == "SetLineDash") {
            // The first argument is not a length; with nothing after it the line is solid.
            state.dash.assign(a.begin() + 1, a.end());
        } else if (call.op == "BeginPath") {
            path.points.clear();
        } else if (call.op == "MoveTo" || call.op == "LineTo") {
            path.points.push_back({a[0], a[1], call.op == "MoveTo"});
        } else if (call.op == "AddRect") {
            const double x = a[0], y = a[1], w = a[2], h = a[3];
            path.points.push_back({x, y, true});
            path.points.push_back({x + w, y, false});
            path.points.push_back({x + w, y + h, false});
            path.points.push_back({x, y + h, false});
            path.points.push_back({x, y, false});
        } else if (call.op == "DrawPath") {
            path.nMode = static_cast<int>(a[0]);
            // Taken at painting time, so a colour set after the points were added still counts.
            path.state = state;
            list.paths.push_back(path);
            // Painting uses up the path, so the next one starts empty.
            path.points.clear();
        } else if (call.op == "FillRect") {
            list.rects.push_back({tk::CRect(a[0], a[1], a[2], a[3]), state});
        }
    }
    return list;
}

std::vector<const ZstPath*> StrokesOf(const ZstDrawList& list, const tk::CColor& colour) {
    std::vector<const ZstPath*> out;
    for (const ZstPath& path : list.paths) {
        // Needs an exact colour match and a pure stroke. The pointers lead into the list, which
        // must outlive them.
        if (path.nMode == tk::kPathStroke && path.state.stroke == colour) out.push_back(&path);
    }
    return out;
}
