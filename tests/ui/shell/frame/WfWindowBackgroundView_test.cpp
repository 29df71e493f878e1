// The bars' backgrounds: what is drawn (through the recorder) and what
// reaches the pixels (through the headless backend's cairo surface), with
// the expected colours computed from the gradients' stops.
#include "ui/shell/WfWindowBackgroundView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "ui/shell/WfAppStoreWindow.h"

namespace {

constexpr double kBackWidth = 400;
constexpr double kBackHeight = 200;
constexpr double kTitle = 30;
constexpr double kBottom = 24;
constexpr double kTolerance = 1.5 / 255;  // one 8-bit step and rounding
// Blue can't be mistaken for the grey gradients, so a pixel where the bar was clipped away shows
// the window's colour clearly.
const tk::CColor kWindowColour = tk::CColor::Rgb(0, 0, 1);

// A bar that draws exactly the base's layers over its bounds.
class TestBar : public WfWindowBackgroundView {
public:
    TestBar(EWfEdge nEdge, double fRadius) : m_nEdge(nEdge), m_fRadius(fRadius) {}
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect&) override {
        WfAppStoreWindow* pWindow = FrameWindow();
        // The two bars have separate switches for their separator, so the edge decides which one
        // is asked.
        bool bSeparator = m_nEdge == kWfEdgeTop ? pWindow->showsBaselineSeparator()
                                                : pWindow->showsBottomBarSeparator();
        // The clip is handed over by pointer and lives on the stack, so it is good only for this
        // one call. A radius of 0 passes null, and no clip is made.
        WfClippingPath clip{Bounds(), m_fRadius};
        drawWindowBackgroundLayersInRect(ctx, Bounds(), m_nEdge, bSeparator,
                                         m_fRadius > 0 ? &clip : nullptr);
    }

private:
    EWfEdge m_nEdge;
    double m_fRadius;
};

// The grey level of the gradient at t (0 at the first stop).
double LevelAt(const tk::CGradient& g, double t) {
    // Only red is read, so this holds for grey gradients alone. It needs at least one stop, with
    // locations in rising order. With 225 at 0 and 250 at 1, t = 0.5 gives 237.5, as a fraction of
    // 255.
    const auto& s = g.stops;
    if (t <= s.front().location) return s.front().color.r;
    for (size_t i = 1; i < s.size(); ++i) {
        if (t <= s[i].location) {
            // The division can't be by zero: t is past stop i - 1 and not past stop i, so their
            // locations differ.
            double f = (t - s[i - 1].location) / (s[i].location - s[i - 1].location);
            return s[i - 1].color.r + (s[i].color.r - s[i - 1].color.r) * f;
        }
    }
    return s.back().color.r;
}

// White at the highlight's alpha over a grey level.
double UnderHighlight(double fLevel) {
    // Source-over blending with white: at an alpha of 0.12 a level of 0.5 becomes 0.5 * 0.88 +
    // 0.12 = 0.56.
    double a = WfWindowBackgroundView::kHighlightAlpha;
    return fLevel * (1 - a) + a;
}

