// The query view's table side and its refresh checks: row heights and
// selection, the text cell's colour, alignment and text per tag, the
// interest-and-fee summary's amounts, the no-data tip, the error alert of
// the row builder, the date check per broker and the conditional refresh.
#include <gtest/gtest.h>

#include "tests/trade/core/AnswerWriter.h"
#include "tests/trade/query/QueryViewFixture.h"
#include "trade/query/myTableView2.h"

namespace {

using tradecore_test::Answer;

// Adds to the query view fixture a way to answer an alert from inside the call that raises it, so
// that a test can run such a call to its end and then compare the alert's text.
class QueryCellsTest : public QueryViewTest {
protected:
    // Runs f and answers the alert it raises with nResult; the alert's
    // informative text ("" when none came).
    std::string AnswerAlert(ETradeUserInfoView& view, const std::function<void()>& f,
                            int nResult = 1) {
        // Stays empty when no alert is up, so a case that expects none compares with "".
        std::string shown;
        // Queued before f runs, because f returns only once its alert is finished: the main loop
        // has to reach this block while f is still waiting. The target given here, this, is also
        // the key by which CancelPerforms finds the block again.
        tk::CRunLoop::Main().PerformAfterDelay(0, this, [&] {
            if (tk::CAlert* p = view.ShownAlert()) {
                shown = p->InformativeText();
                p->Finish(nResult);
            }
        });
        f();
        // Not run when no alert came: it must not outlive this call.
        tk::CRunLoop::Main().CancelPerforms(this);
        return shown;
    }
};

// The colour CellRow appends by default; the colour test also uses it as the fallback for a cell
// without one.
const tk::CColor kRowRed = tk::CColor::Rgb(1, 0, 0);

// The colour goes in as the last element after the texts, so five texts make a row of six with the
// colour at index 5. Code that counts elements has to allow for it.
QueryRow CellRow(std::initializer_list<std::string> texts, tk::CColor colour = kRowRed) {
    QueryRow row;
    for (const std::string& s : texts)
        row.emplace_back(s);
    row.emplace_back(colour);
    return row;
}

TEST_F(QueryCellsTest, RowHeightsAndSelection) {
    struct Case {
        int32_t nTag2;
        double heights[3];
        bool bSelect;
    };
    const Case cases[] = {
        {187, {26, 26, 26}, true},
        {188, {26, 26, 26}, true},
        {228, {50, 60, 90}, false},
        {146, {20, 20, 20}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTag2);
        tk::TRef<ETradeUserInfoView> view = View(2, c.nTag2);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(view->HeightOfRow(nullptr, r), c.heights[r]);
        EXPECT_EQ(view->ShouldSelectRow(nullptr, 0), c.bSelect);
    }
    // The three rows are fixed: no data row has been given to this view.
    tk::TRef<ETradeUserInfoView> summary = View(2, 228);
    EXPECT_EQ(summary->NumberOfRows(nullptr), 3);
    // While the first page of 164 loads no row is selected; asking about
    // the last row ends that.
    tk::TRef<ETradeUserInfoView> history = View(2, 164);
    history->showDataArray = {CellRow({"a"}), CellRow({"b"})};
    history->m_bfirstcxflag = true;
    // The order of these checks matters, because the question itself changes the view. Row 0 is
    // refused and leaves the flag set; row 1, the last of two, is refused as well but clears it,
    // and only then is row 0 accepted.
    EXPECT_FALSE(history->ShouldSelectRow(nullptr, 0));
    EXPECT_TRUE(history->m_bfirstcxflag);
    EXPECT_FALSE(history->ShouldSelectRow(nullptr, 1));
    EXPECT_FALSE(history->m_bfirstcxflag);
    EXPECT_TRUE(history->ShouldSelectRow(nullptr, 0));
}

// One row is asked under several tags, since the tag decides which column takes the row's colour:
// column 2 under 146, column 4 under 145, column 3 under 57. Column 5 holds the colour element and
// gives no text, as do -1 and 9, which lie outside the row.
TEST_F(QueryCellsTest, TextCellColourAlignmentAndText) {
    struct Case {
        int32_t nTag2;
        int32_t n;
        bool bRowColour;
        bool bLeft;
        const char* pszText;
    };
    // Columns: 0 code, 1 name, 2 profit, 3 buy/sell flag, 4 currency.
    const Case cases[] = {
        {146, 0, false, true, "600000"}, {146, 1, false, true, "名"},
        {146, 2, true, false, "1.5"},    {146, 3, false, false, "买"},
        {145, 4, true, false, "美元"},   {145, 2, false, false, "1.5"},
        {57, 3, true, false, "买"},      {57, 2, false, false, "1.5"},
        {236, 2, false, true, "1.5"},    {57, 5, false, false, ""},
        {57, -1, false, false, ""},      {57, 9, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nTag2) + " column " + std::to_string(c.n));
        tk::TRef<ETradeUserInfoView> view = View(2, c.nTag2);
        view->m_zqdmindex = 0;
        view->m_nxgsg_nameindex = 1;
        view->m_nfdykindex = 2;
        // These two stay at -1, the same number as the column -1 case, which still has to give no
        // colour, no text and no left alignment.
        view->m_nzxszindex = -1;
        view->m_nykblindex = -1;
        view->m_nmmbzindex = 3;
        view->m_nbzindex = 4;
        const QueryRow row = CellRow({"600000", "名", "1.5", "买", "美元"});
        const std::optional<tk::CColor> colour = view->CellTextColour(row, c.n);
        EXPECT_EQ(colour.has_value(), c.bRowColour);
        // The fallback makes this pass when there is no colour; whether there is one is settled by
        // the check before it.
        EXPECT_EQ(colour.value_or(kRowRed), kRowRed);
        EXPECT_EQ(view->IsCellLeftAligned(c.n), c.bLeft);
        EXPECT_EQ(view->CellText(row, c.n), c.pszText);
    }
    // The contract lists colour every column with the element count - 4.
    tk::TRef<ETradeUserInfoView> hyzq = View(2, 187);
    // Five elements put the colour at index 5 - 4 = 1. The single element in the last check gives
    // -3, which is no index, so no colour comes back.
    QueryRow row{std::string("H1"), kRowRed, std::string("1"), std::string("0"),
                 std::string("abc")};
    EXPECT_EQ(hyzq->CellTextColour(row, 0), kRowRed);
    EXPECT_EQ(hyzq->CellTextColour(QueryRow{std::string("x")}, 0), std::nullopt);
}

