// The value tree against plain C++ holding the same answer: a 100-row quote
// table, each row a record of ten fields (two short texts, two integers,
// six reals), as a struct per row in a std::vector. Each case does the same
// work on both sides:
// - building the table from the decoded answer (and dropping it), each row
//   filled as a record (CRecordBuilder) and, apart, by one append a field;
// - reading every field of every row by its name (a CKey: known when the
//   program is built, on rows made through the same keys and on rows whose
//   keys came as texts, as a parsed answer's do; and by a text key, as a
//   page reading a field named in its settings does);
// - walking every entry of every row in order, name and value;
// - copying the table (DeepCopy: nothing shared).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace {

using platform::CKey;
using platform::CValue;
using platform::ValueKind;

constexpr size_t kRows = 100;
constexpr size_t kFields = 10;

// A row as it comes off the wire, the source of both tables.
struct WireRow {
    char szCode[7];
    char szName[13];
    int32_t nSetcode;
    float fNow, fOpen, fHigh, fLow, fClose;
    int64_t nVolume;
    double fAmount;
};

const std::vector<WireRow>& Wire() {
    static const std::vector<WireRow> s_rows = [] {
        // Four-character names, twelve bytes of UTF-8 each.
        const char* const names[] = {"\xe6\xb5\xa6\xe5\x8f\x91\xe9\x93\xb6\xe8\xa1\x8c",
                                     "\xe5\xb9\xb3\xe5\xae\x89\xe9\x93\xb6\xe8\xa1\x8c",
                                     "\xe4\xb8\x87\xe7\xa7\x91\xef\xbc\xa1\xe8\x82\xa1"};
        std::vector<WireRow> rows(kRows);
        for (size_t i = 0; i < kRows; ++i) {
            WireRow& r = rows[i];
            std::snprintf(r.szCode, sizeof(r.szCode), "%06zu", 600000 + i);
            std::snprintf(r.szName, sizeof(r.szName), "%s", names[i % 3]);
            r.nSetcode = static_cast<int32_t>(i % 2);
            r.fNow = 10.0f + static_cast<float>(i) / 100;
            r.fOpen = r.fNow - 0.1f;
            r.fHigh = r.fNow + 0.2f;
            r.fLow = r.fNow - 0.3f;
            r.fClose = r.fNow - 0.05f;
            r.nVolume = 100000 + static_cast<int64_t>(i) * 37;
            r.fAmount = static_cast<double>(r.nVolume) * r.fNow;
        }
        return rows;
    }();
    return s_rows;
}

// The plain form.
struct QuoteRow {
    std::string code;
    std::string name;
    int64_t setcode;
    double now, open, high, low, close;
    int64_t volume;
    double amount;
};

std::vector<QuoteRow> PlainTable() {
    std::vector<QuoteRow> table;
    table.reserve(kRows);
    for (const WireRow& w : Wire()) {
        table.push_back(QuoteRow{w.szCode, w.szName, w.nSetcode, w.fNow, w.fOpen, w.fHigh, w.fLow,
                                 w.fClose, w.nVolume, w.fAmount});
    }
    return table;
}

constexpr CKey kCode("code");
constexpr CKey kName("name");
constexpr CKey kSetcode("setcode");
constexpr CKey kNow("now");
constexpr CKey kOpen("open");
constexpr CKey kHigh("high");
constexpr CKey kLow("low");
constexpr CKey kClose("close");
constexpr CKey kVolume("volume");
constexpr CKey kAmount("amount");

// Each row filled as a record of known fields.
CValue TreeTable() {
    CValue table = CValue::Array(kRows);
    for (const WireRow& w : Wire()) {
        CValue row = CValue::Dictionary(kFields);
        {
            CValue::CRecordBuilder fields(row);
            fields.AppendText(kCode, w.szCode);
            fields.AppendText(kName, w.szName);
            fields.AppendInteger(kSetcode, w.nSetcode);
            fields.AppendReal(kNow, w.fNow);
            fields.AppendReal(kOpen, w.fOpen);
            fields.AppendReal(kHigh, w.fHigh);
            fields.AppendReal(kLow, w.fLow);
            fields.AppendReal(kClose, w.fClose);
            fields.AppendInteger(kVolume, w.nVolume);
            fields.AppendReal(kAmount, w.fAmount);
        }
        table.Append(std::move(row));
    }
    return table;
}

