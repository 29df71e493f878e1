/*
 * Overrides focus and key-up in three inputs so that each passes its own Tag() to the form's
 * delegate. The key choice is shared in ReportKey; the inputs differ in whether the base class
 * sees the key and whether Esc counts.
 */
#include "ui/widgets/CustonInputs.h"

#include "platform/ui/KeyCodes.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

// Tells the delegate of a navigation key; Esc only when bEsc.
void ReportKey(getFocusDelegate* p, int nTag, uint16_t nKey, bool bEsc) {
    // An input without a delegate is valid and reports nothing.
    if (p == nullptr) return;
    switch (nKey) {
        case tk::kKeyReturn:
        case tk::kKeyPadEnter:
        case tk::kKeyDownArrow:
            p->getEnter(nTag);
            break;
        case tk::kKeyUpArrow:
            p->getPrev(nTag);
            break;
        case tk::kKeyEscape:
            if (bEsc) p->getEsc(nTag);
            break;
        default:
            break;
    }
}

}  // namespace

bool CustonTextField::BecomeFirstResponder() {
    // Told before the base answers, so the form hears of the focus even if the base then returns
    // false.
    if (m_pFocus) m_pFocus->getFocus(Tag());
    return tk::CTextField::BecomeFirstResponder();
}

void CustonTextField::KeyUp(const tk::CEvent& e) {
    tk::CTextField::KeyUp(e);
    ReportKey(m_pFocus, Tag(), e.nKeyCode, true);
}

bool CustonComboBox::BecomeFirstResponder() {
    if (m_pFocus) m_pFocus->getFocus(Tag());
    return tk::CComboBox::BecomeFirstResponder();
}

void CustonComboBox::KeyUp(const tk::CEvent& e) {
    ReportUserActivity();
    ReportKey(m_pFocus, Tag(), e.nKeyCode, false);
}

bool CustomSecureTextField::BecomeFirstResponder() {
    if (m_pFocus) m_pFocus->getFocus(Tag());
    return tk::CSecureTextField::BecomeFirstResponder();
}

void CustomSecureTextField::KeyUp(const tk::CEvent& e) {
    ReportKey(m_pFocus, Tag(), e.nKeyCode, false);
}
