// Small helpers that the intraday library's source files share: the skin's
// texts, the volume units, the index breeds and the moving of sub-views.
// Internal to the library; the library compiles in batches, so a file keeps
// its own helpers under names no other file of the library uses, and calls
// these always qualified (zst::), never through a using-declaration.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/coll/OneOf.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/View.h"

class EQimZstView;
struct tagEQIMCLRCFG;

namespace zst {

inline constexpr double kWan = 10000;     // 万
inline constexpr double kYi = 100000000;  // 亿

// Index volumes of the first class count in lots of a hundred.
inline constexpr uint64_t kIndexLot = 100;

// Label alignments, as the labels' setAlignment takes them.
inline constexpr long kAlignLeft = tk::kAlignLeft;
inline constexpr long kAlignRight = tk::kAlignRight;
inline constexpr long kAlignCentre = tk::kAlignCenter;

// A pane lower than this is not shown; thin lines of the grid and the chart.
inline constexpr float kPaneShown = 0.0001F;
inline constexpr double kThinLine = 0.5;

// The skin's text for a key; empty when the skin has none.
std::string F(std::string_view key);
// The skin's text for a key; the key itself when the skin has none.
std::string FOrKey(std::string_view key);

// One number through a printf format ("%.1f" and the like), never cut short.
std::string Format(const char* pszFormat, double fValue);
// A minute of the day as hours and minutes ("09:30"); the night session's
// minutes from 1440 on count after midnight, a negative minute wraps into
// the day.
std::string MinuteText(int32_t nMinute);

using ::IsOneOf;
template <size_t N>
bool IsOneOf(std::string_view s, const std::array<std::string_view, N>& names) {
    for (std::string_view name : names)
        if (s == name) return true;
    return false;
}

// An engine text field (code name, line name, output text) decoded from
// GB18030 within its bytes: a field without a terminator ends at its size,
// invalid sequences are replaced.
std::string EngineText(const char* pField, size_t nBytes);

// The breeds that make a security an index in the chart and tick views.
bool IsIndexBreed(std::string_view breed);

// The indicator system's breed key of a security: from its big market type,
// and for a Shanghai/Shenzhen/Beijing security from its breed. hsjBreed
// answers the breed when the security is one of those markets, none
// otherwise; it is asked only when the market type has no key of its own.
std::string BreedKey(uint32_t nBigMarket,
                     const std::function<std::optional<std::string>()>& hsjBreed);

// The view lays out in the BrKf form.
bool IsBrkf(const EQimZstView& v);

// The colour record of a view with no colour store: every entry zero.
const tagEQIMCLRCFG& NoColours();

// Alpha as visibility, as the chart's labels use it; null views are skipped.
void Hide(tk::CView* pView);
void Show(tk::CView* pView);
// Hidden and moved to the empty frame.
void HideZero(tk::CView* pView);

// Sets a frame; null views are skipped.
void Place(tk::CView* pView, const tk::CRect& frame);
void Place(tk::CView* pView, double x, double y, double w, double h);

// Sets a frame only when it changes: a label marks itself for redisplay at
// every move, and most passes move nothing.
void PlaceIfChanged(tk::CView* pView, const tk::CRect& frame);
void PlaceIfChanged(tk::CView* pView, double x, double y, double w, double h);

}  // namespace zst
