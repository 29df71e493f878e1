// The local own-stock list: 1,000 add/delete cycles on a 699-entry list,
// each edit a durable whole-file write of "zxg_local.plist", against SQLite 3
// with synchronous=FULL doing one insert or delete transaction per edit on a
// table of the same entries; and 100,000 IsInZXG2 on the 700-entry list
// against std::find_if over a vector of (code, market) pairs. The edits are
// timed in real time, since most of them is waiting for the disk.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/clib/FolderTree.h"
#include "bench/support/ScratchHome.h"
#include "platform/Value.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/QIMZXGMgr.h"

using platform::CValue;

namespace {

constexpr int kListed = 699;
constexpr int kCycles = 1000;
constexpr int kLookups = 100000;

struct Security {
    std::string code;
    int nSetcode;
    int nTarget;
};

// Shanghai and Shenzhen shares, with a Hong Kong one now and then.
Security Listed(int i) {
    char szCode[16];
    if (i % 50 == 49) {
        std::snprintf(szCode, sizeof szCode, "%05d", i);
        return {szCode, 31, 1};
    }
    const int nBase = i % 3 == 0 ? 600000 : i % 3 == 1 ? 1 : 300000;
    std::snprintf(szCode, sizeof szCode, "%06d", nBase + i);
    return {szCode, i % 3 == 0 ? 1 : 0, 0};
}

CValue Entry(const Security& s) {
    CValue entry = CValue::Dictionary();
    entry.Set("ZQCODE", CValue::Text(s.code));
    entry.Set("ZQNAME", CValue::Text("\xE8\xAF\x81\xE5\x88\xB8" + s.code));
    entry.Set("ZQSETCODE", CValue::Integer(s.nSetcode));
    entry.Set("TARGET", CValue::Integer(s.nTarget));
    return entry;
}

const Security kEdited = {"688001", 1, 0};

// A list file of the 699 entries in a folder of its own, the manager made
// on it.
std::string ListFolder(const char* pszName) {
    const std::string folder = std::string(BenchScratchHome()) + pszName + "/";
    clibCreatePrivateDirectories(folder.c_str());
    CValue list = CValue::Array();
    for (int i = 0; i < kListed; ++i)
        list.Append(Entry(Listed(i)));
    if (!qimcfg::WritePlistFile(folder + "zxg_local.plist", list)) std::abort();
    return folder;
}

void BM_OwnStockEdits_Ours(benchmark::State& state) {
    const std::string folder = ListFolder("edits");
    QIMZXGMgr manager(folder, std::string());
    const CValue edited = Entry(kEdited);
    for (auto _ : state) {
        if (!manager.AddZXG(edited) || !manager.DelZXG(edited)) state.SkipWithError("edit failed");
    }
}
BENCHMARK(BM_OwnStockEdits_Ours)->Iterations(kCycles)->UseRealTime()->Unit(benchmark::kMillisecond);

// Prepares a statement or gives up on the run.
sqlite3_stmt* Prepare(sqlite3* db, const char* pszSql) {
    sqlite3_stmt* pStmt = nullptr;
    if (sqlite3_prepare_v2(db, pszSql, -1, &pStmt, nullptr) != SQLITE_OK) std::abort();
    return pStmt;
}

// Binds the security and runs the statement in a transaction of its own.
bool Run(sqlite3_stmt* pStmt, const Security& s, bool bName) {
    int n = 1;
    sqlite3_bind_text(pStmt, n++, s.code.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(pStmt, n++, s.nSetcode);
    sqlite3_bind_int(pStmt, n++, s.nTarget);
    if (bName) sqlite3_bind_text(pStmt, n, s.code.c_str(), -1, SQLITE_STATIC);
    const bool bOk = sqlite3_step(pStmt) == SQLITE_DONE;
    sqlite3_reset(pStmt);
    return bOk;
}

void BM_OwnStockEdits_Ref(benchmark::State& state) {
    const std::string path = std::string(BenchScratchHome()) + "edits.sqlite";
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
    sqlite3_exec(db,
                 "PRAGMA synchronous=FULL;"
                 "CREATE TABLE zxg(code TEXT NOT NULL, setcode INTEGER NOT NULL,"
                 " target INTEGER NOT NULL, name TEXT, PRIMARY KEY(code, setcode, target));",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* pInsert =
        Prepare(db, "INSERT INTO zxg(code, setcode, target, name) VALUES(?, ?, ?, ?)");
    sqlite3_stmt* pDelete = Prepare(db, "DELETE FROM zxg WHERE code=? AND setcode=? AND target=?");
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kListed; ++i)
        Run(pInsert, Listed(i), true);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        if (!Run(pInsert, kEdited, true) || !Run(pDelete, kEdited, false))
            state.SkipWithError("edit failed");
    }
    sqlite3_finalize(pInsert);
    sqlite3_finalize(pDelete);
    sqlite3_close(db);
}
BENCHMARK(BM_OwnStockEdits_Ref)->Iterations(kCycles)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the lookups ask: every listed security once and every eighth code
// under another market, in a fixed scattered order.
std::vector<std::pair<std::string, int>> Questions() {
    std::vector<std::pair<std::string, int>> questions;
    for (int i = 0; i <= kListed; ++i) {
        const Security s = i < kListed ? Listed(i) : kEdited;
        questions.emplace_back(s.code, s.nSetcode);
        if (i % 8 == 0) questions.emplace_back(s.code, s.nSetcode + 2);
    }
    for (size_t i = 0; i < questions.size(); ++i)
        std::swap(questions[i], questions[(i * 7919) % questions.size()]);
    return questions;
}

void BM_OwnStockLookup_Ours(benchmark::State& state) {
    const std::string folder = ListFolder("lookups");
    QIMZXGMgr manager(folder, std::string());
    if (!manager.AddZXG(Entry(kEdited))) std::abort();
    const auto questions = Questions();
    for (auto _ : state) {
        int nFound = 0;
        for (int i = 0; i < kLookups; ++i) {
            const auto& q = questions[i % questions.size()];
            nFound += manager.IsInZXG2(q.first, q.second) ? 1 : 0;
        }
        benchmark::DoNotOptimize(nFound);
    }
}
BENCHMARK(BM_OwnStockLookup_Ours)->Unit(benchmark::kMillisecond);

void BM_OwnStockLookup_Ref(benchmark::State& state) {
    std::vector<std::pair<std::string, int>> list;
    list.emplace_back(kEdited.code, kEdited.nSetcode);
    for (int i = 0; i < kListed; ++i) {
        const Security s = Listed(i);
        list.emplace_back(s.code, s.nSetcode);
    }
    const auto questions = Questions();
    for (auto _ : state) {
        int nFound = 0;
        for (int i = 0; i < kLookups; ++i) {
            const auto& q = questions[i % questions.size()];
            nFound += std::find_if(list.begin(), list.end(),
                                   [&q](const std::pair<std::string, int>& e) {
                                       return e.first == q.first && e.second == q.second;
                                   }) != list.end()
                          ? 1
                          : 0;
        }
        benchmark::DoNotOptimize(nFound);
    }
}
BENCHMARK(BM_OwnStockLookup_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
