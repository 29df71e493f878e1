/*
 * Edits a packed key/value table in place inside a caller's buffer. Attach checks or formats the
 * bytes and sets the pointers into them; lookups go through FindKey, and writes go from SetValue
 * or SetString through Store to Reserve. Adding, resizing or deleting an entry can shift the
 * values behind it or the whole value area, so a pointer from GetValuePtr may no longer point at
 * its value after a change. The count byte, the slots, m_pValues and m_nDataLength describe one
 * layout and have to change together.
 */
#include "base/clib/VariantData.h"

#include <cstring>
#include <vector>

namespace {

constexpr UINT kSlotSize = 5;
constexpr UINT kSlotStep = 4;  // the table grows and shrinks by four slots
constexpr UINT kMaxKeys = 255;
constexpr UINT kEmptySize = 1 + kSlotSize * kSlotStep;

// Five entries give (5 + 3) / 4 * 4 = 8 slots, and 255 give 256, so the highest count still fits
// its table.
UINT SlotsFor(UINT nCount) {
    return nCount <= kSlotStep ? kSlotStep : (nCount + kSlotStep - 1) / kSlotStep * kSlotStep;
}

UINT HeaderSize(UINT nCount) {
    return 1 + kSlotSize * SlotsFor(nCount);
}

// The lengths lie at offsets 2, 7, 12 and so on, which are not aligned for a 32-bit read, so the
// bytes are combined one at a time.
UINT VariantDataLoadLe32(const BYTE* p) {
    return static_cast<UINT>(p[0]) | static_cast<UINT>(p[1]) << 8 | static_cast<UINT>(p[2]) << 16 |
           static_cast<UINT>(p[3]) << 24;
}

void VariantDataStoreLe32(BYTE* p, UINT n) {
    p[0] = static_cast<BYTE>(n);
    p[1] = static_cast<BYTE>(n >> 8);
    p[2] = static_cast<BYTE>(n >> 16);
    p[3] = static_cast<BYTE>(n >> 24);
}

}  // namespace

CVariantData::CVariantData()
    : m_bValid(0),
      m_pBuffer(nullptr),
      m_nCapacity(0),
      m_nDataLength(0),
      m_pCount(nullptr),
      m_pKeyTable(nullptr),
      m_pValues(nullptr) {}

BOOL CVariantData::Attach(void* pBuffer, UINT nCapacity, UINT nDataLength) {
    // Cleared first, so that a failed attach also disables a buffer attached earlier.
    m_bValid = 0;
    BYTE* pBytes = static_cast<BYTE*>(pBuffer);
    if (pBytes == nullptr || nCapacity < nDataLength) return FALSE;
    if (nDataLength == 0) {
        if (nCapacity < kEmptySize) return FALSE;
        std::memset(pBytes, 0, nCapacity);
        nDataLength = kEmptySize;
    } else {
        UINT nCount = pBytes[0];
        // Summed in 64 bits, since the lengths of up to 255 slots could wrap a 32-bit total and
        // pass the check. One entry of 3 bytes needs a data length of exactly 21 + 3 = 24.
        ULONGLONG nTotal = HeaderSize(nCount);
        // The whole table must lie inside the data before the loop below reads its slots.
        if (nTotal > nDataLength) return FALSE;
        for (UINT i = 0; i < nCount; ++i) {
            nTotal += VariantDataLoadLe32(pBytes + 1 + i * kSlotSize + 1);
            if (nTotal > nDataLength) return FALSE;
        }
        if (nTotal != nDataLength) return FALSE;
    }
    m_pBuffer = pBytes;
    m_nCapacity = nCapacity;
    m_nDataLength = nDataLength;
    m_pCount = pBytes;
    m_pKeyTable = pBytes + 1;
    m_pValues = pBytes + HeaderSize(pBytes[0]);
    m_bValid = 1;
    return TRUE;
}

UINT CVariantData::ValueLength(UINT nSlot) const {
    return VariantDataLoadLe32(m_pKeyTable + nSlot * kSlotSize + 1);
}

void CVariantData::SetSlot(UINT nSlot, BYTE key, UINT nLength) {
    m_pKeyTable[nSlot * kSlotSize] = key;
    VariantDataStoreLe32(m_pKeyTable + nSlot * kSlotSize + 1, nLength);
}

