// The drawing view painted by the headless backend and read back as
// pixels: a rising and a falling candle's bodies in their colours with the
// background just outside them, and a volume column at the pane's bottom.
// The positions are computed here from the bars and the pane geometry.
// The drawing view's kept picture against full repaints.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "formula/MainCalcInterface.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/ui/candle/FxtDrawFixture.h"

TEST_F(FxtDrawTest, HeadlessPixelsOfBodiesAndColumns) {
    custom->setNklinetype(0);
    view->m_nvolzbindex = view->m_tcalc->FindFormula(0, "VOL")->nIndexNo;
    view->SetInitZb("VOL", 2);
    view->m_bshowtopzbflag = false;
    Show({Bar(20240301, 10.0F, 11.2F, 9.9F, 11.0F, 4000),
          Bar(20240302, 11.0F, 11.1F, 10.2F, 10.4F, 3000),
          Bar(20240303, 10.4F, 10.9F, 10.3F, 10.8F, 2000)});
    auto pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 800, 600));
    pWindow->SetContentView(draw.get());
    pWindow->MakeKeyAndOrderFront();
    tk::CHeadlessWindowHost& host = *tk::CHeadlessWindowHost::Of(pWindow.get());
    host.Render();
    auto distance = [](const tk::CColor& a, const tk::CColor& b) {
        return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
    };
    const tk::CColor up = C(Cfg().HQ_KPCOLOR), down = C(Cfg().HQ_KNCOLOR2);
    // Slot centres and price heights from the pane's geometry.
    const float w = std::ceil(view->m_dWidth * 0.5F * 2) / 2;  // the half width rounded up to 0.5
    auto X = [&](int i) {
        return static_cast<float>(view->kLineRect.origin.x) + 2 + view->dPer * i;
    };
    auto Y = [&](float p) { return 347.6F - (p - view->m_MinPrice) * view->m_PricePerUnit; };
    ASSERT_GT(w, 3);
    struct Case {
        int slot;
        float fOpen, fClose;
        tk::CColor colour;
    };
    for (const Case& c : {Case{0, 10.0F, 11.0F, up}, Case{1, 11.0F, 10.4F, down}}) {
        const float x = X(c.slot) + w;  // the body's centre
        const float y = std::floor((Y(c.fOpen) + Y(c.fClose)) / 2) + 0.5F;
        const tk::CColor inside = host.PixelAt(x - w / 2, y);
        EXPECT_LT(distance(inside, c.colour), 2.0 / 255) << c.slot;
        // Just outside the body's left edge: not the candle's colour.
        const tk::CColor outside = host.PixelAt(std::floor(x - w) - 2.5F, y);
        EXPECT_GT(distance(outside, c.colour), 10.0 / 255) << c.slot;
    }
    // The first volume column, in the bottom pane below its caption.
    const float fBottom = 467.8F + 120.2F;
    const tk::CColor column = host.PixelAt(X(0) + w, std::floor(fBottom - 4) + 0.5F);
    EXPECT_LT(distance(column, up), 2.0 / 255);
    pWindow->Close();
}

namespace {

std::vector<Analyse_Unit> WavyDays(int n, float fBase) {
    std::vector<Analyse_Unit> bars;
    for (int i = 0; i < n; ++i) {
        const float f = fBase + std::sin(static_cast<float>(i) * 0.4F) * 0.8F;
        bars.push_back(FxtDrawTest::Bar(20240101 + i, f, f + 0.5F, f - 0.4F, f + 0.2F,
                                        1000 + 90 * static_cast<float>(i % 7)));
    }
    return bars;
}

std::vector<unsigned char> Pixels(const tk::CHeadlessWindowHost& host) {
    cairo_surface_t* p = host.Surface();
    const unsigned char* pData = cairo_image_surface_get_data(p);
    return {pData, pData + static_cast<size_t>(cairo_image_surface_get_stride(p)) *
                               static_cast<size_t>(cairo_image_surface_get_height(p))};
}

}  // namespace

// The drawing view keeps its picture of the bars between passes and draws
// it again on every change of what it shows: after each step the window's
// pixels are those of a full repaint with no picture kept.
TEST_F(FxtDrawTest, KeptPictureFollowsNewBarsResizeZoomPanesAndScheme) {
    custom->setNklinetype(0);
    view->m_nvolzbindex = view->m_tcalc->FindFormula(0, "VOL")->nIndexNo;
    view->SetInitZb("VOL", 2);
    view->m_ReadNum = 0;
    Show(WavyDays(60, 10));
    auto pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 800, 600));
    pWindow->SetContentView(view.get());
    view->AddSubview(draw.get());
    pWindow->MakeKeyAndOrderFront();
    tk::CHeadlessWindowHost& host = *tk::CHeadlessWindowHost::Of(pWindow.get());
    host.Render();
    ASSERT_TRUE(draw->HasKeptImage());
    auto fullRepaint = [&] {
        draw->DropKeptImage();
        pWindow->Invalidate(tk::CRect(0, 0, 800, 600));
        host.Render();
        return Pixels(host);
    };
    // A repaint of a strip (as a cursor move asks for) keeps the picture.
    pWindow->Invalidate(tk::CRect(100, 0, 3, 600));
    host.Render();
    EXPECT_TRUE(draw->HasKeptImage());
    EXPECT_TRUE(Pixels(host) == fullRepaint());

    struct Step {
        const char* pszName;
        std::function<void()> fnChange;
    };
    const Step steps[] = {
        {"new bars",
         [&] {
             view->m_ReadNum = 0;  // a fresh answer, not a merge into the bars held
             Show(WavyDays(60, 12));
         }},
        {"a resize",
         [&] {
             draw->SetFrameSize(tk::CSize{700, 560});
         }},
        {"a zoom", [&] { view->OnAddView2(); }},
        // The panes laid out again without a new range pass, as a caption
        // row that grows lays them out; the chart marks only itself.
        {"panes moved",
         [&] {
             view->titleHeight += 11;
             view->setShowStyle(view->m_nShowStyle);
             view->SetNeedsDisplay();
         }},
        // A setting the view reads while it draws, dropped through the
        // chart's one function.
        {"a scheme",
         [&] {
             custom->setNklinetype(1);
             view->DropChartImage();
         }},
    };
    for (const Step& step : steps) {
        host.Render();
        const std::vector<unsigned char> before = Pixels(host);
        step.fnChange();
        host.Render();
        const std::vector<unsigned char> after = Pixels(host);
        EXPECT_TRUE(after != before) << step.pszName << ": the step shows nothing new";
        EXPECT_TRUE(after == fullRepaint()) << step.pszName;
    }
    pWindow->Close();
}
