// The answer cache on a real file in a scratch home, each case beside a bare
// SQLite reference on the same file:
// - cache hit: the request key from the MD5 of a 48-byte 4651 body, the
//   time-table test, QueryCache copying the answer and the freshness test,
//   against a prepared lookup binding the same MD5 text and function key,
//   stepping and copying the answer blob;
// - split storage: one 100-stock 4651 answer stored as single-stock rows,
//   against 100 prepared inserts of the same rows in one transaction
//   (synchronous off, same schema);
// - page-all split: the eight answers of one page-all record against a loop
//   copying the same number of bytes out of it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/DataCache.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/PageAllAnswer.h"
#include "SessionManager/XLog.h"
#include "base/clib/Md5.h"
#include "bench/SessionManager/CoreSessionRoad.h"
#include "bench/support/ScratchHome.h"
#include "tests/SessionManager/CoreFixture.h"
#include "tests/SessionManager/PageAllBuilder.h"

using namespace qim::mobile;

namespace {

// Sets both the count written into the test answer and the reference's insert loop, so the two
// sides store the same rows. At 100 the codes run from 600000 to 600099 and stay six digits long.
constexpr int kStocks = 100;

class BenchCore : public FakeAppCore {
public:
    // Paths are joined by plain concatenation, so the scratch home has to end in a slash.
    BenchCore() : m_home(BenchScratchHome()) {
        // SQLite creates a missing database file but not a missing directory, so this comes before
        // anything opens CacheData.db.
        mkdir((m_home + "tmp").c_str(), 0700);
        FILE* fp = std::fopen((m_home + "syscfg.json").c_str(), "wb");
        std::fputs("{\"Public\":{\"UserNewCache\":1}}", fp);
        std::fclose(fp);
        // Built only after fclose has flushed the text, so the settings file is complete on disk.
        m_sys =
            std::make_unique<CCfgJson>(CfgType_Json, (m_home + "syscfg.json").c_str(), false, true);
    }
    TClibStr GetTmpPath() override { return TClibStr((m_home + "tmp/").c_str()); }
    ILocalCfg* GetSystemCfg() override { return m_sys.get(); }
    // Has to name the file the cache itself uses under GetTmpPath, or the reference would work on
    // a different table.
    std::string DbPath() const { return m_home + "tmp/CacheData.db"; }

private:
    std::string m_home;
    std::unique_ptr<CCfgJson> m_sys;
};

// Member order matters: the cache is given a pointer to core, so core is built first and destroyed
// last. The destructor body closes db before either goes.
struct Fixture {
    Fixture() : cache(nullptr, &core) {
        XLogSetLevel(-1);
        sqlite3_open(core.DbPath().c_str(), &db);
        sqlite3_exec(db, "PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr);
    }
    ~Fixture() { sqlite3_close(db); }
    BenchCore core;
    CDataCache cache;
    sqlite3* db = nullptr;
};

// Built on the first call and shared by the database cases, so rows left by one case are still
// there for the next.
Fixture& Shared() {
    static Fixture s_fixture;
    return s_fixture;
}

// The mask 0xff has eight bits set, matching the eight 4-byte values (32 bytes) of each stock in
// the test answer.
std::string MaskRequest(const std::string& code) {
    return benchroad::MaskRequest(code, 0xff);
}

// An MD5 is 32 hex digits, so 33 bytes leave room for the terminator. With the suffix the key is
// 34 characters, and both sides build it here so that they look up and store the same text.
std::string KeyOf(const std::string& body) {
    char szHex[33] = {};
    clibMD5HexOfBuffer(body.data(), static_cast<int>(body.size()), szHex);
    return std::string(szHex) + "_0";
}

// A 100-stock field-mask answer with eight values per stock.
std::string HundredStockAnswer() {
    // The 26-byte head carries the mask at 0 and the stock count at 24; the records follow
    // directly, giving 26 + 100 * 100 = 10026 bytes.
    std::string ans(26, '\0');
    uint32_t nLow = 0xff;
    std::memcpy(&ans[0], &nLow, 4);
    ans[20] = 1;
    uint16_t nCount = kStocks;
    std::memcpy(&ans[24], &nCount, 2);
    for (int i = 0; i < kStocks; ++i) {
        std::string rec(68 + 32, static_cast<char>(i));
        rec[0] = 1;
        rec[1] = 0;
        std::string code = std::to_string(600000 + i);
        // The extra byte copies the terminator. Without it the filler behind the code (byte value
        // i) would run into the string when the reference reads the code back from pRecord + 2.
        std::memcpy(&rec[2], code.c_str(), code.size() + 1);
        ans += rec;
    }
    return ans;
}

void BM_CacheHit_Ours(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string body = MaskRequest("600000");
    CCacheItem stored;
    // Stored once, outside the timed loop. The 126 bytes equal one single-stock answer, 94 + 32.
    // BM_CacheHit_Ref reads this same row.
    f.cache.InsertFullData(stored, KeyOf(body), "600000,1,0", "4651",
                           std::vector<uint8_t>(body.begin(), body.end()),
                           std::vector<uint8_t>(126, 7));
    CCacheInfo info;
    for (auto _ : state) {
        // A new item each pass keeps the allocation for the copied answer in the measured time, as
        // the reference's new vector does.
        CCacheItem item;
        // The chain stops at the first false, so the freshness test is timed only when the row is
        // found.
        bool bHit = f.cache.NeedCacheFunc("4651") &&
                    f.cache.QueryCache(item, KeyOf(body), "4651") &&
                    !f.cache.IsCacheTimeOut("CTAJob_Redirect", "4651", item, info);
        benchmark::DoNotOptimize(bHit);
        benchmark::DoNotOptimize(item.ansData.data());
    }
}
BENCHMARK(BM_CacheHit_Ours);

// Stores nothing itself: it relies on the row BM_CacheHit_Ours left, so that case has to run
// first. With no row the step returns no data and ans stays empty.
void BM_CacheHit_Ref(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string body = MaskRequest("600000");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(f.db,
                       "SELECT AnsData,ReqData,UpdateTime,FullUpdateTime FROM t_defcacheNewEx "
                       "WHERE MD5=:MD5 AND ReqNo=:ReqNo;",
                       -1, &st, nullptr);
    for (auto _ : state) {
        std::string key = KeyOf(body);
        // SQLite takes its own copy of the key, which lives for one pass only; the literal below
        // outlives the statement and needs none.
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, "4651", 4, SQLITE_STATIC);
        std::vector<uint8_t> ans;
        if (sqlite3_step(st) == SQLITE_ROW) {
            // The blob pointer is valid only until the statement is stepped or reset, so the bytes
            // are copied out before the reset.
            const uint8_t* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
            ans.assign(p, p + sqlite3_column_bytes(st, 0));
        }
        // A stepped statement must be reset before it can be bound again; this also ends its read
        // of the table.
        sqlite3_reset(st);
        benchmark::DoNotOptimize(ans.data());
    }
    sqlite3_finalize(st);
}
BENCHMARK(BM_CacheHit_Ref);

void BM_SplitStore_Ours(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string answer = HundredStockAnswer();
    CCacheItem item;
    item.strFuncKey = "4651";
    CCacheInfo info;
    for (auto _ : state) {
        state.PauseTiming();
        // Empties the table off the clock, so each pass inserts into an empty one. It also removes
        // the row the cache-hit cases use, which is why they are registered earlier.
        sqlite3_exec(f.db, "DELETE FROM t_defcacheNewEx;", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        f.cache.StoreSplitAnswer(item, reinterpret_cast<const BYTE*>(answer.data()),
                                 static_cast<int>(answer.size()), info);
    }
}
BENCHMARK(BM_SplitStore_Ours);

void BM_SplitStore_Ref(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string answer = HundredStockAnswer();
    const int nRecord = 68 + 32;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        f.db,
        "INSERT INTO t_defcacheNewEx(MD5,ReqNo,ReqData,CodeKey,AnsData,UpdateTime,"
        "FullUpdateTime,ReqLen,AnsLen) values(:MD5,:ReqNo,:ReqData,:CodeKey,:AnsData,"
        ":UpdateTime,:FullUpdateTime,:ReqLen,:AnsLen);",
        -1, &st, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(f.db, "DELETE FROM t_defcacheNewEx;", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        // One transaction around the 100 inserts means one commit per pass; otherwise each insert
        // would commit by itself.
        sqlite3_exec(f.db, "BEGIN;", nullptr, nullptr, nullptr);
        // One buffer serves all rows: a 26-byte head plus a 100-byte record. Only the 8 mask bytes
        // come from the answer's head; bytes 8 to 25 stay zero.
        std::string single(94 + 32, '\0');
        std::memcpy(&single[0], answer.data(), 8);
        for (int i = 0; i < kStocks; ++i) {
            // For i = 3 the record starts at 26 + 300 = 326 and its code, 600003, at 328.
            const char* pRecord = answer.data() + 26 + i * nRecord;
            std::memcpy(&single[26], pRecord, nRecord);
            // The request is rebuilt for this stock alone, so the row's key is the one a
            // single-stock request would produce.
            std::string req = MaskRequest(std::string(pRecord + 2));
            std::string key = KeyOf(req);
            std::string codeKey = std::string(pRecord + 2) + ",1,0";
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, "4651", 4, SQLITE_STATIC);
            sqlite3_bind_blob(st, 3, req.data(), 48, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, codeKey.data(), static_cast<int>(codeKey.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_blob(st, 5, single.data(), static_cast<int>(single.size()),
                              SQLITE_TRANSIENT);
            // A fixed time, so the reference reads no clock.
            sqlite3_bind_int64(st, 6, 1700000000000LL);
            sqlite3_bind_int64(st, 7, 1700000000000LL);
            sqlite3_bind_int(st, 8, 48);
            sqlite3_bind_int(st, 9, static_cast<int>(single.size()));
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(f.db, "COMMIT;", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(st);
}
BENCHMARK(BM_SplitStore_Ref);

// Built once, so both page-all cases work on identical bytes and the building is never timed.
const std::string& PageAllRecord() {
    static const std::string s_rec =
        pageall::BuildRecord({120, 80, 240, 240, 240, 10, 60, 240, 20, 30, 100, 240});
    return s_rec;
}

void BM_PageAllSplit_Ours(benchmark::State& state) {
    const std::string& rec = PageAllRecord();
    const BYTE* p = reinterpret_cast<const BYTE*>(rec.data());
    const int n = static_cast<int>(rec.size());
    for (auto _ : state) {
        // As the partitioning service does: one check, then the eight cuts.
        PageAllView view;
        // Fills the view that the cuts below read, so it has to come first.
        CheckPageAllAnswer(p, n, &view);
        TClibArray<BYTE> a[8];
        SplitPageAll4650Ans(view, a[0]);
        SplitPageAll4651Ans(view, a[1]);
        SplitPageAll4653Ans(view, a[2]);
        SplitPageAll4654Ans(view, a[3]);
        SplitPageAll4655Ans(view, a[4]);
        // This answer is section 6 of the record taken unchanged, so it is copied straight from
        // its start and length in the view.
        a[5].SetSize(view.nLengths[6]);
        std::memcpy(a[5].GetData(), p + view.nStarts[6], view.nLengths[6]);
        SplitPageAll4669Ans(view, a[6]);
        SplitPageAll4670Ans(view, a[7]);
        benchmark::DoNotOptimize(a[7].GetData());
    }
}
BENCHMARK(BM_PageAllSplit_Ours);

void BM_PageAllSplit_Ref(benchmark::State& state) {
    const std::string& rec = PageAllRecord();
    const BYTE* p = reinterpret_cast<const BYTE*>(rec.data());
    const int n = static_cast<int>(rec.size());
    // The lengths of the eight answers, copied as plain runs of the record.
    std::vector<int> lengths;
    {
        // One array is reused, so each size is read before the next cut overwrites it. The order
        // matches a[0] to a[7] in the timed case above.
        TClibArray<BYTE> a;
        SplitPageAll4650Ans(p, n, a);
        lengths.push_back(a.GetSize());
        SplitPageAll4651Ans(p, n, a);
        lengths.push_back(a.GetSize());
        SplitPageAll4653Ans(p, n, a);
        lengths.push_back(a.GetSize());
        SplitPageAll4654Ans(p, n, a);
        lengths.push_back(a.GetSize());
        SplitPageAll4655Ans(p, n, a);
        lengths.push_back(a.GetSize());
        lengths.push_back(FindPageAllSection(p, n, 6, nullptr));
        SplitPageAll4669Ans(p, n, a);
        lengths.push_back(a.GetSize());
        SplitPageAll4670Ans(p, n, a);
        lengths.push_back(a.GetSize());
    }
    for (auto _ : state) {
        TClibArray<BYTE> a[8];
        for (int i = 0; i < 8; ++i) {
            a[i].SetSize(lengths[i]);
            // Spreads the sources over the record while keeping each copy inside it: the start is
            // at most n - lengths[i]. If that difference were 500, i = 7 would give 679 % 501 =
            // 178. No length may exceed n.
            std::memcpy(a[i].GetData(), p + (i * 97) % (n - lengths[i] + 1), lengths[i]);
        }
        benchmark::DoNotOptimize(a[7].GetData());
    }
}
BENCHMARK(BM_PageAllSplit_Ref);

}  // namespace
