// Test support for the library routines: seeded random walks of day bars on
// a one-cent grid (plain, with leading markers, or with markers and NaN
// inside), minute bars over whole trading days, a fixture that runs formula
// texts end to end and hands back their lines, and series comparisons that
// say where two series part.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CalcFixture.h"

enum class Gaps {
    kNone,
    kLeading,  // every price of the first kLeadingGaps bars is the marker
    kInside,   // some closes, highs and lows are the marker or NaN
};
constexpr int kLeadingGaps = 7;

// A day's date as the bar fields hold it.
inline void SetDate(tag_BarRecord* pBar, std::chrono::sys_days day) {
    std::chrono::year_month_day ymd(day);
    pBar->nYear = static_cast<uint16_t>(static_cast<int>(ymd.year()));
    pBar->nMonth = static_cast<uint8_t>(static_cast<unsigned>(ymd.month()));
    pBar->nDay = static_cast<uint8_t>(static_cast<unsigned>(ymd.day()));
}

// A price of whole cents as a float.
inline float Cents(int64_t n) {
    return static_cast<float>(static_cast<double>(n) / 100.0);
}

// nBars day bars on consecutive calendar days from 2000-01-03: a random walk
// of closes on the cent grid from 20.00, open, high and low on the grid
// around the close, whole volumes.
inline std::vector<tag_BarRecord> RandomWalk(int nBars, uint32_t nSeed, Gaps eGaps = Gaps::kNone) {
    std::mt19937 rng(nSeed);
    auto uniform = [&rng](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    std::vector<tag_BarRecord> bars(static_cast<size_t>(nBars));
    std::chrono::sys_days day = std::chrono::year{2000} / 1 / 3;
    int64_t nClose = 2000;
    for (int i = 0; i < nBars; ++i) {
        tag_BarRecord& bar = bars[i];
        SetDate(&bar, day + std::chrono::days{i});
        nClose += uniform(-30, 30);
        if (nClose < 100) nClose = 100;
        int64_t nHigh = nClose + uniform(0, 40);
        int64_t nLow = nClose - uniform(0, 40);
        if (nLow < 1) nLow = 1;
        bar.fClose = Cents(nClose);
        bar.fHigh = Cents(nHigh);
        bar.fLow = Cents(nLow);
        bar.fOpen = Cents(uniform(static_cast<int>(nLow), static_cast<int>(nHigh)));
        bar.fVolume = static_cast<float>(uniform(100, 100000));
        bar.fAmount = bar.fVolume * bar.fClose;
        int nDraw = uniform(0, 99);
        if (eGaps == Gaps::kLeading && i < kLeadingGaps) {
            bar.fOpen = bar.fHigh = bar.fLow = bar.fClose = FmlInvalidValue();
        } else if (eGaps == Gaps::kInside && nDraw < 5) {
            float fGap = nDraw < 3 ? FmlInvalidValue() : kNaN;
            (nDraw % 2 == 0 ? bar.fClose : bar.fHigh) = fGap;
            if (nDraw == 0) bar.fLow = fGap;
        }
    }
    return bars;
}

// Minute bars over nDays whole trading days from 2024-03-04: 09:31 to 11:30
// and 13:01 to 15:00, closes walking on the cent grid.
inline std::vector<tag_BarRecord> MinuteBars(int nDays, uint32_t nSeed) {
    std::mt19937 rng(nSeed);
    std::vector<tag_BarRecord> bars;
    std::chrono::sys_days day = std::chrono::year{2024} / 3 / 4;
    int64_t nClose = 1000;
    for (int d = 0; d < nDays; ++d) {
        for (int m = 0; m < 240; ++m) {
            int nMinute = m < 120 ? 9 * 60 + 31 + m : 13 * 60 + 1 + (m - 120);
            nClose += std::uniform_int_distribution<int>(-5, 5)(rng);
            tag_BarRecord bar = MakeBar(0, (nMinute / 60) * 100 + nMinute % 60, Cents(nClose));
            SetDate(&bar, day + std::chrono::days{d});
            bars.push_back(bar);
        }
    }
    return bars;
}

// A price of every bar (the record is packed: fields are read by name).
// Four candles: closes 5, 6, 4, 7 with opens 4.5, 6.5, 3, 8 (up, down, up,
// down), highs a point above the close, lows a point below the open.
inline std::vector<tag_BarRecord> Candles() {
    std::vector<tag_BarRecord> bars = DayBars({5, 6, 4, 7});
    const float afOpen[] = {4.5f, 6.5f, 3, 8};
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i].fOpen = afOpen[i];
        bars[i].fHigh = bars[i].fClose + 1;
        bars[i].fLow = bars[i].fOpen - 1;
    }
    return bars;
}

