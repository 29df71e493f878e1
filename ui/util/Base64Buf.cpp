/*
 * Encodes and decodes Base64 for C callers, in buffers of their own or in ones allocated here
 * through the clib allocator. Encoding goes through clibBase64Encode, while both decoders share
 * DecodeGroup but differ in their value tables and in how they treat foreign characters:
 * Base64DecodeBuf counts them as 0, Base64DecodeInPlace removes them first.
 */
#include "ui/util/Base64Buf.h"

#include <cstdint>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/Base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr size_t kGroupChars = 4;
constexpr size_t kGroupBytes = 3;

// The decoder's values: the alphabet's, "=" 0, and every other byte 0 as
// well (it counts as 0). Built at compile time, so no thread builds it.
struct DecodeTable {
    uint8_t value[256];
    constexpr DecodeTable() : value() {
        for (int i = 0; i < 64; ++i)
            value[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    }
};
constexpr DecodeTable kDecode;

// Each started group of 3 bytes takes 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8. The
// terminator is not included.
size_t EncodedLength(size_t nLength) {
    return (nLength + kGroupBytes - 1) / kGroupBytes * kGroupChars;
}

bool IsAlphabetOrPad(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == kPad;
}

// Joins four 6-bit values into 24 bits and writes three bytes whatever the padding, so pOut needs
// room for all three.
inline void DecodeGroup(const unsigned char* p, const uint8_t* pValues, unsigned char* pOut) {
    uint32_t v = (uint32_t{pValues[p[0]]} << 18) | (uint32_t{pValues[p[1]]} << 12) |
                 (uint32_t{pValues[p[2]]} << 6) | pValues[p[3]];
    pOut[0] = static_cast<unsigned char>(v >> 16);
    pOut[1] = static_cast<unsigned char>(v >> 8);
    pOut[2] = static_cast<unsigned char>(v);
}

// Pads among the last two characters of a text of whole groups.
size_t TrailingPads(const char* pszLast2) {
    return (pszLast2[0] == kPad ? 1 : 0) + (pszLast2[1] == kPad ? 1 : 0);
}

}  // namespace

// The caller owns the result and releases it with clibFree. Zero bytes at a non-null pData give an
// empty string, not null.
extern "C" char* Base64EncodeBuf(const unsigned char* pData, size_t nLength) {
    if (pData == nullptr) return nullptr;
    size_t nSize = EncodedLength(nLength) + 1;
    char* pszText = static_cast<char*>(clibMalloc(nSize, __FILE__, __LINE__));
    if (pszText == nullptr) return nullptr;
    if (Base64EncodeToBuf(pData, nLength, pszText, nSize) < 0) {
        clibFree(pszText, __FILE__, __LINE__);
        return nullptr;
    }
    return pszText;
}

extern "C" long Base64EncodeToBuf(const unsigned char* pData, size_t nLength, char* pszOut,
                                  size_t nCapacity) {
    if (pszOut == nullptr || (pData == nullptr && nLength > 0)) return -1;
    size_t nText = EncodedLength(nLength);
    // Both limits guard the casts to int below: nText + 1 is at most nCapacity, which itself must
    // fit an int.
    if (nText + 1 > nCapacity || nLength > INT32_MAX || nCapacity > INT32_MAX) return -1;
    if (nLength == 0) {
        pszOut[0] = '\0';
        return 0;
    }
    int n = clibBase64Encode(pData, static_cast<int>(nLength), pszOut, static_cast<int>(nText + 1));
    return n < 0 ? -1 : n;
}

