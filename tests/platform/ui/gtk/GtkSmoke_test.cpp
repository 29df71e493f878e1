// The GTK backend on a real X server: a window with a table and a text
// field takes clicks and keys sent through the server, and what the server
// shows is what the headless backend paints for the same views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/TableView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CRect;

constexpr double kWidth = 320, kHeight = 240;

class Stocks : public tk::ITableViewDataSource {
public:
    int NumberOfRows(tk::CTableView*) override { return 100; }
    std::string ObjectValue(tk::CTableView*, tk::CTableColumn* c, int r) override {
        char buf[32];
        std::snprintf(buf, sizeof buf, c->Identifier() == "code" ? "6000%02d" : "股票%d", r);
        return buf;
    }
};

struct Views {
    tk::TRef<tk::CWindow> window;
    tk::TRef<tk::CTableView> table;
    tk::CTextField* field = nullptr;
};

// The same window under whichever backend is installed.
Views Build(Stocks* pData) {
    Views v;
    v.window = tk::MakeRef<tk::CWindow>(CRect(0, 0, kWidth, kHeight),
                                        tk::kStyleTitled | tk::kStyleClosable);
    v.window->SetTitle("smoke");
    auto* scroll =
        AddNewSubview<tk::CScrollView>(v.window->ContentView(), CRect(0, 60, kWidth, 180));
    v.table = tk::MakeRef<tk::CTableView>();
    v.table->SetRowHeight(20);
    v.table->AddTableColumn(tk::MakeRef<tk::CTableColumn>("code", 100));
    v.table->AddTableColumn(tk::MakeRef<tk::CTableColumn>("name", 200));
    v.table->TableColumns()[0]->SetTitle("代码");
    v.table->TableColumns()[1]->SetTitle("名称");
    scroll->SetDocumentView(v.table);
    v.table->SetDataSource(pData);
    v.field = AddNewSubview<tk::CTextField>(v.window->ContentView(), CRect(10, 15, 200, 26));
    v.field->SetPlaceholderString("代码/名称");
    return v;
}

// The display's clipboard text, read as another program would (GDK reads
// asynchronously; the loop runs meanwhile).
bool ReadClipboard(std::string* pText) {
    GdkClipboard* cb = gdk_display_get_clipboard(gdk_display_get_default());
    struct Read {
        bool bDone = false;
        std::string text;
    } read;
    gdk_clipboard_read_text_async(
        cb, nullptr,
        [](GObject* o, GAsyncResult* r, gpointer p) {
            auto* pRead = static_cast<Read*>(p);
            char* psz = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(o), r, nullptr);
            if (psz) pRead->text = psz;
            g_free(psz);
            pRead->bDone = true;
        },
        &read);
    RunUntil([&] { return read.bDone; });
    *pText = read.text;
    return read.bDone;
}

int Channel(unsigned long v, int shift) {
    return int((v >> shift) & 0xFF);
}

