// The own-stock options on real files: results, list edits, group edits,
// limits and the cloud ids of reordered groups.
#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "data/json/JsonTree.h"
#include "tests/SessionManager/SelfStockFixture.h"

using qim::mobile::CSelfStockDS;

namespace {

// 科技, 银行
constexpr char kTech[] = "\xbf\xc6\xbc\xbc";
constexpr char kBank[] = "\xd2\xf8\xd0\xd0";

std::string GetAll(CSelfStockDS* p, const char* pszKey, const char* pszGroup, int nSize = 4096) {
    std::string out(static_cast<size_t>(nSize), '\0');
    int nResult = pszGroup != nullptr ? p->SetOpt(pszKey, pszGroup, out.data(), nSize)
                                      : p->SetOpt(pszKey, out.data(), nSize);
    if (nResult != 0) return "result " + std::to_string(nResult);
    return out.c_str();
}

// GetAllZXG's answer built the long way: the pairs as a JSON tree of the
// lines (cut, the empty ones and repeats left out), written compactly.
std::string PairsThroughTree(const std::string& list) {
    CJson doc(JT_ARRAY);
    std::set<std::string> seen;
    for (size_t nAt = 0, nEnd; (nEnd = list.find("\r\n", nAt)) != std::string::npos;
         nAt = nEnd + 2) {
        const std::string line = list.substr(nAt, std::min<size_t>(nEnd - nAt, 64));
        if (line.empty() || !seen.insert(line).second) continue;
        const size_t nHash = line.find('#');
        const std::string market =
            nHash == std::string::npos ? line.substr(0, 1) : line.substr(0, nHash);
        const std::string code =
            nHash == std::string::npos ? line.substr(1) : line.substr(nHash + 1);
        CJsonRef pPair(JsonCreateChild(doc.GetRoot(), nullptr, JT_ARRAY));
        JsonAdoptChild(pPair, JsonCreateString(market.c_str()));
        JsonAdoptChild(pPair, JsonCreateString(code.c_str()));
    }
    TClibStr str;
    return JsonToText(doc.GetRoot(), TRUE, str) ? str.Str() : "";
}

}  // namespace

TEST_F(SelfStockTest, ListOptionsEditTheFilesAsTheTableSays) {
    StartAll("{\"Public\":{\"ShowSyncTip\":1,\"MaxBlockItemNum\":3}}");
    CSelfStockDS* p = Service();
    ASSERT_NE(p, nullptr);
    const std::string zxg = User() + "zxg.blk";
    struct Step {
        const char* pszWhat;
        std::function<int()> call;
        int nResult;
        std::string file;  // zxg.blk afterwards
    } steps[] = {
        {"first add", [&] { return p->SetOpt("AddZXG", "zxg", "600000", 1); }, 0, "1600000\r\n"},
        {"new on top", [&] { return p->SetOpt("AddZXG", "zxg", "000001", 0); }, 0,
         "0000001\r\n1600000\r\n"},
        {"present: untouched", [&] { return p->SetOpt("AddZXG", "zxg", "600000", 1); }, 0,
         "0000001\r\n1600000\r\n"},
        {"other market", [&] { return p->SetOpt("AddZXG", "zxg", "600000", 47); }, 0,
         "47#600000\r\n0000001\r\n1600000\r\n"},
        {"limit of 3", [&] { return p->SetOpt("AddZXG", "zxg", "000002", 0); }, 1,
         "47#600000\r\n0000001\r\n1600000\r\n"},
        {"delete market 47 only", [&] { return p->SetOpt("DelZXG", "zxg", "600000", 47); }, 0,
         "0000001\r\n1600000\r\n"},
        {"delete absent", [&] { return p->SetOpt("DelZXG", "zxg", "999999", 1); }, 0,
         "0000001\r\n1600000\r\n"},
        {"array adds missing ones first",
         [&] { return p->SetOpt("AddZxgArr", "zxg", "[[47,\"HSI\"]]"); }, 0,
         "47#HSI\r\n0000001\r\n1600000\r\n"},
        {"set all",
         [&] { return p->SetOpt("SetAllZXG", "zxg", "[[\"0\",\"000002\"],[\"31\",\"X\"]]"); }, 0,
         "0000002\r\n31#X\r\n"},
        {"set all refuses nothing", [&] { return p->SetOpt("SetAllZXG", "zxg", "[]"); }, 1,
         "0000002\r\n31#X\r\n"},
        {"bad code", [&] { return p->SetOpt("AddZXG", "../zxg", "600000", 1); }, -2,
         "0000002\r\n31#X\r\n"},
        {"delete all", [&] { return p->SetOpt("DelAllZXG", "zxg", 1); }, 0, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszWhat);
        EXPECT_EQ(s.call(), s.nResult);
        EXPECT_EQ(ScratchDir::Read(zxg), s.file);
    }
    EXPECT_FALSE(ScratchDir::Exists(Home() + "zxg.blk"));
    // The limit went to the interface as a tip of kind 101.
    bool bTip = false;
    for (const auto& [nType, text] : m_info.Notified())
        bTip = bTip || nType == qim::mobile::kNotifyRightsTip;
    EXPECT_TRUE(bTip);
}

