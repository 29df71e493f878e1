/*
 * Memory passes through two layers here: a list gets its chunks or single blocks from GetMemory,
 * which asks the heap manager when there is one, and the manager charges the bytes against its
 * cap. Alloc and Free move a pooled block between the free list and a flag found by address, while
 * an unpooled list records its blocks in a set. Both kinds use that record to turn away blocks
 * they have not handed out. The counters are written under the list's section so that the getters
 * can read them without it.
 */
#include "base/rsm/HeapList.h"

#include <cstring>
#include <new>

#include "base/clib/Alloc.h"
#include "base/clib/AtomicFile.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"

namespace {

// A prime number of buckets: blocks lie a power of two apart, and with 1024
// the address hash would put every block of a 16 or 64 KB pool into a few
// buckets, so that each Alloc and Free walked a chain of all of them.
constexpr int kUsedSetBuckets = 1031;
constexpr int kMegabyteShift = 20;
constexpr mode_t kDumpFileMode = 0600;

}  // namespace

THeapManager::THeapManager(int nQuotaMB) : m_nQuotaMB(nQuotaMB), m_nUsedBytes(0) {
    InitializeCriticalSection(&m_cs);
}

THeapManager::~THeapManager() {
    DeleteCriticalSection(&m_cs);
}

void THeapManager::SetQuota(int nQuotaMB) {
    CAutoLock lock(&m_cs);
    m_nQuotaMB = nQuotaMB;
}

int THeapManager::GetQuota() const {
    CAutoLock lock(&m_cs);
    return m_nQuotaMB;
}

int64_t THeapManager::GetUsedBytes() const {
    CAutoLock lock(&m_cs);
    return m_nUsedBytes;
}

void* THeapManager::Alloc(size_t nBytes) {
    CAutoLock lock(&m_cs);
    // The test and the charge share one section, so two threads cannot both pass on the same
    // remaining room. The shift drops the part of a megabyte: with a cap of 2, a total of 3145727
    // bytes gives 2 and is granted, while 3145728 gives 3 and is refused.
    if (m_nQuotaMB >= 0 && ((static_cast<uint64_t>(m_nUsedBytes) + nBytes) >> kMegabyteShift) >
                               static_cast<uint64_t>(m_nQuotaMB)) {
        return nullptr;
    }
    void* p = clibMalloc(nBytes, __FILE__, __LINE__);
    if (p != nullptr) m_nUsedBytes += static_cast<int64_t>(nBytes);
    return p;
}

void THeapManager::Free(void* p, size_t nBytes) {
    if (p == nullptr) return;
    // nBytes must be the size given to Alloc, since only the caller's figure is used and another
    // value would shift the count for good. The bytes come off after the memory is back, so the
    // count errs high for a moment.
    clibFree(p, __FILE__, __LINE__);
    CAutoLock lock(&m_cs);
    m_nUsedBytes -= static_cast<int64_t>(nBytes);
}

THeapList* THeapList::Create(const char* pszName, DWORD nFlags, int nInitialChunks,
                             int nBlocksPerChunk, int nBlockSize, int nMaxBlocks, BOOL bPooled,
                             THeapManager* pManager) {
    // A block of no bytes would be handed out many times over.
    CLIB_VERIFY(nBlocksPerChunk >= 1 && nBlockSize >= 1);
    if (nBlocksPerChunk < 1 || nBlockSize < 1) return nullptr;
    THeapList* pList = new (std::nothrow)
        THeapList(pszName, nFlags, nBlocksPerChunk, nBlockSize, nMaxBlocks, bPooled, pManager);
    if (pList == nullptr) return nullptr;
    if (bPooled) {
        // AddChunk expects the section to be held, even though no other thread can know the list
        // yet.
        CAutoLock lock(&pList->m_cs);
        for (int i = 0; i < nInitialChunks; ++i) {
            bool bAdded = pList->AddChunk();
            CLIB_VERIFY_TEXT(bAdded, "pBlock!=NULL");
        }
        if (nMaxBlocks > 0) {
            // Rounding up in 64 bits cannot overflow: a cap of 100 with 32 blocks per chunk gives
            // (100 + 31) / 32 * 32 = 128. A result beyond int leaves the cap as it was passed.
            int64_t nRounded = (static_cast<int64_t>(nMaxBlocks) + nBlocksPerChunk - 1) /
                               nBlocksPerChunk * nBlocksPerChunk;
            pList->m_nMaxBlocks = nRounded > INT32_MAX ? nMaxBlocks : static_cast<int>(nRounded);
        }
    }
    return pList;
}

void THeapList::Destroy(THeapList* pList) {
    delete pList;
}

