// The bridge's own-stock operations on real list files, each beside its
// anchor in the same run:
//
// - an add and a delete of one entry through OperateZXG on a list of 699
//   entries (the interface's limit is 700), each edit a whole list file
//   written durably, against SQLite on a file with synchronous=FULL doing
//   one insert and one delete transaction (the same durability);
// - GetAllZXG of an 800-entry list (the list as the interface's value
//   tree), against RapidJSON's Writer writing the same 800 pairs;
// - ExistZXG through OperateZXG (the membership cache), reported alone.
#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sqlite3.h>

#include <memory>
#include <string>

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
        if (StartBridgeHome(m_dir, m_peer, "cluster 1\n", "{\"Public\":{}}").empty()) return;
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
        m_bReady = true;
    }

    ScratchDir m_dir;
    tk::CRunLoop m_loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread m_main;
    QuotePeer m_peer;
    std::shared_ptr<SessionMgrBridge> m_bridge;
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

void BM_ZxgExist(benchmark::State& state) {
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
BENCHMARK(BM_ZxgExist)->Iterations(10000);

}  // namespace
