// OperateZXG on the bridge's own core: the service's real files, the
// interface's limits, the notifications and the membership cache.
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/DataService_FW.h"
#include "SessionManager/bridge/BridgeText.h"
#include "platform/NotificationPost.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

class PostRecorder : public platform::INotificationPoster {
public:
    void PostNotification(const std::string& strName, const CValue&) override {
        names.push_back(strName);
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(names);
        return out;
    }
    std::vector<std::string> names;
};

CValue Req(const char* pszType, std::initializer_list<std::pair<const char*, CValue>> items = {}) {
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text(pszType));
    for (const auto& [key, value] : items)
        req.Set(key, value);
    return req;
}

CValue Pair(int nMarket, const std::string& code) {
    CValue p = CValue::Array();
    p.Append(CValue::Text(std::to_string(nMarket)));
    p.Append(CValue::Text(code));
    return p;
}

std::string Entries(int n) {
    std::string list;
    for (int i = 0; i < n; ++i)
        list += "1" + std::to_string(600000 + i) + "\r\n";
    return list;
}

}  // namespace

class BridgeSelfStockTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        m_pOldPoster = platform::SetNotificationPoster(&m_posts);
        Start("cluster 1\n");
        m_pService = dynamic_cast<qim::mobile::CSelfStockDS*>(
            SessionMgr::Instance().AppCore().CreateService(nullptr, "SelfStockDS"));
        ASSERT_NE(m_pService, nullptr);
        m_user = m_pService->UserFolder();
        ASSERT_FALSE(m_user.empty());
    }
    void TearDown() override {
        platform::SetNotificationPoster(m_pOldPoster);
        BridgeTest::TearDown();
    }
    void WriteList(const std::string& name, const std::string& text) {
        ASSERT_TRUE(ScratchDir::Write(m_user + name, text));
        m_pService->SetOpt("ResetZxgData");
    }

    PostRecorder m_posts;
    platform::INotificationPoster* m_pOldPoster = nullptr;
    qim::mobile::CSelfStockDS* m_pService = nullptr;
    std::string m_user;
};

TEST_F(BridgeSelfStockTest, AddsStopAtSevenHundredEntriesWithThePopUp) {
    WriteList("zxg.blk", Entries(699));
    const CValue group = CValue::Text("zxg");
    CValue add = Req("AddZXG", {{"GroupName", group},
                                {"ZQCODE", CValue::Text("000001")},
                                {"ZQSETCODE", CValue::Integer(0)}});
    EXPECT_TRUE(m_bridge->OperateZXG(add).AsBool());
    EXPECT_EQ(m_posts.Take(), std::vector<std::string>{"MSG_ZXG_ADD"});
    add.Set("ZQCODE", CValue::Text("000002"));
    const CValue refused = m_bridge->OperateZXG(add);
    EXPECT_FALSE(refused.IsNull());
    EXPECT_FALSE(refused.AsBool());
    EXPECT_EQ(m_posts.Take(), std::vector<std::string>{"MSG_POPUP_INFO"});

    WriteList("zxg.blk", Entries(698));
    CValue two = CValue::Array();
    two.Append(Pair(0, "000001"));
    two.Append(Pair(47, "HSI"));
    EXPECT_TRUE(
        m_bridge->OperateZXG(Req("AddZXGArr", {{"GroupName", group}, {"SECUARR", two}})).AsBool());
    WriteList("zxg.blk", Entries(698));
    two.Append(Pair(1, "600999"));
    EXPECT_FALSE(
        m_bridge->OperateZXG(Req("AddZXGArr", {{"GroupName", group}, {"SECUARR", two}})).AsBool());
    EXPECT_EQ(m_posts.Take(), (std::vector<std::string>{"MSG_ZXG_ADD", "MSG_POPUP_INFO"}));
    // No code: nil, nothing sent.
    EXPECT_TRUE(m_bridge->OperateZXG(Req("AddZXG", {{"GroupName", group}})).IsNull());
}

TEST_F(BridgeSelfStockTest, AnAddTheServiceRefusesIsNotReported) {
    const CValue refused = m_bridge->OperateZXG(Req("AddZXG", {{"GroupName", CValue::Text("../x")},
                                                               {"ZQCODE", CValue::Text("1")},
                                                               {"ZQSETCODE", CValue::Integer(1)}}));
    EXPECT_FALSE(refused.AsBool());
    EXPECT_TRUE(m_posts.Take().empty());
}

