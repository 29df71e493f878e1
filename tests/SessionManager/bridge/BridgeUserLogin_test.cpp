// User-service logins of the bridge against usersvc_peer: the account check
// as sent, the login's record and notice, the token re-login after a
// reconnection, connect errors, the logout body and the address rule.
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SessionManager/DataServiceBase.h"
#include "SessionManager/LocalCfg.h"
#include "data/ix/IXCommon.h"
#include "platform/NotificationPost.h"
#include "platform/sqlite/SQLiteDb.h"
#include "tests/SessionManager/bridge/UserServiceFixture.h"
#include "ui/util/IXCommon.h"
#include "ui/util/QimQsCfg.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

class NoticeRecorder : public platform::INotificationPoster {
public:
    void PostNotification(const std::string& strName, const CValue&) override {
        names.push_back(strName);
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const std::string& s : names)
            n += s == name ? 1 : 0;
        return n;
    }
    std::vector<std::string> names;
};

// The first row of a named request of the journal, field by field.
std::map<std::string, std::string> RequestRow(const peer::JournalEntry& e) {
    std::map<std::string, std::string> row;
    const std::string name = e.option.substr(0, e.option.find('\0'));
    std::vector<char> text(e.body.begin(), e.body.end());
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    const DWORD n = static_cast<DWORD>(text.size());
    text.push_back('\0');
    CIXCommon ix;
    if (!ix.CreateStructToHostRead(name.c_str(), text.data(), n) || !ix.MoveToLine(1)) return row;
    std::vector<char> value(4096);
    for (WORD w = 0; w < ix.GetFieldNum(); ++w) {
        const char* pszKey = ix.GetFieldKeyAt(w);
        const char* pszValue =
            ix.GetItemValueByExtIndex(w, value.data(), static_cast<WORD>(value.size()));
        if (pszKey != nullptr) row[pszKey] = pszValue != nullptr ? pszValue : "";
    }
    return row;
}

// An account check's request text with the fields given.
std::string CheckUser(std::initializer_list<std::pair<const char*, const char*>> fields) {
    IXCommon ix;
    ix.WriteInit("ACL.checkuser", 2048);
    for (const auto& [key, value] : fields)
        ix.SetItemValue(key, std::string(value), 0);
    ix.AddEOL();
    ix.SetEOR();
    return ix.GetIXStr(platform::TextEncoding::kUtf8).value_or("");
}

// 12:00 local time on 10 March 2026.
int64_t NoonOfTenthMarch() {
    tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 10;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t));
}

}  // namespace

class BridgeUserLoginTest : public BridgeUserServiceTest {
protected:
    void SetUp() override {
        BridgeUserServiceTest::SetUp();
        m_pOldPoster = platform::SetNotificationPoster(&m_notices);
    }
    // Cluster 1 (quote_peer) grants every account check: connect errors are
    // made there, by its refusing host.
    std::string QuotePeerScenario() override {
        const std::string rows = m_home.DataHome() + "granted";
        EXPECT_TRUE(ScratchDir::Write(
            rows, "return=0;\nToken=T1|OID=O1|QIMID=q1|YYB=y1|QSID=7|RightEx=S\n"));
        return "cluster 1\ncall ACL.checkuser rows=" + rows + "\n";
    }
    void TearDown() override {
        BridgeUserServiceTest::TearDown();
        platform::SetNotificationPoster(m_pOldPoster);
    }
    std::vector<peer::JournalEntry> Calls(const std::string& name) {
        std::vector<peer::JournalEntry> out;
        for (const peer::JournalEntry& e : m_users.Journal()) {
            if (e.option.substr(0, e.option.find('\0')) == name) out.push_back(e);
        }
        return out;
    }

    NoticeRecorder m_notices;
    platform::INotificationPoster* m_pOldPoster = nullptr;
};

