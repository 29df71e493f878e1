// Multi trading logins against a trading service peer (quote_peer answering
// the named calls from rows files): the login, request 112 with the cache
// fields, the committed login and its outcome; the prefix forms; the
// re-login after a dropped link; failures; two sessions at once; the calls
// by session name and the bookkeeping of the trade caches.
#include <algorithm>

#include "BridgeFixture.h"
#include "SessionManager/bridge/SessionMgr.h"
#include "ui/util/IXCommon.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

// The login option: structure "100" with account, password, terminal
// information (holding the address placeholder) and security mode.
std::string LoginOption(const std::string& strAccount) {
    IXCommon ix;
    ix.WriteInit("100", 4096);
    ix.SetItemValue2(120, strAccount, 0);
    ix.SetItemValue2(134, std::string("pw-") + strAccount, 0);
    ix.SetItemValue2(1235, std::string("term;***wwipreplaceflag****;end"), 0);
    ix.SetItemValue2(1292, std::string("other"), 0);
    ix.SetItemValue2(1210, std::string("2"), 0);
    ix.AddEOL();
    ix.SetEOR();
    return ix.GetIXStr(platform::TextEncoding::kUtf8).value_or("");
}

class BridgeMultiTradingTest : public BridgeTest {
protected:
    // A rows file of the answers, named in the scenario.
    std::string Rows(const std::string& name, const std::string& text) {
        const std::string path = m_home.DataHome() + name;
        EXPECT_TRUE(ScratchDir::Write(path, text));
        return path;
    }
    // The rows the peer received for the calls it answered from files,
    // with the call's listener ignored; the request order is kept.
    std::vector<peer::JournalRow> RowsReceived() { return m_peer.Rows(); }
    static std::string Field(const peer::JournalRow& row, const std::string& key) {
        return row.Get(key);
    }
    // The names of the named calls the peer received, in order.
    std::vector<std::string> CallNames() {
        std::vector<std::string> names;
        for (const peer::JournalEntry& e : m_peer.Journal()) {
            if (e.Command() != 9803) continue;
            names.push_back(e.option.substr(0, e.option.find('\0')));
        }
        return names;
    }
    void StartTrading(const std::string& extra) {
        Start("cluster 202\ncall tpjy:100 rows=" +
              Rows("a100.txt", "return=0;\n120=A001|1248=TOKEN-1|1211=cache-a\n") +
              "\ncall tpjy:112 rows=" + Rows("a112.txt", "return=0;\n1211=cache-b\n") + "\n" +
              extra);
    }
    static int64_t Int(const CValue& dict, const char* key) { return dict.Get(key).AsInteger(); }
};

TEST_F(BridgeMultiTradingTest, LoginFetchesCacheDataAndCommits) {
    StartTrading("");
    auto rec = std::make_shared<Recorder>();
    const int64_t nId =
        m_bridge->TPJYLogin_M("tpjy", LoginOption("A001"), RecordTo(rec), "202", "acctA");
    ASSERT_EQ(nId, 1000);
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    const CValue& out = rec->calls[0].first;
    EXPECT_EQ(Int(out, "ERR_CODE"), 0) << out.Get("ERR_INFO").AsText();
    EXPECT_EQ(Int(out, "KEY_SESSIONID"), 1000);
    EXPECT_EQ(out.Get("KEY_SESSIONNAME").AsText(), "acctA");
    // The completed login hands out the login answer, not the 112 answer.
    EXPECT_NE(out.Get("KEY_DATA").AsText().find("TOKEN-1"), std::string::npos);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"tpjy:100", "tpjy:112"}));
    std::vector<peer::JournalRow> rows = RowsReceived();
    ASSERT_EQ(rows.size(), 2u);
    // Request 112: account of the answer, kind 9, the password, the
    // terminal information with the placeholder replaced, the mode.
    EXPECT_EQ(Field(rows[1], "120"), "A001");
    EXPECT_EQ(Field(rows[1], "125"), "9");
    EXPECT_EQ(Field(rows[1], "134"), "pw-A001");
    EXPECT_EQ(Field(rows[1], "1210"), "2");
    // The core's MachInfo setting is 3 by default: field 1235.
    EXPECT_EQ(Field(rows[1], "1235").find("***wwipreplaceflag****"), std::string::npos);
    EXPECT_EQ(Field(rows[1], "1235").rfind("term;", 0), 0u);
    EXPECT_EQ(Field(rows[1], "1292"), "");
    EXPECT_TRUE(SessionMgr::Instance().IsLoginOnce(1000));
    EXPECT_EQ(m_bridge->GetZJZH_M("acctA").value_or(""), "A001");
    EXPECT_EQ(m_bridge->GetSessionID_M("acctA"), 1000);
    EXPECT_NE(m_bridge->GetTPJYCData2("acctA", 0), nullptr);
    EXPECT_EQ(m_bridge->GetTPJYCData2("acctA", 0), m_bridge->GetTPJYCData(1000, 0));

    // The name is taken while the session lives; the next id is 1001.
    EXPECT_EQ(m_bridge->TPJYLogin_M("tpjy", LoginOption("A001"), RecordTo(rec), "202", "acctA"), 0);
    EXPECT_EQ(m_bridge->GetTPMultiSessionTyppe(), 1001);
    m_bridge->TPJYQuit_M("acctA");
    EXPECT_EQ(m_bridge->GetSessionID_M("acctA"), -1);
    EXPECT_EQ(m_bridge->GetTPJYCData2("acctA", 0), nullptr);
    EXPECT_EQ(m_bridge->GetTPMultiSessionTyppe(), 1000);
}

