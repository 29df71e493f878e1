// The candlestick chart under the mouse, in a headless window whose cairo
// surface every repaint goes into.
//
// Pan step: one drag event through the window to the chart's MouseDragged
// over 150 of 1,000 day bars with six panes, each crossing one slot border
// (the window change, calIt, display11 with its repaint, the drag message;
// the direction alternates so the window swings between two places),
// against the chart's repaint alone, and against the bars in view painted
// with cairo directly.
//
// Cursor move: one pointer move through the cross-hair's tracking area to
// MouseMoved, alternating between two bars (slot, cross-hair position,
// refreshShow, drawCaption with the detail box, the chip hand-over), and
// the window's repaint of what it dirtied, against cairo and Pango
// restoring a kept picture of the chart and drawing the cross-hair, the
// box and the texts directly; and over the caption rows of MA, VOL, MACD,
// KDJ and RSI, against their texts made, measured and drawn with Pango
// directly.
//
// Caption pass: drawCaption for one cursor position with those five rows,
// against a direct loop formatting the same values with snprintf and
// measuring them with the chart's measurer.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/CursorAnchor.h"
#include "bench/ui/candle/FxtBenchWorld.h"
#include "bench/ui/candle/FxtRefCandles.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

using fxtbench::kHeight;
using fxtbench::kWidth;

const std::vector<const char*> kSixPanes = {"MA", "VOL", "MACD", "KDJ", "RSI", "WR"};

// The page under the chart, counting its drag messages.
class CDragPage : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override {
        nDrags += msg.Get("MSGTYPE").AsText() == "DRAG_KLINE" ? 1 : 0;
    }
    int64_t nDrags = 0;
};

// The chart of 1,000 bars with a window of 150 in the dynamic mode, as the
// content of a key window of the headless backend.
struct CPointerWorld {
    explicit CPointerWorld(const std::vector<const char*>& panes = kSixPanes)
        : chart(fxtbench::kBars, 150, panes) {
        EQimFxtView& v = *chart.view;
        v.m_bdynaMode = true;
        v.m_bdragklineflag = true;
        v.m_bfirstshowflag = true;
        v.m_bcustomdragmsg = true;
        v.vcdelegate = &page;
        window = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kWidth, kHeight));
        window->SetContentView(chart.view.get());
        window->MakeKeyAndOrderFront();
        host = tk::CHeadlessWindowHost::Of(window.get());
        nLeft = v.m_LeftNum;
    }
    // The window point of a point of the chart (from its top left).
    tk::CPoint At(double x, double y) const { return host->FromTop(tk::CPoint{x, y}); }
    // The middle of slot s at height y of the price pane.
    double SlotX(int32_t s) const {
        const EQimFxtView& v = *chart.view;
        return v.kLineRect.origin.x + (s + 0.5) * v.dPer;
    }
    // The reference: the chart's immediate repaint into the window's
    // surface, once an iteration.
    void Repaints(benchmark::State& state) const {
        const int nRenders = host->RenderCount();
        for (auto _ : state)
            chart.view->Display();
        if (host->RenderCount() - nRenders != static_cast<int>(state.iterations()))
            state.SkipWithError("a repaint did not reach the surface");
    }

    fxtbench::CChart chart;
    CDragPage page;
    tk::TRef<tk::CWindow> window;
    tk::CHeadlessWindowHost* host = nullptr;
    int32_t nLeft = 0;
};

// --- Pan step ----------------------------------------------------------------

CPointerWorld& PanWorld() {
    static auto* s_p = new CPointerWorld;  // lives for the run
    return *s_p;
}

