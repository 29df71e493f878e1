/*
 * Connects a toolkit window (CWindow) to GTK 4: widgets are built on first show, GTK input becomes
 * CEvent objects for CWindow::SendEvent, and the window's drawing reaches the screen through a
 * backing surface cut into cached render-node tiles. Geometry flows both ways: FrameChanged and
 * MoveToContentRect push the toolkit's rectangle out, while Resized, ServerMoved and StateChanged
 * bring the desktop's answer back. The flags m_bFollowing, m_bFromDesktop and m_bWmSizes mark who
 * started a change, so that an answer is not sent back as a new request. Window coordinates grow
 * upwards and GTK's grow downwards, so positions are flipped at this border. Work posted to the
 * run loop captures the host, and the destructor cancels it.
 */
#include "platform/ui/gtk/GtkWindowHost.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/cairo/CairoContext.h"
#include "platform/ui/controls/WebView.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "platform/ui/gtk/GtkKeys.h"
#include "platform/ui/gtk/GtkMenuBar.h"
#include "platform/ui/gtk/GtkX11.h"

namespace tk {

namespace {

// Upper bound in device pixels for either side of the backing surface. An area 10000 wide at scale
// 2 asks for 20000 and gets 16384.
constexpr double kMaxPixels = 16384;
// A live resize ends when the size has stayed this long (seconds): neither
// window manager protocol says when the user lets go of a border.
constexpr double kLiveResizeQuiet = 0.25;
// States in which the window manager chooses the size. While either is set, resizes are not
// treated as a live resize by the user, and m_bWmSizes is released only when both are gone.
constexpr unsigned kPlacedStates = GDK_TOPLEVEL_STATE_FULLSCREEN | GDK_TOPLEVEL_STATE_MAXIMIZED;

// Pop-ups draw everything themselves: no padding, frame or shadow of the
// popover around them.
void InstallPopUpStyle() {
    // The provider is attached to the display, not to one pop-up, so a single installation serves
    // every later pop-up of the process.
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    GtkCssProvider* p = gtk_css_provider_new();
    gtk_css_provider_load_from_data(
        p,
        "popover.tk-popup, popover.tk-popup > contents { padding: 0; margin: 0; border: none; "
        "box-shadow: none; border-radius: 0; background: none; }",
        -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(p),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The display holds its own reference to the provider; this drops only the one from
    // gtk_css_provider_new.
    g_object_unref(p);
}

// Gives null for a null window, for a first responder that is no text client and for a client that
// currently refuses text, so callers need to test just one pointer.
ITextInputClient* TextClientOf(CWindow* pWindow) {
    if (!pWindow) return nullptr;
    auto* p = dynamic_cast<ITextInputClient*>(pWindow->FirstResponder());
    return p && p->AcceptsTextInput() ? p : nullptr;
}

}  // namespace

// The drawing area with its own snapshot: the host hands GTK its tiles.
struct QimBackingArea {
    // Must stay the first member: GObject treats a pointer to the instance as a pointer to its
    // parent type, and the casts between GtkWidget and QimBackingArea rely on that.
    GtkDrawingArea parent;
    void (*fnSnapshot)(void* pHost, GtkSnapshot* pSnapshot, int w, int h);
    // GObject hands out zeroed instances, so this is null until Build sets it. GTK may hold the
    // widget longer than the host lives, which is why the destructor clears it.
    void* pHost;  // not owned; null once the host goes
};
struct QimBackingAreaClass {
    GtkDrawingAreaClass parent_class;
};
// Generates qim_backing_area_get_type and expects the class_init and init functions below under
// exactly these names.
G_DEFINE_TYPE(QimBackingArea, qim_backing_area, GTK_TYPE_DRAWING_AREA)

static void qim_backing_area_snapshot(GtkWidget* pWidget, GtkSnapshot* pSnapshot) {
    auto* p = reinterpret_cast<QimBackingArea*>(pWidget);
    if (p->pHost != nullptr)
        p->fnSnapshot(p->pHost, pSnapshot, gtk_widget_get_width(pWidget),
                      gtk_widget_get_height(pWidget));
}
static void qim_backing_area_class_init(QimBackingAreaClass* pClass) {
    GTK_WIDGET_CLASS(pClass)->snapshot = qim_backing_area_snapshot;
}
static void qim_backing_area_init(QimBackingArea*) {}

// The GTK signal handlers, with the host as user data.
struct CGtkWindowHost::CSignals {
    static void Snapshot(void* p, GtkSnapshot* pSnapshot, int w, int h) {
        static_cast<CGtkWindowHost*>(p)->Snapshot(pSnapshot, w, h);
    }
    static void Resize(GtkDrawingArea*, int w, int h, gpointer p) {
        static_cast<CGtkWindowHost*>(p)->Resized(w, h);
    }
    static gboolean QueryTooltip(GtkWidget*, int x, int y, gboolean bKeyboard, GtkTooltip* pTip,
                                 gpointer p) {
        return static_cast<CGtkWindowHost*>(p)->ToolTip(x, y, bKeyboard, pTip);
    }
    static gboolean Event(GtkEventControllerLegacy*, GdkEvent* ev, gpointer p) {
        // The legacy controller sees every kind of event on the area. Returning FALSE for the
        // others lets the gesture, motion and scroll controllers have them.
        if (gdk_event_get_event_type(ev) != GDK_TOUCHPAD_SWIPE) return FALSE;
        static_cast<CGtkWindowHost*>(p)->Swipe(ev);
        return TRUE;
    }
    static void Pressed(GtkGestureClick* g, int nPress, double x, double y, gpointer p) {
        auto* host = static_cast<CGtkWindowHost*>(p);
        unsigned nButton = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(g));
        unsigned nState = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(g));
        // KeyPressed and KeyReleased ignore keys while another widget holds the focus, so a click
        // into the area has to bring the focus back before typing works.
        gtk_widget_grab_focus(host->m_pArea);  // back from a web view
        // Kept for a move the press may start (BeginInteractiveMove).
        host->m_pPressDevice = gtk_gesture_get_device(GTK_GESTURE(g));
        host->m_nPressButton = nButton;
        host->m_nEventTime = gtk_event_controller_get_current_event_time(GTK_EVENT_CONTROLLER(g));
        if (nButton == GDK_BUTTON_PRIMARY) {
            // Set before the event is sent, because a mouse-down handler may call
            // BeginInteractiveMove, which refuses unless this bit is on. Motion reads the same
            // mask to tell a drag from a plain move. Buttons other than primary and secondary take
            // the focus but send no event.
            host->m_nButtons |= GDK_BUTTON1_MASK;
            host->SendMouse(kEventLeftMouseDown, x, y, nPress, nState);
        } else if (nButton == GDK_BUTTON_SECONDARY) {
            host->m_nButtons |= GDK_BUTTON3_MASK;
            host->SendMouse(kEventRightMouseDown, x, y, nPress, nState);
        }
    }
    static void Released(GtkGestureClick* g, int nPress, double x, double y, gpointer p) {
        auto* host = static_cast<CGtkWindowHost*>(p);
        unsigned nButton = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(g));
        unsigned nState = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(g));
        if (nButton == GDK_BUTTON_PRIMARY) {
            // Cleared before the event goes out, so code that runs from the mouse-up already sees
            // the button as released.
            host->m_nButtons &= ~unsigned(GDK_BUTTON1_MASK);
            host->SendMouse(kEventLeftMouseUp, x, y, nPress, nState);
        } else if (nButton == GDK_BUTTON_SECONDARY) {
            host->m_nButtons &= ~unsigned(GDK_BUTTON3_MASK);
            host->SendMouse(kEventRightMouseUp, x, y, nPress, nState);
        }
    }
    static void Motion(GtkEventControllerMotion* c, double x, double y, gpointer p) {
        auto* host = static_cast<CGtkWindowHost*>(p);
        unsigned nState = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(c));
        // A time of zero means there is no current event time, so the last real one is kept;
        // BeginInteractiveMove later passes it to the window manager.
        if (uint32_t t = gtk_event_controller_get_current_event_time(GTK_EVENT_CONTROLLER(c)))
            host->m_nEventTime = t;
        // With both buttons held the primary one wins and the motion counts as a left drag. The
        // click count is 0 for motion.
        EEventType nType = (host->m_nButtons & GDK_BUTTON1_MASK)   ? kEventLeftMouseDragged
                           : (host->m_nButtons & GDK_BUTTON3_MASK) ? kEventRightMouseDragged
                                                                   : kEventMouseMoved;
        host->SendMouse(nType, x, y, 0, nState);
    }
    static gboolean Scroll(GtkEventControllerScroll* c, double dx, double dy, gpointer p) {
        auto* host = static_cast<CGtkWindowHost*>(p);
        // The wheel turns where the pointer last moved.
        double x = host->m_fPointerX, y = host->m_fPointerY;
        CEvent e;
        e.nType = kEventScrollWheel;
        e.ptWindow = {x, host->m_pWindow->ContentSize().height - y};
        e.nFlags =
            FlagsForState(gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(c)), 0);
        e.fTimestamp = CRunLoop::Main().Now();
        e.fDeltaX = dx;
        e.fDeltaY = -dy;  // GDK counts down as positive
        // Handlers may close the window and drop what may be its last reference; this one holds it
        // until SendEvent has returned.
        TRef<CWindow> keep(host->m_pWindow);
        host->m_pWindow->SendEvent(e);
        return TRUE;
    }
    // Keys belong to the toolkit while its drawing area has the focus; a
    // web view or an open menu of the menu bar takes its own.
    static bool AreaHasFocus(CGtkWindowHost* host) {
        GtkRoot* root = gtk_widget_get_root(host->m_pArea);
        GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
        // No focus widget at all counts as the area having it, so keys still arrive before
        // anything was focused.
        return focus == nullptr || focus == host->m_pArea;
    }
    static gboolean KeyPressed(GtkEventControllerKey* c, unsigned k, unsigned, GdkModifierType s,
                               gpointer p) {
        auto* host = static_cast<CGtkWindowHost*>(p);
        if (!AreaHasFocus(host)) return FALSE;
        CWindow* pTarget = host->KeyTarget();
        // The input method sees the key first, but only when a text client would receive its
        // result. A key it consumes sends no key-down event; the text comes through Commit or
        // PreeditChanged instead. Everything it leaves alone goes on to Key.
        if (TextClientOf(pTarget)) {
            gtk_im_context_focus_in(host->m_pIm);
            GdkEvent* ev = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(c));
            if (ev && gtk_im_context_filter_keypress(host->m_pIm, ev)) {
                // A key the input method took may have moved the caret, and its candidate window
                // is placed by this rectangle.
                host->UpdateImCursor();
                return TRUE;
            }
        }
        return host->Key(true, k, unsigned(s));
    }
    static void KeyReleased(GtkEventControllerKey* c, unsigned k, unsigned, GdkModifierType s,
                            gpointer p) {
        auto* host = static_cast<CGtkWindowHost*>(p);
        if (!AreaHasFocus(host)) return;
        if (TextClientOf(host->KeyTarget())) {
            GdkEvent* ev = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(c));
            // The result is not used: the input method needs releases to keep its own state in
            // step, and the toolkit gets the key-up event in either case.
            if (ev) gtk_im_context_filter_keypress(host->m_pIm, ev);
        }
        host->Key(false, k, unsigned(s));
    }
    static void Commit(GtkIMContext*, const char* psz, gpointer p) {
        auto* host = static_cast<CGtkWindowHost*>(p);
        // The client is looked up again for each commit because the first responder or the key
        // window may have changed since the key was pressed.
        if (ITextInputClient* c = TextClientOf(host->KeyTarget())) c->InsertText(psz ? psz : "");
        host->UpdateImCursor();
    }
    static void PreeditChanged(GtkIMContext* im, gpointer p) {
        auto* host = static_cast<CGtkWindowHost*>(p);
        ITextInputClient* c = TextClientOf(host->KeyTarget());
        char* psz = nullptr;
        int nCursor = 0;
        // GTK allocates the string, so it is freed below even when there is no client. The cursor
        // position counts characters, not bytes.
        gtk_im_context_get_preedit_string(im, &psz, nullptr, &nCursor);
        if (c) {
            // A non-empty string replaces the marked text. An empty one means composition has
            // ended, and unmarking is done only if something is still marked.
            if (psz && *psz)
                c->SetMarkedText(psz, nCursor);
            else if (c->HasMarkedText())
                c->UnmarkText();
        }
        g_free(psz);
        host->UpdateImCursor();
    }
    static gboolean CloseRequest(GtkWindow*, gpointer p) {
        auto* host = static_cast<CGtkWindowHost*>(p);
        TRef<CWindow> keep(host->m_pWindow);
        // PerformClose leaves the decision to the toolkit window. Returning FALSE here would let
        // GTK run its default and destroy the window, leaving m_pTop dangling.
        host->m_pWindow->PerformClose();
        return TRUE;  // the toolkit hides the window itself
    }
    static void State(GObject*, GParamSpec*, gpointer p) {
        static_cast<CGtkWindowHost*>(p)->StateChanged();
    }
    // The GDK surface goes away when the window is unrealized, so the state handler has to leave
    // it now. With m_pWatched back at null, WatchState can attach to the surface of the next
    // showing.
    static void Unrealize(GtkWidget*, gpointer p) {
        auto* host = static_cast<CGtkWindowHost*>(p);
        if (host->m_pWatched) g_signal_handlers_disconnect_by_data(host->m_pWatched, host);
        host->m_pWatched = nullptr;
    }
    static void ActiveChanged(GObject* o, GParamSpec*, gpointer p) {
        auto* host = static_cast<CGtkWindowHost*>(p);
        if (gtk_window_is_active(GTK_WINDOW(o))) {
            // Activation by the desktop makes the window key only if it is visible, is not key
            // already and no modal window is running; otherwise a click on the title bar could
            // take the keys away from a modal window.
            if (host->m_pWindow->IsVisible() && !host->m_pWindow->IsKeyWindow() &&
                !CApplication::Shared().ModalWindow())
                host->m_pWindow->MakeKeyAndOrderFront();
            gtk_im_context_focus_in(host->m_pIm);
        } else {
            gtk_im_context_focus_out(host->m_pIm);
        }
    }
};