TEST_F(BridgeUserLoginTest, TypeSixLogsInAndLogsInAgainWithItsToken) {
    auto rec = std::make_shared<Recorder>();
    CValue dict = CValue::Dictionary();
    dict.Set("MMINFO", CValue::Text("mm-1"));
    dict.Set("DEVICETOKEN", CValue::Text("dev-9"));
    ASSERT_EQ(m_bridge->TPSerLoginWithDict(dict, RecordTo(rec), "60"), 6);
    EXPECT_EQ(m_bridge->TPSerLogin("ACL.checkuser", "x", RecordTo(rec), "60"), 0);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 1; }));
    EXPECT_EQ(rec->calls[0].first.Get("ERR_CODE").AsInteger(), 0);
    ASSERT_TRUE(RunUntil([&] { return m_notices.Count("MSG_TPSER_LOGIN_OK") == 1; }));
    std::vector<peer::JournalEntry> logins = Calls("ACL.checkuser");
    ASSERT_EQ(logins.size(), 1u);
    std::map<std::string, std::string> row = RequestRow(logins[0]);
    EXPECT_EQ(row["LoginType"], "2");
    EXPECT_EQ(row["MobileMachineInfo"], "mm-1");
    EXPECT_EQ(row["PTYPE"], "2");
    EXPECT_EQ(row["PTOKEN"], "dev-9");
    EXPECT_EQ(row["CHANNEL"], "2");
    EXPECT_EQ(row.count("Reconnect"), 0u);
    EXPECT_EQ(m_bridge->GetToken(6).AsText(), "tok-");
    EXPECT_TRUE(m_bridge->GetToken(5).IsNull());
    EXPECT_FALSE(m_bridge->GetLoginRetData(6).IsNull());

    // The link drops; the reconnection logs in with the token by itself and
    // the caller hears nothing more.
    EXPECT_EQ(m_users.Command("drop"), "ok 1");
    m_bridge->ReConnectSession(6);
    ASSERT_TRUE(RunUntil([&] { return m_notices.Count("MSG_TPSER_LOGIN_OK") == 2; }));
    logins = Calls("ACL.checkuser");
    ASSERT_EQ(logins.size(), 2u);
    row = RequestRow(logins[1]);
    EXPECT_EQ(row["Token"], "tok-");
    EXPECT_EQ(row["Reconnect"], "1");
    EXPECT_EQ(row["PTOKEN"], "dev-9");
    EXPECT_EQ(rec->calls.size(), 1u);

    // The logout body is written by the JSON writer.
    CValue logout = CValue::Dictionary();
    logout.Set("Token", CValue::Text("a\"b\\c"));
    logout.Set("OID", CValue::Text("o"));
    auto recOut = std::make_shared<Recorder>();
    m_bridge->TPSerLogoutWithDict(logout, RecordTo(recOut));
    ASSERT_TRUE(RunUntil([&] { return recOut->calls.size() == 1; }));
    std::vector<peer::JournalEntry> outs = Calls("ACL.logout");
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0].body.substr(0, outs[0].body.find('\0')),
              "[{\"Token\":\"a\\\"b\\\\c\",\"OID\":\"o\"}]");

    m_bridge->TPSerQuit();
    EXPECT_TRUE(m_bridge->GetToken(6).IsNull());
}

TEST_F(BridgeUserLoginTest, ARefusedLoginReachesTheCallerAndQuits) {
    CValue dict = CValue::Dictionary();
    dict.Set("TOKEN", CValue::Text("bad-token"));
    auto recBad = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TPSerLoginWithDict(dict, RecordTo(recBad), "60"), 6);
    ASSERT_TRUE(RunUntil([&] { return recBad->calls.size() == 1; }));
    EXPECT_FALSE(SessionMgr::Instance().HasSession(6));
    EXPECT_EQ(m_notices.Count("MSG_TPSER_LOGIN_OK"), 0);
    EXPECT_TRUE(m_bridge->GetToken(6).IsNull());
}

TEST_F(BridgeUserLoginTest, TypeSevenLogsInWithTheDeviceIdentifier) {
    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TPSer2Login("", RecordTo(rec), "60"), 7);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 1; }));
    ASSERT_TRUE(RunUntil([&] { return m_notices.Count("MSG_TPSER2_LOGIN_OK") == 1; }));
    std::vector<peer::JournalEntry> logins = Calls("ACL.checkuser");
    ASSERT_EQ(logins.size(), 1u);
    std::map<std::string, std::string> row = RequestRow(logins[0]);
    EXPECT_EQ(row["InputZH"].rfind("QimMac_", 0), 0u);
    EXPECT_EQ(row["LoginType"], "99");
    EXPECT_EQ(row["CHANNEL"], "0");
    EXPECT_EQ(row["PTYPE"], "-1");
    const CValue info = m_bridge->GetTPLogin2Info();
    ASSERT_EQ(info.Count(), 5u);
    m_bridge->TPSer2Quit();
    const CValue none = m_bridge->GetTPLogin2Info();
    ASSERT_EQ(none.Count(), 5u);
    EXPECT_EQ(none.At(2).AsText(), "0");
    EXPECT_EQ(none.At(0).AsText(), "");
}

