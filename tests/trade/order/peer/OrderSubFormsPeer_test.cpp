// The sub-forms through a real bridge session to trading_peer's demo
// centre: the repayment figures of the credit account, a repayment sent
// and the figures asked again after its result box, an IPO subscription
// with the centre's contract number, and BRKD's risk-product warning
// before the order goes out.
#include <gtest/gtest.h>

#include <string>

#include "tests/peers/trading_peer/TradingPeerBook.h"
#include "tests/trade/order/OrderAlerts.h"
#include "tests/trade/order/peer/OrderFormPeerFixture.h"
#include "trade/order/TradeKinds.h"

namespace {

using namespace wtkind;

// Drives order forms against a demo trading centre and checks both ends: the labels, boxes and
// flags left on the form, and the numbered fields of the request the centre received. The fixture
// turns the logged-in client into the active credit account, and its wait helpers run the message
// loop until a label changes or enough boxes have opened. A test starts the session first, then
// builds a form, fills it, installs the box answerer and only then sends. Cases looped within one
// test share the centre's books and request record, so their order matters.
class SubFormsPeerTest : public OrderFormPeerTest {
protected:
    // The demo customer's credit account made the active one of host 1.
    void StartCredit(std::vector<std::string> options, const std::string& broker = "QIM") {
        // A fatal failure leaves only the function it occurs in, so callers wrap StartCredit in
        // the same macro to stop the test as well.
        ASSERT_NO_FATAL_FAILURE(StartForms(std::move(options), broker));
        ZHInfo main = *client->mainzjzh();
        // The flag is set on a copy of the account and takes effect through setMainzjzh; the check
        // after it proves that host 1 now resolves to this client.
        main.xyjyflag = 1;
        client->setMainzjzh(main);
        ASSERT_EQ(core->GetActiveClient(1), client);
    }
    // Turns an amount in hundredths into text with two decimals using integers alone, so no
    // rounding enters: 1305 gives "13.", then 1305 % 100 / 10 = 0 and 1305 % 10 = 5, hence
    // "13.05". The amount must not be negative, or the digit characters come out wrong.
    static std::string Hundredths(int64_t n) {
        std::string text = std::to_string(n / 100) + ".";
        text += static_cast<char>('0' + n % 100 / 10);
        text += static_cast<char>('0' + n % 10);
        return text;
    }
    std::string CreditFunds() const { return Hundredths(centre.FundOf("", 1).nAvailable); }
    // Asks for the figures and waits for the field to change from "0.00"
    // or the empty text.
    bool Figures(ETradeWTView& form, const std::function<std::string()>& field) {
        // Both the old text and the call count are taken before the request, so that a quick
        // answer is not missed. A figure equal to the text already shown counts as no change and
        // the wait fails, so callers pick a field whose value will differ.
        const std::string before = field();
        const size_t nCalls = Calls();
        form.getXJHKData();
        if (!RunUntil([&] { return Calls() > nCalls; })) return false;
        return RunUntil([&] { return field() != before; });
    }
    bool AwaitBoxes(const ETradeWTView& form, size_t n) {
        return RunUntil([&] { return form.Alerts().size() >= n; });
    }
};

TEST_F(SubFormsPeerTest, RepaymentFigures) {
    ASSERT_NO_FATAL_FAILURE(StartCredit({}));
    tk::TRef<ETradeWTView> cash = Form(kTypeXjhk, kTypeXjhk, 1);
    // Waits on xhkeLabel because this broker's cash form has no yqxfLabel, as checked below;
    // reading that one would dereference null.
    ASSERT_TRUE(Figures(*cash, [&] { return cash->xhkeLabel->StringValue(); }));
    auto set = LastOf(110);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Get(166), "0");
    EXPECT_EQ(set->Get(130), "75");
    EXPECT_EQ(set->Get(125), "0");
    EXPECT_EQ(set->Get(362), "MAC.Credit.hk");
    EXPECT_EQ(cash->kyjeLabel->StringValue(), CreditFunds());
    EXPECT_EQ(cash->xhkeLabel->StringValue(), Hundredths(tradingpeer::kRepayDebt));
    EXPECT_FALSE(cash->yqxfLabel);

