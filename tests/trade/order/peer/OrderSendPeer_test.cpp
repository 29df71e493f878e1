// Orders through a real bridge session to trading_peer's book: each send's
// fields as they landed in the peer's journal, the confirmation leading to
// the order, the result boxes for accepted and refused orders, and answers
// for a code the customer has left.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/peers/trading_peer/TradingPeerBook.h"
#include "tests/trade/order/OrderAlerts.h"
#include "tests/trade/order/peer/OrderFormPeerFixture.h"
#include "trade/order/TradeFeatureIds.h"

namespace {

using Fields = std::vector<std::pair<WORD, std::string>>;

// A send of the form: the step, the function it calls, the fields the
// request carries and those it leaves out.
struct SendCase {
    const char* name;
    int32_t ntag, type;
    std::function<void(ETradeWTView&)> send;
    int nFunction;
    Fields fields;
    std::vector<WORD> absent;
};

class OrderSendPeerTest : public OrderFormPeerTest {
protected:
    // A form of the kind on the position, priced at the security's last
    // price with quantity n, without the price-mode box.
    tk::TRef<ETradeWTView> Ready(int32_t ntag, int32_t type, const tradingpeer::DemoPosition& p,
                                 int64_t n) {
        tk::TRef<ETradeWTView> form = Form(ntag, type);
        Enter(*form, p);
        form->bjfsCombobox->RemoveFromSuperview();
        form->gppriceText->SetStringValue(LastPrice(p));
        form->gpnumText->SetStringValue(std::to_string(n));
        form->maxbuysellLabel->SetStringValue("100000");
        return form;
    }
    std::string LastPrice(const tradingpeer::DemoPosition& p) const {
        const peer::MarketSecurity* s = centre.Find(p.code, p.nMarket);
        return tradingpeer::DemoCentre::PriceText(*s, s->nLast);
    }
    std::string HolderSeat(const std::string& code) const {
        for (const tradingpeer::DemoHolder& h : customer.holders)
            if (h.code == code) return h.seat;
        return "";
    }
    // Sends by the step and takes the function's request from the journal
    // (null when none came), checking the fields given and absent.
    std::unique_ptr<tradingpeer::RequestSet> SendAndTake(
        ETradeWTView& form, const std::function<void(ETradeWTView&)>& send, int nFunction,
        const Fields& fields, const std::vector<WORD>& absent) {
        const size_t nBefore = Calls();
        send(form);
        if (!RunUntil([&] { return Calls() > nBefore; })) return nullptr;
        Barrier();
        auto set = LastOf(nFunction);
        if (!set) return nullptr;
        for (const auto& [nField, value] : fields)
            EXPECT_EQ(set->Get(nField), value) << "field " << nField;
        for (WORD nField : absent)
            EXPECT_EQ(set->Get(nField), "") << "field " << nField;
        return set;
    }
    // Waits for the form's n-th box.
    bool AwaitBoxes(const ETradeWTView& form, size_t n) {
        return RunUntil([&] { return form.Alerts().size() >= n; });
    }
};

TEST_F(OrderSendPeerTest, EachSendCarriesItsFields) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    const std::string price = LastPrice(*p);
    const SendCase cases[] = {
        {"confirmed buy",
         0,
         0,
         [](ETradeWTView& f) { f.doBuySell(); },
         202,
         {{1302, "39"},
          {130, "0"},
          {140, p->code},
          {145, price},
          {133, "0"},
          {144, "100"},
          {166, "0"},
          {362, "MAC.Stock.Buy"},
          {123, p->holder}},
         {173}},
        {"sell under a holder the form does not offer: no seat",
         1,
         1,
         [](ETradeWTView& f) { f.doBuySell2(); },
         202,
         {{130, "1"}, {144, "100"}, {362, "MAC.Stock.Sell"}},
         {173}},
        {"bond in hands times 10 with the bond flag",
         0,
         0,
         [](ETradeWTView& f) {
             f.m_bolzq = true;
             f.m_ngzdw = 1;
             f.gpnumText->SetStringValue("3");
             f.doBuySell2();
         },
         202,
         {{133, "2"}, {144, "30"}},
         {}},
        {"pledge out priced 1.000",
         0,
         0,
         [](ETradeWTView& f) {
             f.m_bolhg = true;
             f.m_bzyck = true;
             f.doBuySell2();
         },
         202,
         {{145, "1.000"}, {133, "2"}},
         {}},
        {"market order of an ordinary security priced 1.000",
         0,
         0,
         [](ETradeWTView& f) {
             f.m_bsjwtflag = true;
             f.doBuySell2();
         },
         202,
         {{145, "1.000"}},
         {}},
        {"protection price of a registration-system security on Shanghai",
         0,
         0,
         [&](ETradeWTView& f) {
             f.m_bsjwtflag = true;
             f.m_bzczflag = true;
             f.doBuySell2();
         },
         202,
         {{145, price}},
         {}},
        {"IPO subscription at the subscription price",
         24,
         24,
         [](ETradeWTView& f) {
             // The subscription sub-form's price label (its rows come with
             // the sub-form).
             if (!f.sgjgLabel) f.sgjgLabel = tk::MakeRef<tk::CTextField>(tk::CRect());
             f.sgjgLabel->SetStringValue("9.99");
             f.doBuySell2();
         },
         202,
         {{130, "0"}, {145, "9.99"}, {362, "MAC.Stock.singlexgsg"}},
         {}},
        {"bond matched buy",
         60,
         60,
         [](ETradeWTView& f) { f.doBuySell2(); },
         202,
         {{1223, "1"}, {1217, "SDX.ORDER,"}, {1307, "SKIPTOMODEL"}, {578, "78"}},
         {}},
        {"no feature id at all",
         0,
         0,
         [](ETradeWTView& f) { f.sendTradeWTData(9, f.m_strzqdm, "1.00", 100, 0, false, 0, ""); },
         202,
         {{145, "1.00"}},
         {362}},
        {"STAR order of an ordinary account",
         0,
         0,
         [](ETradeWTView& f) { f.doBuySell_Kcb(); },
         1384,
         {{130, "0"},
          {140, p->code},
          {145, price},
          {144, "100"},
          {166, "0"},
          {1307, "SKIPTOMODEL"},
          {362, "MAC.Stock.Buy"}},
         {}},
        {"bond conversion",
         40,
         40,
         [](ETradeWTView& f) { f.doKzzZgHs(); },
         204,
         {{130, "0"}, {140, p->code}, {145, price}, {144, "100"}, {362, "MAC.Stock.Kzzzg"}},
         {}},
        {"bond put-back",
         41,
         41,
         [](ETradeWTView& f) { f.doKzzZgHs(); },
         204,
         {{130, "1"}, {362, "MAC.Stock.Zqhs"}},
         {}},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        tk::TRef<ETradeWTView> form = Ready(c.ntag, c.type, *p, 100);
        // The confirmation (when asked) and the result box.
        OrderAlertAnswerer answer(*form, {1, 1});
        auto set = SendAndTake(*form, c.send, c.nFunction, c.fields, c.absent);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->Get(134, true), tradingpeer::kPassword);
    }
    // A sell takes the seat of the offered holder with the code and kind
    // (a Shenzhen position's holder is offered), the saved seat before it,
    // and none for broker BRKD.
    const tradingpeer::DemoPosition* q = Position(0);
    ASSERT_NE(q, nullptr);
    struct Seat {
        const char* broker;
        std::string saved;
        std::string seat;  // "" none
    };
    for (const Seat& c : {Seat{"QIM", "", HolderSeat(q->holder)}, Seat{"QIM", "S9", "S9"},
                          Seat{"BRKD", "S9", ""}}) {
        SCOPED_TRACE(c.broker + (" " + c.saved));
        ASSERT_FALSE(HolderSeat(q->holder).empty());
        m_custom->setM_qsjc(c.broker);
        tk::TRef<ETradeWTView> form = Ready(1, 1, *q, 100);
        form->saveDate->xwdm = c.saved;
        OrderAlertAnswerer answer(*form, {1});
        const size_t nBefore = Calls();
        form->doBuySell2();
        ASSERT_TRUE(RunUntil([&] { return Calls() > nBefore; }));
        Barrier();
        auto set = LastOf(202);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->Get(173), c.seat);
        EXPECT_EQ(set->Get(123), q->holder);
    }
}

