// The query view's row actions against both peers: a holdings row handed
// to the sell form of the same trading page (Enter or a double click, the
// bid/ask quote through the hub from quote_peer, the holdings'
// notification taken by the order page, whose form then shows the code),
// and the cost-price change of a holding with trading_peer's 1128 (the
// confirmation, the request's fields, the answer's text and the refreshed
// holdings with the new cost; a refusal's text).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerRowActions.h"
#include "tests/trade/order/peer/OrderFormPeerFixture.h"
#include "tests/trade/query/peer/QueryPeerFixture.h"
#include "trade/order/QimTradeController.h"
#include "trade/query/ETradeUserInfoView.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"

namespace {

using platform::CValue;

// A shown cell's text.
std::string Cell(const ETradeUserInfoView& view, int32_t nRow, int32_t nColumn) {
    return view.CellText(view.showDataArray[static_cast<size_t>(nRow)], nColumn);
}

class RowActionsPeerTest : public OrderBothPeersTest {
protected:
    void TearDown() override {
        m_views.clear();
        m_pages.clear();
        OrderBothPeersTest::TearDown();
    }

    // Both peers with quote_peer's records of the ordinary positions.
    void StartRows(std::vector<std::string> options = {}) {
        std::string lines;
        for (const tradingpeer::DemoPosition& p : customer.positions)
            if (const peer::MarketSecurity* s = centre.Find(p.code, p.nMarket);
                p.nCredit == 0 && s != nullptr) {
                // The bid/ask quote (4650) is answered from the quote data.
                lines += ListLine(p) + "stock " + std::to_string(p.nMarket) + " " + p.code +
                         " name=" + s->name +
                         " close=" + tradingpeer::DemoCentre::PriceText(*s, s->nClose) +
                         " now=" + tradingpeer::DemoCentre::PriceText(*s, s->nLast) + "\n";
            }
        ASSERT_NO_FATAL_FAILURE(StartBoth(lines, std::move(options)));
        m_sdk.bridge = m_bridge.get();
        client->m_bconlogflag = true;
    }

    // The holdings page's view with its bar, on screen, its rows loaded.
    tk::TRef<ETradeUserInfoView> Holdings(bool bCostPrice = false) {
        auto view =
            tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, 800, 400), &m_sdk, 1, 146, 0, false);
        view->m_bxgcbjflag = bCostPrice;
        view->toolbarShowFlag = true;
        m_views.push_back(view);
        view->viewDidAppear();
        EXPECT_TRUE(RunUntil([&] { return !view->m_bbusy && !view->showDataArray.empty(); }));
        return view;
    }

    // The sell page of the ordinary account, its form built.
    tk::TRef<QimTradeController> SellPage() {
        CValue item = CValue::Dictionary();
        item.Set(qimitem::kItemID, CValue::Text("ComboJY_Sell2"));
        item.Set(qimitem::kRunTag, CValue::Text("1,1,0"));
        auto page = tk::MakeRef<QimTradeController>(QimPageInit{&m_sdk, item, CValue(), {}});
        page->View();
        m_pages.push_back(page);
        return page;
    }

    // The cost editor opened on the row (no hit test), the text typed and
    // the edit ended.
    static void TypeCost(ETradeUserInfoView& view, int32_t nRow, const std::string& text) {
        view.OnXgCbj2(nRow);
        ASSERT_TRUE(view.m_inputview);
        view.m_inputview->SetStringValue(text);
        view.ControlTextDidEndEditing(view.m_inputview.get());
    }

    // The shown row of a position's code and holder; -1 when none.
    int32_t RowOf(const ETradeUserInfoView& view, const tradingpeer::DemoPosition& p) const {
        for (size_t i = 0; i < view.showDataArray.size(); ++i) {
            const QueryRow& row = view.showDataArray[i];
            if (view.CellText(row, view.m_zqdmindex) == p.code &&
                view.CellText(row, view.m_nptgddmindex) == p.holder)
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    std::vector<tk::TRef<ETradeUserInfoView>> m_views;
    std::vector<tk::TRef<QimTradeController>> m_pages;
};

// Enter on a holdings row, and a double click on another, hand the
// position to the sell form: the 4650 request of its code leaves through
// the hub and the answer's notification fills the form's code field.
TEST_F(RowActionsPeerTest, HoldingsRowReachesTheSellForm) {
    ASSERT_NO_FATAL_FAILURE(StartRows());
    tk::TRef<ETradeUserInfoView> view = Holdings();
    tk::TRef<QimTradeController> page = SellPage();
    ETradeWTView* pForm = page->m_wtview();
    ASSERT_NE(pForm, nullptr);
    ASSERT_TRUE(pForm->gpcodeText);
    const tradingpeer::DemoPosition* pFirst = Position(1);
    const tradingpeer::DemoPosition* pSecond = Position(0);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);

    struct Step {
        const tradingpeer::DemoPosition* p;
        bool bEnter;
    };
    size_t nAsked = 0;
    for (const Step& s : {Step{pFirst, true}, Step{pSecond, false}}) {
        SCOPED_TRACE(s.p->code);
        const int32_t nRow = RowOf(*view, *s.p);
        ASSERT_GE(nRow, 0);
        view->myTableView->SelectRowIndexes(tk::CIndexSet(nRow), false);
        if (s.bEnter) {
            tk::CNotificationCenter::Default().Post(qimnote::kHqEnter, view->myTableView.get());
        } else {
            view->doubleClick();
        }
        ASSERT_TRUE(RunUntil([&] { return pForm->gpcodeText->StringValue() == s.p->code; }));
        const std::vector<peer::JournalEntry> asked = m_peer.ChannelRequests(4650);
        ASSERT_EQ(asked.size(), ++nAsked);
        EXPECT_EQ(asked.back().body.substr(4, 6), s.p->code);
        EXPECT_EQ(pForm->m_strzqdm, s.p->code);
        // The holder of the row is the form's.
        EXPECT_EQ(pForm->saveDate->strgddm, s.p->holder);
    }
}

