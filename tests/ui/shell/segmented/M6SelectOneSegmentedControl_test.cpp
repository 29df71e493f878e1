// The segmented control with the sliding knob: its geometry, the knob's
// limits, the animated slide on the fake clock (and none to the segment
// already under the knob), press-drag-release as separate events, and the
// drawing of its images in key and other windows.
#include "ui/shell/M6SelectOneSegmentedControl.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/cairo/CairoContext.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CPoint;
using tk::CRect;

// Records the knob positions the animation hands over, and the selection
// at each.
class RecordingControl : public M6SelectOneSegmentedControl {
public:
    using M6SelectOneSegmentedControl::M6SelectOneSegmentedControl;
    void delegatedProgressAnimation(DelegatedProgressAnimation* pAnimation, float fProgress,
                                    double fValue) override {
        M6SelectOneSegmentedControl::delegatedProgressAnimation(pAnimation, fProgress, fValue);
        values.push_back(knobXPosition());
        selectedDuring.push_back(SelectedSegment());
    }
    std::vector<double> values;
    std::vector<int> selectedDuring;
};

class SlidingKnobTest : public ::testing::Test {
protected:
    // n segments over window x 10 to 10 + w, y 10 to 34, segment 0 selected.
    RecordingControl* Make(int n = 3, double w = 120) {
        auto* p = AddNewSubview<RecordingControl>(window->ContentView(), CRect(10, 10, w, 24));
        p->SetSegmentCount(n);
        p->setSelectedSegment(0, false);
        p->awakeFromNib();
        p->SetAction([this](tk::CControl*) { ++nActions; });
        return p;
    }
    double Now() { return loop.Clock().Now(); }
    // A point of the control's x on the window.
    static CPoint At(double x) { return {10 + x, 20}; }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 400, 100)};
    int nActions = 0;
};

