// Menus, combo boxes, buttons, scroll views, file panels, the pasteboard and
// the web view without an engine, on the headless backend.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/Pasteboard.h"
#include "platform/ui/controls/SavePanel.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/TableView.h"
#include "platform/ui/controls/WebView.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"

namespace {

using tk::CRect;

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        watchdog = loop.Loop().ScheduleTimer(600, true, [](tk::CTimer&) {
            ADD_FAILURE() << "a menu or list did not close";
            tk::CMenu::CancelTracking();
            tk::CApplication::Shared().AbortModal();
        });
    }
    // The headless host of the key window (a menu or list while it tracks).
    tk::CHeadlessWindowHost* KeyHost() {
        return tk::CHeadlessWindowHost::Of(tk::CApplication::Shared().KeyWindow());
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 400, 300)};
    std::shared_ptr<tk::CTimer> watchdog;
};

TEST_F(ControlsTest, ContextMenusChooseByMouseAndOpenSubmenus) {
    std::vector<std::string> chosen;
    auto Log = [&](tk::CMenuItem* p) { chosen.push_back(p->Title()); };
    tk::TRef<tk::CMenu> menu = tk::MakeRef<tk::CMenu>();
    menu->AddItem("删除", Log);
    menu->AddSeparator();
    tk::TRef<tk::CMenu> copy = tk::MakeRef<tk::CMenu>();
    copy->AddItem("自选股", Log)->SetState(tk::kStateOn);
    copy->AddItem("分组1", Log);
    menu->AddItem("复制到", nullptr)->SetSubmenu(copy);
    tk::CMenuItem* pDisabled = menu->AddItem("置顶", Log);
    pDisabled->SetEnabled(false);
    auto* button =
        AddNewSubview<tk::CButton>(window->ContentView(), CRect(10, 10, 100, 30), "菜单");
    button->SetMenu(menu);

    // A click on the first item (its row is 4 to 26 points below the top).
    loop.Loop().PerformAfterDelay(0.1, nullptr, [&] {
        tk::CHeadlessWindowHost* h = KeyHost();
        h->MouseDown(h->FromTop({30, 15}));
        h->MouseUp(h->FromTop({30, 15}));
    });
    window.Host().RightMouseDown({20, 20});
    EXPECT_EQ(chosen, std::vector<std::string>{"删除"});

    // Hovering the submenu's item opens it; a click there chooses in it.
    loop.Loop().PerformAfterDelay(0.1, nullptr, [&] {
        tk::CHeadlessWindowHost* h = KeyHost();
        h->MouseMoved(h->FromTop({30, 4 + 22 + 9 + 11}));
    });
    loop.Loop().PerformAfterDelay(0.2, nullptr, [&] {
        tk::CHeadlessWindowHost* h = KeyHost();  // the submenu is key now
        h->MouseDown(h->FromTop({30, 4 + 22 + 11}));
        h->MouseUp(h->FromTop({30, 4 + 22 + 11}));
    });
    window.Host().RightMouseDown({20, 20});
    EXPECT_EQ(chosen, (std::vector<std::string>{"删除", "分组1"}));

    // A disabled item does nothing; Esc closes the menu.
    loop.Loop().PerformAfterDelay(0.1, nullptr, [&] {
        tk::CHeadlessWindowHost* h = KeyHost();
        h->MouseDown(h->FromTop({30, 4 + 22 + 9 + 22 + 11}));
        h->MouseUp(h->FromTop({30, 4 + 22 + 9 + 22 + 11}));
        h->KeyDown(tk::kKeyEscape, "\x1b");
    });
    EXPECT_EQ(tk::CMenu::PopUpContextMenu(
                  menu,
                  [] {
                      tk::CEvent e;
                      e.ptWindow = {20, 20};
                      return e;
                  }(),
                  button),
              nullptr);
    EXPECT_EQ(chosen.size(), 2u);
    EXPECT_EQ(menu->ItemWithTitle("复制到")->Submenu()->ItemAtIndex(0)->State(), tk::kStateOn);
}

