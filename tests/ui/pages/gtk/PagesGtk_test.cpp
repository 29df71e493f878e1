// The page containers and shared widgets on a real display (Xvfb), input
// through XTEST: a tab page of three tabs whose first is a split page with a
// 200-row table in a themed scroll view on the left and a segment bar on the
// right. A click on the second tab shows its page as the headless drawing
// of the same window has it; the divider stops at its pane's limit; a wheel
// turn over the table posts one page notification; a right click selects
// its row and opens the delegate's menu; a click on a segment reports it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/controls/Menu.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/pages/QimViewLayoutViewController.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/SkinScrollView.h"

namespace {

using tk::CRect;

// At 20 points a row the table is 4000 points tall in a 500-point window, so there is plenty of
// content below the visible rows for the wheel step.
constexpr int kRows = 200;
// Handed to the segment bar when it is made and expected back as the first number of OnClick,
// which shows that the click came from this bar.
constexpr int kSegmentTag = 9;
// The largest colour distance at which a screen pixel and the headless pixel still count as the
// same.
constexpr int kSameColour = 2;

// The left pane: a table in a themed scroll view, with a menu for its rows.
class TablePage : public QimMacBaseViewController,
                  public tk::ITableViewDataSource,
                  public tk::ITableViewDelegate,
                  public TableMenuDelegate {
public:
    // The menu is made here and not with the view, so it exists for the page's whole life. Its
    // item does nothing when chosen, since the test only asks which menu was opened.
    explicit TablePage(const QimPageInit& init)
        : QimMacBaseViewController(init.sdk, init.item, init.param) {
        menu = tk::MakeRef<tk::CMenu>();
        menu->AddItem("加入自选", [](tk::CMenuItem*) {});
    }
    // The table is reference counted and may outlive the page, while it has been given the page as
    // data source, delegate and menu delegate. All three are cleared so that it cannot call into a
    // destroyed page. The table is null if the view was never loaded.
    ~TablePage() override {
        if (table) {
            table->SetDataSource(nullptr);
            table->SetDelegate(nullptr);
            table->m_menuDelegate = nullptr;
        }
    }
    int NumberOfRows(tk::CTableView*) override { return kRows; }
    std::string ObjectValue(tk::CTableView*, tk::CTableColumn*, int nRow) override {
        return "第" + std::to_string(nRow) + "行";
    }
    tk::TRef<tk::CTableRowView> RowViewForRow(tk::CTableView*, int nRow) override {
        tk::TRef<TableRow> row = tk::MakeRef<TableRow>();
        row->nrowindex = nRow;
        row->m_backcolor = QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor");
        row->m_gridcolor = QimColorSet::sharedInstance().GetColor("SCGrid", "DivideColor");
        row->m_selcolor = QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor_Sel");
        return row;
    }
    // Every row gets the same menu, so the test can recognise it by comparing pointers with the
    // tracked menu.
    tk::CMenu* MenuForRow(tk::CTableView*, int) override { return menu; }
    // Keeps the row of each call; the test expects exactly {3} after one right click on row 3.
    void ResetMenu(int nRow) override { menuRows.push_back(nRow); }

    tk::TRef<NSRightClickSelTableView> table;
    tk::TRef<tk::CMenu> menu;
    std::vector<int> menuRows;

protected:
    void LoadView() override {
        tk::TRef<tk::CView> view = tk::MakeRef<tk::CView>();
        tk::TRef<SkinScrollView> scroll = SkinScrollView::initWithFrame2(CRect(), "SCGrid");
        table = tk::MakeRef<NSRightClickSelTableView>();
        table->SetRowHeight(20);
        table->AddTableColumn(tk::MakeRef<tk::CTableColumn>("name", 300));
        table->SetHeaderView(tk::MakeRef<NSQimHeaderView>(CRect(0, 0, 300, 24)));
        table->m_bscrollwheelflag = true;
        table->m_menuDelegate = this;
        table->SetDataSource(this);
        table->SetDelegate(this);
        scroll->SetDocumentView(table);
        // The view is built in code, not loaded from a nib, so this call is made by hand once the
        // document view is in place.
        scroll->awakeFromNib();
        view->AddSubview(scroll);
        // The scroll view was made with an empty rectangle. These four rules with offset 0 give it
        // its size and keep it filling the pane when the divider moves.
        scroll->AddLayoutRule(tk::kEdgeTop, view, tk::kEdgeTop, 0);
        scroll->AddLayoutRule(tk::kEdgeBottom, view, tk::kEdgeBottom, 0);
        scroll->AddLayoutRule(tk::kEdgeLeft, view, tk::kEdgeLeft, 0);
        scroll->AddLayoutRule(tk::kEdgeRight, view, tk::kEdgeRight, 0);
        SetView(view);
    }
};

// The right pane: a segment bar along its top.
class SegmentPage : public QimMacBaseViewController, public CheckViewDelegate {
public:
    explicit SegmentPage(const QimPageInit& init)
        : QimMacBaseViewController(init.sdk, init.item, init.param) {}
    ~SegmentPage() override {
        if (segment) segment->PreRemove();
    }
    void OnClick(int32_t nFirst, int32_t nSecond) override { clicks.push_back({nFirst, nSecond}); }
    int32_t GetSegNum() override { return 0; }

