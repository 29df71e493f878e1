/*
 * Elliptic-curve encryption, signing with the message carried along, and the key blobs both work
 * on. A blob starts with a byte holding the size index, plus a flag if it is public; the readers
 * turn it into an EccKey with its curve, and the operations start from that key. Encryption cuts
 * the input into blocks and hides each as a coordinate pair added to a shared point, while signing
 * cuts it into chunks and puts an s and an r after the plain text for each. In the cipher calls
 * the length argument is the output's capacity on entry and the bytes written on success. Most
 * functions answer 0 for success, but the two digest functions answer 1.
 */
#include "crypto/pki/Ecc.h"

#include <climits>
#include <cstring>
#include <vector>

#include "crypto/pki/KeyTypes.h"

using pki::BnCtxPtr;
using pki::BnPtr;
using pki::EcPointPtr;

namespace {

constexpr int kLengthBytes = 4;  // the plain length before the chunked form

// The one table that index and bit size are translated through in this code, so blob indexes and
// key sizes agree.
const PkiSizeTable& Sizes() {
    return kPkiSizeTables[kPkiTypeEcc1];
}

// Gives 0 for an index outside the table, which EccGetCipherSize takes as the sign of a bad blob.
int BitsOfIndex(int nIndex) {
    return nIndex >= 0 && nIndex < Sizes().nCount ? Sizes().anBits[nIndex] : 0;
}

// The largest number field of a curve of nBits bits: 4W + 2.
int MaxFieldSize(int nBits) {
    // Bits are rounded up to whole 32-bit words: 256 bits are 8 words and give 34 bytes, 521 bits
    // are 17 words and give 70.
    return 4 * ((nBits + 31) / 32) + 2;
}

// Lowest byte first, whatever the machine's byte order: 300 is stored as 2C 01 00 00 (hex).
// GetLength reads it back.
void PutLength(BYTE* p, int n) {
    for (int i = 0; i < kLengthBytes; ++i)
        p[i] = static_cast<BYTE>(static_cast<unsigned>(n) >> (8 * i));
}

// A size as an int, or -1 when it does not fit one.
int SizeOrFail(long long n) {
    // The size formulas count in long long, so a large plain length shows up here as too big
    // instead of wrapping round.
    return n < 0 || n > INT_MAX ? -1 : static_cast<int>(n);
}

// A stored length with its top bit set comes out negative, so the caller has to test for that
// before using it.
int GetLength(const BYTE* p) {
    unsigned n = 0;
    for (int i = 0; i < kLengthBytes; ++i)
        n |= static_cast<unsigned>(p[i]) << (8 * i);
    return static_cast<int>(n);
}

// The digest as a number of at most the order's length, shifted right to the
// order's bit length when it has more bits.
bool DigestToNumber(const BYTE* pDigest, int nLength, const BIGNUM* order, BIGNUM* e) {
    // With a 521-bit order at most 66 bytes are used; a digest of that length has 528 bits and is
    // shifted right by 7. Shorter digests are taken whole, and an empty one gives 0. The result
    // can still be as large as the order or larger; signing and verifying reduce it in their
    // modular steps.
    const int nOrderBits = BN_num_bits(order);
    const int nOrderBytes = (nOrderBits + 7) / 8;
    if (nLength > nOrderBytes) nLength = nOrderBytes;
    if (BN_bin2bn(pDigest, nLength, e) == nullptr) return false;
    if (8 * nLength > nOrderBits && !BN_rshift(e, e, 8 * nLength - nOrderBits)) return false;
    return true;
}

// The scalar of a private blob (first byte the size index); 0 or 1.
int ReadScalar(const BYTE* pBlob, int* pnIndex, BIGNUM* d) {
    // The whole first byte has to be a valid index here, whereas the public reader masks the flag
    // off first.
    if (pBlob == nullptr || pBlob[0] >= kEccCurveTableSize) return 1;
    int nLen = 0;
    // Only the sign is checked at this point. The upper bound depends on the curve, so each caller
    // compares the scalar with the order itself.
    if (EccReadNumberField(d, &nLen, pBlob + 1, kPkiPrivateBlobArea - 1) != 0 ||
        BN_is_negative(d)) {
        return 1;
    }
    *pnIndex = pBlob[0];
    return 0;
}

}  // namespace

