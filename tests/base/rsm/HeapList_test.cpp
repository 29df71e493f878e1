/*
 * Tests the fixed-size block list: how it grows by chunks, in which order blocks come out, and
 * what it does with bad frees. A list takes memory chunk by chunk when pooled and block by block
 * when not, and charges it to an optional THeapManager, which can refuse. Refusals show as null
 * from Alloc, while misuse is reported through the verify hook that VerifyCapture records. Lists
 * are held in ListPtr, so they are destroyed before a manager declared ahead of them.
 */
#include "base/rsm/HeapList.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "tests/support/VerifyCapture.h"

namespace {

constexpr int kMB = 1 << 20;

// Lists come from THeapList::Create and have to go back through Destroy, so the default delete is
// replaced.
struct ListDeleter {
    void operator()(THeapList* p) const { THeapList::Destroy(p); }
};
typedef std::unique_ptr<THeapList, ListDeleter> ListPtr;

// Argument order is that of Create, with a fixed name and flags. The pointer is empty if Create
// refuses.
ListPtr MakeList(int nInitialChunks, int nPerChunk, int nBlockSize, int nMax, BOOL bPooled,
                 THeapManager* pManager = nullptr) {
    return ListPtr(THeapList::Create("test-list", 0x11, nInitialChunks, nPerChunk, nBlockSize, nMax,
                                     bPooled, pManager));
}

// A refused allocation is stored as null, so the result has nCount entries either way.
std::vector<void*> AllocAll(THeapList* pList, int nCount) {
    std::vector<void*> blocks;
    for (int i = 0; i < nCount; ++i)
        blocks.push_back(pList->Alloc());
    return blocks;
}

TEST(HeapList, MaximumRoundsUpToWholeChunks) {
    // A maximum of 6 with 4 blocks per chunk becomes two chunks, 8 blocks. With no initial chunks
    // the capacity stays 0 until the first Alloc.
    ListPtr list = MakeList(0, 4, 100, 6, TRUE);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetMaxCount(), 8);
    EXPECT_EQ(list->GetCapacity(), 0);
    std::vector<void*> blocks = AllocAll(list.get(), 8);
    for (void* p : blocks)
        EXPECT_NE(p, nullptr);
    EXPECT_EQ(list->Alloc(), nullptr);
    EXPECT_EQ(list->GetCapacity(), 8);
    EXPECT_EQ(list->GetChunkCount(), 2);
    EXPECT_EQ(list->GetUsedCount(), 8);
    EXPECT_EQ(list->GetFreeCount(), 0);
    list->Free(blocks[3]);
    EXPECT_EQ(list->Alloc(), blocks[3]);  // room again below the maximum

    // A maximum of 0 means no limit: 40 blocks simply fill ten chunks.
    ListPtr unlimited = MakeList(0, 4, 16, 0, TRUE);
    AllocAll(unlimited.get(), 40);
    EXPECT_EQ(unlimited->GetCapacity(), 40);
    EXPECT_EQ(unlimited->GetMaxCount(), 0);
}

TEST(HeapList, BlocksOfAChunkComeInAddressOrderAndTheOldestFreeBlockFirst) {
    ListPtr list = MakeList(1, 4, 32, 0, TRUE);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFreeCount(), 4);
    void* a = list->Alloc();
    void* b = list->Alloc();
    // Blocks lie directly next to each other, one block size apart.
    EXPECT_EQ(static_cast<BYTE*>(b) - static_cast<BYTE*>(a), 32);
    list->Free(a);
    // Blocks 2 and 3 of the chunk are ahead of the one just freed.
    void* c = list->Alloc();
    void* d = list->Alloc();
    EXPECT_EQ(static_cast<BYTE*>(c) - static_cast<BYTE*>(a), 64);
    EXPECT_EQ(static_cast<BYTE*>(d) - static_cast<BYTE*>(a), 96);
    // Free blocks queue up, so the order is 2, 3 and then block 0 again, and no second chunk is
    // needed.
    EXPECT_EQ(list->Alloc(), a);
    EXPECT_EQ(list->GetChunkCount(), 1);
    EXPECT_EQ(list->GetUsedCount(), 4);
}

