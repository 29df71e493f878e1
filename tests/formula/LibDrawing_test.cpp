/*
 * Runs drawing formulas and checks the buffers they hand to the host. A buffer has six planes of
 * one float per bar, followed by the kind of drawing and the number of planes in use, so with four
 * bars those two sit at 24 and 25. Drawing returns the whole buffer and Plane cuts one plane out
 * of it, while functions that answer with a plain series are read through Line. Texts appear in
 * planes as numbers from the text pool, so a formula using a text has to run before its number is
 * looked up.
 */
#include "formula/LibDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LibFixture.h"
#include "formula/TextPool.h"

namespace {

class DrawingTest : public LibFixture {
protected:
    // The whole host buffer of the first line of "X:<expression>;".
    std::vector<float> Drawing(const std::string& strExpression,
                               const std::vector<tag_BarRecord>& bars) {
        CalcRun run = RunText("X:" + strExpression + ";", bars);
        EXPECT_EQ(run.nResult, 0);
        // A failed run gives an empty vector, so a caller has to check the size before it indexes
        // the buffer.
        return run.nResult == 0 ? run.lines[0] : std::vector<float>();
    }
    static std::vector<float> Plane(const std::vector<float>& line, size_t nBars, int p) {
        return std::vector<float>(line.begin() + p * nBars, line.begin() + (p + 1) * nBars);
    }
    static float TextIndex(const char* pszText) {
        // Planes hold a number one below what the pool's lookup returns.
        return static_cast<float>(FmlTextPool().Lookup(pszText) - 1);
    }
};

struct PlaneCase {
    const char* pszExpression;
    float fKind;
    float fPlanes;
    // Planes past the end of this list are expected to hold the marker at all four bars.
    std::vector<std::vector<float>> planes;  // planes in use, each over the four bars
};

TEST_F(DrawingTest, PlanesKindsAndPlaneCounts) {
    std::vector<tag_BarRecord> bars = Candles();
    // The low of bar 3 was derived from the open earlier, so it stays valid at 7 and only
    // expressions that read O are affected.
    bars[3].fOpen = kInv;  // every drawing reading O loses bar 3
    const float u = 1;     // an up bar
    const std::vector<float> kCond = {u, 0, u, 0};
    const std::vector<float> kClose = {5, 6, 4, 7};
    const std::vector<float> kOpen = {4.5f, 6.5f, 3, kInv};
    const std::vector<float> kLow = {3.5f, 5.5f, 2, 7};
    RunText("X:DRAWTEXT(1,1,'up');Y:DRAWBMP(1,1,'pic.bmp');Z:DRAWGBK(1,1,1,1,'bg.bmp',1);",
            bars);  // the texts get their numbers
    const float t = TextIndex("up");
    const float b = TextIndex("pic.bmp");
    const float g = TextIndex("bg.bmp");
    // The gap at bar 3 spreads differently by function. DRAWKLINE loses the bar in all four
    // planes, while STICKLINE keeps the close of 7 and only its open plane has the marker. Where
    // C>O is the condition, the text and picture planes lose bar 3 with it, and so does the number
    // plane of DRAWNUMBER although the close there is valid. Colours have red in the low byte:
    // RGB(255,0,0) is 255 and RGB(0,0,255) is 255 * 65536 = 16711680.
    const PlaneCase cases[] = {
        {"DRAWKLINE(H,O,L,C)",
         1,
         4,
         {{6, 7, 5, kInv}, {4.5f, 6.5f, 3, kInv}, {3.5f, 5.5f, 2, kInv}, {5, 6, 4, kInv}}},
        {"STICKLINE(C>O,C,O,0.8,1)",
         2,
         5,
         {{u, 0, u, 0}, kClose, kOpen, {0.8f, 0.8f, 0.8f, 0.8f}, {1, 1, 1, 1}}},
        {"DRAWICON(C>O,L,3)", 3, 3, {{u, 0, u, 0}, kLow, {3, 3, 3, 3}}},
        {"DRAWTEXT(C>O,L,'up')", 4, 3, {{u, 0, u, 0}, kLow, {t, t, t, kInv}}},
        {"DRAWBAND(C,1,O,2)", 5, 4, {kClose, {1, 1, 1, 1}, kOpen, {2, 2, 2, 2}}},
        {"DRAWNUMBER(C>O,L,C)", 6, 3, {{u, 0, u, 0}, kLow, {5, 6, 4, kInv}}},
        {"DRAWTEXT_FIX(C>O,0.5,0.25,1,'up')",
         7,
         5,
         {{u, 0, u, 0},
          {0.5f, 0.5f, 0.5f, 0.5f},
          {0.25f, 0.25f, 0.25f, 0.25f},
          {1, 1, 1, 1},
          {t, t, t, kInv}}},
        {"DRAWNUMBER_FIX(C>O,0.5,0.25,1,O)",
         8,
         5,
         {{u, 0, u, 0},
          {0.5f, 0.5f, 0.5f, 0.5f},
          {0.25f, 0.25f, 0.25f, 0.25f},
          {1, 1, 1, 1},
          kOpen}},
        {"DRAWBMP(C>O,L,'pic.bmp')", 9, 3, {{u, 0, u, 0}, kLow, {b, b, b, kInv}}},
        {"DRAWGBK(C>O,RGB(255,0,0),O,1,'bg.bmp',0)",
         10,
         6,
         {{u, 0, u, 0}, {255, 255, 255, 255}, kOpen, {1, 1, 1, 1}, {g, g, g, kInv}, {0, 0, 0, 0}}},
        {"DRAWRECTREL(0,0,500,O,RGB(0,0,255))",
         11,
         5,
         {{0, 0, 0, 0},
          {0, 0, 0, 0},
          {500, 500, 500, 500},
          kOpen,
          {16711680, 16711680, 16711680, 16711680}}},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.pszExpression);
        std::vector<float> line = Drawing(c.pszExpression, bars);
        // A shorter buffer ends the test here, before the fixed positions below are read.
        ASSERT_EQ(line.size(), FmlSeriesFloats(4));
        EXPECT_EQ(line[24], c.fKind);
        EXPECT_EQ(line[25], c.fPlanes);
        for (size_t p = 0; p < 6; ++p) {
            SCOPED_TRACE(p);
            EXPECT_TRUE(SameSeries(Plane(line, 4, static_cast<int>(p)),
                                   p < c.planes.size() ? c.planes[p] : InvalidSeries(4)));
        }
    }
    // The condition plane is 0 where the condition itself is invalid.
    std::vector<float> line = Drawing("STICKLINE(O>4,C,C,1,0)", bars);
    // The opens 4.5, 6.5 and 3 give 1, 1 and 0, and the missing open gives 0 as well, not the
    // marker.
    EXPECT_TRUE(SameSeries(Plane(line, 4, 0), {1, 1, 0, 0}));
}

