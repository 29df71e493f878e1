// The bridge's cloud calls on the real "CloudSvc" of the bridge's core,
// logged in to usersvc_peer: the sync type attaching and detaching the
// service, an indicator saved and deleted through the bridge reaching the
// peer's cloud store, the last synchronisation time, the user id of the
// requests, and the whole uploads and downloads the interface starts.
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/LocalCfg.h"
#include "tests/SessionManager/bridge/UserServiceFixture.h"
#include "tests/peers/common/InetFrame.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

constexpr int64_t kServerTime = 1700000000;

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

class BridgeCloudTest : public BridgeUserServiceTest {
protected:
    void SetUp() override {
        BridgeUserServiceTest::SetUp();
        m_clock.nWall = static_cast<int64_t>(time(nullptr));
    }
    void LogIn() {
        ASSERT_EQ(m_users.Command("servertime " + std::to_string(kServerTime)), "ok");
        auto rec = std::make_shared<Recorder>();
        CValue dict = CValue::Dictionary();
        ASSERT_EQ(m_bridge->TPSerLoginWithDict(dict, RecordTo(rec), "60"), 6);
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        m_bridge->TPSerLoginSuccess("u1", "u1", "8", 16);
    }
    qim::mobile::CCloudSvc* Cloud() {
        return dynamic_cast<qim::mobile::CCloudSvc*>(
            SessionMgr::Instance().AppCore().CreateService(nullptr, "CloudSvc"));
    }
    std::string State(const char* pszItem, const char* pszKey) {
        char sz[256] = "";
        const std::string section = std::string("PriChange/Status/") + pszItem;
        return Cloud()->StateCfg()->GetString(section.c_str(), pszKey, sz, sizeof(sz), -1, FALSE);
    }
    // The ids of the user's items in the store.
    std::vector<std::string> StoreIds(const std::string& user) {
        std::vector<std::string> ids = Words(m_users.Command("cloudlist " + user));
        if (!ids.empty()) ids.erase(ids.begin());
        return ids;
    }
    // u1's item of the title in the store: its id ("" when none) and its
    // data as the client keeps it.
    std::pair<std::string, std::string> Stored(const std::string& title) {
        for (const std::string& id : StoreIds("u1")) {
            const std::vector<std::string> w = Words(m_users.Command("cloudget u1 " + id));
            if (w.size() < 5 || w[4] != peer::ToHex(title)) continue;
            const std::vector<std::string> plain = Words(m_users.Command("cloudplain u1 " + id));
            return {id, plain.size() == 2 && plain[0] == "ok" && plain[1] != "-"
                            ? peer::FromHex(plain[1])
                            : std::string()};
        }
        return {};
    }
    void LocalFile(const std::string& name, const std::string& data) {
        ASSERT_TRUE(ScratchDir::Write(Cloud()->UserFolder() + name, data));
        qim::mobile::CSelfStockDS::InvalidateCaches();
    }
    std::string LocalText(const std::string& name) {
        return ScratchDir::Read(Cloud()->UserFolder() + name);
    }
    bool Idle() {
        return RunUntil([&] { return Cloud()->QueuedTasks() == 0; });
    }

    WallClock m_clock;
    ClockGuard m_guard{&m_clock};
};

// An indicator as the interface saves it (UTF-8; its help text becomes the
// item's explanation in GBK).
const char kIndicator[] =
    "{\"acCode\":\"MA\",\"nSet\":1,\"lpszHelp\":\"\xe5\x9d\x87\xe7\xba\xbf\",\"nType\":2,"
    "\"nDrawMode\":1,\"Formula\":\"X:=C;\"}";

