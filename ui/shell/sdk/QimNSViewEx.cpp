#include "ui/shell/sdk/QimNSViewEx.h"

void QimNSViewEx::bringSubviewToFront(tk::CView& view, tk::CView* pSubview) {
    if (pSubview != nullptr) view.AddSubview(pSubview);
}

void QimNSViewEx::bringSubviewToFront(tk::CView& view, tk::CView* pSubview, tk::CView* pRelaview) {
    if (pSubview != nullptr && pSubview != pRelaview) {
        view.AddSubview(pSubview, tk::kPlaceAbove, pRelaview);
    }
}

void QimNSViewEx::sendSubviewToBack(tk::CView& view, tk::CView* pSubview) {
    if (pSubview != nullptr) view.AddSubview(pSubview, tk::kPlaceBelow, nullptr);
}

void QimNSViewEx::sendSubviewToBack(tk::CView& view, tk::CView* pSubview, tk::CView* pRelaview) {
    if (pSubview != nullptr && pSubview != pRelaview) {
        view.AddSubview(pSubview, tk::kPlaceBelow, pRelaview);
    }
}
