// The trading centre's configuration file in a scratch home: a small writer
// makes it (a binary prefix, then GB18030 text); the offset scan with the
// offset saved as "CCFOFFSET" and read back by a new settings record; the
// stale, negative and far offsets; empty, missing and oversized files; the
// key rules; the unit rule.
#include "trade/order/TradeCcfFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <random>
#include <string>

#include "base/clib/LogFile.h"
#include "net/trading/TcCacheFiles.h"
#include "platform/TextConv.h"
#include "tests/support/ScratchHome.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/util/QimUtil.h"

namespace {

constexpr uint64_t kBroker = 18;
constexpr const char* kBranch = "3201";
constexpr size_t kPrefix = 37;
// The tip as the tests write it, blanks around it kept.
const std::string kTip = " 转股价格请核对 ";

const std::string kBody =
    "[TOTAL]\r\nVERSION=3\r\n[GZ]\r\nSZGZDW= 1 0\r\nSHGZDW=1\r\n[WTCONTROL]\r\nZGHSTIP=" + kTip +
    "\r\nGETBJFSFROMTC=1\r\n";

std::string Gb18030(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(platform::EncodeText(utf8, platform::TextEncoding::kGb18030, &out));
    return out;
}

// nPrefix random bytes, none zero but the last: a cache's binary header
// ends where its text starts, so every offset inside the header decodes
// to a text that ends before the marker.
std::string Prefix(size_t nPrefix, unsigned nSeed = 7) {
    std::mt19937 random(nSeed);
    std::string prefix;
    for (size_t i = 0; i + 1 < nPrefix; ++i)
        prefix += static_cast<char>(1 + random() % 255);
    if (nPrefix > 0) prefix += '\0';
    return prefix;
}

std::string CcfFile(const std::string& bodyUtf8, size_t nPrefix = kPrefix) {
    return Prefix(nPrefix) + Gb18030(bodyUtf8);
}

class TradeCcfFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_client = std::make_shared<QimTC50ClientInfo>();
        m_client->qsid = kBroker;
        m_client->sessionid = 4;
        ZHInfo main;
        main.branchId = kBranch;
        m_client->setMainzjzh(main);
    }

    std::string HomePath() const { return m_home.Home(); }
    std::string FilePath() const { return TradeCcfPath(HomePath(), kBroker, kBranch); }
    void WriteFile(const std::string& bytes) {
        QimUtil::CreatePath(HomePath() + "TcApi_Cache/");
        ASSERT_TRUE(ScratchDir::Write(FilePath(), bytes));
    }
    // A fresh session, as a second login makes one.
    std::shared_ptr<QimTC50ClientInfo> NewClient() {
        auto client = std::make_shared<QimTC50ClientInfo>();
        client->qsid = kBroker;
        client->setMainzjzh(*m_client->mainzjzh());
        return client;
    }

    ScratchHome m_home;
    std::shared_ptr<QimTC50ClientInfo> m_client;
};

TEST_F(TradeCcfFileTest, PathIsTheTradingStacksBranchCache) {
    EXPECT_EQ(TradeCcfPath("/h/", 18, "3201"), "/h/TcApi_Cache/18-BRANCH-00003201-2.TCS");
    EXPECT_EQ(TradeCcfPath("/h/", 7, ""), "/h/TcApi_Cache/7-BRANCH-00000000-2.TCS");
    EXPECT_EQ(TradeCcfPath("/h/", 7, "12ab"), "/h/TcApi_Cache/7-BRANCH-00000012-2.TCS");

    // The stack's own cache, its text as an item: read where the stack
    // puts it, the text found after the cache's header.
    CTcCacheFiles files((HomePath() + "TcApi_Cache").c_str());
    CTcCacheStorage* pStorage = files.OpenBranchCache(kBroker, 3201);
    ASSERT_NE(pStorage, nullptr);
    const std::string text = Gb18030(kBody);
    ASSERT_TRUE(pStorage->SetItem(3, text.data(), static_cast<UINT>(text.size())));
    files.CloseCacheStorage(pStorage);
    files.CloseAll();
    ASSERT_TRUE(ScratchDir::Exists(FilePath()));

    CustomSetting setting;
    GetServerTradeCCf(m_client.get(), HomePath(), &setting);
    EXPECT_EQ(m_client->nszgzdw, 10);
    EXPECT_EQ(m_client->nshgzdw, 1);
    EXPECT_EQ(m_client->m_strzghstip, kTip);
    EXPECT_TRUE(m_client->zczbjfsfromtc);
    EXPECT_EQ(setting.m_nccfOffset(), 21);  // the default: a one-item cache's header
}

