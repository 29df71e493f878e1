// The trading logins against tpjy_peer, which checks what it receives: the
// multi trading sessions (login, request 112 with the cache fields the login
// handed out, the committed login and its outcomes; the prefix forms; the
// re-login after a dropped link with the token and an emptied trade cache;
// failures before and after a committed login; a silent call; two sessions
// at once; calls by session name) and the trading session of type 5 with its
// trade cache behind the interface's data sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/peers/tpjy_peer/TpjyDesk.h"
#include "tests/support/TpjyLoginOption.h"
#include "tests/support/TpjyPeer.h"
#include "ui/util/IXCommon.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

using platform::TextEncoding;

// The option of the single-sign-on login: structure "0" with "user_id".
std::string SignOnOption(const std::string& strUser) {
    IXCommon ix;
    ix.WriteInit("0", 1024);
    ix.SetItemValue(tpjypeer::kUserIdField, strUser, 0);
    ix.AddEOL();
    ix.SetEOR();
    return ix.GetIXStr(TextEncoding::kUtf8).value_or("");
}

// A trading request written on a trade cache (by session type or name), so
// that the cache fields go with it.
template <class Key>
std::string TradeRequest(qim::bridge::SessionMgrBridge* pBridge, const Key& key,
                         const std::string& value) {
    IXCommon ix(pBridge, key);
    ix.WriteInit("300", 4096);
    ix.SetItemValue2(300, value, 0);
    ix.AddEOL();
    ix.SetEOR();
    return ix.GetIXStr(TextEncoding::kUtf8).value_or("");
}

// A field of the first row of an answer text.
std::string AnswerField(const std::string& text, int nField) {
    IXCommon ix;
    if (ix.ReadInitIXStr("0", text) == 0 || ix.MoveToLine(1) == 0) return "<unread>";
    return ix.GetItemValue2(nField, 0, TextEncoding::kUtf8, 1024).value_or("");
}

class BridgeTpjyTest : public BridgeTest {
protected:
    void TearDown() override {
        SessionMgr::DestroyInstance();
        m_tpjy.Stop();
        BridgeTest::TearDown();
    }
    // tpjy_peer with the rules, as cluster 202; the job time-out short, so
    // that a silent call ends soon.
    void StartTpjy(std::vector<std::string> options = {},
                   const std::string& syscfg = "{\"Public\":{}}") {
        options.push_back(PacketKeyOption());
        ASSERT_TRUE(m_tpjy.Start(options));
        WriteHosts(m_tpjy.ClusterElement("202"), "<CoreTimeout JobTimeout=\"2000\"/>");
        WriteConfig("[Frame]\n", syscfg);
        ASSERT_TRUE(m_bridge->Init("7.05"));
    }
    // A multi trading login and its first outcome.
    CValue Login(const std::string& strPrefix, const std::string& strOption,
                 const std::string& strName, int64_t* pnId = nullptr,
                 std::shared_ptr<Recorder> rec = nullptr) {
        if (rec == nullptr) rec = std::make_shared<Recorder>();
        const int64_t nId =
            m_bridge->TPJYLogin_M(strPrefix, strOption, RecordTo(rec), "202", strName);
        if (pnId != nullptr) *pnId = nId;
        EXPECT_GT(nId, 0);
        if (nId <= 0) return CValue();
        EXPECT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        return rec->calls.empty() ? CValue() : rec->calls[0].first;
    }
    // A call by session name and its answer.
    CValue CallByName(const std::string& strCall, const std::string& strName,
                      const std::string& strValue) {
        auto rec = std::make_shared<Recorder>();
        EXPECT_EQ(m_bridge->CallTQL_M(strCall, TradeRequest(m_bridge.get(), strName, strValue),
                                      strName, RecordTo(rec)),
                  1);
        EXPECT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        return rec->calls.empty() ? CValue() : rec->calls[0].first;
    }
    // The peer drops the account's link; the lost link of a committed login
    // reports nothing, the link comes back (asked for here, should the
    // engine not be at it already) and the login's second outcome comes.
    bool DropAndLogInAgain(const std::string& account, int nId, const Recorder& rec) {
        if (m_tpjy.Command("drop " + account) != "ok 1") return false;
        bool bAsked = false;
        return RunUntil([&] {
            if (!bAsked && !SessionMgr::Instance().GetSession(nId)->IsConnected()) {
                m_bridge->ReConnectSession(nId);
                bAsked = true;
            }
            return rec.calls.size() >= 2;
        });
    }
    static int64_t Int(const CValue& dict, const char* key) { return dict.Get(key).AsInteger(); }
    static std::string Data(const CValue& dict) { return dict.Get("KEY_DATA").AsText(); }

