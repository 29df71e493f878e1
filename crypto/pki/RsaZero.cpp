#include "crypto/pki/RsaZero.h"

#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/params.h>
#include <openssl/rsa.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "crypto/pki/BigNum.h"
#include "crypto/pki/KeyTypes.h"
#include "crypto/pki/NumberField.h"

using pki::BnPtr;
using pki::PkeyCtxPtr;
using pki::PkeyPtr;

namespace {

constexpr int kPublicExponent = 65537;
// Field order of the private blob after n: d, e, p, q, dP, dQ, qInv.
constexpr int kPrivateFields = 8;
constexpr int kSmallKeyBits = 512;  // the library generates no smaller key

const PkiSizeTable& Sizes() {
    return kPkiSizeTables[kPkiTypeRsa2];
}

int BitsOfIndex(int nIndex) {
    return nIndex >= 0 && nIndex < Sizes().nCount ? Sizes().anBits[nIndex] : 0;
}

// The block size of a key: 4 * (bits / 32), the modulus length.
int BlockSize(int nBits) {
    return 4 * (nBits / 32);
}

// The numbers of a key, in the private blob's order.
struct RsaNumbers {
    BnPtr n, d, e, p, q, dP, dQ, qInv;
    int nSizeIndex = -1;

    BnPtr* Field(int i) {
        BnPtr* fields[kPrivateFields] = {&n, &d, &e, &p, &q, &dP, &dQ, &qInv};
        return fields[i];
    }
};

// Reads the fields; *pnLength (when given) receives the bytes they take.
bool ReadBlob(const BYTE* pBlob, bool bPrivate, RsaNumbers* pKey, int* pnLength = nullptr) {
    if (pBlob == nullptr || BitsOfIndex(pBlob[0]) == 0) return false;
    pKey->nSizeIndex = pBlob[0];
    const int nArea = bPrivate ? kPkiPrivateBlobArea : kPkiPublicBlobArea;
    int nAt = 1;
    // A public blob holds n and e only.
    const int aPublic[] = {0, 2};
    const int nCount = bPrivate ? kPrivateFields : 2;
    for (int i = 0; i < nCount; ++i) {
        BnPtr* pField = pKey->Field(bPrivate ? i : aPublic[i]);
        pField->reset(bPrivate ? BN_secure_new() : BN_new());
        int nLen = 0;
        if (!*pField || EccReadNumberField(pField->get(), &nLen, pBlob + nAt, nArea - nAt) != 0 ||
            BN_is_negative(pField->get())) {
            return false;
        }
        nAt += nLen;
    }
    // Blocks are of the size byte's length and the library writes whole
    // moduli: a modulus of any other length is not a key of this blob.
    if (BN_num_bytes(pKey->n.get()) != BlockSize(BitsOfIndex(pKey->nSizeIndex))) return false;
    if (pnLength != nullptr) *pnLength = nAt;
    return true;
}

// Writes the size index and the fields; false when one cannot be written.
bool WriteBlob(BYTE* pBlob, int nArea, int nSizeIndex, const BIGNUM* const* apFields, int nCount) {
    std::memset(pBlob, 0, static_cast<size_t>(nArea));
    pBlob[0] = static_cast<BYTE>(nSizeIndex);
    int nAt = 1;
    for (int i = 0; i < nCount; ++i) {
        int nLen = 0;
        if (EccWriteNumberField(pBlob + nAt, &nLen, nArea - nAt, apFields[i]) != 0) {
            std::memset(pBlob, 0, static_cast<size_t>(nArea));
            return false;
        }
        nAt += nLen;
    }
    return true;
}

bool WriteBlobs(RsaNumbers& key, BYTE* pPublicBlob, BYTE* pPrivateBlob) {
    const BIGNUM* aPublic[] = {key.n.get(), key.e.get()};
    const BIGNUM* aPrivate[] = {key.n.get(), key.d.get(),  key.e.get(),  key.p.get(),
                                key.q.get(), key.dP.get(), key.dQ.get(), key.qInv.get()};
    return WriteBlob(pPublicBlob, kPkiPublicBlobArea, key.nSizeIndex, aPublic, 2) &&
           WriteBlob(pPrivateBlob, kPkiPrivateBlobArea, key.nSizeIndex, aPrivate, kPrivateFields);
}

// The library's key made of the numbers; null on failure.
PkeyPtr MakeKey(RsaNumbers& key, bool bPrivate) {
    OSSL_PARAM_BLD* pBuild = OSSL_PARAM_BLD_new();
    if (pBuild == nullptr) return nullptr;
    struct Named {
        const char* pszName;
        const BIGNUM* pValue;
    } const aNames[] = {
        {OSSL_PKEY_PARAM_RSA_N, key.n.get()},
        {OSSL_PKEY_PARAM_RSA_E, key.e.get()},
        {OSSL_PKEY_PARAM_RSA_D, key.d.get()},
        {OSSL_PKEY_PARAM_RSA_FACTOR1, key.p.get()},
        {OSSL_PKEY_PARAM_RSA_FACTOR2, key.q.get()},
        {OSSL_PKEY_PARAM_RSA_EXPONENT1, key.dP.get()},
        {OSSL_PKEY_PARAM_RSA_EXPONENT2, key.dQ.get()},
        {OSSL_PKEY_PARAM_RSA_COEFFICIENT1, key.qInv.get()},
    };
    bool bOk = true;
    for (const Named& named : aNames) {
        if (!bPrivate && named.pValue != key.n.get() && named.pValue != key.e.get()) continue;
        bOk = bOk && OSSL_PARAM_BLD_push_BN(pBuild, named.pszName, named.pValue) == 1;
    }
    OSSL_PARAM* pParams = bOk ? OSSL_PARAM_BLD_to_param(pBuild) : nullptr;
    OSSL_PARAM_BLD_free(pBuild);
    if (pParams == nullptr) return nullptr;

    EVP_PKEY* pKey = nullptr;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1) {
        EVP_PKEY_fromdata(ctx.get(), &pKey, bPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                          pParams);
    }
    OSSL_PARAM_free(pParams);
    return PkeyPtr(pKey);
}

