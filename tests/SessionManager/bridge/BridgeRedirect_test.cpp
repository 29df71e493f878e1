// Redirect jobs and the structured quote requests end to end: the bridge on
// the real core and engine against quote_peer, whose journal holds every
// request's option (function, target, bridge byte) and body as received,
// and whose answers are records written from the record tables.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "SessionManager/AppCore.h"
#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/QuoteRequests.h"
#include "net/engine/base/TAInterfaces.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/QuoteRecord.h"
#include "tests/peers/common/QuoteTableAnswers.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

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
    // Runs for each job the hooked session is about to send and files its text under the request
    // number. A call without an event or a job is passed over, and the result is 0 on both paths.
    int OnSendBefore(qim::mobile::ISession*, qim::mobile::HookEvent* pEvent) override {
        if (pEvent == nullptr || pEvent->pJob == nullptr) return 0;
        // Null and zero are the starting values, so a Get that writes nothing still leaves
        // something defined to store below.
        const char* psz = nullptr;
        pEvent->pJob->Get("JobDataString", &psz);
        DWORD_PTR nData = 0;
        pEvent->pJob->Get("JobData", &nData);
        // Text takes the same lock, so the test body can look up a number while a send is being
        // recorded.
        std::lock_guard<std::mutex> lock(m_lock);
        // A job sent without text is stored as an empty string, which keeps it apart from a job
        // that was not sent at all. A second send under the same number replaces the first text.
        m_texts[static_cast<uint32_t>(nData)] = psz != nullptr ? psz : "";
        return 0;
    }
    int OnRecvAfter(qim::mobile::ISession*, qim::mobile::HookEvent*) override { return 0; }
    // Returns a copy made under the lock, so the caller's string does not depend on later sends.
    // An unknown number gives "<not sent>", which cannot be confused with the "" of a job that
    // carried no text.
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
    // rfind with position 0 can match at the very start alone, which makes this a prefix test.
    // Clearing bResponds makes the delegate refuse every selector without taking it off the
    // bridge.
    bool RespondsTo(std::string_view selector) const override {
        return bResponds && selector.rfind("DelegateHQ", 0) == 0;
    }
    // Keeps the name, ignores the JSON text and never calls the record back. The 7 differs from
    // the 1 and 0 the core's path returns in these tests, so the caller can tell who took the
    // request.
    long DelegateHQPBJson(const std::string& name, const std::string&, int,
                          const SessionCallParamPtr&) override {
        calls.push_back("PBJson " + name);
        return 7;
    }
    // Logs code, setcode, target and type in that order: code 600000, setcode 1, target 3, type 2
    // become "sub 600000 1 3 2". The unsubscribe twin differs in its first word.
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
    // Entries stay in call order; a test compares the whole vector, so an unexpected extra call
    // shows up as well.
    std::vector<std::string> calls;
};

// A 4650 record: market at 2, levels at 31.
std::string HQInfoRecord(int16_t nMarket, uint8_t nLevels) {
    // The 40 bytes leave room behind the levels byte at 31. A test that wants a record without
    // that byte cuts it to 31 bytes, offsets 0 to 30.
    peer::RecordWriter w(40);
    w.U16(0, 4650);
    w.Int16(2, nMarket);
    w.Bytes(4, "600000");
    w.Byte(31, nLevels);
    return w.Data();
}

// Builds the option bytes expected in the journal: the function with its low byte first, the
// target, then a 1 if the bridge byte is wanted. Option(4650, 4, false) is 2A 12 04, since 4650 is
// 0x122A; with the bridge byte it has four bytes instead of three.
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
        // The session holds a plain pointer to m_hook, a member of this fixture, so the hook comes
        // off before the base class tears the rest down. The pointer is null in tests that never
        // call Open, and also when an ASSERT inside Open returned early.
        if (m_pHooked != nullptr) m_pHooked->DelSessionEventHook(&m_hook);
        BridgeTest::TearDown();
    }
    // The sessions of the types, connected and logged in; the journal hook
    // on the quote session.
    void Open(const std::string& scenario, std::initializer_list<int> types = {0}) {
        // The cluster lines come first and the test's own peer script follows them, so a scenario
        // holds just its "func" lines, each ended by a newline.
        Start("cluster 100\ncluster 101\ncluster 500\n" + scenario);
        // The types are opened one after another, each fully logged in before the next starts. The
        // list must contain 0, because the quote session is fetched and used without a check after
        // the loop.
        for (int nType : types) {
            // A fresh recorder for each type: with a shared one, the first type's callback would
            // already satisfy the wait for the second.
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
                // The answer to the login request does not mark the session as logged in here;
                // this commit does, and the wait for IsLoginOK below depends on it.
                SessionMgr::Instance().CommitSessionLogin(pSession, "user", "user", "Branch", 0);
            }
            ASSERT_TRUE(RunUntil([&] { return pSession->IsLoginOK(); }));
        }
        m_pHooked = SessionMgr::Instance().GetSession(0);
        // Hooked after the logins, so the recorded texts start with the requests of the test
        // itself.
        m_pHooked->AddSessionEventHook(&m_hook);
    }
    // The redirects the test sent: the exchange-rate service asks for its
    // rates (markets 10, 38 and 101) on every quote login too.
    std::vector<peer::JournalEntry> Redirects() {
        // Filters a snapshot of the peer's journal down to the commands 9908 and 9918, keeping
        // their order of arrival.
        std::vector<peer::JournalEntry> out;
        for (const peer::JournalEntry& e : m_peer.Journal()) {
            if (e.Command() != 9908 && e.Command() != 9918) continue;
            // Takes the low byte of the market field at offset 2. Bodies under four bytes, such as
            // "q" or an empty one, get -1 and are kept. A test body with 10, 38 or 101 at that
            // offset would vanish from the result, so test data must avoid these values there.
            const int nMarket = e.body.size() >= 4 ? static_cast<uint8_t>(e.body[2]) : -1;
            if (nMarket == 10 || nMarket == 38 || nMarket == 101) continue;
            out.push_back(e);
        }
        return out;
    }
    // Switches the forcing through the bridge's public option call. The setting lasts until it is
    // switched back, so a test brackets the requests it is meant for with a true and a false call.
    void SetForceL1(bool b) {
        CValue opt = CValue::Dictionary();
        opt.Set("MSGTYPE", CValue::Text(b ? "SETFORCETARGETL1" : "UNSETFORCETARGETL1"));
        m_bridge->SetOption(opt);
    }

    JobDataHook m_hook;
    // Not owned. Set at the very end of Open, so a non-null value means the hook has been
    // registered.
    qim::mobile::ISession* m_pHooked = nullptr;
};

}  // namespace