    TpjyPeer m_tpjy;
};

// The login, request 112 checked by the peer, the committed login with its
// outcome, and a later call carrying the cache fields of both answers.
TEST_F(BridgeTpjyTest, LoginFetchesCacheDataCommitsAndLaterCallsCarryTheCache) {
    StartTpjy();
    int64_t nId = 0;
    const CValue out = Login("tpjy", TpjyLoginOption("A001"), "acctA", &nId);
    ASSERT_EQ(nId, 1000);
    ASSERT_EQ(Int(out, "ERR_CODE"), 0) << out.Get("ERR_INFO").AsText();
    EXPECT_EQ(Int(out, "KEY_SESSIONID"), 1000);
    EXPECT_EQ(out.Get("KEY_SESSIONNAME").AsText(), "acctA");
    // The completed login hands out the login answer, not the 112 answer.
    EXPECT_EQ(AnswerField(Data(out), 120), "A001");
    EXPECT_FALSE(AnswerField(Data(out), 1248).empty());
    EXPECT_EQ(m_tpjy.CallNames(), (std::vector<std::string>{"tpjy:100", "tpjy:112"}));
    // The peer accepted 112 (its checks: account, kind 9, password, mode,
    // one terminal field, the session field handed out); the terminal field
    // is the MachInfo setting's (3 by default: 1235) with the address.
    const std::vector<peer::JournalRow> fetch = m_tpjy.RowsOf("tpjy:112");
    ASSERT_EQ(fetch.size(), 1u);
    EXPECT_EQ(fetch[0].Get("1292"), "");
    EXPECT_EQ(fetch[0].Get("1235").find(tpjypeer::kPlaceholder), std::string::npos);
    EXPECT_EQ(fetch[0].Get("1235").rfind("term;", 0), 0u);
    EXPECT_TRUE(SessionMgr::Instance().IsLoginOnce(1000));
    EXPECT_EQ(m_bridge->GetZJZH_M("acctA").value_or(""), "A001");
    EXPECT_EQ(m_bridge->GetSessionID_M("acctA"), 1000);
    ASSERT_NE(m_bridge->GetTPJYCData2("acctA", 0), nullptr);
    EXPECT_EQ(m_bridge->GetTPJYCData2("acctA", 0), m_bridge->GetTPJYCData(1000, 0));

    // A trading call by the session's name: the peer answers it only with
    // the cache fields of the login and of request 112.
    const CValue call = CallByName("tpjy:query", "acctA", "q1");
    ASSERT_EQ(Int(call, "ERR_CODE"), 0);
    EXPECT_EQ(AnswerField(Data(call), 300), "q1");
    EXPECT_EQ(AnswerField(Data(call), tpjypeer::kSessionField), fetch[0].Get("1211"));
    EXPECT_FALSE(AnswerField(Data(call), tpjypeer::kFetchField).empty());

    // The name is taken while the session lives; the next id is 1001.
    auto rec = std::make_shared<Recorder>();
    EXPECT_EQ(m_bridge->TPJYLogin_M("tpjy", TpjyLoginOption("A001"), RecordTo(rec), "202", "acctA"),
              0);
    EXPECT_EQ(m_bridge->GetTPMultiSessionTyppe(), 1001);
    m_bridge->TPJYQuit_M("acctA");
    EXPECT_EQ(m_bridge->GetSessionID_M("acctA"), -1);
    EXPECT_EQ(m_bridge->GetTPJYCData2("acctA", 0), nullptr);
    EXPECT_EQ(m_bridge->GetTPMultiSessionTyppe(), 1000);
}

