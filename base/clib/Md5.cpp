#include "base/clib/Md5.h"

#include <cstring>

#include "base/clib/Alloc.h"

namespace {

const BYTE kPadding[64] = {0x80};

inline DWORD RotateLeft(DWORD x, int n) {
    return (x << n) | (x >> (32 - n));
}

inline DWORD LoadLe32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

inline void StoreLe32(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

}  // namespace

#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
#define MD5_STEP(f, a, b, c, d, x, t, s) \
    (a) += f((b), (c), (d)) + (x) + (t); \
    (a) = RotateLeft((a), (s)) + (b)

extern "C" void clibMD5TransformWords(DWORD* pState, const DWORD* x) {
    DWORD a = pState[0], b = pState[1], c = pState[2], d = pState[3];

    MD5_STEP(MD5_F, a, b, c, d, x[0], 0xD76AA478u, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[1], 0xE8C7B756u, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070DBu, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[3], 0xC1BDCEEEu, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[4], 0xF57C0FAFu, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787C62Au, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[6], 0xA8304613u, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[7], 0xFD469501u, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098D8u, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8B44F7AFu, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[10], 0xFFFF5BB1u, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895CD7BEu, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6B901122u, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[13], 0xFD987193u, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[14], 0xA679438Eu, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49B40821u, 22);

    MD5_STEP(MD5_G, a, b, c, d, x[1], 0xF61E2562u, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[6], 0xC040B340u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265E5A51u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[0], 0xE9B6C7AAu, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[5], 0xD62F105Du, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[15], 0xD8A1E681u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[4], 0xE7D3FBC8u, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21E1CDE6u, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[14], 0xC33707D6u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[3], 0xF4D50D87u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455A14EDu, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[13], 0xA9E3E905u, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[2], 0xFCEFA3F8u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676F02D9u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8D2A4C8Au, 20);

    MD5_STEP(MD5_H, a, b, c, d, x[5], 0xFFFA3942u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771F681u, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6D9D6122u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[14], 0xFDE5380Cu, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[1], 0xA4BEEA44u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4BDECFA9u, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[7], 0xF6BB4B60u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[10], 0xBEBFBC70u, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289B7EC6u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[0], 0xEAA127FAu, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[3], 0xD4EF3085u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881D05u, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[9], 0xD9D4D039u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[12], 0xE6DB99E5u, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1FA27CF8u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[2], 0xC4AC5665u, 23);

    MD5_STEP(MD5_I, a, b, c, d, x[0], 0xF4292244u, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432AFF97u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[14], 0xAB9423A7u, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[5], 0xFC93A039u, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655B59C3u, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8F0CCC92u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[10], 0xFFEFF47Du, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845DD1u, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6FA87E4Fu, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[15], 0xFE2CE6E0u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[6], 0xA3014314u, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4E0811A1u, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[4], 0xF7537E82u, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[11], 0xBD3AF235u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2AD7D2BBu, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[9], 0xEB86D391u, 21);

    pState[0] += a;
    pState[1] += b;
    pState[2] += c;
    pState[3] += d;
}

#undef MD5_STEP
#undef MD5_I
#undef MD5_H
#undef MD5_G
#undef MD5_F

extern "C" void clibMD5Transform(DWORD* pState, const BYTE* pBlock) {
    DWORD x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLe32(pBlock + 4 * i);
    clibMD5TransformWords(pState, x);
}

extern "C" void clibMD5Init(clibMD5Context* pContext) {
    pContext->count[0] = pContext->count[1] = 0;
    pContext->state[0] = 0x67452301u;
    pContext->state[1] = 0xEFCDAB89u;
    pContext->state[2] = 0x98BADCFEu;
    pContext->state[3] = 0x10325476u;
}

extern "C" void clibMD5Update(clibMD5Context* pContext, const void* pData, UINT nLength) {
    if (nLength == 0) return;
    const BYTE* pInput = static_cast<const BYTE*>(pData);
    UINT nIndex = (pContext->count[0] >> 3) & 0x3F;
    DWORD nBitsLow = pContext->count[0] + (static_cast<DWORD>(nLength) << 3);
    if (nBitsLow < pContext->count[0]) pContext->count[1]++;
    pContext->count[0] = nBitsLow;
    pContext->count[1] += static_cast<DWORD>(nLength) >> 29;

    UINT nPartLen = 64 - nIndex;
    UINT i = 0;
    if (nLength >= nPartLen) {
        std::memcpy(&pContext->buffer[nIndex], pInput, nPartLen);
        clibMD5Transform(pContext->state, pContext->buffer);
        for (i = nPartLen; i + 63 < nLength; i += 64)
            clibMD5Transform(pContext->state, pInput + i);
        nIndex = 0;
    }
    std::memcpy(&pContext->buffer[nIndex], pInput + i, nLength - i);
}

extern "C" void clibMD5Final(BYTE* pDigest, clibMD5Context* pContext) {
    BYTE abyBits[8];
    StoreLe32(abyBits, pContext->count[0]);
    StoreLe32(abyBits + 4, pContext->count[1]);
    UINT nIndex = (pContext->count[0] >> 3) & 0x3F;
    UINT nPadLen = (nIndex < 56) ? (56 - nIndex) : (120 - nIndex);
    clibMD5Update(pContext, kPadding, nPadLen);
    clibMD5Update(pContext, abyBits, 8);
    for (int i = 0; i < 4; ++i)
        StoreLe32(pDigest + 4 * i, pContext->state[i]);
    clibSecureZero(pContext, sizeof(*pContext));
}

extern "C" void clibMD5OfBuffer(const void* pData, int nLength, BYTE* pDigest) {
    if (pData == nullptr || nLength <= 0) {
        std::memset(pDigest, 0, 16);
        return;
    }
    clibMD5Context ctx;
    clibMD5Init(&ctx);
    clibMD5Update(&ctx, pData, static_cast<UINT>(nLength));
    clibMD5Final(pDigest, &ctx);
}

extern "C" void clibMD5OfString(const char* pszText, BYTE* pDigest) {
    if (pszText == nullptr) {
        std::memset(pDigest, 0, 16);
        return;
    }
    clibMD5Context ctx;
    clibMD5Init(&ctx);
    clibMD5Update(&ctx, pszText, static_cast<UINT>(std::strlen(pszText)));
    clibMD5Final(pDigest, &ctx);
}

extern "C" void clibMD5DigestToHex(const BYTE* pDigest, char* pszHex) {
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        pszHex[2 * i] = kDigits[pDigest[i] >> 4];
        pszHex[2 * i + 1] = kDigits[pDigest[i] & 0x0F];
    }
    pszHex[32] = '\0';
}

extern "C" void clibMD5HexOfBuffer(const void* pData, int nLength, char* pszHex) {
    if (pszHex == nullptr) return;
    clibMD5Context ctx;
    BYTE abyDigest[16];
    clibMD5Init(&ctx);
    if (pData != nullptr && nLength > 0) clibMD5Update(&ctx, pData, static_cast<UINT>(nLength));
    clibMD5Final(abyDigest, &ctx);
    clibMD5DigestToHex(abyDigest, pszHex);
}

extern "C" void clibMD5HexOfString(const char* pszText, char* pszHex) {
    int nLength = pszText != nullptr ? static_cast<int>(std::strlen(pszText)) : 0;
    clibMD5HexOfBuffer(pszText, nLength, pszHex);
}

extern "C" BOOL clibMD5Equal(const BYTE* pDigestA, const BYTE* pDigestB) {
    if (pDigestA == nullptr || pDigestB == nullptr) return FALSE;
    return std::memcmp(pDigestA, pDigestB, 16) == 0 ? TRUE : FALSE;
}
