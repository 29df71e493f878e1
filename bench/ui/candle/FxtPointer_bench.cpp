// The candlestick chart under the mouse, in a headless window whose cairo
// surface every repaint goes into.
//
// Pan step: one drag event through the window to the chart's MouseDragged
// over 150 of 1,000 day bars with six panes, each crossing one slot border
// (the window change, calIt, display11 with its repaint, the drag message;
// the direction alternates so the window swings between two places),
// against the chart's repaint alone.
//
// Cursor move: one pointer move through the cross-hair's tracking area to
// MouseMoved, alternating between two bars (slot, cross-hair position,
// refreshShow, drawCaption with the detail box, the chip hand-over), and
// the window's repaint of what it dirtied, against the chart's full
// repaint alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/ui/candle/FxtBenchWorld.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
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
    CPointerWorld() : chart(fxtbench::kBars, 150, kSixPanes) {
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

// --- Cursor move -------------------------------------------------------------

// The pointer world with the cross-hair, its detail box and the chip view,
// the cross-hair shown by a click on slot 100.
struct CCursorWorld : CPointerWorld {
    CCursorWorld() {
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

void BM_FxtCursorMove_Ours(benchmark::State& state) {
    CCursorWorld& w = CursorWorld();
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
    bool bNext = true;
    for (auto _ : state) {
        w.host->MouseMoved(bNext ? b : a);
        w.window->Display();
        bNext = !bNext;
    }
    if (v.cursor != v.m_LeftNum + (bNext ? 100 : 101))
        state.SkipWithError("a move did not take the cross-hair to its bar");
}
BENCHMARK(BM_FxtCursorMove_Ours)->Unit(benchmark::kMicrosecond);

void BM_FxtCursorMove_Ref(benchmark::State& state) {
    CCursorWorld& w = CursorWorld();
    if (w.host == nullptr || !w.Shown()) {
        state.SkipWithError("the cross-hair is not shown");
        return;
    }
    w.Repaints(state);
}
BENCHMARK(BM_FxtCursorMove_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
