// An answer of 100 and of 10,000 rows of 20 columns, built and parsed
// through the data set, against the lower bound of any text format: a plain
// split of the same bytes at '|' and line ends (and, for building, the same
// bytes appended with their separators). Values are short numbers, codes and
// names, some with a character that needs escaping. Reading an opened
// answer field by field (by field ID) is measured against a loop over the
// same values already split into pieces.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/ix/IXCommon.h"

namespace {

constexpr int kMaxRows = 10000;
constexpr int kColumns = 20;
constexpr WORD kFirstFieldID = 100;
constexpr DWORD kCapacity = 8 << 20;
constexpr int kValueSize = 64;

// The value of a cell, as the application hands it over.
void CellValue(int nRow, int nColumn, char* psz) {
    switch (nColumn % 4) {
        case 0:
            std::snprintf(psz, kValueSize, "%d", nRow * 31 + nColumn);
            break;
        case 1:
            std::snprintf(psz, kValueSize, "%06d", (nRow * 7919) % 1000000);
            break;
        case 2:
            std::snprintf(psz, kValueSize, "%d.%02d", nRow % 1000, nColumn);
            break;
        default:
            std::snprintf(psz, kValueSize, nRow % 10 == 0 ? "name|%d" : "name %d", nRow);
            break;
    }
}

// The cells of every row, made once so that both sides format nothing.
const std::vector<std::string>& Cells() {
    static std::vector<std::string> s_Cells = [] {
        std::vector<std::string> cells;
        cells.reserve(static_cast<size_t>(kMaxRows) * kColumns);
        char sz[kValueSize];
        for (int r = 0; r < kMaxRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                CellValue(r, c, sz);
                cells.emplace_back(sz);
            }
        }
        return cells;
    }();
    return s_Cells;
}

bool BuildAnswer(CIXCommon& ix, char* pBuffer, int nRows) {
    if (!ix.CreateStruct(7, pBuffer, 0, kCapacity, IXSTYLE_WRITE, 0x922)) return false;
    for (int c = 0; c < kColumns; ++c)
        ix.AddField(static_cast<WORD>(kFirstFieldID + c), nullptr, 0);
    const std::vector<std::string>& cells = Cells();
    size_t i = 0;
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < kColumns; ++c)
            ix.AddItemValue(cells[i++].c_str());
        ix.AddEOL();
    }
    return ix.SetReturn(0, "ok", nRows) && ix.GetFatalError() == 0;
}

// The text both parsers read, of the first nRows rows.
const std::string& AnswerText(int nRows) {
    static std::string s_Texts[2];
    std::string& text = s_Texts[nRows == kMaxRows ? 1 : 0];
    if (text.empty()) {
        std::vector<char> buffer(kCapacity);
        CIXCommon ix;
        BuildAnswer(ix, buffer.data(), nRows);
        text.assign(buffer.data(), ix.GetDataLength());
    }
    return text;
}

// Where the rows start: after the header, summary and field lines.
size_t RowsStart(const std::string& text) {
    size_t nStart = 0;
    for (int n = 0; n < 3; ++n)
        nStart = text.find("\r\n", nStart) + 2;
    return nStart;
}

