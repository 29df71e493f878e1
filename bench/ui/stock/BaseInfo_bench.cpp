// The base-information page and the after-hours panel.
//
// Snapshot: one answer of the full mask (4651) handed to the page as the
// channel hands it, through the parse, the panel's showBase and the filled
// labels of the "AGG" layout (texts, colours, fitted fonts). The reference
// reads the same bytes into a struct with memcpy, formats as many texts
// with snprintf and measures each with the same text measurer.
//
// Repaint: the filled panel drawn by the cairo backend into its image
// surface; the reference draws the same texts at the same places with
// pango on a cairo image surface of the same size.
//
// After-hours: 1,000 trades from 15:05 to 15:30 summed per minute and the
// panel drawn; the reference sums the same trades per minute and fills
// the same bars with cairo.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ui/intraday/ZstBenchWorld.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"
#include "platform/ui/cairo/PangoSupport.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "ui/config/EQimGetData.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/stock/QimBaseInfoViewController.h"
#include "ui/stock/QimKcbPhZst.h"
#include "ui/stock/RegisterStockClasses.h"

using platform::CValue;

namespace {

// Times the page's snapshot handling, its repaint and the after-hours panel, each paired with a
// bare reference. SnapshotAnswer builds the raw bytes, Result wraps them, and CPage feeds them to
// a real page in a headless window. The snapshot and repaint references first open a CPage to copy
// out fonts or whole labels, then close it before their loops start. The after-hours pair shares
// one list of trades instead. Answers, trades and surfaces are prepared outside the timed loops.
constexpr int kPrices = 16;
constexpr float kClose = 10;
// The window, the page's view and the reference's surface share this size, so both repaints cover
// the same area.
constexpr double kPanelWidth = 320;
constexpr double kPanelHeight = 600;
// Taken from the page itself, so the answer carries exactly the fields the page asks for.
constexpr uint64_t kMask = QimBaseInfoViewController::kMask;

// Runs from about 9.95 (k = 0) to 10.10 (k = 15), passing the close near k = 5, so the prices fall
// on both sides of it.
float PriceOf(int k) {
    return kClose + 0.01F * static_cast<float>(k) - 0.05F;
}

// Appends the lowest byte first: 1 becomes 01 00 00 00. The reference reads the words back with
// memcpy, which fits a little-endian host.
void PutWord(std::string* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p->push_back(static_cast<char>(v >> (8 * i)));
}

// Copies the bit pattern rather than converting the value: 1.0F gives 0x3F800000, not 1.
uint32_t FloatWord(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// A full-mask answer for 1/600000 at the price: plausible values in every
// slot (integers where the record has them).
std::string SnapshotAnswer(float fNow) {
    // The fixed part is 94 bytes: mask at 0, count at 24, market at 26, code at 28 (22 bytes) and
    // name at 50 (44 bytes). What is not set below stays zero, the name included.
    std::string b(94, '\0');
    for (int i = 0; i < 8; ++i)
        b[static_cast<size_t>(i)] = static_cast<char>(kMask >> (8 * i));
    // Count and market are 16-bit values; only their low bytes are set, so both read as 1.
    b[24] = 1;
    b[26] = 1;
    std::memcpy(&b[28], "600000", 6);
    // Words are appended in rising bit order and only for set bits, so a field has no fixed
    // offset: the n-th set bit lies at 94 + 4 * (n - 1). Changing the order would shift the fields
    // that follow.
    for (int bit = 0; bit < 64; ++bit) {
        if (!((kMask >> bit) & 1)) continue;
        switch (bit) {
            case 0:
                PutWord(&b, FloatWord(kClose));
                break;
            case 1:
                PutWord(&b, FloatWord(9.98F));
                break;
            case 2:
                PutWord(&b, FloatWord(10.2F));
                break;
            case 3:
                PutWord(&b, FloatWord(9.8F));
                break;
            case 4:
                PutWord(&b, FloatWord(fNow));
                break;
            case 5:
                PutWord(&b, 1234567);
                break;
            case 8:
                PutWord(&b, 600000);
                break;
            case 9:
                PutWord(&b, 634567);
                break;
            case 17:
                PutWord(&b, FloatWord(fNow - 0.01F));
                break;
            case 18:
                PutWord(&b, FloatWord(fNow + 0.01F));
                break;
            case 19:
                PutWord(&b, 20261217);
                break;
            case 20:
                PutWord(&b, 103000);
                break;
            case 24:
            case 25:
                PutWord(&b, 321);
                break;
            case 26:
                PutWord(&b, 15);
                break;
            case 28:
                PutWord(&b, 7);
                break;
            case 30:
                PutWord(&b, 0x2);
                break;
            case 31:
                PutWord(&b, 2);
                break;
            case 32:
                PutWord(&b, FloatWord(11.0F));
                break;
            case 33:
                PutWord(&b, FloatWord(9.0F));
                break;
            case 34:
            case 35:
            case 43:
            case 44:
            case 51:
            case 52:
                PutWord(&b, 0);
                break;
            case 58:
                PutWord(&b, 3);
                break;
            default:
                // Makes the value depend on the bit, so that slots differ: bit 10, if set, would
                // hold 10001.5.
                PutWord(&b, FloatWord(1.5F + static_cast<float>(bit) * 1000.0F));
                break;
        }
    }
    return b;
}

// Marks the answer as successful and keeps receiveLen equal to the body's size, so the two must be
// set together.
HqResultData Result(const std::string& body) {
    HqResultData r;
    r.resultStat = 1;
    r.resultData = body;
    r.receiveLen = static_cast<int32_t>(body.size());
    return r;
}

// The page of 600000 made by the class table, its panel filled once and
// shown in a headless window of the panel's size.
class CPage {
public:
    CPage() {
        zstbench::Scene();
        // The class table has to know the page class before Create can look it up by name.
        RegisterStockClasses();
        QimPageInit init;
        init.sdk = &zstbench::Scene().host;
        tk::TRef<QimMacBaseViewController> p =
            QimPageClassTable::Shared().Create(QimBaseInfoViewController::kClassName, init);
        // A null or a page of another class ends as a null m_pPage; the constructor then stops and
        // Ready is false.
        m_pPage =
            tk::TRef<QimBaseInfoViewController>(dynamic_cast<QimBaseInfoViewController*>(p.get()));
        if (!m_pPage) return;
        m_pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kPanelWidth, kPanelHeight));
        m_pWindow->SetContentView(m_pPage->View());
        m_pPage->View()->SetFrame(tk::CRect(0, 0, kPanelWidth, kPanelHeight));
        m_pWindow->MakeKeyAndOrderFront();
        CValue secu = CValue::Dictionary();
        secu.Set("ZQSETCODE", CValue::Integer(1));
        secu.Set("ZQCODE", CValue::Text("600000"));
        secu.Set("ZQNAME", CValue::Text("PFYH"));
        CValue list = CValue::Array();
        list.Append(secu);
        // The security is set before the answer arrives, and its code and market match those in
        // SnapshotAnswer.
        m_pPage->InitWithGGInfos(list);
        m_pPage->OnReceiveData(4651, QimBaseInfoViewController::kReqIndex,
                               Result(SnapshotAnswer(PriceOf(0))));
        m_pHost = tk::CHeadlessWindowHost::Of(m_pWindow.get());
        // Draws once now, so the first paint of a new window stays out of the timed loops.
        if (m_pHost) m_pHost->Render();
    }
    ~CPage() {
        // The window is missing when the constructor stopped early.
        if (m_pWindow) m_pWindow->Close();
    }
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    // Page and Panel dereference without a check, so callers must test this first.
    bool Ready() const {
        return m_pPage && m_pHost && m_pPage->m_ebaseInfo &&
               !m_pPage->m_ebaseInfo->labelarr.empty();
    }
    QimBaseInfoViewController& Page() { return *m_pPage; }
    EQimBaseInfoView& Panel() { return *m_pPage->m_ebaseInfo; }
    tk::CHeadlessWindowHost* Host() { return m_pHost; }

