// The tab view without tabs: items around the selection, only the selected
// item's view in the tree and filling the tab view, nothing posted or drawn
// but the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/TabView.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CRect;
using tk::CTabView;
using tk::CTabViewItem;

// A view that counts its moves into and out of a window.
class WatchedView : public tk::CView {
public:
    void ViewDidMoveToWindow() override {
        if (Window())
            ++nAppeared;
        else
            ++nDisappeared;
    }
    int nAppeared = 0;
    int nDisappeared = 0;
};

class TabViewTest : public ::testing::Test {
protected:
    tk::TRef<CTabViewItem> Item(const std::string& strId) {
        tk::TRef<CTabViewItem> p = tk::MakeRef<CTabViewItem>(strId);
        p->SetLabel(strId);
        p->SetView(tk::MakeRef<WatchedView>());
        return p;
    }
    static WatchedView* ViewOf(CTabViewItem* p) { return static_cast<WatchedView*>(p->View()); }
    // The identifiers in order, the selected one in brackets.
    std::string Items() const {
        std::string s;
        for (int i = 0; i < tab->NumberOfTabViewItems(); ++i) {
            std::string id = tab->TabViewItemAtIndex(i)->Identifier();
            s += (i ? " " : "") + (i == tab->IndexOfSelectedTabViewItem() ? "[" + id + "]" : id);
        }
        return s;
    }
    // The tree holds the selected item's view alone, filling the tab view.
    void ExpectOnlySelectedShown() {
        CTabViewItem* pSelected = tab->SelectedTabViewItem();
        if (pSelected == nullptr) {
            EXPECT_TRUE(tab->Subviews().empty());
            return;
        }
        ASSERT_EQ(tab->Subviews().size(), 1u);
        EXPECT_EQ(tab->Subviews()[0].get(), pSelected->View());
        EXPECT_EQ(pSelected->View()->Frame(), tab->Bounds());
        for (const auto& p : tab->TabViewItems()) {
            if (p.get() == pSelected) continue;
            EXPECT_EQ(p->View()->Superview(), nullptr);
        }
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 400, 300)};
    CTabView* tab = AddNewSubview<CTabView>(window->ContentView(), CRect(10, 20, 300, 200));
};

TEST_F(TabViewTest, ItemsAddedInsertedAndRemovedAroundTheSelection) {
    EXPECT_EQ(tab->IndexOfSelectedTabViewItem(), -1);
    tk::TRef<CTabViewItem> a = Item("a"), b = Item("b"), c = Item("c"), d = Item("d");
    tab->AddTabViewItem(a);  // the first is selected
    tab->AddTabViewItem(b);
    EXPECT_EQ(Items(), "[a] b");
    ExpectOnlySelectedShown();
    tab->SelectTabViewItemAtIndex(1);
    EXPECT_EQ(Items(), "a [b]");
    ExpectOnlySelectedShown();
    EXPECT_EQ(ViewOf(a)->nDisappeared, 1);  // its controller sees it go
    tab->InsertTabViewItem(c, 0);           // before the selection: the same item stays
    EXPECT_EQ(Items(), "c a [b]");
    tab->InsertTabViewItem(d, 99);  // clamped to the end
    EXPECT_EQ(Items(), "c a [b] d");
    tab->SelectTabViewItemAtIndex(7);  // out of range: nothing changes
    tab->SelectTabViewItemAtIndex(-1);
    EXPECT_EQ(Items(), "c a [b] d");
    tab->RemoveTabViewItem(a);  // before the selection
    EXPECT_EQ(Items(), "c [b] d");
    EXPECT_EQ(a->TabView(), nullptr);
    tab->RemoveTabViewItem(b);  // the selected one: the next takes its place
    EXPECT_EQ(Items(), "c [d]");
    ExpectOnlySelectedShown();
    EXPECT_EQ(b->View()->Superview(), nullptr);
    tab->RemoveTabViewItem(d);  // the last: the one before
    EXPECT_EQ(Items(), "[c]");
    tab->RemoveTabViewItem(c);
    EXPECT_EQ(Items(), "");
    EXPECT_EQ(tab->IndexOfSelectedTabViewItem(), -1);
    ExpectOnlySelectedShown();
    EXPECT_EQ(tab->IndexOfTabViewItemWithIdentifier("c"), -1);

    // Back and forth: the view appears and disappears with the selection.
    tab->AddTabViewItem(a);
    tab->AddTabViewItem(b);
    int nBefore = ViewOf(b)->nAppeared;
    tab->SelectTabViewItem(b);
    tab->SelectTabViewItem(a);
    tab->SelectTabViewItem(b);
    EXPECT_EQ(ViewOf(b)->nAppeared, nBefore + 2);
    EXPECT_EQ(ViewOf(b)->nDisappeared, 2);
    // A new view for the selected item shows at once.
    b->SetView(tk::MakeRef<WatchedView>());
    ExpectOnlySelectedShown();
}

TEST_F(TabViewTest, SelectingPostsNothingAndDrawsNoTabsOrBorder) {
    tk::TRef<CTabViewItem> a = Item("a"), b = Item("b");
    tab->AddTabViewItem(a);
    tab->AddTabViewItem(b);
    int nPosted = 0;
    uint64_t nToken = tk::CNotificationCenter::Default().AddObserver(
        this, std::string(), nullptr, [&](const tk::CNotification&) { ++nPosted; });
    tab->SelectTabViewItemAtIndex(1);
    tab->SelectTabViewItemAtIndex(0);
    tk::CNotificationCenter::Default().Remove(nToken);
    EXPECT_EQ(nPosted, 0);

    tk::CDrawRecorder rec;
    tab->DrawRect(rec, tab->Bounds());
    EXPECT_EQ(rec.StringsOf("FillRect"), std::vector<std::string>{"FillRect(0,0,300,200)"});
    EXPECT_TRUE(rec.StringsOf("StrokeRect").empty());
    EXPECT_TRUE(rec.StringsOf("DrawText").empty());
    EXPECT_TRUE(rec.StringsOf("StrokePath").empty());
    tab->SetDrawsBackground(false);
    rec.Clear();
    tab->DrawRect(rec, tab->Bounds());
    EXPECT_TRUE(rec.Calls().empty());
}

TEST_F(TabViewTest, TheSelectedViewFollowsTheTabViewsFrame) {
    tk::TRef<CTabViewItem> a = Item("a"), b = Item("b");
    a->View()->SetAutoresizingMask(tk::kResizeNone);
    tab->AddTabViewItem(a);
    tab->AddTabViewItem(b);
    tab->SetFrame(CRect(0, 0, 500, 250));
    ExpectOnlySelectedShown();
    EXPECT_EQ(a->View()->Frame(), CRect(0, 0, 500, 250));
    tab->SelectTabViewItem(b);  // sized when it comes in
    EXPECT_EQ(b->View()->Frame(), CRect(0, 0, 500, 250));
}

}  // namespace
