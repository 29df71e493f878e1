// The chart view's axis labels: texts, fonts and, in the vertical layout,
// frames of the price, volume and indicator scales, the dates of the first
// and last bar in view and the provider tip.
#include "ui/candle/EQimFxtView.h"

void EQimFxtView::drawAxis() {}
