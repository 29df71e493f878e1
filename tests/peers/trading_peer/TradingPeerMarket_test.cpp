// The market mode's demo customer: fixed by the seed, its accounts as the
// login and the holder query hand them out, its positions on quote_peer's
// market of the same seed.
#include "tests/peers/trading_peer/TradingPeerMarket.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/peers/quote_peer/QuotePeerMarket.h"

namespace {

using namespace tradingpeer;

// Two customers of one seed must agree field by field, while the next seed must give another
// customer number. The size check is an ASSERT because the loop indexes both position lists.
TEST(TradingPeerMarket, TheSeedFixesTheCustomer) {
    const DemoCustomer a = MakeDemoCustomer(kMarketDefaultSeed);
    const DemoCustomer b = MakeDemoCustomer(kMarketDefaultSeed);
    const DemoCustomer other = MakeDemoCustomer(kMarketDefaultSeed + 1);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.nameGb, b.nameGb);
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (size_t i = 0; i < a.positions.size(); ++i) {
        EXPECT_EQ(a.positions[i].code, b.positions[i].code);
        EXPECT_EQ(a.positions[i].nQuantity, b.positions[i].nQuantity);
        EXPECT_EQ(a.positions[i].nCost, b.positions[i].nCost);
    }
    EXPECT_NE(a.number, other.number);
    EXPECT_FALSE(a.nameGb.empty());
}

// Walks the generated customer in the order the generator must keep: funds main, sub, credit, then
// the holder rows, then the positions. The expected holders are built from the fund accounts, so
// the test ties each holder to its fund without fixing any account number.
TEST(TradingPeerMarket, AccountsAndPositions) {
    const DemoCustomer c = MakeDemoCustomer(7);
    ASSERT_EQ(c.funds.size(), 3u);
    EXPECT_EQ(c.funds[0].nCurrency, 0);
    EXPECT_EQ(c.funds[1].nCurrency, 1);
    EXPECT_EQ(c.funds[2].nCredit, 1);
    for (const DemoFundAccount& f : c.funds) {
        EXPECT_GT(f.nBalance, 0);
        EXPECT_LE(f.nAvailable, f.nBalance);
    }
    // Kinds 0 and 1 ordinary (one bound to the sub account, one with "0"),
    // 0 and 1 of credit, 41, the pair without 246 and the second ordinary
    // Shenzhen holder.
    struct Expected {
        int nKind, nCredit;
        std::string fund, bound;
    } expected[] = {{0, 0, c.funds[1].account, "1"},  {1, 0, "0", "1"},
                    {0, 1, c.funds[2].account, "1"},  {1, 1, c.funds[2].account, "1"},
                    {41, 0, c.funds[0].account, "1"}, {0, 0, c.funds[0].account, ""},
                    {0, 0, c.funds[0].account, "1"}};
    // A wrong count has to stop the test here, since the loop and the checks of rows 5 and 6 index
    // by position.
    ASSERT_EQ(c.holders.size(), std::size(expected));
    for (size_t i = 0; i < c.holders.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.holders[i].nKind, expected[i].nKind);
        EXPECT_EQ(c.holders[i].nCredit, expected[i].nCredit);
        EXPECT_EQ(c.holders[i].fund, expected[i].fund);
        EXPECT_EQ(c.holders[i].bound, expected[i].bound);
    }
    // Row 5 repeats the code of row 0 but differs in fund and has an empty bound, so a lookup by
    // code alone meets both rows.
    EXPECT_EQ(c.holders[5].code, c.holders[0].code);
    EXPECT_NE(c.holders[6].code, c.holders[0].code);
    // A dozen different stocks of the market first, none an index (the
    // positions of order entry follow them).
    const quotepeer::MarketWalk market(7, quotepeer::MarketWalk::kDefaultCount);
    // The walk above must use the customer's seed, 7, or the codes would not match. The set drops
    // repeated codes, so a size of 12 at the end proves the dozen distinct.
    std::set<std::string> codes;
    ASSERT_GT(c.positions.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        const DemoPosition& p = c.positions[i];
        bool bFound = false;
        for (const quotepeer::MarketSecurity& s : market.Securities()) {
            // Code and market are compared together because a Shanghai index and a Shenzhen stock
            // can share a code, as 000001 does.
            if (s.code == p.code && s.nMarket == p.nMarket) {
                bFound = !s.bIndex;
                EXPECT_EQ(p.nameGb, s.nameGb);
                // The cost may lie up to a fifth from the close, in whole hundredths: a close of
                // 1005 allows 804 to 1206.
                EXPECT_GE(p.nCost, s.nClose * 80 / 100);
                EXPECT_LE(p.nCost, s.nClose * 120 / 100);
            }
        }
        EXPECT_TRUE(bFound) << p.code;
        EXPECT_GT(p.nQuantity, 0);
        EXPECT_EQ(p.nQuantity % 100, 0);
        codes.insert(p.code);
    }
    EXPECT_EQ(codes.size(), 12u);
}

// Checks the login rows against the customer they came from, then the answers of 140 and 5010 and
// the refusal of a foreign function number.
TEST(TradingPeerMarket, LoginRowsAndAnswers) {
    const DemoCustomer c = MakeDemoCustomer(kMarketDefaultSeed);
    const auto rows = DemoLoginRows(c, "login-id");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].at(120), c.number);
    EXPECT_EQ(rows[0].at(125), "9");
    EXPECT_EQ(rows[0].at(281), "2");
    // Row 0 is the customer number, so row i belongs to fund i - 1, which makes four rows for
    // three funds.
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].at(120), c.funds[i - 1].account);
        EXPECT_EQ(rows[i].at(1224), std::to_string(c.funds[i - 1].nCurrency));
        EXPECT_EQ(rows[i].at(281), std::to_string(c.funds[i - 1].nCredit));
        EXPECT_EQ(rows[i].at(1232), "login-id");
    }
    struct Case {
        const char* pszRisk;
        std::string state, text;
    } cases[] = {{"0", "0", "risk 0"},
                 {"1", "1", "risk 1"},
                 {"3", "3", "risk 3"},
                 {"T", "1", MarketRiskText()}};
    for (const Case& k : cases) {
        std::vector<std::map<WORD, std::string>> answer;
        Summary summary;
        MarketOptions options;
        options.risk = k.pszRisk;
        // The request is null here, so 140, like 5010 below, has to be answered without reading
        // any request field.
        ASSERT_TRUE(AnswerMarketFunction(c, options, 140, nullptr, &answer, &summary));
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].at(1223), k.state);
        EXPECT_EQ(answer[0].at(149), k.text);
    }
    EXPECT_NE(MarketRiskText().find("{T}{T}{T}"), std::string::npos);
    std::vector<std::map<WORD, std::string>> token;
    Summary summary;
    ASSERT_TRUE(AnswerMarketFunction(c, {}, 5010, nullptr, &token, &summary));
    EXPECT_NE(token.at(0).at(1227).find(kMarketToken), std::string::npos);
    // The rows still hold the 5010 answer at this point; the return value is what counts.
    EXPECT_FALSE(AnswerMarketFunction(c, {}, 1200, nullptr, &token, &summary));
}

}  // namespace
