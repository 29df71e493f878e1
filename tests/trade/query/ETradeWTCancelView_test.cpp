// The cancel page and list headless on the fake clock: the page settings
// by item and run tag, the list requests with their broker variants, the
// throttle of the automatic refresh, the tick zone, the sort cycle with the
// cancel list's 9-character rule, and the unticking from the highest row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/trade/core/AnswerWriter.h"
#include "tests/trade/query/QueryViewFixture.h"
#include "trade/query/ETradeWTCancelView.h"
#include "trade/query/QimCancelController.h"
#include "trade/query/TradeQueryClasses.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"

namespace {

using platform::CValue;

TEST(CancelPageSettingsTest, RunTagsAndItems) {
    struct RunTagCase {
        const char* pszRunTag;
        int32_t nTag, nHost;
    };
    for (const RunTagCase& c : {RunTagCase{"5", 5, 0}, RunTagCase{"", 0, 0},
                                RunTagCase{"0,1", 0, 1}, RunTagCase{"3,1,9", 3, 1}}) {
        SCOPED_TRACE(c.pszRunTag);
        const CCancelRunTag tag = ReadCancelRunTag(c.pszRunTag);
        EXPECT_EQ(tag.nTag, c.nTag);
        EXPECT_EQ(tag.nHostType, c.nHost);
    }
    struct ItemCase {
        const char* pszItem;
        int32_t nQuery;  // of a view configured by the page with tag 0
        bool bCheckBox;
    };
    const ItemCase items[] = {
        {"ComboJY_Cancel", 7, true},        {"ComboJY_HGTCancel", 7, true},
        {"ComboJY_DBPHZCancel", 120, true}, {"ComboJY_PHCancel", 138, true},
        {"ComboJY_CybPHCancel", 170, true}, {"ComboJY_DRWT", 12, false},
        {"ComboJY_PHDRWT", 135, false},     {"ComboJY_CybPHDRWT", 169, false},
        {"ComboJY_BJSDRWT", 12, false},     {"ComboJY_XGSGWT", 12, false},
    };
    for (const ItemCase& c : items) {
        SCOPED_TRACE(c.pszItem);
        const CCancelPageSettings s = CancelPageSettings(c.pszItem);
        auto view = tk::MakeRef<ETradeWTCancelView>(tk::CRect(0, 0, 100, 100), nullptr, 0, 0);
        view->m_bdrwtcx = s.bDrwt;
        view->m_bphdrwtcx = s.bPhDrwt;
        view->m_ncdType = s.eType;
        view->m_bcybphwtflag = s.bCybPh;
        EXPECT_EQ(view->GetQueryindexFromTag(), c.nQuery);
        EXPECT_EQ(view->IsHasCheckBox(), c.bCheckBox);
        EXPECT_EQ(s.bXgsg, std::string(c.pszItem) == "ComboJY_XGSGWT");
        EXPECT_EQ(view->IsLscxFlag(), c.nQuery == 120);
    }
    auto other = tk::MakeRef<ETradeWTCancelView>(tk::CRect(0, 0, 100, 100), nullptr, 5, 0);
    EXPECT_EQ(other->GetQueryindexFromTag(), 0);
}

TEST(CancelListRequestTest, ListsAndBrokerVariants) {
    using Fields = std::vector<tradequery::QueryField>;
    struct Case {
        int32_t nIndex;
        const char* pszQsjc;
        int32_t nHost;
        const char* pszFeature;
        uint16_t nFunction;
        Fields fields;
    };
    const Case cases[] = {
        {7, "", 0, "", 1100, {{1207, "P"}, {110, "0"}}},
        {12, "", 0, "", 1102, {{1207, "P"}, {113, "1"}}},
        {12, "BRKB", 0, "", 1102, {{1207, "P"}, {113, "1"}}},
        {12, "BRKB", 1, "", 1102, {{1207, "P"}, {113, ""}}},
        {12, "BRKD", 0, "", 1102, {{1207, "P"}, {362, "PC.Stock.drwtcx"}, {113, ""}}},
        {12, "BRKD", 0, "MAC.X", 1102, {{1207, "P"}, {362, "MAC.X"}, {113, ""}}},
        {120, "", 0, "", 3260, {{1207, "P"}, {110, "7"}, {126, "20240101"}, {127, "20240131"}}},
        {135, "", 0, "", 1544, {{1207, "P"}, {110, "0"}, {362, "PC.Stock.Drwtcx_kcb"}}},
        {138, "", 0, "", 1544, {{1207, "P"}, {362, "PC.Stock.KCB_wtcd"}, {110, "0"}}},
        {169, "", 0, "", 1560, {{1207, "P"}, {110, "0"}, {362, "PC.Stock.drwtcx_cybph"}}},
        {170, "", 0, "PC.F", 1560, {{1207, "P"}, {362, "PC.F"}, {110, "0"}}},
        {7, "", 0, "MAC.Y", 1100, {{1207, "P"}, {110, "0"}, {362, "MAC.Y"}}},
        {0, "", 0, "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nIndex) + " " + c.pszQsjc + " " + c.pszFeature);
        CancelListInput in{c.nIndex, c.pszQsjc, c.nHost, 20240101, 20240131, c.pszFeature};
        const tradequery::QueryRequest r = CancelListRequest(in);
        EXPECT_EQ(r.nFunction, c.nFunction);
        EXPECT_EQ(r.fields, c.fields);
    }
    CancelOrderInput order{1384, "1", "7005", "688001", "1", "A001", 1, ""};
    const tradequery::QueryRequest r = CancelOrderRequest(order);
    EXPECT_EQ(
        r.fields,
        (Fields{
            {130, "1"}, {146, "7005"}, {140, "688001"}, {100, "1"}, {362, "PC.Stock.KCB_wtcd"}}));
    EXPECT_EQ(r.beginHolder, std::optional<std::string>("A001"));
    order.nFunction = 200;
    EXPECT_EQ(CancelOrderRequest(order).fields.size(), 4u);
}

class CancelViewTest : public QueryViewTest {
protected:
    // A shown view's rows: n rows of code, a nine-digit number and a price,
    // then market flag, direction and the colour.
    static std::vector<QueryRow> Rows(const std::vector<std::vector<std::string>>& cells) {
        std::vector<QueryRow> rows;
        for (const auto& texts : cells) {
            QueryRow row(texts.begin(), texts.end());
            row.emplace_back(std::string("0"));
            row.emplace_back(std::string("1"));
            row.emplace_back(tk::CColor::Rgb(1, 0, 0));
            rows.push_back(std::move(row));
        }
        return rows;
    }
};

TEST_F(CancelViewTest, ThrottledRefresh) {
    Login(0, 7);
    struct Case {
        size_t nRows;
        double fAfter;
        bool bRefresh;
    };
    for (const Case& c : {Case{100, 1000, true}, Case{150, 15, true}, Case{150, 16, false},
                          Case{101, 10, true}, Case{101, 11, false}}) {
        SCOPED_TRACE(std::to_string(c.nRows) + " rows after " + std::to_string(c.fAfter));
        auto view = tk::MakeRef<ETradeWTCancelView>(tk::CRect(0, 0, 400, 300), &m_sdk, 0, 0);
        view->showDataArray.assign(c.nRows, Rows({{"600000"}})[0]);
        view->startanimate2();
        view->stopanimate();
        m_loop.Clock().Advance(c.fAfter);
        view->refreshpage3();
        EXPECT_EQ(view->m_bbusy, c.bRefresh);
        view->stopanimate();
        m_loop.Loop().CancelPerforms(view.get());
    }
}

TEST_F(CancelViewTest, TickZoneSortAndUntick) {
    EXPECT_TRUE(ETradeWTCancelView::IsPtInRect({10, 500}, {0, 0, 20, 20}));
    EXPECT_TRUE(ETradeWTCancelView::IsPtInRect({20, 0}, {0, 0, 20, 20}));
    EXPECT_FALSE(ETradeWTCancelView::IsPtInRect({21, 0}, {0, 0, 20, 20}));
    EXPECT_FALSE(ETradeWTCancelView::IsPtInRect({0, 0}, {0, 0, 20, 0}));

    auto view = tk::MakeRef<ETradeWTCancelView>(tk::CRect(0, 0, 400, 300), nullptr, 0, 0);
    view->rawDataArray =
        Rows({{"A", "100000001", "10.5"}, {"B", "20000000", "9.75"}, {"C", "3", "12%"}});
    // Descending, ascending, unsorted on column 1: the nine-digit text
    // compares as text ("100000001" before "20000000" and "3" ascending),
    // the two short ones as numbers (3 before 20000000).
    auto order = [&] {
        std::string s;
        for (const QueryRow& row : view->showDataArray)
            s += TradeCellText(row[0]);
        return s;
    };
    view->m_nsortcol = 1;
    const std::pair<int32_t, const char*> steps[] = {{1, "BCA"}, {-1, "ACB"}, {0, "ABC"}};
    for (const auto& [nType, pszOrder] : steps) {
        view->m_nsorttype = nType;
        view->SortDataArray();
        EXPECT_EQ(order(), pszOrder) << nType;
    }
    // Column 2 as numbers: 9.75 < 10.5 < 12%.
    view->m_nsortcol = 2;
    view->m_nsorttype = -1;
    view->SortDataArray();
    EXPECT_EQ(order(), "BAC");
    // Ticks are dropped by a sort; OnCancelAll2 keeps the failure marks.
    for (int i : {0, 2})
        view->m_checkset.Add(i);
    view->m_checkset_fail.Add(2);
    EXPECT_TRUE(view->IsRowSelflag_Fail(2));
    view->OnCancelAll2();
    EXPECT_TRUE(view->m_checkset.Empty());
    EXPECT_FALSE(view->m_checkset_fail.Empty());
    view->OnSelAll();
    EXPECT_EQ(view->m_checkset.Count(), 3);
    EXPECT_TRUE(view->m_checkset_fail.Empty());
    view->SortDataArray();
    EXPECT_TRUE(view->m_checkset.Empty());
}

TEST_F(CancelViewTest, PageRegisteredAndRefreshesOnlyOnScreen) {
    QimPageClassTable::Shared().ResetForTests();
    RegisterTradeQueryClasses();
    EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder("QimCancelController"));
    CValue item = CValue::Dictionary();
    item.Set(qimitem::kItemID, CValue::Text("ComboJY_PHDRWT"));
    item.Set(qimitem::kRunTag, CValue::Text("0,0"));
    item.Set("menuFeatureID", CValue::Text("Stock.X"));
    tk::TRef<QimMacBaseViewController> page = QimPageClassTable::Shared().Create(
        "QimCancelController", QimPageInit{&m_sdk, item, CValue(), {}});
    ASSERT_TRUE(page);
    page->View();
    auto* pCancel = dynamic_cast<QimCancelController*>(page.get());
    ASSERT_NE(pCancel, nullptr);
    ETradeWTCancelView* pView = pCancel->m_cancelview();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->GetQueryindexFromTag(), 135);
    EXPECT_TRUE(pView->IsPhTags());
    EXPECT_EQ(pView->menuFeatureID.substr(pView->menuFeatureID.find('.')), ".Stock.X");
    Login(0, 9);
    pCancel->RefreshView();
    pCancel->RefreshView2();
    EXPECT_FALSE(pView->m_bbusy);
    pCancel->m_bappearflag = true;
    pCancel->RefreshView();
    EXPECT_TRUE(pView->m_bbusy);
    m_loop.Loop().CancelPerforms(pView);
    QimPageClassTable::Shared().ResetForTests();
}