extern "C" unsigned char* Base64DecodeBuf(const char* pszText, size_t* pnLength) {
    if (pnLength != nullptr) *pnLength = 0;
    if (pszText == nullptr) return nullptr;
    size_t nText = std::strlen(pszText);
    size_t nGroups = nText / kGroupChars;
    // "TWE=" is one group, 3 bytes less 1 pad, so 2 bytes. One to three characters after the last
    // whole group are ignored.
    size_t nLength = nGroups * kGroupBytes;
    if (nGroups > 0) nLength -= TrailingPads(pszText + nGroups * kGroupChars - 2);
    // Room for the last whole group, whose padding bytes are dropped.
    unsigned char* pOut =
        static_cast<unsigned char*>(clibMalloc(nGroups * kGroupBytes + 1, __FILE__, __LINE__));
    if (pOut == nullptr) return nullptr;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText);
    for (size_t i = 0; i < nGroups; ++i)
        DecodeGroup(p + i * kGroupChars, kDecode.value, pOut + i * kGroupBytes);
    if (pnLength != nullptr) *pnLength = nLength;
    return pOut;
}

extern "C" long Base64DecodeInPlace(char* pszText, unsigned char* pOut, size_t nCapacity) {
    if (pszText == nullptr || pOut == nullptr) return -1;
    // Measure first, so that a result that does not fit changes nothing.
    size_t nKept = 0;
    // Holds the last two kept characters, so pads are found even when line breaks follow them.
    char last2[2] = {0, 0};
    for (const char* p = pszText; *p != '\0'; ++p) {
        if (!IsAlphabetOrPad(*p)) continue;
        last2[0] = last2[1];
        last2[1] = *p;
        ++nKept;
    }
    size_t nGroups = nKept / kGroupChars;
    size_t nLength = nGroups * kGroupBytes;
    size_t nPads = TrailingPads(last2);
    // Text such as "==" has no whole group but two pads; the test keeps the unsigned subtraction
    // from wrapping.
    nLength = nLength > nPads ? nLength - nPads : 0;
    if (nLength > nCapacity) return -1;

    size_t nOut = 0;
    for (const char* p = pszText; *p != '\0'; ++p) {
        // Compacts the caller's text in place; nOut never passes p, so no unread character is
        // overwritten.
        if (IsAlphabetOrPad(*p)) pszText[nOut++] = *p;
    }
    pszText[nOut] = '\0';
    unsigned char group[kGroupBytes];
    uint8_t values[256];
    for (int c = 0; c < 256; ++c)
        values[c] = static_cast<uint8_t>(Base64CharValue(c));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText);
    for (size_t i = 0; i < nGroups; ++i) {
        // Decoding into a local group first keeps the last group from writing past a pOut that
        // holds just nLength bytes. Since each group is read before fewer bytes are written, pOut
        // may even be pszText itself.
        DecodeGroup(p + i * kGroupChars, values, group);
        size_t nAt = i * kGroupBytes;
        for (size_t k = 0; k < kGroupBytes && nAt + k < nLength; ++k)
            pOut[nAt + k] = group[k];
    }
    return static_cast<long>(nLength);
}

extern "C" int Base64IsChar(int c) {
    // The range is tested before the narrowing cast; otherwise 0x141 would become 0x41 and pass as
    // "A".
    return c >= 0 && c <= 0xFF && IsAlphabetOrPad(static_cast<char>(c)) ? 1 : 0;
}

// The result 63 stands for "/" but also for any character outside the alphabet, so it does not
// tell whether c was valid; Base64IsChar does, though it accepts "=" too.
extern "C" int Base64CharValue(int c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    return 63;
}

extern "C" char* Base64DupStr(const char* pszText) {
    if (pszText == nullptr) return nullptr;
    return clibStrDup(pszText, __FILE__, __LINE__);
}

// Returns a zero-filled buffer with room for the text and its terminator; the characters
// themselves are not copied.
extern "C" char* Base64AllocStr(const char* pszText) {
    if (pszText == nullptr) return nullptr;
    size_t nSize = std::strlen(pszText) + 1;
    char* psz = static_cast<char*>(clibMalloc(nSize, __FILE__, __LINE__));
    if (psz != nullptr) std::memset(psz, 0, nSize);
    return psz;
}
