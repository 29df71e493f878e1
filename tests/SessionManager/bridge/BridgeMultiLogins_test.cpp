// The generic multi-sessions, the level-2 quote login and the TC multi
// sessions against the user-service side of quote_peer ("ACL.checkuser"
// answered from rows files, the request's rows journaled).
#include <dirent.h>
#include <unistd.h>

#include <sys/stat.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "BridgeFixture.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/bridge/SessionMgr.h"
#include "platform/Clock.h"
#include "platform/NotificationPost.h"
#include "tests/support/LogText.h"
#include "ui/util/IXCommon.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

// 没有权限
constexpr char kNoRights[] = "\xe6\xb2\xa1\xe6\x9c\x89\xe6\x9d\x83\xe9\x99\x90";

// Whether a folder of that name exists anywhere below the root.
bool FolderNamed(const std::string& root, const std::string& name) {
    DIR* d = opendir(root.c_str());
    if (d == nullptr) return false;
    bool bFound = false;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        struct stat st;
        const std::string path = root + n;
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (n == name || FolderNamed(path + "/", name)) {
            bFound = true;
            break;
        }
    }
    closedir(d);
    return bFound;
}

class BridgeMultiLoginsTest : public BridgeTest {
protected:
    std::string Rows(const std::string& name, const std::string& text) {
        const std::string path = m_home.DataHome() + name;
        EXPECT_TRUE(ScratchDir::Write(path, text));
        return path;
    }
    static CValue Option(std::initializer_list<std::pair<const char*, const char*>> items) {
        CValue o = CValue::Dictionary();
        for (const auto& [k, v] : items)
            o.Set(k, CValue::Text(v));
        return o;
    }
    static int64_t Int(const CValue& dict, const char* key) { return dict.Get(key).AsInteger(); }
    // Whether the row has the field at all.
    static bool Has(const peer::JournalRow& row, const std::string& key) {
        for (const auto& [k, v] : row.fields) {
            if (k == key) return true;
        }
        return false;
    }
    // A count of the peer's stats ("open", "accepted") summed over its
    // hosts, read without cutting any connection ("drop" would cut them, and
    // a session may reconnect).
    int PeerCount(const std::string& key) {
        std::istringstream hosts(m_peer.Command("hosts"));
        std::string word;
        hosts >> word;  // "ok"
        int nSum = 0;
        while (hosts >> word) {
            const std::string stats = m_peer.Command("stats " + word);
            const size_t nAt = stats.find(" " + key + "=");
            if (nAt == std::string::npos) return -1;
            nSum += std::atoi(stats.c_str() + nAt + key.size() + 2);
        }
        return nSum;
    }
    int OpenConnections() { return PeerCount("open"); }
    std::string Granted(const char* pszRight = "S") {
        return Rows(
            std::string("granted-") + pszRight,
            std::string("return=0;\nToken=tokT1q7Z|OID=O1|QIMID=q1|YYB=y1|QSID=7|RightEx=") +
                pszRight + "\n");
    }
};

