// An independent writer of 4654 answers for the tests: the head, bars and
// quote block laid out from the wire's table, never from the reader's
// code.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fxttest {

// Builds the bytes of a bar answer for a reader under test. Answer starts from a 33-byte head,
// adds 36 bytes per bar and, when a quote is given, a 120-byte block placed by the announced count
// rather than by the bars written, so a test can make the two disagree. Put and PutT set values at
// fixed offsets, DayBars supplies rows, and Hex turns bytes into text.
struct Bar {
    uint32_t date = 0;
    uint32_t time = 0;
    float open = 0, high = 0, low = 0, close = 0, amount = 0, volume = 0, settle = 0;
};

struct Quote {
    int8_t decimals = 2;
    uint8_t index = 0;
    uint32_t date = 0, time = 0;
    float close = 0, open = 0, high = 0, low = 0, now = 0;
    uint32_t volume = 0;
    float amount = 0;
};

// Grows the string when the value ends past it and fills the new bytes with zeros, so gaps between
// fields read as zero.
inline void Put(std::string* p, size_t nAt, const void* pValue, size_t nSize) {
    if (p->size() < nAt + nSize) p->resize(nAt + nSize, '\0');
    std::memcpy(p->data() + nAt, pValue, nSize);
}
// The type of v sets how many bytes are written. The head names it outright because an expression
// such as the quote flag's is an int and would take four bytes.
template <class T>
void PutT(std::string* p, size_t nAt, T v) {
    Put(p, nAt, &v, sizeof(v));
}

// Outside the range of int16_t, so it cannot collide with an announced count, negative ones
// included.
constexpr int kAsWritten = INT_MIN;

// The head (33 bytes) with the announced count (the bars written unless
// given), the bars, and the quote block after the announced count.
inline std::string Answer(int16_t nMarket, const std::string& code, const std::vector<Bar>& bars,
                          const Quote* pQuote = nullptr, int nAnnounced = kAsWritten,
                          uint32_t nOffset = 7) {
    std::string s(33, '\0');
    PutT<int16_t>(&s, 0, nMarket);
    Put(&s, 2, code.data(), std::min<size_t>(code.size(), 24));
    PutT<uint8_t>(&s, 26, pQuote != nullptr ? 1 : 0);
    const int16_t nCount =
        static_cast<int16_t>(nAnnounced == kAsWritten ? static_cast<int>(bars.size()) : nAnnounced);
    PutT<int16_t>(&s, 27, nCount);
    PutT<uint32_t>(&s, 29, nOffset);
    for (size_t i = 0; i < bars.size(); ++i) {
        const size_t at = 33 + 36 * i;
        const Bar& b = bars[i];
        PutT(&s, at, b.date);
        PutT(&s, at + 4, b.time);
        PutT(&s, at + 8, b.open);
        PutT(&s, at + 12, b.high);
        PutT(&s, at + 16, b.low);
        PutT(&s, at + 20, b.close);
        PutT(&s, at + 24, b.amount);
        PutT(&s, at + 28, b.volume);
        PutT(&s, at + 32, b.settle);
    }
    if (pQuote != nullptr) {
        // A negative count puts the block at 33, over any bars: with -3 and two bars, its fields
        // overwrite bar bytes and the bytes between them stay. A count of 5 with one bar gives
        // 213, and the gap from 69 on is zeros.
        const size_t at = 33 + 36 * static_cast<size_t>(nCount < 0 ? 0 : nCount);
        if (s.size() < at + 120) s.resize(at + 120, '\0');
        PutT(&s, at + 44, pQuote->decimals);
        PutT(&s, at + 45, pQuote->index);
        PutT(&s, at + 56, pQuote->date);
        PutT(&s, at + 60, pQuote->time);
        PutT(&s, at + 64, pQuote->close);
        PutT(&s, at + 68, pQuote->open);
        PutT(&s, at + 72, pQuote->high);
        PutT(&s, at + 76, pQuote->low);
        PutT(&s, at + 80, pQuote->now);
        PutT(&s, at + 88, pQuote->volume);
        PutT(&s, at + 92, pQuote->amount);
    }
    return s;
}

inline std::string Hex(const std::string& bytes) {
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    // Unsigned, so a byte from 0x80 up still shifts to an index between 0 and 15.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Day bars from nFirstDate on, one a day (dates need not be calendar days).
inline std::vector<Bar> DayBars(size_t n, uint32_t nFirstDate = 20240101, float fBase = 10) {
    std::vector<Bar> bars;
    for (size_t i = 0; i < n; ++i) {
        const float p = fBase + static_cast<float>(i % 7) * 0.1F;
        bars.push_back({static_cast<uint32_t>(nFirstDate + i), 0, p, p + 0.2F, p - 0.2F, p + 0.1F,
                        1000.0F * static_cast<float>(i + 1), 100.0F * static_cast<float>(i + 1),
                        0});
    }
    return bars;
}

}  // namespace fxttest
