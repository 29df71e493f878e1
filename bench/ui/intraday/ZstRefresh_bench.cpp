// One refresh round trip of the intraday container on the real road, in real
// time against quote_peer on 127.0.0.1: the container showing 600000 asks
// for the call auction (4669) through the main quote channel, reads the
// answer, hands the points to the chart view and asks for the day's minutes
// (4653), whose answer it reads and hands to the chart view's live intake,
// all on the run loop (no paint).
//
// The reference: a blocking socket to the same listener sending the same
// framed requests (header and body as the container's were journalled), one
// after the other, reading each answer by its header and the same fields
// with memcpy into vectors.
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "bench/support/ChannelSocket.h"
#include "bench/ui/intraday/ZstBenchWorld.h"
#include "ui/intraday/QimZstView.h"

namespace {

using zstbench::kAuctionPoints;
using zstbench::kMinutes;

// The container on the network, showing 600000 with its first refresh in.
class CRefreshWorld {
public:
    CRefreshWorld() {
        zstbench::Network();
        m_pZst = zstbench::ShownContainer(&zstbench::Scene().host);
        m_bReady = AwaitAnswers() && Refresh();
    }

    // One round: the call auction, then the day; false when an answer did
    // not come (10 s at most).
    bool Refresh() { return m_pZst->FetchJhjjInfo(m_pZst->m_cur_fxzst_secu) && AwaitAnswers(); }
    bool Ready() const { return m_bReady; }
    QimZstView& Zst() { return *m_pZst; }

private:
    // Every request's bookkeeping entry goes with its answer; the chained
    // 4653 enters before the 4669's answer is done.
    bool AwaitAnswers() {
        tk::CRunLoop& loop = zstbench::Scene().loop;
        return loop.RunUntil([this] { return m_pZst->m_lsdatearr.Count() == 0; }, loop.Now() + 10);
    }

    tk::TRef<QimZstView> m_pZst;
    bool m_bReady = false;
};

CRefreshWorld& World() {
    static auto* s_pWorld = new CRefreshWorld;  // lives for the run
    return *s_pWorld;
}

void BM_ZstRefresh_Ours(benchmark::State& state) {
    CRefreshWorld& world = World();
    if (!world.Ready()) {
        state.SkipWithError("the first refresh did not come");
        return;
    }
    for (auto _ : state) {
        if (!world.Refresh()) {
            state.SkipWithError("no answer");
            break;
        }
    }
    const EQimZstView& view = *world.Zst().m_ezst;
    if (view.m_MinuteData.size() != static_cast<size_t>(kMinutes) ||
        view.m_JhjjData.size() != static_cast<size_t>(kAuctionPoints))
        state.SkipWithError("the answers did not reach the view");
}
BENCHMARK(BM_ZstRefresh_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ZstRefresh_Ref(benchmark::State& state) {
    zstbench::CNetwork& net = zstbench::Network();
    World();  // the container's requests, journalled
    const std::vector<peer::JournalEntry> auction = net.peer.ChannelRequests(QimZstView::kFuncJhjj);
    const std::vector<peer::JournalEntry> day = net.peer.ChannelRequests(QimZstView::kFuncZst);
    if (auction.empty() || day.empty()) {
        state.SkipWithError("no request journalled");
        return;
    }
    const std::string requests[2] = {auction.back().header + auction.back().body,
                                     day.back().header + day.back().body};

    const PlainSocket connection = benchsupport::ConnectToPeer(net.peer.Port("100.1"));
    const int fd = connection.Fd();
    std::vector<char> answer(benchsupport::kChannelAnswerHeader + 65536);
    std::vector<Jhjj_Unit> points;
    std::vector<Minute_Unit> minutes;
    zstbench::RefQuote quote;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            const std::string& request = requests[i];
            if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(request.size()))
                std::abort();
            const size_t nAnswer = benchsupport::ReadAnswer(fd, answer);
            if (nAnswer == 0) std::abort();
            if (answer[4] & 0x10) std::abort();  // the peer sends these unpacked
            const char* pBody = answer.data() + benchsupport::kChannelAnswerHeader;
            const size_t nBody = nAnswer - benchsupport::kChannelAnswerHeader;
            if (i == 0) {
                zstbench::RefReadAuction(pBody, nBody, &points);
            } else {
                zstbench::RefReadDay(pBody, nBody, &minutes, &quote);
            }
        }
        benchmark::DoNotOptimize(points.data());
        benchmark::DoNotOptimize(minutes.data());
    }
    if (minutes.size() != static_cast<size_t>(kMinutes) ||
        points.size() != static_cast<size_t>(kAuctionPoints))
        state.SkipWithError("records lost");
}
BENCHMARK(BM_ZstRefresh_Ref)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
