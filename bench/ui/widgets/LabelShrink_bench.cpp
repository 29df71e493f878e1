// Drawing 1,000 labels whose texts do not fit at their 14-point font, as a
// quote-list header or a trading form repaints them: NSLabel through the
// cairo drawing context and the Pango measurer (ours) against a plain Pango
// loop that measures the text at 14, 13, ... points until it is narrower
// than the room and draws it at that size (the reference). Both fill each
// label's background first. The Pango measurer keeps the sizes it measured;
// the cold case gives every pass a fresh one, so that each text is measured
// again at every size tried, as the reference does.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/cairo/CairoContext.h"
#include "platform/ui/cairo/PangoSupport.h"
#include "platform/ui/cairo/PangoTextMeasurer.h"
#include "ui/widgets/NSLabel.h"

namespace {

constexpr int kLabels = 1000;
constexpr double kWidth = 60, kHeight = 20, kFontSize = 14;
constexpr int kColumns = 10;

// Codes with names, Chinese names and prices: all wider than 57 at 14 points.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> s_texts = [] {
        static const char* const kNames[] = {"浦发银行", "招商银行", "中国平安", "中国石油",
                                             "科技电子", "医药能源", "证券化工"};
        std::vector<std::string> v;
        char buf[64];
        for (int i = 0; int(v.size()) < kLabels; ++i) {
            std::snprintf(buf, sizeof buf, "%06d %s", 600000 + i, kNames[i % 7]);
            v.push_back(buf);
            std::snprintf(buf, sizeof buf, "%s%s", kNames[i % 7], kNames[(i + 3) % 7]);
            v.push_back(buf);
            std::snprintf(buf, sizeof buf, "%d.%02d%%", 1000 + i, i % 100);
            v.push_back(buf);
        }
        v.resize(kLabels);
        return v;
    }();
    return s_texts;
}

tk::CPoint Origin(int i) {
    return tk::CPoint{(i % kColumns) * kWidth, (i / kColumns % 30) * kHeight};
}

cairo_surface_t* NewSurface() {
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * kColumns),
                                      int(kHeight * 30));
}

void DrawLabels(benchmark::State& state, bool bCold) {
    auto pMeasurer = std::make_unique<tk::CPangoTextMeasurer>();
    tk::SetTextMeasurer(pMeasurer.get());
    std::vector<tk::TRef<NSLabel>> labels;
    for (const std::string& s : Texts()) {
        auto p = tk::MakeRef<NSLabel>(tk::CRect(0, 0, kWidth, kHeight));
        p->setFont(tk::SystemFont(kFontSize));
        p->setBackgroundColor(tk::CColor::White(1));
        p->setText(s);
        labels.push_back(p);
    }
    cairo_surface_t* pSurface = NewSurface();
    cairo_t* cr = cairo_create(pSurface);
    {
        tk::CCairoContext ctx(cr);
        for (auto _ : state) {
            if (bCold) {
                state.PauseTiming();
                pMeasurer = std::make_unique<tk::CPangoTextMeasurer>();
                tk::SetTextMeasurer(pMeasurer.get());
                state.ResumeTiming();
            }
            for (int i = 0; i < kLabels; ++i) {
                tk::CSaveGState save(ctx);
                tk::CPoint pt = Origin(i);
                ctx.TranslateCTM(pt.x, pt.y);
                labels[i]->DrawRect(ctx, labels[i]->Bounds());
            }
        }
    }
    cairo_surface_flush(pSurface);
    cairo_destroy(cr);
    cairo_surface_destroy(pSurface);
    tk::SetTextMeasurer(nullptr);
    state.SetItemsProcessed(state.iterations() * kLabels);
}

void BM_ShrinkLabels_Ours(benchmark::State& state) {
    DrawLabels(state, false);
}

void BM_ShrinkLabelsCold_Ours(benchmark::State& state) {
    DrawLabels(state, true);
}

void BM_ShrinkLabels_Ref(benchmark::State& state) {
    cairo_surface_t* pSurface = NewSurface();
    cairo_t* cr = cairo_create(pSurface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    tk::ApplyTextOptions(pango_layout_get_context(layout));
    PangoFontDescription* desc =
        pango_font_description_copy(tk::PangoFontFor(tk::SystemFont(kFontSize)));
    const auto& texts = Texts();
    for (auto _ : state) {
        for (int i = 0; i < kLabels; ++i) {
            const std::string& s = texts[i];
            tk::CPoint pt = Origin(i);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, pt.x, pt.y, kWidth, kHeight);
            cairo_fill(cr);
            pango_layout_set_text(layout, s.data(), int(s.size()));
            PangoRectangle logical;
            int nSize = int(kFontSize);
            for (;; --nSize) {
                pango_font_description_set_size(desc, nSize * PANGO_SCALE);
                pango_layout_set_font_description(layout, desc);
                pango_layout_get_extents(layout, nullptr, &logical);
                if (double(logical.width) / PANGO_SCALE < kWidth - 3 || nSize == 9) break;
            }
            if (double(logical.width) / PANGO_SCALE >= kWidth - 3) {
                pango_font_description_set_size(desc, 8 * PANGO_SCALE);
                pango_layout_set_font_description(layout, desc);
                pango_layout_get_extents(layout, nullptr, &logical);
            }
            double t = double(logical.height) / PANGO_SCALE;
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_move_to(cr, pt.x + 1, pt.y + (kHeight - t) / 2);
            pango_cairo_show_layout(cr, layout);
        }
    }
    pango_font_description_free(desc);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(pSurface);
    state.SetItemsProcessed(state.iterations() * kLabels);
}

void BM_ShrinkLabelsCold_Ref(benchmark::State& state) {
    BM_ShrinkLabels_Ref(state);
}

}  // namespace

BENCHMARK(BM_ShrinkLabels_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShrinkLabels_Ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShrinkLabelsCold_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShrinkLabelsCold_Ref)->Unit(benchmark::kMillisecond);
