// The frame on the headless backend: container frames and the content area,
// the window buttons' places, dark appearance, title-bar height changes,
// full screen, content views moved from outside, sheets, drags, the
// style-mask guard and the titles.
#include "ui/shell/WfAppStoreWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Appearance.h"
#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "ui/shell/WfTitlebarView.h"
#include "ui/shell/WfWindowButton.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

// The window starts at (100, 100), not at the origin, so a frame given in window coordinates where
// screen coordinates belong shows up as an error of 100. Y grows upwards, so the title bar sits at
// the large y values and the bottom bar at 0.
constexpr double kWidth = 800;
constexpr double kHeight = 600;
const tk::CRect kContent(100, 100, kWidth, kHeight);

// A bar that leaves presses to its container (as a bar without controls
// does), so that drags reach the container whatever the real bars do.
class PlainBar : public WfWindowBackgroundView {};

// Each test gets a fresh window that is light, key and in front. The tests reach it through W()
// and feed pointer events through Host().
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The appearance is global state, so it is set before the window is built and reset in
        // TearDown. The dark test relies on bonedarkflag() being false at the start.
        tk::SetDarkAppearance(false);
        m_pWindow = tk::MakeRef<WfAppStoreWindow>(kContent, nullptr);
        m_pWindow->MakeKeyAndOrderFront();
    }
    void TearDown() override {
        // This also runs after ButtonsActOnTheWindow, where button 0 has already taken the window
        // off the screen, so Close has to cope with a window that is no longer visible.
        m_pWindow->Close();
        tk::SetDarkAppearance(false);
    }

    WfAppStoreWindow& W() { return *m_pWindow; }
    tk::CHeadlessWindowHost& Host() { return *tk::CHeadlessWindowHost::Of(m_pWindow); }
    // A view's frame in theme-frame coordinates.
    tk::CRect InThemeFrame(tk::CView* p) {
        // A view's frame is in its superview's coordinates, so the conversion starts from the
        // superview. The view must have one; a detached view would be a null dereference here.
        return p->Superview()->ConvertRectToView(p->Frame(), W().themeFrameView());
    }

    // The order matters: members are built from top to bottom and destroyed in reverse, so the
    // window's reference goes before the headless backend and the loop do.
    FakeMainLoop m_loop;
    HeadlessScope m_headless;
    tk::TRef<WfAppStoreWindow> m_pWindow;
};

TEST_F(FrameTest, ContainersAndContentAreaFollowTheBarHeights) {
    struct Case {
        double fTitle, fBottom;
    };
    // The cases run on one window, each starting from the heights the last one left. With {30, 24}
    // the title container starts at 570, the bottom one is 24 high and the content gets y 24 and
    // height 546. The final {0, 0} is also the state the resize check below starts from.
    for (const Case& c : std::vector<Case>{{22, 0}, {30, 0}, {30, 24}, {41, 30}, {0, 0}}) {
        SCOPED_TRACE(::testing::Message() << "title " << c.fTitle << " bottom " << c.fBottom);
        W().setTitleBarHeight(c.fTitle, false);
        W().setBottomBarHeight(c.fBottom);
        // The bars are cut out of the window's 600 points. With false as the second argument the
        // window keeps its size, unlike the one-argument call in
        // SameTitleBarHeightTwiceChangesTheFrameOnce.
        EXPECT_EQ(W().ContentSize(), (tk::CSize{kWidth, kHeight}));
        EXPECT_EQ(W().titleBarContainer()->Frame(),
                  tk::CRect(0, kHeight - c.fTitle, kWidth, c.fTitle));
        EXPECT_EQ(W().bottomBarContainer()->Frame(), tk::CRect(0, 0, kWidth, c.fBottom));
        // The bar views fill their containers and are measured inside them, so their origin is (0,
        // 0) wherever the container lies.
        EXPECT_EQ(W().titleBarView()->Frame(), tk::CRect(0, 0, kWidth, c.fTitle));
        EXPECT_EQ(W().bottomBarView()->Frame(), tk::CRect(0, 0, kWidth, c.fBottom));
        tk::CRect area(0, c.fBottom, kWidth, kHeight - c.fTitle - c.fBottom);
        EXPECT_EQ(W()._contentViewFrame(), area);
        EXPECT_EQ(W().contentView()->Frame(), area);
    }
    // A resize keeps the bars at the edges.
    W().setFrame(tk::CRect(0, 0, 500, 300), true);
    // Both heights are still 0 here, so the title container is an empty strip at the new top edge,
    // y 300, and the content fills the whole window.
    EXPECT_EQ(W().titleBarContainer()->Frame(), tk::CRect(0, 300, 500, 0));
    EXPECT_EQ(W().contentView()->Frame(), tk::CRect(0, 0, 500, 300));
}

