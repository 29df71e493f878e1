#include "platform/ui/controls/TableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/controls/Pasteboard.h"
#include "platform/ui/controls/TextField.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CRect;

const tk::CColor kRowBack = tk::CColor::Rgb(0.1, 0.2, 0.3);
constexpr const char* kDragType = "MyPrivateTableViewDataType";

class Rows : public tk::ITableViewDataSource, public tk::ITableViewDelegate {
public:
    explicit Rows(int n) {
        for (int i = 0; i < n; ++i)
            data.push_back("row " + std::to_string(i));
    }
    int NumberOfRows(tk::CTableView*) override { return int(data.size()); }
    std::string ObjectValue(tk::CTableView*, tk::CTableColumn*, int r) override {
        return data[size_t(r)];
    }
    tk::TRef<tk::CTableRowView> RowViewForRow(tk::CTableView*, int) override {
        tk::TRef<tk::CTableRowView> p = tk::MakeRef<tk::CTableRowView>();
        p->SetBackgroundColor(kRowBack);
        ++nRowViews;
        return p;
    }
    bool ShouldSelectRow(tk::CTableView*, int r) override { return r != nRefused; }
    void SelectionDidChange(tk::CTableView*) override { ++nChanges; }
    tk::CMenu* MenuForRow(tk::CTableView* t, int r) override {
        menuAsks.push_back({r, t->SelectedRow()});
        return menu;
    }
    bool WriteRows(tk::CTableView*, const tk::CIndexSet& rows, tk::CPasteboard& pb) override {
        pb.DeclareTypes({kDragType}, this);
        return pb.SetData(std::to_string(rows.First()), kDragType);
    }
    tk::TFlags<tk::EDragOperation> ValidateDrop(tk::CTableView*, tk::CPasteboard& pb, int,
                                                tk::EDropOperation) override {
        return pb.AvailableTypeFromArray({kDragType}).empty() ? tk::kDragOperationNone
                                                              : tk::kDragOperationMove;
    }
    bool AcceptDrop(tk::CTableView* t, tk::CPasteboard& pb, int nRow, tk::EDropOperation) override {
        int nFrom = std::stoi(pb.StringForType(kDragType));
        std::string s = data[size_t(nFrom)];
        data.erase(data.begin() + nFrom);
        int nTo = nFrom < nRow ? nRow - 1 : nRow;
        data.insert(data.begin() + nTo, s);
        t->MoveRowAtIndex(nFrom, nTo);
        return true;
    }

    std::vector<std::string> data;
    int nRowViews = 0;
    int nChanges = 0;
    int nRefused = -1;
    tk::TRef<tk::CMenu> menu;
    std::vector<std::pair<int, int>> menuAsks;  // row asked about, row selected then
};

class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A menu the test fails to close must not track for ever.
        watchdog = loop.Loop().ScheduleTimer(600, true, [](tk::CTimer&) {
            ADD_FAILURE() << "a menu did not close";
            tk::CMenu::CancelTracking();
        });
        scroll = AddNewSubview<tk::CScrollView>(window->ContentView(), CRect(0, 0, 300, 200));
        table = tk::MakeRef<tk::CTableView>();
        table->SetRowHeight(20);
        table->AddTableColumn(tk::MakeRef<tk::CTableColumn>("name", 200));
        scroll->SetDocumentView(table);
        table->SetDataSource(&rows);
        table->SetDelegate(&rows);
    }
    // The window point at the middle of a row on show (the header is 23 high).
    tk::CPoint RowPoint(int r) {
        tk::CRect rr = table->ConvertRectToView(table->RectOfRow(r), nullptr);
        return {50, rr.MidY()};
    }
    int FirstVisibleRow() {
        int nFirst = 0, nCount = 0;
        table->RowsInRect(scroll->DocumentVisibleRect(), &nFirst, &nCount);
        return nFirst;
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 300, 200)};
    Rows rows{10000};
    tk::CScrollView* scroll = nullptr;
    tk::TRef<tk::CTableView> table;
    std::shared_ptr<tk::CTimer> watchdog;
};

