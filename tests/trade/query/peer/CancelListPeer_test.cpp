// The cancel list against trading_peer's demo centre through a real bridge
// session: the list queries read back from the journal with the rows they
// bring, one order double-clicked and cancelled with its row's fields, an
// order placed at the centre and cancelled from the list, a run over three
// ticked orders with one refusal (each broker's summary), the after-hours
// run of the science board with 1384, today's orders refusing a filled
// order, the confirmation's "取消", a failed single cancel unticking after
// its message, and the failed-list message.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/RunLoop.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/trade/query/peer/ListPeerFixture.h"
#include "trade/core/ParseRecv.h"
#include "trade/query/ETradeWTCancelView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimVCProtocol.h"

namespace {

constexpr const char* kCancelDict = "trading_market_dict.xml";

using CancelSdk = querytest::ListPeerSdk;

// Closes the view's alerts as they show with the next result of the list
// (0 once spent) and keeps their texts.
class AlertRecorder {
public:
    AlertRecorder(ETradeWTCancelView& view, std::deque<int> results)
        : m_pState(std::make_shared<State>()) {
        m_pState->pView = &view;
        m_pState->results = std::move(results);
        Poll(m_pState);
    }
    ~AlertRecorder() {
        m_pState->bAlive = false;
        tk::CRunLoop::Main().CancelPerforms(m_pState.get());
    }
    const std::vector<std::string>& Texts() const { return m_pState->texts; }
    // Called with each alert's text while it shows, before it is closed.
    void OnShow(std::function<void(const std::string&)> fn) { m_pState->onShow = std::move(fn); }

private:
    struct State {
        ETradeWTCancelView* pView = nullptr;
        std::deque<int> results;
        std::vector<std::string> texts;
        std::function<void(const std::string&)> onShow;
        bool bAlive = true;
    };
    static void Poll(const std::shared_ptr<State>& p) {
        tk::CRunLoop::Main().PerformAfterDelay(0.005, p.get(), [p] {
            if (!p->bAlive) return;
            if (tk::CAlert* pAlert = p->pView->ShownAlert()) {
                p->texts.push_back(pAlert->InformativeText());
                if (p->onShow) p->onShow(p->texts.back());
                int n = 0;
                if (!p->results.empty()) {
                    n = p->results.front();
                    p->results.pop_front();
                }
                pAlert->Finish(n);
            }
            Poll(p);
        });
    }
    std::shared_ptr<State> m_pState;
};

struct JournalCall {
    int nFunction = 0;
    std::unique_ptr<tradingpeer::RequestSet> request;
};

class CancelListPeerTest : public ClientInfoPeerTest {
protected:
    void TearDown() override {
        m_views.clear();
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_custom.reset();
        m_pShared.reset();
        ClientInfoPeerTest::TearDown();
    }

    void StartViews(std::vector<std::string> options = {}) {
        ASSERT_NO_FATAL_FAILURE(Start(std::move(options)));
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_sdk.bridge = m_bridge.get();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        ASSERT_NE(pHub, nullptr);
        m_custom = pHub->GetCustomSetting();
        ASSERT_TRUE(m_custom);
        m_custom->setM_qsjc("");
        querytest::AddDemoHolders(*client, customer);
        client->m_bconlogflag = true;
        QimJyCoreV2::SetSharedInstance(core.get());
    }

    // A cancel page's view, shown (subviews built, first refresh sent) and
    // its first list taken.
    tk::TRef<ETradeWTCancelView> Shown(bool bDrwt = false,
                                       ECancelType eType = ECancelType::kOrdinary,
                                       bool bPhDrwt = false, bool bCyb = false, int32_t nHost = 0) {
        auto view = tk::MakeRef<ETradeWTCancelView>(tk::CRect(0, 0, 900, 500), &m_sdk, 0, nHost);
        view->m_bdrwtcx = bDrwt;
        view->m_ncdType = eType;
        view->m_bphdrwtcx = bPhDrwt;
        view->m_bcybphwtflag = bCyb;
        view->toolbarShowFlag = true;
        m_views.push_back(view);
        view->viewDidAppear();
        EXPECT_TRUE(RunUntil([&] { return view->m_bqueryflag && !view->m_bbusy; }));
        return view;
    }

