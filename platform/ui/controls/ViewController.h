// A view controller: manages one view and follows it onto the screen and
// off it.
//
// The view is made on first use: View() calls LoadView (subclasses build
// the view there and hand it to SetView; the base makes an empty view),
// then ViewDidLoad. ViewWillAppear, ViewDidAppear, ViewWillDisappear and
// ViewDidDisappear follow the view as it enters and leaves a visible
// window, and as its window shows and hides (see IViewAppearanceObserver
// in platform/ui/View.h); they always come in that order, each appearance
// once, so a controller told it appears is told it disappears before it
// appears again.
//
// The controller is its view's next responder: events the view and its
// subviews leave go to the controller, and from it on to the view's
// superview (or window) unless another next responder is set.
//
// Ownership: the controller holds its view; the view names the controller
// without holding it (the link goes with the controller). Made with
// tk::MakeRef like every toolkit object. Main thread only.
#pragma once

#include "platform/ui/View.h"

namespace tk {

class CViewController : public CResponder, private IViewAppearanceObserver {
public:
    CViewController() = default;
    ~CViewController() override;

    // The view, loaded on first use (null only while LoadView runs before
    // it has set one).
    CView* View();
    bool IsViewLoaded() const { return bool(m_pView); }
    // Makes pView (held) the managed view; the old one is let go, told it
    // disappears first when it showed. A view on screen appears at once.
    void SetView(CView* pView);
    // Whether the view counts as on screen (from will-appear to
    // will-disappear).
    bool IsAppeared() const { return m_nState == EState::kAppearing || m_nState == EState::kOn; }

    CResponder* NextResponder() const override;

protected:
    // Builds the view and hands it to SetView; the base sets an empty view.
    virtual void LoadView();
    virtual void ViewDidLoad() {}
    virtual void ViewWillAppear() {}
    virtual void ViewDidAppear() {}
    virtual void ViewWillDisappear() {}
    virtual void ViewDidDisappear() {}

private:
    enum class EState { kOff, kAppearing, kOn, kDisappearing };

    void ViewAppearanceStep(CView* pView, EAppearanceStep nStep) override;
    void WillAppear();
    void Appear();  // the appear steps still owed
    void WillDisappear();
    void Disappear();  // the disappear steps still owed
    void Unlink();     // the view no longer names this controller

    TRef<CView> m_pView;
    EState m_nState = EState::kOff;
    bool m_bLoading = false;
};

}  // namespace tk