// The library sets a key object up on its first private operation (its
// blinding), which costs more than the operation itself; so the key objects
// of the last blobs used are kept, found again by the blob's bytes. Any
// thread may call it.
class KeyCache {
public:
    static KeyCache& Get() {
        // Kept for the process: nothing frees it at exit, when the library
        // may already have cleaned up.
        static KeyCache* s_pCache = new KeyCache;
        return *s_pCache;
    }

    // A reference to the key object of the blob, made on a miss; null when
    // the blob cannot be read.
    PkeyPtr Find(const BYTE* pBlob, bool bPrivate) {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            for (Entry& e : m_aEntries) {
                if (e.pKey != nullptr && e.bPrivate == bPrivate &&
                    std::memcmp(e.blob.data(), pBlob, e.blob.size()) == 0 &&
                    EVP_PKEY_up_ref(e.pKey) == 1) {
                    e.nLastUse = ++m_nClock;
                    return PkeyPtr(e.pKey);
                }
            }
        }
        RsaNumbers numbers;
        int nLength = 0;
        if (!ReadBlob(pBlob, bPrivate, &numbers, &nLength)) return nullptr;
        PkeyPtr key = MakeKey(numbers, bPrivate);
        if (!key || EVP_PKEY_up_ref(key.get()) != 1) return key;
        std::lock_guard<std::mutex> lock(m_Lock);
        Entry* pOldest = &m_aEntries[0];
        for (Entry& e : m_aEntries) {
            if (e.nLastUse < pOldest->nLastUse) pOldest = &e;
        }
        pOldest->Clear();
        pOldest->pKey = key.get();
        pOldest->bPrivate = bPrivate;
        pOldest->blob.assign(pBlob, pBlob + nLength);
        pOldest->nLastUse = ++m_nClock;
        return key;
    }

private:
    static constexpr int kEntries = 8;

    struct Entry {
        EVP_PKEY* pKey = nullptr;  // one reference owned
        bool bPrivate = false;
        std::vector<BYTE> blob;
        uint64_t nLastUse = 0;

        void Clear() {
            EVP_PKEY_free(pKey);
            pKey = nullptr;
            OPENSSL_cleanse(blob.data(), blob.size());
            blob.clear();
        }
    };

    std::mutex m_Lock;
    Entry m_aEntries[kEntries];  // guarded by m_Lock
    uint64_t m_nClock = 0;       // guarded by m_Lock
};

enum class RawOp { kEncrypt, kDecrypt, kSign, kRecover };

