// The bridge's calls for user data and upgrades on the bridge's own core:
// the client version text, the cloud choice, the cloud calls without a
// cloud service, own-stock synchronisations against usersvc_peer, upgrade
// checks against quote_peer's upgrade functions and http_peer's ranges
// with their notices reaching the update receiver, and protected files read
// a second time when they pass the first buffer.
#include <sys/stat.h>

#include <cstring>
#include <sstream>

#include "SessionManager/DataService_FW.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/bridge/BridgeText.h"
#include "base/clib/Md5.h"
#include "net/engine/base/PacketKey.h"
#include "tests/SessionManager/bridge/UserServiceFixture.h"
#include "tests/net/support/HttpPeer.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/support/BlowfishOracle.h"
#include "tests/support/ZipMaker.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

class NotifyRecorder : public qim::bridge::IBridgeNotify {
public:
    bool RespondsTo(std::string_view selector) const override {
        return selector == "OnStart:Param:" || selector == "OnProcess:Param:" ||
               selector == "OnUpdateDone:Param:" || selector == "OnSelfStockDone:Param:";
    }
    void OnStart(CValue& answer, const CValue&) override { Add("start", answer); }
    void OnProcess(CValue& answer, const CValue&) override { Add("progress", answer); }
    void OnUpdateDone(CValue& answer, const CValue&) override { Add("done", answer); }
    void OnSelfStockDone(CValue& answer, const CValue&) override { Add("selfstock", answer); }
    int Count(const std::string& kind) const {
        int n = 0;
        for (const auto& [k, v] : calls)
            n += k == kind ? 1 : 0;
        return n;
    }
    std::vector<std::pair<std::string, CValue>> calls;

private:
    void Add(const char* pszKind, const CValue& answer) {
        calls.emplace_back(pszKind, answer.DeepCopy());
    }
};

std::string Describe(const NotifyRecorder& r) {
    std::string out;
    for (const auto& [kind, value] : r.calls)
        out += kind + ":" + qim::bridge::ValueToJsonText(value) + "\n";
    return out;
}

// The recorder as the receiver slot of whichever protocol the call takes.
struct RecorderSlot {
    std::shared_ptr<NotifyRecorder> p;
    template <class Protocol>
    operator qim::bridge::TNotifyParam<Protocol>() const {
        return {p, CValue()};
    }
};
RecorderSlot To(const std::shared_ptr<NotifyRecorder>& p) {
    return {p};
}

TEST(BridgeUserDataTexts, ClientVersionTakesTheFirstTwoParts) {
    const std::pair<const char*, const char*> cases[] = {
        {"5.3.7", "5.03"}, {"5.3", "5.03"},  {"10.12.1", "10.12"}, {"7.5b.2", "7.05"},
        {"5", "0.00"},     {"", "0.00"},     {"a.b", "0.00"},      {"1.100", "1.100"},
        {" 2.04", "2.04"}, {"3..4", "3.00"}, {".5", "0.05"},
    };
    for (const auto& [pszVersion, pszText] : cases)
        EXPECT_EQ(SessionMgrBridge::ClientVersionText(pszVersion), pszText) << pszVersion;
    // The program's own version has at least two parts.
    EXPECT_NE(SessionMgrBridge::ClientVersionText(), "0.00");
}

TEST(BridgeUserDataTexts, CloudChoiceTable) {
    struct Case {
        bool bUp;
        int64_t nType;
        int nFlag;
        bool bWantUp;
        int nOwnStocks;
        int nForce;
        const char* pszTypes;
    };
    const Case cases[] = {
        {true, 0, 0, true, 1, 1, ""},       {true, 1, 0, true, 1, 1, ""},
        {true, 9, 1, true, 1, 1, ""},       {false, 0, 0, false, 0, 1, "0,"},
        {false, 0, 1, false, 0, 1, "0,"},   {false, 1, 0, false, 1, 0, "2,3,"},
        {false, 1, 1, false, 1, 1, "2,3,"}, {false, 2, 0, false, 1, 0, ""},
        {false, -1, 3, false, 1, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bUp) + " " + std::to_string(c.nType) + " " +
                     std::to_string(c.nFlag));
        const SessionMgrBridge::CloudChoice choice =
            SessionMgrBridge::ChooseCloudOption(c.bUp, c.nType, c.nFlag);
        EXPECT_EQ(choice.bUp, c.bWantUp);
        EXPECT_EQ(choice.nOwnStocks, c.nOwnStocks);
        EXPECT_EQ(choice.nForce, c.nForce);
        EXPECT_EQ(choice.strTypes, c.pszTypes);
    }
}

