// The query view's grid and sort over a real table: columns from an
// answer's header, the header click's three-state cycle with its deferred
// re-sort, the hidden account-kind column shifting the compared position,
// the repayment-priority rows kept by an unsorted re-sort, and the
// priority texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/trade/core/AnswerWriter.h"
#include "trade/query/ETradeUserInfoView.h"
#include "trade/query/myTableView2.h"

namespace {

using tradecore_test::Answer;
using tradecore_test::Column;

class QueryViewSortTest : public ::testing::Test {
protected:
    QueryViewSortTest() {
        m_view = tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, 800, 400));
        m_table = tk::MakeRef<myTableView2>(tk::CRect(0, 0, 800, 400));
        m_view->myTableView = m_table.get();
    }
    ~QueryViewSortTest() override { m_view->myTableView = nullptr; }

    // The answer as the intake takes a first page: grid, rows, sort.
    void Take(int32_t nTag, const std::vector<Column>& columns,
              const std::vector<std::vector<std::string>>& rows) {
        m_view->WTtag2 = nTag;
        m_parser = std::make_unique<ParseRecv>();
        ASSERT_EQ(m_parser->parseit(Answer(columns, rows)), 0);
        m_view->initGridFrame(*m_parser, nTag);
        m_view->getCxInfo(*m_parser, m_view->rawDataArray, nTag);
        m_view->SortDataArray();
    }
    std::vector<std::string> Shown(size_t nPos) const {
        std::vector<std::string> out;
        for (const QueryRow& row : m_view->showDataArray)
            out.push_back(TradeCellText(row[nPos]));
        return out;
    }
    void Click(int nColumn) {
        m_view->DidClickColumn(m_table.get(),
                               m_table->TableColumns()[static_cast<size_t>(nColumn)].get());
        m_loop.Clock().Advance(0.021);
        m_loop.Loop().RunPending();
    }

    FakeMainLoop m_loop;
    FakeMeasurerScope m_measurer;
    tk::TRef<ETradeUserInfoView> m_view;
    tk::TRef<myTableView2> m_table;
    std::unique_ptr<ParseRecv> m_parser;
};

TEST_F(QueryViewSortTest, HeaderClicksCycleDescendingAscendingAndAnswerOrder) {
    Take(57, {{140, "代码"}, {141, "名称"}, {204, "盈亏"}},
         {{"600000", "甲", "5"},
          {"600001", "乙", "-3"},
          {"600002", "丙", "12.5"},
          {"600003", "丁", "5.0"}});
    ASSERT_EQ(m_table->NumberOfColumns(), 3);
    EXPECT_EQ(m_table->TableColumns()[2]->Identifier(), "Column2");
    struct Step {
        const char* pszTitle;
        int32_t nSortType;
        std::vector<std::string> order;
    };
    const Step steps[] = {
        {"盈亏↓", 1, {"12.5", "5", "5.0", "-3"}},
        {"盈亏↑", -1, {"-3", "5", "5.0", "12.5"}},
        {"盈亏", 0, {"5", "-3", "12.5", "5.0"}},
        {"盈亏↓", 1, {"12.5", "5", "5.0", "-3"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszTitle);
        Click(2);
        EXPECT_EQ(m_table->TableColumns()[2]->Title(), s.pszTitle);
        EXPECT_EQ(m_view->m_nsorttype, s.nSortType);
        EXPECT_EQ(Shown(2), s.order);
        EXPECT_FALSE(m_view->m_bclickcolflag);
    }
    // Another column takes the sort in its type; the old one loses its arrow.
    Click(0);
    EXPECT_EQ(m_table->TableColumns()[2]->Title(), "盈亏");
    EXPECT_EQ(m_table->TableColumns()[0]->Title(), "代码↓");
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"600003", "600002", "600001", "600000"}));
    // A reload of the same query keeps the sorted column's arrow.
    m_view->cleardsdata();
    Take(57, {{140, "代码"}, {141, "名称"}, {204, "盈亏"}}, {{"1", "a", "1"}, {"2", "b", "2"}});
    EXPECT_EQ(m_table->TableColumns()[0]->Title(), "代码↓");
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"2", "1"}));
}

