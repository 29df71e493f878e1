// Multi-precision arithmetic of the type-0 RSA keys: numbers are arrays of
// 32-bit digits, least significant first, of a fixed working size on the
// caller's stack. No routine allocates. Every routine accepts an output that
// aliases one of its inputs.
#pragma once

#include <cstdint>

#include "base/sys/Types.h"

typedef uint32_t MPDIGIT;

constexpr int kMpDigitBits = 32;
// One digit above the largest modulus (1024 bits).
constexpr int kMpMaxDigits = 33;

// A big-endian byte string into a number of nDigits digits, zero-extended;
// bytes beyond the digits are dropped.
void MpDecode(MPDIGIT* a, int nDigits, const BYTE* b, int nLen);
// A number into a big-endian byte string of nLen bytes, leading bytes zero;
// digits beyond the length are dropped.
void MpEncode(BYTE* a, int nLen, const MPDIGIT* b, int nDigits);

void MpAssign(MPDIGIT* a, const MPDIGIT* b, int nDigits);
void MpAssignZero(MPDIGIT* a, int nDigits);
// a = 2^k; k below 32 * nDigits.
void MpAssign2Exp(MPDIGIT* a, unsigned int k, int nDigits);

// a = b + c; returns the carry.
MPDIGIT MpAdd(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, int nDigits);
// a = b - c modulo 2^(32 * nDigits); returns the borrow.
MPDIGIT MpSub(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, int nDigits);
// a (2 * nDigits digits) = b * c; nDigits at most kMpMaxDigits.
void MpMult(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, int nDigits);
// a = c div d (nCDigits digits, may be NULL), b = c mod d (nDDigits digits,
// may be NULL). nCDigits at most 2 * kMpMaxDigits, nDDigits at most
// kMpMaxDigits. A zero divisor gives zero quotient and remainder.
void MpDiv(MPDIGIT* a, MPDIGIT* b, const MPDIGIT* c, int nCDigits, const MPDIGIT* d, int nDDigits);
// a (nCDigits digits) = b mod c.
void MpMod(MPDIGIT* a, const MPDIGIT* b, int nBDigits, const MPDIGIT* c, int nCDigits);
// a = b * c mod d.
void MpModMult(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, const MPDIGIT* d, int nDigits);
// a (nDDigits digits) = b^c mod d, by 2-bit windows; b has nDDigits digits.
// A zero exponent gives 1; a zero modulus gives 0.
void MpModExp(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, int nCDigits, const MPDIGIT* d,
              int nDDigits);
// a = b^-1 mod c, by the extended Euclidean algorithm; gcd(b, c) must be 1.
void MpModInv(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, int nDigits);
// a = gcd(b, c).
void MpGcd(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, int nDigits);

// -1, 0 or 1.
int MpCmp(const MPDIGIT* a, const MPDIGIT* b, int nDigits);
// 1 when every digit is zero.
int MpIsZero(const MPDIGIT* a, int nDigits);
// The count of digits up to the most significant non-zero one.
int MpDigits(const MPDIGIT* a, int nDigits);
// The bit length.
int MpBits(const MPDIGIT* a, int nDigits);

// a[0..1] = b * c, low digit first.
void MpDigitMult(MPDIGIT a[2], MPDIGIT b, MPDIGIT c);
// *a = b / c for a two-digit b whose high digit is below c.
void MpDigitDiv(MPDIGIT* a, const MPDIGIT b[2], MPDIGIT c);

// Clears a number on the stack so that no key material stays behind.
void MpWipe(void* p, size_t nBytes);
