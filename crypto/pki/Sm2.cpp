/*
 * Carries out SM2 over the curves of one curve table: encryption with a hash-checked ciphertext,
 * signatures, and a two-step key exchange. The blob functions near the top parse a key blob, then
 * hand over to the BIGNUM-level functions below them or to the shared chunk signing and checking
 * in pki. Encryption, decryption and the key exchange all get their key bytes from one
 * counter-mode SM3 key derivation. In an exchange, the prepare step makes a secret scalar and a
 * record for the peer; the compute step needs both of these plus the peer's record. No state
 * outlives a call except what the caller holds.
 */
#include "crypto/pki/Sm2.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/clib/Verify.h"
#include "crypto/pki/Ecc.h"
#include "crypto/pki/KeyTypes.h"
#include "crypto/symmetric/Sm3.h"

using pki::BnCtxPtr;
using pki::BnPtr;
using pki::EcPointPtr;

namespace {

// First byte of a ciphertext, marking a point stored as both coordinates in full; decryption
// refuses other values.
constexpr BYTE kUncompressed = 0x04;
// Upper limit on the agreed key's bits, so that the copy into ShareKey cannot run past its end.
constexpr int kMaxShareKeyBits = 8 * kSm2ShareKeyBytes;
// 65535 / 8 gives 8191 bytes; their 65528 bits still fit the two length bytes that go into Z.
constexpr int kMaxIdBytes = 0xFFFF / 8;   // ENTL is 16 bits of bit count
// Keeps 8 * nLength from overflowing: 268435455 bytes give 2147483640 bits, just below INT_MAX.
constexpr int kMaxMessage = INT_MAX / 8;  // the key stream's length in bits is an int

// The curve of an SM2-table identifier; null for others.
const EccCurve* Sm2Curve(int nCurveId) {
    for (int i = 0; i < kEccCurveTableSize; ++i) {
        // An identifier counts only when it is in the SM2 table, so a curve known to EccGetCurve
        // from another table is not accepted here.
        if (EccCurveIdOf(EccCurveTable::kSm2, i) == nCurveId) return EccGetCurve(nCurveId);
    }
    return nullptr;
}

// Compares addresses, not contents: the caller must pass the very object that EccGetCurve hands
// out, and a copy of it is refused.
bool IsSm2Curve(const EccCurve* pCurve) {
    return pCurve != nullptr && Sm2Curve(pCurve->nId) == pCurve;
}

// Bytes a ciphertext has beyond its message: the mark byte, two coordinates and the hash. With
// 32-byte coordinates that is 64 + 1 + 32 = 97.
int Overhead(const EccCurve& curve) {
    return 2 * curve.nCoordBytes + 1 + kSm2HashBytes;
}

// An SM3 context fed piece by piece.
class Sm3 {
public:
    Sm3() { Sm3Init(&m_ctx); }
    // The context can hold key-derived input such as the shared point's coordinates, so it is
    // wiped when the object goes away.
    ~Sm3() { OPENSSL_cleanse(&m_ctx, sizeof(m_ctx)); }
    // Copying is ruled out so that a running hash state exists in one place and is wiped once.
    Sm3(const Sm3&) = delete;
    Sm3& operator=(const Sm3&) = delete;
    // Returns the object itself so that pieces chain in one expression; a temporary Sm3 lives
    // until the end of that expression, which covers the closing Final.
    Sm3& Add(const BYTE* p, size_t n) {
        Sm3Update(&m_ctx, p, n);
        return *this;
    }
    void Final(BYTE* pDigest) { Sm3Final(&m_ctx, pDigest); }

private:
    Sm3Context m_ctx;
};

// l bytes big-endian, left-padded; false when the value is longer.
bool ToFixed(const BIGNUM* v, BYTE* p, int l) {
    // The sign is tested separately because the big-number export writes only the magnitude and
    // would drop a minus. Zero is valid and gives l zero bytes.
    return !BN_is_negative(v) && BN_num_bytes(v) <= l && BN_bn2binpad(v, p, l) == l;
}

// The scalar of the operation: fixed from hex, or random in [1, n - 1].
bool DrawScalar(const EccCurve& curve, const char* pszFixed, BIGNUM* k, BN_CTX* ctx) {
    if (pszFixed == nullptr) return pki::RandomScalar(curve, k, ctx);
    // BN_hex2bn fills an existing number when given a non-null pointer, so the value lands in the
    // caller's k and nothing new is allocated.
    BIGNUM* p = k;
    return BN_hex2bn(&p, pszFixed) > 0 && !BN_is_zero(k) && BN_cmp(k, curve.Order()) < 0;
}

// Gathers all bytes with OR instead of stopping at the first non-zero one, so the running time
// does not depend on the key stream. For n = 0 the result is true, which callers must handle.
bool AllZero(const BYTE* p, int n) {
    BYTE acc = 0;
    for (int i = 0; i < n; ++i)
        acc |= p[i];
    return acc == 0;
}

// The KDF's whole blocks for nBits bits (at least one byte of room).
size_t KdfRoom(int nBits) {
    // Rounds up to 256-bit SM3 blocks: 256 bits need 32 bytes and 257 bits need 64. Zero bits
    // still give one byte, because Sm2Kdf refuses a null output and an empty vector may have one.
    size_t nBlocks = (static_cast<size_t>(nBits) + 255) / 256;
    return nBlocks == 0 ? 1 : nBlocks * kSm2HashBytes;
}

// A point from two fields of an exchange record; null when off the curve.
EcPointPtr PointFromFields(const EccCurve& curve, const BYTE* pX, const BYTE* pY, BIGNUM* x,
                           BIGNUM* y, BN_CTX* ctx) {
    const int l = curve.nCoordBytes;
    // x and y are outputs as well: they keep the affine coordinates, which the exchange later
    // moves into its result.
    if (BN_bin2bn(pX, l, x) == nullptr || BN_bin2bn(pY, l, y) == nullptr) return nullptr;
    return pki::PointFromAffine(curve, x, y, ctx);
}

// 2^w + (x mod 2^w), w = ceil(bits(n) / 2) - 1.
bool XBar(const EccCurve& curve, const BYTE* pX, BIGNUM* xBar) {
    // For an order of 256 bits w is 257 / 2 - 1 = 127: the low 127 bits of x are kept and bit 127
    // is set, so the result is never zero and is about half as long as the order.
    const int w = (BN_num_bits(curve.Order()) + 1) / 2 - 1;
    // BN_mask_bits refuses a mask wider than the number: nothing to cut then.
    return BN_bin2bn(pX, curve.nCoordBytes, xBar) != nullptr &&
           (BN_num_bits(xBar) <= w || BN_mask_bits(xBar, w)) && BN_set_bit(xBar, w);
}

}  // namespace

