// TClibBuffer, an owned block of raw bytes, and TClibPlex, the chain of
// equal-element chunks from which the collections and the fixed-size block
// allocator take their nodes.
#pragma once

#include "base/sys/Types.h"

// An owned byte block; freed in the destructor. Not copyable.
struct TClibBuffer {
    BYTE* m_pBytes = nullptr;  // owned, from clibMalloc
    DWORD m_nBytes = 0;

    TClibBuffer() = default;
    ~TClibBuffer() { Free(); }
    TClibBuffer(const TClibBuffer&) = delete;
    TClibBuffer& operator=(const TClibBuffer&) = delete;

    // nSize 0 empties the buffer. Does not release a block already held.
    bool Alloc(DWORD nSize);
    // Keeps the first bytes; on failure the old block and size stay.
    bool Realloc(DWORD nSize);
    void Free();
};

// A chunk: one link word (to the chunk added before it) followed by nMax
// elements of cbElement bytes. Chunks are freed only as a whole chain.
struct TClibPlex {
    TClibPlex* pNext;

    // Elements start 8 bytes from the chunk's start.
    void* data() { return this + 1; }

    // Adds a chunk in front of pHead and returns it; NULL (reported as
    // "pBucket!=NULL") when it cannot be allocated, pHead then unchanged.
    static TClibPlex* Create(TClibPlex*& pHead, DWORD nMax, DWORD cbElement);
    // Frees this chunk and every older one; NULL is accepted.
    static void FreeDataChain(TClibPlex* pHead);
};

static_assert(sizeof(TClibPlex) == 8, "a chunk header is one link word");

// Refills a collection's free list from a new chunk: the nodes are pushed
// from last to first so that node 0 is handed out first. Each node's first
// word is its link. Returns false when no chunk could be had.
template <typename TNode>
bool clibRefillFreeList(TClibPlex*& pChunks, TNode*& pFree, int nChunkSize) {
    TClibPlex* pNewBlock =
        TClibPlex::Create(pChunks, static_cast<DWORD>(nChunkSize), sizeof(TNode));
    if (pNewBlock == nullptr) return false;
    TNode* pNode = static_cast<TNode*>(pNewBlock->data()) + nChunkSize - 1;
    for (int i = nChunkSize - 1; i >= 0; --i, --pNode) {
        pNode->pNext = pFree;
        pFree = pNode;
    }
    return true;
}
