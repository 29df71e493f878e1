// Push receipts: a push of type 105 asking for one ("recv_type" 1) is
// answered with one "CMS.1040" call whose body names the message id; the
// push still reaches the interface. Other pushes get no receipt.
#include "BridgeFixture.h"
#include "SessionManager/DataService_FWPush.h"
#include "tests/SessionManager/HexText.h"

using qim::mobile::CPushMsgBackSvc;

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

class PushRecorder : public qim::bridge::IBridgeNotify {
public:
    bool RespondsTo(std::string_view selector) const override {
        return selector == "OnPushNotify:Param:";
    }
    void OnPushNotify(CValue& push, const CValue&) override { pushes.push_back(push.DeepCopy()); }
    std::vector<CValue> pushes;
};

TEST(PushReceiptBody, Table) {
    struct Case {
        const char* pszPush;
        const char* pszReceipt;
    };
    const Case cases[] = {
        // The core's compact form: a blank after each colon.
        {R"({"recv_type":1,"content":"abc"})", R"([{"msg_id": "abc"}])"},
        {R"({"recv_type":1,"content":{"id":7,"t":"x"}})",
         R"([{"msg_id": "{\"id\": 7,\"t\": \"x\"}"}])"},
        {R"({"recv_type":1})", R"([{"msg_id": ""}])"},
        {R"({"recv_type":1,"content":"a\"b"})", R"([{"msg_id": "a\"b"}])"},
        {R"({"recv_type":0,"content":"abc"})", ""},
        {R"({"recv_type":"1","content":"abc"})", ""},
        {R"([1,2])", ""},
        {"not json", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPush);
        const std::string push = c.pszPush;
        EXPECT_EQ(CPushMsgBackSvc::ReceiptBody(push.data(), static_cast<int>(push.size())),
                  c.pszReceipt);
    }
}

class BridgePushReceiptsTest : public BridgeTest {
protected:
    // The bodies of the "CMS.1040" calls the peer received.
    std::vector<std::string> Receipts() {
        std::vector<std::string> out;
        for (const peer::JournalEntry& e : m_peer.Journal()) {
            if (e.Command() == 9803 && e.option.substr(0, e.option.find('\0')) == "CMS.1040")
                out.push_back(e.body.substr(0, e.body.find('\0')));
        }
        return out;
    }
};

TEST_F(BridgePushReceiptsTest, OneReceiptPerPushThatAsks) {
    Start("cluster 100\n");
    auto receiver = std::make_shared<PushRecorder>();
    m_bridge->SetHQNotify({receiver, CValue()});
    auto rec = std::make_shared<Recorder>();
    ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(rec)));
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    struct Case {
        int nType;
        const char* pszBody;
        bool bReceipt;
    };
    const Case cases[] = {
        {105, R"({"recv_type":1,"content":"abc"})", true},
        {105, R"({"recv_type":0,"content":"abc"})", false},
        {106, R"({"recv_type":1,"content":"abc"})", false},
    };
    size_t nPushes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nType);
        ASSERT_EQ(m_peer.Command("push last x7 type=" + std::to_string(c.nType) +
                                 " body=raw raw=" + Hex(c.pszBody)),
                  "ok 1");
        ASSERT_TRUE(RunUntil([&] { return receiver->pushes.size() > nPushes; }));
        ++nPushes;
        EXPECT_EQ(receiver->pushes.back().Get("PUSH_TYPE").AsInteger(), c.nType);
    }
    // The receipt goes out on the pushing session; the others send none.
    ASSERT_TRUE(RunUntil([&] { return !Receipts().empty(); }));
    m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.5);
    std::vector<std::string> receipts = Receipts();
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0], R"([{"msg_id": "abc"}])");
}

}  // namespace

namespace {

// A generic multi-session's text pushes reach the quote receiver with the
// session's own id as "KEY_SESSIONID".
TEST_F(BridgePushReceiptsTest, GenericSessionPushesReachTheQuoteReceiver) {
    Start("cluster 300\ncall ACL.checkuser ix=0\n");
    auto receiver = std::make_shared<PushRecorder>();
    m_bridge->SetHQNotify({receiver, CValue()});
    auto rec = std::make_shared<Recorder>();
    CValue option = CValue::Dictionary();
    option.Set("LOGINTYPE", CValue::Text("99"));
    ASSERT_EQ(m_bridge->QimMultiSessionLogin(option, RecordTo(rec), "300"), 5000);
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    ASSERT_EQ(m_peer.Command("push last x7 type=120 body=raw raw=" + Hex("{\"a\":1}")), "ok 1");
    ASSERT_TRUE(RunUntil([&] { return !receiver->pushes.empty(); }));
    EXPECT_EQ(receiver->pushes[0].Get("PUSH_TYPE").AsInteger(), 120);
    EXPECT_EQ(receiver->pushes[0].Get("KEY_SESSIONID").AsInteger(), 5000);
    EXPECT_EQ(receiver->pushes[0].Get("PUSH_DATA").AsText(), "{\"a\":1}");
    m_bridge->QimMultiSessionQuit(5000);
}

}  // namespace
