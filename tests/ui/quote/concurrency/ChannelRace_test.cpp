// Answers, sends and time-outs of a quote channel racing: the channel's
// time-out thread judges a wall clock that another thread keeps moving,
// while the main thread assembles answers that arrive in pieces and sends
// the next request. Meant for ThreadSanitizer.
#include <atomic>
#include <map>
#include <thread>

#include "tests/ui/quote/ChannelFixture.h"

namespace {

class ChannelRace : public ChannelTest {};

TEST_F(ChannelRace, AnswersSendsAndTimeOutsRace) {
    StartPeer(
        "cluster 100 hosts=2 channel\ncluster 101 channel\n"
        "chan 4650 text=0123456789abcdefghij split=3,12,17 pause=1\n");
    MakeHosts();
    m_hosts->m_bfindbestflag = true;
    Recorder r;
    int16_t nObj = static_cast<int16_t>(Main()->areceiver()->SetWinobjs(&r));
    std::atomic<bool> bStop{false};
    // Every few milliseconds the clock jumps past the time-out now and then.
    std::thread mover([&] {
        int n = 0;
        while (!bStop.load()) {
            m_clock.Advance(++n % 7 == 0 ? EComm::kJobTimeout + 1 : 0.001);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    const std::string body = Body4650();
    int nAnswers = 0;
    for (int i = 0; i < 40; ++i) {
        size_t nBefore = r.got.size();
        Main()->AsyncSendData2(body.data(), body.size(), nObj, static_cast<int16_t>(i));
        // A request may also be queued behind one in flight, or dropped by a
        // time-out without notice: then the next send goes on.
        RunUntil([&] { return r.got.size() > nBefore; }, 2.0);
        for (size_t k = nBefore; k < r.got.size(); ++k)
            nAnswers += r.got[k].nStat == 1 ? 1 : 0;
    }
    bStop.store(true);
    mover.join();
    EXPECT_GT(nAnswers, 0);
    // An answer and a time-out racing end a request once: never both, and
    // never an answer twice.
    std::map<int32_t, int> answered, timedOut;
    for (const Recorder::Delivery& d : r.got) {
        EXPECT_TRUE(d.bMainThread);
        EXPECT_TRUE(d.nStat == 1 || d.nStat == 0 || d.nStat == -2) << d.nStat;
        if (d.nStat == 1) {
            EXPECT_EQ(d.data, "0123456789abcdefghij");
            ++answered[d.nSecond];
        } else if (d.nStat == 0) {
            ++timedOut[d.nFirst];
        }
    }
    for (const auto& [nReq, nCount] : answered) {
        EXPECT_EQ(nCount, 1) << "request " << nReq;
        EXPECT_EQ(timedOut.count(nReq), 0u) << "request " << nReq << " answered and timed out";
    }
}

}  // namespace
