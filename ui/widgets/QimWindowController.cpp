#include "ui/widgets/QimWindowController.h"

#include <utility>

#include "platform/ui/Application.h"
#include "platform/ui/MainThread.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

const tk::CRect kWindowContent(0, 0, 1024, 622);

// The shared instances, each holding one reference for the process (main
// thread only, so the first call's test is the once-only guard).
QimWindowController* g_pShared1 = nullptr;
QimWindowController2* g_pShared2 = nullptr;
QimWindowController3* g_pShared3 = nullptr;

template <class T>
T* SharedRunner(T*& pSlot) {
    TK_CHECK_MAIN_THREAD(nullptr);
    if (pSlot == nullptr) pSlot = tk::MakeRef<T>(QimWindowRunner::ApplicationServices()).Detach();
    return pSlot;
}

template <class T>
void ReleaseRunner(T*& pSlot) {
    // The process's reference goes with this holder.
    tk::TRef<T> process = tk::TRef<T>::Adopt(std::exchange(pSlot, nullptr));
}

}  // namespace

IConfigServices* QimWindowRunner::ApplicationServices() {
    return dynamic_cast<IConfigServices*>(tk::CApplication::Shared().Delegate());
}

QimWindowRunner::QimWindowRunner(IConfigServices* pService)
    : m_pService(pService), m_pServiceHolder(dynamic_cast<tk::CRefObject*>(pService)) {
    myWindow();
}

QimWindowRunner::~QimWindowRunner() = default;

QimWndDelegate* QimWindowRunner::m_delegate() const {
    return m_pDelegate.Get();
}

void QimWindowRunner::setM_delegate(QimWndDelegate* pPage) {
    TK_CHECK_MAIN_THREAD();
    QimWndDelegate* pOld = m_delegate();
    if (pOld != nullptr && pOld != pPage) {
        // Forgotten before it is told, so that a close from its handler
        // does not tell it twice.
        m_pDelegate = nullptr;
        pOld->OnCloseWindowController();
    }
    m_pDelegate = pPage;
}

void QimWindowRunner::SetWindowFrame(const tk::CRect& rFrame) {
    TK_CHECK_MAIN_THREAD();
    if (tk::CWindow* p = myWindow()) p->SetContentRect(rFrame);
}

void QimWindowRunner::SetWindowTitle(const std::string& strTitle) {
    TK_CHECK_MAIN_THREAD();
    if (tk::CWindow* p = myWindow()) p->SetTitle(strTitle);
}

void QimWindowRunner::Show(tk::CView* pView, bool bCenter) {
    tk::CWindow* pWindow = myWindow();
    if (pWindow == nullptr) return;
    pWindow->SetContentView(pView);
    pWindow->MakeKeyAndOrderFront();
    if (bCenter) pWindow->Center();
}

void QimWindowRunner::RunModal(tk::CView* pView) {
    TK_CHECK_MAIN_THREAD();
    tk::TRef<QimWindowRunner> keep(this);  // a page may let the runner go meanwhile
    ReportUserActivity();
    Show(pView, true);
    tk::TRef<tk::CWindow> pWindow = myWindow();
    if (!pWindow) return;
    m_bModal = true;
    tk::CApplication::Shared().RunModalForWindow(pWindow);
    // A run stopped by someone else leaves the window open and no longer modal.
    m_bModal = false;
}

void QimWindowRunner::RunFeModal(tk::CView* pView) {
    TK_CHECK_MAIN_THREAD();
    ReportUserActivity();
    m_bModal = false;
    Show(pView, true);
}

void QimWindowRunner::RunFeModal_NoCenter(tk::CView* pView) {
    TK_CHECK_MAIN_THREAD();
    ReportUserActivity();
    m_bModal = false;
    Show(pView, false);
}

void QimWindowRunner::BringToFront() {
    TK_CHECK_MAIN_THREAD();
    tk::CWindow* pWindow = myWindow();
    if (pWindow == nullptr) return;
    pWindow->MakeKeyAndOrderFront();
    pWindow->Center();
}

void QimWindowRunner::CloseWindow() {
    TK_CHECK_MAIN_THREAD();
    ReportUserActivity();
    Close();
}

void QimWindowRunner::KeyDown(const tk::CEvent& e) {
    if (e.nKeyCode == tk::kKeyEscape && !m_bModal) {
        CloseWindow();
        return;
    }
    PassKeyToApplication(e, EProcessKeyFlag::kRunner);
}

void QimWindowRunner::WindowWillClose(tk::CWindow* pWindow) {
    // The toolkit ends the modal run of a window as it closes; stopping the
    // innermost run instead could end another window's.
    m_bModal = false;
    tk::TRef<QimWindowRunner> keep(this);
    if (QimWndDelegate* pPage = m_delegate()) {
        m_pDelegate = nullptr;
        pPage->OnCloseWindowController();
    }
    if (pWindow) pWindow->SetContentView(nullptr);
}

tk::TRef<tk::CWindow> QimWindowRunner::MakeWindow() {
    return tk::MakeRef<tk::CWindow>(kWindowContent, tk::kStyleTitled | tk::kStyleClosable);
}

void QimWindowRunner::ResetSharedInstances() {
    TK_CHECK_MAIN_THREAD();
    ReleaseRunner(g_pShared1);
    ReleaseRunner(g_pShared2);
    ReleaseRunner(g_pShared3);
}

QimWindowController* QimWindowController::sharedInstance() {
    return SharedRunner(g_pShared1);
}

tk::TRef<QimWindowController> QimWindowController::initModalWindow() {
    TK_CHECK_MAIN_THREAD(nullptr);
    return tk::MakeRef<QimWindowController>(ApplicationServices());
}

QimWindowController2* QimWindowController2::sharedInstance() {
    return SharedRunner(g_pShared2);
}

QimWindowController3* QimWindowController3::sharedInstance() {
    return SharedRunner(g_pShared3);
}