// Sends ten requests, numbered 1 to 10 in call order; the tenth names a session type that was not
// opened. The journal index is therefore the request number minus one, while m_hook.Text takes the
// number itself.
TEST_F(BridgeRedirectTest, RedirectsCarryFunctionTargetBridgeByteAndJobData) {
    Open("");
    auto rec = std::make_shared<Recorder>();
    const std::string m1 = HQInfoRecord(1, 10);
    const std::string m2 = HQInfoRecord(2, 10);
    // Forcing covers the first two requests. Both go out with target 0 instead of 4, but just the
    // market 1 record has its levels lowered; the market 2 record stays as it is. The third
    // request repeats the first record with forcing off and must arrive unchanged.
    SetForceL1(true);
    EXPECT_EQ(m_bridge->CallRedirectJob(4650, 4, 1, CValue::Bytes(m1), 0, RecordTo(rec)), 1);
    EXPECT_EQ(m_bridge->CallRedirectJob(4650, 4, 0, CValue::Bytes(m2), 0, RecordTo(rec)), 1);
    SetForceL1(false);
    EXPECT_EQ(m_bridge->CallRedirectJob(4650, 4, 0, CValue::Bytes(m1), 0, RecordTo(rec)), 1);
    // An empty record sends no body; its echo is empty too.
    EXPECT_EQ(m_bridge->CallRedirectJob(4653 + 0x10000, 0x102, 9, CValue(), 0, RecordTo(rec)), 1);
    // One parameter block serves requests 5 to 7; they differ in the cache argument and in the
    // operation text, so differences in the job texts below come from those two.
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
    // The argument behind the record ends up inverted in the job text: 0 gives "NoUpdate":"1" and
    // 1 gives "NoUpdate":"0". Request 1 leaves it out and its job text is empty.
    EXPECT_EQ(m_bridge->CallRedirectJob(4654, 1, 0, CValue::Bytes("d"), 0, RecordTo(rec), 0), 1);
    EXPECT_EQ(m_bridge->CallRedirectJob(4654, 1, 0, CValue::Bytes("e"), 0, RecordTo(rec), 1), 1);
    // No session of the type: the number is used up, nothing kept.
    EXPECT_EQ(m_bridge->CallRedirectJob(4654, 1, 0, CValue::Bytes("f"), 8, RecordTo(rec)), 0);
    // The index counts the refused request and the pending count does not, hence 10 against 9.
    // Both checks stand before the RunUntil, because the records leave the pending list as their
    // answers are delivered.
    EXPECT_EQ(m_bridge->LastJobIndex(), 10u);
    EXPECT_EQ(m_bridge->PendingCount(), 9u);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 9; }));

    std::vector<peer::JournalEntry> got = Redirects();
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[0].option, Option(4650, 0, true));
    // The expected body is the original record with byte 31 lowered from 10 to 5; comparing the
    // whole string also proves that no other byte was touched.
    std::string m1Five = m1;
    m1Five[31] = 5;
    EXPECT_EQ(got[0].body, m1Five);
    EXPECT_EQ(got[1].option, Option(4650, 0, false));
    EXPECT_EQ(got[1].body, m2);
    EXPECT_EQ(got[2].option, Option(4650, 4, false));
    EXPECT_EQ(got[2].body, m1);
    // Each argument is narrowed on its way out: 4653 + 0x10000 keeps its low 16 bits and is 4653
    // again, target 0x102 keeps its low byte 2, and the third argument 9 turns into a bridge byte
    // of 1.
    EXPECT_EQ(got[3].option, Option(4653, 2, true));
    EXPECT_EQ(got[3].body, "");
    EXPECT_EQ(got[4].option, Option(4654, 1, false));

    // The empty text says that request 1 was sent without job data; had the hook missed it, this
    // would read "<not sent>".
    EXPECT_EQ(m_hook.Text(1), "");
    // The page and view numbers are written as quoted text and the batch number as a bare number.
    // The cache argument 2 gives "1" and 0 gives "0". This overload has no operation argument, so
    // "OperType" is absent.
    EXPECT_EQ(m_hook.Text(5), R"({"PageID":"7","BatchID":3,"ViewID":"9","GetCache":"1"})");
    EXPECT_EQ(m_hook.Text(6),
              R"({"PageID":"7","BatchID":3,"ViewID":"9","GetCache":"0","OperType":"Refresh"})");
    // An operation passed as nullopt still writes the key, with the text "(null)". The raw string
    // needs the x delimiter because a parenthesis followed by a quote occurs inside the text and
    // would end a plain one.
    EXPECT_EQ(m_hook.Text(7),
              R"x({"PageID":"7","BatchID":3,"ViewID":"9","GetCache":"0","OperType":"(null)"})x");
    EXPECT_EQ(m_hook.Text(8), R"({"NoUpdate":"1"})");
    EXPECT_EQ(m_hook.Text(9), R"({"NoUpdate":"0"})");

    // The echoes came back as bytes; the empty one without "KEY_DATA".
    size_t nEmpty = 0;
    // Answers may be recorded in any order, so the loop counts those without data instead of
    // looking for request 4 by position.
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

