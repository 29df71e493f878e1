// The host speed test ("主站测速") over 20 quote hosts, in real time against
// quote_peer's 20 listeners of cluster "100" on 127.0.0.1: the speed-test
// model of the quote group reads the engine's host file through the real
// bridge, and each run is OnKscs up to its listener's result on the run
// loop (a thread per host connecting and probing, the collector deciding
// as soon as every host has reported, the result posted to the main
// thread). The 6-second timer never ends a run here: every host answers.
//
// The reference: the same 20 hosts from one thread, 20 non-blocking
// connects, the same probe bytes (the model's own request) sent on each as
// it becomes writable, the answers read by their headers as they come, all
// polled together; the fastest by the probe's time.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ui/lists/ListsBenchWorld.h"
#include "ui/lists/QimXtcsDataSource.h"
#include "ui/util/QimUtil.h"

namespace {

constexpr int kHosts = 20;

class CResultCounter : public XtcsDelegate {
public:
    void OnXtcsResult() override { ++nResults; }
    int nResults = 0;
};

void WriteHomeFile(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = QimUtil::GetHomePath() + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The 20 listeners, the engine's host file naming them, a bridge of its own
// holding it, and the speed-test model of the quote group over them.
struct CSpeedWorld {
    CSpeedWorld() {
        listsbench::Scene();
        if (!peer.Start("cluster 100 hosts=" + std::to_string(kHosts) + " channel\n")) std::abort();
        WriteHomeFile("tmp/datacache.json", "{\"VeravSet\":{}}");
        shell.bridge = listsbench::CoreBridge();
        shell.bridge->SetVeravXML(
            "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<TAEngine>"
            "<ClusterGroup>" +
            peer.ClusterElements() + "</ClusterGroup></TAEngine>\n");
        source = tk::MakeRef<QimXtcsDataSource>(&shell, QimXtcsDataSource::kGroupHq);
        source->setDelegate(&listener);
        for (int i = 1; i <= kHosts; ++i)
            ports.push_back(peer.Port("100." + std::to_string(i)));
    }
    QuotePeer peer;
    listsbench::CBenchShell shell;
    CResultCounter listener;
    tk::TRef<QimXtcsDataSource> source;
    std::vector<unsigned short> ports;
};

CSpeedWorld* g_pSpeedWorld = nullptr;

// The model goes before the core (whose end is registered earlier).
void EndSpeedWorld() {
    if (g_pSpeedWorld == nullptr) return;
    g_pSpeedWorld->source = nullptr;
    listsbench::Scene().loop.RunPending();
}

CSpeedWorld& SpeedWorld() {
    if (g_pSpeedWorld == nullptr) {
        g_pSpeedWorld = new CSpeedWorld;  // lives for the run
        std::atexit(EndSpeedWorld);
    }
    return *g_pSpeedWorld;
}

// Hosts with a probe time in the model's records.
int Answered(const std::vector<TradeSite>& sites) {
    int n = 0;
    for (const TradeSite& s : sites)
        n += s.bfindbest() && s.ntime() >= 0 && s.stime() >= 0 ? 1 : 0;
    return n;
}

void BM_XtcsSpeedTest_Ours(benchmark::State& state) {
    CSpeedWorld& world = SpeedWorld();
    if (world.source->array().size() != static_cast<size_t>(kHosts)) {
        state.SkipWithError("the hosts were not read");
        return;
    }
    tk::CRunLoop& loop = listsbench::Scene().loop;
    for (auto _ : state) {
        const int nWant = world.listener.nResults + 1;
        world.source->OnKscs();
        if (!loop.RunUntil([&] { return world.listener.nResults == nWant; }, loop.Now() + 10)) {
            state.SkipWithError("no result");
            break;
        }
    }
    const int nAnswered = Answered(world.source->Records());
    if (nAnswered != kHosts || world.source->nLastBest() < 0)
        state.SkipWithError("a host did not answer");
    state.counters["answered"] = nAnswered;
}
BENCHMARK(BM_XtcsSpeedTest_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One host of the reference: its socket, where it stands and its answer.
struct RefHost {
    int fd = -1;
    enum { kConnecting, kAnswering, kDone } step = kConnecting;
    size_t nSent = 0;
    size_t nGot = 0;
    size_t nWant = 16;
    double fSent = 0;
    double fTime = -1;
    char answer[10240];
};

void BM_XtcsSpeedTest_Ref(benchmark::State& state) {
    CSpeedWorld& world = SpeedWorld();
    const std::vector<uint8_t> request =
        QimHqProbe::MakeProbeRequest(world.source->getHostBaseDataReqEx2());
    if (request.empty()) {
        state.SkipWithError("no probe");
        return;
    }
    std::vector<RefHost> hosts(kHosts);
    std::vector<pollfd> fds(kHosts);
    int nBest = -1;
    int nAnswered = 0;
    for (auto _ : state) {
        for (int i = 0; i < kHosts; ++i) {
            RefHost& h = hosts[static_cast<size_t>(i)];
            h = RefHost();
            h.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in addr = {};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(world.ports[static_cast<size_t>(i)]);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(h.fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 &&
                errno != EINPROGRESS)
                h.step = RefHost::kDone;
        }
        int nOpen = kHosts;
        while (nOpen > 0) {
            int n = 0;
            std::vector<int> which;
            for (int i = 0; i < kHosts; ++i) {
                RefHost& h = hosts[static_cast<size_t>(i)];
                if (h.step == RefHost::kDone) continue;
                fds[static_cast<size_t>(n)] = {
                    h.fd, static_cast<short>(h.step == RefHost::kConnecting ? POLLOUT : POLLIN), 0};
                which.push_back(i);
                ++n;
            }
            if (n == 0) break;
            if (poll(fds.data(), static_cast<nfds_t>(n), 10000) <= 0) std::abort();
            for (int k = 0; k < n; ++k) {
                const pollfd& p = fds[static_cast<size_t>(k)];
                if (p.revents == 0) continue;
                RefHost& h = hosts[static_cast<size_t>(which[static_cast<size_t>(k)])];
                if (h.step == RefHost::kConnecting) {
                    int nError = 0;
                    socklen_t nLen = sizeof(nError);
                    getsockopt(h.fd, SOL_SOCKET, SO_ERROR, &nError, &nLen);
                    h.fSent = Seconds();
                    if (nError != 0 || send(h.fd, request.data(), request.size(), MSG_NOSIGNAL) !=
                                           static_cast<ssize_t>(request.size())) {
                        h.step = RefHost::kDone;
                        --nOpen;
                        continue;
                    }
                    h.step = RefHost::kAnswering;
                    continue;
                }
                const ssize_t nRead =
                    recv(h.fd, h.answer + h.nGot, sizeof(h.answer) - h.nGot, MSG_DONTWAIT);
                if (nRead < 0 && errno == EAGAIN) continue;
                if (nRead <= 0) {
                    h.step = RefHost::kDone;
                    --nOpen;
                    continue;
                }
                h.nGot += static_cast<size_t>(nRead);
                if (h.nGot >= 16)
                    h.nWant = 16 + (static_cast<uint8_t>(h.answer[12]) |
                                    (static_cast<uint8_t>(h.answer[13]) << 8));
                if (h.nGot >= h.nWant) {
                    if (h.nGot == h.nWant) h.fTime = Seconds() - h.fSent;
                    h.step = RefHost::kDone;
                    --nOpen;
                }
            }
        }
        nBest = -1;
        nAnswered = 0;
        double fLeast = 1e9;
        for (int i = 0; i < kHosts; ++i) {
            RefHost& h = hosts[static_cast<size_t>(i)];
            close(h.fd);
            if (h.fTime < 0) continue;
            ++nAnswered;
            if (h.fTime < fLeast) {
                fLeast = h.fTime;
                nBest = i;
            }
        }
        benchmark::DoNotOptimize(nBest);
    }
    if (nAnswered != kHosts || nBest < 0) state.SkipWithError("a host did not answer");
    state.counters["answered"] = nAnswered;
}
BENCHMARK(BM_XtcsSpeedTest_Ref)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