// Column1 shows the rows whose first element is "0", Column2 those with "1". The bad debt in
// Column1 is the exception and adds both: 1.5 + 2.25 = 3.75. The total leaves it out: 10000000.1 +
// 2 = 10000002.10.
TEST_F(QueryCellsTest, SummaryCellsSumTheBadDebtAsDoubles) {
    tk::TRef<ETradeUserInfoView> view = View(2, 228);
    view->m_nzslxfy_xycpindex = 0;
    view->m_nzslxfy_wjwflxindex = 1;
    view->m_nzslxfy_wjwfyqfxindex = 2;
    view->m_nzslxfy_wjwfhzfxindex = 3;
    view->m_nzslxfy_yjwflxindex = 4;
    view->m_nzslxfy_yjwfyqfxindex = 5;
    view->m_nzslxfy_yjwfhzfxindex = 6;
    // Above 2^24 a float holds only even whole numbers and would turn this into 16777218.00, so
    // the text expected below needs a double all the way.
    view->m_fzslxfy_qshjlxfy = 16777217.13;
    auto column = tk::MakeRef<MyNSTableColumn>("Column1", 636);
    // Labels by tag in a cell view, depth first.
    std::function<std::string(tk::CView*, int)> text = [&](tk::CView* v, int nTag) {
        for (const auto& child : v->Subviews()) {
            if (child->Tag() == nTag)
                if (auto* p = dynamic_cast<NSLabelEx*>(child.get())) return p->text();
            // An empty result counts as not found, and the search goes on with the next child.
            std::string s = text(child.get(), nTag);
            if (!s.empty()) return s;
        }
        return std::string();
    };
    // Without rows every amount is 0.00.
    tk::TRef<tk::CView> empty = view->ViewForColumn(nullptr, column.get(), 2);
    ASSERT_TRUE(empty);
    EXPECT_EQ(text(empty.get(), 1225), "坏账罚息 0.00");
    EXPECT_EQ(text(empty.get(), 1223), "总计 0.00");
    // Set before the next cells are asked for: the cell made earlier keeps its 0.00 texts, and the
    // new amounts are read from a new one.
    view->rawDataArray = {CellRow({"0", "10000000.1", "2", "1.5", "0", "0", "0"}),
                          CellRow({"1", "3", "4", "2.25", "0", "0", "0"})};
    tk::TRef<tk::CView> rz = view->ViewForColumn(nullptr, column.get(), 2);
    EXPECT_EQ(text(rz.get(), 1225), "坏账罚息 3.75");
    EXPECT_EQ(text(rz.get(), 1221), "利息 10000000.10");
    EXPECT_EQ(text(rz.get(), 1223), "总计 10000002.10");
    EXPECT_EQ(text(rz.get(), 1226), "清算后计增利息费用 16777217.13");
    auto lending = tk::MakeRef<MyNSTableColumn>("Column2", 636);
    tk::TRef<tk::CView> rq = view->ViewForColumn(nullptr, lending.get(), 2);
    EXPECT_EQ(text(rq.get(), 1221), "利息 3.00");
    EXPECT_EQ(text(rq.get(), 1222), "逾期罚息 4.00");
    EXPECT_FALSE(view->ViewForColumn(nullptr, lending.get(), 3));

    // Half a cent rounds up as on every other money cell, although the
    // nearest doubles of 2.675, 1.005 and 1.325 lie below them.
    view->rawDataArray = {CellRow({"0", "2.675", "1.005", "0.125", "0", "0", "0"}),
                          CellRow({"1", "0", "0", "1.2", "0", "0", "0"})};
    view->m_fzslxfy_qshjlxfy = 2.675;
    tk::TRef<tk::CView> halves = view->ViewForColumn(nullptr, column.get(), 2);
    EXPECT_EQ(text(halves.get(), 1221), "利息 2.68");
    EXPECT_EQ(text(halves.get(), 1222), "逾期罚息 1.01");
    // The total is rounded once, from the unrounded sum 2.675 + 1.005 = 3.68. Adding the two
    // rounded amounts, 2.68 and 1.01, would give 3.69.
    EXPECT_EQ(text(halves.get(), 1223), "总计 3.68");
    // Again summed over both rows before rounding: 0.125 + 1.2 = 1.325.
    EXPECT_EQ(text(halves.get(), 1225), "坏账罚息 1.33");
    EXPECT_EQ(text(halves.get(), 1226), "清算后计增利息费用 2.68");
}