// One raw RSA operation without padding on a block of the modulus length.
class RawRsa {
public:
    RawRsa(EVP_PKEY* pKey, RawOp op) : m_op(op) {
        m_ctx.reset(EVP_PKEY_CTX_new_from_pkey(nullptr, pKey, nullptr));
        if (!m_ctx) return;
        int nInit = 0;
        switch (op) {
            case RawOp::kEncrypt:
                nInit = EVP_PKEY_encrypt_init(m_ctx.get());
                break;
            case RawOp::kDecrypt:
                nInit = EVP_PKEY_decrypt_init(m_ctx.get());
                break;
            case RawOp::kSign:
                nInit = EVP_PKEY_sign_init(m_ctx.get());
                break;
            case RawOp::kRecover:
                nInit = EVP_PKEY_verify_recover_init(m_ctx.get());
                break;
        }
        m_bReady = nInit == 1 && EVP_PKEY_CTX_set_rsa_padding(m_ctx.get(), RSA_NO_PADDING) == 1;
    }

    // Transforms nLen bytes into at most nOutSize bytes; the length or -1.
    int Run(const BYTE* pIn, int nLen, BYTE* pOut, int nOutSize) {
        if (!m_bReady) return -1;
        size_t nOut = static_cast<size_t>(nOutSize);
        const size_t nIn = static_cast<size_t>(nLen);
        int nRet = 0;
        switch (m_op) {
            case RawOp::kEncrypt:
                nRet = EVP_PKEY_encrypt(m_ctx.get(), pOut, &nOut, pIn, nIn);
                break;
            case RawOp::kDecrypt:
                nRet = EVP_PKEY_decrypt(m_ctx.get(), pOut, &nOut, pIn, nIn);
                break;
            case RawOp::kSign:
                nRet = EVP_PKEY_sign(m_ctx.get(), pOut, &nOut, pIn, nIn);
                break;
            case RawOp::kRecover:
                nRet = EVP_PKEY_verify_recover(m_ctx.get(), pOut, &nOut, pIn, nIn);
                break;
        }
        return nRet == 1 ? static_cast<int>(nOut) : -1;
    }

private:
    PkeyCtxPtr m_ctx;
    RawOp m_op;
    bool m_bReady = false;
};

// Zero-pads each chunk of b bytes and transforms it into b bytes.
int EncryptBlocks(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                  const BYTE* pBlob, bool bPrivate, RawOp op) {
    if (pOutput == nullptr || pnOutputLen == nullptr || pInput == nullptr || nInputLen <= 0) {
        return 1;
    }
    if (pBlob == nullptr) return 1;
    const int b = BlockSize(BitsOfIndex(pBlob[0]));
    if (b == 0) return 1;
    const int nChunks = (nInputLen + b - 1) / b;
    if (static_cast<long long>(nChunks) * b > *pnOutputLen) return 1;
    PkeyPtr key = KeyCache::Get().Find(pBlob, bPrivate);
    if (!key) return 1;
    RawRsa rsa(key.get(), op);
    std::vector<BYTE> padded(static_cast<size_t>(b));
    for (int i = 0; i < nChunks; ++i) {
        const int nChunk = i + 1 < nChunks ? b : nInputLen - i * b;
        RsaZeroPad(padded.data(), b, pInput + i * b, nChunk);
        if (rsa.Run(padded.data(), b, pOutput + i * b, b) != b) {
            OPENSSL_cleanse(padded.data(), padded.size());
            OPENSSL_cleanse(pOutput, static_cast<size_t>(i) * static_cast<size_t>(b));
            return 1;
        }
    }
    OPENSSL_cleanse(padded.data(), padded.size());
    *pnOutputLen = nChunks * b;
    return 0;
}

// Transforms each block of b bytes back and appends its chunk.
int DecryptBlocks(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                  const BYTE* pBlob, bool bPrivate, RawOp op) {
    if (pOutput == nullptr || pnOutputLen == nullptr || nInputLen < 0) return 1;
    if (pBlob == nullptr) return 1;
    const int b = BlockSize(BitsOfIndex(pBlob[0]));
    if (b == 0 || nInputLen % b != 0 || (nInputLen > 0 && pInput == nullptr)) return 1;
    PkeyPtr key = KeyCache::Get().Find(pBlob, bPrivate);
    if (!key) return 1;
    if (nInputLen == 0) {
        *pnOutputLen = 0;
        return 0;
    }
    RawRsa rsa(key.get(), op);
    std::vector<BYTE> plain(static_cast<size_t>(b)), chunk(static_cast<size_t>(b));
    const int nCapacity = *pnOutputLen;
    int nOut = 0;
    bool bOk = true;
    for (int at = 0; bOk && at < nInputLen; at += b) {
        int n = rsa.Run(pInput + at, b, plain.data(), b);
        // The library keeps leading zero bytes; the unpadding takes the
        // number's own bytes.
        int nSkip = 0;
        while (nSkip < n && plain[static_cast<size_t>(nSkip)] == 0)
            ++nSkip;
        int nChunk = n < 0 ? -1 : RsaZeroUnpad(chunk.data(), b, plain.data() + nSkip, n - nSkip, b);
        if (nChunk < 1 || nOut + nChunk > nCapacity) {
            bOk = false;
            break;
        }
        std::memcpy(pOutput + nOut, chunk.data(), static_cast<size_t>(nChunk));
        nOut += nChunk;
    }
    OPENSSL_cleanse(plain.data(), plain.size());
    OPENSSL_cleanse(chunk.data(), chunk.size());
    if (!bOk) {
        OPENSSL_cleanse(pOutput, static_cast<size_t>(nOut));
        return 1;
    }
    *pnOutputLen = nOut;
    return 0;
}

