// TClibHashCore: the storage shared by the hash map and the hash set. A
// bucket table of fixed size (17 unless InitHashTable says otherwise; it
// never grows), nodes from chunks recycled through a free list, and all
// storage released when the last node goes (while m_bFreeWhenEmpty is set).
// Walks run in bucket order, newest first inside a bucket.
//
// NODE is a struct whose first member is `NODE* pNext` and which has a
// member `key`, plus two static functions: Init(NODE*) makes the fields of a
// fresh node zero, Reset(NODE*) releases them and makes them zero again.
// No lock of its own: the owner guards it.
#pragma once

#include <cstdlib>
#include <cstring>

#include "base/clib/Verify.h"
#include "base/coll/Elements.h"
#include "base/coll/Plex.h"

template <class KEY, class NODE>
class TClibHashCore {
public:
    typedef typename TClibArgType<KEY>::type ARG_KEY;

    TClibHashCore(const TClibHashCore&) = delete;
    TClibHashCore& operator=(const TClibHashCore&) = delete;

    int GetCount() const { return m_nCount; }
    TClibPosition GetStartPosition() const {
        return m_nCount != 0 ? CLIB_BEFORE_START_POSITION : nullptr;
    }
    // Sets the bucket count of an empty container; bAllocNow allocates it at
    // once, otherwise the next insertion does.
    void InitHashTable(UINT nHashSize, bool bAllocNow);
    // True when the key was present. The removal that empties the container
    // frees its storage while m_bFreeWhenEmpty is set.
    bool RemoveKey(ARG_KEY key);
    // Releases every node, the table and the chunks; size, shift, chunk size
    // and flag remain.
    void RemoveAll();

protected:
    // nBlockSize: nodes per chunk (at least 1); nHashShift: right shift of an
    // integer or text hash before the modulo (pointer keys ignore it).
    TClibHashCore(int nBlockSize, int nHashShift)
        : m_pHashTable(nullptr),
          m_nTableSize(17),
          m_nHashShift(nHashShift),
          m_nCount(0),
          m_pAssocFree(nullptr),
          m_pChunks(nullptr),
          m_nChunkSize(nBlockSize),
          m_bFreeWhenEmpty(true) {}
    ~TClibHashCore() { RemoveAll(); }

    UINT BucketOf(ARG_KEY key) const { return HashKey<KEY>(key, m_nHashShift) % m_nTableSize; }
    // Sets rBucket to the key's bucket (also without a table) and returns its
    // node, or NULL.
    NODE* FindNode(ARG_KEY key, UINT& rBucket) const;
    // A node from the free list (refilled from a new chunk), count + 1, with
    // zero fields; NULL when no chunk could be had.
    NODE* NewNode();
    // Releases the node's fields and puts it back; the last one empties the
    // container.
    void FreeNode(NODE* pAssoc);
    // The key's node, inserted in front of its bucket (with zero fields) when
    // absent; NULL when the table or a node could not be had.
    NODE* FindOrInsert(ARG_KEY key, bool& bFound);
    // The node at rNextPosition (the before-first marker or a position it
    // returned), moving the position on; NULL (reported) when there is none.
    NODE* WalkNext(TClibPosition& rNextPosition) const;
    void AllocTable();

    NODE** m_pHashTable;  // malloc'ed bucket heads; NULL until needed
    UINT m_nTableSize;
    int m_nHashShift;
    int m_nCount;
    NODE* m_pAssocFree;
    TClibPlex* m_pChunks;  // owned, freed when the container empties
    int m_nChunkSize;

public:
    // While set, removing the last node frees the table and chunks. Nothing
    // here changes it; an owner may clear it to keep the storage.
    bool m_bFreeWhenEmpty;
};

template <class KEY, class NODE>
void TClibHashCore<KEY, NODE>::AllocTable() {
    m_pHashTable = static_cast<NODE**>(std::malloc(sizeof(NODE*) * m_nTableSize));
    CLIB_VERIFY_TEXT(m_pHashTable != nullptr, "m_pHashTable!=NULL");
    if (m_pHashTable != nullptr) std::memset(m_pHashTable, 0, sizeof(NODE*) * m_nTableSize);
}

template <class KEY, class NODE>
void TClibHashCore<KEY, NODE>::InitHashTable(UINT nHashSize, bool bAllocNow) {
    // Resizing would strand the nodes of a filled table; a zero size has no bucket.
    CLIB_VERIFY(m_nCount == 0);
    CLIB_VERIFY(nHashSize > 0);
    if (m_nCount != 0 || nHashSize == 0) return;
    std::free(m_pHashTable);
    m_pHashTable = nullptr;
    m_nTableSize = nHashSize;
    if (bAllocNow) AllocTable();
}

