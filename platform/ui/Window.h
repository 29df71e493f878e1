// A toolkit window: a content view (the root of its view tree), a first
// responder, the routing of input events to views and tracking areas, the
// dirty area, and the link to its backend host. Window coordinates have
// their origin at the bottom left of the content area, y growing upwards;
// screen coordinates likewise from the bottom left of the screen.
//
// Ownership: the window holds its content view (one reference) and its host
// (owned); its delegate and first responder are not owned. Whoever creates a
// window holds it (reference counted). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowHost.h"

namespace tk {

// Style mask bits.
enum EWindowStyle : uint32_t {
    kStyleBorderless = 0,
    kStyleTitled = 1,
    kStyleClosable = 2,
    kStyleMiniaturizable = 4,
    kStyleResizable = 8,
    kStyleTexturedBackground = 256,
    // No decoration from the backend: the content covers the whole window
    // and the program draws its own title bar and buttons.
    kStyleUndecorated = 1u << 15,
    // A pop-up (menu, list of a combo box): no frame, placed relative to
    // its parent window, closed by a press outside it while it runs modally.
    kStylePopUp = 1u << 20,
};
TK_FLAG_ENUM(EWindowStyle);

// Window notifications on the default centre, the window as object.
inline constexpr const char* kWindowDidBecomeKeyNotification = "TkWindowDidBecomeKey";
inline constexpr const char* kWindowDidResignKeyNotification = "TkWindowDidResignKey";
inline constexpr const char* kWindowDidResizeNotification = "TkWindowDidResize";
inline constexpr const char* kWindowDidMoveNotification = "TkWindowDidMove";
inline constexpr const char* kWindowWillCloseNotification = "TkWindowWillClose";
inline constexpr const char* kWindowWillEnterFullScreenNotification = "TkWindowWillEnterFullScreen";
inline constexpr const char* kWindowDidEnterFullScreenNotification = "TkWindowDidEnterFullScreen";
inline constexpr const char* kWindowWillExitFullScreenNotification = "TkWindowWillExitFullScreen";
inline constexpr const char* kWindowDidExitFullScreenNotification = "TkWindowDidExitFullScreen";
inline constexpr const char* kWindowDidMiniaturizeNotification = "TkWindowDidMiniaturize";
inline constexpr const char* kWindowDidDeminiaturizeNotification = "TkWindowDidDeminiaturize";
inline constexpr const char* kWindowDidEndLiveResizeNotification = "TkWindowDidEndLiveResize";
inline constexpr const char* kWindowDidEndSheetNotification = "TkWindowDidEndSheet";

class IWindowDelegate {
public:
    virtual ~IWindowDelegate() = default;
    virtual bool WindowShouldClose(CWindow*) { return true; }
    virtual void WindowWillClose(CWindow*) {}
    virtual void WindowDidResize(CWindow*) {}
    virtual void WindowDidBecomeKey(CWindow*) {}
    virtual void WindowDidResignKey(CWindow*) {}
    // Where a sheet attaches: the answer's y is the line (window
    // coordinates) that the sheet's top edge meets. rDefault is the top of
    // the content area, full width, height 0. Nothing (the default) keeps
    // rDefault; a delegate that places sheets answers a rectangle.
    virtual std::optional<CRect> WindowWillPositionSheet(CWindow*, CWindow* pSheet,
                                                         const CRect& rDefault) {
        (void)pSheet;
        (void)rDefault;
        return std::nullopt;
    }
};

class CWindow : public CResponder {
public:
    // rContent: the content area in screen coordinates. The window gets an
    // unflipped content view of that size and a host from the backend.
    explicit CWindow(const CRect& rContent,
                     TFlags<EWindowStyle> nStyle = kStyleTitled | kStyleClosable |
                                                   kStyleMiniaturizable | kStyleResizable);
    ~CWindow() override;

