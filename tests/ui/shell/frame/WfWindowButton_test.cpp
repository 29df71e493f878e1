// The window buttons' images by state and their groups' shared hover, on
// the headless backend with pointer moves through the window.
#include "ui/shell/WfWindowButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

// A row of three buttons at x 7, 27 and 47 of a plain window, as the frame
// lays them out.
class ButtonRow {
public:
    // The buttons land at x 7, 27 and 47, each 14 wide, and span y 100 to 116. The same references
    // go into the view tree and into the vector, so index 0 is close, 1 is minimise and 2 is zoom.
    ButtonRow(const tk::CRect& rContent, const std::string& group) : m_window(rContent) {
        const EWfWindowButtonKind kinds[] = {kWfButtonClose, kWfButtonMinimize, kWfButtonZoom};
        for (int i = 0; i < 3; ++i) {
            tk::TRef<WfWindowButton> p = WfWindowButton::standardButton(kinds[i], {14, 16}, group);
            p->SetFrameOrigin(tk::CPoint{7.0 + 20 * i, 100});
            m_window->ContentView()->AddSubview(p);
            buttons.push_back(p);
        }
    }
    HeadlessWindow& Window() { return m_window; }
    // y 108 is halfway up the buttons (100 to 116), so x alone decides which of them the pointer
    // is over. The point goes to this row's own window host, so two rows can be moved over
    // separately.
    void MoveTo(double x) { m_window.Host().MouseMoved(tk::CPoint{x, 108}); }
    // How many buttons show their rollover image.
    int Rollovers() const {
        // Image pointers are compared, not pixels, and each match adds 1.
        int n = 0;
        for (const auto& p : buttons)
            n += p->shownImage() == p->rolloverImage();
        return n;
    }
    bool AllShowActive() const {
        for (const auto& p : buttons)
            if (p->shownImage() != p->activeImage()) return false;
        return true;
    }

    std::vector<tk::TRef<WfWindowButton>> buttons;

private:
    // Declared after the vector, so it is destroyed first, while the vector still holds its
    // references to the buttons.
    HeadlessWindow m_window;
};

class WindowButtonTest : public ::testing::Test {
protected:
    // A group name no other case uses (groups live for the process).
    std::string Group() {
        // The fixture is built anew for each test, so the counter restarts. The test's name
        // separates the cases and the number separates calls within one, as in
        // "...ShareTheHover-1" and "...ShareTheHover-2".
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(++m_nGroups);
    }
    // Members are destroyed in reverse order, so the loop outlives the headless scope.
    FakeMainLoop m_loop;
    HeadlessScope m_headless;
    int m_nGroups = 0;
};

TEST_F(WindowButtonTest, HoverAcrossAGroupKeepsTheRolloverOnAll) {
    ButtonRow row(tk::CRect(0, 0, 300, 200), Group());
    WfWindowButtonGroup* pGroup = row.buttons[0]->group();
    EXPECT_TRUE(row.AllShowActive());
    struct Step {
        double x;
        int64_t nCaptures;
        int nRollovers;
    };
    // Tracking areas reach 4 points beyond each button: 24 is in both the
    // first (3 to 25) and the second (23 to 45).
    for (const auto& p : row.buttons) {
        ASSERT_NE(p->mouseTrackingArea(), nullptr);
        // The rectangle is in the button's own coordinates: 14 by 16 grown by 4 on each side gives
        // 22 by 24 from -4,-4.
        EXPECT_EQ(p->mouseTrackingArea()->Rect(), tk::CRect(-4, -4, 22, 24));
        EXPECT_EQ(p->TrackingAreas().size(), 1u);  // replaced, never added twice
    }
    // The third area runs from 43 to 65, so 44 lies in two areas and 50 in one. Going from 10 to
    // 50 the count runs 1, 2, 1, 2, 1 and never touches 0, which is why all three rollovers stay
    // on until x 70.
    const std::vector<Step> steps = {
        {200, 0, 0}, {10, 1, 3}, {24, 2, 3}, {30, 1, 3},
        {44, 2, 3},  {50, 1, 3}, {70, 0, 0}, {-10, 0, 0},
    };
    for (const Step& s : steps) {
        row.MoveTo(s.x);
        EXPECT_EQ(pGroup->numberOfCaptures(), s.nCaptures) << "x " << s.x;
        EXPECT_EQ(row.Rollovers(), s.nRollovers) << "x " << s.x;
    }
    EXPECT_TRUE(row.AllShowActive());
}