    tk::TRef<EFxtSegment> segment;
    std::vector<std::pair<int32_t, int32_t>> clicks;

protected:
    void LoadView() override {
        tk::TRef<tk::CView> view = tk::MakeRef<tk::CView>();
        // The hub must be up before this view loads, because the bar takes its colour data from it
        // at once. The test creates the core before it creates any page.
        QIMCoreSDKDelegateios* pCore = dynamic_cast<QIMCoreSDKDelegateios*>(IConfigServices::Hub());
        segment = tk::MakeRef<EFxtSegment>(
            CRect(0, 0, 300, 28), false, std::vector<std::string>{"分时", "日K", "周K", "月K"},
            pCore->GetFxtColorData(), 0, kSegmentTag, false, false, pCore);
        // Four segments of 70 points take 280, which fits in the bar's 300.
        segment->SetSegWidth(70);
        segment->m_delegate.Set(this);
        view->AddSubview(segment);
        segment->SetFrame(CRect(0, 0, 300, 28));
        SetView(view);
    }
};

// A page filled with one colour.
class ColourPage : public QimMacBaseViewController {
public:
    explicit ColourPage(const QimPageInit& init)
        : QimMacBaseViewController(init.sdk, init.item, init.param) {}

protected:
    void LoadView() override {
        tk::TRef<tk::CView> view = tk::MakeRef<tk::CView>();
        // As a pixel this is 0x1EA05A (30 = 1E, 160 = A0, 90 = 5A), the value the test looks for
        // on the screen.
        view->SetBackgroundColor(tk::CColor::Rgb255(30, 160, 90));
        SetView(view);
    }
};

// The page type is fixed by the template argument, so the factory lambda captures nothing and can
// stay in the shared class table after this call returns.
template <class TPage>
void Register(const char* pszClass) {
    QimPageClassTable::Shared().RegisterClass(
        pszClass, {}, [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<TPage>(init);
        });
}

// The split page is the first tab and the colour page the second; the third tab is never selected.
// ViewMinScale:0.3 on the table item sets the divider's limit: 0.3 of 800 is 240.
const char* const kConfig =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><UI><Nav><Frame>"
    "<Item ID=\"T\" Template=\"Tab\">"
    "<Item ID=\"S\" Template=\"ViewLayout\" Title=\"分栏\" RunParam=\"Vertical:1\">"
    "<Item ID=\"GTABLE\" Template=\"Custom\" Title=\"表\" RunParam=\"ViewMinScale:0.3\"/>"
    "<Item ID=\"GSEGMENT\" Template=\"Custom\" Title=\"段\"/></Item>"
    "<Item ID=\"GCOLOUR\" Template=\"Custom\" Title=\"色\"/>"
    "<Item ID=\"GCOLOUR\" Template=\"Custom\" Title=\"三\"/>"
    "</Item></Frame></Nav></UI></Root>\n";

// The steps share one window and build on each other: the split page must be selected again before
// the divider is dragged, and the row's position is taken only after the drag has settled. Input
// travels through the display server, so each result is awaited by running the loop until it
// shows, not read straight after the click.
TEST(PagesGtk, TabsSplitTableAndSegmentsTakeRealInput) {
    std::string strError;
    ASSERT_NE(tk::CGtkBackend::Open(&strError), nullptr) << strError;
    tk::CRunLoopMainThread mainThread;
    // The former main thread is kept and put back at the end, because this one is a local object
    // and the global pointer must not outlast it.
    platform::IMainThread* pOldMain = platform::SetMainThread(&mainThread);
    std::unique_ptr<ScratchHome> home = MakeShippedHome();
    EXPECT_EQ(UseShippedSkins(0), 2u);
    // The hub and the other shared objects go with the shell at the end.
    platform::CSharedObjects shared;
    QimAppDelegate shell{QimAppDelegateConfig{}};
    QimCore::sharedInstanceios(&shell)->ChangeScheme(0);
    QimMacCore::QimMacCore_Init(&shell, platform::CValue());
    // Pages are found in two steps: a class name leads to a factory here, and an item ID leads to
    // a class name below. Both are in place before CreatePage runs.
    Register<TablePage>("QimGtkTablePage");
    Register<SegmentPage>("QimGtkSegmentPage");
    Register<ColourPage>("QimGtkColourPage");
    shell.QimRegisterViewControllor("GTABLE", "QimGtkTablePage", platform::CValue());
    shell.QimRegisterViewControllor("GSEGMENT", "QimGtkSegmentPage", platform::CValue());
    shell.QimRegisterViewControllor("GCOLOUR", "QimGtkColourPage", platform::CValue());
    FrameConfigInfo frame;
    frame.LoadXmlText(kConfig);

    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window = tk::MakeRef<tk::CWindow>(CRect(100, 100, 800, 500));
    tk::TRef<tk::CViewController> made =
        shell.CreatePage(qimitem::ToValue(*frame.GetFrameItem("T")), platform::CValue());
    auto* tab = dynamic_cast<QimTabViewController*>(made.get());
    ASSERT_NE(tab, nullptr);
    window->ContentView()->AddSubview(tab->View());
    // The page fills the 800 by 500 window; the flip in the screen helper and the divider's limit
    // rely on these numbers.
    tab->View()->SetFrame(CRect(0, 0, 800, 500));
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    ASSERT_NE(tab->m_segment(), nullptr);
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    // A point of a view as a screen pixel.
    auto screen = [&](tk::CView* pView, tk::CPoint pt, int* px, int* py) {
        // Window points count up from the bottom and screen pixels down from the top, hence the
        // flip by the window height: a window point at y = 300 lands 200 pixels below the area's
        // origin.
        const tk::CPoint w = pView->ConvertPointToView(pt, nullptr);
        *px = ox + int(std::floor(w.x));
        *py = oy + int(std::floor(500 - w.y));
    };

    // The second tab: its page shows, as the headless drawing has it.
    IndicatorTabBar* bar = tab->m_segment();
    int sx = 0, sy = 0;
    // The middle of segment i lies at (i + 0.5) segment widths, so 1.5 is the second tab.
    screen(bar, {1.5 * bar->segmentWidth, 11}, &sx, &sy);
    x.Click(sx, sy);
    ASSERT_TRUE(RunUntil([&] { return tab->m_segment()->selectedIndex() == 1; }, 10));
    ASSERT_TRUE(WaitPainted(window));
    ASSERT_NE(tab->m_curVC(), nullptr);
    EXPECT_EQ(tab->m_curVC()->View()->Superview(), tab->View());
    {
        XServer::Shot shot;
        ASSERT_TRUE(x.Grab(ox, oy, 800, 500, &shot));
        shelltest::CWindowImage image(window);
        const int points[][2] = {{400, 300}, {20, 480}, {790, 40}, {60, 11}, {700, 11}};
        for (const auto& p : points) {
            SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]));
            EXPECT_LE(shelltest::Distance(shot.Pixel(p[0], p[1]), image.Pixel(p[0], p[1])),
                      kSameColour);
        }
        // The comparison above would also pass if both drawings lacked the page; this exact value
        // shows that the colour page itself is on the screen.
        EXPECT_EQ(shot.Pixel(400, 300), 0x1EA05Au);  // the colour page
    }

    // Back to the split page.
    screen(bar, {0.5 * bar->segmentWidth, 11}, &sx, &sy);
    x.Click(sx, sy);
    ASSERT_TRUE(RunUntil([&] { return tab->m_segment()->selectedIndex() == 0; }, 10));
    auto* split = dynamic_cast<QimViewLayoutViewController*>(tab->m_curVC());
    ASSERT_NE(split, nullptr);
    ASSERT_TRUE(WaitPainted(window));

    // The divider dragged far left stops at 30% of the page's width.
    tk::CSplitView* pSplit = split->m_splitView();
    const CRect d = pSplit->DividerRect(0);
    screen(pSplit, {d.MidX(), d.MidY()}, &sx, &sy);
    x.Move(sx, sy);
    // The button is pressed and released by separate events so that it stays down during the
    // moves. Xlib buffers requests, so each one is flushed to reach the server.
    XTestFakeButtonEvent(x.XDisplay(), 1, True, CurrentTime);
    XFlush(x.XDisplay());
    // Ten steps of 40 pixels go 400 to the left, enough to reach the limit of 240 from any start
    // up to 640. The short run after each step lets the window handle the move before the next.
    for (int step = 1; step <= 10; ++step) {
        x.Move(sx - step * 40, sy);
        RunUntil([] { return false; }, 0.02);
    }
    XTestFakeButtonEvent(x.XDisplay(), 1, False, CurrentTime);
    XFlush(x.XDisplay());
    ASSERT_TRUE(RunUntil([&] { return pSplit->PositionOfDivider(0) == 800 * 0.3; }, 10))
        << pSplit->PositionOfDivider(0);
    ASSERT_TRUE(WaitPainted(window));

    // One wheel turn over the table: one page notification from it.
    auto* table = dynamic_cast<TablePage*>(split->m_viewcontrollers()[0].get());
    auto* segments = dynamic_cast<SegmentPage*>(split->m_viewcontrollers()[1].get());
    ASSERT_TRUE(table && segments);
    std::vector<std::string> pages;
    // Only notifications sent by this table are counted. The observer writes to a local vector, so
    // it is removed as soon as the count is checked.
    tk::CNotificationCenter::Default().AddObserver(
        &pages, "MSG_HQ_PAGEDOWN", table->table.get(),
        [&](const tk::CNotification& n) { pages.push_back(n.name); });
    const tk::CRect row3 = table->table->RectOfRow(3);
    screen(table->table, {row3.MidX(), row3.MidY()}, &sx, &sy);
    x.Move(sx, sy);
    RunUntil([] { return false; }, 0.2);
    // Button 5 is one wheel turn downwards in X.
    x.Click(sx, sy, 5);
    ASSERT_TRUE(RunUntil([&] { return !pages.empty(); }, 10));
    // The loop runs on after the first notification so that a second one for the same turn would
    // be counted too.
    RunUntil([] { return false; }, 0.3);
    EXPECT_EQ(pages.size(), 1u);
    tk::CNotificationCenter::Default().RemoveObserver(&pages);

    // A right click selects the row and opens the delegate's menu.
    bool bTracked = false;
    // Scheduled before the click so that it runs while the menu is open: it notes whether the open
    // menu is the page's own, then closes it.
    tk::CRunLoop::Main().PerformAfterDelay(0.5, nullptr, [&] {
        bTracked = tk::CMenu::TrackedMenu() == table->menu.get();
        tk::CMenu::CancelTracking();
    });
    x.Click(sx, sy, 3);
    ASSERT_TRUE(RunUntil([&] { return !table->menuRows.empty(); }, 10));
    ASSERT_TRUE(RunUntil([&] { return bTracked || tk::CMenu::TrackedMenu() == nullptr; }, 10));
    // The row can be reported before the menu opens, in which case the wait above ends at once.
    // This one gives the delayed block time to run; the result is judged by the last check below.
    RunUntil([&] { return bTracked; }, 5);
    EXPECT_EQ(table->menuRows, std::vector<int>{3});
    EXPECT_EQ(table->table->SelectedRow(), 3);
    EXPECT_TRUE(bTracked);

    // A click on the third segment reports the bar's tag and the index.
    EFxtCheckView* item = segments->segment->segviewarr[2];
    screen(item, {item->Bounds().MidX(), item->Bounds().MidY()}, &sx, &sy);
    x.Click(sx, sy);
    ASSERT_TRUE(RunUntil([&] { return !segments->clicks.empty(); }, 10));
    EXPECT_EQ(segments->clicks.front(), (std::pair<int32_t, int32_t>{kSegmentTag, 2}));

    // The window is closed and the page reference dropped while the shell, the hub and the run
    // loop's main thread still exist; the main thread is switched back last.
    window->Close();
    made = nullptr;
    platform::SetMainThread(pOldMain);
}

}  // namespace
