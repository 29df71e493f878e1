// The query view's layout: the bars, the table area and the tip line of
// every kind of page, as the first appearance and the passes after each
// answer and frame change place them (the view is unflipped: y counts up
// from its bottom edge).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/trade/query/QueryViewFixture.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimSizeSet.h"

namespace {

constexpr double W = 800;
constexpr double H = 300;

struct Frames {
    std::string bar;
    std::string bot;
    std::string scroll;
    std::string tip;
};

std::string Of(const tk::CView* p) {
    return p ? ViewFrameText(p->Frame()) : "none";
}

}  // namespace

class QueryLayoutTest : public QueryViewTest {
protected:
    void SetUp() override {
        QueryViewTest::SetUp();
        // The shipped size set, whose header height the frames below are
        // written for: the reserve under a table is 26 + 5.
        const std::string syscfg = QimUtil::GetHomePath() + "syscfg/";
        std::filesystem::create_directories(syscfg);
        std::filesystem::copy_file(QIM_SOURCE_ROOT "/resources/home/syscfg/size_set.xml",
                                   syscfg + "size_set.xml",
                                   std::filesystem::copy_options::overwrite_existing);
        QimSizeSet::sharedInstance().ReLoad(false);
        ASSERT_EQ(ETradeUserInfoView::HeaderHeight(), 26);
    }
    void TearDown() override {
        std::filesystem::remove(QimUtil::GetHomePath() + "syscfg/size_set.xml");
        QimSizeSet::sharedInstance().ReLoad(false);
        QueryViewTest::TearDown();
    }
    // A page's view as the page makes it, appeared.
    tk::TRef<ETradeUserInfoView> Appeared(int32_t tag2, bool bShown, bool bUp) {
        tk::TRef<ETradeUserInfoView> v = View(2, tag2, 0, false, W, H);
        v->toolbarShowFlag = bShown;
        v->m_bupview = bUp;
        v->viewDidAppear();
        return v;
    }
    static Frames Applied(const ETradeUserInfoView& v) {
        return {Of(v.barView.get()), Of(v.barView_bot.get()), Of(v.scrollView.get()),
                v.m_fzchtip->alpha() == 1.F ? Of(v.m_fzchtip.get()) : "hidden"};
    }
};

