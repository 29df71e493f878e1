#include "platform/ui/View.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CPoint;
using tk::CRect;
using tk::CView;
using tk::TRef;

class FlippedView : public CView {
public:
    using CView::CView;
    bool IsFlipped() const override { return true; }
};

// Remembers where its presses landed, in its own coordinates.
class PressView : public FlippedView {
public:
    using FlippedView::FlippedView;
    explicit PressView(const CRect& r, bool bFlipped) : FlippedView(r), m_bFlipped(bFlipped) {}
    bool IsFlipped() const override { return m_bFlipped; }
    void MouseDown(const tk::CEvent& e) override {
        ptLast = ConvertPointFromView(e.ptWindow, nullptr);
        ++nPresses;
    }
    CPoint ptLast{-1, -1};
    int nPresses = 0;

private:
    bool m_bFlipped = true;
};

// Window (400 × 300, unflipped content)
//   A unflipped (50, 40, 200, 150)
//     B flipped (20, 30, 100, 80)
//       C unflipped (10, 5, 40, 30)
//         D flipped (5, 6, 20, 10)
class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        A = AddNewSubview<PressView>(window->ContentView(), CRect(50, 40, 200, 150), false);
        B = AddNewSubview<PressView>(A, CRect(20, 30, 100, 80), true);
        C = AddNewSubview<PressView>(B, CRect(10, 5, 40, 30), false);
        D = AddNewSubview<PressView>(C, CRect(5, 6, 20, 10), true);
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 400, 300)};
    PressView *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr;
};

