/*
 * Loads a view on demand and turns its appearance steps into paired hook calls. SetView links the
 * view to the controller as observer and next responder, and the view then reports through
 * ViewAppearanceStep, which drives m_nState round from off through appearing, on and disappearing.
 * The state is set before its hook runs, so a hook that causes another step finds the new state.
 */
#include "platform/ui/controls/ViewController.h"

#include "platform/ui/MainThread.h"
#include "platform/ui/Window.h"

namespace tk {

CViewController::~CViewController() {
    Unlink();
}

void CViewController::Unlink() {
    if (!m_pView) return;
    // Each link is cut only if it still names this controller, so one set by somebody else stays.
    if (m_pView->AppearanceObserver() == this) m_pView->SetAppearanceObserver(nullptr);
    if (m_pView->CResponder::NextResponder() == this) m_pView->SetNextResponder(nullptr);
}

CView* CViewController::View() {
    TK_CHECK_MAIN_THREAD(nullptr);
    // m_bLoading stops a LoadView that calls View() from starting a second load.
    if (m_pView || m_bLoading) return m_pView.get();
    m_bLoading = true;
    LoadView();
    if (!m_pView) SetView(MakeRef<CView>());
    m_bLoading = false;
    ViewDidLoad();
    return m_pView.get();
}

void CViewController::LoadView() {
    SetView(MakeRef<CView>());
}

void CViewController::SetView(CView* pView) {
    TK_CHECK_MAIN_THREAD();
    if (pView == m_pView.get()) return;
    // Comes before the view is swapped, so the disappear hooks still find the old one in m_pView.
    if (m_nState != EState::kOff) Disappear();
    Unlink();
    m_pView = pView;
    if (!pView) return;
    pView->SetAppearanceObserver(this);
    pView->SetNextResponder(this);
    if (pView->IsOnScreen()) Appear();
}

CResponder* CViewController::NextResponder() const {
    if (CResponder* p = CResponder::NextResponder()) return p;
    if (!m_pView) return nullptr;
    if (CView* pSuper = m_pView->Superview()) return pSuper;
    return m_pView->Window();
}

// Each step moves one state on; an unfinished opposite change is finished
// first, so the calls always pair up in order.
void CViewController::WillAppear() {
    if (m_nState == EState::kDisappearing) {
        m_nState = EState::kOff;
        ViewDidDisappear();
    }
    // Checked again because the hook above may have moved the state on.
    if (m_nState != EState::kOff) return;
    m_nState = EState::kAppearing;
    ViewWillAppear();
}

void CViewController::Appear() {
    // Supplies the first step when only the second is reported.
    WillAppear();
    // The will-appear step may have taken the view off the screen again.
    if (m_nState != EState::kAppearing) return;
    m_nState = EState::kOn;
    ViewDidAppear();
}

void CViewController::WillDisappear() {
    if (m_nState == EState::kAppearing) {
        m_nState = EState::kOn;
        ViewDidAppear();
    }
    if (m_nState != EState::kOn) return;
    m_nState = EState::kDisappearing;
    ViewWillDisappear();
}

void CViewController::Disappear() {
    WillDisappear();
    if (m_nState != EState::kDisappearing) return;
    m_nState = EState::kOff;
    ViewDidDisappear();
}

void CViewController::ViewAppearanceStep(CView* pView, EAppearanceStep nStep) {
    // A controller on its way out (its subclass's members going) hears
    // nothing more.
    if (pView != m_pView.get() || RefCount() == 0) return;
    // A hook may release the controller; this holds it until the step ends.
    TRef<CViewController> keep(this);
    switch (nStep) {
        case EAppearanceStep::kWillAppear:
            return WillAppear();
        case EAppearanceStep::kDidAppear:
            return Appear();
        case EAppearanceStep::kWillDisappear:
            return WillDisappear();
        case EAppearanceStep::kDidDisappear:
            return Disappear();
    }
}

}  // namespace tk
