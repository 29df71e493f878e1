// Pushes through the quote session's handler: the stream and quote pushes
// with their two skipped bytes, text pushes and their size limit, and
// receivers held weakly.
#include <gtest/gtest.h>

#include "tests/SessionManager/bridge/BridgeFixture.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

using qim::bridge::IBridgeNotify;
using qim::bridge::PushNotifyParam;

class PushReceiver : public IBridgeNotify {
public:
    bool RespondsTo(std::string_view selector) const override {
        return selector == "OnPushNotify:Param:";
    }
    void OnPushNotify(CValue& push, const CValue& param) override {
        pushes.push_back(push.DeepCopy());
        params.push_back(param.AsText());
    }
    std::vector<CValue> pushes;
    std::vector<std::string> params;
};

std::string HexOf(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

class BridgePushTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        Start("cluster 100\n");
        auto rec = std::make_shared<Recorder>();
        ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(rec)));
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(0);
        ASSERT_TRUE(RunUntil([&] { return pSession->IsLoginOK(); }));
        m_bridge->SetHQNotify(PushNotifyParam{m_quote, CValue::Text("quote")});
        m_bridge->SetHQStreamNotify(PushNotifyParam{m_stream, CValue::Text("stream")});
    }
    // Sends the push and a marker text push after it; runs the loop until
    // the marker came (pushes of one session arrive in order).
    void PushThenMarker(int nType, const std::string& body) {
        ASSERT_EQ(m_peer.Command("push 100.1 x7 type=" + std::to_string(nType) +
                                 " body=raw raw=" + HexOf(body)),
                  "ok 1");
        const size_t nBefore = m_quote->pushes.size();
        ASSERT_EQ(m_peer.Command("push 100.1 x7 type=999 body=raw raw=" + HexOf("end")), "ok 1");
        ASSERT_TRUE(RunUntil([&] {
            for (size_t i = nBefore; i < m_quote->pushes.size(); ++i)
                if (m_quote->pushes[i].Get("PUSH_TYPE").AsInteger() == 999) return true;
            return false;
        }));
    }

    std::shared_ptr<PushReceiver> m_quote = std::make_shared<PushReceiver>();
    std::shared_ptr<PushReceiver> m_stream = std::make_shared<PushReceiver>();
};

TEST_F(BridgePushTest, PushesReachTheirReceiversByType) {
    struct Case {
        const char* pszName;
        int nType;
        std::string body;
        bool bStream;  // to the stream receiver (else the quote one)
        bool bDelivered;
        platform::ValueKind eKind;
        std::string data;
    };
    const Case cases[] = {
        {"stream 3 bytes", 113, "ab\x01", true, true, platform::ValueKind::kBytes, "\x01"},
        {"stream 2 bytes", 113, "ab", true, false, platform::ValueKind::kNull, ""},
        {"stream 114", 114, "xyz12", true, true, platform::ValueKind::kBytes, "z12"},
        {"quote record", 111, std::string("qr\xff\x00z", 5), false, true,
         platform::ValueKind::kBytes, std::string("\xff\x00z", 3)},
        {"quote record short", 111, "q", false, false, platform::ValueKind::kNull, ""},
        {"text", 200, "\xc4\xe3\xba\xc3", false, true, platform::ValueKind::kText,
         "\xe4\xbd\xa0\xe5\xa5\xbd"},
        {"text half a character", 201, "\xc4\xe3\xba", false, true, platform::ValueKind::kText, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        PushReceiver& target = c.bStream ? *m_stream : *m_quote;
        const size_t nBefore = target.pushes.size();
        PushThenMarker(c.nType, c.body);
        std::vector<CValue> got;
        for (size_t i = nBefore; i < target.pushes.size(); ++i)
            if (target.pushes[i].Get("PUSH_TYPE").AsInteger() == c.nType)
                got.push_back(target.pushes[i]);
        if (!c.bDelivered) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].Get("PUSH_DATA").Kind(), c.eKind);
        EXPECT_EQ(got[0].Get("PUSH_DATA").AsText(), c.data);
        EXPECT_EQ(got[0].Get("KEY_SESSIONID").AsInteger(), 0);
        EXPECT_EQ(target.params.back(), c.bStream ? "stream" : "quote");
    }
}

TEST_F(BridgePushTest, AReceiverThatIsGoneGetsNothing) {
    auto gone = std::make_shared<PushReceiver>();
    m_bridge->SetHQStreamNotify(PushNotifyParam{gone, CValue()});
    gone.reset();
    PushThenMarker(113, "abcdef");
    EXPECT_TRUE(m_stream->pushes.empty());
    // A removed receiver gets nothing either.
    const size_t nQuote = m_quote->pushes.size();
    m_bridge->RemoveHQNotify();
    ASSERT_EQ(m_peer.Command("push 100.1 x7 type=200 body=raw raw=" + HexOf("x")), "ok 1");
    m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.5);
    EXPECT_EQ(m_quote->pushes.size(), nQuote);
}

}  // namespace
