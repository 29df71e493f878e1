// The link service under ThreadSanitizer against quote_peer: in weak-network
// mode, requests of two threads travel on short links while another thread
// changes the page (cancelling waiting requests and those on links, whose
// failures pass the error service) and another runs the pool's cleanup and
// the core's timers. Afterwards the service still carries a request. And
// page changes on the caller's thread meet the answers of short links on
// the engine's: every request has one answer, its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "SessionManager/DataService_Util.h"
#include "tests/SessionManager/CoreRoadFixture.h"

namespace {

using namespace qim::mobile;
using qim::verav::IJob;

std::string HeadA(int nFunc, const std::string& code) {
    std::string body(40, '\0');
    const int16_t nFunction = static_cast<int16_t>(nFunc), nMarket = 1;
    std::memcpy(&body[0], &nFunction, 2);
    std::memcpy(&body[2], &nMarket, 2);
    std::memcpy(&body[4], code.data(), code.size());
    return body;
}

// The link service on a logged-in main session, in weak-network mode.
class LinkThreadsTest : public CoreRoadTest {
protected:
    // The "HQ" section given; 4653 answers slowly enough (more than 350 ms)
    // to switch weak mode on.
    void StartWeak(const std::string& hq) {
        StartPeer("cluster 1\ncluster 1000 hosts=2\nfunc 4653 echo delay=400\n");
        StartCore("{\"Public\":{},\"HQ\":" + hq + "}");
        m_pLink = static_cast<CMoreLinkSvc*>(m_core.CreateService(nullptr, "MoreLinkSvc"));
        ASSERT_NE(m_pLink, nullptr);
        m_pSession = NewSession("HQSession");
        ASSERT_NE(m_pSession, nullptr);
        m_pSession->SetOpt("JobTimeOut", 20000);
        LogIn(m_pSession);
        Send(4653, HeadA(4653, "600000"), 1);
        ASSERT_TRUE(WaitUntil([&] {
            Drain();
            return m_pLink->IsWeakNetwork();
        }));
        m_taken.clear();
    }
    void Send(int nFunc, const std::string& body, uint64_t nData) {
        IJob* pJob = Redirect(m_pSession, nFunc, body, nData);
        if (pJob == nullptr) return;
        m_pSession->SendJob(pJob);
        pJob->Release();
    }

    CMoreLinkSvc* m_pLink = nullptr;
    ISession* m_pSession = nullptr;
};

TEST_F(LinkThreadsTest, LinkServiceCarriesRequestsWhilePagesChangeAndLinksAreCleaned) {
    ASSERT_NO_FATAL_FAILURE(StartWeak("{\"UseHQShortLink\":1}"));
    CMoreLinkSvc* pLink = m_pLink;
    auto send = [&](int nFunc, const std::string& code, uint64_t nData) {
        Send(nFunc, HeadA(nFunc, code), nData);
    };

    std::atomic<bool> bStop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 12; ++i) {
                send(i % 4 == 0 ? 4653 : 4680, i % 2 ? "600000" : "600036", 100 * (t + 1) + i);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; !bStop.load(); ++i) {
            pLink->SetOpt(i % 2 ? "OneStockEnd" : "OneStockStart", "600000", 1, 0, "");
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    });
    threads.emplace_back([&] {
        while (!bStop.load()) {
            pLink->CheckLinks();
            m_core.RunMainTimers();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    int nAnswers = 0;
    for (int i = 0; i < 200; ++i) {
        TakenMsg taken;
        while (PopOne(&taken))
            if (taken.nKind == SMK_JobAnswer && taken.strClass == "CTAJob_Redirect") ++nAnswers;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bStop.store(true);
    for (std::thread& t : threads)
        t.join();
    EXPECT_GT(nAnswers, 0);

    // Quiet again: a request is still answered.
    pLink->SetOpt("OneStockEnd", "600000", 1);
    send(4680, "600001", 999);
    bool bAnswered = false;  // the condition is asked again after it held
    EXPECT_TRUE(WaitUntil([&] {
        TakenMsg taken;
        while (!bAnswered && PopOne(&taken))
            bAnswered = taken.nJobData == 999 && taken.nKind == SMK_JobAnswer;
        return bAnswered;
    }));
}

// A page change cancels what short links carry (on the caller's thread)
// while their answers arrive (on the engine's delivery thread): no request
// is answered twice or with another request's body.
TEST_F(LinkThreadsTest, PageChangesMeetShortLinkAnswersWithOneAnswerEach) {
    // Weak-network mode holds: any accounted answer is slow.
    ASSERT_NO_FATAL_FAILURE(StartWeak(
        "{\"UseHQShortLink\":1,\"ShortLink\":{\"AverageUseTime\":1,\"OneReqMaxUseTime\":1}}"));
    CMoreLinkSvc* pLink = m_pLink;

    constexpr int kRequests = 300;
    std::atomic<bool> bStop{false};
    std::thread pages([&] {
        for (int i = 0; !bStop.load(); ++i)
            pLink->SetOpt(i % 8 == 7 ? "OneStockEnd" : "OneStockStart", "600000", 1);
    });
    // Requests of the current page's stock (so that they go at once), each
    // with its number behind the code.
    auto Tagged = [](uint64_t nData) {
        std::string body = HeadA(4650, "600000");
        const std::string tag = std::to_string(nData);
        body.replace(30, tag.size(), tag);
        return body;
    };
    std::map<uint64_t, std::string> answers;  // request to its answer's body or error
    int nTwice = 0, nForeign = 0;
    auto take = [&] {
        TakenMsg taken;
        while (PopOne(&taken)) {
            if (taken.nKind != SMK_JobAnswer || taken.nJobData < 1000) continue;
            if (answers.count(taken.nJobData) != 0) ++nTwice;
            if (taken.nErrType == 0 && taken.strBody != Tagged(taken.nJobData)) ++nForeign;
            answers[taken.nJobData] = taken.nErrType == 0 ? taken.strBody : taken.strErrInfo;
        }
    };
    for (int i = 0; i < kRequests; ++i) {
        Send(4650, Tagged(1000 + i), 1000 + i);
        take();
        if (i % 16 == 15) pLink->CheckLinks();
    }
    bStop.store(true);
    pages.join();
    pLink->SetOpt("OneStockEnd", "600000", 1);
    // Each request ends in its answer or its time-out notice (20 s on the
    // main session, less on the links): under ThreadSanitizer on a loaded
    // machine a request may wait for a new link's login or its time-out.
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (answers.size() < static_cast<size_t>(kRequests) &&
           std::chrono::steady_clock::now() < tEnd) {
        take();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string missing;
    for (int i = 0; i < kRequests; ++i)
        if (answers.count(1000 + i) == 0) missing += " " + std::to_string(1000 + i);
    EXPECT_EQ(answers.size(), static_cast<size_t>(kRequests)) << "unanswered:" << missing;
    EXPECT_EQ(nTwice, 0);
    EXPECT_EQ(nForeign, 0);
}

}  // namespace
