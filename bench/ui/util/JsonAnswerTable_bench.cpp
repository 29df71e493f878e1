// The JSON answer table: a table of 5,000 rows by 30 fields unpacked and
// every cell looked up by row and field name, against RapidJSON's parse and
// direct indexing of the same text, and against nlohmann's ordered tree
// doing what the table must: a tree whose every value and text is a block
// of its own (RapidJSON's document is one arena), each cell handed out as a
// copy of its own.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ui/util/QimJsonDataRecv.h"

namespace {

constexpr int kAnswerRows = 5000;
constexpr int kAnswerFields = 30;

const std::string& AnswerText() {
    static const std::string s_text = [] {
        std::string text = R"([[0,"",5000,"","0"],[)";
        for (int f = 0; f < kAnswerFields; ++f) {
            if (f > 0) text += ',';
            text.append("\"field").append(std::to_string(f)).append("\"");
        }
        text += "],[]";
        for (int r = 0; r < kAnswerRows; ++r) {
            text += ",[";
            for (int f = 0; f < kAnswerFields; ++f) {
                if (f > 0) text += ',';
                text.append("\"v").append(std::to_string(r)).append("_");
                text.append(std::to_string(f)).append("\"");
            }
            text += ']';
        }
        text += ']';
        return text;
    }();
    return s_text;
}

const std::vector<std::string>& FieldNames() {
    static const std::vector<std::string> s_names = [] {
        std::vector<std::string> names;
        for (int f = 0; f < kAnswerFields; ++f)
            names.push_back("field" + std::to_string(f));
        return names;
    }();
    return s_names;
}

void BM_JsonAnswerTable_Ours(benchmark::State& state) {
    for (auto _ : state) {
        auto pTable = QimJsonDataRecv::unpackJsonDataRecvArray(AnswerText());
        size_t nBytes = 0;
        for (int r = 0; r < kAnswerRows; ++r) {
            for (const std::string& name : FieldNames())
                nBytes += pTable->getValue(r, name)->AsText().size();
        }
        benchmark::DoNotOptimize(nBytes);
    }
}
BENCHMARK(BM_JsonAnswerTable_Ours)->Unit(benchmark::kMillisecond);

void BM_JsonAnswerTable_Ref(benchmark::State& state) {
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(AnswerText().c_str(), AnswerText().size());
        size_t nBytes = 0;
        const rapidjson::Value& names = doc[1];
        for (int r = 0; r < kAnswerRows; ++r) {
            const rapidjson::Value& row = doc[static_cast<rapidjson::SizeType>(3 + r)];
            for (const std::string& name : FieldNames()) {
                // The column found by name, as the table finds it.
                rapidjson::SizeType nColumn = 0;
                while (nColumn < names.Size() && name != names[nColumn].GetString())
                    ++nColumn;
                nBytes += row[nColumn].GetStringLength();
            }
        }
        benchmark::DoNotOptimize(nBytes);
    }
}
BENCHMARK(BM_JsonAnswerTable_Ref)->Unit(benchmark::kMillisecond);

void BM_JsonAnswerTable_RefSameWork(benchmark::State& state) {
    for (auto _ : state) {
        const nlohmann::ordered_json doc =
            nlohmann::ordered_json::parse(AnswerText(), nullptr, false);
        if (!doc.is_array() || doc.size() < 3) continue;
        size_t nBytes = 0;
        const nlohmann::ordered_json& names = doc[1];
        for (int r = 0; r < kAnswerRows; ++r) {
            const nlohmann::ordered_json& row = doc[static_cast<size_t>(3 + r)];
            for (const std::string& name : FieldNames()) {
                size_t nColumn = 0;
                while (nColumn < names.size() &&
                       name != names[nColumn].get_ref<const std::string&>())
                    ++nColumn;
                const nlohmann::ordered_json cell = row[nColumn];
                nBytes += cell.get_ref<const std::string&>().size();
            }
        }
        benchmark::DoNotOptimize(nBytes);
    }
}
BENCHMARK(BM_JsonAnswerTable_RefSameWork)->Unit(benchmark::kMillisecond);

}  // namespace