// The window has bars that draw just the shared background layers, so every grey level in the bars
// away from the buttons can be computed from the gradients.
class BarDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pWindow =
            tk::MakeRef<WfAppStoreWindow>(tk::CRect(0, 0, kBackWidth, kBackHeight), nullptr, false);
        m_pWindow->SetBackgroundColor(kWindowColour);
        m_pWindow->setTitleBarHeight(kTitle, false);
        m_pWindow->setBottomBarHeight(kBottom);
        // Only the title bar gets rounded corners. The bottom bar's radius of 0 takes the path
        // without a clip.
        m_pWindow->setTitleBarView(tk::MakeRef<TestBar>(kWfEdgeTop, 4));
        m_pWindow->setBottomBarView(tk::MakeRef<TestBar>(kWfEdgeBottom, 0));
        m_pWindow->MakeKeyAndOrderFront();
    }
    void TearDown() override {
        // The active state belongs to the shared application, so a test that ended inactive would
        // carry over into the next one.
        tk::CApplication::Shared().SetActive(true);
        m_pWindow->Close();
    }
    // Sets whether the application is active and repaints the window.
    void Render(bool bActive) {
        tk::CApplication::Shared().SetActive(bActive);
        // The active look needs both an active application and a key window. Checking it here
        // tells a wrong state apart from wrong colours.
        EXPECT_EQ(m_pWindow->IsActiveForDrawing(), bActive && m_pWindow->IsKeyWindow());
        // The whole window is marked for repainting, so that no pixel from the earlier state is
        // left to be read.
        m_pWindow->Invalidate(tk::CRect(0, 0, kBackWidth, kBackHeight));
        Host().Render();
    }
    tk::CHeadlessWindowHost& Host() { return *tk::CHeadlessWindowHost::Of(m_pWindow); }
    // The grey level at a row from the window's top (x in the middle).
    void ExpectGrey(double fRow, double fLevel, const std::string& what) {
        // Rows count downwards from the top here, while the views' y grows upwards. The middle
        // column, x 200, stays clear of the buttons and the rounded corners.
        tk::CColor c = Host().PixelAt(kBackWidth / 2, fRow);
        EXPECT_NEAR(c.r, fLevel, kTolerance) << what << " row " << fRow;
        EXPECT_NEAR(c.g, fLevel, kTolerance) << what << " row " << fRow;
        EXPECT_NEAR(c.b, fLevel, kTolerance) << what << " row " << fRow;
    }

    FakeMainLoop m_loop;
    HeadlessScope m_headless;
    tk::TRef<WfAppStoreWindow> m_pWindow;
};

TEST_F(BarDrawingTest, TitleBarGradientRunsFromBottomToTop) {
    // With the separator on, the lowest row would have its colour instead of the gradient's.
    m_pWindow->setShowsBaselineSeparator(false);
    struct Case {
        const char* name;
        bool bActive;
        std::vector<double> stops;  // grey levels of n/255 at their locations
    };
    for (const Case& c :
         {Case{"inactive", false, {225, 250}}, Case{"active", true, {180, 195, 210, 235}}}) {
        SCOPED_TRACE(c.name);
        // The gradient starts at the bar's lower edge, so the rows are turned round. Row 14 has
        // its centre 15.5 above that edge, t = 15.5 / 30 = 0.517, and when inactive its level is
        // about 237.9 / 255.
        tk::CGradient g = WfAppStoreWindow::defaultTitleBarGradient(c.bActive);
        ASSERT_EQ(g.stops.size(), c.stops.size());
        for (size_t i = 0; i < c.stops.size(); ++i)
            EXPECT_DOUBLE_EQ(g.stops[i].color.r, c.stops[i] / 255);
        Render(c.bActive);
        // Row r's pixel centre lies r + 0.5 below the top.
        for (double fRow : {0.0, 5.0, 14.0, 22.0, 29.0})
            ExpectGrey(fRow + 0.5, LevelAt(g, (kTitle - fRow - 0.5) / kTitle), "title bar");
    }
}

