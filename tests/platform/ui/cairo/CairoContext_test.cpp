#include "platform/ui/cairo/CairoContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/ui/cairo/PangoTextMeasurer.h"
#include "platform/ui/cairo/PngImage.h"
#include "tests/platform/ui/support/SampleChartView.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"

namespace {

using tk::CColor;
using tk::CRect;

::testing::AssertionResult Near(const CColor& got, const CColor& want, double fTol = 0.02) {
    if (std::fabs(got.r - want.r) <= fTol && std::fabs(got.g - want.g) <= fTol &&
        std::fabs(got.b - want.b) <= fTol && std::fabs(got.a - want.a) <= fTol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.r << "," << got.g << "," << got.b << "," << got.a << ") want ("
           << want.r << "," << want.g << "," << want.b << "," << want.a << ")";
}

double Darkness(const CColor& c) {
    return c.a * (3 - c.r - c.g - c.b) / 3;
}

const CColor kWhite = CColor::White(1);
const CColor kBlack = CColor::Black();

TEST(CairoRendering, SampleViewWrittenToPngHasTheExpectedPixels) {
    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window(CRect(0, 0, 200, 200));
    window->SetBackgroundColor(kWhite);
    AddNewSubview<SampleChartView>(window->ContentView(), CRect(0, 0, 200, 200));
    window.Host().Render();
    ScratchDir dir;
    ASSERT_TRUE(window.Host().WritePng(dir / "sample.png"));
    tk::TRef<tk::CImage> png = tk::LoadPngImage(dir / "sample.png");
    ASSERT_TRUE(png);
    ASSERT_EQ(png->PixelWidth(), 200);

    struct Case {
        const char* what;
        int x, y;
        CColor expected;
    };
    const Case cases[] = {
        {"filled rectangle", 40, 30, CColor::Rgb(1, 0, 0)},
        {"outside it", 80, 30, kWhite},
        {"triangle fill", 165, 30, CColor::Rgb(0, 0, 1)},
        {"triangle stroke on its top edge", 140, 9, CColor::Rgb(0, 1, 0)},
        {"below the triangle", 120, 60, kWhite},
        {"first dash", 15, 120, kBlack},
        {"first gap", 25, 120, kWhite},
        {"second dash", 35, 120, kBlack},
        {"half-alpha rectangle", 40, 155, CColor::White(0.5)},
        {"right of the text rectangle", 180, 150, kWhite},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(png->PixelAt(c.x, c.y), c.expected, 0.03)) << c.what;

    // The text is drawn inside its rectangle and cut there: some dark
    // pixels inside, none in the column just right of it.
    const CRect& r = SampleChartView::kTextRect;
    int nInk = 0, nOutside = 0;
    for (int y = int(r.MinY()); y < int(r.MaxY()); ++y) {
        for (int x = int(r.MinX()); x < int(r.MaxX()); ++x)
            nInk += Darkness(png->PixelAt(x, y)) > 0.5;
        for (int x = int(r.MaxX()) + 1; x < int(r.MaxX()) + 20; ++x)
            nOutside += Darkness(png->PixelAt(x, y)) > 0.05;
    }
    EXPECT_GT(nInk, 20);
    EXPECT_EQ(nOutside, 0);
}

// A context over a white image surface of its own.
class CairoSurface : public ::testing::Test {
protected:
    CairoSurface() {
        m_pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
        m_cr = cairo_create(m_pSurface);
        cairo_set_source_rgb(m_cr, 1, 1, 1);
        cairo_paint(m_cr);
        ctx = std::make_unique<tk::CCairoContext>(m_cr);
    }
    ~CairoSurface() override {
        ctx.reset();
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_pSurface);
    }
    CColor Pixel(int x, int y) {
        cairo_surface_flush(m_pSurface);
        const unsigned char* p = cairo_image_surface_get_data(m_pSurface) +
                                 y * cairo_image_surface_get_stride(m_pSurface) + x * 4;
        uint32_t v = *reinterpret_cast<const uint32_t*>(p);
        double a = (v >> 24) / 255.0;
        return {((v >> 16) & 0xff) / 255.0 / a, ((v >> 8) & 0xff) / 255.0 / a,
                (v & 0xff) / 255.0 / a, a};
    }

    cairo_surface_t* m_pSurface;
    cairo_t* m_cr;
    std::unique_ptr<tk::CCairoContext> ctx;
};

TEST_F(CairoSurface, BadValuesAreIgnoredAndTheContextKeepsPainting) {
    ctx->RestoreGState();  // unmatched
    ctx->ScaleCTM(0, 1);   // not invertible
    ctx->ConcatCTM({NAN, 0, 0, 1, 0, 0});
    const double bad[] = {-1, 2};
    ctx->SetLineDash(0, bad, 2);
    ctx->SetLineWidth(NAN);
    ctx->BeginPath();
    ctx->MoveTo(NAN, 5);
    ctx->LineTo(INFINITY, 5);
    ctx->AddArc(10, 10, -5, 0, 1, false);
    ctx->DrawPath(tk::kPathStroke);
    ctx->DrawText("x", CRect(0, 0, NAN, 10), {});
    ctx->EndTransparencyLayer();  // none open
    ctx->SetFillColor(kBlack);
    ctx->FillRect(CRect(10, 10, 20, 20));
    EXPECT_EQ(cairo_status(m_cr), CAIRO_STATUS_SUCCESS);
    EXPECT_TRUE(Near(Pixel(20, 20), kBlack));
}

TEST_F(CairoSurface, ArcsRunBothWays) {
    // Counter-clockwise (increasing angle, towards +y, which is down here):
    // the quarter at the bottom right.
    ctx->SetFillColor(kBlack);
    ctx->BeginPath();
    ctx->MoveTo(50, 50);
    ctx->AddArc(50, 50, 40, 0, std::numbers::pi / 2, false);
    ctx->ClosePath();
    ctx->FillPath();
    EXPECT_TRUE(Near(Pixel(70, 70), kBlack));
    EXPECT_TRUE(Near(Pixel(70, 30), kWhite));
    EXPECT_TRUE(Near(Pixel(30, 30), kWhite));
    // Clockwise from the same angles: the other three quarters.
    ctx->SetFillColor(CColor::Rgb(1, 0, 0));
    ctx->BeginPath();
    ctx->MoveTo(50, 50);
    ctx->AddArc(50, 50, 40, 0, std::numbers::pi / 2, true);
    ctx->ClosePath();
    ctx->FillPath();
    EXPECT_TRUE(Near(Pixel(70, 70), kBlack));
    EXPECT_TRUE(Near(Pixel(70, 30), CColor::Rgb(1, 0, 0)));
    EXPECT_TRUE(Near(Pixel(30, 70), CColor::Rgb(1, 0, 0)));
}

TEST_F(CairoSurface, FillRulesAndStrokeAfterFill) {
    auto Ring = [&](double dx) {
        ctx->BeginPath();
        ctx->AddRect(CRect(dx + 5, 5, 40, 40));
        ctx->AddRect(CRect(dx + 15, 15, 20, 20));
    };
    ctx->SetFillColor(kBlack);
    ctx->SetStrokeColor(CColor::Rgb(0, 1, 0));
    ctx->SetLineWidth(4);
    Ring(0);
    ctx->DrawPath(tk::kPathEOFillStroke);
    Ring(50);
    ctx->FillPath(tk::kFillWinding);
    EXPECT_TRUE(Near(Pixel(25, 25), kWhite));  // even-odd leaves the hole
    EXPECT_TRUE(Near(Pixel(10, 25), kBlack));
    EXPECT_TRUE(Near(Pixel(5, 25), CColor::Rgb(0, 1, 0)));  // the stroke lies over the fill
    EXPECT_TRUE(Near(Pixel(75, 25), kBlack));               // non-zero fills it
    EXPECT_TRUE(ctx->IsPathEmpty());
}

TEST_F(CairoSurface, ContextAlphaAndTransparencyLayersComposite) {
    ctx->SetFillColor(kBlack);
    ctx->SetShouldAntialias(false);
    // Context alpha: each rectangle at half, darker where they overlap.
    ctx->SetAlpha(0.5);
    ctx->FillRect(CRect(0, 0, 30, 30));
    ctx->FillRect(CRect(15, 0, 30, 30));
    ctx->SetAlpha(1);
    // A layer at half: the group composites once.
    ctx->BeginTransparencyLayer(0.5);
    ctx->FillRect(CRect(0, 50, 30, 30));
    ctx->FillRect(CRect(15, 50, 30, 30));
    ctx->EndTransparencyLayer();
    EXPECT_TRUE(Near(Pixel(5, 10), CColor::White(0.5)));
    EXPECT_TRUE(Near(Pixel(20, 10), CColor::White(0.25)));
    EXPECT_TRUE(Near(Pixel(5, 60), CColor::White(0.5)));
    EXPECT_TRUE(Near(Pixel(20, 60), CColor::White(0.5)));
    // Alpha is saved state: a restore brings the old one back.
    ctx->SaveGState();
    ctx->SetAlpha(0);
    ctx->RestoreGState();
    ctx->FillRect(CRect(90, 90, 10, 10));
    EXPECT_TRUE(Near(Pixel(95, 95), kBlack));
}

TEST_F(CairoSurface, ImagesStandUprightInBothFlips) {
    // 20 × 20: the top half red, the bottom half blue; drawn 1:1 and doubled.
    tk::TRef<tk::CImage> img = tk::MakeRef<tk::CImage>(20, 20);
    for (int i = 0; i < 400; ++i)
        img->Pixels()[i] = i < 200 ? 0xFFFF0000u : 0xFF0000FFu;
    ctx->DrawImage(*img, CRect(0, 0, 20, 20), 1);
    ctx->SaveGState();
    ctx->ConcatCTM({1, 0, 0, -1, 0, 100});  // unflipped: y up from the bottom
    ctx->DrawImage(*img, CRect(50, 60, 40, 40), 1);
    ctx->RestoreGState();
    EXPECT_TRUE(Near(Pixel(10, 3), CColor::Rgb(1, 0, 0)));
    EXPECT_TRUE(Near(Pixel(10, 16), CColor::Rgb(0, 0, 1)));
    EXPECT_TRUE(Near(Pixel(70, 1), CColor::Rgb(1, 0, 0)));  // edges keep their colour
    EXPECT_TRUE(Near(Pixel(70, 10), CColor::Rgb(1, 0, 0)));
    EXPECT_TRUE(Near(Pixel(70, 30), CColor::Rgb(0, 0, 1)));
    EXPECT_TRUE(Near(Pixel(70, 38), CColor::Rgb(0, 0, 1)));
    EXPECT_TRUE(Near(Pixel(70, 45), kWhite));
}

TEST_F(CairoSurface, GradientsShadowsAndClips) {
    tk::CGradient g{{{0, kBlack}, {1, kWhite}}};
    ctx->FillRectWithGradient(CRect(0, 0, 100, 20), g, 0);  // left to right
    EXPECT_GT(Darkness(Pixel(5, 10)), 0.8);
    EXPECT_LT(Darkness(Pixel(95, 10)), 0.2);
    EXPECT_TRUE(Near(Pixel(50, 25), kWhite));  // nothing outside the rectangle

    ctx->SetFillColor(CColor::Rgb(1, 0, 0));
    ctx->SetShadow({4, -4}, 0, kBlack);  // 4 right, 4 down on this surface
    ctx->FillRect(CRect(10, 40, 20, 20));
    ctx->SetShadow({}, 0, CColor::Clear());
    EXPECT_TRUE(Near(Pixel(20, 50), CColor::Rgb(1, 0, 0)));
    EXPECT_TRUE(Near(Pixel(32, 62), kBlack));
    EXPECT_TRUE(Near(Pixel(8, 50), kWhite));

    ctx->SaveGState();
    ctx->ClipToRect(CRect(60, 40, 10, 10));
    ctx->FillRect(CRect(50, 30, 40, 40));
    ctx->RestoreGState();
    EXPECT_TRUE(Near(Pixel(65, 45), CColor::Rgb(1, 0, 0)));
    EXPECT_TRUE(Near(Pixel(80, 60), kWhite));
}

TEST_F(CairoSurface, AShadowUnderContextAlphaTakesTheAlphaOnce) {
    for (double fBlur : {0.0, 4.0}) {
        SCOPED_TRACE(fBlur);
        cairo_set_source_rgb(m_cr, 1, 1, 1);
        cairo_paint(m_cr);
        ctx->SaveGState();
        ctx->SetAlpha(0.5);
        ctx->SetFillColor(kBlack);
        ctx->SetShadow({10, -10}, fBlur, kBlack);  // 10 right, 10 down on this surface
        ctx->FillRect(CRect(20, 20, 30, 30));
        ctx->RestoreGState();
        // Half black over white, where only the shadow lies and where only
        // the rectangle does.
        EXPECT_TRUE(Near(Pixel(55, 55), CColor::White(0.5)));
        EXPECT_TRUE(Near(Pixel(25, 25), CColor::White(0.5)));
        EXPECT_TRUE(Near(Pixel(75, 75), kWhite));
    }
}

TEST_F(CairoSurface, TextStandsUprightInBothFlips) {
    // The same text at the same visual place, once in this flipped space and
    // once in an unflipped one (shifted 50 to the right): the ink must match
    // pixel for pixel, whichever way y grows.
    tk::CTextStyle style{tk::SystemFont(16), kBlack, tk::kAlignLeft, tk::kBreakClip};
    ctx->DrawText("中文Ag", CRect(5, 10, 45, 30), style);
    ctx->SaveGState();
    ctx->ConcatCTM({1, 0, 0, -1, 0, 100});
    ctx->DrawText("中文Ag", CRect(55, 60, 45, 30), style);
    ctx->RestoreGState();
    int nInk = 0, nDiffer = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 45; ++x) {
            double a = Darkness(Pixel(5 + x, y)), b = Darkness(Pixel(55 + x, y));
            nInk += a > 0.5;
            nDiffer += std::fabs(a - b) > 0.1;
        }
    EXPECT_GT(nInk, 30);
    EXPECT_EQ(nDiffer, 0);
    // Nothing above the rectangle's visual top.
    for (int x = 0; x < 100; ++x)
        EXPECT_LT(Darkness(Pixel(x, 8)), 0.05) << x;
}