TEST_F(WindowButtonTest, ReleaseWithoutCaptureStaysAtZeroAndPostsNothing) {
    WfWindowButtonGroup* pGroup = WfWindowButtonGroup::groupWithIdentifier(Group());
    int nPosts = 0;
    // The address of nPosts serves as the observer's key, used again for the removal below.
    tk::CNotificationCenter::Default().AddObserver(
        &nPosts, kWfWindowButtonGroupDidUpdateRolloverStateNotification, pGroup,
        [&](const tk::CNotification&) { ++nPosts; });
    struct Step {
        const char* name;
        void (WfWindowButtonGroup::*fn)();
        int64_t nCaptures;
        // A running total since the observer was added, not the posts of one step.
        int nPosts;
    };
    // The order matters, as each step starts from the count the last one left. The reset from 2 to
    // 0 posts once, not once per capture, so the total goes from 2 to 3.
    for (const Step& s :
         {Step{"release at zero", &WfWindowButtonGroup::didReleaseMousePointer, 0, 0},
          Step{"reset at zero", &WfWindowButtonGroup::resetMouseCaptures, 0, 0},
          Step{"capture", &WfWindowButtonGroup::didCaptureMousePointer, 1, 1},
          Step{"capture", &WfWindowButtonGroup::didCaptureMousePointer, 2, 2},
          Step{"reset", &WfWindowButtonGroup::resetMouseCaptures, 0, 3},
          Step{"release", &WfWindowButtonGroup::didReleaseMousePointer, 0, 3}}) {
        (pGroup->*s.fn)();
        EXPECT_EQ(pGroup->numberOfCaptures(), s.nCaptures) << s.name;
        EXPECT_EQ(nPosts, s.nPosts) << s.name;
    }
    // The count is already 0 here, so a negative value that ends up as 0 changes nothing and the
    // total stays at 3.
    pGroup->setNumberOfCaptures(-3);
    EXPECT_EQ(pGroup->numberOfCaptures(), 0);
    EXPECT_EQ(nPosts, 3);
    // The handler refers to a local variable, so it has to go before the function returns. The
    // checks above are all non-fatal, so this line is reached even when one fails.
    tk::CNotificationCenter::Default().RemoveObserver(&nPosts);
    // The empty identifier names the default group.
    EXPECT_EQ(WfWindowButtonGroup::groupWithIdentifier("")->identifier(),
              WfWindowButtonGroup::kDefaultIdentifier);
    EXPECT_EQ(WfWindowButtonGroup::groupWithIdentifier(pGroup->identifier()), pGroup);
}

