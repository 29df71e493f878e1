#include "base/clib/LogFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/VerifyCapture.h"

namespace {

// The default log folder lies below the temporary folder; each case gets a
// temporary folder of its own. The cases that set a path with "open:" come
// last: that path is never cleared.
class LogFileTest : public testing::Test {
protected:
    void SetUp() override {
        m_savedTemp = clibGetTempDir();
        clibSetTempDir(m_dir.Path().c_str());
        m_folder = m_dir / ("SafeVCRT-" + std::to_string(geteuid()));
        m_file = m_folder + "/SafeVCRT.log";
    }
    void TearDown() override { clibSetTempDir(m_savedTemp.c_str()); }

    static std::string Mode(const std::string& path) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) return "missing";
        char sz[8];
        snprintf(sz, sizeof(sz), "%03o", st.st_mode & 0777);
        return sz;
    }

    ScratchDir m_dir;
    std::string m_savedTemp;
    std::string m_folder;
    std::string m_file;
};

TEST_F(LogFileTest, DefaultFileLivesInAnOwnerOnlyFolderAndGrows) {
    char szPath[MAX_PATH];
    clibGetLogFilePath(szPath, sizeof(szPath));
    EXPECT_EQ(std::string(szPath), m_file);
    EXPECT_EQ(Mode(m_folder), "700");

    clibLogFile("first %d\r\n", 1);
    EXPECT_EQ(Mode(m_file), "600");
    clibLogFile("second %s\r\n", "entry");
    EXPECT_EQ(ScratchDir::Read(m_file), "first 1\r\nsecond entry\r\n");

    clibLogFile("open:");                  // five characters: logged, not a command
    clibLogFile("%s", "open:/elsewhere");  // an argument is never a command
    EXPECT_EQ(ScratchDir::Read(m_file), "first 1\r\nsecond entry\r\nopen:open:/elsewhere");
}

TEST_F(LogFileTest, LongTextsAreCutExceptInTheNullFormForm) {
    std::string big(5000, 'z');
    clibLogFile("%s", big.c_str());
    EXPECT_EQ(ScratchDir::Read(m_file).size(), 4095u);
    clibLogFile(nullptr, big.c_str());
    EXPECT_EQ(ScratchDir::Read(m_file).size(), 4095u + 5000u);
    clibLogFile(nullptr, nullptr);  // nothing to write
    EXPECT_EQ(ScratchDir::Read(m_file).size(), 4095u + 5000u);
}