TEST_F(OrderSendPeerTest, ResultsOfAcceptedAndRefusedOrders) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    int nPosted = 0;
    const uint64_t nToken = tk::CNotificationCenter::Default().AddObserver(
        this, "MSG_WT_SEND", nullptr, [&](const tk::CNotification&) { ++nPosted; });
    struct Case {
        const char* name;
        const char* broker;
        int32_t ntag, type;
        int64_t nQuantity;
        std::string price;  // "" the last price
        std::string box;    // the result box's text; a prefix for an accepted order
        bool bAccepted;
    };
    const Case cases[] = {
        {"accepted", "QIM", 0, 0, 100, "", "委托已提交,合同号是", true},
        {"accepted, BRKF", "BRKF", 0, 0, 100, "", "您的申请已提交,合同号是", true},
        {"not whole lots", "QIM", 0, 0, 150, "", "委托失败,证券系统返回的原因:\r委托数量必须是整手",
         false},
        {"beyond the limits", "BRKA", 0, 0, 100, "0.01",
         "委托失败,证券系统返回的原因:\r委托价格超出涨跌停限制", false},
        {"refused, BRKF", "BRKF", 0, 0, 150, "", "您的申请处理失败,原因是:\r委托数量必须是整手",
         false},
        {"selling more than is held", "QIM", 1, 1, p->nSellable + 100, "",
         "委托失败,证券系统返回的原因:\r可用股份不足", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_custom->setM_qsjc(c.broker);
        tk::TRef<ETradeWTView> form = Ready(c.ntag, c.type, *p, c.nQuantity);
        if (!c.price.empty()) form->gppriceText->SetStringValue(c.price);
        OrderAlertAnswerer answer(*form, {1, 1});
        const int nPostedBefore = nPosted;
        form->doBuySell();
        ASSERT_TRUE(AwaitBoxes(*form, 2));
        const ETradeWTView::WtAlertRecord& box = form->Alerts()[1];
        EXPECT_EQ(box.nTag, 4);
        EXPECT_EQ(box.message, "提示");
        EXPECT_FALSE(form->m_bbusy);
        if (c.bAccepted) {
            ASSERT_EQ(box.informative.rfind(c.box, 0), 0u) << box.informative;
            const std::string contract = box.informative.substr(c.box.size());
            EXPECT_FALSE(contract.empty());
            EXPECT_EQ(contract.find_first_not_of("0123456789"), std::string::npos);
            EXPECT_EQ(form->m_strzqdm, "");
            EXPECT_EQ(nPosted, nPostedBefore + 1);
        } else {
            EXPECT_EQ(box.informative, c.box);
            // The form keeps what was typed.
            EXPECT_EQ(form->m_strzqdm, p->code);
            EXPECT_EQ(form->gpnumText->StringValue(), std::to_string(c.nQuantity));
            EXPECT_EQ(nPosted, nPostedBefore);
        }
    }
    tk::CNotificationCenter::Default().Remove(nToken);
}