    tk::TRef<ETradeWTView> fees = Form(kTypeHkrqfy, kTypeHkrqfy, 1);
    ASSERT_TRUE(Figures(*fees, [&] { return fees->yqxfLabel->StringValue(); }));
    set = LastOf(110);
    ASSERT_TRUE(set);
    // Field 130 tells the two repayments apart: 75 for cash, 66 for the fees.
    EXPECT_EQ(set->Get(130), "66");
    EXPECT_EQ(set->Get(166), "");
    EXPECT_EQ(fees->kyjeLabel->StringValue(), "12.30");
    EXPECT_EQ(fees->xhkeLabel->StringValue(), "0.75");
    EXPECT_EQ(fees->yqxfLabel->StringValue(), "13.05");
}

TEST_F(SubFormsPeerTest, BrkcFiguresOfCashRepaymentAndSellToRepay) {
    ASSERT_NO_FATAL_FAILURE(StartCredit({}, "BRKC"));
    tk::TRef<ETradeWTView> cash = Form(kTypeXjhk, kTypeXjhk, 1);
    // With this broker the cash form does have the overdue label, which the first test finds
    // absent under QIM.
    ASSERT_TRUE(Figures(*cash, [&] { return cash->yqxfLabel->StringValue(); }));
    EXPECT_EQ(cash->yqxfLabel->StringValue(), Hundredths(tradingpeer::kRepayOverdue));
    tk::TRef<ETradeWTView> sell = Form(kTagMqhk, kTypeMqhk, 1);
    ASSERT_TRUE(Figures(*sell, [&] { return sell->yqxfLabel2->StringValue(); }));
    EXPECT_EQ(sell->yqxfLabel2->StringValue(), Hundredths(tradingpeer::kRepayOverdue));
}

TEST_F(SubFormsPeerTest, FiguresOfAFailedAnswerAreNotShown) {
    ASSERT_NO_FATAL_FAILURE(StartCredit({"--refuse=110:查询失败"}));
    tk::TRef<ETradeWTView> cash = Form(kTypeXjhk, kTypeXjhk, 1);
    // Figures() cannot serve here, since it waits for a label to change and this test expects none
    // to.
    const size_t nCalls = Calls();
    cash->getXJHKData();
    ASSERT_TRUE(RunUntil([&] { return Calls() > nCalls; }));
    Barrier();
    // Nothing visible marks the end of a dropped answer, so the loop gets twenty more passes in
    // which a wrong update or box could still appear.
    for (int i = 0; i < 20; ++i)
        m_loop.RunPending();
    EXPECT_EQ(cash->kyjeLabel->StringValue(), "0.00");
    EXPECT_EQ(cash->xhkeLabel->StringValue(), "");
    EXPECT_TRUE(cash->Alerts().empty());
}

