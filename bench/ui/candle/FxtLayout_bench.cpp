// The candlestick chart's layout pass and axis labels.
//
// Layout pass: SetFrame of a 1200 × 800 chart of the single-stock page in
// the vertical layout with five panes, the middle period bar and every
// caption label (no bars, so no redraw), against a direct loop computing
// the same pane rectangles, the cross-hair window's rectangles, the period
// bar's frame and a frame for every label from its text measured with the
// same measurer.
//
// Axis labels: drawAxis over the 19 labels of 150 day bars with MA, VOL and
// MACD (texts, frames and the font fitted to each), against a direct loop
// formatting the same numbers with snprintf and fitting each with Pango.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ui/candle/FxtBenchWorld.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/config/CustomSetting.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;

// --- Layout pass -------------------------------------------------------------

struct CLayoutWorld {
    CLayoutWorld() {
        zstbench::Scene();
        QimCore* pCore = zstbench::Core();
        CustomSetting& s = *pCore->GetCustomSetting();
        const int32_t nSaved = s.nftnum_ggfxt();
        s.setNftnum_ggfxt(5);
        view = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, kWidth, kHeight), 13.0F, 12.0F, 30.0F,
                                        12.0F, 12.0F, true, pCore->GetFxtColorData(), false, pCore,
                                        "600000", 1, false, false, true);
        s.setNftnum_ggfxt(nSaved);
        EQimFxtView& v = *view;
        v.m_bdynaMode = v.m_bqimvertmode = v.m_bzsmode = true;
        v.m_btwomode = false;
        v.m_nftnum = 5;
        v.m_bvert_midzq = true;
        v.GenFxtCross();
        v.SetFrame(tk::CRect(0, 0, kWidth, kHeight));
        for (const auto& p : v.Subviews())
            if (auto* pLabel = dynamic_cast<NSLabelEx*>(p.get())) labels.push_back(pLabel);
    }
    tk::TRef<EQimFxtView> view;
    std::vector<NSLabelEx*> labels;
};

CLayoutWorld& LayoutWorld() {
    static auto* s_p = new CLayoutWorld;  // lives for the run
    return *s_p;
}

void BM_FxtLayoutPass_Ours(benchmark::State& state) {
    CLayoutWorld& w = LayoutWorld();
    EQimFxtView& v = *w.view;
    if (!v.prezbf5 || !v.fxtCross || v.m_nftnum != 5 || v.zbf5Rect.size.height <= 0) {
        state.SkipWithError("not the five-pane vertical layout");
        return;
    }
    for (auto _ : state) {
        v.SetFrame(tk::CRect(0, 0, kWidth, kHeight));
        benchmark::DoNotOptimize(v.zbf5Rect);
    }
    state.counters["labels"] = static_cast<double>(w.labels.size());
}
BENCHMARK(BM_FxtLayoutPass_Ours)->Unit(benchmark::kMicrosecond);

void BM_FxtLayoutPass_Ref(benchmark::State& state) {
    CLayoutWorld& w = LayoutWorld();
    EQimFxtView& v = *w.view;
    auto* pCross = dynamic_cast<EQimCrossView*>(v.fxtCross.get());
    if (pCross == nullptr) {
        state.SkipWithError("no cross-hair window");
        return;
    }
    tk::ITextMeasurer& measurer = tk::TextMeasurer();
    std::vector<tk::CRect> panes(6);
    for (auto _ : state) {
        // The panes of the vertical layout with five panes.
        const float vw = kWidth, vh = kHeight, tH = 12, th = 12, zqh = 32, bs = 4.5F;
        const float n = 5;
        const float pu = (vh - (n + 1) * tH - th - zqh - bs) / (4 * n + 8);
        const float zbh = 4 * pu, W = vw - 2;
        panes[0] = tk::CRect(1, tH, W, 8 * pu);
        const float B = 8 * pu + tH + th + zqh + 2;
        for (int k = 0; k < 5; ++k)
            panes[static_cast<size_t>(k) + 1] = tk::CRect(
                1, B + static_cast<float>(k + 1) * tH + static_cast<float>(k) * zbh, W, zbh);
        // The cross-hair window and the drawing view.
        pCross->perRowHeight = pu;
        pCross->SetFrame(tk::CRect(1, tH, W, panes[5].MaxY() - tH + th));
        pCross->topRect = panes[0];
        pCross->midRect = panes[1];
        pCross->btmRect = panes[2];
        v.drawView->SetFrame(tk::CRect(0, 0, vw, vh));
        v.m_zqsegment->SetFrame(tk::CRect(0, panes[0].MaxY() + 1, vw, zqh));
        // Every label: its text measured, placed in a chain along its row.
        double x = 2, y = 0;
        for (NSLabelEx* p : w.labels) {
            const tk::CSize s = measurer.MeasureLine(p->text(), *p->font());
            if (x + s.width > vw) {
                x = 2;
                y += tH;
            }
            p->SetFrame(tk::CRect(x, std::fmod(y, vh), s.width, s.height));
            x += s.width + 5;
        }
        benchmark::DoNotOptimize(panes.data());
    }
    v.SetFrame(tk::CRect(0, 0, kWidth, kHeight));
}
BENCHMARK(BM_FxtLayoutPass_Ref)->Unit(benchmark::kMicrosecond);