namespace pki {

// The point at infinity has no affine coordinates, so it counts as a failure; callers may use x
// and y only after true.
bool AffineOf(const EccCurve& curve, const EC_POINT* pPoint, BIGNUM* x, BIGNUM* y, BN_CTX* ctx) {
    return EC_POINT_is_at_infinity(curve.pGroup, pPoint) == 0 &&
           EC_POINT_get_affine_coordinates(curve.pGroup, pPoint, x, y, ctx) == 1;
}

// Rebuilds the public point from the fields behind the first byte. The key is filled in only after
// every check has passed, so a refused blob leaves *pKey as it was.
int ReadPublicBlob(EccCurveTable table, EccKey* pKey, const BYTE* pBlob) {
    if (pKey == nullptr || pBlob == nullptr || (pBlob[0] & kPkiPublicBlobFlag) == 0) return 1;
    const int nIndex = pBlob[0] & kPkiSizeIndexMask;
    const EccCurve* pCurve = EccGetCurve(EccCurveIdOf(table, nIndex));
    BnCtxPtr ctx = NewBnCtx();
    BnPtr x = NewBn(), y = NewBn();
    if (pCurve == nullptr || !ctx || !x || !y) return 1;
    int nLen = 0;
    // The blob comes without a length, so the bound is the fixed blob area less the first byte.
    if (!ReadPointFields(*pCurve, pBlob + 1, kPkiPublicBlobArea - 1, x.get(), y.get(), &nLen,
                         ctx.get())) {
        return 1;
    }
    EcPointPtr point = PointFromAffine(*pCurve, x.get(), y.get(), ctx.get());
    if (!point) return 1;
    pKey->pCurve = pCurve;
    pKey->nSizeIndex = nIndex;
    pKey->pub = std::move(point);
    return 0;
}

// Sets the curve, the index and d but leaves pub alone, so a key read this way can sign and
// decrypt but not verify. As with the public reader, *pKey changes only on success.
int ReadPrivateBlob(EccCurveTable table, EccKey* pKey, const BYTE* pBlob) {
    BnPtr d = NewSecretBn();
    int nIndex = -1;
    if (pKey == nullptr || !d || ReadScalar(pBlob, &nIndex, d.get()) != 0) return 1;
    const EccCurve* pCurve = EccGetCurve(EccCurveIdOf(table, nIndex));
    // A scalar must be below the group's order; a larger one would be a second spelling of a
    // smaller key.
    if (pCurve == nullptr || BN_cmp(d.get(), pCurve->Order()) >= 0) return 1;
    pKey->pCurve = pCurve;
    pKey->nSizeIndex = nIndex;
    pKey->d = std::move(d);
    return 0;
}

// pBlob needs room for the full public size of the key's curve, 12W + 7 bytes. nSizeIndex is only
// checked for range and stored as given, so it has to be the index of that same curve, or the blob
// will be read back on another one.
int WritePublicBlob(const EccKey* pKey, int nSizeIndex, BYTE* pBlob) {
    if (pKey == nullptr || pKey->pCurve == nullptr || !pKey->pub || pBlob == nullptr ||
        nSizeIndex < 0 || nSizeIndex >= kEccCurveTableSize) {
        return 1;
    }
    const EccCurve& curve = *pKey->pCurve;
    int nPrivate = 0, nPublic = 0;
    EccGetBlobSizes(curve.nFieldBits, &nPrivate, &nPublic);
    BnCtxPtr ctx = NewBnCtx();
    BnPtr x = NewBn(), y = NewBn();
    int nLen = 0;
    // Zeroed in full first, because the fields may take less than their largest size and the rest
    // of the blob should not carry old memory.
    std::memset(pBlob, 0, static_cast<size_t>(nPublic));
    if (!ctx || !x || !y || !AffineOf(curve, pKey->pub.get(), x.get(), y.get(), ctx.get()) ||
        !WritePointFields(curve, x.get(), y.get(), pBlob + 1, nPublic - 1, &nLen, ctx.get())) {
        std::memset(pBlob, 0, static_cast<size_t>(nPublic));
        return 1;
    }
    // Written last, so a blob that failed half-way keeps a zero first byte and lacks the public
    // flag.
    pBlob[0] = static_cast<BYTE>(kPkiPublicBlobFlag | nSizeIndex);
    return 0;
}

// Same contract as WritePublicBlob with a single number field: pBlob needs 4W + 3 bytes, and a
// failure leaves them zero so that no part of the scalar stays behind.
int WritePrivateBlob(const EccKey* pKey, int nSizeIndex, BYTE* pBlob) {
    if (pKey == nullptr || pKey->pCurve == nullptr || !pKey->d || pBlob == nullptr ||
        nSizeIndex < 0 || nSizeIndex >= kEccCurveTableSize) {
        return 1;
    }
    int nPrivate = 0, nPublic = 0;
    EccGetBlobSizes(pKey->pCurve->nFieldBits, &nPrivate, &nPublic);
    std::memset(pBlob, 0, static_cast<size_t>(nPrivate));
    int nLen = 0;
    if (EccWriteNumberField(pBlob + 1, &nLen, nPrivate - 1, pKey->d.get()) != 0) {
        std::memset(pBlob, 0, static_cast<size_t>(nPrivate));
        return 1;
    }
    pBlob[0] = static_cast<BYTE>(nSizeIndex);
    return 0;
}

// Picks a random scalar d, computes the public point d G and writes both blobs. The private blob
// is written only if the public one succeeded; if the private one then fails, the public blob is
// already in the caller's buffer, so neither may be used unless the result is 0.
int GenerateKeyPair(EccCurveTable table, int nSizeIndex, BYTE* pPublicBlob, BYTE* pPrivateBlob) {
    EccKey key;
    key.pCurve = EccGetCurve(EccCurveIdOf(table, nSizeIndex));
    BnCtxPtr ctx = NewBnCtx();
    if (key.pCurve == nullptr || pPublicBlob == nullptr || pPrivateBlob == nullptr || !ctx) {
        return 1;
    }
    key.d = NewSecretBn();
    key.pub = NewPoint(key.pCurve->pGroup);
    if (!key.d || !key.pub || !RandomScalar(*key.pCurve, key.d.get(), ctx.get()) ||
        EC_POINT_mul(key.pCurve->pGroup, key.pub.get(), key.d.get(), nullptr, nullptr, ctx.get()) !=
            1) {
        return 1;
    }
    return WritePublicBlob(&key, nSizeIndex, pPublicBlob) == 0 &&
                   WritePrivateBlob(&key, nSizeIndex, pPrivateBlob) == 0
               ? 0
               : 1;
}

// Output layout: four length bytes, the plain text, then an s field and an r field per chunk. Each
// chunk is signed directly as the digest, without hashing. With 256 field bits a chunk is 32
// bytes, so 70 bytes give chunks of 32, 32 and 6 and three signatures. Empty input gives just four
// zero bytes. The key must have its curve set.
int SignChunks(const EccKey& key, BYTE* pOutput, int* pnOutputLen, const BYTE* pInput,
               int nInputLen) {
    if (pOutput == nullptr || pnOutputLen == nullptr || nInputLen < 0 ||
        (pInput == nullptr && nInputLen > 0) || !key.d) {
        return 1;
    }
    const int nCapacity = *pnOutputLen;
    const int nChunk = 4 * (key.pCurve->nFieldBits / 32);
    // Added in long long, since a length close to INT_MAX plus 4 would overflow an int. It also
    // guarantees that the offset nAt below starts within the capacity.
    if (kLengthBytes + static_cast<long long>(nInputLen) > nCapacity) return 1;
    BnPtr r = NewBn(), s = NewBn();
    if (!r || !s) return 1;
    int nAt = kLengthBytes + nInputLen;
    for (int i = 0; i < nInputLen; i += nChunk) {
        const int n = nInputLen - i < nChunk ? nInputLen - i : nChunk;
        int nLenS = 0, nLenR = 0;
        // s goes before r, and VerifyChunks reads them in that order. EcdsaSignDigest answers 1
        // for success while the field writer answers 0, hence the two kinds of test.
        if (EcdsaSignDigest(pInput + i, n, s.get(), r.get(), &key) != 1 ||
            EccWriteNumberField(pOutput + nAt, &nLenS, nCapacity - nAt, s.get()) != 0 ||
            EccWriteNumberField(pOutput + nAt + nLenS, &nLenR, nCapacity - nAt - nLenS, r.get()) !=
                0) {
            return 1;
        }
        nAt += nLenS + nLenR;
    }
    // The head is written only once every chunk is signed. Input and output must not overlap: the
    // length would overwrite the first input bytes before they are copied.
    PutLength(pOutput, nInputLen);
    if (nInputLen > 0) std::memcpy(pOutput + kLengthBytes, pInput, static_cast<size_t>(nInputLen));
    *pnOutputLen = nAt;
    return 0;
}

// Undoes SignChunks: takes the plain length from the head, checks each chunk against its s and r,
// and hands out the plain text only if all of them hold. A length of 0 has no chunks, so it
// succeeds with empty output and no signature checked.
int VerifyChunks(const EccKey& key, BYTE* pOutput, int* pnOutputLen, const BYTE* pInput,
                 int nInputLen) {
    if (pOutput == nullptr || pnOutputLen == nullptr || pInput == nullptr ||
        nInputLen < kLengthBytes || !key.pub) {
        return 1;
    }
    const int nPlain = GetLength(pInput);
    // The length comes from the input, so it is held against both the bytes present and the
    // output's capacity before any offset is built from it.
    if (nPlain < 0 || nPlain > nInputLen - kLengthBytes || nPlain > *pnOutputLen) return 1;
    const int nChunk = 4 * (key.pCurve->nFieldBits / 32);
    BnPtr r = NewBn(), s = NewBn();
    if (!r || !s) return 1;
    const BYTE* pPlain = pInput + kLengthBytes;
    int nAt = kLengthBytes + nPlain;
    for (int i = 0; i < nPlain; i += nChunk) {
        const int n = nPlain - i < nChunk ? nPlain - i : nChunk;
        int nLenS = 0, nLenR = 0;
        // The verifier also answers -1 for errors, so only exactly 1 may pass; a test for non-zero
        // would accept an error.
        if (EccReadNumberField(s.get(), &nLenS, pInput + nAt, nInputLen - nAt) != 0 ||
            EccReadNumberField(r.get(), &nLenR, pInput + nAt + nLenS, nInputLen - nAt - nLenS) !=
                0 ||
            EcdsaVerifyDigest(pPlain + i, n, r.get(), s.get(), &key) != 1) {
            return 1;
        }
        nAt += nLenS + nLenR;
    }
    // Copied after the loop, so a bad signature in the last chunk leaves the output untouched.
    if (nPlain > 0) std::memcpy(pOutput, pPlain, static_cast<size_t>(nPlain));
    *pnOutputLen = nPlain;
    return 0;
}

// Upper bound for EccPublicEncrypt: six number fields (two points of three) per started block. For
// 256 bits and 100 bytes, blocks of 62 give 2, and 34 * 2 * 6 = 408.
int PublicCipherSize(int nBits, int nPlainLen) {
    const long long nBlock = 8 * (nBits / 32) - 2;
    return SizeOrFail(MaxFieldSize(nBits) * ((nPlainLen + nBlock - 1) / nBlock) * 6);
}

// Upper bound for SignChunks. For 256 bits and 100 bytes there are 4 chunks of up to 32, so 34 * 4
// * 2 + 100 + 4 = 376.
int PrivateCipherSize(int nBits, int nPlainLen) {
    const long long nChunk = 4 * (nBits / 32);
    return SizeOrFail(MaxFieldSize(nBits) * ((nPlainLen + nChunk - 1) / nChunk) * 2 + nPlainLen +
                      kLengthBytes);
}

}  // namespace pki

