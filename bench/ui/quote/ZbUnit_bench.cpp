// The indicator output records against a plain float array: the pane
// scaling scans (GetMaxValue/GetMinValue over six lines of kinds 0, 1, 2
// and 5, at 100,000 bars) against a direct loop over the same values with
// FmlIsValid, and the filling of the units against writing the array.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "formula/FormulaTypes.h"
#include "ui/quote/ZbUnit.h"

namespace {

constexpr size_t kBars = 100000;
constexpr int kLines = 6;
// The values the scans look at per bar: a line value, a candle's high and
// low, a stick's two ends, a band's four values and two more line values.
constexpr size_t kValuesPerBar = 10;

struct BarValues {
    float v1, high, open, low, close, up, dn, b1, b2, b3, b4, v5, v6;
};

const std::vector<BarValues>& Values() {
    static const std::vector<BarValues> s_values = [] {
        std::mt19937 rng(52);
        std::uniform_real_distribution<float> price(5.0f, 50.0f);
        std::uniform_int_distribution<int> pick(0, 19);
        // About one value in twenty is missing, as the formulas' warm-up bars give.
        auto maybe = [&](float f) { return pick(rng) == 0 ? FmlInvalidValue() : f; };
        std::vector<BarValues> values(kBars);
        for (BarValues& b : values) {
            b = {maybe(price(rng)), price(rng),         price(rng), price(rng), price(rng),
                 maybe(price(rng)), maybe(-price(rng)), price(rng), price(rng), maybe(price(rng)),
                 price(rng),        maybe(price(rng)),  price(rng)};
        }
        return values;
    }();
    return s_values;
}

void Fill(zb_Unit& unit, const BarValues& b) {
    unit.SetFloatValue(1, b.v1);
    unit.SetKValue(2, b.high, b.open, b.low, b.close);
    unit.SetStickValue(3, b.up, b.dn, 1.0f, 0, 2.0f);
    unit.SetBandValue(4, b.b1, 0xFF0000u, b.b2, 0x00FF00u, b.b3, b.b4);
    unit.SetFloatValue(5, b.v5);
    unit.SetFloatValue(6, b.v6);
}

std::vector<zb_Unit> Units() {
    std::vector<zb_Unit> units(kBars);
    for (size_t i = 0; i < kBars; ++i)
        Fill(units[i], Values()[i]);
    return units;
}

// Per bar the values for the maximum (the candle's high) and for the
// minimum (its low), each kValuesPerBar floats.
void FlatFill(std::vector<float>& maxValues, std::vector<float>& minValues) {
    maxValues.resize(kBars * kValuesPerBar);
    minValues.resize(kBars * kValuesPerBar);
    float* pMax = maxValues.data();
    float* pMin = minValues.data();
    for (const BarValues& b : Values()) {
        const float common[] = {b.v1, b.up, b.dn, b.b1, b.b2, b.b3, b.b4, b.v5, b.v6};
        *pMax++ = b.high;
        *pMin++ = b.low;
        for (float f : common) {
            *pMax++ = f;
            *pMin++ = f;
        }
    }
}

void BM_ZbScan_Ours(benchmark::State& state) {
    std::vector<zb_Unit> units = Units();
    for (auto _ : state) {
        float fHigh = 0, fLow = 0;
        for (const zb_Unit& unit : units) {
            float fMax = unit.GetMaxValue(kLines);
            float fMin = unit.GetMinValue(kLines);
            if (FmlIsValid(fMax) && fMax > fHigh) fHigh = fMax;
            if (FmlIsValid(fMin) && fMin < fLow) fLow = fMin;
        }
        benchmark::DoNotOptimize(fHigh);
        benchmark::DoNotOptimize(fLow);
    }
}
BENCHMARK(BM_ZbScan_Ours)->Unit(benchmark::kMillisecond);

void BM_ZbScan_Ref(benchmark::State& state) {
    std::vector<float> maxValues, minValues;
    FlatFill(maxValues, minValues);
    for (auto _ : state) {
        float fHigh = 0, fLow = 0;
        for (size_t bar = 0; bar < kBars; ++bar) {
            const float* pMax = &maxValues[bar * kValuesPerBar];
            const float* pMin = &minValues[bar * kValuesPerBar];
            float fMax = FmlInvalidValue(), fMin = FmlInvalidValue();
            bool bMax = false, bMin = false;
            for (size_t i = 0; i < kValuesPerBar; ++i) {
                if (FmlIsValid(pMax[i]) && (!bMax || pMax[i] > fMax)) {
                    fMax = pMax[i];
                    bMax = true;
                }
            }
            for (size_t i = 0; i < kValuesPerBar; ++i) {
                if (FmlIsValid(pMin[i]) && (!bMin || pMin[i] < fMin)) {
                    fMin = pMin[i];
                    bMin = true;
                }
            }
            if (bMax && fMax > fHigh) fHigh = fMax;
            if (bMin && fMin < fLow) fLow = fMin;
        }
        benchmark::DoNotOptimize(fHigh);
        benchmark::DoNotOptimize(fLow);
    }
}
BENCHMARK(BM_ZbScan_Ref)->Unit(benchmark::kMillisecond);

void BM_ZbFill_Ours(benchmark::State& state) {
    Values();
    for (auto _ : state) {
        std::vector<zb_Unit> units = Units();
        benchmark::DoNotOptimize(units.data());
    }
}
BENCHMARK(BM_ZbFill_Ours)->Unit(benchmark::kMillisecond);

void BM_ZbFill_Ref(benchmark::State& state) {
    Values();
    for (auto _ : state) {
        std::vector<float> maxValues, minValues;
        FlatFill(maxValues, minValues);
        benchmark::DoNotOptimize(maxValues.data());
        benchmark::DoNotOptimize(minValues.data());
    }
}
BENCHMARK(BM_ZbFill_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