CGtkWindowHost::CGtkWindowHost(CWindow* pWindow) : m_pWindow(pWindow) {}

// Takes down the sources of callbacks before the objects they use: posted work and the timer
// capture this host, and the signal handlers hold it as user data. Members may still be null here,
// since a window that was never shown has not been through Build.
CGtkWindowHost::~CGtkWindowHost() {
    CRunLoop::Main().CancelPerforms(this);
    if (m_pLiveResize) m_pLiveResize->Invalidate();
    if (m_pWatched) g_signal_handlers_disconnect_by_data(m_pWatched, this);
    m_pMenuBar.reset();
    if (m_pIm) {
        g_signal_handlers_disconnect_by_data(m_pIm, this);
        // The input method context may be referenced elsewhere, so it is detached from the area
        // before the area goes with its window.
        gtk_im_context_set_client_widget(m_pIm, nullptr);
        g_object_unref(m_pIm);
    }
    if (m_pArea) reinterpret_cast<QimBackingArea*>(m_pArea)->pHost = nullptr;
    if (m_pTop) {
        if (m_bPopUp) {
            // A popover was given its parent by hand with gtk_widget_set_parent and has to be
            // taken off the same way. A top-level window is owned by GTK and is ended with
            // gtk_window_destroy.
            gtk_widget_unparent(m_pTop);
        } else {
            // Destroying the window unrealizes it, and without this the unrealize and is-active
            // handlers would run into a host that is half gone.
            g_signal_handlers_disconnect_by_data(m_pTop, this);
            gtk_window_destroy(GTK_WINDOW(m_pTop));
        }
    }
    DropTiles();
    if (m_pBacking) cairo_surface_destroy(m_pBacking);
}