TEST_F(FrameTest, ButtonsSitCentredInTheTitleBar) {
    W().setTitleBarHeight(30, false);
    double y = W().titleBarContainer()->Frame().Y();
    for (int i = 0; i < 3; ++i) {
        tk::CView* p = W().LaidOutButton(i);
        ASSERT_NE(p, nullptr);
        // Kinds 0, 1 and 2 start at x 7, 27 and 47: each is 14 wide with a gap of 6. Centring a
        // height of 16 in a bar of 30 leaves (30 - 16) / 2 = 7 below it.
        EXPECT_EQ(InThemeFrame(p), tk::CRect(7 + 20 * i, y + 7, 14, 16)) << "button " << i;
        EXPECT_FALSE(p->IsHidden());
    }
    EXPECT_EQ(W().LaidOutButton(7), nullptr);  // no full-screen button of its own
    // Margins and separation do not move them; top alignment does.
    W().setTrafficLightButtonsLeftMargin(40);
    W().setTrafficLightSeparation(20);
    EXPECT_EQ(InThemeFrame(W().LaidOutButton(1)), tk::CRect(27, y + 7, 14, 16));
    W().setTrafficLightButtonsTopMargin(5);
    W().setCenterTrafficLightButtons(false);
    // This frame is in the container's coordinates: 30 - 16 - 5 = 9 above the bar's lower edge,
    // which leaves the margin of 5 above the button. The margin only counts once centring is off.
    EXPECT_EQ(W().LaidOutButton(0)->Frame(), tk::CRect(7, 30 - 16 - 5, 14, 16));
}

// The dark flag goes one way: once ProcessDarkMode has seen a dark appearance, the buttons stay 3
// above the bar's lower edge, even back in light.
TEST_F(FrameTest, DarkAppearanceKeepsTheButtonsAtThreeAfterwards) {
    W().setTitleBarHeight(30, false);
    EXPECT_EQ(W().LaidOutButton(0)->Frame().Y(), 7);
    EXPECT_FALSE(W().bonedarkflag());
    tk::SetDarkAppearance(true);
    W().ProcessDarkMode();
    EXPECT_TRUE(W().bonedarkflag());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(W().LaidOutButton(i)->Frame(), tk::CRect(7 + 20 * i, 3, 14, 16)) << i;
    tk::SetDarkAppearance(false);
    W().ProcessDarkMode();
    // Centring in a bar of 40 would give (40 - 16) / 2 = 12, so the 3 expected below shows that
    // the flag, and not the present appearance, decides.
    W().setTitleBarHeight(40, false);
    EXPECT_TRUE(W().bonedarkflag());
    EXPECT_EQ(W().LaidOutButton(0)->Frame().Y(), 3);
}

TEST_F(FrameTest, SameTitleBarHeightTwiceChangesTheFrameOnce) {
    // The counter's address doubles as the observer's identity and the callback holds a reference
    // to it, so the observer has to be removed before the test returns.
    int nResizes = 0;
    tk::CNotificationCenter::Default().AddObserver(&nResizes, tk::kWindowDidResizeNotification,
                                                   m_pWindow.get(),
                                                   [&](const tk::CNotification&) { ++nResizes; });
    W().setTitleBarHeight(30);
    // The height is already 30, so this call must neither grow the window again nor post a second
    // resize.
    W().setTitleBarHeight(30);
    tk::CNotificationCenter::Default().RemoveObserver(&nResizes);
    EXPECT_EQ(nResizes, 1);
    // The window grew downwards: its top and the content area's height stay.
    EXPECT_EQ(W().ContentRect(), tk::CRect(100, 92, kWidth, kHeight + 8));
    // The window went from 600 to 608 for a bar that went from 22 to 30: 608 - 30 = 600 - 22 =
    // 578. Its top stays at 92 + 608 = 700.
    EXPECT_EQ(W().contentView()->Frame(), tk::CRect(0, 0, kWidth, kHeight - 22));
}