THeapList::THeapList(const char* pszName, DWORD nFlags, int nBlocksPerChunk, int nBlockSize,
                     int nMaxBlocks, BOOL bPooled, THeapManager* pManager)
    : m_nFlags(nFlags),
      m_nBlocksPerChunk(nBlocksPerChunk),
      m_nBlockSize(nBlockSize),
      m_nMaxBlocks(nMaxBlocks),
      m_bPooled(bPooled),
      m_pManager(pManager),
      m_nUsed(0),
      m_nFree(0),
      m_nChunks(0),
      m_lstChunks(nBlocksPerChunk),
      m_lstFree(nBlocksPerChunk),
      m_setUsed(nBlocksPerChunk, 0) {
    // The list's own collections keep their storage between uses: a pool
    // that runs empty and fills again must not pay for it every time.
    m_lstChunks.m_bFreeWhenEmpty = false;
    m_lstFree.m_bFreeWhenEmpty = false;
    m_setUsed.m_bFreeWhenEmpty = false;
    InitializeCriticalSection(&m_cs);
    m_szName[0] = '\0';
    if (pszName != nullptr) {
        // The copy leaves no terminator when it fills its room, so the last byte is set by hand; a
        // longer name is cut to 63 characters.
        std::strncpy(m_szName, pszName, sizeof(m_szName) - 1);
        m_szName[sizeof(m_szName) - 1] = '\0';
    }
    // Only an unpooled list keeps the set.
    m_setUsed.InitHashTable(kUsedSetBuckets, m_bPooled == FALSE);
}

THeapList::~THeapList() {
    {
        // Chunks go back whole, so a pooled block still handed out is invalid from here on. The
        // size passed must be the one AddChunk asked for, or the manager's count would drift.
        CAutoLock lock(&m_cs);
        m_lstFree.RemoveAll();
        TClibPosition pos = m_lstChunks.GetHeadPosition();
        while (pos != nullptr)
            PutMemory(m_lstChunks.GetNext(pos), ChunkBytes());
        m_lstChunks.RemoveAll();
        m_mapChunks.clear();
        m_chunks.clear();
        m_usedFlags.clear();
    }
    DeleteCriticalSection(&m_cs);
    m_setUsed.RemoveAll();
}

void* THeapList::GetMemory(size_t nBytes) {
    if (m_pManager != nullptr) return m_pManager->Alloc(nBytes);
    return clibMalloc(nBytes, __FILE__, __LINE__);
}

void THeapList::PutMemory(void* p, size_t nBytes) {
    if (m_pManager != nullptr) {
        m_pManager->Free(p, nBytes);
    } else {
        clibFree(p, __FILE__, __LINE__);
    }
}

bool THeapList::AddChunk() {
    BYTE* pChunk = static_cast<BYTE*>(GetMemory(ChunkBytes()));
    if (pChunk == nullptr) return false;
    // The number is taken before the push, while the vector's size is still the index the new
    // chunk will get. The resize below keeps the old flags and marks the new blocks as not handed
    // out.
    m_mapChunks.emplace(pChunk, m_chunks.size());
    m_chunks.push_back(pChunk);
    m_usedFlags.resize(m_chunks.size() * static_cast<size_t>(m_nBlocksPerChunk), false);
    m_lstChunks.AddTail(pChunk);
    for (int j = 0; j < m_nBlocksPerChunk; ++j)
        m_lstFree.AddTail(pChunk + static_cast<size_t>(j) * m_nBlockSize);
    Store(m_nChunks, m_lstChunks.GetCount());
    Store(m_nFree, m_lstFree.GetCount());
    return true;
}

void* THeapList::Alloc() {
    CAutoLock lock(&m_cs);
    void* pBlock;
    if (m_bPooled) {
        if (m_lstFree.GetCount() == 0) {
            // The cap is tested only when no block is free. As Create rounds it to whole chunks,
            // the chunk added here still fits: with 4 blocks per chunk and a cap of 8, a second
            // chunk comes at 4 used and a third is refused at 8.
            if (m_nMaxBlocks > 0 && m_nUsed >= m_nMaxBlocks) return nullptr;
            if (!AddChunk()) return nullptr;
        }
        pBlock = m_lstFree.RemoveHead();
        Store(m_nFree, m_lstFree.GetCount());
        m_usedFlags[static_cast<size_t>(BlockIndex(pBlock))] = true;
    } else {
        if (m_nMaxBlocks > 0 && m_nUsed >= m_nMaxBlocks) return nullptr;
        pBlock = GetMemory(static_cast<size_t>(m_nBlockSize));
        if (pBlock == nullptr) return nullptr;
        m_setUsed.Add(pBlock);
    }
    Store(m_nUsed, m_nUsed + 1);
    return pBlock;
}