TEST_F(ConversionTest, PointsAndEventLocationsFollowEachViewsFlip) {
    struct Case {
        const char* name;
        PressView* from;  // null: window coordinates
        PressView* to;    // null: window coordinates
        CPoint pt;
        CPoint expected;
    };
    const Case cases[] = {
        {"D to window", D, nullptr, {2, 3}, {87, 128}},
        {"window to D", nullptr, D, {87, 128}, {2, 3}},
        {"D origin to window", D, nullptr, {0, 0}, {85, 131}},
        {"D to B", D, B, {2, 3}, {17, 22}},
        {"B to D", B, D, {17, 22}, {2, 3}},
        {"C to A", C, A, {0, 0}, {30, 75}},
        {"A to C", A, C, {30, 75}, {0, 0}},
        {"B to C", B, C, {10, 35}, {0, 0}},
        {"window to B", nullptr, B, {70, 150}, {0, 0}},
        {"window to A", nullptr, A, {60, 60}, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CView* pFrom = c.from;
        CView* pTo = c.to;
        if (pTo) {
            EXPECT_EQ(pTo->ConvertPointFromView(c.pt, pFrom), c.expected);
        } else {
            EXPECT_EQ(pFrom->ConvertPointToView(c.pt, nullptr), c.expected);
        }
        if (pFrom == nullptr) {
            // The same point as the location of a press on the window.
            int nBefore = c.to->nPresses;
            window.Host().MouseDown(c.pt);
            window.Host().MouseUp(c.pt);
            ASSERT_EQ(c.to->nPresses, nBefore + 1) << "the press did not land on the view";
            EXPECT_EQ(c.to->ptLast, c.expected);
        }
    }
}

TEST_F(ConversionTest, RectsKeepTheirSizeAcrossFlips) {
    EXPECT_EQ(D->ConvertRectToView(D->Bounds(), nullptr), CRect(85, 121, 20, 10));
    EXPECT_EQ(A->ConvertRectFromView(D->Bounds(), D), CRect(35, 81, 20, 10));
    EXPECT_EQ(D->ConvertRectFromView(CRect(85, 121, 20, 10), nullptr), CRect(0, 0, 20, 10));
}

TEST(ViewBoundsOrigin, ShiftsOwnCoordinatesInBothFlips) {
    TRef<CView> root = tk::MakeRef<CView>(CRect(0, 0, 200, 200));
    CView* pUnflipped = AddNewSubview<CView>(root, CRect(100, 100, 50, 50));
    pUnflipped->SetBoundsOrigin({10, 20});
    FlippedView* pFlipped = AddNewSubview<FlippedView>(root, CRect(0, 0, 50, 50));
    pFlipped->SetBoundsOrigin({0, 10});
    EXPECT_EQ(pUnflipped->ConvertPointToView({10, 20}, root), (CPoint{100, 100}));
    // The flipped view's bounds origin is its visual top left.
    EXPECT_EQ(pFlipped->ConvertPointToView({0, 10}, root), (CPoint{0, 50}));
    EXPECT_EQ(pFlipped->ConvertPointToView({0, 60}, root), (CPoint{0, 0}));
}

TEST(ViewHitTest, TopmostVisibleViewUnderThePoint) {
    // Root unflipped 100 × 100; back and front overlap; front is at alpha 0;
    // hidden covers the right half.
    TRef<CView> root = tk::MakeRef<CView>(CRect(0, 0, 100, 100));
    CView* back = AddNewSubview<CView>(root, CRect(0, 0, 60, 60));
    CView* front = AddNewSubview<CView>(root, CRect(40, 40, 40, 40));
    CView* hidden = AddNewSubview<CView>(root, CRect(50, 0, 50, 100));
    CView* inner = AddNewSubview<FlippedView>(back, CRect(10, 10, 20, 20));
    hidden->SetHidden(true);
    front->SetAlphaValue(0);

    struct Case {
        CPoint pt;
        CView* expected;
    };
    const Case cases[] = {
        {{5, 5}, back},      {{45, 45}, front},  // alpha 0 still takes clicks
        {{75, 20}, root},  // the hidden view and what it covers are passed over
        {{15, 15}, inner},   {{20, 30}, inner},  // the visual top edge of a view belongs to it
        {{20, 10}, back},                        // its bottom edge does not (unflipped superview)
        {{60, 5}, root},                         // right edge of back excluded
        {{150, 5}, nullptr},                     // outside the root
    };
    for (const Case& c : cases)
        EXPECT_EQ(root->HitTest(c.pt), c.expected) << c.pt.x << "," << c.pt.y;
}

TEST(ViewTags, ViewWithTagSearchesDepthFirstInSubviewOrder) {
    TRef<CView> root = tk::MakeRef<CView>();
    CView* a = AddNewSubview<CView>(root);
    CView* a1 = AddNewSubview<CView>(a);
    CView* b = AddNewSubview<CView>(root);
    CView* b1 = AddNewSubview<CView>(b);
    a->SetTag(5);
    a1->SetTag(7);
    b->SetTag(7);
    b1->SetTag(5);
    EXPECT_EQ(root->Tag(), -1);
    EXPECT_EQ(root->ViewWithTag(-1), root.get());
    EXPECT_EQ(root->ViewWithTag(7), a1);  // a's subtree comes before b
    EXPECT_EQ(root->ViewWithTag(5), a);
    EXPECT_EQ(b->ViewWithTag(5), b1);
    EXPECT_EQ(root->ViewWithTag(9), nullptr);
    root->BringSubviewToFront(a);  // order: b, a
    EXPECT_EQ(root->ViewWithTag(7), b);
}

class LabelLikeView : public CView {
public:
    LabelLikeView() { InitAlphaProperty(0); }
};

TEST(ViewAlpha, PropertyIsKeptApartFromTheViewAlpha) {
    TRef<CView> v = tk::MakeRef<CView>();
    EXPECT_EQ(v->Alpha(), 1.0f);
    EXPECT_EQ(v->AlphaValue(), 1.0);
    v->SetAlphaValue(0.25);
    EXPECT_EQ(v->Alpha(), 1.0f);  // the property is the last value given to SetAlpha
    EXPECT_EQ(v->AlphaValue(), 0.25);
    v->SetAlpha(0);
    EXPECT_EQ(v->Alpha(), 0.0f);
    EXPECT_EQ(v->AlphaValue(), 0.0);
    v->SetAlphaValue(1);
    EXPECT_EQ(v->Alpha(), 0.0f);

    TRef<LabelLikeView> label = tk::MakeRef<LabelLikeView>();
    EXPECT_EQ(label->Alpha(), 0.0f);
    EXPECT_EQ(label->AlphaValue(), 1.0);
}

std::vector<CView*> Order(CView* p) {
    std::vector<CView*> v;
    for (auto& s : p->Subviews())
        v.push_back(s.get());
    return v;
}

TEST(ViewTree, OrderingAndOwnership) {
    int nFreed = 0;
    TRef<CView> root = tk::MakeRef<CView>();
    CView* a = AddNewSubview<CountedView>(root, &nFreed);
    CView* b = AddNewSubview<CountedView>(root, &nFreed);
    CView* c = tk::MakeRef<CountedView>(&nFreed).Detach();  // its one reference goes to root
    root->AddSubview(c, tk::kPlaceBelow, b);
    c->Release();
    EXPECT_EQ(Order(root), (std::vector<CView*>{a, c, b}));
    root->AddSubview(a, tk::kPlaceAbove, c);
    EXPECT_EQ(Order(root), (std::vector<CView*>{c, a, b}));
    root->SendSubviewToBack(b);
    EXPECT_EQ(Order(root), (std::vector<CView*>{b, c, a}));
    root->BringSubviewToFront(b);
    EXPECT_EQ(Order(root), (std::vector<CView*>{c, a, b}));

    // Moving to another superview keeps the view alive.
    TRef<CView> other = tk::MakeRef<CView>();
    other->AddSubview(a);
    EXPECT_EQ(a->Superview(), other.get());
    EXPECT_EQ(Order(root), (std::vector<CView*>{c, b}));
    EXPECT_EQ(nFreed, 0);

    // No cycles: a view cannot take its ancestor.
    a->AddSubview(other);
    EXPECT_EQ(other->Superview(), nullptr);

    // Removal drops the superview's reference: an unheld view goes.
    c->RemoveFromSuperview();
    EXPECT_EQ(nFreed, 1);
    TRef<CView> held(b);
    b->RemoveFromSuperview();
    EXPECT_EQ(nFreed, 1);
    EXPECT_EQ(b->Superview(), nullptr);
    held = nullptr;
    EXPECT_EQ(nFreed, 2);
    other = nullptr;  // frees a with it
    EXPECT_EQ(nFreed, 3);
}

// Keeps its width at 100 or more by setting its frame again from inside
// SetFrame, and lays out its one subview to fill the left half.
class ClampingView : public CView {
public:
    using CView::CView;
    void SetFrame(const CRect& r) override {
        ++nCalls;
        if (r.Width() < 100) {
            SetFrame(CRect(r.origin, {100, r.Height()}));
            return;
        }
        CView::SetFrame(r);
        if (!Subviews().empty()) Subviews()[0]->SetFrame(CRect(0, 0, r.Width() / 2, r.Height()));
    }
    int nCalls = 0;
};

TEST(ViewFrame, SetFrameIsTheHookAndMayReenter) {
    TRef<ClampingView> v = tk::MakeRef<ClampingView>(CRect(0, 0, 200, 50));
    CView* child = AddNewSubview<CView>(v);
    v->SetFrameSize({60, 40});  // goes through the hook
    EXPECT_EQ(v->Frame(), CRect(0, 0, 100, 40));
    EXPECT_EQ(v->nCalls, 2);
    EXPECT_EQ(child->Frame(), CRect(0, 0, 50, 40));
    v->SetFrameOrigin({5, 6});
    EXPECT_EQ(v->Frame(), CRect(5, 6, 100, 40));
}

// Views that put their sub-views in order while they are drawn: an order
// that does not change asks for no new frame, a changed one does.
TEST(ViewDisplay, KeptOrderAsksForNoFrame) {
    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window(CRect(0, 0, 200, 100));
    CView* a = AddNewSubview<CView>(window->ContentView(), CRect(0, 0, 10, 10));
    CView* b = AddNewSubview<CView>(window->ContentView(), CRect(5, 5, 10, 10));
    window.Host().Render();
    ASSERT_FALSE(window->NeedsDisplay());
    window->ContentView()->BringSubviewToFront(b);
    window->ContentView()->SendSubviewToBack(a);
    window->ContentView()->AddSubview(b, tk::kPlaceAbove, a);
    EXPECT_FALSE(window->NeedsDisplay());
    window->ContentView()->BringSubviewToFront(a);
    EXPECT_TRUE(window->NeedsDisplay());
    EXPECT_EQ(Order(window->ContentView()), (std::vector<CView*>{b, a}));
    window.Host().Render();

    // A run of reorders that ends in the order it began with asks for none;
    // one that ends in another order asks for one.
    {
        tk::CSubviewOrderScope run(*window->ContentView());
        window->ContentView()->BringSubviewToFront(b);
        window->ContentView()->BringSubviewToFront(a);
    }
    EXPECT_FALSE(window->NeedsDisplay());
    {
        tk::CSubviewOrderScope run(*window->ContentView());
        window->ContentView()->BringSubviewToFront(b);
        window->ContentView()->BringSubviewToFront(a);
        window->ContentView()->BringSubviewToFront(b);
    }
    EXPECT_TRUE(window->NeedsDisplay());
    EXPECT_EQ(Order(window->ContentView()), (std::vector<CView*>{a, b}));
}

TEST(ViewDisplay, InvalidationReachesTheWindowInItsCoordinates) {
    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window(CRect(0, 0, 200, 100));
    window.Host().Render();
    ASSERT_FALSE(window->NeedsDisplay());
    FlippedView* v = AddNewSubview<FlippedView>(window->ContentView(), CRect(20, 10, 50, 40));
    window.Host().Render();
    ASSERT_FALSE(window->NeedsDisplay());

    v->SetNeedsDisplayInRect(CRect(0, 0, 10, 5));  // the visual top left of v
    EXPECT_TRUE(v->NeedsDisplay());
    EXPECT_EQ(window->DirtyRect(), CRect(20, 45, 10, 5));
    window.Host().Render();
    EXPECT_FALSE(v->NeedsDisplay());
    EXPECT_FALSE(window->NeedsDisplay());

    // A view at a fractional place dirties the whole pixels it touches, so
    // that its edge pixels are painted afresh, not blended into the old.
    CView* half = AddNewSubview<CView>(window->ContentView(), CRect(100.5, 20.25, 10, 5.5));
    window.Host().Render();
    half->SetNeedsDisplay();
    EXPECT_EQ(window->DirtyRect(), CRect(100, 20, 11, 6));
    half->RemoveFromSuperview();
    window.Host().Render();

    // Hiding repaints the area the view leaves.
    v->SetHidden(true);
    EXPECT_EQ(window->DirtyRect(), CRect(20, 10, 50, 40));
    v->SetHidden(false);
    window.Host().Render();

    // A subview reaching past v's bounds dirties only what shows through
    // them, whether it changes, moves or goes.
    CView* part = AddNewSubview<CView>(v, CRect(40, -10, 30, 20));
    window.Host().Render();
    part->SetNeedsDisplay();
    EXPECT_EQ(window->DirtyRect(), CRect(60, 40, 10, 10));
    window.Host().Render();
    part->SetFrame(CRect(-100, -100, 20, 20));  // wholly outside: the old place only
    EXPECT_EQ(window->DirtyRect(), CRect(60, 40, 10, 10));
    window.Host().Render();
    part->SetNeedsDisplay();
    part->RemoveFromSuperview();
    EXPECT_FALSE(window->NeedsDisplay());
}

// Fills its bounds with a light grey, then leaves alpha 0.3, a red fill and
// a shadow set (or, tidy, restores what it set).
class MessyView : public FlippedView {
public:
    MessyView(const CRect& r, bool bTidy) : FlippedView(r), m_bTidy(bTidy) {}
    void DrawRect(tk::IDrawContext& ctx, const CRect&) override {
        ctx.SetFillColor(tk::CColor::White(0.9));
        ctx.FillRect(Bounds());
        if (m_bTidy) ctx.SaveGState();
        ctx.SetAlpha(0.3);
        ctx.SetFillColor(tk::CColor::Rgb(1, 0, 0));
        ctx.SetShadow({6, -6}, 0, tk::CColor::Black());
        ctx.FillRect(CRect(150, 0, 10, 10));
        if (m_bTidy) ctx.RestoreGState();
    }

private:
    bool m_bTidy;
};

// Fills a small square in its middle, black or with the colour it finds.
class SquareView : public FlippedView {
public:
    SquareView(const CRect& r, bool bSetsColour) : FlippedView(r), m_bSetsColour(bSetsColour) {}
    void DrawRect(tk::IDrawContext& ctx, const CRect&) override {
        if (m_bSetsColour) ctx.SetFillColor(tk::CColor::Black());
        ctx.FillRect(CRect(10, 10, 20, 20));
    }

private:
    bool m_bSetsColour;
};

TEST(ViewDrawing, WhatAViewLeavesSetStaysOutOfItsSubviews) {
    FakeMainLoop loop;
    HeadlessScope headless;
    auto Render = [](bool bTidy, tk::CDrawRecorder* pRec) {
        auto window = tk::MakeRef<tk::CWindow>(CRect(0, 0, 200, 100));
        window->SetBackgroundColor(tk::CColor::White(1));
        auto* messy = AddNewSubview<MessyView>(window->ContentView(), CRect(0, 0, 200, 100), bTidy);
        AddNewSubview<SquareView>(messy, CRect(0, 0, 40, 40), true);
        AddNewSubview<SquareView>(messy, CRect(50, 0, 40, 40), false);
        if (pRec) window->Draw(*pRec, CRect(0, 0, 200, 100));
        window->MakeKeyAndOrderFront();
        tk::CHeadlessWindowHost* pHost = tk::CHeadlessWindowHost::Of(window);
        pHost->Render();
        tk::TRef<tk::CImage> snap = pHost->Snapshot();
        window->Close();
        return snap;
    };
    // Recorded: the superview's settings are restored before a subview draws.
    tk::CDrawRecorder rec;
    Render(false, &rec);
    int nDepth = 0, nDepthAtAlpha = -1;
    bool bRestoredBeforeSubview = false;
    int nSquares = 0;
    for (const auto& c : rec.Calls()) {
        if (c.op == "SaveGState") ++nDepth;
        if (c.op == "RestoreGState" && --nDepth < nDepthAtAlpha) bRestoredBeforeSubview = true;
        if (c.op == "SetAlpha") nDepthAtAlpha = nDepth;
        if (c.op == "FillRect" && c.args.size() == 4 && c.args[2] == 20) {
            ++nSquares;
            EXPECT_TRUE(bRestoredBeforeSubview) << "a subview drew in its superview's state";
        }
    }
    EXPECT_EQ(nSquares, 2);
    // Drawn: the subviews look as under a superview that leaves nothing set.
    tk::TRef<tk::CImage> messy = Render(false, nullptr), tidy = Render(true, nullptr);
    struct Point {
        const char* what;
        int x, y;
    };
    for (Point p : {Point{"black square", 20, 20}, Point{"square with the colour found", 70, 20},
                    Point{"below a square, where a shadow would fall", 32, 32},
                    Point{"the superview's own red", 155, 5}}) {
        SCOPED_TRACE(p.what);
        tk::CColor a = messy->PixelAt(p.x, p.y), b = tidy->PixelAt(p.x, p.y);
        EXPECT_NEAR(a.r, b.r, 0.01);
        EXPECT_NEAR(a.g, b.g, 0.01);
        EXPECT_NEAR(a.b, b.b, 0.01);
    }
    EXPECT_NEAR(messy->PixelAt(20, 20).r, 0, 0.01);  // black, not a faded red
}

// --- kept image ------------------------------------------------------------

// Paints anti-aliased shapes and counts its passes.
class ShapesView : public FlippedView {
public:
    using FlippedView::FlippedView;
    void DrawRect(tk::IDrawContext& ctx, const CRect&) override {
        ++nDraws;
        ctx.SetFillColor(tk::CColor::Rgb(0.2, 0.6, 0.3, 0.8));
        ctx.BeginPath();
        ctx.AddEllipseInRect(CRect(5, 5, 60 + nShift, 30));
        ctx.DrawPath(tk::kPathFill);
        ctx.SetStrokeColor(tk::CColor::Rgb(0.9, 0.1, 0.1));
        ctx.SetLineWidth(1.3);
        ctx.BeginPath();
        ctx.MoveTo(0, 0);
        ctx.LineTo(Bounds().size.width, Bounds().size.height);
        ctx.StrokePath();
    }
    int nDraws = 0;
    double nShift = 0;
};

// Two windows with the same tree, the first one's chart view keeping its
// image: an opaque chart view over the content, a small label on top.
class KeptImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int k = 0; k < 2; ++k) {
            chart[k] = AddNewSubview<ShapesView>(window[k]->ContentView(), CRect(10, 10, 150, 80));
            chart[k]->SetBackgroundColor(tk::CColor::Rgb(0.1, 0.1, 0.15));
            label[k] = AddNewSubview<CView>(chart[k], CRect(20, 20, 30, 10));
            label[k]->SetBackgroundColor(tk::CColor::Rgb(1, 1, 0));
        }
        chart[0]->SetKeepsImage(true);
        RenderBoth();
    }
    void RenderBoth() {
        window[0].Host().Render();
        window[1].Host().Render();
    }
    // The first window's pixels are those of a full repaint of the second
    // (a partial repaint may set anti-aliased edges a little apart).
    bool SamePixels() {
        window[1]->Invalidate(CRect(0, 0, 200, 120));
        window[1].Host().Render();
        cairo_surface_t* a = window[0].Host().Surface();
        cairo_surface_t* b = window[1].Host().Surface();
        const int nBytes = cairo_image_surface_get_stride(a) * cairo_image_surface_get_height(a);
        return cairo_image_surface_get_stride(b) == cairo_image_surface_get_stride(a) &&
               std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                           size_t(nBytes)) == 0;
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window[2] = {HeadlessWindow(CRect(0, 0, 200, 120)),
                                HeadlessWindow(CRect(0, 0, 200, 120))};
    ShapesView* chart[2] = {};
    CView* label[2] = {};
};

