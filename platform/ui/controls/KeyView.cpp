/*
 * Moves the keyboard focus to the next or previous view that accepts it, in the order of the view
 * tree, parents before their subviews, wrapping at the ends.
 */
#include "platform/ui/controls/KeyView.h"

#include <algorithm>
#include <vector>

#include "platform/ui/Window.h"

namespace tk {

namespace {

void Collect(CView* pView, std::vector<CView*>* pOut) {
    // Skips the whole subtree, so a view under a hidden one is not found either.
    if (pView->IsHidden()) return;
    pOut->push_back(pView);
    for (auto& pSub : pView->Subviews())
        Collect(pSub.get(), pOut);
}

}  // namespace

bool SelectKeyViewFollowing(CView* pView, bool bForward) {
    CWindow* pWindow = pView ? pView->Window() : nullptr;
    if (pWindow == nullptr || pWindow->ContentView() == nullptr) return false;
    std::vector<CView*> views;
    Collect(pWindow->ContentView(), &views);
    auto it = std::find(views.begin(), views.end(), pView);
    if (it == views.end()) return false;
    size_t n = views.size(), at = size_t(it - views.begin());
    for (size_t step = 1; step < n; ++step) {
        // Adding n - step walks backwards without going below zero: with 4 views, from 0 it visits
        // 3, 2, 1.
        CView* p = views[(at + (bForward ? step : n - step)) % n];
        if (p->AcceptsFirstResponder()) return pWindow->MakeFirstResponder(p);
    }
    return false;
}

}  // namespace tk
