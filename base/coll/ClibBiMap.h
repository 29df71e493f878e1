// TClibBiMap: a hash map from unique keys to values that can also be
// searched by value. Besides the key table of an ordinary map it keeps a
// second table over the values: for every distinct value one node (the head
// of that value) sits in a value bucket, and the other nodes with the same
// value hang behind it on a same-value chain. The library provides it for
// DWORD keys and values.
//
// As TClibMap: tables of fixed size (17 unless InitHashTable says
// otherwise), nodes from chunks recycled through a free list, bucket-order
// iteration, and all storage released when the map becomes empty while
// m_bFreeWhenEmpty is set. No lock of its own: the owner guards it.
#pragma once

#include <cstdlib>
#include <cstring>

#include "base/clib/Verify.h"
#include "base/coll/Elements.h"
#include "base/coll/Plex.h"

template <class KEY, class VALUE>
class TClibBiMap {
public:
    // nBlockSize: nodes per chunk (at least 1); the shifts are applied to a
    // key and to a value before the modulo of the table size.
    TClibBiMap(int nBlockSize, int nKeyShift, int nValueShift);
    ~TClibBiMap() { RemoveAll(); }
    TClibBiMap(const TClibBiMap&) = delete;
    TClibBiMap& operator=(const TClibBiMap&) = delete;

    int GetCount() const { return m_nCount; }

    // Sets the bucket count of both tables of an empty map; bAllocNow
    // allocates them at once, otherwise the next insertion does.
    void InitHashTable(UINT nHashSize, bool bAllocNow);
    // True when the key existed (it moves to the new value), false when a
    // node was made (or none could be had).
    bool SetAt(KEY key, VALUE value);
    bool Lookup(KEY key, VALUE& rValue) const;
    bool RemoveKey(KEY key);
    void RemoveAll();

    // The start of a walk over the keys that have the value (NULL for none):
    // the node that first brought the value in, then the others newest first.
    TClibPosition FindValue(VALUE value) const;
    // Yields the key at rPos and moves along the same-value chain (NULL
    // after its last key).
    void GetNextKey(TClibPosition& rPos, KEY& rKey) const;

    // Walks all associations in key-bucket order, as TClibMap does.
    TClibPosition GetStartPosition() const {
        return m_nCount != 0 ? CLIB_BEFORE_START_POSITION : nullptr;
    }
    void GetNextAssoc(TClibPosition& rNextPosition, KEY& rKey, VALUE& rValue) const;

    // The exchange with an XML profile section (Exchange) belongs with the
    // profile classes and is declared there.

protected:
    struct CAssoc {
        CAssoc* pNext;       // next in the key bucket, or in the free list
        CAssoc* pNextValue;  // next head in the value bucket; set on heads only
        CAssoc* pLink;       // next node with the same value
        KEY key;
        VALUE value;
    };

    // Key bucket out (also without a table) and the key's node, or NULL.
    CAssoc* FindNode(KEY key, UINT& rBucket) const;
    // Value bucket out (also without a table) and the value's head, or NULL.
    CAssoc* FindValueNode(VALUE value, UINT& rBucket) const;
    // A zeroed node from the free list (refilled from a new chunk), count + 1;
    // NULL when no chunk could be had.
    CAssoc* NewNode();
    // Zeroes and recycles the node; the last one empties the map.
    void FreeNode(CAssoc* pAssoc);

    UINT KeyBucket(KEY key) const { return HashKey<KEY>(key, m_nKeyShift) % m_nTableSize; }
    UINT ValueBucket(VALUE value) const {
        return HashKey<VALUE>(value, m_nValueShift) % m_nTableSize;
    }
    // Takes a node out of its value's chain; false on an inconsistency
    // (reported), the node then unchanged.
    bool UnlinkValue(CAssoc* pAssoc);
    // Enters the node under the value: behind the value's head, or as head.
    void LinkValue(CAssoc* pAssoc, VALUE value);
    void FreeTables();

