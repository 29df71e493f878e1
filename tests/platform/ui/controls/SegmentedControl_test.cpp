// The segmented control: segment geometry, clicks in each tracking mode,
// selection from code at and beyond the ends, and its drawing.
#include "platform/ui/controls/SegmentedControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CPoint;
using tk::CRect;

// Tests share a control of three equal segments and a count of the actions it sends. Clicks are
// made in window coordinates, while the rectangles and hit tests use the control's own, which
// start at 0.
class SegmentedControlTest : public ::testing::Test {
protected:
    // Three segments over window x 10 to 130, y 10 to 34: 40 points each.
    tk::CSegmentedControl* Make() {
        auto* p =
            AddNewSubview<tk::CSegmentedControl>(window->ContentView(), CRect(10, 10, 120, 24));
        p->SetSegmentCount(3);
        p->SetAction([this](tk::CControl*) { ++nActions; });
        return p;
    }
    // Always drags to the release point, even when it equals the press point, so a release
    // elsewhere comes after the pointer has visibly moved there.
    void Click(CPoint ptDown, CPoint ptUp) {
        window.Host().MouseDown(ptDown);
        window.Host().MouseDragged(ptUp);
        window.Host().MouseUp(ptUp);
    }
    // The middle of segment n in the window: n = 1 gives 10 + 40 + 20 = 70. This holds only while
    // the three segments are equally wide.
    static CPoint AtSegment(int n) { return {10.0 + 40 * n + 20, 20}; }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 200, 100)};
    int nActions = 0;
};

