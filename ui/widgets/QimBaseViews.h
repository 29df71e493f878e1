// Small base views that share the labels' click behaviour or report to an
// owner: QimNSImageView (an image view that acts as a button),
// QimNSView (the flipped base of the chart drawing views, telling its
// delegate of every frame change) and QimAlphaView (a transparent view laid
// over a chart that tells its owner of a click).
//
// Ownership: delegates and click targets are not owned. Main thread only.
#pragma once

#include "platform/ui/View.h"
#include "platform/ui/controls/ImageView.h"
#include "ui/widgets/QimClickable.h"

class QimNSViewDelegate {
public:
    virtual ~QimNSViewDelegate() = default;
    // The view's frame changed to frame (in the superview's coordinates).
    virtual void ResetFrame(const tk::CRect& frame) = 0;
};

class QimAlphaDelegate {
public:
    virtual ~QimAlphaDelegate() = default;
    // Sent by the chart views themselves.
    virtual void OnClickAlpha() = 0;
    // Sent by QimAlphaView on every mouse-up.
    virtual void OnClickAlpha2() = 0;
};

// Tag 0 and alpha property 0 to start with.
class QimNSImageView : public tk::CImageView, public QimClickable {
public:
    explicit QimNSImageView(const tk::CRect& frame = tk::CRect());
    void setAlpha(float f) { SetAlpha(f); }
    float alpha() const { return Alpha(); }
    void MouseUp(const tk::CEvent& e) override;

protected:
    tk::CView* ClickView() override { return this; }
};

class QimNSView : public tk::CView, public QimClickable {
public:
    explicit QimNSView(const tk::CRect& frame = tk::CRect());

    bool IsFlipped() const override { return true; }
    // Moves the view, then sends the delegate ResetFrame with the new frame
    // (once per call, changed or not).
    void SetFrame(const tk::CRect& frame) override;
    void setAlpha(float f) { SetAlpha(f); }
    float alpha() const { return Alpha(); }
    void MouseUp(const tk::CEvent& e) override;

    int ntag = 0;                             // identification by the owner
    QimNSViewDelegate* m_delegate = nullptr;  // not owned

protected:
    tk::CView* ClickView() override { return this; }
};

class QimAlphaView : public tk::CView {
public:
    using tk::CView::CView;
    bool IsFlipped() const override { return true; }
    // Tells the delegate (OnClickAlpha2) and nothing else.
    void MouseUp(const tk::CEvent& e) override;

    QimAlphaDelegate* m_delegate = nullptr;  // not owned
};
