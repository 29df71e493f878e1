// The holdings page's intake of a 2,000-row holdings answer (1114 from
// trading_peer's demo centre, its positions repeated, in the centre's pages
// of 200 rows that the bridge reads as one answer): OnReceiveData from the
// answer as the bridge hands it over to the reloaded table (parse, rows with
// the item builder, columns, positions, the holdings' funds summary
// GetGfcxInfo, SortDataArray, the table's reload), on the page as it shows,
// with its bar and table. The funds query that completes the page goes to
// no bridge here (it is refused at once, as a centre that is gone): its
// answer is another intake and no part of this one.
// The anchor reads the same answer text with the data layer's data set
// (CIXCommon) into vectors of strings and sums the same three fields per
// currency (market value 205, profit 204, today's profit 1094 by the
// account kind 125).
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/trade/query/QueryWorld.h"
#include "data/ix/IXCommon.h"
#include "platform/SharedObjects.h"
#include "platform/TextConv.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/trade/query/peer/ListPeerFixture.h"
#include "trade/query/ETradeUserInfoView.h"
#include "trade/query/TradeQueryCatalogue.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/IXCommon.h"

namespace {

constexpr int kRows = 2000;
constexpr int32_t kHoldingsTag = 146;  // the holdings page

class HoldingsWorld : public QueryWorld {
public:
    HoldingsWorld() : QueryWorld("holdings") { Build(); }
    ~HoldingsWorld() override { view = nullptr; }

    void Build() {
        if (!StartWorld({"--holding-rows=" + std::to_string(kRows)})) return;
        view = tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, 900, 500), &m_sdk, 0, kHoldingsTag,
                                               0, false);
        view->toolbarShowFlag = true;
        // The page's own first query, its funds answer included.
        view->viewDidAppear();
        if (!RunUntil([&] {
                return !view->m_bbusy && view->barView && view->barView->stzjgf().bzflag[0] == 1;
            }) ||
            view->showDataArray.size() != size_t(kRows) || !view->myTableView)
            return Fail(("the page's own query: " + std::to_string(view->showDataArray.size()) +
                         " rows, busy " + std::to_string(view->m_bbusy) + ", funds " +
                         std::to_string(view->barView ? view->barView->stzjgf().bzflag[0] : -1) +
                         ", alert " + std::to_string(view->showAlertFlag))
                            .c_str());
        std::unique_ptr<IXCommon> ix = core->Create5XCommon(m_nSession, 0);
        ix->SetItemValue2(1207, std::string("P"), 0);
        answer = Send(1114, std::move(ix));
        option = platform::CValue::Dictionary();
        option.AppendTextEntry("INDEX", std::to_string(tradequery::kQueryGfcx));
        option.AppendTextEntry("SESSIONID", std::to_string(client->sessionid));
        bReady = answer.Get("ERR_CODE").AsInteger() == 0;
        if (!bReady) Fail(("the holdings answer: " + answer.Get("ERR_INFO").AsText()).c_str());
        // From here on the funds query finds no bridge.
        m_sdk.bridge = nullptr;
    }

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
        v.strawzjgf = st_zjgfinfo{};
        platform::CValue answer = w.answer;
        platform::CValue option = w.option;
        state.ResumeTiming();
        v.OnReceiveData(&answer, &option);
        // What the funds answer's intake does last.
        v.myTableView->ReloadData();
        if (v.showDataArray.size() != size_t(kRows) || v.strawzjgf.zsz[0] == 0) {
            state.SkipWithError(("rows: " + std::to_string(v.showDataArray.size())).c_str());
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(v.showDataArray.size());
}
BENCHMARK(BM_HoldingsIntake_Ours)->Unit(benchmark::kMillisecond);

// The account kind's currency: B shares of Shenzhen in Hong Kong dollars,
// of Shanghai in US dollars.
int CurrencyOfKind(int nKind) {
    if (nKind == 2 || nKind == 14) return 2;
    if (nKind == 3 || nKind == 13) return 1;
    return 0;
}

void BM_HoldingsIntake_Ref(benchmark::State& state) {
    HoldingsWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the centre or the holdings answer failed");
        return;
    }
    const std::string& text = w.answer.Get("KEY_DATA").AsText();
    double fMarket = 0;
    for (auto _ : state) {
        std::string bytes;
        if (!platform::EncodeText(text, platform::TextEncoding::kGb18030, &bytes)) {
            state.SkipWithError("encode");
            break;
        }
        CIXCommon ix(nullptr, nullptr, 0);
        if (!ix.LoadFromMOBIX(false, "0", bytes.data(), static_cast<DWORD>(bytes.size()))) {
            state.SkipWithError("load");
            break;
        }
        const WORD nFields = ix.GetFieldNum();
        int nKind = -1, nValue = -1, nProfit = -1, nToday = -1;
        for (WORD j = 0; j < nFields; ++j) {
            const WORD id = ix.GetFieldIDAt(j);
            if (id == 125) nKind = j;
            if (id == 205) nValue = j;
            if (id == 204) nProfit = j;
            if (id == 1094) nToday = j;
        }
        std::vector<std::vector<std::string>> rows;
        double sums[3][3] = {};
        char sz[4096];
        const DWORD nRows = ix.GetRowCount();
        rows.reserve(nRows);
        auto number = [&](const std::vector<std::string>& row, int n) {
            return n >= 0 ? std::strtod(row[size_t(n)].c_str(), nullptr) : 0.0;
        };
        bool bRow = ix.MoveToLine(1);
        for (DWORD r = 1; r <= nRows && bRow; ++r, bRow = ix.MoveNext()) {
            std::vector<std::string> row;
            row.reserve(nFields);
            for (WORD j = 0; j < nFields; ++j) {
                const char* p = ix.GetItemValueByExtIndex(j, sz, sizeof(sz));
                std::string value = p != nullptr ? p : "";
                // The answer's Chinese texts come in GB18030.
                bool bAscii = true;
                for (unsigned char c : value)
                    bAscii = bAscii && c < 0x80;
                if (!bAscii) {
                    std::string utf8;
                    platform::DecodeText(value, platform::TextEncoding::kGb18030, &utf8);
                    value = std::move(utf8);
                }
                row.push_back(std::move(value));
            }
            const int k = CurrencyOfKind(nKind >= 0 ? std::atoi(row[size_t(nKind)].c_str()) : 0);
            sums[k][0] += number(row, nValue);
            sums[k][1] += number(row, nProfit);
            sums[k][2] += number(row, nToday);
            rows.push_back(std::move(row));
        }
        if (rows.size() != size_t(kRows)) {
            state.SkipWithError(("read " + std::to_string(rows.size())).c_str());
            break;
        }
        fMarket = sums[0][0];
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(sums);
    }
    state.counters["rows"] = kRows;
    // The same sum as the page's (a check that the anchor read the values).
    if (fMarket == 0) state.SkipWithError("no market value summed");
}
BENCHMARK(BM_HoldingsIntake_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
