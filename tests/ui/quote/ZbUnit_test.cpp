/*
 * Checks zb_Unit, whose drawing getters address its records by line, counted from 1. The first
 * test walks a table of cases, giving each a new unit that one function fills and another reads
 * back. Two rules run through the cases: a refused value leaves a filler at the end, and a getter
 * asked for a missing or different record answers a default or the marker. The later tests check
 * that Clear leaves nothing behind, and that WidenByLines finds in one pass the range the separate
 * scans give.
 */
#include "ui/quote/ZbUnit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "formula/FormulaTypes.h"

namespace {

const float kMarker = FmlInvalidValue();
const float kNaN = std::nanf("");

// Compares bits instead of values, so the answer does not hang on how floats compare: a NaN, for
// one, is unequal even to itself.
bool IsMarker(float f) {
    return std::bit_cast<uint32_t>(f) == kFmlInvalidBits;
}

// Both functions are plain pointers, so the lambdas in the table can capture nothing and the unit
// is all that passes from fill to check. The const reference keeps a check from changing what it
// reads.
struct UnitCase {
    const char* pszName;
    void (*pfnFill)(zb_Unit&);
    void (*pfnCheck)(const zb_Unit&);
};

void FiveLines(zb_Unit& u) {
    for (int n = 1; n <= 5; ++n)
        u.SetFloatValue(n, static_cast<float>(n));
}

const UnitCase kCases[] = {
    {"a later line first gets fillers before it", [](zb_Unit& u) { u.SetFloatValue(3, 7.f); },
     [](const zb_Unit& u) {
         ASSERT_EQ(u.zbarr().size(), 3u);
         EXPECT_EQ(u.GetZbType(1), kZbFiller);
         EXPECT_EQ(u.GetZbType(2), kZbFiller);
         EXPECT_EQ(u.GetZbType(3), 0);
         EXPECT_EQ(u.GetValue(3), 7.f);
         EXPECT_TRUE(IsMarker(u.GetValue(1)));
     }},
    {"a line set again is replaced",
     [](zb_Unit& u) {
         FiveLines(u);
         u.SetIconValue(2, 9.f, 1.f, 4);
     },
     [](const zb_Unit& u) {
         ASSERT_EQ(u.zbarr().size(), 5u);
         EXPECT_EQ(u.GetZbType(2), 3);
         EXPECT_EQ(u.GetIconValue(2), 9.f);
         EXPECT_TRUE(u.GetIconValue_has(2));
         EXPECT_EQ(u.GetIconValue_type(2), 4);
     }},
    {"an invalid value appends a filler and replaces nothing",
     [](zb_Unit& u) {
         FiveLines(u);
         u.SetFloatValue(2, kMarker);
     },
     [](const zb_Unit& u) {
         ASSERT_EQ(u.zbarr().size(), 6u);
         EXPECT_EQ(u.GetValue(2), 2.f);
         EXPECT_EQ(u.GetZbType(6), kZbFiller);
     }},
    {"NaN, the marker and line 0 each append one filler",
     [](zb_Unit& u) {
         u.SetFloatValue(1, kNaN);
         u.SetFloatValue(1, kMarker);
         u.SetFloatValue(0, 5.f);
     },
     [](const zb_Unit& u) {
         ASSERT_EQ(u.zbarr().size(), 3u);
         for (int n = 1; n <= 3; ++n)
             EXPECT_EQ(u.GetZbType(n), kZbFiller);
         EXPECT_EQ(u.GetZbType2(3), -1);
     }},
    {"a candle with an invalid high keeps it",
     [](zb_Unit& u) { u.SetKValue(1, kMarker, 2.f, 1.f, 3.f); },
     [](const zb_Unit& u) {
         EXPECT_TRUE(IsMarker(u.GetKValue_high(1)));
         EXPECT_EQ(u.GetKValue_close(1), 3.f);
         EXPECT_TRUE(IsMarker(u.GetValue_Max(1)));
         EXPECT_EQ(u.GetValue_Min(1), 1.f);
     }},
    {"a secondary value is read but never scaled", [](zb_Unit& u) { u.SetFloatValue2(1, 8.f); },
     [](const zb_Unit& u) {
         EXPECT_EQ(u.GetValue(1), 8.f);
         EXPECT_EQ(u.GetZbType(1), kZbSecondary);
         EXPECT_TRUE(IsMarker(u.GetValue_Max(1)));
         EXPECT_TRUE(IsMarker(u.GetMaxValue(1)));
     }},
    {"band indexes",
     [](zb_Unit& u) { EXPECT_TRUE(u.SetBandValue(1, 1.f, 0xFF0000u, 2.f, 0xFFFFFFFFu, 3.f, 4.f)); },
     [](const zb_Unit& u) {
         EXPECT_EQ(u.GetBandValue(1, 0), 1.f);
         EXPECT_EQ(u.GetBandValue(1, 1), 2.f);
         EXPECT_EQ(u.GetBandValue(1, 2), 3.f);
         EXPECT_EQ(u.GetBandValue(1, 3), 4.f);
         // Indexes outside 0 to 3 fall back on the first value, here 1, rather than on the marker.
         EXPECT_EQ(u.GetBandValue(1, 4), 1.f);
         EXPECT_EQ(u.GetBandValue(1, -1), 1.f);
         EXPECT_EQ(u.GetBandColor(1, 0), 0xFF0000u);
         EXPECT_EQ(u.GetBandColor(1, 7), 0xFFFFFFFFu);  // exact, unsigned
         EXPECT_EQ(u.GetValue_Max(1), 4.f);
         EXPECT_EQ(u.GetValue_Min(1), 1.f);
     }},
    {"a band of invalid values is refused",
     [](zb_Unit& u) { EXPECT_FALSE(u.SetBandValue(1, kMarker, 1, kNaN, 2, kMarker, kNaN)); },
     [](const zb_Unit& u) { EXPECT_EQ(u.GetZbType(1), kZbFiller); }},
    {"a stick without its line scales nothing",
     [](zb_Unit& u) {
         // The 0 says that the stick has no line, so its 9 and -9 stay out of the range although
         // they can still be read. The second stick has one and counts.
         u.SetStickValue(1, 9.f, -9.f, 0.f, 1, 2.f);
         u.SetStickValue(2, 4.f, kMarker, 1.f, 0, 2.f);
     },
     [](const zb_Unit& u) {
         EXPECT_TRUE(IsMarker(u.GetValue_Max(1)));
         EXPECT_EQ(u.GetStickValue_up(1), 9.f);
         EXPECT_EQ(u.GetStickValue_emptype(1), 1);
         EXPECT_FALSE(u.GetStickValue_has(1));
         EXPECT_EQ(u.GetValue_Min(2), 4.f);  // the invalid end is ignored
         EXPECT_EQ(u.GetMaxValue(2), 4.f);
         EXPECT_EQ(u.GetMinValue(2), 4.f);
     }},
    {"5.0, marker, 3.0",
     [](zb_Unit& u) {
         u.SetFloatValue(1, 5.f);
         u.SetFloatValue(2, kMarker);
         u.SetFloatValue(3, 3.f);
     },
     [](const zb_Unit& u) {
         EXPECT_EQ(u.GetMaxValue(3), 5.f);
         EXPECT_EQ(u.GetMinValue(3), 3.f);
         // A line past the end means all lines held; a line below 1 means none, and the answer is
         // the marker.
         EXPECT_EQ(u.GetMaxValue(99), 5.f);
         EXPECT_TRUE(IsMarker(u.GetMaxValue(0)));
         EXPECT_TRUE(IsMarker(u.GetMinValue(-1)));
     }},
    {"all invalid",
     [](zb_Unit& u) {
         u.SetFloatValue(1, kNaN);
         // This record and the next carry ordinary numbers, but neither kind takes part in the
         // range, so the result is the marker as if nothing were set.
         u.SetGbkValue(2, 1.f, "", 1, 2, 3, 4);
         u.SetRectRelValue(3, 1, 2, 3, 4, 5);
     },
     [](const zb_Unit& u) {
         EXPECT_TRUE(IsMarker(u.GetMaxValue(3)));
         EXPECT_TRUE(IsMarker(u.GetMinValue(3)));
     }},
    {"the GBK record is stored whatever its values",
     [](zb_Unit& u) {
         u.SetGbkValue(1, kNaN, "\xD6\xD0", 0x00FFFFFFu, 0xFFFFFFFFu, 2, 3);
         u.SetGbkValue(0, 1.f, "x", 1, 1, 1, 1);
     },
     [](const zb_Unit& u) {
         ASSERT_EQ(u.zbarr().size(), 2u);
         EXPECT_EQ(u.GetZbType(1), 10);
         EXPECT_TRUE(std::isnan(u.GetGBK_HasText(1)));
         EXPECT_EQ(u.GetGBK_Text(1), "\xD6\xD0");
         EXPECT_EQ(u.GetGBK_Color1(1), 0x00FFFFFFu);
         // Through a float: 2^32 does not fit, the largest value does.
         EXPECT_EQ(u.GetGBK_Color2(1), 0xFFFFFFFFu);
         EXPECT_EQ(u.GetGBK_BmpType(1), 3u);
         EXPECT_EQ(u.GetZbType(2), kZbFiller);
     }},
    {"texts, numbers and fixed positions",
     [](zb_Unit& u) {
         u.SetTextValue(1, 1.f, 1.f, "");
         u.SetNumberValue(2, 2.f, 0.f, 42.f);
         u.SetTextValue_Fix(3, kMarker, 1.f, "fix", 7.f, 8.f);
         u.SetNumberValue_Fix(4, kMarker, 5.f, 6.f, kMarker, kMarker);
     },
     [](const zb_Unit& u) {
         EXPECT_EQ(u.GetTextString(1), "");
         EXPECT_TRUE(u.GetTextValue_has(1));
         EXPECT_EQ(u.GetNum(2), 42.f);
         EXPECT_FALSE(u.GetNumValue_has(2));
         EXPECT_EQ(u.GetTextString_Fix(3), "fix");
         EXPECT_EQ(u.GetTextValue_Fix(3, 2), 7.f);
         EXPECT_EQ(u.GetTextValue_Fix(3, 3), 8.f);
         EXPECT_EQ(u.GetTextValue_Fix(3, 0), 0.f);
         EXPECT_EQ(u.GetNum_Fix(4), 6.f);
         EXPECT_FALSE(u.GetNumValue_has_Fix(4));
         // Fixed positions do not scale.
         EXPECT_TRUE(IsMarker(u.GetValue_Max(3)));
         EXPECT_TRUE(IsMarker(u.GetValue_Min(4)));
         EXPECT_EQ(u.GetMaxValue(4), 2.f);
         EXPECT_EQ(u.GetMinValue(4), 1.f);
         // A getter of another kind answers its default.
         EXPECT_EQ(u.GetTextString(3), "");
         EXPECT_EQ(u.GetNum(1), 0.f);
     }},
    {"buy/sell marks keep the caller's type",
     [](zb_Unit& u) {
         u.SetBuySellValue(1, 1.f, 6.5f, 13);
         u.SetBuySellValue(2, 1.f, 7.5f, 1);
     },
     [](const zb_Unit& u) {
         EXPECT_EQ(u.GetBuySellType(1), 13);
         EXPECT_TRUE(u.GetBuySell_has(1));
         EXPECT_EQ(u.GetBuySellValue(1), 6.5f);
         EXPECT_EQ(u.GetValue_Max(1), 6.5f);
         // Kind 1 with the mark's short layout is no candle.
         EXPECT_EQ(u.GetBuySellType(2), 1);
         // The stored 7.5 is reachable neither as a candle nor as a mark, because type 1 lies
         // outside the mark range; both getters answer 0.
         EXPECT_EQ(u.GetKValue_high(2), 0.f);
         EXPECT_EQ(u.GetBuySellValue(2), 0.f);
         EXPECT_TRUE(IsMarker(u.GetValue_Max(2)));
         EXPECT_TRUE(zb_Unit::IsBuySellType(12) && zb_Unit::IsBuySellType(19));
         EXPECT_FALSE(zb_Unit::IsBuySellType(11) || zb_Unit::IsBuySellType(20));
     }},
    {"a slope line stores has-line first",
     [](zb_Unit& u) { u.SetSLValue(1, 0.5f, 1.f, 10.f, -1.f); },
     [](const zb_Unit& u) {
         EXPECT_EQ(u.GetSL_Slope(1), 0.5f);
         EXPECT_EQ(u.GetSL_Len(1), 10.f);
         EXPECT_EQ(u.GetSL_Direct(1), -1.f);
         EXPECT_TRUE(u.GetSL_has(1));
         EXPECT_EQ(u.GetValue_Max(1), 1.f);  // scaled by its has-line element
     }},
    {"types over lines",
     [](zb_Unit& u) {
         u.SetFloatValue(2, kNaN);  // a filler at line 1
         u.SetRectRelValue(2, 1, 2, 3, 4, 0xABCDEF01u);
     },
     [](const zb_Unit& u) {
         EXPECT_EQ(u.GetZbType(0), -1);
         EXPECT_EQ(u.GetZbType(3), -1);
         EXPECT_EQ(u.GetZbType2(1), -1);
         EXPECT_EQ(u.GetZbType2(2), 11);
         // Index 4 reaches the last of the numbers. Index 5 answers 0 although a color is stored,
         // as the color is read through its own getter.
         EXPECT_EQ(u.GetRectRelValue(2, 4), 4u);
         EXPECT_EQ(u.GetRectRelValue(2, 5), 0u);
         EXPECT_EQ(u.GetRectRelColor(2), 0xABCDEF01u);
     }},
    {"chip pairs",
     [](zb_Unit& u) {
         u.SetChipValue(10.5f, 1e6f);
         // A float has 24 bits of precision, so 16777217 is rounded to 16777216 before the call.
         // The check therefore casts the same float instead of writing the number out.
         u.SetChipValue(10.6f, 16777217.f);
     },
     [](const zb_Unit& u) {
         ASSERT_EQ(u.zbarr().size(), 2u);
         EXPECT_TRUE(u.zbarr()[0].IsChip());
         EXPECT_EQ(u.zbarr()[0].ChipPrice(), 10.5f);
         EXPECT_EQ(u.zbarr()[0].ChipVolume(), 1e6);
         EXPECT_EQ(u.zbarr()[1].ChipVolume(), static_cast<double>(16777217.f));
         // A pair is no drawing record.
         EXPECT_EQ(u.GetZbType(1), 0);
         EXPECT_EQ(u.GetZbType2(2), 0);
         EXPECT_EQ(u.GetBuySellType(1), -1);
         EXPECT_TRUE(IsMarker(u.GetValue(1)));
         EXPECT_TRUE(IsMarker(u.GetMaxValue(2)));
     }},
};

TEST(zb_Unit, EdgeCases) {
    for (const UnitCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        zb_Unit unit;
        c.pfnFill(unit);
        c.pfnCheck(unit);
    }
}

}  // namespace

