// Redirect jobs and the structured quote requests end to end: the bridge on
// the real core and engine against quote_peer, whose journal holds every
// request's option (function, target, bridge byte) and body as received,
// and whose answers are records written from the record tables.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "SessionManager/AppCore.h"
#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/QuoteRequests.h"
#include "net/engine/base/TAInterfaces.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/QuoteRecord.h"
#include "tests/peers/common/QuoteTableAnswers.h"

namespace {

using qim::bridge::HQCacheReqParam;

// Records the job-data text of every job the session sends, by request
// number; a hook of the session like the core's own services.
class JobDataHook : public qim::mobile::IEventHook {
public:
    const char* GetHookName() override { return "JobDataHook"; }
    int GetHookType() override { return 0; }
    int OnSessionLoginSuccess(qim::mobile::ISession*) override { return 0; }
    int OnSessionLoginAbort(qim::mobile::ISession*) override { return 0; }
    int OnSessionExit(qim::mobile::ISession*) override { return 0; }
    int OnSendBefore(qim::mobile::ISession*, qim::mobile::HookEvent* pEvent) override {
        if (pEvent == nullptr || pEvent->pJob == nullptr) return 0;
        const char* psz = nullptr;
        pEvent->pJob->Get("JobDataString", &psz);
        DWORD_PTR nData = 0;
        pEvent->pJob->Get("JobData", &nData);
        std::lock_guard<std::mutex> lock(m_lock);
        m_texts[static_cast<uint32_t>(nData)] = psz != nullptr ? psz : "";
        return 0;
    }
    int OnRecvAfter(qim::mobile::ISession*, qim::mobile::HookEvent*) override { return 0; }
    std::string Text(uint32_t nReqNo) {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_texts.find(nReqNo);
        return it != m_texts.end() ? it->second : "<not sent>";
    }

private:
    std::mutex m_lock;
    std::map<uint32_t, std::string> m_texts;
};

// The level-2 vendor's delegate: takes the JSON tick requests and the
// stream subscriptions, and remembers them.
class Level2Delegate : public qim::bridge::QimSZCloudeSDKProtocol {
public:
    bool RespondsTo(std::string_view selector) const override {
        return bResponds && selector.rfind("DelegateHQ", 0) == 0;
    }
    long DelegateHQPBJson(const std::string& name, const std::string&, int,
                          const SessionCallParamPtr&) override {
        calls.push_back("PBJson " + name);
        return 7;
    }
    bool DelegateHQStreamSubscribeStock(const std::string& code, int64_t setcode, uint64_t target,
                                        int type, const SessionCallParamPtr&) override {
        calls.push_back("sub " + code + " " + std::to_string(setcode) + " " +
                        std::to_string(target) + " " + std::to_string(type));
        return true;
    }
    bool DelegateHQStreamUnSubscribeStock(const std::string& code, int64_t setcode, uint64_t target,
                                          int type, const SessionCallParamPtr&) override {
        calls.push_back("unsub " + code + " " + std::to_string(setcode) + " " +
                        std::to_string(target) + " " + std::to_string(type));
        return true;
    }
    bool bResponds = true;
    std::vector<std::string> calls;
};

std::string Hex(const std::string& bytes) {
    return peer::ToHex(bytes);
}

// A 4650 record: market at 2, levels at 31.
std::string HQInfoRecord(int16_t nMarket, uint8_t nLevels) {
    peer::RecordWriter w(40);
    w.U16(0, 4650);
    w.Int16(2, nMarket);
    w.Bytes(4, "600000");
    w.Byte(31, nLevels);
    return w.Data();
}

std::string Option(uint16_t nFunc, uint8_t nTarget, bool bBridge) {
    std::string o;
    o += static_cast<char>(nFunc & 0xFF);
    o += static_cast<char>(nFunc >> 8);
    o += static_cast<char>(nTarget);
    if (bBridge) o += '\x01';
    return o;
}

class BridgeRedirectTest : public BridgeTest {
protected:
    void TearDown() override {
        if (m_pHooked != nullptr) m_pHooked->DelSessionEventHook(&m_hook);
        BridgeTest::TearDown();
    }
    // The sessions of the types, connected and logged in; the journal hook
    // on the quote session.
    void Open(const std::string& scenario, std::initializer_list<int> types = {0}) {
        Start("cluster 100\ncluster 101\ncluster 500\n" + scenario);
        for (int nType : types) {
            auto rec = std::make_shared<Recorder>();
            ASSERT_TRUE(m_bridge->ConnectSession(nType, RecordTo(rec)));
            ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
            qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(nType);
            ASSERT_NE(pSession, nullptr);
            if (nType == 2) {
                // The TQ session sends nothing before its login.
                auto login = std::make_shared<Recorder>();
                ASSERT_EQ(m_bridge->LoginTQL("ACL:checkuser", "user", 2, RecordTo(login)), 1);
                ASSERT_TRUE(RunUntil([&] { return !login->calls.empty(); }));
                SessionMgr::Instance().CommitSessionLogin(pSession, "user", "user", "Branch", 0);
            }
            ASSERT_TRUE(RunUntil([&] { return pSession->IsLoginOK(); }));
        }
        m_pHooked = SessionMgr::Instance().GetSession(0);
        m_pHooked->AddSessionEventHook(&m_hook);
    }
    // The redirects the test sent: the exchange-rate service asks for its
    // rates (markets 10, 38 and 101) on every quote login too.
    std::vector<peer::JournalEntry> Redirects() {
        std::vector<peer::JournalEntry> out;
        for (const peer::JournalEntry& e : m_peer.Journal()) {
            if (e.Command() != 9908 && e.Command() != 9918) continue;
            const int nMarket = e.body.size() >= 4 ? static_cast<uint8_t>(e.body[2]) : -1;
            if (nMarket == 10 || nMarket == 38 || nMarket == 101) continue;
            out.push_back(e);
        }
        return out;
    }
    void SetForceL1(bool b) {
        CValue opt = CValue::Dictionary();
        opt.Set("MSGTYPE", CValue::Text(b ? "SETFORCETARGETL1" : "UNSETFORCETARGETL1"));
        m_bridge->SetOption(opt);
    }

