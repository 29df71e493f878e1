// Many calls in flight on one logged-in client: their answers are decoded
// and merged side by side on the I/O threads while other threads submit,
// page through a paged query and read the session. Every call keeps its own
// rows.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "bench/net/trading/TcBenchSession.h"

namespace {

constexpr int kThreads = 2;
constexpr int kCallsPerThread = 16;
constexpr WORD kPagedFunction = 1122;

TEST(TcCallsInFlight, AnswersOfManyCallsStayWithTheirJobs) {
    tcbench::CallServer calls;
    ASSERT_TRUE(calls.Start());
    CTcClient* pClient = calls.LoginStackClient("work");
    ASSERT_NE(pClient, nullptr);

    std::atomic<int> nFailed{0};
    std::atomic<bool> bDone{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::pair<CTcJob*, bool>> jobs;
            for (int i = 0; i < kCallsPerThread; ++i) {
                // Now and then a paged query, whose next pages are asked for
                // from the answers.
                const bool bPaged = i % 8 == t;
                jobs.emplace_back(
                    new CTcJob(pClient, 0, 0, bPaged ? kPagedFunction : tcbench::kFunction,
                               SKEPJOB_SYNC, bPaged ? nullptr : &calls.params, 0, 0),
                    bPaged);
            }
            for (auto [pJob, bPaged] : jobs) {
                bool bOk = pJob->WaitDelivered(20000) && pJob->GetErrType() == 0 &&
                           (bPaged ? pJob->Result().GetRowCount() > 0
                                   : pJob->Result().GetRowCount() == tcbench::kRows);
                if (!bOk) {
                    ++nFailed;
                    ADD_FAILURE() << pJob->GetFuncID() << " type " << pJob->GetErrType() << " code "
                                  << pJob->GetErrCode() << " rows " << pJob->Result().GetRowCount();
                }
                pJob->Release(nullptr, 0);
            }
        });
    }
    // The session read meanwhile, as a user interface would.
    std::thread reader([&] {
        while (!bDone) {
            if (pClient->GetState() != kTcStateLoggedIn) ++nFailed;
            if (pClient->GetUID().empty()) ++nFailed;
            std::this_thread::yield();
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    bDone = true;
    reader.join();
    EXPECT_EQ(nFailed.load(), 0);
}

}  // namespace
