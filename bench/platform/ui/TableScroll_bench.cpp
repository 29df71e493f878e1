// Scrolling a 10,000-row quote table by one page per frame: through a
// window, a scroll view and a table view with row views and label cells
// under a header with a sort indicator image and a two-colour title,
// painted by the headless backend (ours), against painting the same
// header and visible rows with cairo and Pango directly (the reference). A third case
// measures frames per second under the GTK backend when a display is there
// (run it under xvfb-run); it has no reference.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/platform/ui/GtkBench.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/cairo/PangoSupport.h"
#include "platform/ui/cairo/PangoTextMeasurer.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/TableView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "platform/ui/gtk/GtkWindowHost.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 6;
constexpr double kWidth = 800, kHeight = 600;
constexpr double kRowHeight = 20;
constexpr double kColumnWidth = 120;
constexpr double kFontSize = 13;
constexpr double kHeaderHeight = 23;
constexpr int kSortColumn = 2;
const tk::CColor kBack = tk::CColor::White(1);
const tk::CColor kRowColor = tk::CColor::Rgb(0.96, 0.97, 1.0);
const tk::CColor kTextColor = tk::CColor::Black();
const tk::CColor kArrowColor = tk::CColor::Rgb(0.9, 0.1, 0.1);

// The sort arrow: 9 × 8 opaque red pixels.
tk::TRef<tk::CImage> SortImage() {
    tk::TRef<tk::CImage> p = tk::MakeRef<tk::CImage>(9, 8);
    std::fill(p->Pixels(), p->Pixels() + 9 * 8, 0xFFE61A1A);
    return p;
}

std::string ColumnTitle(int c) {
    return "列" + std::to_string(c) + (c == kSortColumn ? "↓" : "");
}

// The cell texts, made once: codes, names and prices as a quote list shows.
const std::vector<std::string>& Cells() {
    static const std::vector<std::string> s_cells = [] {
        std::vector<std::string> v;
        v.reserve(size_t(kRows) * kColumns);
        char buf[64];
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                if (c == 0)
                    std::snprintf(buf, sizeof buf, "%06d", 600000 + r);
                else if (c == 1)
                    std::snprintf(buf, sizeof buf, "股票%d", r);
                else
                    std::snprintf(buf, sizeof buf, "%.2f", 10 + (r * 7 + c * 13) % 1000 / 100.0);
                v.push_back(buf);
            }
        return v;
    }();
    return s_cells;
}

class Source : public tk::ITableViewDataSource, public tk::ITableViewDelegate {
public:
    int NumberOfRows(tk::CTableView*) override { return kRows; }
    std::string ObjectValue(tk::CTableView* t, tk::CTableColumn* c, int r) override {
        return Cells()[size_t(r) * kColumns + size_t(t->ColumnWithIdentifier(c->Identifier()))];
    }
    tk::TRef<tk::CTableRowView> RowViewForRow(tk::CTableView*, int) override {
        tk::TRef<tk::CTableRowView> p = tk::MakeRef<tk::CTableRowView>();
        p->SetBackgroundColor(kRowColor);
        return p;
    }
};

// The window of the table, under whichever backend is installed.
struct Table {
    tk::TRef<tk::CWindow> window;
    tk::TRef<tk::CScrollView> scroll;
    tk::TRef<tk::CTableView> table;
    tk::TRef<tk::CImage> image;
    Source source;

    Table() {
        window = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kWidth, kHeight), tk::kStyleTitled);
        window->SetBackgroundColor(kBack);
        scroll = tk::MakeRef<tk::CScrollView>(tk::CRect(0, 0, kWidth, kHeight));
        window->ContentView()->AddSubview(scroll);
        table = tk::MakeRef<tk::CTableView>();
        table->SetRowHeight(kRowHeight);
        for (int c = 0; c < kColumns; ++c) {
            auto column = tk::MakeRef<tk::CTableColumn>(std::to_string(c), kColumnWidth);
            column->SetTitle(ColumnTitle(c));
            table->AddTableColumn(column);
        }
        // The sorted column: its title with the arrow in another colour,
        // and the indicator image.
        tk::CTableColumn* sorted = table->TableColumns()[kSortColumn].get();
        tk::CStyledText title(ColumnTitle(kSortColumn), sorted->HeaderStyle().font, kTextColor);
        title.SetColor(title.LastCharacterStart(), std::string::npos, kArrowColor);
        sorted->SetHeaderStyledTitle(title);
        image = SortImage();
        table->SetIndicatorImage(image, sorted);
        scroll->SetDocumentView(table);
        table->SetDataSource(&source);
        table->SetDelegate(&source);
        table->SelectRowIndexes(tk::CIndexSet(5), false);
    }
    // Scrolls down a page, back to the top after the last.
    void NextPage() {
        tk::CRect v = scroll->DocumentVisibleRect();
        double y = v.MaxY() >= table->Frame().Height() ? 0 : v.MinY() + v.Height();
        scroll->ContentView()->ScrollToPoint({0, y});
    }
};

