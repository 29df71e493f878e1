// The one-key subscription of 50 ticked rows of the new-share list against
// trading_peer's demo centre (--market) through the real bridge, in real
// time: from the confirmed start (OnYjxgsg2) to the summary, against a
// direct loop sending the same 50 orders' texts with TCJYCall5xHJob, each
// after the previous answer, on the same main loop.
//
// Both run in the query peer tests' world, so they talk to the same centre;
// the list's refresh after the summary and the re-ticking are outside the
// timing.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerCredit.h"
#include "tests/trade/query/peer/QueryPeerFixture.h"

namespace {

constexpr int kRows = 50;

class SubscriptionWorld : public QueryPeerTest {
public:
    SubscriptionWorld() {
        SetUp();
        // 51 issues: the third has no quota, so 50 rows are subscribed.
        StartViews({"--new-shares=" + std::to_string(kRows + 1)});
        if (HasFailure()) return;
        m_custom->setM_qsjc("");
        AccountOf(0);
        view = View(232, 0);
        Reload();
        if (view->showDataArray.size() != static_cast<size_t>(kRows + 1)) return;
        // The anchor's texts: the same fields the view writes.
        for (const tradingpeer::NewShareIssue& s : tradingpeer::NewShareIssues(kRows + 1)) {
            if (s.nQuota <= 0) continue;
            std::unique_ptr<IXCommon> ix = core->Create5XCommon6(m_nSession, 0, s.nKind);
            if (!ix) return;
            const std::pair<int, std::string> fields[] = {
                {1302, "39"},  {130, "0"},
                {140, s.code}, {145, s.price},
                {133, "0"},    {144, std::to_string(s.nQuota)},
                {166, "0"},    {362, "MAC.Stock.singlexgsg"},
            };
            for (const auto& [nField, value] : fields)
                ix->SetItemValue2(nField, value, 0);
            ix->AddEOL();
            ix->SetEOR();
            texts.push_back(ix->GetMobIXStr().value_or(""));
        }
        bReady = texts.size() == static_cast<size_t>(kRows);
    }
    ~SubscriptionWorld() override {
        view = tk::TRef<ETradeUserInfoView>();
        TearDown();
    }
    void TestBody() override {}

    // The list as the summary's refresh left it (loaded now the first
    // time) and every row with a quota ticked.
    void Reload() {
        Settle();
        if (view->showDataArray.size() != static_cast<size_t>(kRows + 1)) {
            view->refreshpage1();
            RunUntil([&] { return !view->m_bbusy; });
            Settle();
        }
        for (int r = 0; r < static_cast<int>(view->showDataArray.size()); ++r)
            if (r != 2) view->m_checkset->Add(r);
    }
    bool OursOnce() {
        AlertAnswerer alerts(*view);
        view->OnYjxgsg2();
        return RunUntil([&] { return !view->m_byjxgsgflag; }) && view->m_nsuc == kRows;
    }
    bool RefOnce() {
        for (const std::string& text : texts) {
            const CValue answer = Call([&](SessionCallParamPtr cb) {
                return m_bridge->TCJYCall5xHJob(202, text, static_cast<int>(m_nSession),
                                                std::move(cb));
            });
            if (answer.IsNull() || answer.Get("ERR_CODE").AsInteger() != 0) return false;
        }
        return true;
    }

    tk::TRef<ETradeUserInfoView> view;
    std::vector<std::string> texts;
    bool bReady = false;
};

SubscriptionWorld& World() {
    static SubscriptionWorld world;
    return world;
}

void BM_OneKeySubscription50_Ours(benchmark::State& state) {
    SubscriptionWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the centre or the list failed");
        return;
    }
    for (auto _ : state) {
        if (!w.OursOnce()) {
            state.SkipWithError("the batch failed");
            break;
        }
        state.PauseTiming();
        w.Reload();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OneKeySubscription50_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OneKeySubscription50_Ref(benchmark::State& state) {
    SubscriptionWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the centre or the list failed");
        return;
    }
    for (auto _ : state) {
        if (!w.RefOnce()) {
            state.SkipWithError("a direct order failed");
            break;
        }
    }
}
BENCHMARK(BM_OneKeySubscription50_Ref)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