TEST(BridgeAddress, OnlyAddressLiteralsGoIntoLogins) {
    struct Case {
        const char* reported;
        const char* expected;
    } cases[] = {
        {"1.2.3.4", "1.2.3.4"},
        {"1.2.3.4,5.6.7.8", "1.2.3.4"},
        {"::1", "::1"},
        {"fe80::1,x", "fe80::1"},
        {"1.2.3.4<script>", ""},
        {"host.example", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionMgrBridge::AddressLiteral(c.reported), c.expected) << c.reported;
}

// The behaviour entries: the notice always (unless a text is missing), the
// record only through the chosen session's client.
TEST_F(BridgeUserLoginTest, BehaviourRecordsGoThroughTheUserServiceClient) {
    qim::mobile::CAppCore& core = SessionMgr::Instance().AppCore();
    ASSERT_NE(core.GetSystemCfg(), nullptr);
    core.GetSystemCfg()->SetInt("Public", "PugCount", 1, -1, FALSE);
    const std::string db = std::string(core.GetTmpPath().Str()) + "CacheData2.db";
    const std::string page = "\xe5\x90\x8d";  // UTF-8; C3 FB in GBK
    const std::string oper = "\xe8\xbf\x9b";  // UTF-8, handed over as it is

    m_bridge->SetBehaviorAnalysisData("p1", std::nullopt, "f", "fn", oper, "", "");
    m_bridge->SetBehaviorLogininfo("f", std::nullopt, "");
    EXPECT_EQ(m_notices.names.size(), 0u);
    // No type-6 login kept and no type-7 client: the notice only.
    m_bridge->SetBehaviorAnalysisData("p1", page, "f", "fn", oper, "", "");
    EXPECT_EQ(m_notices.Count("MSG_BEHAVIOR_ANALYSIS"), 1);
    EXPECT_FALSE(ScratchDir::Exists(db));

    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TPSer2Login("", RecordTo(rec), "60"), 7);
    ASSERT_TRUE(RunUntil([&] { return m_notices.Count("MSG_TPSER2_LOGIN_OK") == 1; }));
    // The login itself is recorded.
    EXPECT_EQ(m_notices.Count("MSG_BEHAVIOR_LOGIN"), 1);
    m_bridge->SetBehaviorAnalysisData("p2", page, "f", "fn", oper, "", "");
    m_bridge->SetBehaviorLogininfo("f", "fn", "{}");
    EXPECT_EQ(m_notices.Count("MSG_BEHAVIOR_ANALYSIS"), 2);
    EXPECT_EQ(m_notices.Count("MSG_BEHAVIOR_LOGIN"), 2);
    platform::CSQLiteDb sql;
    sql.Open(db, 5000);
    platform::CSQLiteStmt stmt;
    stmt.Prepare(sql, "SELECT page_id, hex(page_name), hex(oper_type) FROM t_behavior_analysis;");
    ASSERT_TRUE(stmt.Step());
    EXPECT_EQ(stmt.ColumnText(0), "p2");
    EXPECT_EQ(stmt.ColumnText(1), "C3FB");
    EXPECT_EQ(stmt.ColumnText(2), "E8BF9B");
    EXPECT_FALSE(stmt.Step());
    // The login record went to the peer on the type-7 session.
    ASSERT_TRUE(RunUntil([&] { return !Calls("UBA:client_login_info").empty(); }));
}

