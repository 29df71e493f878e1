// Compiles 500 indicator formulas of 5 to 30 statements each, and prepares
// 500 SQL statements of similar length with sqlite3_prepare_v2: both turn
// text into a program. Reported as items (formulas, SQL statements) and
// bytes of text per second.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formula/FormulaGroups.h"
#include "formula/SuperAnaly.h"
#include "formula/TextPool.h"

namespace {

constexpr int kFormulas = 500;
constexpr int kMinStatements = 5;
constexpr int kMaxStatements = 30;

std::string Pick(std::mt19937& rng, std::initializer_list<const char*> choices) {
    std::uniform_int_distribution<size_t> pick(0, choices.size() - 1);
    return *(choices.begin() + pick(rng));
}

// One statement of a typical indicator; variables refer to earlier ones.
std::string Statement(std::mt19937& rng, int n) {
    std::uniform_int_distribution<int> period(2, 120);
    std::uniform_int_distribution<int> earlier(0, n > 0 ? n - 1 : 0);
    char acBuffer[256];
    std::string strSeries = Pick(rng, {"CLOSE", "HIGH", "LOW", "OPEN", "VOL", "(HIGH+LOW)/2"});
    char acPrev[16] = "CLOSE";
    if (n > 0) std::snprintf(acPrev, sizeof(acPrev), "V%d", earlier(rng));
    std::string strPrev = acPrev;
    switch (rng() % 6) {
        case 0:
            std::snprintf(acBuffer, sizeof(acBuffer), "V%d:=MA(%s,%d);", n, strSeries.c_str(),
                          period(rng));
            break;
        case 1:
            std::snprintf(acBuffer, sizeof(acBuffer), "V%d:EMA(%s,%d)-EMA(%s,%d),COLORRED;", n,
                          strSeries.c_str(), period(rng), strSeries.c_str(), period(rng));
            break;
        case 2:
            std::snprintf(acBuffer, sizeof(acBuffer),
                          "V%d:=IF(CROSS(%s,MA(CLOSE,%d)),HIGH,LOW)*1.01;", n, strPrev.c_str(),
                          period(rng));
            break;
        case 3:
            std::snprintf(
                acBuffer, sizeof(acBuffer),
                "V%d:SMA(MAX(CLOSE-REF(CLOSE,1),0),%d,1)/SMA(ABS(CLOSE-REF(CLOSE,1)),%d,1)*100;", n,
                period(rng), period(rng));
            break;
        case 4:
            std::snprintf(acBuffer, sizeof(acBuffer),
                          "V%d:=(CLOSE-LLV(LOW,%d))/(HHV(HIGH,%d)-LLV(LOW,%d))*100;", n,
                          period(rng), period(rng), period(rng));
            break;
        default:
            std::snprintf(acBuffer, sizeof(acBuffer), "V%d:%s+2*STD(CLOSE,%d),LINETHICK2;", n,
                          strPrev.c_str(), period(rng));
            break;
    }
    return acBuffer;
}

// SQL of about the same length: one selected expression per formula statement.
std::string Sql(std::mt19937& rng, int nStatements) {
    std::uniform_int_distribution<int> period(2, 120);
    std::string strSql = "SELECT ";
    for (int i = 0; i < nStatements; ++i) {
        char acBuffer[256];
        switch (rng() % 3) {
            case 0:
                std::snprintf(acBuffer, sizeof(acBuffer),
                              "%sCASE WHEN close>open THEN high*1.01 ELSE low END AS v%d",
                              i ? ", " : "", i);
                break;
            case 1:
                std::snprintf(acBuffer, sizeof(acBuffer),
                              "%s(SELECT avg(close) FROM bars b2 WHERE b2.day>bars.day-%d) AS v%d",
                              i ? ", " : "", period(rng), i);
                break;
            default:
                std::snprintf(acBuffer, sizeof(acBuffer),
                              "%s(max(close-open,0)*100)/(abs(high-low)+%d) AS v%d", i ? ", " : "",
                              period(rng), i);
                break;
        }
        strSql += acBuffer;
    }
    return strSql + " FROM bars WHERE day>20200101 ORDER BY day;";
}

struct Workload {
    std::vector<std::string> formulas;
    std::vector<std::string> sqls;
    size_t nFormulaBytes = 0;
    size_t nSqlBytes = 0;

    Workload() {
        std::mt19937 rng(20240611);
        std::uniform_int_distribution<int> count(kMinStatements, kMaxStatements);
        for (int f = 0; f < kFormulas; ++f) {
            int nStatements = count(rng);
            std::string strText;
            for (int s = 0; s < nStatements; ++s)
                strText += Statement(rng, s) + "\r\n";
            strText += "OUT:V0;";  // every formula has an output
            nFormulaBytes += strText.size();
            formulas.push_back(std::move(strText));
            sqls.push_back(Sql(rng, nStatements));
            nSqlBytes += sqls.back().size();
        }
    }
};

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
        records.back()->lpszDefTxt = const_cast<char*>(strText.c_str());
    }
    for (auto _ : state) {
        for (auto& pRecord : records) {
            if (!pCompiler->Compile(pRecord.get())) {
                state.SkipWithError("a formula did not compile");
                return;
            }
        }
    }
    for (auto& pRecord : records)
        FmlReleaseProgram(pRecord.get());
    state.SetItemsProcessed(state.iterations() * kFormulas);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * work.nFormulaBytes));
}
BENCHMARK(BM_Compile500_Ours)->Unit(benchmark::kMillisecond);

void BM_Compile500_Ref(benchmark::State& state) {
    const Workload& work = Texts();
    sqlite3* pDb = nullptr;
    if (sqlite3_open(":memory:", &pDb) != SQLITE_OK ||
        sqlite3_exec(pDb,
                     "CREATE TABLE bars(day INTEGER PRIMARY KEY, open REAL, high REAL, low REAL,"
                     " close REAL, vol REAL);",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot set up SQLite");
        sqlite3_close(pDb);
        return;
    }
    for (auto _ : state) {
        for (const std::string& strSql : work.sqls) {
            sqlite3_stmt* pStmt = nullptr;
            if (sqlite3_prepare_v2(pDb, strSql.c_str(), static_cast<int>(strSql.size()), &pStmt,
                                   nullptr) != SQLITE_OK) {
                state.SkipWithError(sqlite3_errmsg(pDb));
                sqlite3_close(pDb);
                return;
            }
            sqlite3_finalize(pStmt);
        }
    }
    sqlite3_close(pDb);
    state.SetItemsProcessed(state.iterations() * kFormulas);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * work.nSqlBytes));
}
BENCHMARK(BM_Compile500_Ref)->Unit(benchmark::kMillisecond);

}  // namespace