TEST_F(BarDrawingTest, SeparatorsAndHighlightsLieOnTheBarsInnerRows) {
    struct Case {
        const char* name;
        bool bActive;
        int nSeparator;  // n/255
    };
    for (const Case& c : {Case{"inactive", false, 167}, Case{"active", true, 104}}) {
        SCOPED_TRACE(c.name);
        Render(c.bActive);
        tk::CGradient title = WfAppStoreWindow::defaultTitleBarGradient(c.bActive);
        tk::CGradient bottom = WfAppStoreWindow::defaultBottomBarGradient(c.bActive);
        // Title bar: the separator on its bottom row, the highlight above.
        ExpectGrey(kTitle - 0.5, c.nSeparator / 255.0, "title separator");
        // This row's centre is 1.5 above the lower edge, t = 0.05. When inactive the gradient
        // gives 226.25 / 255 = 0.887, which the highlight lifts to about 0.901.
        ExpectGrey(kTitle - 1.5, UnderHighlight(LevelAt(title, 1.5 / kTitle)), "title highlight");
        ExpectGrey(kTitle - 2.5, LevelAt(title, 2.5 / kTitle), "title gradient");
        // Bottom bar: the separator on its top row, the highlight below.
        double top = kBackHeight - kBottom;
        // The bottom bar starts at row 200 - 24 = 176. Its gradient also runs upwards, so the row
        // at top + 1.5 is 22.5 above the lower edge, t = 0.9375.
        ExpectGrey(top + 0.5, c.nSeparator / 255.0, "bottom separator");
        ExpectGrey(top + 1.5, UnderHighlight(LevelAt(bottom, (kBottom - 1.5) / kBottom)),
                   "bottom highlight");
        ExpectGrey(top + 2.5, LevelAt(bottom, (kBottom - 2.5) / kBottom), "bottom gradient");
        ExpectGrey(kBackHeight - 0.5, LevelAt(bottom, 0.5 / kBottom), "bottom row");
    }
}

TEST_F(BarDrawingTest, TitleBarTopCornersAreRounded) {
    Render(true);
    // The corner's arc has its centre at (4, 4) and a radius of 4. This pixel's centre is about
    // 4.95 away, so it lies outside and keeps the window's colour.
    EXPECT_EQ(Host().PixelAt(0.5, 0.5), kWindowColour);
    EXPECT_EQ(Host().PixelAt(kBackWidth - 0.5, 0.5), kWindowColour);
    // Ten rows down is below the arc, so even the leftmost column is painted. Equal red and blue
    // rule out the blue window colour.
    tk::CColor inside = Host().PixelAt(0.5, 10.5);
    EXPECT_EQ(inside.r, inside.b);  // grey, the gradient
    EXPECT_GT(inside.r, 0.5);
    // At x 6.5 the arc has ended, so the top row must match the level in the middle of the bar.
    EXPECT_EQ(Host().PixelAt(6.5, 0.5).r, Host().PixelAt(200.5, 0.5).r);
}

TEST_F(BarDrawingTest, OwnButtonsShowOverTheTitleBar) {
    struct Case {
        const char* name;
        bool bKey;
        double x;          // the button's middle
        int nRed, nGreen;  // which channel leads: 1 red, 0 none (grey)
    };
    // The buttons' middles lie 7 + 8 points above the bar's lower edge.
    const double fRow = kTitle - 7 - 8;
    // A second window is needed to take the key state away. It sits at (900, 900), clear of the
    // 400 by 200 window under test.
    HeadlessWindow other(tk::CRect(900, 900, 50, 50));
    for (const Case& c : {Case{"close, key", true, 14, 1, 0}, Case{"zoom, key", true, 54, 0, 1},
                          Case{"close, not key", false, 14, 0, 0}}) {
        SCOPED_TRACE(c.name);
        if (c.bKey)
            m_pWindow->MakeKeyAndOrderFront();
        else
            other->MakeKeyAndOrderFront();
        // The application stays active in all three cases, so only the key state can turn the
        // buttons grey.
        Render(true);
        tk::CColor px = Host().PixelAt(c.x, fRow);
        // Each comparison runs both ways: the channel must lead by more than 0.2 exactly when the
        // case says so. The middles are at x 7 + 7 = 14 for close and 47 + 7 = 54 for zoom.
        EXPECT_EQ(px.r > px.g + 0.2, c.nRed == 1) << px.r << "," << px.g << "," << px.b;
        EXPECT_EQ(px.g > px.r + 0.2, c.nGreen == 1) << px.r << "," << px.g << "," << px.b;
        if (!c.nRed && !c.nGreen) {
            EXPECT_NEAR(px.r, px.g, kTolerance);
        }
    }
}