// Which calls go out for each form of the prefix, and whether the login is
// committed on the session's client.
TEST_F(BridgeTpjyTest, PrefixForms) {
    StartTpjy();
    struct Case {
        const char* pszPrefix;
        std::string option;
        std::vector<std::string> calls;
        bool bCommitted;
        const char* pszAccount;  // GetZJZH_M once logged in; null: none
    };
    const Case cases[] = {
        {"tpjy", TpjyLoginOption("A001"), {"tpjy:100", "tpjy:112"}, true, "A001"},
        {"tpjy:100", TpjyLoginOption("A001"), {"tpjy:100", "tpjy:112"}, true, "A001"},
        {"tpjy:other", TpjyLoginOption("A001"), {"tpjy:other"}, false, nullptr},
        {"tpjy:login", SignOnOption("u1"), {"tpjy:login"}, true, "u1"},
    };
    size_t nSeen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPrefix);
        int64_t nId = 0;
        const CValue out = Login(c.pszPrefix, c.option, "s", &nId);
        EXPECT_EQ(Int(out, "ERR_CODE"), 0);
        EXPECT_EQ(Int(out, "KEY_SESSIONID"), nId);
        std::vector<std::string> names = m_tpjy.CallNames();
        EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(nSeen),
                                           names.end()),
                  c.calls);
        nSeen = names.size();
        EXPECT_EQ(SessionMgr::Instance().IsLoginOnce(static_cast<int>(nId)), c.bCommitted);
        EXPECT_EQ(m_bridge->GetZJZH_M2(nId), c.pszAccount != nullptr
                                                 ? std::optional<std::string>(c.pszAccount)
                                                 : std::nullopt);
        m_bridge->TPJYQuit_M2(nId);
    }
}

// A dropped link after a committed login: the session stays, the link comes
// back and the login runs again as a re-login (the peer takes no other for
// an account it knows) with the stored fields, 1214 "1" and the token, and
// with an emptied trade cache (the peer refuses a request 112 carrying the
// cache field of the lost link).
TEST_F(BridgeTpjyTest, ReloginAfterADroppedLinkCarriesTheTokenAndAnEmptiedCache) {
    StartTpjy({"--relogin=token"});
    auto rec = std::make_shared<Recorder>();
    const CValue first = Login("tpjy", TpjyLoginOption("A001"), "acctA", nullptr, rec);
    ASSERT_EQ(Int(first, "ERR_CODE"), 0);
    const std::string token = AnswerField(Data(first), 1248);
    const std::string oldFetch =
        AnswerField(Data(CallByName("tpjy:query", "acctA", "q")), tpjypeer::kFetchField);
    ASSERT_FALSE(oldFetch.empty());
    ASSERT_TRUE(DropAndLogInAgain("A001", 1000, *rec));
    EXPECT_EQ(Int(rec->calls[1].first, "ERR_CODE"), 0)
        << rec->calls[1].first.Get("ERR_INFO").AsText();
    const std::vector<peer::JournalRow> logins = m_tpjy.RowsOf("tpjy:100");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0].Get("1214"), "");
    EXPECT_EQ(logins[1].Get("1214"), "1");
    EXPECT_EQ(logins[1].Get("1248"), token);
    EXPECT_EQ(logins[1].Get("120"), "A001");
    EXPECT_EQ(logins[1].Get("134"), "pw-A001");
    const std::vector<peer::JournalRow> fetches = m_tpjy.RowsOf("tpjy:112");
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_EQ(fetches[1].Get("1213"), "");
    EXPECT_EQ(m_bridge->GetSessionID_M("acctA"), 1000);
    EXPECT_NE(AnswerField(Data(CallByName("tpjy:query", "acctA", "q")), tpjypeer::kFetchField),
              oldFetch);
}

