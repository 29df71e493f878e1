// A view the backend shows with a widget of its own laid over it (a web
// page, an editable text). The widget follows the view's place and
// visibility: the backend brings every such view of a window up to date
// after each frame, since a view whose ancestor was hidden draws no more
// and could not hide its widget by itself.
#pragma once

#include "platform/ui/View.h"

namespace tk {

class CWindow;

class CNativeHostedView : public CView {
public:
    // Places the widget over this view as it stands in its window now
    // (hidden when it or an ancestor is hidden, transparent or out of a
    // window). Main thread only.
    void UpdatePlacement();
    // Every such view in pWindow (null: those in no window) brought up to date.
    static void UpdatePlacementsIn(CWindow* pWindow);

protected:
    explicit CNativeHostedView(const CRect& frame);
    ~CNativeHostedView() override;
    // Hands the place (window coordinates) to the widget; false when the
    // backend made none.
    virtual bool PlaceNative(const CRect& rWindow, bool bShow) = 0;

private:
    CRect m_rPlaced;
    bool m_bShown = false;
};

}  // namespace tk
