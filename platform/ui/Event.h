// Input events as the window hands them to its views: mouse buttons, moves
// and drags, entry and exit of tracking areas, the wheel, keys and modifier
// changes. Backends build them from their native events; tests build them
// directly. Locations are in window coordinates (origin at the bottom left
// of the content area, y growing upwards).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/KeyCodes.h"

namespace tk {

class CTrackingArea;
class CWindow;

enum EEventType : int {
    kEventLeftMouseDown = 1,
    kEventLeftMouseUp = 2,
    kEventRightMouseDown = 3,
    kEventRightMouseUp = 4,
    kEventMouseMoved = 5,
    kEventLeftMouseDragged = 6,
    kEventRightMouseDragged = 7,
    kEventMouseEntered = 8,
    kEventMouseExited = 9,
    kEventKeyDown = 10,
    kEventKeyUp = 11,
    kEventFlagsChanged = 12,
    kEventCursorUpdate = 17,
    kEventScrollWheel = 22,
    kEventSwipe = 31,
};

struct CEvent {
    EEventType nType{};            // 0 until set
    CPoint ptWindow;               // mouse events: where, in window coordinates
    TFlags<EModifierFlag> nFlags;  // modifier keys held
    double fTimestamp = 0;         // seconds on the main loop's clock
    int nClickCount = 0;           // mouse down and up: 1, 2 for a double click ...
    int nButton = 0;               // 0 left, 1 right
    uint16_t nKeyCode = kKeyNone;  // key events: EKeyCode
    std::string strCharacters;     // key events: the text typed, UTF-8
    std::string strCharactersIgnoringModifiers;
    bool bRepeat = false;  // key down from auto-repeat
    // Wheel: signed amounts, positive to the right and away from the user
    // (up). Swipe: the direction, 1 or -1 on one axis (fDeltaX 1: right,
    // fDeltaY 1: up) and 0 on the other.
    double fDeltaX = 0;
    double fDeltaY = 0;
    CWindow* pWindow = nullptr;              // not owned
    CTrackingArea* pTrackingArea = nullptr;  // entered and exited: the area; not owned
    void* pUserData = nullptr;               // entered and exited: the area's user data

    bool IsMouse() const;
    bool IsKey() const { return nType == kEventKeyDown || nType == kEventKeyUp; }

    // The pointer's location now, in screen coordinates (origin at the
    // bottom left of the screen), outside the event stream: asked of the
    // display where the backend can (X11), else where the last mouse event
    // in a window of ours was, which the window keeps. Main thread.
    static CPoint MouseLocation();
    static void SetMouseLocation(CPoint pt);
};

}  // namespace tk