// An after-hours buy (tag 27) of a growth-board security: its one method is
// the after-hours one, so the confirmed order goes as 202 with method 10 and
// flag 102, and the centre's contract number comes back in the result box.
TEST_F(OrderSendPeerTest, AfterHoursOrderReachesTheCentre) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    // A growth-board code of the market under the customer's Shenzhen holder.
    ASSERT_NE(Position(0), nullptr);
    tradingpeer::DemoPosition growth = *Position(0);
    growth.code.clear();
    for (const peer::MarketSecurity& s : centre.Securities())
        if (growth.code.empty() && s.nMarket == 0 && s.code.rfind("30", 0) == 0)
            growth.code = s.code;
    ASSERT_FALSE(growth.code.empty());
    const tradingpeer::DemoPosition* p = &growth;
    tk::TRef<ETradeWTView> form = Form(27, 0);
    Enter(*form, *p);
    form->setBcybflag(true);
    ASSERT_NE(form->bjfsCombobox->Superview(), nullptr);
    form->gppriceText->SetStringValue(LastPrice(*p));
    form->gpnumText->SetStringValue("100");
    form->maxbuysellLabel->SetStringValue("100000");
    OrderAlertAnswerer answer(*form, {1, 1});
    const size_t nBefore = Calls();
    form->doBuySell();
    ASSERT_TRUE(AwaitBoxes(*form, 2));
    ASSERT_GT(Calls(), nBefore);
    Barrier();
    auto set = LastOf(202);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Get(130), "102");
    EXPECT_EQ(set->Get(166), "10");
    EXPECT_EQ(set->Get(140), p->code);
    EXPECT_EQ(set->Get(144), "100");
    EXPECT_EQ(set->Get(123), p->holder);
    EXPECT_EQ(set->Get(362), "MAC." + std::string(GetFeatureID(0, 27, 0)));
    const std::string accepted = "委托已提交,合同号是";
    const std::string& result = form->Alerts()[1].informative;
    ASSERT_EQ(result.rfind(accepted, 0), 0u) << result;
    const std::string contract = result.substr(accepted.size());
    EXPECT_FALSE(contract.empty());
    EXPECT_EQ(contract.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(form->m_strzqdm, "");
}

