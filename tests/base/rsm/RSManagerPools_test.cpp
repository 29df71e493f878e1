/*
 * Tests the manager's five buffer pools from size classes up to dumps. SetBufferSize fixes the
 * block size of the classes, the parameters and quotas are stored, and RebuildPools then creates
 * the pools from them. A buffer is described by class, pointer and size together; the alloc, fit,
 * grow, resize and free calls keep the three in step and leave them alone when a resize is
 * refused. Requests too big for the pools go to the heap up to a limit. The later tests cover the
 * list registry, the load level and the shared cap.
 */
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/rsm/SysRSManager.h"
#include "tests/support/VerifyCapture.h"

namespace {

// 64 KB, which is the block size of class 3; class 4 holds twice that.
constexpr DWORD kUnit = 65536;

// A manager set up as the engine sets it up.
class PoolsTest : public testing::Test {
protected:
    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow.
    PoolsTest() : m_rsm("") {
        m_rsm.SetBufferSize(kUnit);
        m_rsm.SetPoolParams(0, 10000);
        m_rsm.SetHeapQuota(375);
        m_rsm.SetSpreadHeapQuota(1500);
        EXPECT_TRUE(m_rsm.RebuildPools());
    }

    // GoogleTest builds a new fixture for each test, so used counts and chunks start from zero
    // every time.
    CSysRSManager m_rsm;
};

TEST(RSManagerPools, BlockSizesFollowTheUnit) {
    // Classes 0 to 3 are the unit divided by 64, 16, 4 and 1, cut to a whole number, rounded up to
    // a multiple of 4 and raised to at least 16. Class 4 is twice the unit without rounding. For
    // 1000: 15 becomes 16, 62 becomes 64, 250 becomes 252, then 1000 and 2000.
    struct Case {
        DWORD nUnit;
        DWORD anSizes[kPoolClasses];
    } cases[] = {
        {1000, {16, 64, 252, 1000, 2000}}, {65536, {1024, 4096, 16384, 65536, 131072}},
        {1087, {16, 68, 272, 1088, 2174}}, {1088, {20, 68, 272, 1088, 2176}},
        {16, {16, 16, 16, 16, 32}},        {0, {16, 16, 16, 16, 0}},
    };
    for (const auto& c : cases) {
        CSysRSManager rsm("");
        rsm.SetBufferSize(c.nUnit);
        EXPECT_EQ(rsm.GetBufferSize(), c.nUnit);
        for (int i = 0; i < kPoolClasses; ++i)
            EXPECT_EQ(rsm.GetClassBlockSize(i), c.anSizes[i]) << c.nUnit << " class " << i;
        // A class out of range has size 0.
        EXPECT_EQ(rsm.GetClassBlockSize(5), 0u);
        EXPECT_EQ(rsm.GetClassBlockSize(-1), 0u);
    }
}

TEST_F(PoolsTest, PoolsAreNamedAndChunkedByBlockSize) {
    const char* names[] = {"spread-small", "spread-medium", "spread-large", "spread-huge",
                           "spread-swap"};
    // Chunks aim at 1 MB, such as 256 * 4096, but the smallest class stops at 512 blocks. A
    // maximum of 10000 thus becomes 10240 for class 0 (20 chunks) and stays 10000 for class 3 (625
    // chunks of 16).
    int anPerChunk[] = {512, 256, 64, 16, 8};
    HEAPLIST_INFO info[kPoolClasses];
    // Without an array the call just returns how many entries are needed.
    ASSERT_EQ(m_rsm.GetHeapListInfo(nullptr, 0), kPoolClasses);
    ASSERT_EQ(m_rsm.GetHeapListInfo(info, kPoolClasses), kPoolClasses);
    for (int i = 0; i < kPoolClasses; ++i) {
        THeapList* pPool = m_rsm.GetPool(i);
        ASSERT_NE(pPool, nullptr);
        EXPECT_STREQ(pPool->GetName(), names[i]);
        EXPECT_STREQ(info[i].szName, names[i]);
        EXPECT_EQ(info[i].nFlags, static_cast<DWORD>(HLF_MEMORY_LOAD | HLF_LOAD_MARK));
        EXPECT_EQ(pPool->GetChunkCount(), 0);  // no initial blocks
        EXPECT_EQ(m_rsm.GetPoolBlockSize(i), m_rsm.GetClassBlockSize(i));
        // 10,000 blocks rounded up to whole chunks.
        EXPECT_EQ(pPool->GetMaxCount(),
                  (10000 + anPerChunk[i] - 1) / anPerChunk[i] * anPerChunk[i]);
        // One block is enough to bring in a whole chunk. The chunk stays after the Free, and the
        // total checked after the loop depends on that: 4.5 MB, reported as 4.
        void* p = pPool->Alloc();
        EXPECT_EQ(pPool->GetCapacity(), anPerChunk[i]) << i;
        pPool->Free(p);
    }
    EXPECT_EQ(m_rsm.GetPool(5), nullptr);
    EXPECT_EQ(m_rsm.GetPoolBlockSize(5), 0u);
    // All five pools charge the spread heap manager: 1 MB chunks, but the
    // small class's chunk is 512 blocks of 1 KB.
    EXPECT_EQ(m_rsm.GetSpreadHeapUsedMB(), 4);
    EXPECT_EQ(m_rsm.GetHeapUsedMB(), 0);
    EXPECT_EQ(m_rsm.GetHeapQuota(), 375);
    EXPECT_EQ(m_rsm.GetSpreadHeapQuota(), 1500);
}

TEST_F(PoolsTest, InitialBlocksBecomeWholeChunks) {
    // 513 blocks need two chunks of 512, hence 1024 free blocks below. A negative count is taken
    // as none, and the new values reach the pools at the next RebuildPools.
    m_rsm.SetPoolParam(0, 513, 0);
    m_rsm.SetPoolParam(1, -4, 0);
    m_rsm.SetPoolParam(7, 100, 100);  // ignored
    ASSERT_TRUE(m_rsm.RebuildPools());
    EXPECT_EQ(m_rsm.GetPool(0)->GetChunkCount(), 2);
    EXPECT_EQ(m_rsm.GetPool(1)->GetChunkCount(), 0);
    int nUsed, nFree, nMax;
    EXPECT_TRUE(m_rsm.GetPoolStat(0, &nUsed, &nFree, &nMax));
    EXPECT_EQ(nUsed, 0);
    EXPECT_EQ(nFree, 1024);
    // The maximum of 0 set above means no limit.
    EXPECT_EQ(nMax, 0);
    EXPECT_FALSE(m_rsm.GetPoolStat(9, &nUsed, &nFree, &nMax));
    // For a class out of range the outputs are cleared, not left at the old 1024.
    EXPECT_EQ(nFree, 0);
}

TEST_F(PoolsTest, SizesChooseTheirClass) {
    // A size first looks for the smallest class that holds it with a tenth to spare, and falls
    // back to an exact fit in class 3. Class 4 is not chosen by size. Above 65536 bytes
    // GetPoolClass fails, while GetBufferClass answers SPBUFT_HEAP up to, but not including, 5 MB
    // (5242880).
    struct Case {
        DWORD nSize;
        BOOL bPool;
        int nPoolClass;
        BOOL bBuffer;
        int nBufferClass;
    } cases[] = {
        {0, TRUE, 0, TRUE, 0},
        {500, TRUE, 0, TRUE, 0},
        {930, TRUE, 0, TRUE, 0},    // 1,023 fits 1,024
        {1000, TRUE, 1, TRUE, 1},   // 1,100 does not fit 1,024
        {60000, TRUE, 3, TRUE, 3},  // 66,000 fits nothing; class 3 holds 60,000
        {65536, TRUE, 3, TRUE, 3},
        {65537, FALSE, -7, TRUE, SPBUFT_HEAP},
        {70000, FALSE, -7, TRUE, SPBUFT_HEAP},
        {5242879, FALSE, -7, TRUE, SPBUFT_HEAP},
        {5242880, FALSE, -7, FALSE, -7},
        {6000000, FALSE, -7, FALSE, -7},
        {0xFFFFFFFF, FALSE, -7, FALSE, -7},  // no wrap in the head-room sum
    };
    for (const auto& c : cases) {
        // -7 is no class, so it shows that a failed lookup leaves the output untouched.
        int nClass = -7;
        EXPECT_EQ(m_rsm.GetPoolClass(c.nSize, &nClass), c.bPool) << c.nSize;
        EXPECT_EQ(nClass, c.nPoolClass) << c.nSize;
        nClass = -7;
        EXPECT_EQ(m_rsm.GetBufferClass(c.nSize, &nClass), c.bBuffer) << c.nSize;
        EXPECT_EQ(nClass, c.nBufferClass) << c.nSize;
    }
}

TEST_F(PoolsTest, AllocAndFreeBuffers) {
    int nClass = 99;
    DWORD nSize = 99;
    void* p = m_rsm.AllocBuffer(500, &nClass, &nSize);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(nClass, 0);
    EXPECT_EQ(nSize, 1024u);
    EXPECT_EQ(m_rsm.GetPool(0)->GetUsedCount(), 1);
    // Clears the whole descriptor, which is why the second FreeBuffer below finds nothing to
    // release.
    m_rsm.FreeBuffer(&nClass, &p, &nSize);
    EXPECT_EQ(nClass, SPBUFT_NULL);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(nSize, 0u);
    EXPECT_EQ(m_rsm.GetPool(0)->GetUsedCount(), 0);
    m_rsm.FreeBuffer(&nClass, &p, &nSize);  // an empty descriptor: nothing

    p = m_rsm.AllocBuffer(70000, &nClass, &nSize);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(nClass, SPBUFT_HEAP);
    // A heap buffer has exactly the size asked for, unlike a pool buffer, which has its class's
    // block size.
    EXPECT_EQ(nSize, 70000u);
    std::memset(p, 1, nSize);
    m_rsm.FreeBuffer(&nClass, &p, nullptr);
    EXPECT_EQ(p, nullptr);

    // Stale values, to show that a failed allocation overwrites them with an empty descriptor.
    nClass = 5;
    nSize = 5;
    EXPECT_EQ(m_rsm.AllocBuffer(6000000, &nClass, &nSize), nullptr);
    EXPECT_EQ(nClass, SPBUFT_NULL);
    EXPECT_EQ(nSize, 0u);
    void* pBare = m_rsm.AllocBuffer(10, nullptr, nullptr);  // no descriptor to fill
    EXPECT_NE(pBare, nullptr);
    // Without a descriptor the caller has to know the pool: 10 bytes come from class 0, so the
    // block goes back there directly.
    m_rsm.GetPool(0)->Free(pBare);

    DWORD nBlock = 7;
    // Class 4 can be had by naming it, although no size leads to it.
    void* pSwap = m_rsm.AllocPoolBlock(4, &nBlock);
    EXPECT_NE(pSwap, nullptr);
    EXPECT_EQ(nBlock, 131072u);
    m_rsm.GetPool(4)->Free(pSwap);
    // SPBUFT_HEAP is a buffer type without a pool, so there is no block to take.
    EXPECT_EQ(m_rsm.AllocPoolBlock(SPBUFT_HEAP, &nBlock), nullptr);
    EXPECT_EQ(nBlock, 0u);
    EXPECT_EQ(m_rsm.AllocPoolBlock(SPBUFT_NULL, nullptr), nullptr);
}

TEST_F(PoolsTest, FitMovesDataIntoTheSmallestClass) {
    int nClass;
    DWORD nSize;
    BYTE* p = static_cast<BYTE*>(m_rsm.AllocBuffer(60000, &nClass, &nSize));
    ASSERT_EQ(nClass, 3);
    for (int i = 0; i < 100; ++i)
        p[i] = static_cast<BYTE>(i);
    void* pv = p;
    // 100 bytes fit class 0, so the data is copied to a 1024-byte block and the 64 KB block
    // returns to pool 3. Class, pointer and size are all rewritten, and the old p must not be used
    // after this.
    EXPECT_TRUE(m_rsm.FitBuffer(&nClass, &pv, &nSize, 100));
    EXPECT_EQ(nClass, 0);
    EXPECT_EQ(nSize, 1024u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(static_cast<BYTE*>(pv)[i], i);
    EXPECT_EQ(m_rsm.GetPool(3)->GetUsedCount(), 0);
    EXPECT_EQ(m_rsm.GetPool(3)->GetFreeCount(), 16);  // the block went back

    void* pBefore = pv;
    EXPECT_TRUE(m_rsm.FitBuffer(&nClass, &pv, &nSize, 100));  // class 0: nothing smaller
    EXPECT_EQ(pv, pBefore);
    // An impossible size or a missing class pointer is refused.
    EXPECT_FALSE(m_rsm.FitBuffer(&nClass, &pv, &nSize, 0xFFFFFFFF));
    EXPECT_FALSE(m_rsm.FitBuffer(nullptr, &pv, &nSize, 10));
    m_rsm.FreeBuffer(&nClass, &pv, &nSize);
}

TEST_F(PoolsTest, GrowKeepsTheLeadingBytes) {
    int nClass;
    DWORD nSize;
    void* p = m_rsm.AllocBuffer(100, &nClass, &nSize);
    ASSERT_EQ(nClass, 0);
    std::memset(p, 0x5A, 1024);
    // 3000 bytes plus a tenth is 3300, which fits class 1. The last argument is how many leading
    // bytes must survive the move, so only 500 of the 1024 filled bytes are checked.
    EXPECT_TRUE(m_rsm.GrowBuffer(&nClass, &p, &nSize, 3000, 500));
    EXPECT_EQ(nClass, 1);
    EXPECT_EQ(nSize, 4096u);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(static_cast<BYTE*>(p)[i], 0x5A);
    EXPECT_EQ(m_rsm.GetPool(0)->GetUsedCount(), 0);

    // Into the heap and, being big enough, no further move.
    EXPECT_TRUE(m_rsm.GrowBuffer(&nClass, &p, &nSize, 100000, 4096));
    EXPECT_EQ(nClass, SPBUFT_HEAP);
    EXPECT_EQ(nSize, 100000u);
    void* pHeap = p;
    // 90000 bytes fit in the 100000 already there, so the buffer stays where it is and keeps its
    // size.
    EXPECT_TRUE(m_rsm.ResizeBuffer(&nClass, &p, &nSize, 90000, 0));
    EXPECT_EQ(p, pHeap);
    EXPECT_FALSE(m_rsm.GrowBuffer(&nClass, &p, &nSize, 0xFFFFFFFF, 0));
    EXPECT_FALSE(m_rsm.GrowBuffer(&nClass, &p, &nSize, 6000000, 0));  // no class
    // Both refused calls leave the old buffer in place, and the caller still has to free it.
    EXPECT_EQ(p, pHeap);
    m_rsm.FreeBuffer(&nClass, &p, &nSize);
}

TEST_F(PoolsTest, ResizeToClassAndRefusedKeeps) {
    int nClass = SPBUFT_NULL;
    void* p = nullptr;
    DWORD nSize = 0;
    // An empty descriptor gets a block of the class.
    EXPECT_TRUE(m_rsm.ResizeBufferToClass(&nClass, &p, &nSize, 2, 0));
    EXPECT_EQ(nClass, 2);
    EXPECT_EQ(nSize, 16384u);
    // Fills the block to its end so that the last byte, 16383, can be checked after the move to
    // the heap.
    std::memset(p, 7, nSize);
    // Keeping more than class 0 holds is refused and changes nothing.
    void* pOld = p;
    EXPECT_FALSE(m_rsm.ResizeBufferToClass(&nClass, &p, &nSize, 0, 2000));
    EXPECT_EQ(p, pOld);
    EXPECT_EQ(nClass, 2);
    EXPECT_EQ(m_rsm.GetPool(0)->GetUsedCount(), 0);  // nothing taken and kept
    // A heap block of the current size.
    EXPECT_TRUE(m_rsm.ResizeBufferToClass(&nClass, &p, &nSize, SPBUFT_HEAP, 16384));
    EXPECT_EQ(nClass, SPBUFT_HEAP);
    EXPECT_EQ(nSize, 16384u);
    EXPECT_EQ(static_cast<BYTE*>(p)[16383], 7);
    // To no class: the buffer is released.
    EXPECT_TRUE(m_rsm.ResizeBufferToClass(&nClass, &p, &nSize, SPBUFT_NULL, 0));
    EXPECT_EQ(nClass, SPBUFT_NULL);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(nSize, 0u);
    // The size pointer is required here, while FreeBuffer accepts null for it.
    EXPECT_FALSE(m_rsm.ResizeBufferToClass(&nClass, &p, nullptr, 0, 0));
}

TEST(RSManagerPools, ClassWithoutPoolRefuses) {
    CSysRSManager rsm("");
    // The class sizes are known from here on, so a class is found for 100 bytes, but there is no
    // pool to take a block from.
    rsm.SetBufferSize(kUnit);  // pools never built
    int nClass = 7;
    DWORD nSize = 7;
    EXPECT_EQ(rsm.AllocBuffer(100, &nClass, &nSize), nullptr);
    EXPECT_EQ(nClass, SPBUFT_NULL);
    void* p = nullptr;
    // Class and pointer form an empty descriptor, so the resize has to allocate and fails for the
    // same lack of a pool.
    nClass = SPBUFT_NULL;
    EXPECT_FALSE(rsm.ResizeBuffer(&nClass, &p, &nSize, 100, 0));
    EXPECT_FALSE(rsm.GetPoolStat(0, nullptr, nullptr, nullptr));
}

TEST(RSManagerPools, SpreadCapLimitsThePools) {
    CSysRSManager rsm("");
    rsm.SetBufferSize(kUnit);
    rsm.SetPoolParams(0, 10000);
    rsm.SetSpreadHeapQuota(1);
    ASSERT_TRUE(rsm.RebuildPools());
    // Class 3: 16 blocks of 64 KB per 1 MB chunk; the second chunk is refused.
    std::vector<void*> blocks;
    void* p;
    // The limit of 40 ends the loop if the cap does not hold. With it, the 17th block would need a
    // second chunk, 2 MB in total, and is refused.
    while (blocks.size() < 40 && (p = rsm.AllocPoolBlock(3, nullptr)) != nullptr)
        blocks.push_back(p);
    EXPECT_EQ(blocks.size(), 16u);
    // The cap is shared: half a megabyte more still counts as 1 MB, a
    // further megabyte does not fit.
    void* pSmall = rsm.AllocPoolBlock(0, nullptr);
    // A class 0 chunk is 512 KB: 1.5 MB counts as 1 and passes. The class 1 chunk tried next would
    // make 2.5 MB, which counts as 2.
    EXPECT_NE(pSmall, nullptr);
    EXPECT_EQ(rsm.AllocPoolBlock(1, nullptr), nullptr);
    rsm.GetPool(0)->Free(pSmall);
    for (void* b : blocks)
        rsm.GetPool(3)->Free(b);
}

TEST(RSManagerPools, HeapListRegistryAndInfo) {
    CSysRSManager rsm("");
    // The order of creation is the order in which GetHeapListInfo reports the lists.
    THeapList* a = rsm.CreateHeapList("a", HLF_CORE_HEAP, 1, 4, 256, 0);
    THeapList* b = rsm.CreateHeapList("b", HLF_MEMORY_LOAD, 0, 4, 256, 0);
    THeapList* c = rsm.CreateHeapList("c", 0, 0, 4, 256, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetFlags(), static_cast<DWORD>(HLF_CORE_HEAP));
    // HLF_LOAD_MARK is added to b at creation; a keeps just the flag it was given.
    EXPECT_EQ(b->GetFlags(), static_cast<DWORD>(HLF_MEMORY_LOAD | HLF_LOAD_MARK));
    // The one chunk of a is 4 * 256 = 1024 bytes, which rounds down to 0 MB.
    EXPECT_EQ(rsm.GetHeapUsedMB(), 0);
    // HLF_CORE_HEAP selects the core manager; b and c lack it and share the other one.
    EXPECT_EQ(a->GetManager() != b->GetManager(), true);  // core and spread
    EXPECT_EQ(b->GetManager(), c->GetManager());

    HEAPLIST_INFO info[3];
    std::memset(info, 0, sizeof(info));
    // Three lists do not fit two entries: the first two are still filled in, but the result is -1
    // instead of the count.
    EXPECT_EQ(rsm.GetHeapListInfo(info, 2), -1);
    EXPECT_STREQ(info[0].szName, "a");
    EXPECT_STREQ(info[1].szName, "b");
    EXPECT_EQ(info[0].nFree, 4u);
    EXPECT_EQ(info[2].szName[0], '\0');  // untouched
    EXPECT_EQ(rsm.GetHeapListInfo(info, 3), 3);
    EXPECT_EQ(rsm.GetHeapListInfo(nullptr, 0), 3);

    rsm.DestroyHeapList(b);
    rsm.DestroyHeapList(nullptr);
    EXPECT_EQ(rsm.GetHeapListInfo(nullptr, 0), 2);
    // A block size of 0 makes the creation fail, and nothing has to be destroyed for it.
    EXPECT_EQ(rsm.CreateHeapList("bad", 0, 0, 4, 0, 0), nullptr);
    rsm.DestroyHeapList(a);
    rsm.DestroyHeapList(c);
}

class LoadWatcher : public CSysRSManager {
public:
    LoadWatcher() : CSysRSManager("") {}
    // Records each change in place of the base class's handling, so the test can check the order
    // and the levels.
    void OnMemoryLoadChanged(int nOld, int nNew) override { m_changes.push_back({nOld, nNew}); }
    std::vector<std::pair<int, int>> m_changes;
};

TEST(RSManagerPools, MemoryLoadFollowsTheFullestCountedList) {
    LoadWatcher rsm;
    THeapList* pCounted =
        rsm.CreateHeapList("peers", HLF_CORE_HEAP | HLF_MEMORY_LOAD, 0, 10, 64, 100);
    THeapList* pIgnored = rsm.CreateHeapList("other", HLF_MEMORY_LOAD, 0, 10, 64, 10);
    for (int i = 0; i < 10; ++i)
        pIgnored->Alloc();                // full, but not charged to the core heap
    // The level starts at -1, so the first update counts as a change even though the counted list
    // is empty.
    EXPECT_TRUE(rsm.UpdateMemoryLoad());  // -1 -> 0
    EXPECT_FALSE(rsm.UpdateMemoryLoad());
    std::vector<void*> blocks;
    for (int i = 0; i < 45; ++i)
        blocks.push_back(pCounted->Alloc());
    // Load is measured against the maximum of 100, not against the capacity, which is 50 at this
    // point.
    EXPECT_TRUE(rsm.UpdateMemoryLoad());  // 45% -> level 2
    for (int i = 45; i < 100; ++i)
        blocks.push_back(pCounted->Alloc());
    EXPECT_TRUE(rsm.UpdateMemoryLoad());  // 100% -> level 5
    // The update that returned FALSE did not call the hook, so four calls leave three entries.
    ASSERT_EQ(rsm.m_changes.size(), 3u);
    EXPECT_EQ(rsm.m_changes[0], std::make_pair(-1, 0));
    EXPECT_EQ(rsm.m_changes[1], std::make_pair(0, 2));
    EXPECT_EQ(rsm.m_changes[2], std::make_pair(2, 5));
    rsm.DestroyHeapList(pCounted);
    rsm.DestroyHeapList(pIgnored);
}

TEST(RSManagerPools, HeldBytes) {
    CSysRSManager rsm("");
    rsm.AddHeldBytes(1000);
    rsm.AddHeldBytes(24);
    rsm.SubHeldBytes(500);
    EXPECT_EQ(rsm.GetHeldBytes(), 524);
}

TEST_F(PoolsTest, DumpWritesEveryPool) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char szDir[] = "/tmp/qim-pools-XXXXXX";
    ASSERT_NE(mkdtemp(szDir), nullptr);
    // Brings one chunk of 256 * 4096 bytes, 1 MB, into pool 1. The dump writes whole chunks, so
    // that file has 1 MB, while the pools without chunks still get a file of length 0.
    void* p = m_rsm.AllocPoolBlock(1, nullptr);
    std::string prefix = std::string(szDir) + "/dump";
    m_rsm.DumpPools(prefix.c_str());
    struct Case {
        const char* pszSuffix;
        off_t nSize;
    } cases[] = {
        {"-r-small", 0}, {"-r-medium", 1 << 20}, {"-r-large", 0}, {"-r-huge", 0}, {"-r-swap", 0}};
    for (const auto& c : cases) {
        struct stat st;
        ASSERT_EQ(stat((prefix + c.pszSuffix).c_str(), &st), 0) << c.pszSuffix;
        EXPECT_EQ(st.st_size, c.nSize) << c.pszSuffix;
    }
    m_rsm.GetPool(1)->Free(p);
    std::filesystem::remove_all(szDir);
}

}  // namespace