    CView* ContentView() const { return m_pContentView.get(); }
    // The view fills the content area; the old content view is released.
    void SetContentView(CView* pView);
    // Screen coordinates. Under the GTK backend on X11 this is where the
    // server shows the content, both ways (moves by the window manager or
    // the user come back, with kWindowDidMoveNotification); under Wayland,
    // where a program can neither know nor set its place, it stays what the
    // program set, and conversions to the screen use it as it is.
    CRect ContentRect() const { return m_rContent; }
    CSize ContentSize() const { return m_rContent.size; }
    void SetContentRect(const CRect& rContent);
    // Moves the content area's bottom left to pt (screen coordinates), the
    // size kept. The window's frame is its content area: title bars and
    // borders belong to the window manager.
    void SetFrameOrigin(CPoint pt) { SetContentRect(CRect(pt, m_rContent.size)); }
    TFlags<EWindowStyle> StyleMask() const { return m_nStyle; }
    void SetStyleMask(TFlags<EWindowStyle> nStyle) { m_nStyle = nStyle; }
    const std::string& Title() const { return m_strTitle; }
    void SetTitle(const std::string& strTitle);
    const CColor& BackgroundColor() const { return m_background; }
    void SetBackgroundColor(const CColor& color);
    IWindowDelegate* Delegate() const { return m_pDelegate; }
    void SetDelegate(IWindowDelegate* pDelegate) { m_pDelegate = pDelegate; }
    IWindowHost* Host() const { return m_pHost.get(); }

    // The window this one belongs to (a sheet's or pop-up's owner; not
    // owned). Events reach a window during a modal run only when it is
    // the modal window or belongs to it.
    CWindow* ParentWindow() const { return m_pParent; }
    void SetParentWindow(CWindow* pParent) { m_pParent = pParent; }
    bool BelongsTo(const CWindow* pWindow) const;
    // Moves the window to the middle of the main screen (a little above
    // the middle, as desktop programs place dialogs).
    void Center();

    // --- miniaturise, zoom, full screen, moves ---
    // Each tells the host and posts its notifications (the window as
    // object). Miniaturize posts did-miniaturize and Deminiaturize
    // did-deminiaturize, each once per change.
    // Zoom toggles between the main screen's visible frame and the
    // rectangle before the zoom; when the host hands the zoom to the window
    // manager (IWindowHost::ZoomChanged) the rectangle follows what the
    // host reports instead. Zoom brings a miniaturised window back first
    // and does nothing in full screen.
    // Full screen covers the whole screen and restores the rectangle before
    // it on leaving: will-enter is posted before the change, did-enter
    // after; the same for exit. A zoomed window stays zoomed through full
    // screen (leaving it gives the zoomed rectangle back). A miniaturised
    // window is brought back before it enters full screen.
    // The backend calls these too when the desktop changed the window's
    // state itself (the user through the window manager).
    void Miniaturize();
    void Deminiaturize();
    bool IsMiniaturized() const { return m_bMiniaturized; }
    void Zoom();
    bool IsZoomed() const { return m_bZoomed; }
    void ToggleFullScreen();
    bool IsFullScreen() const { return m_bFullScreen; }
    // A user's drag of the window by its own bar, offset in screen points
    // since the last call (y up). The first call of a drag asks the host to
    // take the move over (a window manager that places windows itself);
    // when it does, later calls until EndDragMove do nothing, otherwise the
    // content rectangle moves by the offset. A window in full screen does
    // not move. Every left press ends a drag that was still on (a host
    // that took a move over may never deliver its release).
    void DragMoveBy(CSize offset);
    void EndDragMove();
    // The backend (or a test) reports the end of a user's live resize.
    void LiveResizeEnded();

    // --- sheets ---
    // Shows pSheet attached to this window: placed at the top of the
    // content area, it takes the window's input until EndSheet; the call
    // returns at once. fnDone gets the code given to EndSheet.
    void BeginSheet(CWindow* pSheet, std::function<void(int)> fnDone);
    // Detaches and hides the sheet, then calls its completion.
    void EndSheet(CWindow* pSheet, int nCode);
    CWindow* AttachedSheet() const { return m_pSheet.get(); }

    // --- ordering and closing ---
    bool IsVisible() const { return m_bVisible; }
    void OrderFront();
    void MakeKeyAndOrderFront();
    void OrderOut();
    bool IsKeyWindow() const;
    bool IsMainWindow() const;
    // Closes unless the delegate refuses (as the close button does).
    void PerformClose();
    // Closes: ends the first responder's editing (it resigns), tells the
    // delegate and observers, hides the window and ends a modal run or
    // session on it. The window object lives on while it is held. A close
    // that leaves no window visible may end the program (CApplication).
    void Close();

