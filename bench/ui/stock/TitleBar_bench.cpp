// The stock title bar: one refresh from the hub's bid/ask answer (eleven
// text entries, as the hub builds them) to its labels drawn: the answer
// checked and read, the name label's title set and measured, the quote
// label placed, coloured and given its text, then the window's dirty area
// painted with the cairo backend. The answers cycle through sixteen
// prices, so that every refresh changes the quote text.
//
// The reference formats the same three numbers (price, change, change in
// per cent, with the same decimals) with one snprintf and measures the line
// with pango_layout_get_pixel_size in the quote label's font.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/ui/intraday/ZstBenchWorld.h"
#include "platform/ui/Window.h"
#include "platform/ui/cairo/PangoSupport.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "ui/stock/QimGpTitleView.h"

using platform::CValue;

namespace {

constexpr double kWidth = 800;
constexpr double kHeight = 30;
constexpr int kPrices = 16;
constexpr float kClose = 10;

float PriceOf(int k) {
    return kClose + 0.01F * static_cast<float>(k) - 0.05F;
}

// An answer as the hub builds it from a bid/ask snapshot.
QimObjectDict Answer(float fNow) {
    char now[32], close[32];
    std::snprintf(now, sizeof(now), "%.2f", static_cast<double>(fNow));
    std::snprintf(close, sizeof(close), "%.2f", static_cast<double>(kClose));
    QimObjectDict d;
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"ZQCODE", "600000"},
                                     {"ZQNAME", "浦发银行"},
                                     {"NOW", now},
                                     {"CLOSE", close},
                                     {"XSFLAG", "2"},
                                     {"SETCODE", "1"},
                                     {"ZQSETCODE", "1"},
                                     {"TOP", "0"},
                                     {"LOW", "0"},
                                     {"MMP", ""},
                                     {"option", ""}})
        d[key] = QimObject(CValue::Text(value));
    return d;
}

// The bar showing 600000 alone in a headless window.
class CTitleBar {
public:
    CTitleBar() {
        zstbench::Scene();
        m_pBar = tk::MakeRef<QimGpTitleView>(tk::CRect(), &zstbench::Scene().host);
        m_pBar->SetFrame(tk::CRect(0, 0, kWidth, kHeight));
        CValue secu = CValue::Dictionary();
        secu.Set("ZQSETCODE", CValue::Integer(1));
        secu.Set("ZQCODE", CValue::Text("600000"));
        secu.Set("ZQNAME", CValue::Text("浦发银行"));
        CValue list = CValue::Array();
        list.Append(secu);
        m_pBar->InitWithGGInfos(list);
        m_pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kWidth, kHeight));
        m_pWindow->SetContentView(m_pBar.get());
        m_pWindow->MakeKeyAndOrderFront();
        m_pHost = tk::CHeadlessWindowHost::Of(m_pWindow.get());
        m_pHost->Render();
    }
    ~CTitleBar() { m_pWindow->Close(); }
    CTitleBar(const CTitleBar&) = delete;
    CTitleBar& operator=(const CTitleBar&) = delete;

    QimGpTitleView& Bar() { return *m_pBar; }
    tk::CHeadlessWindowHost* Host() { return m_pHost; }

private:
    tk::TRef<QimGpTitleView> m_pBar;
    tk::TRef<tk::CWindow> m_pWindow;
    tk::CHeadlessWindowHost* m_pHost = nullptr;
};

void BM_TitleRefresh_Ours(benchmark::State& state) {
    CTitleBar bar;
    std::vector<QimObjectDict> answers;
    for (int k = 0; k < kPrices; ++k)
        answers.push_back(Answer(PriceOf(k)));
    tk::CHeadlessWindowHost* pHost = bar.Host();
    if (pHost == nullptr || !bar.Bar().ApplyAnswer(answers[0]) ||
        bar.Bar().m_gghqlabel()->text().empty()) {
        state.SkipWithError("the bar took no answer");
        return;
    }
    size_t n = 0;
    for (auto _ : state) {
        bar.Bar().ApplyAnswer(answers[++n % kPrices]);
        pHost->Render();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pHost->Surface()));
    }
}
BENCHMARK(BM_TitleRefresh_Ours)->Unit(benchmark::kMicrosecond);

void BM_TitleRefresh_Ref(benchmark::State& state) {
    tk::CFontDesc font;
    {
        CTitleBar bar;
        const std::optional<tk::CFontDesc>& labelFont = bar.Bar().m_gghqlabel()->font();
        if (!labelFont) {
            state.SkipWithError("the quote label has no font");
            return;
        }
        font = *labelFont;
    }
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(pSurface);
    PangoLayout* pLayout = pango_cairo_create_layout(cr);
    tk::ApplyTextOptions(pango_layout_get_context(pLayout));
    pango_layout_set_font_description(pLayout, tk::PangoFontFor(font));
    char sz[96];
    size_t n = 0;
    for (auto _ : state) {
        const float fNow = PriceOf(static_cast<int>(++n % kPrices));
        const float fChange = fNow - kClose;
        std::snprintf(sz, sizeof(sz), "%.2f    %.2f  %.2f%%", static_cast<double>(fNow),
                      static_cast<double>(fChange), static_cast<double>(fChange * 100 / kClose));
        pango_layout_set_text(pLayout, sz, -1);
        int nWidth = 0, nHeight = 0;
        pango_layout_get_pixel_size(pLayout, &nWidth, &nHeight);
        benchmark::DoNotOptimize(nWidth);
    }
    g_object_unref(pLayout);
    cairo_destroy(cr);
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_TitleRefresh_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
