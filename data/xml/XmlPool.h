// The record pools of the XML documents: node records, attribute records and
// 16-byte short texts. Three pools ("XMLNODE", "XMLATTRIB", "XMLSMALLSTR")
// are shared by every document of the process; a document made while they
// are not ready (before static initialisation reached them, or after the exit
// handler tore them down) makes three of its own.
//
// A pool draws its memory from a heap list in runs of 128 records and keeps
// freed records on a free list of its own for reuse; runs go back to the heap
// only when the pool is destroyed. Each document takes and returns records
// in batches through a small private cache (CXmlRecordCache), so that most
// records cost no lock. Documents are never shared between threads at once;
// the pools are, and lock themselves on every batch.
#pragma once

#include <cstring>

#include "base/sys/SysApi.h"

class THeapList;

constexpr int kXmlRecordsPerRun = 128;
constexpr int kXmlSmallStrBytes = 16;
constexpr int kXmlPoolsReady = 123;  // the ready marker of the shared pools

class CXmlRecordPool {
public:
    // NULL when the pool or its heap list cannot be made (reported).
    static CXmlRecordPool* Create(const char* pszName, int nRecordSize);
    static void Destroy(CXmlRecordPool* pPool);  // NULL does nothing

    // Hands out a chain of free records linked through each record's first
    // word (a batch that a document gave back, or a new run of 128); returns
    // its length, 0 when the heap list refuses a run.
    int Take(void*& rpHead, void*& rpTail);
    // Gives back a chain of nCount records of this pool.
    void Give(void* pHead, void* pTail, int nCount);

    int GetRecordSize() const { return m_nRecordSize; }
    int GetRunCount() const;  // runs drawn from the heap list so far

private:
    CXmlRecordPool(THeapList* pRuns, int nRecordSize);
    ~CXmlRecordPool();
    CXmlRecordPool(const CXmlRecordPool&) = delete;
    CXmlRecordPool& operator=(const CXmlRecordPool&) = delete;

    // A chain of free records as it was given back.
    struct CBatch {
        void* pHead;
        void* pTail;
        int nCount;
    };
    // Under the section: a new run threaded into a batch; false when refused.
    bool AddRun();
    void PushBatch(void* pHead, void* pTail, int nCount);

    mutable CRITICAL_SECTION m_cs;  // guards the fields below
    THeapList* m_pRuns;             // owned; one block per run
    int m_nRecordSize;
    CBatch* m_pBatches;  // owned, from the library allocator
    int m_nBatches;
    int m_nMaxBatches;
    int m_nRuns;
};

// The three pools a document uses.
struct CXmlPools {
    CXmlRecordPool* pNodes = nullptr;
    CXmlRecordPool* pAttribs = nullptr;
    CXmlRecordPool* pSmallStrs = nullptr;

    bool IsComplete() const {
        return pNodes != nullptr && pAttribs != nullptr && pSmallStrs != nullptr;
    }
    // Makes three private pools; false (and none kept) when one cannot be made.
    bool CreateOwn();
    void DestroyOwn();
};

// The shared pools when they are ready (the marker is kXmlPoolsReady and all
// three exist); false otherwise. Any thread may call it.
bool XmlGetSharedPools(CXmlPools& rPools);
// True while the shared pools exist (cleared by the exit handler).
bool XmlSharedPoolsReady();

// A document's cache in front of one pool: records are handed out from it
// without a lock and come back to it; it draws and returns whole chains.
class CXmlRecordCache {
public:
    CXmlRecordCache() = default;
    ~CXmlRecordCache() { Flush(); }
    CXmlRecordCache(const CXmlRecordCache&) = delete;
    CXmlRecordCache& operator=(const CXmlRecordCache&) = delete;

    void Attach(CXmlRecordPool* pPool) {
        m_pPool = pPool;
        m_nRecordSize = pPool != nullptr ? static_cast<size_t>(pPool->GetRecordSize()) : 0;
    }
    CXmlRecordPool* GetPool() const { return m_pPool; }

    // A zero-filled record, or NULL when the pool cannot give one.
    void* Alloc() {
        if (m_pHead == nullptr && !Refill()) return nullptr;
        void* p = m_pHead;
        m_pHead = *static_cast<void**>(p);
        if (m_pHead == nullptr) m_pTail = nullptr;
        --m_nCount;
        std::memset(p, 0, m_nRecordSize);
        return p;
    }
    void Free(void* p) {
        *static_cast<void**>(p) = m_pHead;
        if (m_pHead == nullptr) m_pTail = p;
        m_pHead = p;
        if (++m_nCount >= kMaxCached) Flush();
    }
    // Returns every cached record to the pool.
    void Flush();
    // Forgets the cached records without returning them (their pool is gone).
    void Abandon() { m_pHead = m_pTail = nullptr, m_nCount = 0; }

private:
    static constexpr int kMaxCached = 512;

    bool Refill();

    CXmlRecordPool* m_pPool = nullptr;  // not owned
    size_t m_nRecordSize = 0;
    void* m_pHead = nullptr;
    void* m_pTail = nullptr;
    int m_nCount = 0;
};
