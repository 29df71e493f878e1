/*
 * Maps cursor shapes to names by a switch returning string literals, so the caller frees nothing.
 */
#include "platform/ui/Cursor.h"

namespace tk {

const char* CursorName(ECursor nCursor) {
    switch (nCursor) {
        case kCursorIBeam:
            return "text";
        case kCursorPointingHand:
            return "pointer";
        case kCursorCrosshair:
            return "crosshair";
        case kCursorResizeLeftRight:
            return "col-resize";
        case kCursorResizeUpDown:
            return "row-resize";
        case kCursorBusy:
            return "progress";
        // kCursorArrow has no case of its own and lands here with unknown values.
        default:
            return "default";
    }
}

}  // namespace tk