    void Refresh(ETradeWTCancelView& view) {
        view.refreshpage();
        EXPECT_TRUE(RunUntil([&] { return view.m_bqueryflag && !view.m_bbusy; }));
    }

    std::vector<JournalCall> JournalCalls() {
        std::vector<JournalCall> out;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            if (e.Command() != tradingpeer::kFunctionCallCommand) continue;
            if (e.option.size() < 4 || e.body.size() < 4) continue;
            const auto* pOption = reinterpret_cast<const uint8_t*>(e.option.data());
            JournalCall c;
            c.nFunction = peer::Get16(pOption + 2);
            const size_t nLength = peer::Get32(reinterpret_cast<const uint8_t*>(e.body.data()));
            c.request = std::make_unique<tradingpeer::RequestSet>(
                tradecore_test::PeerDictionary(kCancelDict).pDict.get(),
                static_cast<WORD>(c.nFunction),
                e.body.substr(4, std::min(nLength, e.body.size() - 4)));
            out.push_back(std::move(c));
        }
        return out;
    }
    std::vector<int> Functions() {
        std::vector<int> out;
        for (const JournalCall& c : JournalCalls())
            out.push_back(c.nFunction);
        return out;
    }

    // The contracts (146) of the shown rows.
    static std::vector<std::string> Contracts(const ETradeWTCancelView& view) {
        std::vector<std::string> out;
        for (const QueryRow& row : view.showDataArray)
            out.push_back(view.m_wtbhindex >= 0 && size_t(view.m_wtbhindex) < row.size()
                              ? TradeCellText(row[size_t(view.m_wtbhindex)])
                              : std::string());
        return out;
    }
    // The peer's cancellable orders now, read as the list reads them.
    std::vector<std::string> PeerCancellable() {
        auto view = Shown();
        return Contracts(*view);
    }

    CancelSdk m_sdk;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::shared_ptr<CustomSetting> m_custom;
    std::vector<tk::TRef<ETradeWTCancelView>> m_views;
};

