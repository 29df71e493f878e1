#include "platform/ui/FakeTextMeasurer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/TextMeasurer.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CFakeTextMeasurer;
using tk::CSize;
using tk::SystemFont;

TEST(FakeTextMeasurer, GivesFixedNumbersPerCharacterClass) {
    CFakeTextMeasurer m;
    struct Case {
        std::string text;
        double fSize;
        double fMaxWidth;
        CSize expected;
    };
    const Case cases[] = {
        {"", 12, 0, {0, 0}},
        {"600000", 12, 0, {36, 15}},
        {"浦发银行", 12, 0, {48, 15}},
        {"ST浦发", 12, 0, {36, 15}},
        {"12.34%", 10, 0, {30, 12.5}},
        {"浦发银行", 12, 30, {24, 30}},  // two ideographs a line
        {"abc def", 10, 20, {15, 25}},   // breaks at the space, which hangs
        {"abcdefgh", 10, 20, {20, 25}},  // a word wider than the line breaks inside
        {"a\nbb", 10, 0, {10, 25}},
        {"a\n", 10, 0, {5, 25}},  // a final newline opens a line
        {"\n", 10, 0, {0, 25}},
        {"涨跌 +1.5%", 16, 0, {32 + 6 * 8, 20}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.MeasureText(c.text, SystemFont(c.fSize), c.fMaxWidth), c.expected)
            << "'" << c.text << "' at " << c.fSize << " in " << c.fMaxWidth;
        if (c.fMaxWidth == 0) {
            EXPECT_EQ(m.MeasureLine(c.text, tk::BoldSystemFont(c.fSize)), c.expected);
        }
    }
    tk::CFontMetrics metrics = m.Metrics(SystemFont(16));
    EXPECT_EQ(metrics.ascent, 16);
    EXPECT_EQ(metrics.descent, 4);
    EXPECT_EQ(metrics.leading, 0);
    EXPECT_EQ(metrics.lineHeight, 20);
}

TEST(TextHelpers, TruncateTail) {
    CFakeTextMeasurer m;
    const auto f = SystemFont(10);
    EXPECT_EQ(tk::TruncateTail(m, "浦发银行ABC", f, 55), "浦发银行ABC");
    EXPECT_EQ(tk::TruncateTail(m, "浦发银行ABC", f, 30), "浦发…");
    EXPECT_EQ(tk::TruncateTail(m, "浦发银行ABC", f, 7), "…");
    EXPECT_EQ(tk::TruncateTail(m, "浦发银行ABC", f, 4), "");
}

TEST(TextHelpers, StyledTextIsMeasuredRunByRunAndCutWithTheStyleAtTheCut) {
    CFakeTextMeasurer m;
    const tk::CColor grey = tk::CColor::White(0.3), red = tk::CColor::Rgb(1, 0, 0);
    // "涨幅↓": the title at 12 points, the arrow (narrow) at 20.
    tk::CStyledText t("涨幅↓", SystemFont(12), grey);
    t.SetStyle(t.LastCharacterStart(), 3, SystemFont(20), red);
    ASSERT_EQ(t.Runs().size(), 2u);
    EXPECT_EQ(m.MeasureStyledText(t, 0), (CSize{24 + 10, 25}));
    EXPECT_EQ(m.MeasureStyledText(t, 30), (CSize{24, 50}));  // the arrow wraps to a line of its own

    EXPECT_EQ(tk::TruncateStyledTail(m, t, 34), t);
    // "涨…": the ellipsis takes the style of the last character kept.
    tk::CStyledText cut = tk::TruncateStyledTail(m, t, 29);
    EXPECT_EQ(cut.Text(), "涨…");
    ASSERT_EQ(cut.Runs().size(), 1u);
    EXPECT_EQ(cut.Runs()[0].color, grey);
    EXPECT_EQ(tk::TruncateStyledTail(m, t, 5).Text(), "");
}

// A measurer that records the font sizes it was asked about.
class SizeLog : public CFakeTextMeasurer {
public:
    CSize MeasureText(const std::string& s, const tk::CFontDesc& font, double fMax) override {
        sizes.push_back(font.size);
        return CFakeTextMeasurer::MeasureText(s, font, fMax);
    }
    std::vector<double> sizes;
};

TEST(TextHelpers, FitFontSizeTriesWholePointsDownAndFallsBackUnmeasured) {
    // Ten narrow characters measure 5 × the size with the fake measurer.
    const std::string text = "0123456789";
    struct Case {
        const char* what;
        double fMax;
        int nFrom, nDownTo;
        double fFallback;
        tk::EFitRule nRule;
        double expected;
        std::vector<double> measured;
    };
    const Case cases[] = {
        // A label's own size n down to 9, strictly below w - 3, else 8.
        {"fits at the first size", 50.5, 10, 9, 8, tk::kFitStrictlyLess, 10, {10}},
        {"equal is not below", 50, 10, 9, 8, tk::kFitStrictlyLess, 9, {10, 9}},
        {"none fits", 45, 10, 9, 8, tk::kFitStrictlyLess, 8, {10, 9}},
        {"starts below the floor", 50, 8, 9, 8, tk::kFitStrictlyLess, 8, {}},
        // 11, 10, 9 at most W, else 8.
        {"at most: equal fits", 45, 11, 9, 8, tk::kFitAtMost, 9, {11, 10, 9}},
        {"at most: just wider", 44.99, 11, 9, 8, tk::kFitAtMost, 8, {11, 10, 9}},
        {"at most: first size", 60, 11, 9, 8, tk::kFitAtMost, 11, {11}},
        // 11 down to 7 at most w - 3.5, else 6.
        {"down to 7", 35, 11, 7, 6, tk::kFitAtMost, 7, {11, 10, 9, 8, 7}},
        {"below 7", 34.5, 11, 7, 6, tk::kFitAtMost, 6, {11, 10, 9, 8, 7}},
    };
    for (const Case& c : cases) {
        SizeLog m;
        EXPECT_EQ(tk::FitFontSize(m, text, tk::BoldSystemFont(30), c.fMax, c.nFrom, c.nDownTo,
                                  c.fFallback, c.nRule),
                  c.expected)
            << c.what;
        EXPECT_EQ(m.sizes, c.measured) << c.what;
    }
}

TEST(TextHelpersDeathTest, ViewsMeasureWithTheInstalledMeasurerAndNoneIsAFailedCheck) {
    CFakeTextMeasurer other;
    tk::SetTextMeasurer(&other);
    EXPECT_EQ(&tk::TextMeasurer(), &other);
    tk::SetTextMeasurer(nullptr);
    EXPECT_DEATH(
        {
            tk::SetThreadCheckAction(tk::kThreadCheckStop);
            tk::TextMeasurer();
        },
        "TextMeasurer.* with no text measurer installed; stopping");
    // Refused (release builds), it reports once and measures with a fake.
    CheckActionScope refuse(tk::kThreadCheckRefuse);
    EXPECT_NE(dynamic_cast<CFakeTextMeasurer*>(&tk::TextMeasurer()), nullptr);
    tk::TextMeasurer();
    EXPECT_EQ(tk::ThreadCheckReportCount(), 1);
}

}  // namespace

namespace {

TEST(FakeTextMeasurer, KnowsOnlyTheFamiliesATestSets) {
    tk::CFakeTextMeasurer m;
    EXPECT_FALSE(m.HasFontFamily(tk::SystemFontFamily()));
    m.SetFontFamilies({"Fam A", "Fam B"});
    EXPECT_TRUE(m.HasFontFamily("fam a"));
    EXPECT_FALSE(m.HasFontFamily("Fam"));
}

}  // namespace
