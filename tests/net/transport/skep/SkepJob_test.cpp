#include "net/transport/skep/SkepJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "net/transport/SockTypes.h"
#include "net/transport/skep/SkepJobQueue.h"
#include "platform/TextConv.h"
#include "tests/net/support/TestEngine.h"

namespace {

// A job that counts what the model tells it.
class CountingJob : public CSkepJob {
public:
    using CSkepJob::CSkepJob;
    void OnMessage(BOOL bShutdown, DWORD nCode, DWORD_PTR nParam1, DWORD_PTR) override {
        (bShutdown ? m_nShutdownMessages : m_nMessages) += 1;
        m_nLastCode = nCode;
        m_nLastParam = nParam1;
    }
    void OnTimeout() override {
        ++m_nTimeouts;
        CompleteCommError(10002, "timed out");
    }
    void OnShutdown() override { ++m_nShutdowns; }
    std::atomic<int> m_nMessages{0}, m_nShutdownMessages{0}, m_nTimeouts{0}, m_nShutdowns{0};
    std::atomic<DWORD> m_nLastCode{0};
    std::atomic<DWORD_PTR> m_nLastParam{0};
};

class AsyncModel : public CSkepCliModel {
public:
    using CSkepCliModel::CSkepCliModel;
    void OnAsyncJobCompleted(CSkepJob*) override { ++m_nAsync; }
    std::atomic<int> m_nAsync{0};
};

// Holds the delivery of one job on its I/O thread until another job has
// been delivered (bounded), as a caller waiting inside its hook would.
class HoldingModel : public CSkepCliModel {
public:
    using CSkepCliModel::CSkepCliModel;
    void OnAsyncJobCompleted(CSkepJob* pJob) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Told apart by its user value, not its address: a job delivered and
        // freed meanwhile may leave its address to the next one made.
        if (pJob->GetUserValue() != kHeldValue) {
            ++m_nOthers;
            m_cond.notify_all();
            return;
        }
        m_bHolding = true;
        m_cond.notify_all();
        m_bOthersWhileHeld =
            m_cond.wait_for(lock, std::chrono::seconds(5), [this] { return m_nOthers > 0; });
    }
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::seconds(5), done);
    }
    std::mutex m_mutex;
    std::condition_variable m_cond;
    static constexpr DWORD_PTR kHeldValue = 1;
    bool m_bHolding = false;
    bool m_bOthersWhileHeld = false;
    int m_nOthers = 0;
};

class SkepJobTest : public ::testing::Test {
protected:
    TestResources m_resources;
};

TEST_F(SkepJobTest, OnlyTheFirstCompletionCounts) {
    CSkepJob* pJob = new CSkepJob(nullptr, 0, 0, 0);
    pJob->CompleteCommError(42, "first %s", "failure");
    pJob->CompleteOK("second");
    pJob->CompleteEx(2, 5, "third");
    EXPECT_EQ(pJob->GetErrType(), SKEPE_JOB);
    EXPECT_EQ(pJob->GetErrCode(), 42);
    EXPECT_STREQ(pJob->GetErrInfo(), "first failure");
    EXPECT_TRUE(pJob->IsDelivered());  // no model: delivered on the spot
    pJob->Release(nullptr, 0);
}

std::string Repeat(const std::string& unit, size_t nTimes) {
    std::string s;
    for (size_t i = 0; i < nTimes; ++i)
        s += unit;
    return s;
}

// A long message (a trading centre's refusal runs to thousands of bytes)
// keeps 1023 bytes, cut between two characters, so that it still converts.
TEST_F(SkepJobTest, LongTextsAreCutBetweenCharacters) {
    const std::string kZhong = "\xd6\xd0";         // GBK
    const std::string kBackslash = "\x81\x5c";     // GBK, its trail byte a backslash
    const std::string kFour = "\x81\x30\x81\x30";  // GB18030 four-byte
    struct Case {
        const char* pszName;
        std::string text;
        size_t nKept;
    };
    const Case cases[] = {
        {"ASCII", std::string(5000, 'e'), 1023},
        {"ASCII, exactly full", std::string(1023, 'e'), 1023},
        {"GBK, 4023 bytes, ends whole", "A" + Repeat(kZhong, 2011), 1023},
        {"GBK, 4023 bytes, ends inside", Repeat(kZhong, 2011) + "A", 1022},
        {"GBK with ASCII-valued trail bytes", Repeat(kBackslash, 600), 1022},
        {"GB18030 four-byte", Repeat(kFour, 300), 1020},
        {"GB18030 four-byte, two in", "AB" + Repeat(kFour, 300), 1022},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CSkepJob* pJob = new CSkepJob(nullptr, 0, 0, 0);
        pJob->CompleteCode(9, "%s", c.text.c_str());
        const std::string kept = pJob->GetErrInfo();
        EXPECT_EQ(kept.size(), c.nKept);
        EXPECT_TRUE(c.text.compare(0, c.nKept, kept) == 0) << "not the text's start";
        std::string utf8;
        EXPECT_TRUE(platform::DecodeText(kept, platform::TextEncoding::kGb18030, &utf8));
        EXPECT_EQ(pJob->GetErrType(), 0);
        EXPECT_EQ(pJob->GetErrCode(), 9);
        pJob->Release(nullptr, 0);
    }
}