// The numbered kinds: 4000 + n logs in with the caller's request, then with
// its token (no "Reconnect"); 3000 + n with the device as type 7 does, its
// caller getting [type, Param]. Each takes the next free number and gives
// it back at its quit.
TEST_F(BridgeUserLoginTest, NumberedLoginsFollowTheirKinds) {
    EXPECT_EQ(m_bridge->GetTPSerMultiSessionTyppe(), 4000);
    EXPECT_EQ(m_bridge->GetTPSer2MultiSessionTyppe(), 3000);
    const std::string option = CheckUser({{"InputZH", "acct"},
                                          {"LoginType", "1"},
                                          {"MachineInfo", "pc;***wwipreplaceflag****"},
                                          {"MobileMachineInfo", "mm"}});
    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(
        m_bridge->TPSerMultiLogin("ACL.checkuser", option, RecordTo(rec, CValue::Text("p")), "60"),
        4000);
    EXPECT_EQ(m_bridge->GetTPSerMultiSessionTyppe(), 4001);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 1; }));
    EXPECT_EQ(rec->calls[0].first.Get("ERR_CODE").AsInteger(), 0);
    EXPECT_EQ(rec->calls[0].second.AsText(), "p");
    EXPECT_TRUE(SessionMgr::Instance().IsLoginOnce(4000));
    EXPECT_EQ(m_bridge->GetTPSerMultiLoginInfo(4000).At(0).AsText(), "acct");
    EXPECT_EQ(m_bridge->GetTPSerMultiLoginInfo(4001).At(0).AsText(), "");
    // Nothing of type 6 moved.
    EXPECT_TRUE(m_bridge->GetToken(6).IsNull());
    EXPECT_EQ(m_notices.Count("MSG_TPSER_LOGIN_OK"), 0);
    std::vector<peer::JournalEntry> logins = Calls("ACL.checkuser");
    ASSERT_EQ(logins.size(), 1u);
    std::map<std::string, std::string> row = RequestRow(logins[0]);
    EXPECT_EQ(row["LoginType"], "1");
    EXPECT_EQ(row["MachineInfo"].find("wwipreplaceflag"), std::string::npos);

    // A new link: the token login, and the caller hears of it as of the first.
    EXPECT_EQ(m_users.Command("drop"), "ok 1");
    m_bridge->ReConnectSession(4000);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 2; }));
    logins = Calls("ACL.checkuser");
    ASSERT_EQ(logins.size(), 2u);
    row = RequestRow(logins[1]);
    EXPECT_EQ(row["InputZH"], "acct");
    EXPECT_EQ(row["Token"], "tok-acct");
    EXPECT_EQ(row["OID"], "oid-acct");
    EXPECT_EQ(row["LoginType"], "2");
    EXPECT_EQ(row["MobileMachineInfo"], "mm");
    EXPECT_EQ(row.count("Reconnect"), 0u);

    // The second kind, with and without a Param.
    auto rec2 = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TPSer2MultiLogin(CheckUser({{"MobileMachineInfo", "m2"}, {"CHANNEL", "5"}}),
                                         RecordTo(rec2, CValue::Text("q")), "60"),
              3000);
    ASSERT_TRUE(RunUntil([&] { return rec2->calls.size() == 1; }));
    auto rec3 = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TPSer2MultiLogin("", RecordTo(rec3), "60"), 3001);
    ASSERT_TRUE(RunUntil([&] { return rec3->calls.size() == 1; }));
    const CValue& pair = rec2->calls[0].second;
    ASSERT_EQ(pair.Count(), 2u);
    EXPECT_EQ(pair.At(0).AsInteger(), 3000);
    EXPECT_EQ(pair.At(1).AsText(), "q");
    ASSERT_EQ(rec3->calls[0].second.Count(), 2u);
    EXPECT_EQ(rec3->calls[0].second.At(0).AsInteger(), 3001);
    EXPECT_TRUE(rec3->calls[0].second.At(1).IsNull());
    EXPECT_TRUE(SessionMgr::Instance().IsLoginOnce(3000));
    EXPECT_TRUE(SessionMgr::Instance().IsLoginOnce(3001));
    EXPECT_EQ(m_notices.Count("MSG_TPSER2_LOGIN_OK"), 0);
    logins = Calls("ACL.checkuser");
    ASSERT_EQ(logins.size(), 4u);
    row = RequestRow(logins[2]);
    EXPECT_EQ(row["InputZH"].rfind("QimMac_", 0), 0u);
    EXPECT_EQ(row["LoginType"], "99");
    EXPECT_EQ(row["MachineInfo"], "m2");
    EXPECT_EQ(row["CHANNEL"], "5");
    const CValue info = m_bridge->GetTPSer2MutilLoginInfo(3000);
    ASSERT_EQ(info.Count(), 5u);
    EXPECT_EQ(info.At(0).AsText(), "m2");
    EXPECT_EQ(m_bridge->GetTPSer2MutilLoginInfo(3001).At(2).AsText(), "0");

    // A quit without a record leaves every session; with one, only its own.
    m_bridge->TPSerMultiQuit(4001);
    m_bridge->TPSer2MultiQuit(3002);
    EXPECT_TRUE(SessionMgr::Instance().HasSession(4000));
    m_bridge->TPSerMultiQuit(4000);
    m_bridge->TPSer2MultiQuit(3000);
    EXPECT_FALSE(SessionMgr::Instance().HasSession(4000));
    EXPECT_FALSE(SessionMgr::Instance().HasSession(3000));
    EXPECT_TRUE(SessionMgr::Instance().HasSession(3001));
    EXPECT_EQ(m_bridge->GetTPSerMultiSessionTyppe(), 4000);
    EXPECT_EQ(m_bridge->GetTPSer2MultiSessionTyppe(), 3000);
}

