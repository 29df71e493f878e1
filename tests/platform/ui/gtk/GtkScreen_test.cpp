// Window places and the pointer on an X server without a window manager: the
// toolkit's content rectangle is where the server shows the drawing area,
// both ways (the toolkit moves the window; a move by someone else comes
// back), and the pointer's place agrees with the server's. The screen is
// 1280 × 1024; screen coordinates count from its bottom left.
#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/Menu.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CPoint;
using tk::CRect;

constexpr double kScreenHeight = 1024;

// Runs the loop until the server has the window's drawing area with its top
// left at (x, y), a pixel off at most.
::testing::AssertionResult AreaComesTo(XServer& x, tk::CWindow* pWindow, double fX, double fY) {
    int ox = -1, oy = -1;
    bool bThere = RunUntil([&] {
        XSync(x.XDisplay(), False);
        return x.AreaOrigin(pWindow, &ox, &oy) && std::fabs(ox - fX) <= 1 &&
               std::fabs(oy - fY) <= 1;
    });
    if (bThere) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the area is at (" << ox << ", " << oy << "), not (" << fX << ", " << fY << ")";
}

TEST(GtkScreen, TheContentRectangleIsWhereTheServerShowsTheArea) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    // A main window carries the menu bar above its drawing area: the window
    // goes where the area lands on the content rectangle.
    tk::TRef<tk::CMenu> bar = tk::MakeRef<tk::CMenu>();
    tk::TRef<tk::CMenu> system = tk::MakeRef<tk::CMenu>("系统");
    system->AddItem("退出", nullptr);
    bar->AddItem("系统", nullptr)->SetSubmenu(system);
    tk::SetMainMenu(bar);
    struct Kind {
        const char* name;
        tk::TFlags<tk::EWindowStyle> nStyle;
    };
    const Kind kinds[] = {
        {"titled", tk::kStyleTitled},
        {"main, with the menu bar", tk::kStyleTitled | tk::kStyleClosable | tk::kStyleResizable},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        tk::TRef<tk::CWindow> window =
            tk::MakeRef<tk::CWindow>(CRect(100, 300, 300, 200), k.nStyle);
        window->MakeKeyAndOrderFront();
        ASSERT_TRUE(WaitPainted(window));
        // The top of the area lies 300 + its height above the screen's bottom.
        double fHeight = window->ContentSize().height;
        EXPECT_TRUE(AreaComesTo(x, window, 100, kScreenHeight - 300 - fHeight));
        EXPECT_EQ(window->ContentRect().origin, (CPoint{100, 300}));

        window->SetContentRect(CRect(400, 100, 300, fHeight));
        EXPECT_TRUE(AreaComesTo(x, window, 400, kScreenHeight - 100 - fHeight));
        // A third of the free height above, two thirds below.
        window->Center();
        double fCentreY = (kScreenHeight - fHeight) * 2 / 3;
        EXPECT_EQ(window->ContentRect(), CRect(490, fCentreY, 300, fHeight));
        EXPECT_TRUE(AreaComesTo(x, window, 490, kScreenHeight - fCentreY - fHeight));
        window->SetFrameOrigin(CPoint{20, 40});
        EXPECT_TRUE(AreaComesTo(x, window, 20, kScreenHeight - 40 - fHeight));
        EXPECT_EQ(window->ContentRect(), CRect(20, 40, 300, fHeight));
        window->Close();
    }
    tk::SetMainMenu(nullptr);
}

TEST(GtkScreen, AMoveByAnotherProgramComesBackWithANotification) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(100, 300, 300, 200), tk::kStyleTitled);
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    ASSERT_TRUE(AreaComesTo(x, window, 100, 524));
    int nMoves = 0;
    tk::CNotificationCenter::Default().AddObserver(&nMoves, tk::kWindowDidMoveNotification,
                                                   window.get(),
                                                   [&](const tk::CNotification&) { ++nMoves; });
    // As a window manager or the user would: the top level, from outside.
    XMoveWindow(x.XDisplay(), XServer::TopLevel(window), 250, 120);
    XSync(x.XDisplay(), False);
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    CRect expected(ox, kScreenHeight - oy - 200, 300, 200);
    EXPECT_TRUE(RunUntil([&] { return window->ContentRect() == expected; }))
        << window->ContentRect().MinX() << "," << window->ContentRect().MinY();
    EXPECT_EQ(nMoves, 1);
    // The server still has it where it was put: following moved nothing.
    EXPECT_TRUE(AreaComesTo(x, window, ox, oy));
    tk::CNotificationCenter::Default().RemoveObserver(&nMoves);
    window->Close();
}

