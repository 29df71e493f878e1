// Text inputs that tell their form (a getFocusDelegate, not owned) which
// input got the focus and which navigation key was released:
//
//   input                  focus   key-up                          activity
//   CustonTextField        yes     base first; Enter, Up and Esc   none
//   CustonComboBox         yes     Enter and Up; base not called   every key-up
//   CustomSecureTextField  yes     Enter and Up; base not called   none
//
// "Enter" is Return, keypad Enter or the Down arrow (getEnter); Up reports
// getPrev, Esc getEsc. Other keys are not reported. The focus is reported
// before the base class takes it. The inputs draw as their base classes and
// leave the toolkit's own focus delegate unset, so nothing is told twice.
// Main thread only.
#pragma once

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/TextField.h"
#include "ui/widgets/getFocusDelegate.h"

class CustonTextField : public tk::CTextField {
public:
    using tk::CTextField::CTextField;
    getFocusDelegate* focusDelegate() const { return m_pFocus; }
    void setFocusDelegate(getFocusDelegate* p) { m_pFocus = p; }

    bool BecomeFirstResponder() override;
    void KeyUp(const tk::CEvent& e) override;

private:
    getFocusDelegate* m_pFocus = nullptr;  // not owned
};

class CustonComboBox : public tk::CComboBox {
public:
    using tk::CComboBox::CComboBox;
    getFocusDelegate* focusDelegate() const { return m_pFocus; }
    void setFocusDelegate(getFocusDelegate* p) { m_pFocus = p; }

    bool BecomeFirstResponder() override;
    // Reports user activity first, then the navigation keys.
    void KeyUp(const tk::CEvent& e) override;

private:
    getFocusDelegate* m_pFocus = nullptr;  // not owned
};

class CustomSecureTextField : public tk::CSecureTextField {
public:
    using tk::CSecureTextField::CSecureTextField;
    getFocusDelegate* focusDelegate() const { return m_pFocus; }
    void setFocusDelegate(getFocusDelegate* p) { m_pFocus = p; }

    bool BecomeFirstResponder() override;
    void KeyUp(const tk::CEvent& e) override;

private:
    getFocusDelegate* m_pFocus = nullptr;  // not owned
};
