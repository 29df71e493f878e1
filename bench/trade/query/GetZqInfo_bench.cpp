// The order form's question to the holdings below it (GetZqInfo): 5,000
// holdings rows and a code no row holds, so every row is read, against a
// direct linear scan of the same row vectors comparing the code cell and
// the holder cell.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/TextMeasurer.h"
#include "trade/query/ETradeUserInfoView.h"

namespace {

constexpr size_t kRows = 5000;
constexpr int32_t kCodeColumn = 0;
constexpr int32_t kHolderColumn = 2;
constexpr const char* kMissingCode = "999999";
constexpr const char* kHolder = "A000000001";

// Code, name, holder, quantity, then the colour.
const std::vector<QueryRow>& Rows() {
    static const std::vector<QueryRow> s_rows = [] {
        std::vector<QueryRow> rows;
        rows.reserve(kRows);
        for (size_t i = 0; i < kRows; ++i) {
            rows.push_back(QueryRow{std::to_string(600000 + i), "证券" + std::to_string(i),
                                    "A00000000" + std::to_string(i % 3),
                                    std::to_string(100 * (i % 50 + 1)), tk::CColor::Black()});
        }
        return rows;
    }();
    return s_rows;
}

void BM_GetZqInfo_Ours(benchmark::State& state) {
    static tk::CFakeTextMeasurer s_measurer;
    tk::SetTextMeasurer(&s_measurer);
    tk::TRef<ETradeUserInfoView> view = tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, 800, 400));
    view->WTtag2 = 146;
    view->showDataArray = Rows();
    view->m_zqdmindex = kCodeColumn;
    view->m_nptgddmindex = kHolderColumn;
    for (auto _ : state)
        benchmark::DoNotOptimize(view->GetZqInfo(kMissingCode, kHolder));
    tk::SetTextMeasurer(nullptr);
}
BENCHMARK(BM_GetZqInfo_Ours);

void BM_GetZqInfo_Ref(benchmark::State& state) {
    const std::vector<QueryRow>& rows = Rows();
    const std::string code = kMissingCode, holder = kHolder;
    for (auto _ : state) {
        int64_t nFound = -1;
        for (size_t i = 0; i < rows.size() && nFound < 0; ++i) {
            if (TradeCellText(rows[i][kCodeColumn]) == code &&
                TradeCellText(rows[i][kHolderColumn]) == holder)
                nFound = static_cast<int64_t>(i);
        }
        benchmark::DoNotOptimize(nFound);
    }
}
BENCHMARK(BM_GetZqInfo_Ref);

}  // namespace