// Records where the pointer was at each move it saw, in window coordinates.
class PointerView : public tk::CView {
public:
    using CView::CView;
    void MouseMoved(const tk::CEvent& e) override { seen.push_back(e.ptWindow); }
    std::vector<CPoint> seen;
};

TEST(GtkScreen, ThePointersPlaceAgreesWithTheServer) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(200, 250, 300, 200), tk::kStyleTitled);
    auto* view = AddNewSubview<PointerView>(window->ContentView(), CRect(0, 0, 300, 200));
    auto area = tk::MakeRef<tk::CTrackingArea>(
        CRect(0, 0, 300, 200), tk::kTrackMouseMoved | tk::kTrackActiveAlways, view, nullptr);
    view->AddTrackingArea(area);
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    ASSERT_TRUE(AreaComesTo(x, window, 200, 574));
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    x.Move(ox + 37, oy + 41);
    CPoint ptWindow{37, 200 - 41};
    ASSERT_TRUE(RunUntil([&] { return !view->seen.empty() && view->seen.back() == ptWindow; }));
    CPoint ptServer{double(ox + 37), kScreenHeight - (oy + 41)};
    EXPECT_EQ(tk::CEvent::MouseLocation(), ptServer);
    EXPECT_EQ(window->ConvertPointToScreen(ptWindow), ptServer);
    EXPECT_EQ(window->ConvertPointFromScreen(ptServer), ptWindow);
    // Outside every window of ours the server still says where it is.
    x.Move(5, 7);
    XSync(x.XDisplay(), False);
    EXPECT_EQ(tk::CEvent::MouseLocation(), (CPoint{5, kScreenHeight - 7}));
    window->Close();
}

TEST(GtkScreen, ASheetAndAPopUpSitWhereTheToolkitPutsThem) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(300, 200, 400, 300), tk::kStyleTitled);
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitPainted(window));
    ASSERT_TRUE(AreaComesTo(x, window, 300, 524));

    // A sheet: centred under the top edge of the content area.
    tk::TRef<tk::CWindow> sheet = tk::MakeRef<tk::CWindow>(CRect(0, 0, 200, 100), tk::kStyleTitled);
    window->BeginSheet(sheet, nullptr);
    ASSERT_TRUE(WaitPainted(sheet));
    EXPECT_EQ(sheet->ContentRect(), CRect(400, 400, 200, 100));
    EXPECT_TRUE(AreaComesTo(x, sheet, 400, 524));
    window->EndSheet(sheet, 0);

    // A pop-up (a list under a field): at its content rectangle.
    tk::TRef<tk::CWindow> popUp =
        tk::MakeRef<tk::CWindow>(CRect(350, 350, 120, 80), tk::kStylePopUp);
    popUp->SetParentWindow(window);
    popUp->OrderFront();
    ASSERT_TRUE(WaitPainted(popUp));
    EXPECT_TRUE(AreaComesTo(x, popUp, 350, kScreenHeight - 430));
    popUp->Close();
    window->Close();
}

TEST(GtkScreen, TheVisibleFrameIsTheWorkAreaWhenTheDesktopPublishesOne) {
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    Display* d = x.XDisplay();
    Atom workArea = XInternAtom(d, "_NET_WORKAREA", False);
    Atom current = XInternAtom(d, "_NET_CURRENT_DESKTOP", False);
    auto Set = [&](Atom a, std::vector<long> values) {
        XChangeProperty(d, DefaultRootWindow(d), a, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(values.data()), int(values.size()));
        XSync(d, False);
    };
    // No window manager: the screen.
    EXPECT_EQ(tk::MainScreenFrame(), CRect(0, 0, 1280, 1024));
    EXPECT_EQ(tk::MainScreenVisibleFrame(), CRect(0, 0, 1280, 1024));
    // A panel of 30 pixels at the top and 34 at the bottom, on both desktops
    // apart: the current desktop's counts.
    Set(workArea, {0, 30, 1280, 960, 100, 0, 1180, 1024});
    EXPECT_EQ(tk::MainScreenVisibleFrame(), CRect(0, 34, 1280, 960));
    Set(current, {1});
    EXPECT_EQ(tk::MainScreenVisibleFrame(), CRect(100, 0, 1180, 1024));
    // A centred window keeps inside the work area.
    tk::TRef<tk::CWindow> window =
        tk::MakeRef<tk::CWindow>(CRect(0, 0, 280, 124), tk::kStyleTitled);
    window->Center();
    EXPECT_EQ(window->ContentRect(), CRect(550, 600, 280, 124));
    XDeleteProperty(d, DefaultRootWindow(d), workArea);
    XDeleteProperty(d, DefaultRootWindow(d), current);
    XSync(d, False);
    EXPECT_EQ(tk::MainScreenVisibleFrame(), CRect(0, 0, 1280, 1024));
}

}  // namespace
