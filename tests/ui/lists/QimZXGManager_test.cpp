// The own-stock helper on the real bridge and own-stock store of a scratch
// home, with the quote hub fetching the adding price from quote_peer: the
// side files read back by plistlib, the change notification, the store's
// refusal, group names that would name a file elsewhere, damaged and
// unreadable side files, and the market tests and keys as tables.
#include "ui/lists/QimZXGManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/config/PlistlibRun.h"
#include "tests/ui/quote/hub/HubQuoteFixture.h"

namespace {

using platform::CValue;

constexpr int64_t kWall = 1781488800;
constexpr int64_t kDay = 86400;

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

CValue Req(const char* pszType, const std::string& group = "") {
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text(pszType));
    if (!group.empty()) req.Set("GroupName", CValue::Text(group));
    return req;
}

// An add request as the helper carries it to the side file.
CValue AddRequest(const std::string& group, const std::string& code, int32_t nSetcode) {
    CValue req = Req("AddZXG", group);
    req.Set("ZQCODE", CValue::Text(code));
    req.Set("ZQSETCODE", CValue::Integer(nSetcode));
    req.Set("DATE", CValue::Text("20260615"));
    return req;
}

class ZxgManagerTest : public HubQuoteTest {
protected:
    void SetUp() override {
        HubQuoteTest::SetUp();
        m_wall.nWall = kWall;
        tk::CNotificationCenter::Default().AddObserver(
            this, QimZXGManager::kChangeNotification, nullptr,
            [this](const tk::CNotification& n) { m_changes.push_back(n.data.DeepCopy()); });
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        if (IConfigServices::Hub() == m_hub.get()) IConfigServices::SetHub(nullptr);
        HubQuoteTest::TearDown();
    }

    // The bridge, the host table and the hub over quote_peer, which answers
    // the bid/ask fetch of 600000 (market 1) with the latest price 10.50.
    void StartWithPrice() {
        peer::SecurityData d;
        d.quote.key = {1, "600000"};
        d.quote.fClose = 10.0f;
        d.quote.fNow = 10.5f;
        StartHub("chan 4650 hex=" + HexOf(peer::CombinedQuoteAnswer(d)) + "\n");
        IConfigServices::SetHub(m_hub.get());
    }

    // The service object pages hand the helper (the shell's).
    IConfigServices* Sdk() { return m_services.get(); }
    std::string Folder() { return m_services->GetZxgPath(); }
    CValue Op(const CValue& req) { return m_services->OperateZXG(req); }
    std::string Show(const std::string& group) {
        return plistlibrun::ShowTextDict(Folder() + group + ".blkdict");
    }
    bool WaitChanges(size_t n) {
        return RunUntil([&] { return m_changes.size() >= n; });
    }

    std::vector<CValue> m_changes;  // the notifications' data
};

TEST_F(ZxgManagerTest, AddRecordsDateAndPriceOnceAndPostsOnce) {
    StartWithPrice();
    // A group made in the real store; its storage key is the store's.
    CValue create = Req("CreateGroup", "mine");
    ASSERT_TRUE(Op(create).AsBool());
    const CValue groups = Op(Req("GetAllGroup"));
    ASSERT_EQ(groups.Count(), 1u);
    const std::string key = groups.At(0).Get("GroupName").AsText();
    ASSERT_FALSE(key.empty());

    ASSERT_TRUE(QimZXGManager::AddZXG(Sdk(), "600000", 1, "浦发银行", key));
    ASSERT_TRUE(WaitChanges(1));
    const std::string today = WallDateOf(kWall);
    EXPECT_EQ(Show(key), "1600000=" + today + "|10.50\n");
    ASSERT_EQ(m_changes.size(), 1u);
    EXPECT_EQ(m_changes[0].Get("groupName").AsText(), key);
    const CValue& data = m_changes[0].Get("data");
    EXPECT_EQ(data.Get("MSGTYPE").AsText(), "AddZXG");
    EXPECT_EQ(data.Get("ZQCODE").AsText(), "600000");
    EXPECT_EQ(data.Get("ZQSETCODE").AsInteger(), 1);
    EXPECT_EQ(data.Get("DATE").AsText(), today);
    // The price came from one bid/ask fetch without levels.
    std::vector<peer::JournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 1u);
    ASSERT_EQ(journal[0].body.size(), 42u);
    EXPECT_EQ(journal[0].body[31], 0);

    EXPECT_TRUE(QimZXGManager::isInZXG(Sdk(), "600000", 1, key));
    EXPECT_FALSE(QimZXGManager::isInZXG(Sdk(), "600000", 0, key));
    EXPECT_EQ(QimZXGManager::getZXGGroupName(Sdk(), "600000", 1), std::vector<std::string>{key});

    // Already there: YES, nothing sent, written or posted.
    m_wall.nWall = kWall + kDay;
    EXPECT_TRUE(QimZXGManager::AddZXG(Sdk(), "600000", 1, "", key));
    RunFor(0.3);
    EXPECT_EQ(Journal().size(), 1u);
    EXPECT_EQ(m_changes.size(), 1u);
    EXPECT_EQ(Show(key), "1600000=" + today + "|10.50\n");

    // Removed and added again: the second add's date.
    QimZXGManager::deleteZXGFromGroup(Sdk(), {key}, "600000", 1);
    EXPECT_FALSE(QimZXGManager::isInZXG(Sdk(), "600000", 1, key));
    EXPECT_EQ(Show(key), "");
    EXPECT_TRUE(QimZXGManager::AddZXG(Sdk(), "600000", 1, "", key));
    ASSERT_TRUE(WaitChanges(2));
    EXPECT_EQ(Show(key), "1600000=" + WallDateOf(kWall + kDay) + "|10.50\n");

    // Emptying the group empties its side file too.
    QimZXGManager::deleteAllZXGFromGroup(Sdk(), {key});
    EXPECT_EQ(QimZXGManager::getZXGGroupName(Sdk(), "600000", 1), std::vector<std::string>{});
    EXPECT_EQ(Show(key), "");
}