TEST_F(SegmentedControlTest, SegmentRectanglesAndHits) {
    tk::CSegmentedControl* s = Make();
    EXPECT_EQ(s->RectForSegment(0), CRect(0, 0, 40, 24));
    EXPECT_EQ(s->RectForSegment(2), CRect(80, 0, 40, 24));
    // An index past either end gives an empty rectangle.
    EXPECT_EQ(s->RectForSegment(3), CRect());
    EXPECT_EQ(s->RectForSegment(-1), CRect());
    // A fixed width takes its room; the others share what is left.
    s->SetWidth(60, 1);
    // Segment 1 takes 60 of the 120 points, which leaves (120 - 60) / 2 = 30 for each of the
    // others.
    EXPECT_EQ(s->RectForSegment(0), CRect(0, 0, 30, 24));
    EXPECT_EQ(s->RectForSegment(1), CRect(30, 0, 60, 24));
    EXPECT_EQ(s->RectForSegment(2), CRect(90, 0, 30, 24));
    s->SetWidth(-5, 1);  // ignored
    EXPECT_EQ(s->WidthForSegment(1), 60);
    // Width 0 puts segment 1 back to sharing the room, and the hit cases below count on 40-point
    // segments again.
    s->SetWidth(0, 1);

    struct Case {
        CPoint pt;
        int nExpected;
    };
    // Each segment owns its left edge but not its right one: 39.9 is in segment 0 and 40 in
    // segment 1, while 120 is already outside. The height of 24 rules out y = 30.
    const Case cases[] = {
        {{0, 5}, 0},    {{39.9, 5}, 0}, {{40, 5}, 1},   {{119.9, 5}, 2},
        {{120, 5}, -1}, {{-1, 5}, -1},  {{60, 30}, -1}, {{60, -1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pt.x << "," << c.pt.y);
        EXPECT_EQ(s->SegmentAtPoint(c.pt), c.nExpected);
    }
}

TEST_F(SegmentedControlTest, ClicksByTrackingMode) {
    struct Case {
        const char* pszName;
        tk::ESegmentTracking nMode;
        int nDisabled;                            // -1: none
        std::vector<std::pair<int, int>> clicks;  // press segment, release segment
        std::vector<bool> selected;               // afterwards; segment 0 selected before
        int nActions;
    };
    // In select-any mode a second click on a segment clears it again but still sends an action,
    // hence two actions in "any, twice". A momentary click sends its action and leaves the
    // selection as it was.
    const Case cases[] = {
        {"one", tk::kSegmentSelectOne, -1, {{1, 1}}, {false, true, false}, 1},
        {"one, then another", tk::kSegmentSelectOne, -1, {{1, 1}, {2, 2}}, {false, false, true}, 2},
        {"one, released elsewhere", tk::kSegmentSelectOne, -1, {{1, 2}}, {true, false, false}, 0},
        {"one, on a disabled segment", tk::kSegmentSelectOne, 2, {{2, 2}}, {true, false, false}, 0},
        {"any", tk::kSegmentSelectAny, -1, {{1, 1}, {2, 2}}, {true, true, true}, 2},
        {"any, twice", tk::kSegmentSelectAny, -1, {{1, 1}, {1, 1}}, {true, false, false}, 2},
        {"momentary", tk::kSegmentMomentary, -1, {{1, 1}}, {true, false, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        tk::CSegmentedControl* s = Make();
        s->SetTrackingMode(c.nMode);
        s->SetSelectedSegment(0);
        // With -1 this names no segment, and the cases using it expect the clicked segments to go
        // on working.
        s->SetEnabled(false, c.nDisabled);
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        nActions = 0;
        for (auto [nDown, nUp] : c.clicks)
            Click(AtSegment(nDown), AtSegment(nUp));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s->IsSelectedForSegment(i), c.selected[size_t(i)]) << i;
        EXPECT_EQ(nActions, c.nActions);
        EXPECT_EQ(s->HighlightedSegment(), -1);
        // The next case puts its control in the same place, so this one must be gone to stay out
        // of the way of its clicks.
        s->RemoveFromSuperview();
    }
}

TEST_F(SegmentedControlTest, PressHighlightsWhileThePointerStaysOnIt) {
    tk::CSegmentedControl* s = Make();
    window.Host().MouseDown(AtSegment(1));
    EXPECT_EQ(s->HighlightedSegment(), 1);
    // Leaves the pressed segment and comes back; the release there still selects it and sends one
    // action.
    window.Host().MouseDragged(AtSegment(0));
    window.Host().MouseDragged(AtSegment(1));
    window.Host().MouseUp(AtSegment(1));
    EXPECT_EQ(s->SelectedSegment(), 1);
    EXPECT_EQ(nActions, 1);
    // Disabling the control ends a press without working it.
    window.Host().MouseDown(AtSegment(2));
    // Comes between press and release, so the release below must change neither the selection nor
    // the count.
    s->SetEnabled(false);
    window.Host().MouseUp(AtSegment(2));
    EXPECT_EQ(s->SelectedSegment(), 1);
    EXPECT_EQ(nActions, 1);
}

TEST_F(SegmentedControlTest, SelectionFromCode) {
    tk::CSegmentedControl* s = Make();
    EXPECT_EQ(s->SelectedSegment(), -1);
    s->SetSelectedSegment(2);
    EXPECT_EQ(s->SelectedSegment(), 2);
    // 3 is the first index past the end and -2 the first below -1, which has a meaning of its own:
    // no selection.
    for (int n : {3, -2, 100}) {
        s->SetSelectedSegment(n);  // out of range: ignored
        EXPECT_EQ(s->SelectedSegment(), 2) << n;
    }
    s->SetSelected(true, 0);  // select-one: the others clear
    EXPECT_EQ(s->SelectedSegment(), 0);
    EXPECT_FALSE(s->IsSelectedForSegment(2));
    // Clears the selection, unlike the other out-of-range values above.
    s->SetSelectedSegment(-1);
    EXPECT_EQ(s->SelectedSegment(), -1);
    EXPECT_EQ(nActions, 0);  // code sends no action

    s->SetTrackingMode(tk::kSegmentSelectAny);
    s->SetSelected(true, 1);
    s->SetSelected(true, 2);
    // Segments 1 and 2 are both selected here; the lower one stays.
    s->SetTrackingMode(tk::kSegmentSelectOne);  // keeps the first only
    EXPECT_TRUE(s->IsSelectedForSegment(1));
    EXPECT_FALSE(s->IsSelectedForSegment(2));
    // Only segment 0 remains. The selection becomes empty and does not move to a neighbour.
    s->SetSegmentCount(1);  // drops the selected one
    EXPECT_EQ(s->SelectedSegment(), -1);
    EXPECT_EQ(s->LabelForSegment(1), "");
    EXPECT_FALSE(s->IsEnabledForSegment(1));
}

TEST_F(SegmentedControlTest, DrawsFacesImagesAndLabels) {
    FakeMeasurerScope measurer;
    tk::CSegmentedControl* s = Make();
    // At 16 by 10 in a 40 by 24 segment, the image is expected at (40 - 16) / 2 = 12 across and
    // (24 - 10) / 2 = 7 down.
    tk::TRef<tk::CImage> img = tk::MakeRef<tk::CImage>(16, 10);
    s->SetImage(img, 0);
    s->SetImage(img, 2);
    s->SetEnabled(false, 2);
    s->SetLabel("A", 1);
    s->SetSelectedSegment(1);
    tk::CDrawRecorder rec;
    s->DrawRect(rec, s->Bounds());
    std::vector<std::string> images = rec.StringsOf("DrawImage");
    ASSERT_EQ(images.size(), 2u);
    // Centred at the image's size; a disabled segment's image faded.
    EXPECT_EQ(images[0].rfind("DrawImage(12,7,16,10,1", 0), 0u) << images[0];
    // rfind from position 0 tests the start of the string, so arguments after these are not
    // checked. Segment 2 starts at 80, hence 80 + 12 = 92.
    EXPECT_EQ(images[1].rfind("DrawImage(92,7,16,10,0.4", 0), 0u) << images[1];
    ASSERT_EQ(rec.StringsOf("DrawText").size(), 1u);
    EXPECT_NE(rec.StringsOf("DrawText")[0].find("\"A\""), std::string::npos);
    // The selected face differs from the others.
    std::vector<std::string> faces;
    const auto& calls = rec.Calls();
    // A face is a fill colour directly followed by a filled rectangle. Writing i + 1 < size()
    // avoids the wrap-around that size() - 1 would have on an empty list.
    for (size_t i = 0; i + 1 < calls.size(); ++i)
        if (calls[i].op == "SetFillColor" && calls[i + 1].op == "FillRect")
            faces.push_back(calls[i].ToString());
    ASSERT_EQ(faces.size(), 3u);
    // Segment 2 is disabled, yet its face matches segment 0; being disabled shows in its image.
    EXPECT_EQ(faces[0], faces[2]);
    EXPECT_NE(faces[0], faces[1]);
    // The fitting width must at least exceed the two 16-point images together.
    EXPECT_GT(s->FittingSize().width, 16 * 2);
}

}  // namespace
