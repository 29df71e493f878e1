// TClibMap: the hash map of the base library. Chained buckets in a table of
// fixed size (17 unless InitHashTable says otherwise; it never grows), nodes
// from chunks recycled through a free list, and all storage released when
// the map becomes empty (while m_bFreeWhenEmpty is set). Iteration runs in
// bucket order, newest first inside a bucket.
//
// Keys and values are passed in their argument type: the type itself for
// integers and pointers, const char* for TClibStr (NULL is the empty text).
// No lock of its own: the owner guards it.
#pragma once

#include <cstdlib>
#include <cstring>

#include "base/clib/Verify.h"
#include "base/coll/Elements.h"
#include "base/coll/Plex.h"
#include "base/str/ClibStr.h"

template <class KEY, class VALUE>
class TClibMap {
public:
    typedef typename TClibArgType<KEY>::type ARG_KEY;
    typedef typename TClibArgType<VALUE>::type ARG_VALUE;

    // nBlockSize: nodes per chunk (at least 1); nHashShift: right shift of an
    // integer or text hash before the modulo (pointer keys ignore it).
    TClibMap(int nBlockSize, int nHashShift);
    ~TClibMap() { RemoveAll(); }
    TClibMap(const TClibMap&) = delete;
    TClibMap& operator=(const TClibMap&) = delete;

    int GetCount() const { return m_nCount; }
    TClibPosition GetStartPosition() const {
        return m_nCount != 0 ? CLIB_BEFORE_START_POSITION : nullptr;
    }

    // Sets the bucket count of an empty map; bAllocNow allocates it at once,
    // otherwise the next insertion does.
    void InitHashTable(UINT nHashSize, bool bAllocNow);
    // True with rValue set (a string value shares its text) when present.
    bool Lookup(ARG_KEY key, VALUE& rValue) const;
    // The stored value, or 0 (NULL text) when absent; inserts nothing.
    ARG_VALUE GetValue(ARG_KEY key) const;
    // The stored value; an absent key is first inserted with a zero value
    // (the empty string, whose text is returned).
    ARG_VALUE GetOrAdd(ARG_KEY key);
    // True when the key existed (its value replaced), false when inserted.
    bool SetAt(ARG_KEY key, ARG_VALUE newValue);
    bool RemoveKey(ARG_KEY key);
    void RemoveAll();
    // Yields the association at rNextPosition (the before-first marker or a
    // position it returned) and moves it on; NULL after the last one.
    void GetNextAssoc(TClibPosition& rNextPosition, KEY& rKey, VALUE& rValue) const;

    // The exchange of the whole map with an XML profile section (Exchange)
    // belongs with the profile classes and is declared there.

protected:
    struct CAssoc {
        CAssoc* pNext;  // next in the bucket, or in the free list
        KEY key;
        VALUE value;
    };

    // Sets rBucket to the key's bucket (also without a table) and returns
    // its node, or NULL.
    CAssoc* FindNode(ARG_KEY key, UINT& rBucket) const;
    // A node from the free list (refilled from a new chunk), count + 1, with
    // a zero key and value; NULL when no chunk could be had.
    CAssoc* NewNode();
    // Releases the node's fields and puts it back; the last one empties the map.
    void FreeNode(CAssoc* pAssoc);

    UINT BucketOf(ARG_KEY key) const { return HashKey<KEY>(key, m_nHashShift) % m_nTableSize; }
    // The node of a key, inserted (with a zero value) when absent; NULL
    // when the table or a node could not be had.
    CAssoc* FindOrInsert(ARG_KEY key, bool& bFound);
    void AllocTable();
    static void ResetFields(CAssoc* pAssoc) {
        DestructElements<KEY>(&pAssoc->key, 1);
        DestructElements<VALUE>(&pAssoc->value, 1);
        ConstructElements<KEY>(&pAssoc->key, 1);
        ConstructElements<VALUE>(&pAssoc->value, 1);
    }

    CAssoc** m_pHashTable;  // malloc'ed bucket heads; NULL until needed
    UINT m_nTableSize;
    int m_nHashShift;
    int m_nCount;
    CAssoc* m_pAssocFree;
    TClibPlex* m_pChunks;  // owned, freed when the map empties
    int m_nChunkSize;

public:
    // While set, removing the last association frees the table and chunks.
    // Nothing here changes it; an owner may clear it to keep the storage.
    bool m_bFreeWhenEmpty;
};

