// Feeding a message into fixed-size blocks for a compression function: the
// part shared by the digests that keep a byte count and a block buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/sys/Types.h"
#include "crypto/symmetric/ByteOrder.h"

namespace crypto {

// Adds nLength bytes to a message of which nOldBytes came before: completes
// the buffered block, compresses whole blocks straight from the data and
// keeps the rest in pBuffer.
template <size_t kBlock, class State, class Compress>
void FeedBlocks(BYTE* pBuffer, uint64_t nOldBytes, State* pState, const BYTE* pData, size_t nLength,
                Compress compress) {
    size_t nPos = static_cast<size_t>(nOldBytes % kBlock);
    if (nPos != 0) {
        size_t nFill = kBlock - nPos;
        if (nLength < nFill) {
            std::memcpy(pBuffer + nPos, pData, nLength);
            return;
        }
        std::memcpy(pBuffer + nPos, pData, nFill);
        compress(pState, pBuffer, 1);
        pData += nFill;
        nLength -= nFill;
    }
    size_t nWhole = nLength / kBlock;
    if (nWhole > 0) compress(pState, pData, nWhole);
    std::memcpy(pBuffer, pData + nWhole * kBlock, nLength - nWhole * kBlock);
}

// Pads the last block of a message with 0x80, zeros and the message length in
// bits as a big-endian number of nLengthBytes (8 or 16) bytes at its end, and
// compresses it (two blocks when the length does not fit behind the data).
// nPos is the number of bytes buffered.
template <size_t kBlock, class State, class Compress>
void PadFinalBlocks(BYTE* pBuffer, size_t nPos, uint64_t nBitsHigh, uint64_t nBitsLow,
                    size_t nLengthBytes, State* pState, Compress compress) {
    pBuffer[nPos++] = 0x80;
    if (nPos > kBlock - nLengthBytes) {
        std::memset(pBuffer + nPos, 0, kBlock - nPos);
        compress(pState, pBuffer, 1);
        nPos = 0;
    }
    std::memset(pBuffer + nPos, 0, kBlock - 8 - nPos);
    if (nLengthBytes == 16) StoreBe64(pBuffer + kBlock - 16, nBitsHigh);
    StoreBe64(pBuffer + kBlock - 8, nBitsLow);
    compress(pState, pBuffer, 1);
}

}  // namespace crypto