// Also null when the window has no host yet or one of another kind, so the result needs a check
// before use.
CGtkWindowHost* CGtkWindowHost::Of(const CWindow* pWindow) {
    return pWindow ? dynamic_cast<CGtkWindowHost*>(pWindow->Host()) : nullptr;
}

// For a pop-up this is the window its popover hangs in, not the popover. Null before Build, and
// for a pop-up that is not attached to a window.
GtkWindow* CGtkWindowHost::NativeWindow() const {
    if (!m_pTop) return nullptr;
    if (!m_bPopUp) return GTK_WINDOW(m_pTop);
    GtkRoot* root = gtk_widget_get_root(m_pTop);
    return root ? GTK_WINDOW(root) : nullptr;
}

// Makes the widgets once; later calls return at the first line. It runs from VisibilityChanged, or
// from a child being built, so the other methods must cope with m_pTop and m_pArea being null
// until then.
void CGtkWindowHost::Build() {
    if (m_pTop) return;
    CGtkWindowHost* pParentHost = Of(m_pWindow->ParentWindow());
    // The parent comes first, because a popover needs the parent's overlay to hang in and a dialog
    // needs the parent's native window to be transient for.
    if (pParentHost) pParentHost->Build();
    // A pop-up style without a parent host falls back to an ordinary top-level window. The choice
    // is fixed here, and later code tests m_bPopUp rather than the style.
    m_bPopUp = m_pWindow->StyleMask().Has(kStylePopUp) && pParentHost;
    CSize size = m_pWindow->ContentSize();
    m_pFixed = gtk_overlay_new();
    m_pArea = GTK_WIDGET(g_object_new(qim_backing_area_get_type(), nullptr));
    auto* pArea = reinterpret_cast<QimBackingArea*>(m_pArea);
    pArea->fnSnapshot = CSignals::Snapshot;
    pArea->pHost = this;
    // Rounded up so that fractional content is not cut off: a width of 200.3 asks for 201. This is
    // also the minimum size, which for a window of fixed size decides how large it gets.
    gtk_widget_set_size_request(m_pArea, int(std::ceil(size.width)), int(std::ceil(size.height)));
    gtk_overlay_set_child(GTK_OVERLAY(m_pFixed), m_pArea);
    gtk_widget_set_focusable(m_pArea, TRUE);

    if (m_bPopUp) {
        InstallPopUpStyle();
        m_pTop = gtk_popover_new();
        gtk_widget_add_css_class(m_pTop, "tk-popup");
        gtk_popover_set_has_arrow(GTK_POPOVER(m_pTop), FALSE);
        // With autohide GTK would grab input and dismiss the popover by itself, behind the
        // toolkit's back. Here it goes away only through VisibilityChanged.
        gtk_popover_set_autohide(GTK_POPOVER(m_pTop), FALSE);
        gtk_popover_set_child(GTK_POPOVER(m_pTop), m_pFixed);
        gtk_widget_set_parent(m_pTop, pParentHost->m_pFixed);
    } else {
        m_pTop = gtk_window_new();
        GtkWindow* w = GTK_WINDOW(m_pTop);
        TFlags<EWindowStyle> nStyle = m_pWindow->StyleMask();
        gtk_window_set_title(w, m_pWindow->Title().c_str());
        // Undecorated: the content covers the whole window, the program draws
        // its own bar and buttons.
        bool bUndecorated = nStyle.Has(kStyleUndecorated);
        gtk_window_set_decorated(w, nStyle.Has(kStyleTitled) && !bUndecorated);
        gtk_window_set_deletable(w, nStyle.Has(kStyleClosable));
        bool bResizable = nStyle.Has(kStyleResizable);
        gtk_window_set_resizable(w, bResizable);
        if (bResizable) {
            // The user may make it smaller than it starts.
            gtk_widget_set_size_request(m_pArea, 1, 1);
            gtk_window_set_default_size(w, int(std::ceil(size.width)), int(std::ceil(size.height)));
        }
        if (pParentHost && pParentHost->NativeWindow())
            gtk_window_set_transient_for(w, pParentHost->NativeWindow());
        if (bResizable && (nStyle.Has(kStyleTitled) || bUndecorated) &&
            !m_pWindow->ParentWindow()) {
            // A main-kind window carries the application's menu bar above
            // its content; an undecorated one too, since the desktop has no
            // other place for the program's menus.
            GtkWidget* pBox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            // Lets the content take the height the menu bar leaves over.
            gtk_widget_set_vexpand(m_pFixed, TRUE);
            gtk_box_append(GTK_BOX(pBox), m_pFixed);
            m_pMenuBar = std::make_unique<CGtkMenuBar>(pBox, m_pTop);
            gtk_window_set_child(w, pBox);
        } else {
            gtk_window_set_child(w, m_pFixed);
        }
        g_signal_connect(w, "close-request", G_CALLBACK(CSignals::CloseRequest), this);
        g_signal_connect(w, "notify::is-active", G_CALLBACK(CSignals::ActiveChanged), this);
        g_signal_connect(w, "unrealize", G_CALLBACK(CSignals::Unrealize), this);
    }
    g_signal_connect(m_pArea, "resize", G_CALLBACK(CSignals::Resize), this);
    gtk_widget_set_has_tooltip(m_pArea, TRUE);
    g_signal_connect(m_pArea, "query-tooltip", G_CALLBACK(CSignals::QueryTooltip), this);

    // Touchpad swipes come only as raw events: no gesture controller reports them.
    GtkEventController* legacy = gtk_event_controller_legacy_new();
    g_signal_connect(legacy, "event", G_CALLBACK(CSignals::Event), this);
    gtk_widget_add_controller(m_pArea, legacy);

    GtkGesture* click = gtk_gesture_click_new();
    // Zero means any button; the gesture's default is the primary button only, and right clicks
    // would not arrive.
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
    g_signal_connect(click, "pressed", G_CALLBACK(CSignals::Pressed), this);
    g_signal_connect(click, "released", G_CALLBACK(CSignals::Released), this);
    gtk_widget_add_controller(m_pArea, GTK_EVENT_CONTROLLER(click));
    m_pClick = click;

    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "motion", G_CALLBACK(CSignals::Motion), this);
    gtk_widget_add_controller(m_pArea, motion);

    // Discrete scrolling reports whole wheel steps rather than a stream of small fractions.
    GtkEventController* scroll = gtk_event_controller_scroll_new(GtkEventControllerScrollFlags(
        GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES | GTK_EVENT_CONTROLLER_SCROLL_DISCRETE));
    g_signal_connect(scroll, "scroll", G_CALLBACK(CSignals::Scroll), this);
    gtk_widget_add_controller(m_pArea, scroll);

    // Before GTK's own key handling of the window (F10 would open the menu
    // bar, Tab would move GTK's focus).
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(CSignals::KeyPressed), this);
    g_signal_connect(keys, "key-released", G_CALLBACK(CSignals::KeyReleased), this);
    // Attached to the top widget, not the area: in the capture phase events travel from the top
    // down, so the handler sits ahead of the widgets inside.
    gtk_widget_add_controller(m_pTop, keys);

    m_pIm = gtk_im_multicontext_new();
    gtk_im_context_set_client_widget(m_pIm, m_pArea);
    g_signal_connect(m_pIm, "commit", G_CALLBACK(CSignals::Commit), this);
    g_signal_connect(m_pIm, "preedit-changed", G_CALLBACK(CSignals::PreeditChanged), this);
}