// The cost-price change end to end: 12.3456 typed on the cost cell is
// confirmed as 12.346 and sent as 1128; the success text, then the
// holdings refreshed with the new cost. A price within 0.0001 of the old
// one asks nothing; a refused change shows the centre's reason.
TEST_F(RowActionsPeerTest, CostPriceChangeIsConfirmedSentAndShown) {
    ASSERT_NO_FATAL_FAILURE(StartRows());
    tk::TRef<ETradeUserInfoView> view = Holdings(true);
    const tradingpeer::DemoPosition* p = HeldUnderItsHolder();
    ASSERT_NE(p, nullptr);
    const int32_t nRow = RowOf(*view, *p);
    ASSERT_GE(nRow, 0);
    ASSERT_GE(view->m_ncbjindex, 0);
    const std::string old = Cell(*view, nRow, view->m_ncbjindex);
    const std::string name = Cell(*view, nRow, view->m_nxgsg_nameindex);

    // The same price closes the editor without a question.
    view->OnXgCbj2(nRow);
    ASSERT_TRUE(view->m_inputview);
    EXPECT_EQ(view->m_inputview->StringValue(), old);
    view->ControlTextDidEndEditing(view->m_inputview.get());
    EXPECT_EQ(view->m_inputview->Alpha(), 0.0F);
    EXPECT_EQ(LastOf(1128), nullptr);

    AlertAnswerer alerts(*view, {1, 1});
    TypeCost(*view, nRow, "12.3456");
    ASSERT_TRUE(RunUntil([&] { return alerts.seen.size() >= 2; }));
    EXPECT_EQ(alerts.seen[0], "提示|确定要把 " + name + " " + p->code + " 的成本价从 " + old +
                                  " 修改为 12.346 吗?");
    EXPECT_EQ(alerts.seen[1], "提示|修改成本价申请已提交");
    std::unique_ptr<tradingpeer::RequestSet> sent = LastOf(1128);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->Get(140), p->code);
    EXPECT_EQ(sent->Get(202), "12.346");
    EXPECT_EQ(sent->Get(100), std::to_string(p->nMarket));
    EXPECT_EQ(sent->Get(173), p->seat);
    EXPECT_EQ(sent->Get(123), p->holder);
    // The refresh shows the centre's new cost.
    ASSERT_TRUE(RunUntil([&] {
        const int32_t n = RowOf(*view, *p);
        return !view->m_bbusy && n >= 0 && Cell(*view, n, view->m_ncbjindex) == "12.346";
    }));

    // A difference below 0.0001 asks nothing and sends nothing.
    const size_t nCalls = Calls();
    const int32_t nAgain = RowOf(*view, *p);
    TypeCost(*view, nAgain, "12.34605");
    EXPECT_EQ(alerts.seen.size(), 2U);
    EXPECT_EQ(Calls(), nCalls);
}

TEST_F(RowActionsPeerTest, RefusedCostPriceShowsTheCentresReason) {
    ASSERT_NO_FATAL_FAILURE(StartRows());
    tk::TRef<ETradeUserInfoView> view = Holdings(true);
    const tradingpeer::DemoPosition* p = HeldUnderItsHolder();
    ASSERT_NE(p, nullptr);
    const int32_t nRow = RowOf(*view, *p);
    ASSERT_GE(nRow, 0);
    // The row names a holder the centre does not know for the code.
    QueryRow row = view->showDataArray[static_cast<size_t>(nRow)];
    row[static_cast<size_t>(view->m_nptgddmindex)] = std::string("A000000000");
    view->showDataArray[static_cast<size_t>(nRow)] = row;
    AlertAnswerer alerts(*view, {1, 1});
    TypeCost(*view, nRow, "9.9");
    ASSERT_TRUE(RunUntil([&] { return alerts.seen.size() >= 2; }));
    EXPECT_EQ(alerts.seen[1], std::string("提示|修改成本价已提交,证券系统返回的原因:\r") +
                                  tradingpeer::kNoHoldingText);
    ASSERT_NE(LastOf(1128), nullptr);
    EXPECT_EQ(LastOf(1128)->Get(202), "9.900");
    EXPECT_FALSE(view->m_bbusy);
}

}  // namespace