int Sm2CurveBits(int nCurveId) {
    const EccCurve* pCurve = Sm2Curve(nCurveId);
    return pCurve != nullptr ? pCurve->nFieldBits : -1;
}

int Sm2CurveBytes(int nCurveId) {
    const EccCurve* pCurve = Sm2Curve(nCurveId);
    return pCurve != nullptr ? pCurve->nCoordBytes : -1;
}

int Sm2GenerateKeyPair(int nIndex, BYTE* pPublicBlob, BYTE* pPrivateBlob) {
    if (nIndex < 0 || nIndex >= kEccCurveTableSize) {
        // The call reports the bad index but is not relied on to stop the program, hence the
        // explicit failure return after it.
        clibVerifyFailed("", 0, "nIndex>=0&&nIndex<ARRAYSIZE(SM2_NIDS)");
        return 1;
    }
    return pki::GenerateKeyPair(EccCurveTable::kSm2, nIndex, pPublicBlob, pPrivateBlob);
}

int Sm2PublicEncrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                     const BYTE* pPublicBlob) {
    // The value pointed to is the capacity on entry and the written length on success. On failure
    // it keeps the capacity.
    if (pnOutputLen == nullptr) return 1;
    EccKey key;
    if (pki::ReadPublicBlob(EccCurveTable::kSm2, &key, pPublicBlob) != 0) return 1;
    BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr x = pki::NewBn(), y = pki::NewBn();
    if (!ctx || !x || !y ||
        !pki::AffineOf(*key.pCurve, key.pub.get(), x.get(), y.get(), ctx.get())) {
        return 1;
    }
    int n = Sm2Encrypt(key.pCurve, x.get(), y.get(), pInput, nInputLen, pOutput, *pnOutputLen);
    if (n < 0) return 1;
    *pnOutputLen = n;
    return 0;
}

int Sm2PrivateDecrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                      const BYTE* pPrivateBlob) {
    if (pnOutputLen == nullptr) return 1;
    EccKey key;
    if (pki::ReadPrivateBlob(EccCurveTable::kSm2, &key, pPrivateBlob) != 0) return 1;
    // The result can be 0 for an empty message, so only a negative value means failure.
    int n = Sm2Decrypt(key.pCurve, key.d.get(), pInput, nInputLen, pOutput, *pnOutputLen);
    if (n < 0) return 1;
    *pnOutputLen = n;
    return 0;
}

// Encrypting with the private key means signing: the work goes to the shared chunk signer with the
// key's curve, not to Sm2Sign.
int Sm2PrivateEncrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                      const BYTE* pPrivateBlob) {
    EccKey key;
    if (pki::ReadPrivateBlob(EccCurveTable::kSm2, &key, pPrivateBlob) != 0) return 1;
    return pki::SignChunks(key, pOutput, pnOutputLen, pInput, nInputLen);
}

// Counterpart of Sm2PrivateEncrypt: takes its signed chunks and runs the shared chunk verification
// with the public key.
int Sm2PublicDecrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                     const BYTE* pPublicBlob) {
    EccKey key;
    if (pki::ReadPublicBlob(EccCurveTable::kSm2, &key, pPublicBlob) != 0) return 1;
    return pki::VerifyChunks(key, pOutput, pnOutputLen, pInput, nInputLen);
}

int Sm2GetBlobSizes(int nIndex, int* pnPrivateSize, int* pnPublicSize) {
    const EccCurve* pCurve = EccGetCurve(EccCurveIdOf(EccCurveTable::kSm2, nIndex));
    if (pCurve == nullptr) return 1;
    return EccGetBlobSizes(pCurve->nFieldBits, pnPrivateSize, pnPublicSize);
}

