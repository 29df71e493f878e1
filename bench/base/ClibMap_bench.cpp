// TClibMap against std::unordered_map: inserting and looking up number and
// text keys. The map never grows, so it is measured with the bucket counts
// the system uses (17 by default, 1024 for the engine's large maps) and
// with the chunk size of one node the system gives its maps.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "base/coll/ClibMap.h"

namespace {

// Both number and text maps get this chunk size, so the insert cases measure a map that takes its
// nodes one at a time, not in larger blocks.
constexpr int kChunkSize = 1;

// Multiplying by an odd constant modulo 2^32 maps different indexes to different keys, so n calls
// to SetAt leave n entries. The products wrap around: i = 0, 1, 2 give 0, 2654435761 and
// 1013904226, which scatters the keys over the number range without a random generator.
std::vector<DWORD> NumberKeys(int n) {
    std::vector<DWORD> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back(static_cast<DWORD>(i) * 2654435761u);
    return keys;
}

// Security codes, as the quote services key their maps.
std::vector<std::string> TextKeys(int n) {
    // The keys are six digits long and distinct for the counts used here: 600000, 600007, 600014
    // and so on up to 628665 for i = 4095.
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back(std::to_string(600000 + i * 7));
    return keys;
}

// Two overloads, chosen by the key vector's type. Both store the index as the value, so a full
// lookup pass over n keys adds up to n(n-1)/2, for example 120 for 16 keys.
template <class K>
void Fill(TClibMap<K, DWORD>& map, const std::vector<DWORD>& keys) {
    for (size_t i = 0; i < keys.size(); ++i)
        map.SetAt(keys[i], static_cast<DWORD>(i));
}
template <class K>
void Fill(TClibMap<K, DWORD>& map, const std::vector<std::string>& keys) {
    for (size_t i = 0; i < keys.size(); ++i)
        map.SetAt(keys[i].c_str(), static_cast<DWORD>(i));
}

// Args: bucket count (ours only; the reference sizes itself), key count.
void BM_MapInsert_Ours(benchmark::State& state) {
    // The keys are made before the loop, so their cost stays out of the figure. Construction,
    // table set-up, filling and destruction of the map are all timed.
    auto keys = NumberKeys(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        TClibMap<DWORD, DWORD> map(kChunkSize, 0);
        // The bucket count has to be set before Fill puts entries in. With 4096 keys, 17 buckets
        // hold about 241 entries each on average and 1024 buckets hold 4.
        map.InitHashTable(static_cast<UINT>(state.range(0)), true);
        Fill(map, keys);
        benchmark::DoNotOptimize(map.GetCount());
    }
}
void BM_MapInsert_Ref(benchmark::State& state) {
    auto keys = NumberKeys(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        // No reserve() call here: the reference starts empty in each pass, and its rehashing while
        // it grows is part of the time.
        std::unordered_map<DWORD, DWORD> map;
        for (size_t i = 0; i < keys.size(); ++i)
            map[keys[i]] = static_cast<DWORD>(i);
        benchmark::DoNotOptimize(map.size());
    }
}

void BM_MapLookup_Ours(benchmark::State& state) {
    auto keys = NumberKeys(static_cast<int>(state.range(1)));
    TClibMap<DWORD, DWORD> map(kChunkSize, 0);
    map.InitHashTable(static_cast<UINT>(state.range(0)), true);
    Fill(map, keys);
    for (auto _ : state) {
        // Adding up the values and handing the sum to DoNotOptimize keeps the compiler from
        // dropping the lookups.
        DWORD sum = 0;
        for (DWORD key : keys) {
            DWORD value = 0;
            map.Lookup(key, value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
}
void BM_MapLookup_Ref(benchmark::State& state) {
    auto keys = NumberKeys(static_cast<int>(state.range(1)));
    std::unordered_map<DWORD, DWORD> map;
    for (size_t i = 0; i < keys.size(); ++i)
        map[keys[i]] = static_cast<DWORD>(i);
    for (auto _ : state) {
        DWORD sum = 0;
        // The iterator is used without a check against end(), which holds only because the map was
        // filled from this same key vector. Looking up other keys would need the check.
        for (DWORD key : keys)
            sum += map.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
}

void BM_StrMapInsert_Ours(benchmark::State& state) {
    auto keys = TextKeys(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        TClibMap<TClibStr, DWORD> map(kChunkSize, 0);
        map.InitHashTable(static_cast<UINT>(state.range(0)), true);
        Fill(map, keys);
        benchmark::DoNotOptimize(map.GetCount());
    }
}
void BM_StrMapInsert_Ref(benchmark::State& state) {
    auto keys = TextKeys(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        std::unordered_map<std::string, DWORD> map;
        for (size_t i = 0; i < keys.size(); ++i)
            map[keys[i]] = static_cast<DWORD>(i);
        benchmark::DoNotOptimize(map.size());
    }
}

void BM_StrMapLookup_Ours(benchmark::State& state) {
    auto keys = TextKeys(static_cast<int>(state.range(1)));
    TClibMap<TClibStr, DWORD> map(kChunkSize, 0);
    map.InitHashTable(static_cast<UINT>(state.range(0)), true);
    Fill(map, keys);
    for (auto _ : state) {
        DWORD sum = 0;
        for (const auto& key : keys) {
            DWORD value = 0;
            map.Lookup(key.c_str(), value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
}
void BM_StrMapLookup_Ref(benchmark::State& state) {
    auto keys = TextKeys(static_cast<int>(state.range(1)));
    std::unordered_map<std::string, DWORD> map;
    for (size_t i = 0; i < keys.size(); ++i)
        map[keys[i]] = static_cast<DWORD>(i);
    for (auto _ : state) {
        DWORD sum = 0;
        // The stored key type is std::string as well, so find() takes the key by reference and
        // builds no temporary.
        for (const auto& key : keys)
            sum += map.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
}

// Yields six pairs, from {17, 16} to {1024, 4096}. The reference cases take the same pairs
// although they ignore the first number, so each of our results has a reference result with
// matching arguments.
void MapArgs(benchmark::internal::Benchmark* b) {
    for (int nBuckets : {17, 1024}) {
        for (int nKeys : {16, 256, 4096})
            b->Args({nBuckets, nKeys});
    }
}

BENCHMARK(BM_MapInsert_Ours)->Apply(MapArgs);
BENCHMARK(BM_MapInsert_Ref)->Apply(MapArgs);
BENCHMARK(BM_MapLookup_Ours)->Apply(MapArgs);
BENCHMARK(BM_MapLookup_Ref)->Apply(MapArgs);
BENCHMARK(BM_StrMapInsert_Ours)->Apply(MapArgs);
BENCHMARK(BM_StrMapInsert_Ref)->Apply(MapArgs);
BENCHMARK(BM_StrMapLookup_Ours)->Apply(MapArgs);
BENCHMARK(BM_StrMapLookup_Ref)->Apply(MapArgs);

}  // namespace
