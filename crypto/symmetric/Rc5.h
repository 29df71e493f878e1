// RC5-32 with a given number of rounds. The key's words are filled least
// significant byte first, as published; a block's two 32-bit words are read
// and written most significant byte first (the published order reversed).
#pragma once

#include "crypto/symmetric/AlgoBase.h"

constexpr int kRc5Block = 8;
constexpr int kRc5MaxRounds = 255;

// The RC5/RC6 key schedule: fills S[0 .. nTable-1] from the key (any length;
// an empty key counts as one zero word).
void Rc5ExpandKey(const BYTE* pKey, int nLength, DWORD* pS, int nTable);

class TRC5 : public TBlockTransformation {
public:
    // Rounds outside 1-255 are taken as 12.
    TRC5(const BYTE* pKey, int nLength, int nRounds);
    ~TRC5() override;  // wipes the key table

    void EncryptBlock(const BYTE* pSrc, BYTE* pDst) override;
    void DecryptBlock(const BYTE* pSrc, BYTE* pDst) override;
    int BlockSize() override { return kRc5Block; }

    // The common buffer framing (BufferFraming.h).
    int EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);
    int DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);

private:
    int m_nRounds;
    int m_nTable;  // 2 * rounds + 2
    DWORD m_aS[2 * kRc5MaxRounds + 2];
};