TEST_F(TradeCcfFileTest, OffsetFoundSavedAndUsedDirectly) {
    WriteFile(CcfFile(kBody));
    {
        CustomSetting setting;
        ASSERT_EQ(setting.m_nccfOffset(), 21);  // the default lies inside the prefix
        GetServerTradeCCf(m_client.get(), HomePath(), &setting);
        EXPECT_TRUE(m_client->breadflag1);
        EXPECT_EQ(m_client->nszgzdw, 10);  // " 1 0" without its blanks
        EXPECT_EQ(m_client->nshgzdw, 1);
        EXPECT_EQ(m_client->m_strzghstip, kTip);
        EXPECT_TRUE(m_client->zczbjfsfromtc);
        EXPECT_EQ(setting.m_nccfOffset(), 37);
    }
    // Saved as "CCFOFFSET": a new record reads it back.
    CustomSetting setting;
    EXPECT_EQ(setting.m_nccfOffset(), 37);
    const std::string saved = CustomSetting::SavedFilePath();
    ASSERT_TRUE(ScratchDir::Exists(saved));
    EXPECT_NE(ScratchDir::Read(saved).find("CCFOFFSET"), std::string::npos);

    // Later reads decode from 37 at once: nothing found, nothing saved.
    int32_t nFound = 0;
    EXPECT_NE(DecodeTradeCcfText(CcfFile(kBody), 37, &nFound).find("[TOTAL]"), std::string::npos);
    EXPECT_EQ(nFound, -1);
    ASSERT_EQ(unlink(saved.c_str()), 0);
    auto second = NewClient();
    GetServerTradeCCf(second.get(), HomePath(), &setting);
    EXPECT_EQ(second->nszgzdw, 10);
    EXPECT_FALSE(ScratchDir::Exists(saved));
}