// A refused account check reaches the caller, quits the session and drops
// the record, whatever the kind.
TEST_F(BridgeUserLoginTest, RefusedChecksQuitEveryKind) {
    ASSERT_EQ(m_users.Command("fault ACL.checkuser return=-3 refused"), "ok");
    struct Case {
        int nType;
        std::function<int64_t(SessionCallParamPtr)> login;
        std::function<bool()> recordGone;
    };
    SessionMgrBridge& b = *m_bridge;
    const std::string option = CheckUser({{"MobileMachineInfo", "mm"}});
    // While a record is kept its login info reads "mm".
    const Case cases[] = {
        {6, [&](SessionCallParamPtr cb) { return b.TPSerLogin("ACL.checkuser", option, cb, "60"); },
         [&] { return b.GetTPLoginInfo().At(4).AsText().empty(); }},
        {7, [&](SessionCallParamPtr cb) { return b.TPSer2Login(option, cb, "60"); },
         [&] { return b.GetTPLogin2Info().At(0).AsText().empty(); }},
        {4000,
         [&](SessionCallParamPtr cb) {
             return b.TPSerMultiLogin("ACL.checkuser", option, cb, "60");
         },
         [&] {
             return b.GetTPSerMultiLoginInfo(4000).At(4).AsText().empty() &&
                    b.GetTPSerMultiSessionTyppe() == 4000;
         }},
        {3000, [&](SessionCallParamPtr cb) { return b.TPSer2MultiLogin(option, cb, "60"); },
         [&] {
             return b.GetTPSer2MutilLoginInfo(3000).At(0).AsText().empty() &&
                    b.GetTPSer2MultiSessionTyppe() == 3000;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nType);
        auto rec = std::make_shared<Recorder>();
        ASSERT_EQ(c.login(RecordTo(rec)), c.nType);
        EXPECT_FALSE(c.recordGone());
        ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 1; }));
        EXPECT_FALSE(SessionMgr::Instance().HasSession(c.nType));
        EXPECT_TRUE(c.recordGone());
    }
    EXPECT_EQ(m_notices.Count("MSG_TPSER_LOGIN_OK"), 0);
    EXPECT_EQ(m_notices.Count("MSG_TPSER2_LOGIN_OK"), 0);
}

