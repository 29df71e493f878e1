// The quote hub's simple quotes beside their anchors: an 80-row column
// answer through the mask reader to its JSON text against RapidJSON's
// Writer writing the same rows from texts formatted beforehand, and with
// the numbers formatted inside the clock as the hub formats them; a 10-level
// bid/ask answer against a loop copying the same fields with memcpy,
// formatting the prices with snprintf and computing the two limits; a
// bid/ask fetch through the hub, the channel and quote_peer to the view's
// callback against the bare channel round trip of the same request and
// answer.
#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <stdlib.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/DataService_HQ.h"
#include "SessionManager/bridge/SessionMgr.h"
#include "bench/support/QuoteHostsOver.h"
#include "bench/support/ScratchHome.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/peers/common/QuoteAnswers.h"
#include "tests/support/QuotePeer.h"
#include "ui/quote/EComm.h"
#include "ui/quote/MmpInfo.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"

namespace {

// Each column answer carries this many rows, and both reference writers produce the same number.
constexpr int kRows = 80;
// The bits the hub reads: 0-18, 21-29 and 31.
constexpr uint32_t kHubBits = 0x0007FFFFu | 0x3FE00000u | 0x80000000u;
// There are 31 columns, so a full answer has 80 x 31 = 2,480 cells. The reference writers take
// their row width from this array, so a change here keeps them in step.
const int kColumns[] = {2,  3,  4,  5,  6,  9,  10, 11, 12, 14, 15, 17,  19,  20,   23,  24,
                        25, 26, 35, 36, 37, 38, 39, 46, 52, 83, 85, 107, 169, 1003, 1004};

// A view that answers both callbacks and keeps nothing.
class Sink : public tk::CRefObject, public IQimCoreReceiver {
public:
    // Claims every callback it is asked about, so no delivery is held back for want of a method.
    bool RespondsTo(std::string_view) const override { return true; }
    void OnHQMmpRecive(const QimObjectDict&, const QimObject&) override { ++nCalls; }
    void OnHQMmpRecive2(const QimObjectDict&, const QimObject&) override { ++nCalls; }
    size_t nCalls = 0;
};

// The counterpart of Sink for the bare channel: it counts deliveries so the sender can tell when
// its answer is in.
class Receiver : public CAsyncRecvObject {
public:
    void OnReceiveData(int32_t, int32_t, const HqResultData&) override { ++nCalls; }
    size_t nCalls = 0;
};

// The main loop and a scratch data folder, once per run.
struct Scene {
    // The scratch home is chosen before anything else, so later path look-ups go there and not to
    // the user's own folder. The loop and the main thread are installed process-wide, with the
    // session manager created after them.
    Scene() {
        UseBenchScratchHome();
        QimUtil::SetUseDocumentPath(1);
        tk::CRunLoop::SetMain(&loop);
        platform::SetMainThread(&mainThread);
        qim::bridge::SessionMgr::CreateInstance();
    }
    // Members are constructed before the constructor's body runs, so the addresses it installs
    // point to finished objects. They stay installed, which is why the scene must not be destroyed
    // while benchmarks run.
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
};

Scene& TheScene() {
    static Scene* s_pScene = new Scene;  // lives for the run
    return *s_pScene;
}

// Raw values of a quote row: prices about 10, counts, decimals 2.
uint32_t RawValue(int nBit, int nRow) {
    if (nBit == 31) return 2;
    // These bits hold whole numbers and the rest hold floats. Bit 5 of row 0 is 100005, and bit 21
    // of row 79 is 100000 + 2923 + 21 = 102944.
    const bool bCount = nBit == 5 || nBit == 8 || nBit == 9 || (nBit >= 21 && nBit <= 22) ||
                        (nBit >= 24 && nBit <= 26) || nBit == 28;
    if (bCount) return static_cast<uint32_t>(100000 + 37 * nRow + nBit);
    // The float's bit pattern goes into the 32-bit slot unchanged; a plain conversion would store
    // 10 for 10.03. Prices run from 10.00 to 11.08 (row 79, bit 29).
    return std::bit_cast<uint32_t>(10.0f + 0.01f * static_cast<float>(nRow + nBit));
}

// Builds the frame with the peer's own encoder, then overwrites each row's values in place, so
// that the rows differ while heads and layout stay the encoder's.
std::string ColumnAnswer() {
    peer::SecurityData d;
    d.name = "Bank";
    std::vector<peer::FieldMaskItem> items;
    std::vector<std::string> codes;
    for (int i = 0; i < kRows; ++i) {
        char sz[8];
        std::snprintf(sz, sizeof(sz), "6%05d", i);
        // All rows point at the one d, which has to live until FieldMaskAnswer returns. The codes
        // run from 600000 to 600079.
        items.push_back({{1, sz}, &d});
    }
    std::string body = peer::FieldMaskAnswer(kHubBits, 0, items);
    // 19 bits from 0 to 18, nine from 21 to 29 and bit 31 make 29 values, so a row is its head
    // plus 116 bytes.
    const size_t nValues = static_cast<size_t>(std::popcount(kHubBits));
    const size_t nRowSize = peer::kFieldMaskItemHead + 4 * nValues;
    for (int i = 0; i < kRows; ++i) {
        size_t nAt =
            peer::kFieldMaskHead + nRowSize * static_cast<size_t>(i) + peer::kFieldMaskItemHead;
        for (int nBit = 0; nBit < 32; ++nBit) {
            // A bit that is not in the mask takes no space in the row. Bits 19 and 20 are skipped,
            // so bit 21 is the twentieth value and starts at offset 76, not 84.
            if ((kHubBits >> nBit & 1) == 0) continue;
            const uint32_t v = RawValue(nBit, i);
            // Copied bytewise because a slot in the string need not be aligned for a 32-bit store.
            std::memcpy(&body[nAt], &v, 4);
            nAt += 4;
        }
    }
    return body;
}

// Wraps a raw body in the dictionary the hub's receive methods are given here: a zero ERR_CODE and
// the bytes under KEY_DATA.
platform::CValue Answer(const std::string& body) {
    platform::CValue a = platform::CValue::Dictionary();
    a.Set("ERR_CODE", platform::CValue::Integer(0));
    a.Set("KEY_DATA", platform::CValue::Bytes(body));
    return a;
}

void BM_ColumnAnswer_Ours(benchmark::State& state) {
    Scene& scene = TheScene();
    QimCore hub;
    auto sink = tk::MakeRef<Sink>();
    auto pParam = std::make_shared<QimObjectDict>();
    (*pParam)["destview"] = QimObject(sink);
    platform::CValue columns = platform::CValue::Array();
    for (int c : kColumns)
        columns.Append(platform::CValue::Integer(c));
    (*pParam)["ColID"] = QimObject(columns);
    // Built once, so the clock covers reading and converting the answer, not making it.
    const platform::CValue answer = Answer(ColumnAnswer());
    for (auto _ : state) {
        hub.OnReceiveHq2(answer, pParam);
        // Runs what the hub has queued on the main loop, so the view's callback is timed with its
        // answer and no work piles up between iterations.
        scene.loop.RunPending();
    }
    // Exactly one callback per answer is expected; fewer or more marks the run as failed.
    if (sink->nCalls != static_cast<size_t>(state.iterations()))
        state.SkipWithError("answers lost");
}

void BM_ColumnAnswer_Ref(benchmark::State& state) {
    // The same rows as texts, formatted before the clock runs.
    std::vector<std::vector<std::string>> rows;
    // Each row becomes 33 texts: the code, the name and 31 numbers. The market is written as an
    // integer in the timed loop.
    for (int i = 0; i < kRows; ++i) {
        std::vector<std::string> row;
        char sz[64];
        std::snprintf(sz, sizeof(sz), "6%05d", i);
        row.push_back(sz);
        row.push_back("Bank");
        for (size_t k = 0; k < std::size(kColumns); ++k) {
            std::snprintf(sz, sizeof(sz), "%.2f", 10.0 + 0.01 * (i + static_cast<int>(k)));
            row.push_back(sz);
        }
        rows.push_back(row);
    }
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("ColID");
        writer.String("[2,3,4]");
        writer.Key("StkInfo");
        writer.StartArray();
        for (const auto& row : rows) {
            writer.StartArray();
            writer.Int(1);
            // Passing the length spares the writer a strlen for each text.
            for (const std::string& text : row)
                writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
            writer.EndArray();
        }
        writer.EndArray();
        writer.EndObject();
        // Without a use of the buffer the compiler could drop the writing.
        benchmark::DoNotOptimize(buffer.GetString());
    }
}

