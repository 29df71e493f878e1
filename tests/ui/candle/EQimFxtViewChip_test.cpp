// The chart's side of the chip distribution: the chip source fed with the
// chart's bars and window, the window of a chip index, the records made
// over the chart's own bars, the axis label tops, the price pane height,
// and switching the chips on and off in the drawing view's right strip.
#include <gtest/gtest.h>

#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/candle/FxtChipHost.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/stock/EChipView.h"

namespace {

std::vector<Analyse_Unit> ChipDays(int n) {
    std::vector<Analyse_Unit> bars;
    for (int i = 0; i < n; ++i) {
        const float f = 10 + static_cast<float>(i % 9) * 0.05F;
        Analyse_Unit u = FxtDrawTest::Bar(20200101 + i, f, f + 0.2F, f - 0.1F, f + 0.1F, 5000);
        u.fSettle = 100000;
        bars.push_back(u);
    }
    return bars;
}

}  // namespace

class FxtChipTest : public FxtDrawTest {
protected:
    void SetUp() override {
        FxtDrawTest::SetUp();
        nSavedChips = custom->nmaxchipnum();
        custom->setNmaxchipnum(120);
    }
    void TearDown() override {
        custom->setNmaxchipnum(nSavedChips);
        FxtDrawTest::TearDown();
    }
    int32_t nSavedChips = 200;
};

TEST_F(FxtChipTest, SourceFedWithTheChartsBarsAndWindow) {
    Show(ChipDays(500));
    view->m_DrawNum = 80;
    view->m_LeftNum = 400;
    QimChipSource& src = view->ChipHost().ChipSource();
    EXPECT_EQ(src.m_AnalyseData, view->m_AnalyseData);
    EXPECT_EQ(src.m_LeftNum, 400);
    EXPECT_EQ(src.m_DrawNum, 80);
    EXPECT_EQ(src.periodIndex, view->periodIndex);
    struct Case {
        int32_t nIndex, nLeft, nStart, nEnd;
    };
    for (const Case& c : {Case{50, 400, 331, 450}, Case{50, 10, 0, 60}}) {
        int32_t s = -1, e = -1;
        src.Window(c.nIndex, c.nLeft, &s, &e);
        EXPECT_EQ(s, c.nStart);
        EXPECT_EQ(e, c.nEnd);
    }
    // No records while the chips are off; with them on the window's bars
    // go through the queue into one line per bar.
    view->ChipHost().ChipSource().GetChipAnalyseData_queue(50, 400);
    EXPECT_EQ(view->ChipHost().ChipSource().GetChipAnalyseData(), 0);
    view->EnableCmfb();
    QimChipSource& on = view->ChipHost().ChipSource();
    on.GetChipAnalyseData_queue(50, 400);
    ASSERT_EQ(on.GetChipAnalyseData(), 120);
    on.CalcChip(50, 400);
    ASSERT_EQ(on.m_ChipData.size(), 120U);
    EXPECT_EQ(on.m_ChipData_Analyse.front(), view->m_AnalyseData[331]);
    EXPECT_EQ(on.m_ChipData_Analyse.back(), view->m_AnalyseData[450]);
    EXPECT_GT(on.GetChipMaxPrice(), on.GetChipMinPrice());
}

TEST_F(FxtChipTest, ChipViewInTheRightStripAndTheChartsAnswers) {
    Show(ChipDays(60));
    view->titleHeight = 13;
    view->EnableCmfb();
    ASSERT_TRUE(draw->m_chipview);
    EXPECT_EQ(draw->m_chipview->Superview(), draw->m_rightview.get());
    EXPECT_EQ(draw->m_chipview->Alpha(), 1.0);
    EXPECT_GT(draw->m_chipview->Frame().size.height, 0);
    EXPECT_EQ(draw->m_chipview->m_pparent, &view->ChipHost());
    EXPECT_EQ(draw->m_chipview->m_chipdelegate, &view->ChipHost());
    view->OnCloseChip();
    EXPECT_FALSE(view->m_bmobilechipflag);
    EXPECT_EQ(draw->m_chipview->Alpha(), 0.0);
    EXPECT_EQ(draw->m_chipview->Frame().size.width, 0);

    EXPECT_FALSE(view->IsPanningFlag());
    view->m_bpaningflag = true;
    EXPECT_FALSE(view->IsPanningFlag());
    EXPECT_FLOAT_EQ(view->GetKLineHeight(), 347.6F);
    view->m_bftmaxflag = true;
    view->m_nftmaxindex = 0;
    EXPECT_FLOAT_EQ(view->GetKLineHeight(), 347.6F / 2);
    EXPECT_FLOAT_EQ(static_cast<float>(view->ChipHost().KLineHeight()), 347.6F / 2);

    const tk::CFontDesc font = QimNSFont::qimFontOfSize(11, false);
    const float h = static_cast<float>(QimNSString::sizeWithMyFont("15.63", &font, 0).height);
    const float e = -h / 2;
    EXPECT_FLOAT_EQ(view->GetAxisTop(0), e - 4);
    EXPECT_FLOAT_EQ(view->GetAxisTop(3), e + 3 * view->m_fPerUnitHeight - h / 2);
    EXPECT_FLOAT_EQ(view->GetAxisTop(8), e + 8 * view->m_fPerUnitHeight - 16);
    // The chip caption height by bbrkfflag.
    view->titleHeight_chip = 30;
    EXPECT_FLOAT_EQ(view->GetChipHeight(), 13);
    custom->setBbrkfflag(1);
    EXPECT_FLOAT_EQ(view->GetChipHeight(), 30);
}

// The chip view's close button turns the chips off as the chart's chip
// label does, panes laid out again; with the chips off it does nothing.
TEST_F(FxtChipTest, TheCloseButtonTurnsTheChipsOffAsTheChipLabelDoes) {
    Show(ChipDays(60));
    view->OnChipClick();
    ASSERT_TRUE(view->m_bmobilechipflag);
    ASSERT_TRUE(draw->m_chipview);
    view->OnChipClick();
    ASSERT_FALSE(view->m_bmobilechipflag);
    const tk::CRect rOff = view->kLineRect;
    view->OnChipClick();
    ASSERT_TRUE(view->m_bmobilechipflag);
    draw->m_chipview->OnChipViewClose();
    EXPECT_FALSE(view->m_bmobilechipflag);
    EXPECT_TRUE(view->m_bhideflag);
    EXPECT_EQ(draw->m_chipview->Alpha(), 0.0);
    EXPECT_EQ(view->kLineRect, rOff);
    draw->m_chipview->OnChipViewClose();
    EXPECT_FALSE(view->m_bmobilechipflag);
}

TEST_F(FxtChipTest, DrawingViewOutlivingTheChartForgetsIt) {
    Show(ChipDays(60));
    view->EnableCmfb();
    ASSERT_TRUE(draw->m_chipview);
    view->PreDealloc();
    EXPECT_EQ(draw->m_pparent, nullptr);
    EXPECT_EQ(draw->m_chipview->m_pparent, nullptr);
    EXPECT_EQ(draw->m_chipview->m_chipdelegate, nullptr);
    // A pass without an owner paints nothing and asks nothing.
    draw->drawTheView();
    draw->drawChip();
    EXPECT_TRUE(PaintAll().paths.empty());
}
