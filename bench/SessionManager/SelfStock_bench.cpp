// The bridge's own-stock operations on real list files, each beside its
// anchor in the same run:
//
// - an add and a delete of one entry through OperateZXG on a list of 699
//   entries (the interface's limit is 700), each edit a whole list file
//   written durably, against SQLite on a file with synchronous=FULL doing
//   one insert and one delete transaction (the same durability);
// - GetAllZXG of an 800-entry list (the list as the interface's value
//   tree), against RapidJSON's Writer writing the same 800 pairs, and
//   against the same work done with plain code and RapidJSON (the file
//   read, its lines cut and checked for repeats, the pairs written as text
//   and parsed back);
// - ExistZXG through OperateZXG (the membership cache), reported alone;
// - page changes recorded by the behaviour statistics ("ClientOperInfo",
//   cycling over 100 pages: the visit left is updated, the one entered
//   inserted or counted again), against the same statements on the same
//   schema prepared once on a bare SQLite connection (synchronous=OFF, as
//   the service sets it).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sqlite3.h>

#include <cstdio>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SessionManager/DataService_FW.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "bench/SessionManager/BridgeHome.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"

using namespace qim::bridge;

namespace {

constexpr int kEditEntries = 699;
constexpr int kReadEntries = 800;

std::string Entries(int n) {
    std::string list;
    for (int i = 0; i < n; ++i)
        list.append("1").append(std::to_string(600000 + i)).append("\r\n");
    return list;
}

CValue Req(const char* pszType, const char* pszGroup, const char* pszCode = nullptr) {
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text(pszType));
    req.Set("GroupName", CValue::Text(pszGroup));
    req.Set("NOMESSAGE", CValue::Integer(1));
    if (pszCode != nullptr) {
        req.Set("ZQCODE", CValue::Text(pszCode));
        req.Set("ZQSETCODE", CValue::Integer(1));
    }
    return req;
}

// The bridge started in a scratch data home (the engine needs a cluster:
// quote_peer's), the own-stock service with two lists in its user folder.
class Lists {
public:
    static Lists& Get() {
        static Lists s_lists;
        return s_lists;
    }
    bool Ready() const { return m_bReady; }
    SessionMgrBridge& Bridge() { return *m_bridge; }
    const std::string& Dir() const { return m_dir.Path(); }
    // The 800-entry list GetAllZXG reads.
    const std::string& BigList() const { return m_bigList; }
    ~Lists() {
        SessionMgr::DestroyInstance();
        m_peer.Stop();
        platform::SetMainThread(nullptr);
        tk::CRunLoop::SetMain(nullptr);
    }

private:
    Lists() {
        tk::CRunLoop::SetMain(&m_loop);
        platform::SetMainThread(&m_main);
        // PugCount turns the statistics on without uploads.
        if (StartBridgeHome(m_dir, m_peer, "cluster 1\n",
                            "{\"Public\":{\"PugCount\":1,\"CountGapTime\":3600}}")
                .empty())
            return;
        SessionMgr::CreateInstance();
        m_bridge = std::make_shared<SessionMgrBridge>();
        if (!m_bridge->Init("7.05")) return;
        auto* pService = dynamic_cast<qim::mobile::CSelfStockDS*>(
            SessionMgr::Instance().AppCore().CreateService(nullptr, "SelfStockDS"));
        if (pService == nullptr || pService->UserFolder().empty()) return;
        if (!ScratchDir::Write(pService->UserFolder() + "zxg.blk", Entries(kEditEntries)) ||
            !ScratchDir::Write(pService->UserFolder() + "big.blk", Entries(kReadEntries)))
            return;
        pService->SetOpt("ResetZxgData");
        m_bigList = pService->UserFolder() + "big.blk";
        m_bReady = true;
    }

    ScratchDir m_dir;
    tk::CRunLoop m_loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread m_main;
    QuotePeer m_peer;
    std::shared_ptr<SessionMgrBridge> m_bridge;
    std::string m_bigList;
    bool m_bReady = false;
};

