// Key type 0: RSA with moduli of at most 1024 bits on the arithmetic of
// Mp.h, with key structures of fixed size that are also the type's key blobs.
// The public-key layer adds the block framing; this supplies keys and single
// raw blocks.
#pragma once

#include "base/sys/Types.h"
#include "crypto/pki/Mp.h"

constexpr int kRsaRefMaxModulusBits = 1024;
constexpr int kRsaRefMaxModulusLen = 128;  // full-size byte fields
constexpr int kRsaRefMaxPrimeLen = 64;     // half-size byte fields
// Below this the prime searches cannot be sure to find two distinct primes.
constexpr int kRsaRefMinGenerateBits = 64;

// Results.
constexpr int kRsaRefOk = 0;
constexpr int kRsaRefBadData = 1025;        // a block not below the modulus
constexpr int kRsaRefBadModulusLen = 1031;  // a modulus length outside the range
constexpr int kRsaRefNoRandom = 1032;       // the kernel's random source failed

// Byte fields hold big-endian values right-aligned with leading zero bytes;
// the bit count is little-endian.
struct RsaRefPublicKey {
    BYTE bits[4];
    BYTE modulus[kRsaRefMaxModulusLen];
    BYTE exponent[kRsaRefMaxModulusLen];
};

struct RsaRefPrivateKey {
    BYTE bits[4];
    BYTE modulus[kRsaRefMaxModulusLen];
    BYTE publicExponent[kRsaRefMaxModulusLen];
    BYTE exponent[kRsaRefMaxModulusLen];
    BYTE prime[2][kRsaRefMaxPrimeLen];          // p (the larger), q
    BYTE primeExponent[2][kRsaRefMaxPrimeLen];  // d mod (p-1), d mod (q-1)
    BYTE coefficient[kRsaRefMaxPrimeLen];       // q^-1 mod p
};

static_assert(sizeof(RsaRefPublicKey) == 260, "type-0 public blob size");
static_assert(sizeof(RsaRefPrivateKey) == 708, "type-0 private blob size");

// The modulus length of a key structure's bit field.
UINT RsaRefGetBits(const BYTE abBits[4]);

// A key pair of nBits bits (kRsaRefMinGenerateBits to 1024) with the public
// exponent 65537 when bLargeExponent is set, else 3. 0, kRsaRefBadModulusLen
// or kRsaRefNoRandom. Start values come from the kernel's random source.
int RsaRefGenerateKeyPair(UINT nBits, BOOL bLargeExponent, RsaRefPublicKey* pPublicKey,
                          RsaRefPrivateKey* pPrivateKey);
// The same with strong primes (Gordon's construction).
int RsaRefGenerateStrongKeyPair(UINT nBits, BOOL bLargeExponent, RsaRefPublicKey* pPublicKey,
                                RsaRefPrivateKey* pPrivateKey);

// m = c^e mod n into ceil(bits/8) bytes at pOutput. 0, kRsaRefBadData when
// the block is not below the modulus, kRsaRefBadModulusLen for a key whose bit
// count is outside 1 to 1024; nothing is written on failure.
int RsaRefPublicBlock(BYTE* pOutput, UINT* pnOutputLen, const BYTE* pInput, UINT nInputLen,
                      const RsaRefPublicKey* pKey);
// The private transformation by the Chinese remainder theorem; as above.
int RsaRefPrivateBlock(BYTE* pOutput, UINT* pnOutputLen, const BYTE* pInput, UINT nInputLen,
                       const RsaRefPrivateKey* pKey);

// A number of nDigits digits from 4 * nDigits random non-zero bytes, decoded
// big-endian. 0 or kRsaRefNoRandom.
int RsaRefRandomNumber(MPDIGIT* a, int nDigits);
