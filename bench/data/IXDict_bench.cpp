// The dictionary of a trading centre: importing an 8000-field, 2000-structure
// dictionary in its raw and current binary forms, and the field look-ups of
// every trading call. The reference is the same work on the standard
// library's vector and hash map.
//
// The import figure depends on the C library's heap: when the freed tables
// of one iteration leave a large top chunk, glibc hands it back to the
// kernel and the next iteration faults its pages in again, which costs more
// than the import itself. Running with
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=8388608:glibc.malloc.trim_threshold=134217728
// holds the heap still and shows the import's own time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "data/ix/IXDict.h"

namespace {

constexpr int kCommonFields = 6000;
constexpr int kOwnedFields = 2000;
constexpr int kStructs = 2000;
constexpr WORD kFirstStruct = 100;
constexpr int kLookups = 1000000;

IXFieldInfo Field(WORD wOwner, WORD wFieldID) {
    IXFieldInfo info{};
    info.m_wFieldID = wFieldID;
    info.m_cDataType = QIM_DT_STRING;
    info.m_cDisplay = QIM_DISP_RIGHT;
    info.m_wWidth = 12;
    std::snprintf(info.m_szCaption, sizeof(info.m_szCaption), "field %u", wFieldID);
    info.m_wStructID = wOwner;
    return info;
}

// 6000 common fields, 2000 fields owned by structures, 2000 structures of
// 8 to 24 fields each (request/answer pairs from ID 100 on).
struct Source {
    CIXDict dict{0x0403, 1};
    std::vector<BYTE> raw;
    std::vector<BYTE> current;
    std::vector<std::pair<WORD, WORD>> keys;  // (owner, field ID) looked up

    Source() {
        std::mt19937 rng(42);
        std::vector<IXFieldInfo> fields;
        for (int i = 1; i <= kCommonFields; ++i)
            fields.push_back(Field(0, static_cast<WORD>(i)));
        for (int i = 0; i < kOwnedFields; ++i) {
            fields.push_back(Field(static_cast<WORD>(kFirstStruct + i),
                                   static_cast<WORD>(1 + rng() % kCommonFields)));
        }
        dict.RegisterFieldInfos(fields.data(), static_cast<int>(fields.size()), false);
        for (int s = 0; s < kStructs; ++s) {
            WORD wStructID = static_cast<WORD>(kFirstStruct + s);
            std::vector<IXFieldRef> refs;
            int n = 8 + static_cast<int>(rng() % 17);
            for (int k = 0; k < n; ++k)
                refs.push_back({0, static_cast<WORD>(1 + rng() % kCommonFields), 0});
            refs.push_back({wStructID, fields[kCommonFields + s].m_wFieldID, 0});
            dict.RegisterStructAndFields(wStructID, refs.data(), static_cast<int>(refs.size()),
                                         false, false);
            for (const IXFieldRef& r : refs)
                keys.emplace_back(r.m_wStructID, r.m_wFieldID);
        }
        std::shuffle(keys.begin(), keys.end(), rng);
        keys.resize(kLookups > static_cast<int>(keys.size()) ? keys.size() : kLookups);
        raw = Export(0);
        current = Export(4);
    }

