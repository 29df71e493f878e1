/*
 * Paints the background of a window's bar in steps: an optional clip, the gradient, then the
 * separator with its highlight. drawWindowBackgroundLayersInRect runs them in that order, so the
 * separator lies over the gradient, and both drawing steps are virtual so that a subclass can
 * replace either one. Gradients and colours are read from the window at each draw and nothing is
 * cached here, so a changed property takes effect at the next redraw. Outside a WfAppStoreWindow
 * the static defaults for the inactive state are used.
 */
#include "ui/shell/WfWindowBackgroundView.h"

#include <algorithm>
#include <numbers>

#include "ui/shell/WfAppStoreWindow.h"

void WfClippingPath::AddTo(tk::IDrawContext& ctx, bool bFlipped) const {
    // The radius is limited to half the shorter side, so the arcs neither overlap nor reach past
    // the bottom edge: a bar 100 wide and 6 high with radius 4 gets 3. A negative radius becomes 0
    // and takes the plain rectangle.
    double r = std::clamp(fTopCornerRadius, 0.0, std::min(rect.Width(), rect.Height()) / 2);
    if (r <= 0) {
        ctx.AddRect(rect);
        return;
    }
    const double pi = std::numbers::pi;
    double x0 = rect.MinX(), x1 = rect.MaxX();
    if (bFlipped) {
        // The top is the minimum y; arcs run clockwise on screen.
        double top = rect.MinY(), bottom = rect.MaxY();
        ctx.MoveTo(x0, bottom);
        ctx.LineTo(x0, top + r);
        ctx.AddArc(x0 + r, top + r, r, pi, 1.5 * pi, false);
        ctx.LineTo(x1 - r, top);
        ctx.AddArc(x1 - r, top + r, r, 1.5 * pi, 2 * pi, false);
        ctx.LineTo(x1, bottom);
    } else {
        // With y growing up the top is the maximum y, so the arc centres lie at top - r and the
        // angles fall from pi to 0, hence the opposite direction flag. The bottom corners stay
        // square in both branches.
        double top = rect.MaxY(), bottom = rect.MinY();
        ctx.MoveTo(x0, bottom);
        ctx.LineTo(x0, top - r);
        ctx.AddArc(x0 + r, top - r, r, pi, 0.5 * pi, true);
        ctx.LineTo(x1 - r, top);
        ctx.AddArc(x1 - r, top - r, r, 0.5 * pi, 0, true);
        ctx.LineTo(x1, bottom);
    }
    ctx.ClosePath();
}

WfWindowBackgroundView::WfWindowBackgroundView(const tk::CRect& frame) : tk::CView(frame) {}

void WfWindowBackgroundView::drawWindowBackgroundLayersInRect(tk::IDrawContext& ctx,
                                                              const tk::CRect& rect, EWfEdge nEdge,
                                                              bool bShowsSeparator,
                                                              const WfClippingPath* pClip) {
    tk::CSaveGState save(ctx);
    if (pClip) {
        ctx.BeginPath();
        pClip->AddTo(ctx, IsFlipped());
        ctx.Clip(tk::kFillWinding);
    }
    WfAppStoreWindow* pWindow = FrameWindow();
    // Without a frame window the bar counts as untextured and still gets its gradient.
    bool bTextured = pWindow && pWindow->StyleMask().Has(tk::kStyleTexturedBackground);
    if (!bTextured) drawBackgroundGradientInRect(ctx, rect, nEdge);
    if (bShowsSeparator)
        drawSeparatorInRect(ctx, baselineSeparatorFrameForRect(rect, nEdge), nEdge);
}

void WfWindowBackgroundView::drawBackgroundGradientInRect(tk::IDrawContext& ctx,
                                                          const tk::CRect& rect, EWfEdge nEdge) {
    if (nEdge != kWfEdgeBottom && nEdge != kWfEdgeTop) return;
    bool bActive = IsWindowActive();
    WfAppStoreWindow* pWindow = FrameWindow();
    std::optional<tk::CGradient> gradient;
    if (pWindow) {
        if (nEdge == kWfEdgeBottom)
            gradient = bActive ? pWindow->bottomBarGradient : pWindow->inactiveBottomBarGradient;
        else
            gradient = bActive ? pWindow->titleBarGradient : pWindow->inactiveTitleBarGradient;
    }
    if (!gradient) {
        gradient = nEdge == kWfEdgeBottom ? WfAppStoreWindow::defaultBottomBarGradient(bActive)
                                          : WfAppStoreWindow::defaultTitleBarGradient(bActive);
    }
    // The angle's sign follows the view's y direction, so the gradient looks the same in flipped
    // and unflipped views.
    ctx.FillRectWithGradient(rect, *gradient, IsFlipped() ? -90 : 90);
}

void WfWindowBackgroundView::drawSeparatorInRect(tk::IDrawContext& ctx, const tk::CRect& rect,
                                                 EWfEdge nEdge) {
    bool bActive = IsWindowActive();
    std::optional<tk::CColor> color;
    if (WfAppStoreWindow* pWindow = FrameWindow())
        color = bActive ? pWindow->baselineSeparatorColor : pWindow->inactiveBaselineSeparatorColor;
    ctx.SetFillColor(color ? *color : WfAppStoreWindow::defaultBaselineSeparatorColor(bActive));
    ctx.FillRect(rect);
    // The highlight lies inside the bar, next to the separator.
    double y = rect.Y();
    // For a bar at (0, 0, 200, 22) the bottom edge has its separator at y 21 and the highlight at
    // 20; the top edge has them at 0 and 1.
    if (nEdge == kWfEdgeBottom) y -= rect.Height();
    if (nEdge == kWfEdgeTop) y += rect.Height();
    ctx.SetFillColor(tk::CColor::White(1, kHighlightAlpha));
    ctx.FillRect(tk::CRect(rect.X(), y, rect.Width(), 1));
}

tk::CRect WfWindowBackgroundView::baselineSeparatorFrameForRect(const tk::CRect& rect,
                                                                EWfEdge nEdge) const {
    double y = nEdge == kWfEdgeTop ? rect.Y() : rect.MaxY() - 1;
    return tk::CRect(0, y, rect.Width(), 1);
}

WfAppStoreWindow* WfWindowBackgroundView::FrameWindow() const {
    // Gives null outside a window and also in a window of another class, so callers must test the
    // result.
    return dynamic_cast<WfAppStoreWindow*>(Window());
}

bool WfWindowBackgroundView::IsWindowActive() const {
    WfAppStoreWindow* p = FrameWindow();
    return p && p->IsActiveForDrawing();
}
