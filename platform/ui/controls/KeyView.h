// Moving the keyboard focus between the inputs of a window, as Tab and
// Shift-Tab do: to the next (or previous) view in tree order that accepts
// first responder.
#pragma once

namespace tk {

class CView;

// Makes the view after (bForward) or before pView that accepts first
// responder its window's first responder; false when there is none.
bool SelectKeyViewFollowing(CView* pView, bool bForward);

}  // namespace tk