    // --- responders and events ---
    CResponder* FirstResponder() const { return m_pFirstResponder; }
    // Makes pResponder (null: the window) first responder when the current
    // one resigns and the new one accepts; false otherwise. The old one is
    // told DidResignFirstResponder in between; a first responder chosen
    // from there wins, and the call then answers false.
    bool MakeFirstResponder(CResponder* pResponder);
    // Routes an event: mouse presses to the view under the pointer (drags
    // and releases to the view that got the press), moves to tracking
    // areas, the wheel and swipes to the view under the pointer, keys to
    // the first responder. Backends and tests call it.
    void SendEvent(const CEvent& e);
    // The pointer shape over pt (window coordinates): the one asked for by
    // the deepest view under pt, else by its nearest ancestor that asks for
    // one there (CView::AddCursorRect), else the arrow.
    ECursor CursorAt(CPoint pt) const;
    // The shape the host shows: worked out again at every move of the
    // pointer and at the end of a press (during a press it stays).
    ECursor Cursor() const { return m_nCursor; }
    // Where the pointer was at the last event, in window coordinates.
    CPoint MouseLocationOutsideOfEventStream() const { return m_ptMouse; }
    CPoint ConvertPointToScreen(CPoint pt) const;
    CPoint ConvertPointFromScreen(CPoint pt) const;
    // The tool tip under pt (window coordinates): the text, the tag of its
    // rectangle (0 for a view's own tool tip), the view and the area it
    // covers (window coordinates, the visible part). False when none.
    bool ToolTipAt(CPoint pt, std::string* pText, int* pTag, CView** ppView,
                   CRect* pRect = nullptr);
    // The application delegate ends the chain.
    CResponder* NextResponder() const override;

    // --- display ---
    // Adds rDirty (window coordinates, widened to whole pixels) to the area
    // to paint. The area is a short list of rectangles, so that a few small
    // changes far apart (a cross-hair's two lines) do not repaint all
    // between them: a rectangle merges with one whose union costs no more
    // area than the two apart, and past kMaxDirtyRects the pair whose union
    // adds least merges. The rectangles may overlap.
    void Invalidate(const CRect& rDirty);
    static constexpr size_t kMaxDirtyRects = 8;
    bool NeedsDisplay() const { return !m_dirty.empty(); }
    const std::vector<CRect>& DirtyRects() const { return m_dirty; }
    // The union of DirtyRects (empty when nothing is dirty).
    CRect DirtyRect() const;
    // Paints the dirty area now (through the host).
    void Display();
    // Paints the window into ctx, whose user space has its origin at the
    // top left of the content area, y growing down, in points: runs pending
    // layout, fills the background, draws the view tree clipped to rDirty
    // (window coordinates) and clears the dirty area.
    void Draw(IDrawContext& ctx, const CRect& rDirty);
    // The same clipped to the union of the areas; each view draws once,
    // and only those that meet one of them.
    void Draw(IDrawContext& ctx, const std::vector<CRect>& areas);

private:
    friend class CView;
    friend class CApplication;

    void UpdateTracking(const CEvent& e, bool bDragging);
    // Whether input e may reach this window now (modal runs and sheets
    // hold it back); a refused press may close a pop-up that runs modally.
    bool TakesInput(const CEvent& e);
    void ViewRemoved(CView* pView);  // forgets references into a leaving subtree
    void SetKey(bool bKey);
    void UpdateCursor();

    CRect m_rContent;
    TFlags<EWindowStyle> m_nStyle;
    std::string m_strTitle;
    CColor m_background = CColor::White(0.93);
    IWindowDelegate* m_pDelegate = nullptr;
    std::unique_ptr<IWindowHost> m_pHost;
    TRef<CView> m_pContentView;
    CResponder* m_pFirstResponder = nullptr;  // not owned; the window when null
    TRef<CView> m_pMouseDownView;             // the view that got the last press
    TRef<CView> m_pRightDownView;
    CPoint m_ptMouse;
    std::vector<CRect> m_dirty;    // see Invalidate
    CWindow* m_pParent = nullptr;  // not owned
    TRef<CWindow> m_pSheet;        // the attached sheet
    std::function<void(int)> m_fnSheetDone;
    ECursor m_nCursor = kCursorArrow;
    CRect m_rBeforeZoom;        // restored by the next Zoom
    CRect m_rBeforeFullScreen;  // restored on leaving full screen
    bool m_bMiniaturized = false;
    bool m_bZoomed = false;
    bool m_bFullScreen = false;
    bool m_bDragging = false;       // a DragMoveBy run is on
    bool m_bHostMovesDrag = false;  // the host took the current drag over
    bool m_bVisible = false;
    bool m_bClosing = false;
};

}  // namespace tk
