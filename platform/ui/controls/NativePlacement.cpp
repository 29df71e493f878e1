#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlServices.h"

namespace tk {

bool NativeViewPlacement(const CView& view, CRect* pRect) {
    CWindow* pWindow = view.Window();
    bool bShow = pWindow && pWindow->IsVisible() && !view.IsHiddenOrHasHiddenAncestor();
    for (const CView* p = &view; p && bShow; p = p->Superview())
        if (p->AlphaValue() <= 0) bShow = false;
    *pRect = pWindow ? view.ConvertRectToView(view.VisibleRect(), nullptr) : CRect();
    if (pRect->IsEmpty()) bShow = false;
    return bShow;
}

}  // namespace tk
