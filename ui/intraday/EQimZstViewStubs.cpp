// Placeholder bodies of the chart view's operations whose own files are
// still being written: each answers 0, false or empty and changes nothing.
// Each group goes as a whole when its file lands.
#include "ui/intraday/EQimZstView.h"

// clang-format off
// (kept off so that the two blank lines between groups stay)

// clang-format on
