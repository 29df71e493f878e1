// Window states under Xvfb: the undecorated style, miniaturising, zooming,
// full screen, the interactive move and the end of a live resize, and the
// desktop's double-click and dark preferences. Xvfb runs no window manager:
// the requests that only a window manager carries out (minimise, maximise,
// full screen as _NET_WM states) are checked as the messages the window
// sends to the root window, zoom and full screen as the rectangles the
// toolkit then sets itself, and the desktop's own changes by the test
// setting the _NET_WM_STATE property as a window manager would.
#include <X11/Xatom.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Appearance.h"
#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CRect;
using tk::CSize;

// Fills its bounds with one colour.
class Plain : public tk::CView {
public:
    Plain(const CRect& r, tk::CColor color) : CView(r), m_color(color) {}
    void DrawRect(tk::IDrawContext& ctx, const CRect&) override {
        ctx.SetFillColor(m_color);
        ctx.FillRect(Bounds());
    }

private:
    tk::CColor m_color;
};

// The window's notifications, by name, while it lives.
class Notices {
public:
    explicit Notices(tk::CWindow* pWindow) {
        tk::CNotificationCenter::Default().AddObserver(
            this, "", pWindow, [this](const tk::CNotification& n) { names.push_back(n.name); });
    }
    ~Notices() { tk::CNotificationCenter::Default().RemoveObserver(this); }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& s : names)
            n += s == name;
        return n;
    }
    std::vector<std::string> names;
};

// The server's geometry of the drawing area: origin and size in pixels.
struct AreaGeometry {
    int x = 0, y = 0, w = 0, h = 0;
};
AreaGeometry Geometry(XServer& x, tk::CWindow* pWindow) {
    AreaGeometry g;
    x.AreaOrigin(pWindow, &g.x, &g.y);
    GtkWidget* pArea = tk::CGtkWindowHost::Of(pWindow)->DrawingArea();
    g.w = gtk_widget_get_width(pArea);
    g.h = gtk_widget_get_height(pArea);
    return g;
}

TEST(GtkWindowStates, UndecoratedContentCoversTheWholeWindow) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    // Titled and resizable as a main window is, yet with no decoration; with
    // no application menu the (hidden) menu bar takes no room either, so the
    // content is all there is.
    tk::TRef<tk::CWindow> window = tk::MakeRef<tk::CWindow>(
        CRect(100, 100, 320, 200), tk::kStyleTitled | tk::kStyleClosable | tk::kStyleResizable |
                                       tk::kStyleMiniaturizable | tk::kStyleUndecorated);
    AddNewSubview<Plain>(window->ContentView(), CRect(0, 0, 320, 200), tk::CColor{1, 0, 0, 1});
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    GtkWindow* pNative = tk::CGtkWindowHost::Of(window)->NativeWindow();
    EXPECT_FALSE(gtk_window_get_decorated(pNative));

    ::Window top = XServer::TopLevel(window);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(x.XDisplay(), top, &a));
    int tx = 0, ty = 0;
    ::Window child;
    XTranslateCoordinates(x.XDisplay(), top, DefaultRootWindow(x.XDisplay()), 0, 0, &tx, &ty,
                          &child);
    AreaGeometry g = Geometry(x, window);
    EXPECT_EQ(g.x, tx);
    EXPECT_EQ(g.y, ty);
    EXPECT_EQ(g.w, a.width);
    EXPECT_EQ(g.h, a.height);
    EXPECT_EQ(g.w, 320);
    EXPECT_EQ(g.h, 200);
    // The window's corners are the content's colour.
    XServer::Shot shot;
    ASSERT_TRUE(x.Grab(tx, ty, a.width, a.height, &shot));
    EXPECT_EQ(shot.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(shot.Pixel(a.width - 1, a.height - 1), 0xFF0000u);
    window->Close();
}

