// The answers on the order path that come without a peer: the cost-price
// change's (182) texts with the list refreshed only after a success, and a
// batch answer that arrives when no batch runs; headless on the fake clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "tests/trade/query/QueryViewFixture.h"

namespace {

// Posts the parsed answer of the index to the view as its own answer path
// does, answering the alert it raises; the alert's text ("" none).
std::string PostAnswer(ETradeUserInfoView& view, int32_t nIndex, bool bSuc,
                       const std::string& error) {
    auto parser = std::make_shared<ParseRecv>();
    parser->bsucflag = bSuc;
    if (!bSuc) parser->psErrorData = error;
    std::string shown;
    tk::CRunLoop::Main().PerformAfterDelay(0, nullptr, [&] {
        if (tk::CAlert* p = view.ShownAlert()) {
            shown = p->MessageText() + "|" + p->InformativeText();
            p->Finish(1);
        }
    });
    tk::CUserInfo info;
    info["RESULT"] = std::move(parser);
    info["INDEX"] = std::to_string(nIndex);
    tk::CNotificationCenter::Default().Post("MSG_RECV_TRADEINFO", &view, std::move(info));
    tk::CRunLoop::Main().CancelPerforms(nullptr);
    return shown;
}

TEST_F(QueryViewTest, CostPriceAnswerTexts) {
    Login(0, 31);
    struct Case {
        bool bSuc;
        const char* error;
        const char* text;
        bool bRefresh;
    } const cases[] = {
        {true, "", "提示|修改成本价申请已提交", true},
        {false, "成本价超出范围", "提示|修改成本价已提交,证券系统返回的原因:\r成本价超出范围",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tk::TRef<ETradeUserInfoView> view = View(2, 146, 0);
        EXPECT_EQ(PostAnswer(*view, 182, c.bSuc, c.error), c.text);
        // The refresh marks the view busy until its query's answer.
        EXPECT_EQ(view->m_bbusy, c.bRefresh);
    }
}

// A subscription answer with no batch running (the batch ended when its
// answer was lost) shows nothing and sends nothing.
TEST_F(QueryViewTest, BatchAnswerWithoutABatchIsIgnored) {
    Login(0, 32);
    tk::TRef<ETradeUserInfoView> view = View(2, 232, 0);
    EXPECT_EQ(PostAnswer(*view, 232, true, ""), "");
    EXPECT_EQ(PostAnswer(*view, 166, false, "x"), "");
    EXPECT_EQ(view->m_nsuc + view->m_nfail, 0);
    EXPECT_FALSE(view->m_bbusy);
}

}  // namespace