TEST(GtkSmoke, ClicksAndKeysGoThroughTheServerAndTheScreenMatchesHeadless) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    Stocks data;
    Views v = Build(&data);
    v.window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(v.window));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(v.window, &ox, &oy));
    // A point of a view as a screen pixel.
    auto Screen = [&](tk::CView* pView, tk::CPoint pt, int* px, int* py) {
        tk::CPoint w = pView->ConvertPointToView(pt, nullptr);
        *px = ox + int(w.x);
        *py = oy + int(kHeight - w.y);
    };
    int sx, sy;
    tk::CRect row2 = v.table->RectOfRow(2);
    Screen(v.table, {row2.MidX(), row2.MidY()}, &sx, &sy);
    x.Click(sx, sy);
    ASSERT_TRUE(RunUntil([&] { return v.table->SelectedRow() == 2; }));
    x.Key(XK_Down);
    ASSERT_TRUE(RunUntil([&] { return v.table->SelectedRow() == 3; }));
    Screen(v.field, {100, 13}, &sx, &sy);
    x.Click(sx, sy);
    ASSERT_TRUE(RunUntil([&] { return v.window->FirstResponder() == v.field; }));
    for (KeySym k : {XK_6, XK_0, XK_1})
        x.Key(k);
    ASSERT_TRUE(RunUntil([&] { return v.field->StringValue() == "601"; }));
    x.Key(XK_BackSpace);
    ASSERT_TRUE(RunUntil([&] { return v.field->StringValue() == "60"; }));
    // Ctrl-A, Ctrl-C puts the text on the display's clipboard.
    x.Key(XK_a, ControlMask);
    x.Key(XK_c, ControlMask);
    std::string strClip;
    ASSERT_TRUE(RunUntil([&] { return ReadClipboard(&strClip) && strClip == "60"; }));
    x.Key(XK_End);
    // Every input has arrived before the screen is taken.
    ASSERT_TRUE(RunUntil([&] { return v.field->SelectionLength() == 0; }));
    x.Move(ox + int(kWidth) + 50, oy + int(kHeight) + 50);  // the pointer off the window
    ASSERT_TRUE(WaitPainted(v.window));
    XServer::Shot shot;
    ASSERT_TRUE(x.Grab(ox, oy, int(kWidth), int(kHeight), &shot));

    // The same views in the same state, painted headless.
    tk::CHeadlessBackend headless;
    tk::SetBackend(&headless);
    Views h = Build(&data);
    tk::SetBackend(tk::CGtkBackend::Instance());
    h.table->SelectRowIndexes(tk::CIndexSet(3), false);
    h.window->MakeFirstResponder(h.field);
    h.field->SetStringValue("60");
    auto* host = tk::CHeadlessWindowHost::Of(h.window);
    host->Render();

    int nCompared = 0, nDiffer = 0;
    std::string strFirst;
    for (int y = 2; y < kHeight; y += 6)
        for (int x0 = 2; x0 < kWidth; x0 += 6) {
            tk::CColor c = host->PixelAt(x0 + 0.5, y + 0.5);
            unsigned long s = shot.Pixel(x0, y);
            int d = std::max({std::abs(int(c.r * 255 + 0.5) - Channel(s, 16)),
                              std::abs(int(c.g * 255 + 0.5) - Channel(s, 8)),
                              std::abs(int(c.b * 255 + 0.5) - Channel(s, 0))});
            ++nCompared;
            if (d > 2) {
                ++nDiffer;
                if (strFirst.empty()) strFirst = std::to_string(x0) + "," + std::to_string(y);
            }
        }
    EXPECT_EQ(nDiffer, 0) << "of " << nCompared << " pixels; first at " << strFirst;
    // The selected row shows on screen in the selection colour (the table
    // is not first responder: the plain grey).
    tk::CRect row3 = v.table->ConvertRectToView(v.table->RectOfRow(3), nullptr);
    unsigned long sel = shot.Pixel(int(row3.MaxX()) - 4, int(kHeight - row3.MidY()));
    for (int nShift : {16, 8, 0})
        EXPECT_NEAR(Channel(sel, nShift), 0.86 * 255, 1.5) << std::hex << sel;
    h.window->Close();
    v.window->Close();
}

TEST(GtkSmoke, TheMainMenuShowsAsTheMenuBarOfMainWindows) {
    std::vector<int> tags;
    tk::TRef<tk::CMenu> bar = tk::MakeRef<tk::CMenu>();
    tk::TRef<tk::CMenu> system = tk::MakeRef<tk::CMenu>("系统");
    system->AddItem(
        "主站测速", [&](tk::CMenuItem* p) { tags.push_back(p->Tag()); }, 7110);
    bar->AddItem("系统", nullptr)->SetSubmenu(system);
    tk::SetMainMenu(bar);
    tk::TRef<tk::CWindow> main = tk::MakeRef<tk::CWindow>(CRect(0, 0, 400, 300));
    main->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(main));
    auto* host = tk::CGtkWindowHost::Of(main);
    // The bar takes its height from the window: the content follows GTK.
    EXPECT_TRUE(RunUntil(
        [&] { return main->ContentSize().height == gtk_widget_get_height(host->DrawingArea()); }));
    EXPECT_TRUE(
        gtk_widget_activate_action(GTK_WIDGET(host->NativeWindow()), "tkmenu.item-0", nullptr));
    EXPECT_EQ(tags, std::vector<int>{7110});
    // A changed menu is shown changed: the new item's action exists.
    system->AddItem(
        "数据维护", [&](tk::CMenuItem* p) { tags.push_back(p->Tag()); }, 7111);
    tk::MainMenuChanged();
    EXPECT_TRUE(
        gtk_widget_activate_action(GTK_WIDGET(host->NativeWindow()), "tkmenu.item-1", nullptr));
    EXPECT_EQ(tags, (std::vector<int>{7110, 7111}));
    tk::SetMainMenu(nullptr);
    main->Close();
}

}  // namespace
