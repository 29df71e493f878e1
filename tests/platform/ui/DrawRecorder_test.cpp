/*
 * Checks that the drawing recorder turns drawing calls into text that tests can compare, while it
 * tracks the transform, the path and the blend mode as drawing state. A window then draws its
 * views into a recorder, so that the transform and dirty area handed to a view can be checked
 * without a screen. Views are placed in coordinates with y up or down, and the expected numbers
 * follow from converting between the two.
 */
#include "platform/ui/DrawRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "tests/platform/ui/support/SampleChartView.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CAffine;
using tk::CDrawRecorder;
using tk::CRect;
using tk::CView;
using tk::TRef;

TEST(DrawRecorder, KeepsTheCallsOfOnePass) {
    TRef<SampleChartView> view = tk::MakeRef<SampleChartView>(CRect(0, 0, 200, 200));
    CDrawRecorder rec;
    // Called straight on the view, with no window around it, so the list holds the view's own
    // calls and no transform or save made on its behalf.
    view->DrawRect(rec, view->Bounds());
    const std::vector<std::string> expected = {
        "SetFillColor(1,0,0,1)",
        "FillRect(10,10,60,40)",
        "SetShouldAntialias(0)",
        "SetFillColor(0,0,1,1)",
        "SetStrokeColor(0,1,0,1)",
        "SetLineWidth(4)",
        "BeginPath()",
        "MoveTo(100,10)",
        "LineTo(180,10)",
        "LineTo(180,90)",
        "ClosePath()",
        "DrawPath(3)",
        "SetLineDash(0,10)",
        "SetStrokeColor(0,0,0,1)",
        "SetLineWidth(2)",
        "BeginPath()",
        "MoveTo(10,120)",
        "LineTo(190,120)",
        "DrawPath(2)",
        "SetLineDash(0)",
        "SetShouldAntialias(1)",
        "SetAlpha(0.5)",
        "SetFillColor(0,0,0,1)",
        "FillRect(10,140,60,30)",
        "SetAlpha(1)",
        "DrawText(100,140,60,20,14,0,0,4,0,0,0,1,\"上证指数 3000.00 涨跌幅\")",
    };
    EXPECT_EQ(rec.Strings(), expected);
    EXPECT_EQ(rec.StringsOf("FillRect"),
              (std::vector<std::string>{"FillRect(10,10,60,40)", "FillRect(10,140,60,30)"}));
}

TEST(DrawRecorder, FollowsTheTransformThroughSavesAndRestores) {
    CDrawRecorder rec;
    rec.SaveGState();
    rec.TranslateCTM(10, 20);
    rec.ScaleCTM(2, 3);
    // The scale acts on a point first and the translation after it: (1,1) becomes (2 + 10, 3 + 20)
    // = (12,23). The other order would give (22,63).
    EXPECT_EQ(rec.GetCTM(), (CAffine{2, 0, 0, 3, 10, 20}));
    EXPECT_EQ(rec.GetCTM().Apply({1, 1}), (tk::CPoint{12, 23}));
    rec.RestoreGState();
    rec.RestoreGState();  // unmatched: recorded, harmless
    EXPECT_EQ(rec.GetCTM(), CAffine());
    EXPECT_TRUE(rec.IsPathEmpty());
    // Starts a path, which ends the empty state, and also shows how fractions and very small
    // numbers are written.
    rec.MoveTo(0.1, 1e-7);
    EXPECT_FALSE(rec.IsPathEmpty());
    EXPECT_EQ(rec.Calls().back().ToString(), "MoveTo(0.1,1e-07)");
}

TEST(DrawRecorder, KeepsTheBlendModeAsPartOfTheSavedState) {
    CDrawRecorder rec;
    EXPECT_EQ(rec.BlendMode(), tk::kBlendNormal);
    rec.SetBlendMode(tk::kBlendOverlay);
    rec.SaveGState();
    rec.SetBlendMode(tk::kBlendScreen);
    EXPECT_EQ(rec.BlendMode(), tk::kBlendScreen);
    rec.SaveGState();
    rec.SetBlendMode(tk::kBlendSourceAtop);
    rec.RestoreGState();
    EXPECT_EQ(rec.BlendMode(), tk::kBlendScreen);
    rec.RestoreGState();
    EXPECT_EQ(rec.BlendMode(), tk::kBlendOverlay);
    // Modes are written as their enum numbers, in call order. The two restores change the mode but
    // add no SetBlendMode entry, so three calls give three strings.
    EXPECT_EQ(rec.StringsOf("SetBlendMode"),
              (std::vector<std::string>{"SetBlendMode(2)", "SetBlendMode(1)", "SetBlendMode(3)"}));
}