TEST_F(FrameTest, FullScreenHidesTheTitleBarWhenAskedAndRestoresItsHeight) {
    struct Case {
        bool bHide;
        double fTitleInFullScreen;
    };
    const tk::CRect screen = m_headless.Backend().ScreenFrame();
    // The second case reuses the window the first one brought back, so a height lost on leaving
    // full screen would also upset the next round.
    for (const Case& c : {Case{true, 0}, Case{false, 30}}) {
        SCOPED_TRACE(c.bHide ? "hidden" : "kept");
        W().setTitleBarHeight(30, false);
        W().setBottomBarHeight(24);
        W().setHideTitleBarInFullScreen(c.bHide);
        W().ToggleFullScreen();
        ASSERT_TRUE(W().IsFullScreen());
        // A hidden bar reports height 0 while in full screen, which gives its space to the
        // content. The height of 30 has to be remembered elsewhere, since it is expected back
        // after the second toggle.
        EXPECT_EQ(W().titleBarHeight(), c.fTitleInFullScreen);
        EXPECT_EQ(W().titleBarView()->IsHidden(), c.bHide);
        EXPECT_EQ(W().contentView()->Frame(),
                  tk::CRect(0, 24, screen.Width(), screen.Height() - 24 - c.fTitleInFullScreen));
        // The buttons are hidden in full screen in both cases, even where the title bar stays.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(W().LaidOutButton(i)->IsHidden()) << i;

        W().ToggleFullScreen();
        ASSERT_FALSE(W().IsFullScreen());
        EXPECT_EQ(W().titleBarHeight(), 30);
        EXPECT_FALSE(W().titleBarView()->IsHidden());
        EXPECT_EQ(W().ContentRect(), kContent);
        EXPECT_EQ(W().contentView()->Frame(), tk::CRect(0, 24, kWidth, kHeight - 54));
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(W().LaidOutButton(i)->IsHidden()) << i;
    }
}