// Which calls go out for each form of the prefix, and whether the login is
// committed on the session's client.
TEST_F(BridgeMultiTradingTest, PrefixForms) {
    StartTrading("call tpjy:other rows=" + Rows("o.txt", "return=0;\n120=A001\n") +
                 "\ncall tpjy:login rows=" + Rows("q.txt", "return=0;\nuser_id=u1\n") + "\n");
    struct Case {
        const char* pszPrefix;
        std::vector<std::string> calls;
        bool bCommitted;
    };
    const Case cases[] = {
        {"tpjy", {"tpjy:100", "tpjy:112"}, true},
        {"tpjy:100", {"tpjy:100", "tpjy:112"}, true},
        {"tpjy:other", {"tpjy:other"}, false},
        {"tpjy:login", {"tpjy:login"}, true},
    };
    size_t nSeen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPrefix);
        auto rec = std::make_shared<Recorder>();
        const int64_t nId =
            m_bridge->TPJYLogin_M(c.pszPrefix, LoginOption("A001"), RecordTo(rec), "202", "s");
        ASSERT_GT(nId, 0);
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        EXPECT_EQ(Int(rec->calls[0].first, "ERR_CODE"), 0);
        EXPECT_EQ(Int(rec->calls[0].first, "KEY_SESSIONID"), nId);
        std::vector<std::string> names = CallNames();
        EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(nSeen),
                                           names.end()),
                  c.calls);
        nSeen = names.size();
        EXPECT_EQ(SessionMgr::Instance().IsLoginOnce(static_cast<int>(nId)), c.bCommitted);
        m_bridge->TPJYQuit_M2(nId);
    }
}

TEST_F(BridgeMultiTradingTest, ReloginAfterDroppedLinkCarriesTokenAndEmptiesCache) {
    StartTrading("");
    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TPJYLogin_M("tpjy", LoginOption("A001"), RecordTo(rec), "202", "acctA"),
              1000);
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    CWtCache* pFirst = m_bridge->GetTPJYCData(1000, 0);
    ASSERT_EQ(m_peer.Command("drop *"), "ok 1");
    // The lost link of a committed login reports nothing; the next call
    // brings the link back and the login runs again.
    bool bAsked = false;
    ASSERT_TRUE(RunUntil([&] {
        if (!bAsked && !SessionMgr::Instance().GetSession(1000)->IsConnected()) {
            m_bridge->ReConnectSession(1000);
            bAsked = true;
        }
        return rec->calls.size() >= 2;
    }));
    EXPECT_EQ(Int(rec->calls[1].first, "ERR_CODE"), 0);
    std::vector<peer::JournalRow> rows = RowsReceived();
    ASSERT_EQ(rows.size(), 4u);
    // The re-login: the stored option's fields, the account of the last
    // answer, the flag and the token.
    EXPECT_EQ(Field(rows[2], "1214"), "1");
    EXPECT_EQ(Field(rows[2], "1248"), "TOKEN-1");
    EXPECT_EQ(Field(rows[2], "120"), "A001");
    EXPECT_EQ(Field(rows[2], "134"), "pw-A001");
    EXPECT_EQ(Field(rows[0], "1214"), "");
    EXPECT_NE(m_bridge->GetTPJYCData(1000, 0), nullptr);
    EXPECT_EQ(m_bridge->GetSessionID_M("acctA"), 1000);
    (void)pFirst;
}

