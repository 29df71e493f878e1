// QimWndDelegate: the page that owns a shared window runner's content. It
// is told OnCloseWindowController when it loses the window: when the window
// closes, or when another page takes the window over.
//
// A runner does not keep its page alive, and a page may go while it holds
// a window; the runner then forgets it instead of calling it: it names the
// page by a weak reference (a copy of a page is another page).
#pragma once

#include "platform/WeakPtr.h"

class QimWndDelegate : public platform::CWeakTarget {
public:
    virtual void OnCloseWindowController() = 0;

protected:
    QimWndDelegate() = default;
    QimWndDelegate(const QimWndDelegate&) = default;
    QimWndDelegate& operator=(const QimWndDelegate&) = default;
    virtual ~QimWndDelegate() = default;
};
