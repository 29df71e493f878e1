// The query list's rows from answers written by the data set's own writer:
// column positions per broker, the ordinary builder's rewrites and filters,
// the subscription quotas, and the funds sums by currency as doubles.
#include "trade/query/TradeQueryRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/trade/core/AnswerWriter.h"

namespace {

using tradecore_test::Answer;
using tradecore_test::Column;

// Base of the row tests. Google Test builds a fresh object for each test, so the fake loop and the
// measurer are in place before an answer is parsed and go away after the test body's locals.
class TradeQueryRowsTest : public ::testing::Test {
protected:
    // A parsed answer of the columns (all visible unless the parser hides
    // them; the data set orders them by field id) and rows.
    std::unique_ptr<ParseRecv> Parse(const std::vector<Column>& columns,
                                     const std::vector<std::vector<std::string>>& rows,
                                     int nTotal = -1) {
        auto p = std::make_unique<ParseRecv>();
        // A failed parse is only recorded here, and the answer is still returned. An answer that
        // is meant to fail therefore can't be made with this helper, which expects result 0.
        EXPECT_EQ(p->parseit(Answer(columns, rows, 0, "", nTotal)), 0);
        return p;
    }

    FakeMainLoop m_loop;
    FakeMeasurerScope m_measurer;
};

// The texts of a row in cell order with the colour cells left out, so an index into the result can
// differ from the cell's index in the row. An editable cell takes part with its text.
std::vector<std::string> Texts(const QueryRow& row) {
    std::vector<std::string> out;
    for (const QueryCell& c : row)
        if (!std::holds_alternative<tk::CColor>(c)) out.push_back(TradeCellText(c));
    return out;
}

// Uses one number as both query index and tag; a test that needs them to differ sets nTag
// afterwards. The name measure answers 77 for any text, which gives the width test a known number.
TradeRowContext Ctx(int32_t nQuery, const std::string& qsjc = "") {
    TradeRowContext ctx;
    ctx.qsjc = qsjc;
    ctx.nQueryIndex = nQuery;
    ctx.nTag = nQuery;
    ctx.MeasureName = [](const std::string&) { return 77; };
    return ctx;
}

TEST_F(TradeQueryRowsTest, ColumnPositionsPerBrokerTagAndHost) {
    struct Case {
        const char* pszQsjc;
        int32_t nTag, nHost;
        std::vector<Column> columns;
        // A pointer to member, so that one table can check whichever position a case is about; it
        // is applied to the result of the lookup in the loop below.
        int32_t TradeColumnPositions::*pPos;
        int32_t nExpected;
    };
    using P = TradeColumnPositions;
    // The same columns appear under different brokers, tags or hosts to show that the choice
    // depends on all three. Columns 5602 and 5603 give BRKB the code at 1 under tag 124 but -1
    // under tag 100. A column that isn't found is expected as -1, except m_nxgsg_xtparamindex,
    // which is expected as -2, so both values mean "no position".
    const Case cases[] = {
        {"", 146, 0, {{140, "代码"}, {141, "名称"}, {204, "盈亏"}}, &P::m_zqdmindex, 0},
        {"", 146, 0, {{140, "代码"}, {141, "名称"}, {204, "盈亏"}}, &P::m_nfdykindex, 2},
        {"", 124, 0, {{5603, "代码"}, {141, "名称"}}, &P::m_zqdmindex, -1},
        {"BRKB", 124, 0, {{5602, "名称"}, {5603, "代码"}}, &P::m_zqdmindex, 1},
        {"BRKB", 124, 0, {{5602, "名称"}, {5603, "代码"}}, &P::m_nxgsg_nameindex, 0},
        {"BRKB", 100, 0, {{5602, "名称"}, {5603, "代码"}}, &P::m_zqdmindex, -1},
        {"BRKG", 193, 1, {{759, "合约"}, {377, "编号"}}, &P::m_nhybhindex, 1},
        {"BRKA", 193, 1, {{759, "合约"}, {146, "编号"}}, &P::m_nhybhindex, 1},
        {"", 193, 1, {{759, "合约"}, {146, "编号"}}, &P::m_nhybhindex, 0},
        {"BRKB", 193, 1, {{522, "开仓"}, {142, "日期"}}, &P::m_nkcrqindex, 1},
        {"BRKE", 124, 0, {{418, "价格"}, {145, "申购价"}}, &P::m_nxgsg_sgjgindex, 1},
        {"", 124, 0, {{418, "价格"}, {145, "申购价"}}, &P::m_nxgsg_sgjgindex, 0},
        {"BRKF", 232, 1, {{131, "可申购"}, {223, "额度"}}, &P::m_nxgsg_zdksindex, 1},
        {"BRKF", 232, 0, {{131, "可申购"}, {223, "额度"}}, &P::m_nxgsg_zdksindex, 0},
        {"BRKF", 232, 1, {{962, "下限"}, {187, "下限2"}}, &P::m_nxgsg_sgxxindex, 1},
        {"BRKJ", 124, 0, {{788, "上限"}, {10014, "上限2"}}, &P::m_nxgsg_jgsxindex, 0},
        {"BRKJ", 124, 0, {{10014, "上限2"}}, &P::m_nxgsg_jgsxindex, 0},
        {"BRKJ", 60, 0, {{1, "x"}, {10013, "发行日"}}, &P::m_nxgsg_fxrqindex, 1},
        {"", 228, 1, {{5522, "产品"}, {5524, "利息"}}, &P::m_nzslxfy_wjwflxindex, 1},
        {"", 146, 1, {{5522, "产品"}, {5524, "利息"}}, &P::m_nzslxfy_wjwflxindex, -1},
        {"", 146, 0, {{140, "代码"}}, &P::m_nxgsg_xtparamindex, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszQsjc) + " tag " + std::to_string(c.nTag));
        // Only the positions matter, so each column just gets the value "1"; the row must be as
        // wide as the column list.
        std::vector<std::string> row(c.columns.size(), "1");
        auto p = Parse(c.columns, {row});
        // The lookup works on the parsed answer, not on the case's column list, so the expected
        // index counts columns as the parser arranged them.
        EXPECT_EQ(LookColumnPositions(*p, c.pszQsjc, c.nTag, c.nHost).*c.pPos, c.nExpected);
    }
}

