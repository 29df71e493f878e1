// The tables on the headless backend with a fake clock: wheel paging and
// its throttle (also after 30 days of the run loop's clock), right clicks
// on unselected, selected and no rows with the menu delegate, the
// mouse-down flag, keys to the application; the row view's background,
// grid, bands, check box and selection, and the header, through the
// recorder.
#include "ui/widgets/NSRightClickSelTableView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/ScrollView.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/widgets/WidgetTestHooks.h"

namespace {

using tk::CRect;

// The loop's clock counts in seconds, so 30 * kDay is 2592000.
constexpr double kDay = 86400;

// The drawn lines as "(x1,y1)-(x2,y2)", each a move and a line.
std::vector<std::string> Lines(const tk::CDrawRecorder& rec) {
    std::vector<std::string> lines;
    // The pen position. Each LineTo leaves it at its own end, so MoveTo a, LineTo b, LineTo c
    // comes out as two segments, a-b and b-c, just as if the drawing code had moved to b again.
    std::string from;
    auto pt = [](const tk::CDrawCall& c) {
        // With an empty op and no text, ToString prints the arguments alone, which leaves the bare
        // point.
        tk::CDrawCall p{"", c.args, ""};
        std::string s = p.ToString();  // "(x,y)"
        return s;
    };
    for (const tk::CDrawCall& c : rec.Calls()) {
        if (c.op == "MoveTo") from = pt(c);
        if (c.op == "LineTo") {
            lines.push_back(from + "-" + pt(c));
            from = pt(c);
        }
    }
    return lines;
}

// One line as Lines gives it.
std::string L(double x1, double y1, double x2, double y2) {
    // Uses the same ToString as Lines, so a fraction such as 80 + 80 / 3 gets the same digits on
    // both sides of a comparison.
    return tk::CDrawCall{"", {x1, y1}, ""}.ToString() + "-" +
           tk::CDrawCall{"", {x2, y2}, ""}.ToString();
}

// One object plays every partner of the table: it supplies the rows, answers the menu request and
// is told of wheel events that scroll. A test changes nRows and must then call ReloadData for the
// table to take it up.
class Rows : public tk::ITableViewDataSource,
             public tk::ITableViewDelegate,
             public TableMenuDelegate,
             public QimScrollWheelDelegate {
public:
    int NumberOfRows(tk::CTableView*) override { return nRows; }
    tk::TRef<tk::CTableRowView> RowViewForRow(tk::CTableView*, int nRow) override {
        tk::TRef<TableRow> pRow = tk::MakeRef<TableRow>();
        pRow->nrowindex = nRow;
        return pRow;
    }
    void ResetMenu(int nRow) override {
        // The selection is copied at the moment of the call. Reading it after the click could not
        // show whether the row was selected before or after the menu was asked for.
        menuAsks.push_back({nRow, pTable->SelectedRowIndexes().Indexes()});
    }
    void scrollWheelIt(const tk::CEvent&) override { ++nGate; }

    struct Ask {
        int nRow;
        std::vector<int> selection;  // the selection when asked
    };
    // At a row height of 20 this is far more than the 200 high scroll view shows, so the wheel has
    // room to scroll.
    int nRows = 100;
    int nGate = 0;
    std::vector<Ask> menuAsks;
    tk::CTableView* pTable = nullptr;
};

// Puts the table in a scroll view inside a headless window and drives it with window events, so
// that hit testing and event dispatch take part. Paging notifications are collected in posted,
// scrolled wheel events and menu requests in rows.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // RightMouseDown does not return while a menu is open, so a menu nobody closes would hang
        // the run. The repeating timer turns that into a failure and closes the menu.
        watchdog = loop.Loop().ScheduleTimer(600, true, [](tk::CTimer&) {
            ADD_FAILURE() << "a menu did not close";
            tk::CMenu::CancelTracking();
        });
        scroll = AddNewSubview<tk::CScrollView>(window->ContentView(), CRect(0, 0, 300, 200));
        table = tk::MakeRef<NSRightClickSelTableView>();
        table->SetRowHeight(20);
        table->AddTableColumn(tk::MakeRef<tk::CTableColumn>("name", 200));
        // The rows are tested without a header; the header test puts in one of its own.
        table->SetHeaderView(nullptr);
        scroll->SetDocumentView(table);
        rows.pTable = table;
        table->SetDataSource(&rows);
        table->SetDelegate(&rows);
        table->m_menuDelegate = &rows;
        table->m_scrollgate = &rows;
        for (const char* pszName : {"MSG_HQ_PAGEDOWN", "MSG_HQ_PAGEUP"}) {
            // Only notifications sent by this table are collected. The observer is registered
            // under the fixture's address, the key by which TearDown removes it.
            tk::CNotificationCenter::Default().AddObserver(
                this, pszName, table.get(),
                [this](const tk::CNotification& n) { posted.push_back(n.name); });
        }
    }
    // The notification center is shared by the whole process and the callbacks hold this fixture,
    // so they have to go before it does.
    void TearDown() override { tk::CNotificationCenter::Default().RemoveObserver(this); }

    // The window point in the middle of a row on show.
    tk::CPoint RowPoint(int nRow) {
        // A null view means window coordinates. The result holds for the current scroll position
        // only, so ask for the point just before the click. The x of 50 falls inside the single
        // 200 wide column.
        const CRect r = table->ConvertRectToView(table->RectOfRow(nRow), nullptr);
        return {50, r.MidY()};
    }
    // Converted from the scroll view and not from the table, so the point stays over the visible
    // part however far the table has scrolled.
    tk::CPoint Middle() { return scroll->ConvertPointToView({100, 100}, nullptr); }
    // Grows as the table scrolls down and is 0 at the top.
    double Top() { return scroll->DocumentVisibleRect().MinY(); }

    // Members are built from the top down and destroyed in reverse, so the loop, the headless
    // backend and the measurer are in place before the window exists and outlast it.
    FakeMainLoop loop;
    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{CRect(0, 0, 400, 300)};
    RecordingHooks hooks;
    std::shared_ptr<tk::CTimer> watchdog;
    tk::CScrollView* scroll = nullptr;
    tk::TRef<NSRightClickSelTableView> table;
    Rows rows;
    std::vector<std::string> posted;
};