// Sends one request on each of three session types and one with a record that cannot be called,
// then shows which callbacks happen. Each recorder parameter names its request, so the final list
// tells exactly who was answered.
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
    // The object is the same recorder the others use, so a call made in spite of the missing
    // response would appear in rec->calls and upset the counts below.
    mute->CallBackObj = rec;
    EXPECT_EQ(m_bridge->CallRedirectJob(4650, 0, 0, CValue::Bytes("m"), 0, mute), 1);
    // Both conditions are needed: the calls cover the quote and news requests, while the TQ and
    // mute ones can be seen in the journal alone.
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 2 && Redirects().size() == 4; }));
    // The last answers have been drained too: one more round trip.
    EXPECT_EQ(m_bridge->CallRedirectJob(4650, 0, 0, CValue::Bytes("z"), 0,
                                        RecordTo(rec, CValue::Text("last"))),
              1);
    // Three calls, not five: the first two plus "last". The parameters checked below show that
    // neither the mute record nor the TQ one slipped in.
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 3; }));
    std::vector<std::string> params;
    for (const Recorder::Call& c : rec->calls)
        params.push_back(c.second.AsText());
    // The answers come from different sessions with no fixed order between them, so the names are
    // sorted before the comparison.
    std::sort(params.begin(), params.end());
    EXPECT_EQ(params, (std::vector<std::string>{"last", "news", "quote"}));
    // The TQ session's answer handler takes no redirect answers: its record
    // stays pending.
    EXPECT_EQ(m_bridge->PendingCount(), 1u);
}

TEST_F(BridgeRedirectTest, JsonTickRequestGoesOutAsItsBlockAndComesBackAsJson) {
    // The second item's 1049 is the value looked up after the round trip through the binary record
    // and the JSON text.
    const std::vector<peer::TickItem> items = {{93000, 1050, 200, 1}, {93003, 1049, 5, 2}};
    // The peer picks its answer by function and target: target 3 gets the zipped tick record,
    // target 5 an empty body. The targets in the JSON texts below therefore choose the answer.
    Open("func 4646@3 hex=" + peer::ToHex(peer::Tick2Answer(1, "600000", 42, 2, items)) +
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
    // "[1]" is valid JSON but an array, and "{" does not parse; both give 0. With the wrongly
    // ended name that makes three refusals, and the journal count of 2 below confirms that nothing
    // was sent for them.
    EXPECT_EQ(m_bridge->CallPBJson("X.PBZBCJ", "[1]", 0, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->CallPBJson("X.PBZBCJ", "{", 0, RecordTo(rec)), 0);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 2; }));

    std::vector<peer::JournalEntry> got = Redirects();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].option, Option(4646, 3, false));
    // The block expected from the first JSON text: setcode 1 at offset 2, the code at 4, bReverse
    // at 26 and wantNum 20 at 31. The four bytes at 27 are all ones although the text names no
    // value for them.
    peer::RecordWriter w(46);
    w.U16(0, 4646);
    w.U16(2, 1);
    w.Bytes(4, "600000");
    w.Byte(26, 1);
    w.U32(27, 0xFFFFFFFF);
    w.U16(31, 20);
    EXPECT_EQ(got[0].body, w.Data());

    // The parameter tells the two answers apart, whatever their order. An empty answer still
    // arrives as the text "{}" under "KEY_DATA", whereas an empty raw redirect answer comes
    // without that key.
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
        // The outer index picks the second tick, the inner one its second value.
        EXPECT_EQ(v.Get("listItemArray").At(1).At(1).AsInteger(), 1049);
        EXPECT_EQ(c.first.Get("ERR_CODE").AsInteger(), 0);
    }

    // With the vendor's delegate set, it takes the call; the core sees none.
    auto delegate = std::make_shared<Level2Delegate>();
    m_bridge->SetSZCloudeSDKNotify(delegate);
    EXPECT_EQ(m_bridge->CallPBJson("HQ.PBZBCJ", "{}", 0, RecordTo(rec)), 7);
    // A delegate that no longer responds does not hand the request back to the core: the call
    // returns 0, the delegate's list keeps its single entry, and the journal stays at two
    // redirects.
    delegate->bResponds = false;
    EXPECT_EQ(m_bridge->CallPBJson("HQ.PBZBCJ", "{}", 0, RecordTo(rec)), 0);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"PBJson HQ.PBZBCJ"});
    EXPECT_EQ(Redirects().size(), 2u);
}

