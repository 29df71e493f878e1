// The trade function bar's bank list against trading_peer's demo centre: the
// request a layout pass sends (908, or 922 by broker), the two banks of the
// demo customer in the answer, and at most one request in flight while a
// resize lays the bar out again and again, against a silent, a refusing and
// a timed-out centre.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "tests/peers/trading_peer/TradingPeerBank.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/trade/query/FuncBarFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/query/ETradeFuncBarView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

namespace {

// Builds function bars on a logged-in bridge session and checks when they ask the centre for banks
// and what they do with the answer. StartBars must run first, since it installs the bridge, the
// hub's settings and the shared core; Bar then creates a bar under an owner that records its
// clicks. The tests wait on the bar's two states, request in flight and list received, and count
// the requests that CallsOf finds in the centre's journal. Where no further request is expected,
// Barrier comes before the count.
class BridgeSdk : public FakeSdkDelegate {
public:
    SessionMgrBridge* GetSessionMgr() override { return bridge; }
    SessionMgrBridge* bridge = nullptr;  // not owned
};

class FuncBarPeerTest : public ClientInfoPeerTest {
protected:
    static constexpr const char* kDict = "trading_market_dict.xml";

    // Goes from the users down to what they use: bars before their owners, then the shared core
    // pointer, which is raw, before the base class takes down its session.
    void TearDown() override {
        m_bars.clear();
        m_owners.clear();
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_custom.reset();
        m_pShared.reset();
        ClientInfoPeerTest::TearDown();
    }

    void StartBars(std::vector<std::string> options) {
        // A fatal failure only leaves the function it occurs in, so the wrapper is needed to stop
        // here, and again in each test that calls StartBars.
        ASSERT_NO_FATAL_FAILURE(Start(std::move(options)));
        client->m_bconlogflag = true;
        // Until this is set, GetSessionMgr hands out null.
        m_sdk.bridge = m_bridge.get();
        m_pShared = std::make_unique<platform::CSharedObjects>();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        ASSERT_NE(pHub, nullptr);
        m_custom = pHub->GetCustomSetting();
        ASSERT_TRUE(m_custom);
        QimJyCoreV2::SetSharedInstance(core.get());
    }

    // A bank-flow bar (143, history mode) of the broker; its first layout
    // pass asks for the bank list.
    ETradeFuncBarView& Bar(const std::string& broker, const std::string& featureId = "") {
        // The setting is shared by the whole fixture and decides the bank function, so it has to
        // be in place before the bar is laid out. It stays until the next call replaces it.
        m_custom->setM_qsjc(broker);
        auto owner = tk::MakeRef<BarOwner>();
        owner->bLscx = true;
        const tk::CRect frame(0, 0, 1000, 25);
        tk::TRef<ETradeFuncBarView> bar =
            ETradeFuncBarView::initWithData(frame, &m_sdk, owner.get(), 0, 143);
        // Set before the layout pass below, because the request sent there carries it in field
        // 362.
        bar->menuFeatureID = featureId;
        owner->AddSubview(bar);
        bar->SetFrame(frame);
        // The bar was given its owner as a plain pointer; this reference keeps the owner alive.
        // The reference returned below stays good when more bars are added, as the vector holds
        // references, not the bars themselves.
        m_owners.push_back(owner);
        m_bars.push_back(bar);
        return *bar;
    }
    // The owner of the bar made last; at least one Bar call must have come before.
    BarOwner& Owner() { return *m_owners.back(); }

    // The calls of the function the peer received, oldest first.
    std::vector<std::unique_ptr<tradingpeer::RequestSet>> CallsOf(int nFunction) {
        std::vector<std::unique_ptr<tradingpeer::RequestSet>> calls;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            if (e.Command() != tradingpeer::kFunctionCallCommand) continue;
            // Entries too short for the 4-byte reads below are passed over.
            if (e.option.size() < 4 || e.body.size() < 4) continue;
            const auto* pOption = reinterpret_cast<const uint8_t*>(e.option.data());
            // The function number is the 16-bit value at offset 2 of the option, and counts only
            // if byte 1 is zero.
            if (pOption[1] != 0 || peer::Get16(pOption + 2) != nFunction) continue;
            // The body opens with its 4-byte length. The copy is capped at what arrived: a stated
            // length of 100 in an 84-byte body yields 80 bytes.
            const size_t nLength = peer::Get32(reinterpret_cast<const uint8_t*>(e.body.data()));
            calls.push_back(std::make_unique<tradingpeer::RequestSet>(
                tradecore_test::PeerDictionary(kDict).pDict.get(), static_cast<WORD>(nFunction),
                e.body.substr(4, std::min(nLength, e.body.size() - 4))));
        }
        return calls;
    }
    // Twenty layout passes of a window being resized.
    static void Resize(ETradeFuncBarView& bar) {
        // Widths run from 800 to 990 in steps of 10, so each pass brings a different frame.
        for (int i = 0; i < 20; ++i)
            bar.SetFrame(tk::CRect(0, 0, 800 + 10 * i, 25));
    }

