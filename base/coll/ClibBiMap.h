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

#include "base/coll/HashCore.h"

template <class KEY, class VALUE>
struct TClibBiMapAssoc {
    TClibBiMapAssoc* pNext;       // next in the key bucket, or in the free list
    TClibBiMapAssoc* pNextValue;  // next head in the value bucket; set on heads only
    TClibBiMapAssoc* pLink;       // next node with the same value
    KEY key;
    VALUE value;

    static void Init(TClibBiMapAssoc* pAssoc) {
        std::memset(static_cast<void*>(pAssoc), 0, sizeof(TClibBiMapAssoc));
    }
    static void Reset(TClibBiMapAssoc* pAssoc) {
        TClibBiMapAssoc* pNextSaved = pAssoc->pNext;
        Init(pAssoc);
        pAssoc->pNext = pNextSaved;  // the core still walks the bucket through it
    }
};

// The key table, the nodes and the walk in bucket order are the shared hash
// core's; this class adds the value table and the same-value chains.
template <class KEY, class VALUE>
class TClibBiMap : protected TClibHashCore<KEY, TClibBiMapAssoc<KEY, VALUE>> {
    typedef TClibHashCore<KEY, TClibBiMapAssoc<KEY, VALUE>> Core;
    typedef TClibBiMapAssoc<KEY, VALUE> CAssoc;

public:
    // nBlockSize: nodes per chunk (at least 1); the shifts are applied to a
    // key and to a value before the modulo of the table size.
    TClibBiMap(int nBlockSize, int nKeyShift, int nValueShift)
        : Core(nBlockSize, nKeyShift), m_pValueHashTable(nullptr), m_nValueShift(nValueShift) {}
    ~TClibBiMap() { RemoveAll(); }

    using Core::GetCount;
    using Core::GetStartPosition;
    using Core::m_bFreeWhenEmpty;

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
    void GetNextAssoc(TClibPosition& rNextPosition, KEY& rKey, VALUE& rValue) const;

    // The exchange with an XML profile section (Exchange) belongs with the
    // profile classes and is declared there.

protected:
    // Value bucket out (also without a table) and the value's head, or NULL.
    CAssoc* FindValueNode(VALUE value, UINT& rBucket) const;
    UINT ValueBucket(VALUE value) const {
        return HashKey<VALUE>(value, m_nValueShift) % this->m_nTableSize;
    }
    // Both tables, or neither.
    bool EnsureTables();
    void FreeValueTable() {
        std::free(m_pValueHashTable);
        m_pValueHashTable = nullptr;
    }
    // Takes a node out of its value's chain; false on an inconsistency
    // (reported), the node then unchanged.
    bool UnlinkValue(CAssoc* pAssoc);
    // Enters the node under the value: behind the value's head, or as head.
    void LinkValue(CAssoc* pAssoc, VALUE value);

    CAssoc** m_pValueHashTable;  // malloc'ed with the key table, NULL until needed
    int m_nValueShift;
};

template <class KEY, class VALUE>
bool TClibBiMap<KEY, VALUE>::EnsureTables() {
    if (this->m_pHashTable == nullptr) this->AllocTable();
    if (this->m_pHashTable != nullptr && m_pValueHashTable == nullptr) {
        m_pValueHashTable = static_cast<CAssoc**>(std::calloc(this->m_nTableSize, sizeof(CAssoc*)));
        CLIB_VERIFY_TEXT(m_pValueHashTable != nullptr, "m_pValueHashTable!=NULL");
    }
    if (this->m_pHashTable != nullptr && m_pValueHashTable != nullptr) return true;
    if (this->m_nCount == 0) {
        std::free(this->m_pHashTable);
        this->m_pHashTable = nullptr;
    }
    return false;
}

template <class KEY, class VALUE>
void TClibBiMap<KEY, VALUE>::InitHashTable(UINT nHashSize, bool bAllocNow) {
    if (this->m_nCount != 0 || nHashSize == 0) {
        Core::InitHashTable(nHashSize, false);  // reports the misuse
        return;
    }
    FreeValueTable();
    Core::InitHashTable(nHashSize, false);
    if (bAllocNow) EnsureTables();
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
    if (!EnsureTables()) return false;
    bool bFound;
    CAssoc* pAssoc = this->FindOrInsert(key, bFound);
    if (pAssoc == nullptr) return false;
    if (bFound && !UnlinkValue(pAssoc)) return true;
    LinkValue(pAssoc, value);
    return bFound;
}

template <class KEY, class VALUE>
bool TClibBiMap<KEY, VALUE>::Lookup(KEY key, VALUE& rValue) const {
    UINT nBucket;
    CAssoc* pAssoc = this->FindNode(key, nBucket);
    if (pAssoc == nullptr) return false;
    rValue = pAssoc->value;
    return true;
}

template <class KEY, class VALUE>
bool TClibBiMap<KEY, VALUE>::RemoveKey(KEY key) {
    UINT nBucket;
    CAssoc* pAssoc = this->FindNode(key, nBucket);
    if (pAssoc == nullptr || !UnlinkValue(pAssoc)) return false;
    Core::RemoveKey(key);
    // The core freed its own storage with the last node; the value table goes too.
    if (this->m_pHashTable == nullptr) FreeValueTable();
    return true;
}

template <class KEY, class VALUE>
void TClibBiMap<KEY, VALUE>::RemoveAll() {
    Core::RemoveAll();
    FreeValueTable();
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
    CAssoc* pAssoc = this->WalkNext(rNextPosition);
    if (pAssoc == nullptr) return;
    rKey = pAssoc->key;
    rValue = pAssoc->value;
}

// The instantiation the library provides (ClibBiMap.cpp).
extern template class TClibBiMap<DWORD, DWORD>;