    CAssoc** m_pKeyHashTable;    // malloc'ed, NULL until needed
    CAssoc** m_pValueHashTable;  // malloc'ed together with the key table
    UINT m_nTableSize;
    int m_nKeyShift;
    int m_nValueShift;
    int m_nCount;
    CAssoc* m_pAssocFree;
    TClibPlex* m_pChunks;  // owned, freed when the map empties
    int m_nChunkSize;

public:
    // While set, removing the last association frees the tables and chunks.
    bool m_bFreeWhenEmpty;
};

template <class KEY, class VALUE>
TClibBiMap<KEY, VALUE>::TClibBiMap(int nBlockSize, int nKeyShift, int nValueShift)
    : m_pKeyHashTable(nullptr),
      m_pValueHashTable(nullptr),
      m_nTableSize(17),
      m_nKeyShift(nKeyShift),
      m_nValueShift(nValueShift),
      m_nCount(0),
      m_pAssocFree(nullptr),
      m_pChunks(nullptr),
      m_nChunkSize(nBlockSize),
      m_bFreeWhenEmpty(true) {}

template <class KEY, class VALUE>
void TClibBiMap<KEY, VALUE>::FreeTables() {
    std::free(m_pKeyHashTable);
    std::free(m_pValueHashTable);
    m_pKeyHashTable = nullptr;
    m_pValueHashTable = nullptr;
}

template <class KEY, class VALUE>
void TClibBiMap<KEY, VALUE>::InitHashTable(UINT nHashSize, bool bAllocNow) {
    // Resizing would strand the nodes of a filled map; a zero size has no bucket.
    CLIB_VERIFY(m_nCount == 0);
    CLIB_VERIFY(nHashSize > 0);
    if (m_nCount != 0 || nHashSize == 0) return;
    FreeTables();
    m_nTableSize = nHashSize;
    if (!bAllocNow) return;
    m_pKeyHashTable = static_cast<CAssoc**>(std::calloc(nHashSize, sizeof(CAssoc*)));
    CLIB_VERIFY_TEXT(m_pKeyHashTable != nullptr, "m_pKeyHashTable!=NULL");
    if (m_pKeyHashTable == nullptr) return;
    m_pValueHashTable = static_cast<CAssoc**>(std::calloc(nHashSize, sizeof(CAssoc*)));
    CLIB_VERIFY_TEXT(m_pValueHashTable != nullptr, "m_pValueHashTable!=NULL");
    // The two tables exist together or not at all.
    if (m_pValueHashTable == nullptr) FreeTables();
}

template <class KEY, class VALUE>
typename TClibBiMap<KEY, VALUE>::CAssoc* TClibBiMap<KEY, VALUE>::FindNode(KEY key,
                                                                          UINT& rBucket) const {
    rBucket = KeyBucket(key);
    if (m_pKeyHashTable == nullptr) return nullptr;
    for (CAssoc* pAssoc = m_pKeyHashTable[rBucket]; pAssoc != nullptr; pAssoc = pAssoc->pNext) {
        if (pAssoc->key == key) return pAssoc;
    }
    return nullptr;
}

template <class KEY, class VALUE>
typename TClibBiMap<KEY, VALUE>::CAssoc* TClibBiMap<KEY, VALUE>::FindValueNode(
    VALUE value, UINT& rBucket) const {
    rBucket = ValueBucket(value);
    if (m_pValueHashTable == nullptr) return nullptr;
    for (CAssoc* pAssoc = m_pValueHashTable[rBucket]; pAssoc != nullptr;
         pAssoc = pAssoc->pNextValue) {
        if (pAssoc->value == value) return pAssoc;
    }
    return nullptr;
}