TEST_F(BridgeMultiLoginsTest, GenericLoginCommitsAndChecksAgainWithTheToken) {
    Start("cluster 300\ncall ACL.checkuser rows=" + Granted() + "\n");
    auto rec = std::make_shared<Recorder>();
    const CValue option = Option({{"LOGINTYPE", "1"},
                                  {"TOKEN", "t0"},
                                  {"OID", "o0"},
                                  {"SSOMODE", "3"},
                                  {"QSID", "9"},
                                  {"MMINFO", "m;***wwipreplaceflag****"}});
    ASSERT_EQ(m_bridge->QimMultiSessionLogin(option, RecordTo(rec), "300"), 5000);
    EXPECT_EQ(m_bridge->GetQimMultiSessionTyppe(), 5001);
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    EXPECT_EQ(Int(rec->calls[0].first, "ERR_CODE"), 0);
    EXPECT_EQ(Int(rec->calls[0].first, "KEY_SESSIONID"), 5000);
    EXPECT_TRUE(SessionMgr::Instance().IsLoginOnce(5000));
    // A second login under the same id changes nothing.
    auto other = std::make_shared<Recorder>();
    EXPECT_EQ(m_bridge->QimMultiSessionLogin2(Option({}), RecordTo(other), "300", 5000), 5000);

    // The link comes back by itself and the user is checked again with the
    // stored token.
    ASSERT_EQ(m_peer.Command("drop *"), "ok 1");
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() >= 2; }));
    EXPECT_EQ(Int(rec->calls[1].first, "ERR_CODE"), 0);
    EXPECT_TRUE(SessionMgr::Instance().HasSession(5000));
    EXPECT_TRUE(other->calls.empty());
    std::vector<peer::JournalRow> rows = m_peer.Rows();
    ASSERT_EQ(rows.size(), 2u);
    const peer::JournalRow& first = rows[0];
    EXPECT_EQ(first.Get("LoginType"), "1");
    EXPECT_EQ(first.Get("Token"), "t0");
    EXPECT_EQ(first.Get("SSOMode"), "3");
    EXPECT_EQ(first.Get("InputQSID"), "9");
    EXPECT_EQ(first.Get("OID"), "o0");
    EXPECT_EQ(first.Get("PTYPE"), "-1");
    EXPECT_EQ(first.Get("PTOKEN"), "");
    EXPECT_EQ(first.Get("CHANNEL"), "2");
    EXPECT_EQ(first.Get("MobileMachineInfo").find("wwipreplaceflag"), std::string::npos);
    EXPECT_FALSE(Has(first, "Reconnect"));
    EXPECT_FALSE(Has(first, "NotUpdateDevice"));
    const peer::JournalRow& again = rows[1];
    EXPECT_EQ(again.Get("LoginType"), "2");
    EXPECT_EQ(again.Get("Token"), "tokT1q7Z");
    EXPECT_EQ(again.Get("OID"), "O1");
    EXPECT_FALSE(Has(again, "SSOMode"));
    EXPECT_EQ(again.Get("Reconnect"), "1");
    EXPECT_EQ(again.Get("NotUpdateDevice"), "1");

    m_bridge->QimMultiSessionQuit(5000);
    EXPECT_FALSE(SessionMgr::Instance().HasSession(5000));
    EXPECT_EQ(m_bridge->GetQimMultiSessionTyppe(), 5000);
}

// The rights rule: the letters, or login type "99"; without them the login
// is refused before it is committed (no user folder is made).
TEST_F(BridgeMultiLoginsTest, GenericLoginRights) {
    struct Case {
        const char* pszRight;
        const char* pszLoginType;
        bool bGranted;
    };
    const Case cases[] = {
        {"S", "1", true}, {"xGx", "1", true}, {"AB", "1", false},
        {"", "99", true}, {"", "1", false},
    };
    Start("cluster 300\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszRight) + "/" + c.pszLoginType);
        ASSERT_EQ(m_peer.Command(std::string("call ACL.checkuser rows=") +
                                 Rows(std::string("r-") + c.pszRight + c.pszLoginType,
                                      std::string("return=0;\nToken=T|QIMID=user") + c.pszRight +
                                          c.pszLoginType + "|RightEx=" + c.pszRight + "\n")),
                  "ok");
        auto rec = std::make_shared<Recorder>();
        const int64_t nId = m_bridge->QimMultiSessionLogin(Option({{"LOGINTYPE", c.pszLoginType}}),
                                                           RecordTo(rec), "300");
        ASSERT_EQ(nId, 5000);
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        const CValue& out = rec->calls[0].first;
        const bool bFolder =
            FolderNamed(Home(), std::string("user_user") + c.pszRight + c.pszLoginType);
        if (c.bGranted) {
            EXPECT_EQ(Int(out, "ERR_CODE"), 0);
            EXPECT_TRUE(SessionMgr::Instance().IsLoginOnce(5000));
            EXPECT_TRUE(bFolder);
            m_bridge->QimMultiSessionQuit(5000);
        } else {
            EXPECT_EQ(Int(out, "ERR_CODE"), 400602);
            EXPECT_EQ(Int(out, "ERR_TYPE"), 400602);
            EXPECT_EQ(out.Get("ERR_INFO").AsText(), kNoRights);
            EXPECT_FALSE(bFolder);
            EXPECT_FALSE(SessionMgr::Instance().HasSession(5000));
        }
    }
}

