#include "base/clib/Base64.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kSkip = 0xFF;

struct DecodeTable {
    uint8_t value[256];
    constexpr DecodeTable() : value() {
        for (int i = 0; i < 256; ++i)
            value[i] = kSkip;
        for (int i = 0; i < 64; ++i)
            value[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    }
};
constexpr DecodeTable kDecode;

// The two characters of every 12-bit value, so that three bytes take two
// table reads.
struct PairTable {
    char pair[4096][2];
    constexpr PairTable() : pair() {
        for (int i = 0; i < 4096; ++i) {
            pair[i][0] = kAlphabet[i >> 6];
            pair[i][1] = kAlphabet[i & 0x3F];
        }
    }
};
constexpr PairTable kPairs;

inline void EncodeGroup(const uint8_t* p, char* pszOut) {
    uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    std::memcpy(pszOut, kPairs.pair[v >> 12], 2);
    std::memcpy(pszOut + 2, kPairs.pair[v & 0xFFF], 2);
}

// The callers see a buffer that was zeroed before the work; only the bytes
// behind the written ones are cleared, so that each byte is written once.
int ZeroRest(void* pBuffer, size_t nPos, size_t nSize, int nResult) {
    std::memset(static_cast<char*>(pBuffer) + nPos, 0, nSize - nPos);
    return nResult;
}

// Encodes into a buffer of nRoom bytes (at least 1); *pnPos receives the
// bytes written.
int Encode(const uint8_t* p, size_t nLen, char* pszBuffer, size_t nRoom, size_t* pnPos) {
    size_t& nPos = *pnPos;
    // Whole groups while the four characters and the zero still fit.
    size_t nGroups = nLen / 3;
    size_t nFit = (nRoom - 1) / 4;
    size_t nFast = nGroups < nFit ? nGroups : nFit;
    for (size_t i = 0; i < nFast; ++i, p += 3, nPos += 4)
        EncodeGroup(p, pszBuffer + nPos);
    size_t nRest = nLen - nFast * 3;
    if (nRest == 0) return static_cast<int>(nPos);
    // Tail (or the group that no longer fits): character by character.
    uint8_t tail[3] = {0, 0, 0};
    size_t nTake = nRest < 3 ? nRest : 3;
    std::memcpy(tail, p, nTake);
    char group[4];
    EncodeGroup(tail, group);
    if (nTake < 3) group[3] = '=';
    if (nTake < 2) group[2] = '=';
    for (int i = 0; i < 4; ++i) {
        if (nPos + 1 >= nRoom) return -1;
        pszBuffer[nPos++] = group[i];
    }
    if (nRest > 3 || nPos >= nRoom) return -1;
    return static_cast<int>(nPos);
}

// Decodes into a buffer of nRoom bytes (at least 1), leaving the byte
// behind the written ones for the terminator; *pnPos as above.
int Decode(const uint8_t* p, uint8_t* pOut, size_t nRoom, size_t* pnPos) {
    size_t& nPos = *pnPos;
    uint32_t nAcc = 0;
    int nBits = 0;
    for (;;) {
        // Four alphabet characters in a row make three bytes at once; this
        // also needs the three bytes and the zero to fit.
        if (nBits == 0 && nPos + 3 < nRoom) {
            uint8_t a = kDecode.value[p[0]];
            if (a != kSkip) {
                uint8_t b = kDecode.value[p[1]];
                uint8_t c = b == kSkip ? kSkip : kDecode.value[p[2]];
                uint8_t d = c == kSkip ? kSkip : kDecode.value[p[3]];
                if (d != kSkip) {
                    uint32_t v = (uint32_t{a} << 18) | (uint32_t{b} << 12) | (uint32_t{c} << 6) | d;
                    pOut[nPos] = static_cast<uint8_t>(v >> 16);
                    pOut[nPos + 1] = static_cast<uint8_t>(v >> 8);
                    pOut[nPos + 2] = static_cast<uint8_t>(v);
                    nPos += 3;
                    p += 4;
                    continue;
                }
            }
        }
        uint8_t ch = *p++;
        if (ch == 0) break;
        uint8_t v = kDecode.value[ch];
        if (v == kSkip) continue;
        nAcc = (nAcc << 6) | v;
        nBits += 6;
        if (nBits >= 8) {
            nBits -= 8;
            if (nPos + 1 >= nRoom) return -1;
            pOut[nPos++] = static_cast<uint8_t>(nAcc >> nBits);
            nAcc &= (1u << nBits) - 1;
        }
    }
    return static_cast<int>(nPos);
}

}  // namespace

extern "C" int clibBase64Encode(const void* pData, int nLength, char* pszBuffer, int nSize) {
    if (nSize < 0) return -1;
    if (nSize == 0 || pszBuffer == nullptr) return 0;
    size_t nPos = 0;
    if (pData == nullptr || nLength == 0)
        return ZeroRest(pszBuffer, 0, static_cast<size_t>(nSize), 0);
    size_t nLen =
        nLength < 0 ? std::strlen(static_cast<const char*>(pData)) : static_cast<size_t>(nLength);
    int nResult = Encode(static_cast<const uint8_t*>(pData), nLen, pszBuffer,
                         static_cast<size_t>(nSize), &nPos);
    return ZeroRest(pszBuffer, nPos, static_cast<size_t>(nSize), nResult);
}

extern "C" int clibBase64Decode(const char* pszText, void* pBuffer, int nSize) {
    if (nSize < 0) return -1;
    if (nSize == 0 || pBuffer == nullptr) return 0;
    size_t nPos = 0;
    int nResult = 0;
    if (pszText != nullptr && pszText[0] != '\0') {
        nResult = Decode(reinterpret_cast<const uint8_t*>(pszText), static_cast<uint8_t*>(pBuffer),
                         static_cast<size_t>(nSize), &nPos);
    }
    return ZeroRest(pBuffer, nPos, static_cast<size_t>(nSize), nResult);
}