TEST_F(ControlsTest, ComboBoxesPopTheirListAndStepWithTheArrows) {
    class Groups : public tk::IComboBoxDataSource, public tk::IComboBoxDelegate {
    public:
        int NumberOfItems(tk::CComboBox*) override { return 3; }
        std::string ObjectValueForItem(tk::CComboBox*, int n) override {
            return n == 0 ? "自选股" : "分组" + std::to_string(n);
        }
        void SelectionDidChange(tk::CComboBox* c) override {
            changes.push_back(c->IndexOfSelectedItem());
        }
        std::vector<int> changes;
    } groups;
    auto* combo = AddNewSubview<tk::CComboBox>(window->ContentView(), CRect(10, 200, 150, 25));
    combo->SetEditable(false);
    combo->SetDataSource(&groups);
    combo->SetComboDelegate(&groups);
    // A press shows the list under the field; a click on its third entry
    // chooses it.
    loop.Loop().PerformAfterDelay(0.1, nullptr, [&] {
        EXPECT_TRUE(combo->IsPoppedUp());
        tk::CHeadlessWindowHost* h = KeyHost();
        h->MouseDown(h->FromTop({20, 2 * 20 + 10}));
        h->MouseUp(h->FromTop({20, 2 * 20 + 10}));
    });
    window.Host().MouseDown({50, 212});
    window.Host().MouseUp({50, 212});
    EXPECT_EQ(combo->IndexOfSelectedItem(), 2);
    EXPECT_EQ(combo->StringValue(), "分组2");
    // A press outside the list dismisses it without a choice.
    loop.Loop().PerformAfterDelay(0.1, nullptr, [&] { window.Host().MouseDown({350, 20}); });
    EXPECT_EQ(combo->PopUpList(), -1);
    // Editable combo boxes step through the entries with the arrows.
    combo->SetEditable(true);
    window->MakeFirstResponder(combo);
    window.Host().KeyDown(tk::kKeyUpArrow, "");
    EXPECT_EQ(combo->StringValue(), "分组1");
    EXPECT_EQ(groups.changes, (std::vector<int>{2, 1}));
}

// A bordered combo box keeps its white face without a background of its
// own, so its dark text stays readable on a dark form; without a border it
// is clear.
TEST_F(ControlsTest, ClearComboBoxesKeepTheirFaceInsideTheBorder) {
    auto* combo = AddNewSubview<tk::CComboBox>(window->ContentView(), CRect(10, 200, 150, 25));
    combo->SetBackgroundColor(tk::CColor::Rgb(0.1, 0.1, 0.1));
    combo->SetDrawsBackground(false);
    combo->SetStringValue("限价委托");
    tk::CDrawRecorder rec;
    combo->DrawRect(rec, combo->Bounds());
    ASSERT_GE(rec.Strings().size(), 2u);
    EXPECT_EQ(rec.Strings().at(0), "SetFillColor(1,1,1,1)");
    EXPECT_EQ(rec.Strings().at(1), "FillRect(0,0,150,25)");
    EXPECT_EQ(rec.StringsOf("FillRect").size(), 1u);
    combo->SetBordered(false);
    rec.Clear();
    combo->DrawRect(rec, combo->Bounds());
    EXPECT_TRUE(rec.StringsOf("FillRect").empty());
}

TEST_F(ControlsTest, ButtonsClickOnReleaseOverThemAndFlipTheirState) {
    auto* check =
        AddNewSubview<tk::CButton>(window->ContentView(), CRect(10, 10, 120, 20), "显示网格");
    check->SetButtonType(tk::kButtonSwitch);
    int nActions = 0;
    check->SetAction([&](tk::CControl*) { ++nActions; });
    window.Host().MouseDown({20, 20});
    EXPECT_TRUE(check->IsHighlighted());
    window.Host().MouseDragged({300, 200});  // off the button: the release does nothing
    window.Host().MouseUp({300, 200});
    EXPECT_EQ(nActions, 0);
    window.Host().MouseDown({20, 20});
    window.Host().MouseUp({20, 20});
    EXPECT_EQ(nActions, 1);
    EXPECT_EQ(check->State(), tk::kStateOn);
    check->SetEnabled(false);
    check->PerformClick();
    EXPECT_EQ(nActions, 1);
}

// The alternate image stands in for the image only while the button is
// pressed; without one the image stays.
TEST_F(ControlsTest, ButtonsShowTheirAlternateImageWhilePressed) {
    auto* button = AddNewSubview<tk::CButton>(window->ContentView(), CRect(10, 10, 30, 20));
    button->SetBordered(false);
    auto image = tk::MakeRef<tk::CImage>(8, 8);
    auto pressed = tk::MakeRef<tk::CImage>(12, 12);
    button->SetImage(image.get());
    auto Drawn = [&] {
        tk::CDrawRecorder rec;
        button->DrawRect(rec, button->Bounds());
        return rec.StringsOf("DrawImage");
    };
    const std::vector<std::string> plain = Drawn();
    ASSERT_EQ(plain.size(), 1u);
    window.Host().MouseDown({20, 20});
    ASSERT_TRUE(button->IsHighlighted());
    EXPECT_EQ(Drawn(), plain) << "no alternate image: the image stays";
    button->SetAlternateImage(pressed.get());
    const std::vector<std::string> down = Drawn();
    ASSERT_EQ(down.size(), 1u);
    EXPECT_NE(down, plain);
    EXPECT_NE(down[0].find(",12,12)"), std::string::npos) << down[0];
    window.Host().MouseUp({20, 20});
    EXPECT_EQ(Drawn(), plain);
}

