// User-service logins of the bridge against usersvc_peer: the account check
// as sent, the login's record and notice, the token re-login after a
// reconnection, connect errors, the logout body and the address rule.
#include <map>
#include <string>
#include <vector>

#include "SessionManager/LocalCfg.h"
#include "data/ix/IXCommon.h"
#include "platform/NotificationPost.h"
#include "platform/sqlite/SQLiteDb.h"
#include "tests/SessionManager/bridge/UserServiceFixture.h"

namespace {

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

}  // namespace

class BridgeUserLoginTest : public BridgeUserServiceTest {
protected:
    void SetUp() override {
        BridgeUserServiceTest::SetUp();
        m_pOldPoster = platform::SetNotificationPoster(&m_notices);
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
    m_bridge->SetBehaviorAnalysisData("p2", page, "f", "fn", oper, "", "");
    m_bridge->SetBehaviorLogininfo("f", "fn", "{}");
    EXPECT_EQ(m_notices.Count("MSG_BEHAVIOR_ANALYSIS"), 2);
    EXPECT_EQ(m_notices.Count("MSG_BEHAVIOR_LOGIN"), 1);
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
