// One toolkit window as a GTK window (a pop-up as a popover of its parent's
// window): an overlay holding the drawing area that paints the view tree
// and, above it, the web views placed at their views' places. Painting goes
// through a backing image surface that keeps what was drawn, so only the
// toolkit's dirty area is painted again; Display paints it at once and
// leaves GTK only the copy to the screen. GTK gets the backing surface as
// tiles, one render node each, and a frame makes new nodes only for the
// tiles painted since the last one: GTK compares the nodes and repaints,
// and copies to the screen, only what they changed.
//
// Places under X11: the toolkit's content rectangle is where the drawing
// area lies on the screen. Setting it moves the top-level X window (by the
// area's offset in it); a move made by anyone else (the window manager, the
// user, another program) comes back as a ConfigureNotify, and the content
// rectangle follows. Under Wayland, where a program can neither know nor
// set its place, the content rectangle stays what the program set.
//
// Window states: miniaturising, zooming and full screen are asked of the
// window manager (gtk_window_minimize, _maximize, _fullscreen and their
// opposites); a zoom or full screen is left to it only when one runs that
// acts on the request, else the toolkit sets the rectangle itself. What
// the desktop changes on its own (the user through the window manager)
// comes back from the surface's state to the toolkit window, each state
// when it changes. A size change that someone else made ends a live resize
// once the size has stayed for a moment. A drag move by the program's own
// bar is handed to the window manager (gdk_toplevel_begin_move) with the
// press that started it.
//
// The drawing area answers GTK's tool-tip queries from the window's views
// and hands touchpad swipes to them. Main thread only.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/gtk/GtkX11.h"

namespace tk {

class CGtkMenuBar;

class CGtkWindowHost : public IWindowHost {
public:
    explicit CGtkWindowHost(CWindow* pWindow);
    ~CGtkWindowHost() override;
    CGtkWindowHost(const CGtkWindowHost&) = delete;
    CGtkWindowHost& operator=(const CGtkWindowHost&) = delete;

    // The host of a window made under the GTK backend; null otherwise.
    static CGtkWindowHost* Of(const CWindow* pWindow);

    void Invalidate(const CRect& rDirty) override;
    void DisplayNow() override;
    void FrameChanged(const CRect& rContent) override;
    void TitleChanged(const std::string& strTitle) override;
    void VisibilityChanged(bool bVisible) override;
    void ToolTipsChanged() override;
    void CursorChanged(ECursor nCursor) override;
    void MiniaturizedChanged(bool bMiniaturized) override;
    void FullScreenChanged(bool bFullScreen) override;
    bool ZoomChanged(bool bZoomed) override;
    bool BeginInteractiveMove() override;

    // The display reports that an X window was configured (moved or
    // sized); the window of ours that it is follows.
    static void ServerMoved(const gtkx11::CConfigured& c);
    // A touchpad swipe's direction from the distance its fingers moved
    // (GDK's terms: y grows downwards): +1 or -1 on the axis it moved most,
    // as CEvent's swipe deltas count (y up). False when it did not move.
    static bool SwipeDirection(double fMovedX, double fMovedY, double* pDeltaX, double* pDeltaY);

