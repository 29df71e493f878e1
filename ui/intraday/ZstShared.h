// Small helpers that the intraday library's source files share: the skin's
// texts, the volume units, the index breeds and the moving of sub-views.
// Internal to the library; the library compiles in batches, so a file keeps
// its own helpers under names no other file of the library uses.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/View.h"

struct tagEQIMCLRCFG;

namespace zst {

inline constexpr double kWan = 10000;     // 万
inline constexpr double kYi = 100000000;  // 亿

// The skin's text for a key; empty when the skin has none.
std::string F(std::string_view key);
// The skin's text for a key; the key itself when the skin has none.
std::string FOrKey(std::string_view key);

// The breeds that make a security an index in the chart and tick views.
bool IsIndexBreed(std::string_view breed);

// The colour record of a view with no colour store: every entry zero.
const tagEQIMCLRCFG& NoColours();

// Alpha as visibility, as the chart's labels use it; null views are skipped.
void Hide(tk::CView* pView);
void Show(tk::CView* pView);

// Sets a frame only when it changes: a label marks itself for redisplay at
// every move, and most passes move nothing.
void PlaceIfChanged(tk::CView* pView, const tk::CRect& frame);

}  // namespace zst
