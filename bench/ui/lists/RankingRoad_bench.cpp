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
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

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

// One security as the reference keeps it: the values by mask bit (mask 2's
// from 32), integers and floats both as doubles.
struct RefSecurity {
    int16_t nMarket = 0;
    std::string code;
    std::string name;
    std::array<double, 64> values{};
};

uint32_t U32(const char* p) {
    uint32_t n;
    std::memcpy(&n, p, 4);
    return n;
}

// The GB18030 bytes up to the first zero within the field, as UTF-8.
std::string Utf8Name(iconv_t cd, const char* p, size_t nWidth) {
    size_t nIn = strnlen(p, nWidth);
    char out[4 * 44 + 4];
    char* pIn = const_cast<char*>(p);
    char* pOut = out;
    size_t nOut = sizeof(out);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &pIn, &nIn, &pOut, &nOut) == static_cast<size_t>(-1)) return std::string();
    return std::string(out, static_cast<size_t>(pOut - out));
}

void BM_RankingPage_Ref(benchmark::State& state) {
    listsbench::CNetwork& net = listsbench::Network();
    TallWorld();  // the page's request, journalled
    const std::vector<peer::JournalEntry> sent = net.peer.ChannelRequests(peer::kRankingFunction);
    if (sent.empty()) {
        state.SkipWithError("no request journalled");
        return;
    }
    const std::string request = sent.back().header + sent.back().body;
    // Which bits carry integers: the peer's field table.
    std::array<bool, 64> bInt{};
    for (const peer::ListField& f : peer::ListFields())
        bInt[static_cast<size_t>(f.nBit)] = f.bInt;
    iconv_t cd = iconv_open("UTF-8", "GB18030");

    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(net.peer.Port("100.1"));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) std::abort();
    int nOne = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof(nOne));
    std::vector<char> answer(16 + 65536);
    std::vector<RefSecurity> rows;
    for (auto _ : state) {
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size()))
            std::abort();
        size_t nGot = 0, nWant = 16;
        while (nGot < nWant) {
            const ssize_t n = recv(fd, answer.data() + nGot, answer.size() - nGot, 0);
            if (n <= 0) std::abort();
            nGot += static_cast<size_t>(n);
            if (nGot >= 16)
                nWant = 16 + (static_cast<uint8_t>(answer[12]) |
                              (static_cast<uint8_t>(answer[13]) << 8));
        }
        if (answer[4] & 0x10) std::abort();  // the peer sends its lists unpacked
        const char* pBody = answer.data() + 16;
        const size_t nBody = nWant - 16;
        rows.clear();
        if (nBody >= 26) {
            const uint32_t masks[2] = {U32(pBody), U32(pBody + 4)};
            int16_t nCount;
            std::memcpy(&nCount, pBody + 24, 2);
            const size_t nRow =
                68 + 4 * static_cast<size_t>(std::popcount(masks[0]) + std::popcount(masks[1]));
            const size_t nRows =
                nCount > 0 ? std::min<size_t>(static_cast<size_t>(nCount), (nBody - 26) / nRow) : 0;
            rows.resize(nRows);
            const char* p = pBody + 26;
            for (size_t r = 0; r < nRows; ++r, p += nRow) {
                RefSecurity& s = rows[r];
                std::memcpy(&s.nMarket, p, 2);
                s.code.assign(p + 2, strnlen(p + 2, 22));
                s.name = Utf8Name(cd, p + 24, 44);
                const char* pValue = p + 68;
                for (int nBit = 0; nBit < 64; ++nBit) {
                    if ((masks[nBit / 32] >> (nBit % 32) & 1) == 0) continue;
                    const uint32_t v = U32(pValue);
                    pValue += 4;
                    s.values[static_cast<size_t>(nBit)] = bInt[static_cast<size_t>(nBit)]
                                                              ? static_cast<int32_t>(v)
                                                              : std::bit_cast<float>(v);
                }
            }
        }
        benchmark::DoNotOptimize(rows.data());
    }
    close(fd);
    iconv_close(cd);
    if (rows.size() != kPageRows) state.SkipWithError("rows lost");
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_RankingPage_Ref)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