TEST_F(TableTest, TenThousandRowsKeepOnlyTheVisibleRowViews) {
    EXPECT_EQ(table->Frame().Height(), 200000);
    EXPECT_EQ(scroll->HeaderClipView()->Frame(), CRect(0, 0, 300, 23));
    int nShown = int(table->Subviews().size());
    EXPECT_GE(nShown, 9);
    EXPECT_LE(nShown, 10);
    // Scrolling far keeps the count and makes views only for new rows.
    scroll->ContentView()->ScrollToPoint({0, 100000});
    EXPECT_EQ(FirstVisibleRow(), 5000);
    EXPECT_EQ(int(table->Subviews().size()), nShown);
    EXPECT_LE(rows.nRowViews, 2 * nShown);
    EXPECT_NE(table->RowViewAtRow(5000), nullptr);
    EXPECT_EQ(table->RowViewAtRow(0), nullptr);
    auto* cell = dynamic_cast<tk::CLabel*>(table->ViewAtColumn(0, 5001));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->StringValue(), "row 5001");
}

TEST_F(TableTest, ScrollsAndSelectsByMouseAndKeys) {
    auto& host = window.Host();
    host.MouseDown(RowPoint(3));
    host.MouseUp(RowPoint(3));
    EXPECT_EQ(table->SelectedRow(), 3);
    EXPECT_EQ(window->FirstResponder(), table);
    host.KeyDown(tk::kKeyDownArrow, "");
    EXPECT_EQ(table->SelectedRow(), 4);
    host.KeyDown(tk::kKeyPageDown, "");  // a page is the rows that fit less one: 177 / 20 - 1
    EXPECT_EQ(table->SelectedRow(), 11);
    EXPECT_GE(FirstVisibleRow(), 3);  // scrolled to keep the row in view
    host.KeyDown(tk::kKeyEnd, "");
    EXPECT_EQ(table->SelectedRow(), 9999);
    EXPECT_EQ(scroll->ContentView()->Bounds().origin.y, 200000 - 177);
    host.KeyDown(tk::kKeyHome, "");
    EXPECT_EQ(FirstVisibleRow(), 0);
    // The wheel scrolls ten points a step, down for a negative delta.
    host.ScrollWheel({50, 100}, 0, -30);
    EXPECT_EQ(scroll->ContentView()->Bounds().origin.y, 300);
    EXPECT_EQ(FirstVisibleRow(), 15);
    host.ScrollWheel({50, 100}, 0, 100);
    EXPECT_EQ(scroll->ContentView()->Bounds().origin.y, 0);
    // Shift extends a multiple selection; a click on one of its rows then
    // selects that row alone once released.
    table->SetAllowsMultipleSelection(true);
    host.MouseDown(RowPoint(2), 1, tk::kFlagShift);
    host.MouseUp(RowPoint(2), 1, tk::kFlagShift);
    EXPECT_EQ(table->NumberOfSelectedRows(), 3);  // from row 0, where Home left the anchor
    EXPECT_EQ(table->SelectedRowIndexes().First(), 0);
    EXPECT_EQ(table->SelectedRowIndexes().Last(), 2);
    host.MouseDown(RowPoint(1));
    EXPECT_EQ(table->NumberOfSelectedRows(), 3);
    host.MouseUp(RowPoint(1));
    EXPECT_EQ(table->SelectedRowIndexes(), tk::CIndexSet(1));
    table->SetAllowsMultipleSelection(false);
    // A row the delegate refuses is not selected.
    rows.nRefused = 2;
    host.MouseDown(RowPoint(2));
    EXPECT_EQ(table->SelectedRow(), 1);
}

TEST_F(TableTest, RowViewsDrawBackgroundAndSelectionThroughTheRecorder) {
    table->SelectRowIndexes(tk::CIndexSet(1), false);
    tk::CDrawRecorder rec;
    window->Draw(rec, CRect(0, 0, 300, 200));
    auto fills = rec.StringsOf("SetFillColor");
    auto Count = [&](const std::string& s) { return std::count(fills.begin(), fills.end(), s); };
    EXPECT_GE(Count("SetFillColor(0.1,0.2,0.3,1)"), 9);  // every row on show
    // The selection of the one selected row, not emphasised (the table is not first responder).
    EXPECT_EQ(Count("SetFillColor(0.86,0.86,0.86,1)"), 1);
    window->MakeFirstResponder(table);
    rec.Clear();
    window->Draw(rec, CRect(0, 0, 300, 200));
    fills = rec.StringsOf("SetFillColor");
    EXPECT_EQ(Count("SetFillColor(0.71,0.84,1,1)"), 1);
    // The cell text comes after the row's background and selection.
    auto all = rec.Strings();
    auto itSel = std::find(all.begin(), all.end(), "SetFillColor(0.71,0.84,1,1)");
    auto itText = std::find_if(itSel, all.end(), [](const std::string& s) {
        return s.find("row 1\"") != std::string::npos;
    });
    EXPECT_NE(itText, all.end());
}