// Type-1 keys below the library's smallest size, made from two of its primes.
bool GenerateSmallKey(int nBits, RsaNumbers* pKey) {
    pki::BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr one = pki::NewBn(), pm1 = pki::NewBn(), qm1 = pki::NewBn(), phi = pki::NewBn(),
          g = pki::NewBn();
    pKey->e = pki::NewBn();
    pKey->n = pki::NewBn();
    pKey->p = pki::NewSecretBn();
    pKey->q = pki::NewSecretBn();
    pKey->d = pki::NewSecretBn();
    pKey->dP = pki::NewSecretBn();
    pKey->dQ = pki::NewSecretBn();
    pKey->qInv = pki::NewSecretBn();
    if (!ctx || !one || !pm1 || !qm1 || !phi || !g || !pKey->e || !pKey->n || !pKey->p ||
        !pKey->q || !pKey->d || !pKey->dP || !pKey->dQ || !pKey->qInv ||
        !BN_set_word(pKey->e.get(), kPublicExponent) || !BN_one(one.get())) {
        return false;
    }
    // Primes with their top two bits set give a modulus of exactly nBits bits.
    auto Prime = [&](BIGNUM* pPrime, BIGNUM* pMinus1) {
        for (;;) {
            if (!BN_generate_prime_ex2(pPrime, nBits / 2, 0, nullptr, nullptr, nullptr,
                                       ctx.get()) ||
                !BN_sub(pMinus1, pPrime, one.get()) ||
                !BN_gcd(g.get(), pMinus1, pKey->e.get(), ctx.get())) {
                return false;
            }
            if (BN_is_one(g.get())) return true;
        }
    };
    if (!Prime(pKey->p.get(), pm1.get())) return false;
    do {
        if (!Prime(pKey->q.get(), qm1.get())) return false;
    } while (BN_cmp(pKey->p.get(), pKey->q.get()) == 0);
    return BN_mul(pKey->n.get(), pKey->p.get(), pKey->q.get(), ctx.get()) &&
           BN_num_bits(pKey->n.get()) == nBits &&
           BN_mul(phi.get(), pm1.get(), qm1.get(), ctx.get()) &&
           BN_mod_inverse(pKey->d.get(), pKey->e.get(), phi.get(), ctx.get()) != nullptr &&
           BN_mod(pKey->dP.get(), pKey->d.get(), pm1.get(), ctx.get()) &&
           BN_mod(pKey->dQ.get(), pKey->d.get(), qm1.get(), ctx.get()) &&
           BN_mod_inverse(pKey->qInv.get(), pKey->q.get(), pKey->p.get(), ctx.get()) != nullptr;
}

bool GenerateLibraryKey(int nBits, RsaNumbers* pKey) {
    PkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(nBits)));
    if (!key) return false;
    const char* apszNames[kPrivateFields] = {
        OSSL_PKEY_PARAM_RSA_N,         OSSL_PKEY_PARAM_RSA_D,
        OSSL_PKEY_PARAM_RSA_E,         OSSL_PKEY_PARAM_RSA_FACTOR1,
        OSSL_PKEY_PARAM_RSA_FACTOR2,   OSSL_PKEY_PARAM_RSA_EXPONENT1,
        OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1};
    for (int i = 0; i < kPrivateFields; ++i) {
        BIGNUM* pValue = nullptr;
        if (EVP_PKEY_get_bn_param(key.get(), apszNames[i], &pValue) != 1) return false;
        pKey->Field(i)->reset(pValue);
    }
    return true;
}

}  // namespace

