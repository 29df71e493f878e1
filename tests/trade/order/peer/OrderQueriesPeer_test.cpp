// The order form's trading-centre lookups and maximum quantity against
// trading_peer: the code check's market and decimals, the quote's default
// price, and the decisions of the maximum with their requests and answers.
#include <gtest/gtest.h>

#include <functional>

#include "tests/trade/order/peer/OrderFormPeerFixture.h"

namespace {

class OrderQueriesPeerTest : public OrderFormPeerTest {
protected:
    int64_t BuyMax(const tradingpeer::DemoPosition& p, int64_t nPrice) const {
        return tradingpeer::DemoCentre::BuyMaximum(*centre.Find(p.code, p.nMarket),
                                                   customer.funds[0].nAvailable, nPrice);
    }
};

// The code check: decimals from 226 or 227, the market confirmed from 100,
// the prefix rules only while the market is unconfirmed, another code's
// answer ignored.
TEST_F(OrderQueriesPeerTest, CodeCheckTable) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int32_t nSure, nSetcode;
        bool bDecimals;       // the decimals of the security's rule taken
        int32_t nExpSure;     // -2: the market the prefix rules give
        int32_t nExpSetcode;  // -2: the prefix market; -3: the position's
    };
    const Case cases[] = {
        {"confirmed", {}, -1, 7, true, -3, -3},
        {"227 when 226 is empty", {"--empty=102:226"}, -1, 7, true, -3, -3},
        {"no market: prefix rules", {"--empty=102:100"}, -1, 7, true, -1, -2},
        {"no market, confirmed before", {"--empty=102:100"}, 1, 7, true, 1, 7},
        {"no rows: prefix rules", {"--norows=102"}, -1, 7, false, -1, -2},
        {"another code", {"--echo-code=102:000002"}, -1, 7, false, -1, 7},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartForms(c.options));
        const tradingpeer::DemoPosition* p = Position(1);
        ASSERT_NE(p, nullptr);
        const peer::MarketSecurity& s = *centre.Find(p->code, p->nMarket);
        tk::TRef<ETradeWTView> form = Form(1, 1);
        Enter(*form, *p);
        form->m_nsuresetcode = c.nSure;
        form->m_setcode = c.nSetcode;
        form->m_xsflag = 5;
        form->m_bsurexsflag = false;
        form->OnCxSc();
        Barrier();
        const int32_t nPrefix = form->GetDomainFromCode(p->code, -1);
        EXPECT_EQ(form->m_xsflag, c.bDecimals ? tradingpeer::DemoCentre::Decimals(s) : 5);
        EXPECT_EQ(form->m_nsuresetcode, c.nExpSure == -3 ? p->nMarket : c.nExpSure);
        const int32_t nExp = c.nExpSetcode == -2   ? nPrefix
                             : c.nExpSetcode == -3 ? p->nMarket
                                                   : c.nExpSetcode;
        EXPECT_EQ(form->m_setcode, nExp);
        // The one-shot maximum of a sell form runs unless the answer named
        // another code.
        EXPECT_EQ(form->m_bOnlyRunOne, std::string(c.name) == "another code");
    }
}

// The quote's default price: the side by the tag, the fall-backs to the
// other side, the last price and the close, the close for conversion, and
// a typed price kept.
TEST_F(OrderQueriesPeerTest, QuoteDefaultPriceTable) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int32_t ntag, type;
        std::string typed;
        int32_t nMethod;
        char cPrice;  // 'a' ask, 'b' bid, 'l' last, 'c' close, 't' typed
    };
    const Case cases[] = {
        {"buy: the ask", {}, 0, 0, "", 0, 'a'},
        {"sell: the bid", {}, 1, 1, "", 0, 'b'},
        {"buy without ask: the bid", {"--empty=102:930"}, 0, 0, "", 0, 'b'},
        {"nothing but the close",
         {"--empty=102:930", "--empty=102:910", "--empty=102:949"},
         0,
         0,
         "",
         0,
         'c'},
        {"after-hours method: the last", {}, 0, 0, "", 10, 'l'},
        {"conversion: the close", {}, 40, 40, "", 0, 'c'},
        {"a typed price kept", {}, 0, 0, "9.99", 0, 't'},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartForms(c.options));
        const tradingpeer::DemoPosition* p = Position(1);
        ASSERT_NE(p, nullptr);
        const peer::MarketSecurity& s = *centre.Find(p->code, p->nMarket);
        tk::TRef<ETradeWTView> form = Form(c.ntag, c.type);
        Enter(*form, *p);
        form->gppriceText->SetStringValue(c.typed);
        form->m_nsjwtfsdm = c.nMethod;
        form->OnQueryHq();
        Barrier();
        const int64_t nUp = tradingpeer::DemoCentre::LimitUp(s);
        const int64_t nDown = tradingpeer::DemoCentre::LimitDown(s);
        std::string expected = c.typed;
        if (c.cPrice == 'a')
            expected = tradingpeer::DemoCentre::PriceText(s, std::min(s.nLast + 1, nUp));
        if (c.cPrice == 'b')
            expected = tradingpeer::DemoCentre::PriceText(s, std::max(s.nLast - 1, nDown));
        if (c.cPrice == 'l') expected = tradingpeer::DemoCentre::PriceText(s, s.nLast);
        if (c.cPrice == 'c') expected = tradingpeer::DemoCentre::PriceText(s, s.nClose);
        EXPECT_EQ(form->gppriceText->StringValue(), expected);
        EXPECT_GE(form->AnswersPassed(), 1);
    }
}

