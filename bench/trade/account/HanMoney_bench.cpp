// The capital numerals of 100,000 amounts (0.00 to 99,999,999.99, fixed
// seed) in money mode with renminbi units, against a direct loop that
// prints each amount with snprintf "%.2f" and walks the digits with the
// digit and unit tables written here (no zero runs across groups, no
// limits): the cost of the conversion's checks and rules over the plain
// table walk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "trade/account/HanMoney.h"

namespace {

constexpr size_t kAmounts = 100000;

const std::vector<double>& Amounts() {
    static const std::vector<double> s_amounts = [] {
        std::mt19937 rng(20240315);
        std::uniform_int_distribution<int64_t> cents(0, 9999999999);
        std::vector<double> v;
        v.reserve(kAmounts);
        for (size_t i = 0; i < kAmounts; ++i)
            v.push_back(static_cast<double>(cents(rng)) / 100.0);
        return v;
    }();
    return s_amounts;
}

void BM_HanMoney_Ours(benchmark::State& state) {
    const std::vector<double>& amounts = Amounts();
    const std::string format = "%.2f";
    for (auto _ : state) {
        size_t nBytes = 0;
        for (double f : amounts)
            nBytes += GetHanMoney(f, format, true, 0).size();
        benchmark::DoNotOptimize(nBytes);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAmounts));
}
BENCHMARK(BM_HanMoney_Ours)->Unit(benchmark::kMillisecond);

void BM_HanMoney_Ref(benchmark::State& state) {
    static const char* const kDigits[] = {"零", "壹", "贰", "叁", "肆",
                                          "伍", "陆", "柒", "捌", "玖"};
    static const char* const kUnits[] = {"", "拾", "佰", "仟"};
    static const char* const kGroups[] = {"", "万", "亿", "兆"};
    const std::vector<double>& amounts = Amounts();
    for (auto _ : state) {
        size_t nBytes = 0;
        for (double f : amounts) {
            char buf[64];
            const int n = std::snprintf(buf, sizeof buf, "%.2f", f);
            std::string out = "(";
            const int nInt = n - 3;
            for (int i = 0; i < nInt; ++i) {
                const int d = buf[i] - '0';
                const int k = nInt - 1 - i;
                if (d != 0) {
                    out += kDigits[d];
                    out += kUnits[k % 4];
                }
                if (k % 4 == 0) out += kGroups[k / 4];
            }
            out += "元";
            if (buf[n - 2] != '0') (out += kDigits[buf[n - 2] - '0']) += "角";
            if (buf[n - 1] != '0') (out += kDigits[buf[n - 1] - '0']) += "分";
            out += ")";
            nBytes += out.size();
        }
        benchmark::DoNotOptimize(nBytes);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAmounts));
}
BENCHMARK(BM_HanMoney_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
