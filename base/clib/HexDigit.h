// The one hex-digit rule of the text decoders: "A"-"Z" count as code - 55,
// "a"-"z" as code - 87, anything else as code - 48. Decoders that must check
// their input call IsHexDigit first; the others take characters as they come.
#pragma once

namespace clib {

inline int HexDigitValue(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') return c - 55;
    if (c >= 'a' && c <= 'z') return c - 87;
    return c - 48;
}

inline bool IsHexDigit(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

// Two digits, high nibble first, taken as they come.
inline unsigned char HexPairValue(const char* p) {
    return static_cast<unsigned char>((HexDigitValue(p[0]) << 4) + HexDigitValue(p[1]));
}

inline constexpr char kUpperHex[] = "0123456789ABCDEF";

}  // namespace clib
