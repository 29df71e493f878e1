// An own-stock group of 700 securities refreshed on the real road, in real
// time against quote_peer on 127.0.0.1: the group stored through the
// bridge's OperateZXG in the core's own-stock store on the scratch home,
// its data source loading it from there, and each run one refresh cycle
// (FetchInfo up to its block): 35 batches of 20 securities sent as 4651
// requests on the main quote channel, the peer answering from its `list`
// table, the bridge's parser reading each answer, the rows merged, the add
// record kept, the rows ordered, all on the run loop.
//
// The reference: a blocking socket to the same listener sending the same 35
// framed requests (header and body as the source's were journalled), then
// reading the 35 answers by their headers and decoding the same fields
// (market, code, the name from GB18030 by iconv, every value of the masks)
// into a vector of structs.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "bench/ui/lists/ListsBenchWorld.h"
#include "ui/lists/NSZXGArrayDataSource.h"

namespace {

using platform::CValue;

constexpr int kOwnStocks = 700;
constexpr size_t kBatches = 35;
constexpr const char* kGroup = "zxg";

// quote_peer listing the 700 securities, a host table of its own over it
// with the main channel logged in, the group in the store and its source
// after a first cycle (the add record written once).
struct CZxgWorld {
    CZxgWorld() {
        listsbench::Scene();
        std::string lines = "cluster 100 channel\ncluster 101 channel\n";
        for (int i = 0; i < kOwnStocks; ++i)
            lines += listsbench::ListLine(i);
        if (!peer.Start(lines)) std::abort();
        const std::string xml = "<Optional><TAEngine><ClusterGroup>" + peer.ClusterElements() +
                                "</ClusterGroup></TAEngine></Optional>";
        hosts = std::make_unique<QimQuoteHosts>([xml] { return xml; },
                                                [] { return platform::CValue(); });
        // The channels take the shared table when they are made.
        QimQuoteHosts* pShared = QimQuoteHosts::Shared();
        QimQuoteHosts::SetShared(hosts.get());
        hosts->LoadVeRAVXml();
        hosts->MakeChannels();
        hosts->GetHqHostComm()->setM_bloginflag(true);
        if (pShared != nullptr) QimQuoteHosts::SetShared(pShared);
        shell.hosts = hosts.get();
        shell.bridge = listsbench::CoreBridge();

        CValue pairs = CValue::Array();
        for (int i = 0; i < kOwnStocks; ++i) {
            CValue pair = CValue::Array();
            pair.Append(CValue::Integer(1));
            char sz[16];
            std::snprintf(sz, sizeof(sz), "6%05d", i);
            pair.Append(CValue::Text(sz));
            pairs.Append(pair);
        }
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text("SetAllZXG"));
        req.Set("GroupName", CValue::Text(kGroup));
        req.Set("SECUARR", pairs);
        shell.bridge->OperateZXG(req);

        source = std::make_unique<NSZXGArrayDataSource>(&shell, kGroup, false);
        bFirst = Cycle();
    }
    // One refresh cycle, up to its block (10 s at most).
    bool Cycle() {
        const int n = nBlocks;
        source->FetchInfo([this] { ++nBlocks; });
        tk::CRunLoop& loop = listsbench::Scene().loop;
        return loop.RunUntil([&] { return nBlocks > n; }, loop.Now() + 10);
    }
    // Rows with a price merged in.
    size_t Filled() const {
        size_t n = 0;
        for (const CValue& row : source->array())
            n += row.Find("NOW") != nullptr ? 1 : 0;
        return n;
    }
    QuotePeer peer;
    std::unique_ptr<QimQuoteHosts> hosts;
    listsbench::CBenchShell shell;
    std::unique_ptr<NSZXGArrayDataSource> source;
    int nBlocks = 0;
    bool bFirst = false;
};

CZxgWorld* g_pZxgWorld = nullptr;

// The source goes before the core (whose end is registered earlier).
void EndZxgWorld() {
    if (g_pZxgWorld == nullptr) return;
    g_pZxgWorld->source.reset();
    listsbench::Scene().loop.RunPending();
}

CZxgWorld& ZxgWorld() {
    if (g_pZxgWorld == nullptr) {
        g_pZxgWorld = new CZxgWorld;  // lives for the run
        std::atexit(EndZxgWorld);
    }
    return *g_pZxgWorld;
}

void BM_ZxgRefresh_Ours(benchmark::State& state) {
    CZxgWorld& world = ZxgWorld();
    if (!world.bFirst || world.source->originArray().size() != static_cast<size_t>(kOwnStocks)) {
        state.SkipWithError("the group was not loaded");
        return;
    }
    for (auto _ : state) {
        if (!world.Cycle()) {
            state.SkipWithError("no block");
            break;
        }
    }
    const size_t nFilled = world.Filled();
    if (nFilled != static_cast<size_t>(kOwnStocks)) state.SkipWithError("rows not filled");
    state.counters["rows"] = static_cast<double>(nFilled);
}
BENCHMARK(BM_ZxgRefresh_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ZxgRefresh_Ref(benchmark::State& state) {
    CZxgWorld& world = ZxgWorld();
    const std::vector<peer::JournalEntry> sent =
        world.peer.ChannelRequests(peer::kFieldMaskFunction);
    if (sent.size() < kBatches) {
        state.SkipWithError("no requests journalled");
        return;
    }
    std::vector<std::string> requests;
    for (size_t i = sent.size() - kBatches; i < sent.size(); ++i)
        requests.push_back(sent[i].header + sent[i].body);
    const std::array<bool, 64> bInt = listsbench::IntegerBits();
    iconv_t cd = iconv_open("UTF-8", "GB18030");

    const PlainSocket connection = listsbench::ConnectToPeer(world.peer.Port("100.1"));
    const int fd = connection.Fd();
    std::vector<char> answer(16 + 65536);
    std::vector<listsbench::RefSecurity> rows;
    for (auto _ : state) {
        // All sent first, as the source sends them, then the answers.
        for (const std::string& request : requests) {
            if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(request.size()))
                std::abort();
        }
        rows.clear();
        for (size_t i = 0; i < requests.size(); ++i) {
            const size_t nAnswer = listsbench::ReadAnswer(fd, answer);
            if (nAnswer == 0) std::abort();
            if (answer[4] & 0x10) std::abort();  // the peer sends its lists unpacked
            listsbench::DecodeFieldMaskRows(answer.data() + 16, nAnswer - 16, bInt, cd, &rows);
        }
        benchmark::DoNotOptimize(rows.data());
    }
    iconv_close(cd);
    if (rows.size() != static_cast<size_t>(kOwnStocks)) state.SkipWithError("rows lost");
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_ZxgRefresh_Ref)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