// With paging on, a delta beyond 0.5 either way posts a page notification and a smaller one
// scrolls. For 0.1 s after a page, wheel events of both sizes are dropped.
TEST_F(TableTest, WheelPagesAtMostOncePerTenthOfASecond) {
    table->m_bscrollwheelflag = true;
    struct Step {
        double fAdvance;  // seconds since the step before
        double fDelta;
        const char* pszPosted;  // nullptr: nothing posted
        bool bScrolls;          // the table scrolled and the gate heard it
    };
    // The clock runs 1.00, 1.05, 1.11, 1.11, 1.13, 1.33, 1.33. The event at 1.11 is 0.06 s after
    // the dropped one but 0.11 s after the page, so it gets through: a dropped event does not
    // restart the wait. Nor does a scroll start one, as the page up at the same 1.11 shows.
    const Step steps[] = {
        {1.0, -3, "MSG_HQ_PAGEDOWN", false},
        {0.05, -3, nullptr, false},  // within 0.1 s of the page: dropped
        {0.06, -0.4, nullptr, true},
        {0.0, 2, "MSG_HQ_PAGEUP", false},
        {0.02, 0.5, nullptr, false},  // within 0.1 s of the page: dropped too
        {0.2, 0.5, nullptr, true},    // 0.5 itself scrolls
        {0.0, 0.6, "MSG_HQ_PAGEUP", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fDelta);
        loop.Clock().Advance(s.fAdvance);
        posted.clear();
        // The count runs on through all steps, so each step compares the difference.
        const int nGate = rows.nGate;
        const double fTop = Top();
        window.Host().ScrollWheel(Middle(), 0, s.fDelta);
        EXPECT_EQ(posted,
                  s.pszPosted ? std::vector<std::string>{s.pszPosted} : std::vector<std::string>{});
        EXPECT_EQ(rows.nGate - nGate, s.bScrolls ? 1 : 0);
        // The scroll down in the third step gives the 0.5 upwards in the sixth room to move; at
        // the very top it would change nothing.
        EXPECT_EQ(Top() != fTop, s.bScrolls);
    }
}