TEST_F(ZxgManagerTest, DefaultGroupByEmptyNameAndTheSixNumbers) {
    StartHub();
    EXPECT_FALSE(QimZXGManager::AddZXG(Sdk(), "", 1, "", ""));
    // Without the hub the add is recorded at once, without a price.
    ASSERT_TRUE(QimZXGManager::AddZXG(Sdk(), "000001", 0, "", ""));
    EXPECT_EQ(m_changes.size(), 1u);
    EXPECT_EQ(Show("zxg"), "0000001=" + WallDateOf(kWall) + "|\n");
    struct Case {
        const char* pszGroup;
        bool bIn;
    };
    const Case cases[] = {{"", true},     {"zxg", true},   {"8001", true},  {"8003", true},
                          {"8006", true}, {"8000", false}, {"8007", false}, {"mine", false}};
    for (const Case& c : cases)
        EXPECT_EQ(QimZXGManager::isInZXG(Sdk(), "000001", 0, c.pszGroup), c.bIn) << c.pszGroup;
}

TEST_F(ZxgManagerTest, AnAddTheStoreRefusesAnswersNoAndRecordsNothing) {
    StartWithPrice();
    // A full default group: 700 entries.
    std::string list;
    for (int i = 0; i < 700; ++i)
        list += "1" + std::to_string(601000 + i) + "\r\n";
    ASSERT_TRUE(ScratchDir::Write(Folder() + "zxg.blk", list));
    Op(Req("ResetZxgData"));

    EXPECT_FALSE(QimZXGManager::AddZXG(Sdk(), "600000", 1, "浦发银行", "zxg"));
    RunFor(0.3);
    EXPECT_FALSE(Exists(Folder() + "zxg.blkdict"));
    EXPECT_TRUE(m_changes.empty());
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(QimZXGManager::isInZXG(Sdk(), "600000", 1, "zxg"));
}

