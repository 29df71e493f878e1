/*
 * Tests the Windows-style file functions, and the clibFind* scan they are compared with, on a real
 * folder tree made by POSIX calls. FolderTest sets up one folder with files, a subfolder, a named
 * pipe and a link to a second folder. A scan runs from a first call, which already yields an
 * entry, through next calls to a close. Links have to show up as links and pipes not at all. The
 * tests of creating, deleting and copying also check that a failed call leaves existing files as
 * they were.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/sys/SysApi.h"
#include "tests/support/ScratchDir.h"

namespace {

// A scratch folder:
//   a.txt (1234 bytes), b.TXT, noext, sub/ (folder), sub/inner.txt,
//   link -> an outside folder, pipe (a named pipe)
class FolderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_rootDir.Path().empty());
        ASSERT_FALSE(m_outsideDir.Path().empty());
        m_root = m_rootDir.Path();
        m_outside = m_outsideDir.Path();
        m_outside.pop_back();
        ASSERT_TRUE(ScratchDir::Write(m_outside + "/secret.txt", "outside"));

        ASSERT_TRUE(ScratchDir::Write(m_root + "a.txt", std::string(1234, 'a')));
        ASSERT_TRUE(ScratchDir::Write(m_root + "b.TXT", "b"));
        ASSERT_TRUE(ScratchDir::Write(m_root + "noext", "n"));
        ASSERT_EQ(mkdir((m_root + "sub").c_str(), 0755), 0);
        ASSERT_TRUE(ScratchDir::Write(m_root + "sub/inner.txt", "i"));
        ASSERT_EQ(symlink(m_outside.c_str(), (m_root + "link").c_str()), 0);
        ASSERT_EQ(mkfifo((m_root + "pipe").c_str(), 0644), 0);
    }

    // Names found by a low-level scan, sorted; empty when the scan fails.
    std::vector<std::string> Scan(const std::string& pattern) {
        std::vector<std::string> names;
        clibFindData data;
        intptr_t h = clibFindFirst((m_root + pattern).c_str(), &data);
        if (h == -1) return names;
        // The first call has already filled data, so the loop takes the name before it asks for
        // the next entry.
        do {
            names.push_back(data.szName);
        } while (clibFindNext(h, &data) == 0);
        EXPECT_EQ(clibFindNext(h, &data), -1);  // stays at the end
        clibFindClose(h);
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDir m_rootDir;
    ScratchDir m_outsideDir;
    std::string m_root;     // ends in "/"
    std::string m_outside;  // without the final "/"
};

typedef std::vector<std::string> Names;

TEST_F(FolderTest, PatternsSelectEntries) {
    struct Case {
        const char* pszPattern;
        Names expected;
    };
    const Case cases[] = {
        {"*", {".", "..", "a.txt", "b.TXT", "link", "noext", "sub"}},  // no pipe
        {"*.*", {".", "..", "a.txt", "b.TXT", "link", "noext", "sub"}},
        {"*.txt", {"a.txt"}},
        {"*.TXT", {"b.TXT"}},  // case-sensitive
        {"?.txt", {"a.txt"}},
        {"noext", {"noext"}},
        {"s?b", {"sub"}},
        {"pipe", {}},
        {"nomatch*", {}},
        {"sub/*.txt", {"inner.txt"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Scan(c.pszPattern), c.expected) << c.pszPattern;
    }
}

TEST_F(FolderTest, RecordTakesStatusWithoutFollowingLinks) {
    struct stat stFile, stLink;
    ASSERT_EQ(lstat((m_root + "a.txt").c_str(), &stFile), 0);
    ASSERT_EQ(lstat((m_root + "link").c_str(), &stLink), 0);

    clibFindData data;
    // Filled with a visible pattern, so that a field the call does not set cannot pass as a zero.
    std::memset(&data, 0x5A, sizeof(data));
    intptr_t h = clibFindFirst((m_root + "a.txt").c_str(), &data);
    ASSERT_NE(h, -1);
    EXPECT_STREQ(data.szName, "a.txt");
    EXPECT_EQ(data.dwAttributes, 0u);
    EXPECT_EQ(data.nSize, 1234u);
    EXPECT_EQ(data.tmModify, stFile.st_mtime);
    EXPECT_EQ(data.tmAccess, stFile.st_atime);
    EXPECT_EQ(data.tmStatusChange, stFile.st_ctime);
    clibFindClose(h);

    h = clibFindFirst((m_root + "sub").c_str(), &data);
    ASSERT_NE(h, -1);
    EXPECT_EQ(data.dwAttributes, 16u);
    clibFindClose(h);

    // The link to an outside folder is reported as the link itself.
    h = clibFindFirst((m_root + "link").c_str(), &data);
    ASSERT_NE(h, -1);
    EXPECT_EQ(data.dwAttributes, 0u);
    // For a link the size is the length of the path it holds, not that of its target.
    EXPECT_EQ(data.nSize, static_cast<uint64_t>(stLink.st_size));
    EXPECT_EQ(data.tmModify, stLink.st_mtime);
    clibFindClose(h);
}

TEST_F(FolderTest, FailuresGiveNoHandle) {
    clibFindData data;
    std::memset(&data, 0x5A, sizeof(data));
    EXPECT_EQ(clibFindFirst("a.txt", &data), -1);  // no "/"
    EXPECT_EQ(data.dwAttributes, 0u);              // the record is zeroed anyway
    EXPECT_STREQ(data.szName, "");
    EXPECT_EQ(clibFindFirst((m_root + "missing/*").c_str(), &data), -1);
    EXPECT_EQ(clibFindFirst(nullptr, &data), -1);
    EXPECT_EQ(clibFindNext(-1, &data), -1);
    EXPECT_EQ(clibFindClose(-1), 0);

    WIN32_FIND_DATA fd;
    // A failed search gives null here and not INVALID_HANDLE_VALUE, so callers have to test for
    // null. FindClose treats the two the other way round: null fails and INVALID_HANDLE_VALUE
    // succeeds.
    EXPECT_EQ(FindFirstFile((m_root + "nomatch*").c_str(), &fd), nullptr);
    EXPECT_FALSE(FindClose(nullptr));
    EXPECT_TRUE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(FolderTest, Win32RecordConversion) {
    struct stat st;
    ASSERT_EQ(lstat((m_root + "a.txt").c_str(), &st), 0);
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile((m_root + "*.txt").c_str(), &fd);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(fd.cFileName, "a.txt");
    // The low-level record holds 0 for this file; the Win32 record turns that into 128, while the
    // 16 of a folder is passed on as it is.
    EXPECT_EQ(fd.dwFileAttributes, 128u);
    EXPECT_EQ(fd.nFileSizeHigh, 0u);
    EXPECT_EQ(fd.nFileSizeLow, 1234u);
    // The creation time is filled from the status-change time, so a chmod moves it as well.
    EXPECT_EQ(fd.ftCreationTime, st.st_ctime);
    EXPECT_EQ(fd.ftLastAccessTime, st.st_atime);
    EXPECT_EQ(fd.ftLastWriteTime, st.st_mtime);
    EXPECT_FALSE(FindNextFile(h, &fd));
    EXPECT_TRUE(FindClose(h));

    h = FindFirstFile((m_root + "s*").c_str(), &fd);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fd.dwFileAttributes, 16u);
    EXPECT_TRUE(FindClose(h));

    // FindNextFile walks the same entries as the low-level scan.
    Names names;
    h = FindFirstFile((m_root + "*").c_str(), &fd);
    ASSERT_NE(h, nullptr);
    do {
        names.push_back(fd.cFileName);
    } while (FindNextFile(h, &fd));
    EXPECT_TRUE(FindClose(h));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, Scan("*"));
}

TEST(MatchFileName, WildcardTable) {
    struct Case {
        const char* pszName;
        const char* pszPattern;
        BOOL bExpected;
    };
    // A name without a dot has to match in both forms: "noext" and "n*t" fit it as it stands,
    // "*.*" and "noext." with a dot at its end. A null pattern matches, a null name does not match
    // "*.txt". In the row of many a's the pattern ends in a c that the name lacks, which makes a
    // matcher that retries each star go through a great many splits before it can say no.
    const Case cases[] = {
        {"anything.x", nullptr, TRUE},
        {"anything.x", "*", TRUE},
        {"noext", "*.*", TRUE},  // matched as "noext."
        {"file.txt", "*.*", TRUE},
        {"file.txt", "*.txt", TRUE},
        {"file.txt", "*.TXT", FALSE},  // case-sensitive
        {"FILE.TXT", "file.txt", FALSE},
        {"noext", "noext", TRUE},
        {"noext", "noext.", TRUE},
        {"noext", "n*t", TRUE},
        {"a", "?", TRUE},
        {"ab", "?", FALSE},
        {"ab.c", "??.?", TRUE},
        {"abc", "a*c", TRUE},
        {"abc", "a*b", FALSE},
        {"a.b.c", "*.c", TRUE},
        {"a.b.c", "*.b", FALSE},
        {"report.log.1", "*.log", FALSE},  // the whole name must match
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaab.x", "*a*a*a*a*a*a*a*c", FALSE},
        {"xaxbxc.d", "*a*b*c*", TRUE},
        {nullptr, "*.txt", FALSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clibMatchFileName(c.pszName, c.pszPattern), c.bExpected)
            << (c.pszName ? c.pszName : "NULL") << " / " << (c.pszPattern ? c.pszPattern : "NULL");
    }
}

TEST_F(FolderTest, FileAttributes) {
    EXPECT_EQ(GetFileAttributes((m_root + "a.txt").c_str()), 128u);
    EXPECT_EQ(GetFileAttributes((m_root + "sub").c_str()), 16u);
    EXPECT_EQ(GetFileAttributes((m_root + "missing").c_str()), 0u);
    EXPECT_EQ(GetFileAttributes((m_root + "pipe").c_str()), 0u);  // scans leave pipes out
    EXPECT_EQ(GetFileAttributes(nullptr), 0u);
    EXPECT_EQ(clibSetFileAttributes((m_root + "a.txt").c_str(), 1), 0u);

    // An existing name without "/" is not found.
    ASSERT_TRUE(ScratchDir::Write("qim-attr-probe.txt", "p"));
    // The file lies in the current folder, yet the lookup needs a "/" in the path; "./" is enough.
    EXPECT_EQ(GetFileAttributes("qim-attr-probe.txt"), 0u);
    EXPECT_NE(GetFileAttributes("./qim-attr-probe.txt"), 0u);
    unlink("qim-attr-probe.txt");
}

// Read-only entries get 1 added. The superuser may write everything, so
// there the check runs in a child process that gives up its privileges.
TEST_F(FolderTest, ReadOnlyAttribute) {
    // The child runs as another user and must be able to enter the scratch folder.
    ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    ASSERT_EQ(chmod((m_root + "a.txt").c_str(), 0444), 0);
    ASSERT_EQ(chmod((m_root + "sub").c_str(), 0555), 0);
    ASSERT_EQ(chmod((m_root + "b.TXT").c_str(), 0666), 0);
    // One bit per failed expectation, so that a child can report them.
    auto check = [this]() {
        int nFailed = 0;
        // 128 for a plain file and 16 for a folder, each with 1 added, give 129 and 17.
        if (GetFileAttributes((m_root + "a.txt").c_str()) != 129) nFailed |= 1;
        if (GetFileAttributes((m_root + "sub").c_str()) != 17) nFailed |= 2;
        if (GetFileAttributes((m_root + "b.TXT").c_str()) != 128) nFailed |= 4;
        return nFailed;
    };
    // The check sets bits 1, 2 and 4, at most 7 in all, so 64 cannot be mistaken for a result.
    const int kNoUser = 64;
    int nFailed = 0;
    if (geteuid() != 0) {
        nFailed = check();
    } else {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const uid_t kNobody = 65534;
            // The group goes first: once the user is no longer root, setgid would be refused.
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(kNoUser);
            // _exit leaves at once, so the child neither flushes the parent's copied output
            // buffers nor runs its exit handlers.
            _exit(check());
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        nFailed = WEXITSTATUS(status);
        if (nFailed == kNoUser) GTEST_SKIP() << "cannot give up privileges here";
    }
    EXPECT_EQ(nFailed, 0) << "1: read-only file, 2: read-only folder, 4: writable file";
    // Without write permission on sub an ordinary user could not delete inner.txt from it later.
    chmod((m_root + "sub").c_str(), 0755);
}

TEST_F(FolderTest, CreateRemoveAndDelete) {
    const std::string dir = m_root + "made";
    EXPECT_TRUE(CreateDirectory(dir.c_str(), nullptr));
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_FALSE(CreateDirectory(dir.c_str(), nullptr));  // exists
    EXPECT_FALSE(CreateDirectory((m_root + "no/such/parent").c_str(), nullptr));

    EXPECT_FALSE(RemoveDirectory((m_root + "sub").c_str()));  // not empty
    EXPECT_TRUE(RemoveDirectory(dir.c_str()));
    EXPECT_FALSE(RemoveDirectory(dir.c_str()));

    EXPECT_FALSE(DeleteFile((m_root + "sub").c_str()));  // a folder is no file
    EXPECT_TRUE(DeleteFile((m_root + "noext").c_str()));
    EXPECT_FALSE(ScratchDir::Exists(m_root + "noext"));
    EXPECT_FALSE(DeleteFile((m_root + "noext").c_str()));
    EXPECT_FALSE(DeleteFile(nullptr));
}

TEST_F(FolderTest, CopyFileOf30MB) {
    std::string data(30 * 1024 * 1024, '\0');
    uint32_t nState = 12345;
    for (auto& ch : data) {
        // A fixed start value makes the data the same in each run, and the top byte is used
        // because the low bits of such a generator repeat after few steps.
        nState = nState * 1103515245u + 12345u;
        ch = static_cast<char>(nState >> 24);
    }
    const std::string src = m_root + "big.bin";
    const std::string dst = m_root + "big-copy.bin";
    ASSERT_TRUE(ScratchDir::Write(src, data));
    EXPECT_TRUE(CopyFile(src.c_str(), dst.c_str(), TRUE));
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two strings of 30 MB.
    EXPECT_TRUE(ScratchDir::Read(dst) == data);

    // With bFailIfExists the existing target is left untouched.
    ASSERT_TRUE(ScratchDir::Write(dst, "keep"));
    EXPECT_FALSE(CopyFile(src.c_str(), dst.c_str(), TRUE));
    EXPECT_EQ(ScratchDir::Read(dst), "keep");
}

TEST_F(FolderTest, CopyFileCases) {
    const std::string src = m_root + "a.txt";
    const std::string dst = m_root + "copy.txt";

    // If the target were only overwritten, 3766 of its 5000 bytes would remain after the 1234
    // copied ones.
    ASSERT_TRUE(
        ScratchDir::Write(dst, std::string(5000, 'z')));  // a longer target is replaced whole
    EXPECT_TRUE(CopyFile(src.c_str(), dst.c_str(), FALSE));
    EXPECT_EQ(ScratchDir::Read(dst), std::string(1234, 'a'));

    EXPECT_FALSE(CopyFile((m_root + "missing").c_str(), (m_root + "new").c_str(), FALSE));
    EXPECT_FALSE(ScratchDir::Exists(m_root + "new"));
    EXPECT_FALSE(CopyFile(src.c_str(), (m_root + "no/such/target").c_str(), FALSE));

    // Copying a file onto itself must not empty it.
    EXPECT_FALSE(CopyFile(src.c_str(), src.c_str(), FALSE));
    EXPECT_EQ(ScratchDir::Read(src), std::string(1234, 'a'));
    // Another spelling of the same path shows that comparing the texts would not be enough; the
    // two have to be seen as one file before the target is opened for writing and emptied.
    EXPECT_FALSE(CopyFile(src.c_str(), (m_root + "./a.txt").c_str(), FALSE));
    EXPECT_EQ(ScratchDir::Read(src).size(), 1234u);

    // A folder is no source, and an existing target stays as it was.
    ASSERT_TRUE(ScratchDir::Write(dst, "keep"));
    EXPECT_FALSE(CopyFile((m_root + "sub").c_str(), dst.c_str(), FALSE));
    EXPECT_EQ(ScratchDir::Read(dst), "keep");

    // An empty source gives an empty target.
    ASSERT_TRUE(ScratchDir::Write(m_root + "empty", ""));
    EXPECT_TRUE(CopyFile((m_root + "empty").c_str(), dst.c_str(), FALSE));
    EXPECT_EQ(ScratchDir::Read(dst), "");
}

TEST_F(FolderTest, FileLengthKeepsPosition) {
    int fd = open((m_root + "a.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, 10, SEEK_SET), 10);
    // The length is that of the whole file, 1234, although reading stands at 10; a length found by
    // seeking to the end has to go back there afterwards.
    EXPECT_EQ(_filelength(fd), 1234);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 10);
    close(fd);
    EXPECT_EQ(_filelength(-1), -1);
}

}  // namespace
