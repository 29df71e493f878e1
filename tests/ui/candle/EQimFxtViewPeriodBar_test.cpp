// The period bar and its label: which item the current period marks, what
// the label shows (its caption or the extra period, in the bar's marked colour
// with its underline) for the fixed bar and the middle bar of the breed's
// tool lists; the titles by the minute setting; a period click that ends
// with the bar marked again and the bar count reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/widgets/EFxtSegment.h"

namespace {

class FxtPeriodBarTest : public FxtDrawTest {
protected:
    void SetUp() override {
        FxtDrawTest::SetUp();
        nSavedFen = custom->bminute_fen();
        nSavedKeep = custom->m_bsaveknumflag();
        nSavedKept = custom->m_nklinenum();
    }
    void TearDown() override {
        custom->setBminute_fen(nSavedFen);
        custom->setM_bsaveknumflag(nSavedKeep);
        custom->setM_nklinenum(nSavedKept);
        FxtDrawTest::TearDown();
    }
    EFxtSegment& Bar() { return *view->m_zqsegment; }
    // The positions of the marked items.
    std::vector<int32_t> Marked() {
        std::vector<int32_t> out;
        for (const auto& p : Bar().segviewarr)
            if (p->getCheck() != 0) out.push_back(p->m_nindex);
        return out;
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> out;
        for (const auto& p : Bar().segviewarr)
            out.push_back(p->GetTitle());
        return out;
    }
    std::optional<tk::CColor> Underline() {
        tk::CView* p = view->m_zqlabel->ViewWithTag(6208);
        return p != nullptr ? std::optional<tk::CColor>(p->BackgroundColor()) : std::nullopt;
    }
    // A custom entry as the hub's answer would add it.
    void AddCustom(const char* title, const char* id, int32_t nValue) {
        view->m_fzarr.Append(platform::CValue::Text(title));
        view->m_fzhtmlarr.Append(platform::CValue::Text(id));
        view->m_fzvaluearr.Append(platform::CValue::Text(std::to_string(nValue)));
    }
    int8_t nSavedFen = 0, nSavedKeep = 0;
    int32_t nSavedKept = -1;
};

TEST_F(FxtPeriodBarTest, FixedBarMarksThePeriodOrTheLabelShowsTheExtraPeriod) {
    view->m_bvert_midzq = false;
    custom->setBminute_fen(1);
    view->ResetZqTitle(true);
    ASSERT_EQ(Titles(), (std::vector<std::string>{"分时", "五日", "5分", "15分", "30分", "60分",
                                                  "日K", "周K", "月K"}));
    EXPECT_EQ(Marked(), std::vector<int32_t>{6});
    // The landed hub knows no custom periods: the four fixed extras.
    ASSERT_EQ(view->m_fzarr.Count(), 4U);
    AddCustom("240分", "LAB_FXT_CUSTOM_MINUTE", 240);
    AddCustom("3日", "LAB_FXT_CUSTOM_DAY", 3);

    const tk::CColor text = C(Cfg().HQ_FXTZQSEG_TXTCOLOR);
    const tk::CColor back = C(Cfg().HQ_FXTZQSEG_BACKCOLOR);
    const tk::CColor sel = C(Cfg().HQ_FXTZQSEG_SELTXTCOLOR);
    ASSERT_NE(text, sel);
    // The marked extra period is read on the bar's background.
    auto luminance = [](const tk::CColor& c) {
        auto lin = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
    };
    const double la = luminance(sel), lb = luminance(back);
    EXPECT_GE((std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05), 3.0);
    struct Row {
        int32_t nPeriod, nMul;
        std::vector<int32_t> marked;
        const char* label;
        bool bSelected;
    };
    const Row rows[] = {
        {0, 10, {2}, "周期", false},  // 5 minutes
        {4, 10, {6}, "周期", false},  // day
        {6, 10, {8}, "周期", false},  // month
        {7, 10, {}, "1分", true},     // one minute
        {8, 120, {}, "120分", true},  // 120 minutes
        {8, 240, {}, "240分", true},  // a custom minute period
        {8, 45, {}, "周期", false},   // no entry of that multiple
        {9, 3, {}, "3日", true},      // a custom day period
        {9, 240, {}, "周期", false},  // the minute entry is not a day entry
        {10, 10, {}, "季K", true},    // quarter
        {11, 10, {}, "年K", true},    // year
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "period " << r.nPeriod << " x" << r.nMul);
        view->m_btouching = true;
        view->m_nlastreftime = 99;
        view->periodIndex = r.nPeriod;
        view->m_nmulnum = r.nMul;
        view->ResetZqSegment();
        EXPECT_FALSE(view->m_btouching);
        EXPECT_EQ(view->m_nlastreftime, 0);
        EXPECT_EQ(Marked(), r.marked);
        EXPECT_EQ(view->m_zqlabel->text(), r.label);
        EXPECT_EQ(view->m_zqlabel->getTextColor(), r.bSelected ? sel : text);
        EXPECT_EQ(Underline(), r.bSelected ? sel : tk::CColor::Clear());
        if (!r.bSelected) {
            EXPECT_EQ(view->m_zqlabel->getBackgroundColor(), back);
        }
    }

    // The minute titles follow the setting at the next title reset.
    custom->setBminute_fen(0);
    view->ResetZqTitle(true);
    EXPECT_EQ(Titles()[2], "5M");
    EXPECT_EQ(Titles()[5], "60M");
}