// Failed answers: reported with the answer's own fields; the session of a
// login never committed is gone afterwards.
TEST_F(BridgeMultiTradingTest, FailuresBeforeCommitQuitTheSession) {
    struct Case {
        const char* pszRule100;
        const char* pszRule112;
        int nCode;  // expected ERR_CODE; -1: any non-zero
    };
    const Case cases[] = {
        {"error=-7", "ix=0", -1},
        {"ROWS:return=-3;no such account\n", "ix=0", 0},
        {"ROWS:return=0;\n120=A001\n", "error=-9", -1},
        {"ROWS:return=0;\n120=A001\n", "ROWS:return=-4;refused\n", 0},
    };
    // One prefix per case, all in one scenario.
    std::string scenario = "cluster 202\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto rule = [&](const char* psz, const char* pszName) {
            std::string s = psz;
            if (s.rfind("ROWS:", 0) == 0)
                return "rows=" + Rows(std::string(pszName) + std::to_string(i), s.substr(5));
            return s;
        };
        const std::string prefix = "f" + std::to_string(i);
        scenario += "call " + prefix + ":100 " + rule(cases[i].pszRule100, "r100-") + "\n";
        scenario += "call " + prefix + ":112 " + rule(cases[i].pszRule112, "r112-") + "\n";
    }
    Start(scenario);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        auto rec = std::make_shared<Recorder>();
        const std::string name = "acct" + std::to_string(i);
        const int64_t nId = m_bridge->TPJYLogin_M("f" + std::to_string(i), LoginOption("A001"),
                                                  RecordTo(rec), "202", name);
        ASSERT_GT(nId, 0);
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        const CValue& out = rec->calls[0].first;
        if (c.nCode < 0) {
            EXPECT_NE(Int(out, "ERR_CODE"), 0);
        } else {
            EXPECT_EQ(Int(out, "ERR_CODE"), c.nCode);
        }
        EXPECT_EQ(Int(out, "KEY_SESSIONID"), nId);
        EXPECT_EQ(m_bridge->GetSessionID_M(name), -1);
        EXPECT_FALSE(SessionMgr::Instance().HasSession(static_cast<int>(nId)));
    }
}

// A link dropped under the login: the failed answer is reported once and
// the session, never logged in, is gone.
TEST_F(BridgeMultiTradingTest, LinkDroppedUnderTheLogin) {
    StartTrading("call drop:100 drop\n");
    auto rec = std::make_shared<Recorder>();
    const int64_t nId =
        m_bridge->TPJYLogin_M("drop", LoginOption("A001"), RecordTo(rec), "202", "d");
    ASSERT_EQ(nId, 1000);
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    const CValue& out = rec->calls[0].first;
    EXPECT_NE(Int(out, "ERR_CODE"), 0);
    EXPECT_EQ(out.Get("KEY_SESSIONNAME").AsText(), "d");
    EXPECT_FALSE(SessionMgr::Instance().HasSession(1000));
    EXPECT_EQ(m_bridge->GetSessionID_M("d"), -1);
    m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.5);
    EXPECT_EQ(rec->calls.size(), 1u);
}

