// The frame's window buttons (close, minimise, zoom, full screen) and the
// groups that share one hover state between the buttons of an identifier.
//
// Threads: main thread only.
#pragma once

#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/controls/Button.h"

class WfWindowButton : public tk::CButton {
public:
    WfWindowButton(tk::CSize size, const std::string& groupIdentifier);
    static tk::TRef<WfWindowButton> windowButtonWithSize(tk::CSize size,
                                                         const std::string& groupIdentifier);
    const std::string& groupIdentifier() const { return m_groupIdentifier; }

private:
    std::string m_groupIdentifier;
};