TEST_F(BridgeCloudTest, SyncTypeAttachesTheServiceAndSwitchesAutomaticSync) {
    LogIn();
    qim::mobile::CCloudSvc* pCloud = Cloud();
    ASSERT_NE(pCloud, nullptr);
    struct Row {
        int nType;
        bool bAnonymous, bTimer;
        int nAuto;  // -1: not looked at
    };
    const Row kRows[] = {
        {2, false, true, 1},                         // automatic: attached, timer running
        {1, false, false, 0},                        // manual: attached, timer stopped
        {2, false, true, 1},  {3, true, false, -1},  // detached: anonymous, timer stopped
        {1, false, false, 0},                        // attached again
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.nType);
        m_bridge->SetCloudSyncType(row.nType);
        EXPECT_EQ(pCloud->AnonyClient(), row.bAnonymous);
        EXPECT_EQ(pCloud->TimerID() != 0, row.bTimer);
        if (row.nAuto >= 0) {
            int nAuto = -1;
            pCloud->GetOpt("AutoSyncPriData", &nAuto);
            EXPECT_EQ(nAuto, row.nAuto);
        }
        // A detached service takes no task from the bridge; an attached one
        // uploads it.
        m_bridge->AddCloudUserGS(kIndicator);
        if (row.bAnonymous) {
            EXPECT_EQ(State("MA_1_0", "file"), "");
        } else {
            EXPECT_TRUE(RunUntil([&] { return !State("MA_1_0", "DataID").empty(); }));
        }
        pCloud->RemoveItemState("MA_1_0");
    }
}

TEST_F(BridgeCloudTest, IndicatorSavedAndDeletedThroughTheBridgeReachTheStore) {
    LogIn();
    m_bridge->SetCloudSyncType(1);
    m_bridge->AddCloudUserGS(kIndicator);
    ASSERT_TRUE(RunUntil([&] { return !State("MA_1_0", "DataID").empty(); }));
    const std::vector<std::string> ids = StoreIds("u1");
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], State("MA_1_0", "DataID"));
    const std::vector<std::string> item = Words(m_users.Command("cloudget u1 " + ids[0]));
    ASSERT_EQ(item.size(), 6u);
    EXPECT_EQ(item[1], "0");                  // an indicator
    EXPECT_EQ(item[4], peer::ToHex("MA_1"));  // "acCode" and "nSet"
    const std::string content = peer::FromHex(item[5]);
    EXPECT_NE(content.find("X:=C;"), std::string::npos) << content;
    // The indicator's own file in the temporary folder.
    EXPECT_NE(ScratchDir::Read(Cloud()->TmpFolder() + "ZBSJXXXXXXMA_1.blk").find("X:=C;"),
              std::string::npos);
    // 均线 in GBK, as the request's explanation.
    std::string request;
    for (const peer::JournalEntry& e : m_users.Journal())
        if (e.body.find("SHARE:clouddata") != std::string::npos) request = e.body;
    EXPECT_NE(request.find("|\xbe\xf9\xcf\xdf|"), std::string::npos) << request;

    // The last synchronisation: the server's time of the upload, local.
    const std::string last = m_bridge->GetCloudLastSyncTime();
    EXPECT_LE(last.size(), 31u);
    const time_t t = kServerTime;
    struct tm tmLocal {};
    localtime_r(&t, &tmLocal);
    char szHour[32];
    std::strftime(szHour, sizeof(szHour), "%Y-%m-%d %H", &tmLocal);
    EXPECT_EQ(last.substr(0, 13), szHour) << last;

    // Deleted through the bridge once the own upload's echo rule has
    // passed: gone from the store and from the state.
    m_clock.nWall += 4;
    m_bridge->DelCloudUserGS("MA_1");
    ASSERT_TRUE(RunUntil([&] { return StoreIds("u1").empty(); }));
    ASSERT_TRUE(RunUntil([&] { return State("MA_1_0", "DataID").empty(); }));
}

