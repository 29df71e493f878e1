/*
 * Expands a key into 64 words and runs RC2 on 8-byte blocks with them. The constructor does all
 * key work, so the block methods just read m_aK: EncryptBlock walks it upwards, DecryptBlock walks
 * it downwards and undoes each step in reverse. The buffer methods hand these block operations to
 * the shared framing.
 */
#include "crypto/symmetric/Rc2.h"

#include <cstring>

#include "crypto/symmetric/BufferFraming.h"
#include "crypto/symmetric/ByteOrder.h"

namespace {

// PITABLE of RFC 2268: a permutation of 0-255 from the digits of pi.
constexpr BYTE kPiTable[256] = {
    0xD9, 0x78, 0xF9, 0xC4, 0x19, 0xDD, 0xB5, 0xED, 0x28, 0xE9, 0xFD, 0x79, 0x4A, 0xA0, 0xD8, 0x9D,
    0xC6, 0x7E, 0x37, 0x83, 0x2B, 0x76, 0x53, 0x8E, 0x62, 0x4C, 0x64, 0x88, 0x44, 0x8B, 0xFB, 0xA2,
    0x17, 0x9A, 0x59, 0xF5, 0x87, 0xB3, 0x4F, 0x13, 0x61, 0x45, 0x6D, 0x8D, 0x09, 0x81, 0x7D, 0x32,
    0xBD, 0x8F, 0x40, 0xEB, 0x86, 0xB7, 0x7B, 0x0B, 0xF0, 0x95, 0x21, 0x22, 0x5C, 0x6B, 0x4E, 0x82,
    0x54, 0xD6, 0x65, 0x93, 0xCE, 0x60, 0xB2, 0x1C, 0x73, 0x56, 0xC0, 0x14, 0xA7, 0x8C, 0xF1, 0xDC,
    0x12, 0x75, 0xCA, 0x1F, 0x3B, 0xBE, 0xE4, 0xD1, 0x42, 0x3D, 0xD4, 0x30, 0xA3, 0x3C, 0xB6, 0x26,
    0x6F, 0xBF, 0x0E, 0xDA, 0x46, 0x69, 0x07, 0x57, 0x27, 0xF2, 0x1D, 0x9B, 0xBC, 0x94, 0x43, 0x03,
    0xF8, 0x11, 0xC7, 0xF6, 0x90, 0xEF, 0x3E, 0xE7, 0x06, 0xC3, 0xD5, 0x2F, 0xC8, 0x66, 0x1E, 0xD7,
    0x08, 0xE8, 0xEA, 0xDE, 0x80, 0x52, 0xEE, 0xF7, 0x84, 0xAA, 0x72, 0xAC, 0x35, 0x4D, 0x6A, 0x2A,
    0x96, 0x1A, 0xD2, 0x71, 0x5A, 0x15, 0x49, 0x74, 0x4B, 0x9F, 0xD0, 0x5E, 0x04, 0x18, 0xA4, 0xEC,
    0xC2, 0xE0, 0x41, 0x6E, 0x0F, 0x51, 0xCB, 0xCC, 0x24, 0x91, 0xAF, 0x50, 0xA1, 0xF4, 0x70, 0x39,
    0x99, 0x7C, 0x3A, 0x85, 0x23, 0xB8, 0xB4, 0x7A, 0xFC, 0x02, 0x36, 0x5B, 0x25, 0x55, 0x97, 0x31,
    0x2D, 0x5D, 0xFA, 0x98, 0xE3, 0x8A, 0x92, 0xAE, 0x05, 0xDF, 0x29, 0x10, 0x67, 0x6C, 0xBA, 0xC9,
    0xD3, 0x00, 0xE6, 0xCF, 0xE1, 0x9E, 0xA8, 0x2C, 0x63, 0x16, 0x01, 0x3F, 0x58, 0xE2, 0x89, 0xA9,
    0x0D, 0x38, 0x34, 0x1B, 0xAB, 0x33, 0xFF, 0xB0, 0xBB, 0x48, 0x0C, 0x5F, 0xB9, 0xB1, 0xCD, 0x2E,
    0xC5, 0xF3, 0xDB, 0x47, 0xE5, 0xA5, 0x9C, 0x77, 0x0A, 0xA6, 0x20, 0x68, 0xFE, 0x7F, 0xC1, 0xAD,
};

// The shift works on x widened to int, and the cast drops what went above bit 15: 0x8001 rotated
// by 1 gives 0x0003.
inline WORD Rol16(WORD x, int n) {
    return static_cast<WORD>((x << n) | (x >> (16 - n)));
}
inline WORD Ror16(WORD x, int n) {
    return static_cast<WORD>((x >> n) | (x << (16 - n)));
}

}  // namespace