template <class KEY, class VALUE>
TClibMap<KEY, VALUE>::TClibMap(int nBlockSize, int nHashShift)
    : m_pHashTable(nullptr),
      m_nTableSize(17),
      m_nHashShift(nHashShift),
      m_nCount(0),
      m_pAssocFree(nullptr),
      m_pChunks(nullptr),
      m_nChunkSize(nBlockSize),
      m_bFreeWhenEmpty(true) {}

template <class KEY, class VALUE>
void TClibMap<KEY, VALUE>::AllocTable() {
    m_pHashTable = static_cast<CAssoc**>(std::malloc(sizeof(CAssoc*) * m_nTableSize));
    CLIB_VERIFY_TEXT(m_pHashTable != nullptr, "m_pHashTable!=NULL");
    if (m_pHashTable != nullptr) std::memset(m_pHashTable, 0, sizeof(CAssoc*) * m_nTableSize);
}

template <class KEY, class VALUE>
void TClibMap<KEY, VALUE>::InitHashTable(UINT nHashSize, bool bAllocNow) {
    // Resizing would strand the nodes of a filled map; a zero size has no bucket.
    CLIB_VERIFY(m_nCount == 0);
    CLIB_VERIFY(nHashSize > 0);
    if (m_nCount != 0 || nHashSize == 0) return;
    std::free(m_pHashTable);
    m_pHashTable = nullptr;
    m_nTableSize = nHashSize;
    if (bAllocNow) AllocTable();
}

template <class KEY, class VALUE>
typename TClibMap<KEY, VALUE>::CAssoc* TClibMap<KEY, VALUE>::FindNode(ARG_KEY key,
                                                                      UINT& rBucket) const {
    rBucket = BucketOf(key);
    if (m_pHashTable == nullptr) return nullptr;
    for (CAssoc* pAssoc = m_pHashTable[rBucket]; pAssoc != nullptr; pAssoc = pAssoc->pNext) {
        if (CompareElementArg<KEY>(pAssoc->key, key)) return pAssoc;
    }
    return nullptr;
}

template <class KEY, class VALUE>
typename TClibMap<KEY, VALUE>::CAssoc* TClibMap<KEY, VALUE>::NewNode() {
    if (m_pAssocFree == nullptr) {
        clibRefillFreeList(m_pChunks, m_pAssocFree, m_nChunkSize);
        CLIB_VERIFY_TEXT(m_pAssocFree != nullptr, "m_pAssocFree!=NULL");
        if (m_pAssocFree == nullptr) return nullptr;
    }
    CAssoc* pAssoc = m_pAssocFree;
    m_pAssocFree = pAssoc->pNext;
    ++m_nCount;
    ConstructElements<KEY>(&pAssoc->key, 1);
    ConstructElements<VALUE>(&pAssoc->value, 1);
    pAssoc->pNext = nullptr;
    return pAssoc;
}

template <class KEY, class VALUE>
void TClibMap<KEY, VALUE>::FreeNode(CAssoc* pAssoc) {
    ResetFields(pAssoc);
    pAssoc->pNext = m_pAssocFree;
    m_pAssocFree = pAssoc;
    --m_nCount;
    if (m_nCount == 0 && m_bFreeWhenEmpty) RemoveAll();
}

template <class KEY, class VALUE>
typename TClibMap<KEY, VALUE>::CAssoc* TClibMap<KEY, VALUE>::FindOrInsert(ARG_KEY key,
                                                                          bool& bFound) {
    UINT nBucket;
    CAssoc* pAssoc = FindNode(key, nBucket);
    bFound = pAssoc != nullptr;
    if (bFound) return pAssoc;
    if (m_pHashTable == nullptr) {
        AllocTable();
        if (m_pHashTable == nullptr) return nullptr;
    }
    pAssoc = NewNode();
    if (pAssoc == nullptr) return nullptr;
    pAssoc->key = key;
    pAssoc->pNext = m_pHashTable[nBucket];
    m_pHashTable[nBucket] = pAssoc;
    return pAssoc;
}

template <class KEY, class VALUE>
bool TClibMap<KEY, VALUE>::Lookup(ARG_KEY key, VALUE& rValue) const {
    UINT nBucket;
    CAssoc* pAssoc = FindNode(key, nBucket);
    if (pAssoc == nullptr) return false;
    rValue = pAssoc->value;
    return true;
}