void BM_TableScroll_Ours(benchmark::State& state) {
    Cells();
    tk::CHeadlessBackend backend;
    tk::SetBackend(&backend);
    {
        Table t;
        tk::CHeadlessWindowHost* host = tk::CHeadlessWindowHost::Of(t.window);
        host->Render();
        for (auto _ : state) {
            t.NextPage();
            host->Render();
            benchmark::DoNotOptimize(cairo_image_surface_get_data(host->Surface()));
        }
        t.window->Close();
    }
    tk::SetBackend(nullptr);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// --- the reference: the visible rows painted with cairo and Pango directly ---

// The line height the toolkit lays cells out with (Pango's, which the
// reference runs without a backend installed).
double LineHeight() {
    static const double s_fLine =
        tk::CPangoTextMeasurer().Metrics(tk::SystemFont(kFontSize)).lineHeight;
    return s_fLine;
}

// The header, as the table's is: a grey band, the titles, the sorted
// column's in two colours and its image at the right end.
void PaintHeader(cairo_t* cr, PangoLayout* layout, const tk::CImage& image) {
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_rectangle(cr, 0, 0, kWidth, kHeaderHeight);
    cairo_fill(cr);
    double fLine = LineHeight();
    for (int c = 0; c < kColumns; ++c) {
        double x = c * kColumnWidth;
        std::string s = ColumnTitle(c);
        PangoAttrList* attrs = pango_attr_list_new();
        if (c == kSortColumn) {
            PangoAttribute* a = pango_attr_foreground_new(guint16(kArrowColor.r * 65535),
                                                          guint16(kArrowColor.g * 65535),
                                                          guint16(kArrowColor.b * 65535));
            a->start_index = guint(s.size() - 3);
            a->end_index = guint(s.size());
            pango_attr_list_insert(attrs, a);
            cairo_surface_t* img = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.Pixels())),
                CAIRO_FORMAT_ARGB32, image.PixelWidth(), image.PixelHeight(), image.Stride());
            cairo_set_source_surface(cr, img, x + kColumnWidth - 4 - 9, kHeaderHeight / 2 - 4);
            cairo_paint(cr);
            cairo_surface_destroy(img);
        }
        cairo_save(cr);
        cairo_rectangle(cr, x + 4, 0, kColumnWidth - 8, kHeaderHeight);
        cairo_clip(cr);
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
        pango_layout_set_text(layout, s.data(), int(s.size()));
        cairo_set_source_rgb(cr, kTextColor.r, kTextColor.g, kTextColor.b);
        cairo_move_to(cr, x + 4, (kHeaderHeight - fLine) / 2);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
    }
    pango_layout_set_attributes(layout, nullptr);
}

void PaintPage(cairo_t* cr, PangoLayout* layout, int nFirst) {
    cairo_set_source_rgb(cr, kBack.r, kBack.g, kBack.b);
    cairo_rectangle(cr, 0, kHeaderHeight, kWidth, kHeight - kHeaderHeight);
    cairo_fill(cr);
    int nShown = int((kHeight - kHeaderHeight) / kRowHeight);
    double fLine = LineHeight();
    cairo_save(cr);
    cairo_rectangle(cr, 0, kHeaderHeight, kWidth, kHeight - kHeaderHeight);
    cairo_clip(cr);
    for (int i = 0; i <= nShown && nFirst + i < kRows; ++i) {
        int r = nFirst + i;
        double y = kHeaderHeight + i * kRowHeight;
        const tk::CColor& c = r == 5 ? tk::CColor::White(0.86) : kRowColor;
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_rectangle(cr, 0, y, kWidth, kRowHeight);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, kTextColor.r, kTextColor.g, kTextColor.b);
        for (int col = 0; col < kColumns; ++col) {
            const std::string& s = Cells()[size_t(r) * kColumns + size_t(col)];
            double x = col * kColumnWidth + 1;
            cairo_save(cr);
            cairo_rectangle(cr, x, y, kColumnWidth - 2, kRowHeight);
            cairo_clip(cr);
            pango_layout_set_text(layout, s.data(), int(s.size()));
            cairo_move_to(cr, x, y + (kRowHeight - fLine) / 2);
            pango_cairo_show_layout(cr, layout);
            cairo_restore(cr);
        }
    }
    cairo_restore(cr);
}

void BM_TableScroll_Ref(benchmark::State& state) {
    Cells();
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth), int(kHeight));
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    tk::ApplyTextOptions(pango_layout_get_context(layout));
    pango_layout_set_font_description(layout, tk::PangoFontFor(tk::SystemFont(kFontSize)));
    tk::TRef<tk::CImage> image = SortImage();
    PaintHeader(cr, layout, *image);  // the header stays while the rows scroll
    int nPage = int((kHeight - kHeaderHeight) / kRowHeight), nFirst = 0;
    for (auto _ : state) {
        nFirst = nFirst + nPage >= kRows ? 0 : nFirst + nPage;
        PaintPage(cr, layout, nFirst);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// --- frames per second on a display (GTK; Xvfb in practice) ---

void BM_TableScrollGtkFrames_Ours(benchmark::State& state) {
    tk::CGtkBackend* pGtk = OpenGtkForBench(state);
    if (!pGtk) return;
    Cells();
    Table t;
    t.window->MakeKeyAndOrderFront();
    auto* host = tk::CGtkWindowHost::Of(t.window);
    tk::CRunLoop& loop = tk::CRunLoop::Main();
    loop.RunUntil([&] { return host->DrawCount() > 0; }, loop.Now() + 10);
    for (auto _ : state) {
        int n = host->DrawCount();
        t.NextPage();
        loop.RunUntil([&] { return host->DrawCount() > n; }, loop.Now() + 10);
    }
    t.window->Close();
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_TableScroll_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableScroll_Ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableScrollGtkFrames_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
