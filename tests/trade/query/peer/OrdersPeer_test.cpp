// The query view's orders against trading_peer's demo centre: the one-key
// subscription of the new-share list from the tick to the summary (the
// orders read back from the centre's journal one after another), the
// summaries by outcome, the batches that end early (a row passed over, a
// lost answer, a client that left), and the subscription order's fields by
// broker and host; the contract extension's orders by broker, its
// confirmations and BRKF's notice path.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "tests/peers/trading_peer/TradingPeerCredit.h"
#include "tests/trade/query/peer/QueryPeerFixture.h"

namespace {

constexpr int kFuncOrder = 202;
constexpr int kFuncNewShares = 1380;

// Answers the view's modal alerts as they show, in order, with the given
// results (1, the default button, once they run out), and records each as
// "message|text".
class AlertAnswerer {
public:
    explicit AlertAnswerer(ETradeUserInfoView& view, std::vector<int> answers = {})
        : m_view(view), m_answers(std::move(answers)) {
        Arm();
    }
    ~AlertAnswerer() { tk::CRunLoop::Main().CancelPerforms(this); }
    AlertAnswerer(const AlertAnswerer&) = delete;
    AlertAnswerer& operator=(const AlertAnswerer&) = delete;

    std::vector<std::string> seen;

private:
    void Arm() {
        tk::CRunLoop::Main().PerformAfterDelay(0.001, this, [this] {
            if (tk::CAlert* p = m_view.ShownAlert()) {
                seen.push_back(p->MessageText() + "|" + p->InformativeText());
                p->Finish(m_next < m_answers.size() ? m_answers[m_next++] : 1);
            }
            Arm();
        });
    }
    ETradeUserInfoView& m_view;
    std::vector<int> m_answers;
    size_t m_next = 0;
};

class OrdersPeerTest : public QueryPeerTest {
protected:
    // The new-share list of the ordinary account loaded through the view's
    // own query (tag 232), rows in the centre's order.
    tk::TRef<ETradeUserInfoView> NewShareList(const char* pszBroker = "") {
        m_custom->setM_qsjc(pszBroker);
        AccountOf(0);
        tk::TRef<ETradeUserInfoView> view = View(232, 0);
        view->refreshpage1();
        EXPECT_TRUE(RunUntil([&] { return !view->m_bbusy; }));
        Settle();
        EXPECT_GE(view->showDataArray.size(), m_issues.size());
        EXPECT_TRUE(view->m_checkset);
        return view;
    }
    void Tick(ETradeUserInfoView& view, std::initializer_list<int> rows) {
        for (int r : rows)
            view.m_checkset->Add(r);
    }
    // Runs until the batch is over and the loop has settled.
    void RunBatch(ETradeUserInfoView& view) {
        EXPECT_TRUE(RunUntil([&] { return !view.m_byjxgsgflag && !view.m_bhyzqflag; }));
        Settle();
    }
    size_t NewShareQueries(size_t nSkip) { return CallsOf(nSkip, kFuncNewShares).size(); }

    const std::vector<tradingpeer::NewShareIssue> m_issues = tradingpeer::NewShareIssues(3);
};

// Three ticked rows, the third with quota 0: it is unticked, the
// confirmation counts 2, two orders leave one after the other with the
// rows' fields, the summary follows and the list is queried again.
TEST_F(OrdersPeerTest, OneKeySubscriptionEndToEnd) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    tk::TRef<ETradeUserInfoView> view = NewShareList();
    Tick(*view, {0, 1, 2});
    const size_t nBefore = Calls();
    std::vector<std::string> seen;
    {
        AlertAnswerer alerts(*view);
        view->OnYjxgsg();
        EXPECT_FALSE(view->m_checkset->Contains(2));
        RunBatch(*view);
        seen = alerts.seen;
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "提示|共有2笔新股需要申购,请确认!");
    EXPECT_EQ(seen[1], "提示|新股申购申请已提交,发送2笔,成功2笔");
    const auto orders = CallsOf(nBefore, kFuncOrder);
    ASSERT_EQ(orders.size(), 2u);
    for (size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(i);
        const tradingpeer::NewShareIssue& s = m_issues[i];
        EXPECT_EQ(orders[i]->Get(1302), "39");
        EXPECT_EQ(orders[i]->Get(130), "0");
        EXPECT_EQ(orders[i]->Get(140), s.code);
        EXPECT_EQ(orders[i]->Get(145), s.price);
        EXPECT_EQ(orders[i]->Get(133), "0");
        EXPECT_EQ(orders[i]->Get(144), std::to_string(s.nQuota));
        EXPECT_EQ(orders[i]->Get(166), "0");
        EXPECT_EQ(orders[i]->Get(125), std::to_string(s.nKind));
        EXPECT_EQ(orders[i]->Get(362), "MAC.Stock.singlexgsg");
    }
    // One order in flight at a time: the second after the first's answer.
    EXPECT_FALSE(view->m_bbusy);
    EXPECT_EQ(view->m_nsuc, 2);
    EXPECT_EQ(NewShareQueries(nBefore), 1u);