TEST_F(LogFileTest, PlantedLinkToTheFileIsNotFollowed) {
    ASSERT_EQ(mkdir(m_folder.c_str(), 0700), 0);
    std::string victim = m_dir / "victim";
    ASSERT_TRUE(ScratchDir::Write(victim, "precious"));
    ASSERT_EQ(symlink(victim.c_str(), m_file.c_str()), 0);
    clibLogFile("attack\r\n");
    EXPECT_EQ(ScratchDir::Read(victim), "precious");
    struct stat st;
    ASSERT_EQ(lstat(m_file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(LogFileTest, PlantedFolderLinkOrForeignFolderIsNotUsed) {
    std::string elsewhere = m_dir / "elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0777), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), m_folder.c_str()), 0);
    clibLogFile("attack\r\n");
    EXPECT_FALSE(ScratchDir::Exists(elsewhere + "/SafeVCRT.log"));
    char szPath[MAX_PATH] = "x";
    clibGetLogFilePath(szPath, sizeof(szPath));
    EXPECT_STREQ(szPath, "");

    // A plain file in the folder's place is not a folder either.
    ASSERT_EQ(unlink(m_folder.c_str()), 0);
    ASSERT_TRUE(ScratchDir::Write(m_folder, "x"));
    clibLogFile("attack\r\n");
    EXPECT_EQ(ScratchDir::Read(m_folder), "x");
}

TEST_F(LogFileTest, OwnFolderWithLooseModeIsTightenedAndOldTextKept) {
    ASSERT_EQ(mkdir(m_folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(m_folder.c_str(), 0755), 0);
    ASSERT_TRUE(ScratchDir::Write(m_file, "kept\r\n"));
    clibLogFile("added\r\n");
    EXPECT_EQ(Mode(m_folder), "700");
    EXPECT_EQ(ScratchDir::Read(m_file), "kept\r\nadded\r\n");  // appended, never truncated
}

TEST_F(LogFileTest, HexDumpLinesAndTitle) {
    const char* pszLetters = "ABCDEFGHIJKLMNOP";
    clibLogHexDump(pszLetters, 16, "letters %d", 1);
    std::string want =
        "letters 1,SIZE=16\r\n"
        "0000   41 42 43 44 45 46 47 48   49 4A 4B 4C 4D 4E 4F 50   ABCDEFGHIJKLMNOP\r\n";
    EXPECT_EQ(ScratchDir::Read(m_file), want);
    EXPECT_EQ(want.size() - 19, 77u);

    unlink(m_file.c_str());
    BYTE data[17];
    for (int i = 0; i < 17; ++i)
        data[i] = static_cast<BYTE>(i == 16 ? 0x7F : 'a' + i);
    clibLogHexDump(data, 17, "%s", "odd");
    std::string second = std::string("0001   7F ") + std::string(7 * 3, ' ') + "  " +
                         std::string(8 * 3, ' ') + "  ." + std::string(15, ' ') + "\r\n";
    std::string got = ScratchDir::Read(m_file);
    EXPECT_EQ(got.substr(0, 15), "odd,SIZE=17\r\n00");
    EXPECT_EQ(got.substr(got.size() - second.size()), second);

    unlink(m_file.c_str());
    clibLogHexDump(data, 0, "empty");
    clibLogHexDump(data, -3, "negative");
    EXPECT_EQ(ScratchDir::Read(m_file), "empty,SIZE=0\r\nnegative,SIZE=-3\r\n");
}

TEST_F(LogFileTest, TraceHexDumpGoesToTheTraceOnly) {
    VerifyCapture capture;
    const char* pszText = "0123456789";
    clibTraceHexDump(pszText, 10, "title");
    std::vector<std::string> lines = capture.All();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "0000   30 31 32 33 34 35 36 37   38 39 \r\n");
    EXPECT_FALSE(ScratchDir::Exists(m_file));
}

// The path set with "open:" is never cleared, so these cases run in a child
// process of their own; the child's exit code says what went wrong.
int OpenCommandCases(const std::string& dir) {
    std::string path = dir + "chosen.log";
    clibLogFile(("OPEN:" + path).c_str());
    clibLogFile("to the chosen file\r\n");
    if (ScratchDir::Read(path) != "to the chosen file\r\n") return 1;

    {
        VerifyCapture capture;
        clibLogFile(("open:/" + std::string(300, 'p')).c_str());
        if (capture.Count() != 1u) return 2;
    }
    clibLogFile("still here\r\n");
    if (ScratchDir::Read(path) != "to the chosen file\r\nstill here\r\n") return 3;

    // A chosen path that is a link is not followed either.
    std::string link = dir + "link.log";
    std::string victim = dir + "victim";
    if (!ScratchDir::Write(victim, "precious") || symlink(victim.c_str(), link.c_str()) != 0)
        return 4;
    clibLogFile(("open:" + link).c_str());
    clibLogFile("attack\r\n");
    if (ScratchDir::Read(victim) != "precious") return 5;
    return 0;
}

TEST_F(LogFileTest, OpenCommandSetsThePathAndRefusesALongOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child leaves without destructors: it removes its scratch folder itself.
    EXPECT_EXIT(
        {
            int nFailed = OpenCommandCases(m_dir.Path());
            std::filesystem::remove_all(m_dir.Path());
            std::exit(nFailed);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_FALSE(ScratchDir::Exists(m_file));  // this process keeps the default
}

}  // namespace
