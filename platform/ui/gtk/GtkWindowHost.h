// One toolkit window as a GTK window (a pop-up as a popover of its parent's
// window): an overlay holding the drawing area that paints the view tree
// and, above it, the web views placed at their views' places. Painting goes through a backing
// image surface that keeps what was drawn, so only the toolkit's dirty area
// is painted again. Main thread only.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "platform/ui/Window.h"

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
    void Draw(cairo_t* cr, int w, int h);
    void Resized(int w, int h);
    void PlacePopUp();
    // The toolkit window that takes key events arriving here (a pop-up
    // of this window when it is key).
    CWindow* KeyTarget() const;
    void SendMouse(EEventType nType, double x, double y, int nClicks, unsigned nState);
    bool Key(bool bDown, unsigned nKeyval, unsigned nState);
    void UpdateImCursor();

    CWindow* m_pWindow;           // not owned; owns this host
    GtkWidget* m_pTop = nullptr;  // the GtkWindow or GtkPopover (ours)
    GtkWidget* m_pFixed = nullptr;
    GtkWidget* m_pArea = nullptr;
    GtkIMContext* m_pIm = nullptr;            // owned
    std::unique_ptr<CGtkMenuBar> m_pMenuBar;  // main-kind windows only
    cairo_surface_t* m_pBacking = nullptr;    // owned
    bool m_bAllDirty = true;
    bool m_bPopUp = false;
    int m_nDraws = 0;
    unsigned m_nButtons = 0;  // mouse buttons held, as GDK masks
    double m_fPointerX = 0;   // where the pointer last was, in the drawing area
    double m_fPointerY = 0;

    friend struct CSignals;
};

}  // namespace tk