TEST_F(KeptImageTest, PaintsFromThePictureUntilTheViewIsMarked) {
    ASSERT_TRUE(chart[0]->HasKeptImage());
    ASSERT_EQ(chart[0]->nDraws, 1);
    EXPECT_TRUE(SamePixels());
    // A subview's change and a move of it repaint from the picture.
    for (int k = 0; k < 2; ++k) {
        label[k]->SetBackgroundColor(tk::CColor::Rgb(0, 1, 1));
        label[k]->SetFrameOrigin(CPoint(60, 40));
    }
    RenderBoth();
    EXPECT_EQ(chart[0]->nDraws, 1);
    EXPECT_TRUE(SamePixels());

    // Each mark of the view itself draws it afresh, with what changed.
    struct Step {
        const char* pszName;
        void (*fnMark)(ShapesView&);
    };
    const Step steps[] = {
        {"SetNeedsDisplay", [](ShapesView& v) { v.SetNeedsDisplay(); }},
        {"SetNeedsDisplayInRect",
         [](ShapesView& v) { v.SetNeedsDisplayInRect(CRect(0, 0, 5, 5)); }},
        {"a new size",
         [](ShapesView& v) {
             v.SetFrameSize(tk::CSize{170, 90});
         }},
        {"a new place", [](ShapesView& v) { v.SetFrameOrigin(CPoint(3, 7)); }},
        {"DropKeptImage", [](ShapesView& v) { v.DropKeptImage(); }},
    };
    for (const Step& step : steps) {
        const int nBefore = chart[0]->nDraws;
        for (int k = 0; k < 2; ++k) {
            chart[k]->nShift += 7;  // what the mark tells of
            step.fnMark(*chart[k]);
            window[k]->Invalidate(CRect(0, 0, 200, 120));  // the whole picture shows
        }
        RenderBoth();
        EXPECT_EQ(chart[0]->nDraws, nBefore + 1) << step.pszName;
        EXPECT_TRUE(chart[0]->HasKeptImage()) << step.pszName;
        EXPECT_TRUE(SamePixels()) << step.pszName;
    }
    chart[0]->SetKeepsImage(false);
    EXPECT_FALSE(chart[0]->HasKeptImage());
}