// --- Axis labels -------------------------------------------------------------

struct CAxisWorld {
    CAxisWorld() {
        container = fxtbench::ShownContainer();
        EQimFxtView& v = *container->m_efxt;
        container->SetFxtMode(1);
        const std::vector<fxtbench::WireBar> bars = fxtbench::WavyBars(150);
        EQimSinHqInfo info = zstbench::BenchQuote();
        info.nowP = bars.back().fClose;
        v.m_DrawNum = 150;
        v.showAnalyse(fxtbench::Units(bars), info);
        v.SetFrame(tk::CRect(0, 0, kWidth, kHeight));
        v.drawAxis();
    }
    tk::TRef<QimFxtView> container;
};

CAxisWorld& AxisWorld() {
    static auto* s_p = new CAxisWorld;  // lives for the run
    return *s_p;
}

void BM_FxtDrawAxis_Ours(benchmark::State& state) {
    EQimFxtView& v = *AxisWorld().container->m_efxt;
    if (v.axisArray.size() != 19 || v.m_AnalyseData.empty() || v.axisArray[0]->text().empty()) {
        state.SkipWithError("no axis texts");
        return;
    }
    for (auto _ : state) {
        v.drawAxis();
        benchmark::DoNotOptimize(v.axisArray[0]->text().data());
    }
}
BENCHMARK(BM_FxtDrawAxis_Ours)->Unit(benchmark::kMicrosecond);

// The largest size of 11 … 9 at which the text fits, else 8, measured with
// a Pango layout of the system family.
double PangoFit(PangoLayout* pLayout, PangoFontDescription* pFont, const char* pszText,
                double fWidth) {
    pango_layout_set_text(pLayout, pszText, -1);
    for (int nSize = 11; nSize >= 9; --nSize) {
        pango_font_description_set_absolute_size(pFont, nSize * PANGO_SCALE);
        pango_layout_set_font_description(pLayout, pFont);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(pLayout, &w, &h);
        if (w <= fWidth) return nSize;
    }
    return 8;
}

void BM_FxtDrawAxis_Ref(benchmark::State& state) {
    EQimFxtView& v = *AxisWorld().container->m_efxt;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(pSurface);
    PangoLayout* pLayout = pango_cairo_create_layout(cr);
    PangoFontDescription* pFont = pango_font_description_new();
    pango_font_description_set_family(pFont, tk::SystemFontFamily().c_str());
    // The numbers the labels show: five prices, the volume pane's two and
    // each sub-pane's two values, and the two dates.
    const float fMax = v.m_MaxPrice, fMin = v.m_MinPrice;
    std::vector<double> frameWidths;
    for (const auto& p : v.axisArray)
        frameWidths.push_back(p->Frame().size.width - 2);
    double fSum = 0;
    char buf[48];
    for (auto _ : state) {
        size_t i = 0;
        for (const float k : {0.0F, 2.0F, 4.0F, 6.0F, 8.0F}) {
            std::snprintf(buf, sizeof buf, "%.2f", fMax - k / 8 * (fMax - fMin));
            fSum += PangoFit(pLayout, pFont, buf, frameWidths[i++ % frameWidths.size()]);
        }
        for (const double f : {v.m_MaxVol / 10000.0, v.m_MaxVol / 20000.0}) {
            std::snprintf(buf, sizeof buf, "%.0f", f);
            fSum += PangoFit(pLayout, pFont, buf, frameWidths[8]);
        }
        for (const float f : {v.m_MaxZb, v.m_MinZb, v.m_MaxZb_f3, v.m_MinZb_f3, v.m_MaxZb_f4,
                              v.m_MinZb_f4, v.m_MaxZb_f5, v.m_MinZb_f5}) {
            std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(f));
            fSum += PangoFit(pLayout, pFont, buf, frameWidths[11]);
        }
        for (const int32_t nDate : {v.m_AnalyseData.front().date, v.m_AnalyseData.back().date}) {
            std::snprintf(buf, sizeof buf, "%04i", nDate % 10000);
            fSum += PangoFit(pLayout, pFont, buf, 60);
        }
        benchmark::DoNotOptimize(fSum);
    }
    pango_font_description_free(pFont);
    g_object_unref(pLayout);
    cairo_destroy(cr);
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_FxtDrawAxis_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