void THeapList::Free(void* pBlock) {
    if (pBlock == nullptr) return;
    CAutoLock lock(&m_cs);
    // A foreign or twice-freed block would be handed out to two holders.
    bool bOurs;
    if (m_bPooled) {
        int64_t n = BlockIndex(pBlock);
        // Clearing the flag at once makes a second Free of the same block fail this test. An
        // address inside a block fails too, as BlockIndex gives -1 for it.
        bOurs = n >= 0 && m_usedFlags[static_cast<size_t>(n)];
        if (bOurs) m_usedFlags[static_cast<size_t>(n)] = false;
    } else {
        bOurs = m_setUsed.RemoveKey(pBlock);
    }
    CLIB_VERIFY_TEXT(bOurs, "m_setUsed.Lookup(pBlock)");
    if (!bOurs) return;
    Store(m_nUsed, m_nUsed - 1);
    if (m_bPooled) {
        m_lstFree.AddTail(pBlock);
        Store(m_nFree, m_lstFree.GetCount());
    } else {
        PutMemory(pBlock, static_cast<size_t>(m_nBlockSize));
    }
}

void THeapList::DumpToFile(const char* pszPath) {
    CAtomicFile file;
    // Blocks hold message data: the dump is for its owner's eyes only.
    if (!file.Create(pszPath, kDumpFileMode)) return;
    {
        // The section is held through all the writes, so the chunk list cannot change, but Alloc
        // and Free wait for the disk. An unpooled list has no chunks and writes no block data.
        CAutoLock lock(&m_cs);
        TClibPosition pos = m_lstChunks.GetHeadPosition();
        while (pos != nullptr)
            file.Write(m_lstChunks.GetNext(pos), ChunkBytes());
    }
    file.Commit();
}

int64_t THeapList::BlockIndex(const void* pBlock) const {
    const BYTE* p = static_cast<const BYTE*>(pBlock);
    // The search finds the first chunk starting after the address, so the one before it is the
    // only candidate. With 4 blocks of 16 bytes per chunk and chunk 1 at 0x1000, 0x1020 has offset
    // 32 and gives 1 * 4 + 2 = 6; 0x1024 is no multiple of 16 and 0x1040 lies past the end, so
    // both give -1.
    auto it = m_mapChunks.upper_bound(p);
    if (it == m_mapChunks.begin()) return -1;
    --it;
    size_t nOffset = static_cast<size_t>(p - it->first);
    if (nOffset >= ChunkBytes() || nOffset % static_cast<size_t>(m_nBlockSize) != 0) return -1;
    return static_cast<int64_t>(it->second * static_cast<size_t>(m_nBlocksPerChunk) +
                                nOffset / static_cast<size_t>(m_nBlockSize));
}

void* THeapList::BlockAt(int64_t n) const {
    size_t nChunk = static_cast<size_t>(n) / static_cast<size_t>(m_nBlocksPerChunk);
    size_t nPlace = static_cast<size_t>(n) % static_cast<size_t>(m_nBlocksPerChunk);
    return m_chunks[nChunk] + nPlace * static_cast<size_t>(m_nBlockSize);
}

int64_t THeapList::NextUsedIndex(int64_t n) const {
    // A start equal to the number of flags is allowed and gives -1; GetNextUsed relies on this
    // after the last block.
    for (size_t i = static_cast<size_t>(n); i < m_usedFlags.size(); ++i) {
        if (m_usedFlags[i]) return static_cast<int64_t>(i);
    }
    return -1;
}

// A pooled list's position is the number of the next block to report plus
// one; the first is the collections' "before the start".
TClibPosition THeapList::GetFirstUsedPosition() {
    if (!m_bPooled) return m_setUsed.GetStartPosition();
    return NextUsedIndex(0) >= 0 ? CLIB_BEFORE_START_POSITION : nullptr;
}

void* THeapList::GetNextUsed(TClibPosition& rPosition) {
    if (rPosition == nullptr) return nullptr;
    void* pBlock = nullptr;
    if (!m_bPooled) {
        m_setUsed.GetNext(rPosition, pBlock);
        return pBlock;
    }
    // With blocks 0 and 5 out, the start position reports block 0 and becomes 6, which then
    // reports block 5 and becomes NULL. The position already names the next block, so the block
    // just returned may be freed during a pooled walk, but the next one must stay out.
    int64_t n = rPosition == CLIB_BEFORE_START_POSITION
                    ? NextUsedIndex(0)
                    : static_cast<int64_t>(reinterpret_cast<uintptr_t>(rPosition)) - 1;
    if (n < 0) {
        rPosition = nullptr;
        return nullptr;
    }
    pBlock = BlockAt(n);
    int64_t nNext = NextUsedIndex(n + 1);
    rPosition =
        nNext < 0 ? nullptr : reinterpret_cast<TClibPosition>(static_cast<uintptr_t>(nNext) + 1);
    return pBlock;
}