// Failed answers before a committed login: reported with the answer's own
// fields, and the session is gone.
TEST_F(BridgeTpjyTest, FailuresBeforeACommittedLoginQuitTheSession) {
    struct Case {
        const char* pszPrefix;
        int nCode;      // expected ERR_CODE; -1: any non-zero
        int nReturnNo;  // of the answer reported, when ERR_CODE is 0
    };
    const Case cases[] = {
        {"e100", -1, 0}, {"r100", 0, tpjypeer::kFailedNo},    {"e112", -1, 0},
        {"r112", 0, -4}, {"pw", 0, tpjypeer::kBadPasswordNo},
    };
    StartTpjy(
        {"--error=e100:100,-7", "--fail=r100:100,-3", "--error=e112:112,-9", "--fail=r112:112,-4"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPrefix);
        const std::string name = std::string("acct-") + c.pszPrefix;
        int64_t nId = 0;
        std::string text = TpjyLoginOption("A001");
        if (std::string(c.pszPrefix) == "pw") {
            const size_t nAt = text.find("pw-A001");
            ASSERT_NE(nAt, std::string::npos);
            text.replace(nAt, 7, "pw-xxxx");
        }
        const CValue out = Login(c.pszPrefix, text, name, &nId);
        if (c.nCode < 0) {
            EXPECT_NE(Int(out, "ERR_CODE"), 0);
        } else {
            EXPECT_EQ(Int(out, "ERR_CODE"), 0);
            IXCommon ix;
            ASSERT_EQ(ix.ReadInitIXStr("0", Data(out)), 1);
            EXPECT_EQ(ix.GetReturnNo(), c.nReturnNo);
        }
        EXPECT_EQ(Int(out, "KEY_SESSIONID"), nId);
        EXPECT_EQ(out.Get("KEY_SESSIONNAME").AsText(), name);
        EXPECT_EQ(m_bridge->GetSessionID_M(name), -1);
        EXPECT_FALSE(SessionMgr::Instance().HasSession(static_cast<int>(nId)));
    }
}

// A re-login refused after a committed login: reported, the login aborted,
// and the session with its record kept for the next link.
TEST_F(BridgeTpjyTest, AFailedReloginAfterACommittedLoginKeepsTheSession) {
    StartTpjy();
    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(Int(Login("tpjy", TpjyLoginOption("A001"), "acctA", nullptr, rec), "ERR_CODE"), 0);
    ASSERT_EQ(m_tpjy.Command("rule --fail=tpjy:100,-5"), "ok");
    ASSERT_TRUE(DropAndLogInAgain("A001", 1000, *rec));
    const CValue& out = rec->calls[1].first;
    EXPECT_EQ(Int(out, "KEY_SESSIONID"), 1000);
    IXCommon ix;
    ASSERT_EQ(ix.ReadInitIXStr("0", Data(out)), 1);
    EXPECT_EQ(ix.GetReturnNo(), -5);
    EXPECT_TRUE(SessionMgr::Instance().HasSession(1000));
    EXPECT_EQ(m_bridge->GetSessionID_M("acctA"), 1000);
    EXPECT_FALSE(SessionMgr::Instance().GetSession(1000)->IsLoginOK());
    EXPECT_EQ(m_tpjy.RowsOf("tpjy:112").size(), 1u);
}

