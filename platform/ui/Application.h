// The application: its delegate (where the responder chain ends), the list
// of windows, the key window, whether the application is active, and modal
// runs of a window. Main thread only.
#pragma once

#include <vector>

#include "platform/ui/Responder.h"

namespace tk {

class CWindow;

// Results of RunModalForWindow.
enum EModalResponse {
    kModalResponseStop = -1000,
    kModalResponseAbort = -1001,
    kModalResponseContinue = -1002,
};

class CApplication {
public:
    static CApplication& Shared();

    // The delegate (not owned).
    CResponder* Delegate() const { return m_pDelegate; }
    void SetDelegate(CResponder* pDelegate) { m_pDelegate = pDelegate; }

    bool IsActive() const { return m_bActive; }
    void SetActive(bool bActive) { m_bActive = bActive; }

    // The windows that exist, in creation order (not owned).
    const std::vector<CWindow*>& Windows() const { return m_windows; }
    CWindow* KeyWindow() const { return m_pKeyWindow; }
    // The key window doubles as main window.
    CWindow* MainWindow() const { return m_pKeyWindow; }

    // Shows the window and runs the main loop nested until StopModal,
    // StopModalWithCode or AbortModal ends the run, or the window closes
    // (kModalResponseAbort unless a code was given). Timers and posted tasks
    // keep running meanwhile. Returns the code.
    int RunModalForWindow(CWindow* pWindow);
    void StopModal() { StopModalWithCode(kModalResponseStop); }
    void StopModalWithCode(int nCode);
    void AbortModal() { StopModalWithCode(kModalResponseAbort); }
    // The window of the innermost modal run; null when none.
    CWindow* ModalWindow() const;

private:
    friend class CWindow;
    struct CModalSession {
        CWindow* pWindow;
        bool bDone;
        int nCode;
    };

    void AddWindow(CWindow* pWindow);
    void RemoveWindow(CWindow* pWindow);
    void WindowClosed(CWindow* pWindow);
    void SetKeyWindow(CWindow* pWindow);

    CResponder* m_pDelegate = nullptr;
    bool m_bActive = true;
    std::vector<CWindow*> m_windows;
    CWindow* m_pKeyWindow = nullptr;
    std::vector<CModalSession*> m_sessions;  // innermost last; each lives on its run's stack
};

}  // namespace tk