    std::vector<BYTE> Export(WORD wOption) const {
        std::vector<BYTE> image(1 << 21);
        DWORD dwUsed = 0;
        dict.ExportToBuf(image.data(), static_cast<DWORD>(image.size()), wOption, &dwUsed);
        image.resize(dwUsed);
        return image;
    }
};

const Source& TheSource() {
    static Source source;
    return source;
}

DWORD Key(WORD wOwner, WORD wFieldID) {
    return static_cast<DWORD>(wOwner) << 16 | wFieldID;
}

// Args: 0 raw form, 1 current form.
void BM_DictImport_Ours(benchmark::State& state) {
    const Source& source = TheSource();
    const std::vector<BYTE>& image = state.range(0) ? source.current : source.raw;
    for (auto _ : state) {
        CIXDict dict(0, 0);
        bool bOk =
            dict.ImportFromBuf(image.data(), static_cast<DWORD>(image.size()), state.range(0) == 0);
        if (!bOk) state.SkipWithError("import refused");
        benchmark::DoNotOptimize(dict.GetFieldCount());
    }
    state.counters["bytes"] = static_cast<double>(image.size());
}

// The same reading into standard containers: records into a vector indexed
// by a hash map (a repeated key refused), structures into vectors whose
// references are checked against the index.
void BM_DictImport_Ref(benchmark::State& state) {
    const Source& source = TheSource();
    const std::vector<BYTE>& image = state.range(0) ? source.current : source.raw;
    for (auto _ : state) {
        const BYTE* p = image.data();
        size_t pos = state.range(0) ? 2 : 0;
        auto Word = [&]() {
            WORD w = static_cast<WORD>(p[pos] | p[pos + 1] << 8);
            pos += 2;
            return w;
        };
        std::vector<IXFieldInfo> fields(Word());
        std::unordered_map<DWORD, int> index;
        index.reserve(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            std::memcpy(&fields[i], p + pos, sizeof(IXFieldInfo));
            pos += sizeof(IXFieldInfo);
            index.emplace(Key(fields[i].m_wStructID, fields[i].m_wFieldID), static_cast<int>(i));
        }
        std::vector<std::vector<IXFieldRef>> structs(Word());
        bool bOk = true;
        for (auto& refs : structs) {
            refs.resize(Word());
            WORD wStructID = Word();
            for (IXFieldRef& r : refs) {
                if (state.range(0)) {
                    std::memcpy(&r, p + pos, sizeof(r));
                    pos += sizeof(r);
                } else {
                    r = {0, Word(), 0};
                }
                bool bOwner = r.m_wStructID == 0 || r.m_wStructID == wStructID;
                bOk = bOk && bOwner && index.count(Key(r.m_wStructID, r.m_wFieldID)) != 0;
            }
        }
        if (!bOk) state.SkipWithError("reference missing");
        benchmark::DoNotOptimize(structs.data());
    }
}
BENCHMARK(BM_DictImport_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictImport_Ref)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One million look-ups of the (owner, field ID) pairs the structures name.
void BM_FieldLookup_Ours(benchmark::State& state) {
    const Source& source = TheSource();
    for (auto _ : state) {
        size_t nFound = 0;
        for (int i = 0; i < kLookups; ++i) {
            const auto& k = source.keys[static_cast<size_t>(i) % source.keys.size()];
            nFound += source.dict.GetFieldInfo(k.first, k.second) != nullptr;
        }
        benchmark::DoNotOptimize(nFound);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_FieldLookup_Ref(benchmark::State& state) {
    const Source& source = TheSource();
    std::unordered_map<DWORD, const IXFieldInfo*> map;
    for (int i = 0; i < source.dict.GetFieldCount(); ++i) {
        const IXFieldInfo& info = source.dict.GetFieldInfos()[i];
        map.emplace(Key(info.m_wStructID, info.m_wFieldID), &info);
    }
    for (auto _ : state) {
        size_t nFound = 0;
        for (int i = 0; i < kLookups; ++i) {
            const auto& k = source.keys[static_cast<size_t>(i) % source.keys.size()];
            nFound += map.find(Key(k.first, k.second)) != map.end();
        }
        benchmark::DoNotOptimize(nFound);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_FieldLookup_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldLookup_Ref)->Unit(benchmark::kMillisecond);

// For scale: a scan of the table per look-up, 10,000 look-ups.
void BM_FieldLookupTableScan_Ours(benchmark::State& state) {
    const Source& source = TheSource();
    const IXFieldInfo* pFields = source.dict.GetFieldInfos();
    int nFields = source.dict.GetFieldCount();
    constexpr int kScans = 10000;
    for (auto _ : state) {
        size_t nFound = 0;
        for (int i = 0; i < kScans; ++i) {
            const auto& k = source.keys[static_cast<size_t>(i) % source.keys.size()];
            for (int f = 0; f < nFields; ++f) {
                if (pFields[f].m_wStructID == k.first && pFields[f].m_wFieldID == k.second) {
                    ++nFound;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(nFound);
    }
    state.SetItemsProcessed(state.iterations() * kScans);
}
BENCHMARK(BM_FieldLookupTableScan_Ours)->Unit(benchmark::kMillisecond);

// One million structure look-ups as a data set opens them.
void BM_StructOpen_Ours(benchmark::State& state) {
    const Source& source = TheSource();
    IXFieldRef aRefs[kIXMaxStructFields];
    WORD awPositions[kIXMaxStructFields];
    for (auto _ : state) {
        size_t nFields = 0;
        for (int i = 0; i < kLookups; ++i) {
            WORD wCount = 0;
            source.dict.GetStructInfoWithMap(static_cast<WORD>(kFirstStruct + i % kStructs),
                                             kIXMaxStructFields, aRefs, awPositions, &wCount,
                                             false);
            nFields += wCount;
        }
        benchmark::DoNotOptimize(nFields);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_StructOpen_Ours)->Unit(benchmark::kMillisecond);

}  // namespace
