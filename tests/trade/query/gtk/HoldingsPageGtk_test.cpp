// The funds-and-holdings page on a real display (Xvfb), over the shipped
// skins: made through the page class table as the shipped "ComboJY_Query"
// item of run tag "2,146,0,1", its view on a bridge session logged in to
// trading_peer's demo centre, with quote_peer's channels up. The page shows
// the ordinary account's positions under the funds line; the server's
// pixels of the funds line, the header and the first rows equal those of
// the headless drawing of the same window. A click on the "盈亏" header
// through XTEST sorts the rows descending, a second ascending, each order
// the centre's positions sorted by their profit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/shell/support/WindowImage.h"
#include "trade/query/ETradeUserInfoView.h"
#include "trade/query/QimQueryController.h"
#include "trade/query/TradeQueryClasses.h"
// X11 last (through the fixture): its macros clash with names of the
// headers above.
#include "tests/trade/order/gtk/OrderGtkFixture.h"

namespace {

using platform::CValue;
using shelltest::Distance;

constexpr int kSameColour = 2;
constexpr int kInk = 40;         // a channel this far from the background is drawn
constexpr double kWidth = 1240;  // wide enough for the profit column
constexpr double kHeight = 420;
constexpr int kMinInk = 50;          // drawn pixels each compared box must hold
constexpr int kComparedRows = 3;     // the first rows whose pixels are compared
constexpr int kScrollerMargin = 20;  // right edge left out: the scroller's
constexpr const char* kProfitTitle = "盈亏";

// A rectangle of pixels of the window's content (top-left origin).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class HoldingsPageGtkTest : public OrderGtkTest {
protected:
    void SetUp() override {
        OrderGtkTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterTradeQueryClasses();
    }
    void ReleaseViews() override { query = nullptr; }

    // The page of the shipped item in a window of its own; the view once
    // its rows and its funds line have come.
    ETradeUserInfoView* ShowHoldingsPage() {
        CValue item = CValue::Dictionary();
        item.Set(qimitem::kItemID, CValue::Text("ComboJY_Query"));
        item.Set(qimitem::kRunTag, CValue::Text("2,146,0,1"));
        tk::TRef<QimMacBaseViewController> made = QimPageClassTable::Shared().Create(
            QimQueryController::kClassName, QimPageInit{&m_sdk, item, CValue(), {}});
        query = tk::TRef<QimQueryController>(dynamic_cast<QimQueryController*>(made.get()));
        if (!query) return nullptr;
        window = tk::MakeRef<tk::CWindow>(tk::CRect(10, 10, kWidth, kHeight));
        window->SetContentView(query->View());
        window->MakeKeyAndOrderFront();
        ETradeUserInfoView* pView = query->m_queryview();
        if (pView == nullptr) return nullptr;
        const bool bShown = RunUntil([&] {
            return !pView->m_bbusy && !pView->showDataArray.empty() && pView->barView &&
                   pView->barView->stzjgf().bzflag[0] == 1 && pView->barView->rmbInfoLabel &&
                   !pView->barView->rmbInfoLabel->text().empty();
        });
        return bShown ? pView : nullptr;
    }

    // The ordinary account's positions (as "code holder") in the centre's
    // answer order, stably sorted by profit when nSortType is 1 (falling)
    // or -1 (rising).
    std::vector<std::string> PeerOrder(int nSortType) const {
        struct Held {
            std::string key;
            int64_t nProfit;  // hundredths of a yuan, as the centre works it out
        };
        std::vector<Held> held;
        for (const tradingpeer::DemoPosition& p : customer.positions) {
            if (p.nCredit != 0) continue;
            const peer::MarketSecurity* s = centre.Find(p.code, p.nMarket);
            const int64_t nLast = s != nullptr ? s->nLast : p.nCost;
            held.push_back({p.code + " " + p.holder, (nLast - p.nCost) * p.nQuantity});
        }
        if (nSortType != 0) {
            std::stable_sort(held.begin(), held.end(), [&](const Held& a, const Held& b) {
                return nSortType > 0 ? a.nProfit > b.nProfit : a.nProfit < b.nProfit;
            });
        }
        std::vector<std::string> out;
        for (const Held& h : held)
            out.push_back(h.key);
        return out;
    }
    // The shown rows as "code holder", top to bottom.
    std::vector<std::string> ShownOrder(const ETradeUserInfoView& view) const {
        std::vector<std::string> out;
        for (const QueryRow& row : view.showDataArray)
            out.push_back(view.CellText(row, view.m_zqdmindex) + " " +
                          view.CellText(row, view.m_nptgddmindex));
        return out;
    }

    // The rectangle of a view's coordinates as pixels of the window.
    PixelBox Pixels(tk::CView* pView, const tk::CRect& r) const {
        const tk::CPoint a = pView->ConvertPointToView(r.origin, nullptr);
        const tk::CPoint c = pView->ConvertPointToView(
            {r.origin.x + r.size.width, r.origin.y + r.size.height}, nullptr);
        const double fHeight = window->ContentSize().height;
        PixelBox box;
        box.x0 = int(std::lround(std::min(a.x, c.x)));
        box.x1 = int(std::lround(std::max(a.x, c.x)));
        box.y0 = int(std::lround(fHeight - std::max(a.y, c.y)));
        box.y1 = int(std::lround(fHeight - std::min(a.y, c.y)));
        return box;
    }
    PixelBox Pixels(tk::CView* pView) const { return Pixels(pView, pView->Bounds()); }

