// The resource manager's memory: heap managers, the five size-class buffer
// pools, the heap-list registry, held bytes, the memory-load level and the
// buffer descriptors.
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/Verify.h"
#include "base/rsm/SysRSManager.h"
#include "base/sys/Lock.h"

namespace {

constexpr DWORD kChunkBudget = 1048576;  // bytes a pool chunk aims at
constexpr int kMaxBlocksPerChunk = 512;
constexpr DWORD kHeapFallbackLimit = 5242880;  // heap buffers stay below 5 MB
constexpr DWORD kSmallestBlock = 16;
constexpr int kLoadLevelStep = 20;  // percent of fill per memory-load level
// GrowBuffer and FitBuffer refuse this value as a length.
constexpr DWORD kNoSize = 0xFFFFFFFF;
constexpr int kLastBufferClass = 3;  // class 4 is scratch space, never a buffer

const char* const kPoolNames[kPoolClasses] = {"spread-small", "spread-medium", "spread-large",
                                              "spread-huge", "spread-swap"};
const char* const kDumpSuffixes[kPoolClasses] = {"-r-small", "-r-medium", "-r-large", "-r-huge",
                                                 "-r-swap"};

// Block size of classes 0 to 3: 16 up to the threshold, else unit / divisor
// + 3 rounded down to a multiple of 4.
DWORD ClassBlockSize(DWORD nUnit, DWORD nDivisor, DWORD nThreshold) {
    // Each threshold is the largest unit whose quotient is still 16: 1087 / 64 = 16, but 1088 / 64
    // = 17, and 17 + 3 cut to a multiple of 4 is 20. Adding 3 first makes the cut a rounding up.
    if (nUnit <= nThreshold) return kSmallestBlock;
    return (nUnit / nDivisor + 3) & ~static_cast<DWORD>(3);
}

// 1 MB / block size, within 1 to 512, rounded up to a power of two.
int BlocksPerChunk(DWORD nBlockSize) {
    // Blocks of 4096 bytes give 256 per chunk and blocks of 1024 give 1024, cut to 512. Blocks of
    // 3000 give 349, raised to 512, so such a chunk takes 1536000 bytes and exceeds the budget. A
    // block above 1 MB gets a chunk to itself.
    DWORD nBlocks = kChunkBudget / (nBlockSize < 2 ? 1 : nBlockSize);
    if (nBlocks < 1) nBlocks = 1;
    if (nBlocks > kMaxBlocksPerChunk) nBlocks = kMaxBlocksPerChunk;
    int nPower = 1;
    while (static_cast<DWORD>(nPower) < nBlocks)
        nPower <<= 1;
    return nPower;
}

bool IsPoolClass(int nClass) {
    return nClass >= 0 && nClass < kPoolClasses;
}

}  // namespace

void CSysRSManager::SetBufferSize(DWORD nUnit) {
    // Only the numbers change here; pools already made keep their old blocks. GetPoolClass chooses
    // by these numbers while the blocks come from the pools, so the pools must be rebuilt before
    // buffers are allocated again. A unit of 65536 gives 1024, 4096, 16384, 65536 and, for the
    // last class, 131072.
    m_nBufferUnit = nUnit;
    m_anBlockSize[0] = ClassBlockSize(nUnit, 64, 1087);
    m_anBlockSize[1] = ClassBlockSize(nUnit, 16, 271);
    m_anBlockSize[2] = ClassBlockSize(nUnit, 4, 67);
    m_anBlockSize[3] = ClassBlockSize(nUnit, 1, 16);
    uint64_t nSwap = 2ull * nUnit;
    m_anBlockSize[4] = nSwap > 0xFFFFFFFFull ? 0xFFFFFFFF : static_cast<DWORD>(nSwap);
}

void CSysRSManager::SetPoolParams(int nInitialBlocks, int nMaxBlocks) {
    for (int i = 0; i < kPoolClasses; ++i)
        SetPoolParam(i, nInitialBlocks, nMaxBlocks);
}

// The values are only stored and take effect when CreatePools next runs.
void CSysRSManager::SetPoolParam(int nClass, int nInitialBlocks, int nMaxBlocks) {
    if (!IsPoolClass(nClass)) return;
    m_anInitialBlocks[nClass] = nInitialBlocks;
    m_anMaxBlocks[nClass] = nMaxBlocks;
}

