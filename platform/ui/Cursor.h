// Pointer shapes: what a view asks for over a rectangle of itself
// (CView::AddCursorRect) and what a window tells its host to show.
#pragma once

namespace tk {

enum ECursor : int {
    kCursorArrow = 0,
    kCursorIBeam = 1,
    kCursorPointingHand = 2,
    kCursorCrosshair = 3,
    kCursorResizeLeftRight = 4,  // over a vertical divider
    kCursorResizeUpDown = 5,     // over a horizontal divider
    kCursorBusy = 6,             // over a view waiting for an answer
};

// The shape's name as CSS and GTK name cursors: "default", "text",
// "pointer", "crosshair", "col-resize", "row-resize", "progress"
// ("default" for an unknown value).
const char* CursorName(ECursor nCursor);

}  // namespace tk
