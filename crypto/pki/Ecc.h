// Key types 2 and 4 (identical in every operation): keys on five standard
// curves chosen by size, public-key encipherment by an ElGamal construction
// that carries the plain bytes as the coordinates of a point, and a
// private-key encipherment that is the plain text followed by ECDSA
// signatures of its chunks. Key type 3 shares the blob layout, the curve list
// and the chunked signatures (the pki:: functions below).
//
// Blobs: public = 0x80 OR size index, then X, Y, Z of the public point in the
// curve's form (EccCurves.h); private = size index, then the scalar d. Block
// operations take the output capacity in *pnOutputLen and give back the
// length written; they return 0 on success and 1 on failure.
#pragma once

#include <openssl/bn.h>

#include "base/sys/Types.h"
#include "crypto/pki/BigNum.h"
#include "crypto/pki/EccCurves.h"
#include "crypto/pki/NumberField.h"

// A key: its curve, size index, public point and scalar (either may be
// missing).
struct EccKey {
    const EccCurve* pCurve = nullptr;  // not owned: curves live for the process
    int nSizeIndex = -1;
    pki::EcPointPtr pub;
    pki::BnPtr d;
};

// 0 and the last index of the table holding the value, or 1.
int EccFindSizeIndex(const int* pTable, int nCount, int nValue, int* pnIndex);
// 0 and the ECC table's index of the first curve of that size, or 1.
int EccPickCurve(int nBits, int* pnTableIndex);
// 4W + 3 and 12W + 7 with W = ceil(bits / 32); 1 when neither output is given.
int EccGetBlobSizes(int nBits, int* pnPrivateSize, int* pnPublicSize);
// The bytes an encipherment of nPlainLen bytes with the blob needs; 1 for a
// size index above 4, a negative length or a missing argument.
int EccGetCipherSize(const BYTE* pBlob, int nPlainLen, int* pnSize);

// A key pair of 192, 224, 256, 384 or 521 bits into blobs of their stored
// sizes (EccGetBlobSizes). 0 or 1.
int EccGenerateKeyPair(int nBits, BOOL bUnused, BYTE* pPublicBlob, BYTE* pPrivateBlob);

// Blob readers and writers of the ECC table. Readers look at no more than the
// 1024-byte public or 3072-byte private area; a public point must lie on its
// curve, a scalar must lie in [1, order - 1]. 0 or 1.
int EccWritePublicBlob(const EccKey* pKey, int nSizeIndex, BYTE* pBlob);
int EccReadPublicBlob(EccKey* pKey, int* pnSizeIndex, const BYTE* pBlob);
int EccWritePrivateBlob(const EccKey* pKey, int nSizeIndex, BYTE* pBlob);
int EccReadPrivateBlob(EccKey* pKey, int* pnSizeIndex, const BYTE* pBlob);
// Read, then give the bits of the blob's size index.
int EccReadPublicBlobBits(EccKey* pKey, int* pnBits, const BYTE* pBlob);
int EccReadPrivateBlobBits(EccKey* pKey, int* pnBits, const BYTE* pBlob);

// Blocks of 8l - 2 plain bytes (l = floor(bits / 32)), each six number
// fields: C1 = k G, then C2 = k P + M with M the point whose x and y are the
// byte-string numbers of the block's two halves. One k serves the whole call.
int EccPublicEncrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                     const BYTE* pPublicBlob);
// M = C2 - d C1 per block. A C1 off the curve, a length byte that would read
// past its number, or output beyond the capacity fails the call.
int EccPrivateDecrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                      const BYTE* pPrivateBlob);
// The 4-byte plain length (little-endian), the plain bytes, then (s, r) of
// each chunk of 4 * floor(bits / 32) bytes.
int EccPrivateEncrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                      const BYTE* pPrivateBlob);
// Verifies every chunk's signature and gives the plain bytes.
int EccPublicDecrypt(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                     const BYTE* pPublicBlob);

// 0 when the public point is on its curve, has the group's order and equals
// d G for the private blob's d.
int EccCheckKeyPair(const BYTE* pPrivateBlob, const BYTE* pPublicBlob);

// ECDSA on the given bytes as the digest. Signing: 1, or 0 on failure.
int EcdsaSignDigest(const BYTE* pDigest, int nLength, BIGNUM* s, BIGNUM* r, const EccKey* pKey);
// 1 valid, 0 invalid, -1 error.
int EcdsaVerifyDigest(const BYTE* pDigest, int nLength, const BIGNUM* r, const BIGNUM* s,
                      const EccKey* pKey);

namespace pki {

// The shared work of types 2 to 4 on either curve table.
int ReadPublicBlob(EccCurveTable table, EccKey* pKey, const BYTE* pBlob);
int ReadPrivateBlob(EccCurveTable table, EccKey* pKey, const BYTE* pBlob);
// Writes a blob of its stored size, zero bytes after the content.
int WritePublicBlob(const EccKey* pKey, int nSizeIndex, BYTE* pBlob);
int WritePrivateBlob(const EccKey* pKey, int nSizeIndex, BYTE* pBlob);
// A new key on the curve of the table's size index, written to both blobs.
int GenerateKeyPair(EccCurveTable table, int nSizeIndex, BYTE* pPublicBlob, BYTE* pPrivateBlob);

// The chunked signature form (private-key encipherment) and its check.
int SignChunks(const EccKey& key, BYTE* pOutput, int* pnOutputLen, const BYTE* pInput,
               int nInputLen);
int VerifyChunks(const EccKey& key, BYTE* pOutput, int* pnOutputLen, const BYTE* pInput,
                 int nInputLen);
// Sizes of both directions for a curve of nBits bits: the ElGamal blocks
// (public blob) or the chunked signature form (private blob).
int PublicCipherSize(int nBits, int nPlainLen);
int PrivateCipherSize(int nBits, int nPlainLen);

// The affine coordinates of a point (not at infinity).
bool AffineOf(const EccCurve& curve, const EC_POINT* pPoint, BIGNUM* x, BIGNUM* y, BN_CTX* ctx);

}  // namespace pki