void CSysRSManager::SetHeapQuota(int nMB) {
    m_hmCore.SetQuota(nMB);
}
void CSysRSManager::SetSpreadHeapQuota(int nMB) {
    m_hmSpread.SetQuota(nMB);
}
int CSysRSManager::GetHeapQuota() {
    return m_hmCore.GetQuota();
}
int CSysRSManager::GetHeapUsedMB() {
    return m_hmCore.GetUsedMB();
}
int CSysRSManager::GetSpreadHeapQuota() {
    return m_hmSpread.GetQuota();
}
int CSysRSManager::GetSpreadHeapUsedMB() {
    return m_hmSpread.GetUsedMB();
}

// A class whose list is refused keeps a NULL slot and the result is still TRUE, so users of a pool
// must check for NULL, as the methods below do.
BOOL CSysRSManager::CreatePools() {
    for (int i = 0; i < kPoolClasses; ++i) {
        if (m_apPools[i] != nullptr) {
            DestroyHeapList(m_apPools[i]);
            m_apPools[i] = nullptr;
        }
        int nPerChunk = BlocksPerChunk(m_anBlockSize[i]);
        int nInitial = m_anInitialBlocks[i] > 0 ? m_anInitialBlocks[i] : 0;
        // Initial blocks are rounded up to whole chunks: 300 blocks at 256 per chunk give 555 /
        // 256 = 2 chunks, and 0 blocks give 255 / 256 = 0.
        int nInitialChunks =
            static_cast<int>((static_cast<int64_t>(nPerChunk) + nInitial - 1) / nPerChunk);
        // A block size beyond int is refused by the heap list as below 1.
        m_apPools[i] = CreateHeapList(kPoolNames[i], HLF_MEMORY_LOAD, nInitialChunks, nPerChunk,
                                      static_cast<int>(m_anBlockSize[i]), m_anMaxBlocks[i]);
    }
    return TRUE;
}

void CSysRSManager::DestroyPools() {
    for (THeapList*& pPool : m_apPools) {
        DestroyHeapList(pPool);
        pPool = nullptr;
    }
}

BOOL CSysRSManager::RebuildPools() {
    // Destroying a pool frees its chunks, so no pool buffer may be in use when this is called; a
    // descriptor kept across it would point into freed memory.
    DestroyPools();
    return CreatePools();
}

THeapList* CSysRSManager::GetPool(int nClass) {
    return IsPoolClass(nClass) ? m_apPools[nClass] : nullptr;
}

DWORD CSysRSManager::GetClassBlockSize(int nClass) {
    return IsPoolClass(nClass) ? m_anBlockSize[nClass] : 0;
}

// This is the size of the blocks the existing pool really hands out, whereas GetClassBlockSize
// gives the configured one. The two differ between SetBufferSize and the next rebuild.
DWORD CSysRSManager::GetPoolBlockSize(int nClass) {
    THeapList* pPool = GetPool(nClass);
    return pPool != nullptr ? static_cast<DWORD>(pPool->GetBlockSize()) : 0;
}

BOOL CSysRSManager::GetPoolStat(int nClass, int* pUsed, int* pFree, int* pMax) {
    // The results are zeroed first so that they are defined even when FALSE is returned.
    if (pUsed != nullptr) *pUsed = 0;
    if (pFree != nullptr) *pFree = 0;
    if (pMax != nullptr) *pMax = 0;
    THeapList* pPool = GetPool(nClass);
    if (pPool == nullptr) return FALSE;
    if (pUsed != nullptr) *pUsed = pPool->GetUsedCount();
    if (pFree != nullptr) *pFree = pPool->GetFreeCount();
    if (pMax != nullptr) *pMax = pPool->GetMaxCount();
    return TRUE;
}

void CSysRSManager::DumpPools(const char* pszPrefix) {
    for (int i = 0; i < kPoolClasses; ++i) {
        CLIB_VERIFY_TEXT(m_apPools[i] != nullptr, "m_apPools[i]!=NULL");
        if (m_apPools[i] == nullptr) continue;
        char szPath[MAX_PATH];
        clibSafeSprintf(szPath, sizeof(szPath), "%s%s", pszPrefix != nullptr ? pszPrefix : "",
                        kDumpSuffixes[i]);
        m_apPools[i]->DumpToFile(szPath);
    }
}

THeapList* CSysRSManager::CreateHeapList(const char* pszName, DWORD nFlags, int nInitialChunks,
                                         int nBlocksPerChunk, int nBlockSize, int nMaxBlocks) {
    if (nFlags & HLF_MEMORY_LOAD) nFlags |= HLF_LOAD_MARK;
    THeapManager* pManager = (nFlags & HLF_CORE_HEAP) ? &m_hmCore : &m_hmSpread;
    THeapList* pList = THeapList::Create(pszName, nFlags, nInitialChunks, nBlocksPerChunk,
                                         nBlockSize, nMaxBlocks, TRUE, pManager);
    if (pList == nullptr) return nullptr;
    // The chunks are allocated before the section is taken, so it is held only for the
    // registration. From here on GetHeapListInfo and UpdateMemoryLoad can see the list.
    CAutoLock lock(&m_csMain);
    m_lstHeapLists.AddTail(pList);
    return pList;
}