// Searches from the end, so of equal entries the one with the highest index is chosen. *pnIndex is
// left alone when nothing matches.
int EccFindSizeIndex(const int* pTable, int nCount, int nValue, int* pnIndex) {
    if (pTable == nullptr || pnIndex == nullptr) return 1;
    for (int i = nCount - 1; i >= 0; --i) {
        if (pTable[i] == nValue) {
            *pnIndex = i;
            return 0;
        }
    }
    return 1;
}

// pnTableIndex may be null, which makes this a plain test of whether the size is supported.
int EccPickCurve(int nBits, int* pnTableIndex) {
    // Every size of the table is distinct, so the first match is the choice.
    for (int i = 0; i < kEccCurveTableSize; ++i) {
        if (BitsOfIndex(i) == nBits) {
            if (pnTableIndex != nullptr) *pnTableIndex = i;
            return 0;
        }
    }
    return 1;
}

// One first byte plus number fields of 4W + 2 bytes: one field for a private blob, three for a
// public one. 256 bits give 35 and 103. Either pointer may be null, but not both.
int EccGetBlobSizes(int nBits, int* pnPrivateSize, int* pnPublicSize) {
    if (pnPrivateSize == nullptr && pnPublicSize == nullptr) return 1;
    const int nWords = (nBits + 31) / 32;
    if (pnPrivateSize != nullptr) *pnPrivateSize = 4 * nWords + 3;
    if (pnPublicSize != nullptr) *pnPublicSize = 12 * nWords + 7;
    return 0;
}

