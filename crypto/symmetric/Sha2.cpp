/*
 * Computes SHA-224, SHA-256, SHA-384 and SHA-512 from one compression template, with a traits
 * class supplying what depends on the word size. The context functions run in the order Init,
 * Update any number of times, Final; they count the bytes, and the shared block helpers call the
 * transform as a callback. The shorter digests differ only in their start state and in the number
 * of words written, so the same flag must go to Init and Final. TSHA2 and TSHA4 wrap a context
 * each but start it afresh on every Update, so their Final covers the last buffer alone.
 */
#include "crypto/symmetric/Sha2.h"

#include <cstring>

#include "crypto/symmetric/ByteOrder.h"
#include "crypto/symmetric/MessageBlocks.h"
#include "crypto/symmetric/ShaAccel.h"

// The extern gives the table external linkage, which a constexpr object at namespace scope would
// otherwise lack, and the alignment permits aligned 16-byte loads. Each value is the upper half of
// the kK512 entry at the same index.
alignas(16) extern constexpr DWORD kSha256RoundConstants[64] = {
    0x428A2F98u, 0x71374491u, 0xB5C0FBCFu, 0xE9B5DBA5u, 0x3956C25Bu, 0x59F111F1u, 0x923F82A4u,
    0xAB1C5ED5u, 0xD807AA98u, 0x12835B01u, 0x243185BEu, 0x550C7DC3u, 0x72BE5D74u, 0x80DEB1FEu,
    0x9BDC06A7u, 0xC19BF174u, 0xE49B69C1u, 0xEFBE4786u, 0x0FC19DC6u, 0x240CA1CCu, 0x2DE92C6Fu,
    0x4A7484AAu, 0x5CB0A9DCu, 0x76F988DAu, 0x983E5152u, 0xA831C66Du, 0xB00327C8u, 0xBF597FC7u,
    0xC6E00BF3u, 0xD5A79147u, 0x06CA6351u, 0x14292967u, 0x27B70A85u, 0x2E1B2138u, 0x4D2C6DFCu,
    0x53380D13u, 0x650A7354u, 0x766A0ABBu, 0x81C2C92Eu, 0x92722C85u, 0xA2BFE8A1u, 0xA81A664Bu,
    0xC24B8B70u, 0xC76C51A3u, 0xD192E819u, 0xD6990624u, 0xF40E3585u, 0x106AA070u, 0x19A4C116u,
    0x1E376C08u, 0x2748774Cu, 0x34B0BCB5u, 0x391C0CB3u, 0x4ED8AA4Au, 0x5B9CCA4Fu, 0x682E6FF3u,
    0x748F82EEu, 0x78A5636Fu, 0x84C87814u, 0x8CC70208u, 0x90BEFFFAu, 0xA4506CEBu, 0xBEF9A3F7u,
    0xC67178F2u,
};