int Sm2GetCipherSize(const BYTE* pBlob, int nPlainLen, int* pnSize) {
    if (pBlob == nullptr || pnSize == nullptr || nPlainLen < 0) return 1;
    // The first blob byte holds both the curve's index in the table and the flag telling a public
    // blob from a private one.
    const EccCurve* pCurve =
        EccGetCurve(EccCurveIdOf(EccCurveTable::kSm2, pBlob[0] & kPkiSizeIndexMask));
    if (pCurve == nullptr) return 1;
    *pnSize = (pBlob[0] & kPkiPublicBlobFlag) != 0
                  ? Sm2EncryptedSize(pCurve, nPlainLen)
                  : pki::PrivateCipherSize(pCurve->nFieldBits, nPlainLen);
    // Both size functions' results share this test; a negative size becomes the failure code 1,
    // though *pnSize has then already been overwritten.
    return *pnSize < 0 ? 1 : 0;
}

int Sm2EncryptedSize(const EccCurve* pCurve, int nLength) {
    // The limit is tested by subtracting from INT_MAX, since adding the overhead first could
    // overflow. With an overhead of 97, a 10-byte message gives 107.
    if (!IsSm2Curve(pCurve) || nLength < 0 || nLength > INT_MAX - Overhead(*pCurve)) return -1;
    return nLength + Overhead(*pCurve);
}

int Sm2PlainSize(const EccCurve* pCurve, int nLength) {
    // A length equal to the overhead is valid and stands for an empty message; anything shorter
    // cannot hold the point and the hash.
    if (!IsSm2Curve(pCurve) || nLength < Overhead(*pCurve)) return -1;
    return nLength - Overhead(*pCurve);
}

// Hashes pZ with a counter, one 32-byte block per round, and writes whole blocks even when fewer
// bits are asked for: 300 bits fill 64 bytes. Callers size the buffer with KdfRoom and use only
// the part they need. The output must not overlap pZ, which is read again for each block.
BYTE* Sm2Kdf(const BYTE* pZ, int nZLen, int nKeyBits, BYTE* pOutput, int nCapacity) {
    if (nKeyBits < 0 || nZLen < 0 || (pZ == nullptr && nZLen > 0)) return nullptr;
    const size_t nBlocks = (static_cast<size_t>(nKeyBits) + 255) / 256;
    if (pOutput == nullptr || nCapacity < 0 ||
        nBlocks * kSm2HashBytes > static_cast<size_t>(nCapacity)) {
        clibVerifyFailed("", 0, "(size_t)(group_number * HASH_BYTE_LENGTH) <= kdftmplen");
        return nullptr;
    }
    for (size_t i = 0; i < nBlocks; ++i) {
        // The counter starts at 1 and is hashed as four big-endian bytes; both sides must do the
        // same or their keys differ.
        const uint32_t ct = static_cast<uint32_t>(i + 1);
        const BYTE abCt[4] = {static_cast<BYTE>(ct >> 24), static_cast<BYTE>(ct >> 16),
                              static_cast<BYTE>(ct >> 8), static_cast<BYTE>(ct)};
        Sm3 h;
        h.Add(pZ, static_cast<size_t>(nZLen)).Add(abCt, 4).Final(pOutput + i * kSm2HashBytes);
    }
    return pOutput;
}

// Condenses an identity and its public key into one hash: bit length of the identity, identity, a,
// b, generator x and y, public x and y. Both exchange parties must feed equal bytes, so each
// number has the fixed coordinate length.
bool Sm2ComputeZ(const EccCurve* pCurve, const BYTE* pId, int nIdLen, const BIGNUM* x,
                 const BIGNUM* y, BYTE abZ[kSm2HashBytes]) {
    if (pCurve == nullptr || x == nullptr || y == nullptr || abZ == nullptr || nIdLen < 0 ||
        nIdLen > kMaxIdBytes || (pId == nullptr && nIdLen > 0)) {
        return false;
    }
    const EccCurve& curve = *pCurve;
    const int l = curve.nCoordBytes;
    BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr gx = pki::NewBn(), gy = pki::NewBn();
    if (!ctx || !gx || !gy ||
        EC_POINT_get_affine_coordinates(curve.pGroup, EC_GROUP_get0_generator(curve.pGroup),
                                        gx.get(), gy.get(), ctx.get()) != 1) {
        return false;
    }
    std::vector<BYTE> values(static_cast<size_t>(6 * l));
    const BIGNUM* apValues[6] = {curve.a, curve.b, gx.get(), gy.get(), x, y};
    for (int i = 0; i < 6; ++i) {
        if (!ToFixed(apValues[i], values.data() + i * l, l)) return false;
    }
    // The length goes in as bits, high byte first: a 16-byte identity gives 128, stored as 00 80.
    const unsigned nEntl = static_cast<unsigned>(nIdLen) * 8;
    const BYTE abEntl[2] = {static_cast<BYTE>(nEntl >> 8), static_cast<BYTE>(nEntl)};
    Sm3 h;
    h.Add(abEntl, 2).Add(pId, static_cast<size_t>(nIdLen)).Add(values.data(), values.size());
    h.Final(abZ);
    return true;
}