TEST_F(ControlsTest, ScrollViewsTileTheirScrollersAndHeader) {
    auto* scroll = AddNewSubview<tk::CScrollView>(window->ContentView(), CRect(0, 0, 200, 150));
    tk::TRef<tk::CTableView> table = tk::MakeRef<tk::CTableView>();
    table->AddTableColumn(tk::MakeRef<tk::CTableColumn>("a", 300));
    table->HeaderView()->SetFrameSize({300, 24});
    scroll->SetHasHorizontalScroller(true);
    scroll->SetScrollerStyle(tk::kScrollerStyleLegacy);
    scroll->SetDocumentView(table);
    class Many : public tk::ITableViewDataSource {
        int NumberOfRows(tk::CTableView*) override { return 50; }
    } many;
    table->SetDataSource(&many);
    // Legacy scrollers take their room from the content.
    EXPECT_EQ(scroll->HeaderClipView()->Frame(), CRect(0, 0, 185, 24));
    EXPECT_EQ(scroll->ContentView()->Frame(), CRect(0, 24, 185, 111));
    EXPECT_EQ(scroll->VerticalScroller()->Frame(), CRect(185, 24, 15, 111));
    EXPECT_EQ(scroll->HorizontalScroller()->Frame(), CRect(0, 135, 185, 15));
    // Overlay scrollers lie over it and fade a while after scrolling.
    scroll->SetScrollerStyle(tk::kScrollerStyleOverlay);
    EXPECT_EQ(scroll->ContentView()->Frame(), CRect(0, 24, 200, 126));
    tk::CScroller* v = scroll->VerticalScroller();
    EXPECT_EQ(v->Frame(), CRect(189, 24, 11, 115));
    window.Host().ScrollWheel({50, 50}, 0, -5);
    EXPECT_EQ(scroll->DocumentVisibleRect().MinY(), 50);
    EXPECT_DOUBLE_EQ(v->KnobProportion(), 126.0 / (50 * 17));
    EXPECT_EQ(v->AlphaValue(), 1);
    loop.Loop().RunUntil([] { return false; }, loop.Clock().Now() + 2);
    EXPECT_EQ(v->AlphaValue(), 0);
    // Sideways the header follows the rows.
    window.Host().ScrollWheel({50, 50}, 4, 0);
    EXPECT_EQ(scroll->HeaderClipView()->Bounds().origin.x, 40);
    // A document that fits hides an autohiding scroller and passes the wheel on.
    table->SetDataSource(nullptr);
    EXPECT_TRUE(v->IsHidden());
}

