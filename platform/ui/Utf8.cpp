/*
 * Decodes one character per call, checking length, continuation bytes and value range before it
 * accepts a sequence.
 */
#include "platform/ui/Utf8.h"

namespace tk {

char32_t NextChar(std::string_view s, size_t* pPos) {
    constexpr char32_t kReplacement = 0xFFFD;
    size_t i = *pPos;
    // *pPos must be below s.size(), as the byte is read unchecked.
    unsigned char c0 = static_cast<unsigned char>(s[i]);
    int nLen = c0 < 0x80 ? 1 : (c0 >> 5) == 6 ? 2 : (c0 >> 4) == 14 ? 3 : (c0 >> 3) == 30 ? 4 : 0;
    if (nLen == 0 || i + nLen > s.size()) {
        *pPos = i + 1;
        return c0 < 0x80 ? c0 : kReplacement;
    }
    // For C3 A9 the mask 0x1F leaves 3, and the loop makes 0xE9.
    char32_t ch = nLen == 1 ? c0 : c0 & (0x7F >> nLen);
    for (int k = 1; k < nLen; ++k) {
        unsigned char c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            *pPos = i + 1;
            return kReplacement;
        }
        ch = (ch << 6) | (c & 0x3F);
    }
    // Smallest value per length; C0 80 decodes to 0, below 0x80, and is refused as overlong.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < kMin[nLen] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        *pPos = i + 1;
        return kReplacement;
    }
    *pPos = i + nLen;
    return ch;
}

}  // namespace tk
