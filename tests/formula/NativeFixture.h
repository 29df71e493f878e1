// Test support for the native indicators: a fixture that runs a native
// record (empty text, the native's code name) through a calculation object,
// the stub host's capital and security information, and the shared
// operations written out in double precision for the references.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "formula/HostRecords.h"
#include "formula/Natives.h"

using DSeries = std::vector<double>;
inline const double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr double kTol = 0.00001;

// First valid value (not NaN), or n.
inline size_t FirstOf(const DSeries& x) {
    size_t i = 0;
    while (i < x.size() && std::isnan(x[i]))
        ++i;
    return i;
}
// S, E and E' of the natives.
inline void RefSmooth(DSeries& x, long long nN, size_t n) {
    size_t f = FirstOf(DSeries(x.begin(), x.begin() + static_cast<long>(n)));
    if (nN <= 0 || static_cast<long long>(f) + nN > static_cast<long long>(n) || f + 1 >= n) {
        return;
    }
    for (size_t j = f + 1; j < n; ++j)
        x[j] = (x[j - 1] * static_cast<double>(nN - 1) + x[j]) / static_cast<double>(nN);
}
inline void RefSmooth(DSeries& x, long long nN) {
    RefSmooth(x, nN, x.size());
}
inline void RefExp(DSeries& x, long long nN, size_t nFrom) {
    for (size_t j = nFrom; j < x.size(); ++j)
        x[j] = (2.0 * x[j] + x[j - 1] * static_cast<double>(nN - 1)) / static_cast<double>(nN + 1);
}
inline void RefExpSmooth(DSeries& x, long long nN) {
    size_t n = x.size();
    size_t f = FirstOf(x);
    if (nN <= 0 || static_cast<long long>(f) + nN > static_cast<long long>(n) || f + 1 >= n) {
        return;
    }
    RefExp(x, nN, f + 1);
}
inline void RefSeededExp(DSeries& x, long long nN) {
    if (nN <= 0) return;
    size_t m = x.size() < static_cast<size_t>(nN) ? x.size() : static_cast<size_t>(nN);
    RefSmooth(x, nN, m);
    RefExp(x, nN, static_cast<size_t>(nN));
}
// Window extremes W(i, N) with the tolerance rule.
inline void RefWindow(const std::vector<tag_BarRecord>& bars, long long i, long long nN,
                      double* pHigh, double* pLow) {
    long long k = i - nN + 1 > 0 ? i - nN + 1 : 0;
    double h = bars[k].fHigh, l = bars[k].fLow;
    for (++k; k <= i; ++k) {
        if (bars[k].fHigh >= h + kTol) h = bars[k].fHigh;
        if (bars[k].fLow + kTol <= l) l = bars[k].fLow;
    }
    *pHigh = h;
    *pLow = l;
}
inline DSeries CloseSeries(const std::vector<tag_BarRecord>& bars) {
    DSeries x;
    for (const tag_BarRecord& bar : bars)
        x.push_back(bar.fClose);
    return x;
}

class NativeTest : public CalcFixture {
protected:
    // A native record of group 0 with an empty text, nLines lines and the
    // parameters given by their values (ranges wide enough to keep them).
    tag_INDEXINFO* Native(const char* pszCode, int nLines, const std::vector<float>& params) {
        tag_INDEXINFO* pRecord = Add(kFmlGroupIndicator, pszCode, "");
        pRecord->nLineNum = static_cast<uint8_t>(nLines);
        for (size_t k = 0; k < params.size(); ++k)
            SetParam(pRecord, static_cast<int>(k), "P", -3e38f, 3e38f, 1, params[k]);
        return pRecord;
    }
    CalcRun RunNative(const char* pszCode, int nLines, const std::vector<float>& params,
                      const std::vector<tag_BarRecord>& bars, const char* pszSecurity = "600000",
                      int nMarket = 1) {
        tag_INDEXINFO* pRecord = Native(pszCode, nLines, params);
        return RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, bars, kFmlPeriodDay, nLines,
                        pszSecurity, nMarket);
    }
    // Capital of every bar's date: total and tradable.
    void SetCapital(const std::vector<tag_BarRecord>& bars, float fTotal, float fTradable,
                    const char* pszSecurity = "600000", int nMarket = 1) {
        StubSecurity& security = m_host.Security(pszSecurity, nMarket);
        for (const tag_BarRecord& bar : bars)
            security.capital[BarDateOf(bar)] = {fTotal, fTradable};
    }
    // The security information record with the tradable shares at byte 49.
    void SetTradable(float fShares, const char* pszSecurity = "600000", int nMarket = 1) {
        std::vector<uint8_t>& record =
            m_host.Record(pszSecurity, nMarket, kFmlHostSecurityInfo, kFmlInfoRecordBytes);
        Put(record, kFmlInfoCirculating, fShares);
    }

    StubHost m_host;
};

// The values of line j against a reference (NaN where invalid), within
// fRel of each value, or fAbs where that is larger: a line summed over
// large steps or cancelling in single precision carries errors of its
// steps' size.
inline void ExpectLine(const CalcRun& run, size_t j, const DSeries& expected, double fRel,
                       const std::string& strWhat, double fAbs = 0.0) {
    std::vector<float> actual = run.Values(j);
    ASSERT_EQ(actual.size(), expected.size()) << strWhat;
    int nReported = 0;
    for (size_t i = 0; i < actual.size() && nReported < 5; ++i) {
        std::string strAt = strWhat + " line " + std::to_string(j) + " bar " + std::to_string(i);
        if (std::isnan(expected[i])) {
            if (FmlIsValid(actual[i])) ++nReported;
            EXPECT_FALSE(FmlIsValid(actual[i])) << strAt;
            continue;
        }
        if (!FmlIsValid(actual[i])) ++nReported;
        ASSERT_TRUE(FmlIsValid(actual[i])) << strAt << " expected " << expected[i];
        double fTol = std::max(fRel * std::max(1.0, std::fabs(expected[i])), fAbs);
        if (fRel == 0.0 && fAbs == 0.0) {
            if (actual[i] != static_cast<float>(expected[i])) ++nReported;
            EXPECT_EQ(actual[i], static_cast<float>(expected[i])) << strAt;
        } else {
            if (std::fabs(actual[i] - expected[i]) > fTol) ++nReported;
            EXPECT_NEAR(actual[i], expected[i], fTol) << strAt;
        }
    }
}

// The largest magnitude of a reference's values.
inline double Largest(const DSeries& x) {
    double f = 0;
    for (double v : x) {
        if (!std::isnan(v)) f = std::max(f, std::fabs(v));
    }
    return f;
}