TEST_F(SelfStockTest, RecentListsAreCutAndNeverLimited) {
    StartAll("{\"Public\":{\"ShowSyncTip\":1,\"MaxBlockItemNum\":1}}");
    CSelfStockDS* p = Service();
    std::string list;
    for (int i = 0; i < 56; ++i)
        list += "1" + std::to_string(600000 + i) + "\r\n";  // 9 bytes a line: 504
    ASSERT_TRUE(ScratchDir::Write(User() + "zjll.blk", list));
    EXPECT_EQ(p->SetOpt("AddZXG", "zjll", "000001", 0), 0);
    const std::string after = ScratchDir::Read(User() + "zjll.blk");
    EXPECT_EQ(after.rfind("0000001\r\n", 0), 0u);
    EXPECT_EQ(after.find("1600055"), std::string::npos);  // the last line went
    EXPECT_NE(after.find("1600054\r\n"), std::string::npos);
    EXPECT_EQ(after.size(), 504u);
}

TEST_F(SelfStockTest, ReadingOptionsCountFilterAndRepairRepeats) {
    StartAll();
    CSelfStockDS* p = Service();
    ASSERT_TRUE(
        ScratchDir::Write(User() + "zxg.blk", "1600000\r\n0000001\r\n1600000\r\n47#HSI\r\n\r\n"));
    int nCount = -1;
    EXPECT_EQ(p->SetOpt("GetGroupItemNum", "zxg", "[]", &nCount), 0);
    EXPECT_EQ(nCount, 4);
    EXPECT_EQ(p->SetOpt("GetGroupItemNum", "zxg", "[1]", &nCount), 0);
    EXPECT_EQ(nCount, 2);
    EXPECT_EQ(p->SetOpt("GetGroupItemNum", "zxg", "[0,47]", &nCount), 0);
    EXPECT_EQ(nCount, 2);
    EXPECT_EQ(p->SetOpt("ExistZXG", "zxg", "HSI", 47), 1);
    EXPECT_EQ(p->SetOpt("ExistZXG", "zxg", "HSI", 4), 0);
    // The repeat is dropped from the answer and from the file.
    EXPECT_EQ(GetAll(p, "GetAllZXG", "zxg"),
              "[[\"1\",\"600000\"],[\"0\",\"000001\"],[\"47\",\"HSI\"]]");
    EXPECT_EQ(ScratchDir::Read(User() + "zxg.blk"), "1600000\r\n0000001\r\n47#HSI\r\n");
    // The caller's buffer bounds the answer.
    EXPECT_EQ(GetAll(p, "GetAllZXG", "zxg", 8), "[[\"1\",\"");
    EXPECT_EQ(GetAll(p, "GetAllZXG", "empty"), "result 1");
}

// Every kind of line the writer treats apart: escapes, GBK characters and a
// lead byte without its trail, control and zero bytes, a cut line, a line
// with an empty market or code, and a repeat that only the cut makes.
TEST_F(SelfStockTest, AllEntriesAreTheTextOfTheirJsonTree) {
    StartAll();
    CSelfStockDS* p = Service();
    const std::string longLine = "1" + std::string(70, 'x');
    const std::string list =
        "1600000\r\n47#HSI\r\n1a\"b\r\n1a/b\r\n1c\\d\r\n1\xd6\xd0\xb9\xfa\r\n"
        "1abc\x81\r\n1a\tb\r\n1\x01\r\n" +
        std::string("1ab\0cd\r\n", 8) + longLine + "\r\n#abc\r\n5\r\n1a\rb\r\n" + longLine +
        "y\r\n1600001\r\n";
    ASSERT_TRUE(ScratchDir::Write(User() + "mixed.blk", list));
    const std::string expected = PairsThroughTree(list);
    ASSERT_NE(expected.find("a\\tb"), std::string::npos);  // the oracle did escape
    EXPECT_EQ(GetAll(p, "GetAllZXG", "mixed", 8192), expected);
}