// Writes mark byte, C1 = kG, C2 = message XOR key stream, and C3 = SM3(x2, message, y2), where
// (x2, y2) = kP. Returns the total length or -1. A fixed k makes the output repeatable; null draws
// a random one.
int Sm2Encrypt(const EccCurve* pCurve, const BIGNUM* x, const BIGNUM* y, const BYTE* pMessage,
               int nLength, BYTE* pOutput, int nCapacity, const char* pszFixedK) {
    if (!IsSm2Curve(pCurve) || x == nullptr || y == nullptr || pOutput == nullptr || nLength < 0 ||
        (pMessage == nullptr && nLength > 0)) {
        return -1;
    }
    const EccCurve& curve = *pCurve;
    const int l = curve.nCoordBytes;
    const int nTotal = Sm2EncryptedSize(pCurve, nLength);
    if (nTotal < 0 || nCapacity < nTotal || nLength > kMaxMessage) return -1;
    // Clears the whole capacity before the message is read, so the output must not overlap the
    // message. Early returns after this point leave zeros behind.
    std::memset(pOutput, 0, static_cast<size_t>(nCapacity));

    BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr k = pki::NewSecretBn(), x1 = pki::NewBn(), y1 = pki::NewBn(), x2 = pki::NewBn(),
          y2 = pki::NewBn();
    EcPointPtr c1 = pki::NewPoint(curve.pGroup), kp = pki::NewPoint(curve.pGroup);
    if (!ctx || !k || !x1 || !y1 || !x2 || !y2 || !c1 || !kp) return -1;
    // Rebuilding the point from its coordinates gives null for a pair off the curve, so no message
    // is encrypted to such a key.
    EcPointPtr p = pki::PointFromAffine(curve, x, y, ctx.get());
    if (!p) return -1;
    std::vector<BYTE> z(static_cast<size_t>(2 * l));
    std::vector<BYTE> t(KdfRoom(8 * nLength));
    // Wipes the shared point and the key stream, and also the output, where C1 may already have
    // been written.
    auto Fail = [&] {
        OPENSSL_cleanse(t.data(), t.size());
        OPENSSL_cleanse(z.data(), z.size());
        std::memset(pOutput, 0, static_cast<size_t>(nCapacity));
        return -1;
    };
    // Each round draws k, writes C1 straight into the output, computes kP and derives the key
    // stream. A repeated round simply overwrites what the last one left.
    for (;;) {
        if (!DrawScalar(curve, pszFixedK, k.get(), ctx.get()) ||
            EC_POINT_mul(curve.pGroup, c1.get(), k.get(), nullptr, nullptr, ctx.get()) != 1 ||
            !pki::AffineOf(curve, c1.get(), x1.get(), y1.get(), ctx.get()) ||
            !ToFixed(x1.get(), pOutput + 1, l) || !ToFixed(y1.get(), pOutput + 1 + l, l) ||
            EC_POINT_mul(curve.pGroup, kp.get(), nullptr, p.get(), k.get(), ctx.get()) != 1 ||
            !pki::AffineOf(curve, kp.get(), x2.get(), y2.get(), ctx.get()) ||
            !ToFixed(x2.get(), z.data(), l) || !ToFixed(y2.get(), z.data() + l, l) ||
            Sm2Kdf(z.data(), 2 * l, 8 * nLength, t.data(), static_cast<int>(t.size())) == nullptr) {
            return Fail();
        }
        // A key stream of zero bits would send the message in the clear.
        if (nLength == 0 || !AllZero(t.data(), nLength)) break;
        // A fixed k would give the same zero stream on each round, so the call fails instead of
        // looping.
        if (pszFixedK != nullptr) return Fail();
    }
    pOutput[0] = kUncompressed;
    BYTE* pC2 = pOutput + 1 + 2 * l;
    for (int i = 0; i < nLength; ++i)
        pC2[i] = pMessage[i] ^ t[static_cast<size_t>(i)];
    Sm3 h;
    // x2 and y2 enclose the message in the hash, so the value can be recomputed only by someone
    // who knows the shared point.
    h.Add(z.data(), static_cast<size_t>(l))
        .Add(pMessage, static_cast<size_t>(nLength))
        .Add(z.data() + l, static_cast<size_t>(l))
        .Final(pC2 + nLength);
    OPENSSL_cleanse(t.data(), t.size());
    OPENSSL_cleanse(z.data(), z.size());
    return nTotal;
}