TEST_F(TableTest, RightClickSelectsTheRowThenAsksTheDelegateForTheMenu) {
    std::vector<int> picked;
    rows.menu = tk::MakeRef<tk::CMenu>();
    rows.menu->AddItem(
        "删除", [&](tk::CMenuItem* p) { picked.push_back(p->Tag()); }, 1);
    rows.menu->AddSeparator();
    rows.menu->AddItem(
        "置顶", [&](tk::CMenuItem* p) { picked.push_back(p->Tag()); }, 6);
    table->SelectRowIndexes(tk::CIndexSet(0), false);
    // While the menu tracks, pick its second item with the keys.
    loop.Loop().PerformAfterDelay(0.1, nullptr, [&] {
        tk::CWindow* pMenu = tk::CApplication::Shared().KeyWindow();
        ASSERT_NE(pMenu, window.operator->());
        auto* host = tk::CHeadlessWindowHost::Of(pMenu);
        host->KeyDown(tk::kKeyDownArrow, "");
        host->KeyDown(tk::kKeyDownArrow, "");  // the separator is skipped
        host->KeyDown(tk::kKeyReturn, "\r");
    });
    window.Host().RightMouseDown(RowPoint(5));
    window.Host().RightMouseUp(RowPoint(5));
    EXPECT_EQ(rows.menuAsks, (std::vector<std::pair<int, int>>{{5, 5}}));
    EXPECT_EQ(picked, std::vector<int>{6});
    EXPECT_TRUE(window->IsKeyWindow());
    // A right click on a selected row keeps the selection; a press outside
    // the menu closes it without a choice.
    table->SetAllowsMultipleSelection(true);
    tk::CIndexSet two;
    two.Add(4);
    two.Add(5);
    table->SelectRowIndexes(two, false);
    loop.Loop().PerformAfterDelay(0.1, nullptr, [&] { window.Host().MouseDown(RowPoint(8)); });
    window.Host().RightMouseDown(RowPoint(4));
    EXPECT_EQ(table->SelectedRowIndexes(), two);
    EXPECT_EQ(picked.size(), 1u);
    EXPECT_EQ(tk::CMenu::TrackedMenu(), nullptr);
}

TEST_F(TableTest, RowsDragToANewPlaceThroughThePasteboard) {
    Rows small(5);
    table->SetDataSource(&small);
    table->SetDelegate(&small);
    auto& host = window.Host();
    // Drag the first row under the third: it ends third.
    host.MouseDown(RowPoint(0));
    host.MouseDragged({RowPoint(0).x, RowPoint(0).y - 10});
    host.MouseDragged({RowPoint(2).x, RowPoint(2).y - 8});  // lower half of row 2
    host.MouseUp({RowPoint(2).x, RowPoint(2).y - 8});
    EXPECT_EQ(small.data, (std::vector<std::string>{"row 1", "row 2", "row 0", "row 3", "row 4"}));
    EXPECT_EQ(table->SelectedRow(), 2);  // the selection moved with the row
    // The last row dragged to the top becomes the first.
    host.MouseDown(RowPoint(4));
    host.MouseDragged({RowPoint(4).x, RowPoint(0).y + 9});
    host.MouseUp({RowPoint(4).x, RowPoint(0).y + 9});
    EXPECT_EQ(small.data.front(), "row 4");
    // Without data a drop is refused and nothing moves.
    tk::CPasteboard::Drag().ClearContents();
    Rows refusing(3);
    std::vector<std::string> before = refusing.data;
    EXPECT_EQ(refusing.ValidateDrop(table, tk::CPasteboard::Drag(), 0, tk::kDropAbove),
              tk::kDragOperationNone);
}

}  // namespace
