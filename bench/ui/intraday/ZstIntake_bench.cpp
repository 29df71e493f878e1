// The live intake of one Shanghai day of 241 minutes (the quote's two
// private copies, the stored minutes, the bars of the vertical layout and
// the value pass with the price-pane range), against a direct loop copying
// the same quote twice and the same records into vectors, building the
// same bars and taking the day's high, low and largest volume.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/ui/intraday/ZstBenchWorld.h"
#include "ui/intraday/EQimZstView.h"

namespace {

using zstbench::kMinutes;

// A Shanghai day around a close of 10.00.
struct Day {
    EQimSinHqInfo quote;
    std::vector<Minute_Unit> minutes;
};

Day ShanghaiDay() {
    Day day;
    day.quote.setcode = 1;
    day.quote.gpcode = "600000";
    day.quote.gpname = "浦发银行";
    day.quote.closeP = 10.00F;
    day.quote.nowP = 10.08F;
    day.quote.maxP = 10.15F;
    day.quote.minP = 9.92F;
    day.quote.volume = 3000000;
    day.quote.xsflag = day.quote.dataPreMac = 2;
    for (int i = 0; i < kMinutes; ++i) {
        Minute_Unit m;
        m.minute = zstbench::ShanghaiMinute(i);
        m.now = 10.0F + 0.01F * static_cast<float>((i * 7) % 23 - 8);
        m.average = 10.0F + 0.001F * static_cast<float>(i % 11);
        m.nowvol = static_cast<uint32_t>(500 + (i * 131) % 20000);
        day.minutes.push_back(m);
    }
    return day;
}

void BM_LiveIntake_Ours(benchmark::State& state) {
    QimCore* pCore = zstbench::Core();
    const Day day = ShanghaiDay();
    auto pView =
        tk::MakeRef<EQimZstView>(tk::CRect(0, 0, 1200, 800), 15.0F, 12.0F, 12.0F,
                                 pCore->GetFxtColorData(), pCore, "600000", 1, false, false, false);
    pView->m_bqimvertmode = true;  // the bars too
    for (auto _ : state) {
        pView->showMinute(day.minutes, &day.quote);
        benchmark::DoNotOptimize(pView->m_dMaxPrice);
    }
}
BENCHMARK(BM_LiveIntake_Ours);

void BM_LiveIntake_Ref(benchmark::State& state) {
    const Day day = ShanghaiDay();
    std::vector<Minute_Unit> minutes;
    std::vector<Analyse_Unit> bars;
    for (auto _ : state) {
        EQimSinHqInfo shown = day.quote.deepCopy();
        EQimSinHqInfo raw = day.quote.deepCopy();
        benchmark::DoNotOptimize(shown);
        benchmark::DoNotOptimize(raw);
        minutes.assign(day.minutes.begin(), day.minutes.end());
        bars.clear();
        float fHigh = shown.closeP, fLow = shown.closeP;
        uint32_t nVol = 0;
        for (const Minute_Unit& m : minutes) {
            Analyse_Unit& bar = bars.emplace_back();
            bar.time = m.minute;
            bar.openp = bar.highp = bar.lowp = bar.closep = m.now;
            bar.volumn = static_cast<float>(m.nowvol);
            fHigh = std::max(fHigh, m.now);
            fLow = std::min(fLow, m.now);
            nVol = std::max(nVol, m.nowvol);
        }
        benchmark::DoNotOptimize(fHigh);
        benchmark::DoNotOptimize(fLow);
        benchmark::DoNotOptimize(nVol);
        benchmark::DoNotOptimize(bars.data());
    }
}
BENCHMARK(BM_LiveIntake_Ref);

}  // namespace
