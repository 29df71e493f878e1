/*
 * Turns a buffer into whole enciphered blocks plus a length trailer and back, leaving the cipher
 * itself to a block function that the caller passes with its object. Both directions check sizes
 * and buffers before they write anything, then run the whole blocks in one call straight into the
 * output. A partial last block takes a detour through a scratch block that is wiped afterwards.
 */
#include "crypto/symmetric/BufferFraming.h"

#include <cstring>

#include "crypto/symmetric/ByteOrder.h"

int FramedEncryptBuffer(void* pCipher, PFNCIPHERBLOCKS pfnEncrypt, int nBlockSize,
                        const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    if (nLength == 0) return 0;
    if (nLength < 0 || pData == nullptr || pOut == nullptr || nBlockSize <= 0 ||
        nBlockSize > kMaxCipherBlock)
        return -1;
    // Rounded up in 64 bits, because adding nBlockSize - 1 to a length near the int limit would
    // overflow. With 8-byte blocks, 13 bytes give 16, so 20 bytes of capacity are needed.
    int64_t nPadded = (static_cast<int64_t>(nLength) + nBlockSize - 1) / nBlockSize * nBlockSize;
    if (nCapacity < nPadded + 4) return -1;

    size_t nWhole = static_cast<size_t>(nLength / nBlockSize);
    if (nWhole > 0) pfnEncrypt(pCipher, pData, pOut, nWhole);
    size_t nDone = nWhole * nBlockSize;
    size_t nRest = static_cast<size_t>(nLength) - nDone;
    if (nRest > 0) {
        // The zero fill never touches the caller's input beyond its length.
        BYTE abyScratch[kMaxCipherBlock] = {0};
        std::memcpy(abyScratch, pData + nDone, nRest);
        pfnEncrypt(pCipher, abyScratch, abyScratch, 1);
        std::memcpy(pOut + nDone, abyScratch, static_cast<size_t>(nBlockSize));
        crypto::WipeBytes(abyScratch, sizeof(abyScratch));
    }
    crypto::StoreLe32(pOut + nPadded, static_cast<uint32_t>(nLength));
    return static_cast<int>(nPadded + 4);
}

int FramedDecryptBuffer(void* pCipher, PFNCIPHERBLOCKS pfnDecrypt, int nBlockSize,
                        const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    if (nLength == 0) return 0;
    if (nLength <= 3 || pData == nullptr || pOut == nullptr || nBlockSize <= 0 ||
        nBlockSize > kMaxCipherBlock)
        return -1;
    int nBody = nLength - 4;
    if (nBody % nBlockSize != 0) return -1;
    int32_t nPlain = static_cast<int32_t>(crypto::LoadLe32(pData + nBody));
    if (nPlain < 0) return -1;
    int64_t nPadded = (static_cast<int64_t>(nPlain) + nBlockSize - 1) / nBlockSize * nBlockSize;
    // For a 20-byte input with 8-byte blocks the body is 16, so only lengths 9 to 16 pass.
    if (nPadded != nBody || nCapacity < nPlain) return -1;

    // Whole blocks that fit the capacity go straight to the output; the
    // block the capacity cuts (only ever the last one) goes through scratch.
    int nFit = nCapacity < nBody ? nCapacity : nBody;
    // With a body of 16 and a capacity of 13, one block is deciphered in place and 5 bytes come
    // from scratch.
    size_t nWhole = static_cast<size_t>(nFit / nBlockSize);
    if (nWhole > 0) pfnDecrypt(pCipher, pData, pOut, nWhole);
    size_t nDone = nWhole * nBlockSize;
    if (nDone < static_cast<size_t>(nFit)) {
        BYTE abyScratch[kMaxCipherBlock];
        pfnDecrypt(pCipher, pData + nDone, abyScratch, 1);
        std::memcpy(pOut + nDone, abyScratch, static_cast<size_t>(nFit) - nDone);
        crypto::WipeBytes(abyScratch, sizeof(abyScratch));
    }
    return nPlain;
}