// The same rows with the numbers formatted inside the clock, as the hub
// does from the answer's raw values: the writing plus the formatting.
void BM_ColumnAnswer_RefFormatting(benchmark::State& state) {
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("ColID");
        writer.String("[2,3,4]");
        writer.Key("StkInfo");
        writer.StartArray();
        for (int i = 0; i < kRows; ++i) {
            char sz[64];
            writer.StartArray();
            writer.Int(1);
            // The length snprintf returns is handed straight to the writer. sz can be reused for
            // the next cell because the writer has copied the characters into its buffer by then.
            const int nCode = std::snprintf(sz, sizeof(sz), "6%05d", i);
            writer.String(sz, static_cast<rapidjson::SizeType>(nCode));
            writer.String("Bank");
            for (size_t k = 0; k < std::size(kColumns); ++k) {
                const int n =
                    std::snprintf(sz, sizeof(sz), "%.2f", 10.0 + 0.01 * (i + static_cast<int>(k)));
                writer.String(sz, static_cast<rapidjson::SizeType>(n));
            }
            writer.EndArray();
        }
        writer.EndArray();
        writer.EndObject();
        benchmark::DoNotOptimize(buffer.GetString());
    }
}

// One answer serves the hub, the memcpy loop and quote_peer, so all of the bid/ask benchmarks work
// on the same bytes.
std::string MmpAnswer() {
    peer::SecurityData d;
    d.quote.key = {1, "600000"};
    d.name = "\xc6\xd6\xb7\xa2\xd2\xf8\xd0\xd0";
    d.quote.fClose = 10.0f;
    d.quote.fNow = 10.5f;
    for (int i = 0; i < 10; ++i)
        d.quote.levels.push_back(peer::PatternLevel(i));
    return peer::CombinedQuoteAnswer(d);
}