TEST_F(BridgeMultiLoginsTest, GenericRightsRefusedLaterAndKickout) {
    Start("cluster 300\ncall ACL.checkuser rows=" + Granted() +
          "\ncall svc.call error=-3 errtext=d3c3bba7c3bbd3d0c8a8cfde\ncall svc.ok text=fine\n");
    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->QimMultiSessionLogin(Option({{"LOGINTYPE", "1"}}), RecordTo(rec), "300"),
              5000);
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    // An ordinary answer: its callback only.
    auto call = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->CallTQL("svc.ok", "x", 5000, RecordTo(call)), 1);
    ASSERT_TRUE(RunUntil([&] { return !call->calls.empty(); }));
    EXPECT_EQ(rec->calls.size(), 1u);
    // "用户没有权限": the call's callback first, then 400602 and the quit.
    ASSERT_EQ(m_bridge->CallTQL("svc.call", "x", 5000, RecordTo(call)), 1);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() >= 2; }));
    EXPECT_EQ(call->calls.size(), 2u);
    EXPECT_EQ(Int(rec->calls[1].first, "ERR_CODE"), 400602);
    EXPECT_FALSE(SessionMgr::Instance().HasSession(5000));

    // A kick-out push: 400601 and the quit.
    auto rec2 = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->QimMultiSessionLogin(Option({{"LOGINTYPE", "1"}}), RecordTo(rec2), "300"),
              5000);
    ASSERT_TRUE(RunUntil([&] { return !rec2->calls.empty(); }));
    ASSERT_EQ(m_peer.Command("push last kick"), "ok 1");
    ASSERT_TRUE(RunUntil([&] { return rec2->calls.size() >= 2; }));
    EXPECT_EQ(Int(rec2->calls[1].first, "ERR_CODE"), 400601);
    EXPECT_EQ(rec2->calls[1].first.Get("ERR_INFO").AsText(), "E_PKickout");
    EXPECT_FALSE(SessionMgr::Instance().HasSession(5000));
}

// A link dropped under the first check: the failed answer is reported and
// the session quit.
TEST_F(BridgeMultiLoginsTest, GenericLinkDroppedUnderTheCheck) {
    Start("cluster 300\ncall ACL.checkuser drop\n");
    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->QimMultiSessionLogin(Option({}), RecordTo(rec), "300"), 5000);
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    EXPECT_NE(Int(rec->calls[0].first, "ERR_CODE"), 0);
    EXPECT_EQ(Int(rec->calls[0].first, "KEY_SESSIONID"), 5000);
    EXPECT_FALSE(SessionMgr::Instance().HasSession(5000));
}

// A lost link the session cannot bring back after a committed login:
// 400603, and the session stays.
TEST_F(BridgeMultiLoginsTest, GenericLinkLostAfterTheLogin) {
    Start("cluster 300\ncall ACL.checkuser rows=" + Granted() + "\n");
    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->QimMultiSessionLogin(Option({}), RecordTo(rec), "300"), 5000);
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    ASSERT_EQ(m_peer.Command("host 300.1 refuse=1000"), "ok");
    ASSERT_EQ(m_peer.Command("drop *"), "ok 1");
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() >= 2; }));
    EXPECT_EQ(Int(rec->calls[1].first, "ERR_CODE"), 400603);
    EXPECT_EQ(Int(rec->calls[1].first, "ERR_TYPE"), 400603);
    EXPECT_TRUE(SessionMgr::Instance().HasSession(5000));
}

// The reconnect flag of a repeated check under the reset setting: dropped
// only when the day of the month changed (the month is not compared).
TEST_F(BridgeMultiLoginsTest, ReconnectFlagFollowsTheDayOfTheMonth) {
    StartPeer("cluster 300\ncall ACL.checkuser rows=" + Granted() + "\n");
    WriteConfig("[Frame]\nUseResetReconnectFlag=1\n");
    ASSERT_TRUE(m_bridge->Init("7.05"));
    WallClock fake;
    ClockGuard guard(&fake);
    struct Case {
        int64_t nLaterSeconds;
        bool bReconnect;
    };
    // From 12:00 on 10 March (local time): the next day, and 31 days on
    // (10 April, the same day of another month).
    tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 10;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    const int64_t nStart = static_cast<int64_t>(mktime(&t));
    const Case cases[] = {{86400, false}, {31 * 86400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLaterSeconds);
        fake.nWall = nStart;
        auto rec = std::make_shared<Recorder>();
        ASSERT_EQ(m_bridge->QimMultiSessionLogin(Option({}), RecordTo(rec), "300"), 5000);
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        fake.nWall = nStart + c.nLaterSeconds;
        const size_t nBefore = m_peer.Rows().size();
        ASSERT_EQ(m_peer.Command("drop *"), "ok 1");
        ASSERT_TRUE(RunUntil([&] { return rec->calls.size() >= 2; }));
        std::vector<peer::JournalRow> rows = m_peer.Rows();
        ASSERT_EQ(rows.size(), nBefore + 1);
        EXPECT_EQ(Has(rows.back(), "Reconnect"), c.bReconnect);
        EXPECT_EQ(rows.back().Get("NotUpdateDevice"), "1");
        m_bridge->QimMultiSessionQuit(5000);
        // The quit closes its connection in the background: the next case
        // starts once the peer has seen it go (else it counts two).
        ASSERT_TRUE(RunUntil([&] { return OpenConnections() == 0; }));
    }
}