TRC2::TRC2(const BYTE* pKey, int nLength, int nEffectiveBits) : m_nWords(kRc2Words) {
    BYTE L[kRc2MaxKey] = {0};
    int t = nLength;
    if (pKey == nullptr || t < 1) {
        t = 1;  // an empty key expands as one zero byte
    } else {
        if (t > kRc2MaxKey) t = kRc2MaxKey;
        std::memcpy(L, pKey, static_cast<size_t>(t));
    }
    int nBits =
        (nEffectiveBits < 1 || nEffectiveBits > 8 * kRc2MaxKey) ? 8 * kRc2MaxKey : nEffectiveBits;
    // Stretches the key to 128 bytes, each new byte taken from the one before it and the one t
    // places back. A 128-byte key skips the loop.
    for (int i = t; i < kRc2MaxKey; ++i)
        L[i] = kPiTable[(L[i - 1] + L[i - t]) & 0xFF];
    // t8 is the number of bytes that hold nBits, and tm keeps the used bits of the first of them.
    // For 63 bits t8 is 8 and tm is 0x7F; for 40 bits t8 is 5 and tm is 0xFF.
    int t8 = (nBits + 7) / 8;
    BYTE tm = static_cast<BYTE>(0xFF >> (8 * t8 - nBits));
    L[kRc2MaxKey - t8] = kPiTable[L[kRc2MaxKey - t8] & tm];
    // Rebuilds the lower bytes, going down, from the last t8 bytes alone, which limits the whole
    // table to nBits bits of key. With 1024 bits t8 is 128 and nothing is left to rebuild.
    for (int i = kRc2MaxKey - 1 - t8; i >= 0; --i)
        L[i] = kPiTable[L[i + 1] ^ L[i + t8]];
    for (int i = 0; i < m_nWords; ++i)
        m_aK[i] = crypto::LoadLe16(L + 2 * i);
    crypto::WipeBytes(L, sizeof(L));
}

void TRC2::EncryptBlock(const BYTE* pSrc, BYTE* pDst) {
    WORD r[4];
    // The whole block is read into r before pDst is written, so source and destination may be the
    // same block.
    for (int i = 0; i < 4; ++i)
        r[i] = crypto::LoadLe16(pSrc + 2 * i);
    const WORD* k = m_aK;
    for (int nRound = 0; nRound < 16; ++nRound) {
        // The two AND terms pick bits: r[2] where r[3] has a 1, r[1] where it has a 0. The cast
        // keeps the sum modulo 2^16 before the rotation. Each later line uses the words already
        // changed in this round, so the four lines cannot be reordered.
        r[0] = Rol16(static_cast<WORD>(r[0] + *k++ + (r[3] & r[2]) + (~r[3] & r[1])), 1);
        r[1] = Rol16(static_cast<WORD>(r[1] + *k++ + (r[0] & r[3]) + (~r[0] & r[2])), 2);
        r[2] = Rol16(static_cast<WORD>(r[2] + *k++ + (r[1] & r[0]) + (~r[1] & r[3])), 3);
        r[3] = Rol16(static_cast<WORD>(r[3] + *k++ + (r[2] & r[1]) + (~r[2] & r[0])), 5);
        // Rounds count from 0, so this runs after the fifth and eleventh. The low six bits of a
        // neighbouring word select one of the 64 key words.
        if (nRound == 4 || nRound == 10) {
            r[0] = static_cast<WORD>(r[0] + m_aK[r[3] & 63]);
            r[1] = static_cast<WORD>(r[1] + m_aK[r[0] & 63]);
            r[2] = static_cast<WORD>(r[2] + m_aK[r[1] & 63]);
            r[3] = static_cast<WORD>(r[3] + m_aK[r[2] & 63]);
        }
    }
    for (int i = 0; i < 4; ++i)
        crypto::StoreLe16(pDst + 2 * i, r[i]);
}

void TRC2::DecryptBlock(const BYTE* pSrc, BYTE* pDst) {
    WORD r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = crypto::LoadLe16(pSrc + 2 * i);
    // Sixteen rounds of four words use up the table exactly, so decryption starts at its last word
    // and steps back.
    const WORD* k = m_aK + kRc2Words - 1;
    for (int nRound = 15; nRound >= 0; --nRound) {
        // r[3] was the last word changed in the round, so it is undone first, while r[0] to r[2]
        // still have the values that went into it.
        r[3] = static_cast<WORD>(Ror16(r[3], 5) - *k-- - (r[2] & r[1]) - (~r[2] & r[0]));
        r[2] = static_cast<WORD>(Ror16(r[2], 3) - *k-- - (r[1] & r[0]) - (~r[1] & r[3]));
        r[1] = static_cast<WORD>(Ror16(r[1], 2) - *k-- - (r[0] & r[3]) - (~r[0] & r[2]));
        r[0] = static_cast<WORD>(Ror16(r[0], 1) - *k-- - (r[3] & r[2]) - (~r[3] & r[1]));
        // Undoing round 5 or 11 brings the state back to just after the extra step that followed
        // round 4 or 10, so that step is removed here, last word first.
        if (nRound == 5 || nRound == 11) {
            r[3] = static_cast<WORD>(r[3] - m_aK[r[2] & 63]);
            r[2] = static_cast<WORD>(r[2] - m_aK[r[1] & 63]);
            r[1] = static_cast<WORD>(r[1] - m_aK[r[0] & 63]);
            r[0] = static_cast<WORD>(r[0] - m_aK[r[3] & 63]);
        }
    }
    for (int i = 0; i < 4; ++i)
        crypto::StoreLe16(pDst + 2 * i, r[i]);
}

int TRC2::EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    return FramedEncryptBuffer(this, CipherEachBlock<TRC2, kRc2Block, true>, kRc2Block, pData,
                               nLength, pOut, nCapacity);
}

int TRC2::DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    return FramedDecryptBuffer(this, CipherEachBlock<TRC2, kRc2Block, false>, kRc2Block, pData,
                               nLength, pOut, nCapacity);
}

TRC2::~TRC2() {
    crypto::WipeBytes(m_aK, sizeof(m_aK));
}