    std::unique_ptr<platform::CSharedObjects> m_pShared;
    BridgeSdk m_sdk;
    std::shared_ptr<CustomSetting> m_custom;
    // Declared before m_bars, so that the bars also go first when the members are destroyed.
    std::vector<tk::TRef<BarOwner>> m_owners;
    std::vector<tk::TRef<ETradeFuncBarView>> m_bars;
};

TEST_F(FuncBarPeerTest, BankListSelectsTheFirstBankAndRefreshesOnce) {
    ASSERT_NO_FATAL_FAILURE(StartBars({}));
    ETradeFuncBarView& bar = Bar("QIM", "MAC.QUERY.143");
    // True before any waiting, so the request went out within Bar's own layout pass.
    EXPECT_TRUE(bar.IsYhxxInFlight());
    ASSERT_TRUE(RunUntil([&] { return bar.m_bqueryyhflag(); }));
    EXPECT_FALSE(bar.IsYhxxInFlight());

    const std::vector<tradingpeer::DemoBank>& banks = tradingpeer::DemoBanks();
    ASSERT_EQ(bar.m_yhxxarr().size(), banks.size());
    for (size_t i = 0; i < banks.size(); ++i) {
        SCOPED_TRACE(i);
        const Yhxxmx& yh = *bar.m_yhxxarr()[i];
        // The "?" stands in for a missing value, which then fails the comparison and is told apart
        // from an empty text.
        EXPECT_EQ(yh.yhdm.value_or("?"), banks[i].pszCode);
        EXPECT_EQ(yh.yhmc.value_or("?"), banks[i].pszName);
        EXPECT_EQ(yh.yhzh.value_or("?"), banks[i].pszAccount);
        EXPECT_EQ(yh.nbz, banks[i].nCurrency);
        // nFund is an index into the customer's funds; the bar must show that fund's account
        // number.
        EXPECT_EQ(yh.zjzh.value_or("?"),
                  customer.funds[static_cast<size_t>(banks[i].nFund)].account);
        EXPECT_EQ(yh.nzrmmflag, banks[i].nInRule);
        EXPECT_EQ(yh.nzcmmflag, banks[i].nOutRule);
        EXPECT_EQ(yh.nyemmflag, banks[i].nBalanceRule);
    }
    const std::string first = std::string(banks[0].pszCode) + "  " + banks[0].pszName;
    EXPECT_EQ(bar.bankComboBox->StringValue(), first);
    EXPECT_EQ(bar.ObjectValueForItem(bar.bankComboBox, 1),
              std::string(banks[1].pszCode) + "  " + banks[1].pszName);
    EXPECT_EQ(bar.GetYhdm(), banks[0].pszCode);
    // Selecting the first bank on arrival reports to the owner once.
    EXPECT_EQ(Owner().clicks, std::vector<int>{5});

    // The request: the account's standard fields and the page's feature id.
    std::vector<std::unique_ptr<tradingpeer::RequestSet>> calls = CallsOf(908);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->Get(120), customer.number);
    EXPECT_EQ(calls[0]->Get(362), "MAC.QUERY.143");
    EXPECT_TRUE(CallsOf(922).empty());

    // With the list in hand, layout passes ask nothing more; a choice of the
    // second bank reports a refresh.
    Resize(bar);
    // Lets any request still on its way reach the journal; counting at once could miss it.
    Barrier();
    EXPECT_EQ(CallsOf(908).size(), 1u);
    bar.bankComboBox->SelectItemAtIndex(1);
    EXPECT_EQ(bar.GetYhdm(), banks[1].pszCode);
    EXPECT_EQ(Owner().clicks, (std::vector<int>{5, 5}));
    // A login on the same session keeps the list and asks nothing.
    bar.OnUserLogin();
    Barrier();
    EXPECT_EQ(CallsOf(908).size(), 1u);
    EXPECT_EQ(bar.m_yhxxarr().size(), banks.size());
}

TEST_F(FuncBarPeerTest, AnEmptyBankListArrivesWithoutASelection) {
    ASSERT_NO_FATAL_FAILURE(StartBars({"--norows=908"}));
    ETradeFuncBarView& bar = Bar("QIM");
    // An answer without rows still counts as received, which is why the resize below asks nothing
    // more.
    ASSERT_TRUE(RunUntil([&] { return bar.m_bqueryyhflag(); }));
    EXPECT_TRUE(bar.m_yhxxarr().empty());
    EXPECT_FALSE(bar.m_pyhmx());
    EXPECT_EQ(bar.bankComboBox->StringValue(), "");
    EXPECT_TRUE(Owner().clicks.empty());
    Resize(bar);
    Barrier();
    EXPECT_EQ(CallsOf(908).size(), 1u);
}

