// The time axis: every market type's layout as one table over session
// tables the container hands in (texts, frames and alignments of the eight
// labels, the unit left in mySecWidth), the axis top of each layout, and
// the fixtures fed through the view's intake with the container over the
// fixture trading-time table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/intraday/ZstFixtures.h"
#include "tests/ui/intraday/ZstSessionContainer.h"
#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimBaseViews.h"

namespace {

// The labels in their order on a single-day axis.
constexpr int kTags[8] = {108, 110, 102, 103, 104, 105, 106, 107};

// What every label holds before the pass: a label the pass leaves alone
// keeps it.
constexpr const char* kOld = "old";
// No row expects a label at -7 or an alignment of 9, so a label the pass left alone cannot be
// mistaken for one that it placed.
constexpr double kOldX = -7;
constexpr long kOldAlign = 9;

constexpr long kLeft = 0;
constexpr long kRight = 1;
constexpr long kCentre = 2;
// Many rows pair a new position with kKept: there the pass sets the frame and the text but must
// not touch the alignment.
constexpr long kKept = kOldAlign;

// The axis of every case: 600 wide with blanks of 5, so W is 590.
constexpr double kAxisWidth = 600;
constexpr double kBlank = 5;
// No row's unit comes out at 12.5; the smallest is 590 / 37, about 15.9. The value is exact in a
// float, so a unit left alone can be compared with EXPECT_EQ.
constexpr float kUnitBefore = 12.5F;

// Null both when no view has the tag and when the view with it is not an NSLabelEx, so callers
// check before use.
NSLabelEx* TimeLabel(EQimZstView& v, int nTag) {
    return dynamic_cast<NSLabelEx*>(v.ViewWithTag(nTag));
}

// Where a label stands: x from the left blank in sections of the case's
// unit, or a literal x, or hidden (zero frame), or as it was.
struct Pos {
    // The kind decides how v is read: as a count of sections for kStart, kCentred and kEnding, as
    // a finished x for kAt. The last two kinds ignore it.
    enum Kind { kStart, kCentred, kEnding, kAt, kHidden, kAsBefore } kind;
    double v;
};
// The label's left edge stands on section k: x = 5 + k * unit.
Pos S(double k) {
    return {Pos::kStart, k};
}
// The middle of a label 50 wide stands on section k: x = 5 + k * unit - 25. With eleven sections
// in 590, C(2) is 5 + 107.27 - 25 = 87.27.
Pos C(double k) {
    return {Pos::kCentred, k};
}
// The label's right edge stands on section k: x = 5 + k * unit - 50. On the last section that is
// 595 - 50 = 545, flush with the right blank.
Pos E(double k) {
    return {Pos::kEnding, k};
}
// For places that the three formulas above do not give. The Shanghai rows need it because their
// labels are shifted by 24 and 31.5 rather than 25: 10:30 is at 5 + 1.5 * 98.33 - 24 = 128.5 and
// the midday label at 5 + 3 * 98.33 - 31.5 = 268.5.
Pos At(double x) {
    return {Pos::kAt, x};
}
// A hidden label may still get a text. In the night of 5 hours, 01:30 and 09:00 are centred two
// sections apart, 2 * 16.86 = 33.7, which is less than the 50 of a label; so 09:00 has its text
// set and an empty frame.
const Pos Hid{Pos::kHidden, 0};
// Not the same as hidden: the label keeps the frame it had before the pass, even where its text is
// cleared.
const Pos Same{Pos::kAsBefore, 0};

// The text, the place and the alignment are checked separately, as a pass may change one of them
// and leave the others.
struct Want {
    const char* text;
    Pos pos;
    long align;
};

// Right, left or both switch icons shown (20 wide at x 5: the left one
// moves the first label to 35).
enum Icons { kNoIcons = 0, kRightIcon = 1, kLeftIcon = 2 };

struct AxisCase {
    const char* name;
    int32_t nSetcode;
    // In market 12 the start of the code picks the layout. From 09:00 in half hours, section 8 is
    // 13:00, and C11 shows 14:00 there because its lunch hour is already over, while C13 still
    // shows 13:00. B1 puts its fifth label on section 17, which is 17:30.
    const char* code;
    bool bWp;
    // Start and end of each session in minutes from midnight: 570 is 09:30 and 900 is 15:00. A
    // night that runs past midnight counts on beyond 1440, so 1560 is 02:00. Rows may be cut short
    // on purpose, to cover layouts that look for an entry the table does not have.
    std::vector<int> table;
    int16_t nSessions;
    // The trading minutes, from which the unit follows. The night to 23:30 has 150 + 75 + 60 + 90
    // = 375 minutes, or 25 sections of 15, so its unit is 590 / 25. Other layouts use sections of
    // 30 or 60 minutes: 330 minutes make 11 sections in the 101 rows.
    int16_t nDay;
    // A plain function pointer, so the lambdas in the table cannot capture. Lay() runs it after
    // its own defaults, which lets a row override them.
    void (*set)(EQimZstView&);  // further flags, may be null
    float fUnit;                // mySecWidth after the pass; NaN: as before
    Want labels[8];             // in the order of kTags
    // The narrow 101 rows choose the width for a round unit: 10 + 11 * 38 = 428. There 15:00 ends
    // at 9 * 38 + 25 = 367 from the left blank and 16:00 starts at 11 * 38 - 50 = 368, so both
    // fit. With 37 the two would overlap by 1, and 16:00 loses its text.
    double fViewWidth = kAxisWidth;
    // Last in the struct and with a default, like the width, so that only the rows that need them
    // name them.
    int nIcons = kNoIcons;
};

// NaN is unequal even to itself, so readers of fUnit must ask std::isnan and not compare with this
// constant.
constexpr float kAsBefore = std::numeric_limits<float>::quiet_NaN();

// H is a label hidden by an empty frame with its text and alignment kept; K is a label that the
// pass did not touch at all.
const std::vector<AxisCase>& AxisCases() {
    const Want H{kOld, Hid, kKept};
    const Want K{kOld, Same, kKept};
    // Built once, on the first call, and shared by the tests. A row's labels follow kTags, not the
    // numeric order of the tags, so the second entry is label 110 and the third is 102.
    static const std::vector<AxisCase> s_cases = {
        // The Shanghai day: the edge case of 600 wide, L = 5, right 5.
        {"100: the 240-minute day",
         1,
         "600000",
         false,
         {},
         0,
         0,
         nullptr,
         590.0F / 6,
         {{"09:30", At(5), kKept},
          {"10:30", At(128.5), kCentre},
          {"11:30", At(268.5), kCentre},
          {"14:00", At(423.5), kCentre},
          {"15:00", At(545), kRight},
          {"", Hid, kKept},
          H,
          H}},
        {"100, vertical layout: the joined midday",
         1,
         "600000",
         false,
         {},
         0,
         0,
         [](EQimZstView& v) { v.m_bqimvertmode = true; },
         590.0F / 6,
         {{"09:30", At(5), kKept},
          {"10:30", At(128.5), kCentre},
          {"11:30/13:00", At(268.5), kCentre},
          {"14:00", At(423.5), kCentre},
          {"15:00", At(545), kRight},
          {"", Hid, kKept},
          H,
          H}},
        {"100, broker setting",
         1,
         "600000",
         false,
         {},
         0,
         0,
         [](EQimZstView& v) { v.m_custom->setBbrkfflag(1); },
         590.0F / 6,
         {{"09:30", At(5), kKept},
          {"", At(128.5), kCentre},
          {"11:30/13:00", At(268.5), kCentre},
          {"", At(423.5), kCentre},
          {"15:00", At(545), kRight},
          {"", Hid, kKept},
          H,
          H}},
        // The right icon covers 15:00; the left one moves 09:30 past it.
        {"100 with both icons",
         1,
         "600000",
         false,
         {},
         0,
         0,
         nullptr,
         590.0F / 6,
         {{"09:30", At(35), kKept},
          {"10:30", At(128.5), kCentre},
          {"11:30", At(268.5), kCentre},
          {"14:00", At(423.5), kCentre},
          {"", At(545), kRight},
          {"", Hid, kKept},
          H,
          H},
         kAxisWidth,
         kRightIcon | kLeftIcon},
        // Bond repurchase to 15:30: 15:00 inside the axis, never covered.
        {"100, bond repurchase with the plus time",
         1,
         "204001",
         false,
         {},
         0,
         0,
         [](EQimZstView& v) {
             // Set together with the plus time on the next line, as the row stands for a bond
             // repurchase that trades on after 15:00.
             v.m_zqlb = "ZQHG";
             // The extra half hour makes 270 minutes, or 6.75 sections of 40. 15:00 then ends on
             // section 6: 5 + 6 * 87.41 - 50 = 479.4. It stops at 529.4, short of the right icon
             // at 570, so it keeps its text although the icon is shown.
             v.m_custom->setM_bzqhg_plustime(1);
         },
         590.0F / 6.75F,
         {{"09:30", At(35), kKept},
          {"10:30", At(5 + 1.5 * 590 / 6.75 - 24), kCentre},
          {"11:30", At(5 + 3 * 590 / 6.75 - 31.5), kCentre},
          {"14:00", At(5 + 4.5 * 590 / 6.75 - 24), kCentre},
          {"15:00", At(5 + 6 * 590 / 6.75 - 50), kRight},
          {"", Hid, kKept},
          H,
          H},
         kAxisWidth,
         kRightIcon | kLeftIcon},
        {"101: 09:30-12:00, 13:00-16:00",
         31,
         "00700",
         false,
         {570, 720, 780, 960},
         2,
         330,
         nullptr,
         590.0F / 11,
         {{"09:30", At(5), kKept},
          {"10:30", C(2), kCentre},
          {"11:30", C(4), kKept},
          {"13:00", C(5), kKept},
          {"14:00", C(7), kCentre},
          {"15:00", C(9), kCentre},
          {"16:00", E(11), kRight},
          H}},
        // 340 wide: no 10:30 and 13:00; sections of 30 leave no room for 16:00.
        {"101, 340 wide",
         31,
         "00700",
         false,
         {570, 720, 780, 960},
         2,
         330,
         nullptr,
         30,
         {{"09:30", At(5), kKept},
          {"", C(2), kCentre},
          {"11:30", C(4), kKept},
          {"", C(5), kKept},
          {"14:00", C(7), kCentre},
          {"15:00", C(9), kCentre},
          {"", E(11), kRight},
          H},
         340},
        {"101, sections 37 wide",
         31,
         "00700",
         false,
         {570, 720, 780, 960},
         2,
         330,
         nullptr,
         37,
         {{"09:30", At(5), kKept},
          {"10:30", C(2), kCentre},
          {"11:30", C(4), kKept},
          {"13:00", C(5), kKept},
          {"14:00", C(7), kCentre},
          {"15:00", C(9), kCentre},
          {"", E(11), kRight},
          H},
         417},
        {"101, sections 38 wide",
         31,
         "00700",
         false,
         {570, 720, 780, 960},
         2,
         330,
         nullptr,
         38,
         {{"09:30", At(5), kKept},
          {"10:30", C(2), kCentre},
          {"11:30", C(4), kKept},
          {"13:00", C(5), kKept},
          {"14:00", C(7), kCentre},
          {"15:00", C(9), kCentre},
          {"16:00", E(11), kRight},
          H},
         428},
        // Night of 2.5 hours, 21:00-23:30: ten sections before 09:00.
        {"102 night to 23:30",
         28,
         "RB2605",
         false,
         {1260, 1410, 540, 615, 630, 690, 810, 900},
         4,
         375,
         nullptr,
         590.0F / 25,
         {{"21:00", At(5), kKept},
          {"22:00", C(4), kCentre},
          {"23:00", C(8), kKept},
          H,
          {"09:00", S(10), kLeft},
          {"10:00", C(14), kCentre},
          {"13:30", C(19), kCentre},
          {"14:30", C(23), kCentre}}},
        // To 23:00: the midnight labels only lose their texts.
        {"102 night to 23:00",
         28,
         "RB2605",
         false,
         {1260, 1380, 540, 615, 630, 690, 810, 900},
         4,
         345,
         nullptr,
         590.0F / 23,
         {{"21:00", At(5), kKept},
          {"22:00", C(4), kCentre},
          {"", Same, kKept},
          {"", Same, kKept},
          {"09:00", S(8), kLeft},
          {"10:00", C(12), kCentre},
          {"13:30", C(17), kCentre},
          {"14:30", C(21), kCentre}}},
        // Night of 5 hours, 21:00-02:00 (20 sections): 01:30 on 18, the day
        // from 20 on. 09:00 would overlap 01:30 at this width: hidden in
        // turn, its text set.
        {"102 night of 5 hours",
         30,
         "AU2612",
         false,
         {1260, 1560, 540, 615, 630, 690, 810, 900},
         4,
         525,
         nullptr,
         590.0F / 35,
         {{"21:00", At(5), kKept},
          {"23:00", C(8), kCentre},
          {"00:00", C(12), kKept},
          {"01:30", C(18), kKept},
          {"09:00", Hid, kKept},
          {"10:00", C(24), kCentre},
          {"13:30", C(29), kCentre},
          {"14:30", C(33), kCentre}}},
        // 21:00-02:30 (22 sections).
        {"102 night of 5.5 hours",
         30,
         "AU2612",
         false,
         {1260, 1590, 540, 615, 630, 690, 810, 900},
         4,
         555,
         nullptr,
         590.0F / 37,
         {{"21:00", At(5), kKept},
          {"23:00", C(8), kCentre},
          {"00:00", C(12), kKept},
          {"01:30", C(18), kKept},
          {"09:00", C(22), kKept},
          {"10:00", C(26), kCentre},
          {"13:30", C(31), kCentre},
          {"14:30", C(35), kCentre}}},
        // One entry: no closing time, so neither 23:30 nor 23:00, and no
        // night length: the day after the 4-hour night.
        {"102 night, table of one entry",
         28,
         "RB2605",
         false,
         {1260},
         1,
         360,
         nullptr,
         590.0F / 24,
         {{"21:00", At(5), kKept},
          {"23:00", C(8), kCentre},
          {"00:00", C(12), kKept},
          H,
          {"09:00", C(16), kKept},
          {"10:00", C(20), kCentre},
          {"13:30", C(25), kCentre},
          {"14:30", C(29), kCentre}}},
        // Day layout B reads the fifth entry, which four do not hold.
        {"102 market 28, four entries",
         28,
         "IF2612",
         false,
         {570, 690, 780, 900},
         2,
         240,
         nullptr,
         590.0F / 16,
         {{"09:30", At(5), kKept},
          {"10:00", E(4), kRight},
          {"13:00", C(5), kCentre},
          {"", C(9), kCentre},
          {"14:30", C(13), kCentre},
          H,
          H,
          H}},
        {"102 market 46, four entries",
         46,
         "CN2612",
         false,
         {570, 690, 780, 900},
         2,
         240,
         nullptr,
         590.0F / 16,
         {{"09:30", At(5), kKept},
          {"10:30", C(4), kCentre},
          {"13:00", C(8), kCentre},
          {"14:00", C(12), kCentre},
          {"", E(16), kCentre},
          H,
          H,
          H}},
        {"102 market 29, day then night",
         29,
         "SC2612",
         false,
         {540, 690, 810, 900, 1260, 1380},
         3,
         360,
         nullptr,
         590.0F / 24,
         {{"09:00", At(5), kKept},
          {"10:00", E(4), kRight},
          {"13:30", C(5), kCentre},
          {"21:00", C(9), kCentre},
          {"14:30", C(13), kCentre},
          H,
          H,
          H}},
        // Fewer than four entries and no night: the labels of before.
        {"102 market 28, three entries",
         28,
         "AB2612",
         false,
         {540, 615, 630},
         1,
         75,
         nullptr,
         590.0F / 5,
         {K, K, K, K, K, K, H, H}},
        {"102 market 47",
         47,
         "A2612",
         false,
         {570, 690, 780, 900},
         2,
         240,
         nullptr,
         590.0F / 16,
         {{"09:45", S(1), kKept},
          {"10:45", C(5), kCentre},
          {"13:00", C(8), kCentre},
          {"14:00", C(12), kCentre},
          {"15:00", E(16), kRight},
          H,
          H,
          H}},
        {"102 market 19, hourly",
         19,
         "X",
         true,
         {480, 1200},
         1,
         720,
         nullptr,
         590.0F / 12,
         {{"08:00", At(5), kKept},
          {"10:00", C(2), kCentre},
          {"12:00", C(4), kKept},
          {"14:00", C(6), kKept},
          {"16:00", C(8), kKept},
          {"18:00", C(10), kCentre},
          {kOld, Hid, kCentre},
          H}},
        {"102 market 50, half-hourly",
         50,
         "X",
         false,
         {480, 1200},
         1,
         720,
         nullptr,
         590.0F / 24,
         {{"08:00", At(5), kKept},
          {"10:00", C(4), kCentre},
          {"12:00", C(8), kKept},
          {"14:00", C(12), kKept},
          {"09:00", C(16), kKept},
          {"11:00", C(20), kCentre},
          {"15:30", C(25), kCentre},
          H}},
        {"102 market 3, four-hour",
         3,
         "X",
         false,
         {360, 1680},
         1,
         1320,
         nullptr,
         590.0F / 22,
         {{"06:00", At(5), kKept},
          {"10:00", C(4), kCentre},
          {"14:00", C(8), kKept},
          {"18:00", C(12), kKept},
          {"22:00", C(16), kKept},
          {"02:00", C(20), kCentre},
          {"04:00", C(22), kCentre},
          H}},
        {"102 market 14, four-hour",
         14,
         "X",
         true,
         {360, 1680},
         1,
         1320,
         nullptr,
         590.0F / 22,
         {{"06:00", At(5), kKept},
          {"10:00", C(4), kCentre},
          {"14:00", C(8), kKept},
          {"18:00", C(12), kKept},
          {"22:00", C(16), kKept},
          {"01:00", C(19), kCentre},
          {kOld, Hid, kCentre},
          H}},
        // A record with sessions and 0 trading minutes: no labels, the
        // market's own unit of 15-minute sections over one minute.
        {"102 market 19, 0 trading minutes",
         19,
         "X",
         true,
         {480, 1200},
         1,
         0,
         nullptr,
         590.0F * 15,
         {K, K, K, K, K, K, H, H}},
        {"104",
         10,
         "X",
         true,
         {480, 1920},
         1,
         1440,
         nullptr,
         590.0F / 24,
         {{"08:00", At(5), kKept},
          {"12:00", C(4), kCentre},
          {"16:00", C(8), kKept},
          {"20:00", C(12), kKept},
          {"00:00", C(16), kKept},
          {"04:00", C(20), kCentre},
          {kOld, Hid, kCentre},
          H}},
        {"104, 0 trading minutes",
         10,
         "X",
         true,
         {480, 1920},
         1,
         0,
         nullptr,
         kAsBefore,
         {K, K, K, K, K, K, H, H}},
        // 30-minute sections; 14:00 on 24 sections would end past the axis.
        {"103",
         74,
         "AAPL",
         false,
         {570, 960},
         1,
         720,
         nullptr,
         590.0F / 24,
         {{"09:30", At(5), kKept},
          {"11:30", C(4), kCentre},
          {"13:30", C(8), kKept},
          {"15:30", C(12), kKept},
          {"17:30", C(16), kCentre},
          {"19:30", C(20), kCentre},
          H,
          H}},
        {"105, code C11: the lunch hour after the second label",
         12,
         "C1101",
         true,
         {540, 1260},
         1,
         720,
         nullptr,
         590.0F / 24,
         {{"09:00", At(5), kKept},
          {"11:00", C(4), kCentre},
          {"14:00", C(8), kKept},
          {"16:00", C(12), kKept},
          {"18:00", C(16), kCentre},
          {"20:00", C(20), kCentre},
          H,
          H}},
        {"105, code C13: the lunch hour after the third label",
         12,
         "C1301",
         true,
         {540, 1260},
         1,
         720,
         nullptr,
         590.0F / 24,
         {{"09:00", At(5), kKept},
          {"11:00", C(4), kCentre},
          {"13:00", C(8), kKept},
          {"16:00", C(12), kKept},
          {"18:00", C(16), kCentre},
          {"20:00", At(5 + 20 * 590.0 / 24 - 52), kRight},
          H,
          H}},
        {"105, code B1: five sections to the fifth label",
         12,
         "B101",
         true,
         {540, 1260},
         1,
         720,
         nullptr,
         590.0F / 24,
         {{"09:00", At(5), kKept},
          {"11:00", C(4), kCentre},
          {"13:00", C(8), kKept},
          {"15:00", C(12), kKept},
          {"17:30", At(5 + 17 * 590.0 / 24 - 52), kRight},
          {"19:30", C(20), kCentre},
          H,
          H}},
        // Too narrow for 17 sections and 50: hidden, its old text off screen.
        {"105, code B1 on a narrow axis",
         12,
         "B101",
         true,
         {540, 1260},
         1,
         240,
         nullptr,
         590.0F / 16,
         {{"09:00", At(5), kKept},
          {"10:00", C(4), kCentre},
          {"11:00", C(8), kKept},
          {"12:00", C(12), kKept},
          {kOld, Hid, kRight},
          H,
          H,
          H}},
        // Day i under its day; 2024-02-30 passes the range test, 0 and the
        // month 13 do not.
        {"multi-day",
         30,
         "AU2612",
         false,
         {1260, 1590},
         4,
         555,
         [](EQimZstView& v) {
             v.m_bduorzst = true;
             // One day's width: 590 / 5 = 118. The days start at 5 + 118 * i, hence 123, 241, 359
             // and 477. The first would be at 5, but the left icon moves it to 35. The unit in
             // mySecWidth plays no part and stays as it was.
             v.perSecWidth = 118;
             // A date is cut into month and day: 20261210 becomes "12-10". A date that fails the
             // range test gives an empty text, but its label is still placed under its day.
             const int32_t dates[5] = {20261210, 20261211, 20240230, 0, 20241315};
             std::copy(dates, dates + 5, v.m_5zstans.ldate);
         },
         kAsBefore,
         {{"12-10", At(35), kLeft},
          {"12-11", At(123), kLeft},
          {"02-30", At(241), kLeft},
          {"", At(359), kLeft},
          {"", At(477), kLeft},
          H,
          H,
          H},
         kAxisWidth,
         kLeftIcon},
        // The axis off: texts go, label 107 and every frame stay.
        {"axis hidden",
         1,
         "600000",
         false,
         {},
         0,
         0,
         [](EQimZstView& v) { v.m_bshowTimeAxis = false; },
         kAsBefore,
         {{"", Same, kKept},
          {"", Same, kKept},
          {"", Same, kKept},
          {"", Same, kKept},
          {"", Same, kKept},
          {"", Same, kKept},
          {"", Same, kKept},
          K}},
    };
    // The vector is static, so the reference and those to its rows stay valid after the call. It
    // is const, so a test that wants a changed row has to copy it.
    return s_cases;
}

class ZstTimeAxisTest : public ZstViewTest {
protected:
    // Lay() and some rows write the broker flag and the plus time, so both are noted here before
    // any test body runs.
    void SetUp() override {
        ZstViewTest::SetUp();
        m_pCustom = ZstTestCore()->GetCustomSetting();
        m_nBroker = m_pCustom->bbrkfflag();
        m_nPlusTime = m_pCustom->m_bzqhg_plustime();
    }
    // Put back before the base TearDown, while the fixture is still fully set up.
    void TearDown() override {
        m_pCustom->setBbrkfflag(m_nBroker);
        m_pCustom->setM_bzqhg_plustime(m_nPlusTime);
        ZstViewTest::TearDown();
    }