    JobDataHook m_hook;
    qim::mobile::ISession* m_pHooked = nullptr;
};

}  // namespace

TEST_F(BridgeRedirectTest, RedirectsCarryFunctionTargetBridgeByteAndJobData) {
    Open("");
    auto rec = std::make_shared<Recorder>();
    const std::string m1 = HQInfoRecord(1, 10);
    const std::string m2 = HQInfoRecord(2, 10);
    SetForceL1(true);
    EXPECT_EQ(m_bridge->CallRedirectJob(4650, 4, 1, CValue::Bytes(m1), 0, RecordTo(rec)), 1);
    EXPECT_EQ(m_bridge->CallRedirectJob(4650, 4, 0, CValue::Bytes(m2), 0, RecordTo(rec)), 1);
    SetForceL1(false);
    EXPECT_EQ(m_bridge->CallRedirectJob(4650, 4, 0, CValue::Bytes(m1), 0, RecordTo(rec)), 1);
    // An empty record sends no body; its echo is empty too.
    EXPECT_EQ(m_bridge->CallRedirectJob(4653 + 0x10000, 0x102, 9, CValue(), 0, RecordTo(rec)), 1);
    HQCacheReqParam req;
    req.pageID = 7;
    req.batchID = 3;
    req.viewID = 9;
    EXPECT_EQ(m_bridge->CallRedirectJob(4654, 1, 0, CValue::Bytes("a"), req, 2, 0, RecordTo(rec)),
              1);
    EXPECT_EQ(m_bridge->CallRedirectJob(4654, 1, 0, CValue::Bytes("b"), req, 0,
                                        std::string("Refresh"), 0, RecordTo(rec)),
              1);
    EXPECT_EQ(m_bridge->CallRedirectJob(4654, 1, 0, CValue::Bytes("c"), req, 0, std::nullopt, 0,
                                        RecordTo(rec)),
              1);
    EXPECT_EQ(m_bridge->CallRedirectJob(4654, 1, 0, CValue::Bytes("d"), 0, RecordTo(rec), 0), 1);
    EXPECT_EQ(m_bridge->CallRedirectJob(4654, 1, 0, CValue::Bytes("e"), 0, RecordTo(rec), 1), 1);
    // No session of the type: the number is used up, nothing kept.
    EXPECT_EQ(m_bridge->CallRedirectJob(4654, 1, 0, CValue::Bytes("f"), 8, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->LastJobIndex(), 10u);
    EXPECT_EQ(m_bridge->PendingCount(), 9u);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 9; }));

    std::vector<peer::JournalEntry> got = Redirects();
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[0].option, Option(4650, 0, true));
    std::string m1Five = m1;
    m1Five[31] = 5;
    EXPECT_EQ(got[0].body, m1Five);
    EXPECT_EQ(got[1].option, Option(4650, 0, false));
    EXPECT_EQ(got[1].body, m2);
    EXPECT_EQ(got[2].option, Option(4650, 4, false));
    EXPECT_EQ(got[2].body, m1);
    EXPECT_EQ(got[3].option, Option(4653, 2, true));
    EXPECT_EQ(got[3].body, "");
    EXPECT_EQ(got[4].option, Option(4654, 1, false));

    EXPECT_EQ(m_hook.Text(1), "");
    EXPECT_EQ(m_hook.Text(5), R"({"PageID":"7","BatchID":3,"ViewID":"9","GetCache":"1"})");
    EXPECT_EQ(m_hook.Text(6),
              R"({"PageID":"7","BatchID":3,"ViewID":"9","GetCache":"0","OperType":"Refresh"})");
    EXPECT_EQ(m_hook.Text(7),
              R"x({"PageID":"7","BatchID":3,"ViewID":"9","GetCache":"0","OperType":"(null)"})x");
    EXPECT_EQ(m_hook.Text(8), R"({"NoUpdate":"1"})");
    EXPECT_EQ(m_hook.Text(9), R"({"NoUpdate":"0"})");

    // The echoes came back as bytes; the empty one without "KEY_DATA".
    size_t nEmpty = 0;
    for (const Recorder::Call& c : rec->calls) {
        const CValue* p = c.first.Find("KEY_DATA");
        if (p == nullptr) {
            ++nEmpty;
            continue;
        }
        EXPECT_EQ(p->Kind(), platform::ValueKind::kBytes);
    }
    EXPECT_EQ(nEmpty, 1u);
}

