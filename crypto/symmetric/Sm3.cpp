#include "crypto/symmetric/Sm3.h"

#include <cstring>

#include "base/clib/SafeFormat.h"
#include "crypto/symmetric/ByteOrder.h"
#include "crypto/symmetric/MessageBlocks.h"

namespace {

constexpr size_t kSm3Block = 64;

constexpr DWORD kInit[8] = {0x7380166Fu, 0x4914B2B9u, 0x172442D7u, 0xDA8A0600u,
                            0xA96F30BCu, 0x163138AAu, 0xE38DEE4Du, 0xB0FB0E4Eu};

// The round constants T, already rotated left by the round number.
struct RoundConstants {
    DWORD aValue[64];
};

constexpr RoundConstants MakeRoundConstants() {
    RoundConstants t{};
    for (int j = 0; j < 64; ++j) {
        DWORD v = j < 16 ? 0x79CC4519u : 0x7A879D8Au;
        int n = j % 32;
        t.aValue[j] = n == 0 ? v : (v << n) | (v >> (32 - n));
    }
    return t;
}

constexpr RoundConstants kT = MakeRoundConstants();

inline DWORD P0(DWORD x) {
    return x ^ crypto::Rotl32(x, 9) ^ crypto::Rotl32(x, 17);
}
inline DWORD P1(DWORD x) {
    return x ^ crypto::Rotl32(x, 15) ^ crypto::Rotl32(x, 23);
}

}  // namespace

void Sm3Compress(DWORD* pState, const BYTE* pData, size_t nBlocks) {
    using crypto::Rotl32;
    for (size_t n = 0; n < nBlocks; ++n, pData += kSm3Block) {
        // The expanded message in a ring of sixteen words: round j needs W[j]
        // and W[j + 4], so W[j + 4] is made just before round j.
        DWORD w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = crypto::LoadBe32(pData + 4 * i);
        DWORD a = pState[0], b = pState[1], c = pState[2], d = pState[3];
        DWORD e = pState[4], f = pState[5], g = pState[6], h = pState[7];
#pragma GCC unroll 64
        for (int j = 0; j < 64; ++j) {
            if (j >= 12) {
                int k = j + 4;
                w[k & 15] = P1(w[k & 15] ^ w[(k - 9) & 15] ^ Rotl32(w[(k - 3) & 15], 15)) ^
                            Rotl32(w[(k - 13) & 15], 7) ^ w[(k - 6) & 15];
            }
            DWORD a12 = Rotl32(a, 12);
            DWORD ss1 = Rotl32(a12 + e + kT.aValue[j], 7);
            DWORD ss2 = ss1 ^ a12;
            DWORD ff = j < 16 ? a ^ b ^ c : (a & b) | (c & (a | b));
            DWORD gg = j < 16 ? e ^ f ^ g : g ^ (e & (f ^ g));
            DWORD tt1 = ff + d + ss2 + (w[j & 15] ^ w[(j + 4) & 15]);
            DWORD tt2 = gg + h + ss1 + w[j & 15];
            d = c;
            c = Rotl32(b, 9);
            b = a;
            a = tt1;
            h = g;
            g = Rotl32(f, 19);
            f = e;
            e = P0(tt2);
        }
        pState[0] ^= a;
        pState[1] ^= b;
        pState[2] ^= c;
        pState[3] ^= d;
        pState[4] ^= e;
        pState[5] ^= f;
        pState[6] ^= g;
        pState[7] ^= h;
    }
}

void Sm3Init(Sm3Context* pContext) {
    pContext->nBuffered = 0;
    pContext->nBytes = 0;
    std::memcpy(pContext->state, kInit, sizeof(kInit));
}

size_t Sm3Update(Sm3Context* pContext, const BYTE* pData, size_t nLength) {
    if (pData == nullptr || nLength == 0) return nLength;
    uint64_t nOld = pContext->nBytes;
    pContext->nBytes += nLength;
    crypto::FeedBlocks<kSm3Block>(pContext->buffer, nOld, pContext->state, pData, nLength,
                                  Sm3Compress);
    pContext->nBuffered = static_cast<size_t>(pContext->nBytes % kSm3Block);
    return nLength;
}

void Sm3FinalWords(Sm3Context* pContext, DWORD* pWords) {
    crypto::PadFinalBlocks<kSm3Block>(pContext->buffer, pContext->nBuffered, 0,
                                      pContext->nBytes << 3, 8, pContext->state, Sm3Compress);
    pContext->nBuffered = 0;
    std::memcpy(pWords, pContext->state, sizeof(pContext->state));
}

void Sm3Final(Sm3Context* pContext, BYTE* pDigest) {
    DWORD words[8];
    Sm3FinalWords(pContext, words);
    if (pDigest == nullptr) return;
    for (int i = 0; i < 8; ++i)
        crypto::StoreBe32(pDigest + 4 * i, words[i]);
}

int Sm3Digest(const BYTE* pData, size_t nLength, DWORD* pWords) {
    Sm3Context ctx;
    Sm3Init(&ctx);
    Sm3Update(&ctx, pData, nLength);
    Sm3FinalWords(&ctx, pWords);
    return 1;
}

void Sm3PrintDigest(const DWORD* pWords, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize < 1) return;
    pszBuffer[0] = '\0';
    for (int i = 0; i < 8; ++i)
        clibSafeCatPrintf(pszBuffer, nSize, "%08x ", pWords[i]);
}

bool Sm3SelfTest() {
    static const DWORD kAbc[8] = {0x66C7F0F4u, 0x62EEEDD9u, 0xD1F2D46Bu, 0xDC10E4E2u,
                                  0x4167C487u, 0x5CF2F7A2u, 0x297DA02Bu, 0x8F4BA8E0u};
    static const DWORD kAbcd16[8] = {0xDEBE9FF9u, 0x2275B8A1u, 0x38604889u, 0xC18E5A4Du,
                                     0x6FDB70E5u, 0x387E5765u, 0x293DCBA3u, 0x9C0C5732u};
    BYTE abyAbcd16[64];
    for (int i = 0; i < 64; ++i)
        abyAbcd16[i] = static_cast<BYTE>("abcd"[i % 4]);
    DWORD words[8];
    Sm3Digest(reinterpret_cast<const BYTE*>("abc"), 3, words);
    bool bOk = std::memcmp(words, kAbc, sizeof(words)) == 0;
    Sm3Digest(abyAbcd16, sizeof(abyAbcd16), words);
    return bOk && std::memcmp(words, kAbcd16, sizeof(words)) == 0;
}

TSM3::TSM3() {
    Sm3Init(&m_Context);
}

void TSM3::Update(const BYTE* pData, UINT nLength) {
    Sm3Init(&m_Context);
    Sm3Update(&m_Context, pData, nLength);
}

void TSM3::Final(BYTE* pDigest) {
    Sm3Final(&m_Context, pDigest);
}
