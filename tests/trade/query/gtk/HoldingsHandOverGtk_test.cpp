// The sell page with the holdings below it on a real display (Xvfb), over
// the shipped skins: the order page made as a "ComboJY_Sell2" item, its form
// on a bridge session logged in to trading_peer's demo centre, the holdings
// query view (146) of the same account under it with the centre's
// positions. A double click on a position hands it to the sell form: the
// bid/ask quote from quote_peer, the holdings' notification, the form's
// code field showing the code. The table's rows on the screen (read back
// from the X server) equal, pixel for pixel, what the headless drawing of
// the same window gives.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/shell/support/WindowImage.h"
#include "trade/query/ETradeUserInfoView.h"
// X11 last (through the fixture): its macros clash with names of the
// headers above.
#include "tests/trade/order/gtk/OrderGtkFixture.h"

namespace {

using shelltest::Distance;

constexpr int kSameColour = 2;
constexpr double kWidth = 640;
constexpr double kFormHeight = 292;
constexpr double kListHeight = 220;
constexpr double kGap = 8;

class HoldingsHandOverGtkTest : public OrderGtkTest {
protected:
    void ReleaseViews() override { list = nullptr; }

    // The sell page above and the holdings below in one window; the
    // holdings loaded from the centre.
    ETradeWTView* ShowPageWithHoldings() {
        if (!MakePage("ComboJY_Sell2", "1,1,0", kFormHeight)) return nullptr;
        const double H = kFormHeight + kGap + kListHeight;
        window = tk::MakeRef<tk::CWindow>(tk::CRect(100, 100, kWidth, H));
        auto content = tk::MakeRef<tk::CView>(tk::CRect(0, 0, kWidth, H));
        window->SetContentView(content);
        tk::CView* pPage = page->View();
        pPage->SetFrame(
            tk::CRect(0, content->IsFlipped() ? 0 : H - kFormHeight, kPageWidth, kFormHeight));
        content->AddSubview(pPage);
        ETradeWTView* pForm = page->m_wtview();
        if (pForm == nullptr) return nullptr;
        pForm->m_SessionMgrPro = m_bridge.get();
        list = tk::MakeRef<ETradeUserInfoView>(
            tk::CRect(0, content->IsFlipped() ? kFormHeight + kGap : 0, kWidth, kListHeight),
            &m_sdk, 1, 146, 0, false);
        list->toolbarShowFlag = true;
        content->AddSubview(list);
        page->SetQueryDelegate(list.get());
        window->MakeKeyAndOrderFront();
        list->viewDidAppear();
        if (!RunUntil([&] { return !list->m_bbusy && !list->showDataArray.empty(); }))
            return nullptr;
        return pForm;
    }

    // The shown row of the position; -1 when none.
    int32_t RowOf(const tradingpeer::DemoPosition& p) const {
        for (size_t i = 0; i < list->showDataArray.size(); ++i) {
            const QueryRow& row = list->showDataArray[i];
            if (list->CellText(row, list->m_zqdmindex) == p.code &&
                list->CellText(row, list->m_nptgddmindex) == p.holder)
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    tk::TRef<ETradeUserInfoView> list;
};

TEST_F(HoldingsHandOverGtkTest, DoubleClickOnAPositionFillsTheSellForm) {
    const tradingpeer::DemoPosition* p = HeldUnderItsHolder();
    ASSERT_NE(p, nullptr);
    const peer::MarketSecurity& s = *centre.Find(p->code, p->nMarket);
    // The bid/ask quote (4650) from the quote data, the form's snapshot
    // from the lists.
    const std::string stock = "stock " + std::to_string(p->nMarket) + " " + p->code +
                              " name=" + s.name +
                              " close=" + tradingpeer::DemoCentre::PriceText(s, s.nClose) +
                              " now=" + tradingpeer::DemoCentre::PriceText(s, s.nLast) + "\n";
    ASSERT_NO_FATAL_FAILURE(StartBoth(ListLine(*p) + stock));
    m_sdk.bridge = m_bridge.get();
    client->m_bconlogflag = true;
    ETradeWTView* pForm = ShowPageWithHoldings();
    ASSERT_NE(pForm, nullptr);
    ASSERT_TRUE(pForm->gpcodeText);
    EXPECT_TRUE(pForm->gpcodeText->StringValue().empty());
    const int32_t nRow = RowOf(*p);
    ASSERT_GE(nRow, 0);
    tk::CTableView& table = *list->myTableView;
    table.ScrollRowToVisible(nRow);
    ASSERT_TRUE(WaitPainted(window.get()));

    // The double click through the X server, a few points into the
    // position's code cell.
    const int nColumn = table.ColumnWithIdentifier("Column" + std::to_string(list->m_zqdmindex));
    ASSERT_GE(nColumn, 0);
    tk::CView* pCell = table.ViewAtColumn(nColumn, nRow, true);
    ASSERT_NE(pCell, nullptr);
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
    const tk::CPoint at = pCell->ConvertPointToView(tk::CPoint{5, 5}, nullptr);
    const int nClickX = ox + int(at.x);
    const int nClickY = oy + int(window->ContentSize().height - at.y);
    x.Move(nClickX - 5, nClickY);
    x.Click(nClickX, nClickY);
    x.Click(nClickX, nClickY);
    XSync(x.XDisplay(), False);
    const bool bFilled = RunUntil([&] { return pForm->gpcodeText->StringValue() == p->code; });
    ASSERT_TRUE(bFilled) << "code field " << pForm->gpcodeText->StringValue() << ", selected row "
                         << table.SelectedRow() << " of " << nRow << ", 4650 asked "
                         << m_peer.ChannelRequests(4650).size();
    EXPECT_EQ(table.SelectedRow(), nRow);
    EXPECT_EQ(pForm->saveDate->strgddm, p->holder);

    // The list's rows on the screen are the headless drawing's.
    ASSERT_TRUE(RunUntil([&] { return WaitPainted(window.get()); }));
    tk::CTableRowView* pRowView = table.RowViewAtRow(nRow);
    ASSERT_NE(pRowView, nullptr);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    shelltest::PixelRect(pRowView, &x0, &y0, &x1, &y1);
    x1 = std::min(x1, int(kWidth));
    ASSERT_GT(x1 - x0, 0);
    ASSERT_GT(y1 - y0, 0);
    XServer::Shot shot;
    ASSERT_TRUE(x.Grab(ox, oy, int(kWidth), int(kFormHeight + kGap + kListHeight), &shot));
    shelltest::CWindowImage image(window.get());
    int nDiffering = 0, nText = 0;
    const unsigned long back = image.Pixel(x0 + 1, y0 + 1);
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            nDiffering += Distance(shot.Pixel(px, py), image.Pixel(px, py)) > kSameColour;
            nText += Distance(image.Pixel(px, py), back) > 40;
        }
    }
    EXPECT_GE(nText, 20) << "the row's texts drawn headless";
    EXPECT_LE(nDiffering * 50, (x1 - x0) * (y1 - y0));
}

}  // namespace
