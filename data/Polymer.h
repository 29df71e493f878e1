// CPolymer: up to 255 tagged sections in one caller buffer, with a table of
// tags and lengths at its head; the extension data of trading requests and
// answers. The layout is that of the keyed value buffer (a section is a
// value, a tag a key), which does the work:
//
//   byte 0          section count n
//   bytes 1..5*S    S slots of a tag byte and a 32-bit little-endian length
//                   (S = 4 for n <= 4, else n rounded up to a multiple of 4)
//   from 1 + 5*S    the sections' data in table order, without gaps
//
// Every operation on an object that is not attached returns false, -1 or
// null. A failed SetItem leaves the buffer and the sizes unchanged. No lock.
#pragma once

#include "base/clib/VariantData.h"

// Filled by SetItem for an added section: the used-size member, the new
// section's data, its length and the room free before it was added.
typedef CVariantGrowth CPolymerGrowth;

class CPolymer {
public:
    CPolymer() {}
    virtual ~CPolymer() {}
    CPolymer(const CPolymer&) = delete;
    CPolymer& operator=(const CPolymer&) = delete;

    // Attaches the buffer (not owned). Used size 0 zeroes all nMaxSize bytes
    // and makes an empty table (21 bytes; FALSE below that); otherwise the
    // table must describe exactly nUsedSize bytes.
    BOOL Create(void* pBuffer, UINT nMaxSize, UINT nUsedSize) {
        return m_data.Attach(pBuffer, nMaxSize, nUsedSize);
    }
    UINT GetUsedSize() const { return m_data.GetDataLength(); }

    // Replaces or appends a section.
    BOOL SetItem(BYTE tag, const void* pData, UINT nLength, CPolymerGrowth* pOut = nullptr) {
        return m_data.SetValue(tag, pData, nLength, pOut);
    }
    // The text (nLength negative: up to its zero) and a zero byte; with
    // nMaxLength above 0 at most nMaxLength bytes in all.
    BOOL SetItemText(BYTE tag, int nMaxLength, const char* pszText, int nLength = -1) {
        return m_data.SetString(tag, nMaxLength, pszText, nLength);
    }
    // The data's offset in the data area and its table index; -1 when absent.
    int FindItem(BYTE tag, BYTE* pIndex) const { return m_data.FindKey(tag, pIndex); }
    BOOL HasItem(BYTE tag) const { return m_data.HasKey(tag); }
    BYTE* GetItemPtr(BYTE tag) const { return m_data.GetValuePtr(tag); }
    int GetItemSize(BYTE tag) const { return m_data.GetValueLen(tag); }
    // Zero-fills the buffer, then copies; -1 when absent or too long for it.
    int GetItem(BYTE tag, void* pBuffer, UINT nBufferSize) const {
        return m_data.GetValue(tag, pBuffer, nBufferSize);
    }
    BOOL DeleteItem(BYTE tag) { return m_data.DeleteKey(tag); }

private:
    CVariantData m_data;
};
