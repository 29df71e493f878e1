// The live intake of one Shanghai day of 241 minutes (the quote's two
// private copies, the stored minutes, the bars of the vertical layout and
// the value pass with the price-pane range), against a direct loop copying
// the same quote twice and the same records into vectors, building the
// same bars and taking the day's high, low and largest volume.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSkinImages.h"

namespace {

constexpr int kMinutes = 241;

class CIntakeHost : public FakeSdkDelegate {
public:
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override {
        return QimSkinImages::GetQimSkinImg2(folder, name);
    }
    bool IsHsjSc(int32_t nMarket) override { return QimQuoteHosts::IsHsjSc(nMarket); }
};

QimCore* IntakeCore() {
    static QimCore* s_pCore = [] {
        static std::unique_ptr<ScratchHome> s_home = MakeShippedHome();
        UseShippedSkins(0);  // "black"
        static CIntakeHost s_host;
        QimCore* pCore = QimCore::sharedInstanceios(&s_host);
        pCore->ChangeScheme(0);
        QimColorSet::sharedInstance();
        return pCore;
    }();
    return s_pCore;
}

// A Shanghai day: 09:30-11:30 and 13:01-15:00 around a close of 10.00.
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
        m.minute = static_cast<int16_t>(i <= 120 ? 570 + i : 780 + (i - 120));
        m.now = 10.0F + 0.01F * static_cast<float>((i * 7) % 23 - 8);
        m.average = 10.0F + 0.001F * static_cast<float>(i % 11);
        m.nowvol = static_cast<uint32_t>(500 + (i * 131) % 20000);
        day.minutes.push_back(m);
    }
    return day;
}

// The toolkit around one benchmark run: the main run loop on the system
// clock and the headless backend with its text measuring.
class CScene {
public:
    CScene() {
        IntakeCore();
        m_pOldLoop = tk::CRunLoop::SetMain(&m_loop);
        m_pOldThread = platform::SetMainThread(&m_mainThread);
        tk::SetBackend(&m_backend);
    }
    ~CScene() {
        tk::SetBackend(nullptr);
        platform::SetMainThread(m_pOldThread);
        tk::CRunLoop::SetMain(m_pOldLoop);
    }
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

private:
    tk::CRunLoop m_loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread m_mainThread;
    tk::CHeadlessBackend m_backend;
    tk::CRunLoop* m_pOldLoop = nullptr;
    platform::IMainThread* m_pOldThread = nullptr;
};

void BM_LiveIntake_Ours(benchmark::State& state) {
    CScene scene;
    const Day day = ShanghaiDay();
    {
        auto pView = tk::MakeRef<EQimZstView>(tk::CRect(0, 0, 1200, 800), 15.0F, 12.0F, 12.0F,
                                              IntakeCore()->GetFxtColorData(), IntakeCore(),
                                              "600000", 1, false, false, false);
        pView->m_bqimvertmode = true;  // the bars too
        for (auto _ : state) {
            pView->showMinute(day.minutes, &day.quote);
            benchmark::DoNotOptimize(pView->m_dMaxPrice);
        }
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