    // The server's pixels of the box against the headless drawing's: none
    // may differ, and the headless drawing must hold at least nMinInk drawn
    // pixels there.
    void ExpectSameOnScreen(const char* pszWhat, PixelBox box, int nMinInk) {
        SCOPED_TRACE(pszWhat);
        box.x0 = std::max(box.x0, 0);
        box.y0 = std::max(box.y0, 0);
        box.x1 = std::min(box.x1, int(kWidth) - kScrollerMargin);
        box.y1 = std::min(box.y1, int(kHeight));
        ASSERT_LT(box.x0, box.x1);
        ASSERT_LT(box.y0, box.y1);
        int ox = 0, oy = 0;
        ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
        XServer::Shot shot;
        ASSERT_TRUE(x.Grab(ox, oy, int(kWidth), int(kHeight), &shot));
        shelltest::CWindowImage image(window.get());
        const unsigned long back = image.Pixel(box.x0, box.y0);
        int nInk = 0, nDiffering = 0;
        for (int py = box.y0; py < box.y1; ++py) {
            for (int px = box.x0; px < box.x1; ++px) {
                nInk += Distance(image.Pixel(px, py), back) > kInk;
                nDiffering += Distance(shot.Pixel(px, py), image.Pixel(px, py)) > kSameColour;
            }
        }
        EXPECT_GE(nInk, nMinInk) << "drawn headless";
        EXPECT_EQ(nDiffering, 0) << "of " << (box.x1 - box.x0) * (box.y1 - box.y0);
    }
    // The funds line, the header and the first rows, as the screen shows
    // them now.
    void ExpectPageOnScreen(ETradeUserInfoView& view) {
        ASSERT_TRUE(WaitPainted(window.get()));
        ExpectSameOnScreen("funds line", Pixels(view.barView->rmbInfoLabel.get()), kMinInk);
        tk::CTableView& table = *view.myTableView;
        ASSERT_NE(table.HeaderView(), nullptr);
        ExpectSameOnScreen("header", Pixels(table.HeaderView()), kMinInk);
        for (int nRow = 0; nRow < kComparedRows; ++nRow) {
            tk::CTableRowView* pRow = table.RowViewAtRow(nRow);
            ASSERT_NE(pRow, nullptr) << nRow;
            ExpectSameOnScreen(("row " + std::to_string(nRow)).c_str(), Pixels(pRow), kMinInk);
        }
    }

    // A click through the server at dx points into the column's header.
    void ClickHeader(tk::CTableView& table, int nColumn, double dx) {
        tk::CTableHeaderView* pHeader = table.HeaderView();
        const tk::CRect r = pHeader->HeaderRectOfColumn(nColumn);
        const PixelBox box = Pixels(pHeader, r);
        int ox = 0, oy = 0;
        ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
        const int nX = ox + box.x0 + int(dx), nY = oy + (box.y0 + box.y1) / 2;
        x.Move(nX - 3, nY);
        x.Click(nX, nY);
        XSync(x.XDisplay(), False);
    }

    tk::TRef<QimQueryController> query;
};

TEST_F(HoldingsPageGtkTest, ShowsTheCentresPositionsAndSortsByProfitOnHeaderClicks) {
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    m_sdk.bridge = m_bridge.get();
    client->m_bconlogflag = true;
    ETradeUserInfoView* pView = ShowHoldingsPage();
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(pView->m_pclient, client);
    ASSERT_GE(pView->m_zqdmindex, 0);
    ASSERT_GE(pView->m_nptgddmindex, 0);
    EXPECT_EQ(ShownOrder(*pView), PeerOrder(0));
    ASSERT_GE(pView->showDataArray.size(), size_t{kComparedRows});

    ASSERT_TRUE(pView->myTableView);
    tk::CTableView& table = *pView->myTableView;
    int nProfit = -1;
    for (int i = 0; i < table.NumberOfColumns(); ++i)
        if (table.TableColumns()[size_t(i)]->Title() == kProfitTitle) nProfit = i;
    ASSERT_GE(nProfit, 0);
    const tk::CRect head = table.HeaderView()->HeaderRectOfColumn(nProfit);
    ASSERT_LE(Pixels(table.HeaderView(), head).x1, int(kWidth) - kScrollerMargin)
        << "the profit column off the window";
    ASSERT_NO_FATAL_FAILURE(ExpectPageOnScreen(*pView));

    // Two clicks 10 points apart (more than a double click's reach), the
    // second after the first one's re-sort.
    struct Step {
        const char* pszTitle;
        int nSortType;
        double dx;
    };
    const Step steps[] = {{"盈亏↓", 1, head.size.width / 2 - 4},
                          {"盈亏↑", -1, head.size.width / 2 + 6}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszTitle);
        ASSERT_NO_FATAL_FAILURE(ClickHeader(table, nProfit, s.dx));
        const bool bSorted = RunUntil([&] {
            return pView->m_nsorttype == s.nSortType && !pView->m_bclickcolflag &&
                   table.TableColumns()[size_t(nProfit)]->Title() == s.pszTitle;
        });
        ASSERT_TRUE(bSorted) << "sort type " << pView->m_nsorttype << ", title "
                             << table.TableColumns()[size_t(nProfit)]->Title();
        EXPECT_EQ(ShownOrder(*pView), PeerOrder(s.nSortType));
        // The sorted rows and the header's arrow on the screen.
        if (s.nSortType == 1) {
            ASSERT_NO_FATAL_FAILURE(ExpectPageOnScreen(*pView));
        }
    }
}

}  // namespace
