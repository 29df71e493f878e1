// The cancel page on a real display (Xvfb) over the shipped skins: made
// through the page class table as a "ComboJY_Cancel" item, its list of the
// demo account's open orders from trading_peer's demo centre. An order
// double-clicked through XTEST and "确定" clicked in the confirmation: the
// centre's journal has the cancel of that order, the summary shows, and the
// refreshed list no longer holds it. The tick column, the header and the
// bar's "撤单" on the screen equal the headless drawing of the same window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "trade/query/ETradeWTCancelView.h"
#include "trade/query/QimCancelController.h"
// X11 last (through the fixture): its macros clash with names of the
// headers above.
#include "tests/trade/query/gtk/TradeListGtkFixture.h"

namespace {

using tradegtk::PixelBox;

constexpr double kWidth = 900;
constexpr double kHeight = 500;

class CancelPageGtkTest : public tradegtk::TradeListGtkTest {
protected:
    // The contracts (146) of the shown rows.
    static std::vector<std::string> Contracts(const ETradeWTCancelView& view) {
        std::vector<std::string> out;
        for (const QueryRow& row : view.showDataArray)
            out.push_back(view.m_wtbhindex >= 0 && size_t(view.m_wtbhindex) < row.size()
                              ? TradeCellText(row[size_t(view.m_wtbhindex)])
                              : std::string());
        return out;
    }
    static bool Idle(const ETradeWTCancelView& v) { return v.m_bqueryflag && !v.m_bbusy; }
};

TEST_F(CancelPageGtkTest, DoubleClickedOrderCancelledThroughTheConfirmation) {
    ASSERT_NO_FATAL_FAILURE(StartLoggedIn());
    auto* pPage = dynamic_cast<QimCancelController*>(
        ShowPage(QimCancelController::kClassName, "ComboJY_Cancel", "0", kWidth, kHeight));
    ASSERT_NE(pPage, nullptr);
    ETradeWTCancelView* v = pPage->m_cancelview();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Idle(*v) && v->showDataArray.size() >= 2; }))
        << "rows " << v->showDataArray.size();
    ASSERT_TRUE(v->myTableView);
    tk::CTableView& table = *v->myTableView;
    const int nRow = 1;
    const std::string contract = Contracts(*v)[nRow];
    ASSERT_FALSE(contract.empty());
    const std::string code = TradeCellText(v->showDataArray[nRow][size_t(v->m_gpcodeindex)]);
    ASSERT_TRUE(WaitPainted(window.get()));

    // The double click in the order's code cell (clear of the tick zone),
    // then "确定" on the confirmation and on the summary.
    const int nColumn = table.ColumnWithIdentifier("Column" + std::to_string(v->m_gpcodeindex));
    ASSERT_GE(nColumn, 0);
    const tk::CRect cell = table.FrameOfCellAtColumn(nColumn, nRow);
    const double fInto = std::max(cell.size.width / 2, ETradeWTCancelView::kTickWidth + 4);
    tradegtk::ScreenAlertClicker clicker(x, [v] { return v->ShownAlert(); });
    ASSERT_TRUE(ClickAt(&table, {cell.origin.x + fInto, cell.origin.y + cell.size.height / 2}, 2));
    ASSERT_TRUE(RunUntil([&] { return clicker.Seen().size() >= 2 && Idle(*v); }))
        << "alerts " << clicker.Seen().size() << ", selected " << table.SelectedRow();
    const std::string confirmation = clicker.Seen()[0];
    EXPECT_EQ(confirmation.rfind("撤单确认|", 0), 0u) << confirmation;
    EXPECT_NE(confirmation.find(contract), std::string::npos) << confirmation;
    EXPECT_NE(confirmation.find(code), std::string::npos) << confirmation;
    EXPECT_EQ(clicker.Seen()[1], "提示|撤单已提交!");

    // The centre's journal: the one cancel, of that order.
    const auto cancels = CallsOf(200);
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0]->Get(146), contract);
    EXPECT_EQ(cancels[0]->Get(140), code);
    // The list asked again and without the order.
    ASSERT_TRUE(RunUntil([&] {
        const std::vector<std::string> shown = Contracts(*v);
        return Idle(*v) && std::find(shown.begin(), shown.end(), contract) == shown.end();
    })) << "the cancelled order still listed";
    EXPECT_FALSE(v->showDataArray.empty());
    EXPECT_EQ(v->m_ncdflag, ECancelMode::kNone);

    // A click in the first row's tick zone ticks it; the screen then equals
    // the headless drawing in the tick column, the header and "撤单".
    const tk::CRect first = table.FrameOfCellAtColumn(0, 0);
    ASSERT_TRUE(ClickAt(&table, {first.origin.x + ETradeWTCancelView::kTickWidth / 2,
                                 first.origin.y + first.size.height / 2}));
    ASSERT_TRUE(RunUntil([&] { return v->m_checkset.Contains(0); }));
    ASSERT_TRUE(WaitPainted(window.get()));
    const int nShown = std::min<int>(int(v->showDataArray.size()), 5);
    std::vector<PixelBox> ticks;
    for (int r = 0; r < nShown; ++r) {
        tk::CRect zone = table.FrameOfCellAtColumn(0, r);
        zone.size.width = ETradeWTCancelView::kTickWidth;
        ticks.push_back(tradegtk::BoxOf(&table, zone));
    }
    ASSERT_TRUE(v->tableHeadView);
    ASSERT_TRUE(v->barView && v->barView->chedanButton);
    const PixelBox header = tradegtk::BoxOf(v->tableHeadView.get(), v->tableHeadView->Bounds());
    const PixelBox cancel =
        tradegtk::BoxOf(v->barView->chedanButton.get(), v->barView->chedanButton->Bounds());
    struct Part {
        const char* pszName;
        std::vector<PixelBox> boxes;
    };
    for (const Part& part :
         {Part{"tick column", ticks}, Part{"header", {header}}, Part{"撤单", {cancel}}}) {
        SCOPED_TRACE(part.pszName);
        const tradegtk::ScreenCompare r = CompareBoxes(part.boxes);
        ASSERT_GT(r.nPixels, 0);
        EXPECT_GE(r.nInk, 10) << "drawn headless";
        EXPECT_LE(r.nDiffering * 50, r.nPixels) << r.nDiffering << " of " << r.nPixels;
    }
}

}  // namespace