template <class KEY, class VALUE>
typename TClibBiMap<KEY, VALUE>::CAssoc* TClibBiMap<KEY, VALUE>::NewNode() {
    if (m_pAssocFree == nullptr) {
        if (!clibRefillFreeList(m_pChunks, m_pAssocFree, m_nChunkSize)) return nullptr;
    }
    CAssoc* pAssoc = m_pAssocFree;
    m_pAssocFree = pAssoc->pNext;
    std::memset(static_cast<void*>(pAssoc), 0, sizeof(CAssoc));
    ++m_nCount;
    return pAssoc;
}

template <class KEY, class VALUE>
void TClibBiMap<KEY, VALUE>::FreeNode(CAssoc* pAssoc) {
    std::memset(static_cast<void*>(pAssoc), 0, sizeof(CAssoc));
    pAssoc->pNext = m_pAssocFree;
    m_pAssocFree = pAssoc;
    --m_nCount;
    if (m_nCount == 0 && m_bFreeWhenEmpty) RemoveAll();
}

template <class KEY, class VALUE>
bool TClibBiMap<KEY, VALUE>::UnlinkValue(CAssoc* pAssoc) {
    UINT nBucket;
    CAssoc* pHead = FindValueNode(pAssoc->value, nBucket);
    CLIB_VERIFY_TEXT(pHead != nullptr, "pAssocValue!=NULL");
    if (pHead == nullptr) return false;
    if (pHead != pAssoc) {
        CAssoc* pPrev = pHead;
        while (pPrev->pLink != nullptr && pPrev->pLink != pAssoc)
            pPrev = pPrev->pLink;
        CLIB_VERIFY_TEXT(pPrev->pLink != nullptr, "pLink!=NULL");
        if (pPrev->pLink == nullptr) return false;
        pPrev->pLink = pAssoc->pLink;
    } else {
        // The head leaves the bucket; its next same-value node takes its place.
        CAssoc** ppSlot = &m_pValueHashTable[nBucket];
        while (*ppSlot != pAssoc)
            ppSlot = &(*ppSlot)->pNextValue;
        CAssoc* pNextHead = pAssoc->pLink;
        if (pNextHead != nullptr) {
            pNextHead->pNextValue = pAssoc->pNextValue;
            *ppSlot = pNextHead;
        } else {
            *ppSlot = pAssoc->pNextValue;
        }
    }
    pAssoc->pLink = nullptr;
    pAssoc->pNextValue = nullptr;
    return true;
}

template <class KEY, class VALUE>
void TClibBiMap<KEY, VALUE>::LinkValue(CAssoc* pAssoc, VALUE value) {
    pAssoc->value = value;
    UINT nBucket;
    CAssoc* pHead = FindValueNode(value, nBucket);
    if (pHead != nullptr && pHead != pAssoc) {
        pAssoc->pLink = pHead->pLink;
        pHead->pLink = pAssoc;
    } else {
        pAssoc->pLink = nullptr;
        pAssoc->pNextValue = m_pValueHashTable[nBucket];
        m_pValueHashTable[nBucket] = pAssoc;
    }
}

template <class KEY, class VALUE>
bool TClibBiMap<KEY, VALUE>::SetAt(KEY key, VALUE value) {
    if (m_pKeyHashTable == nullptr) {
        InitHashTable(m_nTableSize, true);
        if (m_pKeyHashTable == nullptr) return false;
    }
    UINT nBucket;
    CAssoc* pAssoc = FindNode(key, nBucket);
    bool bExisted = pAssoc != nullptr;
    if (bExisted) {
        if (!UnlinkValue(pAssoc)) return true;
    } else {
        pAssoc = NewNode();
        if (pAssoc == nullptr) return false;
        pAssoc->key = key;
        pAssoc->pNext = m_pKeyHashTable[nBucket];
        m_pKeyHashTable[nBucket] = pAssoc;
    }
    LinkValue(pAssoc, value);
    return bExisted;
}