// Offsets are not stored: the lengths of the slots before the match are added up. With lengths 3
// and 5 in the first two slots, the third value starts at 8. A value of length zero still has an
// offset, so only a negative result means missing.
int CVariantData::FindKey(BYTE key, BYTE* pSlot) const {
    if (!m_bValid) return -1;
    UINT nOffset = 0;
    for (UINT i = 0; i < *m_pCount; ++i) {
        if (m_pKeyTable[i * kSlotSize] == key) {
            if (pSlot != nullptr) *pSlot = static_cast<BYTE>(i);
            return static_cast<int>(nOffset);
        }
        nOffset += ValueLength(i);
    }
    return -1;
}

BYTE* CVariantData::GetValuePtr(BYTE key) const {
    int nOffset = FindKey(key, nullptr);
    return nOffset >= 0 ? m_pValues + nOffset : nullptr;
}

int CVariantData::GetValueLen(BYTE key) const {
    // FindKey sets the slot only on a match, so it may be read only after the result has been
    // tested.
    BYTE nSlot;
    return FindKey(key, &nSlot) >= 0 ? static_cast<int>(ValueLength(nSlot)) : -1;
}

int CVariantData::GetValue(BYTE key, void* pTarget, UINT nSize) const {
    if (pTarget == nullptr) return -1;
    // Cleared before the lookup, so the target holds zeros rather than old bytes on the later
    // failures too.
    std::memset(pTarget, 0, nSize);
    BYTE nSlot;
    int nOffset = FindKey(key, &nSlot);
    if (nOffset < 0) return -1;
    UINT nLength = ValueLength(nSlot);
    if (nSize < nLength) return -1;
    std::memcpy(pTarget, m_pValues + nOffset, nLength);
    return static_cast<int>(nLength);
}

BYTE* CVariantData::Reserve(BYTE key, UINT nLength, CVariantGrowth* pGrowth) {
    if (!m_bValid) return nullptr;
    const UINT nCount = *m_pCount;
    // Length of the value area alone, because the data length also counts the header.
    const UINT nValuesEnd = m_nDataLength - HeaderSize(nCount);
    BYTE nSlot;
    int nFound = FindKey(key, &nSlot);
    if (nFound >= 0) {
        UINT nOffset = static_cast<UINT>(nFound);
        UINT nOld = ValueLength(nSlot);
        // Worked out in 64 bits so that a huge length cannot wrap and seem to fit.
        ULONGLONG nNewLength = static_cast<ULONGLONG>(m_nDataLength) - nOld + nLength;
        if (nNewLength > m_nCapacity) return nullptr;
        // Only the values behind this one move. With lengths 3, 5 and 2, resizing the middle one
        // to 7 moves the last 2 bytes from offset 8 to 10. The ranges may overlap, hence memmove.
        std::memmove(m_pValues + nOffset + nLength, m_pValues + nOffset + nOld,
                     nValuesEnd - nOffset - nOld);
        SetSlot(nSlot, key, nLength);
        m_nDataLength = static_cast<UINT>(nNewLength);
        return m_pValues + nOffset;
    }

    if (nCount == kMaxKeys) return nullptr;
    // True at 4, 8, 12 and so on; an empty table already has four slots.
    const bool bGrowTable = nCount == SlotsFor(nCount);
    const UINT nTableGrowth = bGrowTable ? kSlotSize * kSlotStep : 0;
    if (static_cast<ULONGLONG>(m_nDataLength) + nTableGrowth + nLength > m_nCapacity)
        return nullptr;
    if (bGrowTable) {
        // The values must move up before the 20 bytes they leave are zeroed into new slots, and
        // both calls need the old m_pValues.
        std::memmove(m_pValues + nTableGrowth, m_pValues, nValuesEnd);
        std::memset(m_pValues, 0, nTableGrowth);
        m_pValues += nTableGrowth;
        m_nDataLength += nTableGrowth;
    }
    UINT nRoomBefore = m_nCapacity - m_nDataLength;
    SetSlot(nCount, key, nLength);
    *m_pCount = static_cast<BYTE>(nCount + 1);
    // Values follow slot order, so the value of the new last slot belongs at the end of the data.
    BYTE* pValue = m_pBuffer + m_nDataLength;
    m_nDataLength += nLength;
    if (pGrowth != nullptr) {
        pGrowth->pDataLength = &m_nDataLength;
        pGrowth->pValue = pValue;
        pGrowth->nLength = nLength;
        pGrowth->nRoomBefore = nRoomBefore;
    }
    return pValue;
}

