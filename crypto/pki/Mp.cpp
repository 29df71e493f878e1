#include "crypto/pki/Mp.h"

#include <cstring>

namespace {

constexpr int kMaxDoubleDigits = 2 * kMpMaxDigits;

inline uint64_t Wide(MPDIGIT hi, MPDIGIT lo) {
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

// The count of leading zero bits of a non-zero digit.
inline int LeadingZeros(MPDIGIT v) {
    return __builtin_clz(v);
}

// a (nDigits + 1 digits) = b << nShift, nShift below 32.
void ShiftLeft(MPDIGIT* a, const MPDIGIT* b, int nShift, int nDigits) {
    MPDIGIT carry = 0;
    for (int i = 0; i < nDigits; ++i) {
        MPDIGIT v = b[i];
        a[i] = nShift == 0 ? v : (v << nShift) | carry;
        carry = nShift == 0 ? 0 : v >> (32 - nShift);
    }
    a[nDigits] = carry;
}

// a = b >> nShift, nShift below 32.
void ShiftRight(MPDIGIT* a, const MPDIGIT* b, int nShift, int nDigits) {
    for (int i = 0; i < nDigits; ++i) {
        MPDIGIT hi = i + 1 < nDigits ? b[i + 1] : 0;
        a[i] = nShift == 0 ? b[i] : (b[i] >> nShift) | (hi << (32 - nShift));
    }
}

// -m^-1 mod 2^32 for an odd m, by Newton's iteration.
MPDIGIT MontgomeryFactor(MPDIGIT m) {
    MPDIGIT x = m;  // correct to 3 bits
    for (int i = 0; i < 4; ++i)
        x *= 2 - m * x;
    return static_cast<MPDIGIT>(0u - x);
}

// r = a * b * 2^(-32n) mod m for a, b below the odd m of n digits.
void MontMult(MPDIGIT* r, const MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* m, MPDIGIT m0, int n) {
    MPDIGIT t[kMpMaxDigits + 2];
    std::memset(t, 0, sizeof(MPDIGIT) * static_cast<size_t>(n + 2));
    for (int i = 0; i < n; ++i) {
        uint64_t carry = 0;
        uint64_t ai = a[i];
        for (int j = 0; j < n; ++j) {
            uint64_t s = ai * b[j] + t[j] + carry;
            t[j] = static_cast<MPDIGIT>(s);
            carry = s >> 32;
        }
        uint64_t s = static_cast<uint64_t>(t[n]) + carry;
        t[n] = static_cast<MPDIGIT>(s);
        t[n + 1] = static_cast<MPDIGIT>(s >> 32);

        uint64_t q = static_cast<MPDIGIT>(t[0] * m0);
        s = q * m[0] + t[0];
        carry = s >> 32;
        for (int j = 1; j < n; ++j) {
            s = q * m[j] + t[j] + carry;
            t[j - 1] = static_cast<MPDIGIT>(s);
            carry = s >> 32;
        }
        s = static_cast<uint64_t>(t[n]) + carry;
        t[n - 1] = static_cast<MPDIGIT>(s);
        t[n] = t[n + 1] + static_cast<MPDIGIT>(s >> 32);
    }
    if (t[n] != 0 || MpCmp(t, m, n) >= 0) {
        MpSub(r, t, m, n);
    } else {
        MpAssign(r, t, n);
    }
    MpWipe(t, sizeof(t));
}

// r = a^2 * 2^(-32n) mod m: the square's cross products once and doubled,
// then the reduction, a third fewer digit products than MontMult(a, a).
void MontSqr(MPDIGIT* r, const MPDIGIT* a, const MPDIGIT* m, MPDIGIT m0, int n) {
    MPDIGIT t[2 * kMpMaxDigits + 1];
    std::memset(t, 0, sizeof(MPDIGIT) * static_cast<size_t>(2 * n + 1));
    for (int i = 0; i + 1 < n; ++i) {
        uint64_t carry = 0;
        const uint64_t ai = a[i];
        for (int j = i + 1; j < n; ++j) {
            uint64_t s = ai * a[j] + t[i + j] + carry;
            t[i + j] = static_cast<MPDIGIT>(s);
            carry = s >> 32;
        }
        t[i + n] = static_cast<MPDIGIT>(carry);
    }
    for (int k = 2 * n - 1; k > 0; --k)
        t[k] = (t[k] << 1) | (t[k - 1] >> 31);
    t[0] <<= 1;
    uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
        uint64_t s = static_cast<uint64_t>(a[i]) * a[i] + t[2 * i] + carry;
        t[2 * i] = static_cast<MPDIGIT>(s);
        s = (s >> 32) + t[2 * i + 1];
        t[2 * i + 1] = static_cast<MPDIGIT>(s);
        carry = s >> 32;
    }
    for (int i = 0; i < n; ++i) {
        const uint64_t q = static_cast<MPDIGIT>(t[i] * m0);
        carry = 0;
        for (int j = 0; j < n; ++j) {
            uint64_t s = q * m[j] + t[i + j] + carry;
            t[i + j] = static_cast<MPDIGIT>(s);
            carry = s >> 32;
        }
        for (int k = i + n; carry != 0 && k <= 2 * n; ++k) {
            uint64_t s = static_cast<uint64_t>(t[k]) + carry;
            t[k] = static_cast<MPDIGIT>(s);
            carry = s >> 32;
        }
    }
    if (t[2 * n] != 0 || MpCmp(t + n, m, n) >= 0) {
        MpSub(r, t + n, m, n);
    } else {
        MpAssign(r, t + n, n);
    }
    MpWipe(t, sizeof(t));
}

// The two most significant bits of a digit.
inline unsigned int Top2(MPDIGIT v) {
    return v >> 30;
}

// Walks the exponent two bits at a time from its top, calling square(t)
// twice and multiply(t, s) for each non-zero window s.
template <class Square, class Multiply>
void ExpWindows(const MPDIGIT* c, int nCDigits, Square square, Multiply multiply) {
    nCDigits = MpDigits(c, nCDigits);
    for (int i = nCDigits - 1; i >= 0; --i) {
        MPDIGIT ci = c[i];
        int nBits = kMpDigitBits;
        if (i == nCDigits - 1) {
            while (Top2(ci) == 0) {
                ci <<= 2;
                nBits -= 2;
            }
        }
        for (int j = 0; j < nBits; j += 2, ci <<= 2) {
            square();
            square();
            unsigned int s = Top2(ci);
            if (s != 0) multiply(s);
        }
    }
}

}  // namespace