TEST_F(TradeQueryRowsTest, OrdinaryBuilderRewritesAndFilters) {
    struct Case {
        const char* pszName;
        TradeRowContext ctx;
        std::vector<Column> columns;
        std::vector<std::vector<std::string>> rows;
        std::vector<std::vector<std::string>> expected;  // the visible texts
        // By how much the builder lowers the answer's total. It need not equal the number of rows
        // left out: the 211 case keeps one row of four, yet its total falls by 2.
        int32_t nTotalDrop;
    };
    // With bBarCurrency set, the chosen currency filters rows: of the currencies 0, 1, 2, 1 only
    // the two rows with 1 stay, and the total falls by 2.
    TradeRowContext brkd = Ctx(57, "BRKD");
    brkd.bBarCurrency = true;
    brkd.nBarCurrency = 1;
    TradeRowContext bz60 = Ctx(60);
    TradeRowContext bz60usd = Ctx(60);
    // The currency is chosen here without bBarCurrency, so no row is dropped. The row of currency
    // 0 stays with an empty currency text, and the row of currency 1 shows its name.
    bz60usd.nBarCurrency = 1;
    TradeRowContext credit100 = Ctx(100);
    credit100.nHostType = 1;
    TradeRowContext zq = Ctx(57);
    // The filter needs both the flag and the callback. Rows whose code the callback accepts are
    // kept, so 600000 stays, 000001 goes and the total falls by 1.
    zq.bFilterZq = true;
    zq.IsZqCode = [](const std::string& code) { return code == "600000"; };
    // In the first case the text is a\sb\Sc\x: both \s and \S turn into a blank, while \x is left
    // as it is. For query 57 the currency codes 1 and 2 have names of their own and anything else,
    // such as 5 or x, reads as 人民币; for query 60 code 5 reads as 港币. Expected texts follow the
    // order of the built row, which can differ from the order the columns are written in: the seat
    // is written before the code but comes out after it.
    const Case cases[] = {
        {"blank markers", Ctx(57), {{1217, "说明"}}, {{"a\\sb\\Sc\\x"}}, {{"a b c\\x"}}, 0},
        {"currency names",
         Ctx(57),
         {{132, "币种"}, {277, "币种2"}},
         {{"1", "2"}, {"5", "x"}},
         {{"美元", "港币"}, {"人民币", "人民币"}},
         0},
        {"currency 60",
         bz60,
         {{132, "币种"}},
         {{"5"}, {"0"}, {"1"}},
         {{"港币"}, {"人民币"}, {"美元"}},
         0},
        {"currency 60 chosen", bz60usd, {{132, "币种"}}, {{"0"}, {"1"}}, {{""}, {"美元"}}, 0},
        {"BRKD currency choice",
         brkd,
         {{132, "币种"}, {140, "代码"}},
         {{"0", "a"}, {"1", "b"}, {"2", "c"}, {"1", "d"}},
         {{"b", "美元"}, {"d", "美元"}},
         2},
        {"211 cancels and refusals",
         Ctx(211),
         {{146, "合同"}, {131, "买卖"}, {167, "标志"}},
         {{"1", "买入", "0"}, {"2", "撤买", "0"}, {"3", "卖出", "1"}, {"-4", "卖出", "0"}},
         {{"1", "买入"}},
         2},
        {"seat left out on credit",
         credit100,
         {{173, "席位"}, {140, "代码"}},
         {{"S1", "600000"}},
         {{"600000"}},
         0},
        {"seat kept on ordinary",
         Ctx(100),
         {{173, "席位"}, {140, "代码"}},
         {{"S1", "600000"}},
         {{"600000", "S1"}},
         0},
        {"ZQ filter", zq, {{140, "代码"}}, {{"600000"}, {"000001"}}, {{"600000"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        auto p = Parse(c.columns, c.rows);
        // Must be read before the build, because BuildQueryRows lowers ntotalnum in the answer
        // itself.
        const int32_t nTotal = p->ntotalnum;
        std::vector<QueryRow> rows;
        BuildQueryRows(*p, c.ctx, rows);
        std::vector<std::vector<std::string>> got;
        for (const QueryRow& row : rows) {
            std::vector<std::string> texts = Texts(row);
            // Compares just the leading texts, as many as the first expected row has, so a case
            // needn't spell out the rest. The empty check keeps expected[0] from being read when a
            // case expects no rows.
            texts.resize(std::min(texts.size(), c.expected.empty() ? 0 : c.expected[0].size()));
            got.push_back(texts);
            ASSERT_FALSE(row.empty());
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(nTotal - p->ntotalnum, c.nTotalDrop);
    }
}

TEST_F(TradeQueryRowsTest, EditableCellsAndWidenedCurrencyColumn) {
    // Under query 151 the value of column 1285 becomes an editable cell. It starts with the
    // received value as both old and new value, here 3 and 3, so an untouched cell shows no
    // change.
    auto p = Parse({{1285, "优先级"}, {146, "合约"}, {132, "币种"}}, {{"3", "H1", "0"}});
    std::vector<QueryRow> rows;
    BuildQueryRows(*p, Ctx(151), rows);
    ASSERT_EQ(rows.size(), 1u);
    const auto* pCell = std::get_if<QueryEditCell>(&rows[0][0]);
    ASSERT_NE(pCell, nullptr);
    EXPECT_EQ(*pCell, (QueryEditCell{"3", "3", ""}));
    // Column 2 is the currency, whose code 0 is replaced by a longer name. The column must grow to
    // at least the measured 77, or the name would not fit the width computed from the code.
    EXPECT_EQ((*p->sFieldColstr)[2]->maxwidth >= 77, true);

    TradeRowContext xgsg = Ctx(124);
    // The tag now differs from the query index 124. Together with nZdksIndex = 1 this makes the
    // second cell editable, while the code in the first stays a plain string.
    xgsg.nTag = 232;
    xgsg.nZdksIndex = 1;
    auto q = Parse({{140, "代码"}, {131, "可申购"}}, {{"732001", "10000"}});
    // Emptied so that the count of 1 below can only come from the second answer.
    rows.clear();
    BuildQueryRows(*q, xgsg, rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<std::string>(rows[0][0]));
    EXPECT_EQ(std::get<QueryEditCell>(rows[0][1]), (QueryEditCell{"10000", "10000", ""}));
    // The row ends with a colour cell behind its texts; the sort tests build their rows in the
    // same shape.
    EXPECT_TRUE(std::holds_alternative<tk::CColor>(rows[0].back()));
}

TEST_F(TradeQueryRowsTest, FailedAndQuotaAnswersAddNoRows) {
    // Parsed directly, since this answer carries the error result -9. Its one data row must not
    // reach the list.
    ParseRecv failed;
    failed.parseit(Answer({{140, "代码"}}, {{"1"}}, -9, "取回空包"));
    std::vector<QueryRow> rows;
    EXPECT_EQ(BuildQueryRows(failed, Ctx(57), rows), "");
    auto quota = Parse({{101, "市场"}, {5774, "额度"}}, {{"上海A股", "5000"}});
    EXPECT_EQ(BuildQueryRows(*quota, Ctx(131), rows), "");
    auto pos = Parse({{140, "代码"}, {1286, "定位串"}}, {{"1", "P9"}, {"2", "P10"}});
    // The returned text is the 定位串 of the first row, P9 and not P10; the two answers before, which
    // add no rows, return an empty text. The same vector runs through all three calls and ends
    // with just the two rows of this one.
    EXPECT_EQ(BuildQueryRows(*pos, Ctx(57), rows), "P9");
    EXPECT_EQ(rows.size(), 2u);
}

TEST_F(TradeQueryRowsTest, SubscriptionQuotasByBrokerAndMarket) {
    struct Case {
        const char* pszQsjc;
        std::vector<Column> columns;
        std::vector<std::vector<std::string>> rows;
        TradeSgQuotas expected;
    };
    // The expected values are, in order, Shanghai, Shenzhen, 科创板, 创业板, and a flag that is true in
    // the one case where the two boards have rows of their own. Without a market name, kind 1
    // counts as Shanghai and 0 as Shenzhen. In that case the 科创 amount 50 comes from the Shanghai
    // row and the 9 of the Shenzhen row is ignored. BRKX gets zeros from the column that BRKF
    // reads, so the amount column depends on the broker.
    const Case cases[] = {
        {"",
         {{101, "市场"}, {5774, "额度"}, {965, "科创板"}},
         {{"上海A股", "5000", "3000"}},
         {"5000", "0", "3000", "0", false}},
        {"BRKF",
         {{101, "市场"}, {5543, "额度"}},
         {{"深圳A股", "7000"}},
         {"0", "7000", "0", "0", false}},
        {"BRKF",
         {{101, "市场"}, {5543, "额度"}, {5562, "科创"}},
         {{"上海", "1", "2"}},
         {"1", "0", "2", "0", false}},
        {"",
         {{101, "市场"}, {5774, "额度"}},
         {{"深圳创业板", "800"}, {"上海科创板", "600"}},
         {"0", "0", "600", "800", true}},
        {"",
         {{125, "类别"}, {5774, "额度"}, {965, "科创"}},
         {{"1", "100", "50"}, {"0", "200", "9"}},
         {"100", "200", "50", "0", false}},
        {"BRKX",
         {{101, "市场"}, {5543, "额度"}},
         {{"深圳A股", "7000"}},
         {"0", "0", "0", "0", false}},
        {"BRKG",
         {{5909, "市场"}, {10064, "额度"}},
         {{"深圳A股", "9"}},
         {"0", "9", "0", "0", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszQsjc);
        auto p = Parse(c.columns, c.rows);
        TradeSgQuotas quotas;
        ReadSgQuotas(*p, c.pszQsjc, quotas);
        EXPECT_EQ(quotas, c.expected);
    }
}

TEST_F(TradeQueryRowsTest, HoldingsSumByCurrencyAsDoubles) {
    const std::vector<Column> columns = {{140, "代码"},  {121, "资金账号"}, {125, "类别"},
                                         {123, "股东"},  {205, "市值"},     {204, "盈亏"},
                                         {1094, "当日"}, {213, "标志"},     {327, "盈亏2"},
                                         {630, "a"},     {632, "b"}};
    // Kind 1 adds to index 0, kind 13 to index 1 and kind 14 to index 2. The last row has no kind,
    // so the callback supplies it from the holder code H1. The first value lies just above 2^24,
    // where a float can no longer hold every whole number, so a sum kept in floats would miss it.
    auto p = Parse(columns,
                   {
                       {"600000", "F1", "1", "A1", "16777217.01", "1.5", "0.5", "0", "9", "2", "3"},
                       {"000001", "", "14", "B1", "100", "-2", "1", "0", "9", "0", "0"},
                       {"000002", "－", "13", "C1", "50", "3", "0", "10", "9", "0", "0"},
                       {"000003", "F2", "", "H1", "10", "1", "0", "0", "9", "0", "0"},
                   });
    TradeSummaryContext ctx;
    ctx.curZjzh = "F1";
    ctx.ZhlbFromGddm = [](const std::string& gddm) { return gddm == "H1" ? 2 : 0; };
    st_zjgfinfo s{};
    // Assets of 1000 that already contain 400 of market value from an earlier answer. The new sum
    // replaces that part, 1000 - 400 + 16777217.01, so refreshing the holdings doesn't count them
    // twice.
    s.zzc[0] = 1000;
    s.lastzsz[0] = 400;
    AddHoldingsToSummary(*p, ctx, s);
    EXPECT_DOUBLE_EQ(s.zsz[0], 16777217.01);
    EXPECT_DOUBLE_EQ(s.zzc[0], 1000 - 400 + 16777217.01);
    EXPECT_DOUBLE_EQ(s.zsz[2], 110);  // kind 14 and the kind of H1
    EXPECT_DOUBLE_EQ(s.zsz[1], 50);
    EXPECT_DOUBLE_EQ(s.zzc[1], -50);  // 213 = 10 subtracts from the assets
    EXPECT_DOUBLE_EQ(s.fdyk[2], -1);
    EXPECT_DOUBLE_EQ(s.drfdyk[2], 1);
    // The new market value is remembered, ready to be taken out of the assets by the next call.
    EXPECT_DOUBLE_EQ(s.lastzsz[2], 110);

    // BRKH leaves another fund account's row out; BRKP takes 327 and the
    // two adjustments.
    ctx.qsjc = "BRKH";
    // Starts from zeros, so nothing of the first sum carries over. Index 2 keeps the 100 of the
    // row with a blank fund account and loses the 10 of F2, which isn't the current one.
    st_zjgfinfo h{};
    AddHoldingsToSummary(*p, ctx, h);
    EXPECT_DOUBLE_EQ(h.zsz[2], 100);
    ctx.qsjc = "BRKP";
    // For BRKP the profit is the 9 of column 327 instead of the 1.5 of column 204, and the assets
    // take column 630 off and add column 632: 16777217.01 - 2 + 3.
    st_zjgfinfo b{};
    AddHoldingsToSummary(*p, ctx, b);
    EXPECT_DOUBLE_EQ(b.fdyk[0], 9);
    EXPECT_DOUBLE_EQ(b.zzc[0], 16777217.01 - 2 + 3);
}

TEST_F(TradeQueryRowsTest, FundsRowsBrkhTakesTheCurrentFundAccount) {
    // Columns: fund account, currency, then seven amounts; the eighth text
    // is the market value, the ninth the assets.
    const std::vector<Column> columns = {{121, "资金账号"}, {132, "币种"}, {300, "余额"},
                                         {301, "可用"},     {302, "可取"}, {303, "a"},
                                         {304, "b"},        {305, "市值"}, {310, "资产"}};
    auto p = Parse(columns, {{"F1", "0", "1", "2", "3", "0", "0", "500.5", "1000.25"},
                             {"F2", "0", "1", "2", "3", "0", "0", "7", "2000.5"},
                             {"F1", "1", "1", "2", "3", "0", "0", "0", "10"}});
    TradeSummaryContext ctx;
    ctx.qsjc = "BRKH";
    ctx.curZjzh = "F1";
    st_zjgfinfo s{};
    std::vector<QueryRow> rows;
    BuildFundsRows(*p, ctx, s, rows);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(s.zsz[0], 500.5);
    // Only the rows and the market value are limited to F1. The assets still take in F2: 1000.25 +
    // 2000.5 = 3000.75, although its row isn't listed and its market value of 7 isn't added.
    EXPECT_DOUBLE_EQ(s.zzc[0], 3000.75);
    EXPECT_DOUBLE_EQ(s.zzc[1], 10);
}

}  // namespace
