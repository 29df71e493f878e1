// The quote channel's costs beside their anchors: assembly and inflation of
// a 64,000-byte body handed over in 1,460-byte chunks (after the send that
// puts its request in flight) against uncompress of the same bytes in one
// buffer; one million deliveries over 200 receivers
// against an unordered_map look-up and a virtual call; a 4650 round trip
// through the channel on the run loop against a blocking socket.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/peers/common/QuoteChannelFrame.h"
#include "tests/support/QuotePeer.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimQuoteHosts.h"

namespace {

// At 1,460 bytes a chunk, the packed answer of about 20 KB arrives in roughly 14 pieces, the last
// one shorter.
constexpr size_t kBody = 64000;
constexpr size_t kChunk = 1460;

// The bytes come from a linear congruential generator with a fixed seed, so both assembly
// benchmarks inflate identical data on every run. The arithmetic is unsigned and wraps modulo 2^32
// by definition. The generator steps on each byte, though only one byte in four uses it, and takes
// bits 16 to 23 because the low bits of such a generator repeat after short periods.
std::string Body() {
    std::string s(kBody, '\0');
    uint32_t n = 12345;
    for (size_t i = 0; i < kBody; ++i) {
        n = n * 1103515245 + 12345;
        // Records of small numbers: one byte in four varies, about 20 KB packed.
        s[i] = static_cast<char>((i % 4 == 0) ? (n >> 16) & 0xFF : 0);
    }
    return s;
}

// The byte total lets a benchmark prove that whole bodies arrived. The call count lets a round
// trip wait for its own answer.
class Counting : public CAsyncRecvObject {
public:
    void OnReceiveData(int32_t, int32_t, const HqResultData& r) override {
        nBytes += static_cast<size_t>(r.receiveLen);
        ++nCalls;
    }
    size_t nBytes = 0;
    size_t nCalls = 0;
};

void BM_Assembly_Ours(benchmark::State& state) {
    peer::ChannelAnswer a;
    // The answer is addressed to object 1, the same number the send below passes, and relies on
    // the first receiver registered with a fresh EComm getting it.
    a.nObj = 1;
    a.nFunction = 4654;
    a.body = Body();
    a.bCompress = true;
    const std::string answer = peer::BuildChannelAnswer(a);
    EComm comm;
    Counting sink;
    comm.areceiver()->SetWinobjs(&sink);
    // Connected without a socket: each send puts the request the answer
    // belongs to in flight and writes nothing.
    comm.setConnFlag(true);
    const std::string request(42, '\0');
    for (auto _ : state) {
        comm.AsyncSendData2(request.data(), request.size(), 1, 0);
        // substr clips at the end of the string, so the last chunk needs no case of its own.
        for (size_t n = 0; n < answer.size(); n += kChunk)
            comm.ProcessMainThread(answer.substr(n, kChunk));
    }
    // Checked after the loop, outside the clock. Each iteration must deliver the full 64,000
    // inflated bytes, so a lost or shortened answer turns the result into an error instead of a
    // flattering time.
    if (sink.nBytes != kBody * static_cast<size_t>(state.iterations()))
        state.SkipWithError("answers lost");
    state.counters["packed"] = static_cast<double>(answer.size());
}

void BM_Assembly_Ref(benchmark::State& state) {
    peer::ChannelAnswer a;
    a.body = Body();
    a.bCompress = true;
    const std::string answer = peer::BuildChannelAnswer(a);
    std::vector<char> out(kBody);
    for (auto _ : state) {
        // The chunks are cut and joined here too, so both sides pay for the same substr copies.
        std::string gathered;
        for (size_t n = 0; n < answer.size(); n += kChunk)
            gathered += answer.substr(n, kChunk);
        // uncompress reads the room from nOut and overwrites it with the inflated size, so it has
        // to be set again on each pass. The 16 bytes skipped below are the answer's head, which is
        // not part of the zlib stream.
        uLongf nOut = kBody;
        uncompress(reinterpret_cast<Bytef*>(out.data()), &nOut,
                   reinterpret_cast<const Bytef*>(gathered.data()) + 16, gathered.size() - 16);
        benchmark::DoNotOptimize(out.data());
    }
}

// A bare interface with the same arguments, so the reference pays for one virtual call and nothing
// else besides the look-up.
struct RefReceiver {
    virtual ~RefReceiver() = default;
    virtual void OnReceiveData(int32_t, int32_t, const HqResultData&) = 0;
};
struct RefCounting : RefReceiver {
    void OnReceiveData(int32_t, int32_t, const HqResultData& r) override {
        nBytes += static_cast<size_t>(r.receiveLen);
    }
    size_t nBytes = 0;
};

// One iteration hands each receiver 1,000,000 / 200 = 5,000 deliveries.
constexpr int kReceivers = 200;
constexpr int kDeliveries = 1000000;

void BM_Dispatch_Ours(benchmark::State& state) {
    AsyncRecver registry;
    // Each receiver sits in its own allocation, so the raw pointers given to the registry stay
    // valid while the vector grows.
    std::vector<std::unique_ptr<Counting>> receivers;
    for (int i = 0; i < kReceivers; ++i) {
        receivers.push_back(std::make_unique<Counting>());
        registry.SetWinobjs(receivers.back().get());
    }
    HqResultData r;
    r.resultStat = 1;
    r.receiveLen = 1;
    for (auto _ : state) {
        // Object numbers run from 1 to 200: i = 0 goes to 1, i = 199 to 200 and i = 200 to 1
        // again. Consecutive deliveries therefore go to different receivers.
        for (int i = 0; i < kDeliveries; ++i)
            registry.OnReceive(1 + i % kReceivers, 4650, i, r);
    }
}

void BM_Dispatch_Ref(benchmark::State& state) {
    std::unordered_map<int, RefReceiver*> map;
    std::vector<std::unique_ptr<RefCounting>> receivers;
    for (int i = 0; i < kReceivers; ++i) {
        receivers.push_back(std::make_unique<RefCounting>());
        // Keys start at 1 to match the numbers looked up below; the map borrows the pointers and
        // the vector owns the objects.
        map[i + 1] = receivers.back().get();
    }
    HqResultData r;
    r.resultStat = 1;
    r.receiveLen = 1;
    for (auto _ : state) {
        for (int i = 0; i < kDeliveries; ++i) {
            auto it = map.find(1 + i % kReceivers);
            if (it != map.end()) it->second->OnReceiveData(4650, i, r);
        }
        benchmark::DoNotOptimize(receivers[0]->nBytes);
    }
}

// The peer answering 4650 with 396 bytes.
QuotePeer& Peer() {
    // Started once, on the first call, and never deleted, so the reference stays good until the
    // process ends.
    static QuotePeer* s_pPeer = [] {
        auto* p = new QuotePeer();
        std::string body(396, 'q');
        std::string hex;
        static const char kDigits[] = "0123456789abcdef";
        // The byte must be unsigned: a negative char would shift to a negative index into kDigits.
        // 'q' is 0x71 and becomes "71".
        for (unsigned char c : body) {
            hex.push_back(kDigits[c >> 4]);
            hex.push_back(kDigits[c & 15]);
        }
        if (!p->Start("cluster 100 channel\ncluster 101 channel\nchan 4650 hex=" + hex + "\n"))
            std::abort();
        return p;
    }();
    return *s_pPeer;
}

// The function number goes in low byte first: 4650 is 0x122A, so byte 0 is 0x2A and byte 1 is
// 0x12. The other 40 bytes stay zero.
std::string Body4650() {
    std::string body(42, '\0');
    body[0] = static_cast<char>(4650 & 0xFF);
    body[1] = static_cast<char>(4650 >> 8);
    return body;
}

void BM_RoundTrip_Ours(benchmark::State& state) {
    QuotePeer& peer = Peer();
    // The loop and the main thread are installed before the host table is built. The inner scope
    // destroys the table while both are still in place, and only then are the old ones put back.
    tk::CRunLoop loop(&platform::CSystemClock::Instance());
    tk::CRunLoop* pOldLoop = tk::CRunLoop::SetMain(&loop);
    tk::CRunLoopMainThread mainThread;
    platform::IMainThread* pOldMain = platform::SetMainThread(&mainThread);
    {
        std::string xml = "<Optional><TAEngine><ClusterGroup>" + peer.ClusterElements() +
                          "</ClusterGroup></TAEngine></Optional>";
        QimQuoteHosts hosts([xml] { return xml; }, [] { return platform::CValue(); });
        QimQuoteHosts::SetShared(&hosts);
        hosts.LoadVeRAVXml();
        hosts.MakeChannels();
        EComm* pMain = hosts.GetHqHostComm();
        Counting sink;
        int16_t nObj = static_cast<int16_t>(pMain->areceiver()->SetWinobjs(&sink));
        const std::string body = Body4650();
        for (auto _ : state) {
            // Counted before the send, so the wait ends on an answer to this request even if it is
            // delivered before RunUntil starts. The deadline keeps a lost answer from hanging the
            // run.
            size_t nBefore = sink.nCalls;
            pMain->AsyncSendData2(body.data(), body.size(), nObj, 4650);
            loop.RunUntil([&] { return sink.nCalls > nBefore; }, loop.Now() + 10);
        }
        QimQuoteHosts::SetShared(nullptr);
    }
    platform::SetMainThread(pOldMain);
    tk::CRunLoop::SetMain(pOldLoop);
}

void BM_RoundTrip_Ref(benchmark::State& state) {
    QuotePeer& peer = Peer();
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(peer.Port("100.1"));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) std::abort();
    int nOne = 1;
    // Turns off Nagle's algorithm, so the small request leaves at once.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof(nOne));
    std::string request(10, '\0');
    request[1] = 1;
    request[5] = 1;
    // Both fields hold 42, the size of the body appended below; the whole request is 10 + 42 = 52
    // bytes.
    request[6] = request[8] = 42;
    request += Body4650();
    // The length field has 16 bits, so the largest frame, 16 + 65,535 bytes, still fits and recv
    // is never offered an empty buffer.
    std::vector<char> answer(65536 + 16);
    for (auto _ : state) {
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        // TCP may split the answer anywhere. The loop first wants only the 16-byte head, then
        // raises the goal from the length in bytes 12 and 13: 0x8C and 0x01 give 396, so it reads
        // on to 412. The casts to uint8_t keep 0x8C from being sign-extended.
        size_t nGot = 0, nWant = 16;
        while (nGot < nWant) {
            ssize_t n = recv(fd, answer.data() + nGot, answer.size() - nGot, 0);
            if (n <= 0) std::abort();
            nGot += static_cast<size_t>(n);
            if (nGot >= 16)
                nWant = 16 + (static_cast<uint8_t>(answer[12]) |
                              (static_cast<uint8_t>(answer[13]) << 8));
        }
    }
    close(fd);
}

}  // namespace

BENCHMARK(BM_Assembly_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Assembly_Ref)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dispatch_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dispatch_Ref)->Unit(benchmark::kMillisecond);
// Wall time is what counts here, because the thread's CPU time would leave out the wait for the
// peer.
BENCHMARK(BM_RoundTrip_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RoundTrip_Ref)->Unit(benchmark::kMicrosecond)->UseRealTime();