TEST_F(DrawingTest, SlopedLinesAtTheirConditionBars) {
    std::vector<float> cond(12, 0.0f);
    cond[5] = 1;
    cond[9] = 1;
    std::vector<tag_BarRecord> bars = DayBars(cond);
    // The first plane holds the price, 10 + 1 = 11, not the condition. The last argument is cut
    // towards zero, from -1.7 to -1, and the fifth plane stays invalid even at the drawn bars.
    std::vector<float> line = Drawing("DRAWSL(C,10+C,0.5,3,-1.7)", bars);
    EXPECT_EQ(line[6 * 12], 20.0f);
    EXPECT_EQ(line[6 * 12 + 1], 5.0f);
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        bool bDrawn = i == 5 || i == 9;
        EXPECT_TRUE(
            SameSeries({line[i], line[12 + i], line[24 + i], line[36 + i], line[48 + i]},
                       bDrawn ? std::vector<float>{11, 0.5f, 3, -1, kInv} : InvalidSeries(5)));
    }
    // The marker counts as a true condition after the first valid bar.
    cond = {0, 1, kInv, 0};
    line = Drawing("DRAWSL(C,7,1,1,1)", DayBars(cond));
    EXPECT_TRUE(SameSeries(Plane(line, 4, 0), {kInv, 7, 7, kInv}));
}

