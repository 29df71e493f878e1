// Heap lists hand out blocks of one fixed size. A pooled list allocates
// memory in chunks of several blocks, keeps freed blocks on a free list
// (taken from its head, returned to its tail, so the oldest free block goes
// out first) and gives memory back only when it is destroyed; an unpooled list
// allocates and frees every block on its own. A list may cap the blocks it
// hands out and may charge its memory to a heap manager, which refuses memory
// beyond a cap in megabytes.
//
// Locks: a list's section is taken before its manager's, never the other way;
// both are leaf locks held for one operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "base/coll/ClibList.h"
#include "base/coll/ClibSet.h"
#include "base/sys/SysApi.h"

// The memory accounting a heap list charges.
class IHeapManager {
public:
    virtual ~IHeapManager() {}
};

// Counts the bytes of its heap lists against a cap. Any thread may call it.
class THeapManager : public IHeapManager {
public:
    explicit THeapManager(int nQuotaMB);  // negative: no limit
    ~THeapManager() override;
    THeapManager(const THeapManager&) = delete;
    THeapManager& operator=(const THeapManager&) = delete;

    void SetQuota(int nQuotaMB);
    int GetQuota() const;
    int64_t GetUsedBytes() const;
    int GetUsedMB() const { return static_cast<int>(GetUsedBytes() >> 20); }

    // nBytes from the heap, charged: NULL when (bytes in use + nBytes) >> 20
    // would exceed a cap that is not negative, or when the heap refuses.
    void* Alloc(size_t nBytes);
    // Frees memory from Alloc and takes its bytes off the count.
    void Free(void* p, size_t nBytes);

private:
    mutable CRITICAL_SECTION m_cs;  // recursive; guards both fields
    int m_nQuotaMB;
    int64_t m_nUsedBytes;
};

// Flag bits a heap list keeps for its owner.
enum {
    HLF_CORE_HEAP = 0x01,    // charged to the resource manager's core heap manager
    HLF_LOAD_MARK = 0x02,    // added by the resource manager with HLF_MEMORY_LOAD
    HLF_MEMORY_LOAD = 0x10,  // counted for the memory load
};

// A named pool of fixed-size blocks.
class IHeapList {
public:
    virtual const char* GetName() = 0;
    virtual DWORD GetFlags() = 0;
    // A block, or NULL when the cap, the heap manager or the heap refuses.
    virtual void* Alloc() = 0;
    // Gives back a block of this list; NULL does nothing. A block the list
    // has not handed out is reported and left alone.
    virtual void Free(void* pBlock) = 0;
    // Writes every chunk's memory in allocation order; nothing happens when
    // the file cannot be created.
    virtual void DumpToFile(const char* pszPath) = 0;
    virtual int GetChunkCount() = 0;
    virtual int GetBlockSize() = 0;
    virtual int GetCapacity() = 0;   // blocks per chunk x chunks
    virtual int GetUsedCount() = 0;  // blocks handed out
    virtual int GetFreeCount() = 0;  // blocks on the free list
    virtual int GetMaxCount() = 0;   // after rounding; 0 or less: no limit
    // Walk of the blocks handed out, in no particular order; no lock is
    // taken, so the owner keeps the list still meanwhile. The first position
    // is NULL when none is handed out.
    virtual TClibPosition GetFirstUsedPosition() = 0;
    virtual void* GetNextUsed(TClibPosition& rPosition) = 0;
    virtual ~IHeapList() {}
};

class THeapList : public IHeapList {
public:
    // A new list: nInitialChunks chunks are made at once when pooled (a chunk
    // that cannot be had is reported and skipped); a positive nMaxBlocks of a
    // pooled list is rounded up to whole chunks. NULL when a size is below 1
    // (reported) or the object cannot be allocated. pManager is not owned.
    static THeapList* Create(const char* pszName, DWORD nFlags, int nInitialChunks,
                             int nBlocksPerChunk, int nBlockSize, int nMaxBlocks, BOOL bPooled,
                             THeapManager* pManager);
    // Destroys a list from Create; NULL does nothing. Blocks of an unpooled
    // list still handed out stay with their holders.
    static void Destroy(THeapList* pList);

    const char* GetName() override { return m_szName; }
    DWORD GetFlags() override { return m_nFlags; }
    void* Alloc() override;
    void Free(void* pBlock) override;
    void DumpToFile(const char* pszPath) override;
    int GetChunkCount() override { return Load(m_nChunks); }
    int GetBlockSize() override { return m_nBlockSize; }
    int GetCapacity() override { return m_nBlocksPerChunk * Load(m_nChunks); }
    int GetUsedCount() override { return Load(m_nUsed); }
    int GetFreeCount() override { return Load(m_nFree); }
    int GetMaxCount() override { return m_nMaxBlocks; }
    TClibPosition GetFirstUsedPosition() override;
    void* GetNextUsed(TClibPosition& rPosition) override;

    BOOL IsPooled() const { return m_bPooled; }
    THeapManager* GetManager() const { return m_pManager; }

private:
    THeapList(const char* pszName, DWORD nFlags, int nBlocksPerChunk, int nBlockSize,
              int nMaxBlocks, BOOL bPooled, THeapManager* pManager);
    ~THeapList() override;
    THeapList(const THeapList&) = delete;
    THeapList& operator=(const THeapList&) = delete;

    // The counting getters read without the section and may see a value in
    // the middle of a change; the counters change only under it.
    static int Load(const int& n) { return __atomic_load_n(&n, __ATOMIC_RELAXED); }
    static void Store(int& n, int nValue) { __atomic_store_n(&n, nValue, __ATOMIC_RELAXED); }

    size_t ChunkBytes() const {
        return static_cast<size_t>(m_nBlocksPerChunk) * static_cast<size_t>(m_nBlockSize);
    }
    // nBytes from the manager or, without one, from the heap; NULL when refused.
    void* GetMemory(size_t nBytes);
    void PutMemory(void* p, size_t nBytes);
    // Under the section: a new chunk with its blocks, in address order, at
    // the tail of the free list; false when refused.
    bool AddChunk();
    // Under the section, pooled lists: the number of a block of this list
    // (chunk in the order made x blocks per chunk + place), or -1 for an
    // address that is no block of it.
    int64_t BlockIndex(const void* pBlock) const;
    // The block of a number, and the first number at or after n whose block
    // is handed out (-1: none).
    void* BlockAt(int64_t n) const;
    int64_t NextUsedIndex(int64_t n) const;

    CRITICAL_SECTION m_cs;  // recursive; guards everything below
    char m_szName[64];
    DWORD m_nFlags;
    int m_nBlocksPerChunk;
    int m_nBlockSize;
    int m_nMaxBlocks;
    BOOL m_bPooled;
    THeapManager* m_pManager;  // not owned; may be NULL
    int m_nUsed;               // blocks handed out
    int m_nFree;               // m_lstFree's count, readable without the section
    int m_nChunks;             // m_lstChunks's count, likewise
    TClibList<void*> m_lstChunks;
    TClibList<void*> m_lstFree;
    // A pooled list finds a block's chunk by address and keeps a flag per
    // block, so that Alloc and Free cost the same however many blocks are
    // out; an unpooled list keeps the set of blocks handed out.
    std::map<const BYTE*, size_t> m_mapChunks;  // chunk start to its number
    std::vector<BYTE*> m_chunks;                // by number
    std::vector<bool> m_usedFlags;              // by block number
    TClibSet<void*> m_setUsed;
};