    // A view of the case's market with the case's sessions, every label
    // holding the old state, then one pass.
    tk::TRef<EQimZstView> Lay(const AxisCase& k) {
        ZstViewParams params;
        params.fWidth = k.fViewWidth;
        params.fHeight = 400;
        tk::TRef<EQimZstView> pView = MakeView(params);
        EQimZstView& v = *pView;
        // The views hold a pointer to this one member, so laying out the next case changes the
        // sessions that an older view would see. Each test therefore finishes with one view before
        // it asks for another.
        sessions.boundaries = k.table;
        sessions.nSessions = k.nSessions;
        sessions.nDay = k.nDay;
        v.m_delegate = &sessions;
        v.m_bwpflag = k.bWp;
        EQimSinHqInfo quote;
        quote.setcode = k.nSetcode;
        quote.gpcode = k.code;
        v.currInfo = quote;
        // The axis measures are written straight into the view, replacing what MakeView() worked
        // out, so that W is exactly the view width less 10 in every row.
        v.viewWidth = static_cast<int32_t>(k.fViewWidth);
        v.m_nleftblank = static_cast<int32_t>(kBlank);
        v.m_nrightblank = static_cast<float>(kBlank);
        v.mySecWidth = kUnitBefore;
        // In a view 600 wide the right icon covers 570 to 590. The Shanghai 15:00 label spans 545
        // to 595 and so lies under it, which is why the row with both icons expects an empty text
        // there.
        Icon(v, v.m_plrview, (k.nIcons & kRightIcon) != 0, k.fViewWidth - 30);
        Icon(v, v.m_plrview2, (k.nIcons & kLeftIcon) != 0, kBlank);
        // Settings outlive a view, so a flag turned on by one row would reach the next if it were
        // not cleared here. This has to stand before the row's own set().
        v.m_custom->setBbrkfflag(0);
        v.m_custom->setM_bzqhg_plustime(0);
        if (k.set) k.set(v);
        for (int nTag : kTags) {
            NSLabelEx* p = TimeLabel(v, nTag);
            if (p == nullptr) continue;  // reported by the cases
            // Done last before the pass, so that nothing left over from building the view can pass
            // for its result. The frame is 50 by 13, and a row with Same expects exactly this
            // frame back.
            p->SetFrame(tk::CRect(kOldX, 0, 50, 13));
            p->setText(kOld);
            p->setAlignment(kOldAlign);
        }
        v.setTimeAxiesLabel();
        return pView;
    }

