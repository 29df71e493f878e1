// The keyboard genie's search: 10,000 keystrokes (the codes and the pinyin
// initials of securities typed key by key, half each) searched over a code
// table of 20,000 securities as the quote login stores it (Shenzhen, the
// main host's other markets, the extended host), each search the genie's
// own (the passes over the index it keeps of the table, and the code-value
// order of its rows), against a direct
// loop of std::string::compare prefix tests over a std::vector of the same
// codes and initials keeping at most 60 results.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "trade/login/QimTradeLoginHqAnswers.h"
#include "ui/lists/QimZXGAddView.h"

namespace {

using platform::CValue;

constexpr int kSecurities = 20000;
constexpr int kKeystrokes = 10000;
constexpr size_t kMaxResults = 60;

struct Security {
    int nMarket;
    bool bSf;
    std::string code, name, spell;
};

// The table: Shenzhen ("000000" to "005999", "300000" to "302999"), the
// main host's Shanghai ("600000" to "606999", "688000" to "689999") and the extended host's Hong
// Kong, option and US entries, in that order; names of two to four characters and their initials,
// drawn from a fixed seed.
std::vector<Security> Table() {
    static const char* const kChars[] = {"中", "国", "平", "安", "银", "行", "科", "技",
                                         "华", "东", "新", "能", "源", "股", "份", "电"};
    static const char kInitials[] = "ZGPAYHKJHDXNYGFD";
    std::mt19937 rng(77);
    std::vector<Security> list;
    list.reserve(kSecurities);
    auto named = [&](int nMarket, bool bSf, const std::string& code) {
        Security s{nMarket, bSf, code, {}, {}};
        const size_t nLength = 2 + rng() % 3;
        for (size_t i = 0; i < nLength; ++i) {
            const size_t n = rng() % 16;
            s.name += kChars[n];
            s.spell += kInitials[n];
        }
        list.push_back(std::move(s));
    };
    char sz[16];
    for (int i = 0; i < 9000; ++i) {
        std::snprintf(sz, sizeof(sz), "%s%04d", i < 6000 ? "00" : "30", i % 6000);
        named(0, false, sz);
    }
    for (int i = 0; i < 9000; ++i) {
        std::snprintf(sz, sizeof(sz), "%s%04d", i < 7000 ? "60" : "68", i < 7000 ? i : i + 1000);
        named(1, false, sz);
    }
    for (int i = 0; i < 2000; ++i) {
        if (i % 3 == 0)
            std::snprintf(sz, sizeof(sz), "%05d", i);  // Hong Kong
        else if (i % 3 == 1)
            std::snprintf(sz, sizeof(sz), "1000%04d", i);  // options, eight digits
        else
            std::snprintf(sz, sizeof(sz), "%c%c%c", 'A' + i % 26, 'A' + i / 26 % 26, 'A' + i % 7);
        named(i % 3 == 0 ? 31 : i % 3 == 1 ? 8 : 74, true, sz);
    }
    return list;
}

// The keystrokes: a security drawn at random, its code or its initials
// typed one key after another, each key a search for the text so far.
std::vector<std::string> Keystrokes(const std::vector<Security>& table) {
    std::mt19937 rng(2026);
    std::vector<std::string> keys;
    keys.reserve(kKeystrokes);
    bool bDigits = true;
    while (keys.size() < kKeystrokes) {
        const Security& s = table[rng() % table.size()];
        const std::string& typed = bDigits ? s.code : s.spell;
        if (bDigits && (typed.empty() || typed[0] < '0' || typed[0] > '9')) continue;
        for (size_t n = 1; n <= typed.size() && keys.size() < kKeystrokes; ++n)
            keys.push_back(typed.substr(0, n));
        bDigits = !bDigits;
    }
    return keys;
}

QimZXGAddView::CodeTable CodeTableOf(const std::vector<Security>& list) {
    QimZXGAddView::CodeTable t;
    t.sz = CValue::Array();
    t.sh = CValue::Array();
    t.sf = CValue::Array();
    for (const Security& s : list) {
        StockInfoKey key;
        key.bsfflag = s.bSf;
        key.setcode = s.nMarket;
        key.gpcode = s.code;
        key.gpname = s.name;
        key.gpspell = s.spell;
        (s.bSf ? t.sf : s.nMarket == 0 ? t.sz : t.sh).Append(qimlogin::StockInfoKeyValue(key));
    }
    t.nSz = static_cast<int32_t>(t.sz.Count());
    t.nSh = static_cast<int32_t>(t.sh.Count());
    t.nSf = static_cast<int32_t>(t.sf.Count());
    return t;
}

void BM_GenieSearch_Ours(benchmark::State& state) {
    const std::vector<Security> list = Table();
    const std::vector<std::string> keys = Keystrokes(list);
    const QimZXGAddView::CodeTable table = CodeTableOf(list);
    // As the genie keeps it: made for the table once, checked at each key.
    QimZXGAddView::CodeIndex index;
    size_t nRows = 0;
    for (auto _ : state) {
        for (const std::string& key : keys) {
            if (!index.Fits(table)) index = QimZXGAddView::CodeIndex(table);
            std::vector<CValue> rows;
            QimZXGAddView::getSearchResult(index, key, &rows);
            QimZXGAddView::SortByCode(&rows);
            nRows += rows.size();
            benchmark::DoNotOptimize(rows);
        }
    }
    state.counters["rows/search"] =
        static_cast<double>(nRows) / static_cast<double>(state.iterations() * keys.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_GenieSearch_Ours)->Unit(benchmark::kMillisecond);

// The genie's search straight over the table's entries, without the index.
void BM_GenieSearchEntries_Ours(benchmark::State& state) {
    const std::vector<Security> list = Table();
    const std::vector<std::string> keys = Keystrokes(list);
    const QimZXGAddView::CodeTable table = CodeTableOf(list);
    for (auto _ : state) {
        for (const std::string& key : keys) {
            std::vector<CValue> rows;
            QimZXGAddView::getSearchResult(table, key, &rows);
            QimZXGAddView::SortByCode(&rows);
            benchmark::DoNotOptimize(rows);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_GenieSearchEntries_Ours)->Unit(benchmark::kMillisecond);

// Making the index of the table, once per code table.
void BM_GenieIndexMaking_Ours(benchmark::State& state) {
    const QimZXGAddView::CodeTable table = CodeTableOf(Table());
    for (auto _ : state) {
        QimZXGAddView::CodeIndex index(table);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_GenieIndexMaking_Ours)->Unit(benchmark::kMicrosecond);

// The reference: one vector of codes and initials in the table's order; a
// key of digits tested against the codes, a key of letters against the
// initials, the first 60 that begin with it kept.
void BM_GenieSearch_Ref(benchmark::State& state) {
    struct Entry {
        std::string code, spell;
    };
    const std::vector<Security> list = Table();
    const std::vector<std::string> keys = Keystrokes(list);
    std::vector<Entry> entries;
    entries.reserve(list.size());
    for (const Security& s : list)
        entries.push_back({s.code, s.spell});
    size_t nRows = 0;
    for (auto _ : state) {
        for (const std::string& key : keys) {
            const bool bDigits = key[0] >= '0' && key[0] <= '9';
            std::vector<const Entry*> rows;
            for (const Entry& e : entries) {
                const std::string& text = bDigits ? e.code : e.spell;
                if (text.compare(0, key.size(), key) != 0) continue;
                rows.push_back(&e);
                if (rows.size() >= kMaxResults) break;
            }
            nRows += rows.size();
            benchmark::DoNotOptimize(rows);
        }
    }
    state.counters["rows/search"] =
        static_cast<double>(nRows) / static_cast<double>(state.iterations() * keys.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_GenieSearch_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
