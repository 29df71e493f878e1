// What the GTK tests share: the backend opened once for the process, a
// wait on the toolkit's main loop for a condition, and input and
// screenshots through the X server (XTEST, XGetImage).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/x11/gdkx.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/RunLoop.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "platform/ui/gtk/GtkWindowHost.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

// Opens the backend for the whole binary.
class GtkEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string strError;
        ASSERT_NE(tk::CGtkBackend::Open(&strError), nullptr) << strError;
    }
};

// Runs the main loop until fnDone holds or fSeconds pass; returns fnDone().
inline bool RunUntil(const std::function<bool()>& fnDone, double fSeconds = 10) {
    tk::CRunLoop& loop = tk::CRunLoop::Main();
    return loop.RunUntil(fnDone, loop.Now() + fSeconds);
}

// Runs the loop until the window has painted everything it had to.
inline bool WaitPainted(tk::CWindow* pWindow) {
    auto* host = tk::CGtkWindowHost::Of(pWindow);
    int n = host->DrawCount();
    pWindow->Invalidate(tk::CRect(0, 0, 1, 1));  // asks for a frame either way
    bool bDone = RunUntil([&] { return host->DrawCount() > n && !pWindow->NeedsDisplay(); });
    // What GDK sent the server has been carried out before anyone looks.
    GdkDisplay* d = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(d)) XSync(gdk_x11_display_get_xdisplay(d), False);
    return bDone;
}

// A connection of the test's own to the X server.
class XServer {
public:
    XServer() : m_pDisplay(XOpenDisplay(nullptr)) {}
    ~XServer() {
        if (m_pDisplay) XCloseDisplay(m_pDisplay);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool IsOpen() const { return m_pDisplay != nullptr; }

    Display* XDisplay() const { return m_pDisplay; }

    // Where the window's drawing area starts on the screen (top left,
    // pixels); a pop-up's in its own surface.
    bool AreaOrigin(tk::CWindow* pWindow, int* px, int* py) {
        auto* host = tk::CGtkWindowHost::Of(pWindow);
        GtkNative* n = gtk_widget_get_native(host->DrawingArea());
        ::Window xid = n ? NativeWindow(n) : 0, child;
        if (!xid) return false;
        int rx = 0, ry = 0;
        XTranslateCoordinates(m_pDisplay, xid, DefaultRootWindow(m_pDisplay), 0, 0, &rx, &ry,
                              &child);
        double nx = 0, ny = 0;
        gtk_native_get_surface_transform(n, &nx, &ny);
        graphene_point_t in{0, 0}, out;
        if (!gtk_widget_compute_point(host->DrawingArea(), GTK_WIDGET(n), &in, &out)) return false;
        *px = rx + int(nx + out.x);
        *py = ry + int(ny + out.y);
        return true;
    }
    // The X window of the window's top level (0 before it has one).
    static ::Window TopLevel(tk::CWindow* pWindow) {
        GtkWindow* w = tk::CGtkWindowHost::Of(pWindow)->NativeWindow();
        return w ? NativeWindow(GTK_NATIVE(w)) : 0;
    }
    // The mapped windows that no window manager would manage (menus, tool
    // tips), top-level children of the root.
    std::vector<::Window> MappedOverrideRedirect() {
        std::vector<::Window> found;
        ::Window root = 0, parent = 0, *pChildren = nullptr;
        unsigned n = 0;
        if (!XQueryTree(m_pDisplay, DefaultRootWindow(m_pDisplay), &root, &parent, &pChildren, &n))
            return found;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_pDisplay, pChildren[i], &a) && a.override_redirect &&
                a.map_state == IsViewable)
                found.push_back(pChildren[i]);
        }
        if (pChildren) XFree(pChildren);
        return found;
    }
    void Click(int x, int y, unsigned nButton = 1) {
        XTestFakeMotionEvent(m_pDisplay, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_pDisplay, nButton, True, CurrentTime);
        XTestFakeButtonEvent(m_pDisplay, nButton, False, CurrentTime);
        XFlush(m_pDisplay);
    }
    void Move(int x, int y) {
        XTestFakeMotionEvent(m_pDisplay, -1, x, y, CurrentTime);
        XFlush(m_pDisplay);
    }
    // Presses and releases a key, with Control (ControlMask) or Shift
    // (ShiftMask) held when asked.
    void Key(KeySym sym, unsigned nMods = 0) {
        KeyCode k = XKeysymToKeycode(m_pDisplay, sym);
        KeyCode ctrl = XKeysymToKeycode(m_pDisplay, XK_Control_L);
        KeyCode shift = XKeysymToKeycode(m_pDisplay, XK_Shift_L);
        if (nMods & ControlMask) XTestFakeKeyEvent(m_pDisplay, ctrl, True, CurrentTime);
        if (nMods & ShiftMask) XTestFakeKeyEvent(m_pDisplay, shift, True, CurrentTime);
        XTestFakeKeyEvent(m_pDisplay, k, True, CurrentTime);
        XTestFakeKeyEvent(m_pDisplay, k, False, CurrentTime);
        if (nMods & ShiftMask) XTestFakeKeyEvent(m_pDisplay, shift, False, CurrentTime);
        if (nMods & ControlMask) XTestFakeKeyEvent(m_pDisplay, ctrl, False, CurrentTime);
        XFlush(m_pDisplay);
    }
    // The screen's pixel at (x, y) as 0xRRGGBB.
    struct Shot {
        XImage* pImage = nullptr;
        ~Shot() {
            if (pImage) XDestroyImage(pImage);
        }
        unsigned long Pixel(int x, int y) const { return XGetPixel(pImage, x, y) & 0xFFFFFF; }
    };
    bool Grab(int x, int y, int w, int h, Shot* pShot) {
        pShot->pImage = XGetImage(m_pDisplay, DefaultRootWindow(m_pDisplay), x, y, unsigned(w),
                                  unsigned(h), AllPlanes, ZPixmap);
        return pShot->pImage != nullptr;
    }

private:
    static ::Window NativeWindow(GtkNative* n) {
        GdkSurface* s = gtk_native_get_surface(n);
        return s && GDK_IS_X11_SURFACE(s) ? gdk_x11_surface_get_xid(s) : 0;
    }

    Display* m_pDisplay;
};