void BM_FxtPanStep_Ours(benchmark::State& state) {
    CPointerWorld& w = PanWorld();
    EQimFxtView& v = *w.chart.view;
    if (w.host == nullptr || w.chart.formulas.size() != kSixPanes.size() ||
        v.m_ZbDataf5.size() != static_cast<size_t>(fxtbench::kBars) || v.m_DrawNum != 150 ||
        v.m_LeftNum < 1) {
        state.SkipWithError("not 150 of 1,000 bars with six panes in a headless window");
        return;
    }
    // A fresh press in the middle of slot 70; the drags swing between it
    // and the middle of slot 71, one border each.
    v.m_LeftNum = w.nLeft;
    const double y = v.kLineRect.origin.y + v.kLineRect.size.height / 2;
    const tk::CPoint a = w.At(w.SlotX(70), y), b = w.At(w.SlotX(71), y);
    w.host->MouseDown(a);
    const int64_t nDrags = w.page.nDrags;
    bool bRight = true;
    for (auto _ : state) {
        w.host->MouseDragged(bRight ? b : a);
        bRight = !bRight;
    }
    const int32_t nWant = bRight ? w.nLeft : w.nLeft - 1;
    if (v.m_LeftNum != nWant || w.page.nDrags - nDrags != static_cast<int64_t>(state.iterations()))
        state.SkipWithError("a drag did not move the window by one bar");
    v.m_LeftNum = w.nLeft;
}
BENCHMARK(BM_FxtPanStep_Ours)->Unit(benchmark::kMicrosecond);

void BM_FxtPanStep_Ref(benchmark::State& state) {
    CPointerWorld& w = PanWorld();
    if (w.host == nullptr) {
        state.SkipWithError("no headless window");
        return;
    }
    w.Repaints(state);
}
BENCHMARK(BM_FxtPanStep_Ref)->Unit(benchmark::kMicrosecond);

// The pan step against cairo directly: the 150 bars in view painted over
// the background (candles, volume columns, MA, VOL and MACD: the first
// three of the six panes) into a surface of the window's size.
void BM_FxtPanStep_RefDirect(benchmark::State& state) {
    CPointerWorld& w = PanWorld();
    const EQimFxtView& v = *w.chart.view;
    if (w.host == nullptr || v.m_DrawNum != 150) {
        state.SkipWithError("not 150 bars in a headless window");
        return;
    }
    const fxtbench::CRefCandles candles(w.chart);
    const tk::CColor back = w.chart.Colour(v.eGetData->Colorcfg().HQ_BACKCOLOR);
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state)
        fxtbench::PaintInto(pSurface, [&](cairo_t* cr) {
            fxtbench::SetColour(cr, back);
            cairo_paint(cr);
            candles(cr);
        });
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_FxtPanStep_RefDirect)->Unit(benchmark::kMicrosecond);

// --- Cursor move -------------------------------------------------------------

// The pointer world with the cross-hair, its detail box and the chip view,
// the cross-hair shown by a click on slot 100.
struct CCursorWorld : CPointerWorld {
    explicit CCursorWorld(const std::vector<const char*>& panes = kSixPanes)
        : CPointerWorld(panes) {
        EQimFxtView& v = *chart.view;
        v.GenFxtCross();
        v.leftDetailRect = tk::CRect(v.kLineRect.origin.x, v.kLineRect.origin.y, 150, 220);
        v.rightDetailRect = tk::CRect(v.kLineRect.origin.x + v.kLineRect.size.width - 150,
                                      v.kLineRect.origin.y, 150, 220);
        v.EnableCmfb();
        y = v.kLineRect.origin.y + v.kLineRect.size.height / 2;
        const tk::CPoint p = At(SlotX(100), y);
        host->MouseDown(p);
        host->MouseUp(p);
        window->Display();
    }
    bool Shown() const {
        const EQimCrossView* p = chart.view->CrossView();
        return p != nullptr && p->showFlag;
    }
    double y = 0;
};

CCursorWorld& CursorWorld() {
    static auto* s_p = new CCursorWorld;  // lives for the run
    return *s_p;
}

