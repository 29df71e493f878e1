// A ranking page of 60 rows (the 31 names of the list masks, 30 of them
// fields of the answer) on the real road, in real time against quote_peer
// on 127.0.0.1: the quote table page of the shipped Shanghai A zone, 1,640
// points high so that 60 rows fit, asks through its data source (the
// bridge's 4652 record, the main quote channel), the peer answers from its
// `list` table, the bridge's parser reads the answer, the data source makes
// the rows and the page rebuilds its columns from the cell values and
// reloads its table on the headless backend, all on the run loop.
//
// The reference: a blocking socket to the same listener sending the same
// framed request (header and body as the page's was journalled), reading
// the answer by its header and decoding the same fields (market, code, the
// name from GB18030 by iconv, every value of the masks) into a vector of
// structs.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <sys/socket.h>

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ui/lists/ListsBenchWorld.h"

namespace {

constexpr double kWidth = 1440;
// (1,640 - 10 inset - 10 margin - 2 × 26 header) / 26 per row: 60 rows.
constexpr double kTallHeight = 1640;
constexpr size_t kPageRows = 60;

listsbench::CTableWorld& TallWorld() {
    static auto* s_pWorld = new listsbench::CTableWorld(kWidth, kTallHeight);
    return *s_pWorld;
}

void BM_RankingPage_Ours(benchmark::State& state) {
    listsbench::CTableWorld& world = TallWorld();
    QimMultiStockViewController& page = world.Page();
    if (page.multiStockItems()->array().size() != kPageRows ||
        page.tableView()->NumberOfRows() != static_cast<int>(kPageRows)) {
        state.SkipWithError("the page was not filled");
        return;
    }
    for (auto _ : state) {
        page.OnTimeExec();
        if (!world.AwaitAnswer()) {
            state.SkipWithError("no answer");
            break;
        }
    }
    if (page.multiStockItems()->array().size() != kPageRows) state.SkipWithError("rows lost");
    state.counters["rows"] = static_cast<double>(page.multiStockItems()->array().size());
    state.counters["columns"] = page.tableView()->NumberOfColumns();
}
BENCHMARK(BM_RankingPage_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RankingPage_Ref(benchmark::State& state) {
    listsbench::CNetwork& net = listsbench::Network();
    TallWorld();  // the page's request, journalled
    const std::vector<peer::JournalEntry> sent = net.peer.ChannelRequests(peer::kRankingFunction);
    if (sent.empty()) {
        state.SkipWithError("no request journalled");
        return;
    }
    const std::string request = sent.back().header + sent.back().body;
    const std::array<bool, 64> bInt = listsbench::IntegerBits();
    iconv_t cd = iconv_open("UTF-8", "GB18030");

    const PlainSocket connection = listsbench::ConnectToPeer(net.peer.Port("100.1"));
    const int fd = connection.Fd();
    std::vector<char> answer(16 + 65536);
    std::vector<listsbench::RefSecurity> rows;
    for (auto _ : state) {
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size()))
            std::abort();
        const size_t nAnswer = listsbench::ReadAnswer(fd, answer);
        if (nAnswer == 0) std::abort();
        if (answer[4] & 0x10) std::abort();  // the peer sends its lists unpacked
        rows.clear();
        listsbench::DecodeFieldMaskRows(answer.data() + 16, nAnswer - 16, bInt, cd, &rows);
        benchmark::DoNotOptimize(rows.data());
    }
    iconv_close(cd);
    if (rows.size() != kPageRows) state.SkipWithError("rows lost");
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_RankingPage_Ref)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
