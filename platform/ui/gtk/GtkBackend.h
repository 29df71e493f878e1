// The GTK 4 backend. Open connects to the display and installs the backend
// (windows, text measurement, the clipboard, file dialogs, web views) and
// makes the toolkit's main run loop wait inside the GLib main context, so
// that GTK's events and the toolkit's timers and posted tasks are served
// by one loop. From then on SIGINT and SIGTERM end the program through
// CApplication::Terminate, run by the main loop on the main thread; the
// first such signal does, a second one acts as the system's default (it
// kills a program whose termination hangs). It also follows the desktop's
// title-bar double-click setting and its dark preference (GtkDesktop.h).
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/cairo/PangoTextMeasurer.h"
#include "platform/ui/controls/ControlServices.h"

namespace tk {

class CGtkBackend : public IBackend, public IControlServices {
public:
    // Connects to the display and installs the backend for the process;
    // null with the reason in *pError when no display can be opened.
    static CGtkBackend* Open(std::string* pError);
    // The installed backend, or null.
    static CGtkBackend* Instance();

    // IBackend
    std::unique_ptr<IWindowHost> CreateWindowHost(CWindow* pWindow) override;
    ITextMeasurer& TextMeasurer() override { return m_measurer; }
    // The main screen (the display's first monitor); the visible frame is
    // the desktop's work area where the window manager publishes one (X11),
    // else the screen.
    CRect ScreenFrame() override;
    CRect VisibleScreenFrame() override;
    // Asked of the X server; false under Wayland, which does not tell.
    bool PointerLocation(CPoint* pt) override;

    // Screen coordinates (points from the bottom left of the main screen)
    // and the display's own (device pixels from the top left of the X
    // root window) for one another.
    CPoint ScreenFromDisplay(double x, double y) const;
    void DisplayFromScreen(CPoint pt, double* px, double* py) const;
    // Display pixels per point.
    int DisplayScale() const;

    // IControlServices
    IClipboardHost* Clipboard() override { return m_pClipboard.get(); }
    std::unique_ptr<IWebViewHost> CreateWebViewHost(CWebView* pView) override;
    // A GtkTextView (GtkTextViewHost.cpp).
    std::unique_ptr<ITextViewHost> CreateTextViewHost(CTextView* pView) override;
    bool RunFilePanel(CSavePanel& panel, CWindow* pParent,
                      std::vector<std::string>* pPaths) override;
    // Clears the default network session's website data, every kind.
    void ClearWebsiteData(std::function<void(bool bOk, const std::string&)> fnDone) override;
    // Through GIO's default handler of the address (GtkLauncher.cpp).
    bool OpenInDefaultApp(const std::string& strUri) override;

    // The waiter that runs a loop inside the GLib main context; Open
    // installs it on the main loop of the time, and a loop made later (a
    // test's) takes it with SetWaiter.
    IRunLoopWaiter* Waiter() const;

    CGtkBackend(const CGtkBackend&) = delete;
    CGtkBackend& operator=(const CGtkBackend&) = delete;

private:
    CGtkBackend();
    ~CGtkBackend() override;
    class CWaiter;

    CPangoTextMeasurer m_measurer;
    std::unique_ptr<IClipboardHost> m_pClipboard;
    std::unique_ptr<CWaiter> m_pWaiter;
};

}  // namespace tk