TEST(BridgeUserDataTexts, DeleteTaskKeepsTheTitleInItsString) {
    EXPECT_EQ(SessionMgrBridge::DeleteTaskText("AB"), R"({"Title":"AB","DataType":"0"})");
    EXPECT_EQ(SessionMgrBridge::DeleteTaskText("a\"b\\c"), R"({"Title":"a\"b\\c","DataType":"0"})");
    // GBK on the way out.
    EXPECT_EQ(SessionMgrBridge::DeleteTaskText("\xe6\x8c\x87\xe6\xa0\x87"),
              "{\"Title\":\"\xd6\xb8\xb1\xea\",\"DataType\":\"0\"}");
}

// Without the user-service client (or without a cloud service at all) the
// cloud calls change nothing and nothing breaks.
TEST_F(BridgeTest, CloudCallsWithoutTheUserServiceClientDoNothing) {
    Start("cluster 1\n");
    const bool bCloud =
        SessionMgr::Instance().AppCore().CreateService(nullptr, "CloudSvc") != nullptr;
    m_bridge->AddCloudUserGS("{\"acCode\":\"MA\"}");
    m_bridge->DelCloudUserGS("AB");
    m_bridge->UpDownAllCloud(true, 1);
    m_bridge->UpDownAllCloudMerge(false, 1, true);
    m_bridge->UpDownAllCloudFlag(false, 0, 1);
    m_bridge->DownCloudZXG(false);
    m_bridge->SetCloudSyncUserID("u1");
    m_bridge->SetCloudSyncType(3);
    m_bridge->InvalidZXGCacheData();
    if (!bCloud) {
        EXPECT_EQ(m_bridge->GetCloudLastSyncTime(), "");
    }
    EXPECT_FALSE(SessionMgr::Instance().HasSession(6));
}

class BridgeSelfStockSyncTest : public BridgeUserServiceTest {
protected:
    void LogIn() {
        auto rec = std::make_shared<Recorder>();
        CValue dict = CValue::Dictionary();
        ASSERT_EQ(m_bridge->TPSerLoginWithDict(dict, RecordTo(rec), "60"), 6);
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        m_bridge->TPSerLoginSuccess("u1", "u1", "8", 16);
    }
    qim::mobile::CSelfStockDS* Service() {
        return dynamic_cast<qim::mobile::CSelfStockDS*>(
            SessionMgr::Instance().AppCore().CreateService(nullptr, "SelfStockDS"));
    }
    std::string ServerList() {
        std::istringstream in(m_users.Command("get u1 zxg"));
        std::string ok, version, zip, hex;
        in >> ok >> version >> zip >> hex;
        return ok == "ok" && hex != "-" ? peer::FromHex(hex) : std::string();
    }
};

TEST_F(BridgeSelfStockSyncTest, ForcedUploadAndMergeReachTheServiceAndReportTheirEnd) {
    auto notify = std::make_shared<NotifyRecorder>();
    // No session of the type yet: nothing starts.
    EXPECT_FALSE(m_bridge->SelfStockDS(To(notify), 6, true, true, "u1"));
    EXPECT_FALSE(m_bridge->StockDSMerge(To(notify), 6, "u1"));
    LogIn();
    qim::mobile::CSelfStockDS* pService = Service();
    ASSERT_NE(pService, nullptr);

    // Forced up: the local list replaces the server's.
    ASSERT_EQ(m_users.Command("put u1 zxg v3 0 " + peer::ToHex("1600000\r\n")), "ok");
    ASSERT_TRUE(m_bridge->SelfStockDS(To(notify), 6, true, true, "u1"));
    const std::string user = pService->UserFolder();
    ASSERT_FALSE(user.empty());
    ASSERT_TRUE(ScratchDir::Write(user + "zxg.blk", "0000001\r\n"));
    pService->SetOpt("ResetZxgData");
    ASSERT_TRUE(RunUntil([&] { return notify->Count("selfstock") == 1; }));
    // The run started before the file was written may have sent the old
    // list; a second forced run sends this one.
    ASSERT_TRUE(m_bridge->SelfStockDS(To(notify), 6, true, true, "u1"));
    ASSERT_TRUE(RunUntil([&] { return notify->Count("selfstock") == 2; }));
    EXPECT_EQ(ServerList(), "0000001\r\n");

    // A merge: the server's line joins the local one.
    ASSERT_EQ(m_users.Command("put u1 zxg v9 0 " + peer::ToHex("1600000\r\n")), "ok");
    ASSERT_TRUE(m_bridge->StockDSMerge(To(notify), 6, "u1"));
    ASSERT_TRUE(RunUntil([&] { return notify->Count("selfstock") == 3; }));
    const std::string merged = ScratchDir::Read(user + "zxg.blk");
    EXPECT_NE(merged.find("0000001"), std::string::npos) << merged;
    EXPECT_NE(merged.find("1600000"), std::string::npos) << merged;
}

