// What the interface hands the core beside requests, on the real core
// against quote_peer: the level-2 kit's answer closing the loop of a level-2
// request sent through the bridge and its push kept by the quote
// maintenance, the level-2 link check reaching the session-message receiver,
// batch numbers, and the quote session's login information; and all of them
// before the core has started.
#include <gtest/gtest.h>

#include "SessionManager/ProtocolSZSDK2QIM.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/peers/common/QuoteRecord.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

using qim::bridge::IBridgeNotify;

// The level-2 kit's delegate: keeps the requests the core hands it.
class KitDelegate : public qim::bridge::QimSZCloudeSDKProtocol {
public:
    bool RespondsTo(std::string_view) const override { return true; }
    void DelegateCall(const CValue& notice) override { notices.push_back(notice.DeepCopy()); }
    std::vector<CValue> notices;
};

class ConnectOkReceiver : public IBridgeNotify {
public:
    bool RespondsTo(std::string_view selector) const override {
        return selector == "OnSessionMsgLevel2ConnectOK:Param:";
    }
    void OnSessionMsgLevel2ConnectOK(CValue&, const CValue& param) override {
        params.push_back(param.AsText());
    }
    std::vector<std::string> params;
};

// A 4680 or 4671 request of one security (market at 2, code at 4).
std::string Request(uint16_t nFunc, const char* pszCode) {
    peer::RecordWriter w(40);
    w.U16(0, nFunc);
    w.Int16(2, 1);
    w.Bytes(4, pszCode);
    return w.Data();
}

// The record the level-2 service makes of a queue push.
std::string QueueRecord(const char* pszPush, const char* pszCode) {
    CJsonRef hRoot(JsonParseText(pszPush, 936, 936));
    CJsonRef hData(JsonGetChild(hRoot, "Data", FALSE));
    CJsonRef hInfo(JsonGetChild(hRoot, "HQInfo", FALSE));
    const qim::mobile::L2Bytes record = qim::mobile::L2QueueRecord(hData, 1, pszCode, hInfo);
    return std::string(record.begin(), record.end());
}

class BridgeLevel2Test : public BridgeTest {
protected:
    void StartLevel2(const std::string& scenario = "") {
        StartPeer("cluster 100\n" + scenario);
        WriteConfig("[Frame]\n", "{\"Public\":{\"UserSZYL2\":1,\"UseHQDataMaintain\":1}}");
        ASSERT_TRUE(m_bridge->Init("7.05"));
    }
    void OpenQuote() {
        auto rec = std::make_shared<Recorder>();
        ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(rec)));
        qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(0);
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty() && pSession->IsLoginOK(); }));
    }
    // The folder name the bridge's own-stock path ends in.
    std::string UserFolder() {
        std::string path = m_bridge->GetZxgPath();
        if (!path.empty() && path.back() == '/') path.pop_back();
        return path.substr(path.rfind('/') + 1);
    }
};

}  // namespace

TEST_F(BridgeLevel2Test, NothingHappensBeforeTheCoreStarts) {
    EXPECT_EQ(m_bridge->GenerateBatchID(), 0u);
    m_bridge->SetSZClodeData("{\"JobID\":1,\"FuncID\":4680}");
    m_bridge->SetSZClodePushData("{\"FuncID\":4671}", "600000", 1);
    m_bridge->CheckLevel2ConnectStat();
    // Without the quote session only the user folder changes, and only for
    // a need-info text.
    SessionMgr::Instance().SetUserPath("u7");
    m_bridge->HQSetNeedInfo(std::string(), "U1", "B1", 5);
    EXPECT_EQ(UserFolder(), "user_u7");
    m_bridge->HQSetNeedInfo(std::nullopt, "U1", "B1", 5);
    EXPECT_EQ(UserFolder(), "user_u7");
    m_bridge->HQSetNeedInfo(std::string("need"), "U1", "B1", 5);
    EXPECT_EQ(UserFolder(), "user_guest");
}

