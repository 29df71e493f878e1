// The form's quote snapshot: a 4651 answer handed to the form's channel
// entry (the checks, the mask walk, the default price into the price field,
// the protection price and the limits message to the hosting page) against
// a direct loop reading the same bytes with memcpy into a struct and
// computing the same bound with the same formula and the same price text.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/trade/order/OrderBenchWorld.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/order/ETradeWTView.h"

namespace {

constexpr int32_t kSnapSession = 9;
constexpr uint64_t kSnapBenchMask = ETradeWTView::kSnapshotMask;

// The hosting page: keeps the last message.
class SnapSink : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override { last = msg; }
    platform::CValue last;
};

// One answer: the security 300901 of market 0 with its eleven values.
std::string SnapBenchAnswer() {
    std::string b(94, '\0');
    auto put = [&b](size_t nAt, uint64_t n, size_t nBytes) {
        for (size_t i = 0; i < nBytes; ++i)
            b[nAt + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    };
    put(0, kSnapBenchMask & 0xFFFFFFFF, 4);
    put(4, kSnapBenchMask >> 32, 4);
    put(24, 1, 2);
    put(26, 0, 2);
    std::memcpy(b.data() + 28, "300901", 6);
    std::memcpy(b.data() + 50, "Bench", 5);
    // Bits 0 1 4 17 18 31 32 33 36 39 58.
    const float prices[] = {10.00F, 10.01F, 10.05F, 10.04F, 10.06F};
    for (float f : prices) {
        b.append(4, '\0');
        put(b.size() - 4, std::bit_cast<uint32_t>(f), 4);
    }
    b.append(4, '\0');
    put(b.size() - 4, 2, 4);  // decimals
    for (float f : {11.00F, 9.00F, 5.00F, 0.00F}) {
        b.append(4, '\0');
        put(b.size() - 4, std::bit_cast<uint32_t>(f), 4);
    }
    b.append(4, '\0');  // status 0
    return b;
}

struct SnapshotWorld {
    SnapshotWorld() {
        OrderBenchWorld& w = TheOrderBenchWorld();
        core =
            std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{w.root + "home/", w.root + "docs/"});
        client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = kSnapSession;
        if (!core->AddClient(client)) std::abort();
        QimJyCoreV2::SetSharedInstance(core.get());
        form = tk::MakeRef<ETradeWTView>(tk::CRect(0, 0, 310, 400), &w.sdk, 0, 0, 0, "ComboJY_Buy2",
                                         0);
        form->setM_pclient(client);
        form->setM_strzqdm("300901");
        form->m_setcode = 0;
        form->m_nsuresetcode = 0;
        form->m_strtip_jglz_tip = "cage";  // the protection price on any breed
        form->setVcdelegate(&sink);
        result.resultStat = 1;
        result.resultData = SnapBenchAnswer();
        result.receiveLen = static_cast<int32_t>(result.resultData.size());
    }
    std::unique_ptr<QimJyCoreV2> core;
    QimTC50ClientInfoPtr client;
    SnapSink sink;
    tk::TRef<ETradeWTView> form;
    HqResultData result;
};

SnapshotWorld& TheSnapshotWorld() {
    static SnapshotWorld* s_pWorld = new SnapshotWorld;  // lives for the run
    // Each world has its trade core: the one installed is the caller's, in
    // whatever order the benchmarks run.
    QimJyCoreV2::SetSharedInstance(s_pWorld->core.get());
    return *s_pWorld;
}

void BM_Snapshot_Ours(benchmark::State& state) {
    SnapshotWorld& w = TheSnapshotWorld();
    for (auto _ : state) {
        w.form->gppriceText->SetStringValue("");
        w.form->OnReceiveData(4651, ETradeWTView::kSnapshotReq, w.result);
        benchmark::DoNotOptimize(w.form->fkcbxj);
    }
    if (w.form->gppriceText->StringValue() != "10.06") state.SkipWithError("wrong price");
    if (std::fabs(w.form->fkcbxj - 10.26F) > 1e-4F) state.SkipWithError("wrong bound");
}
BENCHMARK(BM_Snapshot_Ours);

struct SnapRaw {
    uint32_t nMaskLo, nMaskHi;
    int16_t nCount, nMarket;
    char code[22];
    char name[44];
    struct Values {
        float fClose, fOpen, fNow, fBid1, fAsk1;
        uint32_t nDecimals;
        float fZtj, fDtj, fZkts, fIopv;
        uint32_t nStatus;
    } v;
};

void BM_Snapshot_Ref(benchmark::State& state) {
    const std::string bytes = SnapBenchAnswer();
    double fBound = 0;
    char szPrice[64];
    for (auto _ : state) {
        SnapRaw r;
        std::memcpy(&r.nMaskLo, bytes.data(), 4);
        std::memcpy(&r.nMaskHi, bytes.data() + 4, 4);
        std::memcpy(&r.nCount, bytes.data() + 24, 2);
        std::memcpy(&r.nMarket, bytes.data() + 26, 2);
        std::memcpy(r.code, bytes.data() + 28, 22);
        std::memcpy(r.name, bytes.data() + 50, 44);
        std::memcpy(&r.v, bytes.data() + 94, sizeof(r.v));
        const double fBase = std::strtod(
            (std::snprintf(szPrice, sizeof(szPrice), "%.2f", r.v.fAsk1), szPrice), nullptr);
        const double S = 100;
        const double fStep = std::trunc(0.02 * fBase * S + 0.5 + 0.001) / S;
        fBound = std::trunc((fStep + fBase) * S + 0.5 + 0.001) / S;
        if (r.v.fZtj > 0.00001 && r.v.fZtj < fBound) fBound = r.v.fZtj;
        benchmark::DoNotOptimize(fBound);
        benchmark::DoNotOptimize(szPrice);
    }
    if (std::fabs(fBound - 10.26) > 1e-9) state.SkipWithError("wrong bound");
}
BENCHMARK(BM_Snapshot_Ref);

}  // namespace