TEST_F(OrderSendPeerTest, RefusalScenarioAndStaleAnswers) {
    ASSERT_NO_FATAL_FAILURE(StartForms({"--refuse=202:余额不足"}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    {
        tk::TRef<ETradeWTView> form = Ready(0, 0, *p, 100);
        OrderAlertAnswerer answer(*form, {1, 1});
        form->doBuySell();
        ASSERT_TRUE(AwaitBoxes(*form, 2));
        EXPECT_EQ(form->Alerts()[1].informative, "委托失败,证券系统返回的原因:\r余额不足");
    }
    // An answer for a code the customer has left: no box, the busy mark
    // ends.
    tk::TRef<ETradeWTView> form = Ready(0, 0, *p, 100);
    OrderAlertAnswerer answer(*form);
    form->startanimate();
    const size_t nBefore = Calls();
    form->sendTradeWTData(9, p->code, "1.00", 100, 0, false, 0, "Stock.Buy");
    form->setM_strzqdm("000001");
    ASSERT_TRUE(RunUntil([&] { return Calls() > nBefore; }));
    EXPECT_TRUE(RunUntil([&] { return !form->m_bbusy; }));
    Barrier();
    EXPECT_TRUE(form->Alerts().empty());
}

TEST_F(OrderSendPeerTest, NothingSentWithoutTheActiveSession) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    tk::TRef<ETradeWTView> form = Ready(0, 0, *p, 100);
    form->setM_pclient(OtherClient());
    const size_t nBefore = Calls();
    form->doBuySell2();
    form->doBuySell_Kcb();
    form->doKzzZgHs();
    Barrier();
    EXPECT_EQ(Calls(), nBefore + 1);  // the barrier alone
    EXPECT_EQ(form->RequestsSent(), 0);
}

// The centre ends the session (--logout-after) while the form is in use:
// the order answered before the end gets its result box; an order sent
// while the centre is closing the session is never taken, and the form
// shows it failed, keeps what was typed and is not left busy.
TEST_F(OrderSendPeerTest, CentreEndingTheSessionMidUse) {
    // The third call is the last: the quote query, answered late so that an
    // order follows it before the session ends.
    ASSERT_NO_FATAL_FAILURE(StartForms({"--logout-after=3", "--late=102:1000"}));
    ASSERT_EQ(Calls(), 1u);  // the login's
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    const auto orders = [&] {
        size_t n = 0;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            n += e.Command() == tradingpeer::kFunctionCallCommand && e.option.size() >= 4 &&
                 peer::Get16(reinterpret_cast<const uint8_t*>(e.option.data()) + 2) == 202;
        }
        return n;
    };
    {
        tk::TRef<ETradeWTView> form = Ready(0, 0, *p, 100);
        OrderAlertAnswerer answer(*form, {1, 1});
        form->doBuySell();
        ASSERT_TRUE(AwaitBoxes(*form, 2));
        EXPECT_EQ(form->Alerts()[1].informative.rfind("委托已提交,合同号是", 0), 0u);
    }
    tk::TRef<ETradeWTView> form = Ready(0, 0, *p, 100);
    OrderAlertAnswerer answer(*form, {1, 1});
    form->OnQueryHq();
    form->doBuySell();
    ASSERT_TRUE(AwaitBoxes(*form, 2));
    const ETradeWTView::WtAlertRecord& box = form->Alerts()[1];
    EXPECT_EQ(box.nTag, 4);
    const std::string failed = "委托失败,证券系统返回的原因:\r";
    EXPECT_EQ(box.informative.rfind(failed, 0), 0u) << box.informative;
    EXPECT_GT(box.informative.size(), failed.size());
    EXPECT_FALSE(form->m_bbusy);
    EXPECT_TRUE(form->doneButton->IsEnabled());
    EXPECT_EQ(form->m_strzqdm, p->code);
    EXPECT_EQ(form->gpnumText->StringValue(), "100");
    EXPECT_EQ(orders(), 1u);
}