TEST_F(CairoSurface, TailTruncationDrawsWhatTruncateTailGives) {
    // DrawText cut at the tail and DrawTextAtPoint of TruncateTail's result
    // (Pango's measurer, as drawing uses) put the same ink on the surface.
    tk::CPangoTextMeasurer m;
    const tk::CFontDesc font = tk::SystemFont(13);
    const tk::CTextStyle style{font, kBlack, tk::kAlignLeft, tk::kBreakTruncateTail};
    int nCut = 0;
    for (const char* text :
         {"贵州茅台酒股份有限公司", "Shanghai Pudong Development", "平安银行 PAB 000001"})
        for (double w : {30.0, 55.0, 80.0, 95.0}) {
            SCOPED_TRACE(testing::Message() << text << " in " << w);
            cairo_save(m_cr);
            cairo_set_source_rgb(m_cr, 1, 1, 1);
            cairo_paint(m_cr);
            cairo_restore(m_cr);
            std::string cut = tk::TruncateTail(m, text, font, w);
            nCut += cut != text;
            ctx->DrawText(text, CRect(2, 5, w, 30), style);
            ctx->DrawTextAtPoint(cut, {2, 55}, font, kBlack);
            int nInk = 0, nDiffer = 0;
            for (int y = 0; y < 45; ++y)
                for (int x = 0; x < 100; ++x) {
                    double a = Darkness(Pixel(x, y)), b = Darkness(Pixel(x, y + 50));
                    nInk += a > 0.5;
                    nDiffer += std::fabs(a - b) > 0.1;
                }
            EXPECT_GT(nInk, 10);
            EXPECT_EQ(nDiffer, 0);
        }
    EXPECT_GE(nCut, 9);  // most of them were cut
}

