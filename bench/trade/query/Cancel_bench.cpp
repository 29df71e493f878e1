// The cancel list against trading_peer's demo centre (--market) through
// the real bridge, in real time:
// - a run over 100 ticked orders, from the confirmed run to the summary and
//   the refreshed list (one request after each answer), against a direct
//   loop sending the same 100 cancel requests (texts built beforehand)
//   through TCJYCall5xHJob and waiting for each answer on the same main
//   loop. The centre keeps the orders open (--cancel-keep), so every run
//   cancels the same ones; the list holds the demo day's open orders
//   besides.
// - the intake of a 1,000-order answer of today's orders (1102) into the
//   reloaded table (parse, rows, columns, sort, reload), against a direct
//   loop reading the same answer with the data set reader into vectors of
//   strings.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/trade/query/QueryWorld.h"
#include "platform/SharedObjects.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/trade/query/peer/ListPeerFixture.h"
#include "trade/query/ETradeWTCancelView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/IXCommon.h"

namespace {

constexpr int kRun = 100;
constexpr int kTodayRows = 1000;

class CancelWorld : public QueryWorld {
public:
    CancelWorld() : QueryWorld("cancel") { Build(); }
    ~CancelWorld() override {
        cancelView = nullptr;
        todayView = nullptr;
    }

    void Build() {
        // Today's orders: the demo day's ordinary orders, the 100 open ones
        // and enough filled ones for 1,000.
        int nDemo = 1;  // the new-share order
        for (const tradingpeer::DemoPosition& p : customer.positions)
            nDemo += p.nCredit == 0 && (p.nMarket == 0 || p.nMarket == 1);
        if (!StartWorld({"--cancel-orders=" + std::to_string(kRun), "--cancel-keep",
                         "--cancel-filled=" + std::to_string(kTodayRows - kRun - nDemo)}))
            return;
        cancelView = Shown(false);
        todayView = Shown(true);
        if (!cancelView || cancelView->showDataArray.size() < size_t(kRun))
            return Fail("the cancellable list");
        if (!todayView || todayView->showDataArray.size() != size_t(kTodayRows))
            return Fail(("today's orders: " +
                         std::to_string(todayView ? todayView->showDataArray.size() : 0))
                            .c_str());
        // The anchor's requests: the same fields of the same 100 rows.
        for (int r = 0; r < kRun; ++r) {
            const QueryRow& row = cancelView->showDataArray[size_t(r)];
            auto cell = [&](int32_t n) {
                return n >= 0 && size_t(n) < row.size() ? TradeCellText(row[size_t(n)])
                                                        : std::string();
            };
            CancelOrderInput in;
            in.bsflag = cell(cancelView->m_bsflagindex);
            in.contract = cell(cancelView->m_wtbhindex);
            in.code = cell(cancelView->m_gpcodeindex);
            in.market = cell(cancelView->m_scflagindex);
            in.holder = cell(cancelView->m_ngddmindex);
            in.nZhlb = static_cast<int32_t>(TradeTextInteger(cell(cancelView->m_nzhlbindex)));
            const tradequery::QueryRequest req = CancelOrderRequest(in);
            std::unique_ptr<IXCommon> ix =
                core->Create5XCommon5(m_nSession, 0, *req.beginHolder, req.nBeginZhlb);
            for (const tradequery::QueryField& f : req.fields)
                ix->SetItemValue2(f.nField, f.value, 0);
            ix->AddEOL();
            ix->SetEOR();
            texts.push_back(ix->GetMobIXStr().value_or(""));
        }
        std::unique_ptr<IXCommon> ix = core->Create5XCommon(m_nSession, 0);
        ix->SetItemValue2(1207, std::string("P"), 0);
        ix->SetItemValue2(113, std::string("1"), 0);
        today = Send(1102, std::move(ix));
        option = platform::CValue::Dictionary();
        option.AppendTextEntry("INDEX", "12");
        option.AppendTextEntry("SESSIONID", std::to_string(client->sessionid));
        bReady = today.Get("ERR_CODE").AsInteger() == 0;
    }

