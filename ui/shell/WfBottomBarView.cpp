#include "ui/shell/WfBottomBarView.h"

WfBottomBarView::WfBottomBarView(const tk::CRect& frame, QimAppDelegate* pAppDelegate)
    : WfWindowBackgroundView(frame), m_appDelegate(pAppDelegate) {}

WfBottomBarView::~WfBottomBarView() {
    PreDealloc();
}

void WfBottomBarView::ProcessDarkMode() {}

void WfBottomBarView::PreDealloc() {}