TEST_F(BridgeRedirectTest, RedirectAnswersReachOnlyRespondingRecordsOnQuoteSessions) {
    Open("", {0, 2, 9});
    auto rec = std::make_shared<Recorder>();
    EXPECT_EQ(m_bridge->CallRedirectJob(4650, 0, 0, CValue::Bytes("q"), 0,
                                        RecordTo(rec, CValue::Text("quote"))),
              1);
    EXPECT_EQ(m_bridge->CallRedirectJob(4650, 0, 0, CValue::Bytes("n"), 9,
                                        RecordTo(rec, CValue::Text("news"))),
              1);
    EXPECT_EQ(m_bridge->CallRedirectJob(4650, 0, 0, CValue::Bytes("t"), 2,
                                        RecordTo(rec, CValue::Text("tq"))),
              1);
    // A record whose object does not respond: sent, never called.
    auto mute = std::make_shared<SessionCallParam>();
    mute->CallBackObj = rec;
    EXPECT_EQ(m_bridge->CallRedirectJob(4650, 0, 0, CValue::Bytes("m"), 0, mute), 1);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 2 && Redirects().size() == 4; }));
    // The last answers have been drained too: one more round trip.
    EXPECT_EQ(m_bridge->CallRedirectJob(4650, 0, 0, CValue::Bytes("z"), 0,
                                        RecordTo(rec, CValue::Text("last"))),
              1);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 3; }));
    std::vector<std::string> params;
    for (const Recorder::Call& c : rec->calls)
        params.push_back(c.second.AsText());
    std::sort(params.begin(), params.end());
    EXPECT_EQ(params, (std::vector<std::string>{"last", "news", "quote"}));
    // The TQ session's answer handler takes no redirect answers: its record
    // stays pending.
    EXPECT_EQ(m_bridge->PendingCount(), 1u);
}

