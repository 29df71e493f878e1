// The six pane legends of the intraday chart for one cursor minute: a
// 1200 × 800 view in the vertical layout with five panes below the price
// pane, a Shanghai day of 241 minutes taken in through the view's own
// intake and its indicators (MA over the price, VOL, MACD, KDJ, RSI, BOLL)
// computed by the formula engine; ShowTopZbInfo, ShowMidZbInfo, ShowZbInfo
// and Showf3ZbInfo to Showf5ZbInfo for minute 120, measuring with Pango
// through the headless backend.
//
// The reference writes the same texts with snprintf from the same line
// names and values and measures each with pango_layout_get_pixel_size, so
// that the difference is the legends' own work: the formula lookups, the
// line queries, the frames and colours of the labels. The program's Pango
// measurer keeps what it measured; in the "FirstSight" case every round
// moves the minute's values a little (outside the timing, and the
// reference's the same), so that every text is new to the measurer, as
// when the cursor reaches a minute for the first time.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ui/intraday/ZstBenchWorld.h"
#include "formula/MainCalcInterface.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/cairo/PangoSupport.h"
#include "platform/ui/cairo/PangoTextMeasurer.h"
#include "tests/ui/intraday/ZstSessionContainer.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"

namespace {

constexpr int kCursor = 120;
constexpr double kMeasureSize = 12;

using zstbench::kMinutes;

// The view with the day and its six indicators.
class CLegendChart {
public:
    CLegendChart() {
        QimCore* pCore = zstbench::Core();
        pCore->GetCustomSetting()->setNftnum_zst(5);
        m_pView = tk::MakeRef<EQimZstView>(tk::CRect(0, 0, 1200, 800), 15.0F, 12.0F, 12.0F,
                                           pCore->GetFxtColorData(), pCore, "600000", 1, false,
                                           false, false);
        EQimZstView& v = *m_pView;
        v.m_delegate = &m_container;
        v.m_bqimvertmode = true;
        const char* const codes[] = {"MA", "VOL", "MACD", "KDJ", "RSI", "BOLL"};
        int32_t* indexes[] = {&v.m_ntopzbindex, &v.m_nmidzbindex, &v.m_nbotzbindex,
                              &v.m_nf3zbindex,  &v.m_nf4zbindex,  &v.m_nf5zbindex};
        NSLabelEx* titles[] = {v.m_topzblabel.get(), v.m_midzblabel.get(), v.m_zblabel.get(),
                               v.m_f3zblabel.get(),  v.m_f4zblabel.get(),  v.m_f5zblabel.get()};
        for (int n = 0; n < 6; ++n) {
            const tag_INDEXINFO* p = v.m_tcalc ? v.m_tcalc->FindFormula(0, codes[n]) : nullptr;
            if (p == nullptr) std::abort();
            *indexes[n] = p->nIndexNo;
            titles[n]->textgs = codes[n];
            titles[n]->setText(codes[n]);
        }
        EQimSinHqInfo quote = zstbench::BenchQuote();
        quote.fjj = 10.01F;
        v.showMinute(zstbench::WavyDay(), &quote);
        v.OnReSize();
    }
    CLegendChart(const CLegendChart&) = delete;
    CLegendChart& operator=(const CLegendChart&) = delete;

    EQimZstView& View() { return *m_pView; }

    void ShowAll(int32_t nMinute) {
        EQimZstView& v = *m_pView;
        v.ShowTopZbInfo(nMinute);
        v.ShowMidZbInfo(nMinute);
        v.ShowZbInfo(nMinute);
        v.Showf3ZbInfo(nMinute);
        v.Showf4ZbInfo(nMinute);
        v.Showf5ZbInfo(nMinute);
    }

    // Every value of the cursor minute moved by fDelta from the run's, so
    // that the legends' texts are new to the measurer.
    void Shift(float fDelta) {
        EQimZstView& v = *m_pView;
        if (m_base.empty()) {
            for (auto* pList : {&v.m_ZbDataTop, &v.m_ZbDataMid, &v.m_ZbData, &v.m_ZbDataf3,
                                &v.m_ZbDataf4, &v.m_ZbDataf5})
                m_base.push_back((*pList)[kCursor]);
        }
        size_t i = 0;
        for (auto* pList : {&v.m_ZbDataTop, &v.m_ZbDataMid, &v.m_ZbData, &v.m_ZbDataf3,
                            &v.m_ZbDataf4, &v.m_ZbDataf5}) {
            const zb_Unit& base = m_base[i++];
            zb_Unit& unit = (*pList)[kCursor];
            for (int32_t k = 1; k <= static_cast<int32_t>(base.zbarr().size()); ++k)
                if (base.GetZbType(k) == 0 && FmlIsValid(base.GetValue(k)))
                    unit.SetFloatValue(
                        k, base.GetValue(k) + fDelta * (1 + std::fabs(base.GetValue(k))));
        }
    }

