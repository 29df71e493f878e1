// The request road against inet_peer: the quote (0), information (2) and
// news (9) sessions on three of its listeners. Request numbers and the bytes
// each call puts on the wire, which answers each session's handler takes and
// in which form, the server's error texts, and pushes on the sessions.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/inet_peer/InetPeerCalls.h"
#include "tests/support/InetPeer.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

using qim::bridge::IBridgeNotify;
using qim::bridge::PushNotifyParam;

constexpr uint16_t kCallCommand = 9803;
// 你好 in UTF-8 and in GBK.
constexpr char kHelloUtf8[] = "\xe4\xbd\xa0\xe5\xa5\xbd";
constexpr char kHelloGbk[] = "\xc4\xe3\xba\xc3";
// 未知错误
constexpr char kUnknownError[] = "\xe6\x9c\xaa\xe7\x9f\xa5\xe9\x94\x99\xe8\xaf\xaf";

class PushReceiver : public IBridgeNotify {
public:
    bool RespondsTo(std::string_view selector) const override {
        return selector == "OnPushNotify:Param:";
    }
    void OnPushNotify(CValue& push, const CValue&) override { pushes.push_back(push.DeepCopy()); }
    std::vector<CValue> pushes;
};

class BridgeInetTest : public BridgeTest {
protected:
    void TearDown() override {
        SessionMgr::DestroyInstance();
        m_inet.Stop();
        BridgeTest::TearDown();
    }
    // inet_peer's listeners 0, 1 and 2 as the clusters of the quote,
    // information and news sessions; the three sessions connected, the
    // information session's login committed (as its login call does).
    void OpenSessions() {
        ASSERT_TRUE(m_inet.Start({PacketKeyOption()}, 3));
        WriteHosts(ClusterXml("100", m_inet.Port(0)) + ClusterXml("101", m_inet.Port(1)) +
                   ClusterXml("500", m_inet.Port(2)));
        WriteConfig("[Frame]\n");
        ASSERT_TRUE(m_bridge->Init("7.05"));
        SessionMgr& mgr = SessionMgr::Instance();
        for (int nType : {0, 2, 9}) {
            m_connect[nType] = std::make_shared<Recorder>();
            ASSERT_TRUE(m_bridge->ConnectSession(nType, RecordTo(m_connect[nType])));
            ASSERT_TRUE(RunUntil([&] { return !m_connect[nType]->calls.empty(); }));
            ASSERT_TRUE(m_connect[nType]->calls[0].bNil) << nType;
        }
        ASSERT_TRUE(mgr.CommitSessionLogin(mgr.GetSession(2), "user", "user", "Branch", 0));
        for (int nType : {0, 2, 9})
            ASSERT_TRUE(RunUntil([&] { return mgr.GetSession(nType)->IsLoginOK(); })) << nType;
    }
    // Listener of a session type.
    static int ListenerOf(int nType) { return nType == 0 ? 0 : nType == 2 ? 1 : 2; }
    // The requests of the command that reached the session's listener.
    std::vector<peer::JournalEntry> Received(int nType, uint16_t nCommand) {
        std::vector<peer::JournalEntry> out;
        for (const peer::JournalEntry& e : m_inet.Journal())
            if (e.nListener == ListenerOf(nType) && e.Command() == nCommand) out.push_back(e);
        return out;
    }
    // An echo on the session whose answer, once here, follows every answer
    // of the session's earlier requests.
    void Marker(int nType) {
        auto marker = std::make_shared<Recorder>();
        ASSERT_EQ(m_bridge->CallTQL("echo", "marker", nType, RecordTo(marker)), 1);
        ASSERT_TRUE(RunUntil([&] { return !marker->calls.empty(); })) << nType;
    }

    InetPeer m_inet;
    std::map<int, std::shared_ptr<Recorder>> m_connect;
};

