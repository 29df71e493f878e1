// Parsing and writing a 10 MB JSON document: ours against RapidJSON (the
// fast anchor) and nlohmann-json (the convenient one). The document is an
// array of quote-like records: names, codes, prices, volumes, flags and a
// small nested array, ASCII only so that all three read the same bytes.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/json/Json.h"

namespace {

constexpr size_t kDocumentBytes = 10 << 20;

const std::string& Document() {
    static const std::string s_text = [] {
        std::string text = "[";
        unsigned nSeed = 12345;
        auto next = [&nSeed] { return nSeed = nSeed * 1103515245u + 12345u; };
        char record[512];
        for (int i = 0; text.size() < kDocumentBytes; ++i) {
            unsigned r = next();
            std::snprintf(record, sizeof(record),
                          "%s{\"code\":\"%06u\",\"name\":\"Stock %u\",\"market\":%u,"
                          "\"price\":%u.%02u,\"change\":-%u.%03u,\"volume\":%u,"
                          "\"suspended\":%s,\"sector\":null,"
                          "\"bids\":[%u.%02u,%u.%02u,%u.%02u],\"note\":\"line\\tbreak \\\"q\\\"\"}",
                          i ? "," : "", r % 1000000, r % 5000, r % 3, r % 200, r % 100, r % 10,
                          r % 1000, next() % 10000000, r % 7 ? "false" : "true", r % 200, r % 97,
                          r % 200, r % 89, r % 200, r % 83);
            text += record;
        }
        text += "]";
        return text;
    }();
    return s_text;
}

void Parse_Ours(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        CJson json;
        if (!json.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 936, 936))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(json.GetRoot());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void Serialise_Ours(benchmark::State& state) {
    const std::string& text = Document();
    CJson json;
    json.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 936, 936);
    std::vector<char> buf;
    for (auto _ : state) {
        int nNeed = 0, nLength = 0;
        json.SaveToBuffer(TRUE, nullptr, 0, &nNeed, 936, 936);
        buf.resize(static_cast<size_t>(nNeed));
        if (!json.SaveToBuffer(TRUE, buf.data(), nNeed, &nLength, 936, 936))
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_JsonParseVsRapidJson_Ours(benchmark::State& state) {
    Parse_Ours(state);
}
void BM_JsonParseVsNlohmann_Ours(benchmark::State& state) {
    Parse_Ours(state);
}
void BM_JsonSerialiseVsRapidJson_Ours(benchmark::State& state) {
    Serialise_Ours(state);
}
void BM_JsonSerialiseVsNlohmann_Ours(benchmark::State& state) {
    Serialise_Ours(state);
}

void BM_JsonParseVsRapidJson_Ref(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        if (doc.HasParseError()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(&doc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_JsonSerialiseVsRapidJson_Ref(benchmark::State& state) {
    const std::string& text = Document();
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_JsonParseVsNlohmann_Ref(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        nlohmann::json doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(&doc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_JsonSerialiseVsNlohmann_Ref(benchmark::State& state) {
    const std::string& text = Document();
    nlohmann::json doc = nlohmann::json::parse(text);
    for (auto _ : state) {
        std::string out = doc.dump();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_JsonParseVsRapidJson_Ours)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonParseVsRapidJson_Ref)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonParseVsNlohmann_Ours)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonParseVsNlohmann_Ref)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonSerialiseVsRapidJson_Ours)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonSerialiseVsRapidJson_Ref)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonSerialiseVsNlohmann_Ours)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonSerialiseVsNlohmann_Ref)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
