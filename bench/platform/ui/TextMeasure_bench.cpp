// Measuring 10,000 list-cell texts (codes, Chinese names, prices), as a
// quote list does on every repaint: through the toolkit's Pango measurer
// with its cache (ours) against a plain Pango layout per text (the
// reference, one layout reused). The cold case gives every pass a fresh
// measurer, so that only the cache misses are timed.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/cairo/PangoSupport.h"
#include "platform/ui/cairo/PangoTextMeasurer.h"

namespace {

constexpr int kTexts = 10000;

// Built on the first call and shared afterwards; the benchmarks fetch it before their loops, so
// building it is not timed.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> s_texts = [] {
        static const char* const kChars[] = {"浦", "发", "银", "行", "招", "商", "平", "安",
                                             "中", "国", "石", "油", "化", "工", "科", "技",
                                             "电", "子", "医", "药", "能", "源", "证", "券"};
        std::vector<std::string> v;
        unsigned seed = 7;
        // The fixed seed gives the same texts on every run. Unsigned arithmetic wraps by
        // definition, and the shift and mask leave a value from 0 to 32767.
        auto Rand = [&] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7fff;
        };
        char buf[32];
        // i counts rounds of three texts, not texts: 3334 rounds make 10,002, and the resize below
        // drops the last name and price, so the list ends with code 603333.
        for (int i = 0; v.size() < kTexts; ++i) {
            std::snprintf(buf, sizeof buf, "%06d", 600000 + i);
            v.push_back(buf);
            std::string name;
            for (int k = 0; k < 4; ++k)
                name += kChars[Rand() % 24];
            v.push_back(name);
            // A draw of 1234 becomes 12.34; the range is 0.00 to 99.99, so prices can repeat while
            // codes cannot.
            std::snprintf(buf, sizeof buf, "%.2f", double(Rand() % 10000) / 100);
            v.push_back(buf);
        }
        v.resize(kTexts);
        return v;
    }();
    return s_texts;
}

const tk::CFontDesc kFont = tk::SystemFont(13);

void BM_ListTexts_Ours(benchmark::State& state) {
    const auto& texts = Texts();
    // Lives across all passes, so what one pass caches is there for the next.
    tk::CPangoTextMeasurer m;
    for (auto _ : state) {
        double w = 0;
        for (const std::string& t : texts)
            w += m.MeasureLine(t, kFont).width;
        benchmark::DoNotOptimize(w);
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

// Setting a text discards the layout's previous result and asking for the extents forces a new
// one. Widths come in Pango units, 1024 to the pixel: 26624 adds 26.
double MeasurePlain(PangoLayout* layout, const std::vector<std::string>& texts) {
    double w = 0;
    for (const std::string& t : texts) {
        pango_layout_set_text(layout, t.data(), int(t.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        w += double(logical.width) / PANGO_SCALE;
    }
    return w;
}

void BM_ListTexts_Ref(benchmark::State& state) {
    const auto& texts = Texts();
    PangoContext* ctx = pango_font_map_create_context(pango_cairo_font_map_get_default());
    tk::ApplyTextOptions(ctx);
    PangoLayout* layout = pango_layout_new(ctx);
    pango_layout_set_font_description(layout, tk::PangoFontFor(kFont));
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasurePlain(layout, texts));
    // The context is held by the layout too, so each reference taken here is dropped once; the
    // default font map is not owned and stays.
    g_object_unref(layout);
    g_object_unref(ctx);
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void BM_ListTextsCold_Ours(benchmark::State& state) {
    const auto& texts = Texts();
    for (auto _ : state) {
        // Made inside the loop, so its construction and destruction count in the time as well.
        tk::CPangoTextMeasurer m;
        double w = 0;
        for (const std::string& t : texts)
            w += m.MeasureLine(t, kFont).width;
        benchmark::DoNotOptimize(w);
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

// The plain layout keeps no widths between passes, so the same loop serves as the cold reference.
void BM_ListTextsCold_Ref(benchmark::State& state) {
    BM_ListTexts_Ref(state);
}

}  // namespace

// One iteration is a pass over the whole list, so the times read as milliseconds per 10,000 texts.
BENCHMARK(BM_ListTexts_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListTexts_Ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListTextsCold_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListTextsCold_Ref)->Unit(benchmark::kMillisecond);