// Clicks on the rows through the window after a list answer (the answer
// sets the selection guard): a click in a row selects it, one in the tick
// zone ticks the row, a double click ticks that row alone and asks for the
// cancel's confirmation.
TEST_F(CancelViewTest, RowsTakeClicksAfterAListAnswer) {
    HeadlessScope headless;
    HeadlessWindow window{tk::CRect(0, 0, 600, 300)};
    auto view = tk::MakeRef<ETradeWTCancelView>(tk::CRect(0, 0, 600, 300), &m_sdk, 0, 0);
    (*window).ContentView()->AddSubview(view);
    view->viewDidAppear();
    view->LayoutIfNeeded();
    ASSERT_TRUE(view->myTableView);
    auto parsed = std::make_shared<ParseRecv>();
    ASSERT_EQ(parsed->parseit(tradecore_test::Answer(
                  {{140, "证券代码"}, {141, "证券名称"}, {146, "合同编号"}},
                  {{"600000", "A", "1"}, {"000001", "B", "2"}, {"600519", "C", "3"}})),
              0);
    tk::CUserInfo info;
    info["RESULT"] = parsed;
    info["INDEX"] = std::string("0");
    tk::CNotificationCenter::Default().Post(ETradeWTCancelView::kMsgRecvCancel, view.get(),
                                            std::move(info));
    tk::CTableView& table = *view->myTableView;
    ASSERT_EQ(table.NumberOfRows(), 3);
    ASSERT_GE(table.NumberOfColumns(), 2);

    // The middle of a cell belongs to the table.
    const tk::CRect cell = table.FrameOfCellAtColumn(1, 1);
    tk::CView* pHit = (*window).ContentView()->HitTest(
        table.ConvertPointToView({cell.MidX(), cell.MidY()}, nullptr));
    ASSERT_NE(pHit, nullptr);
    EXPECT_TRUE(pHit == &table || pHit->IsDescendantOf(&table));

    ClickCell(*window, table, 1, 1, cell.Width() / 2);
    EXPECT_EQ(table.SelectedRow(), 1);
    EXPECT_TRUE(view->m_checkset.Empty());
    ClickCell(*window, table, 0, 0, 5);
    EXPECT_EQ(table.SelectedRow(), 0);
    EXPECT_EQ(view->m_checkset.Indexes(), std::vector<int>{0});

    std::vector<int> ticked;
    tk::CRunLoop::Main().PerformAfterDelay(0.005, this, [&] {
        if (tk::CAlert* pAlert = view->ShownAlert()) {
            ticked = view->m_checkset.Indexes();
            pAlert->Finish(0);
        }
    });
    ClickCell(*window, table, 1, 2, cell.Width() / 2, 2);
    EXPECT_EQ(ticked, std::vector<int>{2});
    tk::CRunLoop::Main().CancelPerforms(this);
    view->RemoveFromSuperview();
    m_loop.Loop().CancelPerforms(view.get());
}

