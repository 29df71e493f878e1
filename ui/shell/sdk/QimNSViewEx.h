// Moving a subview to the front or back of its siblings. Each operation
// re-adds the subview to the view (moving it there from another superview)
// and does nothing for a null subview. Main thread only.
#pragma once

#include "platform/ui/View.h"

class QimNSViewEx {
public:
    // Above all subviews of the view.
    static void bringSubviewToFront(tk::CView& view, tk::CView* pSubview);
    // Directly above pRelaview (above all when it is null or no subview).
    static void bringSubviewToFront(tk::CView& view, tk::CView* pSubview, tk::CView* pRelaview);
    // Below all subviews of the view.
    static void sendSubviewToBack(tk::CView& view, tk::CView* pSubview);
    // Directly below pRelaview (below all when it is null or no subview).
    static void sendSubviewToBack(tk::CView& view, tk::CView* pSubview, tk::CView* pRelaview);

    QimNSViewEx() = delete;
};