// The blob's flag selects the operation: a public blob gives the size for encryption, a private
// one for signing. When the size does not fit an int, *pnSize is -1 and the answer is 1.
int EccGetCipherSize(const BYTE* pBlob, int nPlainLen, int* pnSize) {
    if (pBlob == nullptr || pnSize == nullptr || nPlainLen < 0) return 1;
    const int nBits = BitsOfIndex(pBlob[0] & kPkiSizeIndexMask);
    if (nBits == 0) return 1;
    *pnSize = (pBlob[0] & kPkiPublicBlobFlag) != 0 ? pki::PublicCipherSize(nBits, nPlainLen)
                                                   : pki::PrivateCipherSize(nBits, nPlainLen);
    return *pnSize < 0 ? 1 : 0;
}

int EccGenerateKeyPair(int nBits, BOOL /*bUnused*/, BYTE* pPublicBlob, BYTE* pPrivateBlob) {
    int nIndex = 0, nCurve = 0;
    // The size must be in both tables; the index stored in the blobs comes from the first search.
    if (EccFindSizeIndex(Sizes().anBits, Sizes().nCount, nBits, &nIndex) != 0 ||
        EccPickCurve(nBits, &nCurve) != 0) {
        return 1;
    }
    return pki::GenerateKeyPair(EccCurveTable::kEcc, nIndex, pPublicBlob, pPrivateBlob);
}