    // A switch icon 20 wide at x, shown or hidden (made where the skin has
    // none).
    static void Icon(EQimZstView& v, tk::TRef<QimNSImageView>& p, bool bShown, double x) {
        // The icon is handed over by reference, so one made here stays in the view's own member,
        // where the layout looks for it.
        if (!p) {
            p = tk::MakeRef<QimNSImageView>();
            v.AddSubview(p.get());
        }
        p->SetFrame(tk::CRect(x, 100, 20, 20));
        // A hidden icon keeps its frame and only becomes transparent. Rows without icons expect
        // 09:30 at 5 and not at 35, so the layout must go by what is visible and not by whether an
        // icon exists.
        p->SetAlpha(bShown ? 1.0F : 0.0F);
    }

    // Must outlive every view that Lay() returns, since they keep its address. The tests hold
    // those views in locals, which end before the fixture does.
    ZstFixedSessions sessions;

private:
    std::shared_ptr<CustomSetting> m_pCustom;
    int8_t m_nBroker = 0;
    int8_t m_nPlusTime = 0;
};

TEST_F(ZstTimeAxisTest, EveryMarketTypesLayout) {
    for (const AxisCase& k : AxisCases()) {
        SCOPED_TRACE(k.name);
        tk::TRef<EQimZstView> pView = Lay(k);
        EQimZstView& v = *pView;
        // Zero stands in for a missing unit. Rows without one therefore use only At, Hid and Same,
        // which need no unit.
        const double U = std::isnan(k.fUnit) ? 0 : k.fUnit;
        // The tolerance grows with the unit: about 0.1 for 98.33. The row with 0 trading minutes
        // needs this most, its unit being 590 * 15 = 8850.
        if (std::isnan(k.fUnit))
            EXPECT_EQ(v.mySecWidth, kUnitBefore);
        else
            EXPECT_NEAR(v.mySecWidth, k.fUnit, 1e-3 * std::max(1.0F, k.fUnit));
        for (size_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(kTags[i]);
            const Want& w = k.labels[i];
            NSLabelEx* p = TimeLabel(v, kTags[i]);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->text(), w.text);
            EXPECT_EQ(p->alignment(), w.align);
            const tk::CRect& r = p->Frame();
            switch (w.pos.kind) {
                // An empty frame has neither a place nor a size to check, so the rest of the loop
                // body is skipped.
                case Pos::kHidden:
                    EXPECT_EQ(r, tk::CRect());
                    continue;
                case Pos::kAsBefore:
                    // The whole frame is compared, so a pass that kept x but changed the height
                    // would fail here too.
                    EXPECT_EQ(r, tk::CRect(kOldX, 0, 50, 13));
                    continue;
                case Pos::kAt:
                    EXPECT_NEAR(r.origin.x, w.pos.v, 1e-3);
                    break;
                case Pos::kStart:
                    EXPECT_NEAR(r.origin.x, kBlank + w.pos.v * U, 1e-3);
                    break;
                case Pos::kCentred:
                    // The 25 is half of the usual width. The wider Shanghai midday label would not
                    // fit this formula, so its rows use kAt.
                    EXPECT_NEAR(r.origin.x, kBlank + w.pos.v * U - 25, 1e-3);
                    break;
                case Pos::kEnding:
                    EXPECT_NEAR(r.origin.x, kBlank + w.pos.v * U - 50, 1e-3);
                    break;
            }
            EXPECT_TRUE(std::isfinite(r.origin.x));
            EXPECT_EQ(r.size.height, v.m_fbotblank);
            // The Shanghai midday label is 66 wide to hold "11:30/13:00", and it has that width
            // even in the layouts that show only "11:30".
            EXPECT_EQ(r.size.width, kTags[i] == 102 && k.nSetcode == 1 ? 66 : 50);
        }
    }
}

