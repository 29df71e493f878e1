#include "crypto/pki/NumberField.h"

#include <cstring>

namespace {

constexpr int kFieldHeader = 2;
constexpr int kMaxStringBytes = 255;
constexpr BYTE kFillByte = 0x88;

int WordCount(const BIGNUM* pNumber) {
    return (BN_num_bytes(pNumber) + 3) / 4;
}

}  // namespace

int PkiNumberFieldSize(const BIGNUM* pNumber) {
    if (pNumber == nullptr || BN_is_zero(pNumber)) return 0;
    int nWords = WordCount(pNumber);
    return nWords > kNumberFieldMaxWords ? 0 : kFieldHeader + 4 * nWords;
}

int EccWriteNumberField(BYTE* pBuffer, int* pnLength, int nCapacity, const BIGNUM* pNumber) {
    if (pBuffer == nullptr || nCapacity <= 1) return 1;
    int nSize = PkiNumberFieldSize(pNumber);
    if (nSize == 0 || nSize > nCapacity) return 1;
    pBuffer[0] = static_cast<BYTE>((nSize - kFieldHeader) / 4);
    pBuffer[1] = BN_is_negative(pNumber) ? 1 : 0;
    if (BN_bn2lebinpad(pNumber, pBuffer + kFieldHeader, nSize - kFieldHeader) < 0) return 1;
    if (pnLength != nullptr) *pnLength = nSize;
    return 0;
}

int EccReadNumberField(BIGNUM* pNumber, int* pnLength, const BYTE* pBuffer, int nAvailable) {
    if (pNumber == nullptr || pBuffer == nullptr || nAvailable < kFieldHeader) return 1;
    const int nWords = pBuffer[0];
    const int nSign = pBuffer[1];
    if (nWords == 0 || nSign > 1) return 1;
    const int nSize = kFieldHeader + 4 * nWords;
    if (nSize > nAvailable) return 1;
    const BYTE* pTop = pBuffer + nSize - 4;
    if ((pTop[0] | pTop[1] | pTop[2] | pTop[3]) == 0) return 1;
    if (BN_lebin2bn(pBuffer + kFieldHeader, nSize - kFieldHeader, pNumber) == nullptr) return 1;
    BN_set_negative(pNumber, nSign);
    if (pnLength != nullptr) *pnLength = nSize;
    return 0;
}

int PkiPackByteString(BIGNUM* pNumber, const BYTE* pData, int nLength, int nMaxWords) {
    if (pNumber == nullptr || (pData == nullptr && nLength > 0) || nLength < 0 ||
        nLength > kMaxStringBytes) {
        return 1;
    }
    BYTE abBytes[kMaxStringBytes + 4];
    const int nBytes = (1 + nLength + 3) / 4 * 4;
    if (nBytes / 4 > nMaxWords) return 1;
    abBytes[0] = static_cast<BYTE>(nLength);
    if (nLength > 0) std::memcpy(abBytes + 1, pData, static_cast<size_t>(nLength));
    std::memset(abBytes + 1 + nLength, kFillByte, static_cast<size_t>(nBytes - 1 - nLength));
    bool bOk = BN_lebin2bn(abBytes, nBytes, pNumber) != nullptr;
    OPENSSL_cleanse(abBytes, sizeof(abBytes));
    return bOk ? 0 : 1;
}

int PkiUnpackByteString(const BIGNUM* pNumber, int nBytes, BYTE* pOut, int nCapacity,
                        int* pnLength) {
    if (pNumber == nullptr || nBytes < 1 || nBytes > kMaxStringBytes + 4 ||
        BN_is_negative(pNumber) || BN_num_bytes(pNumber) > nBytes) {
        return 1;
    }
    BYTE abBytes[kMaxStringBytes + 4];
    if (BN_bn2lebinpad(pNumber, abBytes, nBytes) < 0) return 1;
    const int nLength = abBytes[0];
    int nResult = 1;
    if (nLength <= nBytes - 1 && nLength <= nCapacity && (pOut != nullptr || nLength == 0)) {
        if (nLength > 0) std::memcpy(pOut, abBytes + 1, static_cast<size_t>(nLength));
        if (pnLength != nullptr) *pnLength = nLength;
        nResult = 0;
    }
    OPENSSL_cleanse(abBytes, sizeof(abBytes));
    return nResult;
}
