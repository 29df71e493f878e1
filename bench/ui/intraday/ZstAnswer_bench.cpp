// The day-minutes answer (function 4653) as the intraday container takes it:
// a Shanghai day of 241 minutes with its quote block, as quote_peer writes
// it, read by the container's answer road (the request's bookkeeping, the
// bounded reads, the security's check) and handed to the chart view's live
// intake, without a paint. The reference reads the same fields of the same
// body with memcpy into a vector of minutes and a quote record. A second
// reference ("WithIntake") hands what it read to a chart view's live intake
// as the container does, so that the container's own share shows apart from
// the chart's value pass.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/ui/intraday/ZstBenchWorld.h"
#include "tests/peers/common/IntradayAnswers.h"
#include "ui/intraday/QimZstView.h"

namespace {

using zstbench::kMinutes;

std::string DayAnswer() {
    peer::DayMinutes d;
    d.key = {1, "600000"};
    d.nDate = 20261216;
    d.fPreClose = 10.0F;
    d.quote.name = "PFYH";
    d.quote.fClose = 10.0F;
    d.quote.fOpen = 10.02F;
    d.quote.fHigh = 10.15F;
    d.quote.fLow = 9.92F;
    d.quote.fNow = 10.08F;
    d.quote.nVolume = 3000000;
    d.quote.fAmount = 3.0e7F;
    for (int i = 0; i < kMinutes; ++i) {
        peer::DayMinute m;
        m.nMinute = zstbench::ShanghaiMinute(i);
        m.fNow = 10.0F + 0.01F * static_cast<float>((i * 7) % 23 - 8);
        m.fAverage = 10.0F + 0.001F * static_cast<float>(i % 11);
        m.nVolume = static_cast<uint32_t>(500 + (i * 131) % 20000);
        m.fLead = 0.01F * static_cast<float>(i % 9 - 4);
        d.minutes.push_back(m);
    }
    return peer::DayMinutesAnswer(d);
}

void BM_ZstAnswer_Ours(benchmark::State& state) {
    const tk::TRef<QimZstView> pZst = zstbench::ShownContainer(nullptr);
    HqResultData result;
    result.resultStat = 1;
    result.resultData = DayAnswer();
    result.receiveLen = static_cast<int32_t>(result.resultData.size());
    for (auto _ : state) {
        pZst->OnReceiveData(QimZstView::kFuncZst, 0, result);
        benchmark::DoNotOptimize(pZst->m_ezst->m_MinuteData.data());
    }
    if (pZst->m_ezst->m_MinuteData.size() != static_cast<size_t>(kMinutes))
        state.SkipWithError("the minutes did not reach the view");
}
BENCHMARK(BM_ZstAnswer_Ours);

void BM_ZstAnswer_Ref(benchmark::State& state) {
    const std::string answer = DayAnswer();
    std::vector<Minute_Unit> minutes;
    zstbench::RefQuote quote;
    for (auto _ : state) {
        zstbench::RefReadDay(answer.data(), answer.size(), &minutes, &quote);
        benchmark::DoNotOptimize(minutes.data());
        benchmark::DoNotOptimize(&quote);
    }
    if (minutes.size() != static_cast<size_t>(kMinutes)) state.SkipWithError("minutes lost");
}
BENCHMARK(BM_ZstAnswer_Ref);

void BM_ZstAnswer_RefWithIntake(benchmark::State& state) {
    const tk::TRef<QimZstView> pZst = zstbench::ShownContainer(nullptr);
    const std::string answer = DayAnswer();
    std::vector<Minute_Unit> minutes;
    zstbench::RefQuote quote;
    for (auto _ : state) {
        zstbench::RefReadDay(answer.data(), answer.size(), &minutes, &quote);
        EQimSinHqInfo info;
        info.setcode = 1;
        info.gpcode = "600000";
        info.gpname = "PFYH";
        info.dataPreMac = info.xsflag = quote.nDecimals;
        info.zsflag = quote.nIndex != 0;
        info.hqdate = static_cast<int32_t>(quote.nDate);
        info.hqtime = static_cast<int32_t>(quote.nTime);
        info.closeP = quote.afPrices[0];
        info.openP = quote.afPrices[1];
        info.maxP = quote.afPrices[2];
        info.minP = quote.afPrices[3];
        info.nowP = quote.afPrices[4];
        info.lead = quote.afPrices[5];
        info.volume = static_cast<float>(quote.nVolume);
        info.amount = quote.fAmount;
        info.preVolInstock = static_cast<int32_t>(quote.nPreInterest);
        info.volInstock = quote.nInterest;
        info.clearPrice = quote.fSettle;
        info.hsl = quote.fTurnover;
        info.faverage = quote.fAverage;
        info.belonghy = static_cast<int32_t>(quote.nIndustry);
        pZst->m_ezst->showMinute(minutes, &info);
        benchmark::DoNotOptimize(pZst->m_ezst->m_MinuteData.data());
    }
    if (pZst->m_ezst->m_MinuteData.size() != static_cast<size_t>(kMinutes))
        state.SkipWithError("minutes lost");
}
BENCHMARK(BM_ZstAnswer_RefWithIntake);

}  // namespace
