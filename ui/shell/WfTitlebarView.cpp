#include "ui/shell/WfTitlebarView.h"

WfTitlebarView::WfTitlebarView(const tk::CRect& frame, QimAppDelegate* pAppDelegate)
    : WfWindowBackgroundView(frame), m_appDelegate(pAppDelegate) {}

void WfTitlebarView::setStrtitle(const std::string& s) {
    m_strtitle = s;
    SetNeedsDisplay();
}

void WfTitlebarView::OnGgHqTitle(const platform::CValue& userInfo) {
    (void)userInfo;
}
