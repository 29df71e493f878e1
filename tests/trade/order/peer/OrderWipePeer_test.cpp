// An order's password in memory: every heap block released while an order
// goes to trading_peer's book and its result comes back is read as it is
// released, up to the trading stack's end, and none may still hold the
// session's password in the clear.
// The password is longer than a text keeps in place, so that every copy of
// it is a heap block the scan reads.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ReleasedTexts.h"
#include "tests/trade/order/OrderAlerts.h"
#include "tests/trade/order/peer/OrderFormPeerFixture.h"

namespace {

constexpr const char* kPassword = "order-pw-long-enough-for-heap";

TEST_F(OrderFormPeerTest, OrderReleasesNoPasswordInTheClear) {
    if (!ReleasedTextScan::Available()) GTEST_SKIP() << "needs a sanitizer's release hook";
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    // The book takes orders whatever their password; the session's is the
    // one each request carries.
    client->inputsave.setPassword(kPassword);
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    tk::TRef<ETradeWTView> form = Form(0, 0);
    Enter(*form, *p);
    form->bjfsCombobox->RemoveFromSuperview();
    const peer::MarketSecurity* s = centre.Find(p->code, p->nMarket);
    ASSERT_NE(s, nullptr);
    form->gppriceText->SetStringValue(tradingpeer::DemoCentre::PriceText(*s, s->nLast));
    form->gpnumText->SetStringValue("100");
    form->maxbuysellLabel->SetStringValue("100000");
    const size_t nBefore = Calls();

    ReleasedTextScan::Arm({kPassword});
    bool bAnswered = false;
    {
        OrderAlertAnswerer answer(*form, {1, 1});
        form->doBuySell();
        bAnswered = RunUntil([&] { return form->Alerts().size() >= 2; });
    }
    const bool bSent = Calls() > nBefore;
    // The trading stack goes too: its pooled jobs are released now.
    SessionMgr::DestroyInstance();
    ReleasedTextScan::Disarm();
    ASSERT_TRUE(bSent);
    ASSERT_TRUE(bAnswered);
    EXPECT_EQ(form->Alerts()[1].informative.rfind("委托已提交,合同号是", 0), 0u)
        << form->Alerts()[1].informative;
    EXPECT_EQ(ReleasedTextScan::Found(0), 0u);
}

}  // namespace