// Runs the combined quote and the list request against the same answer bytes, then a cut and an
// empty answer, and checks which requests leave the bridge at all.
TEST_F(BridgeRedirectTest, CombinedQuotesAndListsDecodeThroughThePeer) {
    // The first name is given in GBK bytes and is expected back as UTF-8 further down. The prices
    // 10.5 and 9.25 are stored as the bit patterns of floats, next to plain integer volumes.
    std::vector<peer::CombRow> rows(2);
    rows[0] = {1, "600000", "\xd6\xd0\xb9\xfa", {peer::FloatBits(10.5f), 300}};
    rows[1] = {0, "000001", "", {peer::FloatBits(9.25f), 400}};
    // Bits 0 and 5 select the two value columns, and the values in each row follow the bit order:
    // CLOSE first, then VOL. The request below names them the other way round, so the header check
    // shows that the answer decides the order.
    const std::string answer = peer::CombAnswer(1u | (1u << 5), 0, 2, rows);
    // Target 1: the whole answer; target 2: cut inside the second row;
    // target 3: an empty answer.
    Open("func 4651@1 hex=" + peer::ToHex(answer) +
         " zip\nfunc 4651@2 hex=" + peer::ToHex(answer.substr(0, answer.size() - 3)) +
         "\nfunc 4651@3 hex=\nfunc 4652 hex=" + peer::ToHex(answer) + "\n");
    CValue dict = CValue::Dictionary();
    CValue secu = CValue::Array();
    for (const char* psz : {"600000", "000001"}) {
        CValue one = CValue::Dictionary();
        one.Set("ZQCODE", CValue::Text(psz));
        // Code 600000 gets set code 1 and 000001 gets 0, the same pairs as in the prepared rows.
        one.Set("ZQSETCODE", CValue::Integer(psz[0] == '6' ? 1 : 0));
        secu.Append(one);
    }
    dict.Set("Secu", secu);
    CValue want = CValue::Array();
    want.Append(CValue::Text("VOL"));
    want.Append(CValue::Text("CLOSE"));
    dict.Set("WantCol", want);
    auto rec = std::make_shared<Recorder>();
    // The target selects the peer's answer and doubles as the callback parameter, so byTarget can
    // file the answers later. The list request takes the free number 4.
    for (int nTarget : {1, 2, 3})
        EXPECT_EQ(m_bridge->GetCombHQ(dict, nTarget, 0, 0, RecordTo(rec, CValue::Integer(nTarget))),
                  1);
    CValue list = CValue::Dictionary();
    list.Set("SetDomain", CValue::Integer(6));
    // Larger than 16 bits can hold: 70000 is 0x11170, seen in the request body as 70 11 01 00. A
    // field cut to two bytes would arrive as 4464.
    list.Set("Startxh", CValue::Integer(70000));
    list.Set("WantNum", CValue::Integer(2));
    list.Set("WantCol", want);
    EXPECT_EQ(m_bridge->GetMultiHQ(list, 0, 0, 0, RecordTo(rec, CValue::Integer(4))), 1);
    // A nil record: sent, decoded, nobody called.
    EXPECT_EQ(m_bridge->GetMultiHQ(list, 0, 0, 0, nullptr), 1);
    // 81 securities are not sent.
    CValue many = CValue::Array();
    // The same security 81 times over: the limit goes by the number of entries, not by distinct
    // codes. GetCombHQ then returns 0 and GetCombHQData a null value.
    for (int i = 0; i < 81; ++i)
        many.Append(secu.At(0));
    CValue big = CValue::Dictionary();
    big.Set("Secu", many);
    EXPECT_EQ(m_bridge->GetCombHQ(big, 1, 0, 0, RecordTo(rec)), 0);
    EXPECT_TRUE(m_bridge->GetCombHQData(big).IsNull());
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 4 && m_bridge->PendingCount() == 0; }));

    std::vector<peer::JournalEntry> got = Redirects();
    // Three combined requests and two list requests; the oversized one left no trace. Indexes 0
    // and 3 are the first of each kind.
    ASSERT_EQ(got.size(), 5u);
    // The GetCombHQData and GetMultiHQData results must equal the bodies received, so a caller can
    // rely on them to show what will be sent.
    EXPECT_EQ(got[0].body, m_bridge->GetCombHQData(dict).AsText());
    EXPECT_EQ(got[3].body, m_bridge->GetMultiHQData(list).AsText());
    EXPECT_EQ(got[3].body.substr(17, 4), std::string("\x70\x11\x01\x00", 4));  // 70,000

    // Files each answer under its parameter, which makes the checks below independent of the order
    // of arrival.
    std::map<int64_t, CValue> byTarget;
    for (const Recorder::Call& c : rec->calls)
        byTarget[c.second.AsInteger()] = c.first;
    // Answer 1 came zipped for function 4651 and answer 4 plain for 4652, yet both must decode to
    // the same table.
    for (int64_t n : {1, 4}) {
        const CValue& data = byTarget[n].Get("KEY_DATA");
        // The first row is the header, so two securities make three rows. Columns 0 to 2 are fixed
        // and the requested values start at column 3.
        ASSERT_EQ(data.Count(), 3u) << n;
        EXPECT_EQ(data.At(0).At(3).AsText(), "CLOSE");
        EXPECT_EQ(data.At(0).At(4).AsText(), "VOL");
        EXPECT_EQ(data.At(1).At(2).AsText(), "\xe4\xb8\xad\xe5\x9b\xbd");
        EXPECT_EQ(data.At(2).At(1).AsText(), "000001");
        EXPECT_EQ(data.At(2).At(4).AsInteger(), 400);
    }
    // The cut answer: the row it holds whole is read, the cut one is not.
    const CValue& cut = byTarget[2].Get("KEY_DATA");
    // The header plus the one complete row. Cutting three bytes damages the last value of the
    // second row, and that row is dropped whole instead of being filled up.
    ASSERT_EQ(cut.Count(), 2u);
    EXPECT_EQ(cut.At(1).At(1).AsText(), "600000");
    // The empty answer reaches the caller without "KEY_DATA".
    EXPECT_EQ(byTarget[3].Find("KEY_DATA"), nullptr);
    EXPECT_EQ(byTarget[3].Get("ERR_CODE").AsInteger(), 0);
}