void BM_MmpAnswer_Ours(benchmark::State& state) {
    Scene& scene = TheScene();
    QimCore hub;
    auto sink = tk::MakeRef<Sink>();
    auto pParam = std::make_shared<QimObjectDict>();
    (*pParam)["destview"] = QimObject(sink);
    (*pParam)["option"] = QimObject(platform::CValue::Text(""));
    const platform::CValue answer = Answer(MmpAnswer());
    for (auto _ : state) {
        // Enters the hub where a received answer would, so no request or network is part of this
        // time.
        hub.OnHQMmpRecive1(answer, pParam);
        scene.loop.RunPending();
    }
    if (sink->nCalls != static_cast<size_t>(state.iterations()))
        state.SkipWithError("answers lost");
}

void BM_MmpAnswer_Ref(benchmark::State& state) {
    const std::string body = MmpAnswer();
    for (auto _ : state) {
        // Each array is one byte longer than its field and zeroed, so a code of 22 or a name of 44
        // bytes without a terminator still ends in a null.
        char szCode[23] = {}, szName[45] = {};
        int16_t nMarket;
        float fClose, fNow;
        std::memcpy(&nMarket, &body[8], 2);
        std::memcpy(szCode, &body[10], 22);
        std::memcpy(szName, &body[32], 44);
        // The cast makes the byte signed on every platform, whatever the sign of plain char.
        const int nDecimals = static_cast<int8_t>(body[76]);
        std::memcpy(&fClose, &body[108], 4);
        std::memcpy(&fNow, &body[124], 4);
        // The flag picks the side: true gives the upper limit and false the lower, both worked out
        // from the previous close.
        const float fTop =
            qim::mobile::CalcPriceLimit(szCode, szName, nMarket, true, nDecimals, fClose);
        const float fLow =
            qim::mobile::CalcPriceLimit(szCode, szName, nMarket, false, nDecimals, fClose);
        char sz[4][32];
        const float af[4] = {fClose, fNow, fTop, fLow};
        for (int i = 0; i < 4; ++i)
            std::snprintf(sz[i], sizeof(sz[i]), "%.*f", nDecimals, static_cast<double>(af[i]));
        std::vector<MmpInfo> levels(10);
        for (size_t i = 0; i < levels.size(); ++i) {
            // Levels are packed 20 bytes apart from offset 216, so level 9 starts at 396 and the
            // body must hold at least 416 bytes. Within a level the buy side fills bytes 0 to 9
            // and the sell side 10 to 19: price, quantity, then a two-byte seat count. The fields
            // are not all aligned, hence memcpy.
            const char* p = body.data() + 216 + 20 * i;
            uint32_t nBuy, nSell;
            std::memcpy(&levels[i].buyp, p, 4);
            std::memcpy(&nBuy, p + 4, 4);
            std::memcpy(&levels[i].buyseatnum, p + 8, 2);
            std::memcpy(&levels[i].sellp, p + 10, 4);
            std::memcpy(&nSell, p + 14, 4);
            std::memcpy(&levels[i].sellseatnum, p + 18, 2);
            // Quantities pass through 32-bit locals so that they are converted by value to the
            // field's own type, not copied over part of it.
            levels[i].buyv = nBuy;
            levels[i].sellv = nSell;
        }
        benchmark::DoNotOptimize(sz);
        benchmark::DoNotOptimize(levels.data());
    }
}

