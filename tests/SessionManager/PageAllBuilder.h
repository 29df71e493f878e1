// Page-all answers (function 4679) for tests, built from the record's
// layout table alone: a 252-byte header (market, code, name, values A..J,
// the twelve section counts) and the sections in key order, section k's
// byte i being k * 16 + i % 16 + 1.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pageall {

inline const int kItem[12] = {1, 1, 1, 1, 1, 20, 1, 18, 16, 18, 36, 14};

inline std::string BuildRecord(const std::vector<int32_t>& counts,
                               const std::string& code = "600000", int nMarket = 1) {
    std::string rec(252, '\0');
    rec[0] = static_cast<char>(nMarket);
    std::memcpy(&rec[2], code.data(), code.size());
    std::memcpy(&rec[24], "PUFA BANK", 9);
    rec[68] = static_cast<char>(-2);   // A, signed
    rec[78] = 7;                       // B
    rec[81] = static_cast<char>(-3);   // C, signed
    rec[86] = static_cast<char>(200);  // D, unsigned
    for (int k = 0; k < 12; ++k)
        std::memcpy(&rec[88 + 4 * k], &counts[k], 4);
    for (int i = 136; i < 180; ++i)
        rec[i] = static_cast<char>(0x80 + i - 136);  // E..J
    for (int k = 0; k < 12; ++k) {
        if (counts[k] <= 0) continue;
        for (int i = 0; i < counts[k] * kItem[k]; ++i)
            rec.push_back(static_cast<char>(k * 16 + i % 16 + 1));
    }
    return rec;
}

inline std::vector<int32_t> FullCounts() {
    return {120, 80, 240, 240, 240, 5, 7, 3, 2, 4, 2, 3};
}

// Where section k starts in a record of these counts.
inline int SectionStart(const std::vector<int32_t>& counts, int k) {
    int n = 252;
    for (int j = 0; j < k; ++j)
        n += counts[j] > 0 ? counts[j] * kItem[j] : 0;
    return n;
}

inline std::string Hex(const std::string& s) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

}  // namespace pageall
