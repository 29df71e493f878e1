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
    for (CModalSession* p : m_sessions)
        if (p->pWindow == pWindow && !p->bDone) {
            p->bDone = true;
            p->nCode = kModalResponseAbort;
            p->pWindow = nullptr;
        }
}

void CApplication::SetKeyWindow(CWindow* pWindow) {
    if (pWindow == m_pKeyWindow) return;
    // Delegates and observers told of the change may close and drop either.
    TRef<CWindow> pOld = m_pKeyWindow;
    TRef<CWindow> keep = pWindow;
    m_pKeyWindow = pWindow;
    if (pOld) pOld->SetKey(false);
    if (pWindow) pWindow->SetKey(true);
}

void CApplication::WindowClosed(CWindow* pWindow) {
    for (CModalSession* p : m_sessions)
        if (p->pWindow == pWindow && !p->bDone) {
            p->bDone = true;
            p->nCode = kModalResponseAbort;
        }
}

int CApplication::RunModalForWindow(CWindow* pWindow) {
    TK_CHECK_MAIN_THREAD(kModalResponseAbort);
    if (pWindow == nullptr) return kModalResponseAbort;
    TRef<CWindow> keep(pWindow);
    CModalSession session{pWindow, false, kModalResponseAbort};
    m_sessions.push_back(&session);
    pWindow->MakeKeyAndOrderFront();
    CRunLoop::Main().RunUntil([&] { return session.bDone; });
    std::erase(m_sessions, &session);
    return session.nCode;
}

void CApplication::StopModalWithCode(int nCode) {
    TK_CHECK_MAIN_THREAD();
    for (auto it = m_sessions.rbegin(); it != m_sessions.rend(); ++it)
        if (!(*it)->bDone) {
            (*it)->bDone = true;
            (*it)->nCode = nCode;
            return;
        }
}

CWindow* CApplication::ModalWindow() const {
    for (auto it = m_sessions.rbegin(); it != m_sessions.rend(); ++it)
        if (!(*it)->bDone) return (*it)->pWindow;
    return nullptr;
}

}  // namespace tk