int EccWritePublicBlob(const EccKey* pKey, int nSizeIndex, BYTE* pBlob) {
    return pki::WritePublicBlob(pKey, nSizeIndex, pBlob);
}

// pnSizeIndex may be null. pKey needs no test of its own here, because the inner reader refuses a
// null one.
int EccReadPublicBlob(EccKey* pKey, int* pnSizeIndex, const BYTE* pBlob) {
    if (pki::ReadPublicBlob(EccCurveTable::kEcc, pKey, pBlob) != 0) return 1;
    if (pnSizeIndex != nullptr) *pnSizeIndex = pKey->nSizeIndex;
    return 0;
}

int EccWritePrivateBlob(const EccKey* pKey, int nSizeIndex, BYTE* pBlob) {
    return pki::WritePrivateBlob(pKey, nSizeIndex, pBlob);
}

int EccReadPrivateBlob(EccKey* pKey, int* pnSizeIndex, const BYTE* pBlob) {
    if (pki::ReadPrivateBlob(EccCurveTable::kEcc, pKey, pBlob) != 0) return 1;
    if (pnSizeIndex != nullptr) *pnSizeIndex = pKey->nSizeIndex;
    return 0;
}

// For callers that want the key size in bits instead of the index; pnBits may be null.
int EccReadPublicBlobBits(EccKey* pKey, int* pnBits, const BYTE* pBlob) {
    int nIndex = 0;
    if (EccReadPublicBlob(pKey, &nIndex, pBlob) != 0) return 1;
    if (pnBits != nullptr) *pnBits = BitsOfIndex(nIndex);
    return 0;
}

int EccReadPrivateBlobBits(EccKey* pKey, int* pnBits, const BYTE* pBlob) {
    int nIndex = 0;
    if (EccReadPrivateBlob(pKey, &nIndex, pBlob) != 0) return 1;
    if (pnBits != nullptr) *pnBits = BitsOfIndex(nIndex);
    return 0;
}

