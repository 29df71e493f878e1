// Told by the focus-reporting inputs which of them got the focus and which
// navigation key was released in them, each input named by its tag. The
// form gives each input a distinct tag and sets itself as their focus
// delegate (not owned by the inputs). Main thread only.
#pragma once

#include "platform/ui/Event.h"

class getFocusDelegate {
public:
    virtual ~getFocusDelegate() = default;
    // The input became first responder.
    virtual void getFocus(int nTag) = 0;
    // Return, keypad Enter or the Down arrow was released in the input.
    virtual void getEnter(int nTag) = 0;
    // The Up arrow was released.
    virtual void getPrev(int nTag) = 0;
    // Esc was released (only inputs that report it).
    virtual void getEsc(int nTag) = 0;
    // Any key was released (the multi-line text view only).
    virtual void getKeyUp(const tk::CEvent& e) = 0;
};
