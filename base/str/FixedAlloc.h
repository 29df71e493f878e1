// TClibFixedAlloc: blocks of one fixed size, carved from chunks of a fixed
// number of blocks and recycled through a free list. Every operation runs
// under the instance's own recursive lock, so any thread may use it; the
// allocator calls nothing that takes another lock.
#pragma once

#include "base/coll/Plex.h"  // the chunk chain (a tie: base/CMakeLists.txt)
#include "base/sys/SysApi.h"

class TClibFixedAlloc {
public:
    // nAllocSize is at least one pointer (a free block holds the list link).
    TClibFixedAlloc(UINT nAllocSize, UINT nBlockSize);
    virtual ~TClibFixedAlloc();

    TClibFixedAlloc(const TClibFixedAlloc&) = delete;
    TClibFixedAlloc& operator=(const TClibFixedAlloc&) = delete;

    UINT GetAllocSize() const { return m_nAllocSize; }

    // One block, content undefined; NULL only when a chunk could not be had
    // (reported as "pPlex!=NULL").
    void* Alloc();
    // Puts the block at the front of the free list; NULL is ignored. The block
    // must come from this instance.
    void Free(void* p);
    // Up to n blocks into ppBlocks under one hold of the lock; how many
    // (fewer only when a chunk could not be had).
    int AllocMany(void** ppBlocks, int n);
    // Frees n blocks (none NULL) under one hold of the lock.
    void FreeMany(void* const* ppBlocks, int n);
    // Frees every chunk; blocks still held become invalid.
    void FreeAll();

private:
    // One block; the caller holds m_protect.
    void* AllocLocked();

    struct CNode {
        CNode* pNext;
    };

    UINT m_nAllocSize;               // bytes per block
    UINT m_nBlockSize;               // blocks per chunk
    TClibPlex* m_pBlocks = nullptr;  // newest chunk; guarded by m_protect
    CNode* m_pNodeFree = nullptr;    // guarded by m_protect
    CRITICAL_SECTION m_protect;
};
