// The shipped quotes page (the "HQCOMBO" item of the shipped interface
// configuration) with its Shanghai A ranking filled from quote_peer, laid out
// at 1440 and at 700 points: the tab page beside the 350-point column, and
// every part of the quote table (zone page, table page, scroll view, clip
// views) within the tab page, the tab bar 10 short of its right edge. The
// shipped layout is wider than the tab page at both widths: the table
// scrolls sideways to its last column and draws nothing into the column
// (the stock information page), whose pixels stay as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/lists/ListsFixture.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/config/QimItemInfo.h"
#include "ui/lists/QimMGViewController.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/pages/QimHqComboController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/shell/sdk/QimPageItem.h"

using platform::CValue;

namespace {

// The ranking of the case: long names, so that the cells are full.
std::string Market() {
    std::string lines;
    for (int i = 0; i < 40; ++i) {
        lines += "list 1 " + std::to_string(600100 + i) + " name=测试名称" + std::to_string(i) +
                 " domain=1 CLOSE=10 NOW=10.5 VOL=99999999 AMOUNT=1000000\n";
    }
    return lines;
}

// The view's left and right edges in the window.
struct Span {
    double fLeft;
    double fRight;
};

Span SpanOf(tk::CView* pView) {
    const tk::CRect r = pView->ConvertRectToView(pView->Bounds(), nullptr);
    return {r.MinX(), r.MaxX()};
}

class HqComboLayoutTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        QimMacCore::QimMacCore_Init(shell.get(), CValue());
        shell->frame.loadxml();
    }
    void TearDown() override {
        if (page) page->View()->RemoveFromSuperview();
        page = nullptr;
        ListsTest::TearDown();
    }

    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{tk::CRect(0, 0, 1440, 900)};
    tk::TRef<tk::CViewController> page;
};

TEST_F(HqComboLayoutTest, QuoteTableStaysWithinTheTabPage) {
    StartPeer(Market());
    const QimItemRef pItem = shell->frame.GetFrameItem("HQCOMBO");
    ASSERT_TRUE(pItem) << "the shipped configuration has the quotes page";
    page = shell->CreatePage(qimitem::ToValue(*pItem), CValue());
    auto* combo = dynamic_cast<QimHqComboController*>(page.get());
    ASSERT_NE(combo, nullptr);
    page->View()->SetFrame(tk::CRect(0, 0, 1440, 900));
    window->ContentView()->AddSubview(page->View());
    auto* tab = dynamic_cast<QimTabViewController*>(combo->m_tabvc());
    ASSERT_NE(tab, nullptr);
    auto* zone = dynamic_cast<QimMGViewController*>(tab->m_curVC());
    ASSERT_NE(zone, nullptr);
    QimMultiStockViewController* list = zone->m_multiStockView();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(AwaitJournal(1));
    ASSERT_TRUE(
        Await([&] { return list->multiStockItems()->m_bsysfetchedflag() && !list->m_bfetchflag; }));
    NSRightClickSelTableView* table = list->tableView();
    SkinScrollView* scroll = list->scrollView();
    ASSERT_TRUE(scroll != nullptr && table->NumberOfRows() > 0);

    // The shipped layout's design widths: 1320 points, 18 columns.
    double fColumns = 0;
    for (const auto& pColumn : table->TableColumns())
        fColumns += pColumn->Width();
    EXPECT_GE(fColumns, 1320);
    EXPECT_EQ(table->TableColumns().size(), 18u);

    for (double fWidth : {1440.0, 700.0}) {
        SCOPED_TRACE(fWidth);
        // The same page resized, as the window resizes it.
        page->View()->SetFrame(tk::CRect(0, 0, fWidth, 900));
        const double fTabRight = fWidth - QimComboPage::kInfoColumnWidth;
        const Span info = SpanOf(combo->m_gginfovc()->View());
        EXPECT_EQ(info.fLeft, fTabRight);
        EXPECT_EQ(info.fRight, fWidth);
        const Span tabSpan = SpanOf(tab->View());
        EXPECT_EQ(tabSpan.fLeft, 0);
        EXPECT_EQ(tabSpan.fRight, fTabRight);
        EXPECT_EQ(SpanOf(tab->m_segment()).fRight, fTabRight - tab->m_frightoffset());
        // Each part of the table fills the tab page's width, no more.
        tk::CView* parts[] = {zone->View(), list->View(), scroll, scroll->ContentView(),
                              table->HeaderView()->Superview()};
        for (tk::CView* pPart : parts) {
            SCOPED_TRACE(typeid(*pPart).name());
            const Span s = SpanOf(pPart);
            EXPECT_EQ(s.fLeft, 0);
            EXPECT_EQ(s.fRight, fTabRight);
        }
        // Wider than the page: the table scrolls sideways.
        const double fClip = scroll->ContentView()->Frame().Width();
        EXPECT_EQ(table->Frame().Width(), fColumns);
        ASSERT_NE(scroll->HorizontalScroller(), nullptr);
        EXPECT_FALSE(scroll->HorizontalScroller()->IsHidden());

        // Scrolled to the end, the last column ends at the page's edge.
        scroll->ContentView()->ScrollToPoint({fColumns - fClip, 0});
        scroll->ReflectScrolledClipView();
        const int nLast = table->NumberOfColumns() - 1;
        const tk::CRect last = table->ConvertRectToView(table->RectOfColumn(nLast), nullptr);
        EXPECT_EQ(last.MaxX(), fTabRight);
        EXPECT_EQ(SpanOf(table->HeaderView()->Superview()).fRight, fTabRight);

        // Nothing of the table is drawn over the column: its pixels stay
        // the same wherever the table is scrolled.
        std::vector<unsigned long> first;
        for (double fAt : {0.0, fColumns - fClip, fColumns / 2}) {
            scroll->ContentView()->ScrollToPoint({fAt, 0});
            const shelltest::CWindowImage image(&*window);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            shelltest::PixelRect(combo->m_gginfovc()->View(), &x0, &y0, &x1, &y1);
            std::vector<unsigned long> pixels;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    pixels.push_back(image.Pixel(x, y));
            if (first.empty()) first = pixels;
            EXPECT_TRUE(pixels == first) << "scrolled to " << fAt;
        }
        scroll->ContentView()->ScrollToPoint({0, 0});
    }
}

}  // namespace