TEST_F(SkepJobTest, FlagsAndTheExtraReference) {
    CSkepJob* pJob = new CSkepJob(nullptr, 0, SKEPJOB_ASYNC | SKEPJOB_SYNC, 0);
    EXPECT_EQ(pJob->GetFlags(), SKEPJOB_SYNC);
    EXPECT_EQ(pJob->Release(nullptr, 0), 0);

    pJob = new CSkepJob(nullptr, 0, SKEPJOB_ASYNC, 0);
    EXPECT_EQ(pJob->AddRef(nullptr, 0), 3);  // the extra one
    pJob->SetFlags(0, SKEPJOB_SYNC);         // bit 1 never changes
    EXPECT_EQ(pJob->GetFlags(), SKEPJOB_ASYNC);
    pJob->SetFlags(SKEPJOB_ASYNC, 0);
    EXPECT_EQ(pJob->Release(nullptr, 0), 1);
    pJob->Reset(nullptr, 4, SKEPJOB_ASYNC, 9);
    EXPECT_EQ(pJob->GetJobType(), 4);
    EXPECT_EQ(pJob->GetUserValue(), 9u);
    EXPECT_EQ(pJob->AddRef(nullptr, 0), 3);
    pJob->Release(nullptr, 0);
    pJob->Reset(nullptr, 0, 0, 0);
    EXPECT_EQ(pJob->Release(nullptr, 0), 0);
}

TEST_F(SkepJobTest, DeliveryGoesToTheQueueOrTheAsynchronousHook) {
    AsyncModel* pModel = new AsyncModel(m_resources.Get(), nullptr, 2);
    CSkepJobQueue queue;
    pModel->m_pCompletionQueue = &queue;
    char szError[128];
    ASSERT_TRUE(pModel->Startup(szError, sizeof(szError)));

    CSkepJob* pSync = new CSkepJob(pModel, 0, SKEPJOB_SYNC, 0);
    pSync->CompleteOK("done");
    ASSERT_TRUE(pSync->WaitDelivered(5000));
    DWORD nError = 1;
    CSkepJob* pQueued = queue.WaitCompletionJob(5000, &nError);
    EXPECT_EQ(pQueued, pSync);
    EXPECT_EQ(nError, 0u);
    pQueued->Release(nullptr, 0);
    pSync->Release(nullptr, 0);

    CSkepJob* pAsync = new CSkepJob(pModel, 0, SKEPJOB_ASYNC, 0);
    pAsync->Complete();
    pAsync->Release(nullptr, 0);  // the extra reference keeps it until delivered
    for (int i = 0; i < 500 && pModel->m_nAsync == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(pModel->m_nAsync, 1);
    EXPECT_EQ(queue.WaitCompletionJob(0, &nError), nullptr);
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_DEADLINE));

    pModel->Shutdown();
    pModel->Release();
}

TEST_F(SkepJobTest, AJobCompletedWhileAnotherDeliveryIsHeldReachesTheOtherThread) {
    // Two I/O threads on one port: while one sits in a delivery, a job
    // completed meanwhile must not wait behind it.
    HoldingModel* pModel = new HoldingModel(m_resources.Get(), nullptr, 2);
    char szError[128];
    ASSERT_TRUE(pModel->Startup(szError, sizeof(szError)));
    CSkepJob* pHeld = new CSkepJob(pModel, 0, SKEPJOB_ASYNC, HoldingModel::kHeldValue);
    pHeld->Complete();
    pHeld->Release(nullptr, 0);
    ASSERT_TRUE(pModel->WaitFor([pModel] { return pModel->m_bHolding; }));
    for (int i = 0; i < 3; ++i) {
        CSkepJob* pJob = new CSkepJob(pModel, 0, SKEPJOB_ASYNC, 0);
        pJob->Complete();
        pJob->Release(nullptr, 0);
    }
    EXPECT_TRUE(pModel->WaitFor([pModel] { return pModel->m_nOthers == 3; }));
    pModel->Shutdown();
    EXPECT_TRUE(pModel->m_bOthersWhileHeld);
    pModel->Release();
}