void CSysRSManager::DestroyHeapList(THeapList* pList) {
    if (pList == nullptr) return;
    {
        // The list leaves the registry before it is destroyed. The walks over the registry hold
        // the same section, so none of them can reach a list that is being deleted.
        CAutoLock lock(&m_csMain);
        m_lstHeapLists.RemoveValue(pList);
    }
    THeapList::Destroy(pList);
}

int CSysRSManager::GetHeapListInfo(HEAPLIST_INFO* pInfo, int nCount) {
    CAutoLock lock(&m_csMain);
    if (pInfo == nullptr) return m_lstHeapLists.GetCount();
    int nFilled = 0;
    for (TClibPosition pos = m_lstHeapLists.GetHeadPosition(); pos != nullptr;) {
        THeapList* pList = static_cast<THeapList*>(m_lstHeapLists.GetNext(pos));
        // With room for fewer records than there are lists, the first nCount records are filled
        // and the result is -1. A caller that asks for the count first can still meet this, as
        // lists may be added between the two calls.
        if (nFilled >= nCount) return -1;
        HEAPLIST_INFO& rInfo = pInfo[nFilled++];
        std::memset(rInfo.szName, 0, sizeof(rInfo.szName));
        clibSafeSprintf(rInfo.szName, sizeof(rInfo.szName), "%s", pList->GetName());
        rInfo.nFlags = pList->GetFlags();
        rInfo.nBlockSize = static_cast<DWORD>(pList->GetBlockSize());
        rInfo.nUsed = static_cast<DWORD>(pList->GetUsedCount());
        rInfo.nFree = static_cast<DWORD>(pList->GetFreeCount());
        // A limit below 0, which means none, appears here as a large unsigned number.
        rInfo.nMax = static_cast<DWORD>(pList->GetMaxCount());
    }
    return nFilled;
}

void CSysRSManager::AddHeldBytes(int nBytes) {
    CAutoLock lock(&m_csMain);
    m_nHeldBytes += nBytes;
}

void CSysRSManager::SubHeldBytes(int nBytes) {
    CAutoLock lock(&m_csMain);
    m_nHeldBytes -= nBytes;
}

int64_t CSysRSManager::GetHeldBytes() {
    CAutoLock lock(&m_csMain);
    return m_nHeldBytes;
}

BOOL CSysRSManager::UpdateMemoryLoad() {
    if (!m_bMemoryLoad) return FALSE;
    int nOld;
    int nNew;
    {
        CAutoLock lock(&m_csMain);
        int nHighest = 0;
        for (TClibPosition pos = m_lstHeapLists.GetHeadPosition(); pos != nullptr;) {
            THeapList* pList = static_cast<THeapList*>(m_lstHeapLists.GetNext(pos));
            DWORD nFlags = pList->GetFlags();
            int nMax = pList->GetMaxCount();
            // A list counts only with both flags and a positive limit. The five buffer pools are
            // made with HLF_MEMORY_LOAD alone, so their fill does not move the level.
            if (!(nFlags & HLF_CORE_HEAP) || !(nFlags & HLF_MEMORY_LOAD) || nMax <= 0) continue;
            int nLoad = static_cast<int>(static_cast<int64_t>(pList->GetUsedCount()) * 100 / nMax);
            if (nLoad > nHighest) nHighest = nLoad;
        }
        // The fullest list decides, not the average: lists at 30 and 79 percent give level 3, and
        // 80 percent gives level 4.
        nNew = nHighest / kLoadLevelStep;
        if (nNew == m_nLoadLevel) return FALSE;
        nOld = m_nLoadLevel;
        m_nLoadLevel = nNew;
    }
    // The hook runs after the section is released, so it does not hold up other users of the
    // registry. It is called only when the level has changed.
    OnMemoryLoadChanged(nOld, nNew);
    return TRUE;
}

BOOL CSysRSManager::GetPoolClass(DWORD nSize, int* pClass) {
    // Ten percent of head room, in 64 bits so that no size can wrap.
    uint64_t nWanted = static_cast<uint64_t>(nSize) * 11 / 10;
    // With blocks of 1024, 4096, 16384 and 65536, a size of 1000 wants 1100 and so goes to class
    // 1. A size of 60000 wants 66000, which no class offers, but the last test accepts it for
    // class 3 without the head room.
    for (int i = 0; i <= kLastBufferClass; ++i) {
        if (m_anBlockSize[i] >= nWanted) {
            if (pClass != nullptr) *pClass = i;
            return TRUE;
        }
    }
    if (m_anBlockSize[kLastBufferClass] >= nSize) {
        if (pClass != nullptr) *pClass = kLastBufferClass;
        return TRUE;
    }
    return FALSE;
}

