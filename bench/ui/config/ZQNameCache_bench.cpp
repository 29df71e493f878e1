// The security-name cache: 10,000 GetZQName over 5,000 entries against
// std::find_if over a vector of three-text tuples; flush of the 5,000
// entries against libxml2's xmlTextWriter writing the same property list,
// then the same write, fsync and rename in a direct loop.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "bench/support/DurableWrite.h"
#include "bench/support/PlistAnchor.h"
#include "bench/support/ScratchHome.h"
#include "ui/config/ZQNameCache.h"

namespace {

constexpr int kEntries = 5000;
constexpr int kLookups = 10000;

// Zero padding gives every index up to 4999 its own six-character code: 42 becomes "000042".
std::string Code(int i) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "%06d", i);
    return sz;
}

struct Filled {
    Filled() {
        const std::string root = BenchScratchHome();
        setenv("HOME", (root + "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
        // Each entry goes into both stores, so the two sides search and write the same data. Entry
        // 7 is code "000007" with set code 1, kept as the number 1 in the cache call and as the
        // text "1" in the tuple.
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = "\xE8\xAF\x81\xE5\x88\xB8" + std::to_string(i);
            cache.UpdateZQInfo(Code(i), i % 2, name);
            tuples.emplace_back(Code(i), std::to_string(i % 2), name);
        }
        // Keys spread over the whole list.
        for (int k = 0; k < kLookups; ++k) {
            // 7919 shares no factor with 5000, so every 5,000 successive values of k reach each
            // entry exactly once: 0, 2919, 838 and so on. The 10,000 keys therefore ask for each
            // entry twice, and a linear search passes half of the list on average.
            const int i = static_cast<int>((static_cast<long>(k) * 7919) % kEntries);
            keys.push_back({Code(i), i % 2, std::to_string(i % 2)});
        }
    }
    ZQNameCache cache;
    std::vector<std::tuple<std::string, std::string, std::string>> tuples;
    // Holds the set code in both forms, made in advance so that neither side pays for a conversion
    // while it is timed.
    struct Key {
        std::string code;
        int nSetcode;
        std::string market;  // the anchor compares texts
    };
    std::vector<Key> keys;
};

Filled& Data() {
    static Filled s_data;
    return s_data;
}

void BM_NameLookup_Ours(benchmark::State& state) {
    Filled& data = Data();
    for (auto _ : state) {
        size_t nFound = 0;
        for (const Filled::Key& key : data.keys)
            nFound +=
                data.cache.GetZQName(key.code, static_cast<uint64_t>(key.nSetcode)).has_value();
        // Every key was stored, so anything below the full count means that the lookup is wrong
        // and its time worthless.
        if (nFound != data.keys.size()) state.SkipWithError("missed");
        benchmark::DoNotOptimize(nFound);
    }
}
BENCHMARK(BM_NameLookup_Ours)->Unit(benchmark::kMillisecond);

void BM_NameLookup_Ref(benchmark::State& state) {
    Filled& data = Data();
    for (auto _ : state) {
        size_t nFound = 0;
        for (const Filled::Key& key : data.keys) {
            auto it = std::find_if(data.tuples.begin(), data.tuples.end(), [&](const auto& entry) {
                // The code is compared first; the market text matters only for an entry whose code
                // already matches.
                return std::get<0>(entry) == key.code && std::get<1>(entry) == key.market;
            });
            if (it != data.tuples.end()) {
                // The copy stands for handing the name to a caller, and DoNotOptimize stops the
                // compiler from dropping it.
                std::string name = std::get<2>(*it);
                benchmark::DoNotOptimize(name);
                ++nFound;
            }
        }
        if (nFound != data.keys.size()) state.SkipWithError("missed");
        benchmark::DoNotOptimize(nFound);
    }
}
BENCHMARK(BM_NameLookup_Ref)->Unit(benchmark::kMillisecond);

void BM_NameFlush_Ours(benchmark::State& state) {
    Filled& data = Data();
    for (auto _ : state) {
        if (!data.cache.flush()) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_NameFlush_Ours)->Unit(benchmark::kMillisecond);

// The same property list through xmlTextWriter, then a durable replace.
void BM_NameFlush_Ref(benchmark::State& state) {
    Filled& data = Data();
    const std::string path = std::string(BenchScratchHome()) + "ref-names.plist";
    for (auto _ : state) {
        // The callback writes only the inner arrays, one for each entry, inside the outer array
        // named in the call. The returned buffer has to be freed here.
        xmlBufferPtr pBuffer = WritePlistAnchor("array", true, [&](xmlTextWriterPtr pWriter) {
            for (const auto& [code, market, name] : data.tuples) {
                xmlTextWriterStartElement(pWriter, BAD_CAST "array");
                // Goes over pointers so that the three strings are not copied. The order of code,
                // market, name is the order in the file.
                for (const std::string* pText : {&code, &market, &name})
                    xmlTextWriterWriteElement(pWriter, BAD_CAST "string", BAD_CAST pText->c_str());
                xmlTextWriterEndElement(pWriter);
            }
        });
        const bool bOk = DurableWrite(path, xmlBufferContent(pBuffer),
                                      static_cast<size_t>(xmlBufferLength(pBuffer)));
        // Only after DurableWrite, which reads straight from the buffer's memory.
        xmlBufferFree(pBuffer);
        if (!bOk) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_NameFlush_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