class PushRecorder : public qim::bridge::IBridgeNotify {
public:
    bool RespondsTo(std::string_view selector) const override {
        return selector == "OnPushNotify:Param:";
    }
    void OnPushNotify(CValue& push, const CValue&) override { pushes.push_back(push.DeepCopy()); }
    std::vector<CValue> pushes;
};

// The peer's cloud pushes, as the engine reads them on the user-service
// session: type 105 with the body whole.
TEST_F(BridgeSelfStockSyncTest, CloudPushesOfThePeerReachTheUserServiceSession) {
    auto receiver = std::make_shared<PushRecorder>();
    m_bridge->SetTPSerNotify({receiver, CValue()});
    LogIn();
    // The own-stock run names the user to the peer.
    auto notify = std::make_shared<NotifyRecorder>();
    ASSERT_TRUE(m_bridge->SelfStockDS(To(notify), 6, false, false, "u1"));
    ASSERT_TRUE(RunUntil([&] { return notify->Count("selfstock") == 1; }));
    const std::string body =
        R"({"type":4,"content":{"DataType":3,"Title":"AB","GroupName":"AB","DataID":"c1",)"
        R"("Version":"v2","DeleteFlag":0}})";
    ASSERT_EQ(m_users.Command("cloudpush u1 " + peer::ToHex(body)), "ok 1");
    ASSERT_TRUE(RunUntil([&] { return !receiver->pushes.empty(); }));
    EXPECT_EQ(receiver->pushes[0].Get("PUSH_TYPE").AsInteger(), 105);
    EXPECT_EQ(receiver->pushes[0].Get("PUSH_DATA").AsText(), body);
}

class BridgeUpgradeTest : public BridgeTest {
protected:
    std::string Md5Of(const std::string& data) {
        char szMD5[33];
        clibMD5HexOfBuffer(data.data(), static_cast<int>(data.size()), szMD5);
        return szMD5;
    }
};

TEST_F(BridgeUpgradeTest, CheckRunsAgainstTheUpgradePeerAndNotifiesTheReceiver) {
    ScratchDir served;
    ASSERT_TRUE(
        zipmaker::Make(served.Path() + "web.zip",
                       {{"index.html", "<p>", 6}, {"big.bin", zipmaker::Bytes(90000, 2), 6}}));
    ASSERT_TRUE(zipmaker::Make(served.Path() + "h.zip", {{"h.bin", zipmaker::Bytes(70000, 3), 0}}));
    HttpPeer http;
    ASSERT_TRUE(http.Start({"files=" + served.Path()}));
    const std::string url = "http://127.0.0.1:" + std::to_string(http.Port(0)) + "/files/h.zip";
    const std::string rows = "PKGType=1|PKGName=web|PKGFileName=web.zip|PKGMD5=" +
                             Md5Of(ScratchDir::Read(served.Path() + "web.zip")) +
                             "|UnZipPath=web|PKGSize=0|UpType=1|VersionST=1|URLType=0|UNZip=1\n"
                             "PKGType=1|PKGName=h|PKGFileName=" +
                             url + "|PKGMD5=" + Md5Of(ScratchDir::Read(served.Path() + "h.zip")) +
                             "|UnZipPath=h|PKGSize=0|UpType=1|VersionST=1|URLType=2|UNZip=1\n";
    ASSERT_TRUE(ScratchDir::Write(served.Path() + "rows.txt", rows));
    StartPeer("cluster 1\ncall VersionAdm2:QueryUpgradeInfo rows=" + served.Path() +
              "rows.txt\nfunc 9911 files=" + served.Path() + "\n");
    WriteConfig("[Frame]\n", "{\"Public\":{\"UpgradeAllowUnverified\":1}}");
    ASSERT_TRUE(m_bridge->Init("7.05"));

    auto notify = std::make_shared<NotifyRecorder>();
    EXPECT_FALSE(m_bridge->Update(To(notify), 0));  // no quote session yet
    auto rec = std::make_shared<Recorder>();
    ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(rec)));
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(0);
    ASSERT_TRUE(RunUntil([&] { return pSession->IsLoginOK(); }));
    EXPECT_FALSE(m_bridge->Update(To(notify), 0, ""));  // no module name

    ASSERT_TRUE(m_bridge->Update(To(notify), 0));
    // Both packages arrive (one in 9911 blocks, one in HTTP ranges), and
    // the run ends with one notice for the whole list.
    ASSERT_TRUE(RunUntil([&] { return notify->Count("done") == 1; })) << Describe(*notify);
    EXPECT_NE(notify->calls.back().second.Get("KEY_DATA").AsText().find("\"AllDone\":1"),
              std::string::npos)
        << Describe(*notify);
    EXPECT_GE(notify->Count("progress"), 2);
    EXPECT_EQ(notify->Count("start"), 1);
    EXPECT_EQ(notify->calls.front().first, "start");
    EXPECT_EQ(notify->calls.front().second.Get("KEY_SESSIONID").AsInteger(), 0);
    EXPECT_EQ(ScratchDir::Read(Home() + "web/big.bin"), zipmaker::Bytes(90000, 2));
    EXPECT_EQ(ScratchDir::Read(Home() + "h/h.bin"), zipmaker::Bytes(70000, 3));
    // The query named the whole application and this program's version.
    bool bAsked = false;
    for (const peer::JournalRow& row : m_peer.Rows()) {
        if (row.Get("ClientVer") == SessionMgrBridge::ClientVersionText()) bAsked = true;
    }
    EXPECT_TRUE(bAsked);

    // One module: fetched by its name over 9911, its notices to the newest
    // receiver only.
    ASSERT_TRUE(zipmaker::Make(served.Path() + "mod.zip", {{"m.bin", "module", 0}}));
    auto second = std::make_shared<NotifyRecorder>();
    const size_t nFirst = notify->calls.size();
    ASSERT_TRUE(m_bridge->Update(To(second), 0, "mod.zip"));
    ASSERT_TRUE(RunUntil([&] { return second->Count("done") == 1; })) << Describe(*second);
    EXPECT_GE(second->Count("progress"), 1);
    EXPECT_EQ(notify->calls.size(), nFirst);
    bool bFetched = false;
    for (const peer::JournalEntry& e : m_peer.Journal()) {
        if (e.Command() == 9911 && e.body.size() > 16 &&
            std::string(e.body.data() + 16, strnlen(e.body.data() + 16, 32)) == "mod.zip")
            bFetched = true;
    }
    EXPECT_TRUE(bFetched);
}

class BridgeProtectedFileTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        mkdir((Home() + "web").c_str(), 0700);
        StartPeer("cluster 1\n");
        WriteConfig("[Frame]\n", "{\"Public\":{\"FileSecurityList\":\"web/\"}}");
        ASSERT_TRUE(ScratchDir::Write(Home() + "web/manifest.json",
                                      "{\"Public\":{\"DecryptRule\":\"*.js\"}}"));
    }
    static std::string Encipher(std::string text) {
        char szKey[260];
        const int n = qim::mobile::CfgGetDaxKeyText(szKey, sizeof(szKey));
        bforacle::Cipher cipher = bforacle::Cipher::Keyed(szKey, static_cast<size_t>(n));
        cipher.Encrypt(reinterpret_cast<uint8_t*>(text.data()), text.size() / 8 * 8);
        return text;
    }
};

TEST_F(BridgeProtectedFileTest, LargeFilesAreReadASecondTimeWhole) {
    std::string big;
    for (int i = 0; big.size() < 150000; ++i)
        big += "line " + std::to_string(i) + " \xe6\x8c\x87\xe6\xa0\x87\n";
    const std::string edge(102400, 'e');
    ASSERT_TRUE(ScratchDir::Write(Home() + "web/big.js", Encipher(big)));
    ASSERT_TRUE(ScratchDir::Write(Home() + "web/edge.js", Encipher(edge)));
    ASSERT_TRUE(ScratchDir::Write(Home() + "web/small.html", "<p>small</p>"));
    ASSERT_TRUE(ScratchDir::Write(Home() + "web/bad.html", std::string("\xff\xfe text", 7)));
    ASSERT_TRUE(ScratchDir::Write(Home() + "web/zero.html", std::string("ab\0cd", 5)));
    ASSERT_TRUE(ScratchDir::Write(Home() + "web/empty.html", ""));
    ASSERT_TRUE(m_bridge->Init("7.05"));
    struct Case {
        const char* pszName;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"web/big.js", big},
        {"web/edge.js", edge},
        {"web/small.html", std::string("<p>small</p>")},
        {"web/zero.html", std::string("ab")},
        {"web/bad.html", std::nullopt},
        {"web/empty.html", std::nullopt},
        {"web/none.html", std::nullopt},
        {"../outside.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::optional<std::string> got = m_bridge->GetFileFromDataService(Home() + c.pszName);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->size(), c.want->size());
            EXPECT_TRUE(*got == *c.want);
        }
    }
}

}  // namespace