// The same rows through the dictionary's own appends, one call a field.
CValue TreeTableByAppends() {
    CValue table = CValue::Array(kRows);
    for (const WireRow& w : Wire()) {
        CValue row = CValue::Dictionary(kFields);
        row.AppendTextEntry(kCode, w.szCode);
        row.AppendTextEntry(kName, w.szName);
        row.AppendIntegerEntry(kSetcode, w.nSetcode);
        row.AppendRealEntry(kNow, w.fNow);
        row.AppendRealEntry(kOpen, w.fOpen);
        row.AppendRealEntry(kHigh, w.fHigh);
        row.AppendRealEntry(kLow, w.fLow);
        row.AppendRealEntry(kClose, w.fClose);
        row.AppendIntegerEntry(kVolume, w.nVolume);
        row.AppendRealEntry(kAmount, w.fAmount);
        table.Append(std::move(row));
    }
    return table;
}

// What a reader does with a field: texts count by their size and first
// byte, numbers by value.
inline double Measure(std::string_view text) {
    return static_cast<double>(text.size() + static_cast<unsigned char>(text[0]));
}
inline double Measure(double f) {
    return f;
}
inline void Fold(double& fSum, std::string_view text) {
    fSum += Measure(text);
}
inline void Fold(double& fSum, double f) {
    fSum += f;
}
// A walk's step: an entry's name (its size) and value.
inline void Fold(double& fSum, double fName, double fValue) {
    fSum += fName;
    fSum += fValue;
}

// A row as a page takes it for its cells: read field by field by name,
// then used.
struct RowView {
    std::string_view code;
    std::string_view name;
    int64_t setcode;
    double now, open, high, low, close;
    int64_t volume;
    double amount;
};

inline void Fold(double& fSum, const RowView& row) {
    Fold(fSum, row.code);
    Fold(fSum, row.name);
    Fold(fSum, static_cast<double>(row.setcode));
    Fold(fSum, row.now);
    Fold(fSum, row.open);
    Fold(fSum, row.high);
    Fold(fSum, row.low);
    Fold(fSum, row.close);
    Fold(fSum, static_cast<double>(row.volume));
    Fold(fSum, row.amount);
}

void BM_TableBuild_Ours(benchmark::State& state) {
    Wire();
    for (auto _ : state) {
        CValue table = TreeTable();
        benchmark::DoNotOptimize(table);
    }
}

void BM_TableBuild_Ref(benchmark::State& state) {
    Wire();
    for (auto _ : state) {
        std::vector<QuoteRow> table = PlainTable();
        benchmark::DoNotOptimize(table);
    }
}

void BM_TableBuildByAppends_Ours(benchmark::State& state) {
    Wire();
    for (auto _ : state) {
        CValue table = TreeTableByAppends();
        benchmark::DoNotOptimize(table);
    }
}

void BM_TableBuildByAppends_Ref(benchmark::State& state) {
    BM_TableBuild_Ref(state);
}

// Every field of every row by its CKey.
void ReadByKeys(benchmark::State& state, const CValue& table) {
    for (auto _ : state) {
        double fSum = 0;
        for (const CValue& row : table.Elements()) {
            const RowView view{row.Get(kCode).AsText(),       row.Get(kName).AsText(),
                               row.Get(kSetcode).AsInteger(), row.Get(kNow).AsReal(),
                               row.Get(kOpen).AsReal(),       row.Get(kHigh).AsReal(),
                               row.Get(kLow).AsReal(),        row.Get(kClose).AsReal(),
                               row.Get(kVolume).AsInteger(),  row.Get(kAmount).AsReal()};
            Fold(fSum, view);
        }
        benchmark::DoNotOptimize(fSum);
    }
}

void BM_TableRead_Ours(benchmark::State& state) {
    ReadByKeys(state, TreeTable());
}

// The same table as a parsed answer holds it, its keys copied from texts,
// read by the same CKeys.
void BM_TableReadParsed_Ours(benchmark::State& state) {
    const CValue source = TreeTable();
    CValue table = CValue::Array(kRows);
    for (const CValue& row : source.Elements()) {
        CValue parsed = CValue::Dictionary(row.Count());
        for (const CValue::Entry& entry : row.Entries())
            parsed.AppendEntry(entry.Key(), entry.Value());
        table.Append(std::move(parsed));
    }
    ReadByKeys(state, table);
}