// Numbers are taken only past a method's own checks; each call's bytes reach
// the peer as the road makes them; no callback runs before its method has
// returned, and a nil record sends without a callback.
TEST_F(BridgeInetTest, RequestsAreNumberedAndReachThePeerByteForByte) {
    OpenSessions();
    auto rec = std::make_shared<Recorder>();
    const uint32_t nFirst = m_bridge->LastJobIndex();
    EXPECT_EQ(m_bridge->CallTQL("echo", "", 2, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->CallTQLData("echo", CValue::Bytes(""), 2, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->LastJobIndex(), nFirst);
    // A type without a session uses its number up.
    EXPECT_EQ(m_bridge->CallTQL("echo", "x", 7, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->LastJobIndex(), nFirst + 1);

    const std::string bytes("\x00\x01\xff", 3);
    EXPECT_EQ(m_bridge->CallTQL("echo", kHelloUtf8, 2, RecordTo(rec, CValue::Text("utf8"))), 1);
    EXPECT_EQ(m_bridge->CallTQLGBK("echo", kHelloUtf8, 2, RecordTo(rec, CValue::Text("gbk"))), 1);
    EXPECT_EQ(
        m_bridge->CallTQLData("echo", CValue::Bytes(bytes), 2, RecordTo(rec, CValue::Text("data"))),
        1);
    EXPECT_EQ(m_bridge->LoginTQL("echo", "login-body", 2, RecordTo(rec, CValue::Text("login"))), 1);
    EXPECT_EQ(m_bridge->CallTQL("echo", "nil", 2, nullptr), 1);
    EXPECT_EQ(m_bridge->CallRaw(0x10000 + 4321, "entry", CValue::Bytes(""), 9,
                                RecordTo(rec, CValue::Text("raw0"))),
              1);
    EXPECT_EQ(m_bridge->CallRaw(4322, std::string(48, 'e'), CValue::Bytes("abc"), 9,
                                RecordTo(rec, CValue::Text("raw48"))),
              1);
    EXPECT_EQ(m_bridge->LastJobIndex(), nFirst + 8);
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_EQ(m_bridge->PendingCount(), 6u);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 6 && m_bridge->PendingCount() == 0; }));
    Marker(2);
    EXPECT_EQ(rec->calls.size(), 6u);  // the nil record's answer called nothing

    // Named calls: the name as a NUL-ended option, the body as made.
    std::vector<peer::JournalEntry> calls = Received(2, kCallCommand);
    ASSERT_GE(calls.size(), 5u);
    const std::vector<std::string> bodies = {kHelloUtf8, kHelloGbk, bytes, "login-body", "nil"};
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].option.substr(0, 5), std::string("echo\0", 5));
        EXPECT_TRUE(calls[i].body == bodies[i]) << peer::ToHex(calls[i].body);
    }
    // Raw commands: the low 16 bits of the number, the 51-byte block with
    // the entry name from byte 3 (none past 47 bytes), "0" for no body.
    std::vector<peer::JournalEntry> raw = Received(9, 4321);
    ASSERT_EQ(raw.size(), 1u);
    std::string block(51, '\0');
    block.replace(3, 5, "entry");
    EXPECT_EQ(raw[0].option, block);
    EXPECT_EQ(raw[0].body, "0");
    raw = Received(9, 4322);
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw[0].option, std::string(51, '\0'));
    EXPECT_EQ(raw[0].body, "abc");
}

// Which answers each session's handler delivers, and their "KEY_DATA": the
// data call's raw bytes only on the quote session, raw commands not on the
// information session, login answers not on the quote session.
TEST_F(BridgeInetTest, EachHandlerTakesItsAnswersInItsForm) {
    OpenSessions();
    enum Kind { kNamed, kData, kRaw, kLogin };
    struct Case {
        int nType;
        Kind eKind;
        bool bDelivered;
        platform::ValueKind eData;
        std::string data;
    };
    const std::string bytes("\x01\xc4\xe3", 3);
    const std::string text = "\x01\xe4\xbd\xa0";  // the bytes as GB18030
    const Case cases[] = {
        {0, kNamed, true, platform::ValueKind::kText, "named"},
        {0, kData, true, platform::ValueKind::kBytes, bytes},
        {0, kRaw, true, platform::ValueKind::kBytes, "raw"},
        {0, kLogin, false, platform::ValueKind::kNull, ""},
        {2, kNamed, true, platform::ValueKind::kText, "named"},
        {2, kData, true, platform::ValueKind::kText, text},
        {2, kRaw, false, platform::ValueKind::kNull, ""},
        {2, kLogin, true, platform::ValueKind::kText, "login"},
        {9, kNamed, true, platform::ValueKind::kText, "named"},
        {9, kData, true, platform::ValueKind::kText, text},
        {9, kRaw, true, platform::ValueKind::kBytes, "raw"},
        {9, kLogin, true, platform::ValueKind::kText, "login"},
    };
    std::vector<std::shared_ptr<Recorder>> recs;
    for (const Case& c : cases) {
        auto rec = std::make_shared<Recorder>();
        recs.push_back(rec);
        long nSent = 0;
        switch (c.eKind) {
            case kNamed:
                nSent = m_bridge->CallTQL("echo", "named", c.nType, RecordTo(rec));
                break;
            case kData:
                nSent = m_bridge->CallTQLData("echo", CValue::Bytes(bytes), c.nType, RecordTo(rec));
                break;
            case kRaw:
                nSent = m_bridge->CallRaw(4400, "", CValue::Bytes("raw"), c.nType, RecordTo(rec));
                break;
            case kLogin:
                nSent = m_bridge->LoginTQL("echo", "login", c.nType, RecordTo(rec));
                break;
        }
        ASSERT_EQ(nSent, 1);
    }
    for (int nType : {0, 2, 9})
        Marker(nType);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("type " + std::to_string(c.nType) + " kind " + std::to_string(c.eKind));
        if (!c.bDelivered) {
            EXPECT_TRUE(recs[i]->calls.empty());
            continue;
        }
        ASSERT_EQ(recs[i]->calls.size(), 1u);
        const CValue& answer = recs[i]->calls[0].first;
        EXPECT_EQ(answer.Get("ERR_CODE").AsInteger(), 0);
        EXPECT_EQ(answer.Find("ERR_INFO"), nullptr);
        EXPECT_EQ(answer.Get("KEY_DATA").Kind(), c.eData);
        EXPECT_EQ(answer.Get("KEY_DATA").AsText(), c.data);
    }
}