// A quit session opens no link, and leaves none open: its link cut just
// after the quit, or the quit coming while the session brings a lost link
// back (the peer holds that open's first answer for 2 s). The held answer
// and one tick of the session's timer (3 s, on a fast wall clock: past its
// half-minute window of timed reconnection) pass before the verdict.
TEST_F(BridgeMultiLoginsTest, AQuitSessionOpensNoLinkWhenItsLinkIsCut) {
    FastWallClock fast;
    ClockGuard guard(&fast);
    Start("cluster 300\ncall ACL.checkuser rows=" + Granted() + "\n");
    struct Case {
        const char* pszName;
        bool bQuitWhileReconnecting;
    };
    const Case cases[] = {{"cut after the quit", false}, {"quit while reconnecting", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(m_peer.Command("host 300.1 delay=0"), "ok");
        auto rec = std::make_shared<Recorder>();
        ASSERT_EQ(m_bridge->QimMultiSessionLogin(Option({}), RecordTo(rec), "300"), 5000);
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        ASSERT_EQ(Int(rec->calls[0].first, "ERR_CODE"), 0);
        if (c.bQuitWhileReconnecting) {
            const int nBefore = PeerCount("accepted");
            ASSERT_EQ(m_peer.Command("host 300.1 delay=2000"), "ok");
            ASSERT_EQ(m_peer.Command("drop *"), "ok 1");
            ASSERT_TRUE(RunUntil([&] { return PeerCount("accepted") > nBefore; }));
            ASSERT_EQ(SessionMgr::Instance().GetSession(5000)->GetState(),
                      qim::mobile::SS_Connecting);
        }
        m_bridge->QimMultiSessionQuit(5000);
        // Its background search went with it.
        EXPECT_EQ(SessionMgr::Instance().SessionManager()->FindSession("QimMultiSession0_BG"),
                  nullptr);
        const int nAccepted = PeerCount("accepted");
        if (!c.bQuitWhileReconnecting) m_peer.Command("drop *");
        // The peer's held answer goes out (the held connection only counts
        // as open from then on) and the timer ticks.
        m_loop.RunUntil([] { return false; }, m_loop.Now() + 4.0);
        ASSERT_TRUE(RunUntil([&] { return OpenConnections() == 0; }));
        EXPECT_EQ(PeerCount("accepted"), nAccepted);
        EXPECT_EQ(rec->calls.size(), 1u);
    }
}

TEST_F(BridgeMultiLoginsTest, Level2LoginCodesAndRights) {
    Start("cluster 400\ncall ACL.checkuser rows=" + Granted("K") + "\n");
    // No option: nothing starts.
    auto rec = std::make_shared<Recorder>();
    EXPECT_FALSE(m_bridge->HQL2Login(CValue(), RecordTo(rec), "400"));
    ASSERT_TRUE(m_bridge->HQL2Login(Option({{"LOGINTYPE", "1"}, {"DEVICETOKEN", "dev"}}),
                                    RecordTo(rec), "400"));
    // A second one while the first runs.
    EXPECT_FALSE(m_bridge->HQL2Login(Option({}), RecordTo(rec), "400"));
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    EXPECT_EQ(Int(rec->calls[0].first, "ERR_CODE"), 0);
    std::vector<peer::JournalRow> rows = m_peer.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Get("PTYPE"), "2");
    EXPECT_EQ(rows[0].Get("PTOKEN"), "dev");
    // The link comes back by itself: the check runs again with the token.
    ASSERT_EQ(m_peer.Command("drop *"), "ok 1");
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() >= 2; }));
    EXPECT_EQ(Int(rec->calls[1].first, "ERR_CODE"), 0);
    rows = m_peer.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Get("LoginType"), "2");
    EXPECT_EQ(rows[1].Get("Token"), "tokT1q7Z");
    EXPECT_EQ(rows[1].Get("NotUpdateDevice"), "1");
    // Refused rights end the login; a new one may start.
    ASSERT_EQ(m_peer.Command("call ACL.checkuser rows=" + Granted("Q")), "ok");
    ASSERT_EQ(m_peer.Command("drop *"), "ok 1");
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() >= 3; }));
    EXPECT_EQ(Int(rec->calls[2].first, "ERR_CODE"), 400602);
    EXPECT_EQ(rec->calls[2].first.Get("ERR_INFO").AsText(), kNoRights);
    EXPECT_FALSE(SessionMgr::Instance().HasSession(0));
    EXPECT_TRUE(m_bridge->HQL2Login(Option({{"LOGINTYPE", "99"}}), RecordTo(rec), "400"));
    m_bridge->HQL2Quit();
}