// A change of security retitles the bar (the middle bar from the new breed's
// lists, the fixed bar's minute titles by the setting of that moment) and the
// chart keeps its period, marked on the bar.
TEST_F(FxtPeriodBarTest, ASecurityChangeRetitlesTheBar) {
    // The middle bar, last titled for other lists, takes the A shares' ones
    // and marks the chart's period (day), which the change keeps.
    view->m_bvert_midzq = true;
    EQimSegDict1 other;
    other.name = "x";
    other.html = "LAB_FXT";
    view->m_vertbreedsarr = {{other}};
    view->ResetZqTitle(true);
    ASSERT_EQ(Titles(), std::vector<std::string>{"x"});
    view->periodIndex = 4;
    view->ReInitInfo("600005", "武钢股份", 1);
    ASSERT_EQ(view->m_gglb, "AGG");
    EXPECT_EQ(view->m_vertbreedsarr, view->GetBreedsArr("AGG"));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"1分", "5分", "15分", "30分", "60分", "日K",
                                                  "周K", "", "", ""}));
    EXPECT_EQ(view->periodIndex, 4);
    EXPECT_EQ(Marked(), std::vector<int32_t>{5});

    // A security whose breed has no tool lists: the fixed bar, with the week
    // still marked and the minute titles of the setting now.
    custom->setBminute_fen(0);
    view->periodIndex = 5;
    view->ReInitInfo("X1", "", 99);
    ASSERT_FALSE(view->m_bvert_midzq) << view->m_gglb;
    EXPECT_EQ(Titles()[2], "5M");
    EXPECT_EQ(view->periodIndex, 5);
    EXPECT_EQ(Marked(), std::vector<int32_t>{7});
}

TEST_F(FxtPeriodBarTest, MiddleBarTakesTheBreedsListsAndMatchesByLabel) {
    // The shipped tool lists of A shares.
    view->m_vertbreedsarr = view->GetBreedsArr("AGG");
    ASSERT_TRUE(view->m_bvert_midzq);
    ASSERT_EQ(view->m_vertbreedsarr.size(), 2U);
    view->periodIndex = 5;
    view->ResetZqTitle(true);
    // "More" and the zoom entries are empty items; "More" names the label.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"1分", "5分", "15分", "30分", "60分", "日K",
                                                  "周K", "", "", ""}));
    EXPECT_EQ(view->m_strzq, "更多");
    EXPECT_EQ(view->m_zqlabel->text(), "更多");
    // The first entry sets the period.
    EXPECT_EQ(view->periodIndex, 7);
    ASSERT_EQ(view->m_fzarr.Count(), 4U);
    EXPECT_EQ(view->m_fzarr.At(3).AsText(), "120分");

    struct Row {
        int32_t nPeriod, nMul;
        std::vector<int32_t> marked;
        const char* label;
    };
    const Row rows[] = {
        {7, 0, {0}, "更多"}, {4, 0, {5}, "更多"}, {5, 0, {6}, "更多"},   {6, 0, {}, "月K"},
        {10, 0, {}, "季K"},  {11, 0, {}, "年K"},  {8, 120, {}, "120分"}, {9, 5, {}, "更多"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "period " << r.nPeriod);
        view->periodIndex = r.nPeriod;
        view->m_nmulnum = r.nMul;
        view->ResetZqSegment();
        EXPECT_EQ(Marked(), r.marked);
        EXPECT_EQ(view->m_zqlabel->text(), r.label);
    }
}

TEST_F(FxtPeriodBarTest, EmptyToolListsGiveAnEmptyBarAndNoExtras) {
    view->m_bvert_midzq = true;
    view->m_vertbreedsarr.clear();
    view->periodIndex = 4;
    view->ResetZqTitle(true);
    EXPECT_TRUE(Titles().empty());
    EXPECT_EQ(view->m_fzarr.Count(), 0U);
    view->ResetZqSegment();
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(view->m_zqlabel->text(), view->m_strzq);
}

TEST_F(FxtPeriodBarTest, APeriodClickMarksTheBarAgainAndResetsTheBarCount) {
    view->m_bvert_midzq = false;
    view->ResetZqTitle(true);
    custom->setM_bsaveknumflag(0);
    view->m_DrawNum = 33;
    // Week bars from a click on the bar's eighth item.
    int32_t nFetches = 0;
    struct Container : FxtDelegate {
        int32_t* p;
        explicit Container(int32_t* pCount) : p(pCount) {}
        void changeFXTPara() override { ++*p; }
    } container(&nFetches);
    view->myDelegate = &container;
    Bar().segviewarr[7]->MouseUp(tk::CEvent{});
    EXPECT_EQ(nFetches, 1);
    EXPECT_EQ(view->periodIndex, 5);
    EXPECT_EQ(view->m_DrawNum, 60);
    EXPECT_EQ(Marked(), std::vector<int32_t>{7});
    EXPECT_EQ(view->m_zqlabel->text(), "周期");
    // A period click while the label showed an extra period shows its
    // caption again.
    view->periodIndex = 10;
    view->ResetZqSegment();
    ASSERT_EQ(view->m_zqlabel->text(), "季K");
    view->OnClick(1, 8);
    EXPECT_EQ(view->periodIndex, 6);
    view->myDelegate = nullptr;
    EXPECT_EQ(view->m_zqlabel->text(), "周期");
    EXPECT_EQ(Underline(), tk::CColor::Clear());
}

}  // namespace