    // The texts the legends show, pane by pane.
    std::vector<std::string> Texts() {
        EQimZstView& v = *m_pView;
        std::vector<std::string> out;
        for (auto* pRow : {&v.topzb, &v.midzb, &v.zb, &v.f3zb, &v.f4zb, &v.f5zb})
            for (const tk::TRef<NSLabelEx>& p : *pRow)
                if (!p->text().empty()) out.push_back(p->text());
        return out;
    }

private:
    ZstSessionContainer m_container;  // the fixed day of the main exchanges
    tk::TRef<EQimZstView> m_pView;
    std::vector<zb_Unit> m_base;
};

void BM_Legends_Ours(benchmark::State& state) {
    CLegendChart chart;
    chart.ShowAll(kCursor);
    const size_t nTexts = chart.Texts().size();
    if (nTexts < 10) {
        state.SkipWithError("the legends wrote too few texts");
        return;
    }
    state.counters["texts"] = static_cast<double>(nTexts);
    for (auto _ : state) {
        chart.ShowAll(kCursor);
        benchmark::DoNotOptimize(chart.View().zb[0]->Frame());
    }
}
BENCHMARK(BM_Legends_Ours)->Unit(benchmark::kMicrosecond);

void BM_LegendsFirstSight_Ours(benchmark::State& state) {
    CLegendChart chart;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        chart.Shift(0.01F * static_cast<float>(++n));
        state.ResumeTiming();
        chart.ShowAll(kCursor);
        benchmark::DoNotOptimize(chart.View().zb[0]->Frame());
    }
}
BENCHMARK(BM_LegendsFirstSight_Ours)->Unit(benchmark::kMicrosecond);

// One label of the reference: the text before the number, the number and
// its decimals, the unit after it.
struct CRefItem {
    std::string prefix;
    double fValue = 0;
    int nDecimals = 0;
    std::string suffix;
};

// The legends' texts taken apart once: the last run of digits, sign and
// point is the number.
std::vector<CRefItem> ItemsOf(const std::vector<std::string>& texts) {
    std::vector<CRefItem> items;
    for (const std::string& t : texts) {
        const size_t nEnd = t.find_last_of("0123456789") + 1;
        size_t nStart = t.find_last_not_of("0123456789.-", nEnd - 1);
        nStart = nStart == std::string::npos ? 0 : nStart + 1;
        CRefItem item;
        item.prefix = t.substr(0, nStart);
        const std::string number = t.substr(nStart, nEnd - nStart);
        item.fValue = std::strtod(number.c_str(), nullptr);
        const size_t nPoint = number.find('.');
        item.nDecimals =
            nPoint == std::string::npos ? 0 : static_cast<int>(number.size() - nPoint - 1);
        item.suffix = t.substr(nEnd);
        items.push_back(std::move(item));
    }
    return items;
}

// bShift: every round moves the values as CLegendChart::Shift does.
void LegendsReference(benchmark::State& state, bool bShift) {
    std::vector<CRefItem> items;
    {
        CLegendChart chart;
        chart.ShowAll(kCursor);
        items = ItemsOf(chart.Texts());
    }
    state.counters["texts"] = static_cast<double>(items.size());
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(pSurface);
    PangoLayout* pLayout = pango_cairo_create_layout(cr);
    tk::ApplyTextOptions(pango_layout_get_context(pLayout));
    pango_layout_set_font_description(pLayout, tk::PangoFontFor(tk::SystemFont(kMeasureSize)));
    char sz[128];
    int n = 0;
    for (auto _ : state) {
        int nWidth = 0, nHeight = 0, nTotal = 0;
        const double fDelta = bShift ? 0.01 * ++n : 0;
        for (const CRefItem& item : items) {
            std::snprintf(sz, sizeof(sz), "%s%.*f%s", item.prefix.c_str(), item.nDecimals,
                          item.fValue + fDelta * (1 + std::fabs(item.fValue)), item.suffix.c_str());
            pango_layout_set_text(pLayout, sz, -1);
            pango_layout_get_pixel_size(pLayout, &nWidth, &nHeight);
            nTotal += nWidth;
        }
        benchmark::DoNotOptimize(nTotal);
    }
    g_object_unref(pLayout);
    cairo_destroy(cr);
    cairo_surface_destroy(pSurface);
}
void BM_Legends_Ref(benchmark::State& state) {
    LegendsReference(state, false);
}
BENCHMARK(BM_Legends_Ref)->Unit(benchmark::kMicrosecond);

void BM_LegendsFirstSight_Ref(benchmark::State& state) {
    LegendsReference(state, true);
}
BENCHMARK(BM_LegendsFirstSight_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