    // The panel's labels that show a text.
    std::vector<const NSLabelEx*> TextLabels() {
        // The pointers are borrowed from the panel and must not outlive the page.
        std::vector<const NSLabelEx*> out;
        // Labels without a font are left out because callers dereference font() directly.
        for (const auto& p : Panel().labelarr)
            if (p && !p->IsHidden() && !p->text().empty() && p->font()) out.push_back(p.get());
        return out;
    }

private:
    tk::TRef<QimBaseInfoViewController> m_pPage;
    tk::TRef<tk::CWindow> m_pWindow;
    tk::CHeadlessWindowHost* m_pHost = nullptr;
};

// --- One snapshot end to end -------------------------------------------------------

void BM_BaseSnapshot_Ours(benchmark::State& state) {
    CPage page;
    if (!page.Ready()) {
        state.SkipWithError("the page showed no snapshot");
        return;
    }
    std::vector<HqResultData> answers;
    for (int k = 0; k < kPrices; ++k)
        answers.push_back(Result(SnapshotAnswer(PriceOf(k))));
    size_t n = 0;
    for (auto _ : state) {
        // The increment comes first, so the loop starts at answers[1]. The page already shows
        // price 0, and each pass therefore brings a price different from the one before.
        page.Page().OnReceiveData(4651, QimBaseInfoViewController::kReqIndex,
                                  answers[++n % kPrices]);
        benchmark::DoNotOptimize(page.Panel().labelarr[0]->text().data());
    }
    // Shows how many texts one pass filled; the reference formats and measures one text per such
    // label.
    state.counters["labels"] = static_cast<double>(page.TextLabels().size());
}
BENCHMARK(BM_BaseSnapshot_Ours)->Unit(benchmark::kMicrosecond);

