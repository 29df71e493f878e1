// TClibSet: the hash set of the base library, TClibMap without values. The
// same table of fixed size (17 unless InitHashTable says otherwise; it never
// grows), the same bucket function, node chunks recycled through a free list
// and all storage released when the set becomes empty (while
// m_bFreeWhenEmpty is set). Iteration runs in bucket order, newest first
// inside a bucket.
//
// Keys are passed in their argument type. No lock of its own: the owner
// guards it.
#pragma once

#include "base/coll/HashCore.h"

template <class KEY>
struct TClibSetAssoc {
    TClibSetAssoc* pNext;  // next in the bucket, or in the free list
    KEY key;

    static void Init(TClibSetAssoc* pAssoc) { ConstructElements<KEY>(&pAssoc->key, 1); }
    static void Reset(TClibSetAssoc* pAssoc) {
        DestructElements<KEY>(&pAssoc->key, 1);
        Init(pAssoc);
    }
};

template <class KEY>
class TClibSet : public TClibHashCore<KEY, TClibSetAssoc<KEY>> {
    typedef TClibHashCore<KEY, TClibSetAssoc<KEY>> Core;

public:
    typedef typename Core::ARG_KEY ARG_KEY;

    // nBlockSize: nodes per chunk (at least 1); nHashShift: right shift of an
    // integer hash before the modulo (pointer keys ignore it).
    TClibSet(int nBlockSize, int nHashShift) : Core(nBlockSize, nHashShift) {}

    // GetCount, GetStartPosition, InitHashTable, RemoveKey and RemoveAll come
    // from the core (HashCore.h).

    bool Lookup(ARG_KEY key) const {
        UINT nBucket;
        return this->FindNode(key, nBucket) != nullptr;
    }
    bool Contains(ARG_KEY key) const { return Lookup(key); }
    // Inserts an absent key in front of its bucket; a present key changes
    // nothing. After a reported allocation failure the key is not added.
    void Add(ARG_KEY key) {
        bool bFound;
        this->FindOrInsert(key, bFound);
    }
    // Yields the key at rNextPosition (the before-first marker or a position
    // it returned) and moves it on; NULL after the last one.
    void GetNext(TClibPosition& rNextPosition, KEY& rKey) const {
        TClibSetAssoc<KEY>* pAssoc = this->WalkNext(rNextPosition);
        if (pAssoc != nullptr) rKey = pAssoc->key;
    }
};

// The instantiations the library provides (ClibSet.cpp).
extern template class TClibSet<WORD>;
extern template class TClibSet<DWORD>;
extern template class TClibSet<void*>;
