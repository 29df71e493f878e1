#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/sys/Profile.h"
#include "platform/Value.h"
#include "tests/support/IconvOracle.h"
#include "tests/support/ScratchHome.h"
#include "ui/util/QimQsCfg.h"
#include "ui/util/QimUtil.h"

namespace {

using platform::CValue;

std::string ToGbk(const std::string& utf8) {
    iconvoracle::CIconv cv("GBK", "UTF-8");
    std::string out;
    EXPECT_TRUE(cv.Convert(utf8.data(), utf8.size(), out)) << utf8;
    return out;
}

TEST(QimUtilTexts, RunParameters) {
    struct Case {
        const char* pszKey;
        const char* pszParam;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"port", "host:a;port:7709;x:1:2", "7709"},
        {"x", "host:a;port:7709;x:1:2", std::nullopt},  // three parts never match
        {"port", "port:1:2;port:9", "9"},               // the first item of two parts
        {"Port", "port:1", std::nullopt},               // exact case
        {"port", "port:", ""},
        {"", ":v", "v"},
        {"port", "", std::nullopt},
        {"port", "port;port:", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QimUtil::GetRunParamValue(c.pszKey, c.pszParam), c.expected)
            << c.pszKey << " in " << c.pszParam;
    }
}

TEST(QimUtilTexts, PhoneNumbers) {
    struct Case {
        const char* pszText;
        uint8_t bExpected;
    };
    const Case cases[] = {
        {"", 1},       {"13800000000", 1}, {"138 0000", 0}, {"+8613800000000", 0},
        {"１３８", 1},               // full-width digits are decimal digits too
        {"13a", 0},    {"\xFF", 0},  // not UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(QimUtil::isPhoneNum(c.pszText), c.bExpected) << c.pszText;
}

TEST(QimUtilTexts, GbkBufferIsZeroedAndTerminatedOnlyWhenShorter) {
    const std::string text = "中文ab";  // 6 bytes in GBK
    const std::string gbk = ToGbk(text);
    ASSERT_EQ(gbk.size(), 6u);
    struct Case {
        size_t nSize;
        std::string expected;  // the whole buffer
    };
    const Case cases[] = {
        {8, gbk + std::string(2, '\0')},
        {7, gbk + std::string(1, '\0')},
        {6, gbk},  // exactly the size: no terminating zero
        {3, gbk.substr(0, 3)},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(c.nSize + 1, '#');
        QimUtil::GetGBKStr(text, buffer.data(), c.nSize);
        EXPECT_EQ(std::string(buffer.data(), c.nSize), c.expected) << c.nSize;
        EXPECT_EQ(buffer[c.nSize], '#') << "written past the size " << c.nSize;
    }
    // An empty text zeroes; a character GBK lacks ends the copy.
    char sz[4] = {'#', '#', '#', '#'};
    QimUtil::GetGBKStr("", sz, sizeof(sz));
    EXPECT_EQ(std::string(sz, 4), std::string(4, '\0'));
    QimUtil::GetGBKStr(
        "a\xF0\x9F\x98\x80"
        "b",
        sz, sizeof(sz));  // an emoji
    EXPECT_EQ(std::string(sz, 4), std::string("a\0\0\0", 4));
    QimUtil::GetGBKStr("abc", nullptr, 4);  // no buffer: nothing happens
}

class WriteGbk : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return home / name; }
    ScratchHome home;
};