// A pop-up has no keyboard focus of its own, so keys reach the host of the window below. If the
// application's key window belongs to this one, the keys are meant for it; in other cases they
// stay here.
CWindow* CGtkWindowHost::KeyTarget() const {
    CWindow* pKey = CApplication::Shared().KeyWindow();
    if (pKey && pKey != m_pWindow && pKey->BelongsTo(m_pWindow)) return pKey;
    return m_pWindow;
}

// The common path for presses, releases and motion. The position is stored first because scroll,
// swipe and BeginInteractiveMove rely on the last one seen here.
void CGtkWindowHost::SendMouse(EEventType nType, double x, double y, int nClicks, unsigned nState) {
    m_fPointerX = x;
    m_fPointerY = y;
    CEvent e;
    e.nType = nType;
    // Flips the vertical axis: in content 300 high, GTK's y of 20 becomes 280 from the bottom.
    e.ptWindow = {x, m_pWindow->ContentSize().height - y};
    e.nFlags = FlagsForState(nState, 0);
    e.fTimestamp = CRunLoop::Main().Now();
    e.nClickCount = nClicks;
    e.nButton = (nType == kEventRightMouseDown || nType == kEventRightMouseUp ||
                 nType == kEventRightMouseDragged)
                    ? 1
                    : 0;
    TRef<CWindow> keep(m_pWindow);
    m_pWindow->SendEvent(e);
}

bool CGtkWindowHost::Key(bool bDown, unsigned nKeyval, unsigned nState) {
    // Held by reference, since a key such as one that dismisses a pop-up may make the target go
    // away while the event is handled.
    TRef<CWindow> pTarget = KeyTarget();
    CEvent e;
    e.nType = bDown ? kEventKeyDown : kEventKeyUp;
    // The target may be a pop-up with its own coordinates, so the stored pointer position, which
    // is in this window's terms, would not fit.
    e.ptWindow = pTarget->MouseLocationOutsideOfEventStream();
    e.nFlags = FlagsForState(nState, nKeyval);
    e.fTimestamp = CRunLoop::Main().Now();
    e.nKeyCode = KeyCodeForKeyval(nKeyval);
    e.strCharacters = CharactersForKeyval(nKeyval);
    // Undoes Shift for letters: the keyval of "A" gives "a" here, while strCharacters keeps "A".
    e.strCharactersIgnoringModifiers = CharactersForKeyval(gdk_keyval_to_lower(nKeyval));
    pTarget->SendEvent(e);
    if (bDown) UpdateImCursor();
    return true;  // GTK's own key handling (focus moves, mnemonics) stays out
}

// Tells the input method where the caret is, so its candidate list opens next to it. Does nothing
// without a text client or before Build.
void CGtkWindowHost::UpdateImCursor() {
    ITextInputClient* c = TextClientOf(KeyTarget());
    if (!c || !m_pIm) return;
    CWindow* pTarget = KeyTarget();
    CRect r = c->CaretRectInWindow();
    if (pTarget != m_pWindow) {
        // A pop-up's caret, in this window's terms.
        CPoint pt = m_pWindow->ConvertPointFromScreen(pTarget->ConvertPointToScreen(r.origin));
        r.origin = pt;
    }
    // The top edge in GTK's terms is the height minus MaxY: a caret from 100 to 116 in content 300
    // high starts at 184. A caret of zero width still gets one pixel.
    GdkRectangle g{int(r.MinX()), int(m_pWindow->ContentSize().height - r.MaxY()),
                   std::max(1, int(r.Width())), std::max(1, int(r.Height()))};
    gtk_im_context_set_cursor_location(m_pIm, &g);
}

// The rectangle is not needed: GTK redraws the whole area, and PaintBacking asks the window itself
// which parts are dirty.
void CGtkWindowHost::Invalidate(const CRect&) {
    if (m_pArea) gtk_widget_queue_draw(m_pArea);
}

void CGtkWindowHost::DisplayNow() {
    if (!m_pArea) return;
    // Painted into the backing surface now; GTK's next frame only copies it
    // to the screen.
    if (gtk_widget_get_mapped(m_pArea)) {
        TRef<CWindow> keep(m_pWindow);
        PaintBacking(gtk_widget_get_width(m_pArea), gtk_widget_get_height(m_pArea));
    }
    gtk_widget_queue_draw(m_pArea);
}

// Carries a new toolkit rectangle to GTK. A pop-up is sized and placed again at once; a top-level
// window is resized and then moved, unless the change started outside.
void CGtkWindowHost::FrameChanged(const CRect& rContent) {
    if (!m_pTop) return;
    int w = int(std::ceil(rContent.size.width)), h = int(std::ceil(rContent.size.height));
    if (m_bPopUp) {
        gtk_widget_set_size_request(m_pArea, w, h);
        PlacePopUp();
        return;
    }
    // The change came from the screen, or the window manager sizes the
    // window now and reports what it did.
    if (m_bFollowing || m_bFromDesktop || m_bWmSizes) return;
    // A resizable window takes its size from the default size. One that is not resizable follows
    // the request of its content, so the area is given the new minimum instead.
    if (gtk_window_get_resizable(GTK_WINDOW(m_pTop)))
        gtk_window_set_default_size(GTK_WINDOW(m_pTop), w, h);
    else
        gtk_widget_set_size_request(m_pArea, w, h);
    MoveToContentRect();
}

void CGtkWindowHost::CursorChanged(ECursor nCursor) {
    if (m_pArea) gtk_widget_set_cursor_from_name(m_pArea, CursorName(nCursor));
}

void CGtkWindowHost::ToolTipsChanged() {
    if (m_pArea && m_pWindow->IsVisible()) gtk_widget_trigger_tooltip_query(m_pArea);
}