TEST_F(FuncBarPeerTest, BrokersAskTheirBankListFunction) {
    ASSERT_NO_FATAL_FAILURE(StartBars({}));
    struct Case {
        const char* pszBroker;
        int nFunction;
    };
    // Running totals, because the journal keeps the earlier brokers' calls: n922 goes 1, 2, 2 and
    // n908 goes 0, 0, 1. Checking both also catches a request to the wrong function.
    size_t n908 = 0, n922 = 0;
    for (const Case& c : {Case{"BRKR", 922}, Case{"BRKF", 922}, Case{"BRKC", 908}}) {
        SCOPED_TRACE(c.pszBroker);
        ETradeFuncBarView& bar = Bar(c.pszBroker);
        ASSERT_TRUE(RunUntil([&] { return bar.m_bqueryyhflag(); }));
        EXPECT_EQ(bar.m_yhxxarr().size(), 2u);
        (c.nFunction == 908 ? n908 : n922) += 1;
        EXPECT_EQ(CallsOf(908).size(), n908);
        EXPECT_EQ(CallsOf(922).size(), n922);
    }
    // Brokers without a bank choice have no combo and ask nothing.
    ETradeFuncBarView& none = Bar("BRKB");
    EXPECT_FALSE(none.bankComboBox);
    EXPECT_FALSE(none.IsYhxxInFlight());
}

TEST_F(FuncBarPeerTest, ASilentCentreGetsOneRequestWhileTheBarIsResized) {
    ASSERT_NO_FATAL_FAILURE(StartBars({"--late=908:600000"}));
    ETradeFuncBarView& bar = Bar("QIM");
    Resize(bar);
    Barrier();  // answered after the requests before it have arrived
    // Twenty-one layout passes, one in Bar and twenty in Resize, but a single request.
    EXPECT_EQ(CallsOf(908).size(), 1u);
    EXPECT_TRUE(bar.IsYhxxInFlight());
    EXPECT_FALSE(bar.m_bqueryyhflag());
    EXPECT_TRUE(Owner().clicks.empty());
}

TEST_F(FuncBarPeerTest, ALoginOnAnotherSessionAsksAtOnceDespiteTheOldRequest) {
    ASSERT_NO_FATAL_FAILURE(StartBars({"--late=908:600000"}));
    ETradeFuncBarView& bar = Bar("QIM");
    EXPECT_TRUE(bar.IsYhxxInFlight());
    // The same customer logged in on a second session becomes the active one.
    int64_t nSession2 = 0;
    ASSERT_TRUE(ConnectAndLogInTC(&nSession2));
    // Same customer and password as the first client; the session id is what sets the two apart.
    auto other = std::make_shared<QimTC50ClientInfo>();
    other->sessionid = static_cast<int32_t>(nSession2);
    other->qsid = client->qsid;
    other->inputsave.account = tradingpeer::kAccount;
    other->inputsave.setPassword(tradingpeer::kPassword);
    other->setKhh(*client->khh());
    other->setMainzjzh(*client->mainzjzh());
    other->curptzjzh = client->curptzjzh;
    other->m_bconlogflag = true;
    ASSERT_TRUE(core->AddClient(other));
    core->SetActiveClientInfo2(*other);
    // Makes sure the core now hands out the second client, or the login below would prove nothing
    // about a change of session.
    ASSERT_EQ(core->GetActiveClient(0), other);

    bar.OnUserLogin();
    EXPECT_EQ(bar.m_pclient(), other);
    ASSERT_TRUE(RunUntil([&] { return bar.m_bqueryyhflag(); }));
    EXPECT_EQ(bar.m_yhxxarr().size(), 2u);
    // One request left hanging on the first session and one sent by this login. The single click
    // shows that only one list led to a selection.
    EXPECT_EQ(CallsOf(908).size(), 2u);
    EXPECT_EQ(Owner().clicks, std::vector<int>{5});
}

TEST_F(FuncBarPeerTest, ARefusalOrATimeOutClearsTheMarkSoTheNextPassAsksAgain) {
    struct Case {
        const char* pszOption;
        size_t nAlerts;
    };
    // Both cases end without a list, but only the time-out is expected to raise an alert.
    for (const Case& c : {Case{"--fail=908:number", 0}, Case{"--timeout=908", 1}}) {
        SCOPED_TRACE(c.pszOption);
        ASSERT_NO_FATAL_FAILURE(StartBars({c.pszOption}));
        ETradeFuncBarView& bar = Bar("QIM");
        BarAlertAnswerer answerer(bar);
        // Waits for the in-flight mark, since the received flag stays false after a failure.
        ASSERT_TRUE(RunUntil([&] { return !bar.IsYhxxInFlight(); }));
        EXPECT_FALSE(bar.m_bqueryyhflag());
        EXPECT_TRUE(bar.m_yhxxarr().empty());
        ASSERT_EQ(bar.Alerts().size(), c.nAlerts);
        if (c.nAlerts != 0) {
            EXPECT_EQ(bar.Alerts()[0], "查询银行信息失败，错误信息:-100,T");
        }
        EXPECT_TRUE(Owner().clicks.empty());
        // With no list and nothing in flight, a single layout pass is enough to ask again.
        bar.SetFrame(tk::CRect(0, 0, 900, 25));
        EXPECT_TRUE(bar.IsYhxxInFlight());
        ASSERT_TRUE(RunUntil([&] { return !bar.IsYhxxInFlight(); }));
        Barrier();
        EXPECT_EQ(CallsOf(908).size(), 2u);
        // Each round expects exactly two requests, so the second has to begin with none in the
        // journal.
        Restart();
    }
}

}  // namespace