void MpWipe(void* p, size_t nBytes) {
    volatile BYTE* v = static_cast<volatile BYTE*>(p);
    while (nBytes-- > 0)
        *v++ = 0;
}

void MpDecode(MPDIGIT* a, int nDigits, const BYTE* b, int nLen) {
    int i = 0;
    int j = nLen - 1;
    for (; i < nDigits && j >= 0; ++i) {
        MPDIGIT t = 0;
        for (int u = 0; j >= 0 && u < kMpDigitBits; --j, u += 8)
            t |= static_cast<MPDIGIT>(b[j]) << u;
        a[i] = t;
    }
    for (; i < nDigits; ++i)
        a[i] = 0;
}

void MpEncode(BYTE* a, int nLen, const MPDIGIT* b, int nDigits) {
    int j = nLen - 1;
    for (int i = 0; i < nDigits && j >= 0; ++i) {
        MPDIGIT t = b[i];
        for (int u = 0; j >= 0 && u < kMpDigitBits; --j, u += 8)
            a[j] = static_cast<BYTE>(t >> u);
    }
    for (; j >= 0; --j)
        a[j] = 0;
}

void MpAssign(MPDIGIT* a, const MPDIGIT* b, int nDigits) {
    if (a != b && nDigits > 0) std::memmove(a, b, sizeof(MPDIGIT) * static_cast<size_t>(nDigits));
}

void MpAssignZero(MPDIGIT* a, int nDigits) {
    for (int i = 0; i < nDigits; ++i)
        a[i] = 0;
}

