// The chip distribution over 3,000 day bars on a 2,000-cell price range
// through a calculation object, as a chart runs it: COST(85), WINNER(C)
// and LWINNER(5,C). Each against the memory-bound floor of the same grid
// work done with BLAS: per bar the decay of the cells holding chips
// (sscal), the triangle added over the bar's range (saxpy of a ramp) and
// the total of the cells (sasum); LWINNER's floor rebuilds the five-bar
// window for every bar the same way.
#include <benchmark/benchmark.h>
#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "formula/FormulaGroups.h"
#include "formula/FormulaTypes.h"
#include "formula/HostData.h"
#include "formula/IndexCalc.h"

namespace {

constexpr int kBars = 3000;
constexpr float kCapital = 2e6f;
// Bar 0 spans 10.00 to 30.01: cells 10.01 to 30.00, 2,000 of them.
constexpr int kLowCents = 1000;
constexpr int kHighCents = 3001;
constexpr int kWindow = 5;

std::vector<HostBarRecord> MakeBars() {
    std::mt19937 rng(5);
    auto uniform = [&rng](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    std::vector<HostBarRecord> bars(kBars);
    int nClose = 2000;
    for (int i = 0; i < kBars; ++i) {
        nClose = std::clamp(nClose + uniform(-30, 30), kLowCents + 40, kHighCents - 41);
        HostBarRecord& bar = bars[i];
        bar.nDate = 20000101 + (i / 336) * 10000 + (i / 28 % 12) * 100 + i % 28;
        bar.fClose = static_cast<float>(nClose / 100.0);
        bar.fHigh = static_cast<float>((nClose + uniform(0, 40)) / 100.0);
        bar.fLow = static_cast<float>((nClose - uniform(0, 40)) / 100.0);
        bar.fOpen = bar.fClose;
        bar.fVolume = static_cast<float>(uniform(1000, 100000));
    }
    bars[0].fLow = kLowCents / 100.0f;
    bars[0].fHigh = kHighCents / 100.0f;
    return bars;
}

const std::vector<HostBarRecord>& Bars() {
    static std::vector<HostBarRecord> s_bars = MakeBars();
    return s_bars;
}

// The host: the same circulating capital at every date.
int32_t Host(const char*, int16_t, int16_t nKind, void* pBuffer, int32_t nCount, uint64_t, uint64_t,
             uint8_t, uintptr_t nExtra) {
    if (nKind != kFmlHostCapital || pBuffer == nullptr || nExtra == 0) return 0;
    auto* pf = static_cast<float*>(pBuffer);
    for (int32_t i = 0; i < nCount; ++i) {
        pf[2 * i] = 2 * kCapital;
        pf[2 * i + 1] = kCapital;
    }
    return nCount;
}

void RunOurs(benchmark::State& state, const char* pszText) {
    tag_INDEXINFO record = {};
    std::strcpy(record.acCode, "CHIP");
    record.lpszDefTxt = const_cast<char*>(pszText);
    tag_INDEXINFO* apGroup[1] = {&record};
    FmlSetFormulaGroup(0, apGroup, 1);
    FmlSetDataCallback(&Host);
    auto pCalc = std::make_unique<CIndexCalc>(1);
    const std::vector<HostBarRecord>& bars = Bars();
    pCalc->SetData("600000", 1, 4, bars.data(), kBars, 0);
    float* pfOut = pCalc->AllocResult(kBars);
    float* apOut[kFmlMaxLines] = {pfOut};
    for (auto _ : state) {
        int nResult = pCalc->CalcByIndex(0, 0, apOut, 0);
        benchmark::DoNotOptimize(nResult);
        benchmark::DoNotOptimize(pfOut[kBars - 1]);
    }
    if (!FmlIsValid(pfOut[kBars - 1])) state.SkipWithError("no value at the last bar");
    pCalc->FreeResult(pfOut);
    FmlSetDataCallback(nullptr);
    FmlSetFormulaGroup(0, nullptr, 0);
}

// The floor: the grid work of the bars' chips with BLAS.
struct Floor {
    std::vector<float> cells = std::vector<float>(kHighCents - kLowCents - 1, 0.0f);
    std::vector<float> ramp = std::vector<float>(cells.size(), 0.0f);
    int lo = static_cast<int>(cells.size());
    int hi = -1;

    Floor() {
        for (size_t c = 0; c < ramp.size(); ++c)
            ramp[c] = static_cast<float>(c);
    }
    void Clear() {
        if (hi >= lo) std::memset(cells.data() + lo, 0, sizeof(float) * (hi - lo + 1));
        lo = static_cast<int>(cells.size());
        hi = -1;
    }
    int Cell(float fPrice) const {
        int c = static_cast<int>(fPrice * 100.0f) - (kLowCents + 1);
        return std::clamp(c, 0, static_cast<int>(cells.size()) - 1);
    }
    float Add(const HostBarRecord& bar) {
        if (hi >= lo) cblas_sscal(hi - lo + 1, 1.0f - bar.fVolume / kCapital, cells.data() + lo, 1);
        int l = Cell(bar.fLow), h = Cell(bar.fHigh);
        lo = std::min(lo, l);
        hi = std::max(hi, h);
        cblas_saxpy(h - l + 1, bar.fVolume / static_cast<float>((h - l + 1) * (h - l + 1)),
                    ramp.data(), 1, cells.data() + l, 1);
        return cblas_sasum(hi - lo + 1, cells.data() + lo, 1);
    }
};

void BM_ChipCost_Ours(benchmark::State& state) {
    RunOurs(state, "X:COST(85);");
}
void BM_ChipWinner_Ours(benchmark::State& state) {
    RunOurs(state, "X:WINNER(C);");
}
void BM_ChipLWinner_Ours(benchmark::State& state) {
    RunOurs(state, "X:LWINNER(5,C);");
}

void Whole(benchmark::State& state) {
    const std::vector<HostBarRecord>& bars = Bars();
    for (auto _ : state) {
        Floor floor;
        float fSum = 0;
        // The work limit drops the first 500 bars.
        for (int i = 500; i < kBars; ++i)
            fSum += floor.Add(bars[i]);
        benchmark::DoNotOptimize(fSum);
    }
}
void BM_ChipCost_RefBlas(benchmark::State& state) {
    Whole(state);
}
void BM_ChipWinner_RefBlas(benchmark::State& state) {
    Whole(state);
}
void BM_ChipLWinner_RefBlas(benchmark::State& state) {
    const std::vector<HostBarRecord>& bars = Bars();
    Floor floor;
    for (auto _ : state) {
        float fSum = 0;
        for (int i = 500; i < kBars; ++i) {
            floor.Clear();
            for (int b = i - kWindow + 1; b <= i; ++b)
                fSum += floor.Add(bars[b]);
        }
        benchmark::DoNotOptimize(fSum);
    }
}

BENCHMARK(BM_ChipCost_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChipCost_RefBlas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChipWinner_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChipWinner_RefBlas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChipLWinner_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChipLWinner_RefBlas)->Unit(benchmark::kMillisecond);

}  // namespace
