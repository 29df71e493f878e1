#include "platform/ui/Responder.h"

namespace tk {

#define TK_FORWARD(Name)                                 \
    void CResponder::Name(const CEvent& e) {             \
        if (CResponder* p = NextResponder()) p->Name(e); \
    }

TK_FORWARD(MouseDown)
TK_FORWARD(MouseUp)
TK_FORWARD(MouseDragged)
TK_FORWARD(MouseMoved)
TK_FORWARD(MouseEntered)
TK_FORWARD(MouseExited)
TK_FORWARD(RightMouseDown)
TK_FORWARD(RightMouseUp)
TK_FORWARD(RightMouseDragged)
TK_FORWARD(ScrollWheel)
TK_FORWARD(SwipeWithEvent)
TK_FORWARD(KeyDown)
TK_FORWARD(KeyUp)
TK_FORWARD(FlagsChanged)
TK_FORWARD(CursorUpdate)

#undef TK_FORWARD

void CResponder::Dispatch(const CEvent& e) {
    switch (e.nType) {
        case kEventLeftMouseDown:
            MouseDown(e);
            break;
        case kEventLeftMouseUp:
            MouseUp(e);
            break;
        case kEventRightMouseDown:
            RightMouseDown(e);
            break;
        case kEventRightMouseUp:
            RightMouseUp(e);
            break;
        case kEventMouseMoved:
            MouseMoved(e);
            break;
        case kEventLeftMouseDragged:
            MouseDragged(e);
            break;
        case kEventRightMouseDragged:
            RightMouseDragged(e);
            break;
        case kEventMouseEntered:
            MouseEntered(e);
            break;
        case kEventMouseExited:
            MouseExited(e);
            break;
        case kEventKeyDown:
            KeyDown(e);
            break;
        case kEventKeyUp:
            KeyUp(e);
            break;
        case kEventFlagsChanged:
            FlagsChanged(e);
            break;
        case kEventCursorUpdate:
            CursorUpdate(e);
            break;
        case kEventScrollWheel:
            ScrollWheel(e);
            break;
        case kEventSwipe:
            SwipeWithEvent(e);
            break;
        default:
            break;
    }
}

}  // namespace tk