// A credit session (the demo session's main fund account made a credit
// one): the credit orders' fields, the collateral transfer's counterpart
// fields with field 362 set twice, the repayments and the side requests.
// (Field 110 is the session's own value: the trading stack writes it when
// the request goes, so the journal never shows the credit orders' 110.)
TEST_F(OrderSendPeerTest, CreditOrdersAndSideRequests) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    ZHInfo main = *client->mainzjzh();
    main.xyjyflag = 1;
    client->setMainzjzh(main);
    ASSERT_EQ(core->GetActiveClient(1), client);
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    const std::string customerNo = client->khh() ? client->khh()->account.value_or("") : "";
    const std::string secret = "pw|&=%9";
    const auto transfer = [&](ETradeWTView& f) {
        f.saveDate->DBPHZ_zhlb = "1";
        f.saveDate->DBPHZ_xw = "S|1";
        f.saveDate->DBPHZ_ptgddm = "A&=1";
        f.saveDate->DBPHZ_dfkhh = "K1";
        f.saveDate->setDBPHZ_dfmm(secret);
    };
    const SendCase cases[] = {
        {"financing buy",
         2,
         2,
         [](ETradeWTView& f) { f.doBuySell2(); },
         202,
         {{130, "69"}, {140, p->code}, {362, "MAC.Credit.Rzbuy"}},
         {}},
        {"collateral buy",
         0,
         0,
         [](ETradeWTView& f) { f.doBuySell2(); },
         202,
         {{130, "0"}, {362, "MAC.Credit.dbpmr"}},
         {}},
        {"sell to repay of a designated contract",
         20,
         20,
         [](ETradeWTView& f) {
             f.m_bzdhyhkflag = true;
             f.m_strkcrq_zdhy = "20261201";
             f.m_strwtbh_zdhy = "W1";
             f.doBuySell2();
         },
         202,
         {{142, "20261201"}, {146, "W1"}, {362, "MAC.Credit.mqhk"}},
         {}},
        {"collateral transfer without ids",
         0,
         8,
         [&](ETradeWTView& f) {
             transfer(f);
             f.sendTradeWTData(111, f.m_strzqdm, "", 100, 74, false, 0, "");
         },
         202,
         {{1302, "39"},
          {130, "74"},
          {140, p->code},
          {145, "0.00"},
          {133, "0"},
          {144, "100"},
          {166, "0"},
          {5250, customerNo},
          {5260, "0"},
          {5251, "1"},
          {5265, "XYJY"},
          {245, "1"},
          {242, "S|1"},
          {244, "A&=1"},
          {298, "K1"},
          {362, "MAC.Credit.Dbphz"}},
         {}},
        {"collateral transfer with the page's id",
         0,
         8,
         [&](ETradeWTView& f) {
             transfer(f);
             f.setMenuFeatureID("PC.Credit.Page");
             f.sendTradeWTData(111, f.m_strzqdm, "", 100, 74, false, 0, "Credit.Dbphz");
         },
         202,
         {{362, "PC.Credit.Page"}},
         {}},
        {"cash repayment",
         22,
         22,
         [](ETradeWTView& f) {
             // The repayment sub-form's amount field (its rows come with the
             // sub-form).
             if (!f.xjhkpriceText) f.xjhkpriceText = tk::MakeRef<CustonTextField>(tk::CRect());
             f.xjhkpriceText->SetStringValue("12.30");
             f.handleResult(1, 0);  // the confirmation's "确定"
         },
         202,
         {{1302, "39"},
          {130, "75"},
          {133, "0"},
          {144, "12.30"},
          {166, "0"},
          {5265, "XYJY"},
          {5250, customerNo},
          {362, "MAC.Credit.hk"}},
         {142, 146}},
        {"short-fee repayment, currency not in the list",
         43,
         43,
         [](ETradeWTView& f) {
             f.BZArray = {"人民币", "美元"};
             if (f.BZCombobox) f.BZCombobox->SetStringValue("港币");
             // The repayment sub-form's amount field (its rows come with the
             // sub-form).
             if (!f.xjhkpriceText) f.xjhkpriceText = tk::MakeRef<CustonTextField>(tk::CRect());
             f.xjhkpriceText->SetStringValue("1.05");
             f.handleResult(1, 0);
         },
         202,
         {{130, "66"}, {144, "1.05"}, {132, "0"}, {362, "MAC.Credit.ghrqfy"}},
         {}},
        {"short-fee repayment without a feature id",
         43,
         43,
         [](ETradeWTView& f) { f.sendTradeWTData(196, "", "1.05", 0, 0, false, 0, ""); },
         202,
         {{130, "66"}},
         {362}},
        {"maintenance ratio",
         2,
         2,
         [](ETradeWTView& f) { f.sendTradeWTData(155, "", "", 0, 0, false, 0, ""); },
         140,
         {{113, "1"}, {362, "MAC.Credit.Rzbuy"}},
         {}},
        {"product-risk check",
         0,
         8,
         [](ETradeWTView& f) {
             f.sendTradeWTData(158, f.m_strzqdm, "", 0, 0, false, 0, "");
             f.setM_strzqdm("");  // its answer is left alone here
         },
         198,
         {{130, "74"},
          {1223, "-1"},
          {1217, "SDX.CHECK_RISK_PRODUCTCODE,"},
          {166, "0"},
          {1207, "P"},
          {391, p->code},
          {362, "MAC.Credit.dbpmr"}},
         {}},
        {"stock risk agreement",
         0,
         0,
         [](ETradeWTView& f) {
             f.sendTradeWTData(168, "600001", "", 0, 8, false, 0, "");
             f.setM_strzqdm("");
         },
         170,
         {{113, "8"}, {1284, "600001"}, {362, "MAC.Credit.dbpmr"}},
         {}},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        tk::TRef<ETradeWTView> form = Form(c.ntag, c.type, 1);
        ASSERT_EQ(form->m_pclient, client);
        Enter(*form, *p);
        form->gppriceText->SetStringValue(LastPrice(*p));
        form->gpnumText->SetStringValue("100");
        OrderAlertAnswerer answer(*form, {1, 1});
        auto set = SendAndTake(*form, c.send, c.nFunction, c.fields, c.absent);
        ASSERT_TRUE(set);
        if (c.type == 8 && c.nFunction == 202) {
            EXPECT_EQ(set->Get(158, true), secret);
        }
        if (c.nFunction == 140 && form->m_wcdbbl) {
            EXPECT_TRUE(RunUntil([&] {
                return form->m_wcdbbl->text() ==
                       std::string("实时维持担保比例: ") + tradingpeer::kMaintenanceRatio;
            }));
        }
    }
}