// Each block of message bytes becomes a coordinate pair M, and the output holds C1 followed by C2
// = P' + M. A 256-bit key has l = 8, so blocks are 62 bytes, 31 to a coordinate: 100 bytes give
// blocks of 62 and 38, the second split 31 and 7. *pnOutputLen changes only on success.
int EccPublicEncrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                     const BYTE* pPublicBlob) {
    if (pnOutputLen == nullptr || nInputLen < 0 ||
        ((pInput == nullptr || pOutput == nullptr) && nInputLen > 0)) {
        return 1;
    }
    EccKey key;
    if (EccReadPublicBlob(&key, nullptr, pPublicBlob) != 0) return 1;
    // Tested after the key is read, so a bad key is refused even for empty input. This is also the
    // one case where pInput and pOutput may be null.
    if (nInputLen == 0) {
        *pnOutputLen = 0;
        return 0;
    }
    const EccCurve& curve = *key.pCurve;
    const int l = BitsOfIndex(key.nSizeIndex) / 32;
    const int nBlock = 8 * l - 2;
    // One byte less than the 4 * l bytes of a full coordinate.
    const int nHalf = 4 * l - 1;
    const int nCapacity = *pnOutputLen;
    BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr k = pki::NewSecretBn(), x1 = pki::NewBn(), y1 = pki::NewBn(), xp = pki::NewBn(),
          yp = pki::NewBn(), xm = pki::NewBn(), ym = pki::NewBn(), x2 = pki::NewBn(),
          y2 = pki::NewBn();
    EcPointPtr c1 = pki::NewPoint(curve.pGroup), shared = pki::NewPoint(curve.pGroup);
    if (!ctx || !k || !x1 || !y1 || !xp || !yp || !xm || !ym || !x2 || !y2 || !c1 || !shared) {
        return 1;
    }
    // One k for the whole call: C1 = k G and P' = k P.
    if (!pki::RandomScalar(curve, k.get(), ctx.get()) ||
        EC_POINT_mul(curve.pGroup, c1.get(), k.get(), nullptr, nullptr, ctx.get()) != 1 ||
        EC_POINT_mul(curve.pGroup, shared.get(), nullptr, key.pub.get(), k.get(), ctx.get()) != 1 ||
        !pki::AffineOf(curve, c1.get(), x1.get(), y1.get(), ctx.get()) ||
        !pki::AffineOf(curve, shared.get(), xp.get(), yp.get(), ctx.get())) {
        return 1;
    }
    // C1's three fields, the same in every block.
    std::vector<BYTE> c1Fields(static_cast<size_t>(3 * MaxFieldSize(curve.nFieldBits)));
    int nC1 = 0;
    if (!pki::WritePointFields(curve, x1.get(), y1.get(), c1Fields.data(),
                               static_cast<int>(c1Fields.size()), &nC1, ctx.get())) {
        return 1;
    }
    int nAt = 0;
    for (int i = 0; i < nInputLen; i += nBlock) {
        const int n = nInputLen - i < nBlock ? nInputLen - i : nBlock;
        // A last block shorter than half fills only x; y is then packed from zero bytes.
        const int nFirst = n < nHalf ? n : nHalf;
        int nC2 = 0;
        // M's coordinates must be field elements, or they would not come back
        // from the field arithmetic as they went in.
        if (PkiPackByteString(xm.get(), pInput + i, nFirst, l) != 0 ||
            PkiPackByteString(ym.get(), pInput + i + nFirst, n - nFirst, l) != 0 ||
            !pki::IsFieldElement(curve, xm.get()) || !pki::IsFieldElement(curve, ym.get()) ||
            !pki::AffineAdd(curve, xp.get(), yp.get(), xm.get(), ym.get(), x2.get(), y2.get(),
                            ctx.get()) ||
            nAt + nC1 > nCapacity) {
            // Wipes the blocks already finished, so a failed call does not leave a usable start of
            // the ciphertext.
            OPENSSL_cleanse(pOutput, static_cast<size_t>(nAt));
            return 1;
        }
        // The capacity test above covers exactly these nC1 bytes; the room for C2 is checked by
        // its writer.
        std::memcpy(pOutput + nAt, c1Fields.data(), static_cast<size_t>(nC1));
        if (!pki::WritePointFields(curve, x2.get(), y2.get(), pOutput + nAt + nC1,
                                   nCapacity - nAt - nC1, &nC2, ctx.get())) {
            OPENSSL_cleanse(pOutput, static_cast<size_t>(nAt));
            return 1;
        }
        nAt += nC1 + nC2;
    }
    *pnOutputLen = nAt;
    return 0;
}

