#include "crypto/symmetric/Idea.h"

#include <cstring>

#include "crypto/symmetric/BufferFraming.h"
#include "crypto/symmetric/ByteOrder.h"

namespace {

// Multiplication modulo 65537, 0 standing for 65536.
inline DWORD IdeaMul(DWORD a, DWORD b) {
    DWORD p = a * b;
    if (p != 0) {
        DWORD lo = p & 0xFFFF, hi = p >> 16;
        return (lo - hi + (lo < hi ? 1 : 0)) & 0xFFFF;
    }
    return (1 - a - b) & 0xFFFF;
}

// The multiplicative inverse: x to the power 65535.
DWORD IdeaMulInverse(DWORD x) {
    DWORD nResult = 1, nBase = x;
    for (DWORD e = 65535; e != 0; e >>= 1) {
        if (e & 1) nResult = IdeaMul(nResult, nBase);
        nBase = IdeaMul(nBase, nBase);
    }
    return nResult;
}

inline DWORD IdeaNeg(DWORD x) {
    return (0x10000 - x) & 0xFFFF;
}

}  // namespace

TIDEA::TIDEA(const BYTE* pKey) : m_nSubkeys(kIdeaSubkeys), m_nWorkLength(0) {
    std::memset(m_aKeySchedule, 0, sizeof(m_aKeySchedule));
    std::memset(m_aWork, 0, sizeof(m_aWork));
    std::memset(m_abyKey, 0, sizeof(m_abyKey));
    if (pKey != nullptr) std::memcpy(m_abyKey, pKey, kIdeaKeyBytes);
}

void TIDEA::ExpandKey() {
    // Each group of eight subkeys is the 128-bit key, rotated left by 25
    // bits once more, read as 16-bit words.
    uint64_t hi = crypto::LoadBe64(m_abyKey), lo = crypto::LoadBe64(m_abyKey + 8);
    for (int i = 0; i < kIdeaSubkeys; ++i) {
        int j = i & 7;
        if (i > 0 && j == 0) {
            uint64_t nHi = (hi << 25) | (lo >> 39);
            uint64_t nLo = (lo << 25) | (hi >> 39);
            hi = nHi;
            lo = nLo;
        }
        uint64_t w = j < 4 ? hi >> (48 - 16 * j) : lo >> (48 - 16 * (j - 4));
        m_aKeySchedule[i] = static_cast<DWORD>(w & 0xFFFF);
    }
    std::memcpy(m_aWork, m_aKeySchedule, sizeof(m_aWork));
    m_nWorkLength = m_nSubkeys;
}

void TIDEA::InvertKey() {
    const DWORD* ek = m_aKeySchedule;
    DWORD dk[kIdeaSubkeys];
    dk[0] = IdeaMulInverse(ek[48]);
    dk[1] = IdeaNeg(ek[49]);
    dk[2] = IdeaNeg(ek[50]);
    dk[3] = IdeaMulInverse(ek[51]);
    dk[4] = ek[46];
    dk[5] = ek[47];
    for (int r = 2; r <= 8; ++r) {
        int b = 6 * (9 - r), d = 6 * (r - 1);
        // The two additive subkeys are exchanged in the middle rounds.
        dk[d] = IdeaMulInverse(ek[b]);
        dk[d + 1] = IdeaNeg(ek[b + 2]);
        dk[d + 2] = IdeaNeg(ek[b + 1]);
        dk[d + 3] = IdeaMulInverse(ek[b + 3]);
        dk[d + 4] = ek[6 * (8 - r) + 4];
        dk[d + 5] = ek[6 * (8 - r) + 5];
    }
    dk[48] = IdeaMulInverse(ek[0]);
    dk[49] = IdeaNeg(ek[1]);
    dk[50] = IdeaNeg(ek[2]);
    dk[51] = IdeaMulInverse(ek[3]);
    std::memcpy(m_aWork, dk, sizeof(m_aWork));
    crypto::WipeBytes(dk, sizeof(dk));
}

void TIDEA::PrepareEncrypt() {
    ExpandKey();
}

void TIDEA::PrepareDecrypt() {
    ExpandKey();
    InvertKey();
}

void TIDEA::CipherBlock(const BYTE* pIn, BYTE* pOut) const {
    DWORD x1 = crypto::LoadLe16(pIn), x2 = crypto::LoadLe16(pIn + 2);
    DWORD x3 = crypto::LoadLe16(pIn + 4), x4 = crypto::LoadLe16(pIn + 6);
    const DWORD* k = m_aWork;
    for (int r = 0; r < 8; ++r, k += 6) {
        x1 = IdeaMul(x1, k[0]);
        x2 = (x2 + k[1]) & 0xFFFF;
        x3 = (x3 + k[2]) & 0xFFFF;
        x4 = IdeaMul(x4, k[3]);
        DWORD t1 = IdeaMul(x1 ^ x3, k[4]);
        DWORD t2 = IdeaMul((t1 + (x2 ^ x4)) & 0xFFFF, k[5]);
        t1 = (t1 + t2) & 0xFFFF;
        x1 ^= t2;
        x4 ^= t1;
        DWORD t = x2 ^ t1;
        x2 = x3 ^ t2;
        x3 = t;
    }
    crypto::StoreLe16(pOut, static_cast<uint16_t>(IdeaMul(x1, k[0])));
    crypto::StoreLe16(pOut + 2, static_cast<uint16_t>((x3 + k[1]) & 0xFFFF));
    crypto::StoreLe16(pOut + 4, static_cast<uint16_t>((x2 + k[2]) & 0xFFFF));
    crypto::StoreLe16(pOut + 6, static_cast<uint16_t>(IdeaMul(x4, k[3])));
}

namespace {

void CipherIdeaBlocks(void* pCipher, const BYTE* pSrc, BYTE* pDst, size_t nBlocks) {
    const TIDEA* pIdea = static_cast<const TIDEA*>(pCipher);
    for (size_t i = 0; i < nBlocks; ++i, pSrc += kIdeaBlock, pDst += kIdeaBlock) {
        pIdea->CipherBlock(pSrc, pDst);
    }
}

}  // namespace

int TIDEA::EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    PrepareEncrypt();
    return FramedEncryptBuffer(this, CipherIdeaBlocks, kIdeaBlock, pData, nLength, pOut, nCapacity);
}

int TIDEA::DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    PrepareDecrypt();
    return FramedDecryptBuffer(this, CipherIdeaBlocks, kIdeaBlock, pData, nLength, pOut, nCapacity);
}

TIDEA::~TIDEA() {
    crypto::WipeBytes(m_aKeySchedule, sizeof(m_aKeySchedule));
    crypto::WipeBytes(m_aWork, sizeof(m_aWork));
    crypto::WipeBytes(m_abyKey, sizeof(m_abyKey));
}