namespace {

// One member of the request family: how it is sent, the function its
// answer is written for, a fixture answer from the record tables and a
// check of the decoded value.
struct Member {
    // Names the member in failure messages; nothing is looked up by it.
    const char* pszName;
    uint16_t nFunction;
    // Sends the request with the given target and record; the test expects 1 as the result.
    // Requests that take no dictionary fit in as well, because the arguments are bound inside.
    std::function<long(SessionMgrBridge&, uint64_t, SessionCallParamPtr)> send;
    std::string answer;
    // Applied to the complete answer alone. For cut or empty answers just the kind of the value is
    // tested.
    std::function<bool(const CValue&)> check;
};

// The dictionary naming one security that many of the requests below start from. Each call builds
// a new one, so a block may add keys to it.
CValue Stock() {
    CValue d = CValue::Dictionary();
    d.Set("ZQSETCODE", CValue::Integer(1));
    d.Set("ZQCODE", CValue::Text("600000"));
    return d;
}

// Builds the table, one block per request. A typical fixture is a header followed by a single
// entry, with the writer's size given as header plus entry; the check reads one field of that
// entry, which fails if the decoder's count position, entry start or field offset is wrong.
std::vector<Member> Members() {
    using B = SessionMgrBridge;
    std::vector<Member> out;
    // Turns a bridge method and its dictionary into the common send form. The two arguments
    // between target and record are fixed at zero.
    auto with = [](long (B::*pfn)(const CValue&, uint64_t, uint64_t, int, SessionCallParamPtr),
                   CValue dict) {
        // The closure keeps its own CValue, but a later Set on the block's variable could still
        // reach it; a block that reuses its dictionary for a second member therefore has to copy
        // it deeply first.
        return [pfn, dict](B& b, uint64_t t, SessionCallParamPtr cb) {
            return (b.*pfn)(dict, t, 0, 0, std::move(cb));
        };
    };
    {
        // A 39-byte header with the count at 29, then one 18-byte tick that starts with its time.
        peer::RecordWriter w(39 + 18);
        w.Int16(0, 1);
        w.Int16(29, 1);
        w.U32(39, 93000);
        CValue d = Stock();
        d.Set("Startxh", CValue::Integer(70000));
        out.push_back({"tick list", 4655, with(&B::GetTickInfo, d), w.Data(), [](const CValue& v) {
                           return v.Get("array").At(0).Get("second").AsInteger() == 93000;
                       }});
    }
    {
        // A 96-byte header and one 120-byte entry, whose price lies 28 bytes in. 10.5 has an exact
        // binary form, so the check can compare with ==.
        peer::RecordWriter w(96 + 120);
        w.Byte(0, 1);
        w.Bytes(10, "600000");
        w.Float(96 + 28, 10.5f);
        out.push_back(
            {"quote information", 4650, with(&B::GetHQInfo, Stock()), w.Data(),
             [](const CValue& v) { return v.Get("HQInfo").Get("Now").AsReal() == 10.5; }});
    }
    {
        peer::RecordWriter w(10 + 76);
        w.Int16(0, 1);
        w.U32(2, 20241213);
        // This request takes no dictionary, so it does not fit the helper above and gets a closure
        // of its own.
        out.push_back({"new-share calendar", 4659,
                       [](B& b, uint64_t t, SessionCallParamPtr cb) {
                           return b.GetXGSG2(t, 0, 0, std::move(cb));
                       },
                       w.Data(),
                       [](const CValue& v) {
                           return v.Get("lCurDate").AsInteger() == 20241213 &&
                                  v.Get("XGSG_Cfg").Count() == 1;
                       }});
    }
    {
        std::vector<peer::CombRow> one(1);
        // The row carries 7003021 and the check wants 21 as the count, so the decoder must not
        // pass the value on as it stands.
        one[0] = {1, "999999", "", {7003021}};
        out.push_back({"new-share counts", 4651, with(&B::GetXGNum, CValue::Dictionary()),
                       peer::CombAnswer(0x400000, 0, 1, one),
                       [](const CValue& v) { return v.Get("ZQSL").AsInteger() == 21; }});
    }
    {
        // Built from pieces on purpose: "\x01" and "600000" in one literal would be read as a
        // single long hex escape, and the zero bytes are added as characters because a C string
        // would end at the first one.
        std::string area =
            std::string("\x01") + "600000" + '\0' + "N" + '\0' + "p" + '\0' + std::string(4, '\0');
        // The length 2 is passed so that the zero byte counts too. The area's size follows as a
        // 16-bit number, low byte first: 1 + 7 + 2 + 2 + 4 is 16, which fits the low byte.
        std::string answer = std::string("\x01\x00", 2);
        answer += static_cast<char>(area.size());
        answer += '\0';
        CValue d = CValue::Dictionary();
        d.Set("Code", CValue::Text("6000"));
        out.push_back(
            {"symbol search", 10003, with(&B::GetSymbol, d), answer + area, [](const CValue& v) {
                 return v.Count() == 1 && v.At(0).Get("ZQCODE").AsText() == "600000";
             }});
    }
    {
        peer::RecordWriter w(36 + 11);
        w.Int16(32, 1);
        w.Float(36, 10.5f);
        out.push_back(
            {"order queue", 4672, with(&B::GetTMGPX, Stock()), w.Data(),
             [](const CValue& v) { return v.Get("Buy").At(0).Get("Price").AsReal() == 10.5; }});
    }
    {
        // The header ends at 30 and holds the count at 28; the single volume takes the last two
        // bytes.
        peer::RecordWriter w(32);
        w.Int16(28, 1);
        w.Int16(30, 300);
        out.push_back(
            {"queued volumes", 4673, with(&B::GetTMGTK, Stock()), w.Data(), [](const CValue& v) {
                 return v.Get("SIM_TMGTK").At(0).Get("Tk_Volume").AsInteger() == 300;
             }});
    }
    {
        peer::RecordWriter w(2 + 32);
        w.Int16(0, 1);
        w.Bytes(4, "600000");
        w.Int16(11, 4);
        w.Float(18, 0.01f);
        CValue d = CValue::Dictionary();
        d.Set("XSFLAG", CValue::Integer(2));
        out.push_back(
            {"deep warnings", 4663, with(&B::GetDeepWarn, d), w.Data(), [](const CValue& v) {
                 return v.At(0).Get("Description").AsText() ==
                        "\xe5\x8a\xa0\xe9\x80\x9f\xe6\x8b\x89\xe5\x8d\x87";
             }});
        d = d.DeepCopy();  // the first member keeps its own dictionary
        // Same function and same answer bytes as the member before, but with this flag in the
        // request the result carries "WarnDes". The layout is thus chosen by what was asked, not
        // by anything in the answer.
        d.Set("ZSFLAG", CValue::Bool(true));
        out.push_back({"deep warnings, index layout", 4663, with(&B::GetDeepWarn, d), w.Data(),
                       [](const CValue& v) { return v.At(0).Find("WarnDes") != nullptr; }});
    }
    {
        peer::RecordWriter w(8 + 30);
        w.U32(0, 1);
        w.Int16(6, 1);
        w.Float(8 + 26, 95.0f);
        out.push_back({"key line", 4690, with(&B::GetKeyLine, CValue::Dictionary()), w.Data(),
                       [](const CValue& v) { return v.At(0).Get("MATCH").AsReal() == 95.0; }});
    }
    {
        peer::RecordWriter w(27 + 3);
        w.Bytes(27, "tip");
        out.push_back({"tip", 4668, with(&B::GetTipInfo, Stock()), w.Data(),
                       [](const CValue& v) { return v.Get("TXT").AsText() == "tip"; }});
    }
    {
        // One number is filled in, yet "SEATSTR" must have 80 entries: the list has a fixed
        // length, whatever the record holds.
        peer::RecordWriter w(1306);
        w.Bytes(26, "1234");
        out.push_back(
            {"seats", 4640, with(&B::GetSeatInfo, Stock()), w.Data(), [](const CValue& v) {
                 return v.Get("SEATNO").At(0).AsText() == "1234" && v.Get("SEATSTR").Count() == 80;
             }});
    }
    {
        peer::RecordWriter w(28 + 128);
        w.U32(24, 1);
        // The time sits one byte into the entry, at offset 29, so the field is not aligned.
        w.U32(28 + 1, 93000);
        out.push_back({"market changes", 4677, with(&B::GetMarketChange, CValue::Dictionary()),
                       w.Data(), [](const CValue& v) {
                           return v.Get("Data").At(0).Get("SignalTime").AsInteger() == 93000;
                       }});
    }
    {
        peer::RecordWriter w(35 + 18);
        w.Int16(33, 1);
        w.U32(35 + 10, 777);
        out.push_back(
            {"minutes", 4653, with(&B::GetZSTInfo, Stock()), w.Data(),
             [](const CValue& v) { return v.Get("list").At(0).Get("NV").AsInteger() == 777; }});
    }
    {
        peer::RecordWriter w(33 + 36);
        w.Int16(27, 1);
        w.U32(33, 20241213);
        out.push_back({"bars", 4654, with(&B::GetFXTInfo, Stock()), w.Data(), [](const CValue& v) {
                           return v.Get("list").At(0).Get("ymd").AsInteger() == 20241213;
                       }});
    }
    {
        peer::RecordWriter w(27 + 5);
        // The text length stands at 23 and the text follows at 27; the result must have exactly
        // these five characters.
        w.U32(23, 5);
        w.Bytes(27, "<x/>!");
        out.push_back({"XML block", 4632, with(&B::GetXmlBlockInfo, CValue::Dictionary()), w.Data(),
                       [](const CValue& v) { return v.Get("buf").AsText() == "<x/>!"; }});
    }
    {
        peer::RecordWriter w(2 + 24);
        w.Int16(0, 1);
        w.Bytes(4, "600000");
        CValue d = CValue::Dictionary();
        CValue items = CValue::Array();
        CValue item = CValue::Dictionary();
        // 2.75 can be held exactly by a float, so the narrowed value in the request body can later
        // be compared for equality.
        item.Set("value1", CValue::Real(2.75));
        items.Append(item);
        d.Set("items", items);
        out.push_back({"condition search", 4667, with(&B::GetQQSearchInfo, d), w.Data(),
                       [](const CValue& v) { return v.At(0).Get("code").AsText() == "600000"; }});
    }
    {
        peer::RecordWriter w(2 + 4);
        w.Int16(0, 1);
        w.U32(2, 20241216);
        out.push_back({"trading days", 4666, with(&B::GetCalcDate, CValue::Dictionary()), w.Data(),
                       [](const CValue& v) { return v.At(0).AsInteger() == 20241216; }});
    }
    {
        peer::RecordWriter w(6 + 74);
        w.U32(0, 20241213);
        w.Int16(4, 1);
        w.U32(6 + 70, 300);
        out.push_back(
            {"hot list", 4664, with(&B::GetHotInfo, CValue::Dictionary()), w.Data(),
             [](const CValue& v) { return v.Get("DATA").At(0).Get("RATE").AsInteger() == 300; }});
    }
    {
        const std::string text = "1,600000";
        std::string answer(4, '\0');
        // The text length goes into the header at offset 2. It is 8 here, so the high byte may
        // stay zero.
        answer[2] = static_cast<char>(text.size());
        out.push_back({"option list", 4660, with(&B::GetOptionInfo, CValue::Dictionary()),
                       answer + text,
                       [](const CValue& v) { return v.At(0).Get("ZQCODE").AsText() == "600000"; }});
    }
    return out;
}

}  // namespace

