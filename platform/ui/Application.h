// The application: its delegate (where the responder chain ends), the list
// of windows, the key window, whether the application is active, and modal
// runs and sessions of a window. Main thread only.
//
// The modal rule: while a window runs modally (RunModalForWindow) or has a
// modal session (BeginModalSession), other windows take no input (presses,
// releases, drags, the wheel, swipes and keys; pointer moves still reach
// them), but for the window's own sheets and pop-ups; a press outside a
// pop-up that runs modally closes it. Timers, posted tasks and
// notifications go on. Runs and sessions nest, and the innermost holds the
// input. A run returns only when it ends; a session is begun and ended and
// never run: the call that begins it returns at once.
//
// The application's life: FinishLaunching tells the application delegate
// (IApplicationDelegate, apart from the responder-chain delegate) that
// launching is done; Terminate runs the termination step once and stops
// the main loop. When a close leaves no window visible, the delegate is
// asked on the next pass of the main loop, if still none is visible then,
// whether to terminate: a program may close one window and open the next
// in the same callback (a login window giving way to the main window).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Responder.h"

namespace tk {

class CWindow;

// Results of RunModalForWindow.
enum EModalResponse {
    kModalResponseStop = -1000,
    kModalResponseAbort = -1001,
    kModalResponseContinue = -1002,
};

// The handle of a modal session (BeginModalSession); a default one names
// none. Ending a session that has ended does nothing.
class CModalSession {
public:
    CModalSession() = default;
    bool IsValid() const { return m_nId != 0; }
    bool operator==(const CModalSession&) const = default;

private:
    friend class CApplication;
    explicit CModalSession(uint64_t nId) : m_nId(nId) {}
    uint64_t m_nId = 0;
};

class CApplication {
public:
    static CApplication& Shared();

    // The delegate (not owned).
    CResponder* Delegate() const { return m_pDelegate; }
    void SetDelegate(CResponder* pDelegate) { m_pDelegate = pDelegate; }

    // The delegate told of launching and termination (not owned; null:
    // none). Set it before FinishLaunching.
    IApplicationDelegate* ApplicationDelegate() const { return m_pAppDelegate; }
    void SetApplicationDelegate(IApplicationDelegate* pDelegate) { m_pAppDelegate = pDelegate; }

    // Tells the application delegate ApplicationDidFinishLaunching: the
    // first call only, and none once Terminate has run.
    void FinishLaunching();
    bool HasFinishedLaunching() const { return m_bLaunched; }
    // Ends the program: tells the application delegate
    // ApplicationWillTerminate, ends every modal run (each returns
    // kModalResponseAbort; sessions stay) and stops the main loop, so that
    // Run, or the innermost CRunLoop::Run around the call, returns. Only the
    // first call does this; calls from inside the termination step and
    // later ones return at once.
    void Terminate();
    bool IsTerminating() const { return m_bTerminating; }
    // Runs the main loop until Terminate or CRunLoop::Stop ends it; returns
    // at once when Terminate has run already (a signal or the launch step
    // may end the program before the loop starts).
    void Run();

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
    // End the innermost modal run (sessions are ended by EndModalSession).
    void StopModal() { StopModalWithCode(kModalResponseStop); }
    void StopModalWithCode(int nCode);
    void AbortModal() { StopModalWithCode(kModalResponseAbort); }

    // Begins a modal session for the window and returns at once: the window
    // comes to the front as key window and holds the input (see the modal
    // rule above) until EndModalSession or its closing ends the session.
    // An invalid handle for a null window.
    CModalSession BeginModalSession(CWindow* pWindow);
    void EndModalSession(CModalSession session);

    // The window of the innermost modal run or session; null when none.
    CWindow* ModalWindow() const;

private:
    friend class CWindow;
    struct CModalRun {
        CWindow* pWindow;  // not owned; null once the window is gone
        bool bDone;
        int nCode;
        uint64_t nSession;  // a begun session's id; 0 for a run
    };

    void AddWindow(CWindow* pWindow);
    void RemoveWindow(CWindow* pWindow);
    // bWasVisible: the window was on screen when the close began.
    void WindowClosed(CWindow* pWindow, bool bWasVisible);
    bool AnyWindowVisible() const;
    void CheckLastWindowClosed();
    void SetKeyWindow(CWindow* pWindow);

    void EndRuns(CWindow* pWindow, bool bGone);

    CResponder* m_pDelegate = nullptr;
    IApplicationDelegate* m_pAppDelegate = nullptr;
    bool m_bLaunched = false;
    bool m_bTerminating = false;
    bool m_bActive = true;
    std::vector<CWindow*> m_windows;
    CWindow* m_pKeyWindow = nullptr;
    // Runs and sessions, innermost last: a run lives on its call's stack, a
    // session in m_begun.
    std::vector<CModalRun*> m_runs;
    std::vector<std::unique_ptr<CModalRun>> m_begun;
    uint64_t m_nNextSession = 1;
};

}  // namespace tk
