// Buttons whose press counts as user activity for the trading idle lock
// (ReportUserActivity) and may pop up their menu:
//   - MyNsButton, a menu button only: its press reports activity and, when
//     enabled with m_bmenuflag set, pops its menu up at the event; the base
//     button never sees the press, so it sends no action of its own.
//   - QimFlatButton, the flat button: its press reports activity and, when
//     enabled, shows it pressed, flips its state (on becomes off, anything
//     else on) and pops its menu up when m_bmenuflag is set; releasing over
//     it then sends its action, as any button does.
// The menu is the control's (CControl::Menu). Main thread only.
#pragma once

#include "platform/ui/controls/Button.h"

class MyNsButton : public tk::CButton {
public:
    using tk::CButton::CButton;
    void MouseDown(const tk::CEvent& e) override;

    bool m_bmenuflag = false;
};

class QimFlatButton : public tk::CButton {
public:
    explicit QimFlatButton(const tk::CRect& frame = tk::CRect(),
                           const std::string& strTitle = std::string());
    void MouseDown(const tk::CEvent& e) override;
    void MouseDragged(const tk::CEvent& e) override;
    // Sends the action when released over the button; the state was
    // already flipped by the press.
    void MouseUp(const tk::CEvent& e) override;

    bool m_bmenuflag = false;

private:
    bool m_bPressed = false;  // a press on the button is under way
};
