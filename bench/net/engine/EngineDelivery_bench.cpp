// Delivery of finished jobs: one million jobs made, executed and released by
// 1 or 4 producer threads, arriving in the engine's default queue
// (CTAJob_Null) or in a named queue (CTAJob_RAW, see Ours) where one
// consumer takes and releases them; against the same producers allocating
// an item each and putting it into a blocking concurrent queue (moodycamel's
// BlockingConcurrentQueue), the consumer taking and freeing it. Real time:
// the consumer waits.
#include <benchmark/benchmark.h>
#include <concurrentqueue/blockingconcurrentqueue.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "bench/support/ScratchHome.h"
#include "net/engine/TAEngine.h"

using qim::verav::IJob;
using qim::verav::IJobQueue;

namespace {

constexpr int kJobs = 1000000;

struct Delivery {
    Delivery() {
        pFacade = CTAEngine::CreateInstance(nullptr, 0, BenchScratchHome(), "");
        static_cast<qim::verav::Engine*>(pFacade)->GetEngine()->AddCluster(1, false);
        char szError[128];
        if (!pFacade->StartupEx(szError, sizeof(szError))) return;
        pClient = pFacade->CreateClient("CT_INET", 1);
        pNamed = pFacade->CreateJobQueue("Bench", nullptr, nullptr, 0, 0);
    }
    qim::verav::IEngine* pFacade = nullptr;
    qim::verav::IClient* pClient = nullptr;
    IJobQueue* pNamed = nullptr;
};

Delivery& Get() {
    static Delivery s_delivery;
    return s_delivery;
}

void RunProducers(int nProducers, const std::function<void()>& produceOne) {
    std::vector<std::thread> producers;
    for (int p = 0; p < nProducers; ++p) {
        producers.emplace_back([&, p] {
            int nMine = kJobs / nProducers + (p < kJobs % nProducers ? 1 : 0);
            for (int i = 0; i < nMine; ++i)
                produceOne();
        });
    }
    for (std::thread& t : producers)
        t.join();
}

void Ours(benchmark::State& state, bool bNamed) {
    Delivery& d = Get();
    if (d.pClient == nullptr || d.pNamed == nullptr) state.SkipWithError("no engine");
    const int nProducers = static_cast<int>(state.range(0));
    IJobQueue* pTarget = bNamed ? d.pNamed : d.pFacade->QueryJobQueue(nullptr);
    IJobQueue* pCreateWith = bNamed ? d.pNamed : nullptr;
    // A null job always completes into the default queue, unfiltered, so it
    // never reaches a named one; a raw job without a connection completes
    // at once with its error and goes through the default queue's filter
    // to the queue it was made with.
    const char* pszClass = bNamed ? "CTAJob_RAW" : "CTAJob_Null";
    for (auto _ : state) {
        std::atomic<int> nTaken{0};
        std::atomic<bool> bGaveUp{false};
        std::thread consumer([&] {
            for (int i = 0; i < kJobs; ++i) {
                int nError = 0;
                IJob* pJob = pTarget->GetQueuedCompletionJob(10000, &nError);
                if (pJob == nullptr) {
                    bGaveUp = true;
                    return;
                }
                pJob->Release();
                ++nTaken;
            }
        });
        RunProducers(nProducers, [&] {
            IJob* pJob;
            // The pools have a memory cap: a producer far ahead of the
            // consumer waits for jobs to be freed.
            while ((pJob = d.pFacade->CreateJob(d.pClient, pszClass, 0, 0, nullptr, pCreateWith)) ==
                   nullptr) {
                // Nobody frees them once the consumer has given up.
                if (bGaveUp) return;
                std::this_thread::yield();
            }
            pJob->Execute();
            pJob->Release();
        });
        consumer.join();
        if (nTaken.load() != kJobs) {
            state.SkipWithError("jobs lost");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kJobs);
}

struct Item {
    void* pPayload[16];  // about the size a small job carries around
};

void Ref(benchmark::State& state) {
    const int nProducers = static_cast<int>(state.range(0));
    moodycamel::BlockingConcurrentQueue<Item*> queue;
    for (auto _ : state) {
        std::atomic<int> nTaken{0};
        std::thread consumer([&] {
            for (int i = 0; i < kJobs; ++i) {
                Item* pItem = nullptr;
                if (!queue.wait_dequeue_timed(pItem, std::chrono::seconds(10))) return;
                delete pItem;
                ++nTaken;
            }
        });
        RunProducers(nProducers, [&] { queue.enqueue(new Item()); });
        consumer.join();
        if (nTaken.load() != kJobs) {
            state.SkipWithError("items lost");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kJobs);
}

void BM_DeliverDefault_Ours(benchmark::State& state) {
    Ours(state, false);
}
void BM_DeliverDefault_Ref(benchmark::State& state) {
    Ref(state);
}
void BM_DeliverNamed_Ours(benchmark::State& state) {
    Ours(state, true);
}
void BM_DeliverNamed_Ref(benchmark::State& state) {
    Ref(state);
}

}  // namespace

BENCHMARK(BM_DeliverDefault_Ours)->Arg(1)->Arg(4)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_DeliverDefault_Ref)->Arg(1)->Arg(4)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_DeliverNamed_Ours)->Arg(1)->Arg(4)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_DeliverNamed_Ref)->Arg(1)->Arg(4)->Iterations(1)->Repetitions(3)->UseRealTime();