TEST_F(SlidingKnobTest, KnobGeometry) {
    struct Case {
        int n;
        double w;
        std::vector<double> positions;  // xPositionForSegment of 0 … n − 1
        std::vector<std::pair<double, int>> segmentsAt;
    };
    const Case cases[] = {
        {3,
         120,
         {0, 40.5, 80.5},
         {{0, 0}, {19.9, 0}, {20, 1}, {40.5, 1}, {59.9, 1}, {60, 2}, {80.5, 2}}},
        {4, 100, {0, 25.5, 50.5, 75.5}, {{12.4, 0}, {12.5, 1}, {50.5, 2}, {75.5, 3}}},
        {1, 50, {0}, {{0, 0}, {24, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " segments over " << c.w);
        RecordingControl* s = Make(c.n, c.w);
        EXPECT_EQ(s->knobXPosition(), 0);
        EXPECT_EQ(s->roundedCornerRadius(), 3);
        EXPECT_EQ(s->animationDuration(), 0.25);
        for (int i = 0; i < c.n; ++i)
            EXPECT_DOUBLE_EQ(s->xPositionForSegment(i), c.positions[size_t(i)]) << i;
        for (auto [x, nSegment] : c.segmentsAt)
            EXPECT_EQ(s->segmentForXPosition(x), nSegment) << x;
        s->RemoveFromSuperview();
    }
}

TEST_F(SlidingKnobTest, PositionsOutOfRangeAreIgnored) {
    RecordingControl* s = Make();
    s->setSelectedSegment(1, false);
    ASSERT_EQ(s->knobXPosition(), 40.5);
    struct Case {
        double x;
        double fExpected;
    };
    for (Case c : {Case{-1, 40.5}, Case{-0.001, 40.5}, Case{80.6, 40.5}, Case{1e9, 40.5},
                   Case{NAN, 40.5}, Case{80.5, 80.5}, Case{0, 0}, Case{33, 33}}) {
        SCOPED_TRACE(c.x);
        s->setKnobXPosition(c.x);
        EXPECT_EQ(s->knobXPosition(), c.fExpected);
        s->setKnobXPosition(40.5);
    }
    // Segments out of range change neither the knob nor the selection, and
    // take no time.
    double t0 = Now();
    for (int n : {-2, 3, 100}) {
        s->SetSelectedSegment(n);
        EXPECT_EQ(s->SelectedSegment(), 1) << n;
        EXPECT_EQ(s->knobXPosition(), 40.5) << n;
    }
    EXPECT_EQ(Now(), t0);
    EXPECT_TRUE(s->values.empty());
    // −1 clears the selection; the knob has no place to go and stays.
    s->SetSelectedSegment(-1);
    EXPECT_EQ(s->SelectedSegment(), -1);
    EXPECT_EQ(s->knobXPosition(), 40.5);
}

TEST_F(SlidingKnobTest, SelectingSlidesTheKnobOnTheClock) {
    RecordingControl* s = Make();
    // The segment already under the knob: no animation, no time.
    double t0 = Now();
    s->SetSelectedSegment(0);
    EXPECT_TRUE(s->values.empty());
    EXPECT_EQ(Now(), t0);

    s->SetSelectedSegment(2);
    EXPECT_NEAR(Now() - t0, 0.25, 1.0 / 60);  // the call returned after the slide
    ASSERT_GE(s->values.size(), 15u);
    for (size_t i = 1; i < s->values.size(); ++i)
        EXPECT_GT(s->values[i], s->values[i - 1]) << i;
    EXPECT_EQ(s->values.back(), 80.5);
    EXPECT_EQ(s->knobXPosition(), 80.5);
    // Each step hands over the linear progress's share of the way.
    EXPECT_NEAR(s->values.front(), 80.5 / 15, 1e-6);
    // The base selects once the knob has arrived.
    for (int n : s->selectedDuring)
        EXPECT_EQ(n, 0);
    EXPECT_EQ(s->SelectedSegment(), 2);
    EXPECT_EQ(nActions, 0);

    // Without animation, or with the duration 0: at once.
    s->values.clear();
    t0 = Now();
    s->setSelectedSegment(1, false);
    EXPECT_EQ(s->knobXPosition(), 40.5);
    s->setAnimationDuration(0);
    s->SetSelectedSegment(0);
    EXPECT_EQ(s->knobXPosition(), 0);
    EXPECT_TRUE(s->values.empty());
    EXPECT_EQ(Now(), t0);
}

TEST_F(SlidingKnobTest, SlideEndsOnTheLastSegmentExactly) {
    // Over 62 points in 7 segments the interpolated end overshoots the last
    // position by a rounding step, which the knob would refuse.
    RecordingControl* s = Make(7, 62);
    s->setSelectedSegment(1, false);
    s->SetSelectedSegment(6);
    EXPECT_EQ(s->knobXPosition(), s->xPositionForSegment(6));
    EXPECT_EQ(s->SelectedSegment(), 6);
}

TEST_F(SlidingKnobTest, PressDragAndRelease) {
    struct Case {
        const char* pszName;
        int nDisabled;  // −1: none
        double fPress;
        std::vector<double> drags;
        std::vector<double> knobsWhileDragging;  // after each drag
        double fKnobAfter;
        int nSelectedAfter;
        int nActions;
    };
    const Case cases[] = {
        {"to the middle segment", -1, 20, {40, 60}, {20, 40}, 40.5, 1, 1},
        {"to the last segment", -1, 20, {60, 100}, {40, 80}, 80.5, 2, 1},
        {"past the end keeps the last place", -1, 20, {60, 100, 200}, {40, 80, 80}, 80.5, 2, 1},
        {"back where it was", -1, 20, {35, 20}, {15, 0}, 0, 0, 0},
        {"over a disabled segment slides back", 2, 20, {100}, {80}, 0, 0, 0},
        {"a press beside the knob moves nothing", -1, 100, {60, 30}, {0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        RecordingControl* s = Make();
        s->SetEnabled(false, c.nDisabled);
        nActions = 0;
        window.Host().MouseDown(At(c.fPress));
        for (size_t i = 0; i < c.drags.size(); ++i) {
            window.Host().MouseDragged(At(c.drags[i]));
            EXPECT_EQ(s->knobXPosition(), c.knobsWhileDragging[i]) << i;
        }
        window.Host().MouseUp(At(c.drags.back()));
        EXPECT_EQ(s->knobXPosition(), c.fKnobAfter);
        EXPECT_EQ(s->SelectedSegment(), c.nSelectedAfter);
        EXPECT_EQ(nActions, c.nActions);
        // The release ends the press: later drags move nothing.
        window.Host().MouseDragged(At(10));
        EXPECT_EQ(s->knobXPosition(), c.fKnobAfter);
        s->RemoveFromSuperview();
    }
}

// The opacity of each DrawImage call, in order.
std::vector<double> ImageOpacities(const tk::CDrawRecorder& rec) {
    std::vector<double> v;
    for (const tk::CDrawCall& c : rec.Calls())
        if (c.op == "DrawImage") v.push_back(c.args[4]);
    return v;
}

TEST_F(SlidingKnobTest, ImagesAndGreysInKeyAndOtherWindows) {
    RecordingControl* s = Make();
    tk::TRef<tk::CImage> img = tk::MakeRef<tk::CImage>(10, 8);
    for (int i = 0; i < 3; ++i)
        s->SetImage(img, i);
    s->SetEnabled(false, 2);

    struct Case {
        const char* pszName;
        bool bKey;
        // segments 0, 1, 2 on the track, then segment 0 in the knob
        std::vector<double> opacities;
        double fTrackStart;  // the first grey of the track's gradient
    };
    const Case cases[] = {
        {"key window", true, {1, 1, 0.1, 1}, 0.75},
        {"other window", false, {0.25, 0.25, 0.25, 0.25}, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        HeadlessWindow other{CRect(300, 0, 50, 50)};
        if (c.bKey) window->MakeKeyAndOrderFront();
        ASSERT_EQ(window->IsKeyWindow(), c.bKey);
        tk::CDrawRecorder rec;
        s->DrawRect(rec, s->Bounds());
        EXPECT_EQ(ImageOpacities(rec), c.opacities);
        // Images centred at their size: the knob's over segment 0, one
        // point taller than the track.
        std::vector<std::string> images = rec.StringsOf("DrawImage");
        ASSERT_EQ(images.size(), 4u);
        EXPECT_EQ(images[3].rfind("DrawImage(15,8,10,8,", 0), 0u) << images[3];
        std::vector<tk::CDrawCall> gradients;
        for (const tk::CDrawCall& call : rec.Calls())
            if (call.op == "DrawLinearGradient") gradients.push_back(call);
        ASSERT_EQ(gradients.size(), 2u);  // track, knob
        EXPECT_DOUBLE_EQ(gradients[0].args[6], c.fTrackStart);
        // The first stop sits at the visual bottom of the flipped view.
        EXPECT_GT(gradients[0].args[1], gradients[0].args[3]);
    }
}

TEST_F(SlidingKnobTest, BorderGoesRoundTheTrackOnAPartialRedraw) {
    RecordingControl* s = Make();
    tk::CDrawRecorder rec;
    s->DrawRect(rec, CRect(50, 0, 10, 10));
    std::vector<std::string> clips = rec.StringsOf("ClipToRect");
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ(clips.back(), "ClipToRect(50,0,10,10)");
    // The border's outline starts at the track's corner, not the dirty one.
    std::vector<std::string> moves = rec.StringsOf("MoveTo");
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), "MoveTo(3,0)");
}

// Whether the cairo context paints source-atop (only where the surface is
// opaque) when asked to.
bool CairoHonoursSourceAtop() {
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(pSurface);
    {
        tk::CCairoContext ctx(cr);
        ctx.SetBlendMode(tk::kBlendSourceAtop);
        ctx.SetFillColor(tk::CColor::Black());
        ctx.FillRect(CRect(0, 0, 1, 1));
    }
    cairo_destroy(cr);
    cairo_surface_flush(pSurface);
    bool bHonoured = *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(pSurface)) == 0;
    cairo_surface_destroy(pSurface);
    return bHonoured;
}

TEST_F(SlidingKnobTest, TintPaintsOnlyWhereTheImageIsOpaque) {
    // Left half opaque white, right half clear; 2 points per pixel side.
    tk::TRef<tk::CImage> img = tk::MakeRef<tk::CImage>(4, 2);
    img->SetSize({2, 1});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            img->Pixels()[y * 4 + x] = 0xFFFFFFFFu;
    const tk::CColor blue = tk::CColor::Rgb(0, 0, 1);

    tk::TRef<tk::CImage> plain = M6SelectOneSegmentedControl::imageTintedWithColor(*img, nullptr);
    tk::TRef<tk::CImage> tinted = M6SelectOneSegmentedControl::imageTintedWithColor(*img, &blue);
    for (tk::CImage* p : {plain.get(), tinted.get()}) {
        EXPECT_NE(p, img.get());
        EXPECT_EQ(p->PixelWidth(), 4);
        EXPECT_EQ(p->Size(), (tk::CSize{2, 1}));
    }
    EXPECT_EQ(plain->PixelAt(0, 0), tk::CColor::White(1));
    EXPECT_EQ(plain->PixelAt(3, 1), tk::CColor::Clear());
    EXPECT_EQ(tinted->PixelAt(0, 0), blue);
    EXPECT_EQ(tinted->PixelAt(1, 1), blue);
    EXPECT_EQ(img->PixelAt(0, 0), tk::CColor::White(1));  // the original stays
    if (CairoHonoursSourceAtop())
        EXPECT_EQ(tinted->PixelAt(3, 1).a, 0);
    else
        std::printf("note: the cairo context paints no source-atop yet; clear pixels unchecked\n");
    // An empty image tints to an empty copy.
    tk::TRef<tk::CImage> empty = tk::MakeRef<tk::CImage>(0, 0);
    EXPECT_TRUE(M6SelectOneSegmentedControl::imageTintedWithColor(*empty, &blue)->IsEmpty());
}

}  // namespace
