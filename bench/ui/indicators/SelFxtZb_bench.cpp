// The selection list's full reload on tab 0 for a candlestick sub-pane,
// against a direct loop over the engine's kinds that builds the same rows
// of name triples with their formula numbers: the list alone (common list,
// sections, rows, the entries of every row), and the same with the table's
// reload of the rows on show.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/support/QuoteScene.h"
#include "bench/ui/widgets/WidgetBenchWorld.h"
#include "formula/MainCalcInterface.h"
#include "platform/TextConv.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/indicators/EQimSelFxtZb.h"

namespace {

using CScene = benchsupport::TQuoteScene<widgetbench::CSkinHost>;
constexpr const char* kBreed = "BREED_SZSH";
constexpr const char* kCommon = "MACD,KDJ,RSI,NOSUCH,UB7";

// The scene with 20 user formulas for a sub-pane and the common list set.
CScene& Scene() {
    static CScene* s_pScene = [] {
        auto* p = new CScene;  // lives for the run: the hub keeps the host
        CMainCalcInterface* pEngine = p->pCore->GetTCalc();
        for (int i = 0; i < 20; ++i) {
            std::string text = "A:CLOSE;";
            tag_INDEXINFO record{};
            std::snprintf(record.acCode, sizeof(record.acCode), "UB%d", i);
            std::strcpy(record.acName, "bench");
            record.lpszDefTxt = text.data();
            pEngine->AddUserFormula(&record);
            FmlReleaseProgram(&record);
        }
        p->pCore->GetZbxxInfo()->SetFxtFtCyZb(kCommon, kBreed);
        return p;
    }();
    return *s_pScene;
}

struct Row {
    std::array<std::string, 3> names;
    std::array<int32_t, 3> numbers{-1, -1, -1};
    int n = 0;
};

// The panel's rows and the entries of every row, read as its cells take
// them; bShown also reloads the table, which remakes the row views and
// refills the cells of the rows on show (800 x 600).
void ReloadPanel(benchmark::State& state, bool bShown) {
    CScene& scene = Scene();
    auto panel = tk::MakeRef<EQimSelFxtZb>(tk::CRect(0, 0, 200, 200), -1, scene.pCore, nullptr,
                                           true, "ABGG");
    panel->setM_strbreedlb(kBreed);
    panel->SetFrame(tk::CRect(0, 0, 800, 600));
    panel->Reset(false, false);
    size_t nNames = 0;
    for (auto _ : state) {
        if (bShown)
            panel->Reset(false, false);
        else
            panel->ReloadList();
        const int nRows = panel->NumberOfRows(panel->m_table.get());
        for (int r = 0; r < nRows; ++r) {
            if (panel->GetSectionIndex(r) >= 0) {
                benchmark::DoNotOptimize(panel->GetSectionTitle(panel->GetSectionIndex(r)));
                continue;
            }
            const std::vector<QimZbEntry> row = panel->RowEntries(r);
            nNames += row.size();
            benchmark::DoNotOptimize(row.data());
        }
    }
    state.counters["names"] = static_cast<double>(nNames) / static_cast<double>(state.iterations());
}

void BM_ZbListReload_Ours(benchmark::State& state) {
    ReloadPanel(state, false);
}
BENCHMARK(BM_ZbListReload_Ours)->Unit(benchmark::kMicrosecond);

void BM_ZbListShown_Ours(benchmark::State& state) {
    ReloadPanel(state, true);
}
BENCHMARK(BM_ZbListShown_Ours)->Unit(benchmark::kMicrosecond);

void DirectRows(benchmark::State& state) {
    CScene& scene = Scene();
    CMainCalcInterface* pEngine = scene.pCore->GetTCalc();
    std::shared_ptr<ZbxxInfo> pZbxx = scene.pCore->GetZbxxInfo();
    size_t nNames = 0;
    for (auto _ : state) {
        std::vector<Row> rows;
        std::vector<std::string> common;
        const std::string list = pZbxx->GetFxtFtCyZb(kBreed).value_or("");
        for (size_t at = 0; at <= list.size();) {
            const size_t comma = std::min(list.find(',', at), list.size());
            common.push_back(list.substr(at, comma - at));
            at = comma + 1;
        }
        const std::unordered_set<std::string> seen(common.begin(), common.end());
        auto add = [&](std::string name, int32_t n, bool& bNew) {
            if (bNew || rows.back().n == 3) rows.emplace_back();
            bNew = false;
            Row& r = rows.back();
            r.names[static_cast<size_t>(r.n)] = std::move(name);
            r.numbers[static_cast<size_t>(r.n)] = n;
            ++r.n;
        };
        bool bNew = true;
        for (const std::string& name : common) {
            std::string gb;
            if (name.empty() || !platform::EncodeText(name, platform::TextEncoding::kGb18030, &gb))
                continue;
            if (const tag_INDEXINFO* f = pEngine->FindFormula(0, gb.c_str()))
                add(name, f->nIndexNo, bNew);
        }
        for (int nKind : {15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
            bNew = true;
            const int nCount = pEngine->GetKindCount(0, nKind);
            for (int i = 0; i < nCount; ++i) {
                const tag_INDEXINFO* f = pEngine->GetKindFormula(0, nKind, i);
                if (f == nullptr || f->nDrawMode == 1 || f->nDrawMode == 512) continue;
                std::string name;
                platform::DecodeText(std::string_view(f->acCode, strnlen(f->acCode, 14)),
                                     platform::TextEncoding::kGb18030, &name);
                if (seen.count(name) != 0) continue;
                add(std::move(name), f->nIndexNo, bNew);
            }
        }
        for (const Row& r : rows)
            nNames += static_cast<size_t>(r.n);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["names"] = static_cast<double>(nNames) / static_cast<double>(state.iterations());
}
void BM_ZbListReload_Ref(benchmark::State& state) {
    DirectRows(state);
}
BENCHMARK(BM_ZbListReload_Ref)->Unit(benchmark::kMicrosecond);

void BM_ZbListShown_Ref(benchmark::State& state) {
    DirectRows(state);
}
BENCHMARK(BM_ZbListShown_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