// A failed single cancel whose answer asks for no message shows nothing,
// ends the run and unticks the rows; an answer posted for another view is
// not taken.
TEST_F(CancelViewTest, QuietFailedCancelUnticks) {
    auto view = tk::MakeRef<ETradeWTCancelView>(tk::CRect(0, 0, 400, 300), nullptr, 0, 0);
    view->rawDataArray = Rows({{"A"}, {"B"}, {"C"}});
    view->SortDataArray();
    view->m_checkset.Add(1);
    view->m_ncdflag = ECancelMode::kOne;
    view->startanimate2();
    auto post = [&](const void* pObject) {
        auto parsed = std::make_shared<ParseRecv>();
        parsed->bsucflag = false;
        parsed->btipflag = false;
        tk::CUserInfo info;
        info["RESULT"] = parsed;
        info["INDEX"] = std::string("8");
        tk::CNotificationCenter::Default().Post(ETradeWTCancelView::kMsgRecvCancel, pObject,
                                                std::move(info));
    };
    int nOther = 0;
    post(&nOther);
    EXPECT_TRUE(view->m_bbusy);
    EXPECT_EQ(view->m_ncdflag, ECancelMode::kOne);
    post(view.get());
    EXPECT_EQ(view->ShownAlert(), nullptr);
    EXPECT_FALSE(view->m_bbusy);
    EXPECT_EQ(view->m_ncdflag, ECancelMode::kNone);
    EXPECT_TRUE(view->m_checkset.Empty());
    EXPECT_TRUE(view->m_checkset_fail.Empty());
}