// The seven lists from the journal: function and fields, and rows that end
// with the market flag, the buy/sell flag and the colour.
TEST_F(CancelListPeerTest, ListQueriesFromTheJournal) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    struct Case {
        const char* pszName;
        bool bDrwt;
        ECancelType eType;
        bool bPhDrwt, bCyb;
        const char* pszQsjc;
        int nFunction;
        std::vector<std::pair<int, std::string>> fields;
        bool bRows;
    };
    const Case cases[] = {
        {"cancellable", false, ECancelType::kOrdinary, false, false, "", 1100, {}, true},
        {"today", true, ECancelType::kOrdinary, false, false, "", 1102, {{113, "1"}}, true},
        {"today BRKB",
         true,
         ECancelType::kOrdinary,
         false,
         false,
         "BRKB",
         1102,
         {{113, "1"}},
         true},
        {"today BRKD",
         true,
         ECancelType::kOrdinary,
         false,
         false,
         "BRKD",
         1102,
         {{362, "PC.Stock.drwtcx"}, {113, ""}},
         true},
        {"collateral", false, ECancelType::kCollateral, false, false, "", 3260, {}, true},
        {"kcb today",
         true,
         ECancelType::kAfterHours,
         true,
         false,
         "",
         1544,
         {{362, "PC.Stock.Drwtcx_kcb"}},
         true},
        {"kcb cancel",
         false,
         ECancelType::kAfterHours,
         false,
         false,
         "",
         1544,
         {{362, "PC.Stock.KCB_wtcd"}},
         true},
        {"cyb today",
         true,
         ECancelType::kAfterHours,
         true,
         true,
         "",
         1560,
         {{362, "PC.Stock.drwtcx_cybph"}},
         true},
        {"cyb cancel",
         false,
         ECancelType::kAfterHours,
         false,
         true,
         "",
         1560,
         {{362, "PC.Stock.cdcx_cybph"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_custom->setM_qsjc(c.pszQsjc);
        const size_t nBefore = JournalCalls().size();
        auto view = Shown(c.bDrwt, c.eType, c.bPhDrwt, c.bCyb);
        std::vector<JournalCall> calls = JournalCalls();
        ASSERT_GT(calls.size(), nBefore);
        const JournalCall& call = calls[nBefore];
        EXPECT_EQ(call.nFunction, c.nFunction);
        // Field 110 is the session value the trading stack writes on the
        // way; the request's own 110 is the unit test's.
        for (const auto& [nField, value] : c.fields)
            EXPECT_EQ(call.request->Get(static_cast<WORD>(nField)), value) << nField;
        if (c.nFunction == 3260) {
            const DateSave* d = view->barView->saveDate();
            EXPECT_EQ(call.request->Get(126), std::to_string(d->nStartDate));
            EXPECT_EQ(call.request->Get(127), std::to_string(d->nEndDate));
        }
        ASSERT_EQ(!view->showDataArray.empty(), c.bRows);
        for (const QueryRow& row : view->showDataArray) {
            ASSERT_GT(row.size(), size_t(view->m_bsflagindex));
            EXPECT_TRUE(std::holds_alternative<tk::CColor>(row.back()));
            // The collateral list is the centre's generic credit table,
            // without a direction.
            if (c.nFunction == 3260) continue;
            const std::string& bs = TradeCellText(row[size_t(view->m_bsflagindex)]);
            EXPECT_TRUE(bs == "0" || bs == "1") << bs;
        }
        // The cancellable after-hours lists leave out the filled order.
        if (c.nFunction == 1544 || c.nFunction == 1560) {
            EXPECT_EQ(view->showDataArray.size(), c.bDrwt ? 2u : 1u);
        }
    }
}

// Broker BRKB asks for today's orders of a credit account with field 113
// empty (an ordinary account's "1" is in the table above).
TEST_F(CancelListPeerTest, TodayOrdersOfBrokerBOnACreditAccount) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    ZHInfo main;
    main.account = customer.funds[0].account;
    main.xyjyflag = 1;
    client->setMainzjzh(main);
    ASSERT_EQ(core->GetActiveClient(1), client);
    m_custom->setM_qsjc("BRKB");
    const size_t nBefore = JournalCalls().size();
    auto view = Shown(true, ECancelType::kOrdinary, false, false, 1);
    std::vector<JournalCall> calls = JournalCalls();
    ASSERT_GT(calls.size(), nBefore);
    EXPECT_EQ(calls[nBefore].nFunction, 1102);
    EXPECT_EQ(calls[nBefore].request->Get(113), "");
}

// A view tag other than 0 has no list: a refresh sends nothing and the view
// stays idle.
TEST_F(CancelListPeerTest, OtherViewTagSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    auto view = tk::MakeRef<ETradeWTCancelView>(tk::CRect(0, 0, 900, 500), &m_sdk, 5, 0);
    m_views.push_back(view);
    const size_t nBefore = JournalCalls().size();
    view->refreshpage();
    m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.2);
    EXPECT_FALSE(view->m_bbusy);
    EXPECT_EQ(JournalCalls().size(), nBefore);
}

// One open order double-clicked and confirmed: 200 with its contract, the
// summary, and the refreshed list without it (also at the peer).
TEST_F(CancelListPeerTest, DoubleClickCancelsOneOrder) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    auto view = Shown();
    ASSERT_GE(view->showDataArray.size(), 2u);
    const std::string contract = Contracts(*view)[1];
    std::vector<std::string> row;
    for (const auto& cell : view->showDataArray[1])
        row.push_back(TradeCellText(cell));
    ASSERT_GE(view->m_scflagindex, 0);
    ASSERT_LT(size_t(view->m_gpcodeindex), row.size());
    ASSERT_LT(size_t(view->m_scflagindex), row.size());
    EXPECT_FALSE(row[size_t(view->m_scflagindex)].empty());
    AlertRecorder alerts(*view, {1, 1});
    view->myTableView->SelectRowIndexes(tk::CIndexSet(1), false);
    view->m_bfirstcxflag = false;
    view->doubleClick();
    ASSERT_TRUE(RunUntil([&] { return alerts.Texts().size() == 2 && !view->m_bbusy; }));
    EXPECT_NE(alerts.Texts()[0].find(contract), std::string::npos);
    EXPECT_EQ(alerts.Texts()[1], "撤单已提交!");
    std::vector<JournalCall> calls = JournalCalls();
    auto it = std::find_if(calls.begin(), calls.end(),
                           [](const JournalCall& c) { return c.nFunction == 200; });
    ASSERT_NE(it, calls.end());
    EXPECT_EQ(it->request->Get(146), contract);
    // The row's own market flag, direction and code go with it.
    EXPECT_EQ(it->request->Get(100), row[size_t(view->m_scflagindex)]);
    EXPECT_EQ(it->request->Get(130), row[size_t(view->m_bsflagindex)]);
    EXPECT_EQ(it->request->Get(140), row[size_t(view->m_gpcodeindex)]);
    // The list was asked again after the answer and no longer holds it.
    EXPECT_EQ(calls.back().nFunction, 1100);
    ASSERT_TRUE(RunUntil([&] { return !view->m_bbusy && view->m_bqueryflag; }));
    const std::vector<std::string> shown = Contracts(*view);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), contract), 0);
    const std::vector<std::string> peer = PeerCancellable();
    EXPECT_EQ(std::count(peer.begin(), peer.end(), contract), 0);
    EXPECT_EQ(view->m_ncdflag, ECancelMode::kNone);
}