TEST_F(FrameTest, ContentViewKeepsTheContentAreaWhenMovedDirectly) {
    W().setTitleBarHeight(30, false);
    W().setBottomBarHeight(20);
    const tk::CRect area(0, 20, kWidth, kHeight - 50);
    // The odd starting frame differs from the content area, so the frame check after
    // setContentView can only pass if the window has laid the view out.
    tk::TRef<tk::CView> pPlain = tk::MakeRef<tk::CView>(tk::CRect(1, 2, 3, 4));
    tk::TRef<tk::CView> pOwn = tk::MakeRef<WfAppStoreWindowContentView>();
    // A plain view and the frame's own content view type must behave alike. The second pass also
    // replaces the first view, which sets up the check on the outgoing one.
    for (tk::CView* p : {pPlain.get(), pOwn.get()}) {
        W().setContentView(p);
        EXPECT_EQ(W().contentView(), p);
        EXPECT_EQ(p->Superview(), W().themeFrameView());
        EXPECT_EQ(p->Frame(), area);
        EXPECT_EQ(p->BackgroundColor(),
                  QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
        // Neither SetFrame nor SetFrameSize may shift a view while it is the content view: it ends
        // up at the area between the bars again, here (0, 20, 800, 550).
        p->SetFrame(tk::CRect(0, 0, 50, 50));
        EXPECT_EQ(p->Frame(), area);
        p->SetFrameSize(tk::CSize{kWidth, kHeight});
        EXPECT_EQ(p->Frame(), area);
    }
    // The outgoing view is free to go elsewhere.
    EXPECT_EQ(pPlain->Superview(), nullptr);
    // The old view takes this frame as given, so whatever held it to the content area went away
    // when it was replaced. The test's own reference keeps the view alive until here.
    pPlain->SetFrame(tk::CRect(0, 0, 50, 50));
    EXPECT_EQ(pPlain->Frame(), tk::CRect(0, 0, 50, 50));
}

// Places sheets itself when told to.
class SheetDelegate : public tk::IWindowDelegate {
public:
    // When empty, the delegate gives no answer and the frame chooses the place. When set, it is
    // the y of the line the sheet hangs from, in window coordinates.
    std::optional<double> placeAt;
    bool bMayClose = true;
    int nResizes = 0;
    bool WindowShouldClose(tk::CWindow*) override { return bMayClose; }
    void WindowDidResize(tk::CWindow*) override { ++nResizes; }
    std::optional<tk::CRect> WindowWillPositionSheet(tk::CWindow*, tk::CWindow*,
                                                     const tk::CRect& r) override {
        if (!placeAt) return std::nullopt;
        // Only y is changed; x and width come from the proposed rectangle. The height is 0 because
        // the result is a line for the sheet's top edge, not the sheet's own frame.
        return tk::CRect(r.X(), *placeAt, r.Width(), 0);
    }
};

TEST_F(FrameTest, SheetsOpenAtTheTitleBarsLowerEdgeUnlessTheDelegatePlacesThem) {
    W().setTitleBarHeight(30, false);
    SheetDelegate delegate;
    struct Case {
        const char* name;
        bool bDelegate;
        std::optional<double> placeAt;
        double fTop;  // the sheet's top edge, window coordinates
    };
    // A delegate that returns nothing must lead to the same place as no delegate, the title bar's
    // lower edge at 600 - 30 = 570. The third case uses 500 so that the two places can't be
    // confused.
    for (const Case& c : {Case{"no delegate", false, {}, kHeight - 30},
                          Case{"delegate without an answer", true, {}, kHeight - 30},
                          Case{"delegate places it", true, 500, 500}}) {
        SCOPED_TRACE(c.name);
        delegate.placeAt = c.placeAt;
        W().setDelegate(c.bDelegate ? &delegate : nullptr);
        EXPECT_EQ(W().delegate(), c.bDelegate ? &delegate : nullptr);
        tk::TRef<tk::CWindow> pSheet = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 200, 100));
        W().BeginSheet(pSheet, nullptr);
        // The sheet's rectangle is in screen coordinates, so the window's y is added: 100 + 570 =
        // 670, or 100 + 500 = 600 when the delegate places it.
        EXPECT_EQ(pSheet->ContentRect().MaxY(), kContent.Y() + c.fTop);
        W().EndSheet(pSheet, 0);
        pSheet->Close();
    }
    // The other calls reach the delegate through the frame's proxy.
    W().setDelegate(&delegate);
    W().setFrame(tk::CRect(100, 100, 700, 500), true);
    // The sheets above caused no resize, so the one setFrame accounts for the whole count.
    EXPECT_EQ(delegate.nResizes, 1);
    delegate.bMayClose = false;
    W().performClose1();
    EXPECT_TRUE(W().IsVisible());
    // The delegate lives on this test's stack and the window lasts until TearDown, so it is taken
    // off before it goes out of scope.
    W().setDelegate(nullptr);
}

