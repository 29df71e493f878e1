// Blowfish (16 rounds, published initial tables, key schedule by repeated
// enciphering) with this system's block byte order: the two 32-bit halves of
// a block are read and written least significant byte first. Blocks are
// enciphered independently (ECB).
#pragma once

#include "base/sys/Types.h"
#include "crypto/symmetric/AlgoBase.h"

constexpr int kBlowfishRounds = 16;
constexpr int kBlowfishBlock = 8;

class CBlowfish {
public:
    // Initial tables; no key yet, so Encrypt and Decrypt refuse to work.
    CBlowfish();
    // Initial tables keyed with nKeyLength bytes, taken cyclically.
    CBlowfish(const void* pKey, int nKeyLength);
    // The initial tables with no key schedule run, usable as they are: the
    // keyless state that the user formula file is enciphered with.
    static CBlowfish Keyless();
    // Wipes the keyed tables.
    ~CBlowfish();

    // Mixes a key in; a keyed context starts again from the initial tables.
    // Only the first 72 bytes count. An empty key runs the schedule without
    // mixing in any key bytes.
    void SetKey(const void* pKey, int nKeyLength);
    bool IsKeySet() const { return m_bKeySet; }

    // Enciphers (deciphers) every 8-byte block in place. False, with the
    // buffer unchanged, without a key (unless keyless) or when nLength is not
    // a multiple of 8.
    bool Encrypt(void* pBuffer, int nLength) const;
    bool Decrypt(void* pBuffer, int nLength) const;

    // One block, the halves as numbers (inline, below).
    void EncipherBlock(DWORD* pLeft, DWORD* pRight) const;
    void DecipherBlock(DWORD* pLeft, DWORD* pRight) const;

    // Enciphers the text with its terminating zero, zero-padded to whole
    // blocks, as upper-case hex. False (and an empty output) without a key or
    // when the output cannot hold the hex text and its zero.
    bool EncryptText(const char* pszText, char* pszOut, int nOutSize) const;
    // The inverse: the hex length must be a multiple of 16 and the deciphered
    // text (up to its first zero byte) shorter than nOutSize.
    bool DecryptText(const char* pszHex, char* pszOut, int nOutSize) const;

private:
    void CopyInitialTables();
    // Enciphers or deciphers whole blocks in place.
    template <bool bEncipher>
    void RunBlocks(BYTE* p, int nLength) const;
    DWORD F(DWORD x) const {
        return ((m_S[0][x >> 24] + m_S[1][(x >> 16) & 0xFF]) ^ m_S[2][(x >> 8) & 0xFF]) +
               m_S[3][x & 0xFF];
    }

    static const DWORD s_aInitP[kBlowfishRounds + 2];
    static const DWORD s_aInitS[4][256];

    bool m_bKeySet;
    bool m_bKeyless = false;  // the initial tables serve without a key
    DWORD m_P[kBlowfishRounds + 2];
    DWORD m_S[4][256];
};

// The rounds, inline: every buffer pass runs them once per block.
inline void CBlowfish::EncipherBlock(DWORD* pLeft, DWORD* pRight) const {
    DWORD l = *pLeft, r = *pRight;
#pragma GCC unroll 8
    for (int i = 0; i < kBlowfishRounds; i += 2) {
        l ^= m_P[i];
        r ^= F(l);
        r ^= m_P[i + 1];
        l ^= F(r);
    }
    *pLeft = r ^ m_P[kBlowfishRounds + 1];
    *pRight = l ^ m_P[kBlowfishRounds];
}

inline void CBlowfish::DecipherBlock(DWORD* pLeft, DWORD* pRight) const {
    DWORD l = *pLeft, r = *pRight;
#pragma GCC unroll 8
    for (int i = kBlowfishRounds + 1; i > 1; i -= 2) {
        l ^= m_P[i];
        r ^= F(l);
        r ^= m_P[i - 1];
        l ^= F(r);
    }
    *pLeft = r ^ m_P[0];
    *pRight = l ^ m_P[1];
}

// The text helpers on a fresh context keyed with the key text (without its
// terminating zero).
bool BlowfishEncryptText(const char* pszText, char* pszOut, int nOutSize, const char* pszKey);
bool BlowfishDecryptText(const char* pszHex, char* pszOut, int nOutSize, const char* pszKey);

// Blowfish as a block cipher class for the cipher factory.
class TBLOWFIS : public TBlockTransformation {
public:
    TBLOWFIS(const BYTE* pKey, int nKeyLength) : m_Blowfish(pKey, nKeyLength) {}

    void EncryptBlock(const BYTE* pSrc, BYTE* pDst) override;
    void DecryptBlock(const BYTE* pSrc, BYTE* pDst) override;
    int BlockSize() override { return kBlowfishBlock; }

    // The common buffer framing (BufferFraming.h).
    int EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);
    int DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);

private:
    CBlowfish m_Blowfish;
};
