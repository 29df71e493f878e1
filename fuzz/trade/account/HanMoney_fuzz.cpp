// Arbitrary amounts, formats (chosen or raw bytes), modes and currencies:
// the text is empty or "(…)" made only of the numerals, the group and
// in-group units, the money units and the quantity words.
#include <cstdint>
#include <cstring>
#include <string>

#include "trade/account/HanMoney.h"

namespace {

// Turns the input bytes into arguments for GetHanMoney and traps unless its text splits completely
// into known tokens. Only the vocabulary is checked, not the order of the tokens or the amount
// they spell, so "()" passes too.
bool OnlyKnownTokens(const std::string& text) {
    static const char* const kTokens[] = {"零", "壹",   "贰",   "叁", "肆",     "伍",   "陆",
                                          "柒", "捌",   "玖",   "拾", "佰",     "仟",   "万",
                                          "亿", "兆",   "美元", "元", "角",     "美分", "分",
                                          "厘", "港元", "毫",   "仙", "又零点", "份"};
    if (text.empty()) return true;
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
    size_t pos = 1;
    while (pos < text.size() - 1) {
        bool bMatched = false;
        for (const char* t : kTokens) {
            const size_t n = std::strlen(t);
            // No token is a prefix of another, so the first match is the only one. In "(壹佰元)" pos
            // goes 1, 4, 7, 10 and stops at the bracket.
            if (text.compare(pos, n, t) == 0) {
                pos += n;
                bMatched = true;
                break;
            }
        }
        if (!bMatched) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 11) return 0;
    double fAmount = 0;
    std::memcpy(&fAmount, data, sizeof fAmount);
    const bool bMoney = (data[8] & 1) != 0;
    // The byte is read as signed so that negative currencies are tried as well: 0xFF gives -1.
    const int32_t nBz = static_cast<int8_t>(data[9]);
    static const char* const kFormats[] = {"%.1f", "%.2f", "%.3f", "%.4f", "%.0f", "%.5f"};
    std::string format;
    // 7 picks "%.2f" (7 % 6 is 1); from 200 on the remaining bytes are the format, which is empty
    // when size is 11.
    if (data[10] < 200) {
        format = kFormats[data[10] % 6];
    } else {
        format.assign(reinterpret_cast<const char*>(data + 11), size - 11);
    }
    const std::string text = GetHanMoney(fAmount, format, bMoney, nBz);
    if (!OnlyKnownTokens(text)) __builtin_trap();
    return 0;
}
