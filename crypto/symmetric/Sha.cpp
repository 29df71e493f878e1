/*
 * Computes SHA-1 digests through one block compression, run on the processor's SHA instructions or
 * in portable code. Sha1OneShot pads and hashes a complete buffer with its state on the stack, and
 * TSHA1 keeps that result until Final copies it. TSHA instead supplies the start state, the
 * compression and the closing length words to its iterated-hash base. Its Final ends with Init, so
 * the object can take another message.
 */
#include "crypto/symmetric/Sha.h"

#include <cstring>

#include "base/clib/Verify.h"
#include "crypto/symmetric/ByteOrder.h"
#include "crypto/symmetric/ShaAccel.h"

namespace {

constexpr UINT kBlockSize = 64;
constexpr UINT kLengthOffset = 56;

// Expands to two statements, so it cannot be the body of an unbraced if. The function value f
// reads b and must be added before b is rotated.
#define SHA1_ROUND(a, b, c, d, e, f, k, w)           \
    (e) += crypto::Rotl32((a), 5) + (f) + (k) + (w); \
    (b) = crypto::Rotl32((b), 30)
#define SHA1_CH(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define SHA1_PARITY(b, c, d) ((b) ^ (c) ^ (d))
#define SHA1_MAJ(b, c, d) (((b) & (c)) | ((d) & ((b) | (c))))

void Sha1CompressBlock(DWORD* pState, const BYTE* pBlock, bool bBigEndianWords) {
    DWORD w[16];
    for (int i = 0; i < 16; ++i) {
        w[i] =
            bBigEndianWords ? crypto::LoadBe32(pBlock + 4 * i) : crypto::LoadLe32(pBlock + 4 * i);
    }
    DWORD a = pState[0], b = pState[1], c = pState[2], d = pState[3], e = pState[4];
    // Five rounds per step, the variables rotating instead of moving.
    auto Next = [&w](int t) {
        // Modulo 16, the indexes t+13, t+8, t+2 and t stand for t-3, t-8, t-14 and t-16. For t =
        // 16 this reads w[13], w[8], w[2] and w[0], then overwrites w[0], which no later word
        // needs.
        DWORD v =
            crypto::Rotl32(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
        w[t & 15] = v;
        return v;
    };
    for (int t = 0; t < 80; t += 5) {
        DWORD k;
        DWORD aw[5];
        // The step at t = 15 uses both sources: w[15], then Next(16) to Next(19). Next must run
        // once for each t in rising order, because every call replaces a word of the ring.
        for (int i = 0; i < 5; ++i)
            aw[i] = t + i < 16 ? w[t + i] : Next(t + i);
        if (t < 20) {
            k = 0x5A827999u;
            // Each line moves the letters on by one place, and after five lines they are back in
            // their own roles. That is why a step is five rounds; the changes at 20, 40 and 60
            // fall on step boundaries.
            SHA1_ROUND(a, b, c, d, e, SHA1_CH(b, c, d), k, aw[0]);
            SHA1_ROUND(e, a, b, c, d, SHA1_CH(a, b, c), k, aw[1]);
            SHA1_ROUND(d, e, a, b, c, SHA1_CH(e, a, b), k, aw[2]);
            SHA1_ROUND(c, d, e, a, b, SHA1_CH(d, e, a), k, aw[3]);
            SHA1_ROUND(b, c, d, e, a, SHA1_CH(c, d, e), k, aw[4]);
        } else if (t < 40 || t >= 60) {
            k = t < 40 ? 0x6ED9EBA1u : 0xCA62C1D6u;
            SHA1_ROUND(a, b, c, d, e, SHA1_PARITY(b, c, d), k, aw[0]);
            SHA1_ROUND(e, a, b, c, d, SHA1_PARITY(a, b, c), k, aw[1]);
            SHA1_ROUND(d, e, a, b, c, SHA1_PARITY(e, a, b), k, aw[2]);
            SHA1_ROUND(c, d, e, a, b, SHA1_PARITY(d, e, a), k, aw[3]);
            SHA1_ROUND(b, c, d, e, a, SHA1_PARITY(c, d, e), k, aw[4]);
        } else {
            k = 0x8F1BBCDCu;
            SHA1_ROUND(a, b, c, d, e, SHA1_MAJ(b, c, d), k, aw[0]);
            SHA1_ROUND(e, a, b, c, d, SHA1_MAJ(a, b, c), k, aw[1]);
            SHA1_ROUND(d, e, a, b, c, SHA1_MAJ(e, a, b), k, aw[2]);
            SHA1_ROUND(c, d, e, a, b, SHA1_MAJ(d, e, a), k, aw[3]);
            SHA1_ROUND(b, c, d, e, a, SHA1_MAJ(c, d, e), k, aw[4]);
        }
    }
    pState[0] += a;
    pState[1] += b;
    pState[2] += c;
    pState[3] += d;
    pState[4] += e;
}

#undef SHA1_MAJ
#undef SHA1_PARITY
#undef SHA1_CH
#undef SHA1_ROUND

const DWORD kSha1Init[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

}  // namespace

void Sha1BlocksPortable(DWORD* pState, const BYTE* pData, size_t nBlocks, bool bBigEndianWords) {
    for (size_t i = 0; i < nBlocks; ++i) {
        Sha1CompressBlock(pState, pData + kBlockSize * i, bBigEndianWords);
    }
}

void Sha1Blocks(DWORD* pState, const BYTE* pData, size_t nBlocks, bool bBigEndianWords) {
    if (crypto::HaveShaExtensions()) {
        crypto::Sha1BlocksShaNi(pState, pData, nBlocks, bBigEndianWords);
    } else {
        Sha1BlocksPortable(pState, pData, nBlocks, bBigEndianWords);
    }
}

BYTE* Sha1OneShot(const BYTE* pData, int nLength, BYTE* pDigest, int nDigestSize) {
    // The upper bound keeps nLength + 8 within an int. Length 0 is accepted as long as pData is
    // not null.
    if (pData == nullptr || pDigest == nullptr || nDigestSize < kShaDigestSize || nLength < 0 ||
        nLength > 0x7FFFFFFF - 8)
        return nullptr;
    DWORD state[5];
    std::memcpy(state, kSha1Init, sizeof(state));
    // Whole blocks straight from the data; the tail and the padding, one or
    // two blocks, on the stack.
    size_t nWhole = static_cast<size_t>(nLength) / kBlockSize;
    Sha1Blocks(state, pData, nWhole, true);
    size_t nRest = static_cast<size_t>(nLength) - nWhole * kBlockSize;
    BYTE abyTail[2 * kBlockSize] = {0};
    std::memcpy(abyTail, pData + nWhole * kBlockSize, nRest);
    abyTail[nRest] = 0x80;
    // The 0x80 byte and the 8 length bytes must fit behind the rest: 55 bytes fill one block
    // exactly (55 + 1 + 8 = 64), while 56 need two.
    size_t nTail = nRest + 8 < kBlockSize ? kBlockSize : 2 * kBlockSize;
    // The length is a 64-bit count of bits, and the high word takes the three bits that the shift
    // pushes out of the low one. For 0x20000000 bytes the low word is 0 and the high word 1.
    crypto::StoreBe32(abyTail + nTail - 4, static_cast<uint32_t>(nLength) << 3);
    crypto::StoreBe32(abyTail + nTail - 8, static_cast<uint32_t>(nLength) >> 29);
    Sha1Blocks(state, abyTail, nTail / kBlockSize, true);
    for (int i = 0; i < 5; ++i)
        crypto::StoreBe32(pDigest + 4 * i, state[i]);
    crypto::WipeBytes(abyTail, sizeof(abyTail));
    return pDigest;
}

TSHA::TSHA() : TIteratedHash<unsigned int>(kBlockSize, kShaDigestSize) {
    Init();
}

void TSHA::Init() {
    m_nCountLo = m_nCountHi = 0;
    if (m_pDigest != nullptr) std::memcpy(m_pDigest, kSha1Init, sizeof(kSha1Init));
}

void TSHA::HashBlock(const BYTE* pBlock) {
    Sha1Blocks(m_pDigest, pBlock, 1, false);
}

void TSHA::Final(BYTE* pDigest) {
    if (!IsReady()) {
        if (pDigest != nullptr) std::memset(pDigest, 0, kShaDigestSize);
        return;
    }
    PadLastBlock(kLengthOffset, 0x80);
    // HashBlock loads its words least significant byte first, so storing the counters the same way
    // hands them to the compression unchanged, as words 14 and 15.
    crypto::StoreLe32(m_pData + kLengthOffset, m_nCountHi);
    crypto::StoreLe32(m_pData + kLengthOffset + 4, m_nCountLo);
    HashBlock(m_pData);
    if (pDigest != nullptr) {
        for (int i = 0; i < 5; ++i)
            crypto::StoreLe32(pDigest + 4 * i, m_pDigest[i]);
    }
    Init();
}

TSHA1::TSHA1() {
    std::memset(m_abyDigest, 0, sizeof(m_abyDigest));
}

void TSHA1::Update(const BYTE* pData, UINT nLength) {
    // A length above 0x7FFFFFFF turns negative in the cast and is refused. Zeroing the digest then
    // keeps Final from handing out the one of an earlier buffer.
    if (Sha1OneShot(pData, static_cast<int>(nLength), m_abyDigest, kShaDigestSize) == nullptr) {
        std::memset(m_abyDigest, 0, sizeof(m_abyDigest));
    }
}

void TSHA1::Final(BYTE* pDigest) {
    CLIB_VERIFY_TEXT(pDigest != nullptr, "digest!=NULL");
    if (pDigest == nullptr) return;
    // Nothing is reset here, so a repeated Final gives the same bytes.
    std::memcpy(pDigest, m_abyDigest, sizeof(m_abyDigest));
}