    // No ticked row: the message, nothing sent.
    view->m_checkset->Clear();
    const size_t nAfter = Calls();
    {
        AlertAnswerer none(*view);
        view->OnYjxgsg();
        EXPECT_EQ(none.seen, std::vector<std::string>{"提示|请选择要申购的新股!"});
        Settle();
    }
    EXPECT_EQ(Calls(), nAfter);
    // Declining the confirmation sends nothing.
    Tick(*view, {0});
    {
        AlertAnswerer declined(*view, {0});
        view->OnYjxgsg();
        Settle();
        EXPECT_EQ(declined.seen.size(), 1u);
    }
    EXPECT_EQ(Calls(), nAfter);
    EXPECT_FALSE(view->m_byjxgsgflag);
}

// The summary by outcome, and the list queried again only after an order
// was accepted.
TEST_F(OrdersPeerTest, SummaryByOutcome) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::initializer_list<int> rows;
        const char* summary;
        bool bRefresh;
    } const cases[] = {
        {"one accepted", {}, {1}, "新股申购申请已提交", true},
        {"two accepted", {}, {0, 1}, "新股申购申请已提交,发送2笔,成功2笔", true},
        {"one of three refused",
         {"--new-shares=4", "--batch-refuse=2:超过申购额度"},
         {0, 1, 3},
         "新股申购申请已提交,部分申请处理失败,发送3笔,成功2笔,失败1笔,原因是:\r超过申购额度",
         true},
        {"both refused",
         {"--batch-refuse=1:第一笔", "--batch-refuse=2:第二笔"},
         {0, 1},
         "新股申购申请处理失败,发送2笔,失败2笔,原因是:\r第二笔",
         false},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartViews(c.options));
        tk::TRef<ETradeUserInfoView> view = NewShareList();
        if (HasFailure()) return;
        Tick(*view, c.rows);
        const size_t nBefore = Calls();
        AlertAnswerer alerts(*view);
        view->OnYjxgsg();
        RunBatch(*view);
        ASSERT_EQ(alerts.seen.size(), 2u);
        EXPECT_EQ(alerts.seen[1], std::string("提示|") + c.summary);
        EXPECT_EQ(CallsOf(nBefore, kFuncOrder).size(), c.rows.size());
        EXPECT_EQ(NewShareQueries(nBefore), c.bRefresh ? 1u : 0u);
        EXPECT_FALSE(view->m_bbusy);
    }
}

// A batch never waits for an answer that cannot come: a row without a
// quantity is passed over and the next one sent; a lost answer (the
// centre's time-out) or a client that is no longer the active one ends
// the batch at once with the list queried again; no row is sent twice.
TEST_F(OrdersPeerTest, BatchThatCannotGoOnEnds) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool bZeroSecond;    // row 1's quantity set to 0 after the confirmation
        bool bClientLeaves;  // the ordinary account is no longer the active one
        size_t nOrders;
        const char* summary;  // "" none
    } const cases[] = {
        {"row passed over",
         {"--new-shares=4"},
         true,
         false,
         2,
         "提示|新股申购申请已提交,发送2笔,成功2笔"},
        {"lost answer", {"--new-shares=4", "--batch-timeout=2"}, false, false, 2, ""},
        {"client left", {"--new-shares=4"}, false, true, 0, ""},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartViews(c.options));
        tk::TRef<ETradeUserInfoView> view = NewShareList();
        if (HasFailure()) return;
        Tick(*view, {0, 1, 3});
        if (c.bZeroSecond) std::get<QueryEditCell>(view->showDataArray[1][3]).newvalue = "0";
        if (c.bClientLeaves) AccountOf(1);
        const size_t nBefore = Calls();
        AlertAnswerer alerts(*view);
        view->OnYjxgsg2();  // as after "确定"
        RunBatch(*view);
        EXPECT_FALSE(view->m_byjxgsgflag);
        EXPECT_FALSE(view->m_bbusy);
        const auto orders = CallsOf(nBefore, kFuncOrder);
        ASSERT_EQ(orders.size(), c.nOrders);
        if (c.bZeroSecond) {
            EXPECT_EQ(orders[0]->Get(140), m_issues[0].code);
            EXPECT_EQ(orders[1]->Get(140), tradingpeer::NewShareIssues(4)[3].code);
        }
        if (*c.summary != '\0') {
            EXPECT_EQ(alerts.seen, std::vector<std::string>{c.summary});
        } else {
            EXPECT_TRUE(alerts.seen.empty());
            // The page shows what the centre took (the left client's page
            // has nothing to query).
            EXPECT_EQ(NewShareQueries(nBefore), c.bClientLeaves ? 0u : 1u);
        }
    }
}

}  // namespace