// A host that refuses every connection: once the engine gives up (the
// session's half-minute window of attempts, on a fast wall clock) every
// kind's caller gets {"ERR_INFO", "CON_ERR": the type} and the session and
// its record go.
TEST_F(BridgeUserLoginTest, ConnectErrorsBeforeTheFirstLoginEndEveryKind) {
    FastWallClock fast;
    ClockGuard guard(&fast);
    ASSERT_EQ(m_peer.Command("host 1.1 refuse=1000"), "ok");
    const std::string option = CheckUser({{"MobileMachineInfo", "mm"}});
    std::map<int, std::shared_ptr<Recorder>> recs;
    for (int n : {6, 7, 4000, 3000})
        recs[n] = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TPSerLogin("ACL.checkuser", option, RecordTo(recs[6]), "1"), 6);
    ASSERT_EQ(m_bridge->TPSer2Login(option, RecordTo(recs[7]), "1"), 7);
    ASSERT_EQ(m_bridge->TPSerMultiLogin("ACL.checkuser", option, RecordTo(recs[4000]), "1"), 4000);
    ASSERT_EQ(m_bridge->TPSer2MultiLogin(option, RecordTo(recs[3000]), "1"), 3000);
    ASSERT_TRUE(m_loop.RunUntil(
        [&] {
            for (const auto& [n, rec] : recs)
                if (rec->calls.empty()) return false;
            return true;
        },
        m_loop.Now() + 180.0));
    for (const auto& [n, rec] : recs) {
        SCOPED_TRACE(n);
        ASSERT_EQ(rec->calls.size(), 1u);
        EXPECT_EQ(rec->calls[0].first.Get("CON_ERR").AsInteger(), n);
        EXPECT_FALSE(rec->calls[0].first.Get("ERR_INFO").AsText().empty());
        EXPECT_FALSE(SessionMgr::Instance().HasSession(n));
    }
    EXPECT_EQ(m_bridge->GetTPLoginInfo().At(4).AsText(), "");
    EXPECT_EQ(m_bridge->GetTPLogin2Info().At(0).AsText(), "");
    EXPECT_EQ(m_bridge->GetTPSerMultiSessionTyppe(), 4000);
    EXPECT_EQ(m_bridge->GetTPSer2MultiSessionTyppe(), 3000);
    EXPECT_TRUE(m_users.Journal().empty());
}

// After a first login a connect error is a reconnection the session keeps
// trying: the caller hears nothing and the login is kept. A generic
// multi-session on the same host shows when the engine gave up (its caller
// hears of the lost link); the type-6 session's error came in the same
// round, and its token login follows once the host takes connections again.
TEST_F(BridgeUserLoginTest, ConnectErrorAfterTheFirstLoginKeepsIt) {
    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(
        m_bridge->TPSerLogin("ACL.checkuser", CheckUser({{"InputZH", "acct"}}), RecordTo(rec), "1"),
        6);
    auto witness = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->QimMultiSessionLogin(CValue::Dictionary(), RecordTo(witness), "1"), 5000);
    ASSERT_TRUE(RunUntil([&] {
        return !rec->calls.empty() && !witness->calls.empty() &&
               m_notices.Count("MSG_TPSER_LOGIN_OK") == 1;
    }));
    EXPECT_EQ(m_bridge->GetToken(6).AsText(), "T1");

    ASSERT_EQ(m_peer.Command("host 1.1 refuse=1000"), "ok");
    ASSERT_EQ(m_peer.Command("drop *").rfind("ok", 0), 0u);
    m_bridge->ReConnectSession(6);
    ASSERT_TRUE(m_loop.RunUntil([&] { return witness->calls.size() >= 2; }, m_loop.Now() + 180.0));
    EXPECT_EQ(witness->calls[1].first.Get("ERR_CODE").AsInteger(), 400603);
    EXPECT_EQ(rec->calls.size(), 1u);
    EXPECT_TRUE(SessionMgr::Instance().HasSession(6));
    EXPECT_EQ(m_bridge->GetToken(6).AsText(), "T1");

    ASSERT_EQ(m_peer.Command("host 1.1 refuse=0"), "ok");
    m_bridge->ReConnectSession(6);
    ASSERT_TRUE(m_loop.RunUntil([&] { return m_notices.Count("MSG_TPSER_LOGIN_OK") == 2; },
                                m_loop.Now() + 180.0));
    EXPECT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(m_bridge->GetToken(6).AsText(), "T1");
}

