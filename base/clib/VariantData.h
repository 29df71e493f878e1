// CVariantData: a small dictionary of byte values under one-byte keys kept
// inside one caller buffer, with the key table in front so that the buffer
// can be handed on as it is. Layout (numbers little-endian):
//
//   offset 0      N, the number of entries (0 to 255)
//   offset 1      S slots of 5 bytes: a key and the 32-bit value length;
//                 S = 4 for N <= 4, else N rounded up to a multiple of 4;
//                 slots from N on are zero
//   1 + 5 * S     the values, one after another in slot order
//
// The data length is 1 + 5 * S plus the value lengths; an empty buffer is 21
// bytes. Keys are unique (the first slot with a key wins). No lock: one
// thread at a time. The buffer is not owned.
#pragma once

#include "base/sys/Types.h"

// What an added value's caller may use to fill or grow it in place.
struct CVariantGrowth {
    UINT* pDataLength;  // the object's data-length member
    BYTE* pValue;       // the new value inside the buffer
    UINT nLength;       // its length
    UINT nRoomBefore;   // capacity minus the data length before the value
};

class CVariantData {
public:
    CVariantData();
    virtual ~CVariantData() {}
    CVariantData(const CVariantData&) = delete;
    CVariantData& operator=(const CVariantData&) = delete;

    // Data length 0 formats the buffer (all nCapacity bytes zeroed, data
    // length 21; FALSE below 21 bytes). Otherwise the layout is checked: the
    // header and every value must lie within the data length and add up to
    // it exactly. FALSE, and not valid, when the capacity is below the data
    // length or the check fails.
    BOOL Attach(void* pBuffer, UINT nCapacity, UINT nDataLength);
    bool IsValid() const { return m_bValid != 0; }
    UINT GetDataLength() const { return m_nDataLength; }

    // Replaces a key's value or adds the key (the key table grows by four
    // slots when full); FALSE, changing nothing, when the result would not
    // fit the capacity, 255 keys exist or the buffer is not valid. The
    // growth record is filled only for an added key. The data may lie in the
    // buffer itself.
    BOOL SetValue(BYTE key, const void* pData, UINT nLength, CVariantGrowth* pGrowth = nullptr);
    // The text (nLength -1: up to its zero), cut to nSizeLimit-1 bytes when
    // the limit is above 0 and the text reaches it, stored with a zero byte.
    BOOL SetString(BYTE key, int nSizeLimit, const char* pszText, int nLength = -1);
    // Removes the key; the key table shrinks when it needs fewer slots.
    BOOL DeleteKey(BYTE key);

    BOOL HasKey(BYTE key) const { return FindKey(key, nullptr) >= 0; }
    // The value's offset inside the value area and its slot; -1 when the key
    // is missing or the buffer not valid.
    int FindKey(BYTE key, BYTE* pSlot) const;
    BYTE* GetValuePtr(BYTE key) const;  // NULL when missing
    int GetValueLen(BYTE key) const;    // -1 when missing
    // Zero-fills nSize bytes of the target, then copies the value; its length,
    // or -1 when missing, not valid or the target is too small.
    int GetValue(BYTE key, void* pTarget, UINT nSize) const;

private:
    UINT ValueLength(UINT nSlot) const;
    void SetSlot(UINT nSlot, BYTE key, UINT nLength);
    // Makes room for a value of nLength bytes under the key (replacing or
    // adding) and returns where it goes; NULL when it cannot.
    BYTE* Reserve(BYTE key, UINT nLength, CVariantGrowth* pGrowth);
    // Stores the bytes and, with bZero, one zero byte behind them.
    BOOL Store(BYTE key, const void* pData, UINT nLength, bool bZero, CVariantGrowth* pGrowth);

    BYTE m_bValid;
    BYTE* m_pBuffer;  // not owned
    UINT m_nCapacity;
    UINT m_nDataLength;
    BYTE* m_pCount;     // the entry count, at the buffer's start
    BYTE* m_pKeyTable;  // the slots
    BYTE* m_pValues;    // the value area
};