namespace {

// Sha2Traits<uint32_t> takes this pointer as const uint32_t*, so DWORD and uint32_t must be the
// same type for the code to compile.
constexpr const DWORD* kK256 = kSha256RoundConstants;

constexpr DWORD kInit256[8] = {
    0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au,
    0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u,
};

// Each value is the lower half of the kInit384 entry at the same index. Because the start differs
// from kInit256, a SHA-224 digest is not simply a shortened SHA-256 digest.
constexpr DWORD kInit224[8] = {
    0xC1059ED8u, 0x367CD507u, 0x3070DD17u, 0xF70E5939u,
    0xFFC00B31u, 0x68581511u, 0x64F98FA7u, 0xBEFA4FA4u,
};

constexpr uint64_t kK512[80] = {
    0x428A2F98D728AE22ULL, 0x7137449123EF65CDULL, 0xB5C0FBCFEC4D3B2FULL, 0xE9B5DBA58189DBBCULL,
    0x3956C25BF348B538ULL, 0x59F111F1B605D019ULL, 0x923F82A4AF194F9BULL, 0xAB1C5ED5DA6D8118ULL,
    0xD807AA98A3030242ULL, 0x12835B0145706FBEULL, 0x243185BE4EE4B28CULL, 0x550C7DC3D5FFB4E2ULL,
    0x72BE5D74F27B896FULL, 0x80DEB1FE3B1696B1ULL, 0x9BDC06A725C71235ULL, 0xC19BF174CF692694ULL,
    0xE49B69C19EF14AD2ULL, 0xEFBE4786384F25E3ULL, 0x0FC19DC68B8CD5B5ULL, 0x240CA1CC77AC9C65ULL,
    0x2DE92C6F592B0275ULL, 0x4A7484AA6EA6E483ULL, 0x5CB0A9DCBD41FBD4ULL, 0x76F988DA831153B5ULL,
    0x983E5152EE66DFABULL, 0xA831C66D2DB43210ULL, 0xB00327C898FB213FULL, 0xBF597FC7BEEF0EE4ULL,
    0xC6E00BF33DA88FC2ULL, 0xD5A79147930AA725ULL, 0x06CA6351E003826FULL, 0x142929670A0E6E70ULL,
    0x27B70A8546D22FFCULL, 0x2E1B21385C26C926ULL, 0x4D2C6DFC5AC42AEDULL, 0x53380D139D95B3DFULL,
    0x650A73548BAF63DEULL, 0x766A0ABB3C77B2A8ULL, 0x81C2C92E47EDAEE6ULL, 0x92722C851482353BULL,
    0xA2BFE8A14CF10364ULL, 0xA81A664BBC423001ULL, 0xC24B8B70D0F89791ULL, 0xC76C51A30654BE30ULL,
    0xD192E819D6EF5218ULL, 0xD69906245565A910ULL, 0xF40E35855771202AULL, 0x106AA07032BBD1B8ULL,
    0x19A4C116B8D2D0C8ULL, 0x1E376C085141AB53ULL, 0x2748774CDF8EEB99ULL, 0x34B0BCB5E19B48A8ULL,
    0x391C0CB3C5C95A63ULL, 0x4ED8AA4AE3418ACBULL, 0x5B9CCA4F7763E373ULL, 0x682E6FF3D6B2B8A3ULL,
    0x748F82EE5DEFB2FCULL, 0x78A5636F43172F60ULL, 0x84C87814A1F0AB72ULL, 0x8CC702081A6439ECULL,
    0x90BEFFFA23631E28ULL, 0xA4506CEBDE82BDE9ULL, 0xBEF9A3F7B2C67915ULL, 0xC67178F2E372532BULL,
    0xCA273ECEEA26619CULL, 0xD186B8C721C0C207ULL, 0xEADA7DD6CDE0EB1EULL, 0xF57D4F7FEE6ED178ULL,
    0x06F067AA72176FBAULL, 0x0A637DC5A2C898A6ULL, 0x113F9804BEF90DAEULL, 0x1B710B35131C471BULL,
    0x28DB77F523047D84ULL, 0x32CAAB7B40C72493ULL, 0x3C9EBE0A15C9BEBCULL, 0x431D67C49C100D4CULL,
    0x4CC5D4BECB3E42B6ULL, 0x597F299CFC657E2AULL, 0x5FCB6FAB3AD6FAECULL, 0x6C44198C4A475817ULL,
};

constexpr uint64_t kInit512[8] = {
    0x6A09E667F3BCC908ULL, 0xBB67AE8584CAA73BULL, 0x3C6EF372FE94F82BULL, 0xA54FF53A5F1D36F1ULL,
    0x510E527FADE682D1ULL, 0x9B05688C2B3E6C1FULL, 0x1F83D9ABFB41BD6BULL, 0x5BE0CD19137E2179ULL,
};

constexpr uint64_t kInit384[8] = {
    0xCBBB9D5DC1059ED8ULL, 0x629A292A367CD507ULL, 0x9159015A3070DD17ULL, 0x152FECD8F70E5939ULL,
    0x67332667FFC00B31ULL, 0x8EB44A8768581511ULL, 0xDB0C2E0D64F98FA7ULL, 0x47B5481DBEFA4FA4ULL,
};

constexpr size_t kBlock256 = 64;
constexpr size_t kBlock512 = 128;

// The word-size dependent parts of SHA-256 and SHA-512.
template <class T>
struct Sha2Traits;

// S0 and S1 mix the working variables, s0 and s1 the message schedule. The names differ only in
// case, and swapping them still compiles; the lower-case pair ends in a plain shift instead of a
// rotation.
template <>
struct Sha2Traits<uint32_t> {
    static constexpr int kRounds = 64;
    static constexpr const uint32_t* kK = kK256;
    static uint32_t Load(const BYTE* p) { return crypto::LoadBe32(p); }
    static uint32_t S0(uint32_t x) {
        return crypto::Rotr32(x, 2) ^ crypto::Rotr32(x, 13) ^ crypto::Rotr32(x, 22);
    }
    static uint32_t S1(uint32_t x) {
        return crypto::Rotr32(x, 6) ^ crypto::Rotr32(x, 11) ^ crypto::Rotr32(x, 25);
    }
    static uint32_t s0(uint32_t x) {
        return crypto::Rotr32(x, 7) ^ crypto::Rotr32(x, 18) ^ (x >> 3);
    }
    static uint32_t s1(uint32_t x) {
        return crypto::Rotr32(x, 17) ^ crypto::Rotr32(x, 19) ^ (x >> 10);
    }
};

// The rotation counts are not those of the 32-bit form scaled up, so each set has to be kept on
// its own.
template <>
struct Sha2Traits<uint64_t> {
    static constexpr int kRounds = 80;
    static constexpr const uint64_t* kK = kK512;
    static uint64_t Load(const BYTE* p) { return crypto::LoadBe64(p); }
    static uint64_t S0(uint64_t x) {
        return crypto::Rotr64(x, 28) ^ crypto::Rotr64(x, 34) ^ crypto::Rotr64(x, 39);
    }
    static uint64_t S1(uint64_t x) {
        return crypto::Rotr64(x, 14) ^ crypto::Rotr64(x, 18) ^ crypto::Rotr64(x, 41);
    }
    static uint64_t s0(uint64_t x) {
        return crypto::Rotr64(x, 1) ^ crypto::Rotr64(x, 8) ^ (x >> 7);
    }
    static uint64_t s1(uint64_t x) {
        return crypto::Rotr64(x, 19) ^ crypto::Rotr64(x, 61) ^ (x >> 6);
    }
};

// The FIPS 180-4 compression with its rounds written out by the compiler and
// the message schedule kept in a ring of sixteen words.
template <class T>
inline void Sha2Compress(T* pState, const BYTE* pData, size_t nBlocks) {
    using Tr = Sha2Traits<T>;
    // The step is sixteen words, 64 bytes for uint32_t and 128 for uint64_t, which must agree with
    // kBlock256 and kBlock512. With nBlocks 0 the state stays as it is.
    for (size_t n = 0; n < nBlocks; ++n, pData += 16 * sizeof(T)) {
        T w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = Tr::Load(pData + sizeof(T) * i);
        // v[0] to v[7] are the variables a to h of the standard, in that order.
        T v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = pState[i];
#pragma GCC unroll 80
        for (int i = 0; i < Tr::kRounds; ++i) {
            if (i >= 16) {
                // Modulo 16, the indexes i+14, i+9 and i+1 stand for i-2, i-7 and i-15, and the +=
                // brings in word i-16, which still occupies the slot. For i = 16 this is w[0] +=
                // s1(w[14]) + w[9] + s0(w[1]).
                w[i & 15] += Tr::s1(w[(i + 14) & 15]) + w[(i + 9) & 15] + Tr::s0(w[(i + 1) & 15]);
            }
            // The inner expression picks the bit of v[5] where v[4] has a 1 and the bit of v[6]
            // where it has a 0, without needing a complement.
            T t1 = v[7] + Tr::S1(v[4]) + (v[6] ^ (v[4] & (v[5] ^ v[6]))) + Tr::kK[i] + w[i & 15];
            // The second term is the bitwise majority of v[0], v[1] and v[2]: for bits 1, 0, 1 it
            // gives (1 & 0) | (1 & (1 | 0)) = 1.
            T t2 = Tr::S0(v[0]) + ((v[0] & v[1]) | (v[2] & (v[0] | v[1])));
            // The moves run from the top down so that each value is read before it is overwritten.
            // v[4] in particular needs the old v[3], and t1 and t2 must be complete before the
            // first move.
            v[7] = v[6];
            v[6] = v[5];
            v[5] = v[4];
            v[4] = v[3] + t1;
            v[3] = v[2];
            v[2] = v[1];
            v[1] = v[0];
            v[0] = t1 + t2;
        }
        // The result is added to the state the block began with, and the sum is the input of the
        // next block.
        for (int i = 0; i < 8; ++i)
            pState[i] += v[i];
    }
}

}  // namespace