// Notes the transform its DrawRect is given.
class CtmView : public CView {
public:
    CtmView(const CRect& r, bool bFlipped) : CView(r), m_bFlipped(bFlipped) {}
    bool IsFlipped() const override { return m_bFlipped; }
    void DrawRect(tk::IDrawContext& ctx, const CRect& rDirty) override {
        // Read during the draw because the context carries this view's transform only then; the
        // tests look at the copy later.
        ctm = ctx.GetCTM();
        dirty = rDirty;
        ++nDraws;
    }
    CAffine ctm;
    CRect dirty;
    int nDraws = 0;

private:
    bool m_bFlipped;
};

TEST(DrawHierarchy, EachViewDrawsInItsOwnFlippedOrUnflippedSpace) {
    // Window 200 × 100: device space has y down from the top left.
    TRef<tk::CWindow> window = tk::MakeRef<tk::CWindow>(CRect(0, 0, 200, 100));
    CView* content = window->ContentView();
    // The content view has y up, so this view spans window y 20 to 50. In a window 100 high that
    // is device y 50 to 80.
    CtmView* flipped = AddNewSubview<CtmView>(content, CRect(10, 20, 50, 30), true);
    // Its parent has y down, so its bottom edge is at 5 + 10 = 15 there, which is device y 50 + 15
    // = 65; x is 10 + 5 = 15.
    CtmView* unflipped = AddNewSubview<CtmView>(flipped, CRect(5, 5, 20, 10), false);
    CtmView* faded = AddNewSubview<CtmView>(content, CRect(100, 0, 50, 50), true);
    CtmView* invisible = AddNewSubview<CtmView>(content, CRect(150, 0, 50, 50), true);
    CtmView* hidden = AddNewSubview<CtmView>(content, CRect(150, 50, 50, 50), true);
    faded->SetAlphaValue(0.5);
    invisible->SetAlpha(0);
    hidden->SetHidden(true);

    CDrawRecorder rec;
    window->Draw(rec, CRect(0, 0, 200, 100));
    // flipped: its top left (window y 50) is at device (10, 50), y down.
    EXPECT_EQ(flipped->ctm, (CAffine{1, 0, 0, 1, 10, 50}));
    // unflipped inside it: bottom left at flipped (5, 15), y up.
    EXPECT_EQ(unflipped->ctm, (CAffine{1, 0, 0, -1, 15, 65}));
    EXPECT_EQ(faded->nDraws, 1);
    EXPECT_EQ(invisible->nDraws, 0);
    EXPECT_EQ(hidden->nDraws, 0);
    // Only the half-transparent view needs a layer: opaque views draw directly, and those with
    // alpha 0 or hidden are skipped altogether.
    EXPECT_EQ(rec.StringsOf("BeginTransparencyLayer"),
              std::vector<std::string>{"BeginTransparencyLayer(0.5)"});
    // Drawing the whole window also clears its request to be redrawn.
    EXPECT_FALSE(window->NeedsDisplay());

    // A redraw of part of the window reaches only the views in it, each with
    // its share of the dirty area in its own coordinates.
    flipped->nDraws = faded->nDraws = 0;
    rec.Clear();
    window->Draw(rec, CRect(0, 0, 40, 40));  // bottom-left corner of the window
    EXPECT_EQ(faded->nDraws, 0);
    EXPECT_EQ(flipped->nDraws, 1);
    // The dirty area meets the view at window x 10 to 40 and y 20 to 40. Measured down from the
    // view's top at 50, that is y 10 to 30, hence a height of 20.
    EXPECT_EQ(flipped->dirty, CRect(0, 10, 30, 20));
}

}  // namespace