TEST_F(BridgeRedirectTest, JsonTickRequestGoesOutAsItsBlockAndComesBackAsJson) {
    const std::vector<peer::TickItem> items = {{93000, 1050, 200, 1}, {93003, 1049, 5, 2}};
    Open("func 4646@3 hex=" + Hex(peer::Tick2Answer(1, "600000", 42, 2, items)) +
         " zip\nfunc 4646@5 hex=\n");
    auto rec = std::make_shared<Recorder>();
    EXPECT_EQ(m_bridge->CallPBJson("HQ.PBZBCJ",
                                   R"({"setcode":1,"code":"600000","bReverse":1,"wantNum":20,
                                       "target":3})",
                                   0, RecordTo(rec, CValue::Text("p"))),
              1);
    EXPECT_EQ(m_bridge->CallPBJson("HQ.PBZBCJ", R"({"code":"600000","target":5})", 0,
                                   RecordTo(rec, CValue::Text("empty"))),
              1);
    // Names that do not end the right way, and texts that are no object.
    EXPECT_EQ(m_bridge->CallPBJson("PBZBCJ.X", "{}", 0, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->CallPBJson("X.PBZBCJ", "[1]", 0, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->CallPBJson("X.PBZBCJ", "{", 0, RecordTo(rec)), 0);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 2; }));

    std::vector<peer::JournalEntry> got = Redirects();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].option, Option(4646, 3, false));
    peer::RecordWriter w(46);
    w.U16(0, 4646);
    w.U16(2, 1);
    w.Bytes(4, "600000");
    w.Byte(26, 1);
    w.U32(27, 0xFFFFFFFF);
    w.U16(31, 20);
    EXPECT_EQ(got[0].body, w.Data());

    for (const Recorder::Call& c : rec->calls) {
        const CValue& data = c.first.Get("KEY_DATA");
        ASSERT_EQ(data.Kind(), platform::ValueKind::kText);
        if (c.second.AsText() == "empty") {
            EXPECT_EQ(data.AsText(), "{}");
            continue;
        }
        CValue v = qim::bridge::JsonTextToValue(data.AsText());
        EXPECT_EQ(v.Get("maxTic2Seq").AsInteger(), 42);
        ASSERT_EQ(v.Get("listItemArray").Count(), 2u);
        EXPECT_EQ(v.Get("listItemArray").At(1).At(1).AsInteger(), 1049);
        EXPECT_EQ(c.first.Get("ERR_CODE").AsInteger(), 0);
    }

    // With the vendor's delegate set, it takes the call; the core sees none.
    auto delegate = std::make_shared<Level2Delegate>();
    m_bridge->SetSZCloudeSDKNotify(delegate);
    EXPECT_EQ(m_bridge->CallPBJson("HQ.PBZBCJ", "{}", 0, RecordTo(rec)), 7);
    delegate->bResponds = false;
    EXPECT_EQ(m_bridge->CallPBJson("HQ.PBZBCJ", "{}", 0, RecordTo(rec)), 0);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"PBJson HQ.PBZBCJ"});
    EXPECT_EQ(Redirects().size(), 2u);
}