// An order the centre took (a market sell of 100 of an ordinary position)
// shows in the cancel list, and cancelling it from there takes it out.
TEST_F(CancelListPeerTest, OrderPlacedThenCancelled) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    const tradingpeer::DemoPosition* pPos = nullptr;
    for (const tradingpeer::DemoPosition& p : customer.positions)
        if (p.nCredit == 0 && p.nMarket <= 1 && !p.bFrozen && p.nSellable >= 100) {
            pPos = &p;
            break;
        }
    ASSERT_NE(pPos, nullptr);
    std::unique_ptr<IXCommon> ix =
        core->Create5XCommon5(m_nSession, 0, pPos->holder, pPos->nMarket);
    ASSERT_TRUE(ix);
    for (const auto& [nField, value] : {std::pair<WORD, std::string>{130, "1"},
                                        {140, pPos->code},
                                        {144, "100"},
                                        {145, "0"},
                                        {166, "1"}})
        ix->SetItemValue2(nField, value, 0);
    ParseRecv placed;
    placed.parseit(Send(202, std::move(ix)));
    ASSERT_TRUE(placed.bsucflag) << placed.psErrorData.value_or("");
    const std::string contract = placed.getFieldData(0, 146);
    ASSERT_FALSE(contract.empty());

    auto view = Shown();
    const std::vector<std::string> before = Contracts(*view);
    const auto it = std::find(before.begin(), before.end(), contract);
    ASSERT_NE(it, before.end());
    view->m_checkset.Add(static_cast<int>(it - before.begin()));
    AlertRecorder alerts(*view, {1, 1});
    view->myWtCancel();
    ASSERT_TRUE(RunUntil([&] { return alerts.Texts().size() == 2 && !view->m_bbusy; }));
    EXPECT_NE(alerts.Texts()[0].find(contract), std::string::npos);
    EXPECT_EQ(alerts.Texts()[1], "撤单已提交!");
    ASSERT_TRUE(RunUntil([&] { return !view->m_bbusy && view->m_bqueryflag; }));
    const std::vector<std::string> after = Contracts(*view);
    EXPECT_EQ(std::count(after.begin(), after.end(), contract), 0);
    EXPECT_EQ(after.size() + 1, before.size());
}

// Three ticked orders, the second refused: three 200 requests one after
// another and each broker's summary.
TEST_F(CancelListPeerTest, TickedRunWithOneRefusal) {
    struct Case {
        const char* pszQsjc;
        std::string text;
    };
    const std::string r = "拒绝撤单";
    const std::string tip = ETradeWTCancelView::kTradeTip;
    const Case cases[] = {
        {"", "撤单已提交!\r\r证券系统返回的原因:\r" + r},
        {"BRKF", "您的申请已提交,部分申请处理失败,原因是:\r" + r},
        {"BRKS", "撤单失败!\r\r证券系统返回的原因:\r" + r},
        {"BRKN", "撤单已提交!\r\r证券系统返回的原因:\r" + r + tip},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszQsjc);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartViews({"--cancel-refuse=2:" + r}));
        m_custom->setM_qsjc(c.pszQsjc);
        auto view = Shown();
        ASSERT_GE(view->showDataArray.size(), 3u);
        const std::vector<std::string> contracts = Contracts(*view);
        for (int i : {0, 1, 2})
            view->m_checkset.Add(i);
        AlertRecorder alerts(*view, {1, 1});
        view->myWtCancel();
        ASSERT_TRUE(RunUntil([&] { return alerts.Texts().size() == 2 && !view->m_bbusy; }));
        EXPECT_EQ(alerts.Texts()[0], "共有3笔委托需要撤单,请确认");
        EXPECT_EQ(alerts.Texts()[1], c.text);
        std::vector<std::string> sent;
        for (const JournalCall& call : JournalCalls())
            if (call.nFunction == 200) sent.push_back(call.request->Get(146));
        EXPECT_EQ(sent, std::vector<std::string>(contracts.begin(), contracts.begin() + 3));
        EXPECT_EQ(view->m_nsuc, 2);
        EXPECT_EQ(view->m_nfail, 1);
        // Something was cancelled: the list is asked again.
        EXPECT_EQ(Functions().back(), 1100);
    }
}

