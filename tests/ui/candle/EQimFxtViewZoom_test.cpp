// Zoom in and out as one table: the new count and window by member, the
// maximum and the minimum of 15, the proportional step, the count kept in
// the settings, the older bars asked once per zoom near the start, line
// mode beyond 200 bars, and no count of 0 with no bars held.
#include <gtest/gtest.h>

#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/candle/FxtDelegate.h"

namespace {

// Builds n bars whose open price cycles through five levels from 10.0 to 10.4, so the prices are
// not flat. The dates are plain integers counted up from 20200101, distinct and ascending but not
// calendar dates once i passes 30.
std::vector<Analyse_Unit> ZoomDays(int n) {
    std::vector<Analyse_Unit> bars;
    for (int i = 0; i < n; ++i) {
        const float f = 10 + static_cast<float>(i % 5) * 0.1F;
        bars.push_back(FxtDrawTest::Bar(20200101 + i, f, f + 0.2F, f - 0.2F, f + 0.1F));
    }
    return bars;
}

class CountingContainer : public FxtDelegate {
public:
    void getMoreFXTData() override { ++nMore; }
    int nMore = 0;
};

}  // namespace

// Saves the three settings that the cases set or a zoom writes, and puts them back after each
// test, so one test's counts do not carry into the next.
class FxtZoomTest : public FxtDrawTest {
protected:
    void SetUp() override {
        FxtDrawTest::SetUp();
        nSavedMax = custom->nmaxknum();
        nSavedNum = custom->m_nklinenum();
        nSavedDef = custom->nklinedefdrawnum();
    }
    void TearDown() override {
        // A test's container is a local that is destroyed before TearDown runs, so the view must
        // drop its pointer to it before the base teardown.
        view->m_delegate = nullptr;
        custom->setNmaxknum(nSavedMax);
        custom->setM_nklinenum(nSavedNum);
        custom->setNklinedefdrawnum(nSavedDef);
        FxtDrawTest::TearDown();
    }
    // Loads n bars only when the count differs from the last load; held starts at -1, so the first
    // call always loads. Setting m_ReadNum to 0 makes the view replace its bars instead of merging
    // into them. Code that empties the bars directly leaves held stale.
    void Hold(int n) {
        if (held != n) {
            view->m_ReadNum = 0;
            Show(ZoomDays(n));
            held = n;
        }
    }
    int held = -1;
    int32_t nSavedMax = -1, nSavedNum = -1, nSavedDef = -1;
};

TEST_F(FxtZoomTest, CountsAndWindowsByMember) {
    struct Case {
        const char* name;
        int nBars;
        int32_t nDraw, nLeft;
        // With -1 no maximum applies: 80 bars zoom out to 157, whereas a maximum of 120 stops the
        // same zoom at 120.
        int32_t nMax;
        // Selects the proportional step for member 3, which otherwise moves one bar per call.
        // Member 5 is proportional even with this off.
        bool bBrkf;
        char op;  // 'o' out, 'i' in
        int member;
        float fScale;
        bool bEnd;
        // The number of bars member 4 moves by: 80 with a span of 7 gives 87 out and 73 in.
        int32_t nSpan;
        int32_t nWantDraw, nWantLeft;
    };
    // The wanted left index follows from the fixed right edge: 80 bars from 920 end at 1000, so
    // 157 bars start at 843. Zooming in by member 2 halves the count, and 16 would give 8 but is
    // raised to 15. A scale of 1.004 on 100 bars truncates to 100, yet 101 is wanted, because a
    // step moves at least one bar.
    const Case cases[] = {
        {"out from 80", 1000, 80, 920, -1, false, 'o', 2, 0, false, 0, 157, 843},
        {"out to the maximum", 1000, 80, 920, 120, false, 'o', 2, 0, false, 0, 120, 880},
        {"out at the maximum", 1000, 120, 880, 120, false, 'o', 2, 0, false, 0, 120, 880},
        {"out over all bars", 100, 80, 20, -1, false, 'o', 2, 0, false, 0, 100, 0},
        {"in from 80", 1000, 80, 920, -1, false, 'i', 2, 0, false, 0, 40, 960},
        {"in from 32", 1000, 32, 968, -1, false, 'i', 2, 0, false, 0, 16, 984},
        {"in from 31", 1000, 31, 969, -1, false, 'i', 2, 0, false, 0, 15, 985},
        {"in from 16", 1000, 16, 984, -1, false, 'i', 2, 0, false, 0, 15, 985},
        {"in at 15", 1000, 15, 985, -1, false, 'i', 2, 0, false, 0, 15, 985},
        {"drag out one bar", 1000, 80, 920, -1, false, 'o', 3, 1.5F, false, 0, 81, 919},
        {"drag in one bar", 1000, 80, 920, -1, false, 'i', 3, 0.5F, false, 0, 79, 921},
        {"drag end keeps the count", 1000, 80, 920, -1, false, 'o', 3, 1.5F, true, 0, 80, 920},
        {"inertia out 7", 1000, 80, 920, -1, false, 'o', 4, 0, false, 7, 87, 913},
        {"inertia in 7", 1000, 80, 920, -1, false, 'i', 4, 0, false, 7, 73, 927},
        {"proportional 1.004", 1000, 100, 900, -1, true, 'o', 3, 1.004F, false, 0, 101, 899},
        {"proportional 3 limited", 1000, 100, 900, -1, true, 'o', 3, 3, false, 0, 197, 803},
        // 1.05 and 0.95 as floats lie just below: the counts truncate.
        {"pinch rate 5 out", 1000, 100, 900, -1, true, 'o', 3, 1.05F, false, 0, 104, 896},
        {"pinch rate 5 in", 1000, 100, 900, -1, true, 'i', 3, 0.95F, false, 0, 94, 906},
        {"member 5 out", 1000, 100, 900, -1, false, 'o', 5, 1.004F, false, 0, 101, 899},
    };
    for (const Case& c : cases) {
        Hold(c.nBars);
        custom->setNmaxknum(c.nMax);
        custom->setBbrkfflag(c.bBrkf ? 1 : 0);
        // All cases share one view, so the window is set afresh after Hold, which moves it when it
        // loads. The offset starts at 2 so that a reset to 0 can be seen.
        view->m_DrawNum = c.nDraw;
        view->m_LeftNum = c.nLeft;
        view->m_fklineoffset = 2;
        if (c.op == 'o') {
            switch (c.member) {
                case 2:
                    view->OnSubView2();
                    break;
                case 3:
                    view->OnSubView3(c.fScale, c.bEnd);
                    break;
                case 4:
                    view->OnSubView4(c.fScale, c.bEnd, c.nSpan);
                    break;
                default:
                    view->OnSubView5(c.fScale, c.bEnd);
                    break;
            }
        } else {
            switch (c.member) {
                case 2:
                    view->OnAddView2();
                    break;
                case 3:
                    view->OnAddView3(c.fScale, c.bEnd);
                    break;
                case 4:
                    view->OnAddView4(c.fScale, c.bEnd, c.nSpan);
                    break;
                default:
                    view->OnAddView5(c.fScale, c.bEnd);
                    break;
            }
        }
        EXPECT_EQ(view->m_DrawNum, c.nWantDraw) << c.name;
        EXPECT_EQ(view->m_LeftNum, c.nWantLeft) << c.name;
        EXPECT_EQ(view->m_nLeftPos, c.nWantLeft) << c.name;
        // Cases that keep their count skip these checks, since the stored setting may still hold
        // the count of an earlier case.
        if (c.nDraw != c.nWantDraw) {
            // The right edge stays and the cursor is on the last bar.
            EXPECT_EQ(view->m_LeftNum + view->m_DrawNum, std::min(c.nBars, c.nLeft + c.nDraw))
                << c.name;
            EXPECT_EQ(view->cursor, view->m_LeftNum + view->m_DrawNum - 1) << c.name;
            EXPECT_EQ(custom->m_nklinenum(), view->m_DrawNum) << c.name;
        }
        // This also covers the drag end, where the count stays but the offset is still cleared.
        if (c.member == 3 && !c.bBrkf) {
            EXPECT_EQ(view->m_fklineoffset, 0) << c.name;
        }
    }
}