// The paint pass runs the layout again whenever the unit has a fraction: a
// pass over an axis it laid out already changes no label and marks none
// for display, or every paint would ask for the next one.
TEST_F(ZstTimeAxisTest, ASecondPassChangesAndRedrawsNothing) {
    for (const AxisCase& k : AxisCases()) {
        SCOPED_TRACE(k.name);
        tk::TRef<EQimZstView> pView = Lay(k);
        EQimZstView& v = *pView;
        // Taken after the first pass, so the comparison is between two results of the layout and
        // not with the old state that Lay() puts in.
        std::vector<std::pair<tk::CRect, std::string>> before;
        for (int nTag : kTags) {
            NSLabelEx* p = TimeLabel(v, nTag);
            ASSERT_NE(p, nullptr);
            before.emplace_back(p->Frame(), p->text());
            // The first pass may have marked the label. Clearing the mark here means that one
            // found later can only come from the second pass.
            p->SetNeedsDisplay(false);
        }
        v.setTimeAxiesLabel();
        for (size_t i = 0; i < 8; ++i) {
            NSLabelEx* p = TimeLabel(v, kTags[i]);
            // Checked besides the values, because an unchanged frame and text alone would not
            // reveal a needless request to draw.
            EXPECT_FALSE(p->NeedsDisplay()) << kTags[i];
            // A shift must not add up: a first label that the left icon moved to 35 has to be at
            // 35 again. The same holds for labels hidden for lack of room, which must not come and
            // go from pass to pass.
            EXPECT_EQ(p->Frame(), before[i].first) << kTags[i];
            EXPECT_EQ(p->text(), before[i].second) << kTags[i];
        }
    }
}