TEST_F(QueryCellsTest, ErrorAlertOnlyForUserRefreshesAndNotForEmptyAnswers) {
    struct Case {
        const char* pszError;
        bool bUser;
        bool bAlert;
    };
    const Case cases[] = {
        {"资金不足", true, true},
        {"资金不足", false, false},
        {"取回空包", true, false},
        {"该功能无此功能", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszError);
        tk::TRef<ETradeUserInfoView> view = View(2, 57);
        view->m_bappearflag = true;
        view->m_buserrefflag = c.bUser;
        ParseRecv p;
        // The answer carries a row beside its error -9, so the empty array checked at the end
        // shows that a failed answer's rows are not taken over.
        p.parseit(Answer({{140, "代码"}}, {{"1"}}, -9, c.pszError));
        const std::string shown =
            AnswerAlert(*view, [&] { view->getCxInfo(p, view->rawDataArray, 57); });
        EXPECT_EQ(shown, c.bAlert ? std::string("错误信息:-9,") + c.pszError : std::string());
        EXPECT_FALSE(view->showAlertFlag);
        EXPECT_TRUE(view->rawDataArray.empty());
    }
}

// Both limits are inclusive. 15 March 2023 to 14 March 2024 is 365 days because 29 February lies
// between, and one day more is refused; 15 January to 15 March 2024 is 16 + 29 + 15 = 60. Equal
// dates pass, and a start after the end gets its own message.
TEST_F(QueryCellsTest, DateRangeCheckPerBroker) {
    struct Case {
        const char* pszQsjc;
        int32_t nTag2;
        int32_t nStart, nEnd;
        const char* pszAlert;
    };
    const Case cases[] = {
        {"QIM", 57, 20230315, 20240314, ""},  // 365 days
        {"QIM", 57, 20230315, 20240315, "查询间隔不能大于365天"},
        {"BRKB", 57, 20240115, 20240315, ""},  // 60 days
        {"BRKB", 57, 20240114, 20240315, "查询间隔不能大于60天"},
        {"BRKD", 57, 20200101, 20240315, ""},
        {"QIM", 57, 20240315, 20240315, ""},
        {"QIM", 57, 20240316, 20240315, "时间设置错误"},
        {"QIM", 146, 20200101, 20240315, ""},  // not a history tag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszQsjc) + " " + std::to_string(c.nStart));
        Broker(c.pszQsjc);
        tk::TRef<ETradeUserInfoView> view = View(2, c.nTag2);
        // The bar is made by hand because this view never appears, and the checked dates, written
        // as yyyymmdd numbers, are set on the bar's saveDate().
        view->barView = tk::MakeRef<ETradeFuncBarView>(tk::CRect(0, 0, 400, 25), &m_sdk, view.get(),
                                                       0, c.nTag2, false);
        view->barView->saveDate()->nStartDate = c.nStart;
        view->barView->saveDate()->nEndDate = c.nEnd;
        EXPECT_EQ(AnswerAlert(*view, [&] { view->refreshpageWithDate(); }), c.pszAlert);
    }
}

