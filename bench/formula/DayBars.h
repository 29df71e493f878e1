// The day bars of the formula benchmarks: a walk of prices on the cent grid
// around 50, with highs, lows and opens on the grid about the close, and
// whole volumes; a million of them, made once. Also the same walk off the
// grid.
#pragma once

#include <random>
#include <vector>

#include "formula/IndexCalc.h"

namespace benchbars {

constexpr int kBars = 1000000;
constexpr float kAdjustment = 0.9876543f;

inline const std::vector<HostBarRecord>& HostBars() {
    static const std::vector<HostBarRecord> s_bars = [] {
        std::mt19937 rng(29);
        auto uniform = [&rng](int a, int b) {
            return std::uniform_int_distribution<int>(a, b)(rng);
        };
        auto cents = [](int n) { return static_cast<float>(n / 100.0); };
        std::vector<HostBarRecord> bars(kBars);
        int nClose = 5000;
        for (int i = 0; i < kBars; ++i) {
            nClose += uniform(-30, 30) + (nClose < 5000 ? 1 : -1);
            if (nClose < 100) nClose = 100;
            int nHigh = nClose + uniform(0, 40);
            int nLow = nClose - uniform(0, 40);
            if (nLow < 1) nLow = 1;
            HostBarRecord& bar = bars[i];
            bar.nDate = 19900101 + (i / 336) * 10000 + (i / 28 % 12) * 100 + i % 28;
            bar.fClose = cents(nClose);
            bar.fHigh = cents(nHigh);
            bar.fLow = cents(nLow);
            bar.fOpen = cents(uniform(nLow, nHigh));
            bar.fVolume = static_cast<float>(uniform(100, 100000));
            bar.fAmount = bar.fVolume * bar.fClose;
        }
        return bars;
    }();
    return s_bars;
}

// The same bars with their prices off the cent grid, as adjusted prices and
// computed series are: each price times one factor.
inline const std::vector<HostBarRecord>& OffGridHostBars() {
    static const std::vector<HostBarRecord> s_bars = [] {
        std::vector<HostBarRecord> bars = HostBars();
        for (HostBarRecord& bar : bars) {
            bar.fOpen *= kAdjustment;
            bar.fHigh *= kAdjustment;
            bar.fLow *= kAdjustment;
            bar.fClose *= kAdjustment;
        }
        return bars;
    }();
    return s_bars;
}

}  // namespace benchbars