void BM_ZxgEdit_Ours(benchmark::State& state) {
    Lists& lists = Lists::Get();
    if (!lists.Ready()) {
        state.SkipWithError("bridge not started");
        return;
    }
    const CValue add = Req("AddZXG", "zxg", "688999");
    const CValue del = Req("DelZXG", "zxg", "688999");
    for (auto _ : state) {
        if (!lists.Bridge().OperateZXG(add).AsBool()) {
            state.SkipWithError("add refused");
            return;
        }
        lists.Bridge().OperateZXG(del);
    }
}
// Real time: the durable writes wait for the disk, which no processor time shows.
BENCHMARK(BM_ZxgEdit_Ours)->Iterations(1000)->UseRealTime();

void BM_ZxgEdit_Ref(benchmark::State& state) {
    const std::string path = Lists::Get().Dir() + "edits.db";
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("sqlite open");
        return;
    }
    sqlite3_exec(db,
                 "PRAGMA synchronous=FULL; CREATE TABLE IF NOT EXISTS zxg(market INTEGER, code "
                 "TEXT); DELETE FROM zxg;",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kEditEntries; ++i)
        sqlite3_exec(db, ("INSERT INTO zxg VALUES(1,'" + std::to_string(600000 + i) + "')").c_str(),
                     nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* pInsert = nullptr;
    sqlite3_stmt* pDelete = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO zxg VALUES(1,'688999')", -1, &pInsert, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM zxg WHERE market=1 AND code='688999'", -1, &pDelete,
                       nullptr);
    for (auto _ : state) {
        sqlite3_step(pInsert);
        sqlite3_reset(pInsert);
        sqlite3_step(pDelete);
        sqlite3_reset(pDelete);
    }
    sqlite3_finalize(pInsert);
    sqlite3_finalize(pDelete);
    sqlite3_close(db);
}
BENCHMARK(BM_ZxgEdit_Ref)->Iterations(1000)->UseRealTime();

void BM_ZxgGetAll_Ours(benchmark::State& state) {
    Lists& lists = Lists::Get();
    if (!lists.Ready()) {
        state.SkipWithError("bridge not started");
        return;
    }
    const CValue get = Req("GetAllZXG", "big");
    for (auto _ : state) {
        CValue all = lists.Bridge().OperateZXG(get);
        if (all.Count() != kReadEntries) {
            state.SkipWithError("wrong list");
            return;
        }
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_ZxgGetAll_Ours)->Iterations(1000);

void BM_ZxgGetAll_Ref(benchmark::State& state) {
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartArray();
        for (int i = 0; i < kReadEntries; ++i) {
            const std::string code = std::to_string(600000 + i);
            writer.StartArray();
            writer.String("1");
            writer.String(code.c_str(), static_cast<rapidjson::SizeType>(code.size()));
            writer.EndArray();
        }
        writer.EndArray();
        benchmark::DoNotOptimize(buffer.GetString());
    }
}
BENCHMARK(BM_ZxgGetAll_Ref)->Iterations(1000);