// The science board's after-hours cancel list: the open order of a
// Shanghai holder (kind 1) cancelled by 1384 with the list's feature id.
TEST_F(CancelListPeerTest, AfterHoursRunUses1384) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    auto view = Shown(false, ECancelType::kAfterHours);
    ASSERT_EQ(view->showDataArray.size(), 1u);
    const std::string contract = Contracts(*view)[0];
    view->m_checkset.Add(0);
    AlertRecorder alerts(*view, {1, 1});
    view->myWtCancel();
    ASSERT_TRUE(RunUntil([&] { return alerts.Texts().size() == 2 && !view->m_bbusy; }));
    EXPECT_EQ(alerts.Texts()[1], "撤单已提交!");
    std::vector<JournalCall> calls = JournalCalls();
    auto it = std::find_if(calls.begin(), calls.end(),
                           [](const JournalCall& c) { return c.nFunction == 1384; });
    ASSERT_NE(it, calls.end());
    EXPECT_EQ(it->request->Get(146), contract);
    EXPECT_EQ(it->request->Get(362), "PC.Stock.KCB_wtcd");
    EXPECT_EQ(it->request->Get(144), "");
    ASSERT_TRUE(RunUntil([&] { return !view->m_bbusy && view->m_bqueryflag; }));
    EXPECT_TRUE(view->showDataArray.empty());
}

// Today's orders: a filled order is refused before anything is sent; an
// open one may be cancelled; "取消" sends nothing.
TEST_F(CancelListPeerTest, TodayOrdersRefuseFilledAndCancelSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    auto view = Shown(true);
    ASSERT_GE(view->m_ncdbzsmindex, 0);
    int nFilled = -1, nOpen = -1;
    for (size_t i = 0; i < view->showDataArray.size(); ++i) {
        const std::string s = TradeCellText(view->showDataArray[i][size_t(view->m_ncdbzsmindex)]);
        if (s == "全部成交" && nFilled < 0) nFilled = int(i);
        if (s == "未成交" && nOpen < 0) nOpen = int(i);
    }
    ASSERT_GE(nFilled, 0);
    ASSERT_GE(nOpen, 0);
    const size_t nBefore = JournalCalls().size();
    {
        AlertRecorder alerts(*view, {1});
        view->m_checkset.Add(nFilled);
        view->myWtCancel();
        ASSERT_TRUE(RunUntil([&] { return alerts.Texts().size() == 1; }));
        EXPECT_EQ(alerts.Texts()[0], "该记录不允许撤单!");
    }
    {
        AlertRecorder alerts(*view, {0});
        view->m_checkset.Clear();
        view->m_checkset.Add(nOpen);
        view->myWtCancel();
        ASSERT_TRUE(RunUntil([&] { return alerts.Texts().size() == 1; }));
        m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.2);
    }
    EXPECT_EQ(JournalCalls().size(), nBefore);
    EXPECT_FALSE(view->m_bbusy);
}

