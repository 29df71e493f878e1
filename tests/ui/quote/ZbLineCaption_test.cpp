// The legends' line rule both chart views share: which output lines of an
// indicator get a caption value at a bar, and the walk over them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formula/FormulaTypes.h"
#include "ui/quote/ZbUnit.h"

namespace {

// A formula record with the raw (GB18030) line names given.
tag_INDEXINFO Formula(const std::vector<std::string>& names) {
    tag_INDEXINFO f{};
    f.nLineNum = static_cast<uint8_t>(names.size());
    for (size_t p = 0; p < names.size(); ++p)
        std::memcpy(f.aLine[p].acName, names[p].data(),
                    std::min(names[p].size(), sizeof(f.aLine[p].acName)));
    return f;
}

std::string Repeat(const char* piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += piece;
    return s;
}

const char* const kZhong = "\xd6\xd0";  // one character in GB18030

}  // namespace

TEST(ZbLineCaption, KindsAndNameLengths) {
    struct Case {
        int32_t nKind;
        std::string name;  // UTF-8
        bool bNoLine;
    };
    const Case cases[] = {
        {0, "DIF", false},
        {0, "", true},
        {0, "ABCDEFG", false},
        {0, "ABCDEFGH", true},
        {0, "ABCDEFGHI", true},
        {2, "BAR", true},
        {1, "K", true},
        {19, "S", true},
        {20, "SLOPE", false},
        {255, "V2", false},
        {-1, "X", false},
        {21, "X", false},
        {0, "中中中中中中中", false},
        {0, "中中中中中中中中", true},
        // Past the basic plane a character counts two UTF-16 units.
        {0, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", false},
        {0, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNoLineType(c.nKind, c.name), c.bNoLine) << c.nKind << " " << c.name;
}

TEST(ZbLineCaption, FirstCaptionedLine) {
    // DIF, DEA plain values and BAR a stick line.
    tag_INDEXINFO macd = Formula({"DIF", "DEA", "BAR"});
    zb_Unit u;
    u.SetFloatValue(1, 0.5F);
    u.SetFloatValue(2, 0.25F);
    u.SetStickValue(3, 0.5F, 0.0F, 1, 0, 1);
    ASSERT_EQ(u.GetZbType(3), 2);
    struct Step {
        int32_t nFrom;
        int32_t nFirst;
    };
    for (const Step& s : {Step{0, 0}, Step{1, 1}, Step{2, 4}, Step{3, 4}, Step{9, 4}, Step{-2, 0}})
        EXPECT_EQ(GetFirstLineIndex(&macd, s.nFrom, &u), s.nFirst) << s.nFrom;
    EXPECT_EQ(GetFirstLineIndex(&macd, 0, nullptr), 4);
    EXPECT_EQ(GetFirstLineIndex(nullptr, 0, &u), 1);

    // Names of nine characters and empty ones are passed over, seven
    // characters (Chinese too, decoded from GB18030) are captioned; a name
    // filling its field without a terminator is read to its width only.
    tag_INDEXINFO names =
        Formula({"ABCDEFGHI", "", Repeat(kZhong, 7), "ABCDEFG", Repeat(kZhong, 8), "S", "V"});
    zb_Unit w;
    for (int32_t n = 1; n <= 5; ++n)
        w.SetFloatValue(n, 1.0F);
    w.SetSLValue(6, 0.1F, 1, 5, 1);
    w.SetFloatValue2(7, 2.0F);
    ASSERT_EQ(w.GetZbType(6), 20);
    ASSERT_EQ(w.GetZbType(7), 255);
    std::vector<int32_t> walked;
    for (int32_t i = GetFirstLineIndex(&names, 0, &w); i < names.nLineNum;
         i = GetFirstLineIndex(&names, i + 1, &w))
        walked.push_back(i);
    EXPECT_EQ(walked, (std::vector<int32_t>{2, 3, 5, 6}));
    // A record the bar does not hold reads kind -1 and is captioned.
    zb_Unit shortUnit;
    shortUnit.SetFloatValue(1, 1.0F);
    EXPECT_EQ(GetFirstLineIndex(&macd, 1, &shortUnit), 1);
}
