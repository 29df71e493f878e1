// The holdings page's intake of a 500-row holdings answer (1114 from
// trading_peer's demo centre, its rows repeated; one answer frame of the
// trading link holds at most 64 KB, about 500 holdings rows): OnReceiveData
// from the answer as the bridge hands it over to the reloaded table (parse,
// rows with the item builder, columns, positions, sort, reload), against a
// direct loop reading the same answer with the data set reader into vectors
// of strings.
// The page is shown without its bar, so no funds summary is summed and no
// funds query follows; the anchor sums nothing either.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/trade/query/peer/ListPeerFixture.h"
#include "trade/query/ETradeUserInfoView.h"
#include "trade/query/TradeQueryCatalogue.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/IXCommon.h"

namespace {

constexpr int kRows = 500;
constexpr int32_t kHoldingsTag = 146;  // the holdings page

class HoldingsWorld : public ClientInfoPeerTest {
public:
    HoldingsWorld() {
        SetUp();
        Build();
    }
    ~HoldingsWorld() override {
        view = nullptr;
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_custom.reset();
        m_pShared.reset();
        TearDown();
    }
    void TestBody() override {}

    void Build() {
        Start({"--query-rows=1114:" + std::to_string(kRows)});
        if (HasFailure()) return Fail("the centre did not start");
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_sdk.bridge = m_bridge.get();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        if (pHub == nullptr) return Fail("no hub");
        m_custom = pHub->GetCustomSetting();
        m_custom->setM_qsjc("");
        querytest::AddDemoHolders(*client, customer);
        client->m_bconlogflag = true;
        QimJyCoreV2::SetSharedInstance(core.get());
        view = tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, 900, 500), &m_sdk, 0, kHoldingsTag,
                                               0, false);
        std::unique_ptr<IXCommon> ix = core->Create5XCommon(m_nSession, 0);
        ix->SetItemValue2(1207, std::string("P"), 0);
        answer = Send(1114, std::move(ix));
        option = platform::CValue::Dictionary();
        option.AppendTextEntry("INDEX", std::to_string(tradequery::kQueryGfcx));
        option.AppendTextEntry("SESSIONID", std::to_string(client->sessionid));
        bReady = answer.Get("ERR_CODE").AsInteger() == 0;
        if (!bReady) Fail(("the holdings answer: " + answer.Get("ERR_INFO").AsText()).c_str());
    }

    static void Fail(const char* pszWhat) { std::fprintf(stderr, "holdings bench: %s\n", pszWhat); }

    querytest::ListPeerSdk m_sdk;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::shared_ptr<CustomSetting> m_custom;
    tk::TRef<ETradeUserInfoView> view;
    platform::CValue answer;
    platform::CValue option;
    bool bReady = false;
};

HoldingsWorld& World() {
    // Torn down at exit: the centre and the bridge's threads end before the
    // process's statics go.
    static HoldingsWorld s_world;
    return s_world;
}

void BM_HoldingsIntake_Ours(benchmark::State& state) {
    HoldingsWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the centre or the holdings answer failed");
        return;
    }
    ETradeUserInfoView& v = *w.view;
    for (auto _ : state) {
        state.PauseTiming();
        v.cleardsdata();
        platform::CValue answer = w.answer;
        platform::CValue option = w.option;
        state.ResumeTiming();
        v.OnReceiveData(&answer, &option);
        if (v.showDataArray.size() != size_t(kRows)) {
            state.SkipWithError(("rows: " + std::to_string(v.showDataArray.size())).c_str());
            break;
        }
    }
}
BENCHMARK(BM_HoldingsIntake_Ours)->Unit(benchmark::kMillisecond);

void BM_HoldingsIntake_Ref(benchmark::State& state) {
    HoldingsWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the centre or the holdings answer failed");
        return;
    }
    const platform::TextEncoding kGb = platform::TextEncoding::kGb18030;
    for (auto _ : state) {
        IXCommon ix;
        ix.ReadInitHttp5XStr("0", w.answer.Get("KEY_DATA").AsText());
        const int64_t nFields = ix.GetFieldNum();
        const int64_t nTotal = ix.GetTotalReturn();
        std::vector<std::vector<std::string>> rows;
        ix.MoveToFirst();
        for (int64_t r = 0; r < nTotal; ++r) {
            std::vector<std::string> row;
            row.reserve(static_cast<size_t>(nFields));
            for (int64_t j = 0; j < nFields; ++j)
                row.push_back(ix.GetItemValue3_st(j, 0, kGb).value_or(""));
            rows.push_back(std::move(row));
            ix.MoveNext();
        }
        if (rows.size() != size_t(kRows)) {
            state.SkipWithError("read");
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_HoldingsIntake_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