void MpAssign2Exp(MPDIGIT* a, unsigned int k, int nDigits) {
    MpAssignZero(a, nDigits);
    if (k >= static_cast<unsigned int>(nDigits) * kMpDigitBits) return;
    a[k / kMpDigitBits] = static_cast<MPDIGIT>(1) << (k % kMpDigitBits);
}

MPDIGIT MpAdd(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, int nDigits) {
    uint64_t carry = 0;
    for (int i = 0; i < nDigits; ++i) {
        uint64_t s = static_cast<uint64_t>(b[i]) + c[i] + carry;
        a[i] = static_cast<MPDIGIT>(s);
        carry = s >> 32;
    }
    return static_cast<MPDIGIT>(carry);
}

MPDIGIT MpSub(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, int nDigits) {
    uint64_t borrow = 0;
    for (int i = 0; i < nDigits; ++i) {
        uint64_t s = static_cast<uint64_t>(b[i]) - c[i] - borrow;
        a[i] = static_cast<MPDIGIT>(s);
        borrow = (s >> 32) & 1;
    }
    return static_cast<MPDIGIT>(borrow);
}

void MpMult(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, int nDigits) {
    MPDIGIT t[kMaxDoubleDigits];
    MpAssignZero(t, 2 * nDigits);
    int nB = MpDigits(b, nDigits);
    int nC = MpDigits(c, nDigits);
    for (int i = 0; i < nB; ++i) {
        uint64_t carry = 0;
        uint64_t bi = b[i];
        if (bi == 0) continue;
        for (int j = 0; j < nC; ++j) {
            uint64_t s = bi * c[j] + t[i + j] + carry;
            t[i + j] = static_cast<MPDIGIT>(s);
            carry = s >> 32;
        }
        t[i + nC] = static_cast<MPDIGIT>(carry);
    }
    MpAssign(a, t, 2 * nDigits);
    MpWipe(t, sizeof(t));
}

void MpDiv(MPDIGIT* a, MPDIGIT* b, const MPDIGIT* c, int nCDigits, const MPDIGIT* d, int nDDigits) {
    MPDIGIT q[kMaxDoubleDigits];
    MPDIGIT u[kMaxDoubleDigits + 1];
    MPDIGIT v[kMpMaxDigits + 1];
    MpAssignZero(q, nCDigits);

    const int n = MpDigits(d, nDDigits);
    const int m = MpDigits(c, nCDigits);
    if (n == 0) {
        if (a != nullptr) MpAssignZero(a, nCDigits);
        if (b != nullptr) MpAssignZero(b, nDDigits);
        return;
    }
    // Knuth's algorithm D on a divisor normalised so that its top bit is set.
    const int nShift = LeadingZeros(d[n - 1]);
    ShiftLeft(v, d, nShift, n);
    ShiftLeft(u, c, nShift, m);
    if (m >= n) {
        if (n == 1) {
            uint64_t r = 0;
            for (int i = m; i >= 0; --i) {
                uint64_t cur = (r << 32) | u[i];
                if (i < m) q[i] = static_cast<MPDIGIT>(cur / v[0]);
                r = cur % v[0];
                u[i] = 0;
            }
            u[0] = static_cast<MPDIGIT>(r);
        } else {
            for (int j = m - n; j >= 0; --j) {
                uint64_t num = Wide(u[j + n], u[j + n - 1]);
                uint64_t qhat = num / v[n - 1];
                uint64_t rhat = num % v[n - 1];
                while (qhat > 0xFFFFFFFFu ||
                       qhat * v[n - 2] > Wide(static_cast<MPDIGIT>(rhat), u[j + n - 2])) {
                    --qhat;
                    rhat += v[n - 1];
                    if (rhat > 0xFFFFFFFFu) break;
                }
                int64_t t = 0;
                uint64_t k = 0;
                for (int i = 0; i < n; ++i) {
                    uint64_t p = qhat * v[i];
                    t = static_cast<int64_t>(u[i + j]) - static_cast<int64_t>(k) -
                        static_cast<int64_t>(p & 0xFFFFFFFFu);
                    u[i + j] = static_cast<MPDIGIT>(t);
                    k = (p >> 32) - static_cast<uint64_t>(t >> 32);
                }
                t = static_cast<int64_t>(u[j + n]) - static_cast<int64_t>(k);
                u[j + n] = static_cast<MPDIGIT>(t);
                if (t < 0) {
                    // The estimate was one too large: add the divisor back.
                    --qhat;
                    uint64_t carry = 0;
                    for (int i = 0; i < n; ++i) {
                        uint64_t s = static_cast<uint64_t>(u[i + j]) + v[i] + carry;
                        u[i + j] = static_cast<MPDIGIT>(s);
                        carry = s >> 32;
                    }
                    u[j + n] += static_cast<MPDIGIT>(carry);
                }
                q[j] = static_cast<MPDIGIT>(qhat);
            }
        }
    }
    if (b != nullptr) {
        MPDIGIT r[kMpMaxDigits + 1];
        int nR = m >= n ? n : m;
        ShiftRight(r, u, nShift, nR + (m >= n ? 0 : 1));
        MpAssignZero(b, nDDigits);
        MpAssign(b, r, nR < nDDigits ? nR : nDDigits);
        MpWipe(r, sizeof(r));
    }
    if (a != nullptr) MpAssign(a, q, nCDigits);
    MpWipe(q, sizeof(q));
    MpWipe(u, sizeof(u));
    MpWipe(v, sizeof(v));
}