TEST_F(CairoSurface, ALineThatFitsDrawsAsTheWrappedFormDoes) {
    // Cut at the tail, a text that fits is drawn without the cut's
    // measurement; it must put the same pixels down as the wrapped form
    // (laid out in its width): left-aligned, natural, in both flips, and a
    // right-to-left line, which stands at the right end of its width.
    const tk::CFontDesc font = tk::SystemFont(13);
    struct Case {
        const char* text;
        tk::ETextAlign nAlign;
        bool bUnflipped;
    };
    for (const Case& c :
         {Case{"600000", tk::kAlignLeft, false}, Case{"股票123 Ag", tk::kAlignNatural, false},
          Case{"平安银行 PAB", tk::kAlignLeft, true},
          Case{"\u05e9\u05dc\u05d5\u05dd", tk::kAlignLeft, false}}) {
        SCOPED_TRACE(c.text);
        cairo_save(m_cr);
        cairo_set_source_rgb(m_cr, 1, 1, 1);
        cairo_paint(m_cr);
        cairo_restore(m_cr);
        ctx->SaveGState();
        if (c.bUnflipped) ctx->ConcatCTM({1, 0, 0, -1, 0, 100});
        // The same visual places: y 5 and 55 from the top.
        auto At = [&](double y) { return CRect(2, c.bUnflipped ? 100 - y - 20.5 : y, 96, 20.5); };
        ctx->DrawText(c.text, At(5), {font, kBlack, c.nAlign, tk::kBreakTruncateTail});
        ctx->DrawText(c.text, At(55), {font, kBlack, c.nAlign, tk::kBreakWordWrap});
        ctx->RestoreGState();
        int nInk = 0, nDiffer = 0;
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 100; ++x) {
                double a = Darkness(Pixel(x, y)), b = Darkness(Pixel(x, y + 50));
                nInk += a > 0.5;
                nDiffer += std::fabs(a - b) > 0.002;
            }
        EXPECT_GT(nInk, 5);
        EXPECT_EQ(nDiffer, 0);
    }
}

