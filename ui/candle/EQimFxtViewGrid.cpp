// The chart view's own painting: background, one frame per pane shown and
// the dotted grid; the bar detail box shown above the cross-hair window.
// Candles and lines are the drawing view's, texts are label sub-views.
#include <cmath>

#include "platform/ui/DrawContext.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/config/EQimGetData.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/widgets/DrawHelpers.h"

namespace {

constexpr double kLine = 0.5;
constexpr double kDot = 1.0;
constexpr double kFrameLeft = 3;

}  // namespace

void EQimFxtView::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    tk::CView::DrawRect(ctx, rDirty);
    tk::CSaveGState save(ctx);
    ctx.SetLineJoin(tk::kLineJoinRound);
    m_context = &ctx;
    ctx.SetShouldAntialias(false);
    const tagEQIMCLRCFG* pCfg = eGetData ? &eGetData->Colorcfg() : nullptr;
    if (pCfg != nullptr) {
        ctx.SetFillColor(EQimGetData::GetNSColor(pCfg->HQ_BACKCOLOR));
        ctx.FillRect(tk::CRect(0, 0, viewWidth, viewHeight));
    }
    const bool bHeader = m_bzsmode && m_bdynaMode;
    if (bHeader && pCfg != nullptr) {
        ctx.SetFillColor(EQimGetData::GetNSColor(pCfg->HQ_BACKCOLOR_FULLFXT));
        ctx.FillRect(tk::CRect(kLineRect.origin.x - kFrameLeft, kLineRect.origin.y,
                               kLineRect.size.width + kFrameLeft,
                               zbRect.origin.y + zbRect.size.height - kLineRect.origin.y));
    }
    if (pCfg != nullptr) ctx.SetStrokeColor(EQimGetData::GetNSColor(pCfg->HQ_FXTHERICOLOR));
    ctx.SetLineWidth(kLine);
    for (const tk::CRect* p : {&kLineRect, &volRect, &zbRect, &zbf3Rect, &zbf4Rect, &zbf5Rect})
        if (p->size.height != 0) DrawRect(*p, ctx);
    BringSubViews();

    // The dotted grid.
    if (pCfg != nullptr) {
        ctx.SetStrokeColor(EQimGetData::GetNSColor(pCfg->HQ_FXTHERICOLOR));
        ctx.SetAlpha(pCfg->HQ_FXTHERIALPHA);
    }
    ctx.SetLineDash(0, &kDot, 1);
    // Straight lines have no joins; cairo's round-join stroker fills a
    // dotted line without anti-aliasing solid, the miter one keeps the dots.
    ctx.SetLineJoin(tk::kLineJoinMiter);
    ctx.BeginPath();
    auto line = [&ctx](const tk::CRect& r, double y) {
        if (ContextMoveToPointIfValid(ctx, r.origin.x, y))
            ContextAddLineToPointIfValid(ctx, r.origin.x + r.size.width - 1, y);
    };
    const double pu = m_fPerUnitHeight;
    if (kLineRect.size.height > 1)
        for (int k : {2, 4, 6})
            line(kLineRect, kLineRect.origin.y + k * pu);
    if (volRect.size.height > 1) line(volRect, volRect.origin.y + volRect.size.height * 0.5);
    if (zbRect.size.height > 1) {
        if (bHeader || !m_btwomode) {
            line(zbRect, zbRect.origin.y + zbRect.size.height * 0.5);
        } else {
            line(zbRect, zbRect.origin.y + titleHeight);
            line(zbRect, zbRect.origin.y + titleHeight + pu);
        }
    }
    ctx.StrokePath();
    ctx.SetLineDash(0, nullptr, 0);
    m_context = nullptr;
}

void EQimFxtView::DrawRect(const tk::CRect& rect, tk::IDrawContext& ctx) {
    const bool bHeader = m_bzsmode && m_bdynaMode;
    const double fOffset = m_bdrawrightflag && !m_bqimvertmode ? kFrameLeft : 0;
    const double left = rect.origin.x - fOffset;
    const double right = rect.origin.x + rect.size.width;
    const double top = rect.origin.y;
    const double bottom = rect.origin.y + rect.size.height;
    ctx.SetLineWidth(kLine);
    ctx.BeginPath();
    // Each edge starts with its own move, so a NaN corner loses only the
    // edges that touch it.
    auto edge = [&ctx](double x1, double y1, double x2, double y2) {
        if (ContextMoveToPointIfValid(ctx, x1, y1)) ContextAddLineToPointIfValid(ctx, x2, y2);
    };
    edge(left, top, right, top);
    if (!bHeader) edge(right, top, right, bottom);
    edge(right, bottom, left, bottom);
    if (m_bdrawrightflag && !bHeader) edge(left, bottom, left, top);
    if (bHeader) {
        edge(right, top, right, bottom);
        edge(left, bottom, left, top);
    }
    ctx.StrokePath();
}

void EQimFxtView::showFxtDetail() {
    if (fxtCross && detailView) QimNSViewEx::bringSubviewToFront(*fxtCross, detailView.get());
}

void EQimFxtView::hideFxtDetail() {
    if (detailView) detailView->RemoveFromSuperview();
}
