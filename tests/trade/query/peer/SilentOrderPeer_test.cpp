// A batch whose order the centre does not answer (the trading stack reports
// no time-out for it): after kBatchAnswerWait the view gives the order up
// and ends the one-key subscription (no further row sent, no summary, the
// list asked again) instead of staying in the sending state; a later start
// works again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/trade/query/peer/QueryPeerFixture.h"

namespace {

constexpr int kFuncSubscribe = 202;
constexpr int kFuncIssues = 1380;

class SilentOrderPeerTest : public QueryPeerTest {};

TEST_F(SilentOrderPeerTest, UnansweredOrderEndsTheBatch) {
    // The first subscription is answered only after a minute.
    ASSERT_NO_FATAL_FAILURE(StartViews({"--new-shares=4", "--late=202:60000"}));
    m_custom->setM_qsjc("");
    AccountOf(0);
    tk::TRef<ETradeUserInfoView> view = View(232, 0);
    view->refreshpage1();
    ASSERT_TRUE(RunUntil([&] { return !view->m_bbusy; }));
    Settle();
    ASSERT_GE(view->showDataArray.size(), 4u);
    for (int r : {0, 1, 3})
        view->m_checkset->Add(r);
    const size_t nBefore = Calls();
    AlertAnswerer alerts(*view);
    view->OnYjxgsg2();  // as after "确定"
    EXPECT_TRUE(view->m_byjxgsgflag);
    static_assert(ETradeUserInfoView::kBatchAnswerWait < 20, "within one RunUntil");
    ASSERT_TRUE(RunUntil([&] { return !view->m_byjxgsgflag; }));
    Settle();
    EXPECT_FALSE(view->m_bbusy);
    EXPECT_EQ(CallsOf(nBefore, kFuncSubscribe).size(), 1u);
    EXPECT_TRUE(alerts.seen.empty());
    EXPECT_EQ(CallsOf(nBefore, kFuncIssues).size(), 1u);

    // The next batch is not held up by the first.
    for (int r : {0, 1})
        view->m_checkset->Add(r);
    const size_t nAgain = Calls();
    view->OnYjxgsg2();
    ASSERT_TRUE(RunUntil([&] { return !view->m_byjxgsgflag; }));
    Settle();
    EXPECT_EQ(CallsOf(nAgain, kFuncSubscribe).size(), 2u);
    ASSERT_FALSE(alerts.seen.empty());
    EXPECT_EQ(alerts.seen.back(), "提示|新股申购申请已提交,发送2笔,成功2笔");
}

}  // namespace
