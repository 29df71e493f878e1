// Cursor stepping and bar lookup of the chart view.
#include "ui/candle/EQimFxtView.h"

float EQimFxtView::GetKLineDateLeft() const {
    // The panel toggle icons are made with the chart's construction; until
    // one is shown the axis ends at the price pane's right edge.
    return static_cast<float>(kLineRect.origin.x + kLineRect.size.width);
}

float EQimFxtView::GetKLineDateLeft2() const {
    return static_cast<float>(kLineRect.origin.x);
}