// A failed single cancel without a message for the user shows nothing and
// unticks the rows; an unknown contract is refused by the centre with its
// reason.
TEST_F(CancelListPeerTest, FailedSingleCancelUnticks) {
    ASSERT_NO_FATAL_FAILURE(StartViews({"--cancel-refuse=1:无法撤单"}));
    auto view = Shown();
    ASSERT_FALSE(view->showDataArray.empty());
    view->m_checkset.Add(0);
    AlertRecorder alerts(*view, {1, 1});
    // The row stays ticked and marked failed while the reason shows; the
    // rows are unticked after it closes.
    bool bTicked = false, bMarked = false;
    alerts.OnShow([&](const std::string& text) {
        if (text.find("无法撤单") == std::string::npos) return;
        bTicked = view->m_checkset.Count() == 1;
        bMarked = view->m_checkset_fail.Count() == 1;
    });
    view->myWtCancel();
    ASSERT_TRUE(RunUntil([&] { return alerts.Texts().size() == 2 && !view->m_bbusy; }));
    EXPECT_EQ(alerts.Texts()[1], "撤单已提交!\r\r证券系统返回的原因:\r无法撤单");
    EXPECT_TRUE(bTicked);
    EXPECT_TRUE(bMarked);
    EXPECT_TRUE(view->m_checkset.Empty());
    EXPECT_TRUE(view->m_checkset_fail.Empty());
}

// The failed-list message: only after the refresh button, never for
// "取回空包".
TEST_F(CancelListPeerTest, FailedListMessageOnlyAfterRefreshButton) {
    bool bFirst = true;
    for (const std::string text : {"系统繁忙", "取回空包"}) {
        SCOPED_TRACE(text);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartViews({"--query-refuse=1100:" + text}));
        auto view = Shown();
        AlertRecorder alerts(*view, {1});
        EXPECT_TRUE(view->showDataArray.empty());
        Refresh(*view);
        m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.1);
        EXPECT_TRUE(alerts.Texts().empty());
        view->getButtonClick(EBarClickTag::kRefresh);
        ASSERT_TRUE(RunUntil([&] { return view->m_bqueryflag && !view->m_bbusy; }));
        m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.1);
        if (text == "取回空包") {
            EXPECT_TRUE(alerts.Texts().empty());
        } else {
            ASSERT_EQ(alerts.Texts().size(), 1u);
            EXPECT_EQ(alerts.Texts()[0], "错误信息:-9," + text);
        }
    }
}

// The page delegate records its messages.
class RecordingPage : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override { messages.push_back(msg); }
    std::vector<platform::CValue> messages;
};

// A click in the first 20 points of column 0 toggles the row's tick; any
// click sends "GGVIEW" with the code and "ZQSETCODE" "-1"; once the answer
// is loaded any row may be selected.
TEST_F(CancelListPeerTest, ClickTicksAndTellsThePage) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    auto view = Shown();
    ASSERT_GE(view->showDataArray.size(), 2u);
    EXPECT_TRUE(view->ShouldSelectRow(view->myTableView.get(), 0));

    RecordingPage page;
    view->vcdelegate = &page;
    view->myTableView->SelectRowIndexes(tk::CIndexSet(1), false);
    const tk::CRect cell = view->myTableView->FrameOfCellAtColumn(0, 1);
    const tk::CPoint inZone(cell.origin.x + 5, cell.origin.y + 5);
    const tk::CPoint outside(cell.origin.x + 40, cell.origin.y + 5);
    view->singleClickAt(inZone);
    EXPECT_TRUE(view->IsRowSelflag(1));
    view->singleClickAt(outside);
    EXPECT_TRUE(view->IsRowSelflag(1));
    view->singleClickAt(inZone);
    EXPECT_FALSE(view->IsRowSelflag(1));
    ASSERT_EQ(page.messages.size(), 3u);
    const platform::CValue& msg = page.messages.back();
    EXPECT_EQ(msg.Get("MSGTYPE").AsText(), "GGVIEW");
    EXPECT_EQ(msg.Get("PARAM0").Get("ZQSETCODE").AsText(), "-1");
    EXPECT_EQ(msg.Get("PARAM0").Get("ZQCODE").AsText(),
              TradeCellText(view->showDataArray[1][size_t(view->m_zqdmindex)]));
    // A click right after a header click only ends the header's mark.
    view->m_bclickcolflag = true;
    view->singleClickAt(inZone);
    EXPECT_FALSE(view->IsRowSelflag(1));
    EXPECT_FALSE(view->m_bclickcolflag);
    view->vcdelegate = nullptr;
}

