// The order form's session across a lost link, end to end: the account
// logged in through the trade login page against trading_peer's demo
// centre, the form bound to it as the page controller binds it, the centre
// cutting the link ("drop"), the session connecting again and the page
// logging the account in again on the same session by itself; the order
// placed after that reaches the centre's book.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "tests/trade/login/TradeLoginPeerFixture.h"
#include "tests/trade/order/OrderAlerts.h"
#include "tests/trade/order/peer/OrderFormPeerFixture.h"

namespace {

// The page's login, the hub and the shared trade core the form reads.
class OrderSessionPeerTest : public tradelogin_test::TradeLoginPeerTest {
protected:
    void TearDown() override {
        m_forms.clear();
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_custom.reset();
        m_pShared.reset();
        TradeLoginPeerTest::TearDown();
    }
    // The centre started and the demo account logged in through the page.
    void StartLoggedIn() {
        ASSERT_NO_FATAL_FAILURE(StartCentre());
        m_pShared = std::make_unique<platform::CSharedObjects>();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        ASSERT_NE(pHub, nullptr);
        m_custom = pHub->GetCustomSetting();
        ASSERT_TRUE(m_custom);
        m_custom->setM_qsjc("QIM");
        QimJyCoreV2::SetSharedInstance(core.get());
        ASSERT_TRUE(Login());
        ASSERT_TRUE(page->Alerts().empty()) << page->Alerts().front();
        ASSERT_EQ(core->clientinfos().size(), 1u);
    }
    // An ordinary buy form bound to the active account.
    tk::TRef<ETradeWTView> BoundForm() {
        auto form = tk::MakeRef<ETradeWTView>(tk::CRect(0, 0, 310, 400), &m_sdk, 0, 0, 0,
                                              "ComboJY_Buy2", 0);
        form->m_SessionMgrPro = m_bridge.get();
        form->OnUserLogin();
        m_forms.push_back(form);
        return form;
    }
    // A main-board position of the ordinary account in Shanghai.
    const tradingpeer::DemoPosition* Position() const {
        for (const tradingpeer::DemoPosition& p : customer.positions) {
            if (p.nCredit == 0 && !p.bFrozen && p.nMarket == 1 && p.code.size() == 6 &&
                p.code.rfind("60", 0) == 0)
                return &p;
        }
        return nullptr;
    }
    // The form set to buy 100 of the position under its holder at its last
    // price.
    void Enter(ETradeWTView& form, const tradingpeer::DemoPosition& p) const {
        OrderFormPeerTest::Enter(form, p);
        if (form.bjfsCombobox) form.bjfsCombobox->RemoveFromSuperview();
        const peer::MarketSecurity* s = centre.Find(p.code, p.nMarket);
        form.gppriceText->SetStringValue(tradingpeer::DemoCentre::PriceText(*s, s->nLast));
        form.gpnumText->SetStringValue("100");
        form.maxbuysellLabel->SetStringValue("100000");
    }
    // The buy confirmed and its result box's text ("" when none came).
    std::string Buy(ETradeWTView& form, const tradingpeer::DemoPosition& p) {
        Enter(form, p);
        const size_t nBefore = form.Alerts().size();
        OrderAlertAnswerer answer(form, {1, 1});
        form.doBuySell();
        if (!m_loop.RunUntil([&] { return form.Alerts().size() >= nBefore + 2; },
                             m_loop.Now() + kWait))
            return "";
        return form.Alerts().back().informative;
    }
    size_t Orders() {
        size_t n = 0;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            n += e.Command() == tradingpeer::kFunctionCallCommand && e.option.size() >= 4 &&
                 peer::Get16(reinterpret_cast<const uint8_t*>(e.option.data()) + 2) == 202;
        }
        return n;
    }

    // Long enough for a loaded machine under the sanitizers; the waits end
    // as soon as their condition holds.
    static constexpr double kWait = 60.0;
    const tradingpeer::DemoCentre centre{tradingpeer::kMarketDefaultSeed};
    FakeMeasurerScope m_measurer;  // the form's controls
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    OrderPeerSdk m_sdk;
    std::shared_ptr<CustomSetting> m_custom;
    std::vector<tk::TRef<ETradeWTView>> m_forms;
};

// Twice in a row: the centre cuts the link, the session's login lapses,
// the page logs in again on the same session (a renewed login the centre
// sees as such), and the form, still on the same account record, places an
// order that the centre takes.
TEST_F(OrderSessionPeerTest, OrdersGoThroughAfterTheLinkComesBack) {
    ASSERT_NO_FATAL_FAILURE(StartLoggedIn());
    const QimTC50ClientInfoPtr account = core->clientinfos().front();
    const int nSession = account->sessionid;
    const tradingpeer::DemoPosition* p = Position();
    ASSERT_NE(p, nullptr);
    tk::TRef<ETradeWTView> form = BoundForm();
    ASSERT_EQ(form->m_pclient, account);
    const std::string placed = "委托已提交,合同号是";
    EXPECT_EQ(Buy(*form, *p).rfind(placed, 0), 0u);
    ASSERT_EQ(Orders(), 1u);

    for (size_t nRound = 1; nRound <= 2; ++nRound) {
        SCOPED_TRACE("drop " + std::to_string(nRound));
        const size_t nLogins = LoginCount();
        std::string reply;
        ASSERT_TRUE(m_trading.Command("drop", &reply));
        // The session's link at least (the count is not the point here).
        ASSERT_EQ(reply.rfind("ok ", 0), 0u) << reply;
        ASSERT_NE(reply, "ok 0");
        // The renewed login: the centre took one more, and the session's
        // login is committed again (it lapsed with the link).
        const bool bBack = m_loop.RunUntil(
            [&] {
                return LoginCount() > nLogins && SessionMgr::Instance().IsSessionLogined(nSession);
            },
            m_loop.Now() + kWait);
        EXPECT_TRUE(bBack) << "no renewed login";
        if (bBack) {
            std::unique_ptr<tradingpeer::RequestSet> login = LastLogin();
            ASSERT_TRUE(login);
            EXPECT_EQ(login->Get(1214), "1");
        }
        EXPECT_EQ(core->clientinfos().size(), 1u);
        EXPECT_EQ(core->GetActiveClient(0), account);
        EXPECT_EQ(form->m_pclient, account);

        // The order shows what became of it even when the login never came.
        const std::string box = Buy(*form, *p);
        EXPECT_EQ(box.rfind(placed, 0), 0u) << box;
        EXPECT_EQ(Orders(), 1u + nRound);
        EXPECT_FALSE(form->m_bbusy);
        if (!bBack) return;
    }
    EXPECT_TRUE(page->Alerts().empty());
}

}  // namespace