// Every member through quote_peer: target 1 answers its fixture, target 2
// the fixture cut in half, target 3 nothing at all, target 4 never.
TEST_F(BridgeRedirectTest, EveryMemberDecodesItsAnswerFromThePeer) {
    const std::vector<Member> members = Members();
    std::string scenario;
    std::set<uint16_t> functions;
    for (const Member& m : members) {
        // Two members share function 4663 and the peer needs its lines once. The first member's
        // answer is used for both, so members with the same function must bring the same fixture.
        if (!functions.insert(m.nFunction).second) continue;
        if (m.nFunction == 10003) {
            scenario += "func 10003 hex=" + peer::ToHex(m.answer) + "\n";
            continue;
        }
        scenario +=
            "func " + std::to_string(m.nFunction) + "@1 hex=" + peer::ToHex(m.answer) + "\n";
        // Half the length normally falls inside the header or the entry, which makes the decoder
        // meet a record that ends too early.
        scenario += "func " + std::to_string(m.nFunction) +
                    "@2 hex=" + peer::ToHex(m.answer.substr(0, m.answer.size() / 2)) + "\n";
        scenario += "func " + std::to_string(m.nFunction) + "@3 hex=\n";
        // Requests to target 4 get no answer and stay pending, which the count near the end relies
        // on.
        scenario += "func " + std::to_string(m.nFunction) + "@4 silent\n";
    }
    // The symbol search is a raw command without target: the fixture only.
    Open(scenario);
    auto rec = std::make_shared<Recorder>();
    int nSent = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        for (uint64_t nTarget : {1, 2, 3, 4}) {
            if (members[i].nFunction == 10003 && nTarget != 1) continue;
            // Packs the member and the target into one number: member 3 with target 2 gives 32,
            // taken apart below by dividing by 10. This works as long as targets stay below 10.
            CValue param = CValue::Integer(static_cast<int64_t>(i * 10 + nTarget));
            ASSERT_EQ(members[i].send(*m_bridge, nTarget, RecordTo(rec, param)), 1)
                << members[i].pszName;
            // Counts the callbacks to wait for: three for each member, but one for the symbol
            // search and none for target 4.
            if (nTarget != 4) ++nSent;
        }
    }
    ASSERT_TRUE(RunUntil([&] { return static_cast<int>(rec->calls.size()) == nSent; }));
    for (const Recorder::Call& c : rec->calls) {
        const size_t i = static_cast<size_t>(c.second.AsInteger() / 10);
        const int nTarget = static_cast<int>(c.second.AsInteger() % 10);
        const Member& m = members[i];
        SCOPED_TRACE(std::string(m.pszName) + " target " + std::to_string(nTarget));
        EXPECT_NE(nTarget, 4);
        // The key may be missing for a cut or empty answer, and that is accepted; for target 1 it
        // must be there before the check may read it.
        const CValue* pData = c.first.Find("KEY_DATA");
        if (nTarget == 1) {
            ASSERT_NE(pData, nullptr);
            EXPECT_TRUE(m.check(*pData));
        } else if (pData != nullptr) {
            // Cut or empty answers: a decoded value, never the bytes.
            EXPECT_TRUE(pData->IsArray() || pData->IsDictionary());
        }
    }
    // The silent function's records wait; nothing else is left.
    EXPECT_EQ(m_bridge->PendingCount(), members.size() - 1);

    // "Startxh" 70,000 and "value1" 2.75 as the peer received them.
    bool bTick = false, bSearch = false;
    for (const peer::JournalEntry& e : Redirects()) {
        // Puts the function together from its two option bytes. Each goes through uint8_t first,
        // because a char of 0x80 or more may be negative and would spoil the upper bits.
        const uint16_t nFunc = static_cast<uint16_t>(static_cast<uint8_t>(e.option[0]) |
                                                     static_cast<uint8_t>(e.option[1]) << 8);
        // The size test singles out this request and also guarantees that the four bytes at 30
        // exist.
        if (nFunc == 4655 && e.body.size() == 46) {
            EXPECT_EQ(e.body.substr(30, 4), std::string("\x70\x11\x01\x00", 4));
            bTick = true;
        }
        if (nFunc == 4667 && e.body.size() == 354) {
            float f = 0;
            // Copied with memcpy because offset 38 is not aligned for a float.
            std::memcpy(&f, e.body.data() + 38, 4);
            EXPECT_EQ(f, 2.75f);
            bSearch = true;
        }
    }
    EXPECT_TRUE(bTick);
    EXPECT_TRUE(bSearch);
}