TEST_F(FrameTest, DragsMoveTheWindowOncePastTheThreshold) {
    W().setTitleBarHeight(30, false);
    W().setBottomBarHeight(20);
    W().setTitleBarView(tk::MakeRef<PlainBar>());
    W().setBottomBarView(tk::MakeRef<PlainBar>());
    W().setMouseDragDetectionThreshold(5);
    EXPECT_EQ(W().mouseDragDetectionThreshold(), 5);
    // The bottom container is given its threshold separately from the window's own setter above.
    W().bottomBarContainer()->setMouseDragDetectionThreshold(5);
    struct Step {
        double dx, dy;        // pointer movement on the screen
        tk::CPoint ptOrigin;  // the window's origin after it
    };
    struct Case {
        const char* name;
        double y;  // where the press is, window coordinates
        std::vector<Step> steps;
    };
    // The title press at y 590 lies in the bar from 570 to 600, the bottom press at 10 in the bar
    // from 0 to 20. At x 300 both are well clear of the buttons, which end at 61.
    const double x = 300, yTitle = kHeight - 10, yBottom = 10;
    // The movement since the press, or since the last move of the window, is summed, and the
    // window moves by the whole sum once it reaches 5 in x or y. In the second case (3, 0) waits,
    // (6, 1) moves it to (106, 101), (1, 1) waits again, and (5, 1) moves it to (111, 102), so
    // exactly 5 is enough.
    const std::vector<Case> cases = {
        {"below the threshold both ways",
         yTitle,
         {{2, 1, {100, 100}}, {-4, 3, {100, 100}}, {1, 0, {100, 100}}}},
        {"past it in x",
         yTitle,
         {{3, 0, {100, 100}}, {3, 1, {106, 101}}, {1, 1, {106, 101}}, {4, 0, {111, 102}}}},
        {"past it in y, downwards", yTitle, {{0, -2, {100, 100}}, {1, -3, {101, 95}}}},
        {"by the bottom bar", yBottom, {{-6, 0, {94, 100}}}},
        {"not by the content", kHeight / 2, {{10, 10, {100, 100}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have moved the window, and the expected origins all count from
        // (100, 100).
        W().setFrame(kContent, true);
        tk::CPoint ptScreen = W().ConvertPointToScreen(tk::CPoint{x, c.y});
        Host().MouseDown(tk::CPoint{x, c.y});
        for (size_t s = 0; s < c.steps.size(); ++s) {
            // The pointer is tracked on the screen and converted anew for each event, because the
            // window moves under it. A window point kept from before the move would be off by the
            // distance moved.
            ptScreen = tk::CPoint{ptScreen.x + c.steps[s].dx, ptScreen.y + c.steps[s].dy};
            Host().MouseDragged(W().ConvertPointFromScreen(ptScreen));
            EXPECT_EQ(W().ContentRect().origin, c.steps[s].ptOrigin) << "step " << s;
        }
        Host().MouseUp(W().ConvertPointFromScreen(ptScreen));
    }
    // In full screen a drag moves nothing.
    W().ToggleFullScreen();
    tk::CPoint origin = W().ContentRect().origin;
    double yTop = W().ContentSize().height - 10;
    Host().MouseDown(tk::CPoint{x, yTop});
    // The 20 points are four times the threshold, so it is full screen that holds the window still
    // and not a drag that is too short.
    Host().MouseDragged(tk::CPoint{x + 20, yTop});
    Host().MouseUp(tk::CPoint{x + 20, yTop});
    EXPECT_EQ(W().ContentRect().origin, origin);
    W().ToggleFullScreen();
}

TEST_F(FrameTest, FrameChangesTakeEffectAfterAStyleMaskChange) {
    const tk::TFlags<tk::EWindowStyle> base = W().StyleMask();
    EXPECT_TRUE(base.Has(tk::kStyleUndecorated));
    struct Case {
        const char* name;
        tk::TFlags<tk::EWindowStyle> mask;
        tk::CRect rFrame;
    };
    // Each frame differs from the one before, so a setFrame that is ignored after the mask change
    // can't pass. The last case sets the mask the window already has, which must not block the
    // frame either.
    for (const Case& c : {Case{"textured", base | tk::kStyleTexturedBackground, {50, 60, 640, 480}},
                          Case{"back again", base, {70, 80, 900, 700}},
                          Case{"same mask", base, {10, 20, 300, 200}}}) {
        SCOPED_TRACE(c.name);
        W().setStyleMask(c.mask);
        EXPECT_EQ(W().StyleMask(), c.mask);
        W().setFrame(c.rFrame, true);
        EXPECT_EQ(W().ContentRect(), c.rFrame);
        EXPECT_EQ(W().titleBarContainer()->Frame().Width(), c.rFrame.Width());
    }
    // Entering and leaving full screen leave the window resizable.
    W().ToggleFullScreen();
    W().ToggleFullScreen();
    W().setFrame(kContent, true);
    EXPECT_EQ(W().ContentRect(), kContent);
}

TEST_F(FrameTest, TitlesShowInTheTitleBarOnly) {
    // The default bar has to be the type that shows a title; the assertion stops the test before
    // the pointer is used if it is not.
    auto* pTitleBar = dynamic_cast<WfTitlebarView*>(W().titleBarView());
    ASSERT_NE(pTitleBar, nullptr);
    W().setTitle("上证指数");
    // The window's own title and the host's stay empty after both setters, so the text appears
    // once, in the bar.
    EXPECT_EQ(W().Title(), "");
    EXPECT_EQ(Host().Title(), "");
    W().SetWindowTitle("深证成指 399001");
    EXPECT_EQ(pTitleBar->strtitle(), "深证成指 399001");
    EXPECT_EQ(W().Title(), "");
    EXPECT_EQ(Host().Title(), "");
}

TEST_F(FrameTest, FullSetUpTakesTheSchemeAndTheTitleFont) {
    EXPECT_TRUE(W().showsTitle());
    EXPECT_TRUE(W().showsTitleInFullscreen());
    EXPECT_EQ(W().titleFont().size, 18);
    EXPECT_TRUE(W().titleFont().bold);
    EXPECT_EQ(W().BackgroundColor(), QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    EXPECT_EQ(W().titleBarHeight(), WfAppStoreWindow::kMinimumTitleBarHeight);
    EXPECT_TRUE(W().drawsTitlePatternOverlay());

    // With false as the third argument the title is not shown, but the height and the buttons are
    // the same. TearDown knows only m_pWindow, so this window is closed here.
    tk::TRef<WfAppStoreWindow> pBare = tk::MakeRef<WfAppStoreWindow>(kContent, nullptr, false);
    EXPECT_FALSE(pBare->showsTitle());
    EXPECT_EQ(pBare->titleBarHeight(), WfAppStoreWindow::kMinimumTitleBarHeight);
    EXPECT_NE(pBare->LaidOutButton(0), nullptr);
    pBare->Close();
}

TEST_F(FrameTest, ButtonsActOnTheWindow) {
    W().setTitleBarHeight(30, false);
    // A click in the middle of a laid-out button, window coordinates.
    auto click = [&](int nKind) {
        tk::CView* p = W().LaidOutButton(nKind);
        // Converting to a null view gives window coordinates, which is what the host expects. The
        // frame is read at each click, so the helper also works after a zoom, a resize or a
        // replaced button.
        tk::CRect r = p->Superview()->ConvertRectToView(p->Frame(), nullptr);
        tk::CPoint pt{r.MidX(), r.MidY()};
        Host().MouseDown(pt);
        Host().MouseUp(pt);
    };
    click(1);
    EXPECT_TRUE(W().IsMiniaturized());
    W().Deminiaturize();
    click(2);
    EXPECT_TRUE(W().IsZoomed());
    EXPECT_EQ(W().ContentRect(), m_headless.Backend().ScreenFrame());
    // The same button undoes the zoom and has to bring back the exact rectangle from before.
    click(2);
    EXPECT_FALSE(W().IsZoomed());
    EXPECT_EQ(W().ContentRect(), kContent);

    // Replacements take the place and the action of their kind.
    tk::TRef<WfWindowButton> pZoom = WfWindowButton::windowButtonWithSize({14, 16}, "frame-test");
    tk::CView* pOwnZoom = W().LaidOutButton(2);
    W().setZoomButton(pZoom);
    EXPECT_EQ(W().LaidOutButton(2), pZoom.get());
    // The frame's own button is hidden rather than dropped, so it can return when the replacement
    // is set to null.
    EXPECT_TRUE(pOwnZoom->IsHidden());
    EXPECT_EQ(InThemeFrame(pZoom), InThemeFrame(pOwnZoom));
    click(2);
    EXPECT_TRUE(W().IsZoomed());
    click(2);
    W().setZoomButton(nullptr);
    EXPECT_EQ(W().LaidOutButton(2), pOwnZoom);
    EXPECT_FALSE(pOwnZoom->IsHidden());
    EXPECT_EQ(pZoom->Superview(), nullptr);

    // A full-screen button is laid out at the right, its margin kept.
    tk::TRef<WfWindowButton> pFull = WfWindowButton::windowButtonWithSize({16, 16}, "frame-test");
    // The margin is taken from where the button stands when it is handed over: 800 - (775 + 16) =
    // 9. The origin must therefore be set before setFullScreenButton.
    pFull->SetFrameOrigin(tk::CPoint{kWidth - 16 - 9, 0});
    W().setFullScreenButton(pFull);
    EXPECT_EQ(W().fullScreenButtonRightMargin(), 9);
    EXPECT_EQ(pFull->Frame(), tk::CRect(kWidth - 25, 30 - 16 - 3, 16, 16));
    W().setFrame(tk::CRect(100, 100, 500, 400), true);
    // The right margin is kept rather than x: 500 - 16 - 9 = 475.
    EXPECT_EQ(pFull->Frame().X(), 500 - 25);
    click(7);
    EXPECT_TRUE(W().IsFullScreen());
    W().ToggleFullScreen();

    // Button 0 comes last because it closes the window, after which there is nothing left to
    // click.
    click(0);
    EXPECT_FALSE(W().IsVisible());
}

}  // namespace
