// SM3 (GB/T 32905). The functions are also used directly by the SM2 layer and
// the protected-string codec; TSM3 digests each Update buffer on its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/symmetric/AlgoBase.h"

constexpr int kSm3DigestSize = 32;

struct Sm3Context {
    BYTE buffer[64];
    size_t nBuffered;  // bytes in buffer
    uint64_t nBytes;   // message length so far
    DWORD state[8];
};

void Sm3Init(Sm3Context* pContext);
// Feeds the data; returns nLength.
size_t Sm3Update(Sm3Context* pContext, const BYTE* pData, size_t nLength);
// Pads and gives the digest as eight words.
void Sm3FinalWords(Sm3Context* pContext, DWORD* pWords);
// Pads and gives the digest as 32 bytes, each word most significant byte first.
void Sm3Final(Sm3Context* pContext, BYTE* pDigest);
// The digest of a buffer as eight words; returns 1.
int Sm3Digest(const BYTE* pData, size_t nLength, DWORD* pWords);
// The compression of nBlocks 64-byte blocks.
void Sm3Compress(DWORD* pState, const BYTE* pData, size_t nBlocks);
// Writes the eight words as "%08x " each (72 characters and a zero) into the
// buffer, cut to its size: a debugging aid.
void Sm3PrintDigest(const DWORD* pWords, char* pszBuffer, int nSize);
// Digests the standard's two examples ("abc" and "abcd" sixteen times); true
// when both give the published digests. Nothing in the system calls it.
bool Sm3SelfTest();

class TSM3 : public THashModule {
public:
    TSM3();

    void Update(const BYTE* pData, UINT nLength) override;
    void Final(BYTE* pDigest) override;
    int DigestSize() override { return kSm3DigestSize; }

private:
    Sm3Context m_Context;
};