bool CGtkWindowHost::ToolTip(int x, int y, bool bKeyboard, GtkTooltip* pTip) {
    // A tip asked for from the keyboard has no meaningful pointer position to look up.
    if (bKeyboard) return false;
    double fHeight = m_pWindow->ContentSize().height;
    std::string strText;
    CRect r;
    if (!m_pWindow->ToolTipAt(CPoint{double(x), fHeight - y}, &strText, nullptr, nullptr, &r) ||
        strText.empty())
        return false;
    gtk_tooltip_set_text(pTip, strText.c_str());
    // Within this area the tip stays; leaving it asks again, so the next
    // rectangle shows its own text.
    int x0 = int(std::floor(r.MinX())), y0 = int(std::floor(fHeight - r.MaxY()));
    int x1 = int(std::ceil(r.MaxX())), y1 = int(std::ceil(fHeight - r.MinY()));
    GdkRectangle area{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    gtk_tooltip_set_tip_area(pTip, &area);
    return true;
}

// Reduces a swipe to one unit step along its stronger axis; a tie counts as vertical. Moved by
// (12, 5) gives (1, 0); moved by (3, -10) gives (0, 1), since GDK's negative y points up. Without
// movement it returns false and leaves the outputs untouched.
bool CGtkWindowHost::SwipeDirection(double fMovedX, double fMovedY, double* pDeltaX,
                                    double* pDeltaY) {
    if (fMovedX == 0 && fMovedY == 0) return false;
    bool bVertical = std::fabs(fMovedY) >= std::fabs(fMovedX);
    *pDeltaX = bVertical ? 0 : (fMovedX > 0 ? 1 : -1);
    *pDeltaY = !bVertical ? 0 : (fMovedY < 0 ? 1 : -1);
    return true;
}

void CGtkWindowHost::Swipe(GdkEvent* ev) {
    switch (gdk_touchpad_event_get_gesture_phase(ev)) {
        case GDK_TOUCHPAD_GESTURE_PHASE_BEGIN:
        case GDK_TOUCHPAD_GESTURE_PHASE_CANCEL:
            // A new swipe starts from zero, and a cancelled one leaves nothing behind for the
            // next.
            m_fSwipeX = m_fSwipeY = 0;
            break;
        case GDK_TOUCHPAD_GESTURE_PHASE_UPDATE: {
            double dx = 0, dy = 0;
            gdk_touchpad_event_get_deltas(ev, &dx, &dy);
            m_fSwipeX += dx;
            m_fSwipeY += dy;
            break;
        }
        case GDK_TOUCHPAD_GESTURE_PHASE_END: {
            CEvent e;
            bool bMoved = SwipeDirection(m_fSwipeX, m_fSwipeY, &e.fDeltaX, &e.fDeltaY);
            // The sums are cleared before the event is sent, so they are clean whether or not a
            // swipe is reported.
            m_fSwipeX = m_fSwipeY = 0;
            if (!bMoved) break;
            // Reported once, where the pointer is, when the fingers lift.
            e.nType = kEventSwipe;
            e.ptWindow = {m_fPointerX, m_pWindow->ContentSize().height - m_fPointerY};
            e.nFlags = FlagsForState(gdk_event_get_modifier_state(ev), 0);
            e.fTimestamp = CRunLoop::Main().Now();
            TRef<CWindow> keep(m_pWindow);
            m_pWindow->SendEvent(e);
            break;
        }
    }
}

// Distance in device pixels from the corner of the window's surface to the corner of the drawing
// area, including shadow, title bar and menu bar. With the area 30 below the surface's top at
// scale 2, py gets 60. Fails for pop-ups and until the area has been laid out, which callers take
// as "no place yet".
bool CGtkWindowHost::AreaOffset(double* px, double* py) const {
    if (!m_pTop || m_bPopUp || gtk_widget_get_width(m_pArea) <= 0) return false;
    double fSurfaceX = 0, fSurfaceY = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(m_pTop), &fSurfaceX, &fSurfaceY);
    graphene_point_t in{0, 0}, out{0, 0};
    if (!gtk_widget_compute_point(m_pArea, m_pTop, &in, &out)) return false;
    int nScale = std::max(1, gtk_widget_get_scale_factor(m_pTop));
    *px = (fSurfaceX + out.x) * nScale;
    *py = (fSurfaceY + out.y) * nScale;
    return true;
}

// Moves the surface so that the drawing area lands on the toolkit's content rectangle. Returns
// quietly when the surface or the layout is not there yet; Resized calls it again once the area
// has its first size.
void CGtkWindowHost::MoveToContentRect() {
    CGtkBackend* pBackend = CGtkBackend::Instance();
    if (m_bPopUp || m_bFollowing || !m_pTop || !pBackend) return;
    GdkSurface* pSurface = gtk_native_get_surface(GTK_NATIVE(m_pTop));
    double fOffX = 0, fOffY = 0;
    int nNowX = 0, nNowY = 0;
    if (!pSurface || !AreaOffset(&fOffX, &fOffY) ||
        !gtkx11::SurfaceOrigin(pSurface, &nNowX, &nNowY))
        return;
    CRect r = m_pWindow->ContentRect();
    double x = 0, y = 0;
    // MaxY is used because the top left corner is what the display's downward coordinates start
    // from.
    pBackend->DisplayFromScreen(CPoint{r.MinX(), r.MaxY()}, &x, &y);
    // With the content's corner wanted at (200, 150) and the area 30 pixels below the surface's
    // top, the surface goes to (200, 120).
    int nX = int(std::lround(x - fOffX)), nY = int(std::lround(y - fOffY));
    // No request when it is already there, so no serial is taken and ServerMoved has no answer to
    // wait for.
    if (nX == nNowX && nY == nNowY) return;
    // ServerMoved compares later notices with this serial and with the place asked for, to tell
    // old news from the answer to this move.
    m_nMoveSerial = gtkx11::MoveSurface(pSurface, nX, nY);
    m_nAskedX = nX;
    m_nAskedY = nY;
    m_bCheckMove = true;
}

// The reverse of MoveToContentRect: reads where the server has the area and gives the toolkit's
// rectangle that place. The size stays as it is.
void CGtkWindowHost::FollowServer() {
    CGtkBackend* pBackend = CGtkBackend::Instance();
    if (m_bPopUp || !m_pTop || !pBackend) return;
    GdkSurface* pSurface = gtk_native_get_surface(GTK_NATIVE(m_pTop));
    double fOffX = 0, fOffY = 0;
    int nX = 0, nY = 0;
    if (!pSurface || !AreaOffset(&fOffX, &fOffY) || !gtkx11::SurfaceOrigin(pSurface, &nX, &nY))
        return;
    CRect r = m_pWindow->ContentRect();
    // The content rectangle keeps the fractions it was given while the
    // server has the area at the same whole pixel.
    double fModelX = 0, fModelY = 0;
    pBackend->DisplayFromScreen(CPoint{r.MinX(), r.MaxY()}, &fModelX, &fModelY);
    double fAreaX = nX + fOffX, fAreaY = nY + fOffY;
    // Compared as whole pixels: a model at 100.4 and an area at 100 both round to 100, and the
    // fraction survives. Without this the rectangle would drift to whole numbers after a mere
    // notice.
    if (std::lround(fModelX) == std::lround(fAreaX) && std::lround(fModelY) == std::lround(fAreaY))
        return;
    CPoint top = pBackend->ScreenFromDisplay(fAreaX, fAreaY);
    TRef<CWindow> keep(m_pWindow);
    // SetContentRect can lead back to FrameChanged; the flag stops it there, or the window would
    // be moved in reply to its own move.
    m_bFollowing = true;
    m_pWindow->SetContentRect(CRect(CPoint{top.x, top.y - r.Height()}, r.size));
    m_bFollowing = false;
}

