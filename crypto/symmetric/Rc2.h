// RC2 (RFC 2268): key expansion with a given number of effective key bits,
// 16 mixing rounds with mashing after the 5th and the 11th. A block's four
// 16-bit words are least significant byte first, as in the RFC.
#pragma once

#include "crypto/symmetric/AlgoBase.h"

constexpr int kRc2Block = 8;
constexpr int kRc2MaxKey = 128;
constexpr int kRc2Words = 64;

class TRC2 : public TBlockTransformation {
public:
    // Takes 1 to 128 key bytes (longer keys are cut; an empty key counts as
    // one zero byte) and 1 to 1024 effective bits (out of range gives 1024).
    TRC2(const BYTE* pKey, int nLength, int nEffectiveBits);
    ~TRC2() override;  // wipes the expanded key

    void EncryptBlock(const BYTE* pSrc, BYTE* pDst) override;
    void DecryptBlock(const BYTE* pSrc, BYTE* pDst) override;
    int BlockSize() override { return kRc2Block; }

    // The common buffer framing (BufferFraming.h).
    int EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);
    int DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);

private:
    int m_nWords;
    WORD m_aK[kRc2Words];
};
