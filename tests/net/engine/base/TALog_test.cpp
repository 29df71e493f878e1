/*
 * Checks the process-wide log by writing to files in a scratch folder and reading them back: line
 * format, level filter, wrapping, file naming, and which files and folders are accepted. Each case
 * forks a child that opens the log, because an open log stays with its process. The child reports
 * through its exit code, and the files it leaves can also be read by the parent. The fixture
 * supplies a folder of its own to each test.
 */
#include "net/engine/base/TALog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/clib/DateTime.h"
#include "base/clib/GlobalDirs.h"
#include "tests/support/ScratchDir.h"

namespace {

// The log is opened once per process: every case runs in a child of its own
// and ends it with the number of the first check that failed (0: none).
#define CHILD_CHECK(n, cond)                                         \
    do {                                                             \
        if (!(cond)) {                                               \
            std::fprintf(stderr, "check %d failed: %s\n", n, #cond); \
            std::_Exit(n);                                           \
        }                                                            \
    } while (0)

// The child is a copy of the process, so changes it makes to captured variables are lost to the
// parent. A failed CHILD_CHECK leaves with its own number, which is not 0 and fails the
// expectation. _Exit skips exit handlers and static destructors. The empty pattern accepts
// whatever the child prints.
void RunInChild(const std::function<void()>& body) {
    EXPECT_EXIT(
        {
            body();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Splits at newlines and drops a last piece that has none, so just finished lines are counted.
// Zero bytes inside a line are kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t eol; (eol = text.find('\n', at)) != std::string::npos; at = eol + 1) {
        lines.push_back(text.substr(at, eol - at));
    }
    return lines;
}

class TALogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fast style forks right at the statement, so the child sees the folder and files
        // prepared by the parent. The threadsafe style would run the test again from its start in
        // a new process, with another scratch folder.
        GTEST_FLAG_SET(death_test_style, "fast");
        ASSERT_FALSE(m_dir.Path().empty());
    }
    ScratchDir m_dir;
};

TEST_F(TALogTest, WritesLinesOfTimeTagAndTextAtTheLevelInForce) {
    std::string path = m_dir / "e.log";
    RunInChild([&] {
        CHILD_CHECK(1, TALogOpen(path.c_str(), kTALogDefaultLevel, true, kTALogDefaultLimit));
        TALogPrintf(kTALogTrace, "hidden %d", 4);
        TALogPrintf(kTALogDebug, "hidden %d", 5);
        TALogPrintf(kTALogError, "shown %s", "E");
        TALogSetLevel(kTALogDebug);
        TALogPrintf(kTALogDebug, "now %d", 5);
        const unsigned char hex[] = {0x01, 0xAB};
        // This trace dump is written with Debug in force, while the trace line under the default
        // level was held back.
        TALogHex(kTALogTrace, hex, sizeof(hex));
        // The length counts the zero byte inside, 3 + 1 + 5 = 9, so the text must not be treated
        // as a C string.
        TALogWrite(kTALogWarning, "raw\0bytes", 9);
        TALogPrintf(0, "untagged");
        std::vector<std::string> lines = Lines(ScratchDir::Read(path));
        // The banner written by the open itself plus five lines; the two hidden ones leave no
        // trace.
        CHILD_CHECK(2, lines.size() == 6);
        // The time takes 12 characters and the tag, with its leading blank, four more, so the text
        // starts at 16.
        CHILD_CHECK(3, lines[0].substr(12) == " [I]verav version v1.1.0.10c Jan 12 2021,10:05:16");
        CHILD_CHECK(4, lines[1].substr(12) == " [E]shown E");
        CHILD_CHECK(5, lines[2].substr(12) == " [D]now 5");
        CHILD_CHECK(6, lines[3].substr(12) == " [T]01AB");
        CHILD_CHECK(7, lines[4].substr(12) == std::string(" [W]raw\0bytes", 13));
        // Level 0 has no tag, but its four places are still filled, with zero bytes, so the text
        // keeps its column.
        CHILD_CHECK(8, lines[5].substr(12) == std::string(4, '\0') + "untagged");
        // hh:mm:ss.mmm
        CHILD_CHECK(9, lines[1][2] == ':' && lines[1][5] == ':' && lines[1][8] == '.');
    });
}

// A thread that goes on writing while the process exits (an engine's timer
// thread at the end of a program that never stopped its engine) writes into
// a log that is still there, and what was written before reaches the file.
TEST_F(TALogTest, WritingWhileTheProcessExits) {
    std::string path = m_dir / "x.log";
    EXPECT_EXIT(
        {
            if (!TALogOpen(path.c_str(), kTALogDefaultLevel, false, kTALogDefaultLimit))
                std::_Exit(1);
            TALogPrintf(kTALogError, "before the end");
            std::atomic<bool> bWriting{false};
            std::thread([&bWriting] {
                // The thread never ends and is detached. Its reference to bWriting stays valid
                // because std::exit does not unwind the stack frame that holds it.
                for (;;) {
                    TALogPrintf(kTALogError, "%s", std::string(100, 'w').c_str());
                    bWriting = true;
                }
            }).detach();
            while (!bWriting)
                std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_NE(ScratchDir::Read(path).find("before the end"), std::string::npos);
}

TEST_F(TALogTest, WrapsToTheFileStartAtTheSizeLimit) {
    std::string path = m_dir / "wrap.log";
    RunInChild([&] {
        CHILD_CHECK(1, TALogOpen(path.c_str(), kTALogInfo, true, 1000));
        // 12 characters of time, 4 of tag and the newline make 17, so the banner takes 62 bytes.
        const size_t nBanner = 17 + std::strlen("verav version v1.1.0.10c Jan 12 2021,10:05:16");
        // Lines of 100 bytes: the tenth one reaches the limit.
        for (int i = 0; i < 10; ++i)
            TALogPrintf(kTALogError, "%s", std::string(83, 'x').c_str());
        // Nine lines end at 62 + 900 = 962, below the limit, so the tenth is still written whole
        // and ends at 1062. This one then starts at offset 0.
        TALogPrintf(kTALogError, "%s", std::string(83, 'N').c_str());
        std::string data = ScratchDir::Read(path);
        CHILD_CHECK(3, data.size() == nBanner + 1000);  // not truncated
        // The new line covers the banner and the first 38 bytes of the line behind it; the rest of
        // the old content stays in place.
        CHILD_CHECK(4, data.substr(12, 4) == " [E]" && data.substr(16, 83) == std::string(83, 'N'));
        CHILD_CHECK(5, data[99] == '\n');
    });
}

TEST_F(TALogTest, ReplacesDateMarkWithToday) {
    std::string dir = m_dir.Path();
    RunInChild([&] {
        std::string pattern = dir + "log-@DATE.txt";
        CHILD_CHECK(1, TALogOpen(pattern.c_str(), kTALogInfo, true, kTALogDefaultLimit));
        // The mark becomes the number from clibGetToday in decimal, and TALogGetPath must return
        // the replaced name, not the pattern.
        std::string expected = dir + "log-" + std::to_string(clibGetToday()) + ".txt";
        char szPath[512];
        TALogGetPath(szPath, sizeof(szPath));
        CHILD_CHECK(2, expected == szPath);
        CHILD_CHECK(3, ScratchDir::Exists(expected));
    });
}

TEST_F(TALogTest, SecondOpenChangesOnlyTheSettings) {
    std::string first = m_dir / "first.log", second = m_dir / "second.log";
    RunInChild([&] {
        CHILD_CHECK(1, TALogOpen(first.c_str(), kTALogInfo, true, kTALogDefaultLimit));
        // The second open succeeds although its path is ignored: the level changes and no second
        // file appears.
        CHILD_CHECK(2, TALogOpen(second.c_str(), kTALogDebug, true, kTALogDefaultLimit));
        CHILD_CHECK(3, !ScratchDir::Exists(second));
        CHILD_CHECK(4, TALogGetLevel() == kTALogDebug);
    });
}

TEST_F(TALogTest, DefaultFileIsOwnerOnlyInTheUsersFolder) {
    std::string dir = m_dir.Path();
    RunInChild([&] {
        // The folder must be set before the open, since a null path makes the log choose its place
        // below it.
        clibSetTempDir(dir.c_str());
        CHILD_CHECK(1, TALogOpen(nullptr, kTALogInfo, true, kTALogDefaultLimit));
        char szPath[512];
        TALogGetPath(szPath, sizeof(szPath));
        std::string path = szPath;
        CHILD_CHECK(2, path.rfind(dir, 0) == 0 && path.size() > dir.size());
        CHILD_CHECK(3, path.substr(path.size() - 10) == "/verav.log");
        struct stat st;
        CHILD_CHECK(4, stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) == 0600);
        std::string folder = path.substr(0, path.size() - 10);
        CHILD_CHECK(5, stat(folder.c_str(), &st) == 0 && (st.st_mode & 0777) == 0700);
        // st was filled again by the call for the folder, so this is the folder's owner, not the
        // file's.
        CHILD_CHECK(6, st.st_uid == geteuid());
    });
}

TEST_F(TALogTest, RefusesPlantedLinkAndForeignDefaultFolder) {
    std::string target = m_dir / "target", link = m_dir / "link.log";
    ASSERT_TRUE(ScratchDir::Write(target, "keep"));
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    RunInChild([&] {
        CHILD_CHECK(1, !TALogOpen(link.c_str(), kTALogInfo, true, kTALogDefaultLimit));
        // Printing after a refused open is allowed and must not reach the link's target.
        TALogPrintf(kTALogError, "lost");
        CHILD_CHECK(2, ScratchDir::Read(target) == "keep");
        char szPath[512];
        TALogGetPath(szPath, sizeof(szPath));
        CHILD_CHECK(3, szPath[0] == '\0');
    });
    // A default folder that is a link to somewhere else is not the user's.
    std::string dir = m_dir.Path(), other = m_dir / "other";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    // This must be the very name the log uses for its default folder; otherwise the open would not
    // meet the link and would succeed.
    std::string folder = dir + "SafeVCRT-" + std::to_string(geteuid());
    ASSERT_EQ(symlink(other.c_str(), folder.c_str()), 0);
    RunInChild([&] {
        clibSetTempDir(dir.c_str());
        CHILD_CHECK(1, !TALogOpen(nullptr, kTALogInfo, true, kTALogDefaultLimit));
        CHILD_CHECK(2, !ScratchDir::Exists(other + "/verav.log"));
    });
}

TEST_F(TALogTest, RefusesAnotherUsersFile) {
    // Root could open the file whatever its mode, so the refusal must come from comparing the
    // owner.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    std::string path = m_dir / "foreign.log";
    ASSERT_TRUE(ScratchDir::Write(path, "theirs"));
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    RunInChild([&] {
        CHILD_CHECK(1, !TALogOpen(path.c_str(), kTALogInfo, true, kTALogDefaultLimit));
        CHILD_CHECK(2, ScratchDir::Read(path) == "theirs");
    });
}

TEST_F(TALogTest, TightensAnOwnFileOpenToOthers) {
    std::string path = m_dir / "open.log";
    ASSERT_TRUE(ScratchDir::Write(path, "old line\n"));
    // Readable by others at first: the open must narrow the mode to 0600 and keep the content.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    RunInChild([&] {
        CHILD_CHECK(1, TALogOpen(path.c_str(), kTALogInfo, true, kTALogDefaultLimit));
        struct stat st;
        CHILD_CHECK(2, stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) == 0600);
        // Appended behind what was there.
        CHILD_CHECK(3, ScratchDir::Read(path).rfind("old line\n", 0) == 0);
    });
}

}  // namespace
