// One layout pass of the intraday chart (OnReSize, which ends with the
// value pass calIt) on a 1200 × 800 view in the horizontal broker layout
// holding a Shanghai day of 241 minutes taken in through the view's own
// intake, against a direct loop computing the same metrics and pane
// rectangles and the same scale texts with snprintf; and the same pass
// with every label against Pango measuring and placing the same texts. The
// shipped home and the black scheme; the headless backend measures the
// texts.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ui/intraday/ZstBenchWorld.h"
#include "platform/ui/cairo/PangoSupport.h"
#include "ui/intraday/EQimZstView.h"

namespace {

constexpr double kWidth = 1200;
constexpr double kHeight = 800;
constexpr float kClose = 10.0F;

using zstbench::kMinutes;

// A Shanghai day, a slow wave around the close with volumes that vary.
std::vector<Minute_Unit> Day() {
    std::vector<Minute_Unit> minutes(kMinutes);
    double fSum = 0;
    double fVol = 0;
    for (int i = 0; i < kMinutes; ++i) {
        Minute_Unit& m = minutes[static_cast<size_t>(i)];
        m.minute = zstbench::ShanghaiMinute(i);
        m.now = kClose * static_cast<float>(1.0 + 0.03 * std::sin(i / 20.0));
        m.nowvol = static_cast<uint32_t>(1000 + (i * 37) % 900);
        fSum += static_cast<double>(m.now) * m.nowvol;
        fVol += m.nowvol;
        m.average = static_cast<float>(fSum / fVol);
    }
    return minutes;
}

EQimSinHqInfo Quote(const std::vector<Minute_Unit>& minutes) {
    EQimSinHqInfo info;
    info.setcode = 1;
    info.gpcode = "600000";
    info.xsflag = 2;
    info.closeP = kClose;
    info.nowP = minutes.back().now;
    float fHigh = 0;
    float fLow = 1e9F;
    float fVolume = 0;
    for (const Minute_Unit& m : minutes) {
        fHigh = std::max(fHigh, m.now);
        fLow = std::min(fLow, m.now);
        fVolume += static_cast<float>(m.nowvol);
    }
    info.maxP = fHigh;
    info.minP = fLow;
    info.volume = fVolume;
    return info;
}

void BM_LayoutPass_Ours(benchmark::State& state) {
    QimCore* pCore = zstbench::Core();
    const std::vector<Minute_Unit> minutes = Day();
    const EQimSinHqInfo info = Quote(minutes);
    auto pView =
        tk::MakeRef<EQimZstView>(tk::CRect(0, 0, kWidth, kHeight), 15.0F, 12.0F, 12.0F,
                                 pCore->GetFxtColorData(), pCore, "600000", 1, true, false, true);
    pView->m_bheriflag = true;
    pView->m_blayflag = false;
    pView->showMinute2(minutes, &info);
    for (auto _ : state) {
        pView->OnReSize();
        benchmark::DoNotOptimize(pView->m_dMaxPrice);
    }
}
BENCHMARK(BM_LayoutPass_Ours);

struct LabelRect {
    double x, y, w, h;
};

// What both references compute before any text is measured: the metrics of
// the horizontal broker layout and its two panes, the day's range of prices
// and averages made symmetric about the close, the largest volume, and the
// six scale texts written with snprintf.
struct RefPass {
    double W = 0, psw = 0;
    LabelRect bar{}, pane0{}, pane1{};
    char sz[6][32] = {};
};

void RefMetricsAndTexts(const std::vector<Minute_Unit>& minutes, const EQimSinHqInfo& info,
                        RefPass* p) {
    const double W = static_cast<int>(kWidth);
    const double H = static_cast<int>(kHeight);
    const double left = 5, right = 5, title = 35, zq = 33, bottom = 13, gap = 19;
    const double up = 67 - title;
    const double psh = (H - title - up - zq - bottom - gap) / 6.0;
    const double s = (W - 2 * left - 3) / 12;
    p->W = W;
    p->psw = (W - left - right) / 6;
    p->bar = {left, H - zq, W - 3 * s - 3 - 2 * left, zq};
    p->pane0 = {left, title + up, W - right - left, 4 * psh};
    p->pane1 = {left, p->pane0.y + p->pane0.h + gap, p->pane0.w, 2 * psh};

    float fHigh = info.maxP;
    float fLow = info.minP;
    uint32_t nMaxVol = 0;
    for (const Minute_Unit& m : minutes) {
        if (m.nowvol == 0 || !(m.now > 0.0001F) || !std::isfinite(m.now)) continue;
        fHigh = std::max({fHigh, m.now, m.average});
        fLow = std::min({fLow, m.now, m.average});
        nMaxVol = std::max(nMaxVol, m.nowvol);
    }
    const float fSpan = std::max(fHigh - info.closeP, info.closeP - fLow);
    auto& sz = p->sz;
    std::snprintf(sz[0], sizeof(sz[0]), "%.*f", 2, static_cast<double>(info.closeP + fSpan));
    std::snprintf(sz[1], sizeof(sz[1]), "%.*f", 2, static_cast<double>(info.closeP));
    std::snprintf(sz[2], sizeof(sz[2]), "%.*f", 2, static_cast<double>(info.closeP - fSpan));
    std::snprintf(sz[3], sizeof(sz[3]), "%.2f%%", static_cast<double>(fSpan * 100 / info.closeP));
    std::snprintf(sz[4], sizeof(sz[4]), "-%.2f%%", static_cast<double>(fSpan * 100 / info.closeP));
    if (nMaxVol <= 100000)
        std::snprintf(sz[5], sizeof(sz[5]), "%.0f", static_cast<double>(nMaxVol));
    else
        std::snprintf(sz[5], sizeof(sz[5]), "%.1f万", nMaxVol / 10000.0);
}

void BM_LayoutPass_Ref(benchmark::State& state) {
    const std::vector<Minute_Unit> minutes = Day();
    const EQimSinHqInfo info = Quote(minutes);
    RefPass pass;
    for (auto _ : state) {
        RefMetricsAndTexts(minutes, info, &pass);
        benchmark::DoNotOptimize(pass);
    }
}
BENCHMARK(BM_LayoutPass_Ref);

// One layout pass with every label (ours): the same view, so that the pass
// places the caption labels, lays out the time axis, places the scale labels
// and captions, computes the scales and writes their texts; the headless
// backend's Pango measurer measures. The reference measures and places the
// same texts with Pango directly: the metrics and pane rectangles, the six
// scale texts written with snprintf and the five time texts, each shaped in
// one layout and measured, and every label's rectangle computed from the
// widths.
constexpr double kScaleFont = 10;
constexpr double kLabelWidth = 150;

void BM_LabelLayout_Ours(benchmark::State& state) {
    QimCore* pCore = zstbench::Core();
    const std::vector<Minute_Unit> minutes = Day();
    const EQimSinHqInfo info = Quote(minutes);
    auto pView =
        tk::MakeRef<EQimZstView>(tk::CRect(0, 0, kWidth, kHeight), 15.0F, 12.0F, 12.0F,
                                 pCore->GetFxtColorData(), pCore, "600000", 1, true, false, true);
    pView->m_bheriflag = true;
    pView->showMinute2(minutes, &info);
    if (!pView->aMaxP || pView->aMaxP->text().empty()) {
        state.SkipWithError("the pass wrote no scale text");
        return;
    }
    for (auto _ : state) {
        pView->OnReSize();
        benchmark::DoNotOptimize(pView->aMaxP->Frame());
    }
}
BENCHMARK(BM_LabelLayout_Ours)->Unit(benchmark::kMicrosecond);

void BM_LabelLayout_Ref(benchmark::State& state) {
    const std::vector<Minute_Unit> minutes = Day();
    const EQimSinHqInfo info = Quote(minutes);
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(pSurface);
    PangoLayout* pLayout = pango_cairo_create_layout(cr);
    tk::ApplyTextOptions(pango_layout_get_context(pLayout));
    pango_layout_set_font_description(pLayout, tk::PangoFontFor(tk::SystemFont(kScaleFont)));
    const auto measure = [&](const char* psz, double* pWidth, double* pHeight) {
        pango_layout_set_text(pLayout, psz, -1);
        PangoRectangle logical;
        pango_layout_get_extents(pLayout, nullptr, &logical);
        *pWidth = static_cast<double>(logical.width) / PANGO_SCALE;
        *pHeight = static_cast<double>(logical.height) / PANGO_SCALE;
    };
    static const char* const kTimes[] = {"09:30", "10:30", "11:30/13:00", "14:00", "15:00"};
    RefPass pass;
    std::array<LabelRect, 16> frames{};
    for (auto _ : state) {
        RefMetricsAndTexts(minutes, info, &pass);
        const double W = pass.W;
        const double left = 5, right = 5;
        const double psw = pass.psw;
        const LabelRect& pane0 = pass.pane0;
        const LabelRect& pane1 = pass.pane1;
        const auto& sz = pass.sz;

        // Each text measured, its label placed: prices and volume at the
        // left inside the panes, changes at the right, right-aligned.
        double w = 0, h = 0;
        measure("11.11", &w, &h);
        const double x0 = 7;
        const double xr = W - right - 152;
        const LabelRect scale[6] = {{x0, pane0.y + 1, kLabelWidth, h},
                                    {x0, pane0.y + pane0.h / 2 - h, kLabelWidth, h},
                                    {x0, pane0.y + pane0.h - h, kLabelWidth, h},
                                    {xr, pane0.y + 1, kLabelWidth, h},
                                    {xr, pane0.y + pane0.h - h, kLabelWidth, h},
                                    {x0, pane1.y, kLabelWidth, h}};
        for (size_t i = 0; i < 6; ++i) {
            double tw = 0, th = 0;
            measure(sz[i], &tw, &th);
            frames[i] = scale[i];
            if (i == 3 || i == 4) frames[i].x += kLabelWidth - tw - 2;
        }
        // The time texts under the axis, each centred on its time unless it
        // would leave the axis.
        const double yTime = pane1.y + pane1.h + 1;
        for (size_t i = 0; i < 5; ++i) {
            double tw = 0, th = 0;
            measure(kTimes[i], &tw, &th);
            const double xc = left + psw * (i == 0 ? 0 : static_cast<double>(i + 1));
            frames[6 + i] = {std::clamp(xc - tw / 2, left, W - right - tw), yTime, tw, th};
        }
        // The captions and switches along the top.
        frames[11] = {W - 200 - right, pane1.y - 18, 190, 19};
        frames[12] = {W - right - 55, pane0.y - 18, 55, 17};
        frames[13] = {frames[12].x - 85, pane0.y - 18, 80, 17};
        frames[14] = {left + W / 2 - 75, frames[2].y, kLabelWidth, h};
        frames[15] = {};
        benchmark::DoNotOptimize(frames);
    }
    g_object_unref(pLayout);
    cairo_destroy(cr);
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_LabelLayout_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
