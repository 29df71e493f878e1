// The common base of the frame's two bars (title bar and bottom bar): paints
// a bar's background for one edge of its window — a vertical gradient that
// depends on whether the window is active, and a one-point separator with a
// highlight line inside the bar. The window's gradient and colour properties
// are used when set, else WfAppStoreWindow's defaults. A textured window
// gets the separator only (its background is the window's). No pattern is
// laid over the gradient, whatever the window's drawsTitlePatternOverlay.
//
// Threads: main thread only.
#pragma once

#include <optional>

#include "platform/ui/DrawContext.h"
#include "platform/ui/View.h"

class WfAppStoreWindow;

// Edges of a rectangle, as the bars name them.
enum EWfEdge : int { kWfEdgeBottom = 1, kWfEdgeTop = 3 };

// A rectangle whose top corners may be rounded (the title bar's outline), in
// the coordinates of the view that draws it.
struct WfClippingPath {
    tk::CRect rect;
    double fTopCornerRadius = 0;
    // Adds the outline to ctx's current path; bFlipped: y grows down (the
    // visual top is then the rectangle's minimum y).
    void AddTo(tk::IDrawContext& ctx, bool bFlipped) const;
};

class WfWindowBackgroundView : public tk::CView {
public:
    explicit WfWindowBackgroundView(const tk::CRect& frame = tk::CRect());

    // The bars' entry point: clip to pClip when given, the gradient, the
    // separator when wanted. Leaves ctx's clip as it found it.
    void drawWindowBackgroundLayersInRect(tk::IDrawContext& ctx, const tk::CRect& rect,
                                          EWfEdge nEdge, bool bShowsSeparator,
                                          const WfClippingPath* pClip);
    // The edge's gradient over rect, its first colour at the visual bottom;
    // nothing for other edges.
    virtual void drawBackgroundGradientInRect(tk::IDrawContext& ctx, const tk::CRect& rect,
                                              EWfEdge nEdge);
    // Fills rect with the separator colour and the white highlight line on
    // the bar's side of it.
    virtual void drawSeparatorInRect(tk::IDrawContext& ctx, const tk::CRect& rect, EWfEdge nEdge);
    // (0, y, width, 1): y = rect y for the top edge, rect top − 1 otherwise.
    tk::CRect baselineSeparatorFrameForRect(const tk::CRect& rect, EWfEdge nEdge) const;

    // The highlight's colour: white at this alpha.
    static constexpr double kHighlightAlpha = 0.12;

protected:
    // The frame this bar belongs to, or null outside one.
    WfAppStoreWindow* FrameWindow() const;
    // The window is main and the application active.
    bool IsWindowActive() const;
};
