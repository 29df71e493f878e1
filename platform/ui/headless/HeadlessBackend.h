// The headless backend: each window paints into a cairo image surface of its
// own, text is measured and drawn with Pango, and input comes from whoever
// holds the host (tests). Nothing needs a display. Main thread only.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "platform/ui/cairo/PangoTextMeasurer.h"

namespace tk {

class CHeadlessBackend : public IBackend {
public:
    // fScale: surface pixels per point (2 for a high-resolution screen).
    explicit CHeadlessBackend(double fScale = 1);

    std::unique_ptr<IWindowHost> CreateWindowHost(CWindow* pWindow) override;
    ITextMeasurer& TextMeasurer() override { return m_measurer; }
    double Scale() const { return m_fScale; }

    // The main screen: 1920 × 1080 until a test sets another; its visible
    // part is all of it until a test sets a part (cut to the screen).
    CRect ScreenFrame() override { return m_rScreen; }
    void SetScreenFrame(const CRect& rScreen) { m_rScreen = rScreen; }
    CRect VisibleScreenFrame() override;
    void SetVisibleScreenFrame(const CRect& rVisible) { m_rVisible = rVisible; }

private:
    CPangoTextMeasurer m_measurer;
    double m_fScale;
    CRect m_rScreen = CRect(0, 0, 1920, 1080);
    CRect m_rVisible;  // empty: all of the screen
};

class CHeadlessWindowHost : public IWindowHost {
public:
    CHeadlessWindowHost(CWindow* pWindow, double fScale);
    ~CHeadlessWindowHost() override;
    CHeadlessWindowHost(const CHeadlessWindowHost&) = delete;
    CHeadlessWindowHost& operator=(const CHeadlessWindowHost&) = delete;

    // The host of a window made under the headless backend; null otherwise.
    static CHeadlessWindowHost* Of(const CWindow* pWindow);

    void Invalidate(const CRect& rDirty) override;
    void DisplayNow() override { Render(); }
    void FrameChanged(const CRect& rContent) override;
    void TitleChanged(const std::string& strTitle) override { m_strTitle = strTitle; }
    void VisibilityChanged(bool bVisible) override { m_bShown = bVisible; }
    // Recorded: the shape shown and every change, in order.
    void CursorChanged(ECursor nCursor) override { m_cursors.push_back(nCursor); }
    // Recorded in Requests(): "miniaturize", "deminiaturize",
    // "fullscreen", "exit-fullscreen", "zoom", "unzoom", "move". The
    // headless backend places windows itself: it hands neither zooms nor
    // moves to anyone unless a test says it takes moves over.
    void MiniaturizedChanged(bool bMiniaturized) override;
    void FullScreenChanged(bool bFullScreen) override;
    bool ZoomChanged(bool bZoomed) override;
    bool BeginInteractiveMove() override;
    void SetTakesInteractiveMoves(bool bTakes) { m_bTakesMoves = bTakes; }
    const std::vector<std::string>& Requests() const { return m_requests; }

    // --- painting ---
    // Paints the window's dirty area into the surface (all of it the first
    // time and after a resize).
    void Render();
    int RenderCount() const { return m_nRenders; }
    cairo_surface_t* Surface() const { return m_pSurface; }
    // The colour at (x, y) points from the top left of the content area
    // (the pixel that holds that point), unpremultiplied.
    CColor PixelAt(double x, double y) const;
    // The surface as an image (pixel size; point size the window's).
    TRef<CImage> Snapshot() const;
    bool WritePng(const std::string& strPath) const;

    // --- input, at points in window coordinates (y from the bottom) ---
    void MouseDown(CPoint pt, int nClicks = 1, TFlags<EModifierFlag> nFlags = {});
    void MouseUp(CPoint pt, int nClicks = 1, TFlags<EModifierFlag> nFlags = {});
    void MouseDragged(CPoint pt, TFlags<EModifierFlag> nFlags = {});
    void MouseMoved(CPoint pt, TFlags<EModifierFlag> nFlags = {});
    void RightMouseDown(CPoint pt, TFlags<EModifierFlag> nFlags = {});
    void RightMouseUp(CPoint pt, TFlags<EModifierFlag> nFlags = {});
    // Positive fDeltaY scrolls up (away from the user).
    void ScrollWheel(CPoint pt, double fDeltaX, double fDeltaY, TFlags<EModifierFlag> nFlags = {});
    // A touchpad swipe at pt: fDeltaX 1 right, -1 left; fDeltaY 1 up, -1 down.
    void Swipe(CPoint pt, double fDeltaX, double fDeltaY);
    void KeyDown(uint16_t nKeyCode, const std::string& strChars, TFlags<EModifierFlag> nFlags = {},
                 bool bRepeat = false);
    void KeyUp(uint16_t nKeyCode, const std::string& strChars, TFlags<EModifierFlag> nFlags = {});
    // The window point for a point measured from the top left.
    CPoint FromTop(CPoint pt) const;

    const std::string& Title() const { return m_strTitle; }
    bool IsShown() const { return m_bShown; }
    // The pointer shape the window asked to show (the arrow until it asks),
    // and every shape it asked for, in order.
    ECursor Cursor() const { return m_cursors.empty() ? kCursorArrow : m_cursors.back(); }
    const std::vector<ECursor>& CursorChanges() const { return m_cursors; }

private:
    void Send(EEventType nType, CPoint pt, TFlags<EModifierFlag> nFlags, int nClicks);
    void SendKey(EEventType nType, uint16_t nKeyCode, const std::string& strChars,
                 TFlags<EModifierFlag> nFlags, bool bRepeat);
    void MakeSurface();

    CWindow* m_pWindow;  // not owned; owns this host
    double m_fScale;
    cairo_surface_t* m_pSurface = nullptr;  // owned
    bool m_bAllDirty = true;
    int m_nRenders = 0;
    std::string m_strTitle;
    std::vector<ECursor> m_cursors;
    bool m_bShown = false;
    bool m_bTakesMoves = false;
    std::vector<std::string> m_requests;
};

}  // namespace tk