// The maximum's decisions and answers against the peer, one session.
TEST_F(OrderQueriesPeerTest, MaximumDecisionTable) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    const tradingpeer::DemoPosition* p = Position(1);
    const tradingpeer::DemoPosition* sz = Position(0);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(sz, nullptr);

    // The general path asks once for the same inputs, again for a new price;
    // a new holder alone does not ask again.
    tk::TRef<ETradeWTView> buy = Form(0, 0);
    Enter(*buy, *p);
    buy->gppriceText->SetStringValue("10.00");
    buy->moneynumText->SetStringValue("1000.00");
    buy->OnGpMaxBuySell();
    buy->OnGpMaxBuySell();
    buy->m_gdmx = std::make_shared<GDInfo>(*buy->m_gdmx);
    buy->m_gdmx->gddm = std::string("other");
    buy->OnGpMaxBuySell();
    EXPECT_EQ(buy->RequestsSent(), 1);
    buy->gppriceText->SetStringValue("10.01");
    buy->OnGpMaxBuySell();
    EXPECT_EQ(buy->RequestsSent(), 2);
    Barrier();
    EXPECT_EQ(buy->maxbuysellLabel->StringValue(), std::to_string(BuyMax(*p, 1001)));

    // A limit buy without a price empties the label and sends nothing.
    buy->gppriceText->SetStringValue("");
    buy->OnGpMaxBuySell();
    EXPECT_EQ(buy->RequestsSent(), 2);
    EXPECT_EQ(buy->maxbuysellLabel->StringValue(), "");

    // A market order on an ordinary Shenzhen security: the price "1.000".
    tk::TRef<ETradeWTView> market = Form(0, 0);
    Enter(*market, *sz);
    market->m_bsjwtflag = true;
    market->OnGpMaxBuySell();
    EXPECT_EQ(market->RequestsSent(), 1);
    Barrier();

    // The after-hours tags on a main-board security send nothing.
    for (int32_t nTag : {27, 28}) {
        tk::TRef<ETradeWTView> ph = Form(nTag, nTag == 27 ? 0 : 1);
        Enter(*ph, *p);
        ph->gppriceText->SetStringValue("10.00");
        ph->OnGpMaxBuySell();
        EXPECT_EQ(ph->RequestsSent(), 0) << nTag;
    }

    // The kind path on a board security compares the holder too.
    tk::TRef<ETradeWTView> sell = Form(1, 1);
    Enter(*sell, *p);
    sell->setBcybflag(true);
    sell->gppriceText->SetStringValue("10.00");
    sell->OnGpMaxBuySell();
    sell->OnGpMaxBuySell();
    EXPECT_EQ(sell->RequestsSent(), 1);
    sell->m_gdmx = std::make_shared<GDInfo>(*sell->m_gdmx);
    sell->m_gdmx->gddm = std::string("other");
    sell->OnGpMaxBuySell();
    EXPECT_EQ(sell->RequestsSent(), 2);
    Barrier();
    EXPECT_EQ(sell->maxbuysellLabel->StringValue(), std::to_string(p->nSellable));

    // BRKD sells a STAR security by 1386 and shows field 211.
    m_custom->setM_qsjc("BRKD");
    tk::TRef<ETradeWTView> star = Form(1, 1);
    Enter(*star, *p);
    star->setBkcbflag(true);
    star->gppriceText->SetStringValue("10.00");
    star->OnGpMaxBuySell();
    EXPECT_EQ(star->RequestsSent(), 1);
    Barrier();
    EXPECT_EQ(star->maxbuysellLabel->StringValue(), std::to_string(p->nSellable));
    EXPECT_EQ(star->AnswersPassed(), 1);
}