// The type-6 token login after a reconnection carries "Reconnect" "1",
// but not on a new day of the month when the broker sets
// "UseResetReconnectFlag" above 0.
TEST_F(BridgeUserLoginTest, ReconnectFlagOfTypeSixFollowsTheResetSetting) {
    WallClock fake;
    fake.nWall = NoonOfTenthMarch();
    ClockGuard guard(&fake);
    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TPSerLogin("ACL.checkuser", CheckUser({{"InputZH", "acct"}}), RecordTo(rec),
                                   "60"),
              6);
    ASSERT_TRUE(RunUntil([&] { return m_notices.Count("MSG_TPSER_LOGIN_OK") == 1; }));
    struct Case {
        int64_t nLater;  // seconds after the previous login
        const char* pszFlag;
        bool bReconnect;
    };
    // Each login moves the day the next case compares with.
    const Case cases[] = {
        {86400, "1", false},      // the next day
        {3600, "1", true},        // the same day
        {86400, "0", true},       // the next day, the setting off
        {31 * 86400, "1", true},  // the same day of the next month
    };
    int nLogins = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLater);
        fake.nWall += c.nLater;
        ASSERT_TRUE(QimQsCfg::sharedInstance().SetValue("Frame", "UseResetReconnectFlag", c.pszFlag,
                                                        platform::TextEncoding::kUtf8));
        EXPECT_EQ(m_users.Command("drop").rfind("ok", 0), 0u);
        m_bridge->ReConnectSession(6);
        ++nLogins;
        ASSERT_TRUE(RunUntil([&] { return m_notices.Count("MSG_TPSER_LOGIN_OK") == nLogins; }));
        const std::vector<peer::JournalEntry> logins = Calls("ACL.checkuser");
        ASSERT_EQ(logins.size(), static_cast<size_t>(nLogins));
        std::map<std::string, std::string> row = RequestRow(logins.back());
        EXPECT_EQ(row["Token"], "tok-acct");
        EXPECT_EQ(row.count("Reconnect"), c.bReconnect ? 1u : 0u);
    }
    EXPECT_EQ(rec->calls.size(), 1u);
}

// TPSerQuit takes the type-6 client away from the user data services.
TEST_F(BridgeUserLoginTest, QuitDetachesTheUserDataServices) {
    qim::mobile::CAppCore& core = SessionMgr::Instance().AppCore();
    ASSERT_NE(core.GetSystemCfg(), nullptr);
    // The statistics take a client only while they are on.
    core.GetSystemCfg()->SetInt("Public", "PugCount", 1, -1, FALSE);
    auto* pSelfStock =
        dynamic_cast<qim::mobile::CDataServiceBase*>(core.CreateService(nullptr, "SelfStockDS"));
    auto* pStats = dynamic_cast<qim::mobile::CDataServiceBase*>(
        core.CreateService(nullptr, "BehaviorAnalysisSvc"));
    ASSERT_NE(pSelfStock, nullptr);
    ASSERT_NE(pStats, nullptr);
    auto rec = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TPSerLogin("ACL.checkuser", CheckUser({{"InputZH", "acct"}}), RecordTo(rec),
                                   "60"),
              6);
    ASSERT_TRUE(RunUntil([&] { return m_notices.Count("MSG_TPSER_LOGIN_OK") == 1; }));
    qim::mobile::IMBClient* pClient = core.GetClient("TPSerSession");
    ASSERT_NE(pClient, nullptr);
    auto held = [](qim::mobile::CDataServiceBase* p) { return p->TakeClient().Get(); };
    for (qim::mobile::CDataServiceBase* p : {pSelfStock, pStats}) {
        p->SetOpt("SetCurClient", pClient);
        EXPECT_EQ(held(p), pClient);
    }
    m_bridge->TPSerQuit();
    EXPECT_EQ(held(pSelfStock), nullptr);
    EXPECT_EQ(held(pStats), nullptr);
    EXPECT_FALSE(SessionMgr::Instance().HasSession(6));
}

// The bridge keeps the records of its own requests until their answers come;
// a login the server never answers must not keep the bridge once its owner
// lets it go (the bridge would never be freed, nor its sessions' records).
class BridgeUnansweredLoginTest : public BridgeUserLoginTest {
protected:
    std::string QuotePeerScenario() override { return "cluster 1\ncall ACL.checkuser silent\n"; }
};

TEST_F(BridgeUnansweredLoginTest, AnUnansweredLoginOfItsOwnDoesNotKeepTheBridge) {
    auto witness = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->QimMultiSessionLogin(CValue::Dictionary(), RecordTo(witness), "1"), 5000);
    ASSERT_TRUE(RunUntil([&] {
        for (const peer::JournalEntry& e : m_peer.Journal())
            if (e.option.substr(0, e.option.find('\0')) == "ACL.checkuser") return true;
        return false;
    }));
    EXPECT_TRUE(witness->calls.empty());
    std::weak_ptr<SessionMgrBridge> weak = m_bridge;
    SessionMgr::DestroyInstance();
    m_bridge.reset();
    EXPECT_TRUE(weak.expired());
}