TEST_F(SkepJobTest, MessagesArriveOnTheIoThreadAndTrackedJobsTimeOut) {
    CSkepCliModel* pModel = new CSkepCliModel(m_resources.Get(), nullptr, 1);
    pModel->m_bPortPerThread = TRUE;
    pModel->m_nJobTimeoutMs = 1;
    char szError[128];
    ASSERT_TRUE(pModel->Startup(szError, sizeof(szError)));
    CountingJob* pJob = new CountingJob(pModel, 0, SKEPJOB_SYNC, 0);
    ASSERT_TRUE(pJob->PostTrackedMessage(1000, 77, 0));
    // The I/O thread checks its jobs about once a second.
    ASSERT_TRUE(pJob->WaitDelivered(10000));
    EXPECT_EQ(pJob->m_nMessages, 1);
    EXPECT_EQ(pJob->m_nLastCode, 1000u);
    EXPECT_EQ(pJob->m_nLastParam, 77u);
    EXPECT_EQ(pJob->m_nTimeouts, 1);
    EXPECT_EQ(pJob->GetErrCode(), 10002);
    pModel->Shutdown();
    pJob->Release(nullptr, 0);
    pModel->Release();
}

// A job tracked on one I/O thread's list that takes another id before it
// completes (a connecting job takes its client's) leaves the list it was
// put on: nothing of it is left for the shutdown to hand over.
TEST_F(SkepJobTest, AJobThatTakesAnotherIdLeavesTheListItWasTrackedOn) {
    CSkepCliModel* pModel = new CSkepCliModel(m_resources.Get(), nullptr, 2);
    pModel->m_bPortPerThread = TRUE;
    char szError[128];
    ASSERT_TRUE(pModel->Startup(szError, sizeof(szError)));
    ASSERT_EQ(pModel->GetPortCount(), 2);
    CountingJob* pJob = new CountingJob(pModel, 0, SKEPJOB_SYNC, 0);
    ASSERT_TRUE(pJob->PostTrackedMessage(1000, 0, 0));
    for (int n = 0; n < 5000 && pJob->m_nMessages == 0; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(pJob->m_nMessages, 1);
    pJob->m_nId = 1;
    pJob->CompleteCommError(10002, "done");
    ASSERT_TRUE(pJob->WaitDelivered(10000));
    pModel->Shutdown();
    EXPECT_EQ(pJob->m_nShutdowns, 0);
    EXPECT_EQ(pModel->GetInFlightCount(), 0);
    pJob->Release(nullptr, 0);
    pModel->Release();
}

TEST_F(SkepJobTest, ShutdownHandsOverLeftOverJobsAndMessages) {
    CSkepCliModel* pModel = new CSkepCliModel(m_resources.Get(), nullptr, 1);
    char szError[128];
    ASSERT_TRUE(pModel->Startup(szError, sizeof(szError)));
    pModel->StopThreads(0);  // nothing is delivered any more
    CountingJob* pJob = new CountingJob(pModel, 0, 0, 0);
    ASSERT_TRUE(pJob->PostTrackedMessage(5, 0, 0));
    pModel->Shutdown();
    EXPECT_EQ(pJob->m_nShutdownMessages, 1);
    EXPECT_EQ(pJob->m_nShutdowns, 1);
    EXPECT_TRUE(pJob->IsDelivered());
    EXPECT_EQ(pModel->GetInFlightCount(), 0);
    pJob->Release(nullptr, 0);
    pModel->Release();
}

TEST(SkepJobQueue, WaitsEndByJobTimeOrClose) {
    CSkepJobQueue queue;
    DWORD nError = 0;
    EXPECT_EQ(queue.WaitCompletionJob(0, &nError), nullptr);
    EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_DEADLINE));
    CSkepJob* pJob = new CSkepJob(nullptr, 0, 0, 0);
    queue.PostQueuedCompletionJob(pJob);
    queue.PostQueuedCompletionJob(pJob);
    queue.PostQueuedCompletionJob(nullptr);
    CSkepJob* pGot = queue.WaitCompletionJob(-1, &nError);
    EXPECT_EQ(pGot, pJob);
    EXPECT_EQ(nError, 0u);
    pGot->Release(nullptr, 0);
    queue.CloseQueue();
    // Closed first, even with a job still queued; and for every later wait.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(queue.WaitCompletionJob(1000, &nError), nullptr);
        EXPECT_EQ(nError, static_cast<DWORD>(SOCKERR_WAIT_ENDED));
    }
    queue.PostQueuedCompletionJob(pJob);  // ignored
    queue.ClearQueue();
    EXPECT_EQ(pJob->Release(nullptr, 0), 0);
}

}  // namespace
