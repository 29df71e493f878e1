// The framing every block cipher class uses for whole buffers: blocks in ECB,
// the last block completed with zero bytes, then the plain length as 4 bytes,
// least significant first.
//
//   EncryptBuffer(n bytes) -> ceil(n / B) * B enciphered bytes + 4-byte length
//
// Results: the output length; 0 for empty input; -1 for a capacity that is too
// small, a trailer that does not match the data, or bad arguments.
#pragma once

#include <cstddef>

#include "base/sys/Types.h"

// Enciphers (or deciphers) nBlocks whole blocks from pSrc to pDst, which may be
// the same address. pCipher is the cipher object the function belongs to.
typedef void (*PFNCIPHERBLOCKS)(void* pCipher, const BYTE* pSrc, BYTE* pDst, size_t nBlocks);

int FramedEncryptBuffer(void* pCipher, PFNCIPHERBLOCKS pfnEncrypt, int nBlockSize,
                        const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);

// The output receives the deciphered blocks including their padding, but
// never more than nCapacity bytes (the last block then goes through a scratch
// block); the capacity is checked against the plain length.
int FramedDecryptBuffer(void* pCipher, PFNCIPHERBLOCKS pfnDecrypt, int nBlockSize,
                        const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);

// The largest block of any cipher class, for scratch blocks.
constexpr int kMaxCipherBlock = 24;

// A block function for the framing from a cipher class's own one-block
// operations, called without virtual dispatch.
template <class C, int kBlock, bool bEncrypt>
void CipherEachBlock(void* pCipher, const BYTE* pSrc, BYTE* pDst, size_t nBlocks) {
    C* p = static_cast<C*>(pCipher);
    for (size_t i = 0; i < nBlocks; ++i, pSrc += kBlock, pDst += kBlock) {
        if constexpr (bEncrypt) {
            p->C::EncryptBlock(pSrc, pDst);
        } else {
            p->C::DecryptBlock(pSrc, pDst);
        }
    }
}
