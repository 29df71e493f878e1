// The five-day intake: show5Minute of 1,200 minutes (five Shanghai days of
// 240, newest first as the answer holds them) on the chart in five-day
// mode at 1200 × 800: the description turned oldest first, the quote
// copied, the minutes stored oldest day first, the value pass (calIt).
//
// The reference copies the same minutes into the view's minute vector in
// the stored order with a direct loop, then runs the same value pass on
// them, so that the difference is the intake's own work around it.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ui/intraday/ZstBenchWorld.h"
#include "tests/ui/intraday/ZstSessionContainer.h"
#include "ui/intraday/EQimZstView.h"

namespace {

constexpr int kDays = 5;
constexpr int kDayLength = 240;
constexpr int kTotal = kDays * kDayLength;

// The chart in five-day mode with the answer it is handed.
class CFiveDays {
public:
    CFiveDays() {
        QimCore* pCore = zstbench::Core();
        m_pView = tk::MakeRef<EQimZstView>(tk::CRect(0, 0, 1200, 800), 15.0F, 12.0F, 12.0F,
                                           pCore->GetFxtColorData(), pCore, "600000", 1, false,
                                           false, false);
        m_pView->m_delegate = &m_container;
        m_pView->m_bduorzst = true;
        minutes = zstbench::WavyDay(kTotal);
        info.setcode = 1;
        info.recentnum = kDays;
        info.jyminlen = kDayLength;
        info.num = kTotal;
        for (int i = 0; i < kDays; ++i) {
            info.ldate[i] = 20261216 - i;
            info.fClose[i] = 10.0F - 0.05F * static_cast<float>(i);
        }
        quote = zstbench::BenchQuote();
        // The first intake lays the view out; the measured ones find it so.
        m_pView->show5Minute(minutes, info, &quote);
    }
    CFiveDays(const CFiveDays&) = delete;
    CFiveDays& operator=(const CFiveDays&) = delete;

    EQimZstView& View() { return *m_pView; }

    std::vector<Minute_Unit> minutes;
    mp_5zst_ans info;
    EQimSinHqInfo quote;

private:
    ZstSessionContainer m_container;  // the fixed day of the main exchanges
    tk::TRef<EQimZstView> m_pView;
};

void BM_ZstFiveDay_Ours(benchmark::State& state) {
    CFiveDays days;
    EQimZstView& view = days.View();
    if (view.m_MinuteData.size() != static_cast<size_t>(kTotal)) {
        state.SkipWithError("the five days were not stored");
        return;
    }
    for (auto _ : state) {
        view.show5Minute(days.minutes, days.info, &days.quote);
        benchmark::DoNotOptimize(view.m_MinuteData.data());
        benchmark::DoNotOptimize(view.m_dMaxPrice);
    }
}
BENCHMARK(BM_ZstFiveDay_Ours)->Unit(benchmark::kMicrosecond);

void BM_ZstFiveDay_Ref(benchmark::State& state) {
    CFiveDays days;
    EQimZstView& view = days.View();
    // The order the intake stores: the oldest day (last in the answer)
    // first, the newest last.
    const std::vector<Minute_Unit> stored = view.m_MinuteData;
    for (auto _ : state) {
        std::vector<Minute_Unit>& out = view.m_MinuteData;
        out.clear();
        for (int d = kDays - 1; d >= 0; --d)
            for (int j = 0; j < kDayLength; ++j)
                out.push_back(days.minutes[static_cast<size_t>(d * kDayLength + j)]);
        view.calIt();
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(view.m_dMaxPrice);
    }
    if (view.m_MinuteData.size() != stored.size() ||
        view.m_MinuteData.front().nowvol != stored.front().nowvol ||
        view.m_MinuteData.back().nowvol != stored.back().nowvol)
        state.SkipWithError("the reference stored another order");
}
BENCHMARK(BM_ZstFiveDay_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
