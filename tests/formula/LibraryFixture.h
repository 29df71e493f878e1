// Test support for the library functions over the security and its data:
// random walks of day bars on the trading calendar with the week and month
// bars built from them, writers of host record fields, and expectations on
// series.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "CalcFixture.h"
#include "formula/FuncTable.h"
#include "formula/HostRecords.h"
#include "formula/Periods.h"
#include "formula/TextPool.h"

// Days since 1970-01-01 of a civil date, and back.
inline int64_t DaysOf(int y, int m, int d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
inline int DateOfDays(int64_t z) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    return y * 10000 + m * 100 + d;
}
inline int BarDateOf(const tag_BarRecord& bar) {
    return bar.nYear * 10000 + bar.nMonth * 100 + bar.nDay;
}

// n weekday dates (yyyymmdd) from 2001-01-02 on.
inline std::vector<int> TradingDates(size_t n) {
    std::vector<int> dates;
    for (int64_t z = DaysOf(2001, 1, 2); dates.size() < n; ++z) {
        int64_t nWeekday = (z + 4) % 7;  // 1970-01-01 was a Thursday: 0 is Sunday
        if (nWeekday != 0 && nWeekday != 6) dates.push_back(DateOfDays(z));
    }
    return dates;
}

// A seeded random walk of n day bars on a one-cent grid: open, high and low
// around the close, volume and amount varying.
inline std::vector<tag_BarRecord> WalkDays(size_t n, unsigned nSeed, float fStart = 20.0f) {
    std::mt19937 rng(nSeed);
    std::uniform_int_distribution<int> step(-30, 30);
    std::uniform_int_distribution<int> spread(0, 40);
    std::vector<int> dates = TradingDates(n);
    std::vector<tag_BarRecord> bars;
    int nCents = static_cast<int>(fStart * 100);
    for (size_t i = 0; i < n; ++i) {
        nCents += step(rng);
        if (nCents < 100) nCents = 100 + spread(rng);
        float fClose = static_cast<float>(nCents) / 100.0f;
        tag_BarRecord bar = MakeBar(
            dates[i], 0, fClose, 1000.0f + static_cast<float>(spread(rng) * 25), fClose * 10000.0f);
        bar.fHigh = static_cast<float>(nCents + spread(rng)) / 100.0f;
        bar.fLow = static_cast<float>(nCents - spread(rng) / 2) / 100.0f;
        bar.fOpen = static_cast<float>(nCents + step(rng) / 3) / 100.0f;
        bars.push_back(bar);
    }
    return bars;
}

// Day bars gathered into bars of a longer period (kFmlPeriodWeek, Month):
// the last day's date and close, the first day's open, the extremes and the
// sums of volume and amount.
inline std::vector<tag_BarRecord> Gather(const std::vector<tag_BarRecord>& days, int nKind) {
    std::vector<tag_BarRecord> out;
    for (const tag_BarRecord& day : days) {
        if (!out.empty() && FmlSamePeriod(out.back(), day, nKind, nullptr)) {
            tag_BarRecord& bar = out.back();
            float fOpen = bar.fOpen;
            float fHigh = std::max(float{bar.fHigh}, float{day.fHigh});
            float fLow = std::min(float{bar.fLow}, float{day.fLow});
            float fVolume = bar.fVolume + day.fVolume;
            float fAmount = bar.fAmount + day.fAmount;
            bar = day;
            bar.fOpen = fOpen;
            bar.fHigh = fHigh;
            bar.fLow = fLow;
            bar.fVolume = fVolume;
            bar.fAmount = fAmount;
        } else {
            out.push_back(day);
        }
    }
    return out;
}

// A single record the stub host serves, made zeroed on first use.
inline std::vector<uint8_t>& RecordOf(StubHost& host, const std::string& strCode, int nMarket,
                                      int nKind, size_t nBytes) {
    std::vector<uint8_t>& record = host.Security(strCode, nMarket).records[nKind];
    if (record.empty()) record.assign(nBytes, 0);
    return record;
}

// Writes a field of a host record at its byte offset.
template <typename T>
void Put(std::vector<uint8_t>& record, size_t nOffset, T value) {
    ASSERT_LE(nOffset + sizeof(T), record.size());
    std::memcpy(record.data() + nOffset, &value, sizeof(T));
}
inline void PutText(std::vector<uint8_t>& record, size_t nOffset, const std::string& strText) {
    ASSERT_LE(nOffset + strText.size(), record.size());
    std::memcpy(record.data() + nOffset, strText.data(), strText.size());
}

inline std::vector<float> Constant(size_t n, float f) {
    return std::vector<float>(n, f);
}

// Compares a series with the expected one: the marker (or NaN) where the
// expected value is invalid, else within a relative tolerance (0: the same
// float).
inline void ExpectSeriesNear(const std::vector<float>& actual, const std::vector<double>& expected,
                             double fRelative, const std::string& strWhat = "") {
    ASSERT_EQ(actual.size(), expected.size()) << strWhat;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (std::isnan(expected[i]) || !FmlIsValid(static_cast<float>(expected[i]))) {
            EXPECT_FALSE(FmlIsValid(actual[i])) << strWhat << " bar " << i;
            continue;
        }
        ASSERT_TRUE(FmlIsValid(actual[i])) << strWhat << " bar " << i;
        double fScale = std::max(1.0, std::fabs(expected[i]));
        if (fRelative == 0.0) {
            EXPECT_EQ(actual[i], static_cast<float>(expected[i])) << strWhat << " bar " << i;
        } else {
            EXPECT_NEAR(actual[i], expected[i], fRelative * fScale) << strWhat << " bar " << i;
        }
    }
}

inline const double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The series buffers of a run's lines hold text numbers: the texts.
inline std::string PoolText(float f) {
    if (!FmlIsValid(f)) return "<invalid>";
    char acText[kFmlPoolSlotBytes];
    return FmlTextPool().Read(static_cast<int>(f), acText) ? std::string(acText) : "<none>";
}

// Calls the routine of a function id directly over the context's bars,
// with the result prefilled with fPrefill; each argument given as one value
// stands for that value at every bar (and is widened in args, where the
// routine's writes can be seen).
inline std::vector<float> CallRoutine(CCalcContext& context, int32_t nId,
                                      std::vector<std::vector<float>>& args, float fPrefill,
                                      int* pnResult = nullptr) {
    size_t n = static_cast<size_t>(context.m_nBarCount);
    std::vector<float*> argv;
    for (std::vector<float>& arg : args) {
        if (arg.size() == 1) arg.assign(n, arg[0]);
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<float> result(FmlSeriesFloats(n), fPrefill);
    const tag_FuncEntry* pEntry = FmlFindFunctionById(nId);
    EXPECT_NE(pEntry, nullptr);
    EXPECT_NE(pEntry->pfnImpl, nullptr) << nId;
    if (pEntry == nullptr || pEntry->pfnImpl == nullptr) return {};
    int nResult = pEntry->pfnImpl(&context, result.data(), argv.data());
    if (pnResult != nullptr) *pnResult = nResult;
    result.resize(n);
    return result;
}
inline std::vector<float> CallRoutine(CCalcContext& context, int32_t nId,
                                      std::vector<std::vector<float>>&& args, float fPrefill) {
    return CallRoutine(context, nId, args, fPrefill);
}