// For each pair of points read from the input it computes Q = d C1 and recovers M = C2 - Q, since
// d C1 = d k G = k P is the value the sender added. The subtraction is done as an addition of Q
// with its y negated. Bytes from x and then y are appended to the output. Empty input succeeds
// with length 0.
int EccPrivateDecrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                      const BYTE* pPrivateBlob) {
    if (pOutput == nullptr || pnOutputLen == nullptr || nInputLen < 0 ||
        (pInput == nullptr && nInputLen > 0)) {
        return 1;
    }
    EccKey key;
    if (EccReadPrivateBlob(&key, nullptr, pPrivateBlob) != 0) return 1;
    const EccCurve& curve = *key.pCurve;
    const int nNumberBytes = 4 * curve.nFieldWords;
    const int nCapacity = *pnOutputLen;
    BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr x1 = pki::NewBn(), y1 = pki::NewBn(), x2 = pki::NewBn(), y2 = pki::NewBn(),
          xq = pki::NewBn(), yq = pki::NewBn(), xm = pki::NewBn(), ym = pki::NewBn();
    EcPointPtr q = pki::NewPoint(curve.pGroup);
    if (!ctx || !x1 || !y1 || !x2 || !y2 || !xq || !yq || !xm || !ym || !q) return 1;
    int nIn = 0, nOut = 0;
    bool bOk = true;
    // A block's length is known only once its fields are parsed, so the loop moves on by the
    // lengths the readers report instead of a fixed step.
    while (bOk && nIn < nInputLen && nOut < nInputLen) {
        int nLen1 = 0, nLen2 = 0, nLenX = 0, nLenY = 0;
        EcPointPtr c1;
        // The order of the chain matters: each step uses what the one before it produced, and &&
        // stops at the first failure with the later lengths still 0.
        bOk = pki::ReadPointFields(curve, pInput + nIn, nInputLen - nIn, x1.get(), y1.get(), &nLen1,
                                   ctx.get()) &&
              pki::ReadPointFields(curve, pInput + nIn + nLen1, nInputLen - nIn - nLen1, x2.get(),
                                   y2.get(), &nLen2, ctx.get()) &&
              // An honest C1 = k G is on the curve; another would make this a
              // decipherment oracle for d.
              (c1 = pki::PointFromAffine(curve, x1.get(), y1.get(), ctx.get())) != nullptr &&
              EC_POINT_mul(curve.pGroup, q.get(), nullptr, c1.get(), key.d.get(), ctx.get()) == 1 &&
              pki::AffineOf(curve, q.get(), xq.get(), yq.get(), ctx.get()) &&
              pki::NegateY(curve, xq.get(), yq.get(), yq.get(), ctx.get()) &&
              pki::AffineAdd(curve, x2.get(), y2.get(), xq.get(), yq.get(), xm.get(), ym.get(),
                             ctx.get()) &&
              PkiUnpackByteString(xm.get(), nNumberBytes, pOutput + nOut, nCapacity - nOut,
                                  &nLenX) == 0 &&
              PkiUnpackByteString(ym.get(), nNumberBytes, pOutput + nOut + nLenX,
                                  nCapacity - nOut - nLenX, &nLenY) == 0;
        nIn += nLen1 + nLen2;
        nOut += nLenX + nLenY;
    }
    if (!bOk) {
        // The counters were already advanced by the failed round, hence the cap at the capacity.
        // Plain text of earlier blocks is wiped as well, so the caller gets all of it or none.
        OPENSSL_cleanse(pOutput, static_cast<size_t>(nOut < nCapacity ? nOut : nCapacity));
        return 1;
    }
    *pnOutputLen = nOut;
    return 0;
}

// This is signing: the output carries the input readable in front of its signatures and hides
// nothing.
int EccPrivateEncrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                      const BYTE* pPrivateBlob) {
    EccKey key;
    if (EccReadPrivateBlob(&key, nullptr, pPrivateBlob) != 0) return 1;
    return pki::SignChunks(key, pOutput, pnOutputLen, pInput, nInputLen);
}

// Checks the signatures made by EccPrivateEncrypt and gives the plain text back.
int EccPublicDecrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                     const BYTE* pPublicBlob) {
    EccKey key;
    if (EccReadPublicBlob(&key, nullptr, pPublicBlob) != 0) return 1;
    return pki::VerifyChunks(key, pOutput, pnOutputLen, pInput, nInputLen);
}

// Answers 0 when the private scalar belongs to the public point. The scalar is read without a
// curve and then tested against the order of the public key's curve.
int EccCheckKeyPair(const BYTE* pPrivateBlob, const BYTE* pPublicBlob) {
    EccKey key;
    BnPtr d = pki::NewSecretBn();
    int nIndex = -1;
    if (!d || EccReadPublicBlob(&key, nullptr, pPublicBlob) != 0 ||
        ReadScalar(pPrivateBlob, &nIndex, d.get()) != 0) {
        return 1;
    }
    const EccCurve& curve = *key.pCurve;
    BnCtxPtr ctx = pki::NewBnCtx();
    EcPointPtr t = pki::NewPoint(curve.pGroup);
    // Zero is refused because 0 G is the point at infinity, which is no public key.
    if (!ctx || !t || BN_is_zero(d.get()) || BN_cmp(d.get(), curve.Order()) >= 0) return 1;
    // The point is on the curve (the reader checked), has the group's order
    // and equals d G.
    if (EC_POINT_mul(curve.pGroup, t.get(), nullptr, key.pub.get(), curve.Order(), ctx.get()) !=
            1 ||
        EC_POINT_is_at_infinity(curve.pGroup, t.get()) != 1 ||
        EC_POINT_mul(curve.pGroup, t.get(), d.get(), nullptr, nullptr, ctx.get()) != 1 ||
        EC_POINT_cmp(curve.pGroup, t.get(), key.pub.get(), ctx.get()) != 0) {
        return 1;
    }
    return 0;
}

