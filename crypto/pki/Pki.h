// The public-key layer: one flat set of functions through which the session
// layer and the trading stack use asymmetric keys without knowing their
// algorithm. A key is named by a key type (KeyTypes.h) and a size index into
// the type's table of sizes, and travels as a key blob (the layouts are those
// of RsaRef.h, RsaZero.h, Ecc.h and Sm2.h).
//
// Callers keep a public blob in a 1024-byte area and a private blob in a
// 3072-byte area; readers look no further. Block operations transform the
// caller's buffer in place and return the new length or -1; on failure the
// buffer is left as it was. Every function may run on any thread at the same
// time.
#pragma once

#include "base/sys/Types.h"
#include "crypto/pki/KeyTypes.h"

// The smallest type-0 public key used (the type's default size): a peer's
// key below it is refused by every public-key operation.
constexpr int kPkiMinType0PublicBits = 512;

// Bits of a size; the type's default for an index outside its table. A type
// outside 0 to 4 uses the type-0 table.
int PkiGetKeyBits(int nType, int nSizeIndex);
// The bits when the table has them (with their first index in *pnSizeIndex),
// else the type's default bits and default index.
int PkiNormalizeKeyBits(int nType, int nBits, int* pnSizeIndex);
// The first index whose entry equals the value; else the value itself when it
// is a valid index; else -1.
int PkiGetKeySizeIndex(int nType, int nBitsOrIndex);
// The stored size of a blob.
int PkiGetKeyBlobSize(int nType, int nSizeIndex, BOOL bPublic);
// ceil(bits / 8) of a type-0 blob; 0 for a bit count outside 1 to 1024.
int PkiGetModulusBytes(const BYTE* pKeyBlob);
// The bytes an encipherment of nPlainLen bytes with the blob needs, or -1.
// The blob itself decides whether it is public; bPublic is not consulted.
int PkiGetCipherSize(int nType, const BYTE* pKeyBlob, BOOL bPublic, int nPlainLen);

// 0 on success, the algorithm's non-zero code on failure. The blobs are
// written at their stored sizes into the caller's areas. bStrongPrime and
// bLargeExponent (public exponent 65537, else 3) matter only for type 0.
int PkiGenerateKeyPair(BYTE* pPubKey, BYTE* pPriKey, int nType, int nSizeIndex, BOOL bStrongPrime,
                       BOOL bLargeExponent);
// The bits normalised (PkiNormalizeKeyBits), then PkiGenerateKeyPair.
int PkiGenerateKeyPairBits(BYTE* pPubKey, BYTE* pPriKey, int nType, int nBits, BOOL bLargeExponent);
int PkiGenerateStrongKeyPairBits(BYTE* pPubKey, BYTE* pPriKey, int nType, int nBits,
                                 BOOL bLargeExponent);

// Block operations: the new length, or -1.
int PkiPublicEncrypt(int nType, BYTE* pBuffer, int nLength, int nCapacity, const BYTE* pPubKey);
int PkiPrivateDecrypt(int nType, BYTE* pBuffer, int nLength, int nCapacity, const BYTE* pPriKey);
int PkiPrivateEncrypt(int nType, BYTE* pBuffer, int nLength, int nCapacity, const BYTE* pPriKey);
int PkiPublicDecrypt(int nType, BYTE* pBuffer, int nLength, int nCapacity, const BYTE* pPubKey);

// True when a random text comes back unchanged in both directions.
BOOL PkiCheckKeyPair(int nType, const BYTE* pPubKey, const BYTE* pPriKey);

// The digest text of the data: with a hash type (0 to 8, THashRender) the
// upper-case hex of the digest; with -1 the upper-case hex of the data when
// bHex is set, else the data itself.
//
// Signs (private key) or seals (public key) the digest text into pOut: its
// length, 0 when nothing was written (no key, no buffer, too little room),
// -1 on failure.
int PkiSignDigest(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity, int nType,
                  const BYTE* pPriKey, int nHashType, BOOL bHex);
int PkiSealDigest(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity, int nType,
                  const BYTE* pPubKey, int nHashType, BOOL bHex);
// True when the signature (or sealed text) deciphers to the digest text.
BOOL PkiVerifyDigest(const BYTE* pData, int nLength, const BYTE* pSign, int nSignLen, int nType,
                     const BYTE* pPubKey, int nHashType, BOOL bHex);
BOOL PkiCheckSealedDigest(const BYTE* pData, int nLength, const BYTE* pSealed, int nSealedLen,
                          int nType, const BYTE* pPriKey, int nHashType, BOOL bHex);

// A key pair of the type and size, from a process-wide cache of at most 128
// pairs (generated and cached on a miss), into the 1024- and 3072-byte areas;
// its public blob is sealed (PkiSealDigest, hex flag set) for the peer's
// public blob into pOut, with the result in *pnOutLen. True when a pair is at
// hand and sealed. Any thread may call it.
BOOL PkiSealNewPublicKey(int nType, int nSizeIndex, const BYTE* pPeerPubKey, BYTE* pOut,
                         int nCapacity, int nHashType, BYTE* pPubArea, BYTE* pPriArea,
                         int* pnOutLen);