// After 30 days of the loop's clock a time stamp still tells 0.05 s from
// 0.11 s (a single-precision stamp has 0.25 s steps there).
TEST_F(TableTest, ThrottleHoldsAfterThirtyDays) {
    table->m_bscrollwheelflag = true;
    loop.Clock().SetNow(30 * kDay + 0.3);
    // Pages are due at 0, 0.11 and 0.22 s, with a dropped event before the second and the third.
    // In single precision the fractions .30, .35, .41, .46 and .52 would become .25, .25, .5, .5
    // and .5, and the last page would be lost as 0 s after the one before.
    const double gaps[] = {0, 0.05, 0.06, 0.05, 0.06};
    // Running totals, since posted is not cleared between the events.
    const size_t expected[] = {1, 1, 2, 2, 3};
    for (size_t i = 0; i < std::size(gaps); ++i) {
        loop.Clock().Advance(gaps[i]);
        window.Host().ScrollWheel(Middle(), 0, -3);
        EXPECT_EQ(posted.size(), expected[i]) << i;
    }
}

TEST_F(TableTest, WheelWithoutPagingRowsOrOpacityScrollsOrDrops) {
    loop.Clock().Advance(1);
    // Paging off: the table scrolls and tells the gate.
    window.Host().ScrollWheel(Middle(), 0, -3);
    EXPECT_TRUE(posted.empty());
    EXPECT_GT(Top(), 0);
    EXPECT_EQ(rows.nGate, 1);
    // Paging on but not allowed: the same.
    table->m_bscrollwheelflag = true;
    // Paging needs both flags. This one starts out true, which is why the paging tests set
    // m_bscrollwheelflag alone.
    table->m_bpageflag = false;
    window.Host().ScrollWheel(Middle(), 0, -3);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(rows.nGate, 2);
    // No rows: nothing to page.
    table->m_bpageflag = true;
    rows.nRows = 0;
    table->ReloadData();
    // This is the third event at the same clock time and it still gets through, because none of
    // them paged and so no throttle is running.
    window.Host().ScrollWheel(Middle(), 0, -3);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(rows.nGate, 3);
    // A table at alpha 0, or one inside a view at alpha 0, drops it.
    rows.nRows = 100;
    table->ReloadData();
    // Each view is hidden on its own and shown again at the end of its round, so the second round
    // proves that the alpha of an enclosing view counts too.
    for (tk::CView* pHidden :
         {static_cast<tk::CView*>(table.get()), static_cast<tk::CView*>(scroll)}) {
        pHidden->SetAlphaValue(0);
        // Moves well past the throttle, so that only the alpha can be the reason the event is
        // dropped.
        loop.Clock().Advance(1);
        window.Host().ScrollWheel(Middle(), 0, -3);
        EXPECT_TRUE(posted.empty());
        EXPECT_EQ(rows.nGate, 3);
        pHidden->SetAlphaValue(1);
    }
}

TEST_F(TableTest, RightClickSelectsTheRowThenAsksForTheMenu) {
    // Needed for the case that starts with three selected rows.
    table->SetAllowsMultipleSelection(true);
    rows.nRows = 5;
    table->ReloadData();
    struct Case {
        std::vector<int> before;
        int nRow;  // -1: below the rows
        std::vector<int> after;
    };
    // A click on an unselected row replaces the selection, so {4} becomes {2}. A click inside the
    // selection keeps all of it, so that a menu can act on several rows. A click below the rows
    // changes nothing but still asks for the menu, with row -1.
    const Case cases[] = {
        {{4}, 2, {2}},
        {{1, 2, 3}, 2, {1, 2, 3}},
        {{1}, -1, {1}},
        {{}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nRow);
        tk::CIndexSet before;
        for (int n : c.before)
            before.Add(n);
        // The false replaces the selection rather than adding to it, so no case inherits rows from
        // the one before.
        table->SelectRowIndexes(before, false);
        rows.menuAsks.clear();
        // Five rows of 20 end near y 100, so y 150 lies in the table but on no row.
        const tk::CPoint pt =
            c.nRow >= 0 ? RowPoint(c.nRow) : table->ConvertPointToView({50, 150}, nullptr);
        // A click below the rows has no row view of its own; row 0 is watched instead.
        tk::CTableRowView* pRowView = table->RowViewAtRow(c.nRow >= 0 ? c.nRow : 0);
        const size_t nSubviews = pRowView->Subviews().size();
        const int nActivity = hooks.nActivity;
        window.Host().RightMouseDown(pt);
        window.Host().RightMouseUp(pt);
        EXPECT_EQ(table->SelectedRowIndexes().Indexes(), c.after);
        // An assertion, not an expectation, because the next lines read the first entry.
        ASSERT_EQ(rows.menuAsks.size(), 1u);
        EXPECT_EQ(rows.menuAsks[0].nRow, c.nRow);
        EXPECT_EQ(rows.menuAsks[0].selection, c.after);  // selected before the ask
        // The press and the release together count as one user activity.
        EXPECT_EQ(hooks.nActivity, nActivity + 1);
        // The right click adds nothing to the row.
        EXPECT_EQ(pRowView->Subviews().size(), nSubviews);
        // Reading the flag also clears it: the first call gives true, the second false. That
        // leaves it clear for the next case as well.
        EXPECT_TRUE(table->IsMouseDownflag());
        EXPECT_FALSE(table->IsMouseDownflag());
    }
}

