/*
 * Drives a QimUserInfo through its life in a scratch folder: make the account's folder, write the
 * list as a block file, read the block back into a QIMZXGMgr. Order matters, because both flush
 * calls work inside the folder that CreateUserDir makes. The block tests feed ParseBlock single
 * lines and check the dictionaries it gives. The last test turns account ids into folder names and
 * looks on disk for anything made outside user/.
 */
#include "ui/config/QimUserInfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "tests/support/ScratchDir.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/QIMZXGMgr.h"

using platform::CValue;

namespace {

// Builds the dictionary that ParseBlock gives for one line, so that lists compare whole with one
// EXPECT_EQ. The code is text and the other two values are integers, and a difference in kind
// would fail the comparison too.
CValue Entry(const std::string& code, int nSetcode, int nTarget) {
    CValue e = CValue::Dictionary();
    e.Set("ZQCODE", CValue::Text(code));
    e.Set("ZQSETCODE", CValue::Integer(nSetcode));
    e.Set("TARGET", CValue::Integer(nTarget));
    return e;
}

class UserFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mkdir(Unzip().c_str(), 0700), 0);
        ASSERT_EQ(mkdir(Home().c_str(), 0700), 0);
        // The id becomes part of the folder name, so Block() spells out the same digits.
        m_info.setM_qimid(std::string("13800000000"));
    }
    std::string Unzip() const { return m_dir / "cache/"; }
    std::string Home() const { return m_dir / "home/"; }
    std::string Block() const { return Home() + "user/user_13800000000/zxg.blk"; }

    ScratchDir m_dir;
    QimUserInfo m_info{Home(), Unzip()};
};

TEST_F(UserFolder, TheListWritesNineteenBytesThatReadBackAsTheSameEntries) {
    EXPECT_FALSE(m_info.FlushUserZxgBlk());  // before the folder exists
    EXPECT_FALSE(ScratchDir::Exists(Block()));
    EXPECT_TRUE(m_info.CreateUserDir());
    EXPECT_FALSE(m_info.CreateUserDir());

    // No list file: an empty block file.
    EXPECT_TRUE(m_info.FlushUserZxgBlk());
    EXPECT_EQ(ScratchDir::Read(Block()), "");

    CValue list = CValue::Array();
    list.Append(Entry("00700", 31, 1));
    list.Append(Entry("600000", 1, 0));
    ASSERT_TRUE(qimcfg::WritePlistFile(Unzip() + "zxg_local.plist", list));
    EXPECT_TRUE(m_info.FlushUserZxgBlk());
    // TARGET picks the form of the line. Target 1 writes the number, a # and the code, 10 bytes
    // with CR LF; target 0 writes the number directly before the code, 9 bytes, 19 in all.
    EXPECT_EQ(ScratchDir::Read(Block()), "31#00700\r\n1600000\r\n");

    QIMZXGMgr mgr(Unzip(), Home());
    struct Listener : QIMZXGChangeProtocol {
        void zxgChange(const CValue&) override {}
    };
    mgr.SetNotify(std::make_shared<Listener>());
    // Emptied first, so that the entries compared below can have come only from the block file.
    ASSERT_TRUE(mgr.ReplaceZXG(CValue::Array()));
    EXPECT_TRUE(m_info.FlushUserZxgPlist(&mgr));
    EXPECT_EQ(mgr.GetAllZXG(), list);

    // An empty block file leaves the manager's list.
    ASSERT_TRUE(ScratchDir::Write(Block(), "\r\n"));
    // The lone CR LF yields no entry, so the call answers false.
    EXPECT_FALSE(m_info.FlushUserZxgPlist(&mgr));
    EXPECT_EQ(mgr.GetAllZXG(), list);
    EXPECT_FALSE(m_info.FlushUserZxgPlist(nullptr));
}

TEST(QimUserInfoBlock, LinesReadAsTheFileWritesThem) {
    struct Case {
        const char* pszLine;
        int nTarget;
        int nSetcode;
        const char* pszCode;
    } const cases[] = {
        {"1#60#0", 0, 1, "#60#0"},
        {"#600000", 1, 0, "600000"},
        {"1#", 1, 1, ""},
        {"1", 0, 1, ""},
        {" 47#HSI", 1, 47, "HSI"},
        {"-5#X", 1, -5, "X"},
        {"中600000", 0, 0, "600000"},
    };
    for (const Case& c : cases) {
        // A line with exactly one # splits there into number and code with target 1, so "47#HSI"
        // is 47 and HSI. In the other lines the first character is the number and the rest the
        // code: "1#60#0", with two #, gives 1 and "#60#0". A first character that is no digit
        // counts as 0, and it is taken whole even when it has several bytes.
        const CValue list = QimUserInfo::ParseBlock(std::string(c.pszLine) + "\r\n");
        ASSERT_EQ(list.Count(), 1u) << c.pszLine;
        EXPECT_EQ(list.At(0), Entry(c.pszCode, c.nSetcode, c.nTarget)) << c.pszLine;
    }
    // Only CR LF ends a line; empty pieces are skipped.
    EXPECT_EQ(QimUserInfo::ParseBlock("1600000\n0000001\n").Count(), 1u);
    // The last line counts without a line end of its own.
    EXPECT_EQ(QimUserInfo::ParseBlock("\r\n\r\n1600000\r\n\r\n0000001").Count(), 2u);
    EXPECT_EQ(QimUserInfo::ParseBlock("").Count(), 0u);
}

TEST(QimUserInfoBlock, AccountIdsNeverNameAFolderOutsideUser) {
    ScratchDir dir;
    const std::string home = dir / "home/";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    struct Case {
        std::optional<std::string> id;
        const char* pszFolder;  // below home/user/, or null: nothing made
    } const cases[] = {
        {"../x", "user_%2E%2E%2Fx"},
        {"a/b", "user_a%2Fb"},
        {"..", "user_%2E%2E"},
        {"a\\b", "user_a%5Cb"},
        {"abc", "user_abc"},
        {std::nullopt, nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        QimUserInfo info(home, dir / "cache/");
        info.setM_qimid(c.id);
        // Dots and both slashes are written as % and two hex digits, so ".." becomes "%2E%2E" and
        // cannot climb out of user/.
        EXPECT_EQ(info.CreateUserDir(), c.pszFolder != nullptr) << c.id.value_or("(none)");
        if (c.pszFolder != nullptr) {
            struct stat st {};
            EXPECT_EQ(stat((home + "user/" + c.pszFolder).c_str(), &st), 0) << c.pszFolder;
            EXPECT_TRUE(info.FlushUserZxgBlk());
        } else {
            // Without an id there is no folder to write to, so both flush calls answer false.
            EXPECT_FALSE(info.FlushUserZxgBlk());
            EXPECT_FALSE(info.FlushUserZxgPlist(nullptr));
        }
    }
    // Nothing beside home/ and nothing but the five folders in user/.
    EXPECT_FALSE(ScratchDir::Exists(dir / "x"));
    EXPECT_FALSE(ScratchDir::Exists(home + "x"));
    // The names that an empty id and a null printed as text would leave behind.
    EXPECT_FALSE(ScratchDir::Exists(home + "user/user_"));
    EXPECT_FALSE(ScratchDir::Exists(home + "user/user_(null)"));
}

}  // namespace
