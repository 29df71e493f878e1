#include "crypto/symmetric/HexText.h"

#include <cstring>

#include "base/clib/Alloc.h"
#include "crypto/symmetric/ByteOrder.h"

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

bool EncipherTextToHex(void* pCipher, PFNCIPHERINPLACE pfnEncrypt, int nUnit, const char* pszText,
                       char* pszOut, int nOutSize) {
    if (pszText == nullptr) pszText = "";
    size_t n = std::strlen(pszText);
    size_t nWork = static_cast<size_t>(nUnit) * (n / static_cast<size_t>(nUnit) + 1);
    BYTE* pWork =
        nWork <= 0x3FFFFFFF ? static_cast<BYTE*>(clibMalloc(nWork, __FILE__, __LINE__)) : nullptr;
    if (pWork == nullptr) {
        ClearText(pszOut, nOutSize);
        return false;
    }
    std::memset(pWork, 0, nWork);
    std::memcpy(pWork, pszText, n);
    int nLength = static_cast<int>(nWork);
    bool bOk =
        pfnEncrypt(pCipher, pWork, nLength) && BytesToUpperHex(pWork, nLength, pszOut, nOutSize);
    if (!bOk) ClearText(pszOut, nOutSize);
    WipeBytes(pWork, nWork);
    clibFree(pWork, __FILE__, __LINE__);
    return bOk;
}

bool DecipherHexToText(void* pCipher, PFNCIPHERINPLACE pfnDecrypt, int nUnit, const char* pszHex,
                       char* pszOut, int nOutSize) {
    size_t n = pszHex != nullptr ? std::strlen(pszHex) : 0;
    if (pszHex == nullptr || n % (2 * static_cast<size_t>(nUnit)) != 0 || n > 0x7FFFFFFF) {
        ClearText(pszOut, nOutSize);
        return false;
    }
    int nBytes = static_cast<int>(n / 2);
    BYTE* pWork =
        static_cast<BYTE*>(clibMalloc(static_cast<size_t>(nBytes) + 1, __FILE__, __LINE__));
    if (pWork == nullptr) {
        ClearText(pszOut, nOutSize);
        return false;
    }
    LenientHexToBytes(pszHex, nBytes, pWork);
    pWork[nBytes] = 0;
    bool bOk = pfnDecrypt(pCipher, pWork, nBytes);
    size_t nText = std::strlen(reinterpret_cast<char*>(pWork));
    bOk = bOk && pszOut != nullptr && nOutSize > 0 && nText < static_cast<size_t>(nOutSize);
    if (bOk) {
        std::memcpy(pszOut, pWork, nText + 1);
    } else {
        ClearText(pszOut, nOutSize);
    }
    WipeBytes(pWork, static_cast<size_t>(nBytes));
    clibFree(pWork, __FILE__, __LINE__);
    return bOk;
}

}  // namespace crypto
