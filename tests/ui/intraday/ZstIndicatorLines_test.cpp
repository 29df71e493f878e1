// The line queries the drawing and the legends ask: which kinds are marks,
// which lines have no legend, the first line with one, and a line's colour
// (its own, else the indicator palette, repeating past its end). Formula
// records here are the engine's structure filled by hand, so that names
// without a terminator and bytes that are not GB18030 can be given.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/intraday/ZstIndicatorCalcFixture.h"
#include "ui/config/EQimGetData.h"

namespace {

tag_INDEXINFO Formula(const std::vector<const char*>& names) {
    tag_INDEXINFO f{};
    std::strcpy(f.acCode, "T");
    f.nLineNum = static_cast<uint8_t>(names.size());
    for (size_t p = 0; p < names.size(); ++p) {
        std::strncpy(f.aLine[p].acName, names[p], sizeof(f.aLine[p].acName));
        f.aLine[p].nLineColor = -1;
        f.aLine[p].nLineThick = 1;
    }
    return f;
}

}  // namespace

TEST_F(ZstCalcTest, LinesWithoutALegend) {
    struct Kind {
        int32_t nKind;
        const char* pszName;
        bool bNoLine;
    };
    const Kind kinds[] = {
        {20, "ABCD", false},   {5, "A", true},  {0, "ABCDEFGH", true}, {255, "ABC", false},
        {0, "", true},         {12, "B", true}, {19, "S", true},       {0, "分时线均价", false},
        {0, "ABCDEFG", false},
    };
    for (const Kind& k : kinds)
        EXPECT_EQ(view->IsNoLineType(k.nKind, k.pszName), k.bNoLine) << k.nKind << " " << k.pszName;
    for (int32_t n = 0; n < 25; ++n)
        EXPECT_EQ(view->IsBuySellType(n), n >= 12 && n <= 19) << n;

    // Line 1 a mark, line 2 no name, line 3 a name of 16 bytes with no
    // terminator, line 4 bytes that are no GB18030 (two characters), line 5
    // a plain line.
    tag_INDEXINFO f = Formula({"MARK", "", "", "\xFF\xFF\x81", "DIF"});
    std::memset(f.aLine[2].acName, 'N', sizeof(f.aLine[2].acName));
    zb_Unit u;
    u.SetBuySellValue(1, 1, 10, 13);
    for (int32_t n = 2; n <= 5; ++n)
        u.SetFloatValue(n, 1.5F);
    EXPECT_EQ(view->GetFirstLineIndex(&f, 0, &u), 3);
    EXPECT_EQ(view->GetFirstLineIndex(&f, 4, &u), 4);
    EXPECT_EQ(view->GetFirstLineIndex(&f, 5, &u), 6);  // from the count: count + 1
    EXPECT_EQ(view->GetFirstLineIndex(&f, -3, &u), 3);
    EXPECT_EQ(view->GetFirstLineIndex(&f, 0, nullptr), 6);
}

TEST_F(ZstCalcTest, LineColoursOwnOrFromThePalette) {
    const auto palette = view->eGetData->colorcfg().HQ_ZBCOLOR;
    ASSERT_EQ(palette.size(), 6u);
    tag_INDEXINFO f = Formula({"A", "B", "C", "D", "E", "F", "G", "H", "I"});
    f.aLine[0].nLineColor = 0x0000FF;  // own colours
    f.aLine[1].nLineColor = 0x00FF00;
    f.aLine[4].nLineColor = 0x123456;
    f.aLine[4].nLineThick = 0;           // thickness 0: no own colour
    f.aLine[5].nLineColor = 0x7F000000;  // no packed colour
    struct Line {
        int32_t n;
        tk::CColor colour;
    };
    const Line lines[] = {
        {0, EQimGetData::GetNSColor2(0x0000FF)},  {1, EQimGetData::GetNSColor2(0x00FF00)},
        {2, EQimGetData::GetNSColor(palette[0])}, {3, EQimGetData::GetNSColor(palette[1])},
        {4, EQimGetData::GetNSColor(palette[2])}, {5, EQimGetData::GetNSColor(palette[3])},
        {6, EQimGetData::GetNSColor(palette[4])}, {7, EQimGetData::GetNSColor(palette[5])},
        {8, EQimGetData::GetNSColor(palette[0])},  // past the palette's end: around again
    };
    for (const Line& l : lines) {
        const std::optional<tk::CColor> c = view->GetLineColor(&f, l.n);
        ASSERT_TRUE(c) << l.n;
        EXPECT_EQ(*c, l.colour) << l.n;
    }
    EXPECT_EQ(view->GetLineColor(nullptr, 0), tk::CColor::Clear());
    tag_INDEXINFO empty = Formula({});
    EXPECT_FALSE(view->GetLineColor(&empty, 0));
    // Without a colour store: the zero entry.
    view->eGetData.reset();
    EXPECT_EQ(view->GetLineColor(&f, 2), EQimGetData::GetNSColor(_EQIMCOLORREF{}));
}