TEST_F(SelfStockTest, GroupOptionsKeepCodesUniqueAndIdsWithTheirGroups) {
    StartAll("{\"Public\":{\"ShowSyncTip\":1,\"MaxGroupNum\":3}}");
    CSelfStockDS* p = Service();
    struct Case {
        const char* pszWhat;
        std::function<int()> call;
        int nResult;
    } cases[] = {
        {"by initials", [&] { return p->SetOpt("CreateGroup", kTech, ""); }, 0},
        {"given code", [&] { return p->SetOpt("CreateGroup", kBank, "yh"); }, 0},
        {"same code other case", [&] { return p->SetOpt("CreateGroup", "x", "KJ"); }, -1},
        {"reserved code", [&] { return p->SetOpt("CreateGroup", "x", "zxg"); }, -1},
        {"no initials", [&] { return p->SetOpt("CreateGroup", "", ""); }, -2},
        {"path code", [&] { return p->SetOpt("CreateGroup", "x", "../up"); }, -2},
        {"third", [&] { return p->SetOpt("CreateGroup", "c", "c"); }, 0},
        {"over the limit: refused, 0", [&] { return p->SetOpt("CreateGroup", "d", "d"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(c.call(), c.nResult);
    }
    int nGroups = 0;
    p->SetOpt("GetGroupNum", &nGroups);
    EXPECT_EQ(nGroups, 3);
    EXPECT_EQ(GetAll(p, "GetAllGroup", nullptr),
              std::string("[{\"Name\": \"") + kTech + "\",\"GroupName\": \"KJ\"},{\"Name\": \"" +
                  kBank + "\",\"GroupName\": \"yh\"},{\"Name\": \"c\",\"GroupName\": \"c\"}]");

    // Cloud ids in the reserved bytes travel with their codes.
    ASSERT_TRUE(ScratchDir::Write(User() + "blocknew.cfg", GroupRecord("A", "a", "id-of-a") +
                                                               GroupRecord("B", "b", "id-of-b")));
    p->SetOpt("ResetZxgData");
    EXPECT_EQ(
        p->SetOpt("SetAllGroup",
                  "[{\"Name\":\"B\",\"GroupName\":\"B\"},{\"Name\":\"N\",\"GroupName\":\"n\"},"
                  "{\"Name\":\"A\",\"GroupName\":\"a\"}]"),
        0);
    EXPECT_EQ(ScratchDir::Read(User() + "blocknew.cfg"), GroupRecord("B", "B", "id-of-b") +
                                                             GroupRecord("N", "n") +
                                                             GroupRecord("A", "a", "id-of-a"));
    EXPECT_EQ(p->SetOpt("SetAllGroup", "[{},{},{},{}]"), 1);  // over the limit of 3
}

TEST_F(SelfStockTest, GroupDeletionRemovesExactlyItsOwnFile) {
    StartAll();
    CSelfStockDS* p = Service();
    ASSERT_TRUE(
        ScratchDir::Write(User() + "blocknew.cfg", GroupRecord("S", "*") + GroupRecord("K", "kj")));
    for (const char* psz : {"*.blk", "kj.blk", "KJ.blk", "zxg.blk", "other.blk"})
        ASSERT_TRUE(ScratchDir::Write(User() + psz, "1600000\r\n"));
    ASSERT_TRUE(ScratchDir::Write(Home() + "outside.blk", "1600000\r\n"));
    EXPECT_EQ(p->SetOpt("DelGroup", "*"), 0);
    EXPECT_FALSE(ScratchDir::Exists(User() + "*.blk"));
    for (const char* psz : {"kj.blk", "KJ.blk", "zxg.blk", "other.blk"})
        EXPECT_TRUE(ScratchDir::Exists(User() + psz)) << psz;
    EXPECT_EQ(p->SetOpt("DelGroup", "kj"), 0);
    EXPECT_FALSE(ScratchDir::Exists(User() + "kj.blk"));
    EXPECT_FALSE(ScratchDir::Exists(User() + "KJ.blk"));
    EXPECT_EQ(ScratchDir::Read(User() + "blocknew.cfg"), "");
    EXPECT_EQ(p->SetOpt("DelGroup", "../outside"), 0);
    EXPECT_TRUE(ScratchDir::Exists(Home() + "outside.blk"));
}

TEST_F(SelfStockTest, RenameAndCopyMoveListsBetweenGroups) {
    StartAll();
    CSelfStockDS* p = Service();
    ASSERT_EQ(p->SetOpt("CreateGroup", kTech, ""), 0);
    ASSERT_EQ(p->SetOpt("CreateGroup", kBank, ""), 0);
    ASSERT_EQ(p->SetOpt("AddZXG", "KJ", "600000", 1), 0);
    EXPECT_EQ(p->SetOpt("ReNameGroup", kTech, kBank), -1);  // YX is taken
    EXPECT_EQ(p->SetOpt("CopyGroup", "YX", "KJ"), 0);
    EXPECT_EQ(ScratchDir::Read(User() + "YX.blk"), "1600000\r\n");
    EXPECT_EQ(p->SetOpt("CopyGroup", "YX", "empty"), 0);
    EXPECT_EQ(ScratchDir::Read(User() + "YX.blk"), "1600000\r\n");
    EXPECT_EQ(p->SetOpt("DelGroup", "YX"), 0);
    EXPECT_EQ(p->SetOpt("ReNameGroup", kTech, kBank), 0);
    EXPECT_EQ(ScratchDir::Read(User() + "YX.blk"), "1600000\r\n");
    EXPECT_FALSE(ScratchDir::Exists(User() + "KJ.blk"));
    EXPECT_EQ(ScratchDir::Read(User() + "blocknew.cfg"), GroupRecord(kBank, "YX"));
}
