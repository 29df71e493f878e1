// CByteStream: a write and read cursor over a caller buffer with
// length-prefixed blocks and zero-terminated strings; the byte cursor of
// base/clib does the work. It differs in two rules: every read is bounded
// by the capacity (not by a data length), and the length-prefixed writers do
// not raise the high-water length. A failing writer sets the overflow flag;
// readers never do. No lock.
#pragma once

#include "base/clib/Sequence.h"

class CByteStream : private CSequence {
public:
    // The buffer is not owned.
    CByteStream(void* pBuffer, UINT nCapacity, UINT nLength)
        : CSequence(pBuffer, nCapacity, nLength) {}
    ~CByteStream() override {}

    // The largest position reached by the writers that record it.
    UINT GetLength() const { return GetDataLength(); }
    using CSequence::GetCapacity;
    using CSequence::GetPosition;
    using CSequence::IsOverflow;

    // Fails when position + length reaches the capacity (the last byte stays free).
    using CSequence::Write;
    BOOL Read(void* pBuffer, UINT nLength) { return ReadWithin(pBuffer, nLength, m_nCapacity); }
    using CSequence::WriteString;
    // Copies the string cut to nSize-1 bytes and moves past all of it.
    BOOL ReadString(char* pszBuffer, UINT nSize) {
        return ReadStringWithin(pszBuffer, nSize, m_nCapacity);
    }
    // A 16-bit zero at the position; its offset, or -1.
    int ReserveWord() { return BeginBlock(2); }
    // Stores the bytes written after the reserved word into it.
    BOOL FillWordLength(int nOffset) { return EndBlock(nOffset, 2); }
    BOOL WriteWithWordLength(const void* pData, UINT nLength) {
        return WriteBlock(pData, nLength, 2, false);
    }
    BOOL WriteWithByteLength(const void* pData, UINT nLength) {
        return WriteBlock(pData, nLength, 1, false);
    }
    // Zero-fills the buffer and copies the block; FALSE when it passes the
    // capacity or does not fit the buffer.
    BOOL ReadWithWordLength(void* pBuffer, UINT nBufferSize, UINT* pnLength) {
        return ReadBlock(pBuffer, nBufferSize, pnLength, 2);
    }
    BOOL ReadWithByteLength(void* pBuffer, UINT nBufferSize, UINT* pnLength) {
        return ReadBlock(pBuffer, nBufferSize, pnLength, 1);
    }
};
