/*
 * Runs RC6 on 16-byte blocks with a table filled by the RC5 key schedule. Encryption adds two key
 * words, runs the rounds and adds two more; decryption takes the same steps backwards, so any
 * change to one must be mirrored in the other.
 */
#include "crypto/symmetric/Rc6.h"

#include "crypto/symmetric/BufferFraming.h"
#include "crypto/symmetric/ByteOrder.h"
#include "crypto/symmetric/Rc5.h"

namespace {

constexpr int kRc6DefaultRounds = 20;

// The product wraps modulo 2^32 before the rotation: x = 1 gives 3, then 96.
inline DWORD Rc6Mix(DWORD x) {
    return crypto::Rotl32(x * (2 * x + 1), 5);
}

}  // namespace

TRC6::TRC6(const BYTE* pKey, int nLength, int nRounds)
    : m_nRounds(nRounds >= 1 && nRounds <= kRc5MaxRounds ? nRounds : kRc6DefaultRounds),
      m_nTable(2 * m_nRounds + 4),
      m_aS() {
    // With 20 rounds the table has 44 words: 0 and 1 go in before the rounds, 2 to 41 serve the
    // rounds, 42 and 43 come after them.
    Rc5ExpandKey(pKey, nLength, m_aS, m_nTable);
}

void TRC6::EncryptBlock(const BYTE* pSrc, BYTE* pDst) {
    const DWORD* s = m_aS;
    DWORD a = crypto::LoadBe32(pSrc), b = crypto::LoadBe32(pSrc + 4);
    DWORD c = crypto::LoadBe32(pSrc + 8), d = crypto::LoadBe32(pSrc + 12);
    b += s[0];
    d += s[1];
    for (int i = 1; i <= m_nRounds; ++i) {
        // b and d pass through the round unchanged, which lets decryption compute the same t and u
        // again.
        DWORD t = Rc6Mix(b), u = Rc6Mix(d);
        a = crypto::Rotl32(a ^ t, u) + s[2 * i];
        c = crypto::Rotl32(c ^ u, t) + s[2 * i + 1];
        // Moves the words one place round, so the pair just changed drives the next round.
        DWORD x = a;
        a = b;
        b = c;
        c = d;
        d = x;
    }
    a += s[2 * m_nRounds + 2];
    c += s[2 * m_nRounds + 3];
    crypto::StoreBe32(pDst, a);
    crypto::StoreBe32(pDst + 4, b);
    crypto::StoreBe32(pDst + 8, c);
    crypto::StoreBe32(pDst + 12, d);
}

void TRC6::DecryptBlock(const BYTE* pSrc, BYTE* pDst) {
    const DWORD* s = m_aS;
    DWORD a = crypto::LoadBe32(pSrc), b = crypto::LoadBe32(pSrc + 4);
    DWORD c = crypto::LoadBe32(pSrc + 8), d = crypto::LoadBe32(pSrc + 12);
    c -= s[2 * m_nRounds + 3];
    a -= s[2 * m_nRounds + 2];
    for (int i = m_nRounds; i >= 1; --i) {
        // The move is undone first; b and d are then back in the places from which t and u were
        // computed.
        DWORD x = d;
        d = c;
        c = b;
        b = a;
        a = x;
        DWORD u = Rc6Mix(d), t = Rc6Mix(b);
        c = crypto::Rotr32(c - s[2 * i + 1], t) ^ u;
        a = crypto::Rotr32(a - s[2 * i], u) ^ t;
    }
    d -= s[1];
    b -= s[0];
    crypto::StoreBe32(pDst, a);
    crypto::StoreBe32(pDst + 4, b);
    crypto::StoreBe32(pDst + 8, c);
    crypto::StoreBe32(pDst + 12, d);
}

int TRC6::EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    return FramedEncryptBuffer(this, CipherEachBlock<TRC6, kRc6Block, true>, kRc6Block, pData,
                               nLength, pOut, nCapacity);
}

int TRC6::DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    return FramedDecryptBuffer(this, CipherEachBlock<TRC6, kRc6Block, false>, kRc6Block, pData,
                               nLength, pOut, nCapacity);
}

TRC6::~TRC6() {
    crypto::WipeBytes(m_aS, sizeof(m_aS));
}