TEST_F(BridgeSelfStockTest, MembershipComesFromACacheThatEditsEmpty) {
    const CValue group = CValue::Text("zxg");
    const CValue exist = Req("ExistZXG", {{"GroupName", group},
                                          {"ZQCODE", CValue::Text("600000")},
                                          {"ZQSETCODE", CValue::Text("1")}});
    EXPECT_TRUE(m_bridge->OperateZXG(exist).IsNull());
    EXPECT_TRUE(m_bridge->ZXGCache().Find("zxg") != nullptr);  // cached empty
    m_bridge->OperateZXG(Req("AddZXG", {{"GroupName", group},
                                        {"ZQCODE", CValue::Text("600000")},
                                        {"ZQSETCODE", CValue::Integer(1)},
                                        {"NOMESSAGE", CValue::Bool(true)}}));
    EXPECT_TRUE(m_posts.Take().empty());
    EXPECT_TRUE(m_bridge->ZXGCache().Find("zxg") == nullptr);
    EXPECT_TRUE(m_bridge->OperateZXG(exist).AsBool());
    // Nested reads: the cached group answers without the file.
    std::remove((m_user + "zxg.blk").c_str());
    EXPECT_TRUE(m_bridge->OperateZXG(exist).AsBool());
    m_bridge->OperateZXG(Req("DelZXG", {{"GroupName", group},
                                        {"ZQCODE", CValue::Text("600000")},
                                        {"ZQSETCODE", CValue::Integer(1)}}));
    EXPECT_EQ(m_posts.Take(), std::vector<std::string>{"MSG_ZXG_DEL"});
    EXPECT_TRUE(m_bridge->OperateZXG(exist).IsNull());
    EXPECT_TRUE(m_bridge->OperateZXG(Req("ExistZXG")).IsNull());
}

TEST_F(BridgeSelfStockTest, GroupListsReadFreshAndLeaveOutTheTradingList) {
    EXPECT_TRUE(
        m_bridge->OperateZXG(Req("CreateGroup", {{"GroupName", CValue::Text("abc")}})).AsBool());
    EXPECT_TRUE(
        m_bridge->OperateZXG(Req("CreateGroup", {{"GroupName", CValue::Text("def")}})).AsBool());
    EXPECT_FALSE(
        m_bridge
            ->OperateZXG(Req("CreateGroup", {{"GroupName", CValue::Text(std::string(49, 'x'))}}))
            .AsBool());
    EXPECT_FALSE(m_bridge->OperateZXG(Req("CreateGroup")).AsBool());
    CValue groups = m_bridge->OperateZXG(Req("GetAllGroup"));
    ASSERT_TRUE(groups.IsArray());
    EXPECT_EQ(groups.Count(), 2u);
    // A trading list record in the index is never listed.
    std::string index = ScratchDir::Read(m_user + "blocknew.cfg");
    std::string record(qim::mobile::kGroupRecordSize, '\0');
    std::memcpy(record.data(), "pos", 3);
    std::memcpy(record.data() + qim::mobile::kGroupNameSize, "JY_WDCC", 7);
    WriteList("blocknew.cfg", index + record);
    groups = m_bridge->OperateZXG(Req("GetAllGroup"));
    ASSERT_TRUE(groups.IsArray());
    EXPECT_EQ(groups.Count(), 2u);
    // Emptied after a larger answer: read as empty, never the earlier text.
    WriteList("blocknew.cfg", "");
    EXPECT_TRUE(m_bridge->OperateZXG(Req("GetAllGroup")).IsNull());
    WriteList("zxg.blk", "1600000\r\n");
    const CValue list =
        m_bridge->OperateZXG(Req("GetAllZXG", {{"GroupName", CValue::Text("zxg")}}));
    ASSERT_TRUE(list.IsArray());
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.At(0).At(1).AsText(), "600000");
    WriteList("zxg.blk", "");
    EXPECT_TRUE(m_bridge->OperateZXG(Req("GetAllZXG", {{"GroupName", CValue::Text("zxg")}}))
                    .IsDictionary());
    EXPECT_EQ(m_bridge->OperateZXG(Req("GetGroupItemNum", {{"GroupName", CValue::Text("zxg")}}))
                  .AsInteger(),
              0);
    m_bridge->OperateZXG(Req("SetAllZXG", {{"GroupName", CValue::Text("zxg")}}));
    EXPECT_EQ(m_posts.Take(), std::vector<std::string>{"MSG_ZXG_CHANGE"});
    EXPECT_TRUE(m_bridge->OperateZXG(Req("Unknown")).IsNull());
}

