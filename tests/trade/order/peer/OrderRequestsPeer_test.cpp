// The order form's requests through a real bridge session to trading_peer:
// each request's fields as they landed in the peer's journal, the sessions
// a request needs, the answers the form drops, and the secrets kept out of
// the log and the home.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "base/clib/LogFile.h"
#include "tests/trade/order/peer/HomeTexts.h"
#include "tests/trade/order/peer/OrderFormPeerFixture.h"
#include "trade/order/TradeFeatureIds.h"

namespace {

using Fields = std::vector<std::pair<WORD, std::string>>;

std::string MacFeature(int32_t type, int32_t tag, int32_t host) {
    return "MAC." + std::string(GetFeatureID(type, tag, host));
}

class OrderRequestsPeerTest : public OrderFormPeerTest {
protected:
    // The form's buy maximum for a price in hundredths with the main fund
    // account's funds.
    int64_t BuyMax(const tradingpeer::DemoPosition& p, int64_t nPrice) const {
        return tradingpeer::DemoCentre::BuyMaximum(*centre.Find(p.code, p.nMarket),
                                                   customer.funds[0].nAvailable, nPrice);
    }
    bool AwaitLabel(ETradeWTView& form, const std::string& text) {
        return RunUntil([&] { return form.maxbuysellLabel->StringValue() == text; });
    }
};

// Each request with its fields after the trade core's standard ones, field
// 362 by its rule, and the answer reaching its receiver.
TEST_F(OrderRequestsPeerTest, EachRequestCarriesItsFields) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    const std::string market = std::to_string(p->nMarket);
    const std::string buyFeature = MacFeature(0, 0, 0);
    const std::string secret = "pw|&=%\n9";
    struct Case {
        const char* name;
        int32_t ntag, type;
        std::function<void(ETradeWTView&)> send;
        int nFunction;
        Fields fields;
    };
    const Case cases[] = {
        {"code check",
         0,
         0,
         [](ETradeWTView& f) { f.OnCxSc(); },
         102,
         {{140, p->code}, {100, market}, {362, buyFeature}}},
        {"quote",
         0,
         0,
         [](ETradeWTView& f) { f.OnQueryHq(); },
         102,
         {{140, p->code}, {100, market}, {362, buyFeature}}},
        {"holdings", 1, 1, [](ETradeWTView& f) { f.OnGfcx(); }, 1114, {{362, MacFeature(1, 1, 0)}}},
        {"maximum",
         0,
         0,
         [](ETradeWTView& f) {
             f.gppriceText->SetStringValue("10.00");
             f.moneynumText->SetStringValue("12345678.90");
             f.OnGpMaxBuySell();
         },
         110,
         {{130, "0"},
          {140, p->code},
          {949, "10.00"},
          {301, "12345678.900"},
          {166, "0"},
          {213, "G"},
          {362, buyFeature},
          {123, p->holder}}},
        {"maximum of the collateral transfer",
         0,
         8,
         [&](ETradeWTView& f) {
             f.saveDate->DBPHZ_xw = "S|1";
             f.saveDate->DBPHZ_ptgddm = "A&=1";
             f.saveDate->DBPHZ_dfkhh = "K%2\n3";
             f.saveDate->DBPHZ_zhlb = "1";
             f.saveDate->setDBPHZ_dfmm(secret);
             f.OnQueryMaxBuySell2("", 0, 74, 0);
         },
         110,
         {{130, "74"},
          {140, p->code},
          {166, "0"},
          {514, "-1"},
          {242, "S|1"},
          {244, "A&=1"},
          {298, "K%2\n3"},
          {158, secret},
          {362, MacFeature(8, 0, 0)},
          {125, "1"}}},
        {"maximum of the STAR board",
         1,
         1,
         [](ETradeWTView& f) { f.OnQueryMaxBuySell3("12.34", 0, 1, 1000.5); },
         1386,
         {{130, "1"},
          {140, p->code},
          {949, "12.34"},
          {301, "1000.500"},
          {166, "0"},
          {1217, ",ZDKM,"},
          {213, "G"},
          {362, MacFeature(1, 1, 0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk::TRef<ETradeWTView> form = Form(c.ntag, c.type);
        ASSERT_EQ(form->m_pclient, client);
        Enter(*form, *p);
        const size_t nBefore = Calls();
        c.send(*form);
        EXPECT_EQ(form->RequestsSent(), 1);
        ASSERT_TRUE(RunUntil([&] { return Calls() > nBefore; }));
        Barrier();
        auto set = LastOf(c.nFunction);
        ASSERT_TRUE(set);
        for (const auto& [nField, value] : c.fields)
            // The trading stack protects the counterpart password (158).
            EXPECT_EQ(set->Get(nField, nField == 158), value) << "field " << nField;
        // The trade core's standard fields come first: the session's
        // protected password.
        EXPECT_EQ(set->Get(134, true), tradingpeer::kPassword);
    }
}

// The collateral transfer's maximum names the ordinary account (123, 125,
// 121) only into the credit account and never for brokers BRKC and BRKF:
// otherwise the session's own holder block stands. (The trading stack puts
// its cached value in 121 on the way, so the centre shows 123 and 125.)
TEST_F(OrderRequestsPeerTest, TransferMaximumNamesTheOrdinaryAccountByBroker) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    struct Case {
        const char* broker;
        int32_t nHZFX;
        bool bOrdinary;
    };
    for (const Case& c : {Case{"QIM", 0, true}, Case{"BRKC", 0, false}, Case{"BRKF", 0, false},
                          Case{"QIM", 1, false}}) {
        SCOPED_TRACE(c.broker + std::string(" direction ") + std::to_string(c.nHZFX));
        m_custom->setM_qsjc(c.broker);
        tk::TRef<ETradeWTView> form = Form(0, 8);
        Enter(*form, *p);
        form->m_nHZFX = c.nHZFX;
        form->saveDate->DBPHZ_ptgddm = "PT-GD-7";
        form->saveDate->DBPHZ_zhlb = "9";
        form->saveDate->DBPHZ_dfkhh = "PT-KH-7";
        const size_t nBefore = Calls();
        form->OnQueryMaxBuySell2("", c.nHZFX, 74, 0);
        ASSERT_TRUE(RunUntil([&] { return Calls() > nBefore; }));
        Barrier();
        auto set = LastOf(110);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->Get(298), "PT-KH-7");
        EXPECT_EQ(set->Get(244), "PT-GD-7");
        EXPECT_EQ(set->Get(123) == "PT-GD-7", c.bOrdinary) << set->Get(123);
        EXPECT_EQ(set->Get(125) == "9", c.bOrdinary) << set->Get(125);
    }
}

// The answers reach their receivers: the code check confirms the market and
// decimals, the quote fills the price and asks for the maximum, the
// holdings switch the holder before showing the quantity.
TEST_F(OrderRequestsPeerTest, AnswersReachTheirReceivers) {
    // The confirmed market starts the security lookup; without a price in
    // its security information the quote gives the default price.
    ASSERT_NO_FATAL_FAILURE(StartForms({"--empty=1124:145"}));
    // A Shenzhen position: its holder is one the form offers (the demo
    // Shanghai holder names no fund account of the session).
    const tradingpeer::DemoPosition* p = Position(0);
    ASSERT_NE(p, nullptr);
    const peer::MarketSecurity& s = *centre.Find(p->code, p->nMarket);

    tk::TRef<ETradeWTView> buy = Form(0, 0);
    Enter(*buy, *p);
    buy->m_nsuresetcode = -1;
    buy->m_setcode = 7;  // no market sent: the centre finds the code in any
    buy->m_xsflag = 4;
    buy->OnCxSc();
    ASSERT_TRUE(RunUntil([&] { return buy->AnswersPassed() >= 1; }));
    EXPECT_EQ(buy->m_nsuresetcode, p->nMarket);
    EXPECT_EQ(buy->m_xsflag, tradingpeer::DemoCentre::Decimals(s));
    EXPECT_TRUE(buy->m_bsurexsflag);

    // The quote: the ask as the default price of a buy, then the maximum
    // at that price (the one-shot after the quote).
    buy->moneynumText->SetStringValue("50000.00");
    buy->OnQueryHq();
    const int64_t nAsk = std::min(s.nLast + 1, tradingpeer::DemoCentre::LimitUp(s));
    ASSERT_TRUE(RunUntil([&] { return !buy->gppriceText->StringValue().empty(); }));
    EXPECT_EQ(buy->gppriceText->StringValue(), tradingpeer::DemoCentre::PriceText(s, nAsk));
    EXPECT_TRUE(AwaitLabel(*buy, std::to_string(BuyMax(*p, nAsk))));
    EXPECT_FALSE(buy->m_bOnlyRunOne);

    // The holdings of a sale: another holder of the market selected first.
    tk::TRef<ETradeWTView> sell = Form(1, 1);
    Enter(*sell, *p);
    for (const tradingpeer::DemoHolder& h : customer.holders) {
        if (h.nCredit == 0 && h.code != p->holder) {
            sell->m_gdmx = std::make_shared<GDInfo>(*sell->m_gdmx);
            sell->m_gdmx->gddm = h.code;
            break;
        }
    }
    sell->OnGpMaxBuySell();
    ASSERT_TRUE(AwaitLabel(*sell, std::to_string(p->nSellable)))
        << sell->maxbuysellLabel->StringValue() << " under " << sell->CurGddm();
    EXPECT_EQ(sell->CurGddm(), p->holder);
    EXPECT_EQ(sell->saveDate->xwdm.value_or(""), p->seat);
}

// No request without the form's session being the active one.
TEST_F(OrderRequestsPeerTest, NoRequestWithoutTheActiveSession) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    const QimTC50ClientInfoPtr other = OtherClient();
    const size_t nBefore = Calls();
    for (QimTC50ClientInfoPtr session : {QimTC50ClientInfoPtr(), other}) {
        tk::TRef<ETradeWTView> form = Form(0, 0);
        form->setM_pclient(session);
        Enter(*form, *p);
        form->gppriceText->SetStringValue("10.00");
        form->OnCxSc();
        form->OnQueryHq();
        form->OnGfcx();
        form->OnGpMaxBuySell();
        form->OnQueryMaxBuySell3("10.00", 0, 0, 1);
        EXPECT_FALSE(form->IsCurClient());
        EXPECT_EQ(form->RequestsSent(), 0);
    }
    Barrier();
    EXPECT_EQ(Calls(), nBefore + 1);  // the barrier alone
}

// An answer is dropped, with nothing changed, when it belongs to another
// session, a logged-out one, another tag, code or market.
TEST_F(OrderRequestsPeerTest, StaleAnswersChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    std::unique_ptr<IXCommon> ix =
        core->Create5XCommon5(static_cast<uint64_t>(m_nSession), 0, p->holder, p->nMarket);
    ix->SetItemValue2(130, std::string("0"), 0);
    ix->SetItemValue2(140, p->code, 0);
    ix->SetItemValue2(949, std::string("10.00"), 0);
    CValue answer = Send(110, std::move(ix));
    const std::string expected = std::to_string(BuyMax(*p, 1000));
    const QimTC50ClientInfoPtr other = OtherClient();

    struct Case {
        const char* name;
        std::string session, index, code, setcode;
        bool bTaken;
    };
    const std::string own = std::to_string(m_nSession);
    const std::string market = std::to_string(p->nMarket);
    const Case cases[] = {
        {"its own", own, "5", p->code, market, true},
        {"another session", std::to_string(other->sessionid), "5", p->code, market, false},
        {"a logged-out session", "4242", "5", p->code, market, false},
        {"no session", "", "5", p->code, market, false},
        {"another tag", own, "112", p->code, market, false},
        {"another code", own, "5", "000001", market, false},
        {"another market", own, "5", p->code, p->nMarket == 0 ? "1" : "0", false},
        {"no market", own, "5", p->code, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk::TRef<ETradeWTView> form = Form(0, 0);
        Enter(*form, *p);
        form->maxbuysellLabel->SetStringValue("777");
        CValue param = CValue::Dictionary();
        param.AppendTextEntry("INDEX", c.index);
        param.AppendTextEntry("ZQCODE", c.code);
        param.AppendTextEntry("ZQSETCODE", c.setcode);
        if (!c.session.empty()) param.AppendTextEntry("SESSIONID", c.session);
        form->OnRecvMaxBuySell(&answer, &param);
        EXPECT_EQ(form->maxbuysellLabel->StringValue(), c.bTaken ? expected : "777");
    }
}

// A time-out and an answer overtaken by a newer code change nothing; two
// forms on one session each show their own answer.
TEST_F(OrderRequestsPeerTest, TimeOutsAndOvertakenAnswers) {
    ASSERT_NO_FATAL_FAILURE(StartForms({"--timeout=110"}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    tk::TRef<ETradeWTView> form = Form(0, 0);
    Enter(*form, *p);
    form->maxbuysellLabel->SetStringValue("777");
    form->gppriceText->SetStringValue("10.00");
    form->OnGpMaxBuySell();
    EXPECT_EQ(form->RequestsSent(), 1);
    Barrier();
    EXPECT_EQ(form->maxbuysellLabel->StringValue(), "777");
    EXPECT_EQ(form->AnswersPassed(), 0);

    Restart();
    ASSERT_NO_FATAL_FAILURE(StartForms({"--late=110:400"}));
    const tradingpeer::DemoPosition* q = Position(0);
    ASSERT_NE(q, nullptr);
    form = Form(0, 0);
    Enter(*form, *p);
    form->gppriceText->SetStringValue("10.00");
    form->OnGpMaxBuySell();
    // The user types another code before the late answer comes.
    Enter(*form, *q);
    form->gppriceText->SetStringValue("20.00");
    form->OnGpMaxBuySell();
    const std::string newer = std::to_string(BuyMax(*q, 2000));
    ASSERT_TRUE(AwaitLabel(*form, newer));
    // The late answer comes 0.4 s after it was asked for.
    EXPECT_FALSE(m_loop.RunUntil([&] { return form->AnswersPassed() > 1; }, m_loop.Now() + 1.0));
    EXPECT_EQ(form->maxbuysellLabel->StringValue(), newer);

    // Two forms on the session: each answer reaches the form that asked.
    tk::TRef<ETradeWTView> a = Form(0, 0);
    tk::TRef<ETradeWTView> b = Form(0, 0);
    Enter(*a, *p);
    Enter(*b, *p);
    a->gppriceText->SetStringValue("10.00");
    b->gppriceText->SetStringValue("40.00");
    a->OnGpMaxBuySell();
    b->OnGpMaxBuySell();
    EXPECT_TRUE(AwaitLabel(*a, std::to_string(BuyMax(*p, 1000))));
    EXPECT_TRUE(AwaitLabel(*b, std::to_string(BuyMax(*p, 4000))));
    EXPECT_EQ(a->AnswersPassed(), 1);
    EXPECT_EQ(b->AnswersPassed(), 1);
}

// The maximum asked for one market, answered after the form's market
// changed under the same code: the answer is dropped with nothing changed,
// and a maximum asked for afterwards is taken.
TEST_F(OrderRequestsPeerTest, MaximumOfAnotherMarketDropped) {
    // Both maxima answered late, in order: the second one's answer comes
    // after the first one's.
    ASSERT_NO_FATAL_FAILURE(StartForms({"--late=110:300", "--late=110:300"}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    tk::TRef<ETradeWTView> form = Form(0, 0);
    Enter(*form, *p);
    form->maxbuysellLabel->SetStringValue("777");
    form->gppriceText->SetStringValue("10.00");
    form->OnGpMaxBuySell();
    ASSERT_EQ(form->RequestsSent(), 1);
    // The code is confirmed for the other market before the answer comes.
    const int32_t nOther = p->nMarket == 0 ? 1 : 0;
    form->m_setcode = nOther;
    form->m_nsuresetcode = nOther;
    // A second form on the session asks after it.
    tk::TRef<ETradeWTView> probe = Form(0, 0);
    Enter(*probe, *p);
    probe->gppriceText->SetStringValue("10.00");
    probe->OnGpMaxBuySell();
    const std::string expected = std::to_string(BuyMax(*p, 1000));
    ASSERT_TRUE(AwaitLabel(*probe, expected));
    Barrier();
    EXPECT_EQ(form->maxbuysellLabel->StringValue(), "777");
    EXPECT_EQ(form->AnswersPassed(), 0);

    // Back on the market it asked for, a new price's answer is taken.
    form->m_setcode = p->nMarket;
    form->m_nsuresetcode = p->nMarket;
    form->gppriceText->SetStringValue("10.01");
    form->OnGpMaxBuySell();
    EXPECT_TRUE(AwaitLabel(*form, std::to_string(BuyMax(*p, 1001))));
    EXPECT_EQ(form->AnswersPassed(), 1);
}

// Two forms on one session with different codes and markets run the code
// check, the quote and the maximum at once: each ends with its own market,
// decimals, price and maximum, and passes exactly the answers it asked for.
TEST_F(OrderRequestsPeerTest, TwoFormsEachTakeTheirOwnAnswers) {
    // The price from the quote: the security lookup the confirmed market
    // starts brings none.
    ASSERT_NO_FATAL_FAILURE(StartForms({"--empty=1124:145"}));
    const tradingpeer::DemoPosition* p = Position(1);
    const tradingpeer::DemoPosition* q = Position(0);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    ASSERT_NE(p->code, q->code);
    tk::TRef<ETradeWTView> a = Form(0, 0);
    tk::TRef<ETradeWTView> b = Form(0, 0);
    for (auto [pForm, pPos] : {std::pair{a.get(), p}, std::pair{b.get(), q}}) {
        Enter(*pForm, *pPos);
        pForm->m_nsuresetcode = -1;
        pForm->m_bsurexsflag = false;
        pForm->m_xsflag = 4;
        pForm->moneynumText->SetStringValue("50000.00");
    }
    // Interleaved, so that the answers cross.
    a->OnCxSc();
    b->OnCxSc();
    a->OnQueryHq();
    b->OnQueryHq();
    auto settled = [&](ETradeWTView& f) {
        return f.AnswersPassed() == f.RequestsSent() && !f.maxbuysellLabel->StringValue().empty();
    };
    // The code check's one-shot maximum may still be due after the first
    // settling: settled again after a round trip.
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(RunUntil([&] { return settled(*a) && settled(*b); }))
            << a->AnswersPassed() << "/" << a->RequestsSent() << " " << b->AnswersPassed() << "/"
            << b->RequestsSent();
        Barrier();
    }
    struct Expect {
        ETradeWTView* pForm;
        const tradingpeer::DemoPosition* pPos;
    };
    for (const Expect& e : {Expect{a.get(), p}, Expect{b.get(), q}}) {
        SCOPED_TRACE(e.pPos->code);
        const peer::MarketSecurity& s = *centre.Find(e.pPos->code, e.pPos->nMarket);
        const int64_t nAsk = std::min(s.nLast + 1, tradingpeer::DemoCentre::LimitUp(s));
        EXPECT_EQ(e.pForm->m_nsuresetcode, e.pPos->nMarket);
        EXPECT_EQ(e.pForm->m_xsflag, tradingpeer::DemoCentre::Decimals(s));
        EXPECT_EQ(e.pForm->gppriceText->StringValue(), tradingpeer::DemoCentre::PriceText(s, nAsk));
        EXPECT_EQ(e.pForm->maxbuysellLabel->StringValue(), std::to_string(BuyMax(*e.pPos, nAsk)));
        // Nothing of the other form's passed its gate, nothing of its own
        // was lost.
        EXPECT_EQ(e.pForm->AnswersPassed(), e.pForm->RequestsSent());
    }
    EXPECT_EQ(a->RequestsSent(), b->RequestsSent());
}

// Neither password reaches the log or a file under the home, with the
// requests sent through the bridge and the log on.
TEST_F(OrderRequestsPeerTest, PasswordsStayOutOfTheLogAndTheHome) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    const std::string logPath = m_home.DataHome() + "order.log";
    char szOld[512] = {};
    clibGetLogFilePath(szOld, sizeof szOld);
    clibLogFile(("open:" + logPath).c_str());
    const std::string secret = "Counter#Pw|77";
    tk::TRef<ETradeWTView> form = Form(0, 8);
    Enter(*form, *p);
    form->saveDate->setDBPHZ_dfmm(secret);
    form->OnQueryMaxBuySell2("", 0, 74, 0);
    tk::TRef<ETradeWTView> buy = Form(0, 0);
    Enter(*buy, *p);
    buy->gppriceText->SetStringValue("10.00");
    buy->OnGpMaxBuySell();
    buy->OnCxSc();
    buy->OnGfcx();
    Barrier();
    std::vector<std::string> texts;
    ReadTree(m_home.DataHome(), &texts);
    bool bLogged = false;
    {
        std::ifstream in(logPath);
        std::stringstream ss;
        ss << in.rdbuf();
        bLogged = ss.str().find("order form: function 110, tag 5") != std::string::npos;
    }
    EXPECT_TRUE(bLogged);
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find(secret), std::string::npos);
        EXPECT_EQ(text.find(tradingpeer::kPassword), std::string::npos);
    }
    if (szOld[0] != '\0') clibLogFile((std::string("open:") + szOld).c_str());
}

}  // namespace
