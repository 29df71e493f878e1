// The query view's orders against trading_peer's demo centre: the one-key
// subscription of the new-share list from the tick to the summary (the
// orders read back from the centre's journal one after another), the
// summaries by outcome, the batches that end early (a row passed over, a
// lost answer, a client that left), and the subscription order's fields by
// broker and host; the contract extension's orders by broker, its
// confirmations and BRKF's notice path.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerCredit.h"
#include "tests/trade/query/peer/QueryPeerFixture.h"

namespace {

constexpr int kFuncOrder = 202;
constexpr int kFuncNewShares = 1380;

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

// The subscription order's fields by broker and page: BRKH's trade flag
// 58, the feature id "PC" (BRKC) or "MAC" with the host's name or the
// page's own, and without an account-kind column the kind from the market
// name (Shenzhen or the growth board 0, else 1).
TEST_F(OrdersPeerTest, SubscriptionFieldsByBroker) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    struct Case {
        const char* broker;
        const char* pageFeature;
        bool bNoKindColumn;
        int nRow;
        const char* flag;
        const char* feature;
        const char* kind;
    } const cases[] = {
        {"", "", false, 0, "0", "MAC.Stock.singlexgsg", "1"},
        {"BRKH", "", false, 1, "58", "MAC.Stock.singlexgsg", "0"},
        {"BRKC", "", false, 0, "0", "PC.Stock.singlexgsg", "1"},
        {"", "PC.XGSG", false, 0, "0", "PC.XGSG", "1"},
        {"", "", true, 0, "0", "MAC.Stock.singlexgsg", "1"},  // 上海A股
        {"", "", true, 1, "0", "MAC.Stock.singlexgsg", "0"},  // 深圳创业板
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.broker) + "/" + c.pageFeature + "/" + std::to_string(c.nRow));
        tk::TRef<ETradeUserInfoView> view = NewShareList(c.broker);
        view->setMenuFeatureID(c.pageFeature);
        if (c.bNoKindColumn) view->m_nzhlbindex = -1;
        const size_t nBefore = Calls();
        EXPECT_EQ(view->SendYjXgsg(c.nRow), ETradeUserInfoView::EBatchSend::kSent);
        EXPECT_TRUE(RunUntil([&] { return !view->m_bbusy; }));
        const auto orders = CallsOf(nBefore, kFuncOrder);
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_EQ(orders[0]->Get(130), c.flag);
        EXPECT_EQ(orders[0]->Get(362), c.feature);
        EXPECT_EQ(orders[0]->Get(125), c.kind);
        EXPECT_EQ(orders[0]->Get(140), m_issues[static_cast<size_t>(c.nRow)].code);
    }
    // The credit page names its own feature.
    AccountOf(1);
    m_custom->setM_qsjc("");
    tk::TRef<ETradeUserInfoView> credit = View(232, 1);
    credit->m_zqdmindex = 0;
    credit->m_nsclbindex = 1;
    credit->showDataArray = {{std::string("732001"), std::string("上海A股")}};
    const size_t nBefore = Calls();
    EXPECT_EQ(credit->SendYjXgsg(0), ETradeUserInfoView::EBatchSend::kSent);
    EXPECT_TRUE(RunUntil([&] { return !credit->m_bbusy; }));
    const auto orders = CallsOf(nBefore, kFuncOrder);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]->Get(362), "MAC.Credit.singlexgsg");
    EXPECT_EQ(orders[0]->Get(144), "0");
}

// The contract list of the credit account (tag 193) with rows of the
// given contract numbers: number, account kind, opening date.
class ExtensionPeerTest : public OrdersPeerTest {
protected:
    tk::TRef<ETradeUserInfoView> ContractList(const char* pszBroker, int nRows) {
        m_custom->setM_qsjc(pszBroker);
        AccountOf(1);
        tk::TRef<ETradeUserInfoView> view = View(193, 1);
        view->m_nhybhindex = 0;
        view->m_nzhlbindex = 1;
        view->m_nkcrqindex = 2;
        for (int i = 0; i < nRows; ++i) {
            view->showDataArray.push_back({std::string("HT00") + std::to_string(i + 1),
                                           std::string(i == 1 ? "0" : "1"),
                                           std::string("2024031") + std::to_string(i)});
        }
        if (!view->m_checkset) view->m_checkset.emplace();
        for (int i = 0; i < nRows; ++i)
            view->m_checkset->Add(i);
        return view;
    }
};

