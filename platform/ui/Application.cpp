/*
 * Tracks the windows, the key window and the modal state, and drives the main loop for them. Modal
 * runs and sessions share one stack, m_runs; a run's record is a local of RunModalForWindow, a
 * session's is owned by m_begun. Ending a run only marks its record done, and the nested loop
 * watching that mark then returns. Closing a window ends its records and may lead, through a
 * posted check, to Terminate.
 */
#include "platform/ui/Application.h"

#include <algorithm>

#include "platform/ui/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"

namespace tk {

CApplication& CApplication::Shared() {
    static CApplication* s_pApp = new CApplication();  // lives for the process
    return *s_pApp;
}

void CApplication::AddWindow(CWindow* pWindow) {
    m_windows.push_back(pWindow);
}

void CApplication::RemoveWindow(CWindow* pWindow) {
    std::erase(m_windows, pWindow);
    if (m_pKeyWindow == pWindow) m_pKeyWindow = nullptr;
    EndRuns(pWindow, true);
}

void CApplication::SetKeyWindow(CWindow* pWindow) {
    if (pWindow == m_pKeyWindow) return;
    // Delegates and observers told of the change may close and drop either.
    TRef<CWindow> pOld = m_pKeyWindow;
    TRef<CWindow> keep = pWindow;
    // Stored before either SetKey call, so code reacting to the change already reads the new key
    // window.
    m_pKeyWindow = pWindow;
    if (pOld) pOld->SetKey(false);
    if (pWindow) pWindow->SetKey(true);
}

void CApplication::WindowClosed(CWindow* pWindow, bool bWasVisible) {
    EndRuns(pWindow, false);
    // Closing a window that was not on screen never leads to the check.
    if (bWasVisible && m_pAppDelegate && !m_bTerminating && !AnyWindowVisible())
        CRunLoop::Main().Post([this] { CheckLastWindowClosed(); });
}

bool CApplication::AnyWindowVisible() const {
    return std::any_of(m_windows.begin(), m_windows.end(),
                       [](const CWindow* p) { return p->IsVisible(); });
}

void CApplication::CheckLastWindowClosed() {
    // A window opened since the close, or another check that ended it all.
    if (m_bTerminating || !m_pAppDelegate || AnyWindowVisible()) return;
    if (m_pAppDelegate->ApplicationShouldTerminateAfterLastWindowClosed()) Terminate();
}

void CApplication::FinishLaunching() {
    TK_CHECK_MAIN_THREAD();
    if (m_bLaunched || m_bTerminating) return;
    m_bLaunched = true;
    if (m_pAppDelegate) m_pAppDelegate->ApplicationDidFinishLaunching();
}

void CApplication::Terminate() {
    TK_CHECK_MAIN_THREAD();
    if (m_bTerminating) return;
    // Set before the delegate is told, so a Terminate called from ApplicationWillTerminate returns
    // at once instead of recursing.
    m_bTerminating = true;
    if (m_pAppDelegate) m_pAppDelegate->ApplicationWillTerminate();
    // The runs return one by one as the stack unwinds to the main loop's Run.
    for (CModalRun* p : m_runs)
        if (p->nSession == 0 && !p->bDone) {
            p->bDone = true;
            p->nCode = kModalResponseAbort;
        }
    CRunLoop::Main().Stop();
}

void CApplication::Run() {
    TK_CHECK_MAIN_THREAD();
    if (m_bTerminating) return;
    CRunLoop::Main().Run();
}

void CApplication::EndRuns(CWindow* pWindow, bool bGone) {
    for (CModalRun* p : m_runs)
        if (p->pWindow == pWindow && !p->bDone) {
            p->bDone = true;
            p->nCode = kModalResponseAbort;
            if (bGone) p->pWindow = nullptr;
        }
    // Sessions end with their window; a run's own record stays until it returns.
    std::erase_if(m_runs, [](CModalRun* p) { return p->bDone && p->nSession != 0; });
    // Must follow the sweep of m_runs, which reads the session records freed here.
    std::erase_if(m_begun, [](const std::unique_ptr<CModalRun>& p) { return p->bDone; });
}

int CApplication::RunModalForWindow(CWindow* pWindow) {
    TK_CHECK_MAIN_THREAD(kModalResponseAbort);
    if (pWindow == nullptr) return kModalResponseAbort;
    TRef<CWindow> keep(pWindow);
    CModalRun run{pWindow, false, kModalResponseAbort, 0};
    m_runs.push_back(&run);
    pWindow->MakeKeyAndOrderFront();
    // An outer run marked done while an inner one is active returns only after the inner one has.
    CRunLoop::Main().RunUntil([&] { return run.bDone; });
    // The record is a local, so its pointer must leave m_runs before the return.
    std::erase(m_runs, &run);
    return run.nCode;
}

void CApplication::StopModalWithCode(int nCode) {
    TK_CHECK_MAIN_THREAD();
    // Sessions and runs already done are passed over. With runs A then B open, one call marks B; a
    // second, made before B has returned, marks A.
    for (auto it = m_runs.rbegin(); it != m_runs.rend(); ++it)
        if (!(*it)->bDone && (*it)->nSession == 0) {
            (*it)->bDone = true;
            (*it)->nCode = nCode;
            return;
        }
}

CModalSession CApplication::BeginModalSession(CWindow* pWindow) {
    TK_CHECK_MAIN_THREAD(CModalSession());
    if (pWindow == nullptr) return CModalSession();
    TRef<CWindow> keep(pWindow);
    uint64_t nId = m_nNextSession++;
    m_begun.push_back(std::make_unique<CModalRun>(CModalRun{pWindow, false, 0, nId}));
    m_runs.push_back(m_begun.back().get());
    pWindow->MakeKeyAndOrderFront();
    return CModalSession(nId);
}

void CApplication::EndModalSession(CModalSession session) {
    TK_CHECK_MAIN_THREAD();
    if (!session.IsValid()) return;
    // The pointers go first, while the records they lead to still exist in m_begun. Runs carry id
    // 0, which no valid handle has, so none match.
    std::erase_if(m_runs, [&](CModalRun* p) { return p->nSession == session.m_nId; });
    std::erase_if(
        m_begun, [&](const std::unique_ptr<CModalRun>& p) { return p->nSession == session.m_nId; });
}

CWindow* CApplication::ModalWindow() const {
    // Done records are skipped, so an ended run stops counting even before its call has returned.
    for (auto it = m_runs.rbegin(); it != m_runs.rend(); ++it)
        if (!(*it)->bDone) return (*it)->pWindow;
    return nullptr;
}

}  // namespace tk