TEST(ZbUnit, ClearedIsAsNew) {
    zb_Unit u;
    u.SetTextValue(2, 1.5F, 1, "up");
    u.SetFloatValue(1, 3);
    // macd_DIF is a field beside the records, so emptying the lines alone would not reset it.
    u.macd_DIF = 4;
    u.Clear();
    EXPECT_TRUE(u.zbarr().empty());
    EXPECT_EQ(u.GetZbType(1), -1);
    EXPECT_EQ(u.macd_DIF, 0);
    // Refilled, it holds only the new lines and texts.
    u.SetTextValue(1, 2.5F, 1, "down");
    EXPECT_EQ(u.zbarr().size(), 1u);
    EXPECT_EQ(u.GetTextString(1), "down");
}

// The pane scan's one walk answers what GetZbType2, GetMaxValue and
// GetMinValue answer together, with units of every length (past the lines
// a unit holds in itself too) and after copies.
TEST(ZbUnit, OneWalkMatchesTheScans) {
    zb_Unit u;
    // Twelve lines in all: 2, 8 and 11 are fillers, and the others mix kinds that count in the
    // range with one that does not.
    u.SetFloatValue(1, 5);
    u.SetFloatValue(2, kNaN);  // a filler
    u.SetKValue(3, 9, 7, 2, 8);
    u.SetStickValue(4, 11, -3, 1, 0, 1);
    u.SetBandValue(5, 1, 0, 12, 0, kMarker, -4);
    u.SetFloatValue2(6, 100);  // not scaled
    u.SetBuySellValue(7, 1, 13, 12);
    u.SetFloatValue(9, -7);  // a filler at line 8
    u.SetIconValue(10, 20, 1, 2);
    u.SetFloatValue(12, 0.5F);
    ASSERT_EQ(u.zbarr().size(), 12u);
    zb_Unit fillers;
    fillers.SetFloatValue(1, kNaN);
    fillers.SetFloatValue(2, kNaN);
    const zb_Unit copy = u;
    for (const zb_Unit* p :
         {static_cast<const zb_Unit*>(&u), &copy, static_cast<const zb_Unit*>(&fillers)}) {
        for (int32_t n = -1; n <= 14; ++n) {
            float fMax = kMarker, fMin = kMarker;
            p->WidenByLines(n, fMax, fMin);
            float fWantMax = kMarker, fWantMin = kMarker;
            // The separate scans are asked only when some line up to n has a type; otherwise the
            // range must be left as it was, at the marker.
            if (p->GetZbType2(n) != -1) {
                fWantMax = p->GetMaxValue(n);
                fWantMin = p->GetMinValue(n);
            }
            EXPECT_EQ(std::bit_cast<uint32_t>(fMax), std::bit_cast<uint32_t>(fWantMax)) << n;
            EXPECT_EQ(std::bit_cast<uint32_t>(fMin), std::bit_cast<uint32_t>(fWantMin)) << n;
        }
    }
    float fMax = kMarker, fMin = kMarker;
    u.WidenByLines(12, fMax, fMin);
    EXPECT_EQ(fMax, 20);
    EXPECT_EQ(fMin, -7);
    // A range already set is only widened.
    fMax = 50;
    fMin = -1;
    u.WidenByLines(3, fMax, fMin);
    EXPECT_EQ(fMax, 50);
    EXPECT_EQ(fMin, -1);
    // The copy reads the same records, the texts included.
    EXPECT_EQ(copy.GetKValue_close(3), 8);
    EXPECT_EQ(copy.GetSL_has(12), false);
    EXPECT_EQ(copy.GetBuySellType(7), 12);
    // Emptied and refilled, a long unit is as new.
    u.Clear();
    u.SetFloatValue(2, 3);
    float fMax2 = kMarker, fMin2 = kMarker;
    u.WidenByLines(2, fMax2, fMin2);
    EXPECT_EQ(fMax2, 3);
    EXPECT_EQ(u.GetZbType(1), -1);
    EXPECT_EQ(u.zbarr().size(), 2u);
}