// The extension orders by broker: the confirmation for one row and for
// several, the trade flag (8 for BRKG, 93 else), the contract's account
// kind in 125 with its credit holder account, the contract also in 140
// for BRKG, the length 20 in 144 except for BRKB, BRKG and BRKA, the
// orders one after another and the summary.
TEST_F(ExtensionPeerTest, ExtensionOrdersByBroker) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    struct Case {
        const char* broker;
        int nRows;
        const char* confirm;
        const char* flag;
        bool bCode140;
        const char* length;  // "" none
        const char* summary;
    } const cases[] = {
        {"", 3, "提示|共有3笔合约需要申请展期,请确认!", "93", false, "20",
         "提示|合约展期申请已提交,发送3笔,成功3笔"},
        {"BRKG", 1, "合约展期信息确认|操作类别: 合约展期申请\n合约编号: HT001", "8", true, "",
         "提示|合约展期申请已提交"},
        {"BRKB", 1, "合约展期信息确认|操作类别: 合约展期申请\n合约编号: HT001", "93", false, "",
         "提示|合约展期申请已提交"},
        {"BRKA", 2, "提示|共有2笔合约需要申请展期,请确认!", "93", false, "",
         "提示|合约展期申请已提交,发送2笔,成功2笔"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broker);
        tk::TRef<ETradeUserInfoView> view = ContractList(c.broker, c.nRows);
        Settle();
        const size_t nBefore = Calls();
        std::vector<std::string> seen;
        {
            AlertAnswerer alerts(*view);
            view->OnHyZqEx();
            RunBatch(*view);
            seen = alerts.seen;
        }
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], c.confirm);
        EXPECT_EQ(seen[1], c.summary);
        const auto orders = CallsOf(nBefore, kFuncOrder);
        ASSERT_EQ(orders.size(), static_cast<size_t>(c.nRows));
        for (int i = 0; i < c.nRows; ++i) {
            const auto& o = orders[static_cast<size_t>(i)];
            const std::string contract = "HT00" + std::to_string(i + 1);
            EXPECT_EQ(o->Get(130), c.flag);
            // The contract's account kind picks the credit holder account.
            const std::string kind = i == 1 ? "0" : "1";
            EXPECT_EQ(o->Get(125), kind);
            EXPECT_TRUE(std::any_of(customer.holders.begin(), customer.holders.end(),
                                    [&](const tradingpeer::DemoHolder& h) {
                                        return h.nCredit == 1 && std::to_string(h.nKind) == kind &&
                                               h.code == o->Get(123);
                                    }));
            EXPECT_EQ(o->Get(146), contract);
            EXPECT_EQ(o->Get(140), c.bCode140 ? contract : "");
            EXPECT_EQ(o->Get(142), "2024031" + std::to_string(i));
            EXPECT_EQ(o->Get(144), c.length);
        }
        EXPECT_FALSE(view->m_bbusy);
    }
}

// The extension's summary when the centre refuses: the batch goes on after
// a refusal, the last refusal's text is named, and the list is queried
// again only when one was accepted.
TEST_F(ExtensionPeerTest, SummaryWithRefusals) {
    struct Case {
        std::vector<std::string> options;
        const char* summary;
        bool bRefresh;
    } const cases[] = {
        {{"--batch-refuse=2:合约已到期"},
         "提示|合约展期申请已提交,部分申请处理失败,发送3笔,成功2笔,失败1笔,原因是:\r合约已到期",
         true},
        {{"--batch-refuse=1:甲", "--batch-refuse=2:乙", "--batch-refuse=3:丙"},
         "提示|合约展期申请处理失败,发送3笔,失败3笔,原因是:\r丙",
         false},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartViews(c.options));
        tk::TRef<ETradeUserInfoView> view = ContractList("", 3);
        Settle();
        const size_t nBefore = Calls();
        AlertAnswerer alerts(*view);
        view->OnHyzq(20);
        RunBatch(*view);
        EXPECT_EQ(alerts.seen, std::vector<std::string>{c.summary});
        EXPECT_EQ(CallsOf(nBefore, kFuncOrder).size(), 3u);
        EXPECT_EQ(CallsOf(nBefore, 3318).size(), c.bRefresh ? 1u : 0u);
    }
}