TEST_F(ZxgManagerTest, GroupNamesNeverNameAFileOutsideTheFolder) {
    StartHub();
    const std::string outside = Folder() + "../x.blkdict";
    ASSERT_TRUE(ScratchDir::Write(outside, "kept"));
    struct Case {
        std::string group;
        std::string file;  // in the own-stock folder
    };
    const Case cases[] = {
        {"../x", "%2E%2E%2Fx.blkdict"},
        {"a/b", "a%2Fb.blkdict"},
        {"a\\b", "a%5Cb.blkdict"},
        {"..", "%2E%2E.blkdict"},
        {".", "%2E.blkdict"},
        {std::string("x\0y", 3), "x%00y.blkdict"},
        // Ordinary names as they stand, so existing side files are found.
        {"mine", "mine.blkdict"},
        {"a.b", "a.b.blkdict"},
        {"自选2", "自选2.blkdict"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(QimZXGManager::SideFileName(c.group), c.file);
        QimZXGManager::AddZxgDict("10.50", AddRequest(c.group, "600000", 1), Sdk());
        EXPECT_EQ(plistlibrun::ShowTextDict(Folder() + c.file), "1600000=20260615|10.50\n");
        // Removing and emptying reach the same file.
        QimZXGManager::deleteZXGFromGroup(Sdk(), {c.group}, "600000", 1);
        EXPECT_EQ(plistlibrun::ShowTextDict(Folder() + c.file), "");
        QimZXGManager::AddZxgDict("10.50", AddRequest(c.group, "600001", 1), Sdk());
        QimZXGManager::deleteAllZXGFromGroup(Sdk(), {c.group});
        EXPECT_EQ(plistlibrun::ShowTextDict(Folder() + c.file), "");
    }
    EXPECT_EQ(ScratchDir::Read(outside), "kept");
    EXPECT_FALSE(Exists(Folder() + "../x.blkdict.bad"));
}

TEST_F(ZxgManagerTest, DamagedSideFilesAreKeptAndUnreadableOnesLeftAlone) {
    StartHub();
    const std::string file = Folder() + "zxg.blkdict";
    std::string noise;
    for (int i = 0; i < 256; ++i)
        noise.push_back(static_cast<char>((i * 151 + 7) & 0xFF));
    struct Case {
        const char* pszName;
        std::string bytes;
    };
    const Case damaged[] = {
        {"random bytes", noise},
        {"empty", ""},
        {"a list, no dictionary", "<plist version=\"1.0\"><array/></plist>"},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(ScratchDir::Write(file + ".bad", "an older one"));
        ASSERT_TRUE(ScratchDir::Write(file, c.bytes));
        QimZXGManager::AddZxgDict("10.50", AddRequest("zxg", "600000", 1), Sdk());
        EXPECT_EQ(ScratchDir::Read(file + ".bad"), c.bytes);
        EXPECT_EQ(Show("zxg"), "1600000=20260615|10.50\n");
    }

    // A read that fails: the file stays as it is, no entry this time; the
    // store's add is announced all the same.
    ASSERT_EQ(std::remove(file.c_str()), 0);
    ASSERT_EQ(symlink("/proc/self/mem", file.c_str()), 0);
    m_changes.clear();
    QimZXGManager::AddZxgDict("10.50", AddRequest("zxg", "600000", 1), Sdk());
    QimZXGManager::deleteZXGFromGroup(Sdk(), {"zxg"}, "600000", 1);
    char target[64] = {};
    ASSERT_GT(readlink(file.c_str(), target, sizeof(target) - 1), 0);
    EXPECT_STREQ(target, "/proc/self/mem");
    EXPECT_EQ(m_changes.size(), 1u);
}

TEST_F(ZxgManagerTest, FirstRecordStaysAndAnEmptyOneIsFilled) {
    StartHub();
    ASSERT_TRUE(ScratchDir::Write(
        Folder() + "zxg.blkdict",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>1600000</key><string>20200101|9.00</string>"
        "<key>0000001</key><string></string></dict></plist>\n"));
    QimZXGManager::AddZxgDict("10.50", AddRequest("zxg", "600000", 1), Sdk());
    QimZXGManager::AddZxgDict("11.00", AddRequest("zxg", "000001", 0), Sdk());
    QimZXGManager::AddZxgDict("", AddRequest("zxg", "HSI", 31), Sdk());
    EXPECT_EQ(Show("zxg"), "0000001=20260615|11.00\n1600000=20200101|9.00\n31#HSI=20260615|\n");
    EXPECT_EQ(m_changes.size(), 3u);
    // An answer without data records the add without a price.
    QimObjectDict none;
    none["option"] = QimObject(CValue::Text(""));
    EXPECT_TRUE(QimZXGManager::OnHQMmpRecive(none, AddRequest("zxg", "600036", 1), Sdk()));
    EXPECT_NE(Show("zxg").find("1600036=20260615|\n"), std::string::npos);
}

TEST(ZxgManagerMarkets, MarketTestsAndSecurityKeys) {
    struct Case {
        int64_t nMarket;
        bool bHuShen, bQiHuo, bHk, bUs;
    };
    const Case cases[] = {
        {0, true, false, false, false},    {2, true, false, false, false},
        {58, true, false, false, false},   {3, false, false, false, false},
        {28, false, true, false, false},   {60, false, true, false, false},
        {31, false, false, true, false},   {71, false, false, true, false},
        {74, false, false, false, true},   {-1, false, false, false, false},
        {-74, false, false, false, false}, {(int64_t{1} << 32) + 1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMarket);
        EXPECT_EQ(QimZXGManager::isHuShenStock(c.nMarket), c.bHuShen);
        EXPECT_EQ(QimZXGManager::isQiHuoStock(c.nMarket), c.bQiHuo);
        EXPECT_EQ(QimZXGManager::isHKStock(c.nMarket), c.bHk);
        EXPECT_EQ(QimZXGManager::isUSStock(c.nMarket), c.bUs);
    }
    EXPECT_EQ(QimZXGManager::SecurityKey("600000", 1), "1600000");
    EXPECT_EQ(QimZXGManager::SecurityKey("830799", 2), "2830799");
    EXPECT_EQ(QimZXGManager::SecurityKey("HSI", 3), "3#HSI");
    EXPECT_EQ(QimZXGManager::SecurityKey("00700", 31), "31#00700");
    EXPECT_EQ(QimZXGManager::SecurityKey("X", -1), "-1#X");
}

}  // namespace