TEST_F(WriteGbk, WritesTheWholeTextAndOneLineFeed) {
    const std::string path = Path("a.txt");
    const std::string text = "行情 quote\n第二行";
    ASSERT_EQ(QimUtil::WriteFileAsGBK(path, text), 1);
    EXPECT_EQ(ScratchDir::Read(path), ToGbk(text) + "\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A shorter text replaces the file whole, not only its head.
    ASSERT_EQ(QimUtil::WriteFileAsGBK(path, "x"), 1);
    EXPECT_EQ(ScratchDir::Read(path), "x\n");
}

TEST_F(WriteGbk, RefusalsLeaveTheOldFile) {
    const std::string path = Path("old.txt");
    ASSERT_TRUE(ScratchDir::Write(path, "old\n"));
    EXPECT_EQ(QimUtil::WriteFileAsGBK(path, "ok😀lost"), 0);  // GBK lacks the emoji
    EXPECT_EQ(QimUtil::WriteFileAsGBK(path, ""), 0);
    EXPECT_EQ(QimUtil::WriteFileAsGBK("", "text"), 0);
    EXPECT_EQ(ScratchDir::Read(path), "old\n");

    // A file marked read-only is refused whoever runs the test.
    const std::string readOnly = Path("readonly.txt");
    ASSERT_TRUE(ScratchDir::Write(readOnly, "kept\n"));
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    EXPECT_EQ(QimUtil::WriteFileAsGBK(readOnly, "text"), 0);
    EXPECT_EQ(ScratchDir::Read(readOnly), "kept\n");

    // A folder that does not exist, and one the user may not write (root
    // writes anywhere, so that case needs another user).
    EXPECT_EQ(QimUtil::WriteFileAsGBK(Path("nofolder/f.txt"), "text"), 0);
    const std::string folder = Path("ro");
    ASSERT_EQ(mkdir(folder.c_str(), 0500), 0);
    if (access(folder.c_str(), W_OK) != 0) {
        EXPECT_EQ(QimUtil::WriteFileAsGBK(folder + "/f.txt", "text"), 0);
        EXPECT_NE(access((folder + "/f.txt").c_str(), F_OK), 0);
    }
    chmod(folder.c_str(), 0700);
}

class AccountTitle : public ::testing::Test {
protected:
    void SetUp() override { QimUtil::CreatePath(QimUtil::GetHomePath() + "syscfg"); }
    void TearDown() override { ForgetCachedProfile(); }
    void SetLastShow(const char* pszValue) {
        ForgetCachedProfile();
        ASSERT_TRUE(
            ScratchDir::Write(QimQsCfg::DefaultPath(),
                              std::string("[Frame]\r\nJYACCSTARLASTSHOW=") + pszValue + "\r\n"));
    }
    static void ForgetCachedProfile() {
        WritePrivateProfileString(nullptr, nullptr, nullptr, QimQsCfg::DefaultPath().c_str());
    }
    ScratchHome home;
};

TEST_F(AccountTitle, MasksWithAndWithoutTheLastShownSetting) {
    struct Case {
        const char* pszLastShow;  // nullptr: no broker file
        const char* pszAccount;
        uint64_t nFirst;
        uint64_t nStars;
        const char* pszExpected;
    };
    const Case cases[] = {
        {nullptr, "98765432101", 3, 4, "987****2101"},
        {nullptr, "31", 3, 4, "31"},            // shorter than the head
        {nullptr, "987", 3, 4, "987****"},      // nothing after the head
        {nullptr, "9876543", 3, 4, "987****"},  // the stars reach the end
        {nullptr, "98765432", 3, 4, "987****2"},
        {nullptr, "甲乙丙丁戊", 1, 2, "甲**丁戊"},  // characters, not bytes
        {"2", "98765432101", 3, 4, "987****01"},
        {"2", "9876", 3, 4, "987****76"},            // the setting brings a tail back
        {"11", "98765432101", 3, 4, "987****2101"},  // not below the length
        {"0", "98765432101", 3, 4, "987****2101"},
        {"-3", "98765432101", 3, 4, "987****2101"},
        {"x", "98765432101", 3, 4, "987****2101"},
    };
    for (const Case& c : cases) {
        if (c.pszLastShow != nullptr) {
            SetLastShow(c.pszLastShow);
        } else {
            ForgetCachedProfile();
            unlink(QimQsCfg::DefaultPath().c_str());
        }
        EXPECT_EQ(QimUtil::FormatAccountTitle(c.pszAccount, c.nFirst, c.nStars), c.pszExpected)
            << c.pszAccount << " with setting " << (c.pszLastShow ? c.pszLastShow : "none");
    }
}

TEST(QimUtilTexts, DictionaryCopies) {
    CValue source = CValue::Dictionary();
    source.Set("a", CValue::Integer(1));
    source.Set("list", CValue::Array());
    CValue target = CValue::Dictionary();
    target.Set("keep", CValue::Text("k"));

    QimUtil::Copy2Dict("a", "A", source, target);
    QimUtil::Copy2Dict("missing", "M", source, target);
    QimUtil::Copy2Dict("list", "L", source, target);
    EXPECT_EQ(target.Count(), 3u);
    EXPECT_EQ(target.Get("A"), CValue::Integer(1));
    EXPECT_EQ(target.Find("M"), nullptr);
    EXPECT_TRUE(target.Get("L").SameContainer(source.Get("list")));  // the value itself

    // Signal records under their short keys, in the table's order; others dropped.
    CValue signal = CValue::Dictionary();
    signal.Set("Zaf3", CValue::Real(1.5));
    signal.Set("Other", CValue::Text("dropped"));
    signal.Set("BkType", CValue::Integer(7));
    signal.Set("Name", CValue::Text("名称"));
    CValue list = CValue::Array();
    list.Append(signal);
    list.Append(CValue::Dictionary());
    list.Append(CValue::Text("no dictionary"));
    CValue out = QimUtil::DPYDTransform(list);
    ASSERT_EQ(out.Count(), 3u);
    const CValue& first = out.At(0);
    ASSERT_EQ(first.Count(), 3u);
    EXPECT_EQ(first.KeyAt(0), "BT");
    EXPECT_EQ(first.KeyAt(1), "N");
    EXPECT_EQ(first.KeyAt(2), "Z3");
    EXPECT_EQ(first.Get("Z3"), CValue::Real(1.5));
    EXPECT_EQ(first.Get("N"), CValue::Text("名称"));
    EXPECT_EQ(out.At(1).Count(), 0u);
    EXPECT_TRUE(out.At(2).IsDictionary());
    EXPECT_EQ(list.At(0).Count(), 4u);  // the source untouched
}

TEST(QimUtilTexts, TransliteratesToPinyinAndStripsMarks) {
    EXPECT_EQ(QimUtil::transform("中国", 0, 1), "zhōng guó");
    EXPECT_EQ(QimUtil::transform("中国", 0, 0), "zhong guo");
    // A reversed step has no transliterator and leaves the text.
    EXPECT_EQ(QimUtil::transform("中国", 1, 1), "中国");
    EXPECT_EQ(QimUtil::transform("zhōng", 1, 0), "zhong");
    EXPECT_EQ(QimUtil::transform("", 0, 0), "");
}

}  // namespace