// Finds the host whose surface the notice names, then either corrects our last move once or takes
// over the reported place. Notices for windows that match no host fall through without effect.
void CGtkWindowHost::ServerMoved(const gtkx11::CConfigured& c) {
    for (CWindow* pWindow : CApplication::Shared().Windows()) {
        CGtkWindowHost* pHost = Of(pWindow);
        if (!pHost || !pHost->m_pTop || pHost->m_bPopUp) continue;
        GdkSurface* pSurface = gtk_native_get_surface(GTK_NATIVE(pHost->m_pTop));
        if (!pSurface || gtkx11::SurfaceWindow(pSurface) != c.nWindow) continue;
        if (c.nSerial < pHost->m_nMoveSerial) return;  // from before our last move
        // The check is made only when the notice gives a usable position: one it carries itself,
        // or one relative to the root window. Otherwise m_bCheckMove stays set for a later notice.
        if (pHost->m_bCheckMove && (c.bHasPlace || gtkx11::ParentIsRoot(c.nWindow))) {
            // The first notice of our move says where it put the window
            // (the place now may already be someone else's doing).
            pHost->m_bCheckMove = false;
            if (c.x != pHost->m_nAskedX || c.y != pHost->m_nAskedY) {
                // A window manager put its frame where the window was to go:
                // once more, by the frame's offset.
                int nAgainX = 2 * pHost->m_nAskedX - c.x, nAgainY = 2 * pHost->m_nAskedY - c.y;
                pHost->m_nMoveSerial = gtkx11::MoveSurface(pSurface, nAgainX, nAgainY);
                // The reported place is about to change, so the toolkit's rectangle must not
                // follow it.
                return;
            }
        }
        pHost->FollowServer();
        return;
    }
}

void CGtkWindowHost::TitleChanged(const std::string& strTitle) {
    if (m_pTop && !m_bPopUp) gtk_window_set_title(GTK_WINDOW(m_pTop), strTitle.c_str());
}

// Works only in relation to the parent, whose drawing area the popover points into. Both
// rectangles are in screen terms, so their difference does not depend on where the parent really
// is.
void CGtkWindowHost::PlacePopUp() {
    CWindow* pParent = m_pWindow->ParentWindow();
    if (!pParent) return;
    // Where the pop-up's top left corner lies in its parent's drawing area.
    CRect rParent = pParent->ContentRect(), r = m_pWindow->ContentRect();
    int x = int(std::lround(r.MinX() - rParent.MinX()));
    // Measured down from the parent's top: a parent top at 500 and a pop-up top at 450 give y =
    // 50.
    int y = int(std::lround(rParent.MaxY() - r.MaxY()));
    GdkRectangle at{x, y, 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(m_pTop), &at);
    gtk_popover_set_position(GTK_POPOVER(m_pTop), GTK_POS_BOTTOM);
    // A popover centres on what it points to; move it so its left edge is there.
    gtk_popover_set_offset(GTK_POPOVER(m_pTop), int(std::lround(r.Width() / 2)), -1);
}

// Showing builds the widgets if needed; hiding keeps them, so the next show uses the same ones
// again.
void CGtkWindowHost::VisibilityChanged(bool bVisible) {
    if (bVisible) {
        Build();
        if (m_bPopUp) {
            PlacePopUp();
            gtk_popover_popup(GTK_POPOVER(m_pTop));
        } else {
            gtk_window_present(GTK_WINDOW(m_pTop));
            // Comes after present, because the surface to watch exists only once the window is
            // realized.
            WatchState();
            MoveToContentRect();  // once the area has a place; else when it gets one
        }
        gtk_widget_grab_focus(m_pArea);
        gtk_widget_queue_draw(m_pArea);
    } else if (m_pTop) {
        if (m_bPopUp)
            gtk_popover_popdown(GTK_POPOVER(m_pTop));
        else
            gtk_widget_set_visible(m_pTop, FALSE);
    }
}

// Called when GTK gives the area a new size. The first call settles the window at the place the
// program chose; the later ones take size and place from the screen.
void CGtkWindowHost::Resized(int w, int h) {
    if (m_bPopUp || w <= 0 || h <= 0) return;
    CRect r = m_pWindow->ContentRect();
    // The old value is kept because the flag is set before SetContentRect runs, and the steps
    // below still need to know whether this was the first size.
    bool bPlaced = m_bPlaced;
    m_bPlaced = true;
    if (r.size.width != w || r.size.height != h) {
        // The user (or the window manager, or GTK making room for the menu
        // bar) sized the window: the toolkit follows. Before the first place
        // the origin the program gave stays; after it, the top left.
        TRef<CWindow> keep(m_pWindow);
        m_bFollowing = true;
        // Keeps the top edge while the height changes: a rectangle from 200 to 500 resized to 360
        // high gets its origin at 140, and its top stays at 500.
        CPoint origin = bPlaced ? CPoint{r.MinX(), r.MaxY() - h} : r.origin;
        m_pWindow->SetContentRect(CRect(origin, CSize{double(w), double(h)}));
        m_bFollowing = false;
        // The first size comes from layout, not from a user pulling a border, so it starts no live
        // resize.
        if (bPlaced) SizedByOthers();
    }
    // The first place the area gets is where the toolkit has the window;
    // after that the screen says where it is.
    if (bPlaced)
        FollowServer();
    else
        MoveToContentRect();
}

// Brings the backing surface up to date for an area of w by h and drops the tiles it repaints.
// Shared by DisplayNow and Snapshot. False means the area has no pixels and there may be no
// surface at all.
bool CGtkWindowHost::PaintBacking(int w, int h) {
    int nScale = std::max(1, gtk_widget_get_scale_factor(m_pArea));
    // Multiplied as double and capped before the conversion, so a large size cannot overflow int.
    int pw = int(std::min(double(w) * nScale, kMaxPixels));
    int ph = int(std::min(double(h) * nScale, kMaxPixels));
    if (pw <= 0 || ph <= 0) return false;
    if (!m_pBacking || cairo_image_surface_get_width(m_pBacking) != pw ||
        cairo_image_surface_get_height(m_pBacking) != ph) {
        if (m_pBacking) cairo_surface_destroy(m_pBacking);
        // Opaque: windows paint their background first, and GTK copies an
        // opaque surface to the screen without blending.
        m_pBacking = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
        // A new surface has no content yet, so the window's own list of dirty parts is not enough
        // for it.
        m_bAllDirty = true;
    }
    // The dirty rectangles are fetched before Draw, as the same list drives both the tiles dropped
    // and the parts painted. If it is empty, surface and tiles are used as they stand.
    CSize size = m_pWindow->ContentSize();
    std::vector<CRect> dirty =
        m_bAllDirty ? std::vector<CRect>{CRect(CPoint(), size)} : m_pWindow->DirtyRects();
    if (m_bAllDirty) DropTiles();
    m_bAllDirty = false;
    for (const CRect& r : dirty)
        DropTilesIn(r, nScale);
    if (!dirty.empty()) {
        cairo_t* crBack = cairo_create(m_pBacking);
        // The window draws in its own units and the scale maps them to device pixels.
        cairo_scale(crBack, nScale, nScale);
        {
            // The inner block ends the context object before the cairo_t it draws with is
            // destroyed.
            CCairoContext ctx(crBack);
            m_pWindow->Draw(ctx, dirty);
        }
        cairo_destroy(crBack);
        // MakeTile reads the pixels directly from memory, so pending drawing has to be written out
        // first.
        cairo_surface_flush(m_pBacking);
    }
    return true;
}

