// A flipped view that draws what the chart and panel views draw: a filled
// rectangle, a path filled and stroked with anti-aliasing off, a dashed
// line, a rectangle at half alpha with anti-aliasing back on, and Chinese
// text cut at the tail in a rectangle. Shared by the recorder and cairo
// tests, so that both see the same pass.
#pragma once

#include "platform/ui/View.h"

class SampleChartView : public tk::CView {
public:
    using tk::CView::CView;
    bool IsFlipped() const override { return true; }

    static constexpr const char* kText = "上证指数 3000.00 涨跌幅";
    static inline const tk::CRect kTextRect{100, 140, 60, 20};

    void DrawRect(tk::IDrawContext& ctx, const tk::CRect&) override {
        ctx.SetFillColor(tk::CColor::Rgb(1, 0, 0));
        ctx.FillRect(tk::CRect(10, 10, 60, 40));

        ctx.SetShouldAntialias(false);
        ctx.SetFillColor(tk::CColor::Rgb(0, 0, 1));
        ctx.SetStrokeColor(tk::CColor::Rgb(0, 1, 0));
        ctx.SetLineWidth(4);
        ctx.BeginPath();
        ctx.MoveTo(100, 10);
        ctx.LineTo(180, 10);
        ctx.LineTo(180, 90);
        ctx.ClosePath();
        ctx.DrawPath(tk::kPathFillStroke);

        const double dash[] = {10};
        ctx.SetLineDash(0, dash, 1);
        ctx.SetStrokeColor(tk::CColor::Black());
        ctx.SetLineWidth(2);
        ctx.BeginPath();
        ctx.MoveTo(10, 120);
        ctx.LineTo(190, 120);
        ctx.StrokePath();
        ctx.SetLineDash(0, nullptr, 0);

        ctx.SetShouldAntialias(true);
        ctx.SetAlpha(0.5);
        ctx.SetFillColor(tk::CColor::Black());
        ctx.FillRect(tk::CRect(10, 140, 60, 30));
        ctx.SetAlpha(1);

        ctx.DrawText(
            kText, kTextRect,
            {tk::SystemFont(14), tk::CColor::Black(), tk::kAlignLeft, tk::kBreakTruncateTail});
    }
};
