// The behaviour statistics' upload batch: building and compressing one
// batch of 200 finished rows, beside its anchors in the same run:
//
// - ours: CBehaviorAnalysisSvc::BuildBatch on the real service and its
//   CacheData2.db in a scratch temporary folder (the rows read with the
//   service's prepared statement, written as JSON objects, compressed with
//   zlib);
// - reference: RapidJSON's Writer writing the same 200 objects (the batch the
//   service built, read back once and held in memory) and zlib's compress of
//   the text;
// - reference "ReadingRows": the same, the rows read each time from the same
//   file with the same query prepared once on a bare SQLite connection, so
//   that it does all the work the service does.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sqlite3.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SessionManager/AppCore.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/XLog.h"
#include "bench/SessionManager/CoreSessionRoad.h"
#include "net/engine/base/PacketKey.h"
#include "tests/support/ScratchAppInfo.h"

using namespace qim::mobile;

namespace {

constexpr int kRows = 200;

// One member of a row: an integer or a text.
struct Member {
    std::string key;
    bool bInt = false;
    int64_t nValue = 0;
    std::string text;
};
using Row = std::vector<Member>;

std::string Without(const std::string& text, char c) {
    std::string out;
    for (char ch : text)
        if (ch != c) out += ch;
    return out;
}

// The core in a scratch home with the statistics on (no uploads: there is
// no session), 200 finished rows in the table, and the first batch read
// back into rows.
class Stats {
public:
    static Stats& Get() {
        static Stats s_stats;
        return s_stats;
    }
    bool Ready() const { return m_bReady; }
    CBehaviorAnalysisSvc* Svc() { return m_pSvc; }
    const std::vector<Row>& Rows() const { return m_rows; }
    std::string DbPath() {
        return std::string(m_core.GetTmpPath().Str()) + CBehaviorAnalysisSvc::DbFileName();
    }
    ~Stats() {
        m_core.Uninit();
        m_peer.Stop();
    }

private:
    Stats() : m_info(m_dir.Path()) {
        XLogSetLevel(-1);
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        if (!m_peer.Start("cluster 1\n", {std::string("--packet-key=") + szKey}) ||
            !benchroad::WriteHome(m_dir.Path(), m_peer,
                                  "{\"Public\":{\"BehaviorAnalysisSync\":1,\"CountGapTime\":3600,"
                                  "\"UpGapTime\":3600}}"))
            return;
        RegisterFWServices(&m_core);
        if (m_core.Init(&m_info) != 0) return;
        m_pSvc = dynamic_cast<CBehaviorAnalysisSvc*>(
            m_core.CreateService(nullptr, "BehaviorAnalysisSvc"));
        if (m_pSvc == nullptr || !m_pSvc->IsOn()) return;
        for (int i = 0; i < kRows; ++i) {
            const std::string page = "C" + std::to_string(i);
            m_pSvc->SetOpt("ClientOperInfo", page.c_str(), "name", "f1", "fn", "Cmd", "", 0, 0,
                           "other");
        }
        std::string zipped;
        m_bReady = m_pSvc->BuildBatch(&zipped) == kRows && ReadBack(zipped);
    }

    bool ReadBack(const std::string& zipped) {
        std::string text(1 << 20, '\0');
        uLongf nText = text.size();
        if (uncompress(reinterpret_cast<Bytef*>(text.data()), &nText,
                       reinterpret_cast<const Bytef*>(zipped.data()), zipped.size()) != Z_OK)
            return false;
        text.resize(nText);
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError() || !doc.IsArray()) return false;
        for (const rapidjson::Value& object : doc.GetArray()) {
            Row row;
            for (const auto& m : object.GetObject()) {
                Member member;
                member.key = m.name.GetString();
                member.bInt = m.value.IsInt64();
                if (member.bInt)
                    member.nValue = m.value.GetInt64();
                else
                    member.text.assign(m.value.GetString(), m.value.GetStringLength());
                row.push_back(member);
            }
            m_rows.push_back(row);
        }
        return m_rows.size() == static_cast<size_t>(kRows);
    }

    ScratchDir m_dir;
    QuotePeer m_peer;
    ScratchAppInfo m_info;
    CAppCore m_core;
    CBehaviorAnalysisSvc* m_pSvc = nullptr;
    std::vector<Row> m_rows;
    bool m_bReady = false;
};

void BM_BehaviorBatch_Ours(benchmark::State& state) {
    Stats& stats = Stats::Get();
    if (!stats.Ready()) {
        state.SkipWithError("no statistics");
        return;
    }
    std::string zipped;
    for (auto _ : state) {
        if (stats.Svc()->BuildBatch(&zipped) != kRows) {
            state.SkipWithError("no batch");
            break;
        }
        benchmark::DoNotOptimize(zipped.data());
    }
}
BENCHMARK(BM_BehaviorBatch_Ours);

