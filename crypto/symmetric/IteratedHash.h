// The base of the block-iterated digests over 32-bit words: buffering of the
// message into blocks, the 64-bit bit count and the padding of the last block.
#pragma once

#include "crypto/symmetric/AlgoBase.h"

template <class T>
class TIteratedHash : public THashModule {
public:
    // Allocates the block buffer and the digest state; the concrete class's
    // constructor calls Init afterwards.
    TIteratedHash(UINT nBlockSize, UINT nDigestSize);
    ~TIteratedHash() override;

    void Update(const BYTE* pData, UINT nLength) override;

    // Resets the bit count and the digest state.
    virtual void Init() = 0;
    // Compresses one block of m_nBlockSize bytes into the digest state.
    virtual void HashBlock(const BYTE* pBlock) = 0;

protected:
    // Stores byPad at the current position of the last block and zero-fills up
    // to nLastBlockSize, compressing one extra block when the pad does not fit
    // before it. Returns the position the pad byte went to.
    UINT PadLastBlock(UINT nLastBlockSize, BYTE byPad);
    // False when the constructor could not allocate the buffers.
    bool IsReady() const { return m_pData != nullptr && m_pDigest != nullptr; }

    UINT m_nBlockSize;  // a power of two
    T m_nCountLo;       // bit count, low word
    T m_nCountHi;       // bit count, high word
    UINT m_nBlockWords;
    BYTE* m_pData;  // owned: one block
    UINT m_nDigestWords;
    T* m_pDigest;  // owned: the digest state
};

extern template class TIteratedHash<unsigned int>;