BOOL CSysRSManager::GetBufferClass(DWORD nSize, int* pClass) {
    // The heap is considered only for sizes that no buffer class can hold. When FALSE is returned,
    // the caller's class is left as it was.
    if (GetPoolClass(nSize, pClass)) return TRUE;
    if (!m_bHeapFallback || nSize >= kHeapFallbackLimit) return FALSE;
    if (pClass != nullptr) *pClass = SPBUFT_HEAP;
    return TRUE;
}

void* CSysRSManager::AllocPoolBlock(int nClass, DWORD* pSize) {
    if (pSize != nullptr) *pSize = 0;
    THeapList* pPool = GetPool(nClass);
    if (pPool == nullptr) return nullptr;
    void* pBlock = pPool->Alloc();
    // The size comes from the pool itself, so it is right for this block even if the configured
    // sizes have changed since.
    if (pBlock != nullptr && pSize != nullptr) *pSize = static_cast<DWORD>(pPool->GetBlockSize());
    return pBlock;
}

void* CSysRSManager::AllocBuffer(DWORD cbToHold, int* pClass, DWORD* pSize) {
    // The results describe an empty buffer until everything has succeeded, so a failed call leaves
    // a descriptor that FreeBuffer accepts and ignores.
    if (pClass != nullptr) *pClass = SPBUFT_NULL;
    if (pSize != nullptr) *pSize = 0;
    int nClass;
    if (!GetBufferClass(cbToHold, &nClass)) return nullptr;
    void* pBuffer;
    DWORD nBlockSize;
    if (nClass == SPBUFT_HEAP) {
        pBuffer = clibMalloc(cbToHold, __FILE__, __LINE__);
        nBlockSize = cbToHold;
    } else {
        // A pool that has run out makes the call fail; neither the heap nor a larger class is
        // tried in its place.
        pBuffer = AllocPoolBlock(nClass, &nBlockSize);
    }
    if (pBuffer == nullptr) return nullptr;
    if (pClass != nullptr) *pClass = nClass;
    if (pSize != nullptr) *pSize = nBlockSize;
    return pBuffer;
}

void CSysRSManager::ReleaseBuffer(int nClass, void* pBuffer) {
    if (pBuffer == nullptr) return;
    // The class must be the one the buffer was allocated with, for it alone decides whether the
    // heap or a pool takes the memory back.
    if (nClass == SPBUFT_HEAP) {
        clibFree(pBuffer, __FILE__, __LINE__);
    } else if (THeapList* pPool = GetPool(nClass)) {
        pPool->Free(pBuffer);
    }
}

void CSysRSManager::FreeBuffer(int* pClass, void** ppBuffer, DWORD* pSize) {
    if (pClass == nullptr || ppBuffer == nullptr || *ppBuffer == nullptr ||
        *pClass == SPBUFT_NULL) {
        return;
    }
    // The descriptor is emptied after the release, so a second call on it returns early and frees
    // nothing twice.
    ReleaseBuffer(*pClass, *ppBuffer);
    *pClass = SPBUFT_NULL;
    *ppBuffer = nullptr;
    if (pSize != nullptr) *pSize = 0;
}

