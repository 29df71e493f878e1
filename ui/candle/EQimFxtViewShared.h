// What several files of the chart view share: the tags its subviews are
// found by, its measures and limits, the wall clock it reads, and small
// helpers.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Clock.h"
#include "ui/candle/EQimFxtView.h"

constexpr int32_t kTagVol0 = 10;
constexpr int32_t kTagVol1 = 11;
constexpr int32_t kTagVolUnit = 12;
constexpr int32_t kTagDateBox = 22;
constexpr int32_t kTagHigh = 23;
constexpr int32_t kTagLow = 24;
constexpr int32_t kTagSubImage = 735;
constexpr int32_t kTagAddImage = 736;
constexpr int32_t kTagBadge = 740;
constexpr int32_t kTagPrezb = 996;
constexpr int32_t kTagPrevol = 997;
constexpr int32_t kTagHp = 998;
constexpr int32_t kTagZsName = 999;
constexpr int32_t kTagSubLabel = 1123;
constexpr int32_t kTagAddLabel = 1228;
constexpr int32_t kTagZqTriangle = 3027;
constexpr int32_t kTagZqUnderline = 6208;
constexpr int32_t kTagChipImage = 6740;
constexpr int32_t kTagLayTriangle = 7431;

// The least width of a pane's name label.
constexpr double kNamePad = 53;
// A pane at most this high is not shown.
constexpr float kPaneShown = 0.0001F;
// A price or value at most this is no value.
constexpr float kUsable = 0.00001F;
constexpr float kHpFont = 10;
constexpr int32_t kSegmentFont = 14;
// The fewest bars a zoom shows, and a new list keeps in view.
constexpr int32_t kMinBars = 15;
constexpr int32_t kMinKeptBars = 15;
// Older bars are asked for while fewer than this many windows are left.
constexpr int32_t kWindowsAhead = 5;

inline int64_t NowSeconds() {
    return platform::CurrentClock().WallMs() / 1000;
}

inline float Bottom(const tk::CRect& r) {
    return static_cast<float>(r.origin.y + r.size.height);
}

inline void ClearValues(std::array<tk::TRef<NSLabelEx>, 16>& values) {
    for (auto& p : values)
        if (p) p->setText("");
}
