// Several sessions of one core answering at once against quote_peer while
// another thread adds and removes hooks and sets session options: the
// ThreadSanitizer run of the session road.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/SessionManager/CoreRoadFixture.h"

namespace {

using namespace qim::mobile;
using qim::verav::IJob;

class CountingHook : public CEventHookBase {
public:
    CountingHook(const char* pszName, int nType) : CEventHookBase(pszName, nType) {}
    int OnSendBefore(ISession*, HookEvent*) override {
        m_nSends.fetch_add(1);
        return 0;
    }
    int OnRecvAfter(ISession*, HookEvent*) override {
        m_nAnswers.fetch_add(1);
        return 0;
    }
    std::atomic<int> m_nSends{0}, m_nAnswers{0};
};

TEST_F(CoreRoadTest, SessionsAnswerAtOnceWhileHooksAndOptionsChange) {
    StartPeer("cluster 1\n");
    StartCore();
    const char* const names[] = {"S1", "S2", "S3"};
    std::vector<ISession*> sessions;
    for (const char* pszName : names) {
        ISession* pSession = NewSession(pszName);
        ASSERT_NE(pSession, nullptr);
        LogIn(pSession);
        sessions.push_back(pSession);
    }
    TakenKinds();
    constexpr int kJobs = 15;
    std::atomic<bool> bDone{false};
    CountingHook hooks[3] = {{"h0", 0}, {"h1", 1}, {"h2", 2}};
    std::thread changer([&] {
        int n = 0;
        while (!bDone.load()) {
            for (ISession* pSession : sessions) {
                IMBClient* pClient = ClientOf(pSession);
                CountingHook& hook = hooks[n % 3];
                pClient->AddEventHook(&hook);
                pSession->SetOpt("JobTimeOut", 3000 + n % 7);
                pClient->DelEventHook(&hook);
            }
            ++n;
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> senders;
    for (size_t i = 0; i < sessions.size(); ++i) {
        senders.emplace_back([&, i] {
            for (int j = 0; j < kJobs; ++j) {
                IJob* pJob = Redirect(sessions[i], 4680, "s" + std::to_string(i),
                                      static_cast<uint64_t>(i * 100 + j));
                if (pJob == nullptr) continue;
                sessions[i]->SendJob(pJob);
                pJob->Release();
            }
        });
    }
    for (std::thread& t : senders)
        t.join();
    // Every answer arrives once, on its own session.
    int anCount[3] = {0, 0, 0};
    for (int n = 0; n < 3000 && anCount[0] + anCount[1] + anCount[2] < 3 * kJobs; ++n) {
        TakenMsg msg;
        while (PopOne(&msg)) {
            if (msg.nKind != SMK_JobAnswer) continue;
            const size_t i = msg.nJobData / 100;
            ASSERT_LT(i, sessions.size());
            EXPECT_EQ(msg.pSession, sessions[i]);
            EXPECT_EQ(msg.strBody, "s" + std::to_string(i));
            ++anCount[i];
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bDone.store(true);
    changer.join();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(anCount[i], kJobs) << names[i];
    // No hook stays on a session: none is called now.
    int nBefore = 0;
    for (CountingHook& h : hooks)
        nBefore += h.m_nSends.load() + h.m_nAnswers.load();
    IJob* pJob = Redirect(sessions[0], 4680, "late", 999);
    ASSERT_EQ(sessions[0]->SendJob(pJob), 0);
    pJob->Release();
    TakenMsg last;
    ASSERT_TRUE(WaitMsg(sessions[0], SMK_JobAnswer, &last));
    int nAfter = 0;
    for (CountingHook& h : hooks)
        nAfter += h.m_nSends.load() + h.m_nAnswers.load();
    EXPECT_EQ(nAfter, nBefore);
}

}  // namespace
