// CFmlStrHash, the engine's hash table keyed by text: a 64-bit value per key,
// chains of nodes per bucket. A plain single-threaded value type; not
// copyable.
#pragma once

#include <cstdint>

#include "formula/FmlString.h"

class CFmlStrHash {
public:
    static constexpr int kMinBuckets = 16;

    // The bucket count is at least kMinBuckets.
    explicit CFmlStrHash(int nBuckets);
    ~CFmlStrHash();
    CFmlStrHash(const CFmlStrHash&) = delete;
    CFmlStrHash& operator=(const CFmlStrHash&) = delete;

    // The key's value, or 0 on a miss. With bMoveToFront a found node becomes
    // the head of its chain.
    int64_t Find(const char* pszKey, bool bMoveToFront = false);
    // True when the key is present (moves it to the front of its chain).
    bool Contains(const char* pszKey);
    // Refused (false) when the key is present or the table has no buckets.
    bool Insert(const char* pszKey, int64_t nValue);
    // Replaces a present key's value and returns the old one; otherwise inserts
    // the key and returns 0.
    int64_t Set(const char* pszKey, int64_t nValue);
    bool Remove(const char* pszKey);

    int GetCount() const { return m_nCount; }
    int GetBucketCount() const { return m_nBuckets; }
    // The key of entry n counted in bucket order (chain order within a
    // bucket), or null beyond the entries.
    const char* GetKeyAt(int n) const;

    // Frees every node and the buckets; with nNewBuckets above 0 the table is
    // made again with that many buckets (at least kMinBuckets).
    void Destroy(int nNewBuckets = 0);

    // h = h * 33 + byte, from the last byte to the first, bytes signed.
    static uint32_t Hash(const char* pszKey);

private:
    struct Node {
        CFmlString strKey;
        int64_t nValue;
        Node* pPrev;
        Node* pNext;
    };

    void Create(int nBuckets);
    Node* FindNode(const char* pszKey, bool bMoveToFront);

    Node** m_ppBuckets = nullptr;
    int m_nBuckets = 0;
    int m_nCount = 0;
};