// The product-risk check before an order: with a message to show first,
// its box (tag 6) and then the confirmation and the order; without one,
// the confirmation at once.
class ProductRiskPeerTest : public OrderSendPeerTest {
protected:
    void Run(bool bMessage) {
        std::vector<std::string> options;
        if (bMessage) options.push_back("--risk-text=高风险产品");
        ASSERT_NO_FATAL_FAILURE(StartForms(options));
        const tradingpeer::DemoPosition* p = Position(1);
        ASSERT_NE(p, nullptr);
        tk::TRef<ETradeWTView> form = Ready(0, 0, *p, 100);
        OrderAlertAnswerer answer(*form, {1, 1, 1});
        form->sendTradeWTData(158, form->m_strzqdm, "", 0, 0, false, 0, form->GetFeatureID());
        const std::vector<int32_t> expected =
            bMessage ? std::vector<int32_t>{6, 0, 4} : std::vector<int32_t>{0, 4};
        ASSERT_TRUE(AwaitBoxes(*form, expected.size()));
        std::vector<int32_t> tags;
        for (const ETradeWTView::WtAlertRecord& r : form->Alerts())
            tags.push_back(r.nTag);
        EXPECT_EQ(tags, expected);
        if (bMessage) {
            EXPECT_EQ(form->Alerts()[0].informative, "高风险产品");
        }
        EXPECT_EQ(form->Alerts().back().informative.rfind("委托已提交,合同号是", 0), 0u);
        EXPECT_TRUE(LastOf(202));
    }
};

TEST_F(ProductRiskPeerTest, MessageFirst) {
    Run(true);
}

TEST_F(ProductRiskPeerTest, NoMessage) {
    Run(false);
}

}  // namespace