// dealBarView's pass for each kind of page, before any answer.
TEST_F(QueryLayoutTest, FirstLayoutPerTag) {
    struct Case {
        int32_t tag2;
        bool bShown;
        bool bUp;
        Frames want;
    };
    const Case cases[] = {
        {146, true, false, {"{0, 275, 800, 25}", "none", "{0, 36, 800, 239}", "{0, 0, 0, 0}"}},
        {146, true, true, {"{0, 275, 800, 25}", "none", "{0, 5, 800, 270}", "{0, 0, 0, 0}"}},
        // The page asked for no bar: the table from the view's top.
        {146, false, false, {"{0, 300, 800, 0}", "none", "{0, 36, 800, 264}", "{0, 0, 0, 0}"}},
        // Trade types 2 and 3 never show the bar, even when asked to.
        {2, true, false, {"{0, 300, 800, 0}", "none", "{0, 36, 800, 264}", "{0, 0, 0, 0}"}},
        {3, true, true, {"{0, 300, 800, 0}", "none", "{0, 5, 800, 295}", "{0, 0, 0, 0}"}},
        // The repayment-priority tip: 80 high, 30 above the bottom.
        {151, true, false, {"{0, 275, 800, 25}", "none", "{0, 111, 800, 164}", "{0, 30, 800, 80}"}},
        {151, true, true, {"{0, 275, 800, 25}", "none", "{0, 80, 800, 195}", "{0, 30, 800, 80}"}},
        // The bottom bar 47 above the bottom; the table 5 above it.
        {187,
         true,
         false,
         {"{0, 275, 800, 25}", "{0, 47, 800, 25}", "{0, 77, 800, 198}", "{0, 0, 0, 0}"}},
        {188,
         false,
         false,
         {"{0, 300, 800, 0}", "{0, 47, 800, 0}", "{0, 36, 800, 264}", "{0, 0, 0, 0}"}},
        // The panels: no bar; no reserve for those without a tip line.
        {233, true, false, {"{0, 300, 800, 0}", "none", "{0, 0, 800, 300}", "{0, 0, 0, 0}"}},
        {235, true, true, {"{0, 300, 800, 0}", "none", "{0, 0, 800, 300}", "{0, 0, 0, 0}"}},
        {191, true, false, {"{0, 300, 800, 0}", "none", "{0, 36, 800, 264}", "{0, 0, 0, 0}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag2) + (c.bShown ? " shown" : " hidden") +
                     (c.bUp ? " up" : ""));
        tk::TRef<ETradeUserInfoView> v = View(2, c.tag2, 0, false, W, H);
        v->toolbarShowFlag = c.bShown;
        v->m_bupview = c.bUp;
        const ETradeUserInfoView::QueryViewFrames f = v->DealBarFrames();
        EXPECT_EQ(ViewFrameText(f.bar), c.want.bar);
        EXPECT_EQ(ViewFrameText(f.botBar), c.want.bot);
        EXPECT_EQ(ViewFrameText(f.scroll), c.want.scroll);
        EXPECT_EQ(ViewFrameText(f.tip), c.want.tip);
        v->dealBarView();
        EXPECT_EQ(v->toolbarShowFlag, c.want.bar != "{0, 300, 800, 0}");
    }
}

// What the page shows after its first appearance: the pass of each answer
// (resetToolbar) where it lays out, else the first one.
TEST_F(QueryLayoutTest, LayoutAfterAppearancePerTag) {
    struct Case {
        int32_t tag2;
        const char* qsjc;
        bool bShown;
        bool bUp;
        int nLines;  // funds currencies flagged for 146 (0: none answered)
        Frames want;
    };
    const Case cases[] = {
        {6, "QIM", true, false, 0, {"{0, 275, 800, 25}", "none", "{0, 36, 800, 239}", "hidden"}},
        // Holdings: one funds line at least, 25 per line above the buttons.
        {146, "QIM", true, false, 0, {"{0, 250, 800, 50}", "none", "{0, 36, 800, 214}", "hidden"}},
        {146, "QIM", true, false, 2, {"{0, 225, 800, 75}", "none", "{0, 36, 800, 189}", "hidden"}},
        {146, "QIM", true, false, 3, {"{0, 200, 800, 100}", "none", "{0, 36, 800, 164}", "hidden"}},
        {146, "QIM", true, true, 1, {"{0, 250, 800, 50}", "none", "{0, 5, 800, 245}", "hidden"}},
        // Holdings without the bar keep the first layout.
        {146, "QIM", false, false, 0, {"{0, 300, 800, 0}", "none", "{0, 36, 800, 264}", "hidden"}},
        {193, "BRKF", true, false, 0, {"{0, 275, 800, 25}", "none", "{0, 36, 800, 239}", "hidden"}},
        {193, "QIM", true, false, 0, {"{0, 75, 800, 225}", "none", "{0, 36, 800, 39}", "hidden"}},
        {229, "BRKA", true, true, 0, {"{0, 75, 800, 225}", "none", "{0, 5, 800, 70}", "hidden"}},
        {232, "QIM", true, false, 0, {"{0, 225, 800, 75}", "none", "{0, 36, 800, 189}", "hidden"}},
        {10, "QIM", true, false, 0, {"{0, 275, 800, 25}", "none", "{0, 36, 800, 239}", "hidden"}},
        {10, "QIM", true, true, 0, {"{0, 275, 800, 25}", "none", "{0, 5, 800, 270}", "hidden"}},
        {151,
         "QIM",
         true,
         false,
         0,
         {"{0, 275, 800, 25}", "none", "{0, 111, 800, 164}", "{0, 30, 800, 80}"}},
        {151,
         "QIM",
         true,
         true,
         0,
         {"{0, 275, 800, 25}", "none", "{0, 80, 800, 195}", "{0, 30, 800, 80}"}},
        {187,
         "QIM",
         true,
         false,
         0,
         {"{0, 275, 800, 25}", "{0, 47, 800, 25}", "{0, 77, 800, 198}", "hidden"}},
        {183, "QIM", true, false, 0, {"{0, 275, 800, 25}", "none", "{0, 36, 800, 239}", "hidden"}},
        // A bar hidden by the trade type stays at height 0 after answers.
        {2, "QIM", true, false, 0, {"{0, 300, 800, 0}", "none", "{0, 36, 800, 264}", "hidden"}},
        {233, "QIM", true, false, 0, {"none", "none", "{0, 0, 800, 300}", "hidden"}},
        {234, "QIM", true, true, 0, {"none", "none", "{0, 0, 800, 300}", "hidden"}},
        {191, "QIM", true, false, 0, {"none", "none", "{0, 36, 800, 264}", "hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag2) + " " + c.qsjc + (c.bShown ? " shown" : " hidden") +
                     (c.bUp ? " up" : "") + " lines " + std::to_string(c.nLines));
        Broker(c.qsjc);
        tk::TRef<ETradeUserInfoView> v = Appeared(c.tag2, c.bShown, c.bUp);
        if (c.nLines > 0) {
            st_zjgfinfo info{};
            for (int i = 0; i < c.nLines; ++i)
                info.bzflag[i] = 1;
            v->barView->setStzjgf(info);
            v->resetToolbar();
        }
        const Frames got = Applied(*v);
        EXPECT_EQ(got.bar, c.want.bar);
        EXPECT_EQ(got.bot, c.want.bot);
        EXPECT_EQ(got.scroll, c.want.scroll);
        EXPECT_EQ(got.tip, c.want.tip);
        // Each bar is told its height.
        if (v->barView) {
            EXPECT_EQ(v->barView->viewRect().size.height, v->barView->Frame().size.height);
        }
        if (v->barView_bot) {
            EXPECT_EQ(v->barView_bot->viewRect().size.height, v->barView_bot->Frame().size.height);
        }
    }
}

// What the first appearance builds by tag, and that a second builds
// nothing new.
TEST_F(QueryLayoutTest, FirstAppearanceBuildsByTag) {
    struct Case {
        int32_t tag2;
        bool bBar;
        bool bBot;
        bool bTable;
        bool bHeader;
    };
    const Case cases[] = {
        {146, true, false, true, true},    {187, true, true, true, true},
        {228, true, false, true, false},   {236, true, false, true, false},
        {183, true, false, false, false},  {191, false, false, false, false},
        {233, false, false, false, false}, {235, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag2);
        tk::TRef<ETradeUserInfoView> v = Appeared(c.tag2, true, false);
        EXPECT_EQ(bool(v->barView), c.bBar);
        EXPECT_EQ(bool(v->barView_bot), c.bBot);
        EXPECT_EQ(bool(v->myTableView), c.bTable);
        EXPECT_EQ(bool(v->tableHeadView), c.bHeader);
        ASSERT_TRUE(v->scrollView);
        EXPECT_EQ(v->scrollView->Superview(), v.get());
        if (c.bTable) {
            EXPECT_EQ(v->scrollView->DocumentView(), v->myTableView.get());
            EXPECT_EQ(v->myTableView->HeaderView(), v->tableHeadView.get());
            ASSERT_TRUE(v->m_nodatatipLabel);
            EXPECT_EQ(v->m_nodatatipLabel->text(), "没有相应的查询信息");
            EXPECT_EQ(v->m_nodatatipLabel->alpha(), 0.F);
            EXPECT_EQ(v->m_nodatatipLabel->Frame().size.width, W);
        }
        if (c.bBar) {
            EXPECT_EQ(v->barView->GetShowType(), v->GetQueryindexFromTag(c.tag2));
            EXPECT_FALSE(v->barView->m_bqueryflag());
        }
        tk::CView* pBar = v->barView.get();
        tk::CView* pScroll = v->scrollView.get();
        v->viewDidDisappear();
        v->viewDidAppear();
        EXPECT_EQ(v->barView.get(), pBar);
        EXPECT_EQ(v->scrollView.get(), pScroll);
        EXPECT_TRUE(v->m_bappearflag);
    }
}

// A frame change lays the page out again for the new size, also where the
// answers' pass changes nothing.
TEST_F(QueryLayoutTest, FrameChangeFollowsTheSize) {
    struct Case {
        int32_t tag2;
        bool bShown;
        const char* scroll;
    };
    const Case cases[] = {
        {10, true, "{0, 36, 640, 339}"},
        {146, false, "{0, 36, 640, 364}"},
        {233, true, "{0, 0, 640, 400}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag2);
        tk::TRef<ETradeUserInfoView> v = Appeared(c.tag2, c.bShown, false);
        v->SetFrame(tk::CRect(0, 0, 640, 400));
        EXPECT_EQ(ViewFrameText(v->viewRect), "{0, 0, 640, 400}");
        EXPECT_EQ(Of(v->scrollView.get()), c.scroll);
        if (v->barView && c.bShown) {
            EXPECT_EQ(Of(v->barView.get()), "{0, 375, 640, 25}");
        }
    }
}

// The appearance and disappearance of the rows: borrowed views keep them.
TEST_F(QueryLayoutTest, DisappearanceKeepsRowsOnlyForBorrowedViews) {
    for (bool bBorrowed : {false, true}) {
        tk::TRef<ETradeUserInfoView> v = Appeared(232, true, false);
        v->m_bquerydflag = bBorrowed;
        v->rawDataArray.assign(2, QueryRow{std::string("1")});
        v->showDataArray.assign(2, QueryRow{std::string("1")});
        v->m_checkset->Add(0);
        v->viewDidDisappear();
        EXPECT_FALSE(v->m_bappearflag);
        EXPECT_EQ(v->showDataArray.size(), bBorrowed ? 2U : 0U);
        EXPECT_EQ(v->rawDataArray.size(), bBorrowed ? 2U : 0U);
        EXPECT_EQ(v->m_checkset->Empty(), !bBorrowed);
    }
}

// The row views' questions: ticked, failed, selected.
TEST_F(QueryLayoutTest, RowStateAnswers) {
    tk::TRef<ETradeUserInfoView> plain = View(2, 146);
    EXPECT_FALSE(plain->IsRowSelflag(0));
    EXPECT_FALSE(plain->IsRowSelflag_Fail(0));
    tk::TRef<ETradeUserInfoView> v = View(2, 232);
    v->m_checkset->Add(2);
    EXPECT_TRUE(v->IsRowSelflag(2));
    EXPECT_FALSE(v->IsRowSelflag(1));
    EXPECT_FALSE(v->IsRowSelflag_Fail(2));
    v->m_checkset_fail->Add(2);
    EXPECT_TRUE(v->IsRowSelflag_Fail(2));
    EXPECT_FALSE(v->IsEndSelflag(0)) << "no table";
    EXPECT_TRUE(v->GetColWidthArr().empty());
}

// A scheme switch re-colours, clears the rows and lays the page out again;
// the sorted column keeps its arrow.
TEST_F(QueryLayoutTest, SchemeSwitchClearsAndRecolours) {
    tk::TRef<ETradeUserInfoView> v = Appeared(10, true, false);
    auto first = tk::MakeRef<MyNSTableColumn>("Column0");
    first->ncolindex = 0;
    auto second = tk::MakeRef<MyNSTableColumn>("Column1");
    second->ncolindex = 1;
    v->myTableView->AddTableColumn(first);
    v->myTableView->AddTableColumn(second);
    v->m_nsortcol = 1;
    v->m_nsorttype = 1;
    v->rawDataArray.assign(3, QueryRow{std::string("1")});
    v->showDataArray.assign(3, QueryRow{std::string("1")});
    v->tableHeadView->m_backcolor.reset();
    // An arrow left on a column that is no longer the sorted one.
    auto arrow = tk::MakeRef<tk::CImage>(8, 8);
    v->myTableView->SetIndicatorImage(arrow, first);
    v->changeScheme();
    EXPECT_TRUE(v->rawDataArray.empty());
    EXPECT_TRUE(v->showDataArray.empty());
    EXPECT_TRUE(v->tableHeadView->m_backcolor.has_value());
    EXPECT_EQ(v->myTableView->IndicatorImage(second), second->psortDown());
    EXPECT_EQ(v->myTableView->IndicatorImage(first), nullptr);
    EXPECT_EQ(Of(v->scrollView.get()), "{0, 36, 800, 239}");
}