void MpMod(MPDIGIT* a, const MPDIGIT* b, int nBDigits, const MPDIGIT* c, int nCDigits) {
    MpDiv(nullptr, a, b, nBDigits, c, nCDigits);
}

void MpModMult(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, const MPDIGIT* d, int nDigits) {
    MPDIGIT t[kMaxDoubleDigits];
    MpMult(t, b, c, nDigits);
    MpMod(a, t, 2 * nDigits, d, nDigits);
    MpWipe(t, sizeof(t));
}

void MpModExp(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, int nCDigits, const MPDIGIT* d,
              int nDDigits) {
    const int n = MpDigits(d, nDDigits);
    if (n == 0) {
        MpAssignZero(a, nDDigits);
        return;
    }
    if (MpIsZero(c, nCDigits)) {
        MpAssignZero(a, nDDigits);
        a[0] = 1;
        return;
    }
    MPDIGIT t[kMpMaxDigits];
    MPDIGIT powers[3][kMpMaxDigits];
    if ((d[0] & 1) == 0) {
        // An even modulus: products reduced by division.
        MpMod(powers[0], b, nDDigits, d, nDDigits);
        MpModMult(powers[1], powers[0], powers[0], d, nDDigits);
        MpModMult(powers[2], powers[1], powers[0], d, nDDigits);
        MpAssignZero(t, nDDigits);
        t[0] = 1;
        ExpWindows(
            c, nCDigits, [&] { MpModMult(t, t, t, d, nDDigits); },
            [&](unsigned int s) { MpModMult(t, t, powers[s - 1], d, nDDigits); });
        MpAssign(a, t, nDDigits);
    } else {
        // Montgomery's reduction with R = 2^(32n): the powers and the running
        // value are kept multiplied by R.
        const MPDIGIT m0 = MontgomeryFactor(d[0]);
        MPDIGIT w[kMaxDoubleDigits] = {};
        MPDIGIT bm[kMpMaxDigits];
        MpMod(bm, b, nDDigits, d, n);
        MpAssignZero(w, n);
        MpAssign(w + n, bm, n);
        MpMod(powers[0], w, 2 * n, d, n);
        MontSqr(powers[1], powers[0], d, m0, n);
        MontMult(powers[2], powers[1], powers[0], d, m0, n);
        MpAssignZero(w, n + 1);
        w[n] = 1;
        MpMod(t, w, n + 1, d, n);
        ExpWindows(
            c, nCDigits, [&] { MontSqr(t, t, d, m0, n); },
            [&](unsigned int s) { MontMult(t, t, powers[s - 1], d, m0, n); });
        MPDIGIT one[kMpMaxDigits];
        MpAssignZero(one, n);
        one[0] = 1;
        MontMult(t, t, one, d, m0, n);
        MpAssignZero(a, nDDigits);
        MpAssign(a, t, n);
        MpWipe(w, sizeof(w));
        MpWipe(bm, sizeof(bm));
    }
    MpWipe(t, sizeof(t));
    MpWipe(powers, sizeof(powers));
}