// Hands GTK one frame. Only tiles that were dropped are made again; the others go in as the same
// nodes as last time, which lets GTK recognise unchanged parts.
void CGtkWindowHost::Snapshot(GtkSnapshot* pSnapshot, int w, int h) {
    TRef<CWindow> keep(m_pWindow);
    if (!PaintBacking(w, h)) return;
    int nScale = std::max(1, gtk_widget_get_scale_factor(m_pArea));
    const int pw = cairo_image_surface_get_width(m_pBacking);
    const int ph = cairo_image_surface_get_height(m_pBacking);
    // Rounded up so that a partial tile at the right or bottom edge is counted; its smaller size
    // is worked out where the tile is made.
    const int nCols = (pw + kTile - 1) / kTile, nRows = (ph + kTile - 1) / kTile;
    if (nCols != m_nTileCols || nRows != m_nTileRows) {
        // The nodes are released before assign overwrites the pointers, or their references would
        // be lost.
        DropTiles();
        m_nTileCols = nCols;
        m_nTileRows = nRows;
        m_tiles.assign(size_t(nCols) * size_t(nRows), nullptr);
    }
    cairo_surface_flush(m_pBacking);
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nCols; ++c) {
            GskRenderNode*& pTile = m_tiles[size_t(r) * size_t(nCols) + size_t(c)];
            const int x = c * kTile, y = r * kTile;
            if (pTile == nullptr)
                pTile = MakeTile(x, y, std::min(kTile, pw - x), std::min(kTile, ph - y), nScale);
            // The snapshot takes its own reference, so m_tiles keeps the one it has for the next
            // frame.
            gtk_snapshot_append_node(pSnapshot, pTile);
        }
    }
    ++m_nDraws;
    // The native widgets (web pages, text views) follow the layout from the
    // loop, never inside a paint: a child GTK shows while the window paints
    // is not yet allocated, is skipped, and then ignores its own requests to
    // be drawn again.
    if (!m_bPlacing) {
        m_bPlacing = true;
        CRunLoop::Main().PerformAfterDelay(0, this, [this] {
            m_bPlacing = false;
            CNativeHostedView::UpdatePlacementsIn(m_pWindow);
        });
    }
    // A view that changed something while it drew (a label's text set by a
    // paint pass) asks for a frame GTK does not give while it takes this
    // one; ask again once it is done, or the change waits for other input.
    if (m_pWindow->NeedsDisplay()) {
        CRunLoop::Main().PerformAfterDelay(0, this, [this] {
            // Checked again when it runs: the request may have been met by another frame in the
            // meantime.
            if (m_pArea && m_pWindow->NeedsDisplay()) gtk_widget_queue_draw(m_pArea);
        });
    }
}

// Copies one tile out of the backing surface into a new node; x, y, tw and th are device pixels
// inside that surface. The caller owns the returned reference and releases it through DropTiles or
// DropTilesIn.
GskRenderNode* CGtkWindowHost::MakeTile(int x, int y, int tw, int th, int nScale) const {
    // Node bounds are in GTK's logical units: at scale 2 a tile 100 pixels wide covers 50 units.
    const graphene_rect_t bounds =
        GRAPHENE_RECT_INIT(float(x) / float(nScale), float(y) / float(nScale),
                           float(tw) / float(nScale), float(th) / float(nScale));
    GskRenderNode* pNode = gsk_cairo_node_new(&bounds);
    // The node keeps its own pixels: the backing surface changes under it.
    cairo_surface_t* pPixels = cairo_image_surface_create(CAIRO_FORMAT_RGB24, tw, th);
    const unsigned char* pFrom = cairo_image_surface_get_data(m_pBacking);
    const int nFromStride = cairo_image_surface_get_stride(m_pBacking);
    unsigned char* pTo = cairo_image_surface_get_data(pPixels);
    const int nToStride = cairo_image_surface_get_stride(pPixels);
    for (int row = 0; row < th; ++row)
        std::memcpy(pTo + size_t(row) * size_t(nToStride),
                    pFrom + size_t(y + row) * size_t(nFromStride) + size_t(x) * 4, size_t(tw) * 4);
    // The pixels were written past cairo, which has to be told before it draws from the surface.
    cairo_surface_mark_dirty(pPixels);
    cairo_t* cr = gsk_cairo_node_get_draw_context(pNode);
    // Undoes the scale, so the rectangle below can be given in device pixels and each pixel lands
    // on one pixel of the screen.
    cairo_scale(cr, 1.0 / nScale, 1.0 / nScale);
    cairo_set_source_surface(cr, pPixels, x, y);
    cairo_rectangle(cr, x, y, tw, th);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(pPixels);
    return pNode;
}

// Releases the nodes but keeps the vector's length; null entries are made again by the next
// Snapshot.
void CGtkWindowHost::DropTiles() {
    for (GskRenderNode*& p : m_tiles) {
        if (p != nullptr) gsk_render_node_unref(p);
        p = nullptr;
    }
}

// Drops each tile the rectangle touches, even in part. The rectangle is in window units, and
// fractions are rounded outwards.
void CGtkWindowHost::DropTilesIn(const CRect& r, int nScale) {
    if (m_tiles.empty() || r.IsEmpty()) return;
    // Window coordinates grow upwards; the backing surface's rows go down.
    const double fHeight = m_pWindow->ContentSize().height;
    const int x0 = std::max(0, int(std::floor(r.MinX() * nScale)) / kTile);
    // The far edge is exclusive: a rectangle ending exactly at pixel 2 * kTile gives (2 * kTile -
    // 1) / kTile = 1, so the tile beyond it is kept. The clamps hold the range inside the grid.
    const int x1 = std::min(m_nTileCols - 1, int(std::ceil(r.MaxX() * nScale) - 1) / kTile);
    const int y0 = std::max(0, int(std::floor((fHeight - r.MaxY()) * nScale)) / kTile);
    const int y1 =
        std::min(m_nTileRows - 1, int(std::ceil((fHeight - r.MinY()) * nScale) - 1) / kTile);
    for (int row = y0; row <= y1; ++row) {
        for (int c = x0; c <= x1; ++c) {
            GskRenderNode*& p = m_tiles[size_t(row) * size_t(m_nTileCols) + size_t(c)];
            if (p != nullptr) gsk_render_node_unref(p);
            p = nullptr;
        }
    }
}

// --- window states ---

void CGtkWindowHost::MiniaturizedChanged(bool bMiniaturized) {
    // When StateChanged is passing on what the desktop did, the state is already right and a
    // request would only repeat it.
    if (m_bFromDesktop || m_bPopUp || !m_pTop) return;
    if (bMiniaturized)
        gtk_window_minimize(GTK_WINDOW(m_pTop));
    else
        gtk_window_unminimize(GTK_WINDOW(m_pTop));
}

