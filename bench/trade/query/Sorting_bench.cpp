// Sorting: the query view's SortDataArray of 5,000 holdings rows, on the
// market-value column (amounts with two places) and on the name column
// (texts), against std::stable_sort of the same rows with a comparator
// that parses the two cells with strtod on every comparison. Both sides
// start from a copy of the received rows each time. On the name column the
// strtod anchor finds every cell equal (no name is a number), so a second
// anchor orders the same rows by their texts, the work a text column needs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/TextMeasurer.h"
#include "trade/query/ETradeUserInfoView.h"

namespace {

constexpr size_t kRows = 5000;
constexpr int32_t kNameColumn = 1;
constexpr int32_t kValueColumn = 4;

// Code, name, quantity, cost, market value, profit, then the colour.
const std::vector<QueryRow>& Rows() {
    static const std::vector<QueryRow> s_rows = [] {
        std::mt19937 rng(20240315);
        std::uniform_int_distribution<int64_t> cents(0, 2000000000);
        const char* const kNames[] = {"浦发银行", "平安银行", "万科Ａ",   "招商银行", "贵州茅台",
                                      "中国平安", "五粮液",   "格力电器", "美的集团", "宁德时代"};
        std::vector<QueryRow> rows;
        rows.reserve(kRows);
        for (size_t i = 0; i < kRows; ++i) {
            auto money = [&] {
                const int64_t c = cents(rng);
                std::string s = std::to_string(c / 100) + ".";
                s += static_cast<char>('0' + c / 10 % 10);
                s += static_cast<char>('0' + c % 10);
                return s;
            };
            rows.push_back(QueryRow{std::to_string(600000 + i),
                                    std::string(kNames[rng() % 10]) + std::to_string(rng() % 100),
                                    std::to_string(rng() % 100000), money(), money(), money(),
                                    tk::CColor::Black()});
        }
        return rows;
    }();
    return s_rows;
}

void OursSort(benchmark::State& state, int32_t nColumn) {
    static tk::CFakeTextMeasurer s_measurer;
    tk::SetTextMeasurer(&s_measurer);
    tk::TRef<ETradeUserInfoView> view = tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, 800, 400));
    view->WTtag2 = 146;
    view->rawDataArray = Rows();
    view->m_nsortcol = nColumn;
    view->m_nsorttype = static_cast<int32_t>(EQuerySortType::kDescending);
    for (auto _ : state) {
        view->SortDataArray();
        benchmark::DoNotOptimize(view->showDataArray.data());
    }
    tk::SetTextMeasurer(nullptr);
}

void RefSort(benchmark::State& state, int32_t nColumn) {
    const auto n = static_cast<size_t>(nColumn);
    for (auto _ : state) {
        std::vector<QueryRow> rows = Rows();
        std::stable_sort(rows.begin(), rows.end(), [n](const QueryRow& a, const QueryRow& b) {
            return std::strtod(std::get<std::string>(a[n]).c_str(), nullptr) >
                   std::strtod(std::get<std::string>(b[n]).c_str(), nullptr);
        });
        benchmark::DoNotOptimize(rows.data());
    }
}

void RefSortText(benchmark::State& state, int32_t nColumn) {
    const auto n = static_cast<size_t>(nColumn);
    for (auto _ : state) {
        std::vector<QueryRow> rows = Rows();
        std::stable_sort(rows.begin(), rows.end(), [n](const QueryRow& a, const QueryRow& b) {
            return std::get<std::string>(a[n]) > std::get<std::string>(b[n]);
        });
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_SortNumeric_Ours(benchmark::State& state) {
    OursSort(state, kValueColumn);
}
void BM_SortNumeric_Ref(benchmark::State& state) {
    RefSort(state, kValueColumn);
}
void BM_SortText_Ours(benchmark::State& state) {
    OursSort(state, kNameColumn);
}
void BM_SortText_Ref(benchmark::State& state) {
    RefSort(state, kNameColumn);
}
void BM_SortText_RefTexts(benchmark::State& state) {
    RefSortText(state, kNameColumn);
}

}  // namespace

BENCHMARK(BM_SortNumeric_Ours);
BENCHMARK(BM_SortNumeric_Ref);
BENCHMARK(BM_SortText_Ours);
BENCHMARK(BM_SortText_Ref);
BENCHMARK(BM_SortText_RefTexts);
