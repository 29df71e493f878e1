// The bottom bar's answer for the three default indices, written by hand to
// the documented layout (not by a reader of this program), for the tests and
// the benchmarks that feed the bar.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace shelltest {

// The answer of the strip's field-mask request for the three default
// indices: mask 0x80000093 (previous close, open, last price, turnover,
// decimals), the count at 24, rows from 26 of a 68-byte head (market, code
// at 2, name at 24) and the five values.
inline std::string IndexAnswer() {
    struct Row {
        int16_t nMarket;
        const char* code;
        const char* name;
        float fClose, fNow, fAmount;
    };
    const Row rows[] = {{1, "999999", "SHZS", 3000.0f, 3030.5f, 123456789.0f},
                        {0, "399001", "SZCZ", 10000.0f, 10000.0f, 99999.0f},
                        {0, "399006", "CYBZ", 2000.0f, 1990.0f, 250000.0f}};
    constexpr size_t kRow = 68 + 5 * 4;
    std::string body(26 + std::size(rows) * kRow, '\0');
    auto put = [&](size_t nAt, const void* p, size_t n) { std::memcpy(&body[nAt], p, n); };
    const uint32_t nMask = 0x80000093;
    put(0, &nMask, 4);
    const int16_t nCount = std::size(rows);
    put(24, &nCount, 2);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const size_t nAt = 26 + i * kRow;
        put(nAt, &r.nMarket, 2);
        put(nAt + 2, r.code, std::strlen(r.code));
        put(nAt + 24, r.name, std::strlen(r.name));
        const uint32_t values[] = {
            std::bit_cast<uint32_t>(r.fClose), std::bit_cast<uint32_t>(r.fClose),
            std::bit_cast<uint32_t>(r.fNow), std::bit_cast<uint32_t>(r.fAmount), 2};
        put(nAt + 68, values, sizeof(values));
    }
    return body;
}

}  // namespace shelltest