// Calls the bridge's change functions directly, without opening a session. The levels drop from 10
// to 5 when target 4, function 4650, market 0 or 1 and ten levels come together while forcing is
// on; each other row breaks one of these conditions.
TEST_F(BridgeRedirectTest, LevelOneForcingChangesOnlyTenLevelQuoteInformationToTargetFour) {
    struct Case {
        uint64_t nTarget, nFunc;
        std::string record;
        bool bFiveLevels;
    } cases[] = {
        {4, 4650, HQInfoRecord(0, 10), true},
        {4, 4650, HQInfoRecord(1, 10), true},
        {4, 4650, HQInfoRecord(2, 10), false},
        {4, 4650, HQInfoRecord(1, 20), false},
        {3, 4650, HQInfoRecord(1, 10), false},
        {4, 4651, HQInfoRecord(1, 10), false},
        {4, 4650, HQInfoRecord(1, 10).substr(0, 31), false},  // no levels byte
        {4, 4650, "", false},
    };
    SetForceL1(true);
    for (const Case& c : cases) {
        const CValue out =
            m_bridge->ChangeHQInfoBspNum(c.nTarget, c.nFunc, CValue::Bytes(c.record));
        // The expected record starts as the input. Byte 31 is written just for rows marked true,
        // whose records are 40 bytes long; the short and empty ones are never indexed.
        std::string want = c.record;
        if (c.bFiveLevels) want[31] = 5;
        EXPECT_EQ(out.AsText(), want) << c.nTarget << " " << c.nFunc << " " << c.record.size();
    }
    // While forcing is on, target 4 becomes 0 and target 1 passes unchanged; the last line of the
    // test shows 4 coming back as 4 once forcing is off.
    EXPECT_EQ(m_bridge->ChangeTarget(4), 0u);
    EXPECT_EQ(m_bridge->ChangeTarget(1), 1u);
    EXPECT_EQ(m_bridge->ChangeSessionType(9), 9);
    SetForceL1(false);
    EXPECT_EQ(m_bridge->ChangeHQInfoBspNum(4, 4650, CValue::Bytes(HQInfoRecord(1, 10))).AsText(),
              HQInfoRecord(1, 10));
    EXPECT_EQ(m_bridge->ChangeTarget(4), 4u);
}

