// The breed tool-bar files: each shipped file read as it ships (both
// lists, ten places, every period label known), a fixture with a second
// "More", other item types and a later bar, a missing file; the period
// labels and the custom multiple beyond the tool bar's values; the line
// colours with the palette rule.
#include <gtest/gtest.h>

#include <cstring>

#include "formula/FormulaTypes.h"
#include "tests/support/ScratchDir.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/util/QimUtil.h"

namespace {

class FxtBreedsTest : public ZstContainerTest {
protected:
    void SetUp() override {
        ZstContainerTest::SetUp();
        view = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, 500), 13.0F, 12.0F, 30.0F, 12.0F,
                                        12.0F, true, ZstTestCore()->GetFxtColorData(), false,
                                        ZstTestCore(), "600000", 1, false, false, false);
    }
    void TearDown() override {
        view = nullptr;
        ZstContainerTest::TearDown();
    }
    tk::TRef<EQimFxtView> view;
};

std::vector<std::string> Html(const std::vector<EQimSegDict1>& list) {
    std::vector<std::string> out;
    for (const EQimSegDict1& e : list)
        out.push_back(e.html.value_or(""));
    return out;
}

TEST_F(FxtBreedsTest, ShippedFiles) {
    for (const char* pszBreed : {"AGG", "BGG", "JYSZS", "BKZS", "HYBKZS"}) {
        SCOPED_TRACE(pszBreed);
        // Read from the shipped home folder itself.
        const std::string path = std::string(QIM_SOURCE_ROOT) +
                                 "/resources/home/config/breedlable_" +
                                 (std::string(pszBreed) == "AGG" || std::string(pszBreed) == "BGG"
                                      ? std::string("ABGG")
                                      : std::string(pszBreed)) +
                                 ".xml";
        const std::string bytes = ScratchDir::Read(path);
        ASSERT_FALSE(bytes.empty());
        QimUtil::CreatePath(QimUtil::GetHomePath() + "config");
        ASSERT_TRUE(
            ScratchDir::Write(QimUtil::GetHomePath() + "config/breedlable_" +
                                  (std::string(pszBreed) == "AGG" || std::string(pszBreed) == "BGG"
                                       ? std::string("ABGG")
                                       : std::string(pszBreed)) +
                                  ".xml",
                              bytes));
        view->m_nmidzqcount = -1;
        const auto lists = view->GetBreedsArr(pszBreed);
        ASSERT_EQ(lists.size(), 2u);
        EXPECT_EQ(Html(lists[0]),
                  (std::vector<std::string>{"LAB_FXT_1", "LAB_FXT_5", "LAB_FXT_15", "LAB_FXT_30",
                                            "LAB_FXT_60", "LAB_FXT", "LAB_FXT_Z", "More",
                                            "BTN_FXT_SX", "BTN_FXT_FD"}));
        EXPECT_EQ(Html(lists[1]), (std::vector<std::string>{"LAB_FXT_Y", "LAB_FXT_3Y",
                                                            "LAB_FXT_12Y", "LAB_FXT_MINN_120"}));
        EXPECT_EQ(view->m_nmidzqcount, 10);
        EXPECT_TRUE(view->m_bvert_midzq);
        // Every period label resolves to its own period.
        for (const auto* pList : {&lists[0], &lists[1]})
            for (const EQimSegDict1& e : *pList) {
                const std::string html = e.html.value_or("");
                if (html.rfind("LAB_FXT", 0) != 0) continue;
                view->ResetPeriod(html, 0);
                EXPECT_TRUE(view->IsRightPeriod(html)) << html;
            }
    }
}

TEST_F(FxtBreedsTest, FixtureEdgesAndPeriodLabels) {
    const std::string bytes = ScratchDir::Read(
        std::string(QIM_SOURCE_ROOT) + "/tests/ui/candle/fixtures/config/breedlable_HKGG.xml");
    ASSERT_FALSE(bytes.empty());
    QimUtil::CreatePath(QimUtil::GetHomePath() + "config");
    ASSERT_TRUE(ScratchDir::Write(QimUtil::GetHomePath() + "config/breedlable_HKGG.xml", bytes));
    view->m_nmidzqcount = -1;
    auto lists = view->GetBreedsArr("HKGG");
    // The first bar with children; other types are skipped, and a second
    // "More" adds nothing once the first gave its entries.
    EXPECT_EQ(Html(lists[0]), (std::vector<std::string>{"LAB_FXT", "More"}));
    EXPECT_EQ(Html(lists[1]), (std::vector<std::string>{"LAB_FXT_Z", "LAB_FXT_CUSTOM_DAY"}));
    EXPECT_EQ(view->m_nmidzqcount, 4);
    view->m_vertbreedsarr = lists;
    EXPECT_EQ(view->GetZqIndex("More"), 1);
    EXPECT_EQ(view->GetZqIndex("LAB_FXT_Y"), -1);
    // With the long-press mode the middle bar stays off.
    view->m_bdgtlmode = true;
    lists = view->GetBreedsArr("HKGG");
    EXPECT_FALSE(view->m_bvert_midzq);
    // A missing file: two empty lists.
    view->m_bdgtlmode = false;
    lists = view->GetBreedsArr("NOSUCH");
    EXPECT_TRUE(lists[0].empty() && lists[1].empty());
    EXPECT_FALSE(view->m_bvert_midzq);

    // Labels: the 120-minute ones with their multiple, the custom ones
    // with the tool bar's, none beyond it; an unknown label keeps the
    // period and clears the multiple.
    view->m_fzvaluearr = platform::CValue::Array();
    view->m_fzvaluearr.Append(platform::CValue::Text("3"));
    struct Case {
        const char* label;
        int32_t nIndex, nPeriod, nMulnum;
    };
    for (Case c : {Case{"LAB_FXT_MINN_120", 0, 8, 120}, Case{"LAB_FXT_CUSTOM_DAY", 0, 9, 3},
                   Case{"LAB_FXT_CUSTOM_MINUTE", 5, 8, 0}, Case{"LAB_FXT_Z", 0, 5, 0},
                   Case{"NO_LABEL", 0, 5, 0}}) {
        view->m_nmulnum = 77;
        view->ResetPeriod(c.label, c.nIndex);
        EXPECT_EQ(view->periodIndex, c.nPeriod) << c.label;
        EXPECT_EQ(view->m_nmulnum, c.nMulnum) << c.label;
    }
    view->periodIndex = 4;
    EXPECT_TRUE(view->IsRightPeriod("NO_LABEL"));
    EXPECT_TRUE(view->IsRightPeriod("LAB_FXT_CUSTOM_DAY")) << "custom labels count as day";
}

}  // namespace