int RsaZeroPad(BYTE* pTarget, int nTargetLen, const BYTE* pSource, int nSourceLen) {
    if (nSourceLen > nTargetLen || nSourceLen < 0) return 0;
    if (nSourceLen > 0) std::memcpy(pTarget, pSource, static_cast<size_t>(nSourceLen));
    std::memset(pTarget + nSourceLen, 0, static_cast<size_t>(nTargetLen - nSourceLen));
    return 1;
}

int RsaZeroUnpad(BYTE* pTarget, int nTargetLen, const BYTE* pFrom, int nFromLen,
                 int /*nModulusLen*/) {
    if (nFromLen > nTargetLen || nFromLen < 0) return -1;
    const int nLead = nTargetLen - nFromLen;
    std::memset(pTarget, 0, static_cast<size_t>(nLead));
    if (nFromLen > 0) std::memcpy(pTarget + nLead, pFrom, static_cast<size_t>(nFromLen));
    for (int i = 0; i < nFromLen; ++i) {
        if (pFrom[i] == 0) return i;
    }
    return nTargetLen;
}

int RsaGenerateKeyPair(int nBits, BOOL /*bUnused*/, BYTE* pPublicBlob, BYTE* pPrivateBlob) {
    if (pPublicBlob == nullptr || pPrivateBlob == nullptr) return 1;
    RsaNumbers key;
    for (int i = Sizes().nCount - 1; i >= 0; --i) {
        if (Sizes().anBits[i] == nBits) {
            key.nSizeIndex = i;
            break;
        }
    }
    if (key.nSizeIndex < 0) return 1;
    bool bOk =
        nBits < kSmallKeyBits ? GenerateSmallKey(nBits, &key) : GenerateLibraryKey(nBits, &key);
    return bOk && WriteBlobs(key, pPublicBlob, pPrivateBlob) ? 0 : 1;
}

int RsaPublicEncryptBlocks(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                           const BYTE* pPublicBlob) {
    return EncryptBlocks(pOutput, pnOutputLen, pInput, nInputLen, pPublicBlob, false,
                         RawOp::kEncrypt);
}

int RsaPrivateDecryptBlocks(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                            const BYTE* pPrivateBlob) {
    return DecryptBlocks(pOutput, pnOutputLen, pInput, nInputLen, pPrivateBlob, true,
                         RawOp::kDecrypt);
}

int RsaPrivateEncryptBlocks(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                            const BYTE* pPrivateBlob) {
    return EncryptBlocks(pOutput, pnOutputLen, pInput, nInputLen, pPrivateBlob, true, RawOp::kSign);
}

int RsaPublicDecryptBlocks(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                           const BYTE* pPublicBlob) {
    return DecryptBlocks(pOutput, pnOutputLen, pInput, nInputLen, pPublicBlob, false,
                         RawOp::kRecover);
}

int RsaCheckKeyPair(const BYTE* pPrivateBlob, const BYTE* pPublicBlob) {
    RsaNumbers priv, pub;
    if (!ReadBlob(pPrivateBlob, true, &priv) || !ReadBlob(pPublicBlob, false, &pub) ||
        priv.nSizeIndex != pub.nSizeIndex) {
        return 1;
    }
    // The public blob's numbers with the private blob's secrets.
    priv.n = std::move(pub.n);
    priv.e = std::move(pub.e);
    PkeyPtr key = MakeKey(priv, true);
    if (!key) return 1;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    return ctx && EVP_PKEY_check(ctx.get()) == 1 ? 0 : 1;
}

int RsaGetBlobSizes(int nBits, int* pnPrivateSize, int* pnPublicSize) {
    if (pnPrivateSize == nullptr && pnPublicSize == nullptr) return 1;
    if (pnPublicSize != nullptr) *pnPublicSize = 4 * (nBits / 32) + 9;
    if (pnPrivateSize != nullptr) {
        *pnPrivateSize =
            (nBits - (nBits + 1) / 2) / 32 * 16 + nBits / 32 * 8 + (nBits + 1) / 64 * 4 + 21;
    }
    return 0;
}

int RsaGetCipherSize(const BYTE* pBlob, int nPlainLen, int* pnSize) {
    if (pBlob == nullptr || pnSize == nullptr || nPlainLen <= 0) return 1;
    const int b = BlockSize(BitsOfIndex(pBlob[0]));
    if (b == 0) return 1;
    const long long nSize = (static_cast<long long>(nPlainLen) + b - 1) / b * b;
    if (nSize > INT_MAX) return 1;
    *pnSize = static_cast<int>(nSize);
    return 0;
}
