// CTcCacheStorage: one cache file of the trading stack ("TCS" file) in
// memory: numbered items (tag 0 to 255) in one buffer, laid out as the
// polymer container lays them out, which is also the file format:
//
//   byte 0       item count n (at most 255)
//   1 + 5i       tag of item i, then its u32 little-endian length
//   H            the items' data in table order, without gaps
//
// with H = 21 for n up to 4, else (n rounded up to a multiple of 4) x 5 + 1.
// A file is taken only when its header and lengths add up to its size
// exactly; anything else (missing, unreadable, one byte off) loads as an
// empty cache marked dirty, so the next save rewrites it.
//
// Locks: the load lock serialises the openers of one file (CTcCacheFiles
// takes it for the whole time between open and close), the item lock guards
// the items. Both are recursive.
#pragma once

#include "base/sys/SysApi.h"
#include "base/sys/Types.h"
#include "data/Polymer.h"

constexpr int kTcCacheNameSize = 260;
// Items 224 and 225 hold the two code pages the content was written in.
constexpr BYTE kTcCacheTextCodePageItem = 224;
constexpr BYTE kTcCacheDictCodePageItem = 225;

class CTcCacheStorage {
public:
    // The path is the folder followed by the name, cut to 259 characters.
    // Without bPersistent the file is neither read nor written.
    CTcCacheStorage(const char* pszFolder, const char* pszName, bool bPersistent, bool bUserCache);
    virtual ~CTcCacheStorage();
    CTcCacheStorage(const CTcCacheStorage&) = delete;
    CTcCacheStorage& operator=(const CTcCacheStorage&) = delete;

    // The storage's two locks held across calls (from its opening to its
    // closing, CTcCacheFiles): outside the guard idiom by design.
    void Lock(bool bLock);
    void LockLoad();
    void UnlockLoad();

    // Opens not yet matched by a close. The caller serialises these (the
    // map lock of CTcCacheFiles).
    void AddUser() { ++m_nUsers; }
    int ReleaseUser() { return --m_nUsers; }

    // Reads the file once; later calls return at once.
    void Load();
    // Writes the used part over the file when loaded, persistent and dirty;
    // false when that write failed (the content stays in memory).
    bool Save();

    // Item access; before the first load every item is absent and every
    // change refused.
    bool HasItem(BYTE tag) const { return m_Items.HasItem(tag) != FALSE; }
    BYTE* GetItemPtr(BYTE tag) const { return m_Items.GetItemPtr(tag); }
    int GetItemSize(BYTE tag) const { return m_Items.GetItemSize(tag); }
    // The item as a 32-bit value when it is exactly 4 bytes, else the default.
    int GetInt(BYTE tag, int nDefault) const;
    // Replaces or adds the item (the buffer grows as needed) and marks the
    // cache dirty; false before the first load or past 255 items.
    bool SetItem(BYTE tag, const void* pData, UINT nLength);
    bool SetInt(BYTE tag, int nValue);
    // Empties the cache and marks it dirty.
    void Reset();

    const char* GetName() const { return m_szName; }
    const char* GetPath() const { return m_szPath; }
    bool IsUserCache() const { return m_bUserCache; }
    bool IsPersistent() const { return m_bPersistent; }
    bool IsLoaded() const { return m_bLoaded; }
    bool IsDirty() const { return m_bDirty; }
    // The image as the file holds it.
    const BYTE* GetImage() const { return m_pBuffer; }
    UINT GetImageSize() const { return m_Items.GetUsedSize(); }

private:
    // A zero-filled buffer of dwSize bytes holding the first dwKeep bytes
    // of the old one; false when no memory could be had.
    bool Regrow(UINT nSize, UINT nKeep);

    CRITICAL_SECTION m_csItems;
    CRITICAL_SECTION m_csLoad;
    char m_szPath[kTcCacheNameSize];
    char m_szName[kTcCacheNameSize];
    bool m_bPersistent;
    bool m_bUserCache;
    int m_nUsers;  // guarded by the owner's map lock
    bool m_bLoaded;
    bool m_bDirty;
    BYTE* m_pBuffer;  // owned
    UINT m_nCapacity;
    CPolymer m_Items;  // attached to m_pBuffer
};