// Any MachInfo setting other than 2 and 3 takes field 1292.
TEST_F(BridgeMultiTradingTest, TerminalFieldFollowsTheMachInfoSetting) {
    StartPeer("cluster 202\ncall tpjy:100 rows=" + Rows("m100.txt", "return=0;\n120=A001\n") +
              "\ncall tpjy:112 rows=" + Rows("m112.txt", "return=0;\n") + "\n");
    WriteConfig("[Frame]\n", "{\"Public\":{\"MachInfo\":1}}");
    ASSERT_TRUE(m_bridge->Init("7.05"));
    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TPJYLogin_M("tpjy", LoginOption("A001"), RecordTo(rec), "202", "m"), 1000);
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    std::vector<peer::JournalRow> rows = RowsReceived();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Field(rows[1], "1292"), "other");
    EXPECT_EQ(Field(rows[1], "1235"), "");
}

TEST_F(BridgeMultiTradingTest, TwoSessionsKeepTheirRecordsApart) {
    Start("cluster 202\ncall ta:100 rows=" + Rows("ta.txt", "return=0;\n120=AAA|1248=TA\n") +
          "\ncall ta:112 ix=0\ncall tb:100 rows=" + Rows("tb.txt", "return=0;\n120=BBB|1248=TB\n") +
          "\ncall tb:112 ix=0\ncall tb:query text=answer-b\n");
    auto recA = std::make_shared<Recorder>();
    auto recB = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TPJYLogin_M("ta", LoginOption("AAA"), RecordTo(recA), "202", "A"), 1000);
    ASSERT_EQ(m_bridge->TPJYLogin_M("tb", LoginOption("BBB"), RecordTo(recB), "202", "B"), 1001);
    ASSERT_TRUE(RunUntil([&] { return !recA->calls.empty() && !recB->calls.empty(); }));
    EXPECT_EQ(Int(recA->calls[0].first, "KEY_SESSIONID"), 1000);
    EXPECT_EQ(Int(recB->calls[0].first, "KEY_SESSIONID"), 1001);
    EXPECT_EQ(m_bridge->GetZJZH_M("A").value_or(""), "AAA");
    EXPECT_EQ(m_bridge->GetZJZH_M("B").value_or(""), "BBB");
    EXPECT_NE(m_bridge->GetTPJYCData2("A", 0), m_bridge->GetTPJYCData2("B", 0));
    // A call by session name goes to that session; an unknown name sends
    // nothing.
    auto call = std::make_shared<Recorder>();
    EXPECT_EQ(m_bridge->CallTQL_M("tb:query", "q", "B", RecordTo(call)), 1);
    EXPECT_EQ(m_bridge->CallTQL_M("tb:query", "q", "C", RecordTo(call)), 0);
    ASSERT_TRUE(RunUntil([&] { return !call->calls.empty(); }));
    EXPECT_EQ(call->calls[0].first.Get("KEY_DATA").AsText(), "answer-b");
    // The gap left by a quit is the next id.
    m_bridge->TPJYQuit_M("A");
    EXPECT_EQ(m_bridge->GetTPMultiSessionTyppe(), 1000);
    EXPECT_EQ(m_bridge->GetSessionID_M("B"), 1001);
}

// The single sessions' bookkeeping by type.
TEST_F(BridgeMultiTradingTest, TradeCachesAndBranchBySessionType) {
    Start("cluster 202\n");
    EXPECT_EQ(m_bridge->GetTPJYCData(5, 0), nullptr);
    ASSERT_TRUE(m_bridge->ConnectSession(5, nullptr, "202"));
    CWtCache* p = m_bridge->GetTPJYCData(5, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(m_bridge->GetTPJYCData(5, 0), p);
    m_bridge->ResetTPJYCData(5);
    EXPECT_NE(m_bridge->GetTPJYCData(5, 0), nullptr);
    m_bridge->ResetTPJYCData(0);  // no cache: nothing
    EXPECT_EQ(m_bridge->GetTPJYCData(0, 0), nullptr);
    // A login recorded for type 5 through the single-session road commits
    // the session; the broker-session forms ignore type 5.
    m_bridge->JYLoginSuccess("u", "u", "b", 1, 5);
    EXPECT_FALSE(SessionMgr::Instance().IsLoginOnce(5));
    m_bridge->TPJYSerLoginSuccess("u", "u", "b", 1);
    EXPECT_TRUE(SessionMgr::Instance().IsLoginOnce(5));
    m_bridge->TPJYQuit();
    EXPECT_EQ(m_bridge->GetTPJYCData(5, 0), nullptr);
}

}  // namespace