TEST_F(BarDrawingTest, LayersTakeTheWindowsLooksAndNeverAPattern) {
    const tk::CGradient red{{{0, tk::CColor::Rgb(1, 0, 0)}, {1, tk::CColor::Rgb(0.5, 0, 0)}}};
    const tk::CGradient green{{{0, tk::CColor::Rgb(0, 1, 0)}, {1, tk::CColor::Rgb(0, 0.5, 0)}}};
    // Only one state of each bar gets its own gradient. The title bar's inactive and the bottom
    // bar's active gradient stay unset, so the cases cover the fallback to the defaults as well.
    m_pWindow->titleBarGradient = red;
    m_pWindow->inactiveBottomBarGradient = green;
    // This colour applies to the active state only; the inactive cases still expect the default
    // grey, 167 / 255 = 0.6549.
    m_pWindow->baselineSeparatorColor = tk::CColor::Rgb(0, 0, 1);
    m_pWindow->setDrawsTitlePatternOverlay(true);
    // The casts hold because SetUp put a TestBar at both places.
    auto* pTitle = static_cast<TestBar*>(m_pWindow->titleBarView());
    auto* pBottom = static_cast<TestBar*>(m_pWindow->bottomBarView());
    // The gradient call's stops as "location:r,g,b" texts.
    auto stopsOf = [](const tk::CDrawRecorder& rec) {
        std::vector<std::string> out;
        for (const tk::CDrawCall& call : rec.Calls()) {
            if (call.op != "DrawLinearGradient") continue;
            // The first five arguments come before the stops. Each stop then takes five more:
            // location, red, green, blue and alpha, which is left out of the text. The bound i + 4
            // lets only complete groups through.
            for (size_t i = 5; i + 4 < call.args.size(); i += 5) {
                char text[64];
                snprintf(text, sizeof text, "%g:%.3f,%.3f,%.3f", call.args[i], call.args[i + 1],
                         call.args[i + 2], call.args[i + 3]);
                out.push_back(text);
            }
        }
        return out;
    };
    struct Case {
        const char* name;
        WfWindowBackgroundView* pView;
        EWfEdge nEdge;
        bool bActive;
        bool bTextured;
        std::vector<std::string> stops;
        std::string separatorFill;
    };
    const std::string defaultInactive =
        "SetFillColor(0.6549019607843137,0.6549019607843137,"
        "0.6549019607843137,1)";
    const std::vector<Case> cases = {
        {"window's active title gradient",
         pTitle,
         kWfEdgeTop,
         true,
         false,
         {"0:1.000,0.000,0.000", "1:0.500,0.000,0.000"},
         "SetFillColor(0,0,1,1)"},
        {"default inactive title gradient",
         pTitle,
         kWfEdgeTop,
         false,
         false,
         {"0:0.882,0.882,0.882", "1:0.980,0.980,0.980"},
         defaultInactive},
        {"window's inactive bottom gradient",
         pBottom,
         kWfEdgeBottom,
         false,
         false,
         {"0:0.000,1.000,0.000", "1:0.000,0.500,0.000"},
         defaultInactive},
        {"default active bottom gradient",
         pBottom,
         kWfEdgeBottom,
         true,
         false,
         {"0:0.706,0.706,0.706", "1:0.824,0.824,0.824"},
         "SetFillColor(0,0,1,1)"},
        {"textured: separator only", pTitle, kWfEdgeTop, true, true, {}, "SetFillColor(0,0,1,1)"},
    };
    const tk::TFlags<tk::EWindowStyle> style = m_pWindow->StyleMask();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk::CApplication::Shared().SetActive(c.bActive);
        // The style is set in both branches, so a textured case can't leave its mask behind for
        // the next one.
        m_pWindow->setStyleMask(c.bTextured ? style | tk::kStyleTexturedBackground : style);
        tk::CDrawRecorder rec;
        // The view draws straight into a new recorder, so the calls of one case don't mix with
        // another's or with the host's painting.
        c.pView->DrawRect(rec, c.pView->Bounds());
        EXPECT_EQ(stopsOf(rec), c.stops);
        std::vector<std::string> fills = rec.StringsOf("SetFillColor");
        // Exactly two fills are expected, the separator first and then the highlight, also with a
        // textured window, where the gradient is dropped.
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_EQ(fills[0], c.separatorFill);
        EXPECT_EQ(fills[1], "SetFillColor(1,1,1,0.12)");
        double w = c.pView->Bounds().Width(), h = c.pView->Bounds().Height();
        std::vector<std::string> rects = rec.StringsOf("FillRect");
        // Both lines are one point high and lie on the side facing the content. In the title bar,
        // 30 high, they are at y 0 and 1; in the bottom bar, 24 high, at y 23 and 22.
        std::vector<std::string> expected =
            c.nEdge == kWfEdgeTop
                ? std::vector<std::string>{"FillRect(0,0," + std::to_string(int(w)) + ",1)",
                                           "FillRect(0,1," + std::to_string(int(w)) + ",1)"}
                : std::vector<std::string>{"FillRect(0," + std::to_string(int(h - 1)) + "," +
                                               std::to_string(int(w)) + ",1)",
                                           "FillRect(0," + std::to_string(int(h - 2)) + "," +
                                               std::to_string(int(w)) + ",1)"};
        EXPECT_EQ(rects, expected);
        // No pattern: nothing at the overlay's alpha, no blend change.
        EXPECT_TRUE(rec.StringsOf("SetAlpha").empty());
        EXPECT_TRUE(rec.StringsOf("SetBlendMode").empty());
        EXPECT_TRUE(rec.StringsOf("DrawImage").empty());
        // The title bar clips to its rounded outline; the clip goes again.
        EXPECT_EQ(rec.StringsOf("Clip").size(), c.nEdge == kWfEdgeTop ? 1u : 0u);
        // Two arcs mean that only two corners are rounded. The bottom bar has no clip and so no
        // arcs.
        EXPECT_EQ(rec.StringsOf("AddArc").size(), c.nEdge == kWfEdgeTop ? 2u : 0u);
        EXPECT_EQ(rec.StringsOf("SaveGState").size(), rec.StringsOf("RestoreGState").size());
    }
    m_pWindow->setStyleMask(style);
}

