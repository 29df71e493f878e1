// Many calls in flight on one logged-in client: their answers are decoded
// and merged side by side on the I/O threads while other threads submit,
// page through a paged query and read the session. Every call keeps its own
// rows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// Connections end while other threads submit calls: submitting, closing
// and the connection's end take the client's and the peer's locks in one
// order, so nothing hangs, and every call is delivered once, answered or
// failed.
TEST(TcCallsInFlight, ConnectionEndsWhileCallsAreSubmitted) {
    tcbench::CallServer calls;
    ASSERT_TRUE(calls.Start());
    CTcClient* pClient = calls.LoginStackClient("ends");
    ASSERT_NE(pClient, nullptr);
    // Logins of the test only: no reconnect of the stack's own in between.
    pClient->GetCliModel()->Options().cManagedReconnect = 1;

    std::atomic<int> nUndelivered{0};
    std::atomic<bool> bDone{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 4; ++round) {
                std::vector<CTcJob*> jobs;
                for (int i = 0; i < kCallsPerThread / 2; ++i)
                    jobs.push_back(new CTcJob(pClient, 0, 0, tcbench::kFunction, SKEPJOB_SYNC,
                                              &calls.params, 0, 0));
                for (CTcJob* pJob : jobs) {
                    if (!pJob->WaitDelivered(20000)) ++nUndelivered;
                    pJob->Release(nullptr, 0);
                }
            }
        });
    }
    std::thread closer([&] {
        for (int i = 0; i < 6 && !bDone; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            pClient->Disconnect();
            CTcJob* pLogin =
                new CTcJob(pClient, 0, kTcJobLogin, SKEPJOB_SYNC, nullptr, 0, kTcFlagOwnJob);
            pLogin->WaitDelivered(20000);
            pLogin->Release(nullptr, 0);
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    bDone = true;
    closer.join();
    EXPECT_EQ(nUndelivered.load(), 0);

    // Once the last connection is seen to end, a new login works as before.
    pClient->Disconnect();
    for (int i = 0; i < 2000 && pClient->GetState() == kTcStateLoggedIn; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    CTcJob* pLogin = new CTcJob(pClient, 0, kTcJobLogin, SKEPJOB_SYNC, nullptr, 0, kTcFlagOwnJob);
    ASSERT_TRUE(pLogin->WaitDelivered(20000));
    EXPECT_EQ(pLogin->GetErrType(), 0) << pLogin->GetErrCode();
    pLogin->Release(nullptr, 0);
    EXPECT_TRUE(calls.StackCall(pClient));
}

}  // namespace
