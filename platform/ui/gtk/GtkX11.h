// What the GTK backend asks of the X server itself, where GTK 4 has no call
// for it: where a top-level window lies on the screen and moving it, where
// the pointer is, the desktop's work area, and the server's notices of
// moved windows. Kept apart so that Xlib's macros stay out of the rest of
// the backend. Positions are root-window pixels. Every call is false (or
// does nothing) when the display is not an X11 one. Main thread only.
#pragma once

#include <gdk/gdk.h>

#include <functional>

namespace tk::gtkx11 {

// Whether the default display is an X11 display.
bool IsX11();
// The top-left corner of the surface's X window on the screen.
bool SurfaceOrigin(GdkSurface* pSurface, int* px, int* py);
// Asks the server to move the surface's X window so that its top-left corner
// lies at (x, y); returns the request's serial (0 when not sent). Notices of
// the server made before it carry smaller serials.
unsigned long MoveSurface(GdkSurface* pSurface, int x, int y);
// The X window of a surface (0 for none).
unsigned long SurfaceWindow(GdkSurface* pSurface);
// Where the pointer is on the screen.
bool PointerPosition(int* px, int* py);
// Whether a window manager runs that acts on the _NET_WM hint pszHint
// (such as "_NET_WM_STATE_FULLSCREEN"); true on a display that is not X11,
// where the compositor always does.
bool WindowManagerSupports(const char* pszHint);
// The desktop's work area (_NET_WORKAREA of the current desktop), when the
// window manager publishes one.
bool WorkArea(GdkRectangle* pArea);
// What a ConfigureNotify says: the window, the serial of the last request
// the server had handled, and where the window then was: on the screen when
// bHasPlace (a window manager's own notice), else in its parent, which is
// the screen when ParentIsRoot. A late notice is so not mistaken for the
// window's place now.
struct CConfigured {
    unsigned long nWindow = 0;
    unsigned long nSerial = 0;
    bool bHasPlace = false;
    int x = 0;
    int y = 0;
};
// Whether the window's parent is the root window (no window manager
// reparented it); false for a window that is gone.
bool ParentIsRoot(unsigned long nWindow);
// fnMoved is called for every ConfigureNotify the display receives, before
// GDK handles it. One watcher for the process.
void WatchConfigure(std::function<void(const CConfigured&)> fnMoved);

}  // namespace tk::gtkx11