// The rest of what GetAllZXG does besides writing the pairs: the list file
// read from disk, its lines cut, repeated lines found, each line split into
// market and code, the pairs written as JSON text, and the text parsed back
// into the pairs the caller gets.
void BM_ZxgGetAll_RefSameWork(benchmark::State& state) {
    Lists& lists = Lists::Get();
    if (!lists.Ready()) {
        state.SkipWithError("bridge not started");
        return;
    }
    for (auto _ : state) {
        std::string text;
        if (FILE* pFile = std::fopen(lists.BigList().c_str(), "rb")) {
            char buf[16384];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof(buf), pFile)) > 0)
                text.append(buf, n);
            std::fclose(pFile);
        }
        std::set<std::string> seen;
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartArray();
        size_t nAt = 0;
        while (nAt < text.size()) {
            size_t nEnd = text.find('\n', nAt);
            if (nEnd == std::string::npos) nEnd = text.size();
            std::string line = text.substr(nAt, nEnd - nAt);
            nAt = nEnd + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || !seen.insert(line).second) continue;
            writer.StartArray();
            writer.String(line.c_str(), 1);
            writer.String(line.c_str() + 1, static_cast<rapidjson::SizeType>(line.size() - 1));
            writer.EndArray();
        }
        writer.EndArray();
        rapidjson::Document doc;
        doc.Parse(buffer.GetString(), buffer.GetSize());
        std::vector<std::pair<std::string, std::string>> all;
        all.reserve(doc.Size());
        for (const rapidjson::Value& pair : doc.GetArray())
            all.emplace_back(pair[0].GetString(), pair[1].GetString());
        if (all.size() != kReadEntries) {
            state.SkipWithError("wrong list");
            return;
        }
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_ZxgGetAll_RefSameWork)->Iterations(1000);

void BM_ZxgExist_Ours(benchmark::State& state) {
    Lists& lists = Lists::Get();
    if (!lists.Ready()) {
        state.SkipWithError("bridge not started");
        return;
    }
    const CValue exist = Req("ExistZXG", "big", "600400");
    for (auto _ : state) {
        if (!lists.Bridge().OperateZXG(exist).AsBool()) {
            state.SkipWithError("entry not found");
            return;
        }
    }
}
BENCHMARK(BM_ZxgExist_Ours)->Iterations(10000);

constexpr int kPages = 100;

void BM_PageChange_Ours(benchmark::State& state) {
    if (!Lists::Get().Ready()) {
        state.SkipWithError("bridge not started");
        return;
    }
    qim::mobile::IDataService* pSvc =
        SessionMgr::Instance().AppCore().CreateService(nullptr, "BehaviorAnalysisSvc");
    if (pSvc == nullptr) {
        state.SkipWithError("no statistics service");
        return;
    }
    int n = 0;
    char szPage[16];
    for (auto _ : state) {
        std::snprintf(szPage, sizeof(szPage), "P%d", n++ % kPages);
        pSvc->SetOpt("ClientOperInfo", szPage, "name", "f1", "fn", "PageChange", "", 0, 0, "other");
    }
}
BENCHMARK(BM_PageChange_Ours)->Iterations(10000);

