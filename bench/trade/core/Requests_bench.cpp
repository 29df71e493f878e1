// Request building: Create5XCommon5 on a client with 20 holder accounts,
// three fields more, the end of line and record and the mobile IX text,
// against a direct loop writing the same fields in the same order with
// IXCommon.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/trade/core/CoreBenchWorld.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "ui/util/IXCommon.h"

namespace {

// BenchClient() registers one client under kSession, and the two benchmarks then build the same
// request for it: one lets the core find the client by session and fill in the common fields, the
// other writes those fields out by hand. The client is static and shared, so it is added to the
// core once even though both benchmarks ask for it. Neither loop changes it.
constexpr uint64_t kSession = 4242;
constexpr int kHolders = 20;

// The client, added once; its matching holder account is the last one.
QimTC50ClientInfoPtr BenchClient() {
    static QimTC50ClientInfoPtr s_client = [] {
        auto client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = static_cast<int32_t>(kSession);
        client->qsid = 999;
        client->inputsave.account = "880001";
        client->inputsave.setPassword("p&w=1%x");
        ZHInfo khh;
        khh.account = "880001";
        khh.wtfs = 32;
        client->setKhh(khh);
        ZHInfo main;
        main.account = "Z1";
        client->setMainzjzh(main);
        client->curptzjzh = "Z1";
        // Codes run from A100000000 to A100000019 and zhlb alternates between 0 and 1. The last
        // one has zhlb 19 % 2 = 1, which agrees with the 1 passed to Create5XCommon5 and written
        // to field 125 below.
        for (int i = 0; i < kHolders; ++i) {
            auto gd = std::make_shared<GDInfo>();
            gd->gddm = std::string("A").append(std::to_string(100000000 + i));
            gd->zhlb = i % 2;
            gd->zjzh = "Z1";
            client->gdinfo->push_back(gd);
        }
        if (!corebench::TheWorld().core->AddClient(client)) std::abort();
        return client;
    }();
    return s_client;
}

// This repeats the formula for the last gddm above and gives A100000019; the two must change
// together.
const std::string kHolder = std::string("A").append(std::to_string(100000000 + kHolders - 1));

void BM_Build_Ours(benchmark::State& state) {
    QimJyCoreV2& core = *corebench::TheWorld().core;
    // Called for its effect: the session has to be known to the core before the first timed
    // request.
    BenchClient();
    for (auto _ : state) {
        std::unique_ptr<IXCommon> ix = core.Create5XCommon5(kSession, 0, kHolder, 1);
        ix->SetItemValue2(140, std::string("600000"), 0);
        ix->SetItemValue2(144, std::string("10.50"), 0);
        ix->SetItemValue2(145, std::string("100"), 0);
        ix->AddEOL();
        ix->SetEOR();
        benchmark::DoNotOptimize(ix->GetMobIXStr());
    }
}
BENCHMARK(BM_Build_Ours);

void BM_Build_Ref(benchmark::State& state) {
    QimTC50ClientInfoPtr client = BenchClient();
    for (auto _ : state) {
        IXCommon ix;
        ix.WriteInit("0", 4096);
        ix.SetItemValue2(120, client->inputsave.account, 0);
        // The password is read from the client inside the loop, so its cost counts in this time
        // too.
        std::optional<std::string> password = client->inputsave.password();
        ix.SetItemValue2(134, password, 0);
        ix.SetItemValue2(123, kHolder, 0);
        ix.SetItemValue2(125, std::string("1"), 0);
        // Z1 here and 32 in field 110 are literals that repeat what BenchClient() sets, so a
        // change to the client has to be made here as well.
        ix.SetItemValue2(121, std::string("Z1"), 0);
        ix.SetItemValue2(1235, std::string("verav"), 0);  // no bridge: MachInfo 3
        ix.SetItemValue2(110, std::string("32"), 0);
        ix.SetItemValue2(361, std::string("1,KCB,GZ,CYBXG,BJS,#0300000100#,"), 0);
        ix.SetItemValue2(140, std::string("600000"), 0);
        ix.SetItemValue2(144, std::string("10.50"), 0);
        ix.SetItemValue2(145, std::string("100"), 0);
        ix.AddEOL();
        ix.SetEOR();
        benchmark::DoNotOptimize(ix.GetMobIXStr());
    }
}
BENCHMARK(BM_Build_Ref);

}  // namespace
