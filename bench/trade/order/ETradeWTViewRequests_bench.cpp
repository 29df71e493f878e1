// The maximum-quantity request's text as the form builds it (the trade
// core's begin, the form's fields with JyMoneyText and field 362, the end
// of the record, GetMobIXStr) against a direct loop writing the same
// fields in the same order with IXCommon alone after the same begin.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/trade/order/OrderBenchWorld.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/order/ETradeWTView.h"
#include "ui/util/IXCommon.h"

namespace {

constexpr uint64_t kSession = 7;

// The run's hub, a trade core with one client and a buy form bound to it,
// made once.
struct RequestWorld {
    RequestWorld() {
        OrderBenchWorld& w = TheOrderBenchWorld();
        core =
            std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{w.root + "home/", w.root + "docs/"});
        client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = static_cast<int32_t>(kSession);
        client->inputsave.account = "310000001";
        client->inputsave.setPassword("bench-pw");
        ZHInfo main;
        main.account = "110000001";
        client->setMainzjzh(main);
        if (!core->AddClient(client)) std::abort();
        QimJyCoreV2::SetSharedInstance(core.get());
        form = tk::MakeRef<ETradeWTView>(tk::CRect(0, 0, 310, 400), &w.sdk, 0, 0, 0, "ComboJY_Buy2",
                                         0);
        form->setM_pclient(client);
        form->setM_strzqdm("600000");
        form->inputSave->gddm = "A123456789";
        form->inputSave->accoutType = 1;
    }
    std::unique_ptr<QimJyCoreV2> core;
    QimTC50ClientInfoPtr client;
    tk::TRef<ETradeWTView> form;
};

RequestWorld& World() {
    static RequestWorld* s_pWorld = new RequestWorld;  // lives for the run
    // Each world has its trade core: the one installed is the caller's, in
    // whatever order the benchmarks run.
    QimJyCoreV2::SetSharedInstance(s_pWorld->core.get());
    return *s_pWorld;
}

void BM_MaxRequest_Ours(benchmark::State& state) {
    RequestWorld& w = World();
    const ETradeWTView::WtRequestRow& row = *ETradeWTView::RequestRow(5);
    for (auto _ : state) {
        std::vector<ETradeWTView::WtField> fields =
            w.form->MaxBuySellFields("10.50", 0, 0, 12345678.90);
        std::optional<std::string> text = w.form->BuildRequestText(row, fields);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_MaxRequest_Ours);

void BM_MaxRequest_Ref(benchmark::State& state) {
    RequestWorld& w = World();
    for (auto _ : state) {
        std::unique_ptr<IXCommon> ix = w.core->Create5XCommon5(kSession, 0, "A123456789", 1);
        ix->SetItemValue2(130, std::string("0"), 0);
        ix->SetItemValue2(140, std::string("600000"), 0);
        ix->SetItemValue2(949, std::string("10.50"), 0);
        ix->SetItemValue2(301, std::string("12345678.900"), 0);
        ix->SetItemValue2(166, std::string("0"), 0);
        ix->SetItemValue2(213, std::string("G"), 0);
        ix->SetItemValue2(362, std::string("MAC.Stock.Buy"), 0);
        ix->AddEOL();
        ix->SetEOR();
        std::optional<std::string> text = ix->GetMobIXStr();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_MaxRequest_Ref);

}  // namespace