// The text arrays are one byte longer than their fields (22 and 44), which keeps a terminating
// zero after the copy. Words are stored by bit number, not by position in the answer.
struct RefSnapshot {
    uint64_t nMask = 0;
    int16_t nCount = 0, nMarket = 0;
    char code[23] = {};
    char name[45] = {};
    std::array<uint32_t, 64> words{};
};

void BM_BaseSnapshot_Ref(benchmark::State& state) {
    // Fonts are copied by value, because the page and its labels are gone when the inner block
    // ends.
    std::vector<tk::CFontDesc> fonts;
    {
        CPage page;
        if (!page.Ready()) {
            state.SkipWithError("the page showed no snapshot");
            return;
        }
        for (const NSLabelEx* p : page.TextLabels())
            fonts.push_back(*p->font());
    }
    std::vector<std::string> answers;
    for (int k = 0; k < kPrices; ++k)
        answers.push_back(SnapshotAnswer(PriceOf(k)));
    tk::ITextMeasurer& measurer = tk::TextMeasurer();
    char sz[64];
    size_t n = 0;
    for (auto _ : state) {
        const std::string& a = answers[++n % kPrices];
        RefSnapshot s;
        std::memcpy(&s.nMask, a.data(), 8);
        std::memcpy(&s.nCount, a.data() + 24, 2);
        std::memcpy(&s.nMarket, a.data() + 26, 2);
        std::memcpy(s.code, a.data() + 28, 22);
        std::memcpy(s.name, a.data() + 50, 44);
        size_t at = 94;
        // The offset moves on only for set bits, mirroring how SnapshotAnswer appends, and the
        // length test stops a short answer from being read past its end.
        for (int bit = 0; bit < 64 && at + 4 <= a.size(); ++bit) {
            if (!((s.nMask >> bit) & 1)) continue;
            std::memcpy(&s.words[static_cast<size_t>(bit)], a.data() + at, 4);
            at += 4;
        }
        // One text per shown label, from the fields in turn.
        for (size_t i = 0; i < fonts.size(); ++i) {
            // Cycles through slots 0 to 18, so the label with i = 19 starts again at slot 0. Slots
            // holding integers are read as float bits too: 1234567 is a tiny fraction and prints
            // as "0.00".
            float f;
            std::memcpy(&f, &s.words[i % 19], 4);
            std::snprintf(sz, sizeof(sz), "%.2f", static_cast<double>(f));
            benchmark::DoNotOptimize(measurer.MeasureLine(sz, fonts[i]));
        }
    }
}
BENCHMARK(BM_BaseSnapshot_Ref)->Unit(benchmark::kMicrosecond);

