/*
 * Talks to Xlib directly through the display that GDK already has open, so its requests share one
 * connection and one serial count with GTK's own. Each query first gets that display from
 * XDisplayOf, and a null there, as under Wayland, ends the call early. Configure notices take the
 * other direction: WatchConfigure stores a callback and hooks GDK's raw event signal, and OnXEvent
 * passes each notice on in a reduced form. The serial returned by MoveSurface can be compared with
 * the one in such a notice to tell whether the notice predates the move.
 */
#include "platform/ui/gtk/GtkX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>

#include <vector>

namespace tk::gtkx11 {

namespace {

Display* XDisplayOf() {
    GdkDisplay* d = gdk_display_get_default();
    return d && GDK_IS_X11_DISPLAY(d) ? gdk_x11_display_get_xdisplay(d) : nullptr;
}

// The CARDINALs of a property of the root window; empty when it is not set.
std::vector<long> RootCardinals(Display* dpy, const char* pszName) {
    std::vector<long> values;
    // True asks only for an existing atom: a name no client has interned gives 0, and no property
    // can then be set under it.
    Atom atom = XInternAtom(dpy, pszName, True);
    if (atom == 0) return values;
    Atom type = 0;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    // The length counts 32-bit units, so at most 1024 values are read.
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), atom, 0, 1024, False, XA_CARDINAL, &type,
                           &nFormat, &nItems, &nAfter, &pData) == Success &&
        type == XA_CARDINAL && nFormat == 32) {
        auto* p = reinterpret_cast<long*>(pData);  // format 32 comes as longs
        values.assign(p, p + nItems);
    }
    if (pData) XFree(pData);
    return values;
}

std::function<void(const CConfigured&)>& Watcher() {
    // Allocated once and never destroyed, so an event arriving during exit still finds a valid
    // object.
    static auto* s_p = new std::function<void(const CConfigured&)>();  // main thread
    return *s_p;
}

gboolean OnXEvent(GdkX11Display*, gpointer pEvent, gpointer) {
    auto* e = static_cast<XEvent*>(pEvent);
    if (e->type != ConfigureNotify || !Watcher()) return FALSE;
    const XConfigureEvent& c = e->xconfigure;
    CConfigured info{c.window, c.serial, false, c.x, c.y};
    // A window manager's own notice has screen coordinates; the server's
    // are in the parent.
    info.bHasPlace = c.send_event;
    Watcher()(info);
    return FALSE;  // GDK goes on with it
}

}  // namespace

bool IsX11() {
    return XDisplayOf() != nullptr;
}

bool WindowManagerSupports(const char* pszHint) {
    GdkDisplay* d = gdk_display_get_default();
    if (!d || !GDK_IS_X11_DISPLAY(d)) return true;
    return gdk_x11_screen_supports_net_wm_hint(gdk_x11_display_get_screen(d), pszHint);
}

unsigned long SurfaceWindow(GdkSurface* pSurface) {
    if (!XDisplayOf() || !pSurface || !GDK_IS_X11_SURFACE(pSurface)) return 0;
    return gdk_x11_surface_get_xid(pSurface);
}

bool SurfaceOrigin(GdkSurface* pSurface, int* px, int* py) {
    Display* dpy = XDisplayOf();
    ::Window xid = SurfaceWindow(pSurface), child = 0;
    if (!dpy || !xid) return false;
    return XTranslateCoordinates(dpy, xid, DefaultRootWindow(dpy), 0, 0, px, py, &child);
}

unsigned long MoveSurface(GdkSurface* pSurface, int x, int y) {
    Display* dpy = XDisplayOf();
    ::Window xid = SurfaceWindow(pSurface);
    if (!dpy || !xid) return 0;
    // Must be read before the move is issued: if it gives 500, the move is request 500, and a
    // notice with serial 499 is older.
    unsigned long nSerial = NextRequest(dpy);
    XMoveWindow(dpy, xid, x, y);
    XFlush(dpy);
    return nSerial;
}

bool PointerPosition(int* px, int* py) {
    Display* dpy = XDisplayOf();
    if (!dpy) return false;
    ::Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned nMask = 0;
    return XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, px, py, &wx, &wy, &nMask);
}

bool WorkArea(GdkRectangle* pArea) {
    Display* dpy = XDisplayOf();
    if (!dpy) return false;
    std::vector<long> desktop = RootCardinals(dpy, "_NET_CURRENT_DESKTOP");
    std::vector<long> areas = RootCardinals(dpy, "_NET_WORKAREA");
    // Four values per desktop: desktop 2 starts at index 8. If only four values are published, 8 +
    // 4 exceeds 4 and index 0 is used.
    size_t i = desktop.empty() || desktop[0] < 0 ? 0 : size_t(desktop[0]) * 4;
    if (i + 4 > areas.size()) i = 0;  // a desktop without its own: the first
    if (areas.size() < 4 || areas[i + 2] <= 0 || areas[i + 3] <= 0) return false;
    *pArea = {int(areas[i]), int(areas[i + 1]), int(areas[i + 2]), int(areas[i + 3])};
    return true;
}

bool ParentIsRoot(unsigned long nWindow) {
    Display* dpy = XDisplayOf();
    if (!dpy || !nWindow) return false;
    GdkDisplay* d = gdk_display_get_default();
    ::Window root = 0, parent = 0, *pChildren = nullptr;
    unsigned n = 0;
    // The window may be gone by the time its notice is read.
    gdk_x11_display_error_trap_push(d);
    Status ok = XQueryTree(dpy, nWindow, &root, &parent, &pChildren, &n);
    gdk_x11_display_error_trap_pop_ignored(d);
    if (pChildren) XFree(pChildren);
    // On failure both ids may still be 0 and so equal, hence the test of ok first.
    return ok && parent == root;
}

void WatchConfigure(std::function<void(const CConfigured&)> fnMoved) {
    GdkDisplay* d = gdk_display_get_default();
    if (!XDisplayOf()) return;
    // Read before the assignment, so replacing a set watcher does not connect the signal again.
    bool bFirst = !Watcher();
    Watcher() = std::move(fnMoved);
    if (bFirst) g_signal_connect(d, "xevent", G_CALLBACK(OnXEvent), nullptr);
}

}  // namespace tk::gtkx11
