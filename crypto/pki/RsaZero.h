// Key type 1: RSA of 128 to 4096 bits over the big-number library's raw RSA,
// with zero padding: a plain chunk is followed by zero bytes up to the
// modulus length, and a deciphered chunk ends at its first zero byte. No
// plain length travels with the data.
//
// Blobs: public = size index byte (0 to 6), then the number fields n, e;
// private = size index byte, then n, d, e, p, q, d mod (p-1), d mod (q-1),
// q^-1 mod p. A blob whose modulus is not exactly the length its size index
// gives cannot be read, and every operation with it fails.
//
// Block operations take the output capacity in *pnOutputLen and give back
// the length written; they return 0 on success and 1 on failure, writing
// nothing then.
#pragma once

#include "base/sys/Types.h"

// The mode number of zero padding beside the library's own padding modes.
constexpr int kRsaZeroPadding = 25906;

// Copies the source to the start of the target and fills the rest with
// zeros. 1, or 0 when the source is longer than the target.
int RsaZeroPad(BYTE* pTarget, int nTargetLen, const BYTE* pSource, int nSourceLen);
// Places the nFromLen deciphered bytes (without leading zeros) at the end of
// the target after zero bytes. Returns the count of deciphered bytes before
// their first zero byte (the whole target length when there is none), or -1
// when they are longer than the target.
int RsaZeroUnpad(BYTE* pTarget, int nTargetLen, const BYTE* pFrom, int nFromLen, int nModulusLen);

// A key pair of 128, 256, 512, 768, 1024, 2048 or 4096 bits with public
// exponent 65537, written to a 1024-byte public and a 3072-byte private area.
// 0, or 1 for other sizes or a failure of the library.
int RsaGenerateKeyPair(int nBits, BOOL bUnused, BYTE* pPublicBlob, BYTE* pPrivateBlob);

int RsaPublicEncryptBlocks(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                           const BYTE* pPublicBlob);
int RsaPrivateDecryptBlocks(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                            const BYTE* pPrivateBlob);
int RsaPrivateEncryptBlocks(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                            const BYTE* pPrivateBlob);
int RsaPublicDecryptBlocks(BYTE* pOutput, int* pnOutputLen, const BYTE* pInput, int nInputLen,
                           const BYTE* pPublicBlob);

// 0 when the library's RSA key check accepts the key made of both blobs.
int RsaCheckKeyPair(const BYTE* pPrivateBlob, const BYTE* pPublicBlob);
// The stored blob sizes of a key of nBits bits; 1 when neither output is
// given (or the size is not allowed).
int RsaGetBlobSizes(int nBits, int* pnPrivateSize, int* pnPublicSize);
// 0 and ceil(len/b)*b with b the block size of the blob's size index, or 1
// for a length of 0 or less or a missing argument.
int RsaGetCipherSize(const BYTE* pBlob, int nPlainLen, int* pnSize);
