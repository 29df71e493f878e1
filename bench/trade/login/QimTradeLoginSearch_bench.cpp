// The fastest-host search's decision: four quote_peer channel listeners
// answering the 80-byte probe after 5, 10, 20 and 40 ms; the time from the
// search's entry to the session start it begins (the decision, made once
// all probes but one have ended, reaching the main loop), in real time.
// Against a direct loop of four threads doing the same connect, send and
// read of the probe, the caller waiting on a condition for all but one.
//
// The probes of one iteration all end (outside the clock) before the next
// begins, so that the listeners serve one search at a time.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/ThreadSafety.h"
#include "bench/trade/login/BenchMainLoop.h"
#include "tests/peers/common/QuoteLoginAnswers.h"
#include "tests/support/PeerProcess.h"
#include "trade/login/QimTradeLoginFace.h"
#include "trade/login/QimTradeLoginHq.h"
#include "ui/quote/QimQuoteHosts.h"

#ifndef QIM_QUOTE_PEER
#error "QIM_QUOTE_PEER names the quote_peer program"
#endif

namespace {

constexpr int kDelaysMs[] = {5, 10, 20, 40};
constexpr size_t kHosts = std::size(kDelaysMs);

// quote_peer with cluster 100 of four channel hosts, host i answering the
// probe kDelaysMs[i] ms after it arrives; once per run.
struct Listeners {
    Listeners() {
        char szDir[] = "/tmp/qim-search-bench.XXXXXX";
        if (mkdtemp(szDir) == nullptr) std::abort();
        folder = std::string(szDir) + "/";
        std::ofstream scenario(folder + "scenario.txt");
        scenario << "cluster 100 hosts=" << kHosts << " channel\n";
        for (size_t i = 0; i < kHosts; ++i)
            scenario << "host 100." << i + 1 << " probe=answer probedelay=" << kDelaysMs[i] << "\n";
        scenario.close();
        mkdir((folder + "keys").c_str(), 0700);
        if (!peer.Start(QIM_QUOTE_PEER, {"--scenario=" + folder + "scenario.txt",
                                         "--keydir=" + folder + "keys/"})) {
            std::fprintf(stderr, "quote_peer did not start\n");
            std::abort();
        }
    }
    ~Listeners() {
        peer.Stop();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string HostXml() const {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"gb2312\"?><Optional><TAEngine><ClusterGroup>"
            "<Cluster ID=\"100\" Name=\"q\" DefHost=\"1\" Balance=\"YES\">";
        for (size_t i = 0; i < kHosts; ++i)
            xml += "<Host ID=\"" + std::to_string(i + 1) +
                   "\" Name=\"q\" Addr=\"127.0.0.1\" Port=\"" + std::to_string(peer.Port(i)) +
                   "\"/>";
        return xml + "</Cluster></ClusterGroup></TAEngine></Optional>";
    }

    std::string folder;
    PeerProcess peer;
};

Listeners& TheListeners() {
    static Listeners s_listeners;  // the peer ends when the program ends
    return s_listeners;
}

class Face : public IQimTradeLoginFace {
public:
    void SetTipsText(const std::string&) override {}
    void logoutsys() override {}
    void OnLoginPass() override {}
    bool m_bmainlogin() const override { return false; }
    uint64_t selectQsid() const override { return 999; }
};

int32_t RunningProbes(const std::shared_ptr<QimHqSearch>& pSearch) {
    CMutexLock guard(pSearch->lock);
    return -pSearch->_threadCount;
}

void BM_SearchDecision_Ours(benchmark::State& state) {
    Listeners& listeners = TheListeners();
    tk::CRunLoop& loop = BenchMainLoop();
    const std::string xml = listeners.HostXml();
    QimQuoteHosts hosts([xml] { return xml; }, [] { return platform::CValue(); });
    QimQuoteHosts::SetShared(&hosts);
    hosts.LoadVeRAVXml();
    hosts.MakeChannels();
    Face face;
    QimTradeLoginHq page(nullptr, &face, &hosts);
    // The session start that follows stays off the network.
    page.SetSendObserverForTest(
        [](bool, bool, int16_t, const std::vector<uint8_t>&) { return true; });
    int nBegun = 0;
    int32_t nWinner = -2;
    page.m_fnStartBegun = [&](bool, int32_t n) {
        ++nBegun;
        nWinner = n;
    };
    bool bOk = true;
    int nFirstWon = 0;  // the 5 ms host (a loaded machine may delay it)
    for (auto _ : state) {
        const int nBefore = nBegun;
        page.initHQPara();
        loop.RunUntil([&] { return nBegun > nBefore; }, loop.Now() + 20);
        state.PauseTiming();
        bOk = nBegun > nBefore && nWinner >= 0;
        nFirstWon += nWinner == 0 ? 1 : 0;
        // The last probe ends before the next search begins.
        std::shared_ptr<QimHqSearch> pSearch = page.CurrentSearch(false);
        while (RunningProbes(pSearch) > 0) {
            loop.RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        page.CancelQuoteLogin();
        state.ResumeTiming();
        if (!bOk) break;
    }
    if (!bOk) state.SkipWithError("no host won");
    state.counters["first"] = benchmark::Counter(nFirstWon, benchmark::Counter::kAvgIterations);
    loop.RunPending();
    QimQuoteHosts::SetShared(nullptr);
}

// One probe: connect, send, read the answer by its header; false when
// something failed.
bool Probe(int nPort, const std::string& probe) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool bOk =
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        send(fd, probe.data(), probe.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(probe.size());
    char buffer[1024];
    size_t nGot = 0, nWant = 16;
    while (bOk && nGot < nWant) {
        const ssize_t n = recv(fd, buffer + nGot, sizeof(buffer) - nGot, 0);
        bOk = n > 0;
        if (bOk) nGot += static_cast<size_t>(n);
        if (nGot >= 16)
            nWant = 16 + (static_cast<uint8_t>(buffer[12]) | static_cast<uint8_t>(buffer[13]) << 8);
        bOk = bOk && nWant <= sizeof(buffer);
    }
    close(fd);
    return bOk && nGot == nWant;
}

void BM_SearchDecision_Ref(benchmark::State& state) {
    Listeners& listeners = TheListeners();
    const std::string probe = peer::ProbeRequestBytes(
        "999", QimTradeLoginHq::ClientVersionNumber(QimTradeLoginHq::ClientVersionText()));
    bool bOk = true;
    int nFirstWon = 0;
    for (auto _ : state) {
        std::mutex lock;
        std::condition_variable cond;
        size_t nEnded = 0;
        int32_t nFirst = -1;
        std::vector<std::thread> threads;
        for (size_t i = 0; i < kHosts; ++i) {
            threads.emplace_back([&, i] {
                const bool bAnswered = Probe(listeners.peer.Port(i), probe);
                std::lock_guard<std::mutex> guard(lock);
                if (bAnswered && nFirst < 0) nFirst = static_cast<int32_t>(i);
                ++nEnded;
                cond.notify_all();
            });
        }
        int32_t nWinner;
        {
            std::unique_lock<std::mutex> lk(lock);
            cond.wait(lk, [&] { return nEnded + 1 >= kHosts; });
            nWinner = nFirst;
        }
        state.PauseTiming();
        for (std::thread& t : threads)
            t.join();
        bOk = nWinner >= 0;
        nFirstWon += nWinner == 0 ? 1 : 0;
        state.ResumeTiming();
        if (!bOk) break;
    }
    if (!bOk) state.SkipWithError("no host answered");
    state.counters["first"] = benchmark::Counter(nFirstWon, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_SearchDecision_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchDecision_Ref)->Unit(benchmark::kMillisecond)->UseRealTime();
