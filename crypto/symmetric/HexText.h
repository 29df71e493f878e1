// The hex form of the cipher text helpers: upper-case digit pairs out, and the
// lenient digit rule in ('A'-'Z' count c - 55, 'a'-'z' c - 87, anything else
// c - 48; characters are not validated).
#pragma once

#include "base/sys/Types.h"

namespace crypto {

// Writes 2 * nLength upper-case digits and a zero when nOutSize exceeds
// 2 * nLength; otherwise leaves an empty text (when nOutSize > 0) and fails.
bool BytesToUpperHex(const BYTE* pData, int nLength, char* pszOut, int nOutSize);

// Decodes nBytes digit pairs, high digit first.
void LenientHexToBytes(const char* pszHex, int nBytes, BYTE* pOut);

// Enciphers or deciphers nLength bytes in place; false on failure.
typedef bool (*PFNCIPHERINPLACE)(void* pCipher, BYTE* pBuffer, int nLength);

// The text helpers of the ciphers: the text with its terminating zero,
// zero-padded to whole units of nUnit bytes, enciphered and written as
// upper-case hex. False, with an empty output, when enciphering fails or the
// output cannot hold the hex text and its zero.
bool EncipherTextToHex(void* pCipher, PFNCIPHERINPLACE pfnEncrypt, int nUnit, const char* pszText,
                       char* pszOut, int nOutSize);
// The inverse: the hex length must be a multiple of 2 * nUnit, deciphering
// must succeed and the text (up to its first zero byte) must be shorter than
// nOutSize; otherwise false with an empty output.
bool DecipherHexToText(void* pCipher, PFNCIPHERINPLACE pfnDecrypt, int nUnit, const char* pszHex,
                       char* pszOut, int nOutSize);

// Leaves an empty text in a buffer of nSize bytes (nothing for nSize < 1).
inline void ClearText(char* pszOut, int nSize) {
    if (pszOut != nullptr && nSize > 0) pszOut[0] = '\0';
}

}  // namespace crypto
