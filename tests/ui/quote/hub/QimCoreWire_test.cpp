// Prices written with a security's decimals must read exactly as printf's
// "%.Nf" writes them: the column answers show these texts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "ui/quote/hub/QimCoreWire.h"

namespace {

std::string Printf(double f, int nDecimals) {
    char sz[512];
    std::snprintf(sz, sizeof(sz), "%.*f", nDecimals < 0 ? 0 : nDecimals, f);
    return sz;
}

TEST(HubPriceText, WritesWhatPrintfWrites) {
    const double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double f;
        int nDecimals;
    } kCases[] = {
        // Ties go to the even digit, on the exact binary value.
        {0.125, 2},
        {0.375, 2},
        {2.5, 0},
        {3.5, 0},
        {0.5, 0},
        {1.0000005, 6},
        {10.005, 2},  // just below the tie in binary
        // Signs of values that round to zero, and of zero.
        {-0.001, 2},
        {-0.0, 2},
        {0.0, 0},
        {-0.5, 0},
        // Subnormal, tiny and carries into a new digit.
        {4.9e-324, 5},
        {1e-300, 9},
        {9.9999995, 5},
        {999.995, 2},
        // Past 64 bits scaled, more than 9 decimals, a negative count.
        {1e19, 2},
        {1.7e308, 2},
        {-3.4e38, 5},
        {123.456, 12},
        {7.25, -1},
        {18446744073709551615.0, 0},
        {1844674407370955.0, 4},
        // Not numbers.
        {kInf, 2},
        {-kInf, 0},
        {std::nan(""), 2},
        {-std::nan(""), 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(Printf(c.f, 20) + " with " + std::to_string(c.nDecimals));
        EXPECT_EQ(HubPriceText(c.f, c.nDecimals), Printf(c.f, c.nDecimals));
        std::string text = "x";
        HubAppendFixed(&text, c.f, c.nDecimals);
        EXPECT_EQ(text, "x" + Printf(c.f, c.nDecimals));
    }
}

// Floats (every column value is one) and doubles of every magnitude, for
// every count of decimals the answers use and some more.
TEST(HubPriceText, AgreesWithPrintfOverManyValues) {
    uint64_t nState = 0x9E3779B97F4A7C15ull;
    auto next = [&nState] {
        nState ^= nState << 13;
        nState ^= nState >> 7;
        nState ^= nState << 17;
        return nState;
    };
    int nFailures = 0;
    for (int i = 0; i < 20000 && nFailures < 5; ++i) {
        const uint64_t r = next();
        const int nDecimals = static_cast<int>(r % 11);
        const double f = i % 2 == 0 ? std::bit_cast<float>(static_cast<uint32_t>(r >> 32))
                                    : std::bit_cast<double>(r);
        if (HubPriceText(f, nDecimals) != Printf(f, nDecimals)) {
            ++nFailures;
            ADD_FAILURE() << Printf(f, 30) << " with " << nDecimals << ": "
                          << HubPriceText(f, nDecimals) << " vs " << Printf(f, nDecimals);
        }
    }
    // Prices near whole cents, where rounding decides the last digit.
    for (int nCents = -200000; nCents <= 200000 && nFailures < 5; nCents += 7) {
        const float f = static_cast<float>(nCents) / 100.0f + 0.005f;
        for (int nDecimals : {0, 2, 3}) {
            if (HubPriceText(f, nDecimals) != Printf(f, nDecimals)) {
                ++nFailures;
                ADD_FAILURE() << Printf(f, 30) << " with " << nDecimals;
            }
        }
    }
}

// A count of decimals from an answer is a precision only within 0 to 5;
// anything else (a negative count, one that would ask for an unbounded
// text) writes the price with 2.
TEST(HubDecimals, CountsOutsideZeroToFiveWriteTwo) {
    const struct {
        int64_t nCount;
        int32_t nDecimals;
        const char* pszPrice;  // 12.3456 written with them
    } kCases[] = {
        {0, 0, "12"},
        {2, 2, "12.35"},
        {3, 3, "12.346"},
        {5, 5, "12.34560"},
        {6, 2, "12.35"},
        {7, 2, "12.35"},
        {-1, 2, "12.35"},
        {2000000000, 2, "12.35"},
        {int64_t{1} << 40, 2, "12.35"},
        {std::numeric_limits<int64_t>::min(), 2, "12.35"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nCount);
        EXPECT_EQ(HubDecimals(c.nCount), c.nDecimals);
        EXPECT_EQ(HubPriceText(12.3456, HubDecimals(c.nCount)), c.pszPrice);
    }
}

}  // namespace