TEST_F(SubFormsPeerTest, RepaymentSentAndFiguresAskedAgain) {
    ASSERT_NO_FATAL_FAILURE(StartCredit({}));
    struct Case {
        const char* name;
        int32_t kind;
        std::string amount;
        const char* flag;
        std::string box;  // a prefix when accepted
        bool bAccepted;
    };
    // Read before any repayment. The last case asks for 1.00 more than this.
    const int64_t nFunds = centre.FundOf("", 1).nAvailable;
    const Case cases[] = {
        {"cash", kTypeXjhk, "100.00", "75", "委托已提交,合同号是", true},
        {"short fees", kTypeHkrqfy, "12.50", "66", "还款操作请求已提交", true},
        {"more than the funds", kTypeXjhk, Hundredths(nFunds + 100), "75",
         "委托失败,证券系统返回的原因:\r可用资金不足", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk::TRef<ETradeWTView> form = Form(c.kind, c.kind, 1);
        form->xjhkpriceText->SetStringValue(c.amount);
        // One answer for the confirmation, one for the result box.
        OrderAlertAnswerer answer(*form, {1, 1});
        const size_t nCalls = Calls();
        if (c.kind == kTypeXjhk) {
            form->xjhkdoBuySell();
        } else {
            form->xjGhRqfydoBuySell();
        }
        ASSERT_TRUE(AwaitBoxes(*form, 2));
        EXPECT_EQ(form->Alerts()[0].nTag, 0);
        const ETradeWTView::WtAlertRecord& box = form->Alerts()[1];
        EXPECT_EQ(box.nTag, 4);
        // Compares the beginning only, because the contract number that follows differs from order
        // to order.
        EXPECT_EQ(box.informative.rfind(c.box, 0), 0u) << box.informative;
        auto order = LastOf(202);
        ASSERT_TRUE(order);
        EXPECT_EQ(order->Get(130), c.flag);
        EXPECT_EQ(order->Get(144), c.amount);
        // A repayment names no security, so the code field stays empty.
        EXPECT_EQ(order->Get(140), "");
        // The box closed: the amount emptied and the figures asked again.
        ASSERT_TRUE(RunUntil([&] {
            auto last = LastOf(110);
            // Two new calls are the order and the repeated query. The flag rules out a query left
            // by the preceding case, as neighbouring cases alternate 75, 66, 75.
            return Calls() >= nCalls + 2 && last && last->Get(130) == c.flag;
        }));
        EXPECT_EQ(form->xjhkpriceText->StringValue(), "");
        ASSERT_TRUE(RunUntil([&] { return !form->xhkeLabel->StringValue().empty(); }));
        if (c.kind == kTypeXjhk) {
            // 10000 hundredths are the 100.00 of the first case. The refused third case expects
            // the same debt, which shows that a refusal changes nothing.
            EXPECT_EQ(form->xhkeLabel->StringValue(), Hundredths(tradingpeer::kRepayDebt - 10000));
        } else {
            // The 12.50 paid clears the 12.30 first and takes the remaining 0.20 from the 0.75,
            // leaving 0.55, which is also the total: 13.05 - 12.50.
            EXPECT_EQ(form->kyjeLabel->StringValue(), "0.00");
            EXPECT_EQ(form->xhkeLabel->StringValue(), "0.55");
            EXPECT_EQ(form->yqxfLabel->StringValue(), "0.55");
        }
        EXPECT_FALSE(form->m_bbusy);
    }
}

TEST_F(SubFormsPeerTest, CashRepaymentOfADesignatedContract) {
    ASSERT_NO_FATAL_FAILURE(StartCredit({}));
    tk::TRef<ETradeWTView> form = Form(kTypeXjhk, kTypeXjhk, 1);
    platform::CValue msg = platform::CValue::Dictionary();
    msg.AppendTextEntry("MSGTYPE", "MSG_ZDHYHK");
    msg.AppendTextEntry("WTBH", "W7");
    msg.AppendTextEntry("KCRQ", "20261130");
    form->m_bzdhyhkflag = true;
    form->OnPushVC(msg);
    form->xjhkpriceText->SetStringValue("10.00");
    OrderAlertAnswerer answer(*form, {1});
    // Enters at the accepted confirmation, so the result box is the only one to open and one
    // answer suffices.
    form->handleResult(1, 0);
    ASSERT_TRUE(AwaitBoxes(*form, 1));
    auto order = LastOf(202);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->Get(130), "75");
    // The pushed KCRQ travels in field 142 and WTBH in field 146.
    EXPECT_EQ(order->Get(142), "20261130");
    EXPECT_EQ(order->Get(146), "W7");
    // The result clears the designated contract.
    EXPECT_FALSE(form->m_bzdhyhkflag);
    EXPECT_EQ(form->m_strwtbh_zdhy, "");
}