int Rows(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

void SetCounters(benchmark::State& state) {
    state.counters["rows/s"] =
        benchmark::Counter(Rows(state), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = static_cast<double>(AnswerText(Rows(state)).size());
}

void BM_BuildAnswer_Ours(benchmark::State& state) {
    std::vector<char> buffer(kCapacity);
    Cells();
    const int nRows = Rows(state);
    for (auto _ : state) {
        CIXCommon ix;
        if (!BuildAnswer(ix, buffer.data(), nRows)) state.SkipWithError("answer not built");
        benchmark::DoNotOptimize(ix.GetDataLength());
    }
    SetCounters(state);
}

// The same bytes appended: each value escaped by its one byte that needs it,
// a separator after it, a line end after each row.
void BM_BuildAnswer_Ref(benchmark::State& state) {
    std::vector<char> buffer(kCapacity);
    const std::vector<std::string>& cells = Cells();
    const int nRows = Rows(state);
    for (auto _ : state) {
        char* p = buffer.data();
        size_t i = 0;
        for (int r = 0; r < nRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const std::string& cell = cells[i++];
                for (char ch : cell) {
                    if (ch == '|') {
                        *p++ = '\\';
                        *p++ = 's';
                    } else {
                        *p++ = ch;
                    }
                }
                *p++ = '|';
            }
            *p++ = '\r';
            *p++ = '\n';
        }
        benchmark::DoNotOptimize(p);
    }
    SetCounters(state);
}

void BM_ParseAnswer_Ours(benchmark::State& state) {
    std::string text = AnswerText(Rows(state));
    const size_t nWant = static_cast<size_t>(Rows(state));
    for (auto _ : state) {
        CIXCommon ix;
        if (!ix.CreateStructToNodeRead(7, text.data(), static_cast<DWORD>(text.size()))) {
            state.SkipWithError("answer not opened");
            break;
        }
        char sz[kValueSize];
        size_t nRows = 0;
        for (bool bMore = ix.MoveToLine(1); bMore; bMore = ix.MoveNext()) {
            for (WORD c = 0; c < kColumns; ++c)
                benchmark::DoNotOptimize(ix.GetItemValueByExtIndex(c, sz, sizeof(sz)));
            ++nRows;
        }
        if (nRows != nWant) state.SkipWithError("rows lost");
    }
    SetCounters(state);
}

// A plain split of the same bytes: every value copied out and terminated,
// escapes undone, rows by CR LF.
void BM_ParseAnswer_Ref(benchmark::State& state) {
    const std::string& text = AnswerText(Rows(state));
    const size_t nStart = RowsStart(text);
    const size_t nWant = static_cast<size_t>(Rows(state));
    for (auto _ : state) {
        const char* p = text.data() + nStart;
        const char* pEnd = text.data() + text.size();
        char sz[kValueSize];
        size_t nRows = 0;
        while (p < pEnd) {
            for (int c = 0; c < kColumns; ++c) {
                int n = 0;
                for (; *p != '|'; ++p) {
                    char ch = *p;
                    if (ch == '\\') ch = *++p == 's' ? '|' : *p;
                    if (n < kValueSize - 1) sz[n++] = ch;
                }
                sz[n] = '\0';
                ++p;
                benchmark::DoNotOptimize(sz);
            }
            p += 2;
            ++nRows;
        }
        if (nRows != nWant) state.SkipWithError("rows lost");
    }
    SetCounters(state);
}

// Every field of every row of an opened answer, read by its field ID.
void BM_ReadByField_Ours(benchmark::State& state) {
    std::string text = AnswerText(Rows(state));
    const size_t nWant = static_cast<size_t>(Rows(state));
    CIXCommon ix;
    if (!ix.CreateStructToNodeRead(7, text.data(), static_cast<DWORD>(text.size()))) {
        state.SkipWithError("answer not opened");
        return;
    }
    char sz[kValueSize];
    for (auto _ : state) {
        size_t nRows = 0;
        for (bool bMore = ix.MoveToLine(1); bMore; bMore = ix.MoveNext()) {
            for (WORD c = 0; c < kColumns; ++c) {
                benchmark::DoNotOptimize(
                    ix.GetItemValueFromID(static_cast<WORD>(kFirstFieldID + c), sz, sizeof(sz)));
            }
            ++nRows;
        }
        if (nRows != nWant) state.SkipWithError("rows lost");
    }
    SetCounters(state);
}

// The same values split once into pieces of the text, each copied out,
// terminated and its escapes undone as it is read.
void BM_ReadByField_Ref(benchmark::State& state) {
    const std::string& text = AnswerText(Rows(state));
    std::vector<std::string_view> pieces;
    for (size_t nAt = RowsStart(text); nAt < text.size();) {
        for (int c = 0; c < kColumns; ++c) {
            size_t nSep = nAt;
            while (text[nSep] != '|')
                nSep += text[nSep] == '\\' ? 2 : 1;
            pieces.emplace_back(text.data() + nAt, nSep - nAt);
            nAt = nSep + 1;
        }
        nAt += 2;
    }
    if (pieces.size() != static_cast<size_t>(Rows(state)) * kColumns) {
        state.SkipWithError("rows lost");
        return;
    }
    char sz[kValueSize];
    for (auto _ : state) {
        for (std::string_view piece : pieces) {
            int n = 0;
            for (size_t i = 0; i < piece.size(); ++i) {
                char ch = piece[i];
                if (ch == '\\') ch = piece[++i] == 's' ? '|' : piece[i];
                if (n < kValueSize - 1) sz[n++] = ch;
            }
            sz[n] = '\0';
            benchmark::DoNotOptimize(sz);
        }
    }
    SetCounters(state);
}

BENCHMARK(BM_BuildAnswer_Ours)->Arg(100)->Arg(kMaxRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildAnswer_Ref)->Arg(100)->Arg(kMaxRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseAnswer_Ours)->Arg(100)->Arg(kMaxRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseAnswer_Ref)->Arg(100)->Arg(kMaxRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadByField_Ours)->Arg(100)->Arg(kMaxRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadByField_Ref)->Arg(100)->Arg(kMaxRows)->Unit(benchmark::kMicrosecond);

}  // namespace