// quote_peer answering 4650 with the 10-level answer, and the host table
// with both channels open over it.
struct Network {
    Network() {
        std::string hex;
        static const char kDigits[] = "0123456789abcdef";
        // The loop keeps the temporary string alive until it ends. The byte is unsigned so that
        // values of 0x80 and above index kDigits correctly.
        for (unsigned char c : MmpAnswer()) {
            hex.push_back(kDigits[c >> 4]);
            hex.push_back(kDigits[c & 15]);
        }
        if (!peer.Start("cluster 100 channel\ncluster 101 channel\nchan 4650 hex=" + hex + "\n"))
            std::abort();
        // Has to follow Start, since the cluster elements describe the running peer.
        hosts = benchsupport::QuoteHostsOver(peer.ClusterElements());
    }
    QuotePeer peer;
    std::unique_ptr<QimQuoteHosts> hosts;
};

Network& TheNetwork() {
    static Network* s_pNet = new Network;  // lives for the run
    return *s_pNet;
}

void BM_FetchRoundTrip_Ours(benchmark::State& state) {
    Scene& scene = TheScene();
    // Called for its effect: the shared host table must exist before the hub is constructed.
    TheNetwork();
    QimCore hub;  // takes the shared host table as its application delegate
    auto sink = tk::MakeRef<Sink>();
    for (auto _ : state) {
        const size_t nBefore = sink->nCalls;
        hub.FetchHqInfo(1, "600000", 10, QimObject(sink), QimObject());
        // The answer comes back through this loop, so it is run until the count moves or the
        // deadline passes. A fetch that times out leaves the count short, and the check after the
        // loop reports it.
        scene.loop.RunUntil([&] { return sink->nCalls > nBefore; }, scene.loop.Now() + 10);
    }
    if (sink->nCalls != static_cast<size_t>(state.iterations()))
        state.SkipWithError("answers lost");
}

void BM_FetchRoundTrip_Ref(benchmark::State& state) {
    Scene& scene = TheScene();
    EComm* pMain = TheNetwork().hosts->GetHqHostComm();
    Receiver sink;
    // The number handed out here goes into each send, so that the channel can bring the answer
    // back to this receiver.
    const int16_t nObj = static_cast<int16_t>(pMain->areceiver()->SetWinobjs(&sink));
    // The request is written out by hand: the function number in bytes 0 and 1, then the same 1,
    // 600000 and 10 that the hub's version passes to FetchHqInfo, at bytes 2, 4 to 9 and 31.
    std::string body(42, '\0');
    const uint16_t nFunc = 4650;
    std::memcpy(&body[0], &nFunc, 2);
    body[2] = 1;
    std::memcpy(&body[4], "600000", 6);
    body[26] = 1;
    body[31] = 10;
    for (auto _ : state) {
        const size_t nBefore = sink.nCalls;
        pMain->AsyncSendData(body.data(), body.size(), nObj, 4650);
        scene.loop.RunUntil([&] { return sink.nCalls > nBefore; }, scene.loop.Now() + 10);
    }
}

}  // namespace

BENCHMARK(BM_ColumnAnswer_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColumnAnswer_Ref)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColumnAnswer_RefFormatting)->Unit(benchmark::kMicrosecond);
// A fixed count gives the hub and its reference the same number of passes, instead of letting the
// library choose one for each.
BENCHMARK(BM_MmpAnswer_Ours)->Unit(benchmark::kMicrosecond)->Iterations(100000);
BENCHMARK(BM_MmpAnswer_Ref)->Unit(benchmark::kMicrosecond)->Iterations(100000);
// Measured in wall time, since most of a round trip may be spent waiting, which CPU time does not
// show.
BENCHMARK(BM_FetchRoundTrip_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FetchRoundTrip_Ref)->Unit(benchmark::kMicrosecond)->UseRealTime();