TEST(HeapList, ManagerCapLimitsChunks) {
    // A chunk is refused when the total with it, in whole megabytes rounded down, would exceed the
    // cap. With cap 1 and half-megabyte chunks the totals 0.5, 1 and 1.5 pass, and 2 is refused.
    struct Case {
        int nCapMB;
        int nChunkBytes;
        int nChunksAllowed;
    } cases[] = {
        {0, kMB, 0},      // the first 1 MB chunk already reaches 1 MB
        {0, 2 * kMB, 0},  //
        {0, kMB / 4, 3},  // the fourth would bring the total to 1 MB
        {1, kMB, 1},      // a second 1 MB chunk is refused
        {1, kMB / 2, 3},  // 1.5 MB is still 1 MB shifted
        {-1, kMB, 5},     // no limit (5 is as far as the case looks)
    };
    for (const auto& c : cases) {
        // Declared before the list so that it outlives it; the list still gives bytes back when it
        // is destroyed.
        THeapManager manager(c.nCapMB);
        ListPtr list = MakeList(0, 1, c.nChunkBytes, 0, TRUE, &manager);
        int nGot = 0;
        // The bound of 5 ends the loop in the case without a limit. One block per chunk makes nGot
        // the number of chunks as well.
        while (nGot < 5 && list->Alloc() != nullptr)
            ++nGot;
        EXPECT_EQ(nGot, c.nChunksAllowed) << c.nCapMB << " " << c.nChunkBytes;
        EXPECT_EQ(manager.GetUsedBytes(), static_cast<int64_t>(nGot) * c.nChunkBytes);
        list.reset();
        EXPECT_EQ(manager.GetUsedBytes(), 0);  // destruction gives every chunk back
    }
}

TEST(HeapList, PoolWithInitialChunksBeyondTheCapKeepsWhatItGot) {
    THeapManager manager(1);
    VerifyCapture capture;
    // Of three initial 1 MB chunks the second already breaks the cap of 1. Create reports it but
    // still returns a usable list with one chunk.
    ListPtr list = MakeList(3, 1, kMB, 0, TRUE, &manager);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(capture.Saw("pBlock!=NULL"));
    EXPECT_EQ(list->GetChunkCount(), 1);
    EXPECT_NE(list->Alloc(), nullptr);
    EXPECT_EQ(list->Alloc(), nullptr);
}

TEST(HeapList, UnpooledListChargesBlockByBlock) {
    THeapManager manager(-1);
    // The 5 initial chunks and 8 blocks per chunk have no effect on an unpooled list; the maximum
    // of 3 is taken exactly.
    ListPtr list = MakeList(5, 8, 1000, 3, FALSE, &manager);
    EXPECT_EQ(list->GetChunkCount(), 0);  // no chunks, no rounding
    EXPECT_EQ(list->GetMaxCount(), 3);
    std::vector<void*> blocks = AllocAll(list.get(), 3);
    EXPECT_EQ(manager.GetUsedBytes(), 3000);
    EXPECT_EQ(list->Alloc(), nullptr);
    list->Free(blocks[1]);
    EXPECT_EQ(manager.GetUsedBytes(), 2000);
    EXPECT_EQ(list->GetUsedCount(), 2);
    // A freed block goes back at once instead of being kept for reuse, so the free count stays 0
    // and the manager's total drops by 1000.
    EXPECT_EQ(list->GetFreeCount(), 0);
    list->Free(blocks[0]);
    list->Free(blocks[2]);
    EXPECT_EQ(manager.GetUsedBytes(), 0);
}