// The link dropped under the login, and a request the server never
// answers: each reported once, and the session, never logged in, is gone.
TEST_F(BridgeTpjyTest, ADroppedLinkOrASilentCallUnderTheLogin) {
    StartTpjy({"--drop=drop:100", "--silent=quiet:112"});
    for (const char* pszPrefix : {"drop", "quiet"}) {
        SCOPED_TRACE(pszPrefix);
        auto rec = std::make_shared<Recorder>();
        int64_t nId = 0;
        const CValue out = Login(pszPrefix, TpjyLoginOption("A001"), pszPrefix, &nId, rec);
        EXPECT_NE(Int(out, "ERR_CODE"), 0);
        EXPECT_EQ(out.Get("KEY_SESSIONNAME").AsText(), pszPrefix);
        EXPECT_FALSE(SessionMgr::Instance().HasSession(static_cast<int>(nId)));
        EXPECT_EQ(m_bridge->GetSessionID_M(pszPrefix), -1);
        // Nothing more for the session once it is gone.
        auto marker = std::make_shared<Recorder>();
        ASSERT_EQ(
            m_bridge->TPJYLogin_M("tpjy", TpjyLoginOption("A001"), RecordTo(marker), "202", "m"),
            1000);
        ASSERT_TRUE(RunUntil([&] { return !marker->calls.empty(); }));
        m_bridge->TPJYQuit_M("m");
        EXPECT_EQ(rec->calls.size(), 1u);
    }
}

// Any MachInfo setting other than 2 and 3 takes field 1292 (the peer checks
// it against the login's).
TEST_F(BridgeTpjyTest, TerminalFieldFollowsTheMachInfoSetting) {
    StartTpjy({}, "{\"Public\":{\"MachInfo\":1}}");
    ASSERT_EQ(Int(Login("tpjy", TpjyLoginOption("A001"), "m"), "ERR_CODE"), 0);
    const std::vector<peer::JournalRow> fetch = m_tpjy.RowsOf("tpjy:112");
    ASSERT_EQ(fetch.size(), 1u);
    EXPECT_EQ(fetch[0].Get("1292"), "other");
    EXPECT_EQ(fetch[0].Get("1235"), "");
}

// Extra fields of request 112 given with the login reach the server.
TEST_F(BridgeTpjyTest, ExtraFieldsOfRequest112) {
    StartTpjy({"--expect112=4001=v1", "--expect112=4002=v2"});
    auto rec = std::make_shared<Recorder>();
    CValue extra = CValue::Dictionary();
    extra.Set("4001", CValue::Text("v1"));
    extra.Set("4002", CValue::Text("v2"));
    ASSERT_EQ(
        m_bridge->TPJYLogin_M("tpjy", TpjyLoginOption("A001"), RecordTo(rec), "202", "x", extra),
        1000);
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    EXPECT_EQ(Int(rec->calls[0].first, "ERR_CODE"), 0);
    IXCommon ix;
    ASSERT_EQ(ix.ReadInitIXStr("0", Data(rec->calls[0].first)), 1);
    EXPECT_EQ(ix.GetReturnNo(), 0);
}

TEST_F(BridgeTpjyTest, TwoSessionsKeepTheirRecordsApart) {
    StartTpjy();
    auto recA = std::make_shared<Recorder>();
    auto recB = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TPJYLogin_M("ta", TpjyLoginOption("AAA"), RecordTo(recA), "202", "A"),
              1000);
    ASSERT_EQ(m_bridge->TPJYLogin_M("tb", TpjyLoginOption("BBB"), RecordTo(recB), "202", "B"),
              1001);
    ASSERT_TRUE(RunUntil([&] { return !recA->calls.empty() && !recB->calls.empty(); }));
    EXPECT_EQ(Int(recA->calls[0].first, "ERR_CODE"), 0);
    EXPECT_EQ(Int(recB->calls[0].first, "ERR_CODE"), 0);
    EXPECT_EQ(Int(recA->calls[0].first, "KEY_SESSIONID"), 1000);
    EXPECT_EQ(Int(recB->calls[0].first, "KEY_SESSIONID"), 1001);
    EXPECT_EQ(m_bridge->GetZJZH_M("A").value_or(""), "AAA");
    EXPECT_EQ(m_bridge->GetZJZH_M("B").value_or(""), "BBB");
    EXPECT_NE(m_bridge->GetTPJYCData2("A", 0), m_bridge->GetTPJYCData2("B", 0));
    // Calls by name go to their own session with their own cache fields.
    const std::string sessionA = AnswerField(Data(CallByName("ta:query", "A", "a")), 1211);
    const std::string sessionB = AnswerField(Data(CallByName("tb:query", "B", "b")), 1211);
    EXPECT_FALSE(sessionA.empty());
    EXPECT_FALSE(sessionB.empty());
    EXPECT_NE(sessionA, sessionB);
    auto none = std::make_shared<Recorder>();
    EXPECT_EQ(m_bridge->CallTQL_M("tb:query", "q", "C", RecordTo(none)), 0);
    // The gap left by a quit is the next id.
    m_bridge->TPJYQuit_M("A");
    EXPECT_EQ(m_bridge->GetTPMultiSessionTyppe(), 1000);
    EXPECT_EQ(m_bridge->GetSessionID_M("B"), 1001);
}