TEST_F(BridgeRedirectTest, CombinedQuotesAndListsDecodeThroughThePeer) {
    std::vector<peer::CombRow> rows(2);
    rows[0] = {1, "600000", "\xd6\xd0\xb9\xfa", {peer::FloatBits(10.5f), 300}};
    rows[1] = {0, "000001", "", {peer::FloatBits(9.25f), 400}};
    const std::string answer = peer::CombAnswer(1u | (1u << 5), 0, 2, rows);
    // Target 1: the whole answer; target 2: cut inside the second row;
    // target 3: an empty answer.
    Open("func 4651@1 hex=" + Hex(answer) +
         " zip\nfunc 4651@2 hex=" + Hex(answer.substr(0, answer.size() - 3)) +
         "\nfunc 4651@3 hex=\nfunc 4652 hex=" + Hex(answer) + "\n");
    CValue dict = CValue::Dictionary();
    CValue secu = CValue::Array();
    for (const char* psz : {"600000", "000001"}) {
        CValue one = CValue::Dictionary();
        one.Set("ZQCODE", CValue::Text(psz));
        one.Set("ZQSETCODE", CValue::Integer(psz[0] == '6' ? 1 : 0));
        secu.Append(one);
    }
    dict.Set("Secu", secu);
    CValue want = CValue::Array();
    want.Append(CValue::Text("VOL"));
    want.Append(CValue::Text("CLOSE"));
    dict.Set("WantCol", want);
    auto rec = std::make_shared<Recorder>();
    for (int nTarget : {1, 2, 3})
        EXPECT_EQ(m_bridge->GetCombHQ(dict, nTarget, 0, 0, RecordTo(rec, CValue::Integer(nTarget))),
                  1);
    CValue list = CValue::Dictionary();
    list.Set("SetDomain", CValue::Integer(6));
    list.Set("Startxh", CValue::Integer(70000));
    list.Set("WantNum", CValue::Integer(2));
    list.Set("WantCol", want);
    EXPECT_EQ(m_bridge->GetMultiHQ(list, 0, 0, 0, RecordTo(rec, CValue::Integer(4))), 1);
    // A nil record: sent, decoded, nobody called.
    EXPECT_EQ(m_bridge->GetMultiHQ(list, 0, 0, 0, nullptr), 1);
    // 81 securities are not sent.
    CValue many = CValue::Array();
    for (int i = 0; i < 81; ++i)
        many.Append(secu.At(0));
    CValue big = CValue::Dictionary();
    big.Set("Secu", many);
    EXPECT_EQ(m_bridge->GetCombHQ(big, 1, 0, 0, RecordTo(rec)), 0);
    EXPECT_TRUE(m_bridge->GetCombHQData(big).IsNull());
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 4 && m_bridge->PendingCount() == 0; }));

    std::vector<peer::JournalEntry> got = Redirects();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].body, m_bridge->GetCombHQData(dict).AsText());
    EXPECT_EQ(got[3].body, m_bridge->GetMultiHQData(list).AsText());
    EXPECT_EQ(got[3].body.substr(17, 4), std::string("\x70\x11\x01\x00", 4));  // 70,000

    std::map<int64_t, CValue> byTarget;
    for (const Recorder::Call& c : rec->calls)
        byTarget[c.second.AsInteger()] = c.first;
    for (int64_t n : {1, 4}) {
        const CValue& data = byTarget[n].Get("KEY_DATA");
        ASSERT_EQ(data.Count(), 3u) << n;
        EXPECT_EQ(data.At(0).At(3).AsText(), "CLOSE");
        EXPECT_EQ(data.At(0).At(4).AsText(), "VOL");
        EXPECT_EQ(data.At(1).At(2).AsText(), "\xe4\xb8\xad\xe5\x9b\xbd");
        EXPECT_EQ(data.At(2).At(1).AsText(), "000001");
        EXPECT_EQ(data.At(2).At(4).AsInteger(), 400);
    }
    // The cut answer: the second row reads as zeros.
    const CValue& cut = byTarget[2].Get("KEY_DATA");
    ASSERT_EQ(cut.Count(), 3u);
    EXPECT_EQ(cut.At(1).At(1).AsText(), "600000");
    EXPECT_EQ(cut.At(2).At(1).AsText(), "");
    EXPECT_EQ(cut.At(2).At(4).AsInteger(), 0);
    // The empty answer reaches the caller without "KEY_DATA".
    EXPECT_EQ(byTarget[3].Find("KEY_DATA"), nullptr);
    EXPECT_EQ(byTarget[3].Get("ERR_CODE").AsInteger(), 0);
}
