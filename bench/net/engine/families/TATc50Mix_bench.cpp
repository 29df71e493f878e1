// MIX answers of the mobile-form trading calls: 100 pages of 200 rows of 20
// fields, each page read on the test centre's dictionary and merged into a
// result set as a paged call collects them, then written as MIX text into a
// job body; against RapidJSON parsing the same rows as JSON and writing them
// out again.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "net/engine/families/TATc50Mobix.h"
#include "net/trading/TcResultSet.h"
#include "tests/net/trading/TradingFixtures.h"

namespace {

constexpr WORD kPagedQuery = 1122;
constexpr WORD kPagedAnswer = 1123;
constexpr int kPages = 100;
constexpr int kRowsPerPage = 200;

// The pages as a centre sends them: dictionary form, "P" identifiers.
const std::vector<std::string>& Pages() {
    static const std::vector<std::string> s_pages = [] {
        std::vector<std::string> pages;
        for (int p = 0; p < kPages; ++p) {
            std::string next = p + 1 < kPages ? std::to_string((p + 1) * kRowsPerPage) : "";
            pages.push_back(AnswerText(kPagedAnswer, ColumnRows(p * kRowsPerPage, kRowsPerPage),
                                       {0, "ok", 0, next.empty() ? nullptr : next.c_str()}));
        }
        return pages;
    }();
    return s_pages;
}

// The same rows as a JSON array of arrays of texts.
const std::string& JsonText() {
    static const std::string s_text = [] {
        std::string text = "[";
        for (const auto& row : ColumnRows(0, kPages * kRowsPerPage)) {
            text += text.size() > 1 ? ",[" : "[";
            for (size_t c = 0; c < row.size(); ++c)
                text += (c > 0 ? ",\"" : "\"") + row[c] + '"';
            text += ']';
        }
        return text + "]";
    }();
    return s_text;
}

void BM_MixAnswer_Ours(benchmark::State& state) {
    // The received pages, each in a buffer of its own as the job gets them.
    std::vector<std::vector<char>> received;
    for (const std::string& page : Pages())
        received.emplace_back(page.begin(), page.end());
    CTcResultSet set;
    std::vector<BYTE> body;
    BYTE* pBody = nullptr;
    int nBody = 0;
    for (auto _ : state) {
        set.Reset(18, 2, kPagedQuery, nullptr);
        for (auto& page : received) {
            CIXCommon answer(&FixtureDict());
            if (!answer.CreateStructToNodeRead(kPagedAnswer, page.data(),
                                               static_cast<DWORD>(page.size())) ||
                !set.AppendAnswer(&answer, true, nullptr)) {
                state.SkipWithError("page refused");
                return;
            }
        }
        TcMobixOutcome r = SaveResultToMIX(set.GetIX(), kPagedAnswer, body, pBody, nBody);
        if (!r.bOk) {
            state.SkipWithError("MIX text refused");
            return;
        }
        benchmark::DoNotOptimize(pBody);
    }
    state.counters["bytes"] = nBody;
}

void BM_MixAnswer_RefRapidJson(benchmark::State& state) {
    const std::string& text = JsonText();
    size_t nOut = 0;
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError() || !doc.IsArray() || doc.Size() != kPages * kRowsPerPage) {
            state.SkipWithError("json refused");
            return;
        }
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        doc.Accept(writer);
        nOut = out.GetSize();
        benchmark::DoNotOptimize(out.GetString());
    }
    state.counters["bytes"] = static_cast<double>(nOut);
}

}  // namespace

BENCHMARK(BM_MixAnswer_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixAnswer_RefRapidJson)->Unit(benchmark::kMillisecond);
