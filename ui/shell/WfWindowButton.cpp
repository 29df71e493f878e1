#include "ui/shell/WfWindowButton.h"

WfWindowButton::WfWindowButton(tk::CSize size, const std::string& groupIdentifier)
    : tk::CButton(tk::CRect(tk::CPoint(), size)), m_groupIdentifier(groupIdentifier) {}

tk::TRef<WfWindowButton> WfWindowButton::windowButtonWithSize(tk::CSize size,
                                                              const std::string& groupIdentifier) {
    return tk::MakeRef<WfWindowButton>(size, groupIdentifier);
}
