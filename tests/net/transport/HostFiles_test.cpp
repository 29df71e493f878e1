#include "net/transport/HostFiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/ScratchDir.h"

namespace {

// The two whole-file writers differ only in waiting for the disk.
using Writer = BOOL (*)(const char*, const void*, int);
struct NamedWriter {
    const char* pszName;
    Writer pfnWrite;
};
const NamedWriter kWriters[] = {{"key file", WriteBufferToFile}, {"cache file", WriteCacheFile}};

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(HostFiles, NewFilesAreForTheOwnerOnly) {
    for (const NamedWriter& writer : kWriters) {
        SCOPED_TRACE(writer.pszName);
        ScratchDir dir;
        std::string path = dir / "key.pki";
        EXPECT_TRUE(writer.pfnWrite(path.c_str(), "secret", 6));
        EXPECT_EQ(ScratchDir::Read(path), "secret");
        EXPECT_EQ(ModeOf(path) & 0777, 0600u);
        // Rewritten whole, and an existing file keeps its mode.
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        EXPECT_TRUE(writer.pfnWrite(path.c_str(), "new", 3));
        EXPECT_EQ(ScratchDir::Read(path), "new");
        EXPECT_EQ(ModeOf(path) & 0777, 0640u);
        EXPECT_TRUE(writer.pfnWrite(path.c_str(), nullptr, 0));
        EXPECT_EQ(ScratchDir::Read(path), "");
        EXPECT_FALSE(writer.pfnWrite((dir / "missing/dir/file").c_str(), "x", 1));
    }
}

TEST(HostFiles, ASymbolicLinkIsReplacedNotFollowed) {
    for (const NamedWriter& writer : kWriters) {
        SCOPED_TRACE(writer.pszName);
        ScratchDir dir;
        std::string target = dir / "elsewhere";
        std::string link = dir / "key.pki";
        ASSERT_TRUE(ScratchDir::Write(target, "untouched"));
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        EXPECT_TRUE(writer.pfnWrite(link.c_str(), "key", 3));
        EXPECT_EQ(ScratchDir::Read(target), "untouched");
        EXPECT_TRUE(S_ISREG(ModeOf(link)));
        EXPECT_EQ(ModeOf(link) & 0777, 0600u);
        EXPECT_EQ(ScratchDir::Read(link), "key");
    }
}

TEST(HostFiles, AFailedWriteLeavesTheOldFileWhole) {
    for (const NamedWriter& writer : kWriters) {
        SCOPED_TRACE(writer.pszName);
        ScratchDir dir;
        std::string path = dir / "cache.bin";
        ASSERT_TRUE(writer.pfnWrite(path.c_str(), "old contents", 12));
        std::string big(64 * 1024, 'n');
        // Writes beyond the size limit fail (the signal they raise is ignored).
        struct sigaction ignore = {}, old = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &old);
        struct rlimit limit, saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        limit = saved;
        limit.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        BOOL bOk = writer.pfnWrite(path.c_str(), big.data(), static_cast<int>(big.size()));
        setrlimit(RLIMIT_FSIZE, &saved);
        sigaction(SIGXFSZ, &old, nullptr);
        EXPECT_FALSE(bOk);
        EXPECT_EQ(ScratchDir::Read(path), "old contents");
    }
}

TEST(HostFiles, ReadersReturnWholeFilesOrNothing) {
    ScratchDir dir;
    std::string path = dir / "text";
    ASSERT_TRUE(ScratchDir::Write(path, "a\nb\r\nc"));
    int nLength = -1;
    BYTE* pData = ReadFileToBuffer(path.c_str(), &nLength);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pData), nLength), "a\nb\r\nc");
    FreeFileBuffer(pData);

    char* pszText = ReadTextFile(path.c_str(), &nLength);
    ASSERT_NE(pszText, nullptr);
    EXPECT_STREQ(pszText, "a\r\nb\r\nc");
    EXPECT_EQ(nLength, 8);
    FreeFileBuffer(pszText);

    ASSERT_TRUE(ScratchDir::Write(dir / "empty", ""));
    for (std::string missing : {dir / "none", dir / "empty", dir.Path()}) {
        EXPECT_EQ(ReadFileToBuffer(missing.c_str(), &nLength), nullptr) << missing;
        EXPECT_EQ(nLength, 0);
        pszText = ReadTextFile(missing.c_str(), &nLength);
        ASSERT_NE(pszText, nullptr);
        EXPECT_STREQ(pszText, "");
        EXPECT_EQ(nLength, 1);
        FreeFileBuffer(pszText);
    }
    FreeFileBuffer(nullptr);
}

}  // namespace