// The axis top follows the pane that ends the layout's chart; every label
// placed stands there, as high as the bottom blank.
TEST_F(ZstTimeAxisTest, AxisTopOfEachLayout) {
    struct Case {
        const char* name;
        bool bBrkf, bDyna, bSmall, bVert, bBrokerSetting;
        // Worked out from the view after the resize, so the expected top uses the pane heights of
        // that layout and no fixed numbers.
        float (*top)(EQimZstView&);
    };
    // Most tops are cut to whole points: a pane bottom of 300.6 plus 0.5 gives 301. The last row
    // counts from the other end, so that the axis, one bottom blank high, ends exactly at the
    // view's lower edge.
    const Case cases[] = {
        {"plain", false, false, false, false, false,
         [](EQimZstView& v) { return std::trunc(v.perSecHeight * 6 + 2 * v.titleHeight); }},
        {"BrKf", true, true, false, false, false,
         [](EQimZstView& v) { return std::trunc(v.GetZbBottom() + 0.5F); }},
        {"BrKf reduced", true, false, false, false, false,
         [](EQimZstView& v) { return std::trunc(v.perSecHeight * 6 + 9.5F); }},
        {"small", true, true, true, false, false,
         [](EQimZstView& v) { return std::trunc(v.GetZbBottom() - 2.0F); }},
        {"vertical", true, true, false, true, false,
         [](EQimZstView& v) { return std::trunc(v.GetZtZbBottom() + 0.5F); }},
        {"vertical, broker setting", true, true, false, true, true,
         [](EQimZstView& v) { return static_cast<float>(v.viewHeight) - v.m_fbotblank; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the plain Shanghai day, whose first five labels are all placed, so each layout
        // has visible labels to measure.
        AxisCase k = AxisCases().front();
        k.set = nullptr;
        tk::TRef<EQimZstView> pView = Lay(k);
        EQimZstView& v = *pView;
        // The modes come after Lay(), which resets the broker setting and has already run a pass
        // in the default layout.
        v.m_bbrkfmode = c.bBrkf;
        v.m_bdynaMode = c.bDyna;
        v.m_bsmallxcmode = c.bSmall;
        v.m_bqimvertmode = c.bVert;
        v.m_custom->setBbrkfflag(c.bBrokerSetting ? 1 : 0);
        // The panes have to be worked out again for the new modes before the axis can follow them;
        // the pass after it then places the labels.
        v.OnReSize();
        v.setTimeAxiesLabel();
        const float fTop = c.top(v);
        // The other three labels are hidden on a Shanghai day and have an empty frame, so they
        // have no top to compare.
        for (int nTag : {108, 110, 102, 103, 104}) {
            NSLabelEx* p = TimeLabel(v, nTag);
            ASSERT_NE(p, nullptr) << nTag;
            const tk::CRect& r = p->Frame();
            EXPECT_EQ(r.origin.y, fTop) << nTag;
            EXPECT_EQ(r.size.height, v.m_fbotblank) << nTag;
        }
    }
}

// The fixtures through the view's intake, with the container answering
// from the fixture trading-time table: the texts of the shown labels from
// left to right.
TEST_F(ZstTimeAxisTest, FixturesThroughTheIntake) {
    struct Case {
        const char* name;
        const char* fixture;
        // Every feed sets its mode flags before it calls the intake, so that the layout this
        // triggers already knows the mode.
        void (*feed)(EQimZstView&, const ZstFixture&);
        std::vector<std::string> texts;
    };
    // The feed shared by the rows that need no extra flag. It captures nothing, so it converts to
    // the function pointer in Case.
    const auto live = [](EQimZstView& v, const ZstFixture& f) {
        v.showMinute2(f.Minutes(), &f.quote);
    };
    const Case cases[] = {
        // The stock page's layout: neither vertical nor horizontal.
        {"Shanghai, plain layout",
         "sh_day.txt",
         live,
         {"09:30", "10:30", "11:30", "14:00", "15:00"}},
        {"Shanghai, vertical layout",
         "sh_day.txt",
         [](EQimZstView& v, const ZstFixture& f) {
             v.m_bqimvertmode = true;
             v.showMinute2(f.Minutes(), &f.quote);
         },
         {"09:30", "10:30", "11:30/13:00", "14:00", "15:00"}},
        {"Shanghai, horizontal layout",
         "sh_day.txt",
         [](EQimZstView& v, const ZstFixture& f) {
             // The horizontal layout joins the midday times just as the vertical one does; only
             // the plain layout shows "11:30" alone.
             v.m_bheriflag = true;
             v.showMinute2(f.Minutes(), &f.quote);
         },
         {"09:30", "10:30", "11:30/13:00", "14:00", "15:00"}},
        {"night-session gold",
         "futures_night.txt",
         live,
         {"21:00", "23:00", "00:00", "01:30", "09:00", "10:00", "13:30", "14:30"}},
        {"Hong Kong",
         "hk_delay.txt",
         live,
         {"09:30", "10:30", "11:30", "13:00", "14:00", "15:00", "16:00"}},
        {"a past day",
         "history_day.txt",
         [](EQimZstView& v, const ZstFixture& f) {
             // A past day goes through an intake of its own that also takes the date, but its axis
             // has the same texts as the live plain layout.
             v.m_bhisflag = true;
             v.showHisMinute2(f.Minutes(), &f.quote, f.Date());
         },
         {"09:30", "10:30", "11:30", "14:00", "15:00"}},
        {"five days",
         "five_days.txt",
         [](EQimZstView& v, const ZstFixture& f) {
             v.m_bduorzst = true;
             mp_5zst_ans info;
             info.setcode = 1;
             // The loop below reads f.days[4] first, so the fixture has to hold at least five
             // days. Turning the order round puts 12-10 under the leftmost day and 12-16 under the
             // rightmost.
             info.num = 5;
             // Oldest day first; the file has the newest first.
             for (size_t i = 0; i < 5; ++i)
                 info.ldate[i] = f.days[4 - i].nDate;
             v.show5Minute(f.Minutes(), info, &f.quote);
         },
         {"12-10", "12-11", "12-14", "12-15", "12-16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each fixture, since the mode flags set by one feed would otherwise still
        // hold for the next.
        tk::TRef<EQimZstView> pView = MakeView();
        EQimZstView& v = *pView;
        const ZstFixture f = LoadZstFixture(c.fixture);
        // Stops before the feed when the file gave no days, as there would be nothing to lay out.
        ASSERT_FALSE(f.days.empty());
        c.feed(v, f);
        std::vector<std::pair<double, std::string>> shown;
        for (int nTag : kTags) {
            NSLabelEx* p = TimeLabel(v, nTag);
            ASSERT_NE(p, nullptr) << nTag;
            // Both tests are needed: a hidden label can still hold a text, and a placed label can
            // have an empty one.
            if (p->Frame().size.width > 0 && !p->text().empty())
                shown.emplace_back(p->Frame().origin.x, p->text());
        }
        // Pairs sort by x first, so the texts come out as a reader sees them. Two labels that had
        // changed places would show up as a wrong order, which reading them by tag would not
        // reveal.
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> texts;
        for (const auto& s : shown)
            texts.push_back(s.second);
        EXPECT_EQ(texts, c.texts);
    }
}

// The gold future's night runs 21:00-02:30 and its day 09:00-10:15,
// 10:30-11:30, 13:30-15:00: each label is centred on the trading minute of
// its own time, 15 minutes a section.
TEST_F(ZstTimeAxisTest, NightLabelsStandOnTheirTimes) {
    tk::TRef<EQimZstView> pView = MakeView();
    EQimZstView& v = *pView;
    const ZstFixture f = LoadZstFixture("futures_night.txt");
    v.showMinute2(f.Minutes(), &f.quote);
    const float L = static_cast<float>(v.m_nleftblank);
    // The integers are subtracted before the float blank, and the result is the width between the
    // two blanks.
    const float W = static_cast<float>(v.viewWidth - v.m_nleftblank) - v.m_nrightblank;
    // The night has 330 trading minutes and the day 75 + 60 + 90 = 225, together 555, or 37
    // sections of 15.
    const float U = W / (555.0F / 15);
    EXPECT_NEAR(v.mySecWidth, U, 1e-4);
    ASSERT_NE(TimeLabel(v, 108), nullptr);
    // The first label is checked apart because it starts at the left blank instead of being
    // centred on its time; centred, half of it would lie outside the axis.
    EXPECT_NEAR(TimeLabel(v, 108)->Frame().origin.x, L, 1e-4);
    const struct {
        int nTag;
        const char* text;
        // Breaks do not count. 13:30 comes after the 330 minutes of the night and 75 + 60 of the
        // morning, so it is at 465, or section 31; 14:30 follows 60 minutes later at 525, section
        // 35.
        int nTradedBefore;  // trading minutes from 21:00
    } marks[] = {
        {110, "23:00", 120}, {102, "00:00", 180}, {103, "01:30", 270}, {104, "09:00", 330},
        {105, "10:00", 390}, {106, "13:30", 465}, {107, "14:30", 525},
    };
    for (const auto& m : marks) {
        SCOPED_TRACE(m.text);
        const NSLabelEx* p = TimeLabel(v, m.nTag);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->text(), m.text);
        const tk::CRect& r = p->Frame();
        // Compares the label's middle, taken from its own width, so the check holds whatever width
        // the layout gives. 23:00 has to stand 120 / 15 = 8 sections from the left blank.
        EXPECT_NEAR(r.origin.x + r.size.width / 2, L + U * m.nTradedBefore / 15, 1e-3);
    }
}

}  // namespace