BOOL CVariantData::Store(BYTE key, const void* pData, UINT nLength, bool bZero,
                         CVariantGrowth* pGrowth) {
    if (pData == nullptr && nLength > 0) return FALSE;
    // The added zero byte would wrap this length to 0.
    if (bZero && nLength == 0xFFFFFFFFu) return FALSE;
    // Data inside the buffer may move while room is made: copy it first.
    std::vector<BYTE> copy;
    const BYTE* pBytes = static_cast<const BYTE*>(pData);
    // Tested against the whole capacity, not just the data length, because making room also writes
    // into the unused part.
    if (nLength > 0 && m_pBuffer != nullptr && pBytes < m_pBuffer + m_nCapacity &&
        pBytes + nLength > m_pBuffer) {
        copy.assign(pBytes, pBytes + nLength);
        pBytes = copy.data();
    }
    BYTE* pValue = Reserve(key, nLength + (bZero ? 1 : 0), pGrowth);
    if (pValue == nullptr) return FALSE;
    if (nLength > 0) std::memcpy(pValue, pBytes, nLength);
    if (bZero) pValue[nLength] = 0;
    return TRUE;
}

BOOL CVariantData::SetValue(BYTE key, const void* pData, UINT nLength, CVariantGrowth* pGrowth) {
    return Store(key, pData, nLength, false, pGrowth);
}

BOOL CVariantData::SetString(BYTE key, int nSizeLimit, const char* pszText, int nLength) {
    if (pszText == nullptr) pszText = "";
    size_t nLen = nLength < 0 ? std::strlen(pszText) : static_cast<size_t>(nLength);
    // A limit of 8 cuts a 10-byte text to 7 bytes, which makes 8 with the zero.
    if (nSizeLimit > 0 && nLen >= static_cast<size_t>(nSizeLimit)) nLen = nSizeLimit - 1;
    if (nLen >= 0xFFFFFFFFu) return FALSE;
    return Store(key, pszText, static_cast<UINT>(nLen), true, nullptr);
}

BOOL CVariantData::DeleteKey(BYTE key) {
    BYTE nSlot;
    int nFound = FindKey(key, &nSlot);
    if (nFound < 0) return FALSE;
    const UINT nCount = *m_pCount;
    const UINT nOffset = static_cast<UINT>(nFound);
    // Offset and length are taken before the slots close up, since afterwards this slot describes
    // the next entry.
    const UINT nLength = ValueLength(nSlot);
    const UINT nValuesEnd = m_nDataLength - HeaderSize(nCount);

    std::memmove(m_pKeyTable + nSlot * kSlotSize, m_pKeyTable + (nSlot + 1) * kSlotSize,
                 (nCount - 1 - nSlot) * kSlotSize);
    // The last used slot is now a duplicate or the deleted entry itself; zeroing it keeps unused
    // slots zero.
    std::memset(m_pKeyTable + (nCount - 1) * kSlotSize, 0, kSlotSize);
    std::memmove(m_pValues + nOffset, m_pValues + nOffset + nLength,
                 nValuesEnd - nOffset - nLength);
    m_nDataLength -= nLength;
    // Going from 5 entries to 4 shrinks the header from 41 to 21 bytes, so the values move down by
    // 20; going from 4 to 3 moves nothing.
    UINT nShrink = HeaderSize(nCount) - HeaderSize(nCount - 1);
    if (nShrink > 0) {
        std::memmove(m_pValues - nShrink, m_pValues, nValuesEnd - nLength);
        m_pValues -= nShrink;
        m_nDataLength -= nShrink;
    }
    *m_pCount = static_cast<BYTE>(nCount - 1);
    return TRUE;
}