// Collects the client messages that windows send to the root window (what
// a window manager would act on).
class RootMessages {
public:
    explicit RootMessages(XServer& x) : m_x(x) {
        XSelectInput(m_x.XDisplay(), DefaultRootWindow(m_x.XDisplay()), SubstructureNotifyMask);
        XSync(m_x.XDisplay(), False);
    }
    // Whether a message of type pszType about window w came, with data
    // word 0 equal to nFirst (or any when nFirst is negative) and, when
    // pszSecond is given, word 1 that atom.
    bool Seen(::Window w, const char* pszType, long nFirst, const char* pszSecond = nullptr) {
        Display* d = m_x.XDisplay();
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ClientMessage) m_messages.push_back(e.xclient);
        }
        Atom type = XInternAtom(d, pszType, False);
        Atom second = pszSecond ? XInternAtom(d, pszSecond, False) : 0;
        for (const XClientMessageEvent& m : m_messages)
            if (m.window == w && m.message_type == type && (nFirst < 0 || m.data.l[0] == nFirst) &&
                (!pszSecond || Atom(m.data.l[1]) == second))
                return true;
        return false;
    }

private:
    XServer& m_x;
    std::vector<XClientMessageEvent> m_messages;
};

class GtkStates : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.IsOpen());
        window = tk::MakeRef<tk::CWindow>(
            kStart, tk::kStyleTitled | tk::kStyleResizable | tk::kStyleUndecorated);
        window->MakeKeyAndOrderFront();
        ASSERT_TRUE(WaitPainted(window));
        top = XServer::TopLevel(window);
    }
    void TearDown() override { window->Close(); }

    // Waits until the server has the drawing area at the window's rectangle
    // (screen coordinates from the bottom left; Xvfb's screen 1280 × 1024).
    bool ServerAt(const CRect& r) {
        return RunUntil([&] {
            XSync(x.XDisplay(), False);
            AreaGeometry g = Geometry(x, window);
            return g.x == int(r.MinX()) && g.y == int(1024 - r.MaxY()) && g.w == int(r.Width()) &&
                   g.h == int(r.Height());
        });
    }
    // Sets _NET_WM_STATE on the window as a window manager does.
    void SetWmState(const std::vector<const char*>& states) {
        Display* d = x.XDisplay();
        std::vector<Atom> atoms;
        for (const char* psz : states)
            atoms.push_back(XInternAtom(d, psz, False));
        XChangeProperty(d, top, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(atoms.data()),
                        int(atoms.size()));
        XSync(d, False);
    }

    const CRect kStart = CRect(200, 300, 400, 250);
    XServer x;
    tk::TRef<tk::CWindow> window;
    ::Window top = 0;
};

TEST_F(GtkStates, RequestsGoToTheWindowManagerAndZoomAndFullScreenPlaceTheWindowWithoutOne) {
    RootMessages root(x);
    Notices notices(window);
    ASSERT_TRUE(ServerAt(kStart));

    // Miniaturising asks for the iconic state (3).
    window->Miniaturize();
    EXPECT_TRUE(window->IsMiniaturized());
    EXPECT_TRUE(RunUntil([&] { return root.Seen(top, "WM_CHANGE_STATE", 3); }));
    window->Deminiaturize();
    EXPECT_FALSE(window->IsMiniaturized());
    EXPECT_EQ(notices.Count(tk::kWindowDidMiniaturizeNotification), 1);
    EXPECT_EQ(notices.Count(tk::kWindowDidDeminiaturizeNotification), 1);

    // No window manager: zoom fills the visible frame (Xvfb's whole
    // screen) and comes back, both on the server.
    window->Zoom();
    EXPECT_TRUE(window->IsZoomed());
    EXPECT_EQ(window->ContentRect(), tk::MainScreenVisibleFrame());
    EXPECT_TRUE(ServerAt(CRect(0, 0, 1280, 1024)));
    window->Zoom();
    EXPECT_FALSE(window->IsZoomed());
    EXPECT_EQ(window->ContentRect(), kStart);
    EXPECT_TRUE(ServerAt(kStart));

    // Full screen likewise, with its notifications.
    window->ToggleFullScreen();
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_TRUE(ServerAt(CRect(0, 0, 1280, 1024)));
    window->ToggleFullScreen();
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_TRUE(ServerAt(kStart));
    EXPECT_EQ(window->ContentRect(), kStart);
    EXPECT_EQ(notices.Count(tk::kWindowWillEnterFullScreenNotification), 1);
    EXPECT_EQ(notices.Count(tk::kWindowDidEnterFullScreenNotification), 1);
    EXPECT_EQ(notices.Count(tk::kWindowWillExitFullScreenNotification), 1);
    EXPECT_EQ(notices.Count(tk::kWindowDidExitFullScreenNotification), 1);
}

