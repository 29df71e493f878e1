// Answer parsing: 100 pages of 200 rows of 20 fields, each page read on the
// test centre's dictionary and merged into a result set, then every row
// walked and every value read; against the data set reading the same
// merged text directly (the floor of any merging), and against RapidJSON
// parsing and walking the same rows as JSON.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "net/trading/TcResultSet.h"
#include "tests/net/trading/TradingFixtures.h"

namespace {

// Generates one deterministic grid of cells and times three ways of reading it: paged answers
// merged into a CTcResultSet, a single CIXCommon over the already merged text, and a RapidJSON
// document. Cell is the source of the values behind all three, so they walk the same data. Pages,
// MergedText and JsonText each build their input on first call and keep it in a function static;
// the benchmarks fetch it before their loops, so building it is not timed. Each walk sums value
// lengths and hands the total to DoNotOptimize, which keeps the reads from being optimised away.
constexpr WORD kPagedQuery = 1122;
constexpr WORD kPagedAnswer = 1123;
constexpr int kPages = 100;
constexpr int kRowsPerPage = 200;
constexpr int kValueSize = 64;

// The value depends only on row and column, so separately built inputs agree. Row 1234 gives
// "38254" in column 0 and "234.02" in column 2; row 1, column 1 gives 7919 + 1, padded to
// "007920". Up to the last row, 19999, the products fit an int and no cell is longer than six
// characters.
std::string Cell(int nRow, int nColumn) {
    char sz[kValueSize];
    switch (nColumn % 4) {
        case 0:
            std::snprintf(sz, sizeof(sz), "%d", nRow * 31 + nColumn);
            break;
        case 2:
            std::snprintf(sz, sizeof(sz), "%d.%02d", nRow % 1000, nColumn);
            break;
        default:
            std::snprintf(sz, sizeof(sz), "%06d", (nRow * 7919 + nColumn) % 1000000);
            break;
    }
    return sz;
}

// The pages as a centre sends them: dictionary form, "P" identifiers.
const std::vector<std::string>& Pages() {
    static const std::vector<std::string> s_pages = [] {
        std::vector<std::string> pages;
        // One scratch buffer serves every page; emplace_back below copies out just the bytes
        // written, so the next page may overwrite it.
        std::vector<char> buffer(1 << 20);
        for (int p = 0; p < kPages; ++p) {
            CIXCommon ix(&FixtureDict());
            ix.CreateStructToHostWrite(kPagedAnswer, buffer.data(),
                                       static_cast<DWORD>(buffer.size()), 0x11, false);
            // Row numbers run on across pages: row 5 of page 3 is row 3 * 200 + 5 = 605 of the
            // whole set, the same number JsonText uses for it.
            for (int r = 0; r < kRowsPerPage; ++r) {
                for (int c = 0; c < kColumns; ++c)
                    ix.AddItemValue(Cell(p * kRowsPerPage + r, c).c_str());
                ix.AddEOL();
            }
            // Page 0 carries "1" as its next position and page 98 carries "99"; the last page, 99,
            // carries an empty string.
            std::string next = p + 1 < kPages ? std::to_string(p + 1) : "";
            ix.SetReturn3(0, "ok", 0, nullptr, 0, next.c_str());
            pages.emplace_back(buffer.data(), ix.GetDataLength());
        }
        return pages;
    }();
    return s_pages;
}

// Reads every value of every row of a data set opened on the text.
long long WalkRows(CIXCommon& ix, DWORD dwRows) {
    long long nBytes = 0;
    char sz[kValueSize];
    for (DWORD r = 1; r <= dwRows; ++r) {
        // Lines count from 1. The first is reached by position and the later ones by stepping; a
        // failed move ends the walk early with the bytes summed so far.
        if (r == 1 ? !ix.MoveToLine(1) : !ix.MoveNext()) break;
        for (WORD c = 0; c < kColumns; ++c) {
            const char* p = ix.GetItemValueByExtIndex(c, sz, sizeof(sz));
            nBytes += p != nullptr ? static_cast<long long>(std::strlen(p)) : 0;
        }
    }
    return nBytes;
}

// The merged text, as the result set holds it after the last page.
const std::string& MergedText() {
    static const std::string s_text = [] {
        CTcResultSet set;
        set.Reset(18, 2, kPagedQuery, nullptr);
        for (const std::string& page : Pages()) {
            // The reader takes a writable pointer, while the cached page is const. The copy is
            // declared before the answer, so it outlives the data set opened on it.
            std::string copy = page;
            CIXCommon answer(&FixtureDict());
            answer.CreateStructToNodeRead(kPagedAnswer, copy.data(),
                                          static_cast<DWORD>(copy.size()));
            set.AppendAnswer(&answer, true, nullptr);
        }
        DWORD dwLength = 0;
        const char* p = set.GetContent(&dwLength);
        // The reported length includes one trailing byte that is left out here; the test for zero
        // keeps the subtraction from wrapping round to a huge DWORD.
        return std::string(p, dwLength > 0 ? dwLength - 1 : 0);
    }();
    return s_text;
}

// An array of row arrays with every cell quoted, starting [["0","000001","0.02". Cells hold only
// digits and a point, so nothing needs escaping.
const std::string& JsonText() {
    static const std::string s_text = [] {
        std::string text = "[";
        for (int r = 0; r < kPages * kRowsPerPage; ++r) {
            text += r > 0 ? ",[" : "[";
            for (int c = 0; c < kColumns; ++c) {
                if (c > 0) text += ',';
                text += '"' + Cell(r, c) + '"';
            }
            text += ']';
        }
        return text + "]";
    }();
    return s_text;
}

void BM_AnswerPages_Ours(benchmark::State& state) {
    const std::vector<std::string>& pages = Pages();
    // The received pages, each in a buffer of its own as the job gets them.
    std::vector<std::vector<char>> received;
    for (const std::string& page : pages)
        received.emplace_back(page.begin(), page.end());
    CTcResultSet set;
    for (auto _ : state) {
        // The set outlives the iterations, so it has to start over here; rows kept from an earlier
        // pass would break the count check below.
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
        long long nBytes = 0;
        char sz[kValueSize];
        while (set.MoveNext()) {
            for (WORD c = 0; c < kColumns; ++c) {
                const char* p = set.GetItemValueByExtIndex(c, sz, sizeof(sz));
                nBytes += p != nullptr ? static_cast<long long>(std::strlen(p)) : 0;
            }
        }
        // 100 pages of 200 rows must give 20000; a page merged only in part would otherwise pass
        // for a faster run.
        if (set.GetRowCount() != kPages * kRowsPerPage) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(nBytes);
    }
}

void BM_AnswerPages_RefIXDirect(benchmark::State& state) {
    // A writable copy made once outside the loop, so the loop times only opening and walking the
    // text.
    std::vector<char> text(MergedText().begin(), MergedText().end());
    for (auto _ : state) {
        CIXCommon ix(&FixtureDict());
        if (!ix.CreateStructToNodeRead(kPagedAnswer, text.data(),
                                       static_cast<DWORD>(text.size()))) {
            state.SkipWithError("merged text refused");
            return;
        }
        long long nBytes = WalkRows(ix, ix.GetRowCount());
        benchmark::DoNotOptimize(nBytes);
    }
}

void BM_AnswerPages_RefRapidJson(benchmark::State& state) {
    const std::string& text = JsonText();
    for (auto _ : state) {
        // A new document each pass, so its allocations and their release are timed too. Parse
        // reads the const text without changing it, which lets every pass use the same string.
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError() || !doc.IsArray()) {
            state.SkipWithError("json refused");
            return;
        }
        long long nBytes = 0;
        for (const auto& row : doc.GetArray()) {
            for (const auto& value : row.GetArray())
                nBytes += value.GetStringLength();
        }
        benchmark::DoNotOptimize(nBytes);
    }
}

}  // namespace

BENCHMARK(BM_AnswerPages_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerPages_RefIXDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerPages_RefRapidJson)->Unit(benchmark::kMillisecond);