void CGtkWindowHost::FullScreenChanged(bool bFullScreen) {
    if (m_bFromDesktop || m_bPopUp || !m_pTop) return;
    // Without a window manager that acts on it the toolkit's rectangle
    // (the whole screen) is set on the window as any other.
    if (!gtkx11::WindowManagerSupports("_NET_WM_STATE_FULLSCREEN")) return;
    if (bFullScreen) {
        // Set before the request, so that rectangles the toolkit sets from now on do not compete
        // with the window manager's size in FrameChanged.
        m_bWmSizes = true;
        gtk_window_fullscreen(GTK_WINDOW(m_pTop));
    } else {
        gtk_window_unfullscreen(GTK_WINDOW(m_pTop));
        // Otherwise the flag stays on until StateChanged sees the window leave both placed states.
        if (!(m_nLastState & kPlacedStates)) m_bWmSizes = false;  // it never took it
    }
}

// True means the size is the window manager's business, false that nothing was done here because
// this is a pop-up, is not built, or no window manager supports maximizing.
bool CGtkWindowHost::ZoomChanged(bool bZoomed) {
    if (m_bFromDesktop) return true;  // the desktop's size comes back by itself
    if (m_bPopUp || !m_pTop || !gtkx11::WindowManagerSupports("_NET_WM_STATE_MAXIMIZED_VERT"))
        return false;
    if (bZoomed) {
        m_bWmSizes = true;
        gtk_window_maximize(GTK_WINDOW(m_pTop));
    } else {
        gtk_window_unmaximize(GTK_WINDOW(m_pTop));
        if (!(m_nLastState & kPlacedStates)) m_bWmSizes = false;
    }
    return true;
}

// Hands a drag of the window to the window manager. It needs a primary press still held, with the
// device, button and time that Pressed and Motion recorded; false means no move was started.
bool CGtkWindowHost::BeginInteractiveMove() {
    if (m_bPopUp || !m_pTop || !m_pPressDevice || !(m_nButtons & GDK_BUTTON1_MASK)) return false;
    GdkSurface* pSurface = gtk_native_get_surface(GTK_NATIVE(m_pTop));
    if (!pSurface || !GDK_IS_TOPLEVEL(pSurface)) return false;
    // Where the pointer is, in the surface's terms.
    graphene_point_t in{float(m_fPointerX), float(m_fPointerY)}, out{0, 0};
    if (!gtk_widget_compute_point(m_pArea, m_pTop, &in, &out)) return false;
    double fSurfaceX = 0, fSurfaceY = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(m_pTop), &fSurfaceX, &fSurfaceY);
    gdk_toplevel_begin_move(GDK_TOPLEVEL(pSurface), m_pPressDevice, int(m_nPressButton),
                            out.x + fSurfaceX, out.y + fSurfaceY, m_nEventTime);
    // The window manager keeps the release: the press ends here, and the
    // pressed view hears of it once the drag that asked has been handled.
    gtk_event_controller_reset(GTK_EVENT_CONTROLLER(m_pClick));
    // No release will reach the gesture any more, so the button is marked as up here; motion that
    // still arrives is then a move and not a drag.
    m_nButtons &= ~unsigned(GDK_BUTTON1_MASK);
    // Copied now, because the pointer fields may change before the posted mouse-up runs.
    double x = m_fPointerX, y = m_fPointerY;
    CRunLoop::Main().PerformAfterDelay(0, this, [this, x, y] {
        SendMouse(kEventLeftMouseUp, x, y, 1, 0);
        m_fPointerX = x;
        m_fPointerY = y;
    });
    return true;
}

// Starts listening to the surface's state, once per surface. The state at that moment is the base
// for the first comparison in StateChanged.
void CGtkWindowHost::WatchState() {
    if (m_pWatched || m_bPopUp || !m_pTop) return;
    GdkSurface* pSurface = gtk_native_get_surface(GTK_NATIVE(m_pTop));
    if (!pSurface || !GDK_IS_TOPLEVEL(pSurface)) return;
    m_pWatched = pSurface;
    m_nLastState = gdk_toplevel_get_state(GDK_TOPLEVEL(pSurface));
    g_signal_connect(pSurface, "notify::state", G_CALLBACK(CSignals::State), this);
}

void CGtkWindowHost::StateChanged() {
    if (!m_pWatched) return;
    unsigned nState = gdk_toplevel_get_state(GDK_TOPLEVEL(m_pWatched));
    // Each state counts when it changes: a request that no window manager
    // carried out is not undone by an unrelated change (focus, tiling).
    unsigned nChanged = nState ^ m_nLastState;
    m_nLastState = nState;
    if ((nChanged & kPlacedStates) && !(nState & kPlacedStates)) m_bWmSizes = false;
    TRef<CWindow> keep(m_pWindow);
    // While this is set, the MiniaturizedChanged, FullScreenChanged and ZoomChanged methods send
    // nothing back to the desktop. Each step below also compares with the window's own state
    // first, so a change the toolkit asked for is not toggled back.
    m_bFromDesktop = true;
    if (nChanged & GDK_TOPLEVEL_STATE_MINIMIZED) {
        bool b = nState & GDK_TOPLEVEL_STATE_MINIMIZED;
        if (b && !m_pWindow->IsMiniaturized()) m_pWindow->Miniaturize();
        if (!b && m_pWindow->IsMiniaturized()) m_pWindow->Deminiaturize();
    }
    if (nChanged & GDK_TOPLEVEL_STATE_FULLSCREEN) {
        bool b = nState & GDK_TOPLEVEL_STATE_FULLSCREEN;
        if (b != m_pWindow->IsFullScreen()) m_pWindow->ToggleFullScreen();
    }
    if (nChanged & GDK_TOPLEVEL_STATE_MAXIMIZED) {
        bool b = nState & GDK_TOPLEVEL_STATE_MAXIMIZED;
        // A full-screen window is not zoomed as well, so its rectangle is not replaced underneath.
        if (b != m_pWindow->IsZoomed() && !m_pWindow->IsFullScreen()) m_pWindow->Zoom();
    }
    m_bFromDesktop = false;
    // The rectangle is what the window has on the screen now; the window
    // manager's new size, when it comes, follows as any other.
    if (nChanged & (kPlacedStates | GDK_TOPLEVEL_STATE_MINIMIZED)) FollowAreaSize();
}

// Takes the area's present size into the toolkit's rectangle, keeping the top left corner, and
// then its place. An area without a size yet changes nothing.
void CGtkWindowHost::FollowAreaSize() {
    int w = gtk_widget_get_width(m_pArea), h = gtk_widget_get_height(m_pArea);
    if (w <= 0 || h <= 0) return;
    CRect r = m_pWindow->ContentRect();
    if (r.Width() != w || r.Height() != h) {
        TRef<CWindow> keep(m_pWindow);
        m_bFollowing = true;
        m_pWindow->SetContentRect(
            CRect(CPoint{r.MinX(), r.MaxY() - h}, CSize{double(w), double(h)}));
        m_bFollowing = false;
    }
    FollowServer();
}

// Each resize restarts the timer, so LiveResizeEnded comes once, after the last of them. Sizes
// chosen by the window manager for a full-screen or maximized window do not count as a live
// resize.
void CGtkWindowHost::SizedByOthers() {
    if (m_bWmSizes || (m_nLastState & kPlacedStates)) return;
    if (m_pLiveResize) m_pLiveResize->Invalidate();
    // A one-shot timer that captures the host; the destructor invalidates it so that it cannot
    // fire afterwards.
    m_pLiveResize = CRunLoop::Main().ScheduleTimer(kLiveResizeQuiet, false, [this](CTimer&) {
        TRef<CWindow> keep(m_pWindow);
        m_pWindow->LiveResizeEnded();
    });
}

}  // namespace tk
