#include "base/clib/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"

namespace {

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_dir.Path().empty()); }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static mode_t Mode(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    static bool Save(const std::string& path, const std::string& text, mode_t nMode = 0600) {
        CAtomicFile file;
        return file.Create(path.c_str(), nMode) && file.Write(text.data(), text.size()) &&
               file.Commit();
    }

    ScratchDir m_dir;
};

TEST_F(AtomicFileTest, TargetChangesOnlyOnCommit) {
    std::string path = m_dir / "f";
    ASSERT_TRUE(ScratchDir::Write(path, "old"));
    CAtomicFile file;
    ASSERT_TRUE(file.Create(path.c_str(), 0640));
    EXPECT_FALSE(file.Create(path.c_str(), 0640));  // one file per object at a time
    EXPECT_TRUE(file.Write("new ", 4));
    EXPECT_TRUE(file.Write("text", 4));
    EXPECT_EQ(ScratchDir::Read(path), "old");
    EXPECT_EQ(Names().size(), 2u);
    struct stat st;
    EXPECT_TRUE(file.Commit(&st));
    EXPECT_EQ(ScratchDir::Read(path), "new text");
    EXPECT_EQ(Names(), std::vector<std::string>{"f"});
    EXPECT_EQ(st.st_size, 8);  // the status of the file now in place
    struct stat stNow;
    ASSERT_EQ(stat(path.c_str(), &stNow), 0);
    EXPECT_EQ(st.st_ino, stNow.st_ino);
    EXPECT_FALSE(file.Commit());  // nothing open any more
}

TEST_F(AtomicFileTest, NewFilesTakeTheModeGivenAndOldOnesKeepTheirs) {
    mode_t nOld = umask(0);  // the most permissive: the mode must not depend on it
    std::string created = m_dir / "new";
    EXPECT_TRUE(Save(created, "x", 0600));
    EXPECT_EQ(Mode(created), 0600u);
    std::string existing = m_dir / "old";
    ASSERT_TRUE(ScratchDir::Write(existing, "x"));
    ASSERT_EQ(chmod(existing.c_str(), 0640), 0);
    EXPECT_TRUE(Save(existing, "y", 0600));
    EXPECT_EQ(Mode(existing), 0640u);
    EXPECT_EQ(ScratchDir::Read(existing), "y");
    EXPECT_TRUE(CAtomicFile::CreateNew((m_dir / "empty").c_str(), 0600));
    EXPECT_EQ(Mode(m_dir / "empty"), 0600u);
    EXPECT_FALSE(CAtomicFile::CreateNew((m_dir / "empty").c_str(), 0600));  // exists
    umask(nOld);
}

TEST_F(AtomicFileTest, RefusedTargetsAreLeftAlone) {
    std::string readOnly = m_dir / "ro";
    ASSERT_TRUE(ScratchDir::Write(readOnly, "keep"));
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    std::string folder = m_dir / "sub";
    std::filesystem::create_directory(folder);
    std::string loop = m_dir / "loop";
    ASSERT_EQ(symlink("loop", loop.c_str()), 0);
    std::string tooLong = m_dir / std::string(MAX_PATH, 'n');

    for (const std::string& path : {readOnly, folder, loop, tooLong, m_dir / "missing/f"}) {
        CAtomicFile file;
        EXPECT_FALSE(file.Create(path.c_str(), 0600)) << path;
        EXPECT_FALSE(CAtomicFile::CreateNew(path.c_str(), 0600)) << path;
    }
    EXPECT_EQ(ScratchDir::Read(readOnly), "keep");
    EXPECT_EQ(Names(), (std::vector<std::string>{"loop", "ro", "sub"}));
    CAtomicFile file;
    EXPECT_FALSE(file.Create(nullptr, 0600));
    EXPECT_FALSE(file.Write("x", 1));
}

TEST_F(AtomicFileTest, OwnLinksAreFollowedToTheFileTheyName) {
    ASSERT_TRUE(ScratchDir::Write(m_dir / "real", "old"));
    ASSERT_EQ(chmod((m_dir / "real").c_str(), 0640), 0);
    ASSERT_EQ(symlink("real", (m_dir / "rel").c_str()), 0);
    ASSERT_EQ(symlink((m_dir / "rel").c_str(), (m_dir / "abs").c_str()), 0);
    EXPECT_TRUE(Save(m_dir / "abs", "new"));
    EXPECT_EQ(ScratchDir::Read(m_dir / "real"), "new");
    EXPECT_EQ(Mode(m_dir / "real"), 0640u);
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "abs"));
    // A dangling link of ours makes the file it names.
    ASSERT_EQ(symlink("later", (m_dir / "dangling").c_str()), 0);
    EXPECT_TRUE(Save(m_dir / "dangling", "made"));
    EXPECT_EQ(ScratchDir::Read(m_dir / "later"), "made");
}

TEST_F(AtomicFileTest, ReplacingLinksLeavesWhatTheyNameAlone) {
    ASSERT_TRUE(ScratchDir::Write(m_dir / "real", "old"));
    ASSERT_EQ(symlink("real", (m_dir / "key").c_str()), 0);
    CAtomicFile file;
    ASSERT_TRUE(file.Create((m_dir / "key").c_str(), 0600, CAtomicFile::kReplaceLinks));
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ScratchDir::Read(m_dir / "real"), "old");
    EXPECT_FALSE(std::filesystem::is_symlink(m_dir / "key"));
    EXPECT_EQ(ScratchDir::Read(m_dir / "key"), "new");
    EXPECT_EQ(Mode(m_dir / "key"), 0600u);
}

TEST_F(AtomicFileTest, AbandonLeavesTheTargetAlone) {
    std::string path = m_dir / "f";
    ASSERT_TRUE(ScratchDir::Write(path, "old"));
    {
        CAtomicFile file;
        ASSERT_TRUE(file.Create(path.c_str(), 0600));
        file.Write("partial", 7);
    }  // dropped without Commit
    EXPECT_EQ(ScratchDir::Read(path), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"f"});
}

TEST_F(AtomicFileTest, LeftoversOfDeadSavesOfTheSameTargetGo) {
    std::string path = m_dir / "s.ini";
    ASSERT_TRUE(ScratchDir::Write(path, "old"));
    // What a save killed before its rename leaves, and files that only look
    // alike or belong to a save still running.
    for (const char* name : {"s.ini.~Ab3dE9", "s.ini.~zzzzzz", "s.ini.backup", "s.ini.~abc",
                             "t.ini.~Ab3dE9", "s.ini.~Ab3dE9x"}) {
        ASSERT_TRUE(ScratchDir::Write(m_dir / name, "left"));
    }
    int fdLive = open((m_dir / "s.ini.~L1ve00").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(fdLive, 0);
    ASSERT_EQ(flock(fdLive, LOCK_EX), 0);

    EXPECT_TRUE(Save(path, "new"));
    close(fdLive);
    EXPECT_EQ(ScratchDir::Read(path), "new");
    std::vector<std::string> kept = {"s.ini",      "s.ini.~L1ve00", "s.ini.~Ab3dE9x",
                                     "s.ini.~abc", "s.ini.backup",  "t.ini.~Ab3dE9"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Names(), kept);
}

}  // namespace
