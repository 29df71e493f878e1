// State that one trading session carries between IX requests: CWtCache, the
// field values that answers deliver and later requests send back, and
// CWtCookies, the cookie text of an answer's summary line. Neither has a
// lock: each belongs to one client or data set, used by one thread at a time.
#pragma once

#include "base/sys/Types.h"
#include "data/ix/IXTable.h"

// At most one entry per 16-bit field ID.
constexpr int kWtCacheMaxEntries = 65536;

class CWtCache {
public:
    struct Entry {
        WORD wFieldID;
        WORD wLength;
        BYTE* pData;  // owned, NULL when the length is 0
    };

    CWtCache() = default;
    virtual ~CWtCache();
    CWtCache(const CWtCache&) = delete;
    CWtCache& operator=(const CWtCache&) = delete;

    // Index of the entry with that field ID, appended empty when absent; -1
    // when it cannot be appended (no memory, or every field ID present).
    int FindOrAdd(WORD wFieldID);
    // Stores a copy of the value under the field ID, replacing an earlier
    // value in place; false when no memory could be had.
    bool SetItem(WORD wFieldID, const void* pData, WORD wLength);
    // Copies the value into the buffer; false, with *pwLength untouched, when
    // the ID is absent or the value is longer than wBufferSize.
    bool GetItem(WORD wFieldID, WORD wBufferSize, void* pBuffer, WORD* pwLength) const;
    int FindIndex(WORD wFieldID) const;  // -1 when absent

    // Iteration in insertion order: GetEntries is the first position (NULL
    // while empty); GetNext returns the field ID at the position and moves it
    // on, to NULL after the last entry. A position outside the array gives 0.
    Entry* GetEntries() const { return m_nCount > 0 ? m_pEntries : nullptr; }
    WORD GetNext(Entry*& pPosition) const;
    int GetCount() const { return m_nCount; }

    // The names the data set uses.
    bool SetField(WORD wFieldID, const void* pData, WORD wLength) {
        return SetItem(wFieldID, pData, wLength);
    }
    bool GetField(WORD wFieldID, WORD wBufferSize, void* pBuffer, WORD* pwLength) const {
        return GetItem(wFieldID, wBufferSize, pBuffer, pwLength);
    }
    Entry* GetFirstPosition() const { return GetEntries(); }
    WORD GetNextField(Entry*& pPosition) const { return GetNext(pPosition); }

private:
    bool Grow();

    Entry* m_pEntries = nullptr;  // owned, with each entry's data
    int m_nCount = 0;             // 32-bit so that growth cannot wrap
    int m_nCapacity = 0;
    TIXIndex m_Index;  // field ID -> entry
};

// "%d=%s" items joined by '&' in a 2048-byte area.
constexpr int kWtCookiesSize = 2048;

class CWtCookies {
public:
    CWtCookies() = default;
    virtual ~CWtCookies() = default;

    // Appends "ID=value" (with '&' before every item but the first); false,
    // with the text unchanged, when the item does not fit.
    bool Add(WORD wFieldID, const char* pszValue);
    DWORD GetLength() const { return m_dwLength; }
    const char* GetText() const { return m_szText; }

private:
    char m_szText[kWtCookiesSize] = {};
    DWORD m_dwLength = 0;
};
