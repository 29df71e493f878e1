#include "crypto/pki/Pki.h"

#include <climits>
#include <cstring>
#include <new>

#include "base/clib/Alloc.h"
#include "base/clib/TextFunc.h"
#include "base/clib/Verify.h"
#include "crypto/pki/Ecc.h"
#include "crypto/pki/RsaRef.h"
#include "crypto/pki/RsaZero.h"
#include "crypto/pki/Sm2.h"

namespace {

constexpr int kLengthBytes = 4;  // the plain length after a type-0 frame
constexpr int kCheckTextLen = 128;
constexpr int kCheckBuffer = 1024;

enum class Op { kPublicEncrypt, kPrivateDecrypt, kPrivateEncrypt, kPublicDecrypt };

typedef int (*PFNBLOCKS)(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                         const BYTE* pKey);

// The operation of types 1 to 4.
PFNBLOCKS BlocksOf(int nType, Op op) {
    static const PFNBLOCKS s_aRsa[] = {RsaPublicEncryptBlocks, RsaPrivateDecryptBlocks,
                                       RsaPrivateEncryptBlocks, RsaPublicDecryptBlocks};
    static const PFNBLOCKS s_aEcc[] = {EccPublicEncrypt, EccPrivateDecrypt, EccPrivateEncrypt,
                                       EccPublicDecrypt};
    static const PFNBLOCKS s_aSm2[] = {Sm2PublicEncrypt, Sm2PrivateDecrypt, Sm2PrivateEncrypt,
                                       Sm2PublicDecrypt};
    const int i = static_cast<int>(op);
    switch (nType) {
        case kPkiTypeRsa2:
            return s_aRsa[i];
        case kPkiTypeEcc1:
        case kPkiTypeEcc2:
            return s_aEcc[i];
        case kPkiTypeSm2:
            return s_aSm2[i];
        default:
            return nullptr;
    }
}

void PutLength(BYTE* p, int n) {
    for (int i = 0; i < kLengthBytes; ++i)
        p[i] = static_cast<BYTE>(static_cast<unsigned>(n) >> (8 * i));
}

long long GetLength(const BYTE* p) {
    unsigned n = 0;
    for (int i = 0; i < kLengthBytes; ++i)
        n |= static_cast<unsigned>(p[i]) << (8 * i);
    return static_cast<int>(n);
}

// A zeroed block of the base library, cleared before it is freed.
class WorkBuffer {
public:
    explicit WorkBuffer(int nSize) : m_nSize(nSize) {
        m_p = static_cast<BYTE*>(clibAllocBlock(nSize));
        if (m_p != nullptr) std::memset(m_p, 0, static_cast<size_t>(nSize));
    }
    ~WorkBuffer() {
        if (m_p != nullptr) {
            volatile BYTE* v = m_p;
            for (int i = 0; i < m_nSize; ++i)
                v[i] = 0;
            clibFreeBlock(m_p);
        }
    }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    BYTE* Get() const { return m_p; }

private:
    BYTE* m_p;
    int m_nSize;
};

// Type 0: blocks of c bytes, each a raw block of the key, then the plain
// length; transformed in a work buffer so that a failing block leaves the
// caller's buffer as it was.
int Type0Encrypt(BYTE* pBuffer, int nLength, int nCapacity, const BYTE* pKey, bool bPrivate) {
    const int c = PkiGetModulusBytes(pKey);
    if (c == 0) return -1;
    const long long nTotal = (static_cast<long long>(nLength) + c - 1) / c * c + kLengthBytes;
    if (nTotal > nCapacity) return -1;
    WorkBuffer work(static_cast<int>(nTotal));
    if (work.Get() == nullptr) {
        clibVerifyFailed("", 0, "OutBuffer!=NULL");
        return -1;
    }
    std::memcpy(work.Get(), pBuffer, static_cast<size_t>(nLength));
    const int nBlocks = static_cast<int>((nTotal - kLengthBytes) / c);
    for (int i = 0; i < nBlocks; ++i) {
        BYTE* pBlock = work.Get() + i * c;
        BYTE abOut[kRsaRefMaxModulusLen];
        UINT nOut = 0;
        int rc = bPrivate ? RsaRefPrivateBlock(abOut, &nOut, pBlock, static_cast<UINT>(c),
                                               reinterpret_cast<const RsaRefPrivateKey*>(pKey))
                          : RsaRefPublicBlock(abOut, &nOut, pBlock, static_cast<UINT>(c),
                                              reinterpret_cast<const RsaRefPublicKey*>(pKey));
        if (rc != kRsaRefOk || nOut != static_cast<UINT>(c)) return -1;
        std::memcpy(pBlock, abOut, static_cast<size_t>(c));
    }
    PutLength(work.Get() + nTotal - kLengthBytes, nLength);
    std::memcpy(pBuffer, work.Get(), static_cast<size_t>(nTotal));
    return static_cast<int>(nTotal);
}

int Type0Decrypt(BYTE* pBuffer, int nLength, int nCapacity, const BYTE* pKey, bool bPrivate) {
    const int c = PkiGetModulusBytes(pKey);
    if (c == 0 || nLength < kLengthBytes || (nLength - kLengthBytes) % c != 0) return -1;
    const long long nPlain = GetLength(pBuffer + nLength - kLengthBytes);
    if (nPlain < 0 || nPlain > nCapacity || nPlain > nLength ||
        (nPlain + c - 1) / c * c + kLengthBytes != nLength) {
        return -1;
    }
    if (nPlain == 0) return 0;
    const int nBlocks = (nLength - kLengthBytes) / c;
    WorkBuffer work(nLength);
    if (work.Get() == nullptr) {
        clibVerifyFailed("", 0, "OutBuffer!=NULL");
        return -1;
    }
    for (int i = 0; i < nBlocks; ++i) {
        UINT nOut = 0;
        const BYTE* pBlock = pBuffer + i * c;
        BYTE* pOut = work.Get() + i * c;
        int rc = bPrivate ? RsaRefPrivateBlock(pOut, &nOut, pBlock, static_cast<UINT>(c),
                                               reinterpret_cast<const RsaRefPrivateKey*>(pKey))
                          : RsaRefPublicBlock(pOut, &nOut, pBlock, static_cast<UINT>(c),
                                              reinterpret_cast<const RsaRefPublicKey*>(pKey));
        if (rc != kRsaRefOk || nOut != static_cast<UINT>(c)) return -1;
    }
    std::memcpy(pBuffer, work.Get(), static_cast<size_t>(nPlain));
    return static_cast<int>(nPlain);
}

int BlockOp(int nType, Op op, BYTE* pBuffer, int nLength, int nCapacity, const BYTE* pKey) {
    if (nLength <= 0 || nType < 0 || nType >= kPkiTypeCount || pBuffer == nullptr ||
        pKey == nullptr) {
        return -1;
    }
    try {
        const bool bPrivateKey = op == Op::kPrivateDecrypt || op == Op::kPrivateEncrypt;
        // A peer's type-0 key below the type's default size protects nothing,
        // and a tiny one costs a block operation per byte or two: refused.
        if (nType == kPkiTypeRsa && !bPrivateKey &&
            RsaRefGetBits(pKey) < static_cast<UINT>(kPkiMinType0PublicBits)) {
            return -1;
        }
        if (nType == kPkiTypeRsa) {
            bool bEncrypt = op == Op::kPublicEncrypt || op == Op::kPrivateEncrypt;
            return bEncrypt ? Type0Encrypt(pBuffer, nLength, nCapacity, pKey, bPrivateKey)
                            : Type0Decrypt(pBuffer, nLength, nCapacity, pKey, bPrivateKey);
        }
        const int nSize = PkiGetCipherSize(nType, pKey, !bPrivateKey, nLength);
        if (nSize <= 0) return -1;
        WorkBuffer work(nSize);
        if (work.Get() == nullptr) {
            clibVerifyFailed("", 0, nType == kPkiTypeSm2 ? "OutBuffer != NULL" : "OutBuffer!=NULL");
            return -1;
        }
        int nOut = nSize;
        if (BlocksOf(nType, op)(work.Get(), &nOut, pBuffer, nLength, pKey) != 0 || nOut < 0 ||
            nOut > nCapacity) {
            return -1;
        }
        std::memcpy(pBuffer, work.Get(), static_cast<size_t>(nOut));
        return nOut;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

}  // namespace

int PkiGetKeyBits(int nType, int nSizeIndex) {
    const PkiSizeTable& t = PkiSizeTableOf(nType);
    return nSizeIndex >= 0 && nSizeIndex < t.nCount ? t.anBits[nSizeIndex] : t.nDefaultBits;
}

int PkiNormalizeKeyBits(int nType, int nBits, int* pnSizeIndex) {
    const PkiSizeTable& t = PkiSizeTableOf(nType);
    int nIndex = t.nDefaultIndex;
    int nResult = t.nDefaultBits;
    for (int i = 0; i < t.nCount; ++i) {
        if (t.anBits[i] == nBits) {
            nIndex = i;
            nResult = nBits;
            break;
        }
    }
    if (pnSizeIndex != nullptr) *pnSizeIndex = nIndex;
    return nResult;
}

int PkiGetKeySizeIndex(int nType, int nBitsOrIndex) {
    const PkiSizeTable& t = PkiSizeTableOf(nType);
    for (int i = 0; i < t.nCount; ++i) {
        if (t.anBits[i] == nBitsOrIndex) return i;
    }
    return nBitsOrIndex >= 0 && nBitsOrIndex < t.nCount ? nBitsOrIndex : -1;
}

int PkiGetKeyBlobSize(int nType, int nSizeIndex, BOOL bPublic) {
    const int nBits = PkiGetKeyBits(nType, nSizeIndex);
    int nPrivate = 0, nPublic = 0;
    switch (nType) {
        case kPkiTypeRsa2:
            RsaGetBlobSizes(nBits, &nPrivate, &nPublic);
            break;
        case kPkiTypeEcc1:
        case kPkiTypeEcc2:
            EccGetBlobSizes(nBits, &nPrivate, &nPublic);
            break;
        case kPkiTypeSm2: {
            const PkiSizeTable& t = PkiSizeTableOf(nType);
            int nIndex = nSizeIndex >= 0 && nSizeIndex < t.nCount ? nSizeIndex : t.nDefaultIndex;
            Sm2GetBlobSizes(nIndex, &nPrivate, &nPublic);
            break;
        }
        default:
            nPrivate = static_cast<int>(sizeof(RsaRefPrivateKey));
            nPublic = static_cast<int>(sizeof(RsaRefPublicKey));
            break;
    }
    return bPublic ? nPublic : nPrivate;
}

int PkiGetModulusBytes(const BYTE* pKeyBlob) {
    if (pKeyBlob == nullptr) return 0;
    const UINT nBits = RsaRefGetBits(pKeyBlob);
    if (nBits == 0 || nBits > static_cast<UINT>(kRsaRefMaxModulusBits)) return 0;
    return static_cast<int>((nBits + 7) / 8);
}

int PkiGetCipherSize(int nType, const BYTE* pKeyBlob, BOOL /*bPublic*/, int nPlainLen) {
    if (pKeyBlob == nullptr || nPlainLen < 0) return -1;
    int nSize = -1;
    switch (nType) {
        case kPkiTypeRsa: {
            const int c = PkiGetModulusBytes(pKeyBlob);
            if (c == 0) return -1;
            long long n = (static_cast<long long>(nPlainLen) + c - 1) / c * c + kLengthBytes;
            return n > INT_MAX ? -1 : static_cast<int>(n);
        }
        case kPkiTypeRsa2:
            if (RsaGetCipherSize(pKeyBlob, nPlainLen, &nSize) != 0) return -1;
            break;
        case kPkiTypeEcc1:
        case kPkiTypeEcc2:
            if (EccGetCipherSize(pKeyBlob, nPlainLen, &nSize) != 0) return -1;
            break;
        case kPkiTypeSm2:
            if (Sm2GetCipherSize(pKeyBlob, nPlainLen, &nSize) != 0) return -1;
            break;
        default:
            return -1;
    }
    return nSize;
}

int PkiGenerateKeyPair(BYTE* pPubKey, BYTE* pPriKey, int nType, int nSizeIndex, BOOL bStrongPrime,
                       BOOL bLargeExponent) {
    if (pPubKey == nullptr || pPriKey == nullptr) return 1;
    const int nBits = PkiGetKeyBits(nType, nSizeIndex);
    try {
        switch (nType) {
            case kPkiTypeRsa2:
                return RsaGenerateKeyPair(nBits, FALSE, pPubKey, pPriKey);
            case kPkiTypeEcc1:
            case kPkiTypeEcc2:
                return EccGenerateKeyPair(nBits, FALSE, pPubKey, pPriKey);
            case kPkiTypeSm2:
                return Sm2GenerateKeyPair(nSizeIndex, pPubKey, pPriKey);
            default: {
                auto* pPublic = reinterpret_cast<RsaRefPublicKey*>(pPubKey);
                auto* pPrivate = reinterpret_cast<RsaRefPrivateKey*>(pPriKey);
                return bStrongPrime ? RsaRefGenerateStrongKeyPair(static_cast<UINT>(nBits),
                                                                  bLargeExponent, pPublic, pPrivate)
                                    : RsaRefGenerateKeyPair(static_cast<UINT>(nBits),
                                                            bLargeExponent, pPublic, pPrivate);
            }
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

int PkiGenerateKeyPairBits(BYTE* pPubKey, BYTE* pPriKey, int nType, int nBits,
                           BOOL bLargeExponent) {
    int nIndex = 0;
    PkiNormalizeKeyBits(nType, nBits, &nIndex);
    return PkiGenerateKeyPair(pPubKey, pPriKey, nType, nIndex, FALSE, bLargeExponent);
}

int PkiGenerateStrongKeyPairBits(BYTE* pPubKey, BYTE* pPriKey, int nType, int nBits,
                                 BOOL bLargeExponent) {
    int nIndex = 0;
    PkiNormalizeKeyBits(nType, nBits, &nIndex);
    return PkiGenerateKeyPair(pPubKey, pPriKey, nType, nIndex, TRUE, bLargeExponent);
}

int PkiPublicEncrypt(int nType, BYTE* pBuffer, int nLength, int nCapacity, const BYTE* pPubKey) {
    return BlockOp(nType, Op::kPublicEncrypt, pBuffer, nLength, nCapacity, pPubKey);
}

int PkiPrivateDecrypt(int nType, BYTE* pBuffer, int nLength, int nCapacity, const BYTE* pPriKey) {
    return BlockOp(nType, Op::kPrivateDecrypt, pBuffer, nLength, nCapacity, pPriKey);
}

int PkiPrivateEncrypt(int nType, BYTE* pBuffer, int nLength, int nCapacity, const BYTE* pPriKey) {
    return BlockOp(nType, Op::kPrivateEncrypt, pBuffer, nLength, nCapacity, pPriKey);
}

int PkiPublicDecrypt(int nType, BYTE* pBuffer, int nLength, int nCapacity, const BYTE* pPubKey) {
    return BlockOp(nType, Op::kPublicDecrypt, pBuffer, nLength, nCapacity, pPubKey);
}

BOOL PkiCheckKeyPair(int nType, const BYTE* pPubKey, const BYTE* pPriKey) {
    if (pPubKey == nullptr || pPriKey == nullptr) return FALSE;
    char szText[kCheckTextLen + 1] = {};
    clibRandomStr(szText, kCheckTextLen);
    if (std::strlen(szText) != static_cast<size_t>(kCheckTextLen)) return FALSE;
    BYTE abWork[kCheckBuffer] = {};
    std::memcpy(abWork, szText, kCheckTextLen);
    int n = PkiPublicEncrypt(nType, abWork, kCheckTextLen, kCheckBuffer, pPubKey);
    bool bOk = n > 0 &&
               PkiPrivateDecrypt(nType, abWork, n, kCheckBuffer, pPriKey) == kCheckTextLen &&
               std::memcmp(abWork, szText, kCheckTextLen) == 0;
    if (bOk) {
        n = PkiPrivateEncrypt(nType, abWork, kCheckTextLen, kCheckBuffer, pPriKey);
        bOk = n > 0 && PkiPublicDecrypt(nType, abWork, n, kCheckBuffer, pPubKey) == kCheckTextLen &&
              std::memcmp(abWork, szText, kCheckTextLen) == 0;
    }
    volatile BYTE* v = abWork;
    for (int i = 0; i < kCheckBuffer; ++i)
        v[i] = 0;
    return bOk ? TRUE : FALSE;
}
