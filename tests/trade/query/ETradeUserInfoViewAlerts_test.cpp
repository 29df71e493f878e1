// The query view's alert dispatcher by tag and button, with what follows
// each answer after the alert has closed, and the designated-contract
// repayment from the bar's button: the selected row confirmed, handed to
// the page and the shared window closed; headless on the fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "tests/trade/query/QueryViewFixture.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/QimWindowController.h"

namespace {

// Records the messages a page is given.
class MessagePage : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override { messages.push_back(msg); }
    std::vector<platform::CValue> messages;
};

// A page of the shared window that records that it was told of the close.
class SharedWindowPage : public QimWndDelegate {
public:
    void OnCloseWindowController() override { ++nClosed; }
    int nClosed = 0;
};

// Answers the view's alerts as they show, with the results in order (1 once
// they run out), recording each as "message|text".
class ViewAlertLog {
public:
    explicit ViewAlertLog(ETradeUserInfoView& view, std::vector<int> results = {})
        : m_view(view), m_results(std::move(results)) {
        Arm();
    }
    ~ViewAlertLog() { tk::CRunLoop::Main().CancelPerforms(this); }
    ViewAlertLog(const ViewAlertLog&) = delete;
    ViewAlertLog& operator=(const ViewAlertLog&) = delete;

    std::vector<std::string> seen;

private:
    void Arm() {
        tk::CRunLoop::Main().PerformAfterDelay(0.005, this, [this] {
            if (tk::CAlert* p = m_view.ShownAlert()) {
                seen.push_back(p->MessageText() + "|" + p->InformativeText());
                p->Finish(m_next < m_results.size() ? m_results[m_next++] : 1);
            }
            Arm();
        });
    }
    ETradeUserInfoView& m_view;
    std::vector<int> m_results;
    size_t m_next = 0;
};

class QueryAlertsTest : public QueryViewTest {
protected:
    void TearDown() override {
        // The shared runner goes with this test's backend.
        QimWindowRunner::ResetSharedInstances();
        QueryViewTest::TearDown();
    }
    // The designated contracts (tag 195) of the credit account: name,
    // code, kind, quantity, amount, opening date, serial number, account
    // kind.
    tk::TRef<ETradeUserInfoView> Contracts() {
        tk::TRef<ETradeUserInfoView> view = View(195, 195, 1);
        view->m_nzdhy_nameindex = 0;
        view->m_zqdmindex = 1;
        view->m_nzdhy_hylxindex = 2;
        view->m_nzdhy_fzslindex = 3;
        view->m_nzdhy_fzjeindex = 4;
        view->m_nzdhy_kcrqindex = 5;
        view->m_nzdhy_lshindex = 6;
        view->m_nzhlbindex = 7;
        view->m_nzdhy_tradetype = 21;
        view->showDataArray = {
            {std::string("甲股"), std::string("600001"), std::string("融券"), std::string("100"),
             std::string("1.00"), std::string("20240101"), std::string("L1"), std::string("1")},
            {std::string("乙股"), std::string("000002"), std::string("融资"), std::string("300"),
             std::string("1234.50"), std::string("20240311"), std::string("L2"), std::string("2")}};
        return view;
    }
    // Lets the dispatcher's 0.021 s timers run.
    void AfterTheAlert() {
        m_loop.Clock().Advance(0.021);
        m_loop.Loop().RunPending();
    }

    HeadlessScope m_headless;
};