// Answers 1 for success and 0 for failure, the reverse of the blob and cipher calls. s comes
// before r in the arguments, while EcdsaVerifyDigest takes r first. Both may have been overwritten
// even when the answer is 0.
int EcdsaSignDigest(const BYTE* pDigest, int nLength, BIGNUM* s, BIGNUM* r, const EccKey* pKey) {
    if (pDigest == nullptr || nLength < 0 || s == nullptr || r == nullptr || pKey == nullptr ||
        pKey->pCurve == nullptr || !pKey->d) {
        return 0;
    }
    const EccCurve& curve = *pKey->pCurve;
    const BIGNUM* order = curve.Order();
    BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr e = pki::NewBn(), k = pki::NewSecretBn(), kInv = pki::NewSecretBn(), x = pki::NewBn(),
          y = pki::NewBn(), t = pki::NewSecretBn();
    EcPointPtr kg = pki::NewPoint(curve.pGroup);
    if (!ctx || !e || !k || !kInv || !x || !y || !t || !kg ||
        !DigestToNumber(pDigest, nLength, order, e.get())) {
        return 0;
    }
    // r = x(k G) mod n, a new k while r is 0.
    do {
        // k must be fresh and secret for every signature: from two signatures with the same k, d
        // can be computed. x is a field element and can exceed the order, so it is reduced to give
        // r.
        if (!pki::RandomScalar(curve, k.get(), ctx.get()) ||
            EC_POINT_mul(curve.pGroup, kg.get(), k.get(), nullptr, nullptr, ctx.get()) != 1 ||
            !pki::AffineOf(curve, kg.get(), x.get(), y.get(), ctx.get()) ||
            !BN_nnmod(r, x.get(), order, ctx.get())) {
            return 0;
        }
    } while (BN_is_zero(r));
    // s = k^-1 (e + d r) mod n.
    if (!BN_mod_mul(t.get(), pKey->d.get(), r, order, ctx.get()) ||
        !BN_mod_add(t.get(), t.get(), e.get(), order, ctx.get()) ||
        !pki::InvertModOrder(curve, kInv.get(), k.get()) ||
        !BN_mod_mul(s, kInv.get(), t.get(), order, ctx.get())) {
        return 0;
    }
    // s = 0 has no inverse and could never verify. It is reported as a failure and not retried
    // here, unlike r = 0.
    return BN_is_zero(s) ? 0 : 1;
}

// Three answers: 1 for a valid signature, 0 for an invalid one, -1 for bad arguments or a failed
// computation. Callers must compare with 1.
int EcdsaVerifyDigest(const BYTE* pDigest, int nLength, const BIGNUM* r, const BIGNUM* s,
                      const EccKey* pKey) {
    if (pDigest == nullptr || nLength < 0 || r == nullptr || s == nullptr || pKey == nullptr ||
        pKey->pCurve == nullptr || !pKey->pub) {
        return -1;
    }
    const EccCurve& curve = *pKey->pCurve;
    const BIGNUM* order = curve.Order();
    // Both numbers must lie in 1 to n - 1. Without this, zero values or values shifted by a
    // multiple of n would reach the arithmetic.
    if (BN_is_zero(r) || BN_is_negative(r) || BN_cmp(r, order) >= 0 || BN_is_zero(s) ||
        BN_is_negative(s) || BN_cmp(s, order) >= 0) {
        return 0;
    }
    BnCtxPtr ctx = pki::NewBnCtx();
    BnPtr e = pki::NewBn(), w = pki::NewBn(), u1 = pki::NewBn(), u2 = pki::NewBn(),
          x = pki::NewBn(), y = pki::NewBn();
    EcPointPtr point = pki::NewPoint(curve.pGroup);
    // Computes w = s^-1, u1 = e w, u2 = r w and the point u1 G + u2 Q, which is k G for a genuine
    // signature. With the signing numbers above, s = 5 gives w = 3, u1 = 6 and u2 = 1, and 6 + 1 *
    // 4 = 10 is 3 mod 7, the k used.
    if (!ctx || !e || !w || !u1 || !u2 || !x || !y || !point ||
        !DigestToNumber(pDigest, nLength, order, e.get()) ||
        !pki::InvertModOrder(curve, w.get(), s) ||
        !BN_mod_mul(u1.get(), e.get(), w.get(), order, ctx.get()) ||
        !BN_mod_mul(u2.get(), r, w.get(), order, ctx.get()) ||
        EC_POINT_mul(curve.pGroup, point.get(), u1.get(), pKey->pub.get(), u2.get(), ctx.get()) !=
            1) {
        return -1;
    }
    // Tested before AffineOf, which would also fail at infinity and turn an invalid signature into
    // an error.
    if (EC_POINT_is_at_infinity(curve.pGroup, point.get())) return 0;
    if (!pki::AffineOf(curve, point.get(), x.get(), y.get(), ctx.get()) ||
        !BN_nnmod(x.get(), x.get(), order, ctx.get())) {
        return -1;
    }
    return BN_cmp(x.get(), r) == 0 ? 1 : 0;
}
