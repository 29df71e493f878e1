// The intraday chart's indicator side.
//
// Indicator run: calZBFromTcalc over 240 minutes with VOL, MACD, KDJ, RSI,
// BOLL and MA on the six panes (the recompute cache cleared each time),
// against a direct loop of the same engine calls (SetData with the same
// 44-byte records, AllocResult, CalcByIndex, FreeResult) without panes or
// zb_Units.
//
// Callback: one kind-102 answer of the host-data callback, against a direct
// writer that copies the snapshot pointer under a mutex and writes the same
// fields (the level texts read as numbers, as the record holds them) with
// memcpy into a zeroed 161-byte buffer.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/ui/intraday/ZstBenchWorld.h"
#include "formula/IndexCalc.h"
#include "formula/MainCalcInterface.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstIndicatorCalc.h"

namespace {

// Both sides of the indicator run size their data by this: the view stores this many minutes and
// the direct loop hands the engine as many records, so the two timings stay comparable.
constexpr int kDay = 240;
// In pane order from the price pane down. CRunWorld pairs entry k with the k-th index field and
// the k-th label, so the three lists must change together.
const char* const kPaneFormulas[6] = {"MA", "VOL", "MACD", "KDJ", "RSI", "BOLL"};

// Prices and volumes follow fixed remainders, so every run computes on the same day. Minute 50
// gives 10 + 0.13 - 0.12 = 10.01, and minute 14 a volume of 100 + 518 % 500 = 118.
std::vector<Minute_Unit> Day() {
    std::vector<Minute_Unit> day;
    for (int i = 0; i < kDay; ++i) {
        Minute_Unit m;
        m.minute = zstbench::ShanghaiMinute(i);
        m.now = 10.0F + 0.01F * static_cast<float>(i % 37) - 0.02F * static_cast<float>(i % 11);
        m.average = 10.0F + 0.001F * static_cast<float>(i % 23);
        m.nowvol = static_cast<uint32_t>(100 + (i * 37) % 500);
        day.push_back(m);
    }
    return day;
}

// The level prices and volumes are texts here, so both callback cases start from a quote whose
// levels are not yet numbers.
EQimSinHqInfo Quote() {
    EQimSinHqInfo q;
    q.setcode = 1;
    q.gpcode = "600000";
    q.closeP = 10.0F;
    q.openP = 10.0F;
    q.nowP = 10.1F;
    q.maxP = 10.4F;
    q.minP = 9.7F;
    q.volume = 70000;
    q.amount = 700000;
    q.buyP = {"10.09", "10.08", "10.07", "10.06", "10.05"};
    q.buyV = {"100", "200", "300", "400", "500"};
    q.sellP = {"10.10", "10.11", "10.12", "10.13", "10.14"};
    q.sellV = {"110", "210", "310", "410", "510"};
    q.fjj = 10.05F;
    return q;
}

// The view with its six panes in vertical mode, fed with the day.
struct CRunWorld {
    CRunWorld() {
        zstbench::Scene();
        QimCore* pCore = zstbench::Core();
        // Five panes below the price pane make the six that the formulas fill; the setting is in
        // place before the view is built.
        pCore->GetCustomSetting()->setNftnum_zst(5);
        view = tk::MakeRef<EQimZstView>(tk::CRect(0, 0, 1200, 800), 15.0F, 12.0F, 12.0F,
                                        pCore->GetFxtColorData(), pCore, "600000", 1, false, false,
                                        false);
        view->m_bqimvertmode = true;
        view->OnReSize();
        CMainCalcInterface& calc = *view->m_tcalc;
        // These point into the view itself, so writing through them chooses the formula of each
        // pane.
        int32_t* apIndex[6] = {&view->m_ntopzbindex, &view->m_nmidzbindex, &view->m_nbotzbindex,
                               &view->m_nf3zbindex,  &view->m_nf4zbindex,  &view->m_nf5zbindex};
        NSLabelEx* apLabel[6] = {view->m_topzblabel.get(), view->m_midzblabel.get(),
                                 view->m_zblabel.get(),    view->m_f3zblabel.get(),
                                 view->m_f4zblabel.get(),  view->m_f5zblabel.get()};
        for (int k = 0; k < 6; ++k) {
            const tag_INDEXINFO* p = calc.FindFormula(0, kPaneFormulas[k]);
            // A formula that is not found leaves the list shorter than six, which
            // BM_ZstIndicatorRun_Ours checks before it measures.
            if (p == nullptr) continue;
            formulas.push_back(p);
            *apIndex[k] = p->nIndexNo;
            if (apLabel[k]) apLabel[k]->textgs = kPaneFormulas[k];
        }
        quote = Quote();
        // The day goes in last, when the layout and the formula of each pane are already set.
        view->showMinute(Day(), &quote);
    }
    tk::TRef<EQimZstView> view;
    EQimSinHqInfo quote;
    std::vector<const tag_INDEXINFO*> formulas;
};

// Built at the first call and shared by both indicator runs, so they use the same minutes and
// formulas. It is never deleted, so no destructor of it runs at exit.
CRunWorld& RunWorld() {
    static auto* s_pWorld = new CRunWorld;  // lives for the run
    return *s_pWorld;
}

void BM_ZstIndicatorRun_Ours(benchmark::State& state) {
    CRunWorld& w = RunWorld();
    if (w.formulas.size() != 6) {
        state.SkipWithError("a formula is missing");
        return;
    }
    for (auto _ : state) {
        // Without this reset the recompute cache could answer from the second round on, and the
        // loop would time a lookup instead of the six calculations.
        w.view->m_nlastdatanum = -1;
        if (!w.view->calZBFromTcalc()) state.SkipWithError("nothing computed");
    }
    if (w.view->m_ZbDataf5.size() != static_cast<size_t>(kDay))
        state.SkipWithError("a pane was not computed");
}
BENCHMARK(BM_ZstIndicatorRun_Ours)->Unit(benchmark::kMicrosecond);

void BM_ZstIndicatorRun_Ref(benchmark::State& state) {
    CRunWorld& w = RunWorld();
    CMainCalcInterface& calc = *w.view->m_tcalc;
    // The same records, built once.
    std::vector<HostBarRecord> records(kDay);
    std::memset(records.data(), 0, records.size() * sizeof(HostBarRecord));
    const std::vector<Minute_Unit>& day = w.view->m_MinuteData;
    // Minute i goes into record i - 1, starting with minute 1. The stored day may therefore hold
    // at most kDay + 1 minutes, or the writes would run past the records.
    for (size_t i = 1; i < day.size(); ++i) {
        HostBarRecord& r = records[i - 1];
        r.nDate = 20260105;
        r.nSeconds = int64_t{day[i].minute} * 60;
        r.fOpen = r.fHigh = r.fLow = r.fClose = day[i].now;
        r.fAmount = day[i].now * static_cast<float>(day[i].nowvol);
        r.fVolume = static_cast<float>(day[i].nowvol);
        // The average price travels as the raw four bytes of its float at the start of the extra
        // field.
        std::memcpy(r.abExtra, &day[i].average, 4);
    }
    std::array<float*, kFmlMaxLines> apOut{};
    for (auto _ : state) {
        calc.SetDataCallback(&ZstCalcDataCallback);
        for (const tag_INDEXINFO* pFormula : w.formulas) {
            CCalcBase* pCalc = calc.CreateIndexCalc(1);
            pCalc->SetData("600000", 1, 7, records.data(), kDay, 0);
            const int nLines = pFormula->nLineNum;
            // One buffer of kDay floats per output line. A formula's line count must lie between 1
            // and kFmlMaxLines, since apOut has no more room and its first line is read below.
            for (int p = 0; p < nLines; ++p)
                apOut[static_cast<size_t>(p)] = pCalc->AllocResult(kDay);
            pCalc->CalcByIndex(0, pFormula->nIndexNo, apOut.data(), 0);
            benchmark::DoNotOptimize(apOut[0][kDay - 1]);
            // The buffers go back through the calculator that allocated them, after the last read
            // of a result and before that calculator is released.
            for (int p = 0; p < nLines; ++p)
                pCalc->FreeResult(apOut[static_cast<size_t>(p)]);
            calc.ReleaseIndexCalc(&pCalc);
        }
    }
}
BENCHMARK(BM_ZstIndicatorRun_Ref)->Unit(benchmark::kMicrosecond);

void BM_ZstCallback_Ours(benchmark::State& state) {
    // The callback answers from this shared snapshot, so it must be set before the loop; it is
    // cleared afterwards so that no later benchmark finds this quote.
    ZstSetCalcSnapshot(std::make_shared<const EQimSinHqInfo>(Quote()));
    std::array<uint8_t, 208> buffer{};
    for (auto _ : state) {
        if (ZstCalcDataCallback("600000", 1, 102, buffer.data(), 1, 0, 0, 7, 0) != 1)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(buffer.data());
    }
    ZstSetCalcSnapshot(nullptr);
}
BENCHMARK(BM_ZstCallback_Ours);

std::mutex g_refLock;
std::shared_ptr<const EQimSinHqInfo> g_refSnapshot;

// The type of v decides how many bytes are written, hence the casts at the calls: an int16_t at
// 153 fills 153 and 154 only. memcpy is needed because offsets such as 57 are not aligned for a
// four-byte value. The caller keeps nOffset + sizeof(T) within the buffer.
template <class T>
void Put(uint8_t* p, size_t nOffset, T v) {
    std::memcpy(p + nOffset, &v, sizeof(T));
}

void BM_ZstCallback_Ref(benchmark::State& state) {
    g_refSnapshot = std::make_shared<const EQimSinHqInfo>(Quote());
    std::array<uint8_t, 208> buffer{};
    for (auto _ : state) {
        std::shared_ptr<const EQimSinHqInfo> p;
        {
            // The lock covers only the pointer copy. The local shared_ptr then keeps the quote
            // alive while its fields are read without the lock.
            std::lock_guard<std::mutex> lock(g_refLock);
            p = g_refSnapshot;
        }
        const EQimSinHqInfo& q = *p;
        if (q.setcode != 1 || *q.gpcode != "600000") state.SkipWithError("refused");
        uint8_t* b = buffer.data();
        // Cleared in every round, as part of the measured work; offsets that no Put reaches, such
        // as 24 to 27, stay zero.
        std::memset(b, 0, 161);
        Put(b, 4, q.closeP);
        Put(b, 8, q.openP);
        Put(b, 12, q.maxP);
        Put(b, 16, q.minP);
        Put(b, 20, q.nowP);
        Put(b, 28, static_cast<int32_t>(q.volume));
        Put(b, 32, q.nowVol);
        Put(b, 36, q.amount);
        Put(b, 40, q.inside);
        Put(b, 44, q.outside);
        Put(b, 57, q.jjjz);
        // Four blocks of five 4-byte values follow one another from 61, 81, 101 and 121. For i = 1
        // the buy price "10.08" is parsed and written at 65, and the last sell volume, 510, ends
        // at byte 140.
        for (size_t i = 0; i < 5; ++i) {
            Put(b, 61 + 4 * i, std::strtof(q.buyP[i].c_str(), nullptr));
            Put(b, 81 + 4 * i, static_cast<uint32_t>(std::strtoul(q.buyV[i].c_str(), nullptr, 10)));
            Put(b, 101 + 4 * i, std::strtof(q.sellP[i].c_str(), nullptr));
            Put(b, 121 + 4 * i,
                static_cast<uint32_t>(std::strtoul(q.sellV[i].c_str(), nullptr, 10)));
        }
        Put(b, 149, q.fjj);
        Put(b, 153, static_cast<int16_t>(q.xsflag));
        benchmark::DoNotOptimize(b);
    }
    g_refSnapshot.reset();
}
BENCHMARK(BM_ZstCallback_Ref);

}  // namespace
