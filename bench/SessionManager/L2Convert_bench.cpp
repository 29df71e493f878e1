// Level-2 answers converted as "SetAnsData" converts them (the text parsed,
// the 4680 "Data" text read again, the record built), against RapidJSON
// parsing the same texts and a direct loop filling the same records (and,
// for the ticks, nlohmann's ordered tree doing the same: as the core's tree
// must, it gives every value and text a block of its own and keeps member
// order, where RapidJSON puts a document in one arena):
// - a 4680 snapshot answer with 10 levels;
// - a 4655 tick answer with 500 trades.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/ProtocolSZSDK2QIM.h"
#include "SessionManager/XLog.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"

using namespace qim::mobile;

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

const std::string& SnapText() {
    static const std::string s_text = [] {
        std::string prices[4];
        const char* names[] = {"buyPrices", "buyVolumes", "sellPrices", "sellVolumes"};
        std::string snap =
            "{\"datetime\":\"20240102093015\",\"preClosePrice\":10.5,\"openPrice\":10.6,"
            "\"highPrice\":11,\"lowPrice\":10.1,\"lastPrice\":10.8,\"volume\":123456,"
            "\"amount\":99887766,\"openInterest\":0,\"afterHoursVolume\":3.5";
        for (int a = 0; a < 4; ++a) {
            snap += std::string(",\"") + names[a] + "\":[";
            for (int i = 0; i < 10; ++i)
                snap += (i ? "," : "") + std::to_string(a % 2 ? 100 * i + 50 : 10 + i * 0.01);
            snap += "]";
        }
        snap += "}";
        return "{\"JobID\":123456789,\"FuncID\":4680,\"Data\":\"" + Escaped(snap) + "\"}";
    }();
    return s_text;
}

const std::string& TickText() {
    static const std::string s_text = [] {
        std::string text = "{\"JobID\":123456789,\"FuncID\":4655,\"Data\":[";
        for (int i = 0; i < 500; ++i)
            text += std::string(i ? "," : "") +
                    "{\"transactionPrice\":" + std::to_string(10 + i * 0.01) +
                    ",\"transactionTime\":" + std::to_string(9300000 + i * 100) +
                    ",\"singleVolume\":" + std::to_string(100 + i) + ",\"transactionStatus\":\"" +
                    (i % 2 ? "B" : "S") + "\"}";
        return text + "]}";
    }();
    return s_text;
}

L2Bytes TickRequest() {
    L2Bytes req(46, 0);
    const int16_t nFunc = 4655, nMarket = 1;
    std::memcpy(req.data(), &nFunc, 2);
    std::memcpy(req.data() + 2, &nMarket, 2);
    std::memcpy(req.data() + 4, "600000", 6);
    return req;
}

template <class T>
void Put(L2Bytes& out, size_t nOffset, T value) {
    std::memcpy(out.data() + nOffset, &value, sizeof value);
}

void BM_L2Snapshot_Ours(benchmark::State& state) {
    XLogSetLevel(-1);
    const std::string& text = SnapText();
    for (auto _ : state) {
        CJsonRef hRoot(JsonParseText(text.c_str(), 936, 936));
        CJsonRef hData(JsonGetChild(hRoot, "Data", FALSE));
        const L2SnapValues snap = L2SnapValuesOfText(JsonGetText(hData, TRUE));
        L2Bytes rec = L2SnapshotRecord(snap, 1, "600000", 10, true);
        benchmark::DoNotOptimize(rec.data());
    }
}
BENCHMARK(BM_L2Snapshot_Ours);

void BM_L2Snapshot_Ref(benchmark::State& state) {
    const std::string& text = SnapText();
    for (auto _ : state) {
        rapidjson::Document root;
        root.Parse(text.c_str());
        rapidjson::Document snap;
        snap.Parse(root["Data"].GetString());
        L2Bytes rec(99 + 200, 0);
        Put<int16_t>(rec, 0, 1);
        std::memcpy(rec.data() + 2, "600000", 6);
        const char* pszTime = snap["datetime"].GetString();
        Put<int32_t>(rec, 35, std::atoi(pszTime + std::strlen(pszTime) - 6));
        const char* fields[] = {"preClosePrice", "openPrice", "highPrice", "lowPrice", "lastPrice"};
        for (int i = 0; i < 5; ++i)
            Put<float>(rec, 43 + 4 * i, static_cast<float>(snap[fields[i]].GetDouble()));
        Put<int32_t>(rec, 67, static_cast<int32_t>(snap["volume"].GetDouble()));
        Put<float>(rec, 75, static_cast<float>(snap["amount"].GetDouble()));
        Put<int32_t>(rec, 79, static_cast<int32_t>(snap["openInterest"].GetDouble()));
        Put<float>(rec, 90, static_cast<float>(snap["afterHoursVolume"].GetDouble() * 100));
        const auto& bp = snap["buyPrices"];
        const auto& bv = snap["buyVolumes"];
        const auto& sp = snap["sellPrices"];
        const auto& sv = snap["sellVolumes"];
        rec[24] = 10;
        for (int k = 0; k < 10; ++k) {
            const size_t nAt = 99 + 20 * k;
            Put<float>(rec, nAt, static_cast<float>(bp[9 - k].GetDouble()));
            Put<int32_t>(rec, nAt + 4, static_cast<int32_t>(bv[9 - k].GetDouble() + 0.5));
            Put<float>(rec, nAt + 10, static_cast<float>(sp[k].GetDouble()));
            Put<int32_t>(rec, nAt + 14, static_cast<int32_t>(sv[k].GetDouble() + 0.5));
        }
        benchmark::DoNotOptimize(rec.data());
    }
}
BENCHMARK(BM_L2Snapshot_Ref);