template <class KEY, class NODE>
NODE* TClibHashCore<KEY, NODE>::FindNode(ARG_KEY key, UINT& rBucket) const {
    rBucket = BucketOf(key);
    if (m_pHashTable == nullptr) return nullptr;
    for (NODE* pAssoc = m_pHashTable[rBucket]; pAssoc != nullptr; pAssoc = pAssoc->pNext) {
        if (CompareElementArg<KEY>(pAssoc->key, key)) return pAssoc;
    }
    return nullptr;
}

template <class KEY, class NODE>
NODE* TClibHashCore<KEY, NODE>::NewNode() {
    if (m_pAssocFree == nullptr) {
        clibRefillFreeList(m_pChunks, m_pAssocFree, m_nChunkSize);
        CLIB_VERIFY_TEXT(m_pAssocFree != nullptr, "m_pAssocFree!=NULL");
        if (m_pAssocFree == nullptr) return nullptr;
    }
    NODE* pAssoc = m_pAssocFree;
    m_pAssocFree = pAssoc->pNext;
    ++m_nCount;
    NODE::Init(pAssoc);
    pAssoc->pNext = nullptr;
    return pAssoc;
}

template <class KEY, class NODE>
void TClibHashCore<KEY, NODE>::FreeNode(NODE* pAssoc) {
    NODE::Reset(pAssoc);
    pAssoc->pNext = m_pAssocFree;
    m_pAssocFree = pAssoc;
    --m_nCount;
    if (m_nCount == 0 && m_bFreeWhenEmpty) RemoveAll();
}

template <class KEY, class NODE>
NODE* TClibHashCore<KEY, NODE>::FindOrInsert(ARG_KEY key, bool& bFound) {
    UINT nBucket;
    NODE* pAssoc = FindNode(key, nBucket);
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

template <class KEY, class NODE>
bool TClibHashCore<KEY, NODE>::RemoveKey(ARG_KEY key) {
    if (m_pHashTable == nullptr) return false;
    NODE** ppPrev = &m_pHashTable[BucketOf(key)];
    for (NODE* pAssoc = *ppPrev; pAssoc != nullptr; pAssoc = pAssoc->pNext) {
        if (CompareElementArg<KEY>(pAssoc->key, key)) {
            *ppPrev = pAssoc->pNext;
            FreeNode(pAssoc);
            return true;
        }
        ppPrev = &pAssoc->pNext;
    }
    return false;
}

template <class KEY, class NODE>
void TClibHashCore<KEY, NODE>::RemoveAll() {
    if (m_pHashTable != nullptr) {
        for (UINT nBucket = 0; nBucket < m_nTableSize; ++nBucket) {
            for (NODE* pAssoc = m_pHashTable[nBucket]; pAssoc != nullptr; pAssoc = pAssoc->pNext)
                NODE::Reset(pAssoc);
        }
        std::free(m_pHashTable);
        m_pHashTable = nullptr;
    }
    m_nCount = 0;
    m_pAssocFree = nullptr;
    TClibPlex::FreeDataChain(m_pChunks);
    m_pChunks = nullptr;
}

template <class KEY, class NODE>
NODE* TClibHashCore<KEY, NODE>::WalkNext(TClibPosition& rNextPosition) const {
    NODE* pAssocRet = reinterpret_cast<NODE*>(rNextPosition);
    if (rNextPosition == CLIB_BEFORE_START_POSITION) {
        pAssocRet = nullptr;
        for (UINT nBucket = 0; m_pHashTable != nullptr && nBucket < m_nTableSize; ++nBucket) {
            if ((pAssocRet = m_pHashTable[nBucket]) != nullptr) break;
        }
    }
    CLIB_VERIFY_TEXT(pAssocRet != nullptr, "pAssocRet!=NULL");
    if (pAssocRet == nullptr) {
        rNextPosition = nullptr;
        return nullptr;
    }
    NODE* pAssocNext = pAssocRet->pNext;
    if (pAssocNext == nullptr) {
        for (UINT nBucket = BucketOf(ElementArg<KEY>(pAssocRet->key)) + 1; nBucket < m_nTableSize;
             ++nBucket) {
            if ((pAssocNext = m_pHashTable[nBucket]) != nullptr) break;
        }
    }
    rNextPosition = reinterpret_cast<TClibPosition>(pAssocNext);
    return pAssocRet;
}
