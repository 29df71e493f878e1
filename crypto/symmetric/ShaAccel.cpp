#include "crypto/symmetric/ShaAccel.h"

#include "crypto/symmetric/Sha2.h"

#if defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

#include <utility>

#define SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))
#define SHA_INLINE __attribute__((always_inline, target("sha,sse4.1,ssse3"))) inline

namespace crypto {

namespace {

bool DetectShaExtensions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    bool bSse = (c & bit_SSSE3) != 0 && (c & bit_SSE4_1) != 0;
    if (!bSse || !__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & bit_SHA) != 0;
}

struct Sha1Regs {
    __m128i abcd;
    __m128i e[2];
    __m128i m[4];
};

// Four SHA-1 rounds of group g (rounds 4g to 4g+3) with the message schedule
// for the groups ahead.
template <int g>
SHA_INLINE void Sha1Group(Sha1Regs& r) {
    constexpr int cur = g % 4, eg = g % 2, eo = 1 - eg;
    if constexpr (g == 0) {
        r.e[0] = _mm_add_epi32(r.e[0], r.m[0]);
    } else {
        r.e[eg] = _mm_sha1nexte_epu32(r.e[eg], r.m[cur]);
    }
    r.e[eo] = r.abcd;
    if constexpr (g >= 3 && g <= 18)
        r.m[(g + 1) % 4] = _mm_sha1msg2_epu32(r.m[(g + 1) % 4], r.m[cur]);
    r.abcd = _mm_sha1rnds4_epu32(r.abcd, r.e[eg], g / 5);
    if constexpr (g >= 1 && g <= 16)
        r.m[(g + 3) % 4] = _mm_sha1msg1_epu32(r.m[(g + 3) % 4], r.m[cur]);
    if constexpr (g >= 2 && g <= 17) r.m[(g + 2) % 4] = _mm_xor_si128(r.m[(g + 2) % 4], r.m[cur]);
}

template <int... g>
SHA_INLINE void Sha1Groups(Sha1Regs& r, std::integer_sequence<int, g...>) {
    (Sha1Group<g>(r), ...);
}

struct Sha256Regs {
    __m128i s0, s1;
    __m128i m[4];
};

// Four SHA-256 rounds of group g with the message schedule ahead.
template <int g>
SHA_INLINE void Sha256Group(Sha256Regs& r) {
    constexpr int cur = g % 4;
    __m128i msg = _mm_add_epi32(
        r.m[cur], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSha256RoundConstants + 4 * g)));
    r.s1 = _mm_sha256rnds2_epu32(r.s1, r.s0, msg);
    if constexpr (g >= 3 && g <= 14) {
        constexpr int nx = (g + 1) % 4, pv = (g + 3) % 4;
        __m128i t = _mm_alignr_epi8(r.m[cur], r.m[pv], 4);
        r.m[nx] = _mm_add_epi32(r.m[nx], t);
        r.m[nx] = _mm_sha256msg2_epu32(r.m[nx], r.m[cur]);
    }
    msg = _mm_shuffle_epi32(msg, 0x0E);
    r.s0 = _mm_sha256rnds2_epu32(r.s0, r.s1, msg);
    if constexpr (g >= 1 && g <= 12)
        r.m[(g + 3) % 4] = _mm_sha256msg1_epu32(r.m[(g + 3) % 4], r.m[cur]);
}

template <int... g>
SHA_INLINE void Sha256Groups(Sha256Regs& r, std::integer_sequence<int, g...>) {
    (Sha256Group<g>(r), ...);
}

}  // namespace

bool HaveShaExtensions() {
    static const bool s_bHave = DetectShaExtensions();
    return s_bHave;
}

SHA_TARGET void Sha1BlocksShaNi(DWORD* pState, const BYTE* pData, size_t nBlocks,
                                bool bBigEndianWords) {
    // Words go into the lanes in reverse order, W0 in the highest; big-endian
    // words also reverse their bytes.
    const __m128i mask = bBigEndianWords
                             ? _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
                             : _mm_setr_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    Sha1Regs r;
    r.abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pState)), 0x1B);
    r.e[0] = _mm_set_epi32(static_cast<int>(pState[4]), 0, 0, 0);
    r.e[1] = _mm_setzero_si128();
    for (size_t n = 0; n < nBlocks; ++n, pData += 64) {
        __m128i abcdSave = r.abcd, eSave = r.e[0];
        for (int i = 0; i < 4; ++i) {
            r.m[i] = _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(pData + 16 * i)), mask);
        }
        Sha1Groups(r, std::make_integer_sequence<int, 20>());
        r.e[0] = _mm_sha1nexte_epu32(r.e[0], eSave);
        r.abcd = _mm_add_epi32(r.abcd, abcdSave);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pState), _mm_shuffle_epi32(r.abcd, 0x1B));
    pState[4] = static_cast<DWORD>(_mm_extract_epi32(r.e[0], 3));
}

SHA_TARGET void Sha256BlocksShaNi(DWORD* pState, const BYTE* pData, size_t nBlocks) {
    const __m128i mask = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    Sha256Regs r;
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pState));
    r.s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pState + 4));
    t = _mm_shuffle_epi32(t, 0xB1);         // CDAB
    r.s1 = _mm_shuffle_epi32(r.s1, 0x1B);   // EFGH
    r.s0 = _mm_alignr_epi8(t, r.s1, 8);     // ABEF
    r.s1 = _mm_blend_epi16(r.s1, t, 0xF0);  // CDGH
    for (size_t n = 0; n < nBlocks; ++n, pData += 64) {
        __m128i s0Save = r.s0, s1Save = r.s1;
        for (int i = 0; i < 4; ++i) {
            r.m[i] = _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(pData + 16 * i)), mask);
        }
        Sha256Groups(r, std::make_integer_sequence<int, 16>());
        r.s0 = _mm_add_epi32(r.s0, s0Save);
        r.s1 = _mm_add_epi32(r.s1, s1Save);
    }
    t = _mm_shuffle_epi32(r.s0, 0x1B);      // FEBA
    r.s1 = _mm_shuffle_epi32(r.s1, 0xB1);   // DCHG
    r.s0 = _mm_blend_epi16(t, r.s1, 0xF0);  // DCBA
    r.s1 = _mm_alignr_epi8(r.s1, t, 8);     // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pState), r.s0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pState + 4), r.s1);
}

}  // namespace crypto

#else  // no SHA instructions on this architecture

namespace crypto {

bool HaveShaExtensions() {
    return false;
}
void Sha1BlocksShaNi(DWORD*, const BYTE*, size_t, bool) {}
void Sha256BlocksShaNi(DWORD*, const BYTE*, size_t) {}

}  // namespace crypto

#endif