// Reverses Sm2Encrypt: d times C1 gives the same point as k times the public key, hence the same
// key stream. Returns the message length, 0 for an empty message, or -1.
int Sm2Decrypt(const EccCurve* pCurve, const BIGNUM* d, const BYTE* pCipher, int nLength,
               BYTE* pOutput, int nCapacity) {
    // Every failure leaves the output cleared: no unverified byte stays.
    auto Clear = [&] {
        if (pOutput != nullptr && nCapacity > 0) {
            OPENSSL_cleanse(pOutput, static_cast<size_t>(nCapacity));
        }
        return -1;
    };
    if (!IsSm2Curve(pCurve) || d == nullptr || pCipher == nullptr || nCapacity < 0 ||
        (pOutput == nullptr && nCapacity > 0)) {
        return Clear();
    }
    const EccCurve& curve = *pCurve;
    const int l = curve.nCoordBytes;
    // A result of 0 or more shows that the input holds at least the overhead, which is what makes
    // reading pCipher[0] and the coordinates below stay in range.
    const int nMessage = Sm2PlainSize(pCurve, nLength);
    if (nMessage < 0 || nMessage > nCapacity || nMessage > kMaxMessage ||
        pCipher[0] != kUncompressed) {
        return Clear();
    }

    BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr x1 = pki::NewBn(), y1 = pki::NewBn(), x2 = pki::NewBn(), y2 = pki::NewBn();
    EcPointPtr s = pki::NewPoint(curve.pGroup);
    if (!ctx || !x1 || !y1 || !x2 || !y2 || !s || BN_bin2bn(pCipher + 1, l, x1.get()) == nullptr ||
        BN_bin2bn(pCipher + 1 + l, l, y1.get()) == nullptr) {
        return Clear();
    }
    EcPointPtr c1 = pki::PointFromAffine(curve, x1.get(), y1.get(), ctx.get());
    std::vector<BYTE> z(static_cast<size_t>(2 * l));
    std::vector<BYTE> t(KdfRoom(8 * nMessage));
    BYTE abU[kSm2HashBytes];
    // The chain stops at the first failure. A C1 that is off the curve gives a null point and d is
    // never multiplied with it.
    bool bOk =
        c1 && EC_POINT_mul(curve.pGroup, s.get(), nullptr, c1.get(), d, ctx.get()) == 1 &&
        pki::AffineOf(curve, s.get(), x2.get(), y2.get(), ctx.get()) &&
        ToFixed(x2.get(), z.data(), l) && ToFixed(y2.get(), z.data() + l, l) &&
        Sm2Kdf(z.data(), 2 * l, 8 * nMessage, t.data(), static_cast<int>(t.size())) != nullptr;
    if (bOk) {
        const BYTE* pC2 = pCipher + 1 + 2 * l;
        for (int i = 0; i < nMessage; ++i)
            pOutput[i] = pC2[i] ^ t[static_cast<size_t>(i)];
        Sm3 h;
        // The hash needs the plain message, so the output is filled before it is checked; a
        // mismatch below clears it again.
        h.Add(z.data(), static_cast<size_t>(l))
            .Add(pOutput, static_cast<size_t>(nMessage))
            .Add(z.data() + l, static_cast<size_t>(l))
            .Final(abU);
        // The comparison takes the same time wherever the first difference lies, so timing does
        // not show how much of the hash matched.
        bOk = CRYPTO_memcmp(abU, pC2 + nMessage, kSm2HashBytes) == 0;
    }
    OPENSSL_cleanse(t.data(), t.size());
    OPENSSL_cleanse(z.data(), z.size());
    return bOk ? nMessage : Clear();
}

// Makes (r, s) with r = e + x1 and s = (1 + d)^-1 (k - r d), mod n. Example with n = 11, d = 3, k
// = 7, r = 2: the inverse of 4 is 3, k - r d is 1, so s = 3. Accepts any EccCurve, not just those
// of the SM2 table.
bool Sm2Sign(const EccCurve* pCurve, const BIGNUM* d, const BYTE* pMessage, int nLength,
             Sm2Signature* pSignature, const char* pszFixedK) {
    if (pCurve == nullptr || d == nullptr || pSignature == nullptr || nLength < 0 ||
        (pMessage == nullptr && nLength > 0)) {
        return false;
    }
    const EccCurve& curve = *pCurve;
    const BIGNUM* n = curve.Order();
    BYTE abE[kSm2HashBytes];
    // The digest covers pMessage exactly as passed; no identity hash is put in front here.
    Sm3().Add(pMessage, static_cast<size_t>(nLength)).Final(abE);

    BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr e = pki::NewBn(), k = pki::NewSecretBn(), x1 = pki::NewBn(), y1 = pki::NewBn(),
          r = pki::NewBn(), s = pki::NewBn(), t = pki::NewSecretBn(), inv = pki::NewSecretBn();
    EcPointPtr kg = pki::NewPoint(curve.pGroup);
    if (!ctx || !e || !k || !x1 || !y1 || !r || !s || !t || !inv || !kg ||
        BN_bin2bn(abE, kSm2HashBytes, e.get()) == nullptr) {
        return false;
    }
    // (1 + d)^-1 once for every k.
    if (!BN_add(inv.get(), d, BN_value_one()) || !BN_nnmod(inv.get(), inv.get(), n, ctx.get()) ||
        !pki::InvertModOrder(curve, inv.get(), inv.get())) {
        return false;
    }
    for (;;) {
        if (!DrawScalar(curve, pszFixedK, k.get(), ctx.get()) ||
            EC_POINT_mul(curve.pGroup, kg.get(), k.get(), nullptr, nullptr, ctx.get()) != 1 ||
            !pki::AffineOf(curve, kg.get(), x1.get(), y1.get(), ctx.get()) ||
            !BN_mod_add(r.get(), e.get(), x1.get(), n, ctx.get()) ||
            !BN_add(t.get(), r.get(), k.get())) {
            return false;
        }
        // t = r + k is left unreduced and stays below 2n, so n is the only multiple to look for.
        // With r + k = n, s would become -r and r + s would be 0, which Sm2Verify rejects.
        bool bRetry = BN_is_zero(r.get()) || BN_cmp(t.get(), n) == 0;
        if (!bRetry) {
            // s = (1 + d)^-1 (k - r d) mod n.
            if (!BN_mod_mul(t.get(), r.get(), d, n, ctx.get()) ||
                !BN_mod_sub(t.get(), k.get(), t.get(), n, ctx.get()) ||
                !BN_mod_mul(s.get(), inv.get(), t.get(), n, ctx.get())) {
                return false;
            }
            bRetry = BN_is_zero(s.get());
        }
        if (!bRetry) break;
        // With a fixed k another round would end the same way, so an unusable value is a failure.
        if (pszFixedK != nullptr) return false;
    }
    // The caller's signature is touched only here, after all steps have succeeded; ownership of
    // both numbers passes to it.
    pSignature->r = std::move(r);
    pSignature->s = std::move(s);
    return true;
}