void BM_L2Ticks_Ours(benchmark::State& state) {
    XLogSetLevel(-1);
    const std::string& text = TickText();
    const L2Bytes req = TickRequest();
    for (auto _ : state) {
        CJsonRef hRoot(JsonParseText(text.c_str(), 936, 936));
        CJsonRef hData(JsonGetChild(hRoot, "Data", FALSE));
        L2Bytes rec = L2TickAnswer(hData, req.data(), static_cast<int>(req.size()));
        benchmark::DoNotOptimize(rec.data());
    }
}
BENCHMARK(BM_L2Ticks_Ours);

// One trade as the anchors read it.
struct TradeValues {
    double fTime = 0;
    double fPrice = 0;
    double fVolume = 0;
    const char* pszStatus = "";
};

// The 4655 record of n trades, read newest first by trade(k).
template <class ReadTrade>
L2Bytes TickRecord(int n, ReadTrade&& trade) {
    L2Bytes rec(39 + 18 * static_cast<size_t>(n), 0);
    Put<int16_t>(rec, 0, 1);
    std::memcpy(rec.data() + 2, "600000", 6);
    Put<uint16_t>(rec, 29, static_cast<uint16_t>(n));
    Put<int32_t>(rec, 35, n);
    for (int i = 0; i < n; ++i) {
        const TradeValues t = trade(n - 1 - i);
        const int32_t v = static_cast<int32_t>(t.fTime);
        const size_t nAt = 39 + 18 * static_cast<size_t>(i);
        Put<int32_t>(rec, nAt, (v / 1000000) * 3600 + (v / 10000 % 100) * 60 + v / 100 % 100);
        Put<float>(rec, nAt + 4, static_cast<float>(t.fPrice));
        Put<int32_t>(rec, nAt + 8, static_cast<int32_t>(t.fVolume));
        const char* s = t.pszStatus;
        Put<int16_t>(rec, nAt + 16,
                     std::strcmp(s, "B") == 0   ? 0
                     : std::strcmp(s, "S") == 0 ? 1
                                                : -1);
    }
    return rec;
}

void BM_L2Ticks_Ref(benchmark::State& state) {
    const std::string& text = TickText();
    for (auto _ : state) {
        rapidjson::Document root;
        root.Parse(text.c_str());
        const auto& data = root["Data"];
        L2Bytes rec = TickRecord(static_cast<int>(data.Size()), [&](int k) {
            const auto& t = data[static_cast<rapidjson::SizeType>(k)];
            return TradeValues{t["transactionTime"].GetDouble(), t["transactionPrice"].GetDouble(),
                               t["singleVolume"].GetDouble(), t["transactionStatus"].GetString()};
        });
        benchmark::DoNotOptimize(rec.data());
    }
}
BENCHMARK(BM_L2Ticks_Ref);

// A member's number, 0 when missing or of another kind.
double TreeDouble(const nlohmann::ordered_json& t, const char* pszKey) {
    auto it = t.find(pszKey);
    return it != t.end() && it->is_number() ? it->get<double>() : 0;
}

void BM_L2Ticks_RefSameWork(benchmark::State& state) {
    const std::string& text = TickText();
    for (auto _ : state) {
        const nlohmann::ordered_json root = nlohmann::ordered_json::parse(text, nullptr, false);
        auto data = root.is_object() ? root.find("Data") : root.end();
        if (data == root.end() || !data->is_array()) continue;
        L2Bytes rec = TickRecord(static_cast<int>(data->size()), [&](int k) {
            const auto& t = (*data)[static_cast<size_t>(k)];
            auto s = t.find("transactionStatus");
            return TradeValues{
                TreeDouble(t, "transactionTime"), TreeDouble(t, "transactionPrice"),
                TreeDouble(t, "singleVolume"),
                s != t.end() && s->is_string() ? s->get_ref<const std::string&>().c_str() : ""};
        });
        benchmark::DoNotOptimize(rec.data());
    }
}
BENCHMARK(BM_L2Ticks_RefSameWork);

}  // namespace