// With 50 or 100 rows the view refreshes even at ages of 1000 and 500 seconds; with 200 rows it
// does so at 20 seconds and no longer at 21.
TEST_F(QueryCellsTest, ConditionalRefreshByRowsAndAge) {
    Login(0, 5);
    // The view reads the process clock: the loop's fake clock for this test.
    platform::IClock* pOld = platform::SetCurrentClock(&m_loop.Clock());
    struct Case {
        size_t nRows;
        double fAge;
        bool bRefresh;
    };
    const Case cases[] = {{50, 1000, true}, {200, 20, true}, {200, 21, false}, {100, 500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nRows) + " rows, " + std::to_string(c.fAge) + " s");
        tk::TRef<ETradeUserInfoView> view = View(2, 57);
        view->showDataArray.assign(c.nRows, CellRow({"a"}));
        // Stamped with the present time before the clock moves on, so the age is exactly this
        // case's step although the clock keeps running forward through all cases.
        view->m_lastreftime = static_cast<int64_t>(m_loop.Clock().WallSeconds());
        m_loop.Clock().Advance(c.fAge);
        view->refreshpage3();
        EXPECT_EQ(view->m_bbusy, c.bRefresh);
        view->stopanimate();
        // The view goes out of scope with this pass, so nothing queued for it may stay behind for
        // the next case.
        tk::CRunLoop::Main().CancelPerforms(view.get());
    }
    // The fake clock belongs to the fixture and ends with it, so the process must get its former
    // clock back. An ASSERT in the loop above would return early and skip this line.
    platform::SetCurrentClock(pOld);
}

}  // namespace