std::string Repeat(const std::string& unit, size_t nTimes) {
    std::string s;
    for (size_t i = 0; i < nTimes; ++i)
        s += unit;
    return s;
}

// The server's error answer: its code, the server's kind of error and its
// text. A text that does not convert whole keeps what converts before the
// first bad byte (a long message cut inside a character on the way, half
// a character, a stray byte); no text gives the stand-in text.
TEST_F(BridgeInetTest, ServerErrorTextsReachTheCallback) {
    OpenSessions();
    const std::string kNi = "\xc4\xe3";          // 你 in GBK
    const std::string kNiUtf8 = "\xe4\xbd\xa0";  // and in UTF-8
    struct Case {
        const char* pszName;
        std::string hex;  // the message bytes the peer sends
        std::string expected;
    };
    // 4023 bytes, more than a job's text holds (1023 bytes).
    const Case cases[] = {
        {"text", peer::ToHex(kHelloGbk), kHelloUtf8},
        {"no text", "-", kUnknownError},
        {"half a character", peer::ToHex("\xc4\xe3\xba"), kNiUtf8},
        {"a stray byte", peer::ToHex("\xc4\xe3\xff\xba\xc3"), kNiUtf8},
        {"nothing that converts", peer::ToHex("\xff\xc4\xe3"), kUnknownError},
        {"long, 1023 bytes end whole", peer::ToHex("A" + Repeat(kNi, 2011)),
         "A" + Repeat(kNiUtf8, 511)},
        {"long, 1023 bytes end inside", peer::ToHex(Repeat(kNi, 2011) + "A"), Repeat(kNiUtf8, 511)},
    };
    for (int nType : {0, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pszName) + " on " + std::to_string(nType));
            auto rec = std::make_shared<Recorder>();
            ASSERT_EQ(m_bridge->CallTQL("errtext", c.hex, nType, RecordTo(rec)), 1);
            ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
            const CValue& answer = rec->calls[0].first;
            EXPECT_EQ(answer.Get("ERR_CODE").AsInteger(), inetpeer::kChosenErrorCode);
            EXPECT_EQ(answer.Get("ERR_TYPE").AsInteger(), 4);
            EXPECT_EQ(answer.Get("ERR_INFO").AsText(), c.expected);
            EXPECT_EQ(answer.Find("KEY_DATA"), nullptr);
        }
    }
}

// X7 pushes on the information and news sessions: the information session
// hands text pushes to its receiver and passes no kick-out on (the core
// closes the kicked session); the news session has no push receiver and
// takes kick-outs as "E_PKickout".
TEST_F(BridgeInetTest, PushesAndKickoutsOnTheInformationAndNewsSessions) {
    OpenSessions();
    auto tq = std::make_shared<PushReceiver>();
    m_bridge->SetTQNotify(PushNotifyParam{tq, CValue::Text("tq")});
    const std::string kick = "cmd=route type=102 body=kick";
    const std::string textPush = "cmd=route type=200 body=raw raw=" + peer::ToHex(kHelloGbk);
    auto push = [&](int nType, const std::string& words) {
        auto rec = std::make_shared<Recorder>();
        ASSERT_EQ(m_bridge->CallTQL("x7", words, nType, RecordTo(rec)), 1);
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    };
    push(2, textPush);
    Marker(2);
    ASSERT_EQ(tq->pushes.size(), 1u);
    EXPECT_EQ(tq->pushes[0].Get("PUSH_TYPE").AsInteger(), 200);
    EXPECT_EQ(tq->pushes[0].Get("PUSH_DATA").AsText(), kHelloUtf8);
    EXPECT_EQ(tq->pushes[0].Find("KEY_SESSIONID"), nullptr);
    push(9, textPush);
    Marker(9);
    EXPECT_EQ(tq->pushes.size(), 1u);

    push(2, kick);
    qim::mobile::ISession* pInfo = SessionMgr::Instance().GetSession(2);
    ASSERT_TRUE(RunUntil([&] { return !pInfo->IsLoginOK(); }));
    push(9, kick);
    ASSERT_TRUE(RunUntil([&] {
        for (const Recorder::Call& c : m_connect[9]->calls)
            if (!c.bNil && c.first.AsText() == "E_PKickout") return true;
        return false;
    }));
    for (const Recorder::Call& c : m_connect[2]->calls)
        EXPECT_NE(c.first.AsText(), "E_PKickout");
}

}  // namespace