    // The top-level GTK window (for a pop-up, its parent's).
    GtkWindow* NativeWindow() const;
    GtkWidget* DrawingArea() const { return m_pArea; }
    // The overlay that web views are placed in.
    GtkWidget* Overlay() const { return m_pFixed; }
    CWindow* Window() const { return m_pWindow; }
    // How many times the drawing area has painted.
    int DrawCount() const { return m_nDraws; }

private:
    struct CSignals;
    void Build();
    // The drawing area's frame: the backing surface brought up to date and
    // handed over as its tiles' nodes.
    void Snapshot(GtkSnapshot* pSnapshot, int w, int h);
    // Paints the dirty area into the backing surface (made or remade for an
    // area of w × h points); false when the area has no size. The tiles it
    // paints over lose their nodes.
    bool PaintBacking(int w, int h);
    // The node of the tile at (x, y) of the backing surface, tw × th pixels,
    // holding a copy of those pixels.
    GskRenderNode* MakeTile(int x, int y, int tw, int th, int nScale) const;
    void DropTiles();
    // Drops the nodes of the tiles that r (window coordinates) meets.
    void DropTilesIn(const CRect& r, int nScale);
    void Resized(int w, int h);
    // Where the drawing area's top left lies in the top level's X window
    // (display pixels); false before it has a place.
    bool AreaOffset(double* px, double* py) const;
    // Moves the top level so that the drawing area lies at the content
    // rectangle (X11; nothing before the window has a place).
    void MoveToContentRect();
    // The content rectangle from where the server has the drawing area.
    void FollowServer();
    bool ToolTip(int x, int y, bool bKeyboard, GtkTooltip* pTip);
    void Swipe(GdkEvent* pEvent);
    void PlacePopUp();
    // The toolkit window that takes key events arriving here (a pop-up
    // of this window when it is key).
    CWindow* KeyTarget() const;
    void SendMouse(EEventType nType, double x, double y, int nClicks, unsigned nState);
    bool Key(bool bDown, unsigned nKeyval, unsigned nState);
    void UpdateImCursor();
    // The surface's state changed: what the desktop did reaches the window.
    void StateChanged();
    void WatchState();
    // The content rectangle from the drawing area's size and place now.
    void FollowAreaSize();
    // A size from outside: the live resize ends once sizes stop coming.
    void SizedByOthers();

    CWindow* m_pWindow;           // not owned; owns this host
    GtkWidget* m_pTop = nullptr;  // the GtkWindow or GtkPopover (ours)
    GtkWidget* m_pFixed = nullptr;
    GtkWidget* m_pArea = nullptr;
    GtkIMContext* m_pIm = nullptr;            // owned
    std::unique_ptr<CGtkMenuBar> m_pMenuBar;  // main-kind windows only
    cairo_surface_t* m_pBacking = nullptr;    // owned
    bool m_bAllDirty = true;
    // Tiles of kTile × kTile backing pixels, row by row; each node owned
    // (one reference), null for a tile whose node is to be made.
    static constexpr int kTile = 64;
    std::vector<GskRenderNode*> m_tiles;
    int m_nTileCols = 0;
    int m_nTileRows = 0;
    bool m_bPopUp = false;
    int m_nDraws = 0;
    bool m_bPlacing = false;  // the engine views' placement is posted
    unsigned m_nButtons = 0;  // mouse buttons held, as GDK masks
    double m_fPointerX = 0;   // where the pointer last was, in the drawing area
    double m_fPointerY = 0;
    unsigned long m_nMoveSerial = 0;  // the serial of our last move of the X window
    bool m_bCheckMove = false;        // the place our last move asked for is still to check
    int m_nAskedX = 0;                // where that move asked the X window to go
    int m_nAskedY = 0;
    bool m_bFollowing = false;  // the content rectangle is taken from the server
    bool m_bPlaced = false;     // the drawing area has had a place
    double m_fSwipeX = 0;       // how far the fingers of a swipe have moved
    double m_fSwipeY = 0;
    GtkGesture* m_pClick = nullptr;         // the area's click gesture (the area's)
    GdkDevice* m_pPressDevice = nullptr;    // the last press's pointer (GDK's)
    unsigned m_nPressButton = 0;            // and its button
    uint32_t m_nEventTime = 0;              // the time of the last press or motion
    GdkSurface* m_pWatched = nullptr;       // the surface whose state is followed (GTK's)
    unsigned m_nLastState = 0;              // GdkToplevelState last seen
    bool m_bFromDesktop = false;            // the window follows the desktop's change
    bool m_bWmSizes = false;                // the window manager sizes it (full screen, zoom)
    std::shared_ptr<CTimer> m_pLiveResize;  // runs out when a live resize ends

    friend struct CSignals;
};

}  // namespace tk
