// The repayment priority list's three requests against trading_peer's demo
// centre: save, clear all and number in sequence each leave as function 170
// with 113 "13" and the priority text in 1285 (read back from the centre's
// journal), the answer's text is shown, the editor is hidden and the list
// is queried again (3286), a refusal shows the centre's reason; a save with
// nothing changed asks first and sends nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/trade/query/peer/QueryPeerFixture.h"

namespace {

constexpr int kFuncPriority = 170;
constexpr int kFuncPriorityList = 3286;

class PriorityOrdersPeerTest : public QueryPeerTest {
protected:
    // The credit account's priority list (tag 151) with two contracts: the
    // first at priority 0, the second at 2.
    tk::TRef<ETradeUserInfoView> PriorityList() {
        AccountOf(1);
        tk::TRef<ETradeUserInfoView> view = View(151, 1);
        view->m_bappearflag = true;
        SetRows(*view);
        return view;
    }
    static void SetRows(ETradeUserInfoView& view) {
        const auto row = [](const char* pszOld) {
            return QueryRow{QueryEditCell{pszOld, pszOld, ""}, std::string("x"),
                            tk::CColor::Black()};
        };
        view.showDataArray = {row("0"), row("2")};
    }
    // The inline editor showing over the first row's priority with the
    // text typed, as a click on the cell and typing leave it.
    static void TypeFirst(ETradeUserInfoView& view, const char* pszTyped) {
        view.GenInputView();
        view.m_inputview->SetAlpha(1);
        view.m_inputview->SetStringValue(pszTyped);
        view.m_nrowindex = 0;
    }
};

TEST_F(PriorityOrdersPeerTest, EachRequestSendsItsTextAndShowsItsAnswer) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::function<void(ETradeUserInfoView&)> act;
        const char* sent;  // 1285
        const char* shown;
    } const cases[] = {
        {"save with the typed number",
         {},
         [](ETradeUserInfoView& v) {
             TypeFirst(v, "2");
             v.SaveYxjSz();
         },
         "0;2",
         "提示|保存优先级调整已提交!"},
        {"clear all",
         {},
         [](ETradeUserInfoView& v) { v.ClearAllYxjSz(); },
         "0",
         "提示|优先级全部清空已提交!"},
        {"number in sequence",
         {},
         [](ETradeUserInfoView& v) { v.SxYxjSz(); },
         "0;0;1;2",
         "提示|顺序优先级设置已提交!"},
        {"refused save",
         {"--refuse=170:优先级设置不合法"},
         [](ETradeUserInfoView& v) {
             TypeFirst(v, "2");
             v.SaveYxjSz();
         },
         "0;2",
         "提示|优先级设置不合法"},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartViews(c.options));
        tk::TRef<ETradeUserInfoView> view = PriorityList();
        Settle();
        const size_t nBefore = Calls();
        {
            AlertAnswerer alerts(*view);
            c.act(*view);
            ASSERT_TRUE(RunUntil([&] { return !alerts.seen.empty(); }));
            Settle();
            EXPECT_EQ(alerts.seen, std::vector<std::string>{c.shown});
        }
        const auto sent = CallsOf(nBefore, kFuncPriority);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->Get(113), "13");
        EXPECT_EQ(sent[0]->Get(1285), c.sent);
        // The editor is put away and the list asked again, either way.
        EXPECT_TRUE(!view->m_inputview || view->m_inputview->Alpha() == 0.0F);
        EXPECT_EQ(CallsOf(nBefore, kFuncPriorityList).size(), 1u);
        EXPECT_FALSE(view->m_bbusy);
        EXPECT_FALSE(view->showAlertFlag);
    }
}

// Nothing changed: the save asks for an order first and sends nothing; an
// account that is not the active one sends nothing either.
TEST_F(PriorityOrdersPeerTest, NothingToSaveOrNotTheActiveAccountSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartViews());
    tk::TRef<ETradeUserInfoView> view = PriorityList();
    Settle();
    size_t nBefore = Calls();
    {
        AlertAnswerer alerts(*view);
        view->SaveYxjSz();
        Settle();
        EXPECT_EQ(alerts.seen, std::vector<std::string>{"提示|请先设置还款顺序,然后提交保存!"});
    }
    EXPECT_EQ(Calls(), nBefore);

    AccountOf(0);  // the credit account is no longer the active one
    nBefore = Calls();
    {
        AlertAnswerer alerts(*view);
        view->ClearAllYxjSz();
        view->SxYxjSz();
        Settle();
        EXPECT_TRUE(alerts.seen.empty());
    }
    EXPECT_EQ(Calls(), nBefore);
    EXPECT_FALSE(view->m_bbusy);
}

}  // namespace