TEST_F(KeptImageTest, ARecorderGetsTheDrawingEveryPass) {
    tk::CDrawRecorder recorder;
    window[0]->Draw(recorder, CRect(0, 0, 200, 120));
    window[0]->Draw(recorder, CRect(0, 0, 200, 120));
    EXPECT_EQ(chart[0]->nDraws, 3);
    EXPECT_EQ(recorder.StringsOf("DrawImage").size(), 0u);
}

// Marks itself while it draws, as a view that sets a label's text in its
// pass would.
class RestlessView : public ShapesView {
public:
    using ShapesView::ShapesView;
    void DrawRect(tk::IDrawContext& ctx, const CRect& r) override {
        ShapesView::DrawRect(ctx, r);
        SetNeedsDisplayInRect(CRect(0, 0, 1, 1));
    }
};

TEST(ViewKeptImage, AViewMarkedWhileItDrawsKeepsNoPicture) {
    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window(CRect(0, 0, 100, 100));
    auto* v = AddNewSubview<RestlessView>(window->ContentView(), CRect(0, 0, 50, 50));
    v->SetKeepsImage(true);
    window.Host().Render();
    EXPECT_FALSE(v->HasKeptImage());
    window.Host().Render();
    EXPECT_EQ(v->nDraws, 2);
}

}  // namespace