TEST_F(WindowButtonTest, WindowEventsClearTheHover) {
    struct Case {
        const char* name;
        void (*fn)(tk::CWindow&);
        bool bHidden;
    };
    const std::vector<Case> cases = {
        {"entering full screen", [](tk::CWindow& w) { w.ToggleFullScreen(); }, true},
        {"miniaturising", [](tk::CWindow& w) { w.Miniaturize(); }, false},
        {"end of a live resize", [](tk::CWindow& w) { w.LiveResizeEnded(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window and group for each case, so neither full screen nor a leftover capture
        // carries over.
        ButtonRow row(tk::CRect(0, 0, 300, 200), Group());
        row.MoveTo(30);
        // Without a hover to begin with, the zeros expected below would prove nothing.
        ASSERT_EQ(row.Rollovers(), 3);
        // The pointer does not move again, so the event alone must clear the count.
        c.fn(*row.Window());
        EXPECT_EQ(row.buttons[0]->group()->numberOfCaptures(), 0);
        EXPECT_EQ(row.Rollovers(), 0);
        for (const auto& p : row.buttons)
            EXPECT_EQ(p->IsHidden(), c.bHidden);
    }
    // Leaving full screen shows the buttons again.
    ButtonRow row(tk::CRect(0, 0, 300, 200), Group());
    row.Window()->ToggleFullScreen();
    row.Window()->ToggleFullScreen();
    for (const auto& p : row.buttons)
        EXPECT_FALSE(p->IsHidden());
}

TEST_F(WindowButtonTest, TwoWindowsSharingAnIdentifierShareTheHover) {
    // Kept in a variable because a second call would return a different name.
    std::string group = Group();
    ButtonRow first(tk::CRect(0, 0, 300, 200), group);
    ButtonRow second(tk::CRect(400, 0, 300, 200), group);
    ButtonRow other(tk::CRect(0, 400, 300, 200), Group());
    first.MoveTo(10);
    EXPECT_EQ(first.Rollovers(), 3);
    EXPECT_EQ(second.Rollovers(), 3);
    EXPECT_EQ(other.Rollovers(), 0);
    // x 200 is outside every area of the first row. The second window gets no pointer event of its
    // own, yet its images must change back.
    first.MoveTo(200);
    EXPECT_EQ(second.Rollovers(), 0);
}

TEST_F(WindowButtonTest, ImagesFollowKeyAndEnabledStates) {
    ButtonRow row(tk::CRect(0, 0, 300, 200), Group());
    WfWindowButton& b = *row.buttons[0];
    EXPECT_EQ(b.shownImage(), b.activeImage());
    // Each image is drawn: a disc in the middle, clear at the corners.
    for (tk::CImage* p : {b.activeImage(), b.activeNotKeyWindowImage(), b.inactiveImage(),
                          b.rolloverImage(), b.pressedImage()}) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Size(), (tk::CSize{14, 16}));
        EXPECT_EQ(p->PixelAt(p->PixelWidth() / 2, p->PixelHeight() / 2).a, 1);
        EXPECT_EQ(p->PixelAt(0, 0).a, 0);
    }
    // PixelAt counts pixels, not points: 14,16 would be past the edge of a 14 by 16 grid, so this
    // read relies on an image with more than one pixel per point.
    tk::CColor active = b.activeImage()->PixelAt(14, 16);
    EXPECT_GT(active.r, active.g);  // close is red
    tk::CColor grey = b.activeNotKeyWindowImage()->PixelAt(14, 16);
    EXPECT_EQ(grey.r, grey.g);

    HeadlessWindow other(tk::CRect(500, 500, 100, 100));  // takes the key
    EXPECT_EQ(b.shownImage(), b.activeNotKeyWindowImage());
    row.Window()->MakeKeyAndOrderFront();
    EXPECT_EQ(b.shownImage(), b.activeImage());
    b.SetEnabled(false);
    EXPECT_EQ(b.shownImage(), b.inactiveImage());
    // x 10 is inside the first button's area only. The second button showing its rollover means
    // that a disabled button still raises the hover for its group.
    row.MoveTo(10);  // no rollover for a disabled button
    EXPECT_EQ(b.shownImage(), b.inactiveImage());
    EXPECT_EQ(row.buttons[1]->shownImage(), row.buttons[1]->rolloverImage());
    // The pointer leaves before the button is enabled, so the active image is expected and not the
    // rollover.
    row.MoveTo(200);
    b.SetEnabled(true);
    EXPECT_EQ(b.shownImage(), b.activeImage());

    // Drawn through the context: the shown image centred, the pressed one
    // while held.
    tk::CDrawRecorder rec;
    b.DrawRect(rec, b.Bounds());
    ASSERT_EQ(rec.StringsOf("DrawImage").size(), 1u);
    // A 14 by 16 image in bounds of the same size leaves no margin, so centring puts it at 0,0.
    EXPECT_EQ(rec.StringsOf("DrawImage")[0], "DrawImage(0,0,14,16,1,28,32)");
}

}  // namespace