TEST_F(BridgeLevel2Test, KitAnswerClosesTheLevel2RequestAndItsPushIsKept) {
    StartLevel2();
    auto delegate = std::make_shared<KitDelegate>();
    m_bridge->SetSZCloudeSDKNotify(delegate);
    OpenQuote();

    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->CallRedirectJob(4680, 4, 0, CValue::Bytes(Request(4680, "600036")), 0,
                                        RecordTo(rec)),
              1);
    ASSERT_TRUE(RunUntil([&] { return !delegate->notices.empty(); }));
    const CValue& notice = delegate->notices[0];
    EXPECT_EQ(notice.Get("FuncID").AsInteger(), 4680);
    const std::string jobID = std::to_string(notice.Get("JobID").AsInteger());
    ASSERT_NE(jobID, "0");

    // An empty text is no answer: the request keeps waiting.
    m_bridge->SetSZClodeData("");
    m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.3);
    EXPECT_TRUE(rec->calls.empty());
    m_bridge->SetSZClodeData(
        "{\"JobID\":" + jobID +
        ",\"FuncID\":4680,\"Data\":\"{\\\"datetime\\\":\\\"20240102093015\\\","
        "\\\"lastPrice\\\":10.8,\\\"buyPrices\\\":[10.7],\\\"buyVolumes\\\":[100],"
        "\\\"sellPrices\\\":[10.9],\\\"sellVolumes\\\":[200]}\"}");
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    const std::string snap = rec->calls[0].first.Get("KEY_DATA").AsText();
    ASSERT_GE(snap.size(), 99u);
    EXPECT_EQ(snap.substr(2, 6), "600036");

    // A queue push of a kept security is kept by the quote maintenance,
    // which answers a queue request from it.
    m_bridge->HQDataMaintainSubscribeStock("600000", 1, 0);
    const char* pszPush =
        "{\"FuncID\":4671,\"Data\":{\"buyList\":[{\"QUANTITY_\":[100,200]}]},"
        "\"HQInfo\":{\"buyPrice\":10.7,\"sellPrice\":10.9}}";
    m_bridge->SetSZClodePushData(pszPush, "600000", 1);
    qim::bridge::HQCacheReqParam req;
    ASSERT_EQ(m_bridge->CallRedirectJob(4671, 0, 0, CValue::Bytes(Request(4671, "600000")), req, 0,
                                        std::string("GetQueue"), 0, RecordTo(rec)),
              1);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 2; }));
    EXPECT_EQ(rec->calls[1].first.Get("KEY_DATA").AsText(), QueueRecord(pszPush, "600000"));
}

TEST_F(BridgeLevel2Test, LinkCheckReachesTheSessionMessageReceiver) {
    StartLevel2("cluster 400\n");
    auto receiver = std::make_shared<ConnectOkReceiver>();
    qim::bridge::SessionMsgNotifyParam reg;
    reg.notify = receiver;
    reg.Param = CValue::Text("p1");
    m_bridge->RegMsgNotify(reg);
    m_bridge->CheckLevel2ConnectStat();  // no quote session yet: nothing
    OpenQuote();
    m_bridge->CheckLevel2ConnectStat();
    ASSERT_TRUE(RunUntil([&] { return !receiver->params.empty(); }));
    EXPECT_EQ(receiver->params, std::vector<std::string>{"p1"});
    EXPECT_EQ(m_peer.Command("stats 400.1").rfind("ok accepted=", 0), 0u);
}

TEST_F(BridgeLevel2Test, BatchNumbersAndTheQuoteLogin) {
    StartLevel2();
    const uint64_t nBatch = m_bridge->GenerateBatchID();
    EXPECT_GT(nBatch, 0u);
    EXPECT_EQ(m_bridge->GenerateBatchID(), nBatch);  // one batch within a second

    OpenQuote();
    SessionMgr::Instance().SetUserPath("u7");
    m_bridge->HQSetNeedInfo(std::string("need1"), "U1", "B1", 5);
    qim::mobile::IMBClient* pClient = SessionMgr::Instance().AppCore().GetClient("HQSession");
    ASSERT_NE(pClient, nullptr);
    EXPECT_STREQ(pClient->GetQIMID().Str(), "need1");
    EXPECT_STREQ(pClient->GetUserID().Str(), "U1");
    EXPECT_STREQ(pClient->GetBranchID().Str(), "B1");
    EXPECT_EQ(pClient->GetQSID(), 5);
    EXPECT_TRUE(SessionMgr::Instance().IsSessionLogined(0));
    EXPECT_EQ(UserFolder(), "user_guest");
}