// The market order's price and the STAR request in the journal.
TEST_F(OrderQueriesPeerTest, MaximumRequestsInTheJournal) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}, "BRKD"));
    const tradingpeer::DemoPosition* sz = Position(0);
    ASSERT_NE(sz, nullptr);
    tk::TRef<ETradeWTView> market = Form(0, 0);
    Enter(*market, *sz);
    market->m_bsjwtflag = true;
    const size_t nBefore = Calls();
    market->OnGpMaxBuySell();
    ASSERT_TRUE(RunUntil([&] { return Calls() == nBefore + 1; }));
    int nFunction = 0;
    auto set = Last(&nFunction);
    ASSERT_TRUE(set);
    EXPECT_EQ(nFunction, 110);
    EXPECT_EQ(set->Get(949), "1.000");
    EXPECT_EQ(set->Get(130), "67");
    Barrier();

    tk::TRef<ETradeWTView> star = Form(1, 1);
    Enter(*star, *sz);
    star->setBkcbflag(true);
    star->gppriceText->SetStringValue("10.00");
    star->OnGpMaxBuySell();
    ASSERT_TRUE(RunUntil([&] { return Calls() == nBefore + 3; }));
    set = Last(&nFunction);
    ASSERT_TRUE(set);
    EXPECT_EQ(nFunction, 1386);
    EXPECT_EQ(set->Get(949), "10.00");
    EXPECT_EQ(set->Get(1217), ",ZDKM,");
    Barrier();
}

// Answers without a value, failed answers: "0" for an empty field, the
// label emptied by a failed 110 and kept by a failed 1386.
TEST_F(OrderQueriesPeerTest, MaximumAnswerTable) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool bStar;
        std::string expected;
    };
    const Case cases[] = {
        {"empty maximum field", {"--empty=110:201"}, false, "0"},
        {"failed 110", {"--fail=110:number"}, false, ""},
        {"failed 1386", {"--fail=1386:number"}, true, "777"},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartForms(c.options, "BRKD"));
        const tradingpeer::DemoPosition* p = Position(1);
        ASSERT_NE(p, nullptr);
        tk::TRef<ETradeWTView> form = Form(c.bStar ? 1 : 0, c.bStar ? 1 : 0);
        Enter(*form, *p);
        form->setBkcbflag(c.bStar);
        form->maxbuysellLabel->SetStringValue("777");
        form->gppriceText->SetStringValue("10.00");
        form->OnGpMaxBuySell();
        EXPECT_EQ(form->RequestsSent(), 1);
        Barrier();
        EXPECT_EQ(form->maxbuysellLabel->StringValue(), c.expected);
    }
}

// BRKG caps a growth-board limit order's maximum at 300,000.
TEST_F(OrderQueriesPeerTest, BrokerCapOnTheMaximum) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}, "BRKG"));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    const int64_t nMax = BuyMax(*p, 1);
    ASSERT_GT(nMax, 300000);
    tk::TRef<ETradeWTView> form = Form(0, 0);
    Enter(*form, *p);
    form->setBcybflag(true);
    form->gppriceText->SetStringValue("0.01");
    form->OnGpMaxBuySell();
    Barrier();
    EXPECT_EQ(form->maxbuysellLabel->StringValue(), "300000");
    m_custom->setM_qsjc("QIM");
    form->gppriceText->SetStringValue("0.010");
    form->OnGpMaxBuySell();
    Barrier();
    EXPECT_EQ(form->maxbuysellLabel->StringValue(), std::to_string(nMax));
}

// The credit buy/sell flag by trade type, method and broker.
TEST_F(OrderQueriesPeerTest, CreditFlagTable) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    struct Case {
        int32_t ntag, type, host, wtfs;
        const char* broker;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "QIM", 0},     {0, 0, 1, 1, "QIM", 67},   {0, 0, 1, 0, "BRKN", 15},
        {0, 0, 1, 0, "QIM", 0},     {1, 1, 0, 0, "QIM", 1},    {1, 1, 1, 1, "QIM", 68},
        {1, 1, 1, 0, "BRKN", 16},   {2, 2, 1, 0, "QIM", 69},   {3, 3, 1, 0, "QIM", 70},
        {0, 8, 1, 0, "QIM", 74},    {20, 20, 1, 0, "QIM", 76}, {21, 21, 1, 0, "QIM", 71},
        {1, 23, 1, 0, "QIM", 73},   {24, 24, 0, 0, "QIM", 58}, {27, 27, 0, 0, "QIM", 102},
        {28, 28, 0, 0, "QIM", 103}, {0, 22, 1, 0, "QIM", -5},  {25, 25, 0, 0, "QIM", -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + c.broker);
        m_custom->setM_qsjc(c.broker);
        tk::TRef<ETradeWTView> form = Form(c.ntag, c.type, c.host);
        form->m_strMRMCFlag = -5;
        form->wtfsOrder = c.wtfs;
        form->getMRMCFlag();
        EXPECT_EQ(form->m_strMRMCFlag, c.expected);
    }
}

}  // namespace