TEST(HeapList, FreeOfAForeignOrFreedBlockIsReportedAndIgnored) {
    ListPtr list = MakeList(1, 4, 64, 0, TRUE);
    void* p = list->Alloc();
    int nForeign = 0;
    VerifyCapture capture;
    list->Free(&nForeign);
    EXPECT_EQ(capture.Count(), 1u);
    list->Free(nullptr);  // nothing, not reported
    EXPECT_EQ(capture.Count(), 1u);
    list->Free(static_cast<char*>(p) + 8);  // inside a block, not its start
    EXPECT_EQ(capture.Count(), 2u);
    // Block 1 is a valid block address but still free, so an address check alone would not catch
    // this.
    list->Free(static_cast<char*>(p) + 64);  // a block of the chunk never handed out
    EXPECT_EQ(capture.Count(), 3u);
    list->Free(p);
    list->Free(p);
    EXPECT_EQ(capture.Count(), 4u);
    EXPECT_EQ(list->GetUsedCount(), 0);
    // The second Free of p must not queue the block again, or this would be 5.
    EXPECT_EQ(list->GetFreeCount(), 4);
    std::set<void*> handedOut;
    for (int i = 0; i < 4; ++i)
        handedOut.insert(list->Alloc());
    EXPECT_EQ(handedOut.size(), 4u);  // the twice-freed block goes out once
}

TEST(HeapList, WalkOfBlocksHandedOut) {
    ListPtr list = MakeList(0, 4, 16, 0, TRUE);
    EXPECT_EQ(list->GetFirstUsedPosition(), nullptr);
    std::vector<void*> blocks = AllocAll(list.get(), 6);
    list->Free(blocks[2]);
    std::set<void*> walked;
    // A non-null marker stands before the first used block, and null means there is none.
    // GetNextUsed returns a block and moves pos on, to null after the last.
    TClibPosition pos = list->GetFirstUsedPosition();
    EXPECT_EQ(pos, CLIB_BEFORE_START_POSITION);
    while (pos != nullptr)
        walked.insert(list->GetNextUsed(pos));
    // Compared as sets, so the walk may visit the blocks of the two chunks in any order.
    std::set<void*> want(blocks.begin(), blocks.end());
    want.erase(blocks[2]);
    EXPECT_EQ(walked, want);
}

TEST(HeapList, NameFlagsAndRefusedSizes) {
    std::string longName(100, 'n');
    ListPtr list(THeapList::Create(longName.c_str(), 0x13, 0, 2, 8, 0, TRUE, nullptr));
    // 63 of the 100 characters are kept.
    EXPECT_EQ(std::string(list->GetName()), std::string(63, 'n'));
    EXPECT_EQ(list->GetFlags(), 0x13u);
    EXPECT_EQ(list->GetBlockSize(), 8);

    VerifyCapture capture;
    // A block size of 0 and a chunk of 0 blocks are both refused with a report and a null result.
    EXPECT_EQ(THeapList::Create("zero", 0, 0, 4, 0, 0, TRUE, nullptr), nullptr);
    EXPECT_EQ(THeapList::Create("zero", 0, 0, 0, 8, 0, TRUE, nullptr), nullptr);
    EXPECT_EQ(capture.Count(), 2u);
    THeapList::Destroy(nullptr);
}

TEST(HeapList, DumpWritesEveryChunkPrivately) {
    ScratchDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::string path = dir / "pool-r-small";
    ListPtr list = MakeList(3, 4, 256, 0, TRUE);
    BYTE* p = static_cast<BYTE*>(list->Alloc());
    std::memset(p, 0xAB, 256);
    list->DumpToFile(path.c_str());
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Whole chunks are written, including blocks not handed out: 3 * 4 * 256 = 3072 bytes.
    EXPECT_EQ(st.st_size, 3072);
    // Readable and writable by the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    list->DumpToFile((dir / "missing/dump").c_str());  // nothing happens
    size_t nFiles = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++nFiles;
    }
    EXPECT_EQ(nFiles, 1u);  // no temporary file left behind
}

}  // namespace