TEST_F(SubFormsPeerTest, SubscriptionWithTheCentresContractNumber) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    const peer::MarketSecurity* s = centre.Find(p->code, p->nMarket);
    const std::string price = tradingpeer::DemoCentre::PriceText(*s, s->nLast);
    for (const char* broker : {"QIM", "BRKH"}) {
        SCOPED_TRACE(broker);
        // Switches the broker within the running session; the form is built afterwards, in each
        // round.
        m_custom->setM_qsjc(broker);
        tk::TRef<ETradeWTView> form = Form(kTagXgsg, kTypeXgsg, 0);
        Enter(*form, *p);
        form->sgjgLabel->SetStringValue(price);
        form->gpnumText->SetStringValue("1000");
        form->setM_strzqmc("新股");
        OrderAlertAnswerer answer(*form, {1, 1});
        form->xgsgdoBuySell();
        ASSERT_TRUE(AwaitBoxes(*form, 2));
        EXPECT_EQ(form->Alerts()[0].informative,
                  "请确认以下信息:\r\r操作类别:   新股申购\r股票代码:   " + p->code +
                      " 新股\r申购价格:   " + price + " 元\r申购数量:   1000 股\r");
        const ETradeWTView::WtAlertRecord& box = form->Alerts()[1];
        ASSERT_EQ(box.informative.rfind("委托已提交,合同号是", 0), 0u) << box.informative;
        auto order = LastOf(202);
        ASSERT_TRUE(order);
        EXPECT_EQ(order->Get(130), std::string(broker) == "BRKH" ? "58" : "0");
        EXPECT_EQ(order->Get(140), p->code);
        EXPECT_EQ(order->Get(145), price);
        EXPECT_EQ(order->Get(144), "1000");
        // The new share's price is emptied with the form.
        EXPECT_EQ(form->sgjgLabel->StringValue(), "");
    }
}

TEST_F(SubFormsPeerTest, RiskProductWarningBeforeTheOrder) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}, "BRKD"));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    // The third part between the @ signs is the text the warning box must show.
    client->m_strkdinfo = "RULES#" + p->code + "@" + p->code + "@该证券属于风险产品@@1@@";
    // The refusal has to come first: it checks that the session has no order at all, which would
    // fail once the accepted round had sent one.
    for (int nAnswer : {0, 1}) {
        SCOPED_TRACE(nAnswer);
        tk::TRef<ETradeWTView> form = Form(kTagBuy, kTypeBuy);
        Enter(*form, *p);
        const peer::MarketSecurity* s = centre.Find(p->code, p->nMarket);
        form->bjfsCombobox->RemoveFromSuperview();
        form->gppriceText->SetStringValue(tradingpeer::DemoCentre::PriceText(*s, s->nLast));
        form->gpnumText->SetStringValue("100");
        OrderAlertAnswerer answer(*form, {nAnswer, 1});
        form->handleResult(1, 0);  // the confirmation accepted
        ASSERT_TRUE(AwaitBoxes(*form, 1));
        EXPECT_EQ(form->Alerts()[0].nTag, 18);
        EXPECT_EQ(form->Alerts()[0].informative, "该证券属于风险产品");
        if (nAnswer == 0) {
            // Lets anything already under way reach the centre before the absence of an order is
            // checked.
            Barrier();
            EXPECT_FALSE(LastOf(202));
            // A refused warning keeps the entered quantity and frees the form for another try.
            EXPECT_EQ(form->gpnumText->StringValue(), "100");
            EXPECT_FALSE(form->m_bbusy);
            continue;
        }
        ASSERT_TRUE(AwaitBoxes(*form, 2));
        EXPECT_EQ(form->Alerts()[1].informative.rfind("委托已提交,合同号是", 0), 0u);
        auto order = LastOf(202);
        ASSERT_TRUE(order);
        EXPECT_EQ(order->Get(140), p->code);
    }
}

}  // namespace
