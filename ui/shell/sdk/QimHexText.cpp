#include "ui/shell/sdk/QimHexText.h"

#include <array>

namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";

// Digit values by byte; anything that is no hexadecimal digit is 0.
constexpr std::array<uint8_t, 256> MakeDigitValues() {
    std::array<uint8_t, 256> values{};
    for (int c = '0'; c <= '9'; ++c)
        values[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[c] = static_cast<uint8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        values[c] = static_cast<uint8_t>(c - 'A' + 10);
    return values;
}
constexpr std::array<uint8_t, 256> kDigitValues = MakeDigitValues();

inline uint8_t DigitValue(char c) {
    return kDigitValues[static_cast<uint8_t>(c)];
}

}  // namespace

std::string QimHexText::hexStringFromData(const uint8_t* pData, size_t nLength) {
    if (pData == nullptr || nLength == 0) return std::string();
    std::string text(nLength * 2, '\0');
    char* pOut = text.data();
    for (size_t i = 0; i < nLength; ++i) {
        pOut[2 * i] = kUpperDigits[pData[i] >> 4];
        pOut[2 * i + 1] = kUpperDigits[pData[i] & 0x0F];
    }
    return text;
}

std::vector<uint8_t> QimHexText::dataForHexString(std::string_view text) {
    std::vector<uint8_t> data;
    data.reserve(text.size() / 2 + 1);
    const size_t n = text.size();
    size_t i = 0;
    for (;;) {
        while (i < n && text[i] == ' ')
            ++i;
        if (i >= n) break;
        uint8_t byte = static_cast<uint8_t>(DigitValue(text[i++]) << 4);
        // The second character of a pair is consumed whatever it is.
        if (i < n) byte |= DigitValue(text[i++]);
        data.push_back(byte);
    }
    return data;
}