void Sha256TransformPortable(DWORD* pState, const BYTE* pData, size_t nBlocks) {
    Sha2Compress<uint32_t>(pState, pData, nBlocks);
}

// Handed as the callback to FeedBlocks and PadFinalBlocks, so Update and Final use the faster path
// without a test of their own. Both branches must produce identical states.
void Sha256Transform(DWORD* pState, const BYTE* pData, size_t nBlocks) {
    if (crypto::HaveShaExtensions()) {
        crypto::Sha256BlocksShaNi(pState, pData, nBlocks);
    } else {
        Sha256TransformPortable(pState, pData, nBlocks);
    }
}

void Sha512Transform(uint64_t* pState, const BYTE* pData, size_t nBlocks) {
    Sha2Compress<uint64_t>(pState, pData, nBlocks);
}

void Sha256Init(Sha256Context* pContext, bool bIs224) {
    // Old bytes may remain in the buffer; the zero count marks them as not belonging to the
    // message.
    pContext->nBytes = 0;
    std::memcpy(pContext->state, bIs224 ? kInit224 : kInit256, sizeof(pContext->state));
}

void Sha256Update(Sha256Context* pContext, const BYTE* pData, size_t nLength) {
    if (pData == nullptr || nLength == 0) return;
    // FeedBlocks is given the count from before this call, so it has to be saved before nBytes
    // grows.
    uint64_t nOld = pContext->nBytes;
    pContext->nBytes += nLength;
    crypto::FeedBlocks<kBlock256>(pContext->buffer, nOld, pContext->state, pData, nLength,
                                  Sha256Transform);
}

