// CSequence: a cursor that writes and reads raw bytes, zero-terminated
// strings and length-prefixed blocks in a caller's buffer, without
// allocating. Packet bodies of the engines' remote-call and service jobs and
// the length-prefixed parameter lists of the quote services go through it.
//
// Elements in the buffer: raw bytes; a string is its bytes and one zero; a
// 16-bit block is a little-endian length and that many bytes; an 8-bit block
// a length byte and that many bytes.
//
// Reads never pass the bytes actually there: plain and string reads stop at
// the data length (or the capacity, when that is smaller), block reads at
// the capacity. No lock: one thread at a time.
#pragma once

#include "base/sys/Types.h"

class CSequence {
public:
    CSequence();
    // The buffer is not owned. A NULL buffer counts as capacity 0.
    CSequence(void* pBuffer, UINT nCapacity, UINT nDataLength);
    virtual ~CSequence() {}

    // Re-points the cursor: position 0, overflow clear.
    void Attach(void* pBuffer, UINT nCapacity, UINT nDataLength);

    BYTE* GetBuffer() const { return m_pBuffer; }
    UINT GetCapacity() const { return m_nCapacity; }
    // Bytes of valid data; writes raise it to the position when they pass it.
    UINT GetDataLength() const { return m_nDataLength; }
    UINT GetPosition() const { return m_nPosition; }
    // Set by any write that did not fit; cleared only by Attach.
    bool IsOverflow() const { return m_bOverflow != 0; }

    // Writing. A failed write sets the overflow flag and writes nothing.
    // Skip and Write leave the last byte of the buffer free: they fail when
    // position + count reaches the capacity.
    BOOL Skip(UINT nCount);
    BOOL Write(const void* pData, UINT nCount);
    // The text and its zero (NULL writes ""); may fill the buffer.
    BOOL WriteString(const char* pszText);
    // A zero length placeholder; returns its offset, or -1.
    int BeginBlock16();
    int BeginBlock8();
    // Stores the bytes written since the placeholder into it; fails when the
    // position lies before the placeholder's end or the count does not fit.
    BOOL EndBlock16(int nOffset);
    BOOL EndBlock8(int nOffset);
    // The length and the bytes; fails when the count does not fit the length
    // field (65536 or more, 256 or more) or the buffer.
    BOOL WriteBlock16(const void* pData, UINT nCount);
    BOOL WriteBlock8(const void* pData, UINT nCount);

    // Reading; a failed read moves nothing and leaves the overflow flag.
    BOOL Read(void* pTarget, UINT nCount);
    // Copies the text cut to nSize-1 characters, terminated, and moves past
    // the whole text; FALSE when its zero is not within the data.
    BOOL ReadString(char* pszTarget, UINT nSize);
    // Points at the text inside the buffer; FALSE and "" as above.
    BOOL ReadStringPtr(const char** ppszText);
    // Zero-fills the target and copies the block; FALSE when the target is
    // NULL or smaller than the block, or the block passes the capacity.
    BOOL ReadBlock16(void* pTarget, UINT nSize, UINT* pnLength);
    // Points at the block inside the buffer (NULL for an empty block).
    BOOL ReadBlock16Ptr(const BYTE** ppData, UINT* pnLength);
    // Makes the sub-cursor cover the next block (its buffer, capacity and
    // data length) and moves past it.
    BOOL ReadBlock16Seq(CSequence& sub);
    BOOL ReadBlock8(void* pTarget, UINT nSize, UINT* pnLength);
    // Points at the block even when it is empty.
    BOOL ReadBlock8Ptr(const BYTE** ppData, UINT* pnLength);

protected:
    // The steps shared with the byte stream, which bounds its reads by the
    // capacity and keeps its length when writing prefixed blocks. nWidth is
    // the width of a length field: 1 or 2.
    UINT DataLimit() const { return m_nDataLength < m_nCapacity ? m_nDataLength : m_nCapacity; }
    BOOL ReadWithin(void* pTarget, UINT nCount, UINT nLimit);
    BOOL ReadStringWithin(char* pszTarget, UINT nSize, UINT nLimit);
    int BeginBlock(UINT nWidth);
    BOOL EndBlock(int nOffset, UINT nWidth);
    BOOL WriteBlock(const void* pData, UINT nCount, UINT nWidth, bool bRaiseLength);
    BOOL ReadBlock(void* pTarget, UINT nSize, UINT* pnLength, UINT nWidth);
    // The block at the position: its data offset and length; false when the
    // length field or the block passes the capacity.
    bool PeekBlock(UINT nWidth, UINT& rnData, UINT& rnLength) const;
    void Advance(UINT nCount, bool bRaiseLength);
    BOOL Overflow() {
        m_bOverflow = 1;
        return FALSE;
    }

    BYTE* m_pBuffer;  // not owned
    UINT m_nCapacity;
    UINT m_nDataLength;
    UINT m_nPosition;
    BYTE m_bOverflow;
};