// The service's statements, on a connection of their own.
class BareStats {
public:
    explicit BareStats(const std::string& path) {
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) return;
        sqlite3_exec(m_db,
                     "PRAGMA synchronous=OFF; DROP TABLE IF EXISTS t; CREATE TABLE t (op_index "
                     "INTEGER NOT NULL,qimid TEXT NOT NULL,count_start_time TEXT DEFAULT "
                     "'',op_date TEXT DEFAULT '',op_time TEXT DEFAULT '',static_info TEXT "
                     "DEFAULT '',page_id TEXT DEFAULT '',func_id TEXT DEFAULT '',func_type TEXT "
                     "DEFAULT '',operation TEXT DEFAULT '',stay_time INTEGER DEFAULT 0,op_param "
                     "TEXT DEFAULT '' ,op_num INTEGER DEFAULT 1 ,end_flag INTEGER DEFAULT 0 "
                     ",cur_state INTEGER DEFAULT 0 ,pug_count INTEGER DEFAULT 0,page_name TEXT "
                     "DEFAULT '',oper_type TEXT DEFAULT '',PRIMARY KEY (\"op_index\"));",
                     nullptr, nullptr, nullptr);
        m_bReady =
            Prepare(&m_find,
                    "SELECT op_index,op_date,op_time,count_start_time,stay_time,op_num FROM t "
                    "WHERE page_id=?1 and func_id=?2 and op_param=?3 and end_flag=0 and "
                    "operation='1'") &&
            Prepare(&m_update,
                    "UPDATE t SET stay_time=?1,op_date=?2,op_time=?3,op_num=?4,end_flag=?5,"
                    "cur_state=?6 WHERE op_index=?7") &&
            Prepare(&m_insert,
                    "INSERT INTO t (op_index,qimid,count_start_time,op_date,op_time,static_info,"
                    "page_id,page_name,func_id,func_type,operation,stay_time,op_param,op_num,"
                    "end_flag,cur_state,pug_count,oper_type) values "
                    "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18)");
    }
    ~BareStats() {
        for (sqlite3_stmt* p : {m_find, m_update, m_insert})
            sqlite3_finalize(p);
        sqlite3_close(m_db);
    }
    bool Ready() const { return m_bReady; }
    // One visit left (nAction 1) or entered (0), as the service records it.
    void Visit(const char* pszPage, int nAction) {
        sqlite3_bind_text(m_find, 1, pszPage, -1, SQLITE_STATIC);
        sqlite3_bind_text(m_find, 2, "f1", -1, SQLITE_STATIC);
        sqlite3_bind_text(m_find, 3, "", -1, SQLITE_STATIC);
        if (sqlite3_step(m_find) == SQLITE_ROW) {
            const int nIndex = sqlite3_column_int(m_find, 0);
            const int64_t nNum = sqlite3_column_int64(m_find, 5) + (nAction == 0 ? 1 : 0);
            sqlite3_reset(m_find);
            sqlite3_bind_int64(m_update, 1, 0);
            sqlite3_bind_text(m_update, 2, "2026-03-10", -1, SQLITE_STATIC);
            sqlite3_bind_text(m_update, 3, "12:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_int64(m_update, 4, nNum);
            sqlite3_bind_int(m_update, 5, 0);
            sqlite3_bind_int(m_update, 6, nAction);
            sqlite3_bind_int(m_update, 7, nIndex);
            sqlite3_step(m_update);
            sqlite3_reset(m_update);
            return;
        }
        sqlite3_reset(m_find);
        if (nAction == 1) return;
        const char* const texts[] = {"user",       "2026-03-10 12:00:00",
                                     "2026-03-10", "12:00:00",
                                     "other",      pszPage,
                                     "name",       "f1",
                                     "Phone",      "1"};
        sqlite3_bind_int(m_insert, 1, m_nIndex++);
        for (int i = 0; i < 10; ++i)
            sqlite3_bind_text(m_insert, i + 2, texts[i], -1, SQLITE_STATIC);
        sqlite3_bind_int(m_insert, 12, 0);
        sqlite3_bind_text(m_insert, 13, "", -1, SQLITE_STATIC);
        for (int i = 14; i <= 17; ++i)
            sqlite3_bind_int(m_insert, i, i == 14 || i == 17 ? 1 : 0);
        sqlite3_bind_text(m_insert, 18, "PageChange", -1, SQLITE_STATIC);
        sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
    }

private:
    bool Prepare(sqlite3_stmt** pp, const char* pszSql) {
        return sqlite3_prepare_v2(m_db, pszSql, -1, pp, nullptr) == SQLITE_OK;
    }
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_find = nullptr;
    sqlite3_stmt* m_update = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    int m_nIndex = 0;
    bool m_bReady = false;
};

void BM_PageChange_Ref(benchmark::State& state) {
    BareStats stats(Lists::Get().Dir() + "stats.db");
    if (!stats.Ready()) {
        state.SkipWithError("sqlite");
        return;
    }
    int n = 0;
    char szLast[16] = "";
    char szPage[16];
    for (auto _ : state) {
        std::snprintf(szPage, sizeof(szPage), "P%d", n++ % kPages);
        if (szLast[0] != '\0') stats.Visit(szLast, 1);
        stats.Visit(szPage, 0);
        std::snprintf(szLast, sizeof(szLast), "%s", szPage);
    }
}
BENCHMARK(BM_PageChange_Ref)->Iterations(10000);

}  // namespace
