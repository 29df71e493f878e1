#include "ui/shell/QimAppMainWindowController.h"

QimAppMainWindowController::QimAppMainWindowController() = default;

QimAppMainWindowController::~QimAppMainWindowController() = default;

tk::CWindow* QimAppMainWindowController::window() {
    if (!m_pWindow) {
        m_pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kMainWidth, kMainHeight));
        m_pWindow->SetTitle("qim");
        m_pWindow->Center();
    }
    return m_pWindow.get();
}

void QimAppMainWindowController::ShowWindow() {
    window()->MakeKeyAndOrderFront();
}

float QimAppMainWindowController::GetMainViewHeight() {
    return static_cast<float>(GetMainViewFrame().size.height);
}

tk::CRect QimAppMainWindowController::GetMainViewFrame() {
    tk::CView* pContent = m_pWindow ? m_pWindow->ContentView() : nullptr;
    return pContent != nullptr ? pContent->Frame() : tk::CRect();
}