// The trading session of type 5: its login answered on its handler, the
// answer's cache fields kept in the session's trade cache through the
// interface's data set, and a later request written on that cache accepted.
TEST_F(BridgeTpjyTest, TradingSessionKeepsItsCacheForTheInterfacesDataSets) {
    StartTpjy();
    EXPECT_EQ(m_bridge->GetTPJYCData(5, 0), nullptr);
    auto connected = std::make_shared<Recorder>();
    ASSERT_TRUE(m_bridge->ConnectSession(5, RecordTo(connected), "202"));
    ASSERT_TRUE(RunUntil([&] { return !connected->calls.empty(); }));
    ASSERT_TRUE(connected->calls[0].bNil);
    ASSERT_NE(m_bridge->GetTPJYCData(5, 0), nullptr);
    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TPJYLogin("tpjy:100", TpjyLoginOption("A005"), RecordTo(rec)), 1);
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    ASSERT_EQ(Int(rec->calls[0].first, "ERR_CODE"), 0);
    {
        IXCommon answer(m_bridge.get(), 5);
        ASSERT_EQ(answer.ReadInitIXStr("100", Data(rec->calls[0].first)), 1);
        EXPECT_EQ(answer.GetReturnNo(), 0);
    }
    // The broker-session form ignores type 5; the trading session's own
    // form commits it.
    m_bridge->JYLoginSuccess("A005", "A005", "b", 1, 5);
    EXPECT_FALSE(SessionMgr::Instance().IsLoginOnce(5));
    m_bridge->TPJYSerLoginSuccess("A005", "A005", "b", 1);
    EXPECT_TRUE(SessionMgr::Instance().IsLoginOnce(5));
    auto call = std::make_shared<Recorder>();
    ASSERT_EQ(
        m_bridge->CallTQL("tpjy:query", TradeRequest(m_bridge.get(), 5, "t5"), 5, RecordTo(call)),
        1);
    ASSERT_TRUE(RunUntil([&] { return !call->calls.empty(); }));
    EXPECT_EQ(AnswerField(Data(call->calls[0].first), 300), "t5");
    // The cache replaced: the same request now lacks the field.
    m_bridge->ResetTPJYCData(5);
    auto stale = std::make_shared<Recorder>();
    ASSERT_EQ(
        m_bridge->CallTQL("tpjy:query", TradeRequest(m_bridge.get(), 5, "t6"), 5, RecordTo(stale)),
        1);
    ASSERT_TRUE(RunUntil([&] { return !stale->calls.empty(); }));
    IXCommon refused;
    ASSERT_EQ(refused.ReadInitIXStr("0", Data(stale->calls[0].first)), 1);
    EXPECT_EQ(refused.GetReturnNo(), tpjypeer::kCacheFieldNo);
    m_bridge->ResetTPJYCData(0);  // no cache: nothing
    EXPECT_EQ(m_bridge->GetTPJYCData(0, 0), nullptr);
    m_bridge->TPJYQuit();
    EXPECT_EQ(m_bridge->GetTPJYCData(5, 0), nullptr);
    EXPECT_FALSE(SessionMgr::Instance().HasSession(5));
}

}  // namespace
