/*
 * Holds what the controls have in common: the setters for the look store a value and ask for a
 * redraw, and user input leaves through SendAction or the context menu. The enabled, highlighted
 * and text setters return early on an equal value, so they redraw only on a real change.
 * SendAction and RightMouseDown hold a reference to the control until they are done.
 */
#include "platform/ui/controls/Control.h"

#include <cstdlib>

#include "platform/ui/MainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/controls/Menu.h"

namespace tk {

CControl::CControl(const CRect& frame) : CView(frame) {}

// Defined here because the header only forward declares CMenu, which the TRef member releases.
CControl::~CControl() = default;

CMenu* CControl::Menu() const {
    return m_pMenu.get();
}

void CControl::SetMenu(CMenu* pMenu) {
    TK_CHECK_MAIN_THREAD();
    m_pMenu = pMenu;
}

CMenu* CControl::MenuForEvent(const CEvent&) {
    return m_pMenu.get();
}

void CControl::RightMouseDown(const CEvent& e) {
    TRef<CControl> keep(this);
    // The reference keeps the menu alive while it is up, even if SetMenu replaces it meanwhile.
    if (TRef<CMenu> pMenu = MenuForEvent(e))
        CMenu::PopUpContextMenu(pMenu, e, this);
    else
        CView::RightMouseDown(e);
}

void CControl::SetEnabled(bool bEnabled) {
    TK_CHECK_MAIN_THREAD();
    if (bEnabled == m_bEnabled) return;
    m_bEnabled = bEnabled;
    SetNeedsDisplay();
}

bool CControl::SendAction() {
    TK_CHECK_MAIN_THREAD(false);
    if (!m_fnAction) return false;
    TRef<CControl> keep(this);  // the action may remove the control
    Action fn = m_fnAction;     // and may replace the action
    fn(this);
    return true;
}

void CControl::SetStringValue(const std::string& strValue) {
    TK_CHECK_MAIN_THREAD();
    if (strValue == m_strValue) return;
    m_strValue = strValue;
    SetNeedsDisplay();
}

int CControl::IntValue() const {
    // Parsing stops at the first character that does not fit: "12 px" gives 12 and "3.9" gives 3,
    // where DoubleValue gives 3.9.
    return int(std::strtol(m_strValue.c_str(), nullptr, 10));
}

double CControl::DoubleValue() const {
    return std::strtod(m_strValue.c_str(), nullptr);
}

void CControl::SetFont(const CFontDesc& font) {
    TK_CHECK_MAIN_THREAD();
    m_font = font;
    SetNeedsDisplay();
}

void CControl::SetAlignment(ETextAlign nAlign) {
    TK_CHECK_MAIN_THREAD();
    m_nAlignment = nAlign;
    SetNeedsDisplay();
}

void CControl::SetLineBreakMode(ELineBreak nMode) {
    TK_CHECK_MAIN_THREAD();
    m_nLineBreak = nMode;
    SetNeedsDisplay();
}

void CControl::SetTextColor(const CColor& color) {
    TK_CHECK_MAIN_THREAD();
    m_textColor = color;
    SetNeedsDisplay();
}

void CControl::SetHighlighted(bool b) {
    TK_CHECK_MAIN_THREAD();
    if (b == m_bHighlighted) return;
    m_bHighlighted = b;
    SetNeedsDisplay();
}

CSize CControl::FittingSize() const {
    CSize s = TextMeasurer().MeasureLine(m_strValue, m_font);
    return {s.width + 4, s.height + 4};
}

}  // namespace tk