template <class KEY, class VALUE>
typename TClibMap<KEY, VALUE>::ARG_VALUE TClibMap<KEY, VALUE>::GetValue(ARG_KEY key) const {
    UINT nBucket;
    CAssoc* pAssoc = FindNode(key, nBucket);
    return pAssoc != nullptr ? ElementArg<VALUE>(pAssoc->value) : ARG_VALUE();
}

template <class KEY, class VALUE>
typename TClibMap<KEY, VALUE>::ARG_VALUE TClibMap<KEY, VALUE>::GetOrAdd(ARG_KEY key) {
    bool bFound;
    CAssoc* pAssoc = FindOrInsert(key, bFound);
    // Without a node the zero value still comes back (the static empty text).
    return pAssoc != nullptr ? ElementArg<VALUE>(pAssoc->value) : ElementArg<VALUE>(VALUE());
}

template <class KEY, class VALUE>
bool TClibMap<KEY, VALUE>::SetAt(ARG_KEY key, ARG_VALUE newValue) {
    bool bFound;
    CAssoc* pAssoc = FindOrInsert(key, bFound);
    if (pAssoc != nullptr) pAssoc->value = newValue;
    return bFound;
}

template <class KEY, class VALUE>
bool TClibMap<KEY, VALUE>::RemoveKey(ARG_KEY key) {
    if (m_pHashTable == nullptr) return false;
    CAssoc** ppPrev = &m_pHashTable[BucketOf(key)];
    for (CAssoc* pAssoc = *ppPrev; pAssoc != nullptr; pAssoc = pAssoc->pNext) {
        if (CompareElementArg<KEY>(pAssoc->key, key)) {
            *ppPrev = pAssoc->pNext;
            FreeNode(pAssoc);
            return true;
        }
        ppPrev = &pAssoc->pNext;
    }
    return false;
}

template <class KEY, class VALUE>
void TClibMap<KEY, VALUE>::RemoveAll() {
    if (m_pHashTable != nullptr) {
        for (UINT nBucket = 0; nBucket < m_nTableSize; ++nBucket) {
            for (CAssoc* pAssoc = m_pHashTable[nBucket]; pAssoc != nullptr;
                 pAssoc = pAssoc->pNext) {
                ResetFields(pAssoc);
            }
        }
        std::free(m_pHashTable);
        m_pHashTable = nullptr;
    }
    m_nCount = 0;
    m_pAssocFree = nullptr;
    TClibPlex::FreeDataChain(m_pChunks);
    m_pChunks = nullptr;
}

template <class KEY, class VALUE>
void TClibMap<KEY, VALUE>::GetNextAssoc(TClibPosition& rNextPosition, KEY& rKey,
                                        VALUE& rValue) const {
    CAssoc* pAssocRet = reinterpret_cast<CAssoc*>(rNextPosition);
    if (rNextPosition == CLIB_BEFORE_START_POSITION) {
        pAssocRet = nullptr;
        for (UINT nBucket = 0; m_pHashTable != nullptr && nBucket < m_nTableSize; ++nBucket) {
            if ((pAssocRet = m_pHashTable[nBucket]) != nullptr) break;
        }
    }
    CLIB_VERIFY_TEXT(pAssocRet != nullptr, "pAssocRet!=NULL");
    if (pAssocRet == nullptr) {
        rNextPosition = nullptr;
        return;
    }
    CAssoc* pAssocNext = pAssocRet->pNext;
    if (pAssocNext == nullptr) {
        for (UINT nBucket = BucketOf(ElementArg<KEY>(pAssocRet->key)) + 1; nBucket < m_nTableSize;
             ++nBucket) {
            if ((pAssocNext = m_pHashTable[nBucket]) != nullptr) break;
        }
    }
    rNextPosition = reinterpret_cast<TClibPosition>(pAssocNext);
    rKey = pAssocRet->key;
    rValue = pAssocRet->value;
}

// The instantiations the library provides (ClibMap.cpp).
extern template class TClibMap<WORD, DWORD>;
extern template class TClibMap<WORD, void*>;
extern template class TClibMap<DWORD, DWORD>;
extern template class TClibMap<DWORD, void*>;
extern template class TClibMap<DWORD_PTR, DWORD>;
extern template class TClibMap<DWORD_PTR, void*>;
extern template class TClibMap<void*, void*>;
extern template class TClibMap<void*, DWORD>;
extern template class TClibMap<TClibStr, DWORD>;
extern template class TClibMap<TClibStr, void*>;
extern template class TClibMap<TClibStr, TClibStr>;