TEST_F(GtkStates, TheDesktopsOwnStateChangesReachTheWindow) {
    Notices notices(window);
    struct Case {
        const char* name;
        std::vector<const char*> states;
        bool bZoomed, bFull, bMini;
    };
    const Case cases[] = {
        {"maximised",
         {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"},
         true,
         false,
         false},
        {"back", {}, false, false, false},
        {"full screen", {"_NET_WM_STATE_FULLSCREEN"}, false, true, false},
        {"back from full screen", {}, false, false, false},
        {"hidden", {"_NET_WM_STATE_HIDDEN"}, false, false, true},
        {"shown again", {}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWmState(c.states);
        EXPECT_TRUE(RunUntil([&] {
            return window->IsZoomed() == c.bZoomed && window->IsFullScreen() == c.bFull &&
                   window->IsMiniaturized() == c.bMini;
        })) << window->IsZoomed()
            << window->IsFullScreen() << window->IsMiniaturized();
        // Nobody sized the window: its rectangle stays what the server has.
        AreaGeometry g = Geometry(x, window);
        EXPECT_EQ(window->ContentSize(), (CSize{double(g.w), double(g.h)}));
        EXPECT_EQ(window->ContentRect().MinX(), g.x);
    }
    EXPECT_EQ(window->ContentRect(), kStart);
    EXPECT_EQ(notices.Count(tk::kWindowWillEnterFullScreenNotification), 1);
    EXPECT_EQ(notices.Count(tk::kWindowDidExitFullScreenNotification), 1);
    EXPECT_EQ(notices.Count(tk::kWindowDidMiniaturizeNotification), 1);
    EXPECT_EQ(notices.Count(tk::kWindowDidDeminiaturizeNotification), 1);
}

TEST_F(GtkStates, ASizeFromOutsideEndsALiveResize) {
    Notices notices(window);
    ASSERT_TRUE(ServerAt(kStart));
    XResizeWindow(x.XDisplay(), top, 460, 280);
    XSync(x.XDisplay(), False);
    EXPECT_TRUE(
        RunUntil([&] { return notices.Count(tk::kWindowDidEndLiveResizeNotification) == 1; }));
    EXPECT_EQ(window->ContentSize(), (CSize{460, 280}));
}

// Moves its window by the drags of a press, as a frame's bar does.
class DragBar : public tk::CView {
public:
    using CView::CView;
    void MouseDown(const tk::CEvent& e) override {
        m_last = e.ptWindow;
        ++nDowns;
    }
    void MouseDragged(const tk::CEvent& e) override {
        tk::CWindow* w = Window();
        tk::CPoint a = w->ConvertPointToScreen(m_last), b = w->ConvertPointToScreen(e.ptWindow);
        m_last = e.ptWindow;
        ++nDrags;
        w->DragMoveBy(CSize{b.x - a.x, b.y - a.y});
    }
    void MouseUp(const tk::CEvent&) override {
        ++nUps;
        Window()->EndDragMove();
    }
    int nDowns = 0;
    int nDrags = 0;
    int nUps = 0;

private:
    tk::CPoint m_last;
};

TEST_F(GtkStates, ADragByTheBarIsHandedToTheDesktopWithThePress) {
    auto* bar = AddNewSubview<DragBar>(window->ContentView(), CRect(0, 220, 400, 30));
    ASSERT_TRUE(ServerAt(kStart));
    AreaGeometry g = Geometry(x, window);
    Display* d = x.XDisplay();
    // Press on the bar and drag: the first drag hands the move over.
    XTestFakeMotionEvent(d, -1, g.x + 50, g.y + 10, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    ASSERT_TRUE(RunUntil([&] { return bar->nDowns == 1; }));
    XTestFakeMotionEvent(d, -1, g.x + 60, g.y + 15, CurrentTime);
    XFlush(d);
    ASSERT_TRUE(RunUntil([&] { return bar->nDrags > 0; }));
    // The press ends for the toolkit once the desktop has the move.
    EXPECT_TRUE(RunUntil([&] { return bar->nUps == 1; }));
    EXPECT_EQ(window->ContentRect(), kStart);
    // Xvfb has no window manager: GDK carries the move out itself.
    XTestFakeMotionEvent(d, -1, g.x + 110, g.y + 45, CurrentTime);
    XFlush(d);
    EXPECT_TRUE(RunUntil([&] {
        return window->ContentRect().origin == tk::CPoint{kStart.MinX() + 50, kStart.MinY() - 30};
    })) << window->ContentRect().MinX()
        << "," << window->ContentRect().MinY();
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    RunUntil([] { return false; }, 0.2);  // lets a stray release come
    EXPECT_EQ(bar->nUps, 1);
    EXPECT_EQ(window->ContentSize(), kStart.size);
}

TEST(GtkDesktopSettings, DoubleClickAndDarkPreferenceFollowTheSettings) {
    GtkSettings* pSettings = gtk_settings_get_default();
    ASSERT_NE(pSettings, nullptr);
    struct Case {
        const char* value;
        tk::ETitleBarDoubleClick action;
    };
    const Case cases[] = {
        {"minimize", tk::kTitleBarDoubleClickMinimize},
        {"toggle-maximize", tk::kTitleBarDoubleClickZoom},
        {"lower", tk::kTitleBarDoubleClickNone},
        {"none", tk::kTitleBarDoubleClickNone},
        {"toggle-maximize", tk::kTitleBarDoubleClickZoom},
    };
    for (const Case& c : cases) {
        g_object_set(pSettings, "gtk-titlebar-double-click", c.value, nullptr);
        EXPECT_EQ(tk::TitleBarDoubleClickAction(), c.action) << c.value;
    }

    int nChanges = 0;
    int nToken = 0;
    tk::CNotificationCenter::Default().AddObserver(&nToken, tk::kAppearanceChangedNotification,
                                                   nullptr,
                                                   [&](const tk::CNotification&) { ++nChanges; });
    ASSERT_FALSE(tk::IsDarkAppearance());
    g_object_set(pSettings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
    EXPECT_TRUE(tk::IsDarkAppearance());
    g_object_set(pSettings, "gtk-application-prefer-dark-theme", FALSE, nullptr);
    EXPECT_FALSE(tk::IsDarkAppearance());
    EXPECT_EQ(nChanges, 2);

    // The desktop's colour scheme, where its schema is installed (the test
    // binary keeps GSettings in memory).
    GSettingsSchemaSource* pSource = g_settings_schema_source_get_default();
    GSettingsSchema* pSchema =
        pSource ? g_settings_schema_source_lookup(pSource, "org.gnome.desktop.interface", TRUE)
                : nullptr;
    if (pSchema && g_settings_schema_has_key(pSchema, "color-scheme")) {
        GSettings* pDesktop = g_settings_new("org.gnome.desktop.interface");
        g_settings_set_string(pDesktop, "color-scheme", "prefer-dark");
        EXPECT_TRUE(RunUntil([] { return tk::IsDarkAppearance(); }));
        g_settings_set_string(pDesktop, "color-scheme", "prefer-light");
        EXPECT_TRUE(RunUntil([] { return !tk::IsDarkAppearance(); }));
        g_settings_reset(pDesktop, "color-scheme");
        g_object_unref(pDesktop);
        EXPECT_EQ(nChanges, 4);
    } else {
        std::printf("org.gnome.desktop.interface color-scheme not installed: not tested\n");
    }
    if (pSchema) g_settings_schema_unref(pSchema);
    tk::CNotificationCenter::Default().RemoveObserver(&nToken);
}

}  // namespace