TEST_F(BarDrawingTest, SeparatorFrameAndDefaultTextColours) {
    WfWindowBackgroundView& v = *m_pWindow->titleBarView();
    const tk::CRect r(10, 20, 300, 40);
    // The separator starts at x 0 and not at the rectangle's 10, but takes its width. For the top
    // edge it lies on the lowest row, y 20; for the bottom edge on the highest, 20 + 40 - 1 = 59.
    EXPECT_EQ(v.baselineSeparatorFrameForRect(r, kWfEdgeTop), tk::CRect(0, 20, 300, 1));
    EXPECT_EQ(v.baselineSeparatorFrameForRect(r, kWfEdgeBottom), tk::CRect(0, 59, 300, 1));
    EXPECT_EQ(WfAppStoreWindow::defaultTitleTextColor(true), tk::CColor::White(56 / 255.0, 1));
    // The inactive title has the same grey as the active one at half the alpha.
    EXPECT_EQ(WfAppStoreWindow::defaultTitleTextColor(false), tk::CColor::White(56 / 255.0, 0.5));
    // Other edges draw no gradient.
    tk::CDrawRecorder rec;
    // The value 2 is neither the top nor the bottom edge, and the recorder must stay empty: not
    // even a state save or a clip is allowed.
    v.drawBackgroundGradientInRect(rec, r, EWfEdge(2));
    EXPECT_TRUE(rec.Calls().empty());
}

}  // namespace
