#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/sys/SysApi.h"

namespace {

TEST(SystemStatistics, PlaceholdersAreZero) {
    EXPECT_EQ(clibGetProcessorLoad(), 0);
    EXPECT_EQ(clibGetPhysicalMemoryKB(), 0);
    EXPECT_EQ(clibGetAvailableMemory(), 0);
    EXPECT_EQ(clibGetMemoryLoad(), 0);
}

TEST(SystemStatistics, MemoryFigures) {
    EXPECT_GT(clibGetFreeMemoryMB(), 0);
    // 64 MB touched by this process show up in its resident size.
    const size_t nBytes = 64u << 20;
    int nBefore = clibGetProcessMemoryMB();
    EXPECT_GT(nBefore, 0);
    char* p = static_cast<char*>(std::malloc(nBytes));
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, nBytes);
    int nAfter = clibGetProcessMemoryMB();
    EXPECT_GE(nAfter, nBefore + 48) << nBefore << " -> " << nAfter;
    std::free(p);
}

TEST(SystemStatistics, DiskFigures) {
    int64_t nTotal = clibGetDiskTotalMB("/");
    int64_t nUsed = clibGetDiskUsedMB("/");
    EXPECT_GT(nTotal, 0);
    EXPECT_GE(nUsed, 0);
    EXPECT_LE(nUsed, nTotal);
    EXPECT_EQ(clibGetDiskTotalMB("/nonexistent/qim"), 0);
    EXPECT_EQ(clibGetDiskUsedMB("/nonexistent/qim"), 0);
    EXPECT_EQ(clibGetDiskTotalMB(nullptr), 0);
}

}  // namespace
