/*
 * Builds the numerals from the printed text of the amount, not from the floating-point value, so
 * rounding happens once, in snprintf. GetHanMoney checks the format through DecimalsOf, prints,
 * splits at the dot, passes the whole digits to IntegerNumerals and writes the decimals itself,
 * with GetBzMs supplying the units in money mode.
 */
#include "trade/account/HanMoney.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr size_t kMaxPrinted = 29;
constexpr int kMaxDecimals = 4;
constexpr int kGroupDigits = 4;
constexpr int kNoDigit = -1;

constexpr std::array<const char*, 10> kDigits = {"零", "壹", "贰", "叁", "肆",
                                                 "伍", "陆", "柒", "捌", "玖"};
constexpr std::array<const char*, 3> kInGroup = {"拾", "佰", "仟"};
constexpr std::array<const char*, 3> kGroups = {"万", "亿", "兆"};
constexpr const char* kZero = "零";

// The decimals N of a format "%.Nf", or -1 for any other format. Only this
// shape is accepted, so the text never reaches snprintf as a free format.
int DecimalsOf(const std::string& format) {
    if (format.size() != 4 || format[0] != '%' || format[1] != '.' || format[3] != 'f') return -1;
    const char c = format[2];
    // "%.0f" is refused too: it would print no dot, and the split in GetHanMoney needs one.
    if (c < '1' || c > '0' + kMaxDecimals) return -1;
    return c - '0';
}

// The integer digits read in groups of four; P carries across groups.
std::string IntegerNumerals(const std::string& digits) {
    std::string out;
    int nPrev = kNoDigit;
    size_t pos = 0;
    while (pos < digits.size()) {
        const size_t nLeft = digits.size() - pos;
        // Only the first chunk can be short: "10050" is read as "1" (group 2) and "0050" (group
        // 1).
        const size_t nChunk = nLeft % kGroupDigits == 0 ? kGroupDigits : nLeft % kGroupDigits;
        const size_t nGroup = (nLeft + kGroupDigits - 1) / kGroupDigits;
        bool bNonZero = false;
        for (size_t i = 0; i < nChunk; ++i) {
            const int d = digits[pos + i] - '0';
            const size_t k = nChunk - i;
            if (d == 0) {
                // A zero writes nothing by itself; it is only remembered until a non-zero digit
                // follows. "10050" gives 壹万零伍拾, and its last zero leaves no trace.
                nPrev = 0;
                continue;
            }
            if (nPrev == 0) out += kZero;
            out += kDigits[static_cast<size_t>(d)];
            if (k >= 2) out += kInGroup[k - 2];
            nPrev = d;
            bNonZero = true;
        }
        // A group of zeros gets no unit: "100000000" gives 壹亿, without 万.
        if (bNonZero && nGroup >= 2 && nGroup <= 4) out += kGroups[nGroup - 2];
        pos += nChunk;
    }
    return out;
}

}  // namespace

std::string GetBzMs(int32_t nBz, int32_t index) {
    static constexpr const char* kUnits[3][4] = {
        {"元", "角", "分", "厘"},
        {"美元", "角", "美分", "厘"},
        {"港元", "毫", "仙", "厘"},
    };
    if (nBz < 0 || nBz > 2 || index < 0 || index > 3) return "";
    return kUnits[nBz][index];
}

std::string GetHanMoney(double fAmount, const std::string& format, bool bMoney, int32_t nBz) {
    const int nDecimals = DecimalsOf(format);
    if (nDecimals < 0 || !std::isfinite(fAmount) || fAmount < 0) return "";
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", nDecimals, fAmount);
    // snprintf returns the length the full text needs, which can exceed buf, so this test must
    // come before the text is built from n characters.
    if (n <= 0 || static_cast<size_t>(n) > kMaxPrinted) return "";
    const std::string printed(buf, static_cast<size_t>(n));
    const size_t dot = printed.find('.');
    // A C locale with another decimal separator ends here.
    if (dot == std::string::npos) return "";
    std::string integer = printed.substr(0, dot);
    const std::string decimals = printed.substr(dot + 1);

    // The carry of rounding is already in the digits: 9.999 with "%.2f" prints "10.00" and gives
    // 壹拾. A whole part of 0 gives no text, so money mode then omits the main unit as well.
    std::string out = IntegerNumerals(integer);
    if (bMoney) {
        if (!out.empty()) out += GetBzMs(nBz, 0);
        // Each decimal digit 1-9 with its unit; "零" before it when the one
        // before was 0 (from the second decimal on). A fourth is ignored.
        for (size_t i = 0; i < decimals.size() && i < 3; ++i) {
            const int d = decimals[i] - '0';
            if (d == 0) continue;
            // 0.05 gives 零伍分, while 10.50 gives 壹拾元伍角.
            if (i > 0 && decimals[i - 1] == '0') out += kZero;
            out += kDigits[static_cast<size_t>(d)];
            out += GetBzMs(nBz, static_cast<int32_t>(i + 1));
        }
    } else {
        // Decimals that are all zero are left out; otherwise each digit is written, trailing zeros
        // included: 2.50 gives 贰又零点伍零份.
        if (decimals.find_first_not_of('0') != std::string::npos) {
            out += "又零点";
            for (char c : decimals)
                out += kDigits[static_cast<size_t>(c - '0')];
        }
        out += "份";
    }
    // Reached only in money mode, for an amount that prints as zero, since quantity mode has
    // always added its closing word.
    if (out.empty()) return "";
    return "(" + out + ")";
}