// One pointer move an iteration, alternating between slots 100 and 101,
// and the window's repaint of what it dirtied.
void CursorMoves(CCursorWorld& w, benchmark::State& state) {
    EQimFxtView& v = *w.chart.view;
    if (w.host == nullptr || !w.Shown()) {
        state.SkipWithError("the click did not show the cross-hair");
        return;
    }
    w.window->MakeKeyAndOrderFront();  // the tracking area reports in the key window
    const tk::CPoint a = w.At(w.SlotX(100), w.y), b = w.At(w.SlotX(101), w.y);
    w.host->MouseMoved(a);
    w.window->Display();
    if (v.cursor != v.m_LeftNum + 100) {
        state.SkipWithError("the move did not take the cross-hair to slot 100");
        return;
    }
    // The share of the window one move repaints.
    w.host->MouseMoved(b);
    double fDirty = 0;
    for (const tk::CRect& r : w.window->DirtyRects())
        fDirty += r.size.width * r.size.height;
    state.counters["dirty share"] = fDirty / (kWidth * kHeight);
    w.window->Display();
    bool bNext = false;
    for (auto _ : state) {
        w.host->MouseMoved(bNext ? b : a);
        w.window->Display();
        bNext = !bNext;
    }
    if (v.cursor != v.m_LeftNum + (bNext ? 100 : 101))
        state.SkipWithError("a move did not take the cross-hair to its bar");
    const tk::CView* pDraw = v.drawView.get();
    if (pDraw == nullptr || !pDraw->HasKeptImage())
        state.SkipWithError("a move drew the bars again instead of copying their picture");
}

void BM_FxtCursorMove_Ours(benchmark::State& state) {
    CursorMoves(CursorWorld(), state);
}
BENCHMARK(BM_FxtCursorMove_Ours)->Unit(benchmark::kMicrosecond);

// The anchor: cairo and Pango directly restoring the chart's picture and
// drawing the two lines, the 12-row box and 21 caption and axis texts.
void BM_FxtCursorMove_Ref(benchmark::State& state) {
    benchsupport::CCursorAnchor anchor(kWidth, kHeight, 12, 21);
    bool bNext = true;
    for (auto _ : state) {
        anchor.Move(bNext ? 400 : 408, 300);
        bNext = !bNext;
        benchmark::DoNotOptimize(cairo_image_surface_get_data(anchor.Target()));
    }
}
BENCHMARK(BM_FxtCursorMove_Ref)->Unit(benchmark::kMicrosecond);

// --- Caption pass and the cursor move's texts ------------------------------

// The cursor world with the caption rows of MA, VOL, MACD, KDJ and RSI.
CCursorWorld& CaptionWorld() {
    static auto* s_p = new CCursorWorld({"MA", "VOL", "MACD", "KDJ", "RSI"});
    return *s_p;
}

// The caption's texts as a direct loop makes them, each measured with the
// chart's measurer: the bar's date, each pane's formula name with its
// parameters, and its lines' values at the cursor, formatted with
// snprintf. Returns the summed widths; the texts go to pTexts when given.
double CaptionTexts(const EQimFxtView& v, const std::vector<const tag_INDEXINFO*>& formulas,
                    std::vector<std::string>* pTexts) {
    const std::vector<zb_Unit>* apData[] = {&v.m_ZbDataTop, &v.m_ZbDataMid, &v.m_ZbData,
                                            &v.m_ZbDataf3, &v.m_ZbDataf4};
    const size_t k = static_cast<size_t>(v.cursor);
    const tk::CFontDesc f12 = tk::SystemFont(12), f10 = tk::SystemFont(10);
    const float fIos = v.eGetData ? v.eGetData->fiosversion() : 0;
    char buf[160];
    double fSum = 0;
    auto measure = [&](const tk::CFontDesc& font) {
        fSum += QimNSString::sizeWithMyFont(buf, &font, fIos).width;
        if (pTexts != nullptr) pTexts->emplace_back(buf);
    };
    const int32_t d = v.m_AnalyseData[k].date;
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", d / 10000, d / 100 % 100, d % 100);
    measure(f10);
    for (size_t p = 0; p < formulas.size() && p < std::size(apData); ++p) {
        const tag_INDEXINFO& f = *formulas[p];
        int n = std::snprintf(buf, sizeof buf, "%s(", f.acCode);
        for (int i = 0; i < f.nParaNum && n < 150; ++i)
            n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), i ? ",%g" : "%g",
                               static_cast<double>(f.aPara[i].nDefault));
        std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), ")");
        measure(f12);
        if (k >= apData[p]->size()) continue;
        for (int l = 0; l < f.nLineNum; ++l) {
            std::snprintf(buf, sizeof buf, "%.16s:%.2f", f.aLine[l].acName,
                          static_cast<double>((*apData[p])[k].GetValue(l + 1)));
            measure(f10);
        }
    }
    return fSum;
}

