// The behaviour statistics on a real SQLite file in the scratch temporary
// folder, uploads against usersvc_peer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/sqlite/SQLiteDb.h"
#include "tests/SessionManager/SelfStockFixture.h"

namespace {

using qim::mobile::CBehaviorAnalysisSvc;

std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

constexpr char kPugOnly[] = "{\"Public\":{\"PugCount\":1,\"CountGapTime\":3600}}";
constexpr char kSyncOn[] =
    "{\"Public\":{\"BehaviorAnalysisSync\":1,\"CountGapTime\":3600,\"UpGapTime\":3600}}";

class BehaviorTest : public SelfStockTest {
protected:
    CBehaviorAnalysisSvc* Svc() {
        return dynamic_cast<CBehaviorAnalysisSvc*>(
            m_core.CreateService(nullptr, "BehaviorAnalysisSvc"));
    }
    std::string Tmp() { return m_core.GetTmpPath().Str(); }
    std::string DbPath() { return Tmp() + CBehaviorAnalysisSvc::DbFileName(); }
    // One query's first column as text, read through a second connection.
    std::string Query(const std::string& sql) {
        platform::CSQLiteDb db;
        db.Open(DbPath(), 5000);
        platform::CSQLiteStmt stmt;
        stmt.Prepare(db, sql);
        std::string out;
        while (stmt.Step())
            out += (out.empty() ? "" : ",") + stmt.ColumnText(0);
        return out;
    }
    void Page(const char* pszPage, const char* pszOper = "PageChange", int nAction = 0,
              const char* pszParam = "") {
        Svc()->SetOpt("ClientOperInfo", pszPage, "name", "f1", "fn", pszOper, pszParam, 0, nAction,
                      "other");
    }
    std::string Uba(const char* pszName) { return m_users.Command(std::string("uba ") + pszName); }
    // Waits until the peer's "uba" answer starts with the text.
    bool WaitUba(const char* pszName, const std::string& prefix) {
        for (int i = 0; i < 2000; ++i) {
            if (Uba(pszName).rfind(prefix, 0) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // A logged-in user-service client for the statistics, net type 1.
    void Connect() {
        ASSERT_NE(LoggedInUser(), nullptr);
        m_core.SetNetType(1);
        Svc()->SetOpt("SetCurClient", m_core.GetClient("TPSerSession"));
    }
};

TEST_F(BehaviorTest, OffWithoutEitherFlagKeepsNoDatabase) {
    StartAll();
    ASSERT_NE(Svc(), nullptr);
    EXPECT_FALSE(Svc()->IsOn());
    EXPECT_EQ(Svc()->SetOpt("RecentBrowsing", "not json", 8), 0);
    Page("P1");
    EXPECT_FALSE(ScratchDir::Exists(DbPath()));
}

// An old file: the three columns are added, open visits of the last run go,
// and numbering continues after the largest index.
TEST_F(BehaviorTest, OldSchemaIsMigrated) {
    ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/.keep", ""));
    {
        platform::CSQLiteDb db;
        db.Open(Home() + "tmp/" + CBehaviorAnalysisSvc::DbFileName(), 5000);
        db.Exec(
            "CREATE TABLE t_behavior_analysis (op_index INTEGER NOT NULL,qimid TEXT NOT "
            "NULL,count_start_time TEXT DEFAULT '',op_date TEXT DEFAULT '',op_time TEXT DEFAULT "
            "'',static_info TEXT DEFAULT '',page_id TEXT DEFAULT '',func_id TEXT DEFAULT "
            "'',func_type TEXT DEFAULT '',operation TEXT DEFAULT '',stay_time INTEGER DEFAULT "
            "0,op_param TEXT DEFAULT '' ,op_num INTEGER DEFAULT 1 ,end_flag INTEGER DEFAULT 0 "
            ",cur_state INTEGER DEFAULT 0 ,PRIMARY KEY (\"op_index\"));"
            "INSERT INTO t_behavior_analysis (op_index,qimid,page_id,cur_state,end_flag) VALUES "
            "(7,'u','done',1,1),(9,'u','open',0,0);");
    }
    StartAll(kPugOnly);
    ASSERT_TRUE(Svc()->IsOn());
    ASSERT_EQ(DbPath(), Home() + "tmp/" + CBehaviorAnalysisSvc::DbFileName());
    platform::CSQLiteDb db;
    db.Open(DbPath(), 5000);
    for (const char* pszColumn : {"pug_count", "page_name", "oper_type"})
        EXPECT_TRUE(platform::SQLiteTableHasColumn(db, "t_behavior_analysis", pszColumn))
            << pszColumn;
    EXPECT_EQ(Query("SELECT page_id FROM t_behavior_analysis ORDER BY op_index"), "done");
    Page("next", "Cmd");
    EXPECT_EQ(Query("SELECT op_index FROM t_behavior_analysis WHERE page_id='next'"), "10");
}

TEST_F(BehaviorTest, RowLifecycle) {
    StartAll(kPugOnly);
    Page("A");
    EXPECT_EQ(Query("SELECT op_num||'/'||end_flag||'/'||cur_state||'/'||oper_type FROM "
                    "t_behavior_analysis"),
              "1/0/0/PageChange");
    // Entering the same page again (the last one is closed first, then
    // re-entered): one row, two visits.
    Page("A");
    EXPECT_EQ(Query("SELECT op_num||'/'||cur_state FROM t_behavior_analysis"), "2/0");
    // A command and a start-up are finished at once.
    Page("C", "Cmd");
    Page("I", "Init");
    EXPECT_EQ(Query("SELECT page_id||':'||operation||':'||end_flag FROM t_behavior_analysis "
                    "WHERE page_id IN ('C','I') ORDER BY page_id"),
              "C:2:1,I:3:1");
    // Leaving a page that has no open visit adds nothing: the desktop page
    // of a function type is closed when the next one comes.
    auto desktop = [this](const char* pszPage) {
        const std::string json = std::string("{\"OperType\":\"PageChange\",\"FuncType\":\"F\",") +
                                 "\"PageID\":\"" + pszPage +
                                 "\",\"PageName\":\"n\",\"FuncID\":\"x\",\"OperParam\":\"\","
                                 "\"StaticInfo\":\"\"}";
        Svc()->SetOpt("PCClientOperInfo", json.c_str());
    };
    desktop("P1");
    EXPECT_EQ(Query("SELECT func_type FROM t_behavior_analysis WHERE page_id='P1'"), "F");
    Svc()->SetOpt("Clear");
    EXPECT_EQ(Query("SELECT count(*) FROM t_behavior_analysis"), "0");
    desktop("P2");
    EXPECT_EQ(Query("SELECT page_id||':'||cur_state FROM t_behavior_analysis"), "P2:0");
}

// The prefix is matched literally, whatever it holds, and the answer always
// ends inside the buffer.
TEST_F(BehaviorTest, RankingMatchesThePrefixLiterally) {
    StartAll(kPugOnly);
    for (const char* pszPage : {"a%b1", "a%bc", "aXb1", "a_b", "ab", "it's1", "its", "x\\y1"})
        Page(pszPage);
    struct Case {
        const char* pszPrefix;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a%b", {"a%b1", "a%bc"}},
        {"a_", {"a_b"}},
        {"it's", {"it's1"}},
        {"x\\", {"x\\\\y1"}},  // as written in the JSON text
        {"zz", {}},
    };
    for (const Case& c : cases) {
        std::vector<char> out(8192, 'x');
        EXPECT_EQ(Svc()->GetOpt("QueryPugByOpNum", c.pszPrefix, out.data(), 8192), 0);
        const std::string text = out.data();
        size_t nFound = 0;
        for (size_t n = text.find("\"page_id\":"); n != std::string::npos;
             n = text.find("\"page_id\":", n + 1))
            ++nFound;
        EXPECT_EQ(nFound, c.expected.size()) << c.pszPrefix << " " << text;
        for (const std::string& page : c.expected)
            EXPECT_NE(text.find("\"page_id\":\"" + page + "\""), std::string::npos)
                << c.pszPrefix << " " << text;
    }
    char small[12];
    std::memset(small, 'x', sizeof(small));
    Svc()->GetOpt("QueryPugByTime", "a", small, 10);
    EXPECT_EQ(strnlen(small, sizeof(small)), 9u);
    EXPECT_EQ(small[10], 'x');
}

TEST_F(BehaviorTest, CountPassTrimsAtTenThousandAndOneRows) {
    const std::string syscfg = "{\"Public\":{\"BehaviorAnalysisSync\":1,\"CountGapTime\":3600}}";
    StartAll(syscfg);
    for (int nRows : {10000, 10001}) {
        Svc()->SetOpt("Clear");
        {
            platform::CSQLiteDb db;
            db.Open(DbPath(), 5000);
            platform::CSQLiteTransaction tx(db);
            platform::CSQLiteStmt insert;
            insert.Prepare(db, "INSERT INTO t_behavior_analysis (op_index,qimid) VALUES (:i,'u');");
            for (int i = 1; i <= nRows; ++i) {
                insert.BindInt(":i", i);
                insert.Execute();
                insert.Reset();
            }
            tx.Commit();
        }
        Svc()->CountPass();
        EXPECT_EQ(Query("SELECT count(*) FROM t_behavior_analysis"),
                  nRows == 10000 ? "10000" : "0");
    }
}

// With PugCount the rows of the CountGapTime latest dates stay, whatever
// their number.
TEST_F(BehaviorTest, PugCountKeepsTheLatestDates) {
    StartAll("{\"Public\":{\"PugCount\":1,\"CountGapTime\":2}}");
    ASSERT_TRUE(Svc()->IsOn());
    {
        platform::CSQLiteDb db;
        db.Open(DbPath(), 5000);
        db.Exec(
            "INSERT INTO t_behavior_analysis (op_index,qimid,op_date,cur_state) VALUES "
            "(1,'u','2026-01-01',1),(2,'u','2026-01-02',1),(3,'u','2026-01-02',1),"
            "(4,'u','2026-01-03',1);");
    }
    Svc()->CountPass();
    EXPECT_EQ(Query("SELECT op_index FROM t_behavior_analysis ORDER BY op_index"), "2,3,4");
}

// Finished rows go up in batches of at most 200, each deleted once the
// server took it; a refused batch stays.
TEST_F(BehaviorTest, BatchesAreUploadedAndDeleted) {
    StartAll(kSyncOn);
    Connect();
    for (int i = 0; i < 450; ++i)
        Page(("C" + std::to_string(i)).c_str(), "Cmd");
    ASSERT_EQ(m_users.Command("fault UBA:client_op_info return=5 busy"), "ok");
    Svc()->CollectBatch();
    // The refusal answered before the fault goes; the rows stay.
    for (int i = 0; i < 2000 && m_users.Command("count UBA:client_op_info") != "ok 1"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(m_users.Command("count UBA:client_op_info"), "ok 1");
    EXPECT_EQ(Query("SELECT count(*) FROM t_behavior_analysis"), "450");
    ASSERT_EQ(m_users.Command("fault UBA:client_op_info none"), "ok");
    Svc()->CollectBatch();
    ASSERT_TRUE(WaitUba("UBA:client_op_info", "ok 200,200,50 ")) << Uba("UBA:client_op_info");
    for (int i = 0; i < 500 && Query("SELECT count(*) FROM t_behavior_analysis") != "0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Query("SELECT count(*) FROM t_behavior_analysis"), "0");
    const std::string last = Uba("UBA:client_op_info");
    const std::string text = FromHex(last.substr(last.rfind(' ') + 1));
    EXPECT_NE(text.find("\"page_id\":\"C449\""), std::string::npos);
    EXPECT_NE(text.find("\"qimid\":\"u1001\""), std::string::npos);
}

TEST_F(BehaviorTest, RecentBrowsingSendsOnlyWhatIsNew) {
    StartAll(kSyncOn);
    Connect();
    std::string list = "[";
    for (int i = 0; i < 450; ++i)
        list += std::string(i == 0 ? "" : ",") + "[1,\"60" + std::to_string(1000 + i) +
                "\",\"n\",\"09:30\",1]";
    list += "]";
    auto send = [&](const std::string& text) {
        return Svc()->SetOpt("RecentBrowsing", text.c_str(), static_cast<int>(text.size()));
    };
    EXPECT_EQ(send(list), 0);
    ASSERT_TRUE(WaitUba("UBA:client_op_info", "ok 201,200,49 ")) << Uba("UBA:client_op_info");
    EXPECT_EQ(ScratchDir::Read(Tmp() + "RecentBrowsingLast.dat"), list);
    // The same list again, and an entry seen once more: only that goes.
    EXPECT_EQ(send(list), 0);
    std::string more = list;
    more.replace(more.find("\"09:30\",1]"), 10, "\"09:31\",3]");
    EXPECT_EQ(send(more), 0);
    ASSERT_TRUE(WaitUba("UBA:client_op_info", "ok 201,200,49,1 ")) << Uba("UBA:client_op_info");
    const std::string last = Uba("UBA:client_op_info");
    const std::string text = FromHex(last.substr(last.rfind(' ') + 1));
    EXPECT_NE(text.find("\"stay_time\":2"), std::string::npos) << text;
    EXPECT_NE(text.find("\"op_time\":\"093100\""), std::string::npos) << text;
    EXPECT_EQ(send("not json"), 1);
}

TEST_F(BehaviorTest, LoginRecordIsSentPlain) {
    StartAll(kSyncOn);
    Connect();
    Svc()->SetOpt("Account", "acc9");
    Svc()->SetOpt("ClientLoginInfo", "fid", "fname", "{\"x\":1}");
    ASSERT_TRUE(WaitUba("UBA:client_login_info", "ok 1 "));
    const std::string last = Uba("UBA:client_login_info");
    const std::string text = FromHex(last.substr(last.rfind(' ') + 1));
    EXPECT_NE(text.find("\"page_id\":\"login\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"account\":\"acc9\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"op_param\":\"{\\\"x\\\":1}\""), std::string::npos) << text;
}

// A deleted service is never called by its timers again (ASan would catch
// the call).
TEST_F(BehaviorTest, DeletedServiceGetsNoTimerCall) {
    StartAll("{\"Public\":{\"BehaviorAnalysisSync\":1,\"CountGapTime\":1,\"UpGapTime\":1}}");
    auto* pSvc = new CBehaviorAnalysisSvc(nullptr, &m_core);
    ASSERT_NE(pSvc->CountTimerId(), 0u);
    ASSERT_NE(pSvc->UploadTimerId(), 0u);
    delete pSvc;
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    m_core.RunMainTimers();
}

}  // namespace
