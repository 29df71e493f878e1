// SHA-224/256 and SHA-384/512 (FIPS 180-4). The classes digest each Update
// buffer on its own: Update starts a new digest, Final pads and writes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/symmetric/AlgoBase.h"

struct Sha256Context {
    uint64_t nBytes;  // message length so far
    DWORD state[8];
    BYTE buffer[64];
};

struct Sha512Context {
    uint64_t nBytes[2];  // message length so far: low, high
    uint64_t state[8];
    BYTE buffer[128];
};

// The length of a SHA-256 digest.
inline constexpr size_t kSha256DigestSize = 32;

// The 64 round constants of SHA-224/256.
extern const DWORD kSha256RoundConstants[64];

// The initial values of SHA-224 (bIs224) or SHA-256.
void Sha256Init(Sha256Context* pContext, bool bIs224);
void Sha256Update(Sha256Context* pContext, const BYTE* pData, size_t nLength);
// Pads and writes 28 (bIs224) or 32 bytes.
void Sha256Final(Sha256Context* pContext, BYTE* pDigest, bool bIs224);
// The compression of nBlocks 64-byte blocks, on the processor's SHA
// instructions where it has them.
void Sha256Transform(DWORD* pState, const BYTE* pData, size_t nBlocks);
// The same in portable code.
void Sha256TransformPortable(DWORD* pState, const BYTE* pData, size_t nBlocks);

// The initial values of SHA-384 (bIs384) or SHA-512.
void Sha512Init(Sha512Context* pContext, bool bIs384);
void Sha512Update(Sha512Context* pContext, const BYTE* pData, size_t nLength);
// Pads and writes 48 (bIs384) or 64 bytes.
void Sha512Final(Sha512Context* pContext, BYTE* pDigest, bool bIs384);
void Sha512Transform(uint64_t* pState, const BYTE* pData, size_t nBlocks);

class TSHA2 : public THashModule {
public:
    // SHA-224 for bIs224, otherwise SHA-256.
    explicit TSHA2(bool bIs224);

    void Update(const BYTE* pData, UINT nLength) override;
    void Final(BYTE* pDigest) override;
    int DigestSize() override { return m_bIs224 ? 28 : 32; }

private:
    bool m_bIs224;
    Sha256Context m_Context;
};

class TSHA4 : public THashModule {
public:
    // SHA-384 for bIs384, otherwise SHA-512.
    explicit TSHA4(bool bIs384);

    void Update(const BYTE* pData, UINT nLength) override;
    void Final(BYTE* pDigest) override;
    int DigestSize() override { return m_bIs384 ? 48 : 64; }

private:
    bool m_bIs384;
    Sha512Context m_Context;
};
