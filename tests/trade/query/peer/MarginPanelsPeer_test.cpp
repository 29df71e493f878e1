// The margin pages against trading_peer's demo centre through a real bridge
// session for the credit account: each page's panel filled from its chain
// of answers in the chain's order (the debt overview in three steps), and a
// scheme switch on a filled panel that re-colours and asks again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "tests/peers/trading_peer/TradingPeerPanels.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/trade/core/peer/PeerJournal.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/query/ETradeUserInfoView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

class PanelsSdk : public FakeSdkDelegate {
public:
    SessionMgrBridge* GetSessionMgr() override { return bridge; }
    SessionMgrBridge* bridge = nullptr;  // not owned
};

class MarginPanelsPeerTest : public ClientInfoPeerTest {
protected:
    void TearDown() override {
        m_views.clear();
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_pShared.reset();
        ClientInfoPeerTest::TearDown();
    }

    // The demo session as the credit account's, installed in the core.
    void StartCredit() {
        ASSERT_NO_FATAL_FAILURE(Start({}));
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_sdk.bridge = m_bridge.get();
        ASSERT_NE(QimCore::sharedInstanceios(&m_sdk), nullptr);
        ZHInfo main;
        main.account = customer.funds[2].account;
        main.xyjyflag = 1;
        client->setMainzjzh(main);
        client->m_bconlogflag = true;
        QimJyCoreV2::SetSharedInstance(core.get());
        m_nLoginCalls = AllCalls().size();
    }

    // A credit page of the tag with its panel built, as on first showing.
    tk::TRef<ETradeUserInfoView> Page(int32_t nTag2) {
        auto view =
            tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, 800, 400), &m_sdk, 2, nTag2, 1, false);
        view->scrollView = tk::MakeRef<SkinScrollView>(tk::CRect(0, 0, 800, 400), "SCGrid");
        EXPECT_TRUE(view->MakePanel());
        m_views.push_back(view);
        return view;
    }

    // The function numbers of the calls the pages made, in order.
    std::vector<int> Calls() {
        std::vector<int> all = AllCalls();
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(m_nLoginCalls));
        return all;
    }
    std::vector<int> AllCalls() {
        std::vector<int> out;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            if (e.Command() != tradingpeer::kFunctionCallCommand || e.option.size() < 4) continue;
            out.push_back(peer::Get16(reinterpret_cast<const uint8_t*>(e.option.data()) + 2));
        }
        return out;
    }
    std::string Peer(uint16_t nFunction, WORD wField) {
        return tradingpeer::PanelRow(customer, nFunction)[wField];
    }
    static std::string Text(const CMarginPanel::Label& label) {
        return label ? label->StringValue() : "<no outlet>";
    }

    size_t m_nLoginCalls = 0;  // the login's own calls
    PanelsSdk m_sdk;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::vector<tk::TRef<ETradeUserInfoView>> m_views;
};

// The credit summary (183): one query, every value from its answer.
TEST_F(MarginPanelsPeerTest, CreditSummaryFromOneAnswer) {
    ASSERT_NO_FATAL_FAILURE(StartCredit());
    tk::TRef<ETradeUserInfoView> view = Page(183);
    ASSERT_TRUE(view->m_kcxyzhxxVc);
    EXPECT_EQ(view->scrollView->DocumentView(), view->m_kcxyzhxxVc->View());
    EXPECT_FALSE(view->myTableView);
    view->refreshpage();
    const CKcXyZhxxCxView& p = *view->m_kcxyzhxxVc;
    ASSERT_TRUE(RunUntil([&] { return !view->m_bbusy && !Text(p.m_dqsyedlabel).empty(); }));
    EXPECT_EQ(Calls(), std::vector<int>{3200});
    EXPECT_EQ(Text(p.m_zzclabel), Peer(3200, 310));
    EXPECT_EQ(Text(p.m_zjkylabel), Peer(3200, 301));
    EXPECT_EQ(Text(p.m_rqmczyzjlabel), Peer(3200, 628));
    EXPECT_EQ(Text(p.m_rzyjlxlabel), Peer(3200, 1150));
    EXPECT_EQ(Text(p.m_wcdbbllabel), "286.45");
    EXPECT_EQ(Text(p.m_dqsyedlabel), Peer(3200, 1196));
}

