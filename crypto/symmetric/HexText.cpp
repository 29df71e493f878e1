#include "crypto/symmetric/HexText.h"

namespace crypto {

bool BytesToUpperHex(const BYTE* pData, int nLength, char* pszOut, int nOutSize) {
    static const char kDigits[] = "0123456789ABCDEF";
    if (pszOut == nullptr || nLength < 0 || nOutSize <= 2 * static_cast<int64_t>(nLength)) {
        ClearText(pszOut, nOutSize);
        return false;
    }
    for (int i = 0; i < nLength; ++i) {
        pszOut[2 * i] = kDigits[pData[i] >> 4];
        pszOut[2 * i + 1] = kDigits[pData[i] & 0x0F];
    }
    pszOut[2 * nLength] = '\0';
    return true;
}

static int LenientDigit(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return u - 55;
    if (u >= 'a' && u <= 'z') return u - 87;
    return u - 48;
}

void LenientHexToBytes(const char* pszHex, int nBytes, BYTE* pOut) {
    for (int i = 0; i < nBytes; ++i) {
        int v = LenientDigit(pszHex[2 * i]) * 16 + LenientDigit(pszHex[2 * i + 1]);
        pOut[i] = static_cast<BYTE>(v);
    }
}

}  // namespace crypto