TEST_F(QueryViewSortTest, ClickWhileAResortIsPendingIsIgnored) {
    Take(57, {{140, "代码"}, {204, "盈亏"}}, {{"1", "1"}, {"2", "2"}});
    m_view->DidClickColumn(m_table.get(), m_table->TableColumns()[1].get());
    m_view->DidClickColumn(m_table.get(), m_table->TableColumns()[1].get());
    EXPECT_EQ(m_view->m_nsorttype, 1);
    m_loop.Clock().Advance(0.021);
    m_loop.Loop().RunPending();
    EXPECT_EQ(Shown(1), (std::vector<std::string>{"2", "1"}));
}

TEST_F(QueryViewSortTest, HiddenAccountKindShiftsTheComparedPosition) {
    // The answer holds 140, 125, 204 in that order: 125 has no column but
    // keeps its place in the rows.
    Take(57, {{125, "类别"}, {140, "代码"}, {204, "盈亏"}},
         {{"9", "600000", "1"}, {"1", "600001", "30"}, {"5", "600002", "2"}});
    ASSERT_EQ(m_table->NumberOfColumns(), 2);
    EXPECT_EQ(m_table->TableColumns()[0]->Identifier(), "Column0");
    EXPECT_EQ(m_table->TableColumns()[1]->Identifier(), "Column2");
    EXPECT_EQ(m_view->m_nzhlbindex, 1);
    Click(1);
    EXPECT_EQ(m_view->m_sortKey.nField, 2);
    EXPECT_EQ(Shown(2), (std::vector<std::string>{"30", "2", "1"}));
}

TEST_F(QueryViewSortTest, UnsortedResortKeepsEditedPriorities) {
    Take(151, {{1, "优先级"}, {146, "合约"}}, {{"0", "H1"}, {"2", "H2"}});
    ASSERT_EQ(m_view->showDataArray.size(), 2u);
    std::get<QueryEditCell>(m_view->showDataArray[0][0]).newvalue = "9";
    m_view->SortDataArray();
    EXPECT_EQ(TradeCellText(m_view->showDataArray[0][0]), "9");
    // A refresh empties the shown rows; the received ones come back.
    m_view->RemoveAllData();
    m_view->SortDataArray();
    EXPECT_EQ(TradeCellText(m_view->showDataArray[0][0]), "0");
}

TEST(QueryPriorityTexts, SaveClearAndNumberTexts) {
    auto row = [](std::string oldv, std::string newv) {
        return QueryRow{QueryEditCell{oldv, newv, ""}, std::string("x"), tk::CColor::Black()};
    };
    struct Case {
        const char* pszName;
        std::vector<QueryRow> rows;
        std::string save, clear, number;
    };
    const Case cases[] = {
        {"X 0 to 2 while Y holds 2", {row("0", "2"), row("2", "2")}, "0;2", "0", "0;0;1;2"},
        {"nothing changed", {row("1", "1"), row("0", "0")}, "", "0", "0;0;1;2"},
        {"two changes", {row("1", "3"), row("3", "1")}, "0;0;3;1", "0;0", "0;0;1;2"},
        {"no rows", {}, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(IsYxjText(c.save), !c.save.empty());
        EXPECT_EQ(YxjSaveText(c.rows), c.save);
        EXPECT_EQ(YxjClearText(c.rows), c.clear);
        EXPECT_EQ(YxjNumberText(c.rows), c.number);
    }
}

TEST(QueryPriorityTexts, OnlyDigitsAndSemicolonsLeave) {
    // An edited priority that is not a number never reaches the request.
    EXPECT_FALSE(
        YxjSaveText({QueryRow{QueryEditCell{"0", "1;113=9", ""}, tk::CColor::Black()}}).empty());
    EXPECT_FALSE(
        IsYxjText(YxjSaveText({QueryRow{QueryEditCell{"0", "1;113=9", ""}, tk::CColor::Black()}})));
    for (const char* psz : {"", "1,2", "-1", "1;a", " 1", "1\n2"})
        EXPECT_FALSE(IsYxjText(psz)) << psz;
    for (const char* psz : {"0", "0;2", "12;;3"})
        EXPECT_TRUE(IsYxjText(psz)) << psz;
}

}  // namespace
