/*
 * Tells mouse events from the rest and answers where the pointer is: the backend is asked first,
 * and the last point given to SetMouseLocation serves when there is no backend or it cannot tell.
 */
#include "platform/ui/Event.h"

#include "platform/ui/WindowHost.h"

namespace tk {

namespace {
CPoint g_ptMouse;  // main thread only
}  // namespace

bool CEvent::IsMouse() const {
    switch (nType) {
        case kEventLeftMouseDown:
        case kEventLeftMouseUp:
        case kEventRightMouseDown:
        case kEventRightMouseUp:
        case kEventMouseMoved:
        case kEventLeftMouseDragged:
        case kEventRightMouseDragged:
        case kEventMouseEntered:
        case kEventMouseExited:
        case kEventScrollWheel:
        case kEventSwipe:
            return true;
        // Cursor updates land here too, with keys, modifier changes and an unset type.
        default:
            return false;
    }
}

CPoint CEvent::MouseLocation() {
    CPoint pt;
    if (IBackend* p = Backend(); p && p->PointerLocation(&pt)) return pt;
    return g_ptMouse;
}
void CEvent::SetMouseLocation(CPoint pt) {
    g_ptMouse = pt;
}

}  // namespace tk