void Sha256Final(Sha256Context* pContext, BYTE* pDigest, bool bIs224) {
    // The length field is 8 bytes and holds bits, hence the shift by 3; the high part passed is 0.
    // The padding is run through the same state, so a new message needs Sha256Init first.
    crypto::PadFinalBlocks<kBlock256>(pContext->buffer,
                                      static_cast<size_t>(pContext->nBytes % kBlock256), 0,
                                      pContext->nBytes << 3, 8, pContext->state, Sha256Transform);
    if (pDigest != nullptr) {
        // SHA-224 leaves out the eighth word, so pDigest must have room for 28 bytes, or 32 for
        // SHA-256.
        for (int i = 0; i < (bIs224 ? 7 : 8); ++i)
            crypto::StoreBe32(pDigest + 4 * i, pContext->state[i]);
    }
}

void Sha512Init(Sha512Context* pContext, bool bIs384) {
    pContext->nBytes[0] = pContext->nBytes[1] = 0;
    std::memcpy(pContext->state, bIs384 ? kInit384 : kInit512, sizeof(pContext->state));
}

void Sha512Update(Sha512Context* pContext, const BYTE* pData, size_t nLength) {
    if (pData == nullptr || nLength == 0) return;
    uint64_t nOld = pContext->nBytes[0];
    pContext->nBytes[0] += nLength;
    // An unsigned sum smaller than the old value has wrapped, and the carry goes into the upper
    // half of the 128-bit byte count.
    if (pContext->nBytes[0] < nOld) pContext->nBytes[1]++;
    crypto::FeedBlocks<kBlock512>(pContext->buffer, nOld, pContext->state, pData, nLength,
                                  Sha512Transform);
}

void Sha512Final(Sha512Context* pContext, BYTE* pDigest, bool bIs384) {
    // Multiplying the 128-bit byte count by 8 moves the top three bits of the low half into the
    // high half. With nBytes[0] at 2^61 and nBytes[1] at 0, the high word becomes 1 and the low
    // word 0.
    uint64_t nBitsHigh = (pContext->nBytes[1] << 3) | (pContext->nBytes[0] >> 61);
    // The position in the block needs only the low half of the count, because 2^64 is a multiple
    // of 128. The length field here takes 16 bytes.
    crypto::PadFinalBlocks<kBlock512>(
        pContext->buffer, static_cast<size_t>(pContext->nBytes[0] % kBlock512), nBitsHigh,
        pContext->nBytes[0] << 3, 16, pContext->state, Sha512Transform);
    if (pDigest != nullptr) {
        // SHA-384 writes six words, 48 bytes; SHA-512 writes eight, 64 bytes.
        for (int i = 0; i < (bIs384 ? 6 : 8); ++i)
            crypto::StoreBe64(pDigest + 8 * i, pContext->state[i]);
    }
}

TSHA2::TSHA2(bool bIs224) : m_bIs224(bIs224) {
    // With the context started here, a Final before any Update gives the digest of the empty
    // message.
    Sha256Init(&m_Context, bIs224);
}

void TSHA2::Update(const BYTE* pData, UINT nLength) {
    // The restart also clears away the padded state that an earlier Final left. It comes before
    // the null and zero-length test in Sha256Update, so such a buffer counts as an empty message
    // rather than keeping the previous one.
    Sha256Init(&m_Context, m_bIs224);
    Sha256Update(&m_Context, pData, nLength);
}

void TSHA2::Final(BYTE* pDigest) {
    Sha256Final(&m_Context, pDigest, m_bIs224);
}

TSHA4::TSHA4(bool bIs384) : m_bIs384(bIs384) {
    Sha512Init(&m_Context, bIs384);
}

void TSHA4::Update(const BYTE* pData, UINT nLength) {
    // Restarting with the stored flag keeps the start state in step with the digest length that
    // Final writes, 48 or 64 bytes.
    Sha512Init(&m_Context, m_bIs384);
    Sha512Update(&m_Context, pData, nLength);
}

void TSHA4::Final(BYTE* pDigest) {
    Sha512Final(&m_Context, pDigest, m_bIs384);
}