// --- Panel repaint ---------------------------------------------------------------------

void BM_BaseRepaint_Ours(benchmark::State& state) {
    CPage page;
    if (!page.Ready()) {
        state.SkipWithError("the page showed no snapshot");
        return;
    }
    tk::CHeadlessWindowHost* pHost = page.Host();
    for (auto _ : state) {
        // Marks the panel dirty on each pass; Render paints the dirty area, so without this there
        // would be nothing new to draw.
        page.Panel().SetNeedsDisplay();
        pHost->Render();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pHost->Surface()));
    }
}
BENCHMARK(BM_BaseRepaint_Ours)->Unit(benchmark::kMicrosecond);

void BM_BaseRepaint_Ref(benchmark::State& state) {
    // Holds plain copies, so the drawing loop needs nothing from the page, which is closed by
    // then.
    struct Item {
        std::string text;
        tk::CRect frame;
        tk::CFontDesc font;
        tk::CColor colour;
    };
    std::vector<Item> items;
    {
        CPage page;
        if (!page.Ready()) {
            state.SkipWithError("the page showed no snapshot");
            return;
        }
        for (const NSLabelEx* p : page.TextLabels())
            items.push_back({p->text(), p->Frame(), *p->font(),
                             p->getTextColor().value_or(tk::CColor::Rgb(1, 1, 1))});
    }
    cairo_surface_t* pSurface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(kPanelWidth), static_cast<int>(kPanelHeight));
    cairo_t* cr = cairo_create(pSurface);
    PangoLayout* pLayout = pango_cairo_create_layout(cr);
    // Gives the layout the same text options as the toolkit, so both sides render text under equal
    // settings.
    tk::ApplyTextOptions(pango_layout_get_context(pLayout));
    for (auto _ : state) {
        // Clears to black first; otherwise the smoothed glyph edges would build up from pass to
        // pass.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        for (const Item& it : items) {
            pango_layout_set_font_description(pLayout, tk::PangoFontFor(it.font));
            pango_layout_set_text(pLayout, it.text.c_str(), -1);
            cairo_set_source_rgba(cr, it.colour.r, it.colour.g, it.colour.b, it.colour.a);
            // Pango draws from the layout's top left corner, not the baseline, so the frame's
            // origin can be used as it is.
            cairo_move_to(cr, it.frame.X(), it.frame.Y());
            pango_cairo_show_layout(cr, pLayout);
        }
        // Cairo requires a flush before the pixel data is read directly.
        cairo_surface_flush(pSurface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    g_object_unref(pLayout);
    cairo_destroy(cr);
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_BaseRepaint_Ref)->Unit(benchmark::kMicrosecond);

// --- After-hours summary and drawing -----------------------------------------------

constexpr int kTrades = 1000;
constexpr double kPhWidth = 600;
constexpr double kPhHeight = 300;

// 1,000 trades from 15:05:00, one every 1.5 s (to 15:29:58), volumes of
// every size.
std::vector<TickInfo> AfterHoursTrades() {
    std::vector<TickInfo> trades(kTrades);
    for (int i = 0; i < kTrades; ++i) {
        TickInfo& t = trades[static_cast<size_t>(i)];
        // Multiplying before dividing gives steps of 1 and 2 seconds in turn: 0, 1, 3, 4, 6. The
        // last trade (i = 999) falls 1498 seconds after the start. The times never go back, which
        // the reference relies on.
        t.second = 15 * 3600 + 5 * 60 + i * 3 / 2;
        t.nowPrice = 25.5F;
        // 37 and 200 share no factor, so the volumes pass through all of 1 to 200 before
        // repeating, five rounds in 1,000 trades: 1, 38, 75 and so on.
        t.nowVol = static_cast<uint32_t>(1 + (i * 37) % 200);
        t.inOutFlag = TickInfo::kInOutAfterHours;
        t.nphflag = 1;
    }
    return trades;
}

