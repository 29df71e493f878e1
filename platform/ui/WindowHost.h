// The seam between toolkit windows and a backend (headless or GTK). A
// backend makes one host per window; the host paints the window's view tree
// through CWindow::Draw and feeds its native input to CWindow::SendEvent.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Cursor.h"
#include "platform/ui/Geometry.h"

namespace tk {

class CWindow;
class ITextMeasurer;

class IWindowHost {
public:
    virtual ~IWindowHost() = default;
    // rDirty (window coordinates) needs painting; paint it soon.
    virtual void Invalidate(const CRect& rDirty) = 0;
    // Paint the dirty area now.
    virtual void DisplayNow() = 0;
    // The window's content rectangle (screen coordinates) changed.
    virtual void FrameChanged(const CRect& rContent) = 0;
    virtual void TitleChanged(const std::string& strTitle) = 0;
    virtual void VisibilityChanged(bool bVisible) = 0;
    // The pointer shape over the window's content changed: show it while
    // the pointer is over the content (GTK: gtk_widget_set_cursor_from_name
    // on the drawing area with CursorName(nCursor)). The base ignores it.
    virtual void CursorChanged(ECursor nCursor) { (void)nCursor; }
    // A tool tip of the window's views was set, added or removed: a tip on
    // show is asked for again (and goes when none is left there).
    virtual void ToolTipsChanged() {}
    // The window was miniaturised or brought back, entered or left full
    // screen (the content rectangle is reported by FrameChanged as well).
    // The base ignores them.
    virtual void MiniaturizedChanged(bool bMiniaturized) { (void)bMiniaturized; }
    virtual void FullScreenChanged(bool bFullScreen) { (void)bFullScreen; }
    // The window was zoomed or brought back from a zoom: true when the
    // host hands it to the window manager, which sizes the window and
    // whose result comes back as a content rectangle the host sets; false
    // (the base) when the window sets the visible frame itself.
    virtual bool ZoomChanged(bool bZoomed) {
        (void)bZoomed;
        return false;
    }
    // The user drags the window by the program's own bar: true when the
    // host hands the rest of the move to the window manager (the window
    // then leaves its rectangle alone). A host whose window manager keeps
    // the release of that press delivers one itself once the call has
    // returned, so that the pressed view sees its press end. The base
    // answers false.
    virtual bool BeginInteractiveMove() { return false; }
};

class IBackend {
public:
    virtual ~IBackend() = default;
    // A host for a new window (not yet shown).
    virtual std::unique_ptr<IWindowHost> CreateWindowHost(CWindow* pWindow) = 0;
    // The measurer that matches the backend's text drawing.
    virtual ITextMeasurer& TextMeasurer() = 0;
    // The main screen's area (screen coordinates) and the part of it that
    // windows may use.
    virtual CRect ScreenFrame() { return CRect(0, 0, 1920, 1080); }
    virtual CRect VisibleScreenFrame() { return ScreenFrame(); }
    // Where the pointer is now (screen coordinates), asked of the display;
    // false when the backend cannot tell (the last event's place serves).
    virtual bool PointerLocation(CPoint* /*pt*/) { return false; }
};

// The main screen's frame and visible frame, from the backend (a
// 1920 × 1080 screen without one).
CRect MainScreenFrame();
CRect MainScreenVisibleFrame();

// The process's backend (not owned); windows made without one have no host
// and are painted only when someone calls CWindow::Draw. Installing a
// backend also installs its text measurer. Main thread.
IBackend* Backend();
void SetBackend(IBackend* pBackend);

}  // namespace tk