TEST_F(TableTest, RightClickOpensTheTablesMenuAfterTheDelegateRebuiltIt) {
    tk::TRef<tk::CMenu> menu = tk::MakeRef<tk::CMenu>();
    menu->AddItem("加入自选", [](tk::CMenuItem*) {});
    table->SetMenu(menu);
    bool bTracked = false;
    // Has to be queued before the click, because RightMouseDown returns only once the menu has
    // closed. The call runs inside the menu's own tracking, notes which menu is open and closes
    // it.
    loop.Loop().PerformAfterDelay(0, nullptr, [&] {
        bTracked = tk::CMenu::TrackedMenu() == menu.get();
        tk::CMenu::CancelTracking();
    });
    window.Host().RightMouseDown(RowPoint(3));
    // Stays false if no menu was open when the queued call ran, or if it was a menu other than the
    // table's.
    EXPECT_TRUE(bTracked);
    ASSERT_EQ(rows.menuAsks.size(), 1u);
    EXPECT_EQ(rows.menuAsks[0].nRow, 3);
}

TEST_F(TableTest, MouseDownFlagAndKeysGoToTheApplication) {
    EXPECT_FALSE(table->IsMouseDownflag());
    window.Host().MouseDown(RowPoint(1));
    window.Host().MouseUp(RowPoint(1));
    EXPECT_EQ(table->SelectedRow(), 1);
    EXPECT_EQ(hooks.nActivity, 1);
    EXPECT_TRUE(table->IsMouseDownflag());
    EXPECT_FALSE(table->IsMouseDownflag());
    // Sets the flag directly, without a mouse event.
    table->OnMouseDown(true);
    EXPECT_TRUE(table->IsMouseDownflag());
    // The table moves no selection of its own: the keys go on with flag 2.
    window.Host().KeyDown(tk::kKeyDownArrow, "");
    window.Host().KeyDown(tk::kKeyPageDown, "");
    // The down arrow would have moved the selection to row 2 had the table handled the key itself.
    EXPECT_EQ(table->SelectedRow(), 1);
    ASSERT_EQ(hooks.keys.size(), 2u);
    EXPECT_EQ(hooks.keys[0].first, tk::kKeyDownArrow);
    EXPECT_EQ(hooks.keys[1].first, tk::kKeyPageDown);
    EXPECT_EQ(hooks.keys[0].second, EProcessKeyFlag::kQuoteTable);
}

// --- Row view -----------------------------------------------------------------

struct CheckRows : TableRowDelegate {
    // The row number is ignored: the three flags answer for whichever row asks.
    bool IsRowSelflag(int) override { return bChecked; }
    bool IsEndSelflag(int) override { return bEnd; }
    bool IsRowSelflag_Fail(int) override { return bFailed; }
    bool bChecked = false, bEnd = false, bFailed = false;
};

const tk::CColor kBack = tk::CColor::Rgb(0.1, 0.1, 0.1);
const tk::CColor kGrid = tk::CColor::Rgb(0.5, 0.5, 0.5);