template <typename Fn>
std::vector<float> FieldOf(const std::vector<tag_BarRecord>& bars, Fn field) {
    std::vector<float> values;
    for (const tag_BarRecord& bar : bars)
        values.push_back(field(bar));
    return values;
}
inline std::vector<float> Closes(const std::vector<tag_BarRecord>& bars) {
    return FieldOf(bars, [](const tag_BarRecord& bar) { return bar.fClose; });
}
inline std::vector<float> Opens(const std::vector<tag_BarRecord>& bars) {
    return FieldOf(bars, [](const tag_BarRecord& bar) { return bar.fOpen; });
}
inline std::vector<float> Highs(const std::vector<tag_BarRecord>& bars) {
    return FieldOf(bars, [](const tag_BarRecord& bar) { return bar.fHigh; });
}
inline std::vector<float> Lows(const std::vector<tag_BarRecord>& bars) {
    return FieldOf(bars, [](const tag_BarRecord& bar) { return bar.fLow; });
}

// Equal where expected is valid (bit for bit, or within fRelative of it,
// NaN never), invalid where it is not; names the first bar where they part.
inline ::testing::AssertionResult SameSeries(const std::vector<float>& actual,
                                             const std::vector<float>& expected,
                                             double fRelative = 0.0) {
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << "sizes " << actual.size() << " and " << expected.size();
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        float a = actual[i];
        float e = expected[i];
        bool bSame;
        if (!FmlIsValid(e) || !FmlIsValid(a)) {
            bSame = FmlIsValid(e) == FmlIsValid(a);
        } else if (fRelative == 0.0) {
            bSame = a == e || (std::isinf(a) && a == e);
        } else {
            double fScale = std::fabs(static_cast<double>(e)) > 1.0 ? std::fabs(e) : 1.0;
            bSame = std::fabs(static_cast<double>(a) - e) <= fRelative * fScale;
        }
        if (!bSame) {
            std::ostringstream os;
            os.precision(9);
            os << "bar " << i << ": got " << (FmlIsValid(a) ? std::to_string(a) : "invalid")
               << ", want " << (FmlIsValid(e) ? std::to_string(e) : "invalid");
            if (FmlIsValid(a) && FmlIsValid(e)) os << " (" << a << " vs " << e << ")";
            return ::testing::AssertionFailure() << os.str();
        }
    }
    return ::testing::AssertionSuccess();
}

// The first bar whose value is valid, or the size when there is none.
inline int FirstValidBar(const std::vector<float>& x) {
    int f = 0;
    while (f < static_cast<int>(x.size()) && !FmlIsValid(x[f]))
        ++f;
    return f;
}

// An all-invalid series of n bars, for expectations.
inline std::vector<float> InvalidSeries(size_t n) {
    return std::vector<float>(n, FmlInvalidValue());
}

// The bar sets of the differential runs: the same walk plain, with leading
// markers and with markers and NaN inside.
struct WalkCase {
    const char* pszName;
    std::vector<tag_BarRecord> bars;
};
inline std::vector<WalkCase> Walks(int nBars = 5000, uint32_t nSeed = 29) {
    return {{"plain", RandomWalk(nBars, nSeed)},
            {"leading markers", RandomWalk(nBars, nSeed, Gaps::kLeading)},
            {"markers and NaN", RandomWalk(nBars, nSeed, Gaps::kInside)}};
}

class LibFixture : public CalcFixture {
protected:
    // The values of output line j of a text run over the bars; the run must
    // succeed.
    std::vector<float> Line(const std::string& strText, const std::vector<tag_BarRecord>& bars,
                            size_t j = 0, int nPeriod = 4) {
        CalcRun run = RunText(strText, bars, nPeriod);
        EXPECT_EQ(run.nResult, 0) << strText;
        if (run.nResult != 0) return InvalidSeries(bars.size());
        return run.Values(j);
    }
    // The values of the first line of "X:<expression>;" over bars whose
    // closes are the given values.
    std::vector<float> Eval(const std::string& strExpression, const std::vector<float>& closes) {
        return Line("X:" + strExpression + ";", DayBars(closes));
    }
};
