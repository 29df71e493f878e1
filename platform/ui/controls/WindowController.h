// Window controllers and panels. A controller owns its window (made on
// first use by MakeWindow, then WindowDidLoad), is the window's delegate
// and next responder, and may close the window on Esc when it does not
// run modally. A panel is a window for tools and dialogs that floats over
// its owner. Main thread only.
#pragma once

#include "platform/ui/Window.h"

namespace tk {

class CWindowController : public CResponder, public IWindowDelegate {
public:
    // pWindow (held) may be null: MakeWindow makes one on first use.
    explicit CWindowController(CWindow* pWindow = nullptr);
    ~CWindowController() override;

    // The window, made on first use.
    CWindow* Window();
    bool IsWindowLoaded() const { return bool(m_pWindow); }
    void SetWindow(CWindow* pWindow);
    // Shows the window in front, as key window.
    void ShowWindow();
    // Closes the window (the delegate calls follow).
    void Close();
    // Whether Esc closes the window while it is not the window of a modal
    // run (off by default).
    bool ClosesOnEscape() const { return m_bEscCloses; }
    void SetClosesOnEscape(bool b) { m_bEscCloses = b; }

    void KeyDown(const CEvent& e) override;
    CResponder* NextResponder() const override;

protected:
    // Makes the window when none was given; the base makes a plain titled
    // window of 480 × 360.
    virtual TRef<CWindow> MakeWindow();
    virtual void WindowDidLoad() {}

private:
    TRef<CWindow> m_pWindow;
    bool m_bEscCloses = false;
};

// A window that floats over the others of the program (tool windows,
// dialogs that do not block).
class CPanel : public CWindow {
public:
    explicit CPanel(const CRect& rContent,
                    TFlags<EWindowStyle> nStyle = kStyleTitled | kStyleClosable)
        : CWindow(rContent, nStyle) {}
    bool IsFloatingPanel() const { return m_bFloating; }
    void SetFloatingPanel(bool b) { m_bFloating = b; }

private:
    bool m_bFloating = true;
};

}  // namespace tk
