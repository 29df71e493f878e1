// Market-rule look-up: GetScStructInfo over the shipped rules for every
// code of a 5,000-security generated market, against a direct loop over a
// vector of (market, prefix) pairs with std::string_view::starts_with,
// keeping the longest prefix as the core does.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/trade/core/CoreBenchWorld.h"
#include "tests/peers/common/MarketGenerator.h"

namespace {

// Both benchmarks walk the same list of generated securities and count the codes for which a rule
// is found, so their times per item can be compared. Market() builds the list on its first call
// and hands out the same vector afterwards, and the rules come from the core in
// corebench::TheWorld(). List and rules are fetched before the timed loops, which keeps generation
// and file loading out of the times.
const std::vector<peer::MarketSecurity>& Market() {
    static const std::vector<peer::MarketSecurity> s_market = [] {
        peer::MarketDraws draws(20261217);
        return peer::GenerateMarket(draws, 5000);
    }();
    return s_market;
}

void BM_Rules_Ours(benchmark::State& state) {
    const QimJyCoreV2& core = *corebench::TheWorld().core;
    const std::vector<peer::MarketSecurity>& market = Market();
    for (auto _ : state) {
        size_t nFound = 0;
        for (const peer::MarketSecurity& s : market)
            nFound += core.GetScStructInfo(s.code.c_str(), s.nMarket) ? 1 : 0;
        benchmark::DoNotOptimize(nFound);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(market.size()));
}
BENCHMARK(BM_Rules_Ours);

void BM_Rules_Ref(benchmark::State& state) {
    std::vector<std::pair<int32_t, std::string>> rules;
    // A rule without a zqdm gets an empty prefix, which the loop below passes over because
    // starts_with would accept it for every code.
    for (const ScStrucInfoPtr& rule : corebench::TheWorld().core->scinfos())
        rules.emplace_back(rule->setcode, rule->zqdm.value_or(""));
    const std::vector<peer::MarketSecurity>& market = Market();
    for (auto _ : state) {
        size_t nFound = 0;
        for (const peer::MarketSecurity& s : market) {
            const std::string_view code = s.code;
            int nBest = -1;
            size_t nBestLength = 0;
            for (size_t i = 0; i < rules.size(); ++i) {
                const auto& [nMarket, prefix] = rules[i];
                if (nMarket != s.nMarket || prefix.empty() || !code.starts_with(prefix)) continue;
                // The comparison is strict, so of two equally long matches the earlier rule stays.
                // With prefixes 6 and 600 in one market, code 600000 ends on 600 in either order.
                if (prefix.size() > nBestLength) {
                    nBest = static_cast<int>(i);
                    nBestLength = prefix.size();
                }
            }
            nFound += nBest >= 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(nFound);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(market.size()));
}
BENCHMARK(BM_Rules_Ref);

}  // namespace
