// The drawing helpers: the NaN guards against the recorder's path, the
// stroke inset, and the crisp line and the vertical gradient painted by the
// cairo context on an image surface.
#include "ui/widgets/DrawHelpers.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/cairo/CairoContext.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The path calls the recorder kept, with their numbers.
std::vector<tk::CDrawCall> PathCalls(const tk::CDrawRecorder& rec) {
    std::vector<tk::CDrawCall> calls;
    for (const tk::CDrawCall& c : rec.Calls()) {
        if (c.op == "MoveTo" || c.op == "LineTo") calls.push_back(c);
    }
    return calls;
}

TEST(DrawHelpers, NaNDropsTheStepAndInfinitiesPass) {
    struct Case {
        double x, y;
        bool bMoved;
    };
    const Case cases[] = {
        {kNaN, 0, false}, {0, kNaN, false}, {kNaN, kNaN, false},
        {3, 4, true},     {kInf, 0, true},  {0, -kInf, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        tk::CDrawRecorder rec;
        rec.MoveTo(1, 1);  // the current point before the guarded steps
        EXPECT_EQ(ContextMoveToPointIfValid(rec, c.x, c.y), c.bMoved);
        ContextAddLineToPointIfValid(rec, c.x, c.y);
        const std::vector<tk::CDrawCall> calls = PathCalls(rec);
        // One move before, then the move and the line only for numbers.
        ASSERT_EQ(calls.size(), c.bMoved ? 3u : 1u);
        if (!c.bMoved) continue;
        EXPECT_EQ(calls[1].op, "MoveTo");
        EXPECT_EQ(calls[2].op, "LineTo");
        EXPECT_EQ(calls[2].args, (std::vector<double>{c.x, c.y}));
    }
}

// The guards as callers use them: a skipped move leaves the line out, a
// skipped line leaves the moved-to point alone.
TEST(DrawHelpers, GuardedLinesOfARowSkipOnlyTheBadOnes) {
    const double ys[] = {10, kNaN, 30};
    tk::CDrawRecorder rec;
    for (double y : ys) {
        rec.BeginPath();
        if (ContextMoveToPointIfValid(rec, 0, y)) ContextAddLineToPointIfValid(rec, 50, y);
        rec.StrokePath();
    }
    EXPECT_EQ(rec.StringsOf("LineTo"),
              (std::vector<std::string>{"LineTo(50,10)", "LineTo(50,30)"}));
    rec.Clear();
    ASSERT_TRUE(ContextMoveToPointIfValid(rec, 5, 5));
    ContextAddLineToPointIfValid(rec, kNaN, 9);
    EXPECT_TRUE(rec.StringsOf("LineTo").empty());
}

TEST(DrawHelpers, InsetRectForStrokeMovesHalfAPointIn) {
    EXPECT_EQ(InsetRectForStroke(tk::CRect(0, 0, 10, 10)), tk::CRect(0.5, 0.5, 9, 9));
    EXPECT_EQ(InsetRectForStroke(tk::CRect(-4, 2, 1, 30)), tk::CRect(-3.5, 2.5, 0, 29));
    const tk::CColor c = tk::CColor::Rgb(0.1, 0.2, 0.3, 0.4);
    EXPECT_EQ(CreateDeviceRGBColor(c), c);
}

// A flipped cairo surface of 30 × 20 pixels, white.
class HelperPixels : public ::testing::Test {
protected:
    HelperPixels() {
        m_pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 20);
        m_cr = cairo_create(m_pSurface);
        cairo_set_source_rgb(m_cr, 1, 1, 1);
        cairo_paint(m_cr);
        ctx = std::make_unique<tk::CCairoContext>(m_cr);
    }
    ~HelperPixels() override {
        ctx.reset();
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_pSurface);
    }
    // 0xRRGGBB of an opaque pixel.
    uint32_t Pixel(int x, int y) {
        cairo_surface_flush(m_pSurface);
        const unsigned char* p = cairo_image_surface_get_data(m_pSurface) +
                                 y * cairo_image_surface_get_stride(m_pSurface) + x * 4;
        return *reinterpret_cast<const uint32_t*>(p) & 0xFFFFFF;
    }

    cairo_surface_t* m_pSurface;
    cairo_t* m_cr;
    std::unique_ptr<tk::CCairoContext> ctx;
};

TEST_F(HelperPixels, CrispLineFillsOnePixelRowWithSquareEnds) {
    ctx->SetLineCap(tk::kLineCapButt);
    ctx->SetLineWidth(7);
    StrokeCrispLine(*ctx, tk::CColor::Black(), 0, 9, 20, 9);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // Row 9 from pixel 0 to pixel 20: the square cap reaches half a
            // point past (20.5, 9.5).
            const bool bLine = y == 9 && x <= 20;
            EXPECT_EQ(Pixel(x, y), bLine ? 0x000000u : 0xFFFFFFu);
        }
    }
    // The state is as it was: a stroke now is 7 wide with butt caps.
    ctx->SetStrokeColor(tk::CColor::Black());
    ctx->BeginPath();
    ctx->MoveTo(25, 0);
    ctx->LineTo(25, 20);
    ctx->StrokePath();
    EXPECT_EQ(Pixel(22, 3), 0x000000u);
    EXPECT_EQ(Pixel(27, 3), 0x000000u);
}

TEST_F(HelperPixels, VerticalGradientRunsFromTopToBottomInsideItsRectangle) {
    FillVerticalGradient(*ctx, tk::CColor::Rgb255(255, 0, 0), tk::CColor::Rgb255(0, 0, 255),
                         tk::CRect(5, 2, 10, 16));
    auto red = [this](int x, int y) { return (Pixel(x, y) >> 16) & 0xFF; };
    auto blue = [this](int x, int y) { return Pixel(x, y) & 0xFF; };
    // Row 2 is within 1/16 of the first colour, row 17 of the second.
    EXPECT_GE(red(10, 2), 240u);
    EXPECT_LE(blue(10, 2), 15u);
    EXPECT_LE(red(10, 17), 15u);
    EXPECT_GE(blue(10, 17), 240u);
    // Nothing beyond the rectangle (not extended, clipped).
    EXPECT_EQ(Pixel(10, 1), 0xFFFFFFu);
    EXPECT_EQ(Pixel(10, 18), 0xFFFFFFu);
    EXPECT_EQ(Pixel(4, 10), 0xFFFFFFu);
    EXPECT_EQ(Pixel(15, 10), 0xFFFFFFu);
    // The clip went with the saved state.
    ctx->SetFillColor(tk::CColor::Black());
    ctx->FillRect(tk::CRect(0, 0, 2, 2));
    EXPECT_EQ(Pixel(0, 0), 0x000000u);
}

}  // namespace
