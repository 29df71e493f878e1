#include "ui/shell/WfWindowBackgroundView.h"

#include "ui/shell/WfAppStoreWindow.h"

void WfClippingPath::AddTo(tk::IDrawContext& ctx, bool bFlipped) const {
    (void)bFlipped;
    ctx.AddRect(rect);
}

WfWindowBackgroundView::WfWindowBackgroundView(const tk::CRect& frame) : tk::CView(frame) {}

void WfWindowBackgroundView::drawWindowBackgroundLayersInRect(tk::IDrawContext& ctx,
                                                              const tk::CRect& rect, EWfEdge nEdge,
                                                              bool bShowsSeparator,
                                                              const WfClippingPath* pClip) {
    (void)pClip;
    drawBackgroundGradientInRect(ctx, rect, nEdge);
    if (bShowsSeparator)
        drawSeparatorInRect(ctx, baselineSeparatorFrameForRect(rect, nEdge), nEdge);
}

void WfWindowBackgroundView::drawBackgroundGradientInRect(tk::IDrawContext& ctx,
                                                          const tk::CRect& rect, EWfEdge nEdge) {
    (void)ctx;
    (void)rect;
    (void)nEdge;
}

void WfWindowBackgroundView::drawSeparatorInRect(tk::IDrawContext& ctx, const tk::CRect& rect,
                                                 EWfEdge nEdge) {
    (void)ctx;
    (void)rect;
    (void)nEdge;
}

tk::CRect WfWindowBackgroundView::baselineSeparatorFrameForRect(const tk::CRect& rect,
                                                                EWfEdge nEdge) const {
    double y = nEdge == kWfEdgeTop ? rect.origin.y : rect.origin.y + rect.size.height - 1;
    return tk::CRect(0, y, rect.size.width, 1);
}

WfAppStoreWindow* WfWindowBackgroundView::FrameWindow() const {
    return dynamic_cast<WfAppStoreWindow*>(Window());
}

bool WfWindowBackgroundView::IsWindowActive() const {
    WfAppStoreWindow* p = FrameWindow();
    return p && p->IsActiveForDrawing();
}