// Every message type from one starting state: group "abc" (empty) and the
// list "zxg" holding 600000 of market 1. What comes back, the lists and
// groups afterwards, the notifications, and whether the membership cache
// was dropped.
TEST_F(BridgeSelfStockTest, EachMessageTypeDoesItsOwnOperation) {
    auto json = [](const char* pszText) { return qim::bridge::JsonTextToValue(pszText); };
    const CValue zxg = CValue::Text("zxg");
    const CValue abc = CValue::Text("abc");
    struct Case {
        CValue req;
        const char* pszResult;   // the answer as JSON text
        const char* pszEntries;  // GetAllZXG of "zxg" afterwards
        const char* pszGroups;   // GetAllGroup afterwards
        std::vector<std::string> posts;
        bool bCacheDropped;
    };
    const char* const kOne = R"([["1","600000"]])";
    const char* const kAbc = R"([{"Name":"abc","GroupName":"abc"}])";
    // A code made from a name is upper case.
    const Case cases[] = {
        {Req("CreateGroup", {{"GroupName", CValue::Text("def")}}),
         "true",
         kOne,
         R"([{"Name":"abc","GroupName":"abc"},{"Name":"def","GroupName":"DEF"}])",
         {},
         false},
        {Req("DelGroup", {{"GroupName", abc}}), "null", kOne, "null", {}, true},
        {Req("GetAllGroup"), kAbc, kOne, kAbc, {}, false},
        {Req("ResetZxgData"), "null", kOne, kAbc, {}, false},
        {Req("SetAllGroup",
             {{"GroupInfos",
               json(R"([{"Name":"x","GroupName":"x"},{"Name":"y","GroupName":"y"}])")}}),
         "null",
         kOne,
         R"([{"Name":"x","GroupName":"x"},{"Name":"y","GroupName":"y"}])",
         {},
         true},
        {Req("ReNameGroup", {{"GroupName", abc}, {"GroupNameNew", CValue::Text("xyz")}}),
         "true",
         kOne,
         R"([{"Name":"xyz","GroupName":"XYZ"}])",
         {},
         true},
        {Req("AddZXG", {{"GroupName", zxg},
                        {"ZQCODE", CValue::Text("000002")},
                        {"ZQSETCODE", CValue::Integer(0)}}),
         "true",
         R"([["0","000002"],["1","600000"]])",
         kAbc,
         {"MSG_ZXG_ADD"},
         true},
        {Req("AddZXGArr",
             {{"GroupName", zxg}, {"SECUARR", json(R"([["0","000002"],["1","600001"]])")}}),
         "true",
         R"([["0","000002"],["1","600001"],["1","600000"]])",
         kAbc,
         {"MSG_ZXG_ADD"},
         true},
        {Req("DelZXG", {{"GroupName", zxg},
                        {"ZQCODE", CValue::Text("600000")},
                        {"ZQSETCODE", CValue::Integer(1)}}),
         "null",
         "{}",
         kAbc,
         {"MSG_ZXG_DEL"},
         true},
        {Req("GetAllZXG", {{"GroupName", zxg}}), kOne, kOne, kAbc, {}, false},
        {Req("GetGroupItemNum", {{"GroupName", zxg}}), "1", kOne, kAbc, {}, false},
        {Req("SetAllZXG", {{"GroupName", zxg}, {"SECUARR", json(R"([["0","000003"]])")}}),
         "null",
         R"([["0","000003"]])",
         kAbc,
         {"MSG_ZXG_CHANGE"},
         true},
        {Req("DelAllZXG", {{"GroupName", zxg}, {"SYNCMODE", CValue::Integer(1)}}),
         "null",
         "{}",
         kAbc,
         {"MSG_ZXG_CHANGE"},
         true},
        {Req("ExistZXG", {{"GroupName", zxg},
                          {"ZQCODE", CValue::Text("600000")},
                          {"ZQSETCODE", CValue::Integer(1)}}),
         "true",
         kOne,
         kAbc,
         {},
         false},
        // Names match exactly; anything else does nothing.
        {Req("addzxg", {{"GroupName", zxg},
                        {"ZQCODE", CValue::Text("000002")},
                        {"ZQSETCODE", CValue::Integer(0)}}),
         "null",
         kOne,
         kAbc,
         {},
         false},
        {Req("Unknown", {{"GroupName", zxg}}), "null", kOne, kAbc, {}, false},
        {CValue::Dictionary(), "null", kOne, kAbc, {}, false},
    };
    std::string abcRecord(qim::mobile::kGroupRecordSize, '\0');
    std::memcpy(abcRecord.data(), "abc", 3);
    std::memcpy(abcRecord.data() + qim::mobile::kGroupNameSize, "abc", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(qim::bridge::ValueToJsonText(c.req));
        WriteList("blocknew.cfg", abcRecord);
        WriteList("abc.blk", "");
        WriteList("zxg.blk", "1600000\r\n");
        m_bridge->ResetZXGCache();
        m_bridge->OperateZXG(Req("ExistZXG", {{"GroupName", abc}}));
        ASSERT_TRUE(m_bridge->ZXGCache().Find("abc") != nullptr);
        m_posts.Take();

        EXPECT_EQ(qim::bridge::ValueToJsonText(m_bridge->OperateZXG(c.req)), c.pszResult);
        EXPECT_EQ(m_posts.Take(), c.posts);
        EXPECT_EQ(m_bridge->ZXGCache().Find("abc") == nullptr, c.bCacheDropped);
        EXPECT_EQ(qim::bridge::ValueToJsonText(
                      m_bridge->OperateZXG(Req("GetAllZXG", {{"GroupName", zxg}}))),
                  c.pszEntries);
        EXPECT_EQ(qim::bridge::ValueToJsonText(m_bridge->OperateZXG(Req("GetAllGroup"))),
                  c.pszGroups);
    }
}
