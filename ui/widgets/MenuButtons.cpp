/*
 * Reports each press as user activity before anything else, even on a disabled button. The flat
 * button runs its own press cycle: MouseDown sets m_bPressed, and dragging and releasing do
 * nothing without it.
 */
#include "ui/widgets/MenuButtons.h"

#include "platform/ui/controls/Menu.h"
#include "ui/widgets/WidgetHooks.h"

void MyNsButton::MouseDown(const tk::CEvent& e) {
    ReportUserActivity();
    if (IsEnabled() && m_bmenuflag && Menu() != nullptr)
        tk::CMenu::PopUpContextMenu(Menu(), e, this);
}

QimFlatButton::QimFlatButton(const tk::CRect& frame, const std::string& strTitle)
    : tk::CButton(frame, strTitle) {
    SetBordered(false);
}

void QimFlatButton::MouseDown(const tk::CEvent& e) {
    ReportUserActivity();
    if (!IsEnabled()) return;
    m_bPressed = true;
    SetHighlighted(true);
    // Flipped before the menu opens and the action is sent, so both meet the new state; releasing
    // outside sends no action but keeps the flip.
    SetState(State() == tk::kStateOn ? tk::kStateOff : tk::kStateOn);
    if (m_bmenuflag && Menu() != nullptr) tk::CMenu::PopUpContextMenu(Menu(), e, this);
}

void QimFlatButton::MouseDragged(const tk::CEvent& e) {
    if (m_bPressed)
        SetHighlighted(MouseInRect(ConvertPointFromView(e.ptWindow, nullptr), Bounds()));
}

void QimFlatButton::MouseUp(const tk::CEvent& e) {
    if (!m_bPressed) return;
    m_bPressed = false;
    SetHighlighted(false);
    if (IsEnabled() && MouseInRect(ConvertPointFromView(e.ptWindow, nullptr), Bounds()))
        SendAction();
}
