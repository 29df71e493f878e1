/*
 * Computes where a hosted widget belongs and passes it on only when it changed. A list of live
 * views, kept by constructor and destructor, lets UpdatePlacementsIn find those of one window.
 */
#include <algorithm>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlServices.h"
#include "platform/ui/controls/NativeHostedView.h"

namespace tk {

bool NativeViewPlacement(const CView& view, CRect* pRect) {
    CWindow* pWindow = view.Window();
    bool bShow = pWindow && pWindow->IsVisible() && !view.IsHiddenOrHasHiddenAncestor();
    // A fully transparent ancestor hides the widget too, as the widget is not drawn through the
    // view tree.
    for (const CView* p = &view; p && bShow; p = p->Superview())
        if (p->AlphaValue() <= 0) bShow = false;
    *pRect = pWindow ? view.ConvertRectToView(view.VisibleRect(), nullptr) : CRect();
    if (pRect->IsEmpty()) bShow = false;
    return bShow;
}

namespace {

std::vector<CNativeHostedView*>& LiveViews() {
    static auto* s_p = new std::vector<CNativeHostedView*>();  // main thread only
    return *s_p;
}

}  // namespace

CNativeHostedView::CNativeHostedView(const CRect& frame) : CView(frame) {
    LiveViews().push_back(this);
}

CNativeHostedView::~CNativeHostedView() {
    std::erase(LiveViews(), this);
}

void CNativeHostedView::UpdatePlacement() {
    CRect r;
    const bool bShow = NativeViewPlacement(*this, &r);
    if (r == m_rPlaced && bShow == m_bShown) return;
    // A refused placement is not remembered, so the next update tries again.
    if (!PlaceNative(r, bShow)) return;
    m_rPlaced = r;
    m_bShown = bShow;
}

// Each copied pointer is looked up in the live list before use, since an earlier placement may
// have destroyed that view.
void CNativeHostedView::UpdatePlacementsIn(CWindow* pWindow) {
    // A copy: placing a widget may run the backend's loop.
    for (CNativeHostedView* p : std::vector<CNativeHostedView*>(LiveViews()))
        if (std::ranges::find(LiveViews(), p) != LiveViews().end() && p->Window() == pWindow)
            p->UpdatePlacement();
}

}  // namespace tk