void MpModInv(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, int nDigits) {
    // The extended Euclidean algorithm, kept free of negative numbers by
    // tracking the sign of u1 apart.
    MPDIGIT q[kMpMaxDigits], t1[kMpMaxDigits], t3[kMpMaxDigits], u1[kMpMaxDigits], u3[kMpMaxDigits],
        v1[kMpMaxDigits], v3[kMpMaxDigits], w[kMaxDoubleDigits];
    MpAssignZero(u1, nDigits);
    u1[0] = 1;
    MpAssignZero(v1, nDigits);
    MpAssign(u3, b, nDigits);
    MpAssign(v3, c, nDigits);
    int nSign = 1;
    while (!MpIsZero(v3, nDigits)) {
        MpDiv(q, t3, u3, nDigits, v3, nDigits);
        MpMult(w, q, v1, nDigits);
        MpAdd(t1, u1, w, nDigits);
        MpAssign(u1, v1, nDigits);
        MpAssign(v1, t1, nDigits);
        MpAssign(u3, v3, nDigits);
        MpAssign(v3, t3, nDigits);
        nSign = -nSign;
    }
    if (nSign < 0) {
        MpSub(a, c, u1, nDigits);
    } else {
        MpAssign(a, u1, nDigits);
    }
    MpWipe(q, sizeof(q));
    MpWipe(t1, sizeof(t1));
    MpWipe(t3, sizeof(t3));
    MpWipe(u1, sizeof(u1));
    MpWipe(u3, sizeof(u3));
    MpWipe(v1, sizeof(v1));
    MpWipe(v3, sizeof(v3));
    MpWipe(w, sizeof(w));
}

void MpGcd(MPDIGIT* a, const MPDIGIT* b, const MPDIGIT* c, int nDigits) {
    MPDIGIT t[kMpMaxDigits], u[kMpMaxDigits], v[kMpMaxDigits];
    MpAssign(u, b, nDigits);
    MpAssign(v, c, nDigits);
    while (!MpIsZero(v, nDigits)) {
        MpMod(t, u, nDigits, v, nDigits);
        MpAssign(u, v, nDigits);
        MpAssign(v, t, nDigits);
    }
    MpAssign(a, u, nDigits);
    MpWipe(t, sizeof(t));
    MpWipe(u, sizeof(u));
    MpWipe(v, sizeof(v));
}

int MpCmp(const MPDIGIT* a, const MPDIGIT* b, int nDigits) {
    for (int i = nDigits - 1; i >= 0; --i) {
        if (a[i] > b[i]) return 1;
        if (a[i] < b[i]) return -1;
    }
    return 0;
}

int MpIsZero(const MPDIGIT* a, int nDigits) {
    for (int i = 0; i < nDigits; ++i) {
        if (a[i] != 0) return 0;
    }
    return 1;
}

int MpDigits(const MPDIGIT* a, int nDigits) {
    int i = nDigits - 1;
    while (i >= 0 && a[i] == 0)
        --i;
    return i + 1;
}

int MpBits(const MPDIGIT* a, int nDigits) {
    int n = MpDigits(a, nDigits);
    if (n == 0) return 0;
    return (n - 1) * kMpDigitBits + (kMpDigitBits - LeadingZeros(a[n - 1]));
}

void MpDigitMult(MPDIGIT a[2], MPDIGIT b, MPDIGIT c) {
    uint64_t p = static_cast<uint64_t>(b) * c;
    a[0] = static_cast<MPDIGIT>(p);
    a[1] = static_cast<MPDIGIT>(p >> 32);
}

void MpDigitDiv(MPDIGIT* a, const MPDIGIT b[2], MPDIGIT c) {
    if (c == 0) {
        *a = 0;
        return;
    }
    *a = static_cast<MPDIGIT>(Wide(b[1], b[0]) / c);
}
