// The holder for selling and the sellable quantity over a parsed holdings
// answer of 2,000 rows, against a direct loop over the same parsed rows
// comparing the same fields.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/trade/order/OrderBenchWorld.h"
#include "tests/ui/util/IXFixtures.h"
#include "trade/core/ParseRecv.h"
#include "trade/order/ETradeWTView.h"

namespace {

// Times two lookups over one parsed holdings table: which holder can sell a code, and how much the
// asked holder can sell. A shared fixture parses the generated answer once and prepares 64 pairs
// of code and holder. One benchmark puts each pair to the form, the other scans the rows itself.
// Both add the length of the holder text and the quantity into one sum, so neither result can be
// dropped as unused.
constexpr int kRows = 2000;
constexpr int kQueries = 64;

struct Holdings {
    Holdings() {
        TheOrderBenchWorld();
        AnswerPlan plan;
        for (WORD w : {140, 123, 121, 173, 201})
            plan.fields.push_back({w, nullptr, "f"});
        // 500 codes under four holders each; every fifth row frozen whole.
        for (int i = 0; i < kRows; ++i) {
            const std::string code = std::to_string(600000 + i / 4);
            const std::string holder = "H" + std::to_string(i % 4);
            const std::string sellable = i % 5 == 0 ? "－" : std::to_string(100 * (i % 7));
            // The values follow the order of the field ids above: code under 140, holder under
            // 123, the two fixed texts under 121 and 173, sellable under 201. Reordering one list
            // alone would put values in the wrong columns.
            plan.rows.push_back({code, holder, "F1", "S1", sellable});
        }
        std::optional<platform::CValue> answer = MobixAnswer(plan);
        if (!answer || parsed.parseit(*answer) != 0 || parsed.nrownum != kRows) std::abort();
        for (int q = 0; q < kQueries; ++q) {
            // 997 shares no factor with 2,000, so the queries land on 64 different rows. Query 1
            // takes row 997, which gives code 600249, but asks for holder H3 while that row
            // belongs to H1.
            const int nRow = (q * 997) % kRows;
            codes.push_back(std::to_string(600000 + nRow / 4));
            holders.push_back("H" + std::to_string((q * 3) % 4));
        }
        form = tk::MakeRef<ETradeWTView>(tk::CRect(0, 0, 400, 400), nullptr, 1, 1, 0,
                                         "ComboJY_Sell2", 0);
    }
    ParseRecv parsed;
    std::vector<std::string> codes, holders;
    tk::TRef<ETradeWTView> form;
};

Holdings& TheHoldings() {
    static Holdings* s_p = new Holdings;  // lives for the run
    return *s_p;
}

void BM_Holdings_Ours(benchmark::State& state) {
    Holdings& h = TheHoldings();
    for (auto _ : state) {
        int64_t nSum = 0;
        for (int q = 0; q < kQueries; ++q) {
            nSum +=
                static_cast<int64_t>(h.form->GetGfGddm(h.parsed, h.codes[q], h.holders[q]).size());
            nSum += h.form->GetKmsl(h.parsed, h.codes[q], h.holders[q], "S1", "F1");
        }
        benchmark::DoNotOptimize(nSum);
    }
}
BENCHMARK(BM_Holdings_Ours);

void BM_Holdings_Ref(benchmark::State& state) {
    Holdings& h = TheHoldings();
    auto col = [&](const char* psz) { return h.parsed.coldict->at(psz)->index; };
    // Column positions are resolved before the timed loop, so the scan pays for no dictionary
    // lookup.
    const int32_t nCode = col("140"), nHolder = col("123"), nFund = col("121"), nSeat = col("173"),
                  nSellable = col("201");
    const auto& rows = *h.parsed.sData;
    for (auto _ : state) {
        int64_t nSum = 0;
        for (int q = 0; q < kQueries; ++q) {
            const std::string &code = h.codes[q], &holder = h.holders[q];
            std::string first, found;
            for (const auto& row : rows) {
                if (row[nCode] != code) continue;
                const std::string& s = row[nSellable];
                if (s.empty() || s == "－" || std::strtoll(s.c_str(), nullptr, 10) <= 0) continue;
                if (row[nHolder] == holder) {
                    found = row[nHolder];
                    break;
                }
                // Fallback for when the wanted holder has nothing to sell. Query 0 asks for H0 at
                // 600000, whose row is frozen, so H1 with 100 is taken.
                if (first.empty()) first = row[nHolder];
            }
            nSum += static_cast<int64_t>((found.empty() ? first : found).size());
            for (const auto& row : rows) {
                if (row[nCode] != code || row[nHolder] != holder) continue;
                if (row[nFund] != "F1" || row[nSeat] != "S1") continue;
                const std::string& s = row[nSellable];
                nSum += s.empty() || s == "－" ? 0 : std::strtoll(s.c_str(), nullptr, 10);
                // Only the first row matching all four fields counts, even when its quantity is 0.
                break;
            }
        }
        benchmark::DoNotOptimize(nSum);
    }
}
BENCHMARK(BM_Holdings_Ref);

}  // namespace