// A 400 by 30 row with its table grid switched on. Tests change single fields before drawing, and
// rows are told apart by nrowindex alone, with no table behind them.
tk::TRef<TableRow> GridRow(int nRow) {
    tk::TRef<TableRow> row = tk::MakeRef<TableRow>(CRect(0, 0, 400, 30));
    row->nrowindex = nRow;
    row->m_backcolor = kBack;
    row->m_gridcolor = kGrid;
    // These are the right edges of the columns, not their widths: three columns of 80 that end at
    // 240, with 160 left over in the 400 wide row.
    row->m_colWidthArr = {80, 160, 240};
    row->m_btablegridcolorflag = true;
    return row;
}

TEST(TableRowDrawing, TableGridStopsTheBackgroundAtTheLastColumn) {
    struct Case {
        int nRow;
        bool bHeadColour;
        std::vector<std::string> lines;
    };
    // Row 1 has the left border, the three column edges and the bottom line, which stops at 240.
    // Row 0 adds a top line, and with a head colour also a line at y 0.5 across the full 400,
    // drawn before the others.
    const Case cases[] = {
        {1,
         false,
         {"(0,0)-(0,30)", "(80,0)-(80,30)", "(160,0)-(160,30)", "(240,0)-(240,30)",
          "(0,30)-(240,30)"}},
        {0,
         true,
         {"(0,0.5)-(400,0.5)", "(0,0)-(240,0)", "(0,0)-(0,30)", "(80,0)-(80,30)",
          "(160,0)-(160,30)", "(240,0)-(240,30)", "(0,30)-(240,30)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nRow);
        tk::TRef<TableRow> row = GridRow(c.nRow);
        if (c.bHeadColour) row->m_headgridcolor = tk::CColor::White(1);
        tk::CDrawRecorder rec;
        row->DrawBackgroundInRect(rec, row->Bounds());
        // The background ends at the last column edge; the remaining 400 - 240 = 160 is filled
        // separately.
        EXPECT_EQ(rec.StringsOf("FillRect"),
                  (std::vector<std::string>{"FillRect(0,0,240,30)", "FillRect(240,0,160,30)"}));
        // The second fill, right of the columns, uses a fully transparent colour.
        EXPECT_EQ(rec.StringsOf("SetFillColor")[1], "SetFillColor(0,0,0,0)");
        EXPECT_EQ(Lines(rec), c.lines);
        EXPECT_EQ(rec.StringsOf("SetShouldAntialias"),
                  std::vector<std::string>{"SetShouldAntialias(0)"});
        EXPECT_EQ(rec.StringsOf("SetLineWidth"), std::vector<std::string>{"SetLineWidth(0.5)"});
    }
}

TEST(TableRowDrawing, FirstColumnPlainRowsAndUnsetColours) {
    tk::TRef<TableRow> row = GridRow(3);
    row->m_bfirstcolbackcolor = true;
    row->m_firstcolbackcolor = tk::CColor::Rgb(0, 0, 1);
    tk::CDrawRecorder rec;
    row->DrawBackgroundInRect(rec, row->Bounds());
    // The first column is split off with its own colour: 0 to 80, then 80 to 240, then the rest
    // beyond the columns.
    EXPECT_EQ(rec.StringsOf("FillRect"),
              (std::vector<std::string>{"FillRect(0,0,80,30)", "FillRect(80,0,160,30)",
                                        "FillRect(240,0,160,30)"}));
    // Without the table-grid flag: the whole row, a bottom line across it.
    row = GridRow(3);
    row->m_btablegridcolorflag = false;
    rec.Clear();
    row->DrawBackgroundInRect(rec, row->Bounds());
    EXPECT_EQ(rec.StringsOf("FillRect"), std::vector<std::string>{"FillRect(0,0,400,30)"});
    // The column edges are still set on this row, but without the flag no column lines are drawn.
    EXPECT_EQ(Lines(rec), std::vector<std::string>{"(0,30)-(400,30)"});
    // Nothing of what has no colour.
    row = tk::MakeRef<TableRow>(CRect(0, 0, 400, 30));
    rec.Clear();
    row->DrawBackgroundInRect(rec, row->Bounds());
    // Colours left unset on a new row mean no drawing at all, not drawing in some default.
    EXPECT_TRUE(rec.StringsOf("FillRect").empty());
    EXPECT_TRUE(Lines(rec).empty());
}

TEST(TableRowDrawing, ThreeBandGridByRow) {
    const double h = 30;
    struct Case {
        int nRow;
        std::vector<std::string> lines;  // between the left border and the bottom line
    };
    // A third of an 80 wide column, about 26.67, so the inner lines of the second column stand
    // near 106.67 and 133.33.
    const double d = 80.0 / 3;
    // The first column is never divided. Row 1 is cut at half height, 15, and row 2 at 10 and 20;
    // in both, the top band splits columns two and three into thirds and the edge at 160 ends with
    // that band, so the bands below span both columns. Row 4 has no edge at 160 at all, which
    // joins the two columns over the full height.
    const Case cases[] = {
        {0, {L(80, 0, 80, h), L(160, 0, 160, h), L(240, 0, 240, h)}},
        {1,
         {L(80, 15, 240, 15), L(80, 0, 80, h), L(80 + d, 0, 80 + d, 15),
          L(80 + 2 * d, 0, 80 + 2 * d, 15), L(160, 0, 160, 15), L(160 + d, 0, 160 + d, 15),
          L(160 + 2 * d, 0, 160 + 2 * d, 15), L(240, 0, 240, h)}},
        {2,
         {L(80, 10, 240, 10), L(80, 20, 240, 20), L(80, 0, 80, h), L(80 + d, 0, 80 + d, 10),
          L(80 + 2 * d, 0, 80 + 2 * d, 10), L(160, 0, 160, 10), L(160 + d, 0, 160 + d, 10),
          L(160 + 2 * d, 0, 160 + 2 * d, 10), L(240, 0, 240, h)}},
        {4, {L(80, 0, 80, h), L(240, 0, 240, h)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nRow);
        tk::TRef<TableRow> row = GridRow(c.nRow);
        row->m_bzslxfymode = true;
        tk::CDrawRecorder rec;
        row->DrawBackgroundInRect(rec, CRect(0, 0, 400, h));
        std::vector<std::string> lines = Lines(rec);
        ASSERT_GE(lines.size(), 2u);
        // Row 0 draws its top line first.
        const size_t nFirst = c.nRow == 0 ? 2 : 1;
        // Cuts off the left border, for row 0 also the top line, and the closing bottom line.
        // GridRow sets no head colour, so row 0 has no extra line at y 0.5 here.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + nFirst, lines.end() - 1), c.lines);
        EXPECT_EQ(lines.back(), "(0,30)-(240,30)");
    }
}

TEST(TableRowDrawing, NaNColumnEdgesSkipTheirLines) {
    tk::TRef<TableRow> row = GridRow(1);
    // An edge that is not a number loses its own line only. The edges at 80 and 240 are still
    // drawn, and the bottom line still ends at the last edge.
    row->m_colWidthArr = {80, std::numeric_limits<double>::quiet_NaN(), 240};
    tk::CDrawRecorder rec;
    row->DrawBackgroundInRect(rec, row->Bounds());
    EXPECT_EQ(Lines(rec), (std::vector<std::string>{"(0,0)-(0,30)", "(80,0)-(80,30)",
                                                    "(240,0)-(240,30)", "(0,30)-(240,30)"}));
}

TEST(TableRowDrawing, CheckBoxTickCrossAndSelection) {
    CheckRows check;
    struct Case {
        bool bChecked, bFailed, bFailColour;
        std::vector<std::string> marks;  // the lines after the box
    };
    // The box spans x 5 to 20 and y 7.5 to 22.5. The tick keeps 1 inside it: from (6,15) down to
    // (12.5,21.5) and up to (19,8.5). The cross keeps 2 inside, from 7 to 18 across and 9.5 to
    // 20.5 down. The cross needs both the failed answer and a fail colour.
    const Case cases[] = {
        {false, false, true, {}},
        {true, false, true, {"(6,15)-(12.5,21.5)", "(12.5,21.5)-(19,8.5)"}},
        {true, true, true, {"(7,9.5)-(18,20.5)", "(7,20.5)-(18,9.5)"}},
        // Failed with no fail colour: the tick.
        {true, true, false, {"(6,15)-(12.5,21.5)", "(12.5,21.5)-(19,8.5)"}},
    };
    for (const Case& c : cases) {
        tk::TRef<TableRow> row = tk::MakeRef<TableRow>(CRect(0, 0, 400, 30));
        row->m_bcheckboxflag = true;
        row->m_ckboxcolor = kGrid;
        row->m_ckselcolor = tk::CColor::Rgb(1, 0, 0);
        if (c.bFailColour) row->m_ckselcolor_fail = tk::CColor::Rgb(0, 1, 0);
        row->m_delegate = &check;
        check.bChecked = c.bChecked;
        check.bFailed = c.bFailed;
        tk::CDrawRecorder rec;
        row->DrawBackgroundInRect(rec, row->Bounds());
        // The 15 high box is centred in the row: (30 - 15) / 2 = 7.5. It is drawn whether or not
        // the row is checked.
        EXPECT_EQ(rec.StringsOf("StrokeRect"), std::vector<std::string>{"StrokeRect(5,7.5,15,15)"});
        EXPECT_EQ(Lines(rec), c.marks);
    }
    // The selection line: along the bottom, and for a check-box row only
    // when it is the last one checked.
    tk::TRef<TableRow> row = tk::MakeRef<TableRow>(CRect(0, 0, 400, 30));
    row->m_selcolor = tk::CColor::Rgb(1, 1, 0);
    tk::CDrawRecorder rec;
    // A row without a check box draws this line with no delegate set.
    row->DrawSelectionInRect(rec, row->Bounds());
    EXPECT_EQ(Lines(rec), std::vector<std::string>{"(0,30)-(400,30)"});
    row->m_bcheckboxflag = true;
    row->m_delegate = &check;
    check.bEnd = false;
    rec.Clear();
    row->DrawSelectionInRect(rec, row->Bounds());
    EXPECT_TRUE(Lines(rec).empty());
    check.bEnd = true;
    // The recorder is still empty after the draw before, so the single line found next comes from
    // this call.
    row->DrawSelectionInRect(rec, row->Bounds());
    EXPECT_EQ(Lines(rec), std::vector<std::string>{"(0,30)-(400,30)"});
}

TEST_F(TableTest, HeaderFillsItsColourAndDrawsTheTitles) {
    tk::TRef<NSQimHeaderView> header = tk::MakeRef<NSQimHeaderView>(CRect(0, 0, 300, 24));
    table->SetHeaderView(header);
    table->TableColumns()[0]->SetTitle("代码");
    tk::TRef<tk::CTableColumn> empty = tk::MakeRef<tk::CTableColumn>("none", 60);
    table->AddTableColumn(empty);
    tk::CDrawRecorder rec;
    header->DrawRect(rec, header->Bounds());
    // The number of texts drawn without a background colour, taken as the base for the count
    // below.
    const size_t nPlain = rec.StringsOf("DrawText").size();
    header->m_backcolor = tk::CColor::Rgb(0, 0, 0.5);
    rec.Clear();
    header->DrawRect(rec, header->Bounds());
    const std::vector<std::string> fills = rec.StringsOf("FillRect");
    ASSERT_FALSE(fills.empty());
    // The last fill covers the whole header, and with it what was drawn earlier, so the titles
    // have to be drawn again on top.
    EXPECT_EQ(fills.back(), "FillRect(0,0,300,24)");
    const std::vector<std::string> texts = rec.StringsOf("DrawText");
    ASSERT_EQ(texts.size(), nPlain + 1);  // the empty title draws nothing
    const CRect column = table->RectOfColumn(0);
    EXPECT_EQ(rec.Calls().back().op, "DrawText");
    EXPECT_EQ(rec.Calls().back().text, "代码");
    // The first four arguments are the text's rectangle: the column's x and width, with 2 taken
    // off at the top and at the bottom.
    EXPECT_EQ(
        std::vector<double>(rec.Calls().back().args.begin(), rec.Calls().back().args.begin() + 4),
        (std::vector<double>{column.MinX(), 2, column.Width(), column.Height() - 4}));
}

}  // namespace