// Every tag and button: the mark cleared at once, and after the alert has
// closed only the extension's "取消" tells more, only the repayment's
// "确定" hands the contract on, only the extension's "确定" starts a batch
// (the length 20 taken); the subscription's, the cost price's and the
// information alert's "取消" start nothing.
TEST_F(QueryAlertsTest, DispatcherByTagAndButton) {
    Login(1, 41);
    struct Case {
        int32_t nTag;
        int nResult;
        std::vector<std::string> after;  // alerts shown afterwards
        bool bHandedOn;                  // "MSG_ZDHYHK" to the page
        int32_t nZqts;                   // the extension length afterwards
    } const cases[] = {
        {5, 1, {}, false, 20},
        {5, 0, {"提示|申请展期操作已取消!"}, false, 0},
        {51, 1, {}, false, 0},
        {51, 0, {}, false, 0},
        {714, 1, {}, true, 0},
        {714, 0, {}, false, 0},
        {ETradeUserInfoView::kAlertTagXgCbj, 0, {}, false, 0},
        {ETradeUserInfoView::kAlertTagInfo, 1, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nTag) + "/" + std::to_string(c.nResult));
        tk::TRef<ETradeUserInfoView> view = Contracts();
        MessagePage page;
        view->vcdelegate = &page;
        view->m_nzdhy_rowindex = 1;
        view->m_nzqts = 0;
        view->showAlertFlag = true;
        view->handleResult(c.nResult, c.nTag);
        EXPECT_FALSE(view->showAlertFlag);
        ViewAlertLog log(*view);
        AfterTheAlert();
        EXPECT_EQ(log.seen, c.after);
        EXPECT_FALSE(view->showAlertFlag);
        EXPECT_EQ(page.messages.size(), c.bHandedOn ? 1u : 0u);
        EXPECT_EQ(view->m_nzqts, c.nZqts);
        EXPECT_FALSE(view->m_bhyzqflag);
        EXPECT_FALSE(view->m_byjxgsgflag);
    }
}

// The bar's repayment button on the selected contract: its confirmation,
// then the page message with the market of its account kind, and the shared
// window closed (its page told); without a selected row, or with no rows,
// nothing is asked.
TEST_F(QueryAlertsTest, RepaymentFromTheBarClosesTheSharedWindow) {
    Login(1, 42);
    tk::TRef<ETradeUserInfoView> view = Contracts();
    view->viewDidAppear();
    ASSERT_TRUE(view->myTableView);
    view->addColumn("Column0", "证券名称", 100, 0, 0);
    view->myTableView->ReloadData();
    MessagePage page;
    view->vcdelegate = &page;

    QimWindowController* pRunner = QimWindowController::sharedInstance();
    ASSERT_NE(pRunner, nullptr);
    SharedWindowPage shown;
    auto content = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 200, 100));
    pRunner->setM_delegate(&shown);
    pRunner->RunFeModal(content.get());
    ASSERT_NE(content->Window(), nullptr);

    {
        ViewAlertLog none(*view);
        view->OnZdHyHk();  // no row selected
        AfterTheAlert();
        EXPECT_TRUE(none.seen.empty());
    }
    view->myTableView->SelectRowIndexes(tk::CIndexSet(1), false);
    {
        ViewAlertLog log(*view, {1});
        view->OnZdHyHk();
        ASSERT_EQ(log.seen.size(), 1u);
        EXPECT_EQ(log.seen[0],
                  "提示|证券名称: 乙股\n合约类型: 融资\n负债数量: 300\n开仓日期: 20240311\n流水号: "
                  "L2\n\n");
        EXPECT_TRUE(page.messages.empty());
        AfterTheAlert();
    }
    ASSERT_EQ(page.messages.size(), 1u);
    EXPECT_EQ(page.messages[0].Get("MSGTYPE").AsText(), "MSG_ZDHYHK");
    EXPECT_EQ(page.messages[0].Get("ZQCODE").AsText(), "000002");
    EXPECT_EQ(page.messages[0].Get("ZQSETCODE").AsText(), "0");
    EXPECT_EQ(content->Window(), nullptr);
    EXPECT_EQ(shown.nClosed, 1);

    view->showDataArray.clear();
    {
        ViewAlertLog none(*view);
        view->OnZdHyHk();
        AfterTheAlert();
        EXPECT_TRUE(none.seen.empty());
    }
    EXPECT_EQ(page.messages.size(), 1u);
}

}  // namespace
