#include "platform/ui/FakeTextMeasurer.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(TextHelpers, TruncateTailAndShrinkToFit) {
    CFakeTextMeasurer m;
    const auto f = SystemFont(10);
    EXPECT_EQ(tk::TruncateTail(m, "浦发银行ABC", f, 55), "浦发银行ABC");
    EXPECT_EQ(tk::TruncateTail(m, "浦发银行ABC", f, 30), "浦发…");
    EXPECT_EQ(tk::TruncateTail(m, "浦发银行ABC", f, 7), "…");
    EXPECT_EQ(tk::TruncateTail(m, "浦发银行ABC", f, 4), "");

    EXPECT_EQ(tk::FontToFit(m, "000001 平安银行", SystemFont(14), 100, 8).size, 13);
    EXPECT_EQ(tk::FontToFit(m, "000001 平安银行", SystemFont(14), 100, 13.5).size, 13.5);
    EXPECT_EQ(tk::FontToFit(m, "平安", SystemFont(14), 100, 8).size, 14);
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
    ThreadCheckScope refuse(tk::kThreadCheckRefuse);
    EXPECT_NE(dynamic_cast<CFakeTextMeasurer*>(&tk::TextMeasurer()), nullptr);
    tk::TextMeasurer();
    EXPECT_EQ(tk::ThreadCheckReportCount(), 1);
}

}  // namespace