// Recomputes kG as sG + tP with t = r + s, since s + t d = k mod n, then checks that e + x1 gives
// r again. With the signing example: t = 5 and 3 + 5 * 3 = 18, which is 7 mod 11, the k used
// there.
bool Sm2Verify(const EccCurve* pCurve, const Sm2Key* pKey, const BYTE* pMessage, int nLength,
               const Sm2Signature* pSignature) {
    if (pCurve == nullptr || pKey == nullptr || pSignature == nullptr || !pSignature->r ||
        !pSignature->s || nLength < 0 || (pMessage == nullptr && nLength > 0)) {
        return false;
    }
    const EccCurve& curve = *pCurve;
    const BIGNUM* n = curve.Order();
    const BIGNUM* r = pSignature->r.get();
    const BIGNUM* s = pSignature->s.get();
    // Both numbers must lie in 1 to n - 1; otherwise s and s + n would pass as two forms of one
    // signature.
    if (BN_is_zero(r) || BN_is_negative(r) || BN_cmp(r, n) >= 0 || BN_is_zero(s) ||
        BN_is_negative(s) || BN_cmp(s, n) >= 0) {
        return false;
    }
    BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr e = pki::NewBn(), t = pki::NewBn(), x1 = pki::NewBn(), y1 = pki::NewBn();
    EcPointPtr q = pki::NewPoint(curve.pGroup);
    if (!ctx || !e || !t || !x1 || !y1 || !q) return false;
    EcPointPtr own;
    const EC_POINT* pPublic = pKey->pub.get();
    // A ready point is used as it stands; without one it is built from x and y, and own keeps it
    // alive until the function returns.
    if (pPublic == nullptr) {
        if (!pKey->x || !pKey->y) return false;
        own = pki::PointFromAffine(curve, pKey->x.get(), pKey->y.get(), ctx.get());
        if (!own) return false;
        pPublic = own.get();
    }
    BYTE abE[kSm2HashBytes];
    Sm3().Add(pMessage, static_cast<size_t>(nLength)).Final(abE);
    if (BN_bin2bn(abE, kSm2HashBytes, e.get()) == nullptr ||
        !BN_mod_add(t.get(), r, s, n, ctx.get()) || BN_is_zero(t.get()) ||
        EC_POINT_mul(curve.pGroup, q.get(), s, pPublic, t.get(), ctx.get()) != 1 ||
        !pki::AffineOf(curve, q.get(), x1.get(), y1.get(), ctx.get()) ||
        !BN_mod_add(t.get(), e.get(), x1.get(), n, ctx.get())) {
        return false;
    }
    return BN_cmp(t.get(), r) == 0;
}