BOOL CSysRSManager::ReallocBuffer(int* pClass, void** ppBuffer, DWORD* pSize, int nNewClass,
                                  DWORD nNewSize, DWORD nKeep) {
    if (pClass == nullptr || ppBuffer == nullptr || pSize == nullptr) return FALSE;
    void* pOld = *ppBuffer;
    // A buffer that already suits is left in place. A heap buffer of 9000 bytes asked for 5000
    // stays and keeps its size of 9000, and a pool block stays whatever size is asked, since every
    // block of its class is the same. Only a heap buffer that must grow is replaced within its
    // class.
    if (nNewClass == *pClass) {
        if (nNewClass == SPBUFT_NULL && pOld == nullptr) return TRUE;
        if (nNewClass == SPBUFT_HEAP && *pSize >= nNewSize) return TRUE;
        if (IsPoolClass(nNewClass) && pOld != nullptr) return TRUE;
    }

    // The new block's size first, so that a keep it cannot hold is refused
    // before anything is allocated.
    THeapList* pPool = nullptr;
    DWORD nBlockSize = 0;
    if (nNewClass == SPBUFT_HEAP) {
        nBlockSize = nNewSize;
    } else if (nNewClass != SPBUFT_NULL) {
        pPool = GetPool(nNewClass);
        if (pPool == nullptr) return FALSE;
        nBlockSize = static_cast<DWORD>(pPool->GetBlockSize());
    }
    // Emptying a descriptor of no class only releases; otherwise the new
    // block must hold what is kept.
    bool bReleaseOnly = nNewClass == SPBUFT_NULL && *pClass == SPBUFT_NULL;
    // Moving 3000 kept bytes into a block of 1024 is refused here. Moving to SPBUFT_NULL has a
    // block size of 0, so a buffer that has a class can be emptied only with a keep of 0.
    if (pOld != nullptr && !bReleaseOnly && nKeep > nBlockSize) return FALSE;

    void* pNew = nullptr;
    if (nNewClass == SPBUFT_HEAP) {
        pNew = clibMalloc(nNewSize, __FILE__, __LINE__);
        CLIB_VERIFY(pNew != nullptr);
        if (pNew == nullptr) return FALSE;
    } else if (pPool != nullptr) {
        pNew = pPool->Alloc();
        // Each failure up to this point returns before the descriptor is touched, so the caller
        // still owns the old buffer with its contents.
        if (pNew == nullptr) return FALSE;
    }

    if (pOld != nullptr) {
        // Never read past the old buffer, whatever the caller passed.
        CLIB_VERIFY(nKeep <= *pSize);
        DWORD nCopy = nKeep <= *pSize ? nKeep : *pSize;
        // The copy must come before the release, after which the old block may be handed to
        // another holder.
        if (nCopy != 0 && pNew != nullptr) std::memcpy(pNew, pOld, nCopy);
        ReleaseBuffer(*pClass, pOld);
    }
    *ppBuffer = pNew;
    *pSize = nBlockSize;
    *pClass = nNewClass;
    return TRUE;
}

BOOL CSysRSManager::ResizeBufferToClass(int* pClass, void** ppBuffer, DWORD* pSize, int nNewClass,
                                        DWORD nKeep) {
    if (pClass == nullptr || ppBuffer == nullptr || pSize == nullptr) return FALSE;
    // A move to the heap keeps the present size. For a pool class ReallocBuffer takes the size
    // from the pool, so this figure matters only for the heap.
    DWORD nNewSize = nNewClass == SPBUFT_HEAP ? *pSize : GetClassBlockSize(nNewClass);
    return ReallocBuffer(pClass, ppBuffer, pSize, nNewClass, nNewSize, nKeep);
}

BOOL CSysRSManager::ResizeBuffer(int* pClass, void** ppBuffer, DWORD* pSize, DWORD nNewSize,
                                 DWORD nKeep) {
    int nClass;
    // The class follows from the new size alone, so the buffer may move to a smaller class as well
    // as a larger one. A keep above the new block's size is then refused by ReallocBuffer.
    if (!GetBufferClass(nNewSize, &nClass)) return FALSE;
    DWORD nBlockSize = nClass == SPBUFT_HEAP ? nNewSize : GetClassBlockSize(nClass);
    return ReallocBuffer(pClass, ppBuffer, pSize, nClass, nBlockSize, nKeep);
}

BOOL CSysRSManager::GrowBuffer(int* pClass, void** ppBuffer, DWORD* pSize, DWORD nNeeded,
                               DWORD nKeep) {
    if (pClass == nullptr || ppBuffer == nullptr || pSize == nullptr || nNeeded == kNoSize)
        return FALSE;
    // Taking the larger of the two keeps the request from being smaller than what must be
    // preserved: needed 100 with 2000 to keep asks for 2000. The present size is not compared, so
    // a small request can move the buffer to a smaller class.
    return ResizeBuffer(pClass, ppBuffer, pSize, nNeeded > nKeep ? nNeeded : nKeep, nKeep);
}

BOOL CSysRSManager::FitBuffer(int* pClass, void** ppBuffer, DWORD* pSize, DWORD nLength) {
    if (pClass == nullptr || ppBuffer == nullptr || pSize == nullptr || nLength == kNoSize)
        return FALSE;
    if (*pClass == 0) return TRUE;  // nothing smaller exists
    // The length serves as both the new size and the keep, so the whole content survives. With
    // blocks from 1024 to 65536, 900 bytes in a class 3 block want 990 and move to class 0. A heap
    // buffer whose length still needs the heap stays as it is.
    return ResizeBuffer(pClass, ppBuffer, pSize, nLength, nLength);
}