void BM_AfterHours_Ours(benchmark::State& state) {
    // Builds the shared scene before Core is used for the panel's arguments.
    zstbench::Scene();
    auto pPanel = tk::MakeRef<QimKcbPhZst>(tk::CRect(0, 0, kPhWidth, kPhHeight),
                                           zstbench::Core()->GetFxtColorData(), zstbench::Core());
    auto pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kPhWidth, kPhHeight));
    pWindow->SetContentView(pPanel.get());
    pPanel->SetFrame(tk::CRect(0, 0, kPhWidth, kPhHeight));
    pWindow->MakeKeyAndOrderFront();
    tk::CHeadlessWindowHost* pHost = tk::CHeadlessWindowHost::Of(pWindow.get());
    const std::vector<TickInfo> trades = AfterHoursTrades();
    pPanel->ShowPhzst(trades);
    // A trial run proves that the panel accepted the whole list before anything is timed. This
    // function has no guard object, so the window is closed by hand on both ways out.
    if (pHost == nullptr || pPanel->m_ntickcount != kTrades) {
        state.SkipWithError("the panel took no trades");
        pWindow->Close();
        return;
    }
    for (auto _ : state) {
        pPanel->ShowPhzst(trades);
        pHost->Render();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pHost->Surface()));
    }
    pWindow->Close();
}
BENCHMARK(BM_AfterHours_Ours)->Unit(benchmark::kMicrosecond);

void BM_AfterHours_Ref(benchmark::State& state) {
    const std::vector<TickInfo> trades = AfterHoursTrades();
    cairo_surface_t* pSurface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(kPhWidth), static_cast<int>(kPhHeight));
    cairo_t* cr = cairo_create(pSurface);
    // The margins come from the panel's own constants, which leaves the reference a plot of width
    // Q and height P with its corner at (L, T).
    const double L = QimKcbPhZst::m_fleftblank, T = QimKcbPhZst::m_titleheight;
    const double Q = kPhWidth - L - QimKcbPhZst::m_frightblank;
    const double P = kPhHeight - T - QimKcbPhZst::m_ftimeheight;
    for (auto _ : state) {
        std::array<int64_t, QimKcbPhZst::kSlots> slots{};
        int64_t nMax = 0;
        int nLast = 0;
        for (const TickInfo& t : trades) {
            // Minute within the hour: 15:05:00 is 54300, which leaves 300 and gives slot 5;
            // 15:29:58 gives slot 29. At 1.5 seconds a trade, each minute collects 40.
            const int64_t s = t.second % 3600 / 60;
            // Guards the array index. Stopping outright is enough because the trades are in time
            // order.
            if (s >= QimKcbPhZst::kSlots) break;
            slots[static_cast<size_t>(s)] += t.nowVol;
            // Sums only grow, so the largest running sum is also the largest final one and no
            // second pass is needed.
            nMax = std::max(nMax, slots[static_cast<size_t>(s)]);
            nLast = static_cast<int>(s);
        }
        // Shares the width among the slots from the first bar to the last minute traded. The floor
        // of 1 keeps the divisor positive when there are no trades or only early ones.
        const double M = Q / std::max(1, nLast + 1 - QimKcbPhZst::kFirstBarSlot);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 1, 0);
        for (int s = QimKcbPhZst::kFirstBarSlot; s < QimKcbPhZst::kKeptSlots; ++s) {
            const int64_t v = slots[static_cast<size_t>(s)];
            // Skips empty minutes; the test on nMax protects the division below.
            if (v <= 0 || nMax <= 0) continue;
            const double h = P * static_cast<double>(v) / static_cast<double>(nMax);
            // Heights scale to the busiest minute, which fills P. Since y grows downwards, a bar
            // starts at T + P - h. The 1-pixel inset and the width M - 2 leave 2 pixels between
            // neighbours.
            cairo_rectangle(cr, L + (s - QimKcbPhZst::kFirstBarSlot) * M + 1, T + P - h, M - 2, h);
        }
        // One fill paints the bars gathered so far and empties the path, so the next pass starts
        // without old rectangles.
        cairo_fill(cr);
        cairo_surface_flush(pSurface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_AfterHours_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
