#include "platform/ui/cairo/PangoTextMeasurer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using tk::CSize;
using tk::SystemFont;

// The system family's ideographs are one em wide; Latin digits are narrower
// and their widths scale with the size. Exact Latin widths depend on the
// font's version, so those are checked by relation, not by number.
TEST(PangoTextMeasurer, ChineseAndLatinAtSeveralSizes) {
    tk::CPangoTextMeasurer m;
    EXPECT_EQ(m.MeasureText("", SystemFont(12), 0), CSize());
    for (double fSize : {10.0, 12.0, 14.0, 18.0}) {
        SCOPED_TRACE(fSize);
        CSize cjk = m.MeasureLine("浦发银行", SystemFont(fSize));
        EXPECT_NEAR(cjk.width, 4 * fSize, 0.05);
        EXPECT_GT(cjk.height, fSize);
        EXPECT_LT(cjk.height, 2 * fSize);
        CSize digits = m.MeasureLine("600000", SystemFont(fSize));
        EXPECT_GT(digits.width, 6 * 0.4 * fSize);
        EXPECT_LT(digits.width, 6 * 0.7 * fSize);
        EXPECT_NEAR(digits.height, cjk.height, 0.01);  // one line of one font
        CSize digits12 = m.MeasureLine("600000", SystemFont(12));
        EXPECT_NEAR(digits.width / digits12.width, fSize / 12, 0.01);
        EXPECT_GE(m.MeasureLine("600000", tk::BoldSystemFont(fSize)).width, digits.width);
    }
}

TEST(PangoTextMeasurer, WrapsAtTheWidthBetweenWordsAndIdeographs) {
    tk::CPangoTextMeasurer m;
    const auto f = SystemFont(12);
    double fLine = m.MeasureLine("浦", f).height;
    CSize two = m.MeasureText("浦发银行招商银行", f, 50);  // four ideographs a line
    EXPECT_NEAR(two.width, 48, 0.05);
    EXPECT_NEAR(two.height, 2 * fLine, 0.5);
    CSize three = m.MeasureText("浦发银行招商银行", f, 30);
    EXPECT_NEAR(three.height, 4 * fLine, 1);

    double fWord = m.MeasureLine("CHANGE", f).width;
    CSize words = m.MeasureText("CHANGE PRICE", f, fWord + 2);
    EXPECT_LE(words.width, fWord + 2);
    EXPECT_NEAR(words.height, 2 * fLine, 0.5);
    CSize oneLine = m.MeasureText("CHANGE PRICE", f, 0);
    EXPECT_NEAR(oneLine.height, fLine, 0.01);
    EXPECT_GT(oneLine.width, fWord * 1.5);
}

TEST(PangoTextMeasurer, CacheGivesTheSameResultsAndMetricsMatchLines) {
    tk::CPangoTextMeasurer m;
    const auto f = SystemFont(13);
    CSize first = m.MeasureText("平安银行 12.35", f, 0);
    size_t nCached = m.CachedCount();
    EXPECT_EQ(m.MeasureText("平安银行 12.35", f, 0), first);
    EXPECT_EQ(m.CachedCount(), nCached);
    EXPECT_NE(m.MeasureText("平安银行 12.35", f, 40), first);  // another width, another entry
    EXPECT_EQ(m.CachedCount(), nCached + 1);
    EXPECT_EQ(m.MeasureText("x", f, NAN), m.MeasureLine("x", f));

    tk::CFontMetrics metrics = m.Metrics(f);
    EXPECT_GT(metrics.ascent, 0);
    EXPECT_GT(metrics.descent, 0);
    EXPECT_NEAR(metrics.lineHeight, first.height, 0.5);
}

}  // namespace

namespace {

// The system family is installed with the build's packages; names compare
// without regard to case, as the font map's do.
TEST(PangoTextMeasurer, KnowsWhichFontFamiliesExist) {
    tk::CPangoTextMeasurer m;
    EXPECT_TRUE(m.HasFontFamily(tk::SystemFontFamily()));
    EXPECT_TRUE(m.HasFontFamily("noto sans cjk sc"));
    EXPECT_FALSE(m.HasFontFamily("No Such Family 9"));
    EXPECT_FALSE(m.HasFontFamily(""));
}

}  // namespace