// The financing and lending debt pages each ask their own query, then the
// other's, and show 1197 from the answer its label belongs to.
TEST_F(MarginPanelsPeerTest, DebtPagesTakeTheirTwoAnswersInOrder) {
    ASSERT_NO_FATAL_FAILURE(StartCredit());
    tk::TRef<ETradeUserInfoView> rz = Page(233);
    rz->refreshpage();
    const CKfRzfzView& a = *rz->m_kfrzfzVc;
    ASSERT_TRUE(RunUntil([&] { return !Text(a.m_rzwfxfValue).empty(); }));
    EXPECT_EQ(Calls(), (std::vector<int>{3258, 3218}));
    EXPECT_EQ(Text(a.m_rzbjValue), Peer(3258, 5513));
    EXPECT_EQ(Text(a.m_syrzedValue), Peer(3258, 1196));
    EXPECT_EQ(Text(a.m_zqjzlxValue), Peer(3258, 1310));
    EXPECT_EQ(Text(a.m_rzxysxValue), Peer(3258, 1154));
    EXPECT_EQ(Text(a.m_rzwfxfValue), Peer(3218, 1150));

    tk::TRef<ETradeUserInfoView> rq = Page(234);
    rq->refreshpage();
    const CKfRqfzView& b = *rq->m_kfrqfzVc;
    ASSERT_TRUE(RunUntil([&] { return !Text(b.m_zqjzfyValue).empty(); }));
    EXPECT_EQ(Calls(), (std::vector<int>{3258, 3218, 3218, 3258}));
    EXPECT_EQ(Text(b.m_ckrqszValue), Peer(3218, 1164));
    EXPECT_EQ(Text(b.m_rqmcsyzjValue), Peer(3218, 1197));
    EXPECT_EQ(Text(b.m_rqwfxfValue), Peer(3218, 1170));
    EXPECT_EQ(Text(b.m_rqxysxValue), Peer(3258, 1155));
    EXPECT_EQ(Text(b.m_syrqedValue), Peer(3258, 1197));
    EXPECT_EQ(Text(b.m_zqjzfyValue), Peer(3258, 1311));
    EXPECT_NE(Peer(3218, 1197), Peer(3258, 1197));
}

// The debt overview in three steps: 235's margin and customer funds, then
// six debt values of 234, then the available funds of the funds query.
TEST_F(MarginPanelsPeerTest, DebtOverviewFillsInThreeSteps) {
    ASSERT_NO_FATAL_FAILURE(StartCredit());
    tk::TRef<ETradeUserInfoView> view = Page(235);
    view->refreshpage();
    const CKfFzglView& p = *view->m_kffzglVc;
    ASSERT_TRUE(RunUntil([&] { return !Text(p.m_kyzjValue).empty(); }));
    EXPECT_EQ(Calls(), (std::vector<int>{3258, 3218, 104}));
    EXPECT_EQ(Text(p.m_bzjkyyeValue), Peer(3258, 1173));
    EXPECT_EQ(Text(p.m_khzjValue), Peer(3258, 5513));
    EXPECT_EQ(Text(p.m_wcdbblValue), "286.40");
    EXPECT_EQ(Text(p.m_zfzValue), Peer(3218, 1193));
    EXPECT_EQ(Text(p.m_fxztValue), "正常");
    EXPECT_EQ(Text(p.m_rzfzValue), Peer(3218, 1163));
    EXPECT_EQ(Text(p.m_xysxValue), Peer(3218, 1153));
    EXPECT_EQ(Text(p.m_rqfzValue), Peer(3218, 1066));
    // The funds answer's first row is the renminbi line of the account the
    // request asked for.
    int nFunction = 0;
    std::unique_ptr<tradingpeer::RequestSet> funds =
        tradecore_test::LastRequest(m_trading, &nFunction, "trading_market_dict.xml");
    ASSERT_TRUE(funds);
    ASSERT_EQ(nFunction, 104);
    const int nCredit = funds->Get(1228) == "2" ? 1 : 0;
    int64_t nAvailable = 0;
    for (const tradingpeer::DemoFundAccount& f : customer.funds)
        if (f.nCredit == nCredit && f.nCurrency == 0) nAvailable += f.nAvailable;
    EXPECT_EQ(Text(p.m_kyzjValue), tradingpeer::YuanText(nAvailable));
    EXPECT_FALSE(view->m_bbusy);
}

// A scheme switch on a filled panel re-colours its labels, keeps their
// texts until the new answers come, and asks the chain again.
TEST_F(MarginPanelsPeerTest, SchemeSwitchRecoloursTheFilledPanel) {
    ASSERT_NO_FATAL_FAILURE(StartCredit());
    tk::TRef<ETradeUserInfoView> view = Page(233);
    view->refreshpage();
    const CKfRzfzView& p = *view->m_kfrzfzVc;
    ASSERT_TRUE(RunUntil([&] { return !Text(p.m_rzwfxfValue).empty(); }));
    std::vector<std::string> texts;
    for (tk::CTextField* l : p.Labels()) {
        l->SetTextColor(tk::CColor::Rgb(1, 0, 0));
        texts.push_back(l->StringValue());
    }
    view->changeScheme();
    const tk::CColor note = QimColorSet::sharedInstance().GetColor("TradeList", "NoteTxtColor");
    std::vector<std::string> after;
    for (tk::CTextField* l : p.Labels()) {
        EXPECT_EQ(l->TextColor(), note);
        after.push_back(l->StringValue());
    }
    EXPECT_EQ(after, texts);
    ASSERT_TRUE(RunUntil([&] { return Calls().size() == 4 && !view->m_bbusy; }));
    EXPECT_EQ(Calls(), (std::vector<int>{3258, 3218, 3258, 3218}));
}

}  // namespace