template <class KEY, class VALUE>
bool TClibBiMap<KEY, VALUE>::Lookup(KEY key, VALUE& rValue) const {
    UINT nBucket;
    CAssoc* pAssoc = FindNode(key, nBucket);
    if (pAssoc == nullptr) return false;
    rValue = pAssoc->value;
    return true;
}

template <class KEY, class VALUE>
bool TClibBiMap<KEY, VALUE>::RemoveKey(KEY key) {
    if (m_pKeyHashTable == nullptr) return false;
    CAssoc** ppPrev = &m_pKeyHashTable[KeyBucket(key)];
    for (CAssoc* pAssoc = *ppPrev; pAssoc != nullptr; pAssoc = pAssoc->pNext) {
        if (pAssoc->key == key) {
            if (!UnlinkValue(pAssoc)) return false;
            *ppPrev = pAssoc->pNext;
            FreeNode(pAssoc);
            return true;
        }
        ppPrev = &pAssoc->pNext;
    }
    return false;
}

template <class KEY, class VALUE>
void TClibBiMap<KEY, VALUE>::RemoveAll() {
    if (m_pKeyHashTable != nullptr) {
        for (UINT nBucket = 0; nBucket < m_nTableSize; ++nBucket) {
            for (CAssoc* pAssoc = m_pKeyHashTable[nBucket]; pAssoc != nullptr;
                 pAssoc = pAssoc->pNext) {
                pAssoc->key = KEY();
                pAssoc->value = VALUE();
            }
        }
    }
    FreeTables();
    m_nCount = 0;
    m_pAssocFree = nullptr;
    TClibPlex::FreeDataChain(m_pChunks);
    m_pChunks = nullptr;
}

template <class KEY, class VALUE>
TClibPosition TClibBiMap<KEY, VALUE>::FindValue(VALUE value) const {
    UINT nBucket;
    return reinterpret_cast<TClibPosition>(FindValueNode(value, nBucket));
}

template <class KEY, class VALUE>
void TClibBiMap<KEY, VALUE>::GetNextKey(TClibPosition& rPos, KEY& rKey) const {
    CAssoc* pAssoc = reinterpret_cast<CAssoc*>(rPos);
    CLIB_VERIFY_TEXT(pAssoc != nullptr, "pAssoc!=NULL");
    if (pAssoc == nullptr) return;
    rKey = pAssoc->key;
    rPos = reinterpret_cast<TClibPosition>(pAssoc->pLink);
}

template <class KEY, class VALUE>
void TClibBiMap<KEY, VALUE>::GetNextAssoc(TClibPosition& rNextPosition, KEY& rKey,
                                          VALUE& rValue) const {
    CAssoc* pAssocRet = reinterpret_cast<CAssoc*>(rNextPosition);
    if (rNextPosition == CLIB_BEFORE_START_POSITION) {
        pAssocRet = nullptr;
        for (UINT nBucket = 0; m_pKeyHashTable != nullptr && nBucket < m_nTableSize; ++nBucket) {
            if ((pAssocRet = m_pKeyHashTable[nBucket]) != nullptr) break;
        }
    }
    CLIB_VERIFY_TEXT(pAssocRet != nullptr, "pAssocRet!=NULL");
    if (pAssocRet == nullptr) {
        rNextPosition = nullptr;
        return;
    }
    CAssoc* pAssocNext = pAssocRet->pNext;
    if (pAssocNext == nullptr) {
        for (UINT nBucket = KeyBucket(pAssocRet->key) + 1; nBucket < m_nTableSize; ++nBucket) {
            if ((pAssocNext = m_pKeyHashTable[nBucket]) != nullptr) break;
        }
    }
    rNextPosition = reinterpret_cast<TClibPosition>(pAssocNext);
    rKey = pAssocRet->key;
    rValue = pAssocRet->value;
}

// The instantiation the library provides (ClibBiMap.cpp).
extern template class TClibBiMap<DWORD, DWORD>;
