#include "base/clib/FolderTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/ScratchDir.h"

namespace {

// A tree with hidden entries, a nested folder, a link to a file inside the
// tree and links to a file and a folder outside it.
class FolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        ASSERT_FALSE(m_outside.Path().empty());
        m_src = m_dir / "src/";
        ASSERT_EQ(mkdir(m_src.c_str(), 0755), 0);
        ASSERT_TRUE(ScratchDir::Write(m_src + "a.txt", "a"));
        ASSERT_TRUE(ScratchDir::Write(m_src + "b.dat", "b"));
        ASSERT_TRUE(ScratchDir::Write(m_src + ".hidden", "h"));
        ASSERT_EQ(mkdir((m_src + "sub").c_str(), 0755), 0);
        ASSERT_TRUE(ScratchDir::Write(m_src + "sub/c.txt", "c"));
        ASSERT_EQ(mkdir((m_src + "keep").c_str(), 0755), 0);
        ASSERT_TRUE(ScratchDir::Write(m_src + "keep/.dot", "d"));
        ASSERT_TRUE(ScratchDir::Write(m_outside / "secret.txt", "secret"));
        ASSERT_EQ(symlink((m_src + "a.txt").c_str(), (m_src + "inner.lnk").c_str()), 0);
        ASSERT_EQ(symlink((m_outside / "secret.txt").c_str(), (m_src + "outfile.lnk").c_str()), 0);
        ASSERT_EQ(symlink(m_outside.Path().c_str(), (m_src + "outdir").c_str()), 0);
    }

    ScratchDir m_dir;
    ScratchDir m_outside;
    std::string m_src;
};

TEST_F(FolderTreeTest, DeleteContentsKeepsDotEntriesAndNeverFollowsLinks) {
    clibDeleteFolderContents(m_src.c_str(), FALSE);
    EXPECT_TRUE(ScratchDir::Exists(m_src));
    EXPECT_FALSE(ScratchDir::Exists(m_src + "a.txt"));
    EXPECT_FALSE(ScratchDir::Exists(m_src + "sub"));
    EXPECT_TRUE(ScratchDir::Exists(m_src + ".hidden"));
    EXPECT_TRUE(ScratchDir::Exists(m_src + "keep/.dot"));  // its folder stays with it
    // The links are gone, their targets are not.
    EXPECT_FALSE(ScratchDir::Exists(m_src + "outdir"));
    EXPECT_FALSE(ScratchDir::Exists(m_src + "outfile.lnk"));
    EXPECT_EQ(ScratchDir::Read(m_outside / "secret.txt"), "secret");
}

TEST_F(FolderTreeTest, DeleteContentsWithoutSeparatorSparesSiblings) {
    ASSERT_TRUE(ScratchDir::Write(m_dir / "src.bak", "sibling"));
    std::string folder = m_dir / "src";
    clibDeleteFolderContents(folder.c_str(), FALSE);
    EXPECT_FALSE(ScratchDir::Exists(m_src + "a.txt"));
    EXPECT_TRUE(ScratchDir::Exists(m_src));
    EXPECT_EQ(ScratchDir::Read(m_dir / "src.bak"), "sibling");
    clibDeleteFolderContents("C:\\", TRUE);  // a drive root is left alone
}

TEST_F(FolderTreeTest, DeleteFilesByPattern) {
    clibDeleteFiles(m_src.c_str(), "*.txt");
    EXPECT_FALSE(ScratchDir::Exists(m_src + "a.txt"));
    EXPECT_TRUE(ScratchDir::Exists(m_src + "b.dat"));
    EXPECT_TRUE(ScratchDir::Exists(m_src + "sub/c.txt"));  // not entered
    clibDeleteFiles(m_src.c_str(), "*");
    EXPECT_TRUE(ScratchDir::Exists(m_src + "sub"));  // folders stay
    EXPECT_FALSE(ScratchDir::Exists(m_src + "b.dat"));
    EXPECT_EQ(ScratchDir::Read(m_outside / "secret.txt"), "secret");
}

TEST_F(FolderTreeTest, CreateDirectories) {
    std::string deep = m_dir / "x\\y/z";
    clibCreateDirectories(deep.c_str());
    struct stat st;
    ASSERT_EQ(stat((m_dir / "x/y/z").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    clibCreateDirectories(deep.c_str());  // existing folders are fine
}

TEST_F(FolderTreeTest, CopySingleFileCreatesTheFolder) {
    std::string target = m_dir / "new/deeper/a.copy";
    clibCopyFiles((m_src + "a.txt").c_str(), target.c_str(), FALSE, TRUE);
    EXPECT_EQ(ScratchDir::Read(target), "a");
    ASSERT_TRUE(ScratchDir::Write(target, "kept"));
    clibCopyFiles((m_src + "a.txt").c_str(), target.c_str(), TRUE, FALSE);
    EXPECT_EQ(ScratchDir::Read(target), "kept");
}

TEST_F(FolderTreeTest, CopyPatternWithSubFoldersStaysInTheTree) {
    std::string dst = m_dir / "dst/";
    clibCopyFiles((m_src + "*.*").c_str(), dst.c_str(), FALSE, FALSE);
    EXPECT_EQ(ScratchDir::Read(dst + "a.txt"), "a");
    EXPECT_EQ(ScratchDir::Read(dst + "b.dat"), "b");
    EXPECT_EQ(ScratchDir::Read(dst + "sub/c.txt"), "c");
    EXPECT_FALSE(ScratchDir::Exists(dst + ".hidden"));
    EXPECT_EQ(ScratchDir::Read(dst + "inner.lnk"), "a");  // resolves inside the tree
    EXPECT_FALSE(ScratchDir::Exists(dst + "outfile.lnk"));
    EXPECT_FALSE(ScratchDir::Exists(dst + "outdir"));
    EXPECT_FALSE(ScratchDir::Exists(dst + "outdir/secret.txt"));

    std::string txt = m_dir / "txt/";
    clibCopyFiles((m_src + "*.txt").c_str(), txt.c_str(), FALSE, FALSE);
    EXPECT_TRUE(ScratchDir::Exists(txt + "a.txt"));
    EXPECT_FALSE(ScratchDir::Exists(txt + "b.dat"));
}

}  // namespace
