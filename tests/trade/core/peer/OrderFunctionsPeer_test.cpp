// The demo centre's order-entry functions through the real bridge: the
// code check and quote (102), the holdings as a paged call (1114) and the
// maximum quantity (110) answered from the demo customer's book, read by
// the answer parser; the fields as they landed in the peer's journal.
#include <gtest/gtest.h>

#include "tests/peers/trading_peer/TradingPeerOrders.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "trade/core/ParseRecv.h"

namespace {

using tradecore_test::LastRequest;
constexpr const char* kOrderMarketDict = "trading_market_dict.xml";

class OrderFunctionsPeerTest : public ClientInfoPeerTest {
protected:
    std::unique_ptr<ParseRecv> Ask(uint64_t nFunction, std::unique_ptr<IXCommon> ix) {
        auto parsed = std::make_unique<ParseRecv>();
        parsed->parseit(Send(nFunction, std::move(ix)));
        return parsed;
    }
    const tradingpeer::DemoCentre centre{tradingpeer::kMarketDefaultSeed};
};

TEST_F(OrderFunctionsPeerTest, CodeCheckHoldingsAndMaximum) {
    Start({});
    const tradingpeer::DemoPosition& p = customer.positions[0];
    const peer::MarketSecurity& s = *centre.Find(p.code);

    std::unique_ptr<IXCommon> ix = core->Create5XCommon(m_nSession, 0);
    ix->SetItemValue2(140, p.code, 0);
    ix->SetItemValue2(100, std::to_string(p.nMarket), 0);
    ix->SetItemValue2(362, std::string("MAC.Stock.Buy"), 0);
    auto quote = Ask(102, std::move(ix));
    ASSERT_TRUE(quote->bsucflag) << quote->psErrorData.value_or("");
    ASSERT_EQ(quote->nrownum, 1);
    EXPECT_EQ(quote->getFieldData(0, 140), p.code);
    EXPECT_EQ(quote->getFieldData(0, 100), std::to_string(p.nMarket));
    EXPECT_EQ(quote->getFieldData(0, 949), tradingpeer::DemoCentre::PriceText(s, s.nLast));
    EXPECT_EQ(quote->getFieldData(0, 226),
              tradingpeer::DemoCentre::PriceText(s, tradingpeer::DemoCentre::LimitUp(s)));
    int nFunction = 0;
    auto set = LastRequest(m_trading, &nFunction, kOrderMarketDict);
    ASSERT_TRUE(set);
    EXPECT_EQ(nFunction, 102);
    EXPECT_EQ(set->Get(140), p.code);
    EXPECT_EQ(set->Get(362), "MAC.Stock.Buy");
    EXPECT_EQ(set->Get(134, true), tradingpeer::kPassword);
    EXPECT_NE(set->Get(134), tradingpeer::kPassword);  // as it came: protected

    // A code the market lacks: no rows.
    ix = core->Create5XCommon(m_nSession, 0);
    ix->SetItemValue2(140, std::string("999998"), 0);
    quote = Ask(102, std::move(ix));
    EXPECT_TRUE(quote->bsucflag);
    EXPECT_EQ(quote->nrownum, 0);

    // The holdings: one row per ordinary position, as a paged call.
    ix = core->Create5XCommon(m_nSession, 0);
    ix->SetItemValue2(1207, std::string("P"), 0);
    const auto holdings = Ask(1114, std::move(ix));
    ASSERT_TRUE(holdings->bsucflag) << holdings->psErrorData.value_or("");
    size_t nOrdinary = 0;
    for (const tradingpeer::DemoPosition& q : customer.positions)
        nOrdinary += q.nCredit == 0;
    ASSERT_EQ(static_cast<size_t>(holdings->nrownum), nOrdinary);
    for (int64_t r = 0; r < holdings->nrownum; ++r) {
        const tradingpeer::DemoPosition& q = customer.positions[static_cast<size_t>(r)];
        EXPECT_EQ(holdings->getFieldData(r, 140), q.code);
        EXPECT_EQ(holdings->getFieldData(r, 123), q.holder);
        EXPECT_EQ(holdings->getFieldData(r, 201), q.bFrozen ? "－" : std::to_string(q.nSellable));
    }

    // The maximum of a sale under the holder, of the session's holders.
    auto gd = std::make_shared<GDInfo>();
    gd->gddm = p.holder;
    gd->zhlb = p.nMarket;
    gd->zjzh = p.fund;
    client->gdinfo->push_back(gd);
    ix = core->Create5XCommon5(m_nSession, 0, p.holder, p.nMarket);
    ix->SetItemValue2(130, std::string("1"), 0);
    ix->SetItemValue2(140, p.code, 0);
    ix->SetItemValue2(949, std::string("10.00"), 0);
    ix->SetItemValue2(301, std::string("12345678.900"), 0);
    const auto max = Ask(110, std::move(ix));
    ASSERT_TRUE(max->bsucflag) << max->psErrorData.value_or("");
    EXPECT_EQ(max->getFieldData(0, 201), std::to_string(p.nSellable));
    set = LastRequest(m_trading, &nFunction, kOrderMarketDict);
    ASSERT_TRUE(set);
    // The holder names the account (field 121 carries the stack's cached
    // value).
    EXPECT_EQ(set->Get(123), p.holder);
    EXPECT_EQ(set->Get(301), "12345678.900");
}

// The time-out of --timeout reaches the parser as a failed answer of
// number -100 with the text "T".
TEST_F(OrderFunctionsPeerTest, TimeOutAnswer) {
    Start({"--timeout=110"});
    std::unique_ptr<IXCommon> ix = core->Create5XCommon(m_nSession, 0);
    ix->SetItemValue2(140, customer.positions[0].code, 0);
    const auto parsed = Ask(110, std::move(ix));
    EXPECT_FALSE(parsed->bsucflag);
    EXPECT_EQ(parsed->psErrorNum, "-100");
    EXPECT_EQ(parsed->psErrorData, tradingpeer::kTimeOutSign);
}

}  // namespace
