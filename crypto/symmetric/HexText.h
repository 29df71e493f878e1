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

// Leaves an empty text in a buffer of nSize bytes (nothing for nSize < 1).
inline void ClearText(char* pszOut, int nSize) {
    if (pszOut != nullptr && nSize > 0) pszOut[0] = '\0';
}

}  // namespace crypto
