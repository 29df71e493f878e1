// The own-stock files on disk: lookup by case, line completion, the group
// index's duplicates, whole-file writes, and the line helpers.
#include <sys/stat.h>

#include "tests/SessionManager/SelfStockFixture.h"
#include "tests/support/FileSizeLimit.h"

using qim::mobile::CSelfStockDS;

// A line must match from its start to its end. "11600000" holds "1600000\r\n" from its second
// character on, so a plain substring search would take one stock for another.
TEST(SelfStockLines, HelpersKeepWholeLinesApart) {
    using qim::mobile::HasLine;
    using qim::mobile::MakeListLine;
    // Markets 0 and 1 are written as one digit directly before the code. Other values put a '#'
    // between, so 47 and "HSI" give "47#HSI".
    EXPECT_EQ(MakeListLine(1, "600000"), "1600000\r\n");
    EXPECT_EQ(MakeListLine(0, "000001"), "0000001\r\n");
    EXPECT_EQ(MakeListLine(47, "HSI"), "47#HSI\r\n");
    EXPECT_EQ(MakeListLine(-1, "X"), "-1#X\r\n");  // unsigned test: only 0 and 1 are short
    struct Case {
        const char* text;
        const char* line;
        bool expected;
    } cases[] = {
        {"11600000\r\n", "1600000\r\n", false},
        {"1600000\r\n11600000\r\n", "1600000\r\n", true},
        {"11600000\r\n1600000\r\n", "1600000\r\n", true},
        {"0000001\r\n11600000", "11600000\r\n", true},  // completed before the test
        {"", "1600000\r\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasLine(c.text, c.line), c.expected) << c.text;
    // The suffix depends on the name: "zxg" takes _1, "blocknew.cfg" takes _2 and the other names
    // here take _3. A name that already ends in its suffix comes back unchanged, so making a key
    // twice does no harm.
    for (auto [name, key] : {std::pair{"zxg", "zxg_1"},
                             {"blocknew.cfg", "blocknew.cfg_2"},
                             {"abc", "abc_3"},
                             {"abc_3", "abc_3"},
                             {"PriGS.dat", "PriGS.dat_3"}})
        EXPECT_EQ(qim::mobile::MakeDataKey(name), key);
}

TEST(SelfStockLines, NamesThatCouldLeaveTheirFolderAreRefused) {
    for (const char* psz : {"zxg", "KJ", "blocknew.cfg", "*", "a b", "PriGS.dat"})
        EXPECT_TRUE(qim::mobile::IsSafeItemName(psz)) << psz;
    // Besides separators and dot names, the empty name, control characters and a name of 52
    // characters are refused.
    for (const char* psz : {"", ".", "..", "../x", "a/b", "a\\b", "tab\there", "new\nline",
                            "0123456789012345678901234567890123456789012345678901"})
        EXPECT_FALSE(qim::mobile::IsSafeItemName(psz)) << psz;
    // The length argument keeps the NUL inside the string. Built from a plain literal it would end
    // at "ab", and the case would test a harmless name.
    EXPECT_FALSE(qim::mobile::IsSafeItemName(std::string("ab\0cd", 5)));
}

TEST(SelfStockLines, DuplicateGroupsAreDroppedByExactCode) {
    // The codes are compared with case, so "ABC" stays beside "abc". The third record repeats the
    // first one's code under another name and goes. The ten bytes after the last whole record go
    // with it.
    std::string index = GroupRecord("A", "abc") + GroupRecord("B", "ABC") +
                        GroupRecord("C", "abc") + std::string(10, 'x');
    qim::mobile::RemoveDuplicateGroups(index);
    EXPECT_EQ(index, GroupRecord("A", "abc") + GroupRecord("B", "ABC"));
    std::string whole = GroupRecord("A", "abc") + std::string(10, 'x');
    qim::mobile::RemoveDuplicateGroups(whole);  // nothing dropped: left as it was
    // One record of 120 bytes plus the ten loose bytes: the tail is only cut when a record is
    // dropped.
    EXPECT_EQ(whole.size(), 130u);
    // One byte short of a record, so there is no group in it at all and the text ends up empty.
    std::string shortIndex(119, 'x');
    qim::mobile::RemoveDuplicateGroups(shortIndex);
    EXPECT_TRUE(shortIndex.empty());
}

// The rows fix the order of lookup: the upper-case name first, even when the asked spelling exists
// too, and the lower-case name when neither is there. They need a file system that tells case
// apart.
TEST_F(SelfStockTest, ListFilesAreFoundInEitherCaseAndCompleted) {
    StartAll();
    CSelfStockDS* pService = Service();
    ASSERT_NE(pService, nullptr);
    struct Case {
        const char* pszName;
        std::vector<std::pair<std::string, std::string>> files;  // name, content
        std::string expected;
        std::string onDisk;  // the asked path afterwards ("" : not there)
    } cases[] = {
        {"upper only", {{"MYGROUP.blk", "1600000\r\n"}}, "1600000\r\n", ""},
        {"upper wins",
         {{"MYGROUP.blk", "1600000\r\n"}, {"MyGroup.blk", "0000001\r\n"}},
         "1600000\r\n",
         "0000001\r\n"},
        {"lower last", {{"mygroup.blk", "47#HSI\r\n"}}, "47#HSI\r\n", ""},
        {"completed",
         {{"MyGroup.blk", "1600000\r\n0000001"}},
         "1600000\r\n0000001\r\n",
         "1600000\r\n0000001\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // All three spellings are removed, or a file left by the row before could be found first.
        for (const char* psz : {"MYGROUP.blk", "MyGroup.blk", "mygroup.blk"})
            std::remove((User() + psz).c_str());
        for (const auto& [name, content] : c.files)
            ASSERT_TRUE(ScratchDir::Write(User() + name, content));
        // The files change behind the service's back, so it has to forget what it read for the row
        // before.
        pService->SetOpt("ResetZxgData");
        EXPECT_EQ(pService->ReadFileData(User() + "MyGroup.blk"), c.expected);
        // An empty onDisk means nothing is checked. In the last row the missing line end must be
        // in the file as well, not just in the returned text.
        if (!c.onDisk.empty()) {
            EXPECT_EQ(ScratchDir::Read(User() + "MyGroup.blk"), c.onDisk);
        }
    }
}

TEST_F(SelfStockTest, GroupIndexReadsWithoutRepeatedCodes) {
    StartAll();
    // Reading the index through the service applies the same rule as above: the repeated "abc" and
    // the ten loose bytes are both gone from the result.
    ASSERT_TRUE(ScratchDir::Write(
        User() + "blocknew.cfg",
        GroupRecord("A", "abc") + GroupRecord("C", "abc") + std::string(10, '\0')));
    EXPECT_EQ(Service()->ReadFileData(User() + "blocknew.cfg"), GroupRecord("A", "abc"));
}

TEST_F(SelfStockTest, FailedWritesLeaveFileAndCacheAsTheyWere) {
    StartAll();
    CSelfStockDS* pService = Service();
    const std::string path = User() + "zxg.blk";
    ASSERT_TRUE(ScratchDir::Write(path, "1600000\r\n"));
    ASSERT_EQ(pService->ReadFileData(path), "1600000\r\n");
    {
        // A file that would grow past the limit: the write fails whole.
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.Ok());
        std::string big(64, '7');
        // The list holds 9 bytes and the limit is 16. These 64 bytes cannot fit, and the line
        // added next, "47#" with 18 digits and a line end, would bring the list to 32.
        EXPECT_FALSE(pService->WriteFileData(path, big));
        EXPECT_EQ(pService->SetOpt("AddZXG", "zxg", "123456789012345678", 47), 1);
    }
    EXPECT_EQ(ScratchDir::Read(path), "1600000\r\n");
    EXPECT_EQ(pService->ReadFileData(path), "1600000\r\n");
    // A read-only list is refused the same way.
    chmod(path.c_str(), 0400);
    // Adding and deleting both report 1 on failure. The refusal relies on the test running as an
    // ordinary user, since root may write to a file whatever its mode.
    EXPECT_EQ(pService->SetOpt("AddZXG", "zxg", "000001", 0), 1);
    EXPECT_EQ(pService->SetOpt("DelZXG", "zxg", "600000", 1), 1);
    chmod(path.c_str(), 0600);
    EXPECT_EQ(ScratchDir::Read(path), "1600000\r\n");
    // The stock whose adding was refused must not be known to the service either.
    int nExists = pService->SetOpt("ExistZXG", "zxg", "000001", 0);
    EXPECT_EQ(nExists, 0);
}

TEST_F(SelfStockTest, MergeAppendsMissingLinesInOrder) {
    StartAll();
    CSelfStockDS* pService = Service();
    std::string bytes = "1600000\r\n";
    // The result is true here because the merged list differs from the one given, if only in
    // order. Below, an empty target becomes an exact copy and the result is false.
    EXPECT_TRUE(pService->MergeListLines("0000001\r\n1600000\r\n", bytes));
    EXPECT_EQ(bytes, "1600000\r\n0000001\r\n");
    std::string empty;
    EXPECT_FALSE(pService->MergeListLines("0000001\r\n1600000\r\n", empty));
    EXPECT_EQ(empty, "0000001\r\n1600000\r\n");
    // Lines over 14 characters have keys without their line end: never added.
    std::string keep = "1600000\r\n";
    pService->MergeListLines("47#ABCDEFGHIJKLMN\r\n", keep);
    EXPECT_EQ(keep, "1600000\r\n");
}
