/*
 * Ties a window to its controller as delegate and next responder, and undoes both links when the
 * window is replaced or the controller dies. ShowWindow goes through Window(), which makes a
 * missing window, while Close and KeyDown leave an unmade one unmade.
 */
#include "platform/ui/controls/WindowController.h"

#include "platform/ui/Application.h"
#include "platform/ui/MainThread.h"

namespace tk {

CWindowController::CWindowController(CWindow* pWindow) {
    if (pWindow) SetWindow(pWindow);
}

// The window is reference-counted and may outlive the controller, so the pointers back are
// cleared, but only where they still name this controller.
CWindowController::~CWindowController() {
    if (m_pWindow) {
        if (m_pWindow->Delegate() == this) m_pWindow->SetDelegate(nullptr);
        if (m_pWindow->CResponder::NextResponder() == this) m_pWindow->SetNextResponder(nullptr);
    }
}

CWindow* CWindowController::Window() {
    if (!m_pWindow) {
        TRef<CWindow> p = MakeWindow();
        if (!p) return nullptr;
        SetWindow(p);
        // Runs after SetWindow, so an override that calls Window() gets this window instead of
        // making another. A window passed in from outside gets no such call.
        WindowDidLoad();
    }
    return m_pWindow.get();
}

void CWindowController::SetWindow(CWindow* pWindow) {
    if (m_pWindow) {
        if (m_pWindow->Delegate() == this) m_pWindow->SetDelegate(nullptr);
        if (m_pWindow->CResponder::NextResponder() == this) m_pWindow->SetNextResponder(nullptr);
    }
    // The old window is unlinked first, since this assignment may drop its last reference.
    m_pWindow = pWindow;
    if (pWindow) {
        pWindow->SetDelegate(this);
        pWindow->SetNextResponder(this);
    }
}

TRef<CWindow> CWindowController::MakeWindow() {
    return MakeRef<CWindow>(CRect(0, 0, 480, 360), kStyleTitled | kStyleClosable);
}

void CWindowController::ShowWindow() {
    TK_CHECK_MAIN_THREAD();
    if (CWindow* p = Window()) p->MakeKeyAndOrderFront();
}

void CWindowController::Close() {
    TK_CHECK_MAIN_THREAD();
    if (m_pWindow) m_pWindow->Close();
}

void CWindowController::KeyDown(const CEvent& e) {
    if (e.nKeyCode == kKeyEscape && m_bEscCloses && m_pWindow &&
        CApplication::Shared().ModalWindow() != m_pWindow.get()) {
        Close();
        return;
    }
    CResponder::KeyDown(e);
}

CResponder* CWindowController::NextResponder() const {
    // A next responder set explicitly wins over the application's delegate.
    if (CResponder* p = CResponder::NextResponder()) return p;
    return CApplication::Shared().Delegate();
}

}  // namespace tk