// The text compressed as the service compresses it.
bool Zip(const char* pText, size_t nText, std::string* pZipped) {
    uLongf nZip = compressBound(static_cast<uLong>(nText));
    pZipped->resize(nZip);
    if (compress(reinterpret_cast<Bytef*>(pZipped->data()), &nZip,
                 reinterpret_cast<const Bytef*>(pText), static_cast<uLong>(nText)) != Z_OK)
        return false;
    pZipped->resize(nZip);
    return true;
}

void WriteRow(rapidjson::Writer<rapidjson::StringBuffer>& w, const Row& row) {
    w.StartObject();
    for (const Member& m : row) {
        w.Key(m.key.data(), static_cast<rapidjson::SizeType>(m.key.size()));
        if (m.bInt)
            w.Int64(m.nValue);
        else
            w.String(m.text.data(), static_cast<rapidjson::SizeType>(m.text.size()));
    }
    w.EndObject();
}

void BM_BehaviorBatch_Ref(benchmark::State& state) {
    Stats& stats = Stats::Get();
    if (!stats.Ready()) {
        state.SkipWithError("no statistics");
        return;
    }
    std::string zipped;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        w.StartArray();
        for (const Row& row : stats.Rows())
            WriteRow(w, row);
        w.EndArray();
        if (!Zip(buffer.GetString(), buffer.GetSize(), &zipped)) {
            state.SkipWithError("compress");
            break;
        }
        benchmark::DoNotOptimize(zipped.data());
    }
}
BENCHMARK(BM_BehaviorBatch_Ref);

// The value of a row member of the batch read back.
const Member* Find(const Row& row, const char* pszKey) {
    for (const Member& m : row)
        if (m.key == pszKey) return &m;
    return nullptr;
}

void BM_BehaviorBatch_RefReadingRows(benchmark::State& state) {
    Stats& stats = Stats::Get();
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (!stats.Ready() || sqlite3_open(stats.DbPath().c_str(), &db) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "SELECT op_index,qimid,op_date,op_time,static_info,page_id,page_name,"
                           "func_id,op_param,op_num,operation,stay_time FROM t_behavior_analysis "
                           "WHERE op_index < ?1 AND end_flag=1 ORDER BY op_index ASC limit 0,200;",
                           -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError("no statistics file");
        sqlite3_close(db);
        return;
    }
    // What the service takes from elsewhere than the row: as it wrote them.
    const Row& first = stats.Rows()[0];
    const std::string machine = Find(first, "machine_info")->text;
    const int64_t nNet = Find(first, "network_status")->nValue;
    const std::string account = Find(first, "account")->text;
    const std::string device = Find(first, "DeviceID")->text;
    auto text = [st](int n) {
        const unsigned char* p = sqlite3_column_text(st, n);
        return std::string(p != nullptr ? reinterpret_cast<const char*>(p) : "",
                           static_cast<size_t>(sqlite3_column_bytes(st, n)));
    };
    std::string zipped;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        auto put = [&w](const char* pszKey, const std::string& value) {
            w.Key(pszKey);
            w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
        };
        w.StartArray();
        sqlite3_bind_int(st, 1, 1 << 30);
        int nRows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            w.StartObject();
            if (nRows++ == 0) {
                put("machine_info", machine);
                w.Key("network_status");
                w.Int64(nNet);
            }
            const std::string operation = text(10);
            const std::string num = text(9);
            w.Key("stay_time");
            w.Int64(sqlite3_column_int64(st, 11));
            w.Key("op_index");
            w.Int64(sqlite3_column_int64(st, 0));
            w.Key("operation");
            w.Int(operation.empty() ? 1 : std::atoi(operation.c_str()));
            put("qimid", text(1));
            put("account", account);
            put("op_date", Without(text(2), '-'));
            put("op_time", Without(text(3), ':'));
            put("static_info", text(4));
            put("page_id", text(5));
            put("page_name", text(6));
            put("func_id", text(7));
            put("op_param", text(8));
            w.Key("op_num");
            w.Int(num.empty() ? 1 : std::atoi(num.c_str()));
            put("DeviceID", device);
            w.EndObject();
        }
        sqlite3_reset(st);
        w.EndArray();
        if (nRows != kRows || !Zip(buffer.GetString(), buffer.GetSize(), &zipped)) {
            state.SkipWithError("rows");
            break;
        }
        benchmark::DoNotOptimize(zipped.data());
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_BehaviorBatch_RefReadingRows);

}  // namespace