// Another account becoming the active one while a run waits for an answer
// ends the run there: no further request, no summary, the busy mark gone.
TEST_F(CancelListPeerTest, ClientSwitchedMidRunEndsSilently) {
    ASSERT_NO_FATAL_FAILURE(StartViews({"--late=200:400"}));
    auto view = Shown();
    ASSERT_GE(view->showDataArray.size(), 3u);
    for (int i : {0, 1, 2})
        view->m_checkset.Add(i);
    AlertRecorder alerts(*view, {1, 1});
    view->myWtCancel();
    auto cancels = [&] {
        int n = 0;
        for (const JournalCall& c : JournalCalls())
            n += c.nFunction == 200;
        return n;
    };
    ASSERT_TRUE(RunUntil([&] { return cancels() == 1; }));
    auto other = std::make_shared<QimTC50ClientInfo>();
    other->sessionid = client->sessionid + 100;
    other->m_bconlogflag = true;
    ZHInfo khh;
    khh.account = "other";
    other->setKhh(khh);
    ZHInfo main;
    main.account = "other-fund";
    other->setMainzjzh(main);
    ASSERT_TRUE(core->AddClient(other));
    core->SetActiveClientInfo2(*other);
    ASSERT_EQ(core->GetActiveClient(0), other);
    ASSERT_TRUE(RunUntil([&] { return !view->m_bbusy; }));
    m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.3);
    EXPECT_EQ(cancels(), 1);
    EXPECT_EQ(alerts.Texts().size(), 1u);  // the confirmation only
    // The next check sees the other account: the first account's orders
    // leave the list, so none of them can be cancelled on its session.
    EXPECT_FALSE(view->showDataArray.empty());
    view->IsCanQueryOther();
    EXPECT_TRUE(view->showDataArray.empty());
    EXPECT_TRUE(view->m_checkset.Empty());
}

// The new-share orders page keeps only "新股配售" orders; the business name
// column is 5503 for broker BRKE (not on the after-hours lists), else 131.
TEST_F(CancelListPeerTest, NewShareFilterAndBusinessNameColumn) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    auto view = tk::MakeRef<ETradeWTCancelView>(tk::CRect(0, 0, 900, 500), &m_sdk, 0, 0);
    view->m_bdrwtcx = true;
    view->m_bxgsgflag = true;
    m_views.push_back(view);
    view->viewDidAppear();
    ASSERT_TRUE(RunUntil([&] { return view->m_bqueryflag && !view->m_bbusy; }));
    ASSERT_EQ(view->showDataArray.size(), 1u);
    EXPECT_EQ(TradeCellText(view->showDataArray[0][size_t(view->m_gpcodeindex)]), "732001");

    struct Case {
        const char* pszQsjc;
        ECancelType eType;
        const char* pszName;  // the business name column's first value
    };
    for (const Case& c : {Case{"BRKE", ECancelType::kOrdinary, "证券买入"},
                          Case{"", ECancelType::kOrdinary, "买入"},
                          Case{"BRKE", ECancelType::kAfterHours, "买入"}}) {
        SCOPED_TRACE(std::string(c.pszQsjc) + " " + std::to_string(int(c.eType)));
        m_custom->setM_qsjc(c.pszQsjc);
        auto list = Shown(false, c.eType);
        ASSERT_FALSE(list->showDataArray.empty());
        ASSERT_GE(list->m_nywmcindex, 0);
        EXPECT_EQ(TradeCellText(list->showDataArray[0][size_t(list->m_nywmcindex)]), c.pszName);
    }
}

// A list longer than the centre's page of 200 rows comes whole: the
// bridge asks page after page and the view takes them as one answer.
TEST_F(CancelListPeerTest, LongListComesWhole) {
    ASSERT_NO_FATAL_FAILURE(StartViews({"--cancel-orders=450"}));
    auto view = Shown();
    size_t nOpen = 0;
    for (const JournalCall& c : JournalCalls())
        nOpen += c.nFunction == 1100;
    EXPECT_GE(nOpen, 3u);
    EXPECT_GT(view->showDataArray.size(), 450u);
    std::vector<std::string> contracts = Contracts(*view);
    std::sort(contracts.begin(), contracts.end());
    EXPECT_EQ(std::adjacent_find(contracts.begin(), contracts.end()), contracts.end());
}

}  // namespace
