// The resource manager's buffer pools and the fixed-size block allocators
// against glibc malloc/free. Each iteration takes a batch of blocks and gives
// them back, so blocks are reused as in an engine that queues messages; the
// threads share one manager (or one allocator), as the engine's I/O threads do.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "base/rsm/SysRSManager.h"
#include "base/str/FixedAlloc.h"

namespace {

constexpr int kBatch = 64;
// Message sizes across the four buffer classes.
constexpr DWORD kMixedSizes[] = {64, 200, 700, 1500, 3000, 9000, 30000, 60000, 100, 12000};
// Sizes beyond the classes, which come from the heap.
constexpr DWORD kLargeSizes[] = {70000, 90000, 120000, 80000};
constexpr int kFixedSize = 128;

CSysRSManager& Manager() {
    static CSysRSManager* s_pRsm = [] {
        auto* p = new CSysRSManager("");
        p->SetBufferSize(65536);
        p->SetPoolParams(0, 10000);
        p->SetHeapQuota(375);
        p->SetSpreadHeapQuota(1500);
        p->RebuildPools();
        return p;
    }();
    return *s_pRsm;
}

THeapList& FixedList() {
    static THeapList* s_pList = Manager().CreateHeapList("bench-fixed", 0, 1, 512, kFixedSize, 0);
    return *s_pList;
}

TClibFixedAlloc& FixedAlloc() {
    static TClibFixedAlloc* s_pAlloc = new TClibFixedAlloc(kFixedSize, 512);
    return *s_pAlloc;
}

// Touches the first bytes, as a caller filling a header would.
void Touch(void* p) {
    std::memset(p, 0, 16);
}

template <size_t N>
void PoolBatches(benchmark::State& state, const DWORD (&anSizes)[N]) {
    CSysRSManager& rsm = Manager();
    int anClass[kBatch];
    void* apBuffer[kBatch];
    DWORD anSize[kBatch];
    size_t nNext = static_cast<size_t>(state.thread_index());
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            apBuffer[i] = rsm.AllocBuffer(anSizes[nNext++ % N], &anClass[i], &anSize[i]);
            Touch(apBuffer[i]);
        }
        for (int i = 0; i < kBatch; ++i)
            rsm.FreeBuffer(&anClass[i], &apBuffer[i], &anSize[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

template <size_t N>
void MallocBatches(benchmark::State& state, const DWORD (&anSizes)[N]) {
    void* apBuffer[kBatch];
    size_t nNext = static_cast<size_t>(state.thread_index());
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            apBuffer[i] = std::malloc(anSizes[nNext++ % N]);
            Touch(apBuffer[i]);
        }
        for (int i = 0; i < kBatch; ++i)
            std::free(apBuffer[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_PoolMixed_Ours(benchmark::State& state) {
    PoolBatches(state, kMixedSizes);
}
void BM_PoolMixed_Ref(benchmark::State& state) {
    MallocBatches(state, kMixedSizes);
}
void BM_PoolHeapFallback_Ours(benchmark::State& state) {
    PoolBatches(state, kLargeSizes);
}
void BM_PoolHeapFallback_Ref(benchmark::State& state) {
    MallocBatches(state, kLargeSizes);
}

// Batches of blocks of one size from fnAlloc, given back through fnFree.
template <typename AllocFn, typename FreeFn>
void FixedBatches(benchmark::State& state, AllocFn fnAlloc, FreeFn fnFree) {
    void* apBlock[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            apBlock[i] = fnAlloc();
            Touch(apBlock[i]);
        }
        for (int i = 0; i < kBatch; ++i)
            fnFree(apBlock[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void FixedMalloc(benchmark::State& state) {
    FixedBatches(
        state, [] { return std::malloc(kFixedSize); }, [](void* p) { std::free(p); });
}

void BM_HeapListFixed_Ours(benchmark::State& state) {
    THeapList& list = FixedList();
    FixedBatches(
        state, [&] { return list.Alloc(); }, [&](void* p) { list.Free(p); });
}
void BM_HeapListFixed_Ref(benchmark::State& state) {
    FixedMalloc(state);
}

void BM_FixedAlloc_Ours(benchmark::State& state) {
    TClibFixedAlloc& alloc = FixedAlloc();
    FixedBatches(
        state, [&] { return alloc.Alloc(); }, [&](void* p) { alloc.Free(p); });
}
void BM_FixedAlloc_Ref(benchmark::State& state) {
    FixedMalloc(state);
}

#define THREAD_COUNTS Threads(1)->Threads(4)->Threads(16)->UseRealTime()

BENCHMARK(BM_PoolMixed_Ours)->THREAD_COUNTS;
BENCHMARK(BM_PoolMixed_Ref)->THREAD_COUNTS;
BENCHMARK(BM_PoolHeapFallback_Ours)->THREAD_COUNTS;
BENCHMARK(BM_PoolHeapFallback_Ref)->THREAD_COUNTS;
BENCHMARK(BM_HeapListFixed_Ours)->THREAD_COUNTS;
BENCHMARK(BM_HeapListFixed_Ref)->THREAD_COUNTS;
BENCHMARK(BM_FixedAlloc_Ours)->THREAD_COUNTS;
BENCHMARK(BM_FixedAlloc_Ref)->THREAD_COUNTS;

}  // namespace
