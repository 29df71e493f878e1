/*
 * Builds the key table shared by RC5 and RC6 and runs RC5 on 8-byte blocks. The constructor fixes
 * the number of rounds, from which the table size follows, and calls Rc5ExpandKey; the block
 * methods then only read m_aS, encryption from the front and decryption from the back.
 */
#include "crypto/symmetric/Rc5.h"

#include <algorithm>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/Verify.h"
#include "crypto/symmetric/BufferFraming.h"
#include "crypto/symmetric/ByteOrder.h"

namespace {

constexpr DWORD kP32 = 0xB7E15163u;
constexpr DWORD kQ32 = 0x9E3779B9u;
constexpr int kRc5DefaultRounds = 12;
constexpr int kRc5LocalKeyWords = 256;  // keys up to 1024 bytes need no heap

}  // namespace

void Rc5ExpandKey(const BYTE* pKey, int nLength, DWORD* pS, int nTable) {
    if (pKey == nullptr || nLength < 0) nLength = 0;
    // Rounds up to whole words: a 5-byte key takes 2 words, an empty one still takes 1, which
    // keeps the modulo by c below valid.
    int c = std::max(1, (nLength + 3) / 4);
    DWORD aLocal[kRc5LocalKeyWords] = {0};
    DWORD* L = aLocal;
    if (c > kRc5LocalKeyWords) {
        L = static_cast<DWORD*>(
            clibMalloc(static_cast<size_t>(c) * sizeof(DWORD), __FILE__, __LINE__));
        CLIB_VERIFY(L != NULL);
        if (L == nullptr) {
            // Keep going with the key's first bytes rather than no key at all.
            L = aLocal;
            c = kRc5LocalKeyWords;
            // Cut to the local table's 1024 bytes so that the fill loop stays inside it.
            nLength = 4 * c;
        } else {
            std::memset(L, 0, static_cast<size_t>(c) * sizeof(DWORD));
        }
    }
    // Running backwards puts the first byte lowest: 01 02 03 04 becomes 0x04030201. The words must
    // start as zero because a partial last word shifts into them.
    for (int i = nLength - 1; i >= 0; --i)
        L[i / 4] = (L[i / 4] << 8) | pKey[i];
    pS[0] = kP32;
    for (int i = 1; i < nTable; ++i)
        pS[i] = pS[i - 1] + kQ32;
    DWORD a = 0, b = 0;
    int i = 0, j = 0;
    // Goes three times round the longer table while the shorter one repeats. With 12 rounds and a
    // 16-byte key, nTable is 26 and c is 4, giving 78 steps.
    for (int k = 0; k < 3 * std::max(nTable, c); ++k) {
        a = pS[i] = crypto::Rotl32(pS[i] + a + b, 3);
        b = L[j] = crypto::Rotl32(L[j] + a + b, a + b);
        i = (i + 1) % nTable;
        j = (j + 1) % c;
    }
    crypto::WipeBytes(L, static_cast<size_t>(c) * sizeof(DWORD));
    if (L != aLocal) clibFree(L, __FILE__, __LINE__);
}

// m_nTable is computed from m_nRounds, so m_nRounds must stay declared before it in the class.
TRC5::TRC5(const BYTE* pKey, int nLength, int nRounds)
    : m_nRounds(nRounds >= 1 && nRounds <= kRc5MaxRounds ? nRounds : kRc5DefaultRounds),
      m_nTable(2 * m_nRounds + 2),
      m_aS() {
    Rc5ExpandKey(pKey, nLength, m_aS, m_nTable);
}

void TRC5::EncryptBlock(const BYTE* pSrc, BYTE* pDst) {
    const DWORD* s = m_aS;
    DWORD a = crypto::LoadBe32(pSrc) + s[0];
    DWORD b = crypto::LoadBe32(pSrc + 4) + s[1];
    for (int i = 1; i <= m_nRounds; ++i) {
        a = crypto::Rotl32(a ^ b, b) + s[2 * i];
        b = crypto::Rotl32(b ^ a, a) + s[2 * i + 1];
    }
    crypto::StoreBe32(pDst, a);
    crypto::StoreBe32(pDst + 4, b);
}

void TRC5::DecryptBlock(const BYTE* pSrc, BYTE* pDst) {
    const DWORD* s = m_aS;
    DWORD a = crypto::LoadBe32(pSrc);
    DWORD b = crypto::LoadBe32(pSrc + 4);
    for (int i = m_nRounds; i >= 1; --i) {
        // b goes first because its rotation used the round's final a, still at hand here; the
        // recovered b then gives the rotation for a.
        b = crypto::Rotr32(b - s[2 * i + 1], a) ^ a;
        a = crypto::Rotr32(a - s[2 * i], b) ^ b;
    }
    crypto::StoreBe32(pDst, a - s[0]);
    crypto::StoreBe32(pDst + 4, b - s[1]);
}

int TRC5::EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    return FramedEncryptBuffer(this, CipherEachBlock<TRC5, kRc5Block, true>, kRc5Block, pData,
                               nLength, pOut, nCapacity);
}

int TRC5::DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    return FramedDecryptBuffer(this, CipherEachBlock<TRC5, kRc5Block, false>, kRc5Block, pData,
                               nLength, pOut, nCapacity);
}

TRC5::~TRC5() {
    crypto::WipeBytes(m_aS, sizeof(m_aS));
}