// The program's state: the quote session was opened for the address probe
// (cluster "300") and quit. The chart's day-bar request opens it again on
// the quote cluster, waits for its login and brings back the generated
// market's bars; a second request uses the session it opened. A request
// while the session is quit before its login is dropped with its record.
TEST_F(BridgeRedirectTest, DayBarsOpenTheQuoteSessionAfterTheProbeQuitIt) {
    // The market's own hosts, as the program has them: cluster 100's hosts
    // also serve the quote channels.
    Start("", "[Frame]\n", {"--market", "--market-clock=14:00:00"});
    // Opens and quits a session first, so the request below starts from a state in which type 0
    // was once used and now has no session.
    auto probe = std::make_shared<Recorder>();
    ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(probe), "300"));
    ASSERT_TRUE(RunUntil([&] { return !probe->calls.empty(); }));
    m_bridge->HQQuit();
    ASSERT_EQ(SessionMgr::Instance().GetSession(0), nullptr);

    CValue ask = CValue::Dictionary();
    ask.Set("ZQSETCODE", CValue::Integer(1));
    ask.Set("ZQCODE", CValue::Text("999999"));
    ask.Set("LINETYPE", CValue::Integer(4));
    ask.Set("MULNUM", CValue::Integer(1));
    ask.Set("STARTXH", CValue::Integer(0));
    ask.Set("WANTNUM", CValue::Integer(250));
    auto rec = std::make_shared<Recorder>();
    // Accepted although no session exists. The next line finds the session before any RunUntil, so
    // it is created within this call; the request itself has to wait for the login.
    ASSERT_EQ(m_bridge->GetFXTInfo(ask, 0, 0, 0, RecordTo(rec)), 1);
    ASSERT_NE(SessionMgr::Instance().GetSession(0), nullptr);
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    const CValue* pData = rec->calls[0].first.Find("KEY_DATA");
    ASSERT_NE(pData, nullptr);
    const CValue& list = pData->Get("list");
    // As many bars as WANTNUM asked for; the loop then checks that each is plausible, since the
    // generated prices are not known beforehand.
    ASSERT_EQ(list.Count(), 250u);
    for (size_t i = 0; i < list.Count(); ++i) {
        EXPECT_GT(list.At(i).Get("close").AsReal(), 0) << i;
        EXPECT_GE(list.At(i).Get("high").AsReal(), list.At(i).Get("low").AsReal()) << i;
    }

    ASSERT_EQ(m_bridge->GetFXTInfo(ask, 0, 0, 0, RecordTo(rec)), 1);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 2; }));
    EXPECT_EQ(rec->calls[1].first.Get("KEY_DATA").Get("list").Count(), 250u);
    EXPECT_EQ(m_bridge->PendingCount(), 0u);

    m_bridge->HQQuit();
    // No RunUntil stands between this request and the quit below, so the new session gets no
    // chance to finish its login and the record is still pending.
    ASSERT_EQ(m_bridge->GetFXTInfo(ask, 0, 0, 0, RecordTo(rec)), 1);
    EXPECT_EQ(m_bridge->PendingCount(), 1u);
    m_bridge->HQQuit();
    // The pending count is waited for and not read at once, so the record may be dropped a little
    // after the quit. The recorder then still has two calls: the caller is not told.
    ASSERT_TRUE(RunUntil([&] { return m_bridge->PendingCount() == 0; }));
    EXPECT_EQ(rec->calls.size(), 2u);
}