bool CaptionShown(CCursorWorld& w) {
    const EQimFxtView& v = *w.chart.view;
    return w.host != nullptr && w.Shown() && w.chart.formulas.size() == 5 && v.mainzbs[0] &&
           !v.mainzbs[0]->text().empty();
}

void BM_FxtCaptionPass_Ours(benchmark::State& state) {
    CCursorWorld& w = CaptionWorld();
    if (!CaptionShown(w)) {
        state.SkipWithError("no caption values with the cross-hair shown");
        return;
    }
    EQimFxtView& v = *w.chart.view;
    for (auto _ : state) {
        v.drawCaption();
        benchmark::DoNotOptimize(v.mainzbs[0]->text().data());
    }
}
BENCHMARK(BM_FxtCaptionPass_Ours)->Unit(benchmark::kMicrosecond);

void BM_FxtCaptionPass_Ref(benchmark::State& state) {
    CCursorWorld& w = CaptionWorld();
    if (!CaptionShown(w)) {
        state.SkipWithError("no caption values with the cross-hair shown");
        return;
    }
    double fSum = 0;
    for (auto _ : state)
        fSum += CaptionTexts(*w.chart.view, w.chart.formulas, nullptr);
    benchmark::DoNotOptimize(fSum);
}
BENCHMARK(BM_FxtCaptionPass_Ref)->Unit(benchmark::kMicrosecond);

// The cursor move end to end over the five caption rows, against the
// caption's texts made and measured as above and drawn with Pango into a
// cairo surface of the caption rows.
void BM_FxtCursorText_Ours(benchmark::State& state) {
    CCursorWorld& w = CaptionWorld();
    if (!CaptionShown(w)) {
        state.SkipWithError("no caption values with the cross-hair shown");
        return;
    }
    CursorMoves(w, state);
}
BENCHMARK(BM_FxtCursorText_Ours)->Unit(benchmark::kMicrosecond);

void BM_FxtCursorText_Ref(benchmark::State& state) {
    CCursorWorld& w = CaptionWorld();
    if (!CaptionShown(w)) {
        state.SkipWithError("no caption values with the cross-hair shown");
        return;
    }
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, 120);
    cairo_t* cr = cairo_create(pSurface);
    PangoLayout* pLayout = pango_cairo_create_layout(cr);
    PangoFontDescription* pFont = pango_font_description_new();
    pango_font_description_set_family(pFont, tk::SystemFontFamily().c_str());
    pango_font_description_set_absolute_size(pFont, 10 * PANGO_SCALE);
    pango_layout_set_font_description(pLayout, pFont);
    std::vector<std::string> texts;
    for (auto _ : state) {
        texts.clear();
        benchmark::DoNotOptimize(CaptionTexts(*w.chart.view, w.chart.formulas, &texts));
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 0.8, 0.2);
        double x = 0, y = 0;
        for (const std::string& t : texts) {
            pango_layout_set_text(pLayout, t.c_str(), -1);
            cairo_move_to(cr, x, y);
            pango_cairo_show_layout(cr, pLayout);
            x += 110;
            if (x > kWidth - 110) {
                x = 0;
                y += 20;
            }
        }
        cairo_surface_flush(pSurface);
    }
    pango_font_description_free(pFont);
    g_object_unref(pLayout);
    cairo_destroy(cr);
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_FxtCursorText_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
