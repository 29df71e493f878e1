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

#include "base/coll/HashCore.h"
#include "base/str/ClibStr.h"

template <class KEY, class VALUE>
struct TClibMapAssoc {
    TClibMapAssoc* pNext;  // next in the bucket, or in the free list
    KEY key;
    VALUE value;

    static void Init(TClibMapAssoc* pAssoc) {
        ConstructElements<KEY>(&pAssoc->key, 1);
        ConstructElements<VALUE>(&pAssoc->value, 1);
    }
    static void Reset(TClibMapAssoc* pAssoc) {
        DestructElements<KEY>(&pAssoc->key, 1);
        DestructElements<VALUE>(&pAssoc->value, 1);
        Init(pAssoc);
    }
};

template <class KEY, class VALUE>
class TClibMap : public TClibHashCore<KEY, TClibMapAssoc<KEY, VALUE>> {
    typedef TClibHashCore<KEY, TClibMapAssoc<KEY, VALUE>> Core;

public:
    typedef typename Core::ARG_KEY ARG_KEY;
    typedef typename TClibArgType<VALUE>::type ARG_VALUE;

    // nBlockSize: nodes per chunk (at least 1); nHashShift: right shift of an
    // integer or text hash before the modulo (pointer keys ignore it).
    TClibMap(int nBlockSize, int nHashShift) : Core(nBlockSize, nHashShift) {}

    // GetCount, GetStartPosition, InitHashTable, RemoveKey and RemoveAll come
    // from the core (HashCore.h).

    // True with rValue set (a string value shares its text) when present.
    bool Lookup(ARG_KEY key, VALUE& rValue) const {
        UINT nBucket;
        CAssoc* pAssoc = this->FindNode(key, nBucket);
        if (pAssoc == nullptr) return false;
        rValue = pAssoc->value;
        return true;
    }
    // The stored value, or 0 (NULL text) when absent; inserts nothing.
    ARG_VALUE GetValue(ARG_KEY key) const {
        UINT nBucket;
        CAssoc* pAssoc = this->FindNode(key, nBucket);
        return pAssoc != nullptr ? ElementArg<VALUE>(pAssoc->value) : ARG_VALUE();
    }
    // The stored value; an absent key is first inserted with a zero value
    // (the empty string, whose text is returned).
    ARG_VALUE GetOrAdd(ARG_KEY key) {
        bool bFound;
        CAssoc* pAssoc = this->FindOrInsert(key, bFound);
        // Without a node the zero value still comes back (the static empty text).
        return pAssoc != nullptr ? ElementArg<VALUE>(pAssoc->value) : ElementArg<VALUE>(VALUE());
    }
    // True when the key existed (its value replaced), false when inserted.
    bool SetAt(ARG_KEY key, ARG_VALUE newValue) {
        bool bFound;
        CAssoc* pAssoc = this->FindOrInsert(key, bFound);
        if (pAssoc != nullptr) pAssoc->value = newValue;
        return bFound;
    }
    // Yields the association at rNextPosition (the before-first marker or a
    // position it returned) and moves it on; NULL after the last one.
    void GetNextAssoc(TClibPosition& rNextPosition, KEY& rKey, VALUE& rValue) const {
        CAssoc* pAssoc = this->WalkNext(rNextPosition);
        if (pAssoc == nullptr) return;
        rKey = pAssoc->key;
        rValue = pAssoc->value;
    }

    // The exchange of the whole map with an XML profile section (Exchange)
    // belongs with the profile classes and is declared there.

protected:
    typedef TClibMapAssoc<KEY, VALUE> CAssoc;
};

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
