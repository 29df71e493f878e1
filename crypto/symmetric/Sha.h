// SHA-1 in two forms.
//
// TSHA accumulates over Update calls on the iterated-hash base, with this
// system's byte order: message words and digest words least significant byte
// first (FIPS 180-4 has most significant first), and the length words placed
// as numbers, high word first.
//
// TSHA1 is standard SHA-1 (FIPS 180-4) of each Update buffer on its own: every
// Update replaces the digest that Final copies out.
#pragma once

#include "crypto/symmetric/IteratedHash.h"

constexpr int kShaDigestSize = 20;

// The SHA-1 compression of nBlocks 64-byte blocks, message words taken most
// significant byte first (bBigEndianWords) or least significant first.
// Uses the processor's SHA instructions where it has them.
void Sha1Blocks(DWORD* pState, const BYTE* pData, size_t nBlocks, bool bBigEndianWords);
// The same in portable code.
void Sha1BlocksPortable(DWORD* pState, const BYTE* pData, size_t nBlocks, bool bBigEndianWords);

// Standard SHA-1 of a buffer into pDigest. Does nothing and returns NULL when
// pData is NULL, nDigestSize is under 20 or nLength + 8 is negative; otherwise
// returns pDigest.
BYTE* Sha1OneShot(const BYTE* pData, int nLength, BYTE* pDigest, int nDigestSize);

class TSHA : public TIteratedHash<unsigned int> {
public:
    TSHA();

    void Final(BYTE* pDigest) override;
    int DigestSize() override { return kShaDigestSize; }
    void Init() override;
    void HashBlock(const BYTE* pBlock) override;
};

class TSHA1 : public THashModule {
public:
    TSHA1();

    // Digests exactly this buffer (20 zero bytes when Sha1OneShot refuses it).
    void Update(const BYTE* pData, UINT nLength) override;
    // Copies the last digest out (20 zero bytes before any Update).
    void Final(BYTE* pDigest) override;
    int DigestSize() override { return kShaDigestSize; }

private:
    BYTE m_abyDigest[kShaDigestSize];
};