    tk::TRef<ETradeWTCancelView> Shown(bool bDrwt) {
        auto view = tk::MakeRef<ETradeWTCancelView>(tk::CRect(0, 0, 900, 500), &m_sdk, 0, 0);
        view->m_bdrwtcx = bDrwt;
        view->toolbarShowFlag = true;
        view->viewDidAppear();
        if (!RunUntil([&] { return view->m_bqueryflag && !view->m_bbusy; })) return nullptr;
        return view;
    }

    // Our run: ticked, confirmed, answered one by one, summary closed, list
    // refreshed.
    bool OursOnce() {
        ETradeWTCancelView& v = *cancelView;
        v.m_checkset.Clear();
        for (int i = 0; i < kRun; ++i)
            v.m_checkset.Add(i);
        v.m_ncdflag = ECancelMode::kTicked;
        v.multiSelectCount = kRun;
        bool bClosed = false;
        CloseAlertSoon(&bClosed);
        v.handleResult(1);
        return RunUntil([&] { return bClosed && v.m_bqueryflag && !v.m_bbusy; }) &&
               v.m_nsuc == kRun;
    }
    // Closes the view's summary as soon as it shows.
    void CloseAlertSoon(bool* pbClosed) {
        tk::CRunLoop::Main().PerformAfterDelay(0.0002, this, [this, pbClosed] {
            if (tk::CAlert* p = cancelView->ShownAlert()) {
                p->Finish(1);
                *pbClosed = true;
                return;
            }
            CloseAlertSoon(pbClosed);
        });
    }

    bool RefOnce() {
        for (const std::string& text : texts) {
            CValue answer = Call([&](SessionCallParamPtr cb) {
                return m_bridge->TCJYCall5xHJob(200, text, static_cast<int>(m_nSession),
                                                std::move(cb)) > 0
                           ? 1
                           : 0;
            });
            if (answer.IsNull() || answer.Get("ERR_CODE").AsInteger() != 0) return false;
        }
        return true;
    }

    tk::TRef<ETradeWTCancelView> cancelView;
    tk::TRef<ETradeWTCancelView> todayView;
    std::vector<std::string> texts;
    platform::CValue today;
    platform::CValue option;
    bool bReady = false;
};

CancelWorld& World() {
    // Torn down at exit: the centre and the bridge's threads end before the
    // process's statics go.
    static CancelWorld s_world;
    return s_world;
}

void BM_CancelRun_Ours(benchmark::State& state) {
    CancelWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the centre or the first lists failed");
        return;
    }
    for (auto _ : state) {
        if (!w.OursOnce()) {
            state.SkipWithError("cancel run failed");
            break;
        }
    }
}
BENCHMARK(BM_CancelRun_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CancelRun_Ref(benchmark::State& state) {
    CancelWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the centre or the first lists failed");
        return;
    }
    for (auto _ : state) {
        if (!w.RefOnce()) {
            state.SkipWithError("direct cancels failed");
            break;
        }
    }
}
BENCHMARK(BM_CancelRun_Ref)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TodayIntake_Ours(benchmark::State& state) {
    CancelWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the centre or the first lists failed");
        return;
    }
    ETradeWTCancelView& v = *w.todayView;
    for (auto _ : state) {
        state.PauseTiming();
        v.cleardsdata();
        platform::CValue answer = w.today;
        platform::CValue option = w.option;
        state.ResumeTiming();
        v.OnReceiveData(&answer, &option);
        if (v.showDataArray.size() != size_t(kTodayRows)) {
            state.SkipWithError("rows");
            break;
        }
    }
}
BENCHMARK(BM_TodayIntake_Ours)->Unit(benchmark::kMillisecond);

void BM_TodayIntake_Ref(benchmark::State& state) {
    CancelWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the centre or the first lists failed");
        return;
    }
    const platform::TextEncoding kGb = platform::TextEncoding::kGb18030;
    for (auto _ : state) {
        IXCommon ix;
        ix.ReadInitHttp5XStr("0", w.today.Get("KEY_DATA").AsText());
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
        if (rows.size() != size_t(kTodayRows)) {
            state.SkipWithError("read");
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_TodayIntake_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