TEST_F(BridgeCloudTest, SyncUserIdNamesTheUserOfTheRequests) {
    // Before the user-service login the id is not taken.
    m_bridge->SetCloudSyncUserID("u7");
    LogIn();
    m_bridge->SetCloudSyncType(1);
    m_bridge->AddCloudUserGS(kIndicator);
    ASSERT_TRUE(RunUntil([&] { return !State("MA_1_0", "DataID").empty(); }));
    EXPECT_EQ(StoreIds("u1").size(), 1u);
    EXPECT_TRUE(StoreIds("u7").empty());
    // After it, the requests name that user.
    m_bridge->SetCloudSyncUserID("u7");
    m_clock.nWall += 4;
    m_bridge->AddCloudUserGS(
        "{\"acCode\":\"KD\",\"nSet\":2,\"lpszHelp\":\"k\",\"nType\":2,\"nDrawMode\":1}");
    ASSERT_TRUE(RunUntil([&] { return !State("KD_2_0", "DataID").empty(); }));
    EXPECT_EQ(StoreIds("u7").size(), 1u);
    EXPECT_EQ(StoreIds("u1").size(), 1u);
}

// A group index record of the name and code.
std::string GroupRecord(const std::string& name, const std::string& code) {
    std::string record(qim::mobile::kGroupRecordSize, '\0');
    record.replace(0, name.size(), name);
    record.replace(qim::mobile::kGroupNameSize, code.size(), code);
    return record;
}

TEST_F(BridgeCloudTest, UpAllPutsTheGroupIndexAndEveryBlockInTheStore) {
    LogIn();
    m_bridge->SetCloudSyncType(1);
    const std::string groups = GroupRecord("One", "G1") + GroupRecord("Two", "G2");
    LocalFile("blocknew.cfg", groups);
    LocalFile("G1.blk", "0600000\r\n1000001\r\n");
    LocalFile("G2.blk", "1600036\r\n");
    m_bridge->UpDownAllCloud(true, 1);
    ASSERT_TRUE(RunUntil([&] { return !Stored("G2").first.empty(); }));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stored("blocknew.cfg").second, groups);
    EXPECT_EQ(Stored("G1").second, "0600000\r\n1000001\r\n");
    EXPECT_EQ(Stored("G2").second, "1600036\r\n");
    EXPECT_EQ(State("G1_3", "DataID"), Stored("G1").first);
    EXPECT_EQ(State("G1_3", "Sync"), "1");
}

TEST_F(BridgeCloudTest, DownloadsTakeTheirDataTypesAndMergeBothWays) {
    LogIn();
    m_bridge->SetCloudSyncType(1);
    // An indicator this client saved, then forgot: only a download of
    // indicators brings its state back.
    m_bridge->AddCloudUserGS(kIndicator);
    ASSERT_TRUE(RunUntil([&] { return !State("MA_1_0", "DataID").empty(); }));
    const std::string indicatorId = State("MA_1_0", "DataID");
    Cloud()->RemoveItemState("MA_1_0");
    // Another device's list of the group, newer than anything here.
    LocalFile("blocknew.cfg", GroupRecord("One", "G1"));
    LocalFile("G1.blk", "0000001\r\n");
    const std::string content = "{\"Data\":\"1600000\\r\\n0000002\\r\\n\",\"FileName\":\"G1.blk\"}";
    ASSERT_EQ(m_users.Command("cloudput u1 c-g1 3 1 v2 " + peer::ToHex("G1") + " " +
                              peer::ToHex(content) + " - " + std::to_string(time(nullptr) + 60)),
              "ok");

    // Own stocks and blocks, merged: both sides' lines here, and, uploaded
    // once after the merge, in the store; the indicator is not touched.
    m_bridge->DownCloudZXG(true);
    const std::string merged = "0000001\r\n1600000\r\n0000002\r\n";
    EXPECT_TRUE(RunUntil([&] { return LocalText("G1.blk") == merged; })) << LocalText("G1.blk");
    EXPECT_TRUE(RunUntil([&] { return Stored("G1").second == merged; })) << Stored("G1").second;
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stored("G1").first, "c-g1");
    EXPECT_EQ(State("MA_1_0", "DataID"), "");

    // Indicators only: the indicator's state is back, the lists stay.
    m_bridge->UpDownAllCloudMerge(false, 0, false);
    EXPECT_TRUE(RunUntil([&] { return State("MA_1_0", "DataID") == indicatorId; }));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(LocalText("G1.blk"), merged);
    EXPECT_EQ(Stored("G1").second, merged);
}

}  // namespace
