// Compiles 500 indicator formulas of 5 to 30 statements each, and prepares
// 500 SQL statements of similar length with sqlite3_prepare_v2: both turn
// text into a program. Reported as items (formulas, SQL statements) and
// bytes of text per second. The built-in formulas' texts are compiled as a
// case of their own (formulas per second).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchTexts.h"
#include "formula/FormulaGroups.h"
#include "formula/MainCalcInterface.h"
#include "formula/SuperAnaly.h"
#include "formula/TextPool.h"

namespace {

using benchtexts::Formula;
using benchtexts::kFormulas;
using benchtexts::kMaxStatements;
using benchtexts::kMinStatements;

// SQL of about the same length: one selected expression per formula statement.
std::string Sql(std::mt19937& rng, int nStatements) {
    // Supplies the look-back in days of the subquery and the number added to the divisor in the
    // last shape.
    std::uniform_int_distribution<int> period(2, 120);
    std::string strSql = "SELECT ";
    for (int i = 0; i < nStatements; ++i) {
        char acBuffer[256];
        // Each column takes one of three shapes at random. With nStatements = 5 the columns are v0
        // to v4, and the comma is left out before v0 only.
        switch (rng() % 3) {
            case 0:
                std::snprintf(acBuffer, sizeof(acBuffer),
                              "%sCASE WHEN close>open THEN high*1.01 ELSE low END AS v%d",
                              i ? ", " : "", i);
                break;
            case 1:
                // The alias b2 keeps the inner rows apart from the outer row, whose day is
                // bars.day; the subquery is therefore correlated.
                std::snprintf(acBuffer, sizeof(acBuffer),
                              "%s(SELECT avg(close) FROM bars b2 WHERE b2.day>bars.day-%d) AS v%d",
                              i ? ", " : "", period(rng), i);
                break;
            default:
                // With two arguments SQLite's max is a scalar function, so this column does not
                // turn the SELECT into an aggregate query.
                std::snprintf(acBuffer, sizeof(acBuffer),
                              "%s(max(close-open,0)*100)/(abs(high-low)+%d) AS v%d", i ? ", " : "",
                              period(rng), i);
                break;
        }
        strSql += acBuffer;
    }
    // The column and table names must match the CREATE TABLE in BM_Compile500_Ref, since preparing
    // a statement resolves them.
    return strSql + " FROM bars WHERE day>20200101 ORDER BY day;";
}

struct Workload {
    std::vector<std::string> formulas;
    std::vector<std::string> sqls;
    size_t nFormulaBytes = 0;
    size_t nSqlBytes = 0;

    // Formulas and SQL draw in turn from one generator with a fixed seed. A change to the number
    // or order of draws in either changes the texts that follow in both.
    Workload() {
        std::mt19937 rng(20240611);
        std::uniform_int_distribution<int> count(kMinStatements, kMaxStatements);
        for (int f = 0; f < kFormulas; ++f) {
            // The same count goes to both texts, so formula f and SQL statement f have equally
            // many parts.
            int nStatements = count(rng);
            std::string strText = Formula(rng, nStatements);
            // The size is taken before the move, after which the content of strText is
            // unspecified.
            nFormulaBytes += strText.size();
            formulas.push_back(std::move(strText));
            sqls.push_back(Sql(rng, nStatements));
            nSqlBytes += sqls.back().size();
        }
    }
};

// The strings live until the program ends, so records may point into them.
const Workload& Texts() {
    static const Workload s_workload;
    return s_workload;
}

void BM_Compile500_Ours(benchmark::State& state) {
    const Workload& work = Texts();
    auto pCompiler = std::make_unique<SuperAnaly>();
    std::vector<std::unique_ptr<tag_INDEXINFO>> records;
    for (const std::string& strText : work.formulas) {
        records.push_back(std::make_unique<tag_INDEXINFO>());
        std::strcpy(records.back()->acCode, "BENCH");
        // The text belongs to a const Workload, so nothing may write through this pointer; the
        // cast only fits the field's type.
        records.back()->lpszDefTxt = const_cast<char*>(strText.c_str());
    }
    for (auto _ : state) {
        for (auto& pRecord : records) {
            // The same records are compiled again in every iteration.
            if (!pCompiler->Compile(pRecord.get())) {
                state.SkipWithError("a formula did not compile");
                return;
            }
        }
    }
    // The programs are released after the timing, while the records that hold them still exist.
    for (auto& pRecord : records)
        FmlReleaseProgram(pRecord.get());
    // Ten iterations over 500 formulas count as 5,000 items.
    state.SetItemsProcessed(state.iterations() * kFormulas);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * work.nFormulaBytes));
}
BENCHMARK(BM_Compile500_Ours)->Unit(benchmark::kMillisecond);

void BM_Compile500_Ref(benchmark::State& state) {
    const Workload& work = Texts();
    sqlite3* pDb = nullptr;
    // The table is created only if the open succeeded. An in-memory database keeps disk access out
    // of the timing.
    if (sqlite3_open(":memory:", &pDb) != SQLITE_OK ||
        sqlite3_exec(pDb,
                     "CREATE TABLE bars(day INTEGER PRIMARY KEY, open REAL, high REAL, low REAL,"
                     " close REAL, vol REAL);",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot set up SQLite");
        // A failed open can still leave a handle that needs closing, and closing a null one does
        // nothing.
        sqlite3_close(pDb);
        return;
    }
    for (auto _ : state) {
        for (const std::string& strSql : work.sqls) {
            sqlite3_stmt* pStmt = nullptr;
            // The statements are prepared but never stepped, so the table can stay empty and no
            // query execution is timed.
            if (sqlite3_prepare_v2(pDb, strSql.c_str(), static_cast<int>(strSql.size()), &pStmt,
                                   nullptr) != SQLITE_OK) {
                // The message belongs to the connection, so it has to be handed over before the
                // close.
                state.SkipWithError(sqlite3_errmsg(pDb));
                sqlite3_close(pDb);
                return;
            }
            // Finalizing is part of the timed work. A statement left open would also make
            // sqlite3_close fail with SQLITE_BUSY.
            sqlite3_finalize(pStmt);
        }
    }
    sqlite3_close(pDb);
    state.SetItemsProcessed(state.iterations() * kFormulas);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * work.nSqlBytes));
}
BENCHMARK(BM_Compile500_Ref)->Unit(benchmark::kMillisecond);

// The built-in formulas with a text, compiled in their engine's group 0
// (one of them runs a native formula by reference).
void BM_CompileBuiltins_Ours(benchmark::State& state) {
    CMainCalcInterface engine;
    // Gathered before the loop, so that walking the group is not timed. The pointers come from the
    // engine and are not freed here.
    std::vector<tag_INDEXINFO*> records;
    size_t nBytes = 0;
    for (int i = 0; i < engine.GetFormulaCount(0); ++i) {
        tag_INDEXINFO* pRecord = engine.GetFormulaAt(0, i);
        // A record without a text has nothing to compile, and strlen must not be given null.
        if (pRecord->lpszDefTxt == nullptr) continue;
        records.push_back(pRecord);
        nBytes += std::strlen(pRecord->lpszDefTxt);
    }
    for (auto _ : state) {
        for (tag_INDEXINFO* pRecord : records) {
            if (!engine.CompileFormula(pRecord)) {
                state.SkipWithError("a built-in formula did not compile");
                return;
            }
        }
    }
    // Counts the gathered records and not the whole group, as those without a text were passed
    // over.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * nBytes));
}
BENCHMARK(BM_CompileBuiltins_Ours)->Unit(benchmark::kMillisecond);

}  // namespace