// First step for either party: draws the secret r, and fills the record with the public key, R =
// rG and Z. The record goes to the peer and r stays in pEphemeral. Keep both together, as the
// compute step combines r with the RX of the same call.
bool Sm2KeyExchangePrepare(const EccCurve* pCurve, const Sm2Identity* pIdentity, const Sm2Key* pKey,
                           Sm2Ephemeral* pEphemeral, Sm2ExchangeRecord* pRecord,
                           const char* pszFixedR) {
    if (!IsSm2Curve(pCurve) || pIdentity == nullptr || pKey == nullptr || !pKey->x || !pKey->y ||
        pEphemeral == nullptr || pRecord == nullptr) {
        return false;
    }
    const EccCurve& curve = *pCurve;
    const int l = curve.nCoordBytes;
    BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr r = pki::NewSecretBn(), rx = pki::NewBn(), ry = pki::NewBn();
    EcPointPtr rg = pki::NewPoint(curve.pGroup);
    std::memset(pRecord, 0, sizeof(*pRecord));
    if (!ctx || !r || !rx || !ry || !rg || !ToFixed(pKey->x.get(), pRecord->PublicX, l) ||
        !ToFixed(pKey->y.get(), pRecord->PublicY, l) ||
        !DrawScalar(curve, pszFixedR, r.get(), ctx.get()) ||
        EC_POINT_mul(curve.pGroup, rg.get(), r.get(), nullptr, nullptr, ctx.get()) != 1 ||
        !pki::AffineOf(curve, rg.get(), rx.get(), ry.get(), ctx.get()) ||
        !ToFixed(rx.get(), pRecord->RX, l) || !ToFixed(ry.get(), pRecord->RY, l) ||
        !Sm2ComputeZ(pCurve, pIdentity->pId, pIdentity->nIdLen, pKey->x.get(), pKey->y.get(),
                     pRecord->Z)) {
        std::memset(pRecord, 0, sizeof(*pRecord));
        return false;
    }
    // The scalar is handed over only on success; after a failure pEphemeral is unchanged while the
    // record is all zeros.
    pEphemeral->r = std::move(r);
    return true;
}

// Second step: derives the shared key and both confirmation hashes. pOwn and pEphemeral come from
// the prepare step, d is the long-term private key, and exactly one party must set bInitiator.
bool Sm2KeyExchangeCompute(const EccCurve* pCurve, const Sm2Identity* pIdentity, const BIGNUM* d,
                           const Sm2Ephemeral* pEphemeral, const Sm2ExchangeRecord* pOwn,
                           bool bInitiator, const Sm2ExchangeRecord* pOther,
                           Sm2ExchangeResult* pResult) {
    if (!IsSm2Curve(pCurve) || pIdentity == nullptr || d == nullptr || pEphemeral == nullptr ||
        !pEphemeral->r || pOwn == nullptr || pOther == nullptr || pResult == nullptr ||
        pIdentity->nKeyBits < 0 || pIdentity->nKeyBits > kMaxShareKeyBits) {
        return false;
    }
    const EccCurve& curve = *pCurve;
    const int l = curve.nCoordBytes;
    const BIGNUM* n = curve.Order();
    BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr xo = pki::NewBn(), yo = pki::NewBn(), px = pki::NewBn(), py = pki::NewBn(),
          xBarOwn = pki::NewBn(), xBarOther = pki::NewBn(), t = pki::NewSecretBn(),
          ux = pki::NewBn(), uy = pki::NewBn();
    EcPointPtr u = pki::NewPoint(curve.pGroup);
    if (!ctx || !xo || !yo || !px || !py || !xBarOwn || !xBarOther || !t || !ux || !uy || !u) {
        return false;
    }
    // The peer's points come from outside, so both must be on the curve before the secret scalar t
    // is applied to a sum of them.
    EcPointPtr rOther =
        PointFromFields(curve, pOther->RX, pOther->RY, xo.get(), yo.get(), ctx.get());
    EcPointPtr pOtherPublic =
        PointFromFields(curve, pOther->PublicX, pOther->PublicY, px.get(), py.get(), ctx.get());
    if (!rOther || !pOtherPublic) return false;
    // t = (d + x̄_own r) mod n; U = h t (P_other + x̄_other R_other).
    if (!XBar(curve, pOwn->RX, xBarOwn.get()) || !XBar(curve, pOther->RX, xBarOther.get()) ||
        !BN_mod_mul(t.get(), xBarOwn.get(), pEphemeral->r.get(), n, ctx.get()) ||
        !BN_mod_add(t.get(), t.get(), d, n, ctx.get()) ||
        !BN_mul_word(t.get(), static_cast<BN_ULONG>(curve.nCofactor)) ||
        EC_POINT_mul(curve.pGroup, u.get(), nullptr, rOther.get(), xBarOther.get(), ctx.get()) !=
            1 ||
        EC_POINT_add(curve.pGroup, u.get(), u.get(), pOtherPublic.get(), ctx.get()) != 1 ||
        EC_POINT_mul(curve.pGroup, u.get(), nullptr, u.get(), t.get(), ctx.get()) != 1 ||
        !pki::AffineOf(curve, u.get(), ux.get(), uy.get(), ctx.get())) {
        return false;
    }
    // a is the initiator and b the responder whichever side runs this, so both sides hash the same
    // byte sequence.
    const Sm2ExchangeRecord& a = bInitiator ? *pOwn : *pOther;
    const Sm2ExchangeRecord& b = bInitiator ? *pOther : *pOwn;
    // Holds xU, yU, Z_A, Z_B: 128 bytes with 32-byte coordinates. The two coordinates are read
    // again below for the confirmation hashes, so it is wiped only after them.
    std::vector<BYTE> kdfIn(static_cast<size_t>(2 * l + 2 * kSm2HashBytes));
    if (!ToFixed(ux.get(), kdfIn.data(), l) || !ToFixed(uy.get(), kdfIn.data() + l, l)) {
        return false;
    }
    std::memcpy(kdfIn.data() + 2 * l, a.Z, kSm2HashBytes);
    std::memcpy(kdfIn.data() + 2 * l + kSm2HashBytes, b.Z, kSm2HashBytes);
    std::memset(pResult->ShareKey, 0, sizeof(pResult->ShareKey));
    std::vector<BYTE> key(KdfRoom(pIdentity->nKeyBits));
    if (Sm2Kdf(kdfIn.data(), static_cast<int>(kdfIn.size()), pIdentity->nKeyBits, key.data(),
               static_cast<int>(key.size())) == nullptr) {
        return false;
    }
    // Copies whole bytes only: 128 bits give 16 bytes, 130 bits also 16. The rest of ShareKey
    // stays zero from the memset above.
    std::memcpy(pResult->ShareKey, key.data(), static_cast<size_t>(pIdentity->nKeyBits / 8));
    OPENSSL_cleanse(key.data(), key.size());

    // H = SM3(xU || Z_A || Z_B || x1 || y1 || x2 || y2); the confirmations
    // SM3(0x02 or 0x03 || yU || H).
    BYTE abH[kSm2HashBytes];
    Sm3()
        .Add(kdfIn.data(), static_cast<size_t>(l))
        .Add(a.Z, kSm2HashBytes)
        .Add(b.Z, kSm2HashBytes)
        .Add(a.RX, static_cast<size_t>(l))
        .Add(a.RY, static_cast<size_t>(l))
        .Add(b.RX, static_cast<size_t>(l))
        .Add(b.RY, static_cast<size_t>(l))
        .Final(abH);
    const BYTE ab02[1] = {0x02}, ab03[1] = {0x03};
    BYTE abS2[kSm2HashBytes], abS3[kSm2HashBytes];
    Sm3()
        .Add(ab02, 1)
        .Add(kdfIn.data() + l, static_cast<size_t>(l))
        .Add(abH, kSm2HashBytes)
        .Final(abS2);
    Sm3()
        .Add(ab03, 1)
        .Add(kdfIn.data() + l, static_cast<size_t>(l))
        .Add(abH, kSm2HashBytes)
        .Final(abS3);
    // 0x03 marks the initiator's confirmation and 0x02 the responder's. SelfSign is what this side
    // sends and OtherSign what it expects; comparing that with the received value is left to the
    // caller.
    std::memcpy(pResult->SelfSign, bInitiator ? abS3 : abS2, kSm2HashBytes);
    std::memcpy(pResult->OtherSign, bInitiator ? abS2 : abS3, kSm2HashBytes);
    OPENSSL_cleanse(kdfIn.data(), kdfIn.size());

    // Only the peer's public half is known, so a private number left in the result from earlier
    // use is dropped.
    pResult->Other.d.reset();
    pResult->Other.pub = std::move(pOtherPublic);
    pResult->Other.x = std::move(px);
    pResult->Other.y = std::move(py);
    return true;
}

