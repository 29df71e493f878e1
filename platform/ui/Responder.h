// The responder chain: an event a responder does not handle goes to its next
// responder, from a view through its superviews to the window and from the
// window to the application's delegate, where the chain ends. Main thread.
#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/RefObject.h"

namespace tk {

class CResponder : public CRefObject {
public:
    // The next responder: the one set with SetNextResponder (not owned),
    // unless a subclass answers otherwise (views answer their superview).
    virtual CResponder* NextResponder() const { return m_pNext; }
    void SetNextResponder(CResponder* pNext) { m_pNext = pNext; }

    // First-responder protocol: a window makes a responder first only when it
    // accepts, and asks the old one to resign first (false keeps it).
    virtual bool AcceptsFirstResponder() const { return false; }
    virtual bool BecomeFirstResponder() { return true; }
    virtual bool ResignFirstResponder() { return true; }

    // Event entry points; each passes the event to the next responder unless
    // overridden. The key entry points are where keys reach the application
    // delegate when no view took them.
    virtual void MouseDown(const CEvent& e);
    virtual void MouseUp(const CEvent& e);
    virtual void MouseDragged(const CEvent& e);
    virtual void MouseMoved(const CEvent& e);
    virtual void MouseEntered(const CEvent& e);
    virtual void MouseExited(const CEvent& e);
    virtual void RightMouseDown(const CEvent& e);
    virtual void RightMouseUp(const CEvent& e);
    virtual void RightMouseDragged(const CEvent& e);
    virtual void ScrollWheel(const CEvent& e);
    // A swipe on a touchpad (the direction in fDeltaX or fDeltaY).
    virtual void SwipeWithEvent(const CEvent& e);
    virtual void KeyDown(const CEvent& e);
    virtual void KeyUp(const CEvent& e);
    virtual void FlagsChanged(const CEvent& e);
    virtual void CursorUpdate(const CEvent& e);

    // Hands the event to the entry point of its type.
    void Dispatch(const CEvent& e);

private:
    CResponder* m_pNext = nullptr;
};

}  // namespace tk
