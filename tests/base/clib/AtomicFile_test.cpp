#include "base/clib/AtomicFile.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        char szDir[] = "/tmp/qim-atomic-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        m_dir = szDir;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    size_t FileCount() {
        size_t n = 0;
        for (auto& entry : std::filesystem::directory_iterator(m_dir)) {
            (void)entry;
            ++n;
        }
        return n;
    }

    std::string m_dir;
};

TEST_F(AtomicFileTest, TargetChangesOnlyOnCommit) {
    std::string path = m_dir + "/f";
    std::ofstream(path) << "old";
    CAtomicFile file;
    ASSERT_TRUE(file.Create(path.c_str(), 0640));
    EXPECT_FALSE(file.Create(path.c_str(), 0640));  // one file per object at a time
    EXPECT_TRUE(file.Write("new ", 4));
    EXPECT_TRUE(file.Write("text", 4));
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(FileCount(), 2u);
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(Read(path), "new text");
    EXPECT_EQ(FileCount(), 1u);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(file.Commit());  // nothing open any more
}

TEST_F(AtomicFileTest, AbandonAndFailuresLeaveTheTargetAlone) {
    std::string path = m_dir + "/f";
    std::ofstream(path) << "old";
    {
        CAtomicFile file;
        ASSERT_TRUE(file.Create(path.c_str(), 0600));
        file.Write("partial", 7);
    }  // dropped without Commit
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(FileCount(), 1u);

    // A folder in the way: the rename fails and the temporary file goes.
    std::string folder = m_dir + "/sub";
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/x") << "x";
    CAtomicFile file;
    ASSERT_TRUE(file.Create(folder.c_str(), 0600));
    file.Write("data", 4);
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(FileCount(), 2u);

    EXPECT_FALSE(file.Create((m_dir + "/missing/f").c_str(), 0600));
    EXPECT_FALSE(file.Create(nullptr, 0600));
    EXPECT_FALSE(file.Write("x", 1));
}

}  // namespace