// The quote session already has a connect callback: the level-2 login is
// refused and leaves nothing behind, so a later one can run after HQQuit.
TEST_F(BridgeMultiLoginsTest, Level2LoginRefusedWhileTheQuoteSessionHasACallback) {
    Start("cluster 400\ncall ACL.checkuser rows=" + Granted() + "\n");
    auto hq = std::make_shared<Recorder>();
    ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(hq), "400"));
    auto rec = std::make_shared<Recorder>();
    EXPECT_FALSE(m_bridge->HQL2Login(Option({{"LOGINTYPE", "99"}}), RecordTo(rec), "400"));
    m_bridge->HQQuit();
    ASSERT_TRUE(m_bridge->HQL2Login(Option({{"LOGINTYPE", "99"}}), RecordTo(rec), "400"));
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    EXPECT_EQ(Int(rec->calls[0].first, "ERR_CODE"), 0);
    m_bridge->HQL2Quit();
}

// TC ids: from 2000, the gap reused, the connect callback with the id, the
// entry points refusing an id not in use.
TEST_F(BridgeMultiLoginsTest, TCSessionIds) {
    Start("cluster 300\n");
    auto rec = std::make_shared<Recorder>();
    EXPECT_EQ(m_bridge->TCJYConnectSession(RecordTo(rec), "300"), 2000);
    EXPECT_EQ(m_bridge->TCJYConnectSession(RecordTo(rec), "300"), 2001);
    EXPECT_EQ(m_bridge->TCJYConnectSession(RecordTo(rec), "300"), 2002);
    m_bridge->TCJYSessionQuit(2001);
    EXPECT_EQ(m_bridge->GetTCMultiSessionType(), 2001);
    EXPECT_EQ(m_bridge->TCJYCall5xHJob(1200, "F120=1", 2001, RecordTo(rec)), 0);
    EXPECT_EQ(m_bridge->TCJYCall5xHCheck(100, "F120=1", 2009, RecordTo(rec)), 0);
    EXPECT_TRUE(SessionMgr::Instance().HasSession(2002));
    EXPECT_FALSE(SessionMgr::Instance().HasSession(2001));
    m_bridge->TCJYSessionQuit(2000);
    m_bridge->TCJYSessionQuit(2002);
}

}  // namespace

namespace {

// At the highest log level, the logins' passwords and tokens stay out of
// the logs.
TEST_F(BridgeMultiLoginsTest, NoSecretInTheLog) {
    Start("cluster 300\ncall ACL.checkuser rows=" + Granted() + "\ncall tp:100 rows=" +
          Rows("tp100", "return=0;\n120=A1|1248=tokT2q7Z\n") + "\ncall tp:112 ix=0\n");
    SessionMgr::Instance().AppCore().SetOpt("SetLogLevel", 5);
    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(
        m_bridge->QimMultiSessionLogin(
            Option({{"LOGINTYPE", "1"}, {"TOKEN", "tokSECRET1"}, {"DEVICETOKEN", "devSECRET2"}}),
            RecordTo(rec), "300"),
        5000);
    IXCommon ix;
    ix.WriteInit("100", 2048);
    ix.SetItemValue2(120, std::string("A1"), 0);
    ix.SetItemValue2(134, std::string("pwSECRET3"), 0);
    ix.AddEOL();
    ix.SetEOR();
    ASSERT_EQ(m_bridge->TPJYLogin_M("tp", ix.GetIXStr(platform::TextEncoding::kUtf8).value_or(""),
                                    RecordTo(rec), "300", "s"),
              1000);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() >= 2; }));
    // The re-login carries the stored token.
    ASSERT_EQ(m_peer.Command("drop *"), "ok 2");
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() >= 4; }));
    // The logs at their highest level, once the engine has written the
    // connections (its lines reach the file a little later). The engine's
    // log stays where the process first started it, so the log files the
    // process holds open are read too.
    std::string text;
    ASSERT_TRUE(RunUntil([&] {
        text.clear();
        int nFiles = 0;
        ReadLogFolder(Home() + "log/", &text, &nFiles);
        ReadOpenLogs(&text);
        return text.find("Connect OK") != std::string::npos;
    }));
    // The tokens are words no other log text holds by chance (a bare "T1"
    // turned up inside other lines now and then).
    for (const char* psz : {"SECRET", "tokT1q7Z", "tokT2q7Z"}) {
        SCOPED_TRACE(psz);
        EXPECT_EQ(text.find(psz), std::string::npos);
    }
}

}  // namespace