// Builds a full key pair from a private number in hex, computing the public point as dG. Digits
// beyond the coordinate length are cut off: with 32-byte coordinates only the first 64 count.
bool Sm2KeyFromHex(const EccCurve* pCurve, const char* pszHex, Sm2Key* pKey) {
    if (pCurve == nullptr || pszHex == nullptr || pKey == nullptr) return false;
    const EccCurve& curve = *pCurve;
    std::string hex(pszHex);
    const size_t nDigits = static_cast<size_t>(2 * curve.nCoordBytes);
    if (hex.size() > nDigits) hex.resize(nDigits);
    BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr d = pki::NewSecretBn(), x = pki::NewBn(), y = pki::NewBn();
    EcPointPtr pub = pki::NewPoint(curve.pGroup);
    BIGNUM* pD = d.get();
    if (!ctx || !d || !x || !y || !pub || hex.empty() ||
        BN_hex2bn(&pD, hex.c_str()) != static_cast<int>(hex.size()) ||
        EC_POINT_mul(curve.pGroup, pub.get(), d.get(), nullptr, nullptr, ctx.get()) != 1 ||
        !pki::AffineOf(curve, pub.get(), x.get(), y.get(), ctx.get())) {
        return false;
    }
    // The target key changes only from here on; a failed call leaves its old contents in place.
    pKey->d = std::move(d);
    pKey->pub = std::move(pub);
    pKey->x = std::move(x);
    pKey->y = std::move(y);
    return true;
}

// Pads on the left: 0x1234 at length 4 becomes 00 00 12 34. At length 1 the value does not fit and
// the result is -1.
int Sm2NumberToFixedBytes(const BIGNUM* pNumber, BYTE* pOutput, int nLength) {
    if (pNumber == nullptr || pOutput == nullptr || nLength < 0 || nLength > kSm2FieldBytes ||
        !ToFixed(pNumber, pOutput, nLength)) {
        return -1;
    }
    return nLength;
}

int Sm2HexToFixedBytes(const char* pszHex, BYTE* pOutput, int nLength) {
    // The null pointer makes BN_hex2bn allocate the number; the BnPtr below then owns it and frees
    // it on return.
    BIGNUM* p = nullptr;
    if (pszHex == nullptr || BN_hex2bn(&p, pszHex) == 0) return -1;
    BnPtr n(p);
    return Sm2NumberToFixedBytes(n.get(), pOutput, nLength);
}
