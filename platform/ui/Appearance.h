// The appearance of the desktop: dark or light. The backend (or a test) sets
// it; a change is broadcast on the default notification centre as
// kAppearanceChangedNotification with no object, on the main thread, so that
// windows and pages recolour themselves.
#pragma once

namespace tk {

inline constexpr const char* kAppearanceChangedNotification = "TkAppearanceChanged";

bool IsDarkAppearance();
// Stores the flag and posts the notification when it changed.
void SetDarkAppearance(bool bDark);

// What the desktop does on a double-click of a window's title bar (GTK's
// "gtk-titlebar-double-click": "minimize" is kTitleBarDoubleClickMinimize,
// "toggle-maximize" kTitleBarDoubleClickZoom, anything else none). The
// backend (or a test) sets it; zoom until then.
enum ETitleBarDoubleClick : int {
    kTitleBarDoubleClickNone = 0,
    kTitleBarDoubleClickMinimize = 1,
    kTitleBarDoubleClickZoom = 2,
};
ETitleBarDoubleClick TitleBarDoubleClickAction();
void SetTitleBarDoubleClickAction(ETitleBarDoubleClick nAction);

}  // namespace tk
