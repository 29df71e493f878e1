// SM4 (GB/T 32907): 32 rounds on 32-bit words. This system reads and writes
// the four words of a block, and the four words of the key, least significant
// byte first (the standard's order reversed within each word).
#pragma once

#include <cstddef>

#include "crypto/symmetric/AlgoBase.h"

constexpr int kSm4Block = 16;
constexpr int kSm4Rounds = 32;
constexpr int kSm4KeyArea = 32;  // key bytes taken; the first 16 are the key

// Builds the enciphering round keys and the deciphering ones (the same keys
// in reverse order) from 16 key bytes.
void Sm4SetKey(const BYTE* pKey, DWORD* pEncryptKeys, DWORD* pDecryptKeys);
// Every whole 16-byte block of the data in place with the given round keys;
// a length under 16 does nothing. Returns the data, or NULL for NULL data.
BYTE* Sm4CryptBlocks(BYTE* pData, size_t nLength, const DWORD* pRoundKeys);
// The same, named for the deciphering round keys.
inline BYTE* Sm4DecryptBlocks(BYTE* pData, size_t nLength, const DWORD* pDecryptKeys) {
    return Sm4CryptBlocks(pData, nLength, pDecryptKeys);
}

// Runs the key schedule and one block of the standard's first example (in
// this system's byte order) both ways; true when both match. Nothing in the
// system calls it.
bool Sm4SelfTest();

class TSM4 : public TBlockTransformation {
public:
    // Up to 32 key bytes are copied into 32 zero bytes; the first 16 count.
    TSM4(const BYTE* pKey, int nLength);
    ~TSM4() override;  // wipes the round keys

    void EncryptBlock(const BYTE* pSrc, BYTE* pDst) override;
    void DecryptBlock(const BYTE* pSrc, BYTE* pDst) override;
    int BlockSize() override { return kSm4Block; }

    // The common buffer framing (BufferFraming.h).
    int EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);
    int DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);

private:
    DWORD m_aEncryptKeys[kSm4Rounds];
    DWORD m_aDecryptKeys[kSm4Rounds];
};