// Declining the confirmation sends nothing and says so; the order form's
// length goes out as it is; a second start while a batch runs is ignored.
TEST_F(ExtensionPeerTest, CancelAndTheOrderFormsLength) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    tk::TRef<ETradeUserInfoView> view = ContractList("", 2);
    Settle();
    size_t nBefore = Calls();
    {
        AlertAnswerer alerts(*view, {0});
        view->OnHyZqEx();
        EXPECT_TRUE(RunUntil([&] { return alerts.seen.size() == 2; }));
        Settle();
        EXPECT_EQ(alerts.seen[1], "提示|申请展期操作已取消!");
    }
    EXPECT_EQ(CallsOf(nBefore, kFuncOrder).size(), 0u);

    nBefore = Calls();
    AlertAnswerer alerts(*view);
    view->OnHyzq(45);
    view->OnHyzq(30);  // the batch runs: nothing new
    RunBatch(*view);
    const auto orders = CallsOf(nBefore, kFuncOrder);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0]->Get(144), "45");
    EXPECT_EQ(orders[1]->Get(144), "45");
    EXPECT_EQ(alerts.seen, std::vector<std::string>{"提示|合约展期申请已提交,发送2笔,成功2笔"});
}

// BRKF: no check boxes; the notice window instead of the confirmation; its
// acceptance (naming this view) sends query 230 and shows the length
// prompt; the order form then starts the batch with its length.
TEST_F(ExtensionPeerTest, BrkfNoticePath) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    m_custom->setM_qsjc("BRKF");
    AccountOf(1);
    EXPECT_FALSE(View(193, 1)->IsHasCheckBox());
    tk::TRef<ETradeUserInfoView> view = ContractList("BRKF", 1);  // as a double click ticks
    view->m_bappearflag = true;
    Settle();
    const size_t nBefore = Calls();
    view->OnHyZqEx();
    EXPECT_TRUE(RunUntil([&] { return !m_sdk.notices.empty(); }));
    ASSERT_EQ(m_sdk.notices.size(), 1u);
    EXPECT_EQ(m_sdk.notices[0].rfind("zqxz:展期须知|", 0), 0u);
    EXPECT_EQ(m_sdk.nNoticeView, view->ViewId());
    EXPECT_EQ(Calls(), nBefore);

    // Another view's acceptance changes nothing here.
    tk::CNotificationCenter::Default().Post("MSG_JY_BRKFXYZQ",
                                            reinterpret_cast<const void*>(view->ViewId() + 8));
    Settle();
    EXPECT_EQ(Calls(), nBefore);
    tk::CNotificationCenter::Default().Post("MSG_JY_BRKFXYZQ",
                                            reinterpret_cast<const void*>(view->ViewId()));
    EXPECT_TRUE(RunUntil([&] { return m_sdk.notices.size() == 2; }));
    Settle();
    EXPECT_EQ(m_sdk.notices[1],
              "zqqz:展期确认|确认延期信用合约？\r\n\r\n请输入展期时间长度，最长不超过6个月。\r\n");
    const auto checks = CallsOf(nBefore, 140);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0]->Get(1217), "HYZQCXZG");

    const size_t nOrders = Calls();
    AlertAnswerer alerts(*view);
    view->OnHyzq(90);
    RunBatch(*view);
    const auto orders = CallsOf(nOrders, kFuncOrder);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]->Get(144), "90");
    EXPECT_EQ(alerts.seen, std::vector<std::string>{"提示|合约展期申请已提交"});
}

}  // namespace
