#include "crypto/pki/RsaRef.h"

#include <cstring>

#include "platform/Random.h"

namespace {

constexpr int kMaxDoubleDigits = 2 * kMpMaxDigits;
constexpr int kMillerRabinTrials = 15;
constexpr MPDIGIT kSmallPrimes[] = {3, 5, 7, 11};

// Clears every listed stack object when the scope ends, also on early returns.
class WipeOnExit {
public:
    WipeOnExit(void* p, size_t n) : m_p(p), m_n(n) {}
    ~WipeOnExit() { MpWipe(m_p, m_n); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    void* m_p;
    size_t m_n;
};

void SetBits(BYTE abBits[4], UINT nBits) {
    for (int i = 0; i < 4; ++i)
        abBits[i] = static_cast<BYTE>(nBits >> (8 * i));
}

// Random bytes with no zero byte among them.
bool FillNonZeroRandom(BYTE* p, size_t n) {
    if (!platform::FillRandom(p, n)) return false;
    for (size_t i = 0; i < n; ++i) {
        while (p[i] == 0) {
            if (!platform::FillRandom(&p[i], 1)) return false;
        }
    }
    return true;
}

// The value of one small digit.
void SetDigit(MPDIGIT* a, MPDIGIT v, int nDigits) {
    MpAssignZero(a, nDigits);
    a[0] = v;
}

// The remainder of a number by one digit.
MPDIGIT ModDigit(const MPDIGIT* a, int nDigits, MPDIGIT d) {
    uint64_t r = 0;
    for (int i = nDigits - 1; i >= 0; --i)
        r = ((r << 32) | a[i]) % d;
    return static_cast<MPDIGIT>(r);
}

int BitLength(UINT v) {
    return v == 0 ? 0 : 32 - __builtin_clz(v);
}

// --- The plain generator's prime search -----------------------------------

bool PassesSieve(const MPDIGIT* a, int nDigits) {
    for (MPDIGIT p : kSmallPrimes) {
        if (ModDigit(a, nDigits, p) == 0) return false;
    }
    return true;
}

// 2^a mod a == 2.
bool PassesFermat(const MPDIGIT* a, int nDigits) {
    MPDIGIT two[kMpMaxDigits], t[kMpMaxDigits];
    SetDigit(two, 2, nDigits);
    MpModExp(t, two, a, nDigits, a, nDigits);
    return MpCmp(t, two, nDigits) == 0;
}

bool IsRelativePrime(const MPDIGIT* a, const MPDIGIT* e, int nDigits) {
    MPDIGIT one[kMpMaxDigits], am1[kMpMaxDigits], g[kMpMaxDigits];
    SetDigit(one, 1, nDigits);
    MpSub(am1, a, one, nDigits);
    MpGcd(g, am1, e, nDigits);
    return MpCmp(g, one, nDigits) == 0;
}

// A prime of k bits in [3 * 2^(k-2), 2^k - 1] searched upwards from the start
// value, wrapping from the top of the range to its bottom.
void FindPrime(MPDIGIT* a, UINT k, const MPDIGIT* start, const MPDIGIT* e, int nDigits) {
    MPDIGIT width[kMpMaxDigits], lower[kMpMaxDigits], top[kMpMaxDigits], two[kMpMaxDigits];
    MpAssign2Exp(width, k - 2, nDigits);
    MpAdd(lower, width, width, nDigits);
    MpAdd(lower, lower, width, nDigits);
    MpAssign2Exp(top, k, nDigits);
    SetDigit(two, 2, nDigits);
    MpSub(top, top, two, nDigits);  // 2^k - 2

    MpMod(a, start, nDigits, width, nDigits);
    MpAdd(a, a, lower, nDigits);
    if ((a[0] & 1) == 0) {
        MPDIGIT one[kMpMaxDigits];
        SetDigit(one, 1, nDigits);
        MpAdd(a, a, one, nDigits);
    }
    while (
        !(PassesSieve(a, nDigits) && PassesFermat(a, nDigits) && IsRelativePrime(a, e, nDigits))) {
        if (MpCmp(a, top, nDigits) > 0) MpSub(a, a, width, nDigits);
        MpAdd(a, a, two, nDigits);
    }
}

// --- The strong generator ---------------------------------------------------

// A random number of exactly nBits bits (at least 2): top bit set, the bit
// below it clear, odd.
bool RandomOfBits(MPDIGIT* a, UINT nBits, int nDigits) {
    BYTE bytes[4 * kMpMaxDigits];
    WipeOnExit wipe(bytes, sizeof(bytes));
    const int nLen = static_cast<int>((nBits + 7) / 8);
    if (!FillNonZeroRandom(bytes, static_cast<size_t>(nLen))) return false;
    MpDecode(a, nDigits, bytes, nLen);
    for (UINT i = nBits; i < static_cast<UINT>(nLen) * 8; ++i)
        a[i / 32] &= ~(static_cast<MPDIGIT>(1) << (i % 32));
    a[(nBits - 1) / 32] |= static_cast<MPDIGIT>(1) << ((nBits - 1) % 32);
    if (nBits >= 2) a[(nBits - 2) / 32] &= ~(static_cast<MPDIGIT>(1) << ((nBits - 2) % 32));
    a[0] |= 1;
    return true;
}

// Miller-Rabin with random bases of 2 to (bits - 1) bits. *pbRandomFailed is
// set when the random source fails (the answer is then false).
bool IsProbablePrime(const MPDIGIT* n, int nDigits, bool* pbRandomFailed) {
    const int nBits = MpBits(n, nDigits);
    if (nBits <= 2) return nBits == 2;  // 2 and 3
    if ((n[0] & 1) == 0) return false;
    if (nBits == 3) return true;  // 5 and 7

    MPDIGIT one[kMpMaxDigits], nm1[kMpMaxDigits], t[kMpMaxDigits], base[kMpMaxDigits],
        y[kMpMaxDigits];
    SetDigit(one, 1, nDigits);
    MpSub(nm1, n, one, nDigits);
    // n - 1 = 2^s * t with t odd.
    int s = 0;
    MpAssign(t, nm1, nDigits);
    while ((t[0] & 1) == 0) {
        for (int i = 0; i < nDigits; ++i)
            t[i] = (t[i] >> 1) | (i + 1 < nDigits ? t[i + 1] << 31 : 0);
        ++s;
    }
    for (int trial = 0; trial < kMillerRabinTrials; ++trial) {
        BYTE r = 0;
        if (!platform::FillRandom(&r, 1)) {
            *pbRandomFailed = true;
            return false;
        }
        UINT nBaseBits = 2 + r % static_cast<UINT>(nBits - 2);  // 2 to bits - 1
        MpAssignZero(base, nDigits);
        if (!RandomOfBits(base, nBaseBits, nDigits)) {
            *pbRandomFailed = true;
            return false;
        }
        MpModExp(y, base, t, nDigits, n, nDigits);
        if (MpCmp(y, one, nDigits) == 0 || MpCmp(y, nm1, nDigits) == 0) continue;
        bool bWitness = true;
        for (int j = 1; j < s; ++j) {
            MpModMult(y, y, y, n, nDigits);
            if (MpCmp(y, nm1, nDigits) == 0) {
                bWitness = false;
                break;
            }
            if (MpCmp(y, one, nDigits) == 0) break;
        }
        if (bWitness) return false;
    }
    return true;
}

// A random prime of nBits bits: a random start stepped by 2.
bool RandomPrime(MPDIGIT* a, UINT nBits, int nDigits) {
    if (!RandomOfBits(a, nBits, nDigits)) return false;
    MPDIGIT two[kMpMaxDigits];
    SetDigit(two, 2, nDigits);
    bool bRandomFailed = false;
    while (!IsProbablePrime(a, nDigits, &bRandomFailed)) {
        if (bRandomFailed) return false;
        MpAdd(a, a, two, nDigits);
    }
    return true;
}

// Gordon's strong prime of exactly k bits: r divides p - 1, s divides p + 1
// and t divides r - 1. False only when the random source fails.
bool StrongPrime(MPDIGIT* p, UINT k, int nDigits) {
    MPDIGIT t[kMpMaxDigits], r[kMpMaxDigits], s[kMpMaxDigits], one[kMpMaxDigits],
        step[kMpMaxDigits], i2t[kMpMaxDigits], rs[kMpMaxDigits], w[kMaxDoubleDigits],
        x[kMpMaxDigits], y[kMpMaxDigits], lower[kMpMaxDigits], upper[kMpMaxDigits];
    SetDigit(one, 1, nDigits);
    const int u = (static_cast<int>(k) - BitLength(k) - 2) / 2;
    if (!RandomPrime(t, static_cast<UINT>(u - BitLength(static_cast<UINT>(u))), nDigits)) {
        return false;
    }
    // r = 2 i t + 1 for the first i that gives a prime.
    MpAdd(i2t, t, t, nDigits);
    MpAssign(r, one, nDigits);
    bool bRandomFailed = false;
    do {
        MpAdd(r, r, i2t, nDigits);
    } while (!IsProbablePrime(r, nDigits, &bRandomFailed) && !bRandomFailed);
    if (bRandomFailed) return false;

    // Candidates start at 3 * 2^(k-2): with both primes that high the modulus
    // has its full bit length, as the plain generator's range ensures too.
    MpAssign2Exp(x, k - 2, nDigits);
    MpAdd(lower, x, x, nDigits);
    MpAdd(lower, lower, x, nDigits);
    MpAssign2Exp(upper, k, nDigits);
    for (;;) {
        const int nSBits = static_cast<int>(k) - 2 - BitLength(k) - MpBits(r, nDigits);
        if (!RandomPrime(s, static_cast<UINT>(nSBits < 2 ? 2 : nSBits), nDigits)) return false;
        MpMult(w, r, s, nDigits);
        MpAssign(rs, w, nDigits);
        // p0 = (s^(r-1) - r^(s-1)) mod rs, made odd.
        MpSub(x, r, one, nDigits);
        MpModExp(y, s, x, nDigits, rs, nDigits);
        MpSub(x, s, one, nDigits);
        MpModExp(x, r, x, nDigits, rs, nDigits);
        if (MpCmp(y, x, nDigits) >= 0) {
            MpSub(p, y, x, nDigits);
        } else {
            MpSub(p, x, y, nDigits);
            MpSub(p, rs, p, nDigits);
        }
        if ((p[0] & 1) == 0) MpAdd(p, p, rs, nDigits);
        MpAdd(step, rs, rs, nDigits);
        // The first candidate at or above the lower bound.
        if (MpCmp(p, lower, nDigits) < 0) {
            MpSub(x, lower, p, nDigits);
            MpAdd(x, x, step, nDigits);
            MpSub(x, x, one, nDigits);
            MpDiv(y, nullptr, x, nDigits, step, nDigits);
            MpMult(w, y, step, nDigits);
            MpAdd(p, p, w, nDigits);
        }
        while (MpCmp(p, upper, nDigits) < 0) {
            if (IsProbablePrime(p, nDigits, &bRandomFailed)) return true;
            if (bRandomFailed) return false;
            MpAdd(p, p, step, nDigits);
        }
    }
}

// --- Key assembly -----------------------------------------------------------

// Fills both structures from p > q and e; clears what it used.
void BuildKeys(UINT nBits, const MPDIGIT* p, const MPDIGIT* q, const MPDIGIT* e, int nDigits,
               RsaRefPublicKey* pPublicKey, RsaRefPrivateKey* pPrivateKey) {
    MPDIGIT n[kMaxDoubleDigits], one[kMpMaxDigits], pm1[kMpMaxDigits], qm1[kMpMaxDigits],
        phi[kMaxDoubleDigits], d[kMpMaxDigits], dP[kMpMaxDigits], dQ[kMpMaxDigits],
        qInv[kMpMaxDigits];
    WipeOnExit w1(n, sizeof(n)), w2(pm1, sizeof(pm1)), w3(qm1, sizeof(qm1)), w4(phi, sizeof(phi)),
        w5(d, sizeof(d)), w6(dP, sizeof(dP)), w7(dQ, sizeof(dQ)), w8(qInv, sizeof(qInv));
    const int nPDigits = (nDigits + 1) / 2;
    MpMult(n, p, q, nPDigits);
    MpModInv(qInv, q, p, nPDigits);
    SetDigit(one, 1, nDigits);
    MpSub(pm1, p, one, nPDigits);
    MpSub(qm1, q, one, nPDigits);
    MpMult(phi, pm1, qm1, nPDigits);
    MpModInv(d, e, phi, nDigits);
    MpMod(dP, d, nDigits, pm1, nPDigits);
    MpMod(dQ, d, nDigits, qm1, nPDigits);

    std::memset(pPublicKey, 0, sizeof(*pPublicKey));
    std::memset(pPrivateKey, 0, sizeof(*pPrivateKey));
    SetBits(pPublicKey->bits, nBits);
    MpEncode(pPublicKey->modulus, kRsaRefMaxModulusLen, n, nDigits);
    MpEncode(pPublicKey->exponent, kRsaRefMaxModulusLen, e, nDigits);
    SetBits(pPrivateKey->bits, nBits);
    MpEncode(pPrivateKey->modulus, kRsaRefMaxModulusLen, n, nDigits);
    MpEncode(pPrivateKey->publicExponent, kRsaRefMaxModulusLen, e, nDigits);
    MpEncode(pPrivateKey->exponent, kRsaRefMaxModulusLen, d, nDigits);
    MpEncode(pPrivateKey->prime[0], kRsaRefMaxPrimeLen, p, nPDigits);
    MpEncode(pPrivateKey->prime[1], kRsaRefMaxPrimeLen, q, nPDigits);
    MpEncode(pPrivateKey->primeExponent[0], kRsaRefMaxPrimeLen, dP, nPDigits);
    MpEncode(pPrivateKey->primeExponent[1], kRsaRefMaxPrimeLen, dQ, nPDigits);
    MpEncode(pPrivateKey->coefficient, kRsaRefMaxPrimeLen, qInv, nPDigits);
}

// The common frame of both generators: pfnPrimes makes p of (bits + 1) / 2
// bits and q of bits / 2 bits; they are ordered so that p is the larger.
template <class MakePrimes>
int GenerateKeys(UINT nBits, BOOL bLargeExponent, RsaRefPublicKey* pPublicKey,
                 RsaRefPrivateKey* pPrivateKey, MakePrimes makePrimes) {
    if (pPublicKey == nullptr || pPrivateKey == nullptr) return kRsaRefBadModulusLen;
    if (nBits < static_cast<UINT>(kRsaRefMinGenerateBits) ||
        nBits > static_cast<UINT>(kRsaRefMaxModulusBits)) {
        return kRsaRefBadModulusLen;
    }
    const int nDigits = static_cast<int>((nBits + 31) / 32);
    MPDIGIT p[kMpMaxDigits], q[kMpMaxDigits], e[kMpMaxDigits];
    WipeOnExit w1(p, sizeof(p)), w2(q, sizeof(q));
    MpAssignZero(p, kMpMaxDigits);
    MpAssignZero(q, kMpMaxDigits);
    SetDigit(e, bLargeExponent ? 65537 : 3, nDigits);
    const int nWork = (nDigits + 1) / 2 + 1;  // room for 2^k of the primes
    if (!makePrimes(p, q, e, nWork)) return kRsaRefNoRandom;
    if (MpCmp(p, q, nWork) < 0) {
        MPDIGIT t[kMpMaxDigits];
        MpAssign(t, p, nWork);
        MpAssign(p, q, nWork);
        MpAssign(q, t, nWork);
        MpWipe(t, sizeof(t));
    }
    BuildKeys(nBits, p, q, e, nDigits, pPublicKey, pPrivateKey);
    return kRsaRefOk;
}

// Decodes the input block and the modulus; false when the block is not
// below the modulus (leading bytes beyond the working size must be zero).
bool DecodeBlock(MPDIGIT* c, MPDIGIT* n, const BYTE* pInput, UINT nInputLen, const BYTE* pModulus) {
    const UINT nMaxLen = 4 * kMpMaxDigits;
    for (UINT i = 0; nInputLen > nMaxLen && i < nInputLen - nMaxLen; ++i) {
        if (pInput[i] != 0) return false;
    }
    MpDecode(c, kMpMaxDigits, pInput, static_cast<int>(nInputLen));
    MpDecode(n, kMpMaxDigits, pModulus, kRsaRefMaxModulusLen);
    return MpCmp(c, n, kMpMaxDigits) < 0;
}

bool UsableBits(UINT nBits) {
    return nBits != 0 && nBits <= static_cast<UINT>(kRsaRefMaxModulusBits);
}

}  // namespace

UINT RsaRefGetBits(const BYTE abBits[4]) {
    return static_cast<UINT>(abBits[0]) | static_cast<UINT>(abBits[1]) << 8 |
           static_cast<UINT>(abBits[2]) << 16 | static_cast<UINT>(abBits[3]) << 24;
}

int RsaRefRandomNumber(MPDIGIT* a, int nDigits) {
    BYTE bytes[4 * kMpMaxDigits];
    if (nDigits > kMpMaxDigits) nDigits = kMpMaxDigits;
    const int nLen = 4 * nDigits;
    bool bOk = FillNonZeroRandom(bytes, static_cast<size_t>(nLen));
    MpDecode(a, nDigits, bytes, bOk ? nLen : 0);
    MpWipe(bytes, sizeof(bytes));
    return bOk ? kRsaRefOk : kRsaRefNoRandom;
}

int RsaRefGenerateKeyPair(UINT nBits, BOOL bLargeExponent, RsaRefPublicKey* pPublicKey,
                          RsaRefPrivateKey* pPrivateKey) {
    return GenerateKeys(nBits, bLargeExponent, pPublicKey, pPrivateKey,
                        [nBits](MPDIGIT* p, MPDIGIT* q, const MPDIGIT* e, int nWork) {
                            MPDIGIT start[kMpMaxDigits];
                            WipeOnExit wipe(start, sizeof(start));
                            const int nPDigits = nWork - 1;
                            MpAssignZero(start, nWork);
                            if (RsaRefRandomNumber(start, nPDigits) != kRsaRefOk) return false;
                            FindPrime(p, (nBits + 1) / 2, start, e, nWork);
                            // Two equal primes make no key: draw q again until
                            // it differs (only possible in narrow ranges).
                            do {
                                MpAssignZero(start, nWork);
                                if (RsaRefRandomNumber(start, nPDigits) != kRsaRefOk) return false;
                                FindPrime(q, nBits / 2, start, e, nWork);
                            } while (MpCmp(p, q, nWork) == 0);
                            return true;
                        });
}

int RsaRefGenerateStrongKeyPair(UINT nBits, BOOL bLargeExponent, RsaRefPublicKey* pPublicKey,
                                RsaRefPrivateKey* pPrivateKey) {
    return GenerateKeys(nBits, bLargeExponent, pPublicKey, pPrivateKey,
                        [nBits](MPDIGIT* p, MPDIGIT* q, const MPDIGIT* e, int nWork) {
                            // A prime whose p - 1 shares a factor with e makes
                            // no key either; draw again.
                            MPDIGIT g[kMpMaxDigits], pm1[kMpMaxDigits], one[kMpMaxDigits];
                            SetDigit(one, 1, nWork);
                            auto Draw = [&](MPDIGIT* a, UINT k) {
                                for (;;) {
                                    if (!StrongPrime(a, k, nWork)) return false;
                                    MpSub(pm1, a, one, nWork);
                                    MpGcd(g, pm1, e, nWork);
                                    if (MpCmp(g, one, nWork) == 0) return true;
                                }
                            };
                            if (!Draw(p, (nBits + 1) / 2)) return false;
                            do {
                                if (!Draw(q, nBits / 2)) return false;
                            } while (MpCmp(p, q, nWork) == 0);
                            return true;
                        });
}

int RsaRefPublicBlock(BYTE* pOutput, UINT* pnOutputLen, const BYTE* pInput, UINT nInputLen,
                      const RsaRefPublicKey* pKey) {
    const UINT nBits = RsaRefGetBits(pKey->bits);
    if (!UsableBits(nBits)) return kRsaRefBadModulusLen;
    MPDIGIT c[kMpMaxDigits], e[kMpMaxDigits], m[kMpMaxDigits], n[kMpMaxDigits];
    WipeOnExit w1(c, sizeof(c)), w2(m, sizeof(m));
    if (!DecodeBlock(c, n, pInput, nInputLen, pKey->modulus)) return kRsaRefBadData;
    MpDecode(e, kMpMaxDigits, pKey->exponent, kRsaRefMaxModulusLen);
    const int nDigits = MpDigits(n, kMpMaxDigits);
    const int nEDigits = MpDigits(e, kMpMaxDigits);

    MpModExp(m, c, e, nEDigits, n, nDigits);
    *pnOutputLen = (nBits + 7) / 8;
    MpEncode(pOutput, static_cast<int>(*pnOutputLen), m, nDigits);
    return kRsaRefOk;
}

int RsaRefPrivateBlock(BYTE* pOutput, UINT* pnOutputLen, const BYTE* pInput, UINT nInputLen,
                       const RsaRefPrivateKey* pKey) {
    const UINT nBits = RsaRefGetBits(pKey->bits);
    if (!UsableBits(nBits)) return kRsaRefBadModulusLen;
    // Zero-initialised: the numbers of half size are read past their digits
    // when they are combined with full-size ones.
    struct Work {
        MPDIGIT c[kMpMaxDigits], cP[kMpMaxDigits], cQ[kMpMaxDigits], dP[kMpMaxDigits],
            dQ[kMpMaxDigits], mP[kMpMaxDigits], mQ[kMpMaxDigits], n[kMpMaxDigits], p[kMpMaxDigits],
            q[kMpMaxDigits], qInv[kMpMaxDigits], t[kMaxDoubleDigits], m[kMaxDoubleDigits];
    } w = {};
    WipeOnExit wipe(&w, sizeof(w));
    MPDIGIT *c = w.c, *cP = w.cP, *cQ = w.cQ, *dP = w.dP, *dQ = w.dQ, *mP = w.mP, *mQ = w.mQ,
            *n = w.n, *p = w.p, *q = w.q, *qInv = w.qInv, *t = w.t, *m = w.m;

    if (!DecodeBlock(c, n, pInput, nInputLen, pKey->modulus)) return kRsaRefBadData;
    const int nDigits = MpDigits(n, kMpMaxDigits);
    const int nPDigits = (nDigits + 1) / 2;
    MpDecode(p, nPDigits, pKey->prime[0], kRsaRefMaxPrimeLen);
    MpDecode(q, nPDigits, pKey->prime[1], kRsaRefMaxPrimeLen);
    MpDecode(dP, nPDigits, pKey->primeExponent[0], kRsaRefMaxPrimeLen);
    MpDecode(dQ, nPDigits, pKey->primeExponent[1], kRsaRefMaxPrimeLen);
    MpDecode(qInv, nPDigits, pKey->coefficient, kRsaRefMaxPrimeLen);

    MpMod(cP, c, nDigits, p, nPDigits);
    MpMod(cQ, c, nDigits, q, nPDigits);
    MpModExp(mP, cP, dP, nPDigits, p, nPDigits);
    MpModExp(mQ, cQ, dQ, nPDigits, q, nPDigits);

    // t = (mP - mQ) * qInv mod p, taken as p - (mQ - mP) when mP is below mQ.
    if (MpCmp(mP, mQ, nPDigits) >= 0) {
        MpSub(t, mP, mQ, nPDigits);
    } else {
        MpSub(t, mQ, mP, nPDigits);
        MpSub(t, p, t, nPDigits);
    }
    MpModMult(t, t, qInv, p, nPDigits);
    // m = t * q + mQ.
    MpMult(m, t, q, nPDigits);
    MpAdd(m, m, mQ, nDigits);

    *pnOutputLen = (nBits + 7) / 8;
    MpEncode(pOutput, static_cast<int>(*pnOutputLen), m, nDigits);
    return kRsaRefOk;
}