// The same reads by text keys handed in at run time.
void BM_TableReadByText_Ours(benchmark::State& state) {
    const CValue table = TreeTable();
    std::vector<std::string> names;
    for (const CKey& key :
         {kCode, kName, kSetcode, kNow, kOpen, kHigh, kLow, kClose, kVolume, kAmount})
        names.emplace_back(key.Text());
    for (auto _ : state) {
        double fSum = 0;
        for (const CValue& row : table.Elements()) {
            const RowView view{row.Get(names[0]).AsText(),    row.Get(names[1]).AsText(),
                               row.Get(names[2]).AsInteger(), row.Get(names[3]).AsReal(),
                               row.Get(names[4]).AsReal(),    row.Get(names[5]).AsReal(),
                               row.Get(names[6]).AsReal(),    row.Get(names[7]).AsReal(),
                               row.Get(names[8]).AsInteger(), row.Get(names[9]).AsReal()};
            Fold(fSum, view);
        }
        benchmark::DoNotOptimize(fSum);
    }
}

void ReadPlain(benchmark::State& state) {
    const std::vector<QuoteRow> table = PlainTable();
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.data());
        double fSum = 0;
        for (const QuoteRow& row : table) {
            const RowView view{row.code, row.name, row.setcode, row.now,    row.open,
                               row.high, row.low,  row.close,   row.volume, row.amount};
            Fold(fSum, view);
        }
        benchmark::DoNotOptimize(fSum);
    }
}

void BM_TableRead_Ref(benchmark::State& state) {
    ReadPlain(state);
}

void BM_TableReadByText_Ref(benchmark::State& state) {
    ReadPlain(state);
}

void BM_TableReadParsed_Ref(benchmark::State& state) {
    ReadPlain(state);
}

void BM_TableWalk_Ours(benchmark::State& state) {
    const CValue table = TreeTable();
    for (auto _ : state) {
        double fSum = 0;
        for (const CValue& row : table.Elements()) {
            for (const CValue::Entry& entry : row.Entries()) {
                const CValue& value = entry.Value();
                // Numbers of either kind as reals.
                Fold(fSum, static_cast<double>(entry.Key().size()),
                     value.Kind() == ValueKind::kText ? Measure(value.AsText()) : value.AsReal());
            }
        }
        benchmark::DoNotOptimize(fSum);
    }
}

// A plain struct's fields walked in order, each with its name.
template <class Visit>
void WalkRow(const QuoteRow& row, Visit&& visit) {
    visit("code", row.code);
    visit("name", row.name);
    visit("setcode", static_cast<double>(row.setcode));
    visit("now", row.now);
    visit("open", row.open);
    visit("high", row.high);
    visit("low", row.low);
    visit("close", row.close);
    visit("volume", static_cast<double>(row.volume));
    visit("amount", row.amount);
}

void BM_TableWalk_Ref(benchmark::State& state) {
    const std::vector<QuoteRow> table = PlainTable();
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.data());
        double fSum = 0;
        for (const QuoteRow& row : table) {
            WalkRow(row, [&](std::string_view name, const auto& value) {
                Fold(fSum, static_cast<double>(name.size()), Measure(value));
            });
        }
        benchmark::DoNotOptimize(fSum);
    }
}

void BM_TableCopy_Ours(benchmark::State& state) {
    const CValue table = TreeTable();
    for (auto _ : state) {
        CValue copy = table.DeepCopy();
        benchmark::DoNotOptimize(copy);
    }
}

void BM_TableCopy_Ref(benchmark::State& state) {
    const std::vector<QuoteRow> table = PlainTable();
    for (auto _ : state) {
        std::vector<QuoteRow> copy = table;
        benchmark::DoNotOptimize(copy);
    }
}

// Each pair registered together; run with repetitions (and
// --benchmark_enable_random_interleaving) on a shared machine.
BENCHMARK(BM_TableBuild_Ours);
BENCHMARK(BM_TableBuild_Ref);
BENCHMARK(BM_TableBuildByAppends_Ours);
BENCHMARK(BM_TableBuildByAppends_Ref);
BENCHMARK(BM_TableRead_Ours);
BENCHMARK(BM_TableRead_Ref);
BENCHMARK(BM_TableReadParsed_Ours);
BENCHMARK(BM_TableReadParsed_Ref);
BENCHMARK(BM_TableReadByText_Ours);
BENCHMARK(BM_TableReadByText_Ref);
BENCHMARK(BM_TableWalk_Ours);
BENCHMARK(BM_TableWalk_Ref);
BENCHMARK(BM_TableCopy_Ours);
BENCHMARK(BM_TableCopy_Ref);

}  // namespace