TEST_F(FxtZoomTest, OlderBarsLineModeAndNoBars) {
    CountingContainer container;
    view->m_delegate = &container;
    Hold(1000);
    custom->setNmaxknum(-1);
    view->m_DrawNum = 80;
    view->m_LeftNum = 920;
    view->OnSubView2();
    EXPECT_EQ(container.nMore, 0);
    view->m_DrawNum = 80;
    // The right edge is at 380, so the zoom to 157 bars starts the window at 223, near enough to
    // the start to ask for older bars. Before, it started at 843.
    view->m_LeftNum = 300;
    container.nMore = 0;
    view->OnSubView2();
    EXPECT_EQ(container.nMore, 1);
    // Beyond 200 bars the bodies are 0.1-point lines.
    view->m_DrawNum = 150;
    view->m_LeftNum = 850;
    view->OnSubView2();
    EXPECT_EQ(view->m_DrawNum, 295);
    EXPECT_FLOAT_EQ(view->m_dWidth, 0.1F);
    // The buttons act only with the vertical period tool bar.
    view->m_bvert_midzq = false;
    // The count is 295 here. The button is tried with the flag off first, so an unchanged count
    // shows that the press was ignored.
    const int32_t n = view->m_DrawNum;
    view->OnAddView();
    EXPECT_EQ(view->m_DrawNum, n);
    view->m_bvert_midzq = true;
    view->OnAddView();
    EXPECT_LT(view->m_DrawNum, n);
    EXPECT_FLOAT_EQ(static_cast<float>(view->m_moveStart_pt.x), 791 * 0.5F);
}

TEST_F(FxtZoomTest, NoBarsHeldNeverLeavesAnEmptyWindow) {
    custom->setNmaxknum(-1);
    view->m_AnalyseData.clear();
    // The three zooms run in a chain, each starting from the count the last one left. 16 is just
    // above the minimum, where halving gives 8.
    for (int32_t nDraw : {80, 16}) {
        view->m_DrawNum = nDraw;
        view->m_LeftNum = 0;
        view->OnSubView2();
        EXPECT_GT(view->m_DrawNum, 0);
        view->OnAddView2();
        EXPECT_GT(view->m_DrawNum, 0);
        // A span of 100 is more than either starting count, so plain subtraction would go below
        // zero, as in 80 - 100 = -20.
        view->OnAddView4(0, false, 100);
        EXPECT_GT(view->m_DrawNum, 0);
    }
    // A repaint with no bars draws nothing.
    view->dataFlag = false;
    draw->dataFlag = true;
    const ZstDrawList list = PaintAll();
    EXPECT_TRUE(list.paths.empty());
}