TEST_F(TradeCcfFileTest, OffsetsThatDoNotServeStartTheScan) {
    struct Case {
        const char* pszWhat;
        size_t nPrefix;
        int32_t nOffset;
        int32_t nFound;
    } cases[] = {
        {"stale: the text moved", 20, 37, 20},
        {"stale: the text moved later", 60, 37, 60},
        {"negative", kPrefix, -5, 37},
        {"most negative", kPrefix, INT32_MIN, 37},
        {"beyond the end", kPrefix, INT32_MAX, 37},
        {"minus one", kPrefix, -1, 37},
        {"no prefix", 0, 21, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const std::string bytes = CcfFile(kBody, c.nPrefix);
        int32_t nFound = 0;
        const std::string text = DecodeTradeCcfText(bytes, c.nOffset, &nFound);
        EXPECT_EQ(nFound, c.nFound);
        EXPECT_EQ(text.rfind("[TOTAL]", 0), 0u);

        WriteFile(bytes);
        CustomSetting setting;
        setting.setM_nccfOffset(c.nOffset);
        auto client = NewClient();
        GetServerTradeCCf(client.get(), HomePath(), &setting);
        EXPECT_EQ(setting.m_nccfOffset(), c.nFound);
        EXPECT_EQ(client->nszgzdw, 10);
        EXPECT_EQ(CustomSetting().m_nccfOffset(), c.nFound);
    }
    // The offset just past the end of the bytes.
    const std::string bytes = CcfFile(kBody);
    int32_t nFound = 0;
    DecodeTradeCcfText(bytes, static_cast<int32_t>(bytes.size()), &nFound);
    EXPECT_EQ(nFound, 37);
}

TEST_F(TradeCcfFileTest, FilesThatGiveNothing) {
    struct Case {
        const char* pszWhat;
        std::optional<std::string> bytes;  // none: no file
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", std::string()},
        {"no marker", CcfFile("[GZ]\r\nSZGZDW=5\r\nSHGZDW=5\r\n")},
        {"the text starts too late", Prefix(150) + Gb18030(kBody)},
        {"prefix only", Prefix(kPrefix)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        unlink(FilePath().c_str());
        if (c.bytes) WriteFile(*c.bytes);
        CustomSetting setting;
        auto client = NewClient();
        client->m_strzghstip = "old";
        GetServerTradeCCf(client.get(), HomePath(), &setting);
        EXPECT_TRUE(client->breadflag1);
        EXPECT_EQ(client->nszgzdw, 0);
        EXPECT_EQ(client->nshgzdw, 1);
        EXPECT_EQ(client->m_strzghstip, "old");
        EXPECT_FALSE(client->zczbjfsfromtc);
        EXPECT_EQ(setting.m_nccfOffset(), 21);
        EXPECT_FALSE(ScratchDir::Exists(CustomSetting::SavedFilePath()));
    }
}

TEST_F(TradeCcfFileTest, OncePerSessionAndNeverAboveTheLimit) {
    WriteFile(CcfFile(kBody));
    CustomSetting setting;
    GetServerTradeCCf(m_client.get(), HomePath(), &setting);
    ASSERT_EQ(m_client->nszgzdw, 10);
    // The same session does not read again; another does.
    WriteFile(CcfFile("[TOTAL]\r\n[GZ]\r\nSZGZDW=3\r\n"));
    GetServerTradeCCf(m_client.get(), HomePath(), &setting);
    EXPECT_EQ(m_client->nszgzdw, 10);
    auto second = NewClient();
    GetServerTradeCCf(second.get(), HomePath(), &setting);
    EXPECT_EQ(second->nszgzdw, 3);
    // No session, no settings record: nothing breaks.
    GetServerTradeCCf(nullptr, HomePath(), &setting);
    auto third = NewClient();
    GetServerTradeCCf(third.get(), HomePath(), nullptr);
    EXPECT_EQ(third->nszgzdw, 3);

    // A file one byte above 16 MiB (sparse) is not read, with one log line.
    const std::string big = CcfFile(kBody);
    WriteFile(big);
    ASSERT_EQ(truncate(FilePath().c_str(), static_cast<off_t>(kMaxTradeCcfFile + 1)), 0);
    char szLog[1024] = {};
    clibGetLogFilePath(szLog, sizeof(szLog));
    const std::string before = ScratchDir::Read(szLog);
    auto fourth = NewClient();
    fourth->sessionid = 77;
    GetServerTradeCCf(fourth.get(), HomePath(), &setting);
    EXPECT_TRUE(fourth->breadflag1);
    EXPECT_EQ(fourth->nszgzdw, 0);
    const std::string after = ScratchDir::Read(szLog);
    ASSERT_GE(after.size(), before.size());
    const std::string added = after.substr(before.size());
    EXPECT_NE(added.find("session 77 is 16777217 bytes, not read"), std::string::npos) << added;
    // Exactly at the limit it is read.
    ASSERT_EQ(truncate(FilePath().c_str(), static_cast<off_t>(kMaxTradeCcfFile)), 0);
    auto fifth = NewClient();
    GetServerTradeCCf(fifth.get(), HomePath(), &setting);
    EXPECT_EQ(fifth->nszgzdw, 10);
}

TEST(TradeCcfText, KeysAndValues) {
    struct Case {
        const char* pszWhat;
        std::string text;
        std::optional<int32_t> nszgzdw;
        std::optional<int32_t> nshgzdw;
        std::optional<std::string> tip;
        std::optional<bool> bFromTc;
    } cases[] = {
        {"all four", kBody, 10, 1, kTip, true},
        {"no line end after the last key", "[TOTAL]\r\n[GZ]\r\nSHGZDW=2\r\nSZGZDW=5", std::nullopt,
         2, std::nullopt, std::nullopt},
        {"last flag without line end", "[WTCONTROL]\r\nZGHSTIP=t\r\nGETBJFSFROMTC=1", std::nullopt,
         std::nullopt, "t", std::nullopt},
        {"no section marker", "SZGZDW=5\r\nZGHSTIP=x\r\n", std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"a key before its section does not count", "SZGZDW=9\r\n[GZ]\r\nSZGZDW=3\r\n", 3,
         std::nullopt, std::nullopt, std::nullopt},
        {"a key in a later section counts", "[GZ]\r\n[WTCONTROL]\r\nSHGZDW=7\r\n", std::nullopt, 7,
         std::nullopt, std::nullopt},
        {"the line end may come lines later", "[GZ]\r\nSZGZDW=4\nSHGZDW=6\r\n", 4, 6, std::nullopt,
         std::nullopt},
        {"no digits, a sign, saturation", "[GZ]\r\nSZGZDW=\r\nSHGZDW=-3x\r\n", 0, -3, std::nullopt,
         std::nullopt},
        {"saturated", "[GZ]\r\nSZGZDW=99999999999\r\nSHGZDW=-99999999999\r\n", INT32_MAX, INT32_MIN,
         std::nullopt, std::nullopt},
        {"flag of one byte: 256", "[WTCONTROL]\r\nGETBJFSFROMTC= 2 5 6\r\n", std::nullopt,
         std::nullopt, std::nullopt, false},
        {"flag of one byte: 257", "[WTCONTROL]\r\nGETBJFSFROMTC=257\r\n", std::nullopt,
         std::nullopt, std::nullopt, true},
        {"empty tip", "[WTCONTROL]\r\nZGHSTIP=\r\n", std::nullopt, std::nullopt, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const TradeCcfValues values = ParseTradeCcfText(c.text);
        EXPECT_EQ(values.nszgzdw, c.nszgzdw);
        EXPECT_EQ(values.nshgzdw, c.nshgzdw);
        EXPECT_EQ(values.m_strzghstip, c.tip);
        EXPECT_EQ(values.zczbjfsfromtc, c.bFromTc);
    }
}

TEST(TradeCcfText, DecodingStopsAtTheBytesRead) {
    // No zero after the text: the decoder ends with the bytes.
    const std::string bytes = Gb18030("[TOTAL]\r\n[GZ]\r\nSZGZDW=8\r\n");
    int32_t nFound = 0;
    const std::string text = DecodeTradeCcfText(std::string_view(bytes.data(), 22), 0, &nFound);
    EXPECT_EQ(text, "[TOTAL]\r\n[GZ]\r\nSZGZDW=");
    // A zero ends the text.
    const std::string cut = Gb18030("[TOTAL]\r\n[GZ]\r\n") + '\0' + "SZGZDW=8\r\n";
    EXPECT_EQ(ParseTradeCcfText(DecodeTradeCcfText(cut, 0, &nFound)).nszgzdw, std::nullopt);
    EXPECT_EQ(DecodeTradeCcfText({}, 0, &nFound), "");
    EXPECT_EQ(nFound, -1);
}

TEST(TradeCcfUnits, UnitRule) {
    auto client = std::make_shared<QimTC50ClientInfo>();
    client->nszgzdw = 9;
    client->nshgzdw = 7;
    const TradeQtyUnit kBefore{5, false, "before"};
    struct Case {
        const char* pszDw;
        int32_t nSetcode;
        bool bClient;
        int32_t nResult;
        TradeQtyUnit after;
    } cases[] = {
        {"张", 0, true, -1, {2, true, "张"}},
        {"张", 1, true, -1, {2, true, "张"}},
        {"张", 5, false, -1, {2, true, "张"}},
        {"手", 1, true, -1, {1, true, "手"}},
        {"股", 1, true, -1, {0, false, "股"}},
        {"份", 0, true, -1, {0, false, "份"}},
        {"2", 1, true, 2, kBefore},
        {"0", 1, true, 0, kBefore},
        {"", 1, true, 7, kBefore},
        {"", 0, true, 9, kBefore},
        {"", 2, true, 0, kBefore},
        {"", -1, true, 0, kBefore},
        {"3", 1, true, 7, kBefore},
        {"张张", 0, true, 9, kBefore},
        {"", 1, false, 0, kBefore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszDw) + " on " + std::to_string(c.nSetcode));
        TradeQtyUnit unit = kBefore;
        EXPECT_EQ(
            UpdateGzdwFromStrDw(c.pszDw, c.nSetcode, c.bClient ? client.get() : nullptr, &unit),
            c.nResult);
        EXPECT_EQ(unit.m_ngzdw, c.after.m_ngzdw);
        EXPECT_EQ(unit.m_bolzq, c.after.m_bolzq);
        EXPECT_EQ(unit.m_strjydw, c.after.m_strjydw);
    }
    for (const char* psz : {"0", "1", "2"})
        EXPECT_TRUE(IsDigitDw(psz)) << psz;
    for (const char* psz : {"3", "01", "", " 1", "1 ", "-1", "张"})
        EXPECT_FALSE(IsDigitDw(psz)) << psz;
}

}  // namespace
