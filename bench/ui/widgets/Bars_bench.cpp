// The two bars of the chart and tab pages repainted through the headless
// backend (cairo context, Pango text) on the shipped black skin.
//
// Segment bar: 30 items in a 1200 × 30 bar, each frame given a new fixed
// item width (40 and 34 points by turns, so that the titles fit at other
// sizes), laid out again and the window painted. The reference does the
// same work with direct calls: per item the background, the title fitted
// from 12 points down to 9 else 8 against the item's width less 2 by
// measuring it with Pango, and the title centred.
//
// Tab bar: 8 titles in an 800 × 32 bar repainted. The reference fills the
// background and each cell, fits each title from the layout metrics' bar
// font down to 9 else 8 against the segment width less 2, draws it centred,
// then the indicator strip.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/ui/widgets/WidgetBenchWorld.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/IndicatorTabBar.h"

namespace {

using widgetbench::CentredText;
using widgetbench::FitSize;
using widgetbench::SetColour;

constexpr int kItems = 30;
constexpr double kSegWidth = 1200, kSegHeight = 30;
constexpr int32_t kWidths[2] = {40, 34};
constexpr double kTabWidth = 800, kTabHeight = 32;

const std::vector<std::string>& SegmentTitles() {
    static const std::vector<std::string> s_titles = [] {
        static const char* const kNames[] = {"分时", "日K",   "周K",    "月K",    "季K",    "年K",
                                             "1分",  "5分钟", "15分钟", "30分钟", "60分钟", "多日"};
        std::vector<std::string> v;
        for (int i = 0; i < kItems; ++i)
            v.push_back(kNames[i % 12]);
        return v;
    }();
    return s_titles;
}

const std::vector<std::string> kTabTitles = {"分时走势", "日K线", "财务", "资金流向",
                                             "F10资料",  "新闻",  "公告", "研报评级"};

tk::CColor Colour(const _EQIMCOLORREF& c) {
    return EQimGetData::GetNSColor(c);
}

// The reference's frames: a surface of w × h, per frame a fresh context and
// layout handed to paint with the frame's number and the font description
// (which paint may resize).
template <class TPaint>
void PaintFrames(benchmark::State& state, double w, double h, const tk::CFontDesc& font,
                 TPaint paint) {
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
    PangoFontDescription* pFont = widgetbench::NewPangoFont(font);
    int n = 0;
    for (auto _ : state) {
        cairo_t* cr = cairo_create(pSurface);
        PangoLayout* pLayout = pango_cairo_create_layout(cr);
        paint(cr, pLayout, pFont, n++);
        g_object_unref(pLayout);
        cairo_destroy(cr);
        cairo_surface_flush(pSurface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    pango_font_description_free(pFont);
    cairo_surface_destroy(pSurface);
}

void BM_SegmentRelayout_Ours(benchmark::State& state) {
    widgetbench::CWorld world(kSegWidth, kSegHeight);
    QimCore* pCore = widgetbench::Core();
    tk::TRef<EFxtSegment> bar =
        tk::MakeRef<EFxtSegment>(tk::CRect(0, 0, kSegWidth, kSegHeight), false, SegmentTitles(),
                                 pCore->GetFxtColorData(), 0, 1, false, false, pCore);
    world.Content()->AddSubview(bar);
    int n = 0;
    for (auto _ : state) {
        bar->SetSegWidth(kWidths[n++ % 2]);
        bar->SetFrame(tk::CRect(0, 0, kSegWidth, kSegHeight));
        world.Repaint();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(world.Surface()));
    }
    bar->PreRemove();
    bar->RemoveFromSuperview();
}
BENCHMARK(BM_SegmentRelayout_Ours)->Unit(benchmark::kMicrosecond);

void BM_SegmentRelayout_Ref(benchmark::State& state) {
    QimCore* pCore = widgetbench::Core();
    const tagEQIMCLRCFG& c = pCore->GetFxtColorData()->Colorcfg();
    const tk::CColor back = Colour(c.HQ_FXTZQSEG_BACKCOLOR);
    const tk::CColor backSel = Colour(c.HQ_FXTZQSEG_BACKCOLOR_SEL);
    const tk::CColor text = Colour(c.HQ_FXTZQSEG_TXTCOLOR);
    const tk::CColor textSel = Colour(c.HQ_FXTZQSEG_SELTXTCOLOR);
    const auto& titles = SegmentTitles();
    PaintFrames(state, kSegWidth, kSegHeight, tk::SystemFont(12),
                [&](cairo_t* cr, PangoLayout* pLayout, PangoFontDescription* pFont, int n) {
                    const double w = kWidths[n % 2];
                    SetColour(cr, back);
                    cairo_paint(cr);
                    for (int i = 0; i < kItems; ++i) {
                        const double x = i * w;
                        SetColour(cr, i == 0 ? backSel : back);
                        cairo_rectangle(cr, x, 0, w, kSegHeight);
                        cairo_fill(cr);
                        FitSize(pLayout, pFont, titles[size_t(i)], 12, w - 2);
                        CentredText(cr, pLayout, titles[size_t(i)], x, 0, w, kSegHeight,
                                    i == 0 ? textSel : text);
                    }
                });
}
BENCHMARK(BM_SegmentRelayout_Ref)->Unit(benchmark::kMicrosecond);

void BM_TabBarRepaint_Ours(benchmark::State& state) {
    widgetbench::CWorld world(kTabWidth, kTabHeight);
    tk::TRef<IndicatorTabBar> bar = tk::MakeRef<IndicatorTabBar>(kTabTitles);
    world.Content()->AddSubview(bar);
    bar->SetFrame(tk::CRect(0, 0, kTabWidth, kTabHeight));
    for (auto _ : state) {
        world.Repaint();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(world.Surface()));
    }
    bar->RemoveFromSuperview();
}
BENCHMARK(BM_TabBarRepaint_Ours)->Unit(benchmark::kMicrosecond);

void BM_TabBarRepaint_Ref(benchmark::State& state) {
    QimCore* pCore = widgetbench::Core();
    // The bar's own values, read from one made the same way.
    tk::TRef<IndicatorTabBar> bar = tk::MakeRef<IndicatorTabBar>(kTabTitles);
    bar->SetFrame(tk::CRect(0, 0, kTabWidth, kTabHeight));
    const double w = bar->segmentWidth;
    const tk::CRect indicator = bar->selectedSegmentLayer();
    const int nStart = static_cast<int>(pCore->GetPosInfo()->GGBAR_Font());
    const bool bBold = static_cast<int>(pCore->GetPosInfo()->GGBAR_FontBold()) != 0;
    tk::CFontDesc font = tk::SystemFont(nStart);
    font.bold = bBold;
    PaintFrames(
        state, kTabWidth, kTabHeight, font,
        [&](cairo_t* cr, PangoLayout* pLayout, PangoFontDescription* pFont, int) {
            SetColour(cr, bar->backgroundColor());
            cairo_paint(cr);
            for (size_t i = 0; i < kTabTitles.size(); ++i) {
                const double x = double(i) * w;
                const bool bSelected = i == 0;
                SetColour(cr, bSelected ? bar->selectLableBackgroundColor : bar->backgroundColor());
                cairo_rectangle(cr, x, 1, w, kTabHeight - 1);
                cairo_fill(cr);
                FitSize(pLayout, pFont, kTabTitles[i], nStart, w - 2);
                CentredText(cr, pLayout, kTabTitles[i], x, 0, w, kTabHeight,
                            bSelected ? bar->selectLableTextColor : bar->textColor);
            }
            SetColour(cr, bar->selectionIndicatorColor);
            cairo_rectangle(cr, indicator.MinX(), indicator.MinY(), indicator.Width(),
                            indicator.Height());
            cairo_fill(cr);
        });
}
BENCHMARK(BM_TabBarRepaint_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
