// MD2 (RFC 1319), accumulating over several Update calls.
#pragma once

#include "crypto/symmetric/AlgoBase.h"

constexpr int kMd2DigestSize = 16;

class TMD2 : public THashModule {
public:
    TMD2();

    void Update(const BYTE* pData, UINT nLength) override;
    void Final(BYTE* pDigest) override;
    int DigestSize() override { return kMd2DigestSize; }

private:
    void ProcessBlock();

    int m_nBufferLength;   // 64
    BYTE m_abyBuffer[64];  // 0-47 the state X (16-31 the block being filled), 48-63 the checksum
    int m_nCount;          // bytes buffered in the current 16-byte block
};