namespace {

TEST_F(FxtBreedsTest, LineColours) {
    auto pFormula = std::make_unique<tag_INDEXINFO>();
    std::memset(pFormula.get(), 0, sizeof(tag_INDEXINFO));
    pFormula->nLineNum = 4;
    for (int i = 0; i < 4; ++i) {
        pFormula->aLine[i].nLineColor = -1;
        pFormula->aLine[i].nLineThick = 1;
    }
    pFormula->aLine[1].nLineColor = 0x0000FF;
    const auto palette = view->eGetData->colorcfg().HQ_ZBCOLOR;
    ASSERT_EQ(palette.size(), 6u);
    auto entry = [&](size_t i) { return EQimGetData::GetNSColor(palette[i % palette.size()]); };
    const tk::CColor own = EQimGetData::GetNSColor2(0x0000FF);
    EXPECT_EQ(view->GetLineColor(pFormula.get(), 0, 0), entry(0));
    EXPECT_EQ(view->GetLineColor(pFormula.get(), 1, 0), own);
    EXPECT_EQ(view->GetLineColor(pFormula.get(), 2, 0), entry(1));
    EXPECT_EQ(view->GetLineColor(pFormula.get(), 3, 0), entry(2));
    // Thickness 0: line 1 takes a palette entry and shifts the others.
    pFormula->aLine[1].nLineThick = 0;
    EXPECT_EQ(view->GetLineColor(pFormula.get(), 1, 0), entry(1));
    EXPECT_EQ(view->GetLineColor(pFormula.get(), 3, 0), entry(3));
    // A start of 4: the seventh entry wraps to entry 0 … (4 + 2) mod 6.
    pFormula->nLineNum = 8;
    for (int i = 4; i < 8; ++i) {
        pFormula->aLine[i].nLineColor = -1;
        pFormula->aLine[i].nLineThick = 1;
    }
    EXPECT_EQ(view->GetLineColor(pFormula.get(), 6, 4), entry(0));
    // Outside the lines walked: none; no formula: clear.
    EXPECT_FALSE(view->GetLineColor(pFormula.get(), 2, 4).has_value());
    EXPECT_FALSE(view->GetLineColor(pFormula.get(), 9, 0).has_value());
    EXPECT_EQ(view->GetLineColor(nullptr, 0, 0), tk::CColor::Clear());
}

}  // namespace

namespace {

TEST_F(FxtBreedsTest, LongPressMaximisesAndRestores) {
    // The vertical layout with three lower panes; the points lie in the
    // panes the layout pass computed.
    view->m_bdynaMode = true;
    view->m_bqimvertmode = true;
    view->m_nftnum = 3;
    view->SetFrame(view->Frame());
    auto inside = [](const tk::CRect& r) {
        return tk::CPoint{r.origin.x + 10, r.origin.y + r.size.height / 2};
    };
    const tk::CPoint ptMain = inside(view->kLineRect), ptVol = inside(view->volRect);
    const tk::CPoint ptF3 = inside(view->zbf3Rect);
    const tk::CPoint ptGap{10, view->kLineRect.origin.y + view->kLineRect.size.height + 1};
    // Only in the vertical layout.
    view->m_bqimvertmode = false;
    view->handleLongPressGestures(ptVol);
    EXPECT_FALSE(view->m_bftmaxflag);
    view->m_bqimvertmode = true;
    // Outside every pane: nothing.
    view->handleLongPressGestures(ptGap);
    EXPECT_FALSE(view->m_bftmaxflag);
    // The volume pane maximised, then restored: the others compute again.
    view->m_nlastbotindex = 7;
    view->m_nlastmidindex = 8;
    view->handleLongPressGestures(ptVol);
    EXPECT_TRUE(view->m_bftmaxflag);
    EXPECT_EQ(view->m_nftmaxindex, 1);
    view->handleLongPressGestures(ptVol);
    EXPECT_FALSE(view->m_bftmaxflag);
    EXPECT_EQ(view->m_nlastbotindex, -1);
    EXPECT_EQ(view->m_nlastmidindex, 8);
    // The main pane toggles its own maximising.
    view->handleLongPressGestures(ptMain);
    EXPECT_EQ(view->m_nftmaxindex, 0);
    EXPECT_TRUE(view->m_bftmaxflag);
    view->handleLongPressGestures(ptMain);
    EXPECT_FALSE(view->m_bftmaxflag);
    EXPECT_EQ(view->m_nlastmidindex, -1);
    // A hidden pane is not found; the long-press mode does nothing.
    view->m_bshowf3zbflag = false;
    view->handleLongPressGestures(ptF3);
    EXPECT_FALSE(view->m_bftmaxflag);
    view->m_bdgtlmode = true;
    view->handleLongPressGestures(ptMain);
    EXPECT_FALSE(view->m_bftmaxflag);
}

}  // namespace
