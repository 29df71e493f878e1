// RC6-32 with a given number of rounds and the RC5 key schedule. A block's
// four 32-bit words are read and written most significant byte first (the
// published order reversed); the key's words keep the published order.
#pragma once

#include "crypto/symmetric/AlgoBase.h"
#include "crypto/symmetric/Rc5.h"

constexpr int kRc6Block = 16;

class TRC6 : public TBlockTransformation {
public:
    // Rounds outside 1-255 are taken as 20.
    TRC6(const BYTE* pKey, int nLength, int nRounds);
    ~TRC6() override;  // wipes the key table

    void EncryptBlock(const BYTE* pSrc, BYTE* pDst) override;
    void DecryptBlock(const BYTE* pSrc, BYTE* pDst) override;
    int BlockSize() override { return kRc6Block; }

    // The common buffer framing (BufferFraming.h).
    int EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);
    int DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);

private:
    int m_nRounds;
    int m_nTable;  // 2 * rounds + 4
    DWORD m_aS[2 * kRc5MaxRounds + 4];
};