// The blend formulas per channel, for an opaque source over an opaque
// destination.
double Screen(double s, double d) {
    return 1 - (1 - s) * (1 - d);
}
double Overlay(double s, double d) {
    return d <= 0.5 ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
}

TEST_F(CairoSurface, BlendModesCombineAsTheirFormulasGive) {
    const CColor dst = CColor::Rgb(0.2, 0.6, 0.8);
    const CColor src = CColor::Rgb(0.5, 0.3, 0.9);
    auto Each = [&](double (*f)(double, double)) {
        return CColor::Rgb(f(src.r, dst.r), f(src.g, dst.g), f(src.b, dst.b));
    };
    struct Case {
        const char* what;
        tk::EBlendMode nMode;
        bool bShadow;  // painted through the shadow's group
        CColor expected;
    };
    const Case cases[] = {
        {"normal", tk::kBlendNormal, false, src},
        {"screen", tk::kBlendScreen, false, Each(Screen)},
        {"overlay", tk::kBlendOverlay, false, Each(Overlay)},
        {"source-atop over an opaque destination", tk::kBlendSourceAtop, false, src},
        {"screen with a shadow", tk::kBlendScreen, true, Each(Screen)},
        {"overlay with a shadow", tk::kBlendOverlay, true, Each(Overlay)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx->SetBlendMode(tk::kBlendNormal);
        ctx->SetFillColor(dst);
        ctx->FillRect(CRect(0, 0, 100, 100));
        ctx->SaveGState();
        ctx->SetBlendMode(c.nMode);
        if (c.bShadow) ctx->SetShadow({0, -30}, 0, CColor::Rgb(0, 1, 0));  // 30 down
        ctx->SetFillColor(src);
        ctx->FillRect(CRect(10, 10, 40, 20));
        ctx->RestoreGState();
        EXPECT_TRUE(Near(Pixel(20, 20), c.expected));
        EXPECT_TRUE(Near(Pixel(70, 20), dst));  // untouched beside the shape
        // After the restore the mode is normal again.
        ctx->SetFillColor(src);
        ctx->FillRect(CRect(60, 60, 10, 10));
        EXPECT_TRUE(Near(Pixel(65, 65), src));
    }
}

TEST_F(CairoSurface, SourceAtopPaintsOnlyWhereTheDestinationIs) {
    // The right half cleared, the bottom-left quarter at half alpha.
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(m_cr, 50, 0, 50, 100);
    cairo_fill(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(m_cr, 0, 0, 1, 0.5);
    cairo_rectangle(m_cr, 0, 50, 50, 50);
    cairo_fill(m_cr);
    cairo_restore(m_cr);

    ctx->SetBlendMode(tk::kBlendSourceAtop);
    ctx->SetFillColor(CColor::Rgb(1, 0, 0, 0.5));
    ctx->FillRect(CRect(0, 0, 100, 100));
    // Atop: colour = src·αs·αd + dst·(1 − αs) (premultiplied), alpha = αd.
    struct Case {
        const char* what;
        int x, y;
        CColor expected;
    };
    const Case cases[] = {
        {"over opaque white", 20, 20, CColor::Rgb(1, 0.5, 0.5)},
        {"over half blue", 20, 70, CColor::Rgb(0.5, 0, 0.5, 0.5)},
        {"over nothing", 70, 20, CColor::Rgb(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        CColor got = Pixel(c.x, c.y);
        if (c.expected.a == 0)
            EXPECT_NEAR(got.a, 0, 0.01) << c.what;
        else
            EXPECT_TRUE(Near(got, c.expected)) << c.what;
    }
}

TEST_F(CairoSurface, ATransparencyLayerPaintsNormallyInsideAndBlendsAsAWhole) {
    const CColor dst = CColor::Rgb(0.4, 0.4, 0.4);
    const CColor src = CColor::Rgb(0.5, 0.5, 0.5);
    ctx->SetFillColor(dst);
    ctx->FillRect(CRect(0, 0, 100, 100));
    ctx->SetBlendMode(tk::kBlendScreen);
    ctx->BeginTransparencyLayer(1);
    ctx->SetFillColor(src);
    ctx->FillRect(CRect(0, 0, 60, 60));
    ctx->FillRect(CRect(20, 20, 60, 60));  // overlapping: normal within the layer
    ctx->EndTransparencyLayer();
    const double v = Screen(0.5, 0.4);
    EXPECT_TRUE(Near(Pixel(10, 10), CColor::Rgb(v, v, v)));
    EXPECT_TRUE(Near(Pixel(40, 40), CColor::Rgb(v, v, v)));
    EXPECT_TRUE(Near(Pixel(90, 10), dst));
}

}  // namespace

// Without anti-aliasing a line thinner than a pixel still lights one row or
// column of pixels wherever it lies (on a pixel border cairo would light
// none); a whole-pixel line and an anti-aliased one are drawn as given.
TEST_F(CairoSurface, ThinLinesWithoutAntialiasingAreHairlines) {
    struct Case {
        const char* pszName;
        bool bAntialias;
        double fWidth, fAt;     // the horizontal line's width and y
        std::vector<int> dark;  // rows at x 50 that turn black
    };
    const Case cases[] = {
        {"half a pixel on a border", false, 0.5, 20.0, {19}},
        {"half a pixel through a row's middle", false, 0.5, 30.5, {30}},
        {"no width on a border", false, 0.0, 40.0, {39}},
        {"two pixels on a border", false, 2.0, 50.0, {49, 50}},
        {"anti-aliased half pixel on a border", true, 0.5, 60.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ctx->SetShouldAntialias(c.bAntialias);
        ctx->SetStrokeColor(kBlack);
        ctx->SetLineWidth(c.fWidth);
        ctx->BeginPath();
        ctx->MoveTo(10, c.fAt);
        ctx->LineTo(90, c.fAt);
        ctx->DrawPath(tk::kPathStroke);
        // The width set stays for the next stroke.
        EXPECT_EQ(cairo_get_line_width(m_cr), c.fWidth);
        const int nAt = static_cast<int>(c.fAt);
        for (int y = nAt - 3; y <= nAt + 3; ++y) {
            const bool bDark = std::find(c.dark.begin(), c.dark.end(), y) != c.dark.end();
            EXPECT_EQ(Near(Pixel(50, y), kBlack), bDark) << "row " << y;
        }
    }
    // A vertical half-pixel line on a border, and a frame's edges.
    ctx->SetShouldAntialias(false);
    ctx->SetLineWidth(0.5);
    ctx->StrokeRect(CRect(70, 70, 20, 20));
    EXPECT_TRUE(Near(Pixel(80, 69), kBlack));  // top
    EXPECT_TRUE(Near(Pixel(69, 80), kBlack));  // left
    EXPECT_TRUE(Near(Pixel(89, 80), kBlack));  // right
    EXPECT_TRUE(Near(Pixel(80, 89), kBlack));  // bottom
    EXPECT_TRUE(Near(Pixel(80, 80), kWhite));
}