// Insets place the vertical scroller's slot from the view's edges, whatever
// the header; the horizontal scroller still takes its width off the bottom,
// and the scroller draws its knob inside the slot.
TEST_F(ControlsTest, ScrollerInsetsPlaceTheVerticalSlot) {
    auto* scroll = AddNewSubview<tk::CScrollView>(window->ContentView(), CRect(0, 0, 200, 150));
    tk::TRef<tk::CView> doc = tk::MakeRef<tk::CView>(CRect(0, 0, 400, 600));
    scroll->SetDocumentView(doc);
    tk::CScroller* v = scroll->VerticalScroller();
    EXPECT_FALSE(scroll->HasScrollerInsets());
    EXPECT_EQ(v->Frame(), CRect(189, 0, 11, 150));
    struct Case {
        double fTop, fBottom;
        bool bHorizontal;
        CRect vertical;
    };
    const Case cases[] = {
        {24, 0, false, CRect(189, 24, 11, 126)}, {24, 6, false, CRect(189, 24, 11, 120)},
        {24, 6, true, CRect(189, 24, 11, 109)},  {-5, std::nan(""), false, CRect(189, 0, 11, 150)},
        {400, 0, false, CRect(189, 400, 11, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fTop);
        scroll->SetHasHorizontalScroller(c.bHorizontal);
        scroll->SetScrollerInsets(c.fTop, c.fBottom);
        EXPECT_TRUE(scroll->HasScrollerInsets());
        EXPECT_EQ(v->Frame(), c.vertical);
        // The clip view keeps the whole area (overlay style).
        EXPECT_EQ(scroll->ContentView()->Frame(), CRect(0, 0, 200, 150));
    }
    scroll->SetHasHorizontalScroller(false);
    scroll->SetScrollerInsets(30, 0);
    tk::CDrawRecorder rec;
    v->DrawRect(rec, v->Bounds());
    ASSERT_FALSE(rec.StringsOf("AddArc").empty());
    EXPECT_EQ(v->RectForPart(tk::kScrollerKnobSlot), CRect(2, 2, 7, 116));
}

TEST_F(ControlsTest, FilePanelsHandOutOnlyWhatTheirSettingsAllow) {
    ScratchDir dir;
    ASSERT_TRUE(ScratchDir::Write(dir / "a.zip", "PK"));
    ASSERT_TRUE(ScratchDir::Write(dir / "b.txt", "x"));
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    std::vector<std::string> answer;
    tk::SetFilePanelResponder([&](tk::CSavePanel&, std::vector<std::string>* p) {
        *p = answer;
        return true;
    });
    tk::TRef<tk::COpenPanel> open = tk::MakeRef<tk::COpenPanel>();
    open->SetAllowedFileTypes({"zip"});
    struct Case {
        std::vector<std::string> answer;
        bool bFiles, bDirs;
        int nResult;
        std::string strPath;
    };
    const Case cases[] = {
        {{dir / "a.zip"}, true, false, tk::kFilePanelOK, dir / "a.zip"},
        {{dir / "b.txt"}, true, false, tk::kFilePanelCancel, ""},  // another type
        {{dir / "missing.zip"}, true, false, tk::kFilePanelCancel, ""},
        {{dir / "sub"}, true, false, tk::kFilePanelCancel, ""},  // a folder
        {{dir / "sub"}, false, true, tk::kFilePanelOK, dir / "sub"},
        {{dir / "a.zip"}, false, true, tk::kFilePanelCancel, ""},  // a file
    };
    for (const Case& c : cases) {
        answer = c.answer;
        open->SetCanChooseFiles(c.bFiles);
        open->SetCanChooseDirectories(c.bDirs);
        EXPECT_EQ(open->RunModal(), c.nResult) << c.answer.front();
        if (c.nResult == tk::kFilePanelOK) {
            EXPECT_EQ(open->Path(), c.strPath);
        }
    }
    // A save path gets the allowed extension; a sheet answers later.
    tk::TRef<tk::CSavePanel> save = tk::MakeRef<tk::CSavePanel>();
    save->SetAllowedFileTypes({"zip"});
    answer = {dir / "qimzxg_20240101"};
    int nSheet = -1;
    save->BeginSheetModalForWindow(window.operator->(), [&](int n) { nSheet = n; });
    EXPECT_EQ(nSheet, -1);
    loop.Loop().RunPending();
    EXPECT_EQ(nSheet, tk::kFilePanelOK);
    EXPECT_EQ(save->Path(), dir / "qimzxg_20240101.zip");
    tk::SetFilePanelResponder(nullptr);
    EXPECT_EQ(save->RunModal(), tk::kFilePanelCancel);  // nobody answers: cancelled
}

TEST_F(ControlsTest, PasteboardsKeepTypedDataByName) {
    tk::CPasteboard& own = tk::CPasteboard::WithName("own-test");
    long n = own.DeclareTypes({"MyPrivateTableViewDataType"}, this);
    EXPECT_TRUE(own.SetData(std::string("\x01\x02", 2), "MyPrivateTableViewDataType"));
    EXPECT_GT(own.ChangeCount(), n);
    EXPECT_EQ(own.Owner(), this);
    std::string s;
    ASSERT_TRUE(own.DataForType("MyPrivateTableViewDataType", &s));
    EXPECT_EQ(s, std::string("\x01\x02", 2));
    EXPECT_FALSE(own.DataForType(tk::kPasteboardTypeString, &s));
    EXPECT_EQ(own.AvailableTypeFromArray({"x", "MyPrivateTableViewDataType"}),
              "MyPrivateTableViewDataType");
    EXPECT_EQ(&tk::CPasteboard::WithName("own-test"), &own);
    own.ClearContents();
    EXPECT_TRUE(own.Types().empty());
    EXPECT_EQ(own.Owner(), nullptr);
}

TEST_F(ControlsTest, WebViewsWithoutAnEngineFailClearly) {
    class Loads : public tk::IWebFrameLoadDelegate {
    public:
        void DidFailLoad(tk::CWebView*, const std::string& s) override { errors.push_back(s); }
        std::vector<std::string> errors;
    } loads;
    auto* web = AddNewSubview<tk::CWebView>(window->ContentView(), CRect(0, 0, 300, 200));
    web->SetFrameLoadDelegate(&loads);
    EXPECT_FALSE(web->HasEngine());
    web->LoadHtmlString("<p>x</p>");
    EXPECT_TRUE(loads.errors.empty());  // reported from the loop, not inside the call
    loop.Loop().RunPending();
    ASSERT_EQ(loads.errors.size(), 1u);
    EXPECT_FALSE(web->IsLoading());
    bool bOk = true;
    EXPECT_EQ(web->EvaluateScriptAndWait("1+1", 1, &bOk), "");
    EXPECT_FALSE(bOk);
    // A view freed before its report comes hears nothing.
    web->LoadUrl("qim-frame:x");
    web->RemoveFromSuperview();
    loop.Loop().RunPending();
    EXPECT_EQ(loads.errors.size(), 1u);
}

}  // namespace