TEST_F(DrawingTest, LinesBetweenConditionBars) {
    // COND1 on the closes, COND2 on the opens; highs 10 + i, lows 10 - i.
    auto bars = [](std::vector<int> cond1, std::vector<int> cond2) {
        // Closes and opens serve purely as 0 or 1 flags here, so that highs and lows are free to
        // supply the prices at the two ends of a line.
        std::vector<tag_BarRecord> out = DayBars(std::vector<float>(10, 0.0f));
        for (size_t i = 0; i < out.size(); ++i) {
            out[i].fOpen = 0;
            out[i].fHigh = 10.0f + static_cast<float>(i);
            out[i].fLow = 10.0f - static_cast<float>(i);
        }
        for (int i : cond1)
            out[i].fClose = 1;
        for (int i : cond2)
            out[i].fOpen = 1;
        return out;
    };
    // From 12 at bar 2 to 16 at bar 6, then on to the newest bar.
    EXPECT_TRUE(SameSeries(Line("X:DRAWLINE(C,H,O,H,0);", bars({2}, {6})),
                           {kInv, kInv, 12, 13, 14, 15, 16, kInv, kInv, kInv}));
    // The slope is (16 - 12) / 4 = 1 per bar and carries on to 19 at bar 9. With a last argument
    // of 0, the bars after bar 6 keep the marker.
    EXPECT_TRUE(SameSeries(Line("X:DRAWLINE(C,H,O,H,1);", bars({2}, {6})),
                           {kInv, kInv, 12, 13, 14, 15, 16, 17, 18, 19}));
    // Falling to 4 at bar 6; the extension stops at the lowest price (1).
    EXPECT_TRUE(SameSeries(Line("X:DRAWLINE(C,H,O,L,1);", bars({2}, {6})),
                           {kInv, kInv, 12, 10, 8, 6, 4, 2, kInv, kInv}));
    // The line falls from 12 to 8, one per bar. Its next value, 7, would be under the lowest low
    // of 8, so nothing is drawn after bar 6.
    std::vector<tag_BarRecord> flat = bars({2}, {6});
    for (size_t i = 0; i < flat.size(); ++i)
        flat[i].fLow = i == 6 ? 8.0f : 10.0f;
    EXPECT_TRUE(SameSeries(Line("X:DRAWLINE(C,H,O,L,1);", flat),
                           {kInv, kInv, 12, 11, 10, 9, 8, kInv, kInv, kInv}));
    // Two segments, the later drawn first: the earlier one ends next to it.
    EXPECT_TRUE(SameSeries(Line("X:DRAWLINE(C,H,O,H,1);", bars({2, 7}, {6, 9})),
                           {kInv, kInv, 12, 13, 14, 15, kInv, 17, 18, 19}));
    // A COND2 bar with no COND1 bar before it draws nothing.
    EXPECT_TRUE(SameSeries(Line("X:DRAWLINE(C,H,O,H,1);", bars({7}, {6})), InvalidSeries(10)));
}

TEST_F(DrawingTest, PolylinesAndColours) {
    EXPECT_TRUE(
        SameSeries(Line("X:PLOYLINE(C>0,C);", DayBars({10, 0, 20, 0, 0})), {10, 15, 20, 25, 30}));
    // With a single point there is no slope to continue, so just that bar gets a value. In the
    // case above, the last slope of 5 per bar runs on to the end.
    EXPECT_TRUE(SameSeries(Line("X:PLOYLINE(C>0,C);", DayBars({0, 10, 0, 0, 0})),
                           {kInv, 10, kInv, kInv, kInv}));
    // Each stretch has its own slope: (10 - 4) / 3 = 2, then (13 - 10) / 2 = 1.5.
    EXPECT_TRUE(SameSeries(Line("X:PLOYLINE(C>0,C);", DayBars({0, 4, 0, 0, 10, 0, 13})),
                           {kInv, 4, 6, 8, 10, 11.5f, 13}));
    EXPECT_TRUE(SameSeries(Eval("RGB(0,0,255)", {1}), {16711680}));
    // 300.7 is cut to 300, and its low byte is 300 - 256 = 44.
    EXPECT_TRUE(SameSeries(Eval("RGB(C,1,2)", {300.7f}), {44 | 1 << 8 | 2 << 16}));
    std::vector<float> line = Drawing("RGB(1,2,3)", DayBars({1, 2}));
    // With two bars the six planes end at 12. A colour is no drawing: its kind is 0 and it uses
    // one plane.
    EXPECT_EQ(line[12], 0.0f);
    EXPECT_EQ(line[13], 1.0f);
}

TEST_F(DrawingTest, RoutinesForTheNativesFillTheirPlanes) {
    CCalcContext context;
    context.Reset("600000", 1, 4, nullptr, 2, 0);
    float* pfResult = context.TakeSeries();
    std::vector<float> cond = {1, kInv};
    std::vector<float> price = {3, 4};
    std::vector<float> kind = {2, 2};
    // The routines take one pointer per argument, each to a series of two bars. The invalid
    // condition at bar 1 must come out as 0.
    float* apArgs[5] = {cond.data(), price.data(), price.data(), kind.data(), kind.data()};
    FmlStickLine(&context, pfResult, apArgs);
    EXPECT_EQ(std::vector<float>(pfResult, pfResult + 10),
              (std::vector<float>{1, 0, 3, 4, 3, 4, 2, 2, 2, 2}));
    FmlDrawIcon(&context, pfResult, apArgs);
    // The icon routine reuses the same buffer and fills three planes of two bars, so just the
    // first six floats are compared.
    EXPECT_EQ(std::vector<float>(pfResult, pfResult + 6), (std::vector<float>{1, 0, 3, 4, 3, 4}));
}

}  // namespace