// Header clicks: three on one column give descending, ascending, unsorted
// (the re-sort 0.021 s later ends the click's mark); a click on another
// column while the first is ascending sorts it ascending and clears the
// first one's arrow.
TEST_F(CancelViewTest, HeaderClickCycle) {
    auto view = tk::MakeRef<ETradeWTCancelView>(tk::CRect(0, 0, 400, 300), &m_sdk, 0, 0);
    view->viewDidAppear();
    ASSERT_TRUE(view->myTableView);
    view->rawDataArray = Rows({{"1", "xb"}, {"3", "xa"}, {"2", "xc"}});
    view->addColumn("Column0", "A", 60, 0);
    view->addColumn("Column1", "B", 60, 1);
    tk::CTableView* pTable = view->myTableView.get();
    auto column = [&](int n) { return pTable->TableColumns()[size_t(n)].get(); };
    auto click = [&](int n) {
        view->DidClickColumn(pTable, column(n));
        EXPECT_TRUE(view->m_bclickcolflag);
        m_loop.Clock().Advance(ETradeWTCancelView::kResortDelay);
        m_loop.Loop().RunPending();
        EXPECT_FALSE(view->m_bclickcolflag);
    };
    auto firsts = [&] {
        std::string s;
        for (const QueryRow& row : view->showDataArray)
            s += TradeCellText(row[0]);
        return s;
    };
    const std::pair<int32_t, const char*> steps[] = {{1, "321"}, {-1, "123"}, {0, "132"}};
    for (const auto& [nType, pszOrder] : steps) {
        click(0);
        EXPECT_EQ(view->m_nsorttype, nType);
        EXPECT_EQ(firsts(), pszOrder);
    }
    EXPECT_EQ(column(0)->Title(), "A");
    click(0);
    click(0);
    EXPECT_EQ(column(0)->Title(), "A↑");
    click(1);
    EXPECT_EQ(view->m_nsortcol, 1);
    EXPECT_EQ(view->m_nsorttype, -1);
    EXPECT_EQ(column(0)->Title(), "A");
    EXPECT_EQ(column(1)->Title(), "B↑");
    EXPECT_EQ(firsts(), "312");
}

}  // namespace
