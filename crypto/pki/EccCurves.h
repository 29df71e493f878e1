// The curve list of the elliptic-curve key types: the big-number library's
// built-in curves, then five curves added by explicit parameters. Each curve
// also fixes the form in which key blobs and ciphertexts carry its points
// (X, Y, Z as three number fields):
//   - prime curves whose prime is not a NIST prime: Jacobian coordinates in
//     Montgomery form with R = 2^(32k), k the 32-bit words of the prime;
//   - prime curves on a NIST prime: plain Jacobian coordinates;
//   - binary curves: affine, Z = 1.
// Writers put the affine point as (x, y, 1) in that form. Readers take a Z of
// exactly 1 (one word, sign 0) as an affine point whose X and Y are still in
// the curve's form; any other Z is decoded to x = X/Z^2, y = Y/Z^3.
#pragma once

#include <openssl/bn.h>
#include <openssl/ec.h>

#include <cstdint>

#include "base/sys/Types.h"
#include "crypto/pki/BigNum.h"

// Identifiers of the curves the key types use. The first five are the
// library's; the added ones are this program's own numbers.
constexpr int kCurveSecp192k1 = 711;
constexpr int kCurveSecp224r1 = 713;
constexpr int kCurvePrime256v1 = 415;
constexpr int kCurveSecp384r1 = 715;
constexpr int kCurveSecp521r1 = 716;
constexpr int kCurveWapip192v1 = 1044;
constexpr int kCurveSm2p256v1 = 958;
constexpr int kCurveSm2p256v2 = 10001;
constexpr int kCurveSm2f2m193v1 = 10002;
constexpr int kCurveSm2f2m257v2 = 10003;

constexpr int kEccAddedCurves = 5;
constexpr int kEccCurveTableSize = 5;

// The two tables that map a key's size index to its curve.
enum class EccCurveTable {
    kEcc,  // key types 2 and 4: secp192k1, secp224r1, prime256v1, secp384r1, secp521r1
    kSm2,  // key type 3: wapip192v1, sm2p256v1, sm2p256v2, sm2f2m193v1, sm2f2m257v2
};

struct EccCurveInfo {
    int nId;
    const char* pszComment;  // static; "(*)" leads the comments of the ECC table's curves
};

// The number of entries of the curve list (the library's plus 5).
int EccGetCurveCount();
// Copies up to nMax entries, the added ones last; returns the list's size.
int EccGetCurves(EccCurveInfo* pCurves, int nMax);

// A curve of the list with what its point forms need. Built once for the
// process on first use and never freed; shared read-only by every thread.
struct EccCurve {
    int nId = 0;
    EC_GROUP* pGroup = nullptr;  // owned
    bool bBinary = false;
    bool bMontgomery = false;  // prime curve on a prime that is not a NIST prime
    int nFieldBits = 0;        // bits of the prime, or the degree of the polynomial
    int nFieldWords = 0;       // ceil(nFieldBits / 32)
    int nCoordBytes = 0;       // ceil(nFieldBits / 8)
    int nCofactor = 1;
    BIGNUM* p = nullptr;  // the prime or the reduction polynomial; owned
    BIGNUM* a = nullptr;
    BIGNUM* b = nullptr;
    BIGNUM* r = nullptr;     // R mod p (Montgomery curves); owned
    BIGNUM* rInv = nullptr;  // R^-1 mod p
    int aPoly[8] = {};       // the polynomial's exponents (binary curves)
    // Montgomery form of the order (R = 2^(64 * limbs)) for inversions.
    static constexpr int kMaxOrderLimbs = 9;
    int nOrderLimbs = 0;
    uint64_t aOrder[kMaxOrderLimbs] = {};
    uint64_t aOrderR2[kMaxOrderLimbs] = {};  // R^2 mod order
    uint64_t nOrderFactor = 0;               // -order^-1 mod 2^64
    const BIGNUM* Order() const { return EC_GROUP_get0_order(pGroup); }
};

// The curve of an identifier in the list; null for others. Any thread.
const EccCurve* EccGetCurve(int nId);
// The identifier for a size index (0 to 4) of a table; -1 otherwise.
int EccCurveIdOf(EccCurveTable table, int nSizeIndex);

namespace pki {

// Whether a non-negative number is an element of the curve's field.
bool IsFieldElement(const EccCurve& curve, const BIGNUM* v);

// The blob coordinates of an affine point (x, y), which need not lie on the
// curve.
bool EncodeCoords(const EccCurve& curve, const BIGNUM* x, const BIGNUM* y, BIGNUM* X, BIGNUM* Y,
                  BIGNUM* Z, BN_CTX* ctx);
// The affine point of blob coordinates; bZIsOne marks a Z field of exactly
// 1. False for coordinates outside the field or the point at infinity.
bool DecodeCoords(const EccCurve& curve, const BIGNUM* X, const BIGNUM* Y, const BIGNUM* Z,
                  bool bZIsOne, BIGNUM* x, BIGNUM* y, BN_CTX* ctx);
// (x3, y3) = (x1, y1) + (x2, y2) by the chord formula, for points that may
// lie off the curve (the formula inverts exactly all the same). False when
// x1 equals x2.
bool AffineAdd(const EccCurve& curve, const BIGNUM* x1, const BIGNUM* y1, const BIGNUM* x2,
               const BIGNUM* y2, BIGNUM* x3, BIGNUM* y3, BN_CTX* ctx);
// -y of the point (x, y).
bool NegateY(const EccCurve& curve, const BIGNUM* x, const BIGNUM* y, BIGNUM* yNeg, BN_CTX* ctx);

// Writes (x, y) as the three fields X, Y, Z; false when they do not fit.
bool WritePointFields(const EccCurve& curve, const BIGNUM* x, const BIGNUM* y, BYTE* pBuffer,
                      int nCapacity, int* pnLength, BN_CTX* ctx);
// Reads three fields into the affine (x, y), which need not lie on the curve.
bool ReadPointFields(const EccCurve& curve, const BYTE* pBuffer, int nAvailable, BIGNUM* x,
                     BIGNUM* y, int* pnLength, BN_CTX* ctx);

// A point of the curve from affine coordinates; null when it is not on the
// curve.
EcPointPtr PointFromAffine(const EccCurve& curve, const BIGNUM* x, const BIGNUM* y, BN_CTX* ctx);
// A random scalar in [1, order - 1] from the library's generator.
bool RandomScalar(const EccCurve& curve, BIGNUM* k, BN_CTX* ctx);
// r = a^-1 mod order for 0 < a < order, as a^(order - 2) in Montgomery
// form: the same steps whatever a is, so a secret a may be inverted.
bool InvertModOrder(const EccCurve& curve, BIGNUM* r, const BIGNUM* a);

}  // namespace pki
